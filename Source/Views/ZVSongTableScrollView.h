#pragma once
// The scrolling of the song tables: both scroll bars are always shown, never
// hidden automatically. A list table is its own scroll area, so this sets the
// policy on the table (or any scroll area) rather than wrapping it.

class QAbstractScrollArea;

class ZVSongTableScrollView
{
public:
    static void configure(QAbstractScrollArea *area);
    static bool autohidesScrollers() { return false; }
    static bool hasHorizontalScroller() { return true; }
    static bool hasVerticalScroller() { return true; }
};
