/*
 * Draws the text shifted right to leave a strip for the icon, then the icon in that strip.
 */
#include "Views/ZVIconTextFieldCell.h"

#include <QPainter>
#include <cmath>

ZVIconTextFieldCell::ZVIconTextFieldCell(QObject *parent) : ZVTextFieldCell(parent) {}

void ZVIconTextFieldCell::setIcon(const QPixmap &icon)
{
    // Equal cache keys mean the same pixmap contents, so there is nothing to replace.
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    m_iconSize = icon.isNull() ? QSizeF() : QSizeF(16, 16);
}

QRectF ZVIconTextFieldCell::titleRectForBounds(const QRectF &bounds) const
{
    QRectF rect = ZVTextFieldCell::titleRectForBounds(bounds);
    // setX moves the left edge and keeps the right one, so the text loses 19 points of width.
    rect.setX(rect.x() + 19);
    const qreal textHeight = attributedStringValue().size().height();
    // Centres the text vertically on a whole point: height 24 and text 15 from y = 0 give 4.5,
    // rounded up to 5.
    rect.moveTop(std::trunc(std::ceil(bounds.y() + (bounds.height() - textHeight) / 2)));
    return rect;
}

QRectF ZVIconTextFieldCell::iconRectForFrame(const QRectF &cellFrame)
{
    return QRectF(cellFrame.x() + 2, cellFrame.y() + 2, 15, cellFrame.height() - 4);
}

void ZVIconTextFieldCell::drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *)
{
    attributedStringValue().drawInRect(painter, titleRectForBounds(cellFrame));
    if (m_icon.isNull())
        return;
    // Keeps the icon's opacity from reaching whatever is drawn next with this painter.
    painter->save();
    painter->setOpacity(m_alphaValue);
    painter->drawPixmap(iconRectForFrame(cellFrame), m_icon, QRectF(m_icon.rect()));
    painter->restore();
}

ZVTextFieldCell *ZVIconTextFieldCell::copy() const
{
    // The copy has no parent, so the caller owns it. Fields added to this class must be copied
    // here as well.
    auto *cell = new ZVIconTextFieldCell;
    copySettingsTo(cell);
    cell->m_icon = m_icon;
    cell->m_iconSize = m_iconSize;
    cell->m_alphaValue = m_alphaValue;
    return cell;
}
