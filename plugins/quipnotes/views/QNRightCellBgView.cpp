/*
 * Paints a note's bubble in layers and turns file drops on it into a call to the note cell. The
 * margins define bgRect, from which the card, selection frame, border path and hit test are
 * derived. layoutSubviews prepares the strip's rectangles and middle picture ahead of time, and
 * paintEvent uses them, laying out again first if the size has changed since. Shadow and strip
 * pictures sit in static caches shared between bubbles. The drag handlers raise and clear one
 * flag, which paintEvent shows in blue and dropEvent checks before passing files on.
 */
#include "views/QNRightCellBgView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Categories/ZVShadow.h"
#include "views/QNRightCellArtwork.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellView.h"

#include <QCache>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// First is the gradient of the ring, second that of the face inside it. Code 4 has no case of its
// own: it takes the default branch, as does 0, the value a bubble starts with.
std::pair<QLinearGradient, QLinearGradient> gradientsForTag(qint64 tag)
{
    using namespace NSGradientTandemoTheme;
    switch (tag) {
    case 1:
        return {QNTableRowBoardRedGradient(), QNTableRowRedGradient()};
    case 2:
        return {QNTableRowBoardYellowGradient(), QNTableRowYellowGradient()};
    case 3:
        return {QNTableRowBoardGreenGradient(), QNTableRowGreenGradient()};
    case 5:
        return {QNTableRowBoardPurpleGradient(), QNTableRowPurpleGradient()};
    default:
        return {QNTableRowBoardBlueGradient(), QNTableRowBlueGradient()};
    }
}

// Shared by every bubble; offsets point up, as the shadows are described.
const ZVShadow &cardShadow()
{
    static const ZVShadow shadow{QSizeF(0, -2), 6, QColor::fromRgbF(0, 0, 0, 0.1f)};
    return shadow;
}

const ZVShadow &selectionShadow()
{
    static const ZVShadow shadow{QSizeF(0, -1), 2, QColor::fromRgbF(0, 0, 0, 0.2f)};
    return shadow;
}

