/*
 * Paints one header section: background, a one-point line at the bottom and right, the title and
 * the sort indicator. drawWithFrame and highlightWithFrame each set m_selected first and end in
 * drawInteriorWithFrame, where it decides the text colour. The indicator is not kept in the cell
 * but asked of the header view by a point inside the frame, and its presence narrows the title.
 */
#include "Views/ZVTableHeaderCell.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"

#include "Views/ZVListStyle.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTextFieldCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

// Used for both measuring and drawing the title, so the two agree.
QFont ZVTableHeaderCell::effectiveFont() const
{
    return m_headerTextFont.value_or(NSFontTypography::zorviaHeaderCellFont());
}

QColor ZVTableHeaderCell::textColor() const
{
    return NSColorTandemoTheme::TDControlTextColor();
}

QColor ZVTableHeaderCell::drawnTextColor() const
{
    return m_selected ? NSColorVTExtension::darkenBy(textColor(), 0.3) : textColor();
}

void ZVTableHeaderCell::drawWithFrame(QPainter *painter, const QRectF &f, const ZVTableHeaderView *header)
{
    // Reset on each plain drawing, since the same cell may have been drawn highlighted before.
    m_selected = false;
    painter->fillRect(f, NSColorTandemoTheme::TDTableHeaderBgColor());
    painter->fillRect(QRectF(f.x(), f.y() + f.height() - 1, f.width(), 1),
                      NSColorTandemoTheme::TDTableHeaderBorderColor());
    painter->fillRect(QRectF(f.x() + f.width() - 1, f.y(), 1, f.height()),
                      NSColorTandemoTheme::TDTableHeaderBorderColor());
    drawInteriorWithFrame(painter, f, header);
}

// The flag is ignored: calling this is what highlights. Frames under 20 points wide are drawn
// plain.
void ZVTableHeaderCell::highlightWithFrame(bool, QPainter *painter, const QRectF &f, const ZVTableHeaderView *header)
{
    if (f.width() < 20) {
        drawWithFrame(painter, f, header);
        return;
    }
    m_selected = true;
    painter->fillRect(QRectF(f.x(), f.y(), f.width() - 1, f.height() - 1),
                      NSColorVTExtension::darkenBy(NSColorTandemoTheme::TDTableHeaderBgColor(), 0.03));
    painter->fillRect(QRectF(f.x(), f.y() + f.height() - 1, f.width(), 1),
                      NSColorTandemoTheme::TDTableHeaderBorderColor());
    painter->fillRect(QRectF(f.x() + f.width() - 1, f.y(), 1, f.height()),
                      NSColorTandemoTheme::TDTableHeaderBorderColor());
    drawInteriorWithFrame(painter, f, header);
}

// A 100-point frame with paddings of 15 leaves 70 for the title, or 55 beside an indicator. At 40
// points with an indicator the width is -5, an empty rectangle, and the caller skips the title.
QRectF ZVTableHeaderCell::titleRectForFrame(const QRectF &f, bool withIndicator) const
{
    if (f.width() < 20 || m_title.isEmpty())
        return {};
    const qreal height = QFontMetricsF(effectiveFont()).height();
    qreal width = f.width() - m_leftPadding - m_rightPadding;
    if (withIndicator)
        width -= 15;
    return QRectF(f.x() + m_leftPadding, (f.height() - height) / 2, width, height);
}

// In a frame of 100 by 27 at the origin this covers x 86 to 95 and y 9 to 18.
QRectF ZVTableHeaderCell::sortIndicatorRectForBounds(const QRectF &f)
{
    // The indicator sits at the right end of the cell, centred vertically.
    return QRectF(f.x() + f.width() - 5 - 9, f.y() + (f.height() - 9) / 2, 9, 9);
}

// Every name but the ascending one gives the descending image, so callers must rule out an empty
// name first.
QString ZVTableHeaderCell::indicatorDrawingImageName(const QString &indicatorImage)
{
    return indicatorImage == QLatin1String("NSAscendingSortIndicator") ? QStringLiteral("ascendingSortIndicator")
                                                                       : QStringLiteral("descendingSortIndicator");
}

void ZVTableHeaderCell::drawInteriorWithFrame(QPainter *painter, const QRectF &f, const ZVTableHeaderView *header) const
{
    if (f.width() < 20)
        return;
    const QString indicator = sortingImageForBounds(f, header);
    const QRectF titleRect = titleRectForFrame(f, !indicator.isEmpty());
    if (!titleRect.isEmpty()) {
        const ZVCellText title{m_title, effectiveFont(), drawnTextColor(), m_alignment};
        title.drawInRect(painter, titleRect);
    }
    if (indicator.isEmpty())
        return;
    const QRectF rect = sortIndicatorRectForBounds(f);
    const QString name = indicatorDrawingImageName(indicator);
    const QPixmap image = ZVListStyle::namedImage(name);
    // Drawn at the image's own size from the rectangle's corner, not scaled to it. If the image is
    // missing, the title stays narrowed.
    if (!image.isNull())
        painter->drawPixmap(rect.topLeft(), image);
}

QString ZVTableHeaderCell::sortingImageForBounds(const QRectF &f, const ZVTableHeaderView *header) const
{
    // One point in from the corner, so the point falls in this section and not on its edge.
    return header ? header->indicatorImageAtPoint(QPointF(f.x() + 1, f.y() + 1)) : QString();
}

// Looks one point past the right edge, into the neighbour: a frame at 100 with width 80 asks at
// 181.
bool ZVTableHeaderCell::nxtColumnSelectedForBounds(const QRectF &f, const ZVTableHeaderView *header) const
{
    return header && !header->indicatorImageAtPoint(QPointF(f.x() + f.width() + 1, f.y() + 1)).isEmpty();
}
