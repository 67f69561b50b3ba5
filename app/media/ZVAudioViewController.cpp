/*
 * Runs the music page of a device window: it turns the device's audio library into song, album,
 * artist, genre and folder models and shows one of five tabs over them. Data comes in by
 * reloadDataFromDevice, whose callback hands the library to applyLibrary, which rebuilds the
 * arrays and then redraws the selected tab. Change notices patch the same arrays in place first
 * and then ask for a fresh fetch. The selected segment decides which view is shown, what counts as
 * selected and what the status label says. setDeviceDone starts the cycle and needs a client;
 * cleanUp ends it by dropping the observers and the held-back fetch.
 */
#include "media/ZVAudioViewController.h"

#include "Categories/NSString+Format.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableView.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageHost.h"
#include "media/AudioPlayerHost.h"
#include "media/ZVArtistListView.h"
#include "media/ZVAudioAlbumDetailView.h"
#include "media/ZVGenresView.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"

#include <QCollator>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using platform::L;

namespace {

// Wall-clock time with its milliseconds kept as a fraction. It can jump when the clock is set,
// which the fetch guard has to allow for.
double secondsNow()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

// Cleared whenever a music page is made, set by the first tab switch that
// fetches the library; shared by the pages of every window.
bool g_firstLoadDone = false;

// Used for ordering only. Grouping compares exact strings, so "rock" and "Rock" stay two genres;
// they compare equal here, and the stable sorts then keep them in order of first appearance.
QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// A missing key or a value of another type gives an empty list, so callers can loop over the
// result without testing it.
ZVFileList filesOf(const QVariant &value)
{
    return value.value<ZVFileList>();
}

} // namespace

ZVAudioViewController::ZVAudioViewController(QObject *parent) : ZVRightViewController(parent)
{
    g_firstLoadDone = false;
    m_pendingFetch.setSingleShot(true);
    // The held-back fetch runs when the guard's time is up, as measured by the timer.
    connect(&m_pendingFetch, &QTimer::timeout, this, [this] {
        // Zero switches the guard off for this call. Without it, a wall clock that disagrees
        // slightly with the timer could hold the same fetch back a second time.
        m_lastreloadTime = 0;
        reloadDataFromDevice();
    });
    m_quicklookReload.setSingleShot(true);
    // A single-shot timer, so one start gives one preview reload, half a second later.
    m_quicklookReload.setInterval(500);
    connect(&m_quicklookReload, &QTimer::timeout, this, [this] { doReloadQuicklook(); });
    buildViews();
    if (useAudioPlayer()) {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("AudioPlayActionNotification"), nullptr, [this](const platform::Notification &note) {
                audioPlayActionNotification(note.userInfo.value(QStringLiteral("object")).toString());
            });
    }
}

ZVAudioViewController::~ZVAudioViewController()
{
    // Observers and the pending fetch go first, so that no notification or timeout reaches the
    // page while its views are being deleted.
    cleanUp();
    // The lists ask this page for everything: they go first.
    if (m_allSongsView) {
        // Delegate and data source are cleared before the delete, so the list cannot call back
        // into this page while it is being torn down.
        m_allSongsView->setDelegate(nullptr);
        m_allSongsView->setDataSource(nullptr);
        delete m_allSongsView;
    }
    if (m_allFoldersView) {
        m_allFoldersView->setDelegate(nullptr);
        m_allFoldersView->setDataSource(nullptr);
        delete m_allFoldersView;
    }
    // The tabs' views ask this page too: they go before it, shown or not.
    delete m_albumDetailView;
    if (m_allAlbumsView) {
        m_allAlbumsView->setDelegate(nullptr);
        m_allAlbumsView->setDataSource(nullptr);
        delete m_allAlbumsView;
    }
    delete m_allArtistsView;
    delete m_allGenresView;
}

// Read afresh on each call, so the answer can change during the page's life. Views made under this
// setting are therefore tested for null where they are used, not assumed to exist because the
// setting is on.
bool ZVAudioViewController::useAudioPlayer() const
{
    return platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseAudioPlayer);
}

