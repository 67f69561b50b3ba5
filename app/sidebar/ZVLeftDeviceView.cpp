/*
 * Computes the texts and rectangles of the phone summary from the stored fields, paints them and
 * handles the eject button. The text and rectangle methods hold no cached results, so painting,
 * hit testing and the tooltip work from the same current values. Rectangles have their origin at
 * the bottom left: drawing flips them to Qt's top-left system, and mouse positions are flipped the
 * other way before they are compared. Mouse events only change the hover and pressed flags and ask
 * for a repaint, until a release over the button leads to ejectButtonClicked().
 */
#include "sidebar/ZVLeftDeviceView.h"

// ZVSyncItem needs the complete sync side type.
#include "sync/ZVSyncDevice.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

using platform::L;
using platform::Geometry::flipped;

namespace {

QImage named(const QString &name)
{
    return NSImageFinderImage::imageNamed(name);
}

} // namespace

ZVLeftDeviceView::ZVLeftDeviceView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover look would
    // not appear.
    setMouseTracking(true);
}

ZVLeftDeviceView::~ZVLeftDeviceView() = default;

QString ZVLeftDeviceView::storageLineText(const QString &label, qint64 totalKiB, qint64 freeKiB, bool isOrvelloDevice)
{
    // Also covers the initial state, where both figures are 0. paintEvent tests for the null
    // string to leave the line out.
    if (totalKiB <= freeKiB)
        return {};
    const qint64 totalGB = totalKiB / 1024 / 1024;
    double freeGB = double(freeKiB) / 1024.0 / 1024.0;
    if (freeGB <= 0)
        freeGB = 1.0;
    // The total is cut to whole GB but the free figure is not, so free can exceed it. For
    // 125304832 KiB in total (119.5 GB) and 125000000 free (about 119.2), min gives 119; 304832
    // KiB are used, so the next step lowers it and the line reads 118/119 GB.
    double shown = std::min(double(totalGB), freeGB);
    // Never claim the storage is all free while more than 150 MiB is used.
    if (shown == double(totalGB) && totalKiB - freeKiB > 153600)
        shown -= 1;
    const QString separator = isOrvelloDevice ? QStringLiteral(" ") : QStringLiteral(" : ");
    // Up to 10 the figure keeps one decimal, as in "5.5/64 GB"; above that the fraction is cut, so
    // 10.9 is shown as 10.
    if (shown <= 10)
        return QStringLiteral("%1%2%3/%4 GB").arg(label, separator, QString::number(shown, 'f', 1)).arg(totalGB);
    return QStringLiteral("%1%2%3/%4 GB").arg(label, separator).arg(qint64(shown)).arg(totalGB);
}

// The fraction is cut, so the bar is full only at 100: 99 gives 15, 50 gives 8, and 6 or less
// gives 0. A negative level counts as 0. setBatteryLevel keeps the view's own level at 100 or
// below, which keeps the result within the 16 points.
int ZVLeftDeviceView::batteryChargeWidth(qint64 level)
{
    return int(double(std::max<qint64>(level, 0)) / 100.0 * 16.0);
}

