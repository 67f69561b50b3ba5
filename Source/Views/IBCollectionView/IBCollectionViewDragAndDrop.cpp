/*
 * Runs both directions of drag and drop for one grid. Going out, startPromisedFileDrag builds mime
 * data over a staging object, draws the picture with dragPixmap and dragBadgeImage, and hands the
 * QDrag to the grid's runDrag; its exits put m_stateMode back to 0 and clear m_draggingItemView,
 * so the grid leaves its dragging state even when no drag takes place. Coming in, the enter, move
 * and drop handlers first refuse a drag that began in a grid, then let the delegate's answer
 * decide what becomes of the event.
 */
#include "Views/IBCollectionView/IBCollectionViewDragAndDrop.h"

#include "Categories/NSFont+Typography.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "Views/IBCollectionView/IBPromisedFilesMimeData.h"
#include "platform/Geometry.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Badge fill: device RGB 242, 33, 36.
const QColor kBadgeColor(242, 33, 36);

} // namespace

IBCollectionViewDragAndDrop::IBCollectionViewDragAndDrop(IBCollectionView &view) : m_view(view) {}

// Defined here and not in the header because m_dragStagings holds unique_ptrs to a type the header
// only forward-declares; deleting them needs the complete IBPromisedFileStaging.
IBCollectionViewDragAndDrop::~IBCollectionViewDragAndDrop() = default;

// Drops reach a scroll area through its viewport, so that is the widget that must accept them.
void IBCollectionViewDragAndDrop::registerForDraggedTypes(const QStringList &types)
{
    m_draggedTypes = types;
    m_view.viewport()->setAcceptDrops(true);
}

QStringList IBCollectionViewDragAndDrop::namesOfPromisedFilesDroppedAtDestination(const QUrl &destination)
{
    if (IBCollectionViewDelegate *d = m_view.delegate())
        return d->collectionViewNamesOfPromisedFilesDroppedAtDestination(&m_view, destination).value_or(QStringList());
    return {};
}

// The badge is 8 points larger than the text, and never narrower than it is high. A text 14 wide
// and 16 high gives 24 by 24, a circle; one 30 wide gives 38 by 24, a pill, since the corner
// radius is half the height.
QImage IBCollectionViewDragAndDrop::dragBadgeImage(quint64 count)
{
    const QString text = QString::number(count);
    const QFont font = NSFontTypography::zorviaBoldDataFont();
    const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    const int w = static_cast<int>(std::ceil(textSize.width()));
    const int h = static_cast<int>(std::ceil(textSize.height()));
    const int badgeWidth = h > w ? h + 8 : w + 8;
    const int badgeHeight = h + 8;
    QImage image(badgeWidth, badgeHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(0, 0, badgeWidth, badgeHeight), badgeHeight / 2.0, badgeHeight / 2.0);
    painter.fillPath(badge, kBadgeColor);
    // Text placement is described from the bottom left: one point above centre.
    const QRectF textRect(static_cast<int>((badgeWidth - w) / 2), static_cast<int>((badgeHeight - h) / 2) + 1, w, h);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The rectangle is measured from the bottom edge while QPainter counts from the top, so it is
    // flipped within the badge height. For a text of 30 by 16 in a badge of 38 by 24 it starts at
    // x 4 with its lower edge 5 above the bottom.
    painter.drawText(platform::Geometry::flipped(textRect, badgeHeight), Qt::AlignCenter, text);
    return image;
}

QPixmap IBCollectionViewDragAndDrop::dragPixmap(quint64 count, QPoint *hotSpot)
{
    // The promised files' icon under the pointer, the count badge 15 points
    // to the right of the pointer with its lower edge 20 points below it;
    // the rest of the picture stays clear.
    const QPixmap icon = QFileIconProvider().icon(QFileIconProvider::File).pixmap(FileIconSide, FileIconSide);
    const QImage badge = dragBadgeImage(count);
    const QPoint half(FileIconSide / 2, FileIconSide / 2);
    // A badge higher than 36 points pushes the pointer down so that the badge's top edge does not
    // fall above the canvas. Height 24 keeps y at 16 and puts the badge at (31, 12); height 40
    // moves y to 20 and puts the badge at y 0.
    const QPoint pointer(half.x(), std::max(half.y(), badge.height() - 20));
    const QPoint badgeOrigin(pointer.x() + 15, pointer.y() + 20 - badge.height());
    // The canvas covers both the icon and the badge: with a 24 by 24 badge it is max(32, 55) wide
    // and max(32, 36) high.
    QPixmap canvas(std::max(FileIconSide, badgeOrigin.x() + badge.width()),
                   std::max(pointer.y() + FileIconSide - half.y(), badgeOrigin.y() + badge.height()));
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap(QRect(pointer - half, QSize(FileIconSide, FileIconSide)), icon);
    painter.drawImage(badgeOrigin, badge);
    *hotSpot = pointer;
    return canvas;
}

