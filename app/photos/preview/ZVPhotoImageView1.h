#pragma once
// The zoomable picture of the photo preview. It fits the photo into its
// bounds (one point per pixel, centred, when the photo is smaller; else
// filling the width or the height), zooms it about a point (in steps of 0.15,
// at most 2.0, back to the fit below the fit factor), lets the user pan a
// zoomed picture, turns the whole picture by 0, 90, 180 or 270 degrees
// clockwise with its frame inset 20 points in its container, shows an
// upright star mark at the picture's corner for starred photos, and starts a
// file drag of the photo when the user presses and holds 0.2 s on a fitted
// picture.
//
// Geometry follows the bottom-left rules the preview is described in: the
// picture's frame (imageViewFrame) is kept in the view's own turned space,
// origin at the bottom left of the unturned picture area, in points; the
// widget paints it turned. A zoom changes the frame at once (the 0.15 s
// animation only moves what is painted), so a caller reads the final frame.
//
// Large photos are decoded at the size first shown (a file opened through
// setImageWithURL is read scaled to the fitted size), and at full size only
// once the user zooms beyond the pixels decoded: that full decode runs off
// the main thread and its result reaches the view on the main thread, and is
// dropped when another photo was set meanwhile or the view has gone.
// rawImageSize is always the photo's full pixel size.
//
// zoomFactor is observable (zoomFactorChanged) only for values stored through
// setZoomFactor, as the slider binding expects; fits and steps store it
// quietly. Main thread.

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <limits>

class QVariantAnimation;
class QTimer;

class ZVPhotoImageView1 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double zoomFactor READ zoomFactor WRITE setZoomFactor NOTIFY zoomFactorChanged)
public:
    // The angle that stands for "no angle": the call does nothing.
    static constexpr qint64 kNoAngle = std::numeric_limits<qint64>::max();
    static constexpr double kZoomDelta = 0.15;
    static constexpr double kMaxZoomFactor = 2.0;
    static constexpr qreal kInset = 20;
    static constexpr int kDragDelayMs = 200;
    static constexpr int kZoomAnimationMs = 150;

    explicit ZVPhotoImageView1(QWidget *parent = nullptr);
    ~ZVPhotoImageView1() override;

    // Shows the file at a stored rotation (degrees); kNoAngle does nothing.
    // Reads the file's bytes into rawData and decodes them ignoring any
    // orientation tag, at the size the picture is first shown.
    void setImageWithURLAngle(const QUrl &url, qint64 angle);
    // Shows the file (orientation tag ignored, orientation unchanged), then
    // reads its bytes into rawData.
    void setImageWithURL(const QUrl &url);
    // Shows an image fitted; enables the view.
    void setImage(const QImage &image);
    // Shows the "brokenImage" resource, then disables the view.
    void setImageBroken();
    // Stores the orientation and lays out (kNoAngle does nothing).
    void rotateImageByAngle(qint64 angle);
    // Replaces rawData by the same picture turned a quarter counter-clockwise
    // (orientation tag only) and shows it; returns rawData either way.
    QByteArray rotateImageCounterclockwise();
    // Lays the view out in its container for the orientation, then fits.
    void resize();
    using QWidget::resize;

    void zoomToFit();
    void calculateZoomFactor();
    // The picture point under the centre of the view (picture coordinates).
    QPointF viewportCenter() const;
    void zoomWithViewportCenterAnimated(const QPointF &center, bool animated);

    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double factor);
    double minZoomFactor() const { return m_minZoomFactor; }
    double zoomDelta() const { return m_zoomDelta; }
    Q_INVOKABLE void zoomIn(QObject *sender = nullptr);
    Q_INVOKABLE void zoomOut(QObject *sender = nullptr);

    bool isFit() const { return m_isFit; }
    void setFit(bool fit);
    bool disableOperation() const { return m_disableOperation; }
    void makeStarIconVisible(bool visible);
    bool isStarIconVisible() const { return m_starVisible; }
    void setBorderWidth(double width);
    double borderWidth() const { return m_borderWidth; }

    qint64 orientation() const { return m_orientation; }
    QImage rawImage() const { return m_rawImage; }
    QByteArray rawData() const { return m_rawData; }
    QSizeF rawImageSize() const { return m_rawImageSize; }
    double imageRatio() const { return m_imageRatio; }
    // The picture's displayed rectangle in the view's own (turned) space, bottom-left.
    QRectF imageViewFrame() const { return m_imageFrame; }
    // The view's own size along its turned axes (W × H of the fit rules).
    QSizeF boundsSize() const;
    // The frame the view was given in its container by resize(), bottom-left,
    // origin at the corner it turns about (x, y, width, height of the layout table).
    QRectF turnedFrame() const { return m_turnedFrame; }
    // The pixels decoded now (smaller than rawImageSize until a full decode arrived).
    QSize decodedImageSize() const { return m_rawImage.size(); }
    // True while a full-size decode is running.
    bool isDecodingFullImage() const { return m_fullDecodeRunning; }

    QObject *controller() const { return m_controller; }
    void setController(QObject *controller) { m_controller = controller; }
    // Given the destination folder of a file drag, writes the photo there and
    // answers the names placed.
    using DraggedExit = std::function<QStringList(const QUrl &destination)>;
    DraggedExit previewImageDraggedExit() const { return m_previewImageDraggedExit; }
    void setPreviewImageDraggedExit(DraggedExit block) { m_previewImageDraggedExit = std::move(block); }
    // The drag source's answer: the block's names, none without a block.
    QStringList namesOfPromisedFilesDroppedAtDestination(const QUrl &destination) const;

    // Mouse handling at bottom-left points of the view's own space (the
    // event handlers convert and call these).
    void mouseDownAt(const QPointF &point);
    void mouseDraggedAt(const QPointF &point);
    void mouseUpAt();
    // True while a press-and-hold drag start is pending.
    bool isDragPending() const;

