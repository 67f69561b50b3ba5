#pragma once
// Showing a hidden window by zooming a snapshot of it out of a rectangle, and
// hiding a visible one by zooming its snapshot into a rectangle. The zoom runs
// to its end before the call returns (a nested event loop keeps the window
// system served meanwhile). Rectangles are in screen coordinates.

#include <QRect>
#include <QWidget>

namespace NSWindowZoomEffect {

// Nothing happens when the window is already visible.
void zoomOnFromRect(QWidget *window, const QRect &start);
// Nothing happens when the window is not visible.
void zoomOffToRect(QWidget *window, const QRect &end);
// Moves the window to the frame, linearly, returning when it is there.
void animateToFrameDuration(QWidget *window, const QRect &frame, double seconds);
// How long a window takes to change from one frame to another (0.2 s per 150
// pixels of the largest change).
double animationResizeTime(const QRect &from, const QRect &to);
// A frameless window at the rectangle showing the window's snapshot,
// stretched to whatever size it has. The caller deletes it.
QWidget *createZoomWindowWithRect(QWidget *window, const QRect &rect);

} // namespace NSWindowZoomEffect
