/*
 * Measures and paints one component of the bar. preferredWidth() and minimumWidth() give the range
 * in which its width can lie, and titleRectForBounds() fits the title into whatever width it gets.
 * Painting has two parts: the background call records the frame and draws the drop shading and
 * separator, and the interior call draws the icon and title. The place and drop flags set from
 * outside decide the shape, the separator and the text colour.
 */
#include "Views/ZVPathViewComponentCell.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"

#include "Views/ZVListStyle.h"
#include "Views/ZVTextFieldCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
const qreal kInset = 12;
const qreal kImageGap = 4;
const qreal kArrowRoom = 20;
} // namespace

ZVPathViewComponentCell::ZVPathViewComponentCell(const QString &title, QObject *parent)
    : QObject(parent), m_title(title)
{}

QColor ZVPathViewComponentCell::textColor() const
{
    return NSColorTandemoTheme::TDControlTextColor();
}

ZVCellText ZVPathViewComponentCell::attributedStringValue() const
{
    ZVCellText value;
    value.string = m_title;
    value.font = NSFontTypography::zorviaControlFont();
    value.foreground = isHighlighted() || m_temporary ? NSColorVTExtension::darkenBy(textColor(), 0.3) : textColor();
    return value;
}

qreal ZVPathViewComponentCell::preferredWidth() const
{
    const qreal image = m_image.isNull() ? 0 : 16 + kImageGap;
    // Rounded up so that a fractional text width is not cut short. With an icon and a title 50.2
    // wide this gives 12 + 20 + 51 + 20 = 103.
    return kInset + image + std::ceil(attributedStringValue().size().width()) + kArrowRoom;
}

qreal ZVPathViewComponentCell::minimumWidth() const
{
    const qreal image = m_image.isNull() ? 0 : 16 + kImageGap;
    const ZVCellText text = attributedStringValue();
    // The title rectangle reaches 8 points into the arrow room.
    const qreal ellipsis = std::ceil(QFontMetricsF(text.font).horizontalAdvance(QStringLiteral("\u2026")));
    // With an icon and an ellipsis 10 wide this is 12 + 20 + 10 + 12 = 54, which leaves a title
    // rectangle exactly 10 wide. The preferred width caps it, so a very short title never has a
    // minimum above its own full width.
    return std::min(preferredWidth(), kInset + image + ellipsis + kArrowRoom - 8);
}

QRectF ZVPathViewComponentCell::titleRectForBounds(const QRectF &bounds) const
{
    const qreal image = m_image.isNull() ? 0 : 16 + kImageGap;
    const qreal height = attributedStringValue().size().height();
    const qreal x = bounds.x() + kInset + image;
    return QRectF(x, bounds.y() + (bounds.height() - height) / 2, bounds.right() - kArrowRoom + 8 - x, height);
}

void ZVPathViewComponentCell::drawInteriorWithFrame(QPainter *painter, const QRectF &f, ZVPathView *) const
{
    painter->save();
    if (!m_image.isNull())
        painter->drawPixmap(QRectF(f.x() + kInset, f.y() + (f.height() - 16) / 2, 16, 16), m_image,
                            QRectF(m_image.rect()));
    attributedStringValue().drawInRect(painter, titleRectForBounds(f));
    painter->restore();
}

void ZVPathViewComponentCell::drawNavigationBarBackgroundWithFrame(QPainter *painter, const QRectF &f, ZVPathView *)
{
    // Stored before the early returns below, because the last component, which draws no separator,
    // needs a current frame too.
    m_frame = f;
    const qreal x = f.x();
    const qreal y = f.y();
    const qreal w = f.width();
    const qreal h = f.height();
    if (m_mouseDropOn) {
        QPainterPath outline;
        outline.moveTo(x, y);
        // The left edge is notched 5 points to follow the arrow of the component before; the first
        // has none before it and stays straight. At width 100 the right corners lie at 87 and the
        // tip at 93.
        if (!m_first)
            outline.lineTo(x + 5, y + h / 2);
        outline.lineTo(x, y + h);
        outline.lineTo(x + w - 13, y + h);
        outline.lineTo(x + w - 7, y + h / 2);
        outline.lineTo(x + w - 13, y);
        outline.closeSubpath();
        painter->fillPath(outline, QColor(0, 0, 0, qRound(0.1 * 255)));
    }
    if (m_last)
        return;
    const QPixmap separator = ZVListStyle::namedImage(QStringLiteral("ZVPathbar-separator"));
    if (separator.isNull())
        return;
    const qreal sw = separator.width();
    painter->drawPixmap(QRectF(x + w - sw - 6, 0, sw, h), separator, QRectF(separator.rect()));
}
