#pragma once
// The header cell of a list column: a light band with bottom and right border
// lines, the title between paddings (cut at the tail) and, for the column the
// rows are sorted by, the sort indicator. While the mouse is down on it the
// band darkens and so does the title.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;
class ZVTableHeaderView;

class ZVTableHeaderCell
{
public:
    ZVTableHeaderCell() = default;
    ZVTableHeaderCell(const QString &title, Qt::Alignment alignment) : m_title(title), m_alignment(alignment) {}

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment & Qt::AlignHorizontal_Mask; }
    int leftPadding() const { return m_leftPadding; }
    void setLeftPadding(int padding) { m_leftPadding = padding; }
    int rightPadding() const { return m_rightPadding; }
    void setRightPadding(int padding) { m_rightPadding = padding; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    std::optional<QFont> headerTextFont() const { return m_headerTextFont; }
    void setHeaderTextFont(const std::optional<QFont> &font) { m_headerTextFont = font; }
    QFont effectiveFont() const;
    QColor textColor() const;
    // The colour the title is drawn in: darker while pressed.
    QColor drawnTextColor() const;

    void drawWithFrame(QPainter *painter, const QRectF &cellFrame, const ZVTableHeaderView *header);
    void highlightWithFrame(bool flag, QPainter *painter, const QRectF &cellFrame, const ZVTableHeaderView *header);
    void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, const ZVTableHeaderView *header) const;

    // The indicator image name of the column under the cell ("" when none).
    QString sortingImageForBounds(const QRectF &cellFrame, const ZVTableHeaderView *header) const;
    bool nxtColumnSelectedForBounds(const QRectF &cellFrame, const ZVTableHeaderView *header) const;

    // Where the title goes, or an empty rectangle when nothing is drawn.
    QRectF titleRectForFrame(const QRectF &cellFrame, bool withIndicator) const;
    static QRectF sortIndicatorRectForBounds(const QRectF &cellFrame);
    // The image the interior draws for an indicator image name.
    static QString indicatorDrawingImageName(const QString &indicatorImage);

private:
    QString m_title;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_leftPadding = 0;
    int m_rightPadding = 0;
    bool m_selected = false;
    std::optional<QFont> m_headerTextFont;
};
