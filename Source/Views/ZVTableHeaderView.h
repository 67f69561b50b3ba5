#pragma once
// The header band of the list tables and outlines, 27 points high. Each section
// is drawn by its column's header cell, pressed while the mouse is down on it.
// A column may be dragged to another place only when it allows reordering.

#include <QHeaderView>
#include <QPointer>

class ZVTableColumnLayout;

class ZVTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit ZVTableHeaderView(ZVTableColumnLayout *layout, QWidget *parent = nullptr);

    // The indicator image of the column at a point of the header ("" when none).
    QString indicatorImageAtPoint(const QPointF &point) const;
    int pressedSection() const { return m_pressed; }
    ZVTableColumnLayout *columnLayout() const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<ZVTableColumnLayout> m_layout;
    int m_pressed = -1;
};
