#include "Views/ZVWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ZVWindowPlacement {

namespace {

// The title bar and border around the window's client area: its own when it
// has been framed by the window system, else its owner's as the best guess.
QMargins borderOf(const QWidget *window, const QWidget *owner = nullptr)
{
    for (const QWidget *candidate : {window, owner}) {
        if (!candidate)
            continue;
        const QWidget *top = candidate->window();
        const QRect frame = top->frameGeometry();
        const QRect client = top->geometry();
        if (top->isVisible() && frame != client)
            return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                            frame.bottom() - client.bottom());
    }
    return {};
}

QRect availableArea(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The screen a frame mostly lies on, for a window that has moved.
QScreen *screenOfFrame(const QRect &frame, QScreen *fallback)
{
    QScreen *best = fallback;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

QScreen *screenOf(const QWidget *owner)
{
    if (owner) {
        const QWidget *top = owner->window();
        if (top->isVisible())
            return screenOfFrame(top->frameGeometry(), top->screen());
        if (QScreen *screen = top->screen())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

QRect keptInside(const QRect &frame, const QRect &area, const QMargins &border)
{
    if (!area.isValid())
        return frame;
    const QRect outer = frame.marginsAdded(border);
    // Right and bottom first, so that a frame larger than the area ends with
    // its top-left corner inside.
    int dx = 0;
    int dy = 0;
    if (outer.right() > area.right())
        dx = area.right() - outer.right();
    if (outer.bottom() > area.bottom())
        dy = area.bottom() - outer.bottom();
    if (outer.left() + dx < area.left())
        dx = area.left() - outer.left();
    if (outer.top() + dy < area.top())
        dy = area.top() - outer.top();
    return frame.translated(dx, dy);
}

QRect centredOver(const QSize &size, const QWidget *owner)
{
    QScreen *screen = screenOf(owner);
    const QRect area = availableArea(screen);
    const QWidget *top = owner ? owner->window() : nullptr;
    const QRect over = top && top->isVisible() ? top->geometry() : area;
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over.center());
    return keptInside(frame, area, borderOf(nullptr, owner));
}

void placeOver(QWidget *window, const QWidget *owner)
{
    if (!window)
        return;
    QRect frame = centredOver(window->size(), owner);
    frame = keptInside(frame, availableArea(screenOf(owner)), borderOf(window, owner));
    // The client geometry, as computed; move() would place the border there.
    window->setGeometry(frame);
}

QRect keptOnScreen(const QRect &frame, const QWidget *window)
{
    const QWidget *owner = window ? window->parentWidget() : nullptr;
    QScreen *screen = window && window->isVisible() ? screenOfFrame(frame, window->screen()) : screenOf(owner);
    return keptInside(frame, availableArea(screen), borderOf(window, owner));
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    const QRect frame = keptOnScreen(window->geometry(), window);
    if (frame.topLeft() != window->geometry().topLeft())
        window->setGeometry(frame);
}

} // namespace ZVWindowPlacement
