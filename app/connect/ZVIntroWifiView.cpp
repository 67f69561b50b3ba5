/*
 * Paints the radar page with its rings, network name and turning scan line, and runs the two QR
 * code popovers linked from the prompt at the bottom. A click on the pairing link takes the Wi-Fi
 * address, starts the listener on it and shows the resulting code; an address received by the
 * listener closes the popover and is posted as WifiScanQRCode. The listener belongs to the pairing
 * popover: closing that popover ends listening, and a Wi-Fi change closes the listener and marks
 * the code invalid until it is refreshed. The scan line's angle comes from a clock, and the timer
 * merely asks for repaints.
 */
#include "connect/ZVIntroWifiView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+QRCode.h"
#include "Utils/ZVLogger.h"
#include "Utils/ZVNetServiceUtil.h"
#include "Utils/ZVPreferredLanguage.h"
#include "connect/ZVIntroText.h"
#include "connect/ZVPopover.h"
#include "connect/ZVQRAddressListener.h"
#include "connect/ZVQRPopViewController.h"
#include "connect/ZVWifiStateWatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/WifiFacts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

// Distance from the view's bottom edge up to the top of the prompt: in a view 600 high the prompt
// starts at 561.
constexpr int PromptBottom = 39;

ZVAttributedString centredText(const QString &key, const QFont &font, const QColor &colour)
{
    return ZVAttributedString(platform::L(key), ZVIntroText::plainAttributes(font, colour));
}

} // namespace

QString ZVIntroWifiView::downloadAddress()
{
    return QStringLiteral("https://s.orvello.com/apps/tandemo?qr=1");
}

ZVIntroWifiView::ZVIntroWifiView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVIntroWifiView"));
    m_promptField = new ZVHyperlinkTextField(this);
    m_promptField->setObjectName(QStringLiteral("wifiPromptField"));
    m_promptField->setAttributedStringValue(promptText());
    m_promptField->setActionDelegate(this);
    // Needs the text set above, because the field's size is measured from it.
    layoutPrompt();
    // About 15 repaints a second. The angle is read from the clock, so late ticks make the line
    // jerk but never lag.
    m_radarTimer.setInterval(66);
    connect(&m_radarTimer, &QTimer::timeout, this, [this] { update(); });
    m_listener = new ZVQRAddressListener(this);
    // The popover is closed before the address is posted, so observers of WifiScanQRCode find the
    // pairing popover already told to close.
    connect(m_listener, &ZVQRAddressListener::received, this, [this](const QString &address) {
        if (m_connectQRPopover)
            m_connectQRPopover->close();
        platform::NotificationCenter::defaultCenter().post(WifiScanQRCode, nullptr,
                                                           {{QStringLiteral("address"), address}});
    });
    // The observer captures this view, so the destructor has to remove it.
    platform::NotificationCenter::defaultCenter().addObserver(this, ZVWifiStateWatch::WifiInfoHasChanged, nullptr,
                                                              [this](const auto &) { wifiInfoChanged(); });
    connect(&platform::WifiFacts::shared(), &platform::WifiFacts::factsChanged, this,
            &ZVIntroWifiView::networkReachChanged);
}

ZVIntroWifiView::~ZVIntroWifiView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (ZVPopover *popover : {m_connectQRPopover, m_downloadQRPopover})
        if (popover) {
            // Disconnected before closing, so that popoverDidClose is not called on a view being
            // destroyed. That slot would have closed the listener, hence the explicit close after
            // the loop.
            disconnect(popover, nullptr, this, nullptr);
            popover->close();
        }
    m_listener->close();
}

ZVAttributedString ZVIntroWifiView::promptText()
{
    const QFont font = NSFontTypography::zorviaIntroFont();
    const QString download = platform::L(QStringLiteral("Click Here"));
    const QString pairing = platform::L(QStringLiteral("Connect.Scan.QRCode"));
    // The order of the arguments matters: range 0 belongs to the download text and range 1 to the
    // pairing text, and the link values below are listed in the same order.
    const ZVIntroText::Filled filled =
        ZVIntroText::fillFormat(platform::L(QStringLiteral("Method To Install Apk")), {download, pairing});
    ZVAttributedString text(filled.text,
                            ZVIntroText::plainAttributes(font, NSColorTandemoTheme::TDIntroTextLightGrayColor()));
    const QStringList links = {QStringLiteral("APKQRCode"), QStringLiteral("IPPortQRCode")};
    for (int i = 0; i < links.size(); ++i) {
        const auto [start, length] = filled.ranges.at(i);
        // A negative start means there is no place to mark, and that link is left out. If "Click
        // Here" stands at the very start, its range is 0 with length 10, and those ten characters
        // carry APKQRCode.
        if (start >= 0)
            text.addAttributesRange(
                ZVIntroText::linkAttributes(font, NSColorTandemoTheme::TDLinkTextColor(), links.at(i)), start, length);
    }
    return text;
}

