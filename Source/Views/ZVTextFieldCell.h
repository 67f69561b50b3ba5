#pragma once
// The base of the list cells: a text cell that a table or outline column uses
// to draw (and edit) every row of that column. Before drawing a row the view
// loads the row's value and selection state into the cell and lets its
// delegate adjust the cell (icon, colour), then the cell draws itself into the
// row's rectangle. Rectangles are in the coordinates of the view's viewport.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

// A text with its drawing attributes, the counterpart of a styled string.
struct ZVCellText
{
    QString string;
    QFont font;
    QColor foreground;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool truncatesTail = true; // one line, an ellipsis ends what does not fit

    QSizeF size() const;
    // Draws from the top of the rectangle, clipped to it.
    void drawInRect(QPainter *painter, const QRectF &rect) const;
};

class ZVTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZVTextFieldCell(QObject *parent = nullptr);

    QString stringValue() const { return m_stringValue; }
    void setStringValue(const QString &value) { m_stringValue = value; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment & Qt::AlignHorizontal_Mask; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    bool usesSingleLineMode() const { return m_singleLine; }
    void setUsesSingleLineMode(bool singleLine) { m_singleLine = singleLine; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // The title of this cell with its font, colour and alignment.
    virtual ZVCellText attributedStringValue() const;
    // The base rectangle of the title: the bounds less 2 points on the left and right.
    virtual QRectF titleRectForBounds(const QRectF &bounds) const;
    virtual void drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView);
    virtual void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView);
    // A new cell with the same settings (the caller owns it).
    virtual ZVTextFieldCell *copy() const;

    // Item delegate side: loads the row into the cell and draws it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The row being drawn or edited, valid during drawing and editing.
    QModelIndex currentIndex() const { return m_currentIndex; }

protected:
    void copySettingsTo(ZVTextFieldCell *other) const;
    // Loads value and state of the row; the view's delegate may then adjust the cell.
    void prepareForIndex(const QStyleOptionViewItem &option, const QModelIndex &index);

private:
    QString m_stringValue;
    QFont m_font;
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_highlighted = false;
    bool m_drawsBackground = false;
    QColor m_backgroundColor;
    bool m_singleLine = true;
    bool m_editable = false;
    QModelIndex m_currentIndex;
};
