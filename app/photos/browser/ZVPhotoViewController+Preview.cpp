// The photo page's Quick Look support and its in-app preview: where a photo
// sits on the screen, the library copy handed to the panel, the panel
// following the selection, and the page as the delegate of its preview.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/preview/ZVPhotoPreviewController.h"

QRectF ZVPhotoViewController::screenRectForItem(const ZVViewModelPtr &item) const
{
    (void)item;
    return {};
}

bool ZVPhotoViewController::acceptsPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    return true;
}

QuickLookDownloadItemView *ZVPhotoViewController::quickLookDownloadItemViewForItem(const ZVViewModelPtr &item)
{
    (void)item;
    return nullptr;
}

void ZVPhotoViewController::beginLoadingPreviewItemToPath(const ZVViewModelPtr &item, const QString &path)
{
    ZVRightViewController::beginLoadingPreviewItemToPath(item, path);
}

bool ZVPhotoViewController::previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event)
{
    (void)panel, (void)event;
    return false;
}

void ZVPhotoViewController::reloadQuicklook() {}

void ZVPhotoViewController::doReloadQuicklook() {}

void ZVPhotoViewController::inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    (void)item, (void)title;
}

void ZVPhotoViewController::refreshNextAndPrevBtnStateWithCurrentItem(const ZVViewModelPtr &item)
{
    (void)item;
}

void ZVPhotoViewController::photoPreviewControllerClosed(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerNextAction(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerExportAction(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerAttemptSync(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

void ZVPhotoViewController::photoPreviewControllerDidRotateImage(ZVPhotoPreviewController *preview)
{
    (void)preview;
}

bool ZVPhotoViewController::photoPreviewControllerAttemptFavorite(ZVPhotoPreviewController *preview, bool favorite)
{
    (void)preview, (void)favorite;
    return false;
}

QStringList ZVPhotoViewController::photoPreviewControllerExportToDestinationUrl(const QUrl &destination)
{
    (void)destination;
    return {};
}

void ZVPhotoViewController::masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *controller)
{
    (void)controller;
}

void ZVPhotoViewController::masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *controller)
{
    (void)controller;
}

void ZVPhotoViewController::showPreviewNeighbour(const ZVViewModelPtr &item)
{
    (void)item;
}
