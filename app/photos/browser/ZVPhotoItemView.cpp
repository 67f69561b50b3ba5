/*
 * Keeps the state of a photo tile and turns it into drawing, hit tests and star clicks. Painting
 * runs from paintEvent through drawRect to drawImage, which draws the selection ring directly and
 * takes the rest of the face from m_face, calling drawFace when that has to be made. The star and
 * the download pie are child widgets, shown and hidden by the setters and pointer handlers. The
 * rectangles derive from imageRect, apart from the star's, which follows the tile's size. Set the
 * represented object before its image and error, because a new object clears both.
 */
#include "photos/browser/ZVPhotoItemView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVPieProgressBar.h"
#include "platform/Localization.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace {

const QString kFilledStarImage = QStringLiteral("相册_默认视图_已加星收藏icon_");
const QString kStrokeStarImage = QStringLiteral("相册_默认视图_未加星收藏icon_hover");
const QString kPanoramaImage = QStringLiteral("panoramaIcon");
constexpr qreal kPieSide = 30;

// Tool-tip tags are unique in the process, as the platform's were.
qint64 nextToolTipTag()
{
    // Counting starts at 1, which leaves 0 free to mean that no tool tip is installed. The counter
    // has no locking and relies on the main-thread rule.
    static qint64 tag = 0;
    return ++tag;
}

} // namespace

ZVPhotoItemView::ZVPhotoItemView(QWidget *parent) : IBCollectionItemView(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent would never
    // see the button-free moves that bring up the star.
    setMouseTracking(true);
    auto *star = new QLabel(this);
    star->setScaledContents(true);
    // The label lets the mouse through, so a press on the star reaches the tile and is tested in
    // mouseDown.
    star->setAttribute(Qt::WA_TransparentForMouseEvents);
    star->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(kFilledStarImage)));
    // Records what the label shows now. A new tile holds the filled star until setIsStar(false)
    // swaps in the outline that hovering shows.
    m_starShowsFilled = true;
    star->hide();
    m_starImageView = star;
    layoutStarImageView();
}

ZVPhotoItemView::~ZVPhotoItemView() = default;

void ZVPhotoItemView::setRepresentedObject(const ZVViewModelPtr &object)
{
    // Handing over the same object again keeps the thumbnail, so a refresh does not flash the
    // placeholder. The caption, star and panorama values are not reset here and must be set for
    // the new photo.
    if (object != m_representedObject) {
        m_image = QImage();
        m_error.reset();
        m_face.clear();
    }
    m_representedObject = object;
}

void ZVPhotoItemView::setIsPanorama(bool isPanorama)
{
    // Repeating the same value keeps the installed tag. Switching off and on again gives a new
    // one, so a tag handed out earlier no longer matches: 5, then 0, then perhaps 6.
    if (isPanorama == m_isPanorama)
        return;
    m_isPanorama = isPanorama;
    if (m_panoramaToolTipTag != 0)
        m_panoramaToolTipTag = 0;
    if (isPanorama)
        m_panoramaToolTipTag = nextToolTipTag();
}

void ZVPhotoItemView::setIsStar(bool isStar)
{
    m_isStar = isStar;
    if (!m_starImageView)
        return;
    if (m_starShowsFilled != isStar) {
        const QString name = isStar ? kFilledStarImage : kStrokeStarImage;
        m_starImageView->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(name)));
        m_starShowsFilled = isStar;
    }
    // The filled mark needs both the star and its visibility flag. Changing the flag does not
    // touch the label, so set it before calling this. An unstarred tile is hidden here even under
    // the pointer; the next enter or move shows the outline if that is allowed.
    m_starImageView->setHidden(!isStar || !m_isFillStarButtonVisable);
}

QRectF ZVPhotoItemView::imageRect() const
{
    const qreal width = this->width();
    // The margin leaves room for the selection ring. A tile 100 by 100 has an inset of 3, so its
    // image is 94 by 94 starting at (3, 3).
    const qreal inset = width < 85 ? 2 : (width < 120 ? 3 : 4);
    return QRectF(QPointF(0, 0), QSizeF(size())).adjusted(inset, inset, -inset, -inset);
}

QRectF ZVPhotoItemView::imageLabelBgRect() const
{
    const QRectF image = imageRect();
    return QRectF(image.x(), image.bottom() - 30, image.width(), 30);
}

QRectF ZVPhotoItemView::panoramaRect() const
{
    // The icon's point size is cut to whole points; a missing or empty icon gives 30 by 30. In a
    // tile 100 by 100 the mark starts at (17, 65), and with a height of 30 it ends 2 points above
    // the image's bottom edge.
    const QImage icon = NSImageFinderImage::imageNamed(kPanoramaImage);
    QSizeF size(30, 30);
    if (!icon.isNull() && !icon.deviceIndependentSize().isEmpty())
        size =
            QSizeF(std::trunc(icon.deviceIndependentSize().width()), std::trunc(icon.deviceIndependentSize().height()));
    const QRectF image = imageRect();
    return QRectF(QPointF(image.left() + 14, image.bottom() - 32), size);
}

