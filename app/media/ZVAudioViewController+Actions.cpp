// What the music page does when the user opens, exports, deletes, imports or
// asks for information, from its menus, the toolbar, double-clicks and the
// requests its sub-views post; and how it enables its menu items.

#include "media/ZVAudioViewController.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableView.h"
#include "common/TDSettingsKeys.h"
#include "media/AudioPlayerHost.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioFile.h"

#include <QAction>
#include <QDir>
#include <QMenu>

using platform::L;

namespace {

// A variant that holds no map gives an empty one, so the lookups that follow yield invalid
// variants instead of failing.
QVariantMap requestOf(const QVariant &object)
{
    return object.toMap();
}

// Accepts either a ready model list or a plain variant list of single models. Entries of another
// type are dropped, so the answer can be shorter than the input or empty; callers check for that.
ZVViewModelList modelsOf(const QVariant &value)
{
    ZVViewModelList models;
    if (value.canConvert<ZVViewModelList>())
        return value.value<ZVViewModelList>();
    for (const QVariant &item : value.toList())
        if (item.canConvert<ZVViewModelPtr>())
            models.append(item.value<ZVViewModelPtr>());
    return models;
}

} // namespace

// Without a shared reporter the event is silently dropped, so callers need no check of their own.
void ZVAudioViewController::logMenuEvent(const QString &subTag) const
{
    if (FRLog *log = FRLog::sharedReporter())
        log->logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), subTag, QVariant(), QString(), 1, 1);
}

QStringList ZVAudioViewController::allowedFileTypes() const
{
    return {QStringLiteral("mp3"),  QStringLiteral("m4a"), QStringLiteral("wav"),
            QStringLiteral("flac"), QStringLiteral("ape"), QStringLiteral("aiff"),
            QStringLiteral("aifc"), QStringLiteral("caf"), QStringLiteral("3gp")};
}

// ---- Requests of the sub-views ----

void ZVAudioViewController::onZVPlaySong(const QVariant &object)
{
    const QVariantMap request = requestOf(object);
    if (!isOwnClient(request.value(QStringLiteral("client"))))
        return;
    const ZVViewModelList list = modelsOf(request.value(QStringLiteral("object")));
    if (list.isEmpty())
        return;
    // The first model is the one to play, and the whole list goes along as its play list. The cast
    // gives null for a model that is no song, which ends in the same alert as a song that cannot
    // be played.
    const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(list.first());
    if (song && song->isAudioPlayable())
        playItemWithList(song, list);
    else
        alertCanNotPlayItem(list.first());
}

void ZVAudioViewController::onZVOpenSong(const QVariant &object)
{
    const QVariantMap request = requestOf(object);
    if (!isOwnClient(request.value(QStringLiteral("client"))))
        return;
    logMenuEvent(QStringLiteral("Audio openwithMenuAction"));
    // Without an "appPath" the identifier passed on is an empty string, just as in
    // openwithMenuAction() when no menu item sent it.
    downloadAndOpenItemsWithApplicationBundleIdentifier(modelsOf(request.value(QStringLiteral("object"))),
                                                        request.value(QStringLiteral("appPath")).toString());
}

// Answers the chosen folder itself when the subfolder is empty, is no safe file name or holds a
// control character; otherwise the path below it, which the caller still has to create. "/music"
// with "Jazz" gives "/music/Jazz", while "/music" with "a/b" stays "/music".
QString ZVAudioViewController::exportFolderForSubfolder(const QString &chosen, const QString &subfolder)
{
    // A genre's name comes from the phone's tags: it names a folder only when
    // it is one plain folder name, so the songs never land outside the folder.
    if (subfolder.isEmpty() || !NSStringZVPath::isSafeFileName(subfolder))
        return chosen;
    for (const QChar c : subfolder)
        if (c.category() == QChar::Other_Control)
            return chosen;
    return QDir(chosen).filePath(subfolder);
}