void ZVIntroWifiView::layoutPrompt()
{
    // The field is as wide as its text plus 4 and is centred on whole pixels. A text 200.4 wide
    // makes a field of 205, which in a view 800 wide starts at 297.
    const QSizeF size = ZVIntroText::naturalSize(m_promptField->attributedStringValue());
    const int fieldWidth = int(std::ceil(size.width())) + 4;
    m_promptField->setGeometry(int(std::trunc((width() - fieldWidth) / 2.0)), int(std::trunc(height() - PromptBottom)),
                               fieldWidth, int(std::ceil(size.height())));
}

void ZVIntroWifiView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPrompt();
}

// Geometry and texts.

QRectF ZVIntroWifiView::radarLayerRect() const
{
    const double w = width();
    const double h = height();
    // The side is twice the half diagonal, rounded up, so the circle inside the square reaches the
    // view's corners and the turning image covers them at every angle. For 800 by 600 the half
    // diagonal is 500, the side 1000 and the origin (-100, -200).
    const double S = 2 * std::ceil(std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2)));
    return QRectF((w - S) / 2, (h - S) / 2, S, S);
}

QRectF ZVIntroWifiView::greenWifiIconRect() const
{
    // Dividing integers keeps the icon on whole pixels: a width of 801 gives 727 / 2 = 363.
    return QRectF(int(std::trunc(width() - 74.0)) / 2, int(std::trunc(height() - 74.0)) / 2, 74, 74);
}

QRectF ZVIntroWifiView::textRectUnder(const ZVAttributedString &text, qreal top) const
{
    const QSizeF size = ZVIntroText::naturalSize(text);
    // There is no clamping: a text wider than the view gets a negative x and runs out evenly on
    // both sides.
    return QRectF((width() - size.width()) / 2, top, size.width(), size.height());
}

QRectF ZVIntroWifiView::currentWifiNameRect()
{
    // In a view 600 high the icon covers 263 to 337, so the name starts at 353. The call also
    // updates the stored network name, which is why this method is not const.
    return textRectUnder(currentWifiNameAttributedString(), greenWifiIconRect().bottom() + 16);
}

QRectF ZVIntroWifiView::methodToFindZorviaRect()
{
    // Measured from the name's bottom edge, so it moves down when the name's text is taller.
    return textRectUnder(methodToFindeZorviaAttributeString(), currentWifiNameRect().bottom() + 16);
}

QRectF ZVIntroWifiView::clickToSearchRect() const
{
    return textRectUnder(clickToSearchAttributedString(), greenWifiIconRect().bottom() + 16);
}

QRectF ZVIntroWifiView::noDevicesRect()
{
    return textRectUnder(noDeviceAttributedString(), currentWifiNameRect().bottom() + 22);
}

ZVAttributedString ZVIntroWifiView::noNetworkTitle() const
{
    return centredText(QStringLiteral("Connect to wireless network first"), NSFontTypography::zorviaHugeFont(),
                       NSColorTandemoTheme::TDControlTextColor());
}

ZVAttributedString ZVIntroWifiView::noNetworkSubTitle() const
{
    return centredText(QStringLiteral("Wirelessly connect to your phone."), NSFontTypography::zorviaControlFont(),
                       NSColorTandemoTheme::TDControlTextColor());
}

ZVAttributedString ZVIntroWifiView::currentWifiNameAttributedString()
{
    const QVariantMap attributes =
        ZVIntroText::plainAttributes(NSFontTypography::zorviaLoadingFont(), NSColorTandemoTheme::TDControlTextColor());
    const platform::WifiFacts &facts = platform::WifiFacts::shared();
    // While unreachable the text is empty, and m_currentWifiName keeps the name it had before.
    if (facts.reachability() == platform::WifiFacts::Reachability::NotReachable)
        return ZVAttributedString(QString(), attributes);
    const QString ssid = facts.networkName();
    // A reachable network without a name is shown as a LAN, without the WLAN prefix. Otherwise the
    // bare name is stored and the prefix goes into the returned text alone.
    if (ssid.isEmpty()) {
        m_currentWifiName = platform::L(QStringLiteral("Connected to LAN"));
        return ZVAttributedString(m_currentWifiName, attributes);
    }
    m_currentWifiName = ssid;
    return ZVAttributedString(platform::L(QStringLiteral("Current WLAN:")) + ssid, attributes);
}

