#pragma once
// The top bar of a content page. It can paint a light bar background with a
// bottom rule and a strip for a path bar, keeps the margins and the button
// baseline that its page uses to place buttons, and pins every subview it
// holds (other than bars of its own class) to the baseline y = 9 (from the
// bottom) whenever it is resized. Geometry is bottom-left.

#include "Views/ZVBaseView.h"

class ZVNavbarView : public ZVBaseView
{
    Q_OBJECT
public:
    explicit ZVNavbarView(QWidget *parent = nullptr);

    bool hasPathView() const { return m_hasPathView; }
    void setHasPathView(bool has);
    bool drawBackgroud() const { return m_drawBackgroud; }
    void setDrawBackgroud(bool draws) { m_drawBackgroud = draws; }
    qint64 leftMargin() const { return m_leftMargin; }
    void setLeftMargin(qint64 margin) { m_leftMargin = margin; }
    qint64 rightMargin() const { return m_rightMargin; }
    void setRightMargin(qint64 margin) { m_rightMargin = margin; }
    qint64 bottomButtonY() const { return m_bottomButtonY; }
    void setBottomButtonY(qint64 y) { m_bottomButtonY = y; }

    // Bottom-left rectangles: the path strip and the top 42 points.
    QRectF pathviewRect() const;
    QRectF toolbarRect() const;

    // Immediate drawing for owners, outside the paint cycle: into the painter
    // given (the owner's paint pass over this bar).
    void drawPathViewBg(QPainter &painter);
    void drawShadow(QPainter &painter);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void resizeSubviewsWithOldSize(const QSize &oldSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_hasPathView = false;
    bool m_drawBackgroud = false;
    qint64 m_leftMargin = 0;
    qint64 m_rightMargin = 0;
    qint64 m_bottomButtonY = 0;
};
