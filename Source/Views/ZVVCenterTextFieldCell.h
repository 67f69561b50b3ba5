#pragma once
// A text cell whose title is centred vertically between paddings, cut at the
// tail, with an optional 16-point icon tinted to the row's state at its left
// edge. The icon does not take room from the title: callers leave room for it
// with the left padding.

#include "Views/ZVTextFieldCell.h"

class ZVVCenterTextFieldCell : public ZVTextFieldCell
{
    Q_OBJECT
public:
    explicit ZVVCenterTextFieldCell(QObject *parent = nullptr);

    int leftPadding() const { return m_leftPadding; }
    void setLeftPadding(int padding) { m_leftPadding = padding; }
    int rightPadding() const { return m_rightPadding; }
    void setRightPadding(int padding) { m_rightPadding = padding; }
    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap &icon) { m_icon = icon; }

    QRectF titleRectForBounds(const QRectF &bounds) const override;
    void drawInteriorWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView) override;
    ZVTextFieldCell *copy() const override;

    // Where the icon is drawn in a cell frame.
    static QRectF iconRectForFrame(const QRectF &cellFrame);
    // Where the title is drawn in a cell frame of that view (shifted beside the disclosure triangle).
    QRectF drawnTitleRect(const QRectF &cellFrame, QWidget *controlView) const;

protected:
    void copyPaddingsTo(ZVVCenterTextFieldCell *other) const;

private:
    int m_leftPadding = 0;
    int m_rightPadding = 0;
    QPixmap m_icon;
};