void ZVAudioViewController::onZVExportSong(const QVariant &object)
{
    const QVariantMap request = requestOf(object);
    if (!isOwnClient(request.value(QStringLiteral("client"))) || isImportingOrExporting())
        return;
    const QString subfolder = request.value(QStringLiteral("todir")).toString();
    logMenuEvent(QStringLiteral("Audio exportMenuAction"));
    // The files come from the request and not from the page's selection; models without a file are
    // left out.
    ZVFileList files;
    for (const ZVViewModelPtr &song : modelsOf(request.value(QStringLiteral("object"))))
        if (song && song->zvfile())
            files.append(song->zvfile());
    platform::FilePanelRequest panel;
    panel.kind = platform::FilePanelRequest::Kind::Open;
    panel.prompt = L(QStringLiteral("Export"));
    panel.canChooseFiles = false;
    panel.canChooseDirectories = true;
    panel.allowsMultipleSelection = false;
    panel.canCreateDirectories = true;
    // The page can be destroyed while the panel is open, so this guarded pointer is tested before
    // any member is used again.
    QPointer<ZVAudioViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(panel);
    if (!page || chosen.isEmpty())
        return;
    const QString folder = exportFolderForSubfolder(chosen.first(), subfolder);
    // Only a subfolder has to be made, since the user picked the other one in the panel. mkpath()
    // also succeeds when the folder is already there, so a second export of the same genre works.
    if (folder != chosen.first() && !QDir().mkpath(folder)) {
        ZVLogger::error(QStringLiteral("music page: the folder %1 could not be made").arg(folder));
        return;
    }
    doExportByFilesUrlCallback(files, QUrl::fromLocalFile(folder), [](const platform::Error &, const QStringList &) {});
}

void ZVAudioViewController::onZVDeleteSong(const QVariant &object)
{
    if (!isOwnClient(requestOf(object).value(QStringLiteral("client"))))
        return;
    logMenuEvent(QStringLiteral("Audio deleteMenuAction"));
    // Nothing but the client is read from the request; deleteAction() gets no list of songs from
    // here.
    deleteAction(nullptr);
}

void ZVAudioViewController::onZVImportSong(const QVariant &object)
{
    const QVariantMap request = requestOf(object);
    if (!isOwnClient(request.value(QStringLiteral("client"))))
        return;
    ZVViewModelPtr dir = request.value(QStringLiteral("dir")).value<ZVViewModelPtr>();
    // A request that names no folder imports into the page's current directory. When there is none
    // either, the check at the end drops the import.
    if (!dir)
        dir = currentDirectory();
    QList<QUrl> urls;
    for (const QVariant &path : request.value(QStringLiteral("object")).toList())
        urls.append(QUrl::fromLocalFile(path.toString()));
    if (!urls.isEmpty() && dir)
        doImportToDirCallback(urls, dir, [](const platform::Error &, const QStringList &) {});
}

// ---- Open ----

ZVViewModelList ZVAudioViewController::splitSelection(QList<ZVAudioViewModelPtr> *songs) const
{
    // Songs are appended to whatever the caller's list already holds, so it should come in empty
    // and must not be null. Every other model is returned, null ones are skipped, and both lists
    // keep the order of the selection.
    ZVViewModelList containers;
    for (const ZVViewModelPtr &item : selectedViewModelItems()) {
        if (const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(item))
            songs->append(song);
        else if (item)
            containers.append(item);
    }
    return containers;
}

void ZVAudioViewController::openMenuAction(QObject *sender)
{
    (void)sender;
    QList<ZVAudioViewModelPtr> songs;
    const ZVViewModelList containers = splitSelection(&songs);
    if (!songs.isEmpty()) {
        logMenuEvent(QStringLiteral("Audio openMenuAction openitems"));
        downloadAndOpenItems(ZVViewModelList(songs.begin(), songs.end()));
    }
    // All selected songs are opened, but only the first container, because the page can go into
    // just one. A mixed selection does both.
    if (!containers.isEmpty()) {
        logMenuEvent(QStringLiteral("Audio openMenuAction opendir"));
        doubleClickItem(containers.first());
    }
}