void ZVAudioViewController::buildViews()
{
    buildSongsTable();
    buildFoldersOutline();
    buildAlbumsGrid();
    if (useAudioPlayer()) {
        // Made only when the setting is on while the page is built; otherwise m_allArtistsView
        // stays null and the artist tab has no view of its own.
        m_allArtistsView = new ZVArtistListView(QRectF(QPointF(0, 0), QSizeF(view()->size())));
        m_allArtistsView->setClient(client());
        m_allArtistsView->setDelegate(this);
        m_allArtistsView->setAudioViewController(this);
    }

    deleteButton()->setHidden(false);
    m_segButton = new ZVSegButton(navbarView());
    m_segButton->setSegmentCount(5);
    // The segment index doubles as the tab number, since swichShowMode passes it straight to
    // viewForTab. The order of these labels must therefore agree with the Tab constants.
    static const char *const labels[5] = {"AudioTabArtist", "AudioTabAlbum", "AudioTabSong", "AudioTabGenre",
                                          "AudioTabFolder"};
    for (int i = 0; i < 5; ++i)
        if (m_segButton->segmentCount() > i)
            m_segButton->setLabelForSegment(L(QString::fromLatin1(labels[i])), i);
    m_segButton->setTarget(this);
    // The action is given by name as text, so it has to keep the same spelling as the method.
    m_segButton->setAction("swichShowMode");
    m_segButton->show();
    ZVLogger::debug(QStringLiteral("self.navbarView=%1").arg(navbarView() ? navbarView()->objectName() : QString()));

    // Puts the song table up as first content without going through a tab switch; setDeviceDone
    // later makes the real switch, which also loads data.
    addContentViewShowPathView(m_allSongsView, false);
    layoutSubView();
}

// Null means there is nothing to show yet: an artist view that was not built, a genre view not yet
// made, or an unknown tab. swichShowMode then leaves the present content in place.
QWidget *ZVAudioViewController::viewForTab(int tab) const
{
    switch (tab) {
    case TabSong:
        return m_allSongsView;
    case TabFolder:
        return m_allFoldersView;
    case TabAlbum:
        return m_allAlbumsView;
    case TabArtist:
        return m_allArtistsView;
    case TabGenre:
        return m_allGenresView;
    default:
        return nullptr;
    }
}

// ---- Device set-up ----

void ZVAudioViewController::setDeviceDone()
{
    ZVDeviceClient *device = client();
    if (!device)
        return;
    // The client has to reach the root model and the tab views before the switch below, because
    // that switch can start a fetch or a refresh.
    m_currentViewModel = ZVViewModel::initWithZVFileWithClient(device->audioDir(), device);
    if (m_allArtistsView)
        m_allArtistsView->setClient(device);
    if (m_allGenresView)
        m_allGenresView->setClient(device);
    // No segment has this number, so swichShowMode cannot take its early return for an unchanged
    // tab and does a full switch, even if the song tab was already selected.
    m_selectedAudioTab = -1;
    m_segButton->setSelectedSegment(TabSong);
    swichShowMode(nullptr);
    device->startAudioHttpServer();
    registerDeviceObservers();
}

void ZVAudioViewController::registerDeviceObservers()
{
    // setDeviceDone may run more than once; without this flag each run would add the handlers
    // again and one notification would be handled several times. cleanUp resets the flag together
    // with the observers, so a later call registers afresh.
    if (m_observersRegistered)
        return;
    m_observersRegistered = true;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The page itself is the observer key, which is what lets cleanUp remove all these handlers
    // with a single removeObserver(this).
    const auto observe = [&](const QString &name, std::function<void(const platform::Notification &)> handler) {
        center.addObserver(this, name, nullptr, std::move(handler));
    };
    if (useAudioPlayer()) {
        observe(PlayMusicFromAlbumListViewNotification,
                [this](const platform::Notification &note) { playMusicFromAlbumListViewNotification(note.userInfo); });
        observe(ShuffleButtonActionFromAlbumListViewNotification, [this](const platform::Notification &note) {
            shuffleButtonActionFromAlbumListViewNotification(note.userInfo);
        });
    }
    // Album-list requests carry the poster's client as their object.
    const auto albumList = [this](void (ZVAudioViewController::*action)(QObject *)) {
        // Wraps a menu action so that it runs only for requests from this page's device. The
        // action gets a null sender, as there is no control behind the call.
        return [this, action](const platform::Notification &note) {
            QObject *poster = note.object;
            if (!poster || !isOwnSerialNumber(QVariant::fromValue(poster)))
                return;
            (this->*action)(nullptr);
        };
    };
    observe(DoExportFromAlbumListViewNotification, albumList(&ZVAudioViewController::exportMenuAction));
    observe(DoDeleteFromAlbumListViewNotification, albumList(&ZVAudioViewController::deleteMenuAction));
    observe(DoOpenFromAlbumListViewNotification, albumList(&ZVAudioViewController::openMenuAction));
    observe(QStringLiteral("NSApplicationWillTerminateNotification"),
            [this](const platform::Notification &) { applicationWillTerminate(); });
    // Song requests carry a dictionary: the user info itself when it names the
    // client, else the dictionary under its "object".
    const auto song = [this](void (ZVAudioViewController::*handler)(const QVariant &)) {
        // With {client, ...} the handler gets the whole user info; with {object: {...}} it gets
        // the inner dictionary; with neither key it gets an invalid QVariant.
        return [this, handler](const platform::Notification &note) {
            (this->*handler)(note.userInfo.contains(QStringLiteral("client"))
                                 ? QVariant(note.userInfo)
                                 : note.userInfo.value(QStringLiteral("object")));
        };
    };
    observe(ZVPlaySongNotification, song(&ZVAudioViewController::onZVPlaySong));
    observe(ZVExportSongNotification, song(&ZVAudioViewController::onZVExportSong));
    observe(ZVDeleteSongNotification, song(&ZVAudioViewController::onZVDeleteSong));
    observe(ZVOpenSongNotification, song(&ZVAudioViewController::onZVOpenSong));
    observe(ZVImportSongNotification, song(&ZVAudioViewController::onZVImportSong));
}

