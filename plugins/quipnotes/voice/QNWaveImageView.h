#pragma once
// Draws one waveform image into a rectangle that may be larger than the view
// itself; the view shows only what falls within its bounds, so a narrower
// view shows the left part of the image (the played part of a waveform).
// Main thread.

#include <QImage>
#include <QRectF>
#include <QWidget>

class QNWaveImageView : public QWidget
{
public:
    explicit QNWaveImageView(QWidget *parent = nullptr);

    // Stores the image and its drawing rectangle (in the view's coordinates)
    // and redraws.
    void drawImageFrame(const QImage &image, const QRectF &frame);
    QImage image() const { return m_image; }
    QRectF totalFrame() const { return m_totalFrame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QRectF m_totalFrame;
};
