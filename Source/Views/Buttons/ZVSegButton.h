#pragma once
// The flat segmented control of the page toolbars (folder tabs, view
// switches). It keeps a segment model (count, labels, images, selection,
// tracking mode) and does all its own drawing, sizing and mouse handling:
// segments are laid out from their content (widths set from outside are
// ignored), drawn in the theme's colours, and a click on a segment selects
// it, counts one BUTTON_EVENT in the usage log and sends the action to the
// target. While a drag rests 0.38 s on a segment, that segment is selected
// and the action sent, so a drag can switch tabs before it is dropped; the
// control itself never takes a drop. Callers that want drag hovering accept
// drops on the control (setAcceptDrops) for the types they drag.
//
// Geometry is in widget coordinates (origin top left). Callers read
// selectedTag() to learn the chosen tab: a tag keeps its meaning when the
// number of segments changes. Main thread only.

#include "Views/ZVTargetAction.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

class ZVSegButton : public QWidget
{
    Q_OBJECT
public:
    explicit ZVSegButton(QWidget *parent = nullptr);
    ~ZVSegButton() override;

    void awakeFromNib();

    // Segment model.
    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    void setLabelForSegment(const QString &label, int segment);
    QString labelForSegment(int segment) const;
    void setImageForSegment(const QImage &image, int segment);
    QImage imageForSegment(int segment) const;
    void setImageScalingForSegment(int scaling, int segment);
    void setSelectedSegment(int segment); // -1: none
    int selectedSegment() const { return m_selectedSegment; }
    bool isSelectedForSegment(int segment) const { return segment >= 0 && segment == m_selectedSegment; }
    int trackingMode() const { return m_trackingMode; }
    void setTrackingMode(int mode) { m_trackingMode = mode; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    int segmentStyle() const { return m_segmentStyle; }
    void setSegmentStyle(int style) { m_segmentStyle = style; }

    void setLabelForSegmentWithTag(const QString &label, int segment, qint64 tag);
    qint64 selectedTag() const;
    void setSelectedImageForSegment(const QImage &image, int segment);
    void setWidthForSegment(qreal width, int segment); // ignored: widths follow the content

    // Target and action.
    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }
    void sendAction();

    // Geometry.
    QSizeF sizeForLabel(const QString &label) const;
    qreal segmentWidth(int segment) const;
    QRectF rectForSegment(int segment) const;
    int segmentForPoint(const QPointF &point) const;
    void sizeToFit();
    // A label-based width estimate (10 + label width in the control font per
    // segment) that the control itself does not use.
    qint64 labelsWidthEstimate() const;

    // Appearance.
    QColor borderColor() const;
    QLinearGradient backgroundGradient() const;
    QColor textColor() const;
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }

    void drawRect(QPainter &painter);
    void drawFrame(QPainter &painter, const QRectF &frame);
    void drawSegmentInFrameWithView(QPainter &painter, int segment, const QRectF &frame);
    void drawCenteredImageInFrameImageFraction(QPainter &painter, const QImage &image, const QRectF &frame,
                                               float fraction);
    // The opacity an image segment is drawn with: full when selected in the
    // active window, fainter when unselected or the window is inactive.
    float imageFractionForSegment(int segment) const;
    // The outline of a segment's highlight (pressed or selected).
    QPainterPath highlightPathForSegment(int segment) const;

    // State, for observers.
    int mouseDownOnSegment() const { return m_mouseDownOnSegment; }
    qint64 lastDropOnSegment() const { return m_lastDropOnSegment; }
    bool hasPendingDropTimer() const { return m_dropDelayTimer != nullptr; }

    static constexpr int kDropDelayMs = 380;

Q_SIGNALS:
    // Sent after the action went to the target (also without a target).
    void actionSent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Segment
    {
        QString label;
        QImage image;
        int imageScaling = 0;
    };
    void pressAt(const QPointF &point, int clickCount);
    void dropTimerFired();
    void cancelDropTimer();

    std::vector<Segment> m_segments;
    int m_selectedSegment = -1;
    int m_trackingMode = 0;
    int m_controlSize = 0;
    int m_segmentStyle = 0;
    ZVTargetAction m_targetAction;

    qint32 m_mouseDownOnSegment = -1;
    bool m_mouseDown = false;
    int m_clickCount = 0;
    qint64 m_lastDropOnSegment = -1;
    std::unique_ptr<QTimer> m_dropDelayTimer;
    std::unique_ptr<QMap<int, qint64>> m_tagDict;
    std::unique_ptr<QMap<int, QImage>> m_selectedImages;
    qreal m_cornerRadius = 4.6;
};