// Compares by identity: only the very same client object matches. A value that holds no
// ZVDeviceClient gives false, as does a page without a client.
bool ZVAudioViewController::isOwnClient(const QVariant &value) const
{
    auto *other = qobject_cast<ZVDeviceClient *>(value.value<QObject *>());
    auto *self = const_cast<ZVAudioViewController *>(this)->client();
    return other && self && other == self;
}

// Compares by device rather than by object, so another client object for the same device is
// accepted. This suits the album-list requests, which carry the client of whoever posted them.
bool ZVAudioViewController::isOwnSerialNumber(const QVariant &value) const
{
    auto *other = qobject_cast<ZVDeviceClient *>(value.value<QObject *>());
    auto *self = const_cast<ZVAudioViewController *>(this)->client();
    const auto serial = [](ZVDeviceClient *c) { return c->device() ? c->device()->serialNumber() : QString(); };
    return other && self && serial(other) == serial(self);
}

// Reached both at application end and from the destructor, so it has to bear being run twice.
void ZVAudioViewController::cleanUp()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_observersRegistered = false;
    m_pendingFetch.stop();
    ZVRightViewController::cleanUp();
}

void ZVAudioViewController::applicationWillTerminate()
{
    cleanUp();
}

// ---- Library fetch ----

void ZVAudioViewController::reloadCurrentViewData()
{
    reloadDataFromDevice();
}

void ZVAudioViewController::reloadDataFromDevice()
{
    ZVDeviceClient *device = client();
    if (!device)
        return;
    const double now = secondsNow();
    const double since = now - m_lastreloadTime;
    // A clock set back since the last fetch does not hold fetches back.
    if (m_lastreloadTime != 0 && since >= 0 && since < ReloadGuardSeconds) {
        // Held back, not dropped: one fetch runs when the guard's time is up.
        if (!m_pendingFetch.isActive())
            m_pendingFetch.start(int(std::ceil((ReloadGuardSeconds - since) * 1000.0)) + 1);
        return;
    }
    // This fetch does the work of any held-back one, so the timer is stopped to avoid a second
    // fetch straight after it.
    m_pendingFetch.stop();
    // Stamped when the request starts, not when it ends, so the guard also covers a fetch that is
    // still under way or that fails.
    m_lastreloadTime = now;
    ++m_libraryFetchCount;
    updateSpinStatus(true);
    device->fetchAudioLibraryWithCallback(
        {this, [this](const ZVFileListMap &library, const platform::Error &error) {
             updateSpinStatus(false);
             // On failure the old arrays and views stay as they were; only the spinner is taken
             // down.
             if (error) {
                 ZVLogger::error(QStringLiteral("reloadDataFromDevice error:%1").arg(error.description()));
                 return;
             }
             applyLibrary(library);
         }});
}

// Spreads one fetched library over all tabs. The order matters: songs go in first because the
// artist grouping reads m_allSongArray, and the visible tab is refreshed only once all arrays are
// new. The scroll position is saved before the first change and restored after the last.
void ZVAudioViewController::applyLibrary(const ZVFileListMap &library)
{
    saveScrollViewOffset();
    // A collapse request is used up by the next library. It takes effect only if the album it
    // names is still the expanded one, and it is cleared in either case, so it cannot close an
    // album that is opened later.
    if (useAudioPlayer() && m_shouldCollapseAlbumsViewExtension) {
        if (m_expandedAlbumViewModel &&
            m_shouldCollapseAlbumsViewExtensionAlbumId == m_expandedAlbumViewModel->albumId()) {
            // Done before resetAllAlbumWithFiles, which would otherwise tie the expanded state to
            // the new model of the same album.
            m_allAlbumsView->collapseExtension();
            m_expandedAlbumViewModel.reset();
        }
        m_shouldCollapseAlbumsViewExtension = false;
        m_shouldCollapseAlbumsViewExtensionAlbumId = NoCollapseAlbumId;
    }
    const ZVFileList songs = library.value(QStringLiteral("songs"));
    const ZVFileList albums = library.value(QStringLiteral("albums"));
    m_libraryAlbums = albums;
    resetAllAudioFilesWithFiles(songs);
    resetAllAlbumWithFiles(albums);
    resetAudioFolder();
    if (useAudioPlayer()) {
        resetAudioTabArtistsWithAlbumArray(albums);
        resetAudioTabGenresWithSongs(songs);
    }
    refreshSelectedSegmentView(false);
    updateStatusLabel();
    restoreScrollViewOffset();
}

