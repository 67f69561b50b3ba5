/*
 * Draws each row of a list column with one shared cell object. Painting loads the row's text and
 * selection into the cell, lets the hosting view adjust it, then goes through the virtual frame
 * and interior methods, which subclasses can replace. The text and its attributes are bundled into
 * a ZVCellText, which does the measuring and drawing. Since one cell serves row after row,
 * whatever the host changes stays in effect until something sets it again.
 */
#include "Views/ZVTextFieldCell.h"

#include "Categories/NSFont+Typography.h"

#include "Views/ZVCellHost.h"

#include <QFontMetricsF>
#include <QPainter>

QSizeF ZVCellText::size() const
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(string), metrics.height());
}

void ZVCellText::drawInRect(QPainter *painter, const QRectF &rect) const
{
    // A title rectangle squeezed to nothing by margins or paddings ends here, before any painter
    // state is touched.
    if (rect.isEmpty() || string.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    const QString text = truncatesTail ? metrics.elidedText(string, Qt::ElideRight, rect.width()) : string;
    painter->save();
    // Intersecting keeps the clip the view has already set. With truncatesTail off, this clip is
    // what cuts a text that is too long.
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setFont(font);
    painter->setPen(foreground);
    painter->drawText(rect, int(alignment | Qt::AlignTop | Qt::TextSingleLine), text);
    painter->restore();
}

ZVTextFieldCell::ZVTextFieldCell(QObject *parent)
    : QStyledItemDelegate(parent), m_font(NSFontTypography::zorviaNormalFont()), m_textColor(Qt::black)
{}

ZVCellText ZVTextFieldCell::attributedStringValue() const
{
    ZVCellText value;
    value.string = m_stringValue;
    value.font = m_font;
    value.foreground = m_textColor;
    value.alignment = m_alignment;
    return value;
}

QRectF ZVTextFieldCell::titleRectForBounds(const QRectF &bounds) const
{
    // A frame 100 wide leaves 96 for the title. At 4 or less the result counts as empty and
    // drawInRect draws nothing.
    return bounds.adjusted(2, 0, -2, 0);
}

void ZVTextFieldCell::drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView)
{
    drawInteriorWithFrame(painter, cellFrame, controlView);
}

void ZVTextFieldCell::drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *)
{
    if (m_drawsBackground && m_backgroundColor.isValid())
        painter->fillRect(cellFrame, m_backgroundColor);
    attributedStringValue().drawInRect(painter, titleRectForBounds(cellFrame));
}

// The new cell has no parent, so no QObject deletes it for the caller. A subclass overrides this
// to create its own type, otherwise its extra settings are lost. The current index is not among
// the copied settings.
ZVTextFieldCell *ZVTextFieldCell::copy() const
{
    auto *cell = new ZVTextFieldCell;
    copySettingsTo(cell);
    return cell;
}

void ZVTextFieldCell::copySettingsTo(ZVTextFieldCell *other) const
{
    other->m_stringValue = m_stringValue;
    other->m_font = m_font;
    other->m_textColor = m_textColor;
    other->m_alignment = m_alignment;
    other->m_highlighted = m_highlighted;
    other->m_drawsBackground = m_drawsBackground;
    other->m_backgroundColor = m_backgroundColor;
    other->m_singleLine = m_singleLine;
    other->m_editable = m_editable;
}

void ZVTextFieldCell::prepareForIndex(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only index, text and highlight are reloaded for a row. Font, colours and background carry
    // over from the row before, so a host that changes them for one row has to set them for the
    // others too.
    m_currentIndex = index;
    m_stringValue = index.data(Qt::DisplayRole).toString();
    m_highlighted = option.state.testFlag(QStyle::State_Selected);
    // The host comes last so that its changes win over the values just loaded. A view that is not
    // a ZVCellHost gets the plain text.
    if (auto *host = dynamic_cast<ZVCellHost *>(const_cast<QWidget *>(option.widget)))
        host->willDisplayCell(this, index);
}

void ZVTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Cells are drawing tools that take on each row's state in turn.
    auto *self = const_cast<ZVTextFieldCell *>(this);
    self->prepareForIndex(option, index);
    // Saving here keeps painter changes made by an overriding draw method from reaching the next
    // row.
    painter->save();
    self->drawWithFrame(painter, QRectF(option.rect), const_cast<QWidget *>(option.widget));
    painter->restore();
}

QSize ZVTextFieldCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Measures with the font the cell holds now, without loading the row or asking the host to
    // adjust it. The 4 added to the width matches the 2-point margins of titleRectForBounds.
    const QFontMetricsF metrics(m_font);
    const auto *host = dynamic_cast<const ZVCellHost *>(option.widget);
    const int height = host ? host->rowHeightForCells() : int(metrics.height()) + 4;
    return QSize(int(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString())) + 4, height);
}