Q_SIGNALS:
    void zoomFactorChanged(double factor);
    // A press-and-hold on the fitted picture started a file drag.
    void dragStarted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Hands the written files to the desktop's drag and drop (a copy).
    virtual void startFileDrag(const QStringList &paths);

private:
    void setImageFrame(const QRectF &frame, bool animated);
    // Shows decoded pixels of a photo of the full size given, fitted.
    void showImage(const QImage &image, const QSize &fullSize);
    // The fitted size in device pixels: the most a first decode needs.
    QSize shownPixelBound() const;
    void decodeFileScaled(const QString &path);
    void requestFullDecodeIfNeeded();
    void dragImageExit();
    void updateCursor();
    QPointF toViewSpace(const QPointF &widgetPoint) const;

    QImage m_rawImage;
    QByteArray m_rawData;
    QSizeF m_rawImageSize;
    double m_imageRatio = 0;
    double m_zoomFactor = 1.0;
    double m_minZoomFactor = 1.0;
    double m_zoomDelta = kZoomDelta;
    bool m_disableOperation = true;
    bool m_isFit = true;
    bool m_starVisible = false;
    double m_borderWidth = 1;
    qint64 m_orientation = 0;
    QRectF m_imageFrame;
    QRectF m_paintedFrame;
    QRectF m_turnedFrame;
    QRectF m_mouseDownImageViewFrame;
    QPointF m_mouseDownPoint;
    QPointer<QObject> m_controller;
    DraggedExit m_previewImageDraggedExit;
    QPointer<QVariantAnimation> m_animation;
    QTimer *m_dragTimer = nullptr;
    quint64 m_imageGeneration = 0;
    bool m_fullDecodeRunning = false;
    bool m_fullImageDecoded = true;
    // Whether rawData shows by its orientation tag (after a turn of the data).
    bool m_rawDataFollowsOrientationTag = false;
};
