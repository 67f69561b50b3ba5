#pragma once
// Where a secondary window (preferences, sheets, popovers, the preview
// window) goes: over the window it belongs to, and wholly on that window's
// screen. Window systems do not keep a window a program places on screen,
// so every placement here is moved inside the screen's available area
// (without panels and docks); a window larger than that area keeps its
// top-left corner, title bar included, on it. Frames are the windows' client
// geometry, as QWidget::geometry(); the title bar and border are counted
// from the window's own frame once it was shown, else from its owner's.
// Main thread.

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace ZVWindowPlacement {

// The screen the owner is on; without an owner the primary screen.
QScreen *screenOf(const QWidget *owner);

// The frame moved (never resized) so that it and its window border lie inside
// the area; when it does not fit, its top-left corner is kept inside.
QRect keptInside(const QRect &frame, const QRect &area, const QMargins &border = {});

// A frame of the size centred over the owner's window and kept on its
// screen; without an owner, centred on the primary screen.
QRect centredOver(const QSize &size, const QWidget *owner);

// Moves the window over its owner (centred, on screen), before or after it
// is shown; its size is kept.
void placeOver(QWidget *window, const QWidget *owner);

// Moves the window, where it is, just far enough to be on its screen.
void keepOnScreen(QWidget *window);

// The frame kept on the screen of the window (or of the owner, for a window
// not yet shown); for windows whose next frame is computed first.
QRect keptOnScreen(const QRect &frame, const QWidget *window);

} // namespace ZVWindowPlacement