void ZVAudioViewController::openwithMenuAction(QObject *sender)
{
    QList<ZVAudioViewModelPtr> songs;
    splitSelection(&songs);
    if (songs.isEmpty())
        return;
    // The menu item carries the application's identifier as its data. A sender that is no QAction
    // leaves the identifier empty; containers in the selection are ignored.
    const auto *item = qobject_cast<QAction *>(sender);
    logMenuEvent(QStringLiteral("Audio openwithMenuAction"));
    downloadAndOpenItemsWithApplicationBundleIdentifier(ZVViewModelList(songs.begin(), songs.end()),
                                                        item ? item->data().toString() : QString());
}

// Compares the parent paths for equality, so songs in deeper folders stay out: for "/a/b/1.mp3"
// the song "/a/b/2.mp3" belongs to the list and "/a/b/c/3.mp3" does not. The order is that of
// m_allSongArray, and the song given must not be null.
QList<ZVAudioViewModelPtr> ZVAudioViewController::songsInFolderOf(const ZVAudioViewModelPtr &song) const
{
    const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(song->path());
    QList<ZVAudioViewModelPtr> songs;
    for (const ZVAudioViewModelPtr &other : m_allSongArray)
        if (NSStringZVPath::stringByDeletingLastPathComponent(other->path()) == folder)
            songs.append(other);
    return songs;
}

// Decides by the kind of model: an album is played or opened as a whole, a song is played with its
// neighbours as the play list, and what is neither is expanded in the folders outline. Without the
// audio player, songs are downloaded and opened instead.
void ZVAudioViewController::doubleClickItem(const ZVViewModelPtr &model)
{
    if (!model)
        return;
    if (const auto album = std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(model)) {
        QVariantList files;
        ZVViewModelList songs;
        // An entry holds either a bare phone file or a song model. Both are reduced to the file,
        // from which a fresh model is made, so the two lists stay in step; entries without a file
        // are left out of both.
        for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
            ZVFilePtr file;
            if (const auto *phone = std::get_if<ZVFilePtr>(&entry))
                file = *phone;
            else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
                file = (*song)->zvfile();
            if (!file)
                continue;
            files.append(QVariant::fromValue(file));
            songs.append(ZVAudioViewModel::initWithAudioFileWithClient(file, client()));
        }
        // The player gets the files through a notification tagged with the client, so that its
        // receiver can tell which phone is meant. The models built above serve only the download
        // branch.
        if (useAudioPlayer())
            platform::NotificationCenter::defaultCenter().post(
                ShuffleButtonActionFromAlbumListViewNotification, nullptr,
                {{QStringLiteral("client"), QVariant::fromValue<QObject *>(client())},
                 {QStringLiteral("object"), files}});
        else
            downloadAndOpenItems(songs);
        return;
    }
    if (const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(model)) {
        if (!useAudioPlayer()) {
            downloadAndOpenItem(song);
            return;
        }
        // In the folders tab the play list is limited to the song's own folder; in the other tabs
        // it is every song the page holds.
        const QList<ZVAudioViewModelPtr> list =
            m_selectedAudioTab == TabFolder ? songsInFolderOf(song) : m_allSongArray;
        playItemWithList(song, ZVViewModelList(list.begin(), list.end()));
        return;
    }
    m_allFoldersView->expandItem(itemOfModel(model));
}

// ---- Export ----

void ZVAudioViewController::exportMenuAction(QObject *sender)
{
    (void)sender;
    logMenuEvent(QStringLiteral("Audio exportMenuAction"));
    exportAction(nullptr);
}