// Draws the blurred shadow of a rounded rectangle. Blurring is the costly
// part, and rows of one size share their card, so each shadow picture is
// made once per size, corner radius and shadow.
void drawShadow(QPainter &painter, const QRectF &rect, double radius, const ZVShadow &shadow)
{
    // QCache owns the pictures and drops the least recently used beyond 32. Each goes in at the
    // default cost of 1, so the entry just added stays and `image` can still be drawn after the
    // insert.
    static QCache<QString, QImage> cache(32);
    const QSize size(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    if (size.isEmpty())
        return;
    // The offset is left out of the key because it only moves the finished picture and is applied
    // when drawing. Sizes are rounded up first, so widths 242.3 and 243 share one entry.
    const QString key = QStringLiteral("%1x%2r%3b%4c%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(shadow.shadowBlurRadius)
                            .arg(shadow.shadowColor.rgba());
    QImage *image = cache.object(key);
    if (!image) {
        QImage shape(size, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.fillPath(rounded(QRectF(QPointF(0, 0), rect.size()), radius), Qt::black);
        }
        image = new QImage(NSShadowVTExtension::shadowImageOfShape(shape, shadow.shadowBlurRadius, shadow.shadowColor));
        cache.insert(key, image);
    }
    // The picture starts one blur radius out to the left and top, leaving room for the blur around
    // the shape. For the card's shadow, blur 6 and offset -2, that is 6 left of the card and 4
    // above it (top + 2 - 6).
    const double margin = std::ceil(std::max<qreal>(shadow.shadowBlurRadius, 0));
    // The widget's y grows downwards: an offset up is drawn as one down here.
    painter.drawImage(
        QPointF(rect.left() + shadow.shadowOffset.width() - margin, rect.top() - shadow.shadowOffset.height() - margin),
        *image);
}

QCache<QString, QImage> &midPopImages()
{
    static QCache<QString, QImage> cache(QNRightCellBgView::MidPopImageCacheSize);
    return cache;
}

// Only the size of `rect` matters, not its position. `kind` keeps collapsed and expanded entries
// apart though both stretch the same middle piece; a key looks like "eimg_{242, 11}". An empty
// rectangle gives a null image and adds nothing to the cache.
QImage stretchedMidPopImage(const QString &kind, const QRectF &rect)
{
    QCache<QString, QImage> &cache = midPopImages();
    if (rect.isEmpty())
        return QImage();
    const QString key = QStringLiteral("%1_{%2, %3}").arg(kind).arg(rect.width()).arg(rect.height());
    if (const QImage *cached = cache.object(key))
        return *cached;
    const QImage stretched =
        NSImageDrawing::stretchableImageWithSize(QNRightCellArtwork::popHighlightImage(1), rect.size());
    cache.insert(key, new QImage(stretched));
    return stretched;
}

} // namespace

QImage QNRightCellBgView::leftPopImage()
{
    static const QImage image = QNRightCellArtwork::popHighlightImage(0);
    return image;
}

QImage QNRightCellBgView::rightPopImage()
{
    static const QImage image = QNRightCellArtwork::popHighlightImage(2);
    return image;
}

int QNRightCellBgView::midPopImageCacheCount()
{
    return int(midPopImages().count());
}

QImage QNRightCellBgView::expandMidPopImageWithRect(const QRectF &rect)
{
    return stretchedMidPopImage(QStringLiteral("eimg"), rect);
}

QImage QNRightCellBgView::collapseMidPopImageWithRect(const QRectF &rect)
{
    return stretchedMidPopImage(QStringLiteral("cimg"), rect);
}

QNRightCellBgView::QNRightCellBgView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

// Counts requests, not paints: several update() calls may end in one paintEvent, while repaint()
// paints before returning. A hidden bubble falls back to update() even when `now` is set.
// resizeEvent calls update() directly, so resizes are not counted.
void QNRightCellBgView::requestRepaint(bool now)
{
    ++m_repaintRequests;
    if (now && isVisible())
        repaint();
    else
        update();
}

void QNRightCellBgView::setColorTag(qint64 tag)
{
    m_colorTag = tag;
    requestRepaint(false);
}

void QNRightCellBgView::setIsSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    requestRepaint(true);
}

void QNRightCellBgView::setIsDropEnteredOrExited(bool on)
{
    m_isDropEnteredOrExited = on;
    requestRepaint(false);
}

void QNRightCellBgView::setMarginTop(double v)
{
    if (m_marginTop == v)
        return;
    m_marginTop = v;
    layoutSubviews();
    requestRepaint(false);
}

// The strip follows the margins; the owner redraws.
void QNRightCellBgView::setMarginSide(double v)
{
    m_marginSide = v;
    layoutSubviews();
}

void QNRightCellBgView::setPopMarginSide(double v)
{
    m_popMarginSide = v;
    layoutSubviews();
}

void QNRightCellBgView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
    update();
}

void QNRightCellBgView::layoutSubviews()
{
    m_laidOutSize = size();
    if (width() <= 0 || height() <= 0)
        return;
    // 11 points high, 2 below the card's top edge; the caps 9 wide.
    const double x0 = m_marginSide + m_popMarginSide;
    const double top = m_marginTop + 2;
    // With width 300 and both side margins 10, x0 is 20: left cap 20 to 29, middle 29 to 271 (300
    // - 40 - 18 = 242 wide), right cap 271 to 280, without gaps. In a very narrow bubble the
    // middle width falls to zero or below, and paintEvent then leaves out the whole strip.
    m_leftPopRect = QRectF(x0, top, 9, 11);
    m_rightPopRect = QRectF(width() - x0 - 9, top, 9, 11);
    m_midPopRect = QRectF(x0 + 9, top, width() - 2 * x0 - 18, 11);
    m_midPopImage = qobject_cast<QNRightCellCollapseView *>(parentWidget()) ? collapseMidPopImageWithRect(m_midPopRect)
                                                                            : expandMidPopImageWithRect(m_midPopRect);
}

QRectF QNRightCellBgView::bgRect() const
{
    return QRectF(m_marginSide, m_marginTop, width() - 2 * m_marginSide, height() - m_marginTop - m_marginBottom);
}

