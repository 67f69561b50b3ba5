/*
 * Stacks a painted title bar over a content area inside one central widget and sets both frames
 * again on every resize. The bar's colours are chosen while painting, from whether the window is
 * active, so a change of activation only has to ask for a repaint. A close request never closes
 * the window: it runs the stored handler or, without one, hides the window.
 */
#include "window/TDMasterWindow.h"

#include "Categories/NSColor+VTExtension.h"
#include "Views/ZVCustomDrawBGView.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

TDMasterWindow::TDMasterWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tandemo"));
    m_root = new QWidget(this);
    setCentralWidget(m_root);

    auto *titleBar = new ZVCustomDrawBGView(m_root);
    titleBar->setObjectName(QStringLiteral("TDMasterWindowTitleBar"));
    // The title bar keeps this block, so the window is captured weakly; without a window the bar
    // is painted in its inactive colours.
    QPointer<TDMasterWindow> self(this);
    titleBar->setDrawBackgroundBlock([self](QPainter &painter, const QRectF &, const QRectF &bounds) {
        drawTitleBar(painter, bounds, self && self->isActiveWindow());
    });
    m_titleBarView = titleBar;

    m_contentView = new QWidget(m_root);
    m_contentView->setObjectName(QStringLiteral("TDMasterWindowContentView"));

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(MinimumWidth, MinimumHeight);
    layoutParts();
}

TDMasterWindow::~TDMasterWindow() = default;

QSize TDMasterWindow::openingSizeForAvailableSize(const QSize &available)
{
    if (!available.isValid() || available.isEmpty())
        return {MinimumWidth, MinimumHeight};
    return QSize(MinimumWidth, MinimumHeight).boundedTo(available);
}

void TDMasterWindow::fitToScreen(const QScreen *screen)
{
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window manager's frame must fit too; where the platform knows it
    // before the window is shown, the native window tells it.
    if (!windowHandle())
        create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize inner = available.size().shrunkBy(frame);
    const QSize size = openingSizeForAvailableSize(inner);
    // The minimum is lowered before resizing, or the constructor's 1036 x 687 would hold the
    // window larger than a small screen. With 1024 x 600 inside the frame, both become 1024 x 600.
    setMinimumSize(size);
    resize(size);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(available.center());
    // Should the outer rectangle still be larger than the available area, centring would push its
    // top left corner off the screen; the left and top edges win.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    move(outer.topLeft());
}

void TDMasterWindow::drawTitleBar(QPainter &painter, const QRectF &rect, bool isMain)
{
    // Angle 90: the first colour at the bottom edge, the second at the top.
    QLinearGradient gradient(rect.bottomLeft(), rect.topLeft());
    gradient.setColorAt(0,
                        NSColorVTExtension::colorWithHex(isMain ? QStringLiteral("eeeeee") : QStringLiteral("f0f0f0")));
    gradient.setColorAt(1,
                        NSColorVTExtension::colorWithHex(isMain ? QStringLiteral("f5f5f5") : QStringLiteral("f8f8f8")));
    painter.fillRect(rect, gradient);
    const QColor line = NSColorVTExtension::colorWithHex(QStringLiteral("c7c7c7"));
    // QRectF::bottom() is y + height, so for a 44-high bar this fills the last row, 43 to 44.
    painter.fillRect(QRectF(rect.x(), rect.bottom() - 1, rect.width(), 1), line);
    painter.fillRect(QRectF(rect.x() + SidebarEdgeX, rect.y(), 1, TitleBarHeight), line);
}

void TDMasterWindow::performZoom(QObject *sender)
{
    if (!sender)
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TDMasterWindow::closeEvent(QCloseEvent *event)
{
    // An ignored close event makes Qt leave the window as it is; hiding is up to the code below.
    event->ignore();
    if (m_closeHandler)
        m_closeHandler();
    else
        hide();
}

void TDMasterWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutParts();
}

void TDMasterWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_titleBarView)
        m_titleBarView->update();
}

void TDMasterWindow::layoutParts()
{
    if (!m_root || !m_titleBarView || !m_contentView)
        return;
    const QSize size = m_root->size();
    m_titleBarView->setGeometry(0, 0, size.width(), TitleBarHeight);
    // At a height of 687 the content gets 643; the lower bound avoids a negative height.
    m_contentView->setGeometry(0, TitleBarHeight, size.width(), std::max(0, size.height() - TitleBarHeight));
}
