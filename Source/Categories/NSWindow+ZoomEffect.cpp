/*
 * Animates a borderless window that shows a picture of the real one. When opening, the real window
 * appears once the picture has reached its frame; when closing, it is hidden before the picture
 * starts to move. Both wait in animateToFrameDuration, whose nested event loop lets other handlers
 * run before the call returns.
 */
#include "Categories/NSWindow+ZoomEffect.h"

#include <QEventLoop>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace NSWindowZoomEffect {

QWidget *createZoomWindowWithRect(QWidget *window, const QRect &rect)
{
    // grab() also renders a hidden window, which zoomOnFromRect relies on.
    const QPixmap snapshot = window->grab();
    auto *zoom = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    zoom->setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the picture from taking the focus when it appears.
    zoom->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *image = new QLabel(zoom);
    image->setPixmap(snapshot);
    image->setScaledContents(true); // both axes follow the window's size
    auto *layout = new QVBoxLayout(zoom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image);
    zoom->setGeometry(rect);
    return zoom;
}

double animationResizeTime(const QRect &from, const QRect &to)
{
    // If x and width change by 300 and y and height by 150, the largest change is 300 and the
    // result 0.4 s; the zooms below use 0.4 of that, 0.16 s.
    const int change = std::max({std::abs(from.x() - to.x()), std::abs(from.y() - to.y()),
                                 std::abs(from.width() - to.width()), std::abs(from.height() - to.height())});
    return 0.2 * change / 150.0;
}

void animateToFrameDuration(QWidget *window, const QRect &frame, double seconds)
{
    const int ms = int(std::lround(seconds * 1000));
    // Equal frames give a duration of 0, so the window is placed at once without an animation.
    if (ms <= 0) {
        window->setGeometry(frame);
        return;
    }
    QPropertyAnimation animation(window, "geometry");
    animation.setDuration(ms);
    animation.setStartValue(window->geometry());
    animation.setEndValue(frame);
    animation.setEasingCurve(QEasingCurve::Linear);
    QEventLoop loop;
    QObject::connect(&animation, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    animation.start();
    // A quit() that comes before exec() is lost, so the loop is entered only while the animation
    // still runs.
    if (animation.state() == QAbstractAnimation::Running)
        loop.exec();
    window->setGeometry(frame);
}

void zoomOnFromRect(QWidget *window, const QRect &start)
{
    if (!window || window->isVisible())
        return;
    const QRect frame = window->geometry();
    // The picture has no parent widget, so this pointer deletes it on return.
    std::unique_ptr<QWidget> zoom(createZoomWindowWithRect(window, start));
    zoom->show();
    zoom->raise();
    animateToFrameDuration(zoom.get(), frame, 0.4 * animationResizeTime(start, frame));
    // The real window is shown while the picture still covers its place, so there is no gap
    // between them.
    window->show();
    window->raise();
    window->activateWindow();
    zoom->close();
}

void zoomOffToRect(QWidget *window, const QRect &end)
{
    if (!window || !window->isVisible())
        return;
    const QRect frame = window->geometry();
    // The picture must be taken and shown at the window's own frame before the window is hidden,
    // or the screen would be bare for a moment.
    std::unique_ptr<QWidget> zoom(createZoomWindowWithRect(window, frame));
    zoom->show();
    zoom->raise();
    window->hide();
    animateToFrameDuration(zoom.get(), end, 0.4 * animationResizeTime(frame, end));
    zoom->close();
}

} // namespace NSWindowZoomEffect
