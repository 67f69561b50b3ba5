/*
 * Wraps the invalid-login view in a fixed-size window and gives its two buttons their effect. The
 * constructor places the window once, by flipping the bottom-left rectangle and pushing it into
 * the usable part of the primary screen. Closing only hides the window, so it can be shown again.
 */
#include "cloud/ZVInvalidTokenWindow.h"

#include "Utils/ZVLogger.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

ZVInvalidTokenWindow::ZVInvalidTokenWindow(const QRectF &contentRect, quint64 styleMask, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ZVInvalidTokenWindow"));
    // CustomizeWindowHint turns the default title bar hints off, so just those the style mask asks
    // for are added.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (styleMask & Titled)
        flags |= Qt::WindowTitleHint;
    if (styleMask & Closable)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ZVInvalidTokenView(QRectF(QPointF(), contentRect.size()), this);
    layout->addWidget(m_view);
    setFixedSize(contentRect.size().toSize());
    setGeometry(screenGeometryForContentRect(contentRect));
    connect(m_view->cancelBtn(), &QPushButton::clicked, this, &ZVInvalidTokenWindow::cancel);
    connect(m_view->okBtn(), &QPushButton::clicked, this, &ZVInvalidTokenWindow::ok);
}

QRect ZVInvalidTokenWindow::screenGeometryForContentRect(const QRectF &contentRect)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return contentRect.toRect();
    // On a screen 1080 high, content 174 high at y 400 gets the top 1080 - 400 - 174 = 506.
    QRect frame = platform::Geometry::flipped(contentRect, screen->geometry().height()).toRect();
    // A screen smaller than the place asked for still shows the whole window.
    const QRect available = screen->availableGeometry();
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    // Left and top are corrected last: a window larger than the area keeps its top-left corner in
    // view.
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

void ZVInvalidTokenWindow::ok()
{
    ZVLogger::information(QStringLiteral("invalid login: to the login page"));
    // Closed before the post, so the window is already hidden when observers react.
    close();
    platform::NotificationCenter::defaultCenter().post(ZVCloudJumpToLogin);
}

void ZVInvalidTokenWindow::cancel()
{
    close();
}