// Redraws only the visible tab; the others catch up when they are selected. The artist tab has no
// case because resetAudioTabArtistsWithAlbumArray hands its view the data directly.
void ZVAudioViewController::refreshSelectedSegmentView(bool restoreFolderSelection)
{
    switch (m_segButton->selectedSegment()) {
    case TabSong:
        reloadTableViewKeepResortKeepSelection(true, true);
        break;
    case TabAlbum:
        reloadAllAlbumsView();
        break;
    case TabGenre:
        if (m_allGenresView)
            m_allGenresView->reloadData(m_allGenresArray);
        break;
    case TabFolder:
        m_allFoldersView->reloadData();
        // Sorting comes after the reload and selection after the sorting, so that the rows have
        // their final places when they are selected again.
        m_allFoldersView->restoreSorting();
        (void)restoreFolderSelection;
        restoreAllFolderViewSelection();
        break;
    default:
        break;
    }
}

void ZVAudioViewController::resetAllAudioFilesWithFiles(const ZVFileList &files)
{
    ZVDeviceClient *device = client();
    // Models are built in a local list without the lock; m_datalock is held only for the swap, so
    // other users of the array wait briefly.
    QList<ZVAudioViewModelPtr> songs;
    songs.reserve(files.size());
    for (const ZVFilePtr &file : files)
        if (file)
            songs.append(ZVAudioViewModel::initWithAudioFileWithClient(file, device));
    {
        QMutexLocker locker(&m_datalock);
        m_allSongArray = songs;
    }
    // A new library arrives in the device's order, so the user's last column sort is applied
    // again. With no sorted column, or when no sorted list comes back for its identifier, the
    // device's order stays.
    if (ZVTableColumn *column = m_allSongsView->lastSortingColumn())
        if (auto sorted =
                sortingArrayWithIdentifier(m_allSongArray, column->identifier(), m_allSongsView->sortDescending()))
            m_allSongArray = *sorted;
    reloadTableViewKeepResortKeepSelection(true, true);
    updateStatusLabel();
}

void ZVAudioViewController::resetAllAlbumWithFiles(const ZVFileList &albums)
{
    ZVDeviceClient *device = client();
    QList<ZVAudioAlbumViewModelPtr> models;
    models.reserve(albums.size());
    for (const ZVFilePtr &album : albums)
        if (album)
            models.append(ZVAudioAlbumViewModel::initWithAlbumFileWithClient(album, device));
    bool reloadDetail = false;
    {
        QMutexLocker locker(&m_datalock);
        // Must come before the array is replaced: observed thumbnails are recorded by position,
        // and those positions refer to the old m_allAlbumArray.
        cleanThumbnailObservers();
        // The expanded album is found again by id, because each fetch makes new model objects.
        // Only a single match is taken over: with ids 7, 9, 7 and album 7 expanded there are two
        // matches, so the old model is kept and the detail view is not reloaded.
        if (m_expandedAlbumViewModel && m_albumDetailView) {
            ZVAudioAlbumViewModelPtr match;
            int matches = 0;
            for (const ZVAudioAlbumViewModelPtr &model : std::as_const(models))
                if (model->albumId() == m_expandedAlbumViewModel->albumId()) {
                    match = model;
                    ++matches;
                }
            if (matches == 1) {
                m_expandedAlbumViewModel = match;
                reloadDetail = true;
            }
        }
        m_allAlbumArray = models;
    }
    // Runs after the lock is released, so that a view asking this page for data during its reload
    // does not meet a lock held by the same call.
    if (reloadDetail)
        m_albumDetailView->tableViewReloadDataWithModel(m_expandedAlbumViewModel);
    updateStatusLabel();
}

// The result serves as a grouping key as well as a label, so songs without an artist share one
// group, and a song tagged with exactly this localised text joins them.
QString ZVAudioViewController::displayArtist(const QString &artist)
{
    return artist.isEmpty() ? L(QStringLiteral("Unknown Artist")) : artist;
}

