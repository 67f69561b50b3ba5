// The page's transfers: import, export and delete, copying selected photos
// to the other side, and the image behind the in-page preview.

#include "photos/browser/ZVPhotoViewController.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "content/ZVPageHost.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "window/TDMasterWindowController.h"

void ZVPhotoViewController::reloadBadge()
{
    const QString key = sidebarBadgeKey();
    ZVPageHost *host = mainWindowController();
    if (!key.isEmpty() && m_pmodelAlbums && m_pmodelAlbums->entireAlbum())
        if (auto *window = dynamic_cast<TDMasterWindowController *>(host))
            if (ZVMasterSidebarViewController *sidebar = window->sidebarController())
                sidebar->saveInfoForKey(QString::number(m_pmodelAlbums->entireAlbum()->itemlist().size()), key);
    if (host)
        host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), false, true, false);
}

void ZVPhotoViewController::selectLastImportedFiles()
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (!album || !m_gridView)
        return;
    QList<IBSectionIndexSet> pairs;
    for (const ZVFilePtr &file : std::as_const(m_lastImportedFiles))
        if (const ZVViewModelPtr item = file ? album->itemForPath(file->uniPath()) : ZVViewModelPtr())
            if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(item))
                pairs.append(*pair);
    if (!pairs.isEmpty())
        m_gridView->selectItemWithIndexSets(pairs);
}

void ZVPhotoViewController::doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback)
{
    ZVRightViewController::doImportCallback(items, callback);
}

void ZVPhotoViewController::doImportToDirCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                                  const ImportCompletion &callback)
{
    ZVRightViewController::doImportToDirCallback(items, dir, callback);
}

void ZVPhotoViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    ZVRightViewController::doImportDoneWithFiles(error, hostPaths);
}

void ZVPhotoViewController::doExportCallback(const QUrl &destination, const ExportCompletion &callback)
{
    ZVRightViewController::doExportCallback(destination, callback);
}

void ZVPhotoViewController::doExportNewFilenameCallback(const QUrl &destination, const QString &newFilename,
                                                        const ExportCompletion &callback)
{
    ZVRightViewController::doExportNewFilenameCallback(destination, newFilename, callback);
}

void ZVPhotoViewController::downloadAlbumsToUrlCallback(const ZVPhotoAlbumViewModelList &albums,
                                                        const QUrl &destination, const ExportCompletion &callback)
{
    (void)albums, (void)destination, (void)callback;
}

void ZVPhotoViewController::showExportDoneMessage(quint64 itemCount)
{
    (void)itemCount;
}

bool ZVPhotoViewController::shouldShowAlertBeforeDel() const
{
    return true;
}

void ZVPhotoViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    ZVRightViewController::doDeleteCallback(items, callback);
}

void ZVPhotoViewController::doDeleteDone(const platform::Error &error)
{
    ZVRightViewController::doDeleteDone(error);
}

void ZVPhotoViewController::showDeleteDoneMessage(quint64 itemCount)
{
    (void)itemCount;
}

void ZVPhotoViewController::handleImportFromLocalPhoto(const QVariantMap &userInfo)
{
    (void)userInfo;
}

void ZVPhotoViewController::doExportToLocalPhoto() {}

void ZVPhotoViewController::doExportToLocalPhotoForPhotos(const ZVViewModelList &photos)
{
    (void)photos;
}

void ZVPhotoViewController::handleImportFromRemotePhoto(const QVariantMap &userInfo)
{
    (void)userInfo;
}

void ZVPhotoViewController::previewLocalPhotoWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    (void)item, (void)title;
}

void ZVPhotoViewController::previewRemotePhotoWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    (void)item, (void)title;
}

QString ZVPhotoViewController::previewControllerTitle() const
{
    return {};
}

QString ZVPhotoViewController::previewCopyPathForItem(const ZVViewModelPtr &item)
{
    (void)item;
    return {};
}

bool ZVPhotoViewController::dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
    ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName, const QString &speed,
    double progressValue)
{
    return dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        provider, visible, title, fileName, speed, progressValue, {});
}

bool ZVPhotoViewController::dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
    ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName, const QString &speed,
    double progressValue, std::function<void()> completion)
{
    (void)provider, (void)visible, (void)title, (void)fileName, (void)speed, (void)progressValue, (void)completion;
    return false;
}

std::optional<bool> ZVPhotoViewController::dataProviderShouldStopExecProgressTask(ZVPhotoDataProvider *provider)
{
    (void)provider;
    return shouldStopProgressPanel();
}

bool ZVPhotoViewController::dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
    ZVPhotoDataProvider *provider, qint64 totalFiles, const QString &fileLocalPath, qint64 *action)
{
    (void)provider;
    showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(totalFiles, fileLocalPath, action);
    return true;
}

void ZVPhotoViewController::dataProviderResetConflictAlertPanel(ZVPhotoDataProvider *provider)
{
    (void)provider;
    resetConflictAlertPanel();
}
