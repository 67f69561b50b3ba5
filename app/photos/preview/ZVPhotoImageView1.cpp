/*
 * Shows one picture that can be fitted, zoomed, panned, turned and dragged out as a file. Each new
 * picture goes through showImage, which resets the state and fits it; files are first decoded only
 * as large as they show, and a zoom beyond that fetches the full picture on another thread. Layout
 * is done in a view space that is turned by m_orientation and has its origin at the bottom left,
 * with y upwards; paintEvent and toViewSpace convert to and from widget coordinates and must
 * agree. m_imageFrame is where the picture belongs, m_paintedFrame where it is drawn during an
 * animation.
 */
#include "photos/preview/ZVPhotoImageView1.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+MetaData.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"

#include <QBuffer>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUuid>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Decodes encoded bytes; scaled to at most `bound` (aspect kept) when the
// bound is smaller than the picture, so only the pixels that show are made.
QImage decode(const QByteArray &data, bool autoTransform, const QSize &bound, QSize *fullSize)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened; QBuffer ignores setData on an open buffer.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    QSize size = reader.size();
    // The reader reports the stored size, so a quarter turn swaps the sides. The bit test also
    // matches 270 degrees and the mirrored quarter turns, whose values contain the same bit.
    if (autoTransform && size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (fullSize)
        *fullSize = size;
    if (bound.isValid() && size.isValid() && (size.width() > bound.width() || size.height() > bound.height())) {
        // Example: a picture stored as 4000x3000 with a quarter turn counts as 3000x4000. Within
        // 800x600 it scales to 450x600, and the reader is given 600x450, which its own turn makes
        // 450x600 again.
        QSize scaled = size.scaled(bound, Qt::KeepAspectRatio);
        // A very thin picture can round to zero on one side: 10000x2 within 800x600 gives 800x0,
        // which becomes 800x1.
        scaled = scaled.expandedTo(QSize(1, 1));
        // The reader scales before it applies the orientation.
        if (autoTransform && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    return reader.read();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

ZVPhotoImageView1::ZVPhotoImageView1(QWidget *parent) : QWidget(parent), m_dragTimer(new QTimer(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(false);
    // The timer turns a press held on a fitted picture into a file drag; it fires once per press,
    // and a release before that stops it.
    m_dragTimer->setSingleShot(true);
    m_dragTimer->setInterval(kDragDelayMs);
    connect(m_dragTimer, &QTimer::timeout, this, &ZVPhotoImageView1::dragImageExit);
}

ZVPhotoImageView1::~ZVPhotoImageView1() = default;

// The size of the view as the turned picture sees it: a widget of 760x560 gives 560x760 at 90 or
// 270 degrees.
QSizeF ZVPhotoImageView1::boundsSize() const
{
    const QSizeF size(width(), height());
    return (m_orientation == 90 || m_orientation == 270) ? size.transposed() : size;
}

void ZVPhotoImageView1::setImageWithURLAngle(const QUrl &url, qint64 angle)
{
    if (angle == kNoAngle)
        return;
    m_orientation = angle;
    // The new geometry has to be in place before decoding, because the decode bound is taken from
    // the widget's size and orientation.
    resize();
    decodeFileScaled(url.toLocalFile());
}

void ZVPhotoImageView1::setImageWithURL(const QUrl &url)
{
    decodeFileScaled(url.toLocalFile());
}

// The view size in device pixels, rounded up so that the decoded picture is not a pixel short: 401
// points at a ratio of 1.25 give 501.25, so 502. An empty view gives an invalid size, which makes
// decode read the picture unscaled.
QSize ZVPhotoImageView1::shownPixelBound() const
{
    const QSizeF bounds = boundsSize();
    if (bounds.isEmpty())
        return QSize();
    const qreal dpr = devicePixelRatioF();
    return QSize(qMax(1, int(std::ceil(bounds.width() * dpr))), qMax(1, int(std::ceil(bounds.height() * dpr))));
}

void ZVPhotoImageView1::decodeFileScaled(const QString &path)
{
    const QByteArray data = readFile(path);
    // The fitted size in device pixels bounds the first decode; a zoom past
    // it decodes the full picture later.
    QSize full;
    const QImage image = decode(data, false, shownPixelBound(), &full);
    m_rawData = data;
    m_rawDataFollowsOrientationTag = false;
    showImage(image, full);
}

void ZVPhotoImageView1::setImage(const QImage &image)
{
    // The image counts as its own full size, so no later zoom asks for a full decode.
    showImage(image, image.size());
}

// Takes the pixels at hand and the size of the full picture separately: layout and zoom factor
// follow the full size even while a smaller decode is shown.
void ZVPhotoImageView1::showImage(const QImage &image, const QSize &fullSize)
{
    // A new generation makes a full decode still running for the previous picture drop its result.
    ++m_imageGeneration;
    m_fullImageDecoded = image.isNull() || image.size() == fullSize;
    m_fullDecodeRunning = false;
    m_rawImage = image;
    // An image without pixels has no size, and fitting leaves it alone.
    m_rawImageSize = image.isNull() ? QSizeF(0, 0) : QSizeF(fullSize);
    m_imageFrame = QRectF(QPointF(0, 0), boundsSize());
    m_paintedFrame = m_imageFrame;
    m_imageRatio = m_rawImageSize.height() > 0 ? m_rawImageSize.width() / m_rawImageSize.height() : 0;
    zoomToFit();
    calculateZoomFactor();
    // The factor of the fitted picture becomes the floor below which zoomOut goes back to fitting.
    m_minZoomFactor = m_zoomFactor;
    m_disableOperation = false;
    setFit(true);
    update();
}

void ZVPhotoImageView1::setImageBroken()
{
    // setImage comes first because it allows operations again; only afterwards can they be
    // disabled. Without raw data, rotation has nothing to turn and returns empty bytes.
    setImage(NSImageFinderImage::imageNamed(QStringLiteral("brokenImage")));
    m_rawData.clear();
    m_disableOperation = true;
}

void ZVPhotoImageView1::rotateImageByAngle(qint64 angle)
{
    if (angle == kNoAngle)
        return;
    m_orientation = angle;
    resize();
}

QByteArray ZVPhotoImageView1::rotateImageCounterclockwise()
{
    if (m_rawData.isEmpty())
        return m_rawData;
    const std::optional<QByteArray> turned = NSImageMetaData::rotatedDataWithSourceImageClockwise(m_rawData, false);
    // When the data cannot be turned, the view stays as it is and the caller gets the unturned
    // bytes.
    if (!turned)
        return m_rawData;
    m_rawData = *turned;
    // The new data shows by its orientation tag, decoded at the size shown.
    QSize full;
    const QImage image = decode(m_rawData, true, shownPixelBound(), &full);
    m_rawDataFollowsOrientationTag = true;
    showImage(image, full);
    return m_rawData;
}

// Takes no size: it places the widget inside its parent and fits the picture again. In a container
// of 800x600 with an inset of 20 the widget becomes 760x560 at (20, 20), and at 90 degrees
// m_turnedFrame is 560x760 with its corner at (20, 580). An angle other than the four cases leaves
// the geometry alone.
void ZVPhotoImageView1::resize()
{
    QWidget *container = parentWidget();
    const QSizeF super = container ? QSizeF(container->size()) : QSizeF(0, 0);
    const qreal sw = super.width();
    const qreal sh = super.height();
    QRectF turned;
    switch (m_orientation) {
    case 0:
        turned = QRectF(kInset, kInset, sw - 2 * kInset, sh - 2 * kInset);
        break;
    case 90:
        turned = QRectF(kInset, sh - kInset, sh - 2 * kInset, sw - 2 * kInset);
        break;
    case 180:
        turned = QRectF(sw - kInset, sh - kInset, sw - 2 * kInset, sh - 2 * kInset);
        break;
    case 270:
        turned = QRectF(sw - kInset, kInset, sh - 2 * kInset, sw - 2 * kInset);
        break;
    default:
        break;
    }
    if (turned.isValid() || m_orientation == 0 || m_orientation == 90 || m_orientation == 180 || m_orientation == 270) {
        m_turnedFrame = turned;
        // Turned about its corner, the view covers the container inset by 20
        // points on every side; the widget takes that area and paints turned.
        if (container)
            setGeometry(QRect(int(kInset), int(kInset), qMax(0, int(sw - 2 * kInset)), qMax(0, int(sh - 2 * kInset))));
    }
    zoomToFit();
    update();
}

// Fitting shrinks but never enlarges. In a view of 800x600, a 300x200 picture keeps its size at
// (250, 200), one of 4000x2000 fills the width as 800x400 at (0, 100), and one of 1000x2000 fills
// the height as 300x600 at (250, 0). The small picture's origin is cut to whole points.
void ZVPhotoImageView1::zoomToFit()
{
    const qreal w = m_rawImageSize.width();
    const qreal h = m_rawImageSize.height();
    if (w == 0 && h == 0)
        return;
    const QSizeF bounds = boundsSize();
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    QRectF frame;
    if (W > w && H > h)
        frame = QRectF(std::trunc((W - w) / 2), std::trunc((H - h) / 2), w, h);
    else if (w / h > W / H)
        frame = QRectF(0, (H - h * W / w) / 2, W, h * W / w);
    else
        frame = QRectF((W - w * H / h) / 2, 0, w * H / h, H);
    setImageFrame(frame, false);
    calculateZoomFactor();
    setFit(true);
}

void ZVPhotoImageView1::calculateZoomFactor()
{
    const qreal w = m_rawImageSize.width();
    const qreal h = m_rawImageSize.height();
    if (w <= 0 || h <= 0)
        return;
    const QSizeF bounds = boundsSize();
    // The factor is measured along the side that limits the fit: the height when the view is wider
    // in proportion than the picture, else the width. A 4000x2000 picture shown 800x400 has a
    // factor of 0.2.
    if (bounds.height() > 0 && bounds.width() / bounds.height() > m_imageRatio)
        m_zoomFactor = m_imageFrame.height() / h;
    else
        m_zoomFactor = m_imageFrame.width() / w;
}

// The middle of the view measured from the picture's own origin, which is the form
// zoomWithViewportCenterAnimated expects.
QPointF ZVPhotoImageView1::viewportCenter() const
{
    const QSizeF bounds = boundsSize();
    return QPointF(bounds.width() / 2 - m_imageFrame.x(), bounds.height() / 2 - m_imageFrame.y());
}

// Callers set m_zoomFactor first; this resizes the frame to it and keeps the picture point at
// center in place. With a 4000x2000 picture framed at (0, 100) as 800x400 in an 800x600 view,
// center is (400, 200). A factor of 0.4 gives 1600x800, and the origin moves to (-400, -100), so
// the same point stays in the middle.
void ZVPhotoImageView1::zoomWithViewportCenterAnimated(const QPointF &center, bool animated)
{
    if (m_disableOperation)
        return;
    setFit(false);
    const QSizeF s = m_imageFrame.size();
    const QSizeF S = m_rawImageSize * m_zoomFactor;
    if (s.width() <= 0 || s.height() <= 0 || S.isEmpty())
        return;
    const QPointF o = m_imageFrame.topLeft();
    const QPointF origin(o.x() - (S.width() - s.width()) * (center.x() / s.width()),
                         o.y() - (S.height() - s.height()) * (center.y() / s.height()));
    setImageFrame(QRectF(origin, S), animated);
    calculateZoomFactor();
    requestFullDecodeIfNeeded();
}

void ZVPhotoImageView1::setZoomFactor(double factor)
{
    // Stopping on an unchanged factor keeps a receiver that sets the same value back from looping.
    if (factor == m_zoomFactor)
        return;
    m_zoomFactor = factor;
    Q_EMIT zoomFactorChanged(factor);
    zoomWithViewportCenterAnimated(viewportCenter(), false);
}

void ZVPhotoImageView1::zoomIn(QObject *)
{
    if (m_disableOperation)
        return;
    m_zoomFactor = std::min(kMaxZoomFactor, m_zoomFactor + m_zoomDelta);
    zoomWithViewportCenterAnimated(viewportCenter(), true);
    setFit(false);
}

void ZVPhotoImageView1::zoomOut(QObject *)
{
    if (m_disableOperation)
        return;
    m_zoomFactor = m_zoomFactor - m_zoomDelta;
    // Below the floor the picture snaps to the fitted frame without animation, and zoomToFit
    // computes the factor afresh.
    if (m_zoomFactor < m_minZoomFactor)
        zoomToFit();
    else
        zoomWithViewportCenterAnimated(viewportCenter(), true);
}

// The fit state also decides what the mouse does, dragging the file out or panning, and whether a
// resize fits the picture again.
void ZVPhotoImageView1::setFit(bool fit)
{
    m_isFit = fit;
    updateCursor();
}

void ZVPhotoImageView1::updateCursor()
{
    if (m_isFit)
        unsetCursor();
    else
        setCursor(Qt::OpenHandCursor);
}

void ZVPhotoImageView1::makeStarIconVisible(bool visible)
{
    m_starVisible = visible;
    update();
}

void ZVPhotoImageView1::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

QStringList ZVPhotoImageView1::namesOfPromisedFilesDroppedAtDestination(const QUrl &destination) const
{
    if (!m_previewImageDraggedExit)
        return {};
    return m_previewImageDraggedExit(destination);
}

void ZVPhotoImageView1::setImageFrame(const QRectF &frame, bool animated)
{
    // An animation starts from what is on screen, so a zoom that interrupts another goes on
    // without a jump. Layout already uses the final frame meanwhile, so repeated zooms add up
    // correctly.
    const QRectF from = m_paintedFrame;
    m_imageFrame = frame;
    if (m_animation)
        m_animation->stop();
    if (!animated || !isVisible()) {
        m_paintedFrame = frame;
        update();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(kZoomAnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(frame);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_paintedFrame = value.toRectF();
        update();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZVPhotoImageView1::requestFullDecodeIfNeeded()
{
    if (m_fullImageDecoded || m_fullDecodeRunning || m_rawData.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    // The full decode is needed only once the frame outgrows the decoded pixels; the 1 absorbs
    // rounding. At a ratio of 2, a frame 800 wide is served by 1600 pixels, while one 1600 wide
    // needs 3200 and starts the decode.
    if (m_imageFrame.width() * dpr <= m_rawImage.width() + 1 && m_imageFrame.height() * dpr <= m_rawImage.height() + 1)
        return;
    m_fullDecodeRunning = true;
    const QByteArray data = m_rawData;
    const bool autoTransform = m_rawDataFollowsOrientationTag;
    const quint64 generation = m_imageGeneration;
    QPointer<ZVPhotoImageView1> self(this);
    platform::Dispatch::global([self, data, autoTransform, generation] {
        QImage full = decode(data, autoTransform, QSize(), nullptr);
        // No context object from this thread: the view may be going on the
        // main thread right now; the guard is read there.
        platform::Dispatch::main([self, full = std::move(full), generation]() mutable {
            // A picture set meanwhile wins; the late decode is dropped.
            if (!self || self->m_imageGeneration != generation)
                return;
            // Cleared before the null test, so after a failed decode a later zoom can try again.
            self->m_fullDecodeRunning = false;
            if (full.isNull())
                return;
            self->m_rawImage = std::move(full);
            self->m_fullImageDecoded = true;
            self->update();
        });
    });
}

// Undoes the transform of paintEvent and then turns y upwards. In a widget of 760x560 at 90
// degrees, the top right corner (760, 0) maps to (0, 0) and then to (0, 760).
QPointF ZVPhotoImageView1::toViewSpace(const QPointF &widgetPoint) const
{
    const QSizeF bounds = boundsSize();
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.rotate(qreal(m_orientation));
    t.translate(-bounds.width() / 2, -bounds.height() / 2);
    const QPointF topLeft = t.inverted().map(widgetPoint);
    return QPointF(topLeft.x(), bounds.height() - topLeft.y());
}

void ZVPhotoImageView1::mouseDownAt(const QPointF &point)
{
    if (m_disableOperation)
        return;
    if (m_isFit) {
        m_dragTimer->start();
        return;
    }
    m_mouseDownImageViewFrame = m_imageFrame;
    m_mouseDownPoint = point;
}

void ZVPhotoImageView1::mouseDraggedAt(const QPointF &point)
{
    if (m_isFit || m_disableOperation)
        return;
    // The move is measured from the frame and point saved at the press, not from the last move, so
    // small errors do not add up.
    const QPointF origin = m_mouseDownImageViewFrame.topLeft() + (point - m_mouseDownPoint);
    setImageFrame(QRectF(origin, m_imageFrame.size()), false);
}

void ZVPhotoImageView1::mouseUpAt()
{
    m_dragTimer->stop();
}

bool ZVPhotoImageView1::isDragPending() const
{
    return m_dragTimer->isActive();
}

void ZVPhotoImageView1::dragImageExit()
{
    // The photo is written to a private folder of the application's temporary
    // folder when the drag starts; the drop target copies it from there.
    const QString folder = QDir(NSApplicationZorvia::applicationTemporaryFolder())
                               .filePath(QStringLiteral("PreviewDrag-") + QUuid::createUuid().toString(QUuid::Id128));
    QStringList paths;
    // The parent folder is made first; if either step fails, no files are requested and the drag
    // is skipped, though dragStarted is still emitted.
    if (platform::FolderMaker::makePrivateFolder(NSApplicationZorvia::applicationTemporaryFolder()) == 0 &&
        platform::FolderMaker::makePrivateFolder(folder) == 0) {
        for (const QString &name : namesOfPromisedFilesDroppedAtDestination(QUrl::fromLocalFile(folder)))
            paths.append(QDir(folder).filePath(name));
    }
    Q_EMIT dragStarted();
    startFileDrag(paths);
}

void ZVPhotoImageView1::startFileDrag(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The drag takes over the MIME data, and exec returns only when the drag has ended.
    mime->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void ZVPhotoImageView1::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        mouseDownAt(toViewSpace(event->position()));
}

void ZVPhotoImageView1::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->buttons() & Qt::LeftButton)
        mouseDraggedAt(toViewSpace(event->position()));
}

void ZVPhotoImageView1::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    mouseUpAt();
}

void ZVPhotoImageView1::keyPressEvent(QKeyEvent *event)
{
    // The zoom commands of the keyboard; every other key goes on to the
    // preview's root view.
    if (event->modifiers() & Qt::ControlModifier) {
        // Equal is accepted as well because on many keyboards plus is Shift with that key. On
        // macOS, ControlModifier stands for the Command key.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            zoomIn();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            zoomOut();
            event->accept();
            return;
        }
    }
    event->ignore();
}

void ZVPhotoImageView1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A zoomed picture keeps its frame when the widget changes size.
    if (m_isFit)
        zoomToFit();
}

void ZVPhotoImageView1::paintEvent(QPaintEvent *)
{
    if (m_rawImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF bounds = boundsSize();
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(qreal(m_orientation));
    painter.translate(-bounds.width() / 2, -bounds.height() / 2);
    // Flips the frame into the painter's downward y: with a view height of 600, a frame at y 50
    // and 400 high starts at 150.
    const QRectF picture(m_paintedFrame.x(), bounds.height() - m_paintedFrame.y() - m_paintedFrame.height(),
                         m_paintedFrame.width(), m_paintedFrame.height());
    // Shadow 3 points below, softened by a few widening passes.
    const QColor shadow = NSColorTandemoTheme::TDPhotoPreviewImageShadowColor();
    // The passes extend 6, 4 and 2 points past the picture, each with a quarter of the shadow's
    // alpha, so the shadow is darkest where all three overlap near the edge.
    for (int i = 3; i >= 1; --i) {
        QColor c = shadow;
        c.setAlphaF(shadow.alphaF() * 0.25);
        painter.fillRect(picture.translated(0, 3).adjusted(-i * 2, -i * 2, i * 2, i * 2), c);
    }
    painter.drawImage(picture, m_rawImage);
    if (m_borderWidth > 0) {
        QPen pen(NSColorTandemoTheme::TDPhotoPreviewImageBorderColor());
        pen.setWidthF(m_borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            picture.adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2));
    }
    if (m_starVisible) {
        const QImage star = NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_照片详情加星收藏icon"));
        if (!star.isNull()) {
            // At the picture's origin corner, kept upright on screen.
            const QSizeF size = star.deviceIndependentSize();
            const QPointF corner(picture.left() + size.width() / 2, picture.bottom() - size.height() / 2);
            painter.save();
            painter.translate(corner);
            painter.rotate(-qreal(m_orientation));
            painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), star);
            painter.restore();
        }
    }
}