// Artists come out in order of their first song in songs. With album A holding s1 by X and s2 by
// Y, and album B holding s3 by X, X gets A with s1 and B with s3, while Y gets A with s2. An
// artist found only in albums is not made; one found only in songs gets an empty album list.
QList<ZVAudioArtistViewModelPtr> ZVAudioViewController::regroupArtists(const QList<ZVAudioViewModelPtr> &songs,
                                                                       const ZVFileList &albums, ZVDeviceClient *client)
{
    // One pass over the albums' songs groups them by display artist and album;
    // an artist then takes the albums in the order given, each with only its songs.
    struct AlbumPart
    {
        qsizetype album;
        ZVFileList songs;
    };
    QHash<QString, QList<AlbumPart>> parts;
    for (qsizetype a = 0; a < albums.size(); ++a) {
        const ZVFilePtr &album = albums.at(a);
        if (!album)
            continue;
        for (const ZVFilePtr &entry : album->children()) {
            const auto song = std::dynamic_pointer_cast<ZVAudioFile>(entry);
            // An entry that is not an audio file is still kept, under the unknown artist.
            const QString name = displayArtist(song ? song->artist() : QString());
            QList<AlbumPart> &list = parts[name];
            // Looking at the last part is enough, because albums are visited in rising index
            // order. Songs by X, Y, X in one album still give X a single part, as Y has its own
            // list.
            if (list.isEmpty() || list.last().album != a)
                list.append(AlbumPart{a, {}});
            list.last().songs.append(entry);
        }
    }
    QList<ZVAudioArtistViewModelPtr> artists;
    QSet<QString> made;
    // Looked up once instead of per song. It has to be the same text displayArtist gives, or the
    // lookup in parts would find nothing for songs without an artist.
    const QString unknown = L(QStringLiteral("Unknown Artist"));
    for (const ZVAudioViewModelPtr &song : songs) {
        const QString artist = song->artist();
        const QString name = artist.isEmpty() ? unknown : artist;
        if (made.contains(name))
            continue;
        made.insert(name);
        ZVFileList children;
        QList<ZVAudioAlbumViewModelPtr> artistAlbums;
        for (const AlbumPart &part : parts.value(name)) {
            // Each artist gets a new album model, since setNewSongs cuts it down to that artist's
            // songs. Sharing the models of m_allAlbumArray would shorten the albums shown in the
            // album tab.
            auto model = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(albums.at(part.album), client);
            ZVAudioAlbumViewModel::SongList songModels;
            songModels.reserve(part.songs.size());
            for (const ZVFilePtr &entry : part.songs) {
                children.append(entry);
                songModels.append(ZVAudioViewModel::initWithAudioFileWithClient(entry, client));
            }
            model->setNewSongs(songModels);
            artistAlbums.append(model);
        }
        // This artist object is put together here from the grouped songs; its children run across
        // all the artist's albums, in album order.
        auto zvArtist = std::make_shared<ZVArtist>(name);
        zvArtist->setChildren(children);
        auto model = ZVAudioArtistViewModel::initWithZVFileWithClient(zvArtist, client);
        model->setArtistName(name);
        model->setAlbums(artistAlbums);
        artists.append(model);
    }
    return artists;
}

void ZVAudioViewController::resetAudioTabArtistsWithAlbumArray(const ZVFileList &albums)
{
    QList<ZVAudioViewModelPtr> songs;
    {
        QMutexLocker locker(&m_datalock);
        // Copying a QList only shares its data, so the lock is held briefly and the grouping works
        // on a steady snapshot.
        songs = m_allSongArray;
    }
    const QList<ZVAudioArtistViewModelPtr> artists = regroupArtists(songs, albums, client());
    {
        QMutexLocker locker(&m_datalock);
        m_allArtistArray = artists;
    }
    if (m_allArtistsView) {
        // Only the view's copy is sorted; m_allArtistArray keeps the order of first appearance.
        QList<ZVAudioArtistViewModelPtr> sorted = artists;
        const QCollator collator = caseInsensitiveCollator();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const ZVAudioArtistViewModelPtr &a, const ZVAudioArtistViewModelPtr &b) {
                             return collator.compare(a->artistName(), b->artistName()) < 0;
                         });
        m_allArtistsView->reloadDataWithArtists(sorted);
    }
    updateStatusLabel();
}