// Asks for a single folder, which may be made in the panel, and leaves the question of what to
// export to doExportCallback(), where the tab decides. A cancelled panel gives an empty list and
// ends here.
void ZVAudioViewController::exportAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = L(QStringLiteral("Export"));
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = false;
    request.canCreateDirectories = true;
    QPointer<ZVAudioViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    doExportCallback(QUrl::fromLocalFile(chosen.first()), [](const platform::Error &, const QStringList &) {});
}

void ZVAudioViewController::doExportCallback(const QUrl &destination, const ExportCompletion &callback)
{
    if (m_selectedAudioTab == TabFolder) {
        ZVRightViewController::doExportCallback(destination, callback);
        return;
    }
    const ZVViewModelList selection = selectedViewModelItems();
    // Outside the folders tab a destination that is not local, an empty selection or a running
    // transfer ends the export before anything is collected.
    if (!destination.isLocalFile() || selection.isEmpty() || isImportingOrExporting())
        return;
    ZVFileList files;
    for (const ZVViewModelPtr &item : selection)
        if (item && item->zvfile())
            files.append(item->zvfile());
    switch (m_selectedAudioTab) {
    case TabSong:
    case TabGenre:
        downloadFileToPath(files, destination);
        break;
    case TabAlbum:
        // Songs picked in the open album detail go out as they are. Without such a pick the files
        // stand for albums, whose songs must first be looked up through their children.
        if (m_expandedAlbumViewModel && !m_expandedAlbumViewModel->selectedSongs().isEmpty())
            downloadFileToPath(files, destination);
        else
            downloadAlbumsToPath(files, destination);
        break;
    case TabArtist:
        // The first file decides for the whole list, which is therefore expected to hold one kind
        // only. An empty list, or a first file of another kind, exports nothing.
        if (!files.isEmpty() && std::dynamic_pointer_cast<ZVArtist>(files.first()))
            downloadArtistsToPath(files, destination);
        else if (!files.isEmpty() && std::dynamic_pointer_cast<ZVAudioFile>(files.first()))
            downloadFileToPath(files, destination);
        break;
    default:
        break;
    }
}

void ZVAudioViewController::downloadFileToPath(const ZVFileList &files, const QUrl &destination)
{
    // Tested here once more because downloadArtistsToPath() arrives without a test of its own; a
    // second transfer must not start beside a running one.
    if (isImportingOrExporting())
        return;
    FRLog::logTagSubTag(QStringLiteral("ZVAudioViewController"), QStringLiteral("downloadFile"));
    doExportByFilesUrlCallback(files, destination, [](const platform::Error &, const QStringList &) {});
}

void ZVAudioViewController::downloadAlbumsToPath(const ZVFileList &albums, const QUrl &destination)
{
    if (isImportingOrExporting())
        return;
    // Flat: the songs of every album side by side in the folder.
    ZVFileList songs;
    for (const ZVFilePtr &album : albums)
        if (album)
            songs.append(album->children());
    FRLog::logTagSubTag(QStringLiteral("ZVAudioViewController"), QStringLiteral("downloadAlbums"));
    doExportByFilesUrlCallback(songs, destination, [](const platform::Error &, const QStringList &) {});
}

// Replaces each artist by its direct children and goes on through downloadFileToPath(), so the
// songs of all artists land side by side, like those of albums.
void ZVAudioViewController::downloadArtistsToPath(const ZVFileList &artists, const QUrl &destination)
{
    ZVFileList songs;
    for (const ZVFilePtr &artist : artists)
        if (artist)
            songs.append(artist->children());
    downloadFileToPath(songs, destination);
}

// ---- Delete ----

void ZVAudioViewController::deleteMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("Audio deleteMenuAction"));
    deleteAction(sender);
}

