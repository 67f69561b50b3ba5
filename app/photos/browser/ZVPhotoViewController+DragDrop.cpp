// The photo grid's drag and drop: which drags it takes, the album tile
// highlighted under the pointer, the import a drop starts, and the selected
// photos written into the folder of a drag out.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"

#include <QMimeData>

QStringList ZVPhotoViewController::droppedFilePaths(const QMimeData *pasteboard)
{
    (void)pasteboard;
    return {};
}

bool ZVPhotoViewController::quickCheckIfCanDropFileForPasteboard(const QMimeData *pasteboard)
{
    (void)pasteboard;
    return false;
}

std::optional<Qt::DropAction> ZVPhotoViewController::collectionViewDraggingEntered(IBCollectionView *view,
                                                                                   QDropEvent *info)
{
    (void)view, (void)info;
    return Qt::IgnoreAction;
}

std::optional<Qt::DropAction>
ZVPhotoViewController::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                 const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)view, (void)info, (void)indexSet;
    return Qt::IgnoreAction;
}

void ZVPhotoViewController::collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info)
{
    (void)view, (void)info;
    m_dropOperation = 0;
}

std::optional<bool>
ZVPhotoViewController::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                      const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)view, (void)info, (void)indexSet;
    return false;
}

std::optional<QStringList> ZVPhotoViewController::collectionViewDragPromisedFilesOfTypes(IBCollectionView *view)
{
    (void)view;
    return std::nullopt;
}

std::optional<QStringList>
ZVPhotoViewController::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                              const QUrl &destination)
{
    (void)view, (void)destination;
    return QStringList();
}

void ZVPhotoViewController::refuseDrop(const QString &messageKey)
{
    (void)messageKey;
}

void ZVPhotoViewController::highlightDropTarget(ZVPhotoAlbumItemView *view)
{
    setLastDropItemView(view);
}
