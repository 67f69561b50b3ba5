#pragma once
// The drag-and-drop job of IBCollectionView. Dragging the selection out offers
// promised files (their names come from the delegate) under the platform's
// file icon with a red count badge; a drag out of a grid offers nothing
// inside the application. Drops coming in are the delegate's to take, with
// the item under the pointer. Used by its grid alone.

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

    // The drag's picture: the platform's file icon (FileIconSide points a
    // side) under the pointer, with the count badge; clear elsewhere.
    static constexpr int FileIconSide = 32;
    static QPixmap dragPixmap(quint64 count, QPoint *hotSpot);

private:
    static bool isOwnGridDrag(const QDropEvent *event);

    IBCollectionView &m_view;
    QStringList m_draggedTypes;
    std::vector<std::unique_ptr<IBPromisedFileStaging>> m_dragStagings;
};
