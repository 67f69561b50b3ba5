/*
 * Adds a video badge and the clip's length to a photo tile. The parent paints the picture first,
 * then drawVideoIcon lays a dark backing, the badge and the text over it. Positions follow from
 * the parent's imageRect: videoRect places the badge, durationPoint hangs the text on it, and
 * durationBackingRect surrounds the text, so moving the badge moves them all. The length sits
 * behind a lock and may be absent, in which case the badge is drawn alone. Tooltips are answered
 * in event() by testing the same rectangles.
 */
#include "video/ZVVideoItemView.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "platform/Localization.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {

// Badge tags live far above the photo tile's own tags, so the two never meet.
qint64 nextVideoToolTipTag()
{
    // The counter is raised before use, so the first tag is 2^40 + 1 and each view gets a
    // different one.
    static qint64 tag = qint64(1) << 40;
    return ++tag;
}

QImage videoIcon()
{
    return NSImageFinderImage::imageNamed(ZVVideoItemView::VideoIconName);
}

} // namespace

ZVVideoItemView::ZVVideoItemView(QWidget *parent) : ZVPhotoItemView(parent), m_videoTooltipTag(nextVideoToolTipTag()) {}

ZVVideoItemView::~ZVVideoItemView() = default;

std::optional<QString> ZVVideoItemView::duration() const
{
    // The copy is made under the lock, so the caller works on its own value while another may be
    // set.
    QMutexLocker lock(&m_durationLock);
    return m_duration;
}

void ZVVideoItemView::setDuration(const std::optional<QString> &duration)
{
    // Only stores the value; no repaint is requested here, so the new length shows at the next
    // paint.
    QMutexLocker lock(&m_durationLock);
    m_duration = duration;
}

QRectF ZVVideoItemView::videoRect() const
{
    const QImage icon = videoIcon();
    const QSizeF iconSize = icon.isNull() ? QSizeF() : icon.deviceIndependentSize();
    // Fractions are cut off, and a side of zero or less becomes MissingIconSide, so the rectangle
    // has a place for the text and tooltip even without an icon.
    const auto side = [](qreal value) { return value > 0 ? std::trunc(value) : MissingIconSide; };
    const QSizeF size(side(iconSize.width()), side(iconSize.height()));
    const QRectF image = imageRect();
    // The y axis runs downwards, so the badge's top lies 32 above the picture's lower edge. A 200
    // by 150 picture at (0, 0) with a 20.5 by 15 icon gives a badge at (14, 118) sized 20 by 15.
    return QRectF(QPointF(image.x() + 14, image.y() + image.height() - 32), size);
}

QPointF ZVVideoItemView::durationPoint() const
{
    const QRectF badge = videoRect();
    // Without an icon the text takes the badge's place. Otherwise it starts one point inside the
    // badge's right edge and 5 below its top: a badge at (14, 118), 20 wide, puts it at (33, 123).
    if (videoIcon().isNull())
        return badge.topLeft();
    return QPointF(badge.x() + badge.width() - 1, badge.y() + 5);
}

QVariantMap ZVVideoItemView::durationAttribute() const
{
    return {{QStringLiteral("alignment"), int(Qt::AlignLeft)},
            {QStringLiteral("font"), NSFontTypography::zorviaVideoDurationFont()},
            {QStringLiteral("color"), QColor(Qt::white)}};
}

std::optional<QString> ZVVideoItemView::viewStringForToolTipPointUserData(QWidget *view, qint64 tag,
                                                                          const QPointF &point, void *userData) const
{
    // Answers for this view's own tag and leaves the others to the parent, which knows its own.
    if (tag == m_videoTooltipTag)
        return platform::L(QStringLiteral("VideoItem"));
    return ZVPhotoItemView::viewStringForToolTipPointUserData(view, tag, point, userData);
}

std::optional<QString> ZVVideoItemView::toolTipAtPoint(const QPointF &point) const
{
    // The badge is tested first and so wins where the two areas overlap. A panorama tag of 0 means
    // there is none to answer for.
    if (videoRect().contains(point))
        return viewStringForToolTipPointUserData(const_cast<ZVVideoItemView *>(this), m_videoTooltipTag, point,
                                                 nullptr);
    if (panoramaToolTipTag() != 0 && panoramaRect().contains(point))
        return ZVPhotoItemView::viewStringForToolTipPointUserData(const_cast<ZVVideoItemView *>(this),
                                                                  panoramaToolTipTag(), point, nullptr);
    return std::nullopt;
}

void ZVVideoItemView::drawRect(QPainter &painter)
{
    // The parent must paint first, or its picture would cover the badge and the length.
    ZVPhotoItemView::drawRect(painter);
    drawVideoIcon(painter);
}

// Draws nothing, yet toolTipAtPoint still answers for the panorama area when its tag is set.
void ZVVideoItemView::drawPanoramaIcon(QPainter &painter)
{
    (void)painter;
}

QRectF ZVVideoItemView::durationBackingRect() const
{
    const std::optional<QString> text = duration();
    if (!text)
        return {};
    const QFontMetricsF metrics(durationAttribute().value(QStringLiteral("font")).value<QFont>());
    // Must stay the same as the text frame in drawVideoIcon, or backing and text drift apart. Text
    // 40 wide at (33, 123) gives a frame 42 wide, which then grows by the margin on the left and
    // right but not in height.
    const QRectF frame(durationPoint(), QSizeF(metrics.horizontalAdvance(*text) + 2, metrics.height()));
    return frame.adjusted(-DurationBackingMargin, 0, DurationBackingMargin, 0);
}

void ZVVideoItemView::drawVideoIcon(QPainter &painter)
{
    // The length has a dark backing of its own: a picture smaller than the
    // tile is fitted into white, and white text alone would not read there.
    // It goes under the badge, which it touches.
    const QRectF backing = durationBackingRect();
    // An absent length gives an empty rectangle, so no backing is drawn for it.
    if (!backing.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(backing, 3, 3);
        painter.restore();
    }
    const QImage icon = videoIcon();
    const QRectF badge = videoRect();
    if (!icon.isNull()) {
        // Saving and restoring keeps the reduced opacity from reaching the text drawn below.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(0.94);
        painter.drawImage(badge, icon);
        painter.restore();
    }
    const std::optional<QString> text = duration();
    if (!text)
        return;
    const QVariantMap attributes = durationAttribute();
    const QFont font = attributes.value(QStringLiteral("font")).value<QFont>();
    const QFontMetricsF metrics(font);
    const QRectF frame(durationPoint(), QSizeF(metrics.horizontalAdvance(*text) + 2, metrics.height()));
    painter.save();
    painter.setFont(font);
    // A soft black shadow (about a point and a fifth) keeps the white text
    // readable on a light picture.
    painter.setPen(QColor(0, 0, 0, 110));
    // Four copies shifted by 0.6 to each side form the shadow. They have to be drawn before the
    // white text, which would otherwise be darkened by them.
    for (const QPointF offset : {QPointF(-0.6, 0), QPointF(0.6, 0), QPointF(0, -0.6), QPointF(0, 0.6)})
        painter.drawText(frame.translated(offset), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, *text);
    painter.setPen(attributes.value(QStringLiteral("color")).value<QColor>());
    painter.drawText(frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, *text);
    painter.restore();
}

bool ZVVideoItemView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The hit test needs the position within the widget, while the tooltip is placed in screen
        // coordinates.
        if (const std::optional<QString> text = toolTipAtPoint(help->pos()))
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        // The event counts as handled even when there was no text, so the parent's own tooltip
        // handling does not run as well.
        return true;
    }
    return ZVPhotoItemView::event(event);
}
