// The keys the grid passes on to the page. Ctrl plays the part of the
// Command key: "Ctrl alone" means Ctrl with none of Shift, Alt and Meta
// (the Control key of other keyboards), "with Ctrl" looks at Ctrl only.
// Actions that other work of the page provides (paste, album rename, star)
// are sent by name, as the menus send theirs, so a key does nothing until the
// page has the action.

#include "photos/browser/ZVPhotoViewController.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "content/ZVPageKeys.h"

#include <QKeyEvent>
#include <QMetaObject>

using ZVPageKeys::ctrlAlone;
using ZVPageKeys::withCtrl;

void ZVPhotoViewController::collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event)
{
    (void)view;
    if (!event)
        return;
    switch (event->key()) {
    case Qt::Key_C:
        if (ctrlAlone(event) && !selectedViewModelItems().isEmpty())
            sendPageAction("exportMenuAction");
        break;
    case Qt::Key_V:
        if (withCtrl(event))
            sendPageAction("paste");
        break;
    case Qt::Key_Y:
        if (withCtrl(event))
            quickLookFirstSelectedItem();
        break;
    case Qt::Key_Space:
        quickLookFirstSelectedItem();
        break;
    case Qt::Key_I:
        if (ctrlAlone(event))
            sendPageAction("getInfoAction");
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isLocalDataProvider() && selectedViewModelItems().size() == 1 && selectedItemsContainsAlbum() &&
            !selectedItemsContainsVirtualAlbum())
            sendPageAction("renameAlbumMenuAction");
        break;
    case Qt::Key_Down:
        if (ctrlAlone(event)) {
            const ZVViewModelList selected = selectedViewModelItems();
            if (!selected.isEmpty())
                doubleClickItem(selected.first());
        }
        break;
    case Qt::Key_Up:
        if (ctrlAlone(event) && !isShowingAlbumList())
            clickAlbumsItem(nullptr);
        break;
    default:
        break;
    }
}

void ZVPhotoViewController::quickLookFirstSelectedItem()
{
    const ZVViewModelList selected = selectedViewModelItems();
    if (!selected.isEmpty())
        quickLookPreviewItemReload(selected.first(), false);
}

bool ZVPhotoViewController::sendPageAction(const char *action)
{
    if (!answersMenuItemAction(QByteArray(action)))
        return false;
    return QMetaObject::invokeMethod(this, action, Qt::DirectConnection, Q_ARG(QObject *, nullptr));
}

void ZVPhotoViewController::sendFavoriteAction(bool favorite, const ZVViewModelPtr &item)
{
    static const char *const signature = "favoriteTypeActionWithFavoriteForItems(bool,ZVViewModelList)";
    if (metaObject()->indexOfMethod(signature) < 0)
        return;
    QMetaObject::invokeMethod(this, "favoriteTypeActionWithFavoriteForItems", Qt::DirectConnection,
                              Q_ARG(bool, favorite), Q_ARG(ZVViewModelList, ZVViewModelList{item}));
}
