/*
 * Refines the text cell by moving the title to the vertical middle, applying paddings and laying
 * an optional icon over the left edge. The base class still loads the row and starts the drawing;
 * the interior method here then gets the title's place from drawnTitleRect, which builds on
 * titleRectForBounds.
 */
#include "Views/ZVVCenterTextFieldCell.h"

#include "Categories/NSColor+TandemoTheme.h"

#include "Views/ZVCellHost.h"
#include "Views/ZVListStyle.h"

#include <QPainter>
#include <cmath>

ZVVCenterTextFieldCell::ZVVCenterTextFieldCell(QObject *parent) : ZVTextFieldCell(parent) {}

QRectF ZVVCenterTextFieldCell::titleRectForBounds(const QRectF &bounds) const
{
    const QRectF base = ZVTextFieldCell::titleRectForBounds(bounds);
    const qreal textHeight = attributedStringValue().size().height();
    // A 24-point frame with 16-point text starts the title 4 points down. Only the top moves, as
    // drawInRect draws from the top. With paddings 20 and 4, a 100-point frame leaves 72 for the
    // text.
    return QRectF(base.x() + m_leftPadding, bounds.y() + (bounds.height() - textHeight) / 2,
                  base.width() - (m_leftPadding + m_rightPadding), base.height());
}

QRectF ZVVCenterTextFieldCell::drawnTitleRect(const QRectF &cellFrame, QWidget *controlView) const
{
    QRectF rect = titleRectForBounds(cellFrame);
    if (rect.isEmpty())
        return rect;
    if (auto *host = dynamic_cast<ZVCellHost *>(controlView)) {
        // The frame's top-left corner tells which displayed column this is; only the first one is
        // shifted.
        if (host->displayedColumnAtPoint(cellFrame.topLeft()) == 0)
            rect.translate(host->disclosureXOffset(), 0);
    }
    // Item views count y downwards, so one point up is y - 1.
    rect.translate(0, -1);
    return rect;
}

QRectF ZVVCenterTextFieldCell::iconRectForFrame(const QRectF &cellFrame)
{
    // Truncating keeps the offset whole: a height of 25 gives 4, not 4.5.
    return QRectF(cellFrame.x() + 4, cellFrame.y() + std::trunc((cellFrame.height() - 16) / 2), 16, 16);
}

void ZVVCenterTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView)
{
    // The base method is not called, so the background has to be filled here, before title and
    // icon.
    if (drawsBackground() && backgroundColor().isValid())
        painter->fillRect(cellFrame, backgroundColor());
    const QRectF title = drawnTitleRect(cellFrame, controlView);
    if (!title.isEmpty())
        attributedStringValue().drawInRect(painter, title);
    if (!m_icon.isNull()) {
        const QColor tint = isHighlighted() ? QColor(Qt::white) : NSColorTandemoTheme::TDAlbumSpeakerNormalColor();
        const QPixmap tinted = ZVListStyle::tintedImage(m_icon, tint, QSizeF(32, 32));
        painter->drawPixmap(iconRectForFrame(cellFrame), tinted, QRectF(tinted.rect()));
    }
}

void ZVVCenterTextFieldCell::copyPaddingsTo(ZVVCenterTextFieldCell *other) const
{
    // The base settings go along, so a subclass's copy needs just this one call.
    copySettingsTo(other);
    other->m_leftPadding = m_leftPadding;
    other->m_rightPadding = m_rightPadding;
    other->m_icon = m_icon;
}

ZVTextFieldCell *ZVVCenterTextFieldCell::copy() const
{
    auto *cell = new ZVVCenterTextFieldCell;
    copyPaddingsTo(cell);
    return cell;
}
