#pragma once
// A text cell with a 16-point icon in a 19-point strip at its left edge, the
// icon drawn with an adjustable opacity. The icon image handed in is never
// changed: the cell draws it at its own size.

#include "Views/ZVTextFieldCell.h"

class ZVIconTextFieldCell : public ZVTextFieldCell
{
    Q_OBJECT
public:
    explicit ZVIconTextFieldCell(QObject *parent = nullptr);

    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap &icon);
    // The size at which the icon is drawn (16 x 16 once an icon is set).
    QSizeF iconSize() const { return m_iconSize; }
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha) { m_alphaValue = alpha; }

    QRectF titleRectForBounds(const QRectF &bounds) const override;
    void drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView) override;
    static QRectF iconRectForFrame(const QRectF &cellFrame);
    ZVTextFieldCell *copy() const override;

private:
    QPixmap m_icon;
    QSizeF m_iconSize;
    double m_alphaValue = 1.0;
};
