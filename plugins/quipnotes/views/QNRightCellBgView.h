#pragma once
// The coloured bubble behind a note cell, collapsed or expanded: a rounded
// card filled with the gradient of the note's colour (any colour code outside
// 1 to 5 draws blue) over a deeper ring, with a soft shadow, a glossy strip
// along its top, a white frame while the row is selected and a blue glow
// while files are dragged over it. The strip is drawn from the plug-in's
// highlight pictures (two fixed caps and a middle stretched to the row's
// width, shared by every bubble of that width and kind), and the shadows are
// blurred once per card size and shared. Only the card answers hit tests, so
// clicks in the margins reach what lies behind. Files dropped on the card
// (local files only, in drop order) go up to the note cell.

#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

class QNRightCellBgView : public QWidget
{
    Q_OBJECT
public:
    explicit QNRightCellBgView(QWidget *parent = nullptr);

    qint64 colorTag() const { return m_colorTag; }
    void setColorTag(qint64 tag);
    bool isSelected() const { return m_isSelected; }
    // Redraws at once, and only when the value changes.
    void setIsSelected(bool selected);
    bool isDropEnteredOrExited() const { return m_isDropEnteredOrExited; }
    void setIsDropEnteredOrExited(bool on);
    double marginSide() const { return m_marginSide; }
    void setMarginSide(double v);
    double marginTop() const { return m_marginTop; }
    void setMarginTop(double v);
    double marginBottom() const { return m_marginBottom; }
    void setMarginBottom(double v) { m_marginBottom = v; }
    double borderRadius() const { return m_borderRadius; }
    void setBorderRadius(double v) { m_borderRadius = v; }
    double popMarginSide() const { return m_popMarginSide; }
    void setPopMarginSide(double v);
    float borderAlphaValue() const { return m_borderAlphaValue; }
    void setBorderAlphaValue(float v) { m_borderAlphaValue = v; }

    // The card, in widget coordinates (y down).
    QRectF bgRect() const;
    QRectF selectBgRect() const;
    QPainterPath borderPath() const;
    // Whether a point (widget coordinates) is on the card.
    bool hitTest(const QPointF &point) const;
    // Redraws counted since creation, for the "no redraw" rules.
    int repaintRequests() const { return m_repaintRequests; }

    // The files of a drop that are local files, in their order.
    static QList<QUrl> localFileUrls(const QList<QUrl> &urls);

    // The highlight strip's pictures: the caps are loaded once; a middle
    // picture is stretched to the rectangle's size once per size and kind
    // and kept among the last MidPopImageCacheSize made.
    static constexpr int MidPopImageCacheSize = 10;
    static QImage leftPopImage();
    static QImage rightPopImage();
    static QImage expandMidPopImageWithRect(const QRectF &rect);
    static QImage collapseMidPopImageWithRect(const QRectF &rect);
    static int midPopImageCacheCount();
    // The strip as last laid out, in widget coordinates.
    QRectF leftPopRect() const { return m_leftPopRect; }
    QRectF rightPopRect() const { return m_rightPopRect; }
    QRectF midPopRect() const { return m_midPopRect; }
    QImage midPopImage() const { return m_midPopImage; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void requestRepaint(bool now);
    void layoutSubviews();

    qint64 m_colorTag = 0;
    bool m_isSelected = false;
    bool m_isDropEnteredOrExited = false;
    double m_marginSide = 10;
    double m_marginTop = 0;
    double m_marginBottom = 0;
    double m_borderRadius = 6;
    double m_popMarginSide = 0;
    float m_borderAlphaValue = 0.1f;
    int m_repaintRequests = 0;
    QRectF m_leftPopRect;
    QRectF m_rightPopRect;
    QRectF m_midPopRect;
    QImage m_midPopImage;
    QSize m_laidOutSize;
};