void IBCollectionViewDragAndDrop::startPromisedFileDrag(const QStringList &types)
{
    const quint64 count = static_cast<quint64>(m_view.m_selecteds.size());
    if (count == 0) {
        m_view.m_stateMode = 0;
        m_view.m_draggingItemView = nullptr;
        return;
    }
    // No folder to write the files into: the user has been told, no drag.
    std::unique_ptr<IBPromisedFileStaging> staging = IBPromisedFileStaging::createForDrag();
    if (!staging) {
        m_view.m_stateMode = 0;
        m_view.m_draggingItemView = nullptr;
        return;
    }
    auto *mimeData = new IBPromisedFilesMimeData(&m_view, staging.get(), types);
    // The mime data has only a raw pointer to the staging, so ownership moves into m_dragStagings,
    // which keeps the staging alive after this method returns.
    m_dragStagings.push_back(std::move(staging));
    auto *drag = new QDrag(&m_view);
    // QDrag takes ownership of the mime data here, so it is not deleted in this method.
    drag->setMimeData(mimeData);
    QPoint hotSpot;
    drag->setPixmap(dragPixmap(count, &hotSpot));
    drag->setHotSpot(hotSpot);
    m_view.runDrag(drag);
    m_view.m_stateMode = 0;
    m_view.m_draggingItemView = nullptr;
}

// The test is on the type of the mime data, so a drag from another grid of the application is
// refused as well as one from this grid.
bool IBCollectionViewDragAndDrop::isOwnGridDrag(const QDropEvent *event)
{
    // A drag out of a grid offers nothing inside the application.
    return qobject_cast<const IBPromisedFilesMimeData *>(event->mimeData()) != nullptr;
}

void IBCollectionViewDragAndDrop::dragEnterEvent(QDragEnterEvent *event)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    if (isOwnGridDrag(event) || !d) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = d->collectionViewDraggingEntered(&m_view, event).value_or(Qt::IgnoreAction);
    // The enter is taken so that the delegate keeps hearing of the moves.
    event->accept();
    // Without an answer from the delegate, or with IgnoreAction, the event keeps the drop action
    // it came with; dragMoveEvent then decides for each position.
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
}

void IBCollectionViewDragAndDrop::dragMoveEvent(QDragMoveEvent *event)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    if (isOwnGridDrag(event) || !d) {
        event->ignore();
        return;
    }
    // The viewport position is turned into content coordinates first, so the lookup allows for
    // scrolling. An empty result is passed on as it is, and the delegate may still accept the
    // drop.
    const std::optional<IBSectionIndexSet> pair =
        m_view.itemIndexSetWithPoint(m_view.contentPointFromViewport(event->position()));
    const Qt::DropAction action =
        d->collectionViewDraggingUpdatedWithIndexSet(&m_view, event, pair).value_or(Qt::IgnoreAction);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

// A leave event carries no mime data, so the check for a grid's own drag cannot be made here.
void IBCollectionViewDragAndDrop::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (IBCollectionViewDelegate *d = m_view.delegate())
        d->collectionViewDraggingExited(&m_view, event);
}

void IBCollectionViewDragAndDrop::dropEvent(QDropEvent *event)
{
    IBCollectionViewDelegate *d = m_view.delegate();
    if (isOwnGridDrag(event) || !d) {
        event->ignore();
        return;
    }
    const std::optional<IBSectionIndexSet> pair =
        m_view.itemIndexSetWithPoint(m_view.contentPointFromViewport(event->position()));
    // No answer from the delegate counts as a refused drop.
    if (d->collectionViewPerformDragOperationWithIndexSet(&m_view, event, pair).value_or(false))
        event->accept();
    else
        event->ignore();
}