std::optional<QString> ZVPhotoItemView::viewStringForToolTipPointUserData(QWidget *, qint64 tag, const QPointF &,
                                                                          void *) const
{
    // The test for 0 matters on a tile without a panorama: its own tag is 0 then, and a caller
    // passing 0 would otherwise match.
    if (tag != 0 && tag == m_panoramaToolTipTag)
        return platform::L(QStringLiteral("PanoramaPhotoItem"));
    return std::nullopt;
}

bool ZVPhotoItemView::clickTest(const QPointF &point) const
{
    const QRectF image = imageRect();
    // The left and top edges count and the right and bottom edges do not, unlike QRectF::contains,
    // which includes all four. In a tile 100 wide, x hits from 3 up to but not including 97.
    return point.x() >= image.left() && point.x() < image.right() && point.y() >= image.top() &&
           point.y() < image.bottom();
}

bool ZVPhotoItemView::accpetSelectWithRect(const QRectF &rect) const
{
    // Rectangles that only touch do not intersect, and neither does one without width or height,
    // so a selection band must really overlap the image.
    return imageRect().intersects(rect);
}

void ZVPhotoItemView::windowStatusChanged()
{
    // Only the ring's colour depends on the window's state. It is drawn outside the kept pixmap,
    // so this repaint can reuse the face.
    update();
}

void ZVPhotoItemView::mouseDown(QMouseEvent *event)
{
    IBCollectionItemView::mouseDown(event);
    if (isVideoItemView() || !event)
        return;
    // Mapping from the global position makes the test independent of which widget the event's
    // local position refers to. If the star label is gone, the empty frame contains no point.
    const QPointF point = mapFromGlobal(event->globalPosition());
    const QRectF starFrame = m_starImageView ? QRectF(m_starImageView->geometry()) : QRectF();
    if (starFrame.contains(point) && m_starChangedAction)
        m_starChangedAction(this, !m_isStar);
}

void ZVPhotoItemView::mouseEntered()
{
    // A starred photo keeps its filled mark whatever the pointer does. Only the outline of an
    // unstarred one comes and goes, and only if the page allows it.
    if (!m_isStar && m_starImageView)
        m_starImageView->setVisible(m_isStrokeStarButtonVisable);
}

void ZVPhotoItemView::mouseMoved()
{
    // Repeating the enter step brings the outline back after setIsStar hid it under a pointer that
    // was already on the tile.
    mouseEntered();
}

void ZVPhotoItemView::mouseExited()
{
    if (!m_isStar && m_starImageView)
        m_starImageView->hide();
}

void ZVPhotoItemView::startDownloadingAnimation(QObject *)
{
    // A second start keeps the running pie and its progress.
    if (m_pie)
        return;
    const QPointF centre = imageRect().center();
    auto *pie = new ZVPieProgressBar(this);
    pie->setGeometry(QRectF(centre.x() - kPieSide / 2, centre.y() - kPieSide / 2, kPieSide, kPieSide).toRect());
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    pie->show();
    m_pie = pie;
}

void ZVPhotoItemView::stopDownloadingAnimation(QObject *)
{
    if (!m_pie)
        return;
    // deleteLater acts only when control returns to the event loop, so the pie is hidden at once.
    // Clearing the pointer lets a new download start its own pie before the old one is destroyed.
    m_pie->hide();
    m_pie->deleteLater();
    m_pie = nullptr;
}

void ZVPhotoItemView::setMaxValue(double value)
{
    // Values that arrive without a pie are dropped, not remembered, so the animation must be
    // started before its maximum and progress are set.
    if (m_pie)
        m_pie->setMaxValue(value);
}

void ZVPhotoItemView::setDoubleValue(double value)
{
    if (m_pie)
        m_pie->setDoubleValue(value);
}

void ZVPhotoItemView::drawRect(QPainter &painter)
{
    drawImage(painter);
    if (m_isPanorama)
        drawPanoramaIcon(painter);
}

void ZVPhotoItemView::drawImage(QPainter &painter)
{
    const QRectF image = imageRect();
    if (selected()) {
        painter.save();
        const qreal width = image.width();
        // The steps match those of imageRect but use the smaller image width, so the ring never
        // grows past the tile. A tile 86 wide has an inset of 3 and an image of 80, which gives a
        // growth of 2.
        const qreal grow = width < 85 ? 2 : (width < 120 ? 3 : 4);
        const qreal radius = width < 85 ? 2 : (width < 120 ? 3 : 5);
        const auto ring = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(
            image.adjusted(-grow, -grow, grow, grow), float(radius));
        if (ring) {
            painter.setPen(QPen(inKeyWindow() ? NSColorTandemoTheme::TDItemViewSelectionBlueColor()
                                              : NSColorTandemoTheme::TDItemViewSelectionGrayColor(),
                                4));
            NSBezierPathVTExtension::strokeInside(painter, *ring);
        }
        painter.restore();
    }
    // The thumbnail (or placeholder), its frame line and the caption strip
    // change only with the thumbnail, the error and the caption: they are
    // kept as one pixmap and blitted, instead of being scaled, stroked and
    // laid out again on every paint.
    const bool placeholder = m_error || m_image.isNull();
    // An error wins over an image that is present. The placeholder uses 0 in place of the image's
    // key, so changing the image under an error does not remake the same grey face; the last field
    // tells the two kinds apart.
    const ZVTilePixmapCache::Key key{placeholder ? 0 : m_image.cacheKey(), m_imageLabel, placeholder ? 1u : 0u};
    m_face.draw(painter, image, key, [this](QPainter &face, const QRectF &rect) { drawFace(face, rect); });
}

