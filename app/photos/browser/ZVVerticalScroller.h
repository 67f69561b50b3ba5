#pragma once
// The thin scroller of the move-to-album list: 3 points wide, no track, and a
// fixed 120-point bar whose top follows the scroll position (value × height,
// held inside the scroller); the bar's length does not follow the visible
// proportion. The scroller keeps 4 points free on its right, so the bar
// stands clear of the list's edge. Geometry is top-down, as a scroller's is.
// Main thread.

#include <QRectF>
#include <QScrollBar>

class ZVVerticalScroller : public QScrollBar
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 3;
    static constexpr qreal kBarLength = 120;
    // Free space right of the bar, inside the scroller's own width.
    static constexpr qreal kRightInset = 4;

    explicit ZVVerticalScroller(QWidget *parent = nullptr);

    static qreal scrollerWidth() { return kWidth; }
    // The scroll position from 0 (top) to 1 (bottom).
    double knobValue() const;
    // The bar for a position in a scroller of the given height (every part is the same bar).
    static QRectF rectForValueInHeight(double value, qreal height);
    QRectF rectForPart() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