QImage ZVLeftDeviceView::batteryTemplateImage(qint64 level)
{
    // Drawn in the template's bottom-left geometry, 24 x 14.
    QImage image(24, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = 14;
    if (const auto body =
            NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(flipped(QRectF(2, 0, 22, h), h), 2)) {
        painter.setPen(QPen(Qt::black, 2));
        NSBezierPathVTExtension::strokeInside(painter, *body);
    }
    // The terminal is on the left: 2 wide, 6 high and centred, from y 4 to 10.
    painter.fillRect(flipped(QRectF(0, h / 2 - 3, 2, 6), h), Qt::black);
    const int charge = batteryChargeWidth(level);
    if (charge > 0) {
        const QRectF bar(5, 3, 16, 8);
        // The bar is anchored at its right edge, x 21, and empties from the terminal side. At
        // level 50 the charge is 8 wide and starts at x 13.
        painter.fillRect(flipped(QRectF(bar.right() - charge, bar.y(), charge, bar.height()), h), Qt::black);
    }
    return image;
}

void ZVLeftDeviceView::setDeviceName(const QString &name)
{
    if (name == m_deviceName)
        return;
    m_deviceName = name;
}

void ZVLeftDeviceView::setBatteryLevel(qint64 level)
{
    if (level == m_batteryLevel)
        return;
    m_batteryLevel = std::clamp<qint64>(level, 0, 100);
}

QFont ZVLeftDeviceView::storageFont() const
{
    return NSFontTypography::zorviaSidebarStorageFont();
}

QColor ZVLeftDeviceView::textColor() const
{
    return NSColorVTExtension::darkenBy(NSColorTandemoTheme::TDLeftSideBatteryColor(), 0.21);
}

// The height is the font's line height whatever the text, so an empty text gives zero width but a
// normal height. The layout methods rely on this for texts that are not drawn.
QSizeF ZVLeftDeviceView::textSize(const QString &text, const QFont &font) const
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QString ZVLeftDeviceView::storageText() const
{
    return storageLineText(L(QStringLiteral("Storage")), m_totalSpace, m_freeSpace, m_isOrvelloDevice);
}

QString ZVLeftDeviceView::sdcardStorageText() const
{
    // The card figures may still hold old values, so the flag alone decides whether there is a
    // line.
    if (!m_hasSdCard)
        return {};
    return storageLineText(L(QStringLiteral("SD Card")), m_sdcardTotalSpace, m_sdcardFreeSpace, m_isOrvelloDevice);
}

QString ZVLeftDeviceView::batteryTitleText() const
{
    if (m_isOrvelloDevice)
        return {};
    return QStringLiteral("%1 : ").arg(L(QStringLiteral("Battery")));
}

QString ZVLeftDeviceView::batteryPercentageText() const
{
    return QStringLiteral("%1%").arg(std::max<qint64>(m_batteryLevel, 0));
}

// Wi-Fi takes precedence over the flash. Without Wi-Fi the flash shows up to level 99, and at 100
// there is no mark.
QString ZVLeftDeviceView::markImageName() const
{
    if (m_drawWifiIcon)
        return QStringLiteral("wifisign");
    if (m_batteryLevel <= 99)
        return QStringLiteral("batterFlash");
    return {};
}

QString ZVLeftDeviceView::ejectText() const
{
    return m_drawWifiIcon ? L(QStringLiteral("DisconnectWifi")) : L(QStringLiteral("EjectPhone"));
}

// Used both to draw the button and to test mouse positions, so a change here moves the picture and
// the clickable area together.
QRectF ZVLeftDeviceView::ejectRect() const
{
    if (m_isOrvelloDevice) {
        const qreal iconWidth = named(QStringLiteral("ejectIcon")).size().width();
        // Margin, icon, gap, text and margin: a text 40 wide and an icon 10 wide give 40 + 12 + 10
        // + 5 + 12 = 79. paintEvent places icon and text with the same 12 and 5, so these numbers
        // must change together.
        const qreal width = textSize(ejectText(), storageFont()).width() + 12 + iconWidth + 5 + 12;
        return QRectF(88, 21, width, 24);
    }
    const qreal superWidth = parentWidget() ? parentWidget()->width() : width();
    // The horizontal place follows the parent's width when there is a parent. The square is 19
    // high and starts 39 below the top, so 20 points stay free above it.
    return QRectF(superWidth - 38, height() - 39, 19, 19);
}

QRectF ZVLeftDeviceView::nameRect() const
{
    const qreal textHeight = textSize(m_deviceName, NSFontTypography::zorviaSidebarDeviceNameFont()).height();
    if (m_isOrvelloDevice)
        return QRectF(88, 104, 110, textHeight);
    // The name ends where the eject button begins: with a parent 220 wide the button starts at
    // 182, which leaves 156 for the name. drawText shortens a longer one.
    return QRectF(26, 76, ejectRect().x() - 26, textHeight);
}

QRectF ZVLeftDeviceView::batteryTitleRect() const
{
    const QSizeF size = textSize(batteryTitleText(), storageFont());
    return QRectF(26, m_hasSdCard ? 52 : 50, size.width(), size.height());
}

// The battery row is chained from left to right: title, icon, percentage, mark. Each rectangle
// starts from the right edge of the one before, so a longer translated title pushes the rest
// along. The other layout has no title and starts at a fixed 88.
QRectF ZVLeftDeviceView::batteryIconRect() const
{
    if (m_isOrvelloDevice)
        return QRectF(88, m_hasSdCard ? 51 : 58, 24, 14);
    const QRectF title = batteryTitleRect();
    return QRectF(title.right(), title.y(), 24, 14);
}

QRectF ZVLeftDeviceView::percentageRect() const
{
    const QRectF icon = batteryIconRect();
    const QSizeF size = textSize(batteryPercentageText(), storageFont());
    // Centres the text on the icon and rounds up to a whole point: an icon at y 58 has its centre
    // at 65, and a text 15 high gives 57.5, hence 58.
    return QRectF(icon.right() + 5, std::ceil(icon.center().y() - size.height() / 2), size.width(), size.height());
}

QRectF ZVLeftDeviceView::markRect() const
{
    const QString name = markImageName();
    if (name.isEmpty())
        return {};
    const QRectF percentage = percentageRect();
    const QSizeF size = named(name).size();
    return QRectF(percentage.right() + 4, percentage.y() + (m_drawWifiIcon ? 3 : 1), size.width(), size.height());
}

// The y values here, in sdcardLineOrigin and in the battery rectangles depend on each other, and a
// larger y is higher up. With a card the left-aligned layout stacks battery 52, storage 30 and
// card 10; without one, battery 50 and storage 22 close the gap.
QRectF ZVLeftDeviceView::storageLineOrigin() const
{
    const QSizeF size = textSize(storageText(), storageFont());
    if (m_isOrvelloDevice)
        return QRectF(88, m_hasSdCard ? 85 : 82, size.width(), size.height());
    return QRectF(26, m_hasSdCard ? 30 : 22, size.width(), size.height());
}

QRectF ZVLeftDeviceView::sdcardLineOrigin() const
{
    const QSizeF size = textSize(sdcardStorageText(), storageFont());
    return QRectF(m_isOrvelloDevice ? 88 : 26, m_isOrvelloDevice ? 71 : 10, size.width(), size.height());
}

void ZVLeftDeviceView::drawText(QPainter &painter, const QRectF &bottomLeftRect, const QString &text, const QFont &font,
                                const QColor &color) const
{
    painter.setFont(font);
    painter.setPen(color);
    const QRectF rect = flipped(bottomLeftRect, height());
    // Most rectangles are exactly as wide as their measured text, so the extra half point keeps
    // rounding from shortening a text that fits.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ZVLeftDeviceView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal h = height();

    if (m_isOrvelloDevice && !m_deviceImage.isNull())
        painter.drawImage(flipped(QRectF(17, 18, 60, 113), h), m_deviceImage);

    const QColor nameColor = QColor::fromCmykF(0.6f, 0.51f, 0.45f, 0.15f);
    drawText(painter, nameRect(), m_deviceName, NSFontTypography::zorviaSidebarDeviceNameFont(), nameColor);

    // Battery.
    if (!m_isOrvelloDevice)
        drawText(painter, batteryTitleRect(), batteryTitleText(), storageFont(), textColor());
    const QColor battery = NSColorTandemoTheme::TDLeftSideBatteryColor();
    const QRectF icon = flipped(batteryIconRect(), h);
    // The icon rectangle is already flipped here, so topLeft is the upper edge on screen and the
    // gradient runs downwards.
    QLinearGradient gradient(icon.topLeft(), icon.bottomLeft());
    gradient.setColorAt(0, NSColorVTExtension::darkenBy(battery, -0.024));
    gradient.setColorAt(1, NSColorVTExtension::darkenBy(battery, -0.068));
    ZVShadow drop;
    drop.shadowColor = QColor(255, 255, 255, 0);
    drop.shadowOffset = QSizeF(0, -1);
    ZVShadow inner;
    inner.shadowBlurRadius = 1.6;
    inner.shadowColor = QColor(0, 0, 0, 51);
    NSImageDrawing::drawInRectWithGradientDropShadowInnerShadowRespectFlipped(
        painter, batteryTemplateImage(m_batteryLevel), icon, gradient, drop, inner, false);
    drawText(painter, percentageRect(), batteryPercentageText(), storageFont(), textColor());
    if (const QString mark = markImageName(); !mark.isEmpty())
        painter.drawImage(flipped(markRect(), h), named(mark));

    // Eject button.
    if (m_drawEjectButton) {
        const QRectF eject = ejectRect();
        const QImage ejectIcon = named(QStringLiteral("ejectIcon"));
        if (m_isOrvelloDevice) {
            // The saved state limits the pressed opacity to the button images and icon; the label
            // below is drawn after restore and shows the press through its colour.
            painter.save();
            painter.setOpacity(m_mouseDownEjectButton ? 0.85 : 1.0);
            // Moves only the picture one point down; the clickable area stays at ejectRect().
            const QRectF button = flipped(eject.translated(0, -1), h);
            const QImage left = named(QStringLiteral("ejectButtonLeft"));
            const QImage middle = named(QStringLiteral("ejectButtonMiddle"));
            const QImage right = named(QStringLiteral("ejectButtonRight"));
            // The end caps are scaled to the button's height with their proportions kept: a 10 x
            // 48 image in a button 24 high becomes 5 wide. A missing cap counts as 0 wide, and the
            // middle part then stretches over its place.
            const qreal leftWidth = left.isNull() ? 0 : left.width() * button.height() / std::max(1, left.height());
            const qreal rightWidth = right.isNull() ? 0 : right.width() * button.height() / std::max(1, right.height());
            if (!left.isNull())
                painter.drawImage(QRectF(button.x(), button.y(), leftWidth, button.height()), left);
            if (!middle.isNull())
                painter.drawImage(QRectF(button.x() + leftWidth, button.y(), button.width() - leftWidth - rightWidth,
                                         button.height()),
                                  middle);
            if (!right.isNull())
                painter.drawImage(QRectF(button.right() - rightWidth, button.y(), rightWidth, button.height()), right);
            // Whole coordinates keep the icon sharp. An icon 11 high in the 24 high button has 6.5
            // left on each side, cut to 6, and so starts at y 27.
            const QRectF iconRect(std::round(eject.x() + 12),
                                  std::round(eject.y() + std::trunc((eject.height() - ejectIcon.height()) / 2)),
                                  ejectIcon.width(), ejectIcon.height());
            painter.drawImage(flipped(iconRect, h), ejectIcon);
            painter.restore();
            const QColor ejectColor = NSColorVTExtension::darkenBy(battery, m_mouseDownEjectButton ? 0.05 : 0.18);
            const QSizeF text = textSize(ejectText(), storageFont());
            // The rectangle takes the full button width, more than the label needs, so drawText
            // does not shorten the label.
            const QRectF textRect(std::round(eject.x() + ejectIcon.width() + 12 + 5),
                                  std::round(eject.y() + (eject.height() - text.height()) / 2) - 1, eject.width(),
                                  text.height());
            drawText(painter, textRect, ejectText(), storageFont(), ejectColor);
        } else {
            // The background needs the hover flag; a press only makes it darker, with alpha 23
            // instead of 13.
            if (m_hoverEjectButton) {
                if (const auto path =
                        NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(flipped(eject, h), 3.4f))
                    painter.fillPath(*path, QColor(0, 0, 0, m_mouseDownEjectButton ? 23 : 13));
            }
            painter.save();
            painter.setOpacity(m_mouseDownEjectButton ? 1.0 : 0.9);
            painter.drawImage(flipped(QRectF(eject.x() + 3, eject.y() + 4, ejectIcon.width(), ejectIcon.height()), h),
                              ejectIcon);
            painter.restore();
        }
    }

    if (const QString storage = storageText(); !storage.isNull())
        drawText(painter, storageLineOrigin(), storage, storageFont(), textColor());
    if (const QString sdcard = sdcardStorageText(); !sdcard.isNull())
        drawText(painter, sdcardLineOrigin(), sdcard, storageFont(), textColor());
}

// The flip depends on the current height, so positions are converted at each event and not kept
// across a resize.
QPointF ZVLeftDeviceView::bottomLeft(const QPointF &topLeft) const
{
    return flipped(topLeft, height());
}

void ZVLeftDeviceView::setHover(bool hover)
{
    // Move events arrive in large numbers, so a repaint is requested only when the state really
    // changes.
    if (hover == m_hoverEjectButton)
        return;
    m_hoverEjectButton = hover;
    update();
}

void ZVLeftDeviceView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_mouseDownEjectButton = m_drawEjectButton && ejectRect().contains(bottomLeft(event->position()));
    update();
}

