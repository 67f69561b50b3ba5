// The photo page's Quick Look support and its in-app preview: where a photo
// sits on the screen, the library copy handed to the panel, the panel
// following the selection, and the page as the delegate of its preview.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoConfig.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/preview/ZVPhotoPreviewController.h"

#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVQuickLookKeys.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

// ---- Quick Look ----

QRectF ZVPhotoViewController::screenRectForItem(const ZVViewModelPtr &item) const
{
    // An empty rectangle means the item has no place on the screen; inAppPreviewItemWithTitle then
    // skips the conversion to its own coordinates.
    if (!item || !m_gridView)
        return {};
    std::optional<IBSectionIndexSet> pair;
    // The album list indexes albums, so the item is cast to one there, and the cast gives null for
    // a plain photo. Inside an album, that album's own model knows where the photo sits.
    if (isShowingAlbumList())
        pair = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)
                   ->indexSetForItem(std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item));
    else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        pair = album->indexSetForItem(item);
    IBCollectionItemView *tile = pair ? m_gridView->itemViewWithIndexSet(pair) : nullptr;
    if (!tile || !tile->window())
        return {};
    // The whole tile is the fallback; a photo tile narrows it to the area of its picture.
    QRectF image = tile->rect();
    if (auto *photo = qobject_cast<ZVPhotoItemView *>(tile))
        image = photo->imageRect();
    const QPointF topLeft = tile->mapToGlobal(image.topLeft().toPoint());
    // The result is in global coordinates and lies 3 inside the picture on each side: a 100 by 80
    // picture at (200, 300) gives (203, 303) with a size of 94 by 74. A picture 6 wide or less
    // comes out empty, which reads as having no place.
    return QRectF(topLeft, image.size()).adjusted(3, 3, -3, -3);
}

bool ZVPhotoViewController::acceptsPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    return true;
}

QuickLookDownloadItemView *ZVPhotoViewController::quickLookDownloadItemViewForItem(const ZVViewModelPtr &item)
{
    (void)item;
    if (!m_gridView)
        return nullptr;
    const QList<IBSectionIndexSet> pairs = m_gridView->selectedItemIndexSets();
    if (pairs.isEmpty())
        return nullptr;
    // The first selected tile answers, whatever item was asked for, so the selection has to be on
    // the previewed item beforehand. A tile of another kind makes the cast give null.
    return dynamic_cast<QuickLookDownloadItemView *>(m_gridView->itemViewWithIndexSet(pairs.first()));
}

void ZVPhotoViewController::beginLoadingPreviewItemToPath(const ZVViewModelPtr &item, const QString &path)
{
    if (!isLocalDataProvider()) {
        ZVRightViewController::beginLoadingPreviewItemToPath(item, path);
        return;
    }
    // A library photo is copied out of the library for the panel.
    QPointer<ZVPhotoViewController> self(this);
    // The item and the path are captured by value to outlive this call, while the page is held
    // weakly because it may close during the delay.
    platform::Dispatch::after(
        QuickLookCopyDelayMSecs,
        [self, item, path] {
            // Tested after the wait, not before it: the page, its provider or the item's file may
            // be gone by then.
            auto *library = self ? qobject_cast<ZVPhotoLocalDataProvider *>(self->m_dataProvider) : nullptr;
            if (!library || !item || !item->zvfile())
                return;
            const ZVFilePtr file = item->zvfile();
            // The copy's folder inside the private temporary folder is made
            // here: the export writes into a folder, it makes none. The
            // temporary folder may have gone since the panel was opened (an
            // eject empties it) and something else been put in its place.
            const QString folder = QFileInfo(path).absolutePath();
            // A non-zero code is a failure. It is reported through the same finishing call as the
            // export's result, so the request still gets its answer.
            if (const int code = platform::FolderMaker::makeFolderForCopy(folder)) {
                ZVLogger::error(QStringLiteral("preview of %1 cannot be copied: %2 is not the user's own folder")
                                    .arg(path, folder));
                self->finishLoadingPreviewItemToPathError(item, path, platform::FolderMaker::posixError(code, folder));
                return;
            }
            library->exportWithLocalFilesToURLCompletion(
                {file}, QUrl::fromLocalFile(QFileInfo(path).absolutePath()),
                [self, item, path, file](const ZVPhotoLocalDataProvider::ExportErrors &errors) {
                    // Errors are looked up under the photo's name; with no entry for it a default
                    // error is passed on, the value that stands for success.
                    if (self)
                        self->finishLoadingPreviewItemToPathError(item, path, errors.value(file->name()));
                });
        },
        this);
}