void ZVPhotoItemView::drawFace(QPainter &painter, const QRectF &image) const
{
    painter.save();
    QColor line;
    if (!m_error && !m_image.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        painter.drawImage(image, m_image);
        line = QColor(0, 0, 0, qRound(0.13 * 255));
    } else {
        painter.fillRect(image, QColor(249, 249, 249));
        line = QColor(225, 225, 225);
    }
    // A one-point line just inside the edge, as stroking the rectangle's
    // path inside it draws; four strips are far cheaper than a clipped stroke.
    painter.fillRect(QRectF(image.left(), image.top(), image.width(), 1), line);
    painter.fillRect(QRectF(image.left(), image.bottom() - 1, image.width(), 1), line);
    // The side strips start one point lower and are two points shorter than the image, so the
    // corners are painted once. The line over a photo is translucent, and painting a corner twice
    // would make it darker there.
    painter.fillRect(QRectF(image.left(), image.top() + 1, 1, image.height() - 2), line);
    painter.fillRect(QRectF(image.right() - 1, image.top() + 1, 1, image.height() - 2), line);
    painter.restore();
    if (!m_imageLabel.isEmpty()) {
        // The strip must match imageLabelBgRect. It is computed from the rectangle passed in,
        // because the face is drawn in the coordinates the cache supplies.
        const QRectF strip(image.x(), image.bottom() - 30, image.width(), 30);
        painter.fillRect(strip, QColor(0, 0, 0, qRound(0.2 * 255)));
        const QFont font = NSFontTypography::zorviaNormalFont();
        const QFontMetricsF metrics(font);
        const QSizeF textSize(metrics.horizontalAdvance(m_imageLabel), metrics.height());
        // A caption 60 wide in a strip of 94 starts 17 points in. One wider than the strip gets a
        // negative offset and runs over both sides equally, as the text is neither shortened nor
        // wrapped.
        const QPointF origin(strip.x() + (strip.width() - textSize.width()) / 2,
                             strip.y() + (strip.height() - textSize.height()) / 2);
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_imageLabel);
        painter.restore();
    }
}

void ZVPhotoItemView::drawPanoramaIcon(QPainter &painter)
{
    const QImage icon = NSImageFinderImage::imageNamed(kPanoramaImage);
    if (icon.isNull())
        return;
    painter.save();
    painter.setOpacity(0.96);
    painter.drawImage(panoramaRect(), icon);
    painter.restore();
}

bool ZVPhotoItemView::event(QEvent *event)
{
    // Tool-tip events end here and do not reach the base class. Away from the panorama mark there
    // is no text, and hiding closes a tip that is still open.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF point = help->pos();
        std::optional<QString> text;
        if (m_panoramaToolTipTag != 0 && panoramaRect().contains(point))
            text = viewStringForToolTipPointUserData(this, m_panoramaToolTipTag, point, nullptr);
        if (text)
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return IBCollectionItemView::event(event);
}

void ZVPhotoItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawRect(painter);
}

void ZVPhotoItemView::resizeEvent(QResizeEvent *event)
{
    IBCollectionItemView::resizeEvent(event);
    layoutStarImageView();
}

void ZVPhotoItemView::enterEvent(QEnterEvent *event)
{
    IBCollectionItemView::enterEvent(event);
    // Hovering counts only in the active window. If the window becomes active with the pointer
    // already on the tile, the next move shows the outline.
    if (inKeyWindow())
        mouseEntered();
}

void ZVPhotoItemView::leaveEvent(QEvent *event)
{
    IBCollectionItemView::leaveEvent(event);
    if (inKeyWindow())
        mouseExited();
}

void ZVPhotoItemView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton && inKeyWindow())
        mouseMoved();
    // The grid handles moves itself (band selection, drags).
    event->ignore();
}

void ZVPhotoItemView::layoutStarImageView()
{
    if (!m_starImageView)
        return;
    // The star grows with the tile but stays 5 points from the left and bottom edges. In a tile
    // 100 by 100 it is 28 by 23 at (5, 72), and mouseDown tests clicks against this same frame.
    const qreal width = this->width() * 0.28;
    const qreal height = this->height() * 0.23;
    m_starImageView->setGeometry(QRectF(5, this->height() - 5 - height, width, height).toRect());
}

bool ZVPhotoItemView::isVideoItemView() const
{
    // The class is matched by name at run time, so this file needs no include of the subclass.
    // Renaming that class means changing this string as well.
    return inherits("ZVVideoItemView");
}

bool ZVPhotoItemView::inKeyWindow() const
{
    return window() && window()->isActiveWindow();
}