ZVAttributedString ZVIntroWifiView::methodToFindeZorviaAttributeString() const
{
    return centredText(QStringLiteral("Method To Use Wireless Connect"), NSFontTypography::zorviaIntroFont(),
                       NSColorTandemoTheme::TDIntroTextLightGrayColor());
}

ZVAttributedString ZVIntroWifiView::clickToSearchAttributedString() const
{
    return centredText(QStringLiteral("Click to search again"), NSFontTypography::zorviaIntroFont(),
                       NSColorTandemoTheme::TDControlTextColor());
}

ZVAttributedString ZVIntroWifiView::noDeviceAttributedString() const
{
    return centredText(QStringLiteral("Did not find connectable devices"), NSFontTypography::zorviaWifiSearchingFont(),
                       NSColorTandemoTheme::TDControlTextColor());
}

// Drawing and the radar.

void ZVIntroWifiView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rings are centred 34 above the view's middle, while the scan line further down turns
    // about the middle itself.
    const QPointF centre(width() / 2.0, height() / 2.0 - 34);
    painter.setPen(QPen(NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("000000"), 12 / 255.0), 1));
    for (int i = 0; i < 10; ++i) {
        // The radii are 80, 170, 270 and so on up to 970: the first gap is 90, the later ones 100.
        const double r = 80 + 100 * i - (i > 0 ? 10 : 0);
        painter.drawEllipse(centre, r, r);
    }
    if (m_hasNetwork) {
        painter.drawImage(greenWifiIconRect(), NSImageFinderImage::imageNamed(QStringLiteral("intro_radar")));
        ZVIntroText::drawAt(painter, currentWifiNameAttributedString(), currentWifiNameRect().topLeft());
        ZVIntroText::drawAt(painter, methodToFindeZorviaAttributeString(), methodToFindZorviaRect().topLeft());
    } else {
        painter.drawImage(greenWifiIconRect(), NSImageFinderImage::imageNamed(QStringLiteral("intro_nonetwork")));
        const ZVAttributedString title = noNetworkTitle();
        const ZVAttributedString subtitle = noNetworkSubTitle();
        // The two lines stand at fixed heights, 440 and 490, whatever the view's height; only
        // their x follows the width.
        ZVIntroText::drawAt(painter, title, QPointF((width() - ZVIntroText::naturalSize(title).width()) / 2, 440));
        ZVIntroText::drawAt(painter, subtitle,
                            QPointF((width() - ZVIntroText::naturalSize(subtitle).width()) / 2, 490));
    }
    if (m_radarVisible) {
        // The scan line turns about the view's centre, one radian a second.
        const QRectF layer = radarLayerRect();
        painter.save();
        painter.translate(layer.center());
        // Radians become degrees, and the minus sign turns the line anticlockwise, since Qt's
        // positive angles run clockwise. After one second from zero the angle is about -57.3
        // degrees.
        painter.rotate(-radarRotation() * 180.0 / std::numbers::pi);
        painter.drawImage(QRectF(-layer.width() / 2, -layer.height() / 2, layer.width(), layer.height()),
                          NSImageFinderImage::imageNamed(QStringLiteral("RadarScanLine")));
        painter.restore();
    }
}

double ZVIntroWifiView::radarRotation() const
{
    // The elapsed time counts only while the radar is shown; otherwise the base stands alone.
    return m_radarBase + (m_radarVisible && m_radarClock.isValid() ? m_radarClock.elapsed() / 1000.0 : 0.0);
}

void ZVIntroWifiView::startRadarScan()
{
    // The angle reached so far becomes the new base before the clock restarts, so a repeated start
    // does not make the line jump. With base 1 and 7 seconds elapsed, 8 folds to about 1.72.
    // Reading the angle after the restart would lose those 7 seconds.
    m_radarBase = std::fmod(radarRotation(), 2 * std::numbers::pi);
    m_radarVisible = true;
    m_radarClock.start();
    // A hidden view gets no timer; showEvent calls this method again and starts it then.
    if (isVisible())
        m_radarTimer.start();
    update();
}

void ZVIntroWifiView::stopRadarScanWithDevicesCount(qint64)
{
    m_radarVisible = false;
    // The next scan begins at angle zero. The count passed in has no effect.
    m_radarBase = 0;
    m_radarTimer.stop();
    update();
}

