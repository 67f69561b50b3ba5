#pragma once
// The recording bubble's drawing: a nine-slice background cut from the
// compact or the tall bubble image, the arrow under it, the live waveform
// (filled and mirrored about its middle) and, above them, the separator lines
// the view attaches while text is shown. All frames are in layer space: the
// origin at the bottom-left corner, y growing upwards; paint() converts them
// once into the painter's top-down space. Main thread.

#include "voice/QNBubbleTextLayer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

class QPainter;

// A plain coloured rectangle laid over the bubble (the separator lines).
struct QNPlainLayer
{
    QRectF frame;
    QColor backgroundColor;
};

class QNBubbleLayer
{
public:
    // The longest level history the waveform is drawn from.
    static constexpr int MaximumPointCount = 260;

    QNBubbleLayer();

    // In the view's layer space. A change of size lays the slices out again
    // and widens the attached sublayers with it.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    bool expanded() const { return m_expanded; }
    void collapseBubble();
    void expandBubble();
    void setupBgLayerWithPenddingSize(const QPixmap &image, const QSizeF &corner);
    void layoutSublayers();

    // The nine slices from the top-left, row by row; the centre one is the
    // text layer.
    QList<QRectF> bgLayerFrames() const;
    QRectF arrowFrame() const { return m_arrowFrame; }
    QRectF waveformFrame() const { return m_waveformFrame; }
    QRectF shadowPathRect() const { return m_shadowPathRect; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }
    QSizeF cornerSize() const { return m_corner; }

    bool shouldMirror() const { return m_shouldMirror; }
    bool shouldFill() const { return m_shouldFill; }
    bool shouldCenterYAxis() const { return m_shouldCenterYAxis; }
    bool showStableBaseLine() const { return m_showStableBaseLine; }
    quint32 pointCount() const { return m_pointCount; }
    float gain() const { return m_gain; }
    const std::vector<QPointF> &points() const { return m_points; }

    void setSampleDataLength(const float *levels, int length);
    void redraw();
    // The waveform outline for the points in a rectangle of the waveform
    // layer's own space (origin bottom-left); empty for no points.
    QPainterPath createPathWithPointsPointCountInRect(const QPointF *points, quint32 count, const QRectF &rect) const;
    QPainterPath waveformPath() const { return m_waveformPath; }

    QNBubbleTextLayer &textLayer() { return m_textLayer; }
    const QNBubbleTextLayer &textLayer() const { return m_textLayer; }
    void setString(const QString &string);
    void updateContentScale(double scale);

    // Sublayers drawn above the waveform, in the order added.
    void addSublayer(QNPlainLayer *layer);
    void removeSublayer(QNPlainLayer *layer);
    bool hasSublayer(const QNPlainLayer *layer) const;

    // What an animation shows instead of the frame's own centre and scale.
    void setPresentation(double scale, std::optional<double> centerY);
    double presentationScale() const { return m_presentationScale; }
    std::optional<double> presentationCenterY() const { return m_presentationCenterY; }

    // Draws the bubble into a painter whose space is the view's, top-down,
    // for a view of that height.
    void paint(QPainter &painter, double viewHeight) const;

private:
    struct Slice
    {
        QPixmap contents;
        QRectF frame;
    };

    QRectF m_frame;
    std::array<Slice, 9> m_slices; // index 4 (the centre) is the text layer's
    QNBubbleTextLayer m_textLayer;
    QPixmap m_arrowImage;
    QRectF m_arrowFrame;
    QRectF m_waveformFrame;
    QPainterPath m_waveformPath;
    QRectF m_shadowPathRect = QRectF(5, 8, 90, 32);
    double m_shadowRadius = 18;
    mutable QImage m_shadowImage;
    mutable QSizeF m_shadowImageSize;
    mutable double m_shadowImageRadius = 0;
    QSizeF m_corner;
    bool m_expanded = false;
    bool m_shouldMirror = true;
    bool m_shouldFill = true;
    bool m_shouldCenterYAxis = true;
    bool m_showStableBaseLine = true;
    quint32 m_pointCount = 100;
    float m_gain = 5.0f;
    std::vector<QPointF> m_points;
    QList<QNPlainLayer *> m_sublayers;
    double m_presentationScale = 1.0;
    std::optional<double> m_presentationCenterY;
};