// Collects each genre's songs and, within a genre, one album model per album id holding just that
// genre's songs. An album with both rock and jazz songs thus appears under both genres, each time
// with a part of its songs. Albums and genres are sorted by name at the end.
QList<ZVGenreViewModelPtr> ZVAudioViewController::regroupGenres(const ZVFileList &songs, ZVDeviceClient *client)
{
    struct Group
    {
        ZVFileList songs;
        QList<ZVAudioAlbumViewModelPtr> albums;
        QHash<qint64, ZVAudioAlbumViewModelPtr> byId;
    };
    QHash<QString, Group> groups;
    // A QHash has no dependable order, so first appearance is recorded here; it decides between
    // genres whose names compare equal.
    QStringList order;
    for (const ZVFilePtr &file : songs) {
        const auto song = std::dynamic_pointer_cast<ZVAudioFile>(file);
        // An absent genre is not collected; an empty one is.
        if (!song || song->genre().isNull())
            continue;
        const QString genre = song->genre();
        auto it = groups.find(genre);
        if (it == groups.end()) {
            it = groups.insert(genre, Group{});
            order.append(genre);
        }
        it->songs.append(file);
        const auto album = song->album();
        // The reference points at the slot in the hash, so assigning to model below also files it
        // for later songs. A song without an album object is looked up by its own album id: it
        // joins a model already made for that id, and otherwise counts only among the genre's
        // songs.
        ZVAudioAlbumViewModelPtr &model = it->byId[album ? album->albumId() : song->albumId()];
        if (!model) {
            if (!album)
                continue;
            model = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(album, client);
            // The list starts empty so that it ends up with only the songs added below, not the
            // album's full contents.
            model->setNewSongs({});
            it->albums.append(model);
        }
        model->addSong(ZVAudioViewModel::initWithAudioFileWithClient(file, client));
    }
    const QCollator collator = caseInsensitiveCollator();
    QList<ZVGenreViewModelPtr> genres;
    for (const QString &name : std::as_const(order)) {
        Group &group = groups[name];
        auto genre = ZVGenreViewModel::initWithName(name);
        genre->setSongs(group.songs);
        std::stable_sort(group.albums.begin(), group.albums.end(),
                         [&](const ZVAudioAlbumViewModelPtr &a, const ZVAudioAlbumViewModelPtr &b) {
                             return collator.compare(a->name(), b->name()) < 0;
                         });
        genre->setAlbums(group.albums);
        genres.append(genre);
    }
    std::stable_sort(genres.begin(), genres.end(), [&](const ZVGenreViewModelPtr &a, const ZVGenreViewModelPtr &b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    return genres;
}

// Only the stored array is renewed here; the genre view gets it from refreshSelectedSegmentView
// when its tab is showing.
void ZVAudioViewController::resetAudioTabGenresWithSongs(const ZVFileList &songs)
{
    m_allGenresArray = regroupGenres(songs, client());
}

// ---- Change notices ----

void ZVAudioViewController::deviceLibraryCallback(const QVariantMap &changes)
{
    ZVDeviceClient *device = client();
    QHash<QString, ZVAudioViewModelPtr> index;
    // Songs are indexed by lower-case path, so "/Music/a.mp3" and "/music/A.MP3" count as one
    // file.
    for (const ZVAudioViewModelPtr &song : std::as_const(m_allSongArray))
        index.insert(song->path().toLower(), song);

    for (const ZVFilePtr &file : filesOf(changes.value(QStringLiteral("added")))) {
        if (!file || index.contains(file->path().toLower()))
            continue;
        auto song = ZVAudioViewModel::initWithAudioFileWithClient(file, device);
        m_allSongArray.append(song);
        // Indexing the new song at once also keeps out a file listed twice in the same notice.
        index.insert(file->path().toLower(), song);
    }

    AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    ZVAudioPlayerListPtr playingList;
    ZVAudioPlayerSongPtr playing;
    auto *window = dynamic_cast<QObject *>(mainWindowController());
    // The player is shared between windows. Its list and current song are picked up only if it is
    // playing for this window; otherwise both stay null and the player is left alone below.
    if (host && window && host->playingWindowController() == window) {
        playingList = host->playingList();
        playing = host->playingAudioItem();
    }
    QList<ZVAudioAlbumViewModelPtr> emptied;
    bool closePlayer = false;
    for (const ZVFilePtr &file : filesOf(changes.value(QStringLiteral("deleted")))) {
        if (!file)
            continue;
        const QString key = file->path().toLower();
        const ZVAudioViewModelPtr song = index.value(key);
        // A path this page does not list is skipped altogether, so neither albums nor the player
        // are touched for it.
        if (!song)
            continue;
        m_allSongArray.removeOne(song);
        index.remove(key);
        // The loop does not stop at the first hit, since more than one album may contain the path.
        // Emptied albums are only noted here, because removing them now would change the array
        // being walked.
        for (const ZVAudioAlbumViewModelPtr &album : std::as_const(m_allAlbumArray)) {
            if (!album->containSongWithPath(file->path()))
                continue;
            album->deleteSongByPath(file->path());
            if (album->numberOfSongs() == 0 && !emptied.contains(album))
                emptied.append(album);
        }
        if (playingList && playingList->containItemWithPath(file->path()) >= 0)
            playingList->removeItemWithPath(file->path());
        if (playing && !closePlayer && playing->path() == file->path())
            closePlayer = true;
    }
    // Left until all deletions are done, so the player is closed at most once, after its list has
    // been trimmed.
    if (closePlayer)
        if (ZVPageHost *host = mainWindowController())
            host->closeAudioPlayerAction(nullptr);
    if (!emptied.isEmpty()) {
        for (const ZVAudioAlbumViewModelPtr &album : std::as_const(emptied)) {
            // The grid's extension must be closed before its album leaves the array, or the page
            // would go on holding an expanded album that is no longer listed.
            if (album == m_expandedAlbumViewModel) {
                m_allAlbumsView->collapseExtension();
                m_expandedAlbumViewModel.reset();
            }
            // Positions are still those from before the removal, which is why loading is cancelled
            // here and the albums are taken out only after the loop.
            const qsizetype position = m_allAlbumArray.indexOf(album);
            if (position >= 0 && m_observedVisibleView.contains(IBSectionIndexSet(0, position))) {
                album->cancelLoadThumbnail();
                m_observedVisibleView.remove(IBSectionIndexSet(0, position));
                album->observerThumbnailLoading = false;
            }
        }
        m_allAlbumArray.removeIf([&](const ZVAudioAlbumViewModelPtr &album) { return emptied.contains(album); });
        reloadAllAlbumsView();
    }
    resetAudioFolder();
    reloadTableViewKeepResortKeepSelection(true, true);
    if (m_expandedAlbumViewModel && m_albumDetailView)
        m_albumDetailView->tableViewReloadDataWithModel(m_expandedAlbumViewModel);
    updateStatusLabel();
    reloadDataFromDevice();
}

// ---- Tabs ----

void ZVAudioViewController::swichShowMode(QObject *sender)
{
    (void)sender;
    const int segment = m_segButton->selectedSegment();
    // Choosing the current tab again only renews the status text and neither fetches nor moves the
    // scroll position.
    if (segment == m_selectedAudioTab) {
        updateStatusLabel();
        return;
    }
    // Has to run while m_selectedAudioTab still names the tab being left; the matching restore
    // runs after the new tab is in place.
    saveScrollViewOffset();
    m_selectedAudioTab = segment;
    if (segment == TabFolder)
        resetAudioFolder();
    // The genre view is made on first use, so until then other code finds a null pointer.
    if (segment == TabGenre && !m_allGenresView)
        makeGenresView();
    if (QWidget *shown = viewForTab(segment))
        addContentViewShowPathView(shown, false);
    if (segment == TabFolder) {
        m_allFoldersView->reloadData();
        m_allFoldersView->restoreSorting();
    }
    // The first switch of a page fetches the library; later ones show what it has.
    if (g_firstLoadDone) {
        refreshSelectedSegmentView(true);
    } else {
        reloadCurrentViewData();
        // Set when the fetch is asked for, not when it arrives. A tab switch in between shows the
        // arrays as they are, and applyLibrary refreshes the tab then selected.
        g_firstLoadDone = true;
    }
    updateStatusLabel();
    layoutSubView();
    restoreScrollViewOffset();
    validationButtons();
}

// The first album with this name wins when several share it. No match gives nullopt rather than an
// index, so callers must test the result before using it.
std::optional<qsizetype> ZVAudioViewController::expandedAlbumPosition(const QList<ZVAudioAlbumViewModelPtr> &albums,
                                                                      const QString &name)
{
    for (qsizetype i = 0; i < albums.size(); ++i)
        if (albums.at(i) && albums.at(i)->name() == name)
            return i;
    return std::nullopt;
}

// ---- Selection and status ----

ZVViewModelList ZVAudioViewController::selectedViewModelItems() const
{
    switch (m_selectedAudioTab) {
    case TabSong:
        return allSongsViewSelectedItems();
    case TabFolder:
        return allFoldersViewSelectedItem();
    case TabAlbum:
        // Songs picked inside the expanded album take precedence over the albums selected in the
        // grid, so an action then applies to those songs and not to the whole album.
        if (useAudioPlayer() && m_expandedAlbumViewModel && !m_expandedAlbumViewModel->selectedSongs().isEmpty()) {
            ZVViewModelList songs;
            for (const ZVAudioViewModelPtr &song : m_expandedAlbumViewModel->selectedSongs())
                songs.append(song);
            return songs;
        }
        return allAlbumsViewSelectedItems();
    case TabGenre: {
        ZVViewModelList songs;
        if (m_allGenresView)
            for (const ZVAudioViewModelPtr &song : m_allGenresView->selectedSongs())
                songs.append(song);
        return songs;
    }
    case TabArtist:
        return allArtistsViewSelectedItem();
    default:
        return {};
    }
}

ZVViewModelList ZVAudioViewController::deletingViewModelItems() const
{
    const ZVViewModelList items = selectedViewModelItems();
    return items.isEmpty() ? ZVViewModelList() : ZVViewModelList(items);
}

ZVViewModelList ZVAudioViewController::allSongsViewSelectedItems() const
{
    ZVViewModelList items;
    if (!m_allSongsView || !m_allSongsView->selectionModel())
        return items;
    QList<int> rows;
    for (const QModelIndex &index : m_allSongsView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model need not list rows from top to bottom, so they are sorted to return
    // songs in the order shown.
    std::sort(rows.begin(), rows.end());
    QMutexLocker locker(&m_datalock);
    // A table row is an index into m_allSongArray. The range test covers a selection that outlives
    // a shrunken list: rows 4 and 1 against three songs give only the song at 1.
    for (int row : std::as_const(rows))
        if (row >= 0 && row < m_allSongArray.size())
            items.append(m_allSongArray.at(row));
    return items;
}

ZVViewModelList ZVAudioViewController::allFoldersViewSelectedItem() const
{
    ZVViewModelList items;
    if (!m_allFoldersView || !m_allFoldersView->selectionModel())
        return items;
    QList<int> rows;
    // In a tree, an index's own row counts only within its parent, so it is turned into the row of
    // the whole outline that itemAtRow expects.
    for (const QModelIndex &index : m_allFoldersView->selectionModel()->selectedRows())
        rows.append(m_allFoldersView->rowOfIndex(index));
    std::sort(rows.begin(), rows.end());
    QMutexLocker locker(&m_datalock);
    // Rows whose item has no model are left out, so the result can be shorter than the selection.
    for (int row : std::as_const(rows))
        if (ZVViewModelPtr model = modelOfItem(m_allFoldersView->itemAtRow(row)))
            items.append(model);
    return items;
}

// Differs from viewForTab in the genre tab, which gives null here even when its view exists.
QWidget *ZVAudioViewController::firstResponder() const
{
    switch (m_selectedAudioTab) {
    case TabSong:
        return m_allSongsView;
    case TabFolder:
        return m_allFoldersView;
    case TabAlbum:
        return m_allAlbumsView;
    case TabArtist:
        return m_allArtistsView;
    default:
        return nullptr;
    }
}

// Builds the text from the selected tab's total and the selection. With 2 of 10 songs selected it
// reads, in English, "Selected 2 items (Total 10 items)"; with none selected, "10 items".
void ZVAudioViewController::updateStatusLabel()
{
    quint64 total = 0;
    switch (m_selectedAudioTab) {
    case TabSong:
        total = quint64(m_allSongArray.size());
        break;
    case TabFolder:
        total = quint64(m_allFoldersView->numberOfRows());
        break;
    case TabAlbum:
        // While songs are selected inside the expanded album, the total is that album's song
        // count, so that both numbers in the label count songs.
        total = m_expandedAlbumViewModel && !m_expandedAlbumViewModel->selectedSongs().isEmpty()
                    ? quint64(m_expandedAlbumViewModel->numberOfSongs())
                    : quint64(m_allAlbumArray.size());
        break;
    case TabGenre:
        total = m_allGenresView ? quint64(std::max<qint64>(0, m_allGenresView->itemCount())) : 0;
        // A negative count is raised to 0 first, as converting it to quint64 would give a huge
        // number.
        break;
    case TabArtist:
        total = m_allArtistsView ? quint64(std::max<qint64>(0, m_allArtistsView->allItemCount())) : 0;
        break;
    default:
        break;
    }
    const quint64 selected = quint64(selectedViewModelItems().size());
    const auto unit = [](quint64 n) {
        return platform::Localization::stringForCount(qint64(n), QStringLiteral("item"), QStringLiteral("items"));
    };
    QString text;
    if (selected > 0)
        text = QStringLiteral("%1 %2 %3 (%4 %5 %6)")
                   .arg(L(QStringLiteral("Selected")))
                   .arg(selected)
                   .arg(unit(selected), L(QStringLiteral("Total")))
                   .arg(total)
                   .arg(unit(total));
    else
        text = QStringLiteral("%1 %2").arg(total).arg(unit(total));
    ZVRightViewController::updateStatusLabel(text);
}

// Songs are compared by path, because each fetch makes new models and object identity would be
// lost. The same song playing for another window does not count.
bool ZVAudioViewController::isPlayingAudioItem(const ZVViewModelPtr &model) const
{
    AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    auto *window = dynamic_cast<QObject *>(mainWindowController());
    if (!host || !model || !window || host->playingWindowController() != window)
        return false;
    const ZVAudioPlayerSongPtr playing = host->playingAudioItem();
    return playing && playing->path() == model->path();
}

// Also false when the page has no host, so false does not by itself mean that something is
// playing.
bool ZVAudioViewController::isAudioPlayerPaused() const
{
    ZVPageHost *host = mainWindowController();
    return host && host->isAudioPlayerPaused();
}

void ZVAudioViewController::layoutSubView()
{
    ZVRightViewController::layoutSubView();
    // Layout may be asked for before the segment button exists; only the base class's part is done
    // then.
    if (!m_segButton || !navbarView())
        return;
    m_segButton->sizeToFit();
    const int width = m_segButton->width();
    // Centres the button, rounding half pixels up: a bar 800 wide and a button 301 wide give
    // 249.5, so x is 250. The width is read after sizeToFit because it depends on the localised
    // labels.
    const int x = int(std::ceil((navbarView()->width() - width) / 2.0));
    // Takes the delete button's height in the bar so that the two line up, with 11 as the fallback
    // when there is no such button.
    const int y = deleteButton() ? deleteButton()->y() : 11;
    m_segButton->setGeometry(x, y, width, 25);
    view()->update();
}
