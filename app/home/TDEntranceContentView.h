#pragma once
// One tile of an entrance grid: a sidebar row's large icon in a square at the
// top and its title centred along the bottom edge, cut at both sides when
// wider than the tile. A tile takes no mouse events: the grid decides which
// tile a click belongs to. Main thread.

#include "Views/ZVCustomDrawBGView.h"

#include <QImage>
#include <QString>

class TDEntranceContentView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    TDEntranceContentView(const QString &title, const QImage &image, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QImage image() const { return m_image; }

    // The title's font (the home-page icon title font).
    static QFont titleFont();
    static QColor titleColor();

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    QString m_title;
    QImage m_image;
};