void ZVIntroWifiView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding stopped the timer but left the radar state and the clock alone, so the scan resumes
    // at the angle it would have reached meanwhile.
    if (m_radarVisible)
        startRadarScan();
}

void ZVIntroWifiView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_radarTimer.stop();
}

void ZVIntroWifiView::setHasNetwork(bool hasNetwork)
{
    if (hasNetwork == m_hasNetwork)
        return;
    m_hasNetwork = hasNetwork;
    // The pairing and download links disappear together with the network.
    m_promptField->setVisible(hasNetwork);
    update();
    // Losing the network ends the scan. Gaining one does not begin a scan here; that takes a call
    // to startRadarScan.
    if (!hasNetwork)
        stopRadarScanWithDevicesCount(0);
}

void ZVIntroWifiView::mousePressEvent(QMouseEvent *)
{
    update();
}

void ZVIntroWifiView::mouseReleaseEvent(QMouseEvent *event)
{
    update();
    if (!m_hasNetwork)
        return;
    const QPointF centre = greenWifiIconRect().center();
    const QPointF delta = event->position() - centre;
    // The target is a circle of radius 39 about the icon's centre, 2 beyond the middle of each
    // edge but short of the corners. A release 30 right and 30 below lies 42.4 away and misses.
    // The click posts a request and leaves the radar as it is.
    if (std::hypot(delta.x(), delta.y()) <= 39) {
        ZVLogger::debug(QStringLiteral("click greenWifiIconRect"));
        platform::NotificationCenter::defaultCenter().post(StartWifiDeviceScan, this);
    }
}

// Pairing.

bool ZVIntroWifiView::hyperlinkTextFieldDidClickLinkWithEvent(ZVHyperlinkTextField *, const QVariant &link,
                                                              QMouseEvent *event)
{
    // These values are the ones promptText attached to the links. False is returned for an unknown
    // link, and for the pairing link when there is no Wi-Fi address.
    const QString value = link.toString();
    if (value == QStringLiteral("APKQRCode")) {
        showDownloadPopover(event);
        return true;
    }
    if (value == QStringLiteral("IPPortQRCode"))
        return showConnectPopover(event);
    return false;
}

QPointF ZVIntroWifiView::fieldPointOf(QMouseEvent *event) const
{
    // Without an event the middle of the field's top edge stands in for the click. The result
    // counts from the field's bottom: in a field 20 high a click at y = 5.6 gives 14.
    const QPointF inField = event ? event->position() : QPointF(m_promptField->width() / 2.0, 0);
    return {std::trunc(inField.x()), std::trunc(m_promptField->height() - inField.y())};
}

QRectF ZVIntroWifiView::connectPopoverRectAtPoint(const QPointF &fieldPoint)
{
    const qreal below = ZVPreferredLanguage::firstIsSimplifiedChinese() ? 20 : 10;
    // In the field's bottom-left coordinates: a click at (150, 14) gives x = 15, and y = -6 with
    // Simplified Chinese first or 4 otherwise.
    return {fieldPoint.x() - 135, fieldPoint.y() - below, 275, 383};
}

QRectF ZVIntroWifiView::downloadPopoverRectAtPoint(const QPointF &fieldPoint)
{
    return {fieldPoint.x() - 78, fieldPoint.y() - 20, 160, 160};
}

ZVQRPopViewController *ZVIntroWifiView::connectContent() const
{
    return m_connectQRPopover ? qobject_cast<ZVQRPopViewController *>(m_connectQRPopover->contentViewController())
                              : nullptr;
}

std::optional<QString> ZVIntroWifiView::listenToIPPort(const QString &address)
{
    // Shared by the first opening and by each refresh of the code. A failure is reported to the
    // user here, so callers just stop on an empty result.
    const std::optional<QString> code = m_listener->listen(address);
    if (!code) {
        ZVQRPopViewController::showCannotListenAlert(address, m_listener->errorString());
        return std::nullopt;
    }
    ZVLogger::debug(QStringLiteral("ip port %1").arg(*code));
    return code;
}

void ZVIntroWifiView::monitorWIFIChange()
{
    ZVWifiStateWatch::shared().start();
}

