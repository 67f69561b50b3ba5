// Live watching of the folder shown: one registration with the phone at a
// time (replaced when a folder of another watch key loads, ended at clean-up),
// and a re-listing after every reported change that keeps the selection, the
// scroll offset and the list's expansion, then fires the pending rename or
// new-folder follow-up.
#include "files/ZVFileViewController.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "common/ZVSidebarRows.h"
#include "files/ZVFileSort.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"

#include <algorithm>
#include <exception>

namespace {

// The fixed order a refresh puts the phone's answer in before the page sorts
// it: folders first, folders by name (literal), files by extension (ignoring
// case), then by name (literal).
void sortRefreshedChildren(ZVFileList &children)
{
    std::stable_sort(children.begin(), children.end(), [](const ZVFilePtr &a, const ZVFilePtr &b) {
        if (a->isDirectory() != b->isDirectory())
            return a->isDirectory();
        const QString nameA = NSStringZVPath::lastPathComponent(a->path());
        const QString nameB = NSStringZVPath::lastPathComponent(b->path());
        if (a->isDirectory())
            return nameA < nameB;
        const int byExtension =
            QString::compare(ZVFileSort::pathExtension(nameA), ZVFileSort::pathExtension(nameB), Qt::CaseInsensitive);
        if (byExtension != 0)
            return byExtension < 0;
        return nameA < nameB;
    });
}

} // namespace

void ZVFileViewController::watchDirectory(const ZVViewModelPtr &folder)
{
    if (!platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseWatchCommand))
        return;
    ZVDeviceClient *device = client();
    const ZVFilePtr file = folder ? folder->zvfile() : nullptr;
    if (!device || !file)
        return;
    QString key = file->relativePathToSDCard();
    // A folder made from a path (path bar, history) has no key of its own yet.
    if (key.isNull())
        key = device->relativePathToSDCardForPath(file->path());
    if (m_lastWatchingDir && NSStringPath::isSamePath(key, *m_lastWatchingDir))
        return;
    m_lastWatchingDir = key;
    if (!m_registerDirectoryUUID.isEmpty()) {
        ZVLogger::debug(QStringLiteral("unregisterDirectoryChange %1").arg(m_registerDirectoryUUID));
        device->unregisterDirectoryChangeWithUUID(m_registerDirectoryUUID);
        m_registerDirectoryUUID.clear();
    }
    m_registerDirectoryUUID = device->registerDirectoryWithChangedBlock(
        file, ZVDeviceClient::DirectoryChangedBlock(
                  this, [this](const QString &type, const QString &path) { directoryDidChange(type, path); }));
    ZVLogger::debug(QStringLiteral("_registerDirectoryUUID=%1").arg(m_registerDirectoryUUID));
}

void ZVFileViewController::endWatching()
{
    if (!m_registerDirectoryUUID.isEmpty())
        if (ZVDeviceClient *device = client())
            device->unregisterDirectoryChangeWithUUID(m_registerDirectoryUUID);
    m_registerDirectoryUUID.clear();
    m_lastWatchingDir.reset();
}

void ZVFileViewController::directoryDidChange(const QString &type, const QString &path)
{
    const QString stars(39, QLatin1Char('*'));
    ZVLogger::debug(QStringLiteral("\n%1\n%2 %3 %4\n%1\n").arg(stars, m_registerDirectoryUUID, path, type));
    QSet<QString> selectedPaths;
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        selectedPaths.insert(item->path());
    ZVLogger::debug(QStringLiteral("selectedpath=%1")
                        .arg(QStringList(selectedPaths.begin(), selectedPaths.end()).join(QLatin1Char(','))));
    saveExpandedItems();
    saveScrollViewOffset();
    cleanThumbnailObservers();
    const ZVViewModelPtr folder = m_currentDirectory;
    if (!folder || !folder->zvfile())
        return;
    updateSpinStatus(true);
    QPointer<ZVFileViewController> self(this);
    folder->fetchChildrenCallback(
        client(), [self, folder, type, path, selectedPaths](const ZVFileList &children, const platform::Error &error) {
            if (self)
                self->applyRefresh(folder, children, error, type, path, selectedPaths);
        });
}

void ZVFileViewController::applyRefresh(const ZVViewModelPtr &folder, const ZVFileList &answered,
                                        const platform::Error &error, const QString &type, const QString &path,
                                        const QSet<QString> &selectedPaths)
{
    const bool stillCurrent =
        m_currentDirectory && NSStringPath::isSamePath(m_currentDirectory->path(), folder->path());
    if (!stillCurrent) {
        // Another folder is shown now: its own listing ends the busy state;
        // the follow-ups stay pending.
        if (!error.isNull())
            updateSpinStatus(false);
        return;
    }
    if (error.isNull()) {
        ZVFileList children = answered;
        sortRefreshedChildren(children);
        // An emptied folder is applied too: the last entry deleted on the
        // phone must leave the page.
        m_currentDirectory->setZVFileChildren(children);
    }
    setDirectoryContentSaveToHistoryStack(m_currentDirectory, m_currentDirectory->childrenViewModels(), false);
    if (ZVPageHost *host = mainWindowController())
        host->reloadBadgeForUrlAnimationUseCacheReloadParent(ZVSidebarRows::SidebarDownload, false, false, false);
    updateSpinStatus(false);

    if (m_renameFileCallback && type.compare(QLatin1String("MOVED_FROM"), Qt::CaseInsensitive) == 0) {
        const RenameFileCallback pending = std::move(m_renameFileCallback);
        m_renameFileCallback = nullptr;
        pending(path);
    } else if (m_createNewFolderCallback && type.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 &&
               NSStringPath::isSamePath(path, m_createNewFolderPath)) {
        // Only the report of the folder asked for fires its naming.
        const qint64 index = indexOfViewModelForPath(path);
        if (index >= 0) {
            const ZVViewModelPtr created = items().at(index);
            selectItemByExtendingSelection(created, false);
            const CreateNewFolderCallback pending = std::move(m_createNewFolderCallback);
            m_createNewFolderCallback = nullptr;
            pending(created);
        }
    } else if (!selectedPaths.isEmpty()) {
        // The entries are new objects: select them again by path, in the grid's order.
        if (m_gridView)
            m_gridView->deselectAll();
        if (m_listView)
            m_listView->clearSelection();
        for (const ZVViewModelPtr &entry : items()) {
            try {
                if (selectedPaths.contains(entry->path()))
                    selectItemByExtendingSelection(entry, true);
            } catch (const std::exception &exception) {
                ZVLogger::error(
                    QStringLiteral("reselect %1: %2").arg(entry->path(), QString::fromUtf8(exception.what())));
            }
        }
    }
    updateStatusLabel();
    Q_EMIT directoryRefreshed(folder->path());
}
