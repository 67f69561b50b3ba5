#pragma once
// An image-only button of the player bar (previous, play/pause, next,
// close): borderless, it shows its normal image, and the highlight image
// while it is pressed. Target and action are the bar's.

#include <QAbstractButton>
#include <QImage>

class ZVPlayButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZVPlayButton(const QRectF &frame, const QImage &normal, const QImage &highlight,
                          QWidget *parent = nullptr);

    QImage normalImage() const { return m_normal; }
    QImage highlightImage() const { return m_highlight; }
    void setImages(const QImage &normal, const QImage &highlight);
    // The image shown now.
    QImage shownImage() const { return isDown() ? m_highlight : m_normal; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    QImage m_normal;
    QImage m_highlight;
};
