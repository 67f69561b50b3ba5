/*
 * Draws one found phone with its shortened name and runs the speech bubble that belongs to it. A
 * release on the picture rebuilds the bubble window around the content kept from the last
 * popoverPopNow call, and an event filter on the application then watches for the press that
 * closes it. Closing hides the window but keeps window and content, while cleaning drops both. The
 * bubble's connect action ends in connectPhoneAction, which posts the phone's identifier and
 * closes the bubble. The filter flag must stay in step with the installed filter, so closing and
 * rebuilding both go through removeMonitor.
 */
#include "connect/ZVIntroWifiPhoneView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "connect/ZVIntroBubbleWindow.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ZVIntroWifiPhoneView::ZVIntroWifiPhoneView(QWidget *parent) : QWidget(parent)
{
    m_nameField = new QLabel(this);
    m_nameField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nameField->setTextFormat(Qt::PlainText);
    QPalette palette = m_nameField->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDCellTextColor());
    m_nameField->setPalette(palette);
    // Presses on the name pass through the label to this view, which takes them for its own.
    m_nameField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZVIntroWifiPhoneView::~ZVIntroWifiPhoneView()
{
    popoverClean();
}

void ZVIntroWifiPhoneView::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Cut at the tail when the name is wider than the view.
    m_nameField->setText(m_nameField->fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, width())));
    m_nameField->setToolTip(name);
}

void ZVIntroWifiPhoneView::setUuid(const QString &uuid)
{
    if (uuid != m_uuid)
        m_uuid = uuid;
}

QRectF ZVIntroWifiPhoneView::phoneRect() const
{
    // Centred across, 45 up from the bottom edge: a view 100 wide gives x = 31, so the picture
    // spans 31 to 69.
    return QRectF((width() - 38) / 2.0, 45, 38, 67);
}

QRect ZVIntroWifiPhoneView::phoneRectQt() const
{
    // Qt counts from the top: in a view 120 high the picture starts at 120 - 45 - 67 = 8.
    return platform::Geometry::flipped(phoneRect(), height()).toRect();
}

void ZVIntroWifiPhoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label (0, 4, width, 38) in bottom-left space.
    m_nameField->setGeometry(platform::Geometry::flipped(QRectF(0, 4, width(), 38), height()).toRect());
    // Cut again from the full name, not from the label's text, so a view that grows shows the lost
    // letters again.
    m_nameField->setText(m_nameField->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(0, width())));
}

void ZVIntroWifiPhoneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage picture = NSImageFinderImage::imageNamed(m_isOrvelloDevice ? QStringLiteral("wifi_phone_orvello_n")
                                                                            : QStringLiteral("wifi_phone_other_n"));
    const QRect target = phoneRectQt();
    if (picture.isNull())
        return;
    // The press highlight lightens only the picture's own pixels.
    QImage drawn(target.size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // The image holds device pixels, 76 by 134 at a ratio of 2; with the ratio set, the layer
    // painter can go on using the logical 38 by 67.
    drawn.setDevicePixelRatio(devicePixelRatio());
    drawn.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is drawn onto the view.
        QPainter layer(&drawn);
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        layer.drawImage(QRectF(QPointF(0, 0), QSizeF(target.size())), picture);
        if (m_mouseDownOnPhone) {
            layer.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            layer.fillRect(QRectF(QPointF(0, 0), QSizeF(target.size())), QColor(255, 255, 255, 77));
        }
    }
    painter.drawImage(target.topLeft(), drawn);
}

ZVIntroBubbleWindow *ZVIntroWifiPhoneView::popoverWindow() const
{
    return m_popoverWindow;
}

bool ZVIntroWifiPhoneView::isBubbleOpen() const
{
    return m_popoverWindow && m_popoverWindow->isVisible();
}

