#pragma once
// The drag-and-drop job of IBCollectionView. Dragging the selection out offers
// promised files (their names come from the delegate) under the picture of
// the item the drag started on (as drawn: a photo's thumbnail, a file's
// icon), with a red count badge; a drag out of a grid offers nothing
// inside the application. Drops coming in are the delegate's to take, with the item under the pointer. Used by its grid
// alone.

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

class IBCollectionView;
class IBPromisedFileStaging;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

class IBCollectionViewDragAndDrop
{
public:
    explicit IBCollectionViewDragAndDrop(IBCollectionView &view);
    ~IBCollectionViewDragAndDrop();

    void registerForDraggedTypes(const QStringList &types);
    QStringList namesOfPromisedFilesDroppedAtDestination(const QUrl &destination);
    static QImage dragBadgeImage(quint64 count);
    void startPromisedFileDrag(const QStringList &types);

    void dragEnterEvent(QDragEnterEvent *event);
    void dragMoveEvent(QDragMoveEvent *event);
    void dragLeaveEvent(QDragLeaveEvent *event);
    void dropEvent(QDropEvent *event);

private:
public:
    // The drag's picture: the item's picture (at most DragImageSide points a
    // side) or, without one, a file icon, under the pointer, with the count
    // badge.
    static constexpr int DragImageSide = 64;
    static QPixmap dragPixmap(quint64 count, const QImage &itemImage, QPoint *hotSpot);

private:
    static bool isOwnGridDrag(const QDropEvent *event);

    IBCollectionView &m_view;
    QStringList m_draggedTypes;
    std::vector<std::unique_ptr<IBPromisedFileStaging>> m_dragStagings;
};