void ZVLeftDeviceView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The pressed look is dropped before the click is handled, because ejectButtonClicked may wait
    // for the user's answer.
    m_mouseDownEjectButton = false;
    update();
    if (m_drawEjectButton && ejectRect().contains(bottomLeft(event->position())))
        ejectButtonClicked();
}

void ZVLeftDeviceView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // Tested even when the button is not drawn; that has no visible effect, since paintEvent
    // checks m_drawEjectButton before it looks at the hover flag.
    setHover(ejectRect().contains(bottomLeft(event->position())));
}

void ZVLeftDeviceView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHover(false);
}

void ZVLeftDeviceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The pointer may not leave in the usual way when the view is hidden, so the hover state is
    // cleared here; otherwise the button could reappear highlighted. changeEvent does the same
    // when the window's activation changes.
    setHover(false);
}

void ZVLeftDeviceView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        setHover(false);
}

bool ZVLeftDeviceView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The tooltip gives the whole name, which drawText may have shortened. Elsewhere in the
        // view the event goes to QWidget.
        if (nameRect().contains(bottomLeft(help->pos()))) {
            QToolTip::showText(help->globalPos(), m_deviceName, this);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZVLeftDeviceView::ejectButtonClicked()
{
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    // With no sync running there is nothing to confirm, and the notification goes out at once.
    if (!ZVSynchManager::sharedManager()->isSyncIngForItem(item)) {
        platform::NotificationCenter::defaultCenter().post(EjectNotification, this);
        return;
    }
    QString phoneName = m_phoneNameProvider ? m_phoneNameProvider() : QString();
    // Covers both a missing provider and one that returns an empty name.
    if (phoneName.isEmpty())
        phoneName = L(QStringLiteral("Phone"));
    platform::AlertRequest request;
    request.style = QStringLiteral("warning");
    // The placeholder is filled after translation, so the key passed to L stays the same for every
    // phone.
    request.title =
        L(QStringLiteral("The current %@ is in sync with the photos in Tandemo, please confirm whether to stop?"))
            .replace(QStringLiteral("%@"), phoneName);
    // The order matters: the answer is an index into this list, and 0 stands for OK below.
    request.buttons = {L(QStringLiteral("OK")), L(QStringLiteral("Cancel"))};
    request.extra = {{QStringLiteral("sheet"), true}};
    // The view may be destroyed while the question is open. The guarded pointer is then null, and
    // nothing is posted for a view that no longer exists.
    QPointer<ZVLeftDeviceView> self(this);
    const platform::AlertAnswer answer = platform::Prompter::current().runAlert(request);
    if (self && answer.buttonIndex == 0)
        platform::NotificationCenter::defaultCenter().post(EjectNotification, self);
}