// Reaches 4 points beyond the card on each side, so the frame fits in the widget only where the
// margins are at least 4; a top margin of 7 leaves 3 to spare.
QRectF QNRightCellBgView::selectBgRect() const
{
    return bgRect().adjusted(-4, -4, 4, 4);
}

QPainterPath QNRightCellBgView::borderPath() const
{
    return rounded(bgRect(), m_borderRadius);
}

bool QNRightCellBgView::hitTest(const QPointF &point) const
{
    return borderPath().contains(point);
}

QList<QUrl> QNRightCellBgView::localFileUrls(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

void QNRightCellBgView::paintEvent(QPaintEvent *)
{
    const QRectF card = bgRect();
    if (card.width() <= 0 || card.height() <= 0)
        return;
    // A hidden bubble (a drag picture) is drawn before its resize is told.
    if (m_laidOutSize != size())
        layoutSubviews();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected) {
        const QRectF frame = selectBgRect();
        // The radius grows by the same 4 points as the frame, so both corners curve around the
        // same centre.
        const QPainterPath framePath = rounded(frame, m_borderRadius + 4);
        drawShadow(painter, frame, m_borderRadius + 4, selectionShadow());
        painter.fillPath(framePath, NSColorTandemoTheme::QNSelectedBorderBackgrouldColor());
        // The outline lies wholly inside the frame: half of a doubled pen, clipped.
        painter.save();
        painter.setClipPath(framePath);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, m_borderAlphaValue), 2));
        painter.drawPath(framePath);
        // Lifts the clip before the card is drawn: the card's shadow starts 6 points left of it,
        // past the frame's 4, and would be cut off.
        painter.restore();
    }
    // Card base under its shadow, then the ring and the face.
    drawShadow(painter, card, m_borderRadius, cardShadow());
    const QPainterPath path = rounded(card, m_borderRadius);
    painter.fillPath(path, Qt::white);
    const auto [board, face] = gradientsForTag(m_colorTag);
    painter.fillPath(path, NSGradientTandemoTheme::linearGradientInRectAngle(board, card, 90));
    const QRectF inner = card.adjusted(1, 1, -1, -1);
    painter.fillPath(rounded(inner, m_borderRadius),
                     NSGradientTandemoTheme::linearGradientInRectAngle(face, inner, 90));
    // The glossy strip.
    if (m_midPopRect.width() > 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_leftPopRect, leftPopImage());
        painter.drawImage(m_midPopRect, m_midPopImage);
        painter.drawImage(m_rightPopRect, rightPopImage());
    }
    // Drawn last so the tint also covers the strip. The 3 point pen is centred on the card's edge,
    // half inside and half outside.
    if (m_isDropEnteredOrExited) {
        const QColor blue = NSColorTandemoTheme::TDBlueButtonTopColor();
        QColor fill = blue;
        fill.setAlphaF(0.1f);
        painter.fillPath(path, fill);
        painter.setPen(QPen(blue, 3));
        painter.drawPath(path);
    }
}

void QNRightCellBgView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !localFileUrls(event->mimeData()->urls()).isEmpty()) {
        setIsDropEnteredOrExited(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void QNRightCellBgView::dragMoveEvent(QDragMoveEvent *event)
{
    // The files are not examined again: Qt sends moves only after an accepted enter, and
    // dragEnterEvent accepts only when a local file is present.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QNRightCellBgView::dragLeaveEvent(QDragLeaveEvent *)
{
    setIsDropEnteredOrExited(false);
}

void QNRightCellBgView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = localFileUrls(event->mimeData()->urls());
    // Read before the next line clears the flag; files are passed on only if the drag highlight
    // was on.
    const bool wasOver = m_isDropEnteredOrExited;
    setIsDropEnteredOrExited(false);
    if (!wasOver || files.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The bubble's parent is the face and the face's parent the cell, so the files go up two
    // levels.
    QWidget *container = parentWidget();
    if (auto *cell = container ? qobject_cast<QNRightCellView *>(container->parentWidget()) : nullptr)
        cell->rightCellBgViewDropDidEndWithFiles(this, files);
}