// Works in three steps: it notes whether the open album loses all its songs, flattens the items to
// single songs, and takes these out of the player's list before the deletion starts. When no song
// is left, or a transfer is running, it returns before the player is touched.
void ZVAudioViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    // Reset first, so the answer of an earlier deletion cannot collapse an album now.
    m_shouldCollapseAlbumsViewExtension = false;
    m_shouldCollapseAlbumsViewExtensionAlbumId = NoCollapseAlbumId;
    // With 5 of 5 songs picked the album will be empty and its id is remembered; with 4 of 5 it
    // stays open. The test for more than 0 keeps an empty album, 0 of 0, from counting as fully
    // picked.
    if (m_expandedAlbumViewModel && m_expandedAlbumViewModel->numberOfSongs() > 0 &&
        m_expandedAlbumViewModel->selectedSongs().size() == m_expandedAlbumViewModel->numberOfSongs()) {
        m_shouldCollapseAlbumsViewExtension = true;
        m_shouldCollapseAlbumsViewExtensionAlbumId = m_expandedAlbumViewModel->albumId();
    }
    ZVDeviceClient *device = client();
    ZVViewModelList songs;
    bool updateLibrary = false;
    // Every file passes through here, whatever item it came from: null files and the phone's
    // system files are skipped, the others become song models. The library update is asked for as
    // soon as one song is accepted.
    const auto take = [&](const ZVFilePtr &file) {
        if (!file || (device && device->isSystemFileWithFile(file)))
            return;
        songs.append(ZVAudioViewModel::initWithAudioFileWithClient(file, device));
        updateLibrary = true;
    };
    for (const ZVViewModelPtr &item : items) {
        if (!item)
            continue;
        if (const auto album = std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(item)) {
            for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
                if (const auto *file = std::get_if<ZVFilePtr>(&entry))
                    take(*file);
                else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
                    take((*song)->zvfile());
            }
        } else if (const auto artist = std::dynamic_pointer_cast<ZVAudioArtistViewModel>(item)) {
            for (const ZVAudioAlbumViewModelPtr &album : artist->albums())
                for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
                    if (const auto *file = std::get_if<ZVFilePtr>(&entry))
                        take(*file);
                    else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
                        take((*song)->zvfile());
                }
        } else if (std::dynamic_pointer_cast<ZVAudioViewModel>(item)) {
            take(item->zvfile());
        } else {
            // Any other model counts as a container. Only its direct children are taken; the
            // content of folders below it is not walked through.
            for (const ZVViewModelPtr &child : item->childrenViewModels())
                if (child)
                    take(child->zvfile());
        }
    }
    if (songs.isEmpty() || isImportingOrExporting())
        return;
    if (AudioPlayerHost *host = AudioPlayerHost::sharedHost()) {
        // Both are read before the list is changed, so that the comparison below is made with the
        // song that was playing when the deletion began.
        const ZVAudioPlayerSongPtr playing = host->playingAudioItem();
        const ZVAudioPlayerListPtr list = host->playingList();
        for (const ZVViewModelPtr &song : std::as_const(songs)) {
            // Only noted here; doDeleteDone() closes the player when the deletion has ended.
            if (playing && playing->path() == song->path())
                m_includePlayingSong = true;
            if (list)
                list->removeItemWithPath(song->path());
        }
    }
    doDeleteNeedUpdateMediaLibraryCallback(songs, updateLibrary, callback);
}

void ZVAudioViewController::doDeleteDone(const platform::Error &error)
{
    ZVRightViewController::doDeleteDone(error);
    m_lastreloadTime = 0;
    // Acts on the mark left by doDeleteCallback(). It is cleared even when there is no window to
    // ask, or else a later deletion of quite different songs would close the player.
    if (m_includePlayingSong) {
        if (ZVPageHost *host = mainWindowController())
            host->closeAudioPlayerAction(nullptr);
        m_includePlayingSong = false;
    }
}

// ---- Import ----

void ZVAudioViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    (void)error, (void)hostPaths;
    // With the phone watched, its change notice brings the new songs.
    if (platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseWatchCommand))
        return;
    // No change notice is counted on in this case, so the page has to fetch its data again by
    // itself.
    reloadCurrentViewData();
    m_lastreloadTime = 0;
}