bool ZVPhotoViewController::previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event)
{
    (void)panel;
    // A key the grid did not take is answered with false, and the panel's content stays as it is.
    // A key it took may have moved the selection, so the panel has to follow.
    if (!ZVQuickLookKeys::forwardPanelKeyToView(event, m_gridView))
        return false;
    reloadQuicklook();
    return true;
}

void ZVPhotoViewController::reloadQuicklook()
{
    // The timer is made at the first request and owned by the page, so a pending reload cannot
    // fire after the page is destroyed.
    if (!m_quickLookReloadTimer) {
        m_quickLookReloadTimer = new QTimer(this);
        m_quickLookReloadTimer->setSingleShot(true);
        m_quickLookReloadTimer->setInterval(QuickLookReloadDelayMSecs);
        connect(m_quickLookReloadTimer, &QTimer::timeout, this, &ZVPhotoViewController::doReloadQuicklook);
    }
    // Starting a running timer begins its interval again. Three arrow keys pressed within the
    // delay therefore lead to one doReloadQuicklook, after the last of them.
    m_quickLookReloadTimer->start();
}

void ZVPhotoViewController::doReloadQuicklook()
{
    // The selection is read when the timer fires, not when the key was pressed, so the panel goes
    // straight to where the user stopped. With nothing selected the panel keeps its photo.
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    const ZVViewModelPtr first = selected.first();
    // A photo of the computer's library has no phone path; its uniPath tells
    // it apart from its neighbours.
    const ZVFilePtr file = first->zvfile();
    const QString key = !first->path().isEmpty() ? first->path() : (file ? file->uniPath() : QString());
    // The same key means the panel was already given this photo; reloading it would be wasted
    // work.
    if (key == m_currentQuickLookItemPath)
        return;
    m_currentQuickLookItemPath = key;
    quickLookPreviewItemReload(first, true);
}

// ---- In-app preview ----

void ZVPhotoViewController::inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    if (!item || item->isAlbum() || item->isDir() || !view())
        return;
    if (item->isVideo()) {
        // The preview shows pictures; a video plays in the preview window,
        // as on the Videos page, also when the arrows of the preview reach it.
        closePreview();
        // Selected before the panel is loaded, because quickLookDownloadItemViewForItem answers
        // from the selection and not from the item.
        selectItem(item);
        quickLookPreviewItemReload(item, false);
        return;
    }
    QRectF fromRect = screenRectForItem(item);
    // The rectangle arrives in global coordinates, but the preview is placed inside this view.
    // Moving the corner keeps the size: with the view at (200, 250), a corner at (203, 303)
    // becomes (3, 53).
    if (!fromRect.isEmpty())
        fromRect.moveTopLeft(view()->mapFromGlobal(fromRect.topLeft().toPoint()));

    // One controller serves a whole walk through the photos: the arrows come back here and reuse
    // it, until photoPreviewControllerClosed drops it. Provider, delegate and host are set before
    // it is first shown.
    if (!m_photoPreviewController) {
        auto *preview = new ZVPhotoPreviewController(m_config->previewConfig(), this);
        preview->setDataProvider(m_dataProvider);
        preview->setDelegate(this);
        preview->setPageHost(dynamic_cast<QObject *>(mainWindowController()));
        m_photoPreviewController = preview;
    }
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    // This comes before the loading below: a finished download compares the preview's item with
    // the photo it fetched, and shows nothing if they differ.
    preview->showInSuperviewFromRectWithViewModel(view(), fromRect, item);
    if (preview->view())
        preview->view()->raise();
    placePreviewBar();
    preview->setTitle(title);
    resetNavbarButtons();

    if (isLocalDataProvider())
        previewLocalPhotoWithTitle(item, title);
    else
        previewRemotePhotoWithTitle(item, title);
    refreshNextAndPrevBtnStateWithCurrentItem(item);
}

void ZVPhotoViewController::placePreviewBar()
{
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    QWidget *bar = preview ? preview->navbarView() : nullptr;
    if (!bar || !navbarView())
        return;
    // Qt hides a widget when its parent changes, hence the show() below. The geometry is set
    // before layoutSubView so that the layout works with the navbar's current size.
    bar->setParent(navbarView());
    bar->setGeometry(navbarView()->rect());
    bar->show();
    bar->raise();
    preview->layoutSubView();
}

