#pragma once
// The centre of the recording bubble's background with the recognised text
// over it: white text in the theme's normal-plus font, lines 5 pt apart,
// wrapped at 230 pt, with a faint shadow. bubbleTextHeight measures a text in
// those attributes. Main thread.

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The height in points the bubble needs for the text: 24 for none, else the
// height of the text wrapped in a box 230 wide, whole points.
uint bubbleTextHeight(const QString &text);

class QNBubbleTextLayer
{
public:
    static constexpr double TextWidth = 230;

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image) { m_image = image; }
    QString string() const { return m_string; }
    void setString(const QString &string) { m_string = string; }
    // In the bubble layer's space (origin bottom-left).
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale) { m_contentsScale = scale; }

    // The rectangle of the text within the layer's bounds (top-down).
    QRectF textRect() const;
    // Draws the image stretched over `target` (the frame in the painter's
    // top-down space) and the text over it.
    void drawInContext(QPainter &painter, const QRectF &target) const;

private:
    QPixmap m_image;
    QString m_string;
    QRectF m_frame;
    double m_contentsScale = 2.0;
};