// ---- Get Info ----

void ZVAudioViewController::getInfoMenuAction(QObject *sender)
{
    (void)sender;
    logMenuEvent(QStringLiteral("Audio getInfoMenuAction"));
    getInfoAction();
}

void ZVAudioViewController::getInfoAction()
{
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty() || !selection.first())
        return;
    const ZVViewModelPtr item = selection.first();
    getInfoPopover(item);
    addInfoGeneral(item);
    // The popover needs a row to point at. In tabs other than songs and folders, or when the item
    // has no row in the list, "over" stays null and nothing is displayed.
    QRect anchor;
    QWidget *over = nullptr;
    if (m_selectedAudioTab == TabSong) {
        const int row = rowOfSong(item->path());
        if (row >= 0) {
            over = m_allSongsView->viewport();
            anchor = m_allSongsView->visualRect(m_allSongsView->model()->index(row, 0));
        }
    } else if (m_selectedAudioTab == TabFolder) {
        const int row = m_allFoldersView->rowForItem(itemOfModel(item));
        if (row >= 0) {
            over = m_allFoldersView->viewport();
            anchor = m_allFoldersView->frameOfOutlineCellAtRow(row).toRect();
        }
    }
    if (!over || !popover())
        return;
    QWidget *window = view()->window();
    // The anchor is the middle of the row's right edge, mapped from the list's viewport into the
    // window. flipped() then turns it over within the window's height, since the popover does not
    // take Qt's coordinates.
    const QPoint right = over->mapTo(window, QPoint(anchor.right(), anchor.center().y()));
    popover()->displayPopoverInWindowAtPoint(window, platform::Geometry::flipped(QPointF(right), window->height()));
}

// ---- Validation ----

QMenu *ZVAudioViewController::rightClickMenu()
{
    return ZVRightViewController::rightClickMenu();
}

bool ZVAudioViewController::validatePageMenuItem(QAction *item)
{
    // The base class is asked for every item, and its answer stands for each action that has no
    // rule of its own below.
    const bool base = ZVRightViewController::validatePageMenuItem(item);
    const QByteArray action = menuItemAction(item);
    const ZVViewModelList selection = selectedViewModelItems();
    const bool firstIsAlbum =
        !selection.isEmpty() && std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first()) != nullptr;
    if (action == "importAction")
        return true;
    // Needs exactly one selected item, an album or a model that is audio; two selected songs
    // disable it.
    if (action == "playAction")
        return selection.size() == 1 && selection.first() && (firstIsAlbum || selection.first()->isAudio());
    if (action == "openMenuAction" || action == "openwithMenuAction") {
        // With an album first in the selection both items vanish instead of being greyed out.
        // Otherwise they stay visible and need exactly one selected item.
        item->setVisible(!firstIsAlbum);
        return !selection.isEmpty() && !firstIsAlbum && selection.size() == 1;
    }
    if (action == "paste") {
        const QStringList paths = getAllFilePathsFromPastebord();
        // With file paths on the pasteboard at least one must be audio; without any the base class
        // decides.
        return paths.isEmpty() ? base : !findAllAudios(paths).isEmpty();
    }
    return base;
}

bool ZVAudioViewController::validateListMenuItem(QAction *item)
{
    return ZVRightViewController::validateMenuItem(item);
}

void ZVAudioViewController::importAction(QObject *sender)
{
    ZVRightViewController::importAction(sender);
}

void ZVAudioViewController::deleteAction(QObject *sender)
{
    ZVRightViewController::deleteAction(sender);
}

// Called whenever the selection changes in the albums, artists or genres view and after an album
// detail has closed. The status label is refreshed even when there is no delete button.
void ZVAudioViewController::validationButtons()
{
    if (ZVButton *button = deleteButton()) {
        button->setEnabled(!selectedViewModelItems().isEmpty());
        button->setToolTip(QString());
    }
    updateStatusLabel();
}