void ZVPhotoViewController::refreshNextAndPrevBtnStateWithCurrentItem(const ZVViewModelPtr &item)
{
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    if (!preview)
        return;
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    const ZVViewModelList items = album ? album->itemlist() : ZVViewModelList();
    // Without a list there is no position to judge by, and the buttons keep their state.
    if (items.isEmpty())
        return;
    bool previous = false;
    bool next = false;
    if (items.size() > 1) {
        // Of three photos, index 0 gives next alone, index 1 both, and index 2 previous alone,
        // since 2 + 1 equals the size. A photo not in the list has index -1, which leaves both
        // buttons enabled; a single photo disables both.
        const qsizetype index = items.indexOf(item);
        previous = index != 0;
        next = index < 0 || index + 1 != items.size();
    }
    for (ZVButton *button : {preview->navBarPrevButton()})
        if (button)
            button->setEnabled(previous);
    for (ZVButton *button : {preview->navBarNextButton()})
        if (button)
            button->setEnabled(next);
}

ZVViewModelPtr ZVPhotoViewController::previewedItem() const
{
    return m_photoPreviewController ? m_photoPreviewController->item() : ZVViewModelPtr();
}

void ZVPhotoViewController::showFreshPreviewItem(const ZVViewModelPtr &item)
{
    // A reload made new models: the preview goes on with the fresh one, so
    // next and previous find it in the page's lists.
    if (!m_photoPreviewController || !item || !m_photoPreviewController->view() ||
        !m_photoPreviewController->view()->isVisible())
        return;
    refreshNextAndPrevBtnStateWithCurrentItem(item);
}

void ZVPhotoViewController::closePreview()
{
    // A controller without an item shows nothing, so there is nothing to close.
    if (m_photoPreviewController && m_photoPreviewController->item())
        m_photoPreviewController->closeAction(static_cast<QObject *>(nullptr));
}

bool ZVPhotoViewController::isPreviewBarShown() const
{
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    // Judged by the bar's parent, not its visibility: a hidden bar still inside the navbar counts,
    // and one detached by photoPreviewControllerClosed does not.
    return preview && preview->navbarView() && navbarView() && preview->navbarView()->parentWidget() == navbarView();
}

void ZVPhotoViewController::showPreviewBar()
{
    if (ZVPhotoPreviewController *preview = m_photoPreviewController; preview && preview->navbarView()) {
        preview->navbarView()->show();
        preview->navbarView()->raise();
    }
}

// ---- The preview's delegate ----

void ZVPhotoViewController::showPreviewNeighbour(const ZVViewModelPtr &item)
{
    if (!item)
        return;
    // The grid's selection moves along with the preview, because the export action works on the
    // selection.
    selectItem(item);
    inAppPreviewItemWithTitle(item, previewTitleForItem(item));
}

void ZVPhotoViewController::photoPreviewControllerNextAction(ZVPhotoPreviewController *preview)
{
    // The neighbour is counted from the photo in the preview, not from the grid's selection, which
    // may be elsewhere.
    if (preview)
        showPreviewNeighbour(nextItemAfter(preview->item()));
}

void ZVPhotoViewController::photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview)
{
    if (preview)
        showPreviewNeighbour(previousItemBefore(preview->item()));
}

void ZVPhotoViewController::photoPreviewControllerClosed(ZVPhotoPreviewController *preview)
{
    if (!preview)
        return;
    // View and bar live inside the page's widgets, so both are taken out of them here and not left
    // behind as hidden children.
    if (QWidget *shown = preview->view()) {
        shown->hide();
        shown->setParent(nullptr);
    }
    if (QWidget *bar = preview->navbarView()) {
        bar->hide();
        bar->setParent(nullptr);
    }
    // The pointer is cleared before resetNavbarButtons, so that previewedItem and
    // isPreviewBarShown already answer for a closed preview. Deletion waits for the event loop
    // because the preview may be the caller and still have code running.
    if (preview == m_photoPreviewController) {
        m_photoPreviewController = nullptr;
        preview->deleteLater();
    }
    resetNavbarButtons();
    if (m_gridView)
        m_gridView->setFocus();
}