bool ZVIntroWifiView::showConnectPopover(QMouseEvent *event)
{
    if (!m_connectQRPopover) {
        // Created at the first click and reused. Tag 2 is what popoverDidClose looks for when it
        // decides to close the listener.
        m_connectQRPopover = new ZVPopover(2, this);
        connect(m_connectQRPopover, &ZVPopover::didClose, this, &ZVIntroWifiView::popoverDidClose);
    }
    // A second click while the code is showing must not listen again, since the visible code
    // belongs to the running listener.
    if (m_connectQRPopover->isShown())
        return true;
    const std::optional<QString> address = ZVNetServiceUtil::getWIFIIPAddress();
    if (!address) {
        ZVQRPopViewController::showPleaseOpenWifiAlert();
        return false;
    }
    // Without a listener the user has been told why; the click is handled.
    const std::optional<QString> code = listenToIPPort(*address);
    if (!code)
        return true;
    auto *content = new ZVQRPopViewController(*code);
    // The callback is stored in the content, so it holds a guarded pointer and returns nothing
    // once this view is gone.
    QPointer<ZVIntroWifiView> self(this);
    content->setQrCodeRefreshBlk([self](const QString &newAddress) -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        const std::optional<QString> next = self->listenToIPPort(newAddress);
        ZVLogger::debug(QStringLiteral("refresh qrcode then relisten ip port %1").arg(next.value_or(QString())));
        return next;
    });
    // Watching starts before the code is shown, and only when listening has succeeded; its
    // notification reaches wifiInfoChanged.
    monitorWIFIChange();
    m_connectQRPopover->setContentViewController(content);
    m_connectQRPopover->showRelativeToRectOfViewPreferredEdge(connectPopoverRectAtPoint(fieldPointOf(event)),
                                                              m_promptField, NSRectEdgeMinY);
    return true;
}

void ZVIntroWifiView::showDownloadPopover(QMouseEvent *event)
{
    if (!m_downloadQRPopover) {
        // Tag 1, so closing this popover leaves the pairing listener alone.
        m_downloadQRPopover = new ZVPopover(1, this);
        connect(m_downloadQRPopover, &ZVPopover::didClose, this, &ZVIntroWifiView::popoverDidClose);
    }
    if (m_downloadQRPopover->isShown())
        return;
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("downloadQRContent"));
    content->setFixedSize(160, 160);
    auto *image = new QLabel(content);
    image->setObjectName(QStringLiteral("downloadQRImage"));
    // Both rectangles are given from the bottom: the code lands at rows 40 to 140 and the caption
    // at 0 to 44, so the caption stands above the code.
    image->setGeometry(platform::Geometry::flipped(QRectF(30, 20, 100, 100), 160).toRect());
    // The code is made 100 wide, the size of its label, so it needs no scaling.
    image->setPixmap(QPixmap::fromImage(NSImageQRCode::codeImageWithStringSize(downloadAddress(), 100)));
    auto *label = new QLabel(platform::L(QStringLiteral("Scan to Download App")), content);
    label->setGeometry(platform::Geometry::flipped(QRectF(0, 116, 160, 44), 160).toRect());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(NSFontTypography::zorviaDataFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDAlbumNumNormalColor());
    label->setPalette(palette);
    m_downloadQRPopover->setContentViewController(content);
    m_downloadQRPopover->showRelativeToRectOfViewPreferredEdge(downloadPopoverRectAtPoint(fieldPointOf(event)),
                                                               m_promptField, NSRectEdgeMinY);
}

void ZVIntroWifiView::wifiInfoChanged()
{
    if (!m_connectQRPopover || !m_connectQRPopover->isShown())
        return;
    // The shown code stands for the address listened on before the change, so listening ends while
    // the popover stays open. It is closed before the content is invalidated; in the other order,
    // a listener reopened by a refresh could be shut again.
    m_listener->close();
    if (ZVQRPopViewController *content = connectContent())
        content->invalidQRCode();
}

void ZVIntroWifiView::networkReachChanged()
{
    // Anything but Wi-Fi closes the pairing popover, a reachable wired network included. The
    // download popover is not affected.
    if (platform::WifiFacts::shared().reachability() != platform::WifiFacts::Reachability::ViaWifi &&
        m_connectQRPopover)
        m_connectQRPopover->close();
}

void ZVIntroWifiView::popoverDidClose(ZVPopover *popover)
{
    ZVLogger::debug(QStringLiteral("popoverDidClose notification = %1").arg(popover ? popover->popoverTag() : 0));
    // Both popovers report here, and closing the pairing one, by the user or from code, ends
    // listening.
    if (popover && popover->popoverTag() == 2) {
        ZVLogger::debug(QStringLiteral("close server sock,end listen"));
        m_listener->close();
    }
}