void ZVIntroWifiPhoneView::popoverPopNow(QWidget *content, bool now)
{
    // Different content, null included, drops the old window and the old content. With the same
    // content the old window stays until its replacement exists.
    if (content != m_popoverViewController) {
        if (m_popoverWindow) {
            m_popoverWindow->hide();
            m_popoverWindow->deleteLater();
        }
        m_popoverWindow = nullptr;
        if (m_popoverViewController && m_popoverViewController != content)
            m_popoverViewController->deleteLater();
        m_popoverViewController = nullptr;
    }
    // The filter goes first, so a bubble that is only prepared below leaves none installed.
    removeMonitor();
    m_popoverViewController = content;
    if (!content)
        return;
    QWidget *attachWindow = window();
    // The bubble is attached at the middle of this view, in the coordinates of the window that
    // holds it.
    const QPointF attach = mapTo(attachWindow, QPointF(width() / 2.0, height() / 2.0));
    auto *bubble = new ZVIntroBubbleWindow(content, attach, attachWindow, float(height() * 0.5f - 24.0f));
    if (m_popoverWindow && m_popoverWindow != bubble) {
        // The same content moves to the new window; the old one goes.
        m_popoverWindow->hide();
        m_popoverWindow->deleteLater();
    }
    m_popoverWindow = bubble;
    bubble->setBackgroundShadow(ZVIntroBubbleWindow::Shadow{QColor(0, 0, 0, int(0.12 * 255)), QPointF(0, -2), 8});
    bubble->setBackgroundGradient({NSColorVTExtension::colorWithHex(QStringLiteral("ffffff")),
                                   NSColorVTExtension::colorWithHex(QStringLiteral("f8f8f8"))});
    bubble->setHighlightBackgroundGradient(ZVIntroBubbleWindow::Gradient{QColor(112, 151, 248), QColor(88, 126, 223)});
    bubble->setHighlightBorderColor(NSColorVTExtension::colorWithHex(QStringLiteral("6588df")));
    bubble->setViewMargin(3);
    bubble->setBorderWidth(1);
    bubble->setBorderColor(QColor(0, 0, 0, 26));
    bubble->setCornerRadius(6);
    bubble->setHasArrow(1);
    bubble->setDrawsRoundCornerBesideArrow(1);
    bubble->setArrowBaseWidth(15);
    bubble->setArrowHeight(8);
    // A page off screen (out of the window) prepares the bubble only.
    if (!now || !isVisible())
        return;
    bubble->show();
    bubble->raise();
    // Installed on the application because the closing press may land in any of its widgets.
    // Opening happens on a release, so the press that began the click has already gone by.
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

void ZVIntroWifiPhoneView::removeMonitor()
{
    // The flag makes repeated calls harmless, as when popoverClose runs on a bubble that is
    // already closed.
    if (m_monitorInstalled)
        qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

void ZVIntroWifiPhoneView::popoverClose()
{
    if (m_popoverWindow)
        m_popoverWindow->hide();
    removeMonitor();
}

void ZVIntroWifiPhoneView::popoverClean()
{
    // Closing first hides the window and removes the filter while the pointers still stand;
    // deletion is deferred to the event loop.
    popoverClose();
    if (m_popoverWindow)
        m_popoverWindow->deleteLater();
    m_popoverWindow = nullptr;
    if (m_popoverViewController)
        m_popoverViewController->deleteLater();
    m_popoverViewController = nullptr;
}

bool ZVIntroWifiPhoneView::eventFilter(QObject *watched, QEvent *event)
{
    // A press in any window but the bubble's closes the bubble; the press
    // goes on to its target.
    if (m_monitorInstalled && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // window() of a button inside the bubble is the bubble itself, so presses there keep it
        // open. A press on the phone's own picture closes it, and the release that follows opens
        // it again.
        if (widget->window() != m_popoverWindow.data())
            popoverClose();
    }
    return QWidget::eventFilter(watched, event);
}

void ZVIntroWifiPhoneView::hideEvent(QHideEvent *event)
{
    // Hidden, or its page taken out of the window: the bubble closes with it.
    popoverClose();
    QWidget::hideEvent(event);
}

void ZVIntroWifiPhoneView::mousePressEvent(QMouseEvent *event)
{
    if (phoneRectQt().contains(event->position().toPoint())) {
        m_mouseDownOnPhone = true;
        update();
    }
}

void ZVIntroWifiPhoneView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the place of the release is tested, so a press that began beside the picture also
    // counts. Without content from an earlier popoverPopNow nothing opens.
    if (phoneRectQt().contains(event->position().toPoint()) && m_popoverWindow && m_popoverViewController)
        popoverPopNow(m_popoverViewController, true);
    // The highlight ends wherever the button is released, on the picture or off it.
    if (m_mouseDownOnPhone) {
        m_mouseDownOnPhone = false;
        update();
    }
}

void ZVIntroWifiPhoneView::connectPhoneAction(QObject *sender)
{
    ZVLogger::debug(QStringLiteral("connect phone action from %1")
                        .arg(sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("nil")));
    platform::NotificationCenter::defaultCenter().post(ConnectNotification, nullptr,
                                                       {{QStringLiteral("deviceUUID"), m_uuid}});
    popoverClose();
}