void ZVPhotoViewController::photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview)
{
    const ZVViewModelPtr item = preview ? preview->item() : ZVViewModelPtr();
    if (!item)
        return;
    if (!ZVPhotoPreviewController::confirmDeletingPreviewedPhoto())
        return;

    // Looked up before the deletion, while the photo still has a place in the list. If the
    // neighbour is the photo itself, nothing remains to show and the preview is closed instead.
    ZVViewModelPtr previous = previousItemBefore(item);
    if (previous == item)
        previous.reset();
    const qsizetype count = allViewModelItems().size();
    item->cleanupThumbnail(client());
    QPointer<ZVPhotoViewController> self(this);
    QPointer<ZVPhotoPreviewController> shown(preview);
    // The deletion may finish after the page or the preview has gone, so both are held weakly.
    // After an error the preview stays on the photo.
    doDeleteCallback({item}, [self, shown, previous, count](const platform::Error &error) {
        if (!self || error)
            return;
        if (previous) {
            const ZVViewModelList items = self->allViewModelItems();
            const qsizetype position = items.indexOf(previous);
            // The count was taken before the deletion. With 5 photos and the neighbour at index 1
            // the title is "2 / 4". Should the list still hold the deleted photo and the neighbour
            // be at index 4, std::min turns 5 into 4 and the title reads "4 / 4".
            const qsizetype left = count - 1;
            const QString title = position >= 0 ? QStringLiteral("%1 / %2").arg(std::min(position + 1, left)).arg(left)
                                                : QStringLiteral("%1").arg(left);
            self->inAppPreviewItemWithTitle(previous, title);
            self->selectItem(previous);
        } else if (shown) {
            shown->closeAction();
        }
    });
}

void ZVPhotoViewController::photoPreviewControllerExportAction(ZVPhotoPreviewController *preview)
{
    // An existing selection is left as it is and gets exported; the previewed photo is selected
    // just when there is none.
    if (selectedViewModelItems().isEmpty() && preview && preview->item())
        selectItem(preview->item());
    // Asked again because selecting can fail, for instance when a reload has replaced the
    // previewed model; the alert then tells the user to reopen the preview.
    if (!selectedViewModelItems().isEmpty()) {
        saveAsAction(this);
        return;
    }
    platform::AlertRequest alert;
    alert.title = platform::L(
        QStringLiteral("The preview image changes, please return the list first, and then reopen the preview screen."));
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

void ZVPhotoViewController::photoPreviewControllerAttemptSync(ZVPhotoPreviewController *preview)
{
    (void)preview;
    syncMenuAction(nullptr);
}

void ZVPhotoViewController::photoPreviewControllerDidRotateImage(ZVPhotoPreviewController *preview)
{
    (void)preview;
    if (!m_gridView)
        return;
    // Selection and scroll position are taken before the grid is rebuilt and put back afterwards,
    // so the rotated picture appears without the user losing their place.
    const QList<IBSectionIndexSet> selected = m_gridView->selectedItemIndexSets();
    saveScrollViewOffset();
    reloadGrid();
    restoreScrollViewOffset();
    if (!selected.isEmpty())
        m_gridView->selectItemWithIndexSets(selected);
}

bool ZVPhotoViewController::photoPreviewControllerAttemptFavorite(ZVPhotoPreviewController *preview, bool favorite)
{
    const ZVViewModelPtr item = preview ? preview->item() : ZVViewModelPtr();
    if (!item)
        return false;
    // The true below means that the request was passed on, not that the change has succeeded.
    favoriteTypeActionWithFavoriteForItems(favorite, {item});
    return true;
}

QStringList ZVPhotoViewController::photoPreviewControllerExportToDestinationUrl(const QUrl &destination)
{
    // The preview's drag reuses the grid's promised-file export; no answer from it becomes an
    // empty list of names.
    return collectionViewNamesOfPromisedFilesDroppedAtDestination(m_gridView, destination).value_or(QStringList());
}

// ---- The window's questions ----

void ZVPhotoViewController::masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *controller)
{
    (void)controller;
    // A half-typed album name does not outlive the page's turn on screen: the input is cancelled,
    // and the tile and the pending name are both forgotten.
    if (ZVPhotoAlbumItemView *editing = editingItemView()) {
        editing->cancelInput();
        setEditingItemView(nullptr);
        setCurrentNewAlbumName(QString());
    }
}

void ZVPhotoViewController::masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *controller)
{
    (void)controller;
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    if (!preview)
        return;
    // The bar is put back into the navbar and fitted to its present size before the buttons are
    // reset, and the keyboard goes to the preview.
    placePreviewBar();
    resetNavbarButtons();
    if (preview->view())
        preview->view()->setFocus();
}
