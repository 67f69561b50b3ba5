#pragma once
// What a page's view of an item (a grid cell, a list row) offers while the
// item is being fetched for the preview window: a download animation and a
// progress value. Every operation is optional; the defaults do nothing.

class QObject;

class QuickLookDownloadItemView
{
public:
    virtual ~QuickLookDownloadItemView() = default;
    virtual void startDownloadingAnimation(QObject *sender) { (void)sender; }
    virtual void stopDownloadingAnimation(QObject *sender) { (void)sender; }
    virtual void setMaxValue(double value) { (void)value; }
    virtual void setDoubleValue(double value) { (void)value; }
};
