// Playback started from the music page: the play entry with its burst
// guard, the play list, the play requests of the sub-views, the playing
// marks, the play list after a re-sort, the unplayable alert, the scroll
// positions per tab, and the page's events of its lists (drops, drags out,
// tooltips).

#include "media/ZVAudioViewController.h"

#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableView.h"
#include "media/AudioPlayerHost.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QToolTip>

using platform::L;

namespace {

// The play guard, shared by the music pages of every window; main thread.
struct PlayGuard
{
    // Zero means that no play was accepted yet, so the first play passes whatever the clock says.
    qint64 lastAccepted = 0;
    // Counts the plays asked for in a row, each less than PlayBurstWindowMs after the last
    // accepted one; a longer pause sets it back to 0.
    quint64 burst = 0;
};
PlayGuard &playGuard()
{
    static PlayGuard guard;
    return guard;
}

} // namespace

// Puts both counters back to zero, so the next play is accepted as if it were the first. The guard
// is shared, so this acts on the music pages of every window.
void ZVAudioViewController::resetPlayGuard()
{
    playGuard() = PlayGuard{};
}

// Says whether a play may start, and records it if so. With a limit of 2, four quick calls give
// burst 0, 1, 2 and 3: the first three are accepted and the fourth is turned down. The call
// changes the counters, so ask once for each play.
bool ZVAudioViewController::playGuardAccepts()
{
    PlayGuard &guard = playGuard();
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    if (guard.lastAccepted != 0 && now - guard.lastAccepted < PlayBurstWindowMs) {
        // A refused play returns before lastAccepted is written. The window therefore runs from
        // the last accepted play, and clicking on during a refusal does not extend it.
        if (++guard.burst > PlayBurstLimit)
            return false;
    } else {
        guard.burst = 0;
    }
    guard.lastAccepted = now;
    return true;
}

// Finds the first album with exactly this name by walking the whole array, or returns null.
// playerSongFor calls it for each song of a play list, so its cost grows with songs times albums.
ZVAudioAlbumViewModelPtr ZVAudioViewController::albumNamed(const QString &name) const
{
    for (const ZVAudioAlbumViewModelPtr &album : m_allAlbumArray)
        if (album->name() == name)
            return album;
    return nullptr;
}

// Turns a song of the page into the entry the player works with and links it to its album's view
// model when the page has one of that name. Returns null if the song yields no entry. With
// withArtwork the album's thumbnail is asked for too, and set on the entry when its callback runs.
ZVAudioPlayerSongPtr ZVAudioViewController::playerSongFor(const ZVAudioViewModelPtr &song, bool withArtwork) const
{
    ZVAudioPlayerSongPtr entry = song->getAudioPlayerSongModel(const_cast<ZVAudioViewController *>(this)->client());
    if (!entry)
        return nullptr;
    if (const ZVAudioAlbumViewModelPtr album = albumNamed(entry->albumName())) {
        entry->setAlbumViewModel(album);
        if (withArtwork) {
            // The callback holds the entry weakly, so a pending thumbnail does not keep alive an
            // entry whose play list is gone. A null image is ignored and leaves the entry's
            // artwork as it was.
            std::weak_ptr<ZVAudioPlayerSongModel> weak = entry;
            album->loadThumbnailWithCallBack([weak](const QImage &image, bool) {
                if (const auto player = weak.lock(); player && !image.isNull())
                    player->setArtwork(image);
            });
        }
    }
    return entry;
}

// The common end of the play requests: checks the guard, builds the play list in the order of the
// given list and hands it to the player host. The same entry object, first, goes into the list and
// to the host as the song to start with. A standard exception on the way is logged and ends the
// attempt.
void ZVAudioViewController::playItemWithListShuffleRepeatMode(const ZVAudioViewModelPtr &song,
                                                              const ZVViewModelList &list, bool shuffle,
                                                              qint64 repeatMode)
{
    // The null test comes first, so a call without a song does not count in the burst. The guard
    // comes before the playable test, so quick clicks on an unplayable song are held back as well
    // and do not stack up alerts.
    if (!song || !playGuardAccepts())
        return;
    if (!song->isAudioPlayable()) {
        alertCanNotPlayItem(song);
        return;
    }
    reloadTableViewKeepResortKeepSelection(true, true);
    AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    try {
        const ZVAudioPlayerSongPtr first = playerSongFor(song, true);
        if (!first || !host)
            return;
        auto playList = std::make_shared<ZVAudioPlayerListModel>();
        playList->setShuffle(shuffle);
        playList->setRepeatMode(repeatMode);
        // Looks for the very same object, not an equal path. If the clicked song is in the list it
        // keeps its place there; if not, it is put in front. For a clicked S, the list A, S, B
        // stays as it is, while A, B becomes S, A, B.
        const bool listed =
            std::any_of(list.begin(), list.end(), [&](const ZVViewModelPtr &item) { return item.get() == song.get(); });
        if (!listed)
            playList->addItem(first);
        for (const ZVViewModelPtr &item : list) {
            if (listed && item.get() == song.get()) {
                playList->addItem(first);
                continue;
            }
            const auto other = std::dynamic_pointer_cast<ZVAudioViewModel>(item);
            if (!other) {
                ZVLogger::debug(QStringLiteral("not a song: %1").arg(item ? item->className() : QString()));
                continue;
            }
            // A second entry of the clicked song's phone file is not played twice.
            if (other->path() == song->path())
                continue;
            playList->addItem(playerSongFor(other, true));
        }
        host->playAudioItemWithPlaylistWithWindowController(first, playList, mainWindowController());
        // The row is looked up by path because the song may be a view model built for an album
        // request, which is a different object from the one in the table. A song the table does
        // not list gives -1 and nothing scrolls.
        const int row = rowOfSong(song->path());
        if (row >= 0)
            m_allSongsView->scrollTo(m_allSongsView->model()->index(row, 0));
    } catch (const std::exception &error) {
        ZVLogger::error(QStringLiteral("play failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

// Plays with the shuffle and repeat settings the player has now. Without a host it passes no
// shuffle and repeat all, values that then go unused because the play ends at the host test.
void ZVAudioViewController::playItemWithList(const ZVAudioViewModelPtr &song, const ZVViewModelList &list)
{
    AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    playItemWithListShuffleRepeatMode(song, list, host ? host->audioShuffle() : false,
                                      host ? host->audioRepeat() : ZVAudioPlayerListModel::RepeatAll);
}

// Plays by the first selected item alone. An album goes to albumPlayAction; a song is played
// within the whole songs array in its present order, not within the selection.
void ZVAudioViewController::playAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty() || !selection.first())
        return;
    if (std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first())) {
        albumPlayAction(nullptr);
        return;
    }
    if (const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(selection.first()))
        playItemWithList(song, ZVViewModelList(m_allSongArray.begin(), m_allSongArray.end()));
}

// Does not play by itself: it gathers the album's files and posts them in the form
// playMusicFromAlbumListViewNotification reads. There, entry 0 of "object" is the nested list of
// files and entry 1 the start index as text, here the first song.
void ZVAudioViewController::albumPlayAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    const auto album =
        selection.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first());
    if (!album)
        return;
    QVariantList files;
    // An album's song is held either as a plain file or as a song view model. Both are brought
    // down to the file, since songModelsOf reads nothing else from the list.
    for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
        if (const auto *file = std::get_if<ZVFilePtr>(&entry))
            files.append(QVariant::fromValue(*file));
        else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
            files.append(QVariant::fromValue((*song)->zvfile()));
    }
    platform::NotificationCenter::defaultCenter().post(
        PlayMusicFromAlbumListViewNotification, nullptr,
        {{QStringLiteral("client"), QVariant::fromValue<QObject *>(client())},
         {QStringLiteral("object"), QVariantList{files, QStringLiteral("0")}}});
}

namespace {

// Builds new view models for the files of a notification. Entries that hold no file are dropped,
// and a value that is no list gives an empty result, which the callers have to handle.
QList<ZVAudioViewModelPtr> songModelsOf(const QVariant &files, ZVDeviceClient *client)
{
    QList<ZVAudioViewModelPtr> songs;
    for (const QVariant &file : files.toList())
        if (const ZVFilePtr phone = file.value<ZVFilePtr>())
            songs.append(ZVAudioViewModel::initWithAudioFileWithClient(phone, client));
    return songs;
}

} // namespace

// Plays one song of an album request with the rest of the album as its list. The client in
// userInfo is compared first, so a page leaves requests for another device alone. A missing or
// short "object" or an index outside the list ends the call without a sound.
void ZVAudioViewController::playMusicFromAlbumListViewNotification(const QVariantMap &userInfo)
{
    if (userInfo.isEmpty()) {
        ZVLogger::error(QStringLiteral("playMusicFromAlbumListViewNotification wrong userInfo"));
        return;
    }
    if (!isOwnSerialNumber(userInfo.value(QStringLiteral("client"))))
        return;
    const QVariantList object = userInfo.value(QStringLiteral("object")).toList();
    if (object.size() < 2)
        return;
    const QList<ZVAudioViewModelPtr> list = songModelsOf(object.at(0), client());
    // Text that is not a number reads as 0 and so starts with the first song.
    const qsizetype index = object.at(1).toString().toLongLong();
    if (index < 0 || index >= list.size())
        return;
    const ZVAudioViewModelPtr &song = list.at(index);
    // Playability is tested here before the play entry is called, so an unplayable song raises its
    // alert without counting in the play guard.
    if (song->isAudioPlayable())
        playItemWithList(song, ZVViewModelList(list.begin(), list.end()));
    else
        alertCanNotPlayItem(song);
}

void ZVAudioViewController::shuffleButtonActionFromAlbumListViewNotification(const QVariantMap &userInfo)
{
    if (userInfo.isEmpty()) {
        ZVLogger::error(QStringLiteral("shuffleButtonActionFromAlbumListViewNotification wrong userInfo"));
        return;
    }
    if (!isOwnSerialNumber(userInfo.value(QStringLiteral("client"))))
        return;
    ZVLogger::debug(QStringLiteral("shuffle button action .."));
    const QList<ZVAudioViewModelPtr> list = songModelsOf(userInfo.value(QStringLiteral("object")), client());
    if (list.isEmpty())
        return;
    // The draw gives 0 to size - 1, for five songs 0 to 4. An empty list has to be turned away
    // before this, as it has no song to take.
    const ZVAudioViewModelPtr &song = list.at(qsizetype(QRandomGenerator::global()->bounded(quint64(list.size()))));
    // Shuffle and repeat all are passed outright, so the settings the player had before play no
    // part in this request.
    playItemWithListShuffleRepeatMode(song, ZVViewModelList(list.begin(), list.end()), true,
                                      ZVAudioPlayerListModel::RepeatAll);
}

// Refreshes the playing marks and brings the song into view in both lists. The speaker icon is
// worked out when a cell is drawn, so a repaint is enough to move it. The repaint comes before the
// test for an empty path so that an old mark also goes when no song is named.
void ZVAudioViewController::audioPlayActionNotification(const QString &path)
{
    m_allSongsView->viewport()->update();
    m_allFoldersView->viewport()->update();
    if (path.isEmpty())
        return;
    const int row = rowOfSong(path);
    if (row < 0)
        return;
    m_allSongsView->scrollTo(m_allSongsView->model()->index(row, 0));
    const ZVAudioViewModelPtr song = m_allSongArray.at(row);
    const int outlineRow = m_allFoldersView->rowForItem(itemOfModel(song));
    if (outlineRow >= 0)
        m_allFoldersView->scrollTo(m_allFoldersView->indexOfRow(outlineRow));
}

// Gives the player a new list in the order of the songs table after a re-sort. This happens only
// if the present play list has as many items as the table: with 300 songs in the table, a playing
// album of 12 keeps its own order. The count is all that is compared.
void ZVAudioViewController::regeneratePlayingList()
{
    AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    if (!host || m_allSongArray.isEmpty())
        return;
    const ZVAudioPlayerListPtr current = host->playingList();
    if (!current || current->numberOfItems() != quint64(m_allSongArray.size()))
        return;
    auto list = std::make_shared<ZVAudioPlayerListModel>();
    list->setShuffle(host->audioShuffle());
    list->setRepeatMode(host->audioRepeat());
    // Artwork is left out here, which spares a thumbnail request for each song every time a column
    // is clicked.
    for (const ZVAudioViewModelPtr &song : std::as_const(m_allSongArray))
        list->addItem(playerSongFor(song, false));
    host->setPlayingList(list);
}

void ZVAudioViewController::alertCanNotPlayItem(const ZVViewModelPtr &song)
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    // The placeholder %@ is no marker for QString::arg, so it is replaced by hand after the
    // translation. Translations have to keep it, or the alert will not name the song. A null song
    // leaves the name empty.
    alert.buttons = {L(QStringLiteral("OK"))};
    // One sentence that names the song: the alert's heading.
    alert.title =
        L(QStringLiteral("Can not play this file, because this is an unsupport music type: %@"))
            .replace(QStringLiteral("%@"), NSStringZVPath::lastPathComponent(song ? song->path() : QString()));
    platform::Prompter::current().runAlert(alert);
}

// ---- Scroll positions ----

void ZVAudioViewController::saveScrollViewOffset()
{
    const auto text = [](const QPoint &p) { return QStringLiteral("{%1, %2}").arg(p.x()).arg(p.y()); };
    if (m_selectedAudioTab == TabSong)
        m_scrollViewOffsetCache.insert(QStringLiteral("AudioTabAllFiles"), text(m_allSongsView->scrollOffsetPoint()));
    else if (m_selectedAudioTab == TabFolder)
        m_scrollViewOffsetCache.insert(QStringLiteral("AudioTabFolders"), text(m_allFoldersView->scrollOffsetPoint()));
}

void ZVAudioViewController::restoreScrollViewOffset()
{
    // Reads the text saveScrollViewOffset wrote. The parts are trimmed because a space follows the
    // comma; text without exactly two parts gives the origin.
    const auto point = [](const QString &text) {
        QString inner = text;
        inner.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        const QStringList parts = inner.split(QLatin1Char(','));
        return parts.size() == 2 ? QPoint(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt()) : QPoint();
    };
    if (m_selectedAudioTab == TabSong) {
        // An empty value means the tab has no stored position yet, and the list then starts at its
        // top.
        const QString stored = m_scrollViewOffsetCache.value(QStringLiteral("AudioTabAllFiles"));
        stored.isEmpty() ? m_allSongsView->scrollToTop() : m_allSongsView->scrollToOffsetPoint(point(stored));
    } else if (m_selectedAudioTab == TabFolder) {
        const QString stored = m_scrollViewOffsetCache.value(QStringLiteral("AudioTabFolders"));
        stored.isEmpty() ? m_allFoldersView->scrollToTop() : m_allFoldersView->scrollToOffsetPoint(point(stored));
    }
}

// ---- Events of the lists ----

bool ZVAudioViewController::eventFilter(QObject *watched, QEvent *event)
{
    const bool songs = m_allSongsView && watched == m_allSongsView->viewport();
    const bool folders = m_allFoldersView && watched == m_allFoldersView->viewport();
    if (!songs && !folders)
        return ZVRightViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves the two
        // cases.
        auto *drag = static_cast<QDropEvent *>(event);
        bool accept = false;
        if (songs) {
            // Only between rows: near a row's top or bottom edge, or below the last row.
            const int y = int(drag->position().y());
            const int row = m_allSongsView->rowAt(y);
            bool onRow = false;
            if (row >= 0) {
                const int top = m_allSongsView->rowViewportPosition(row);
                const int height = m_allSongsView->rowHeight(row);
                // The edge zone is height / 5.5, kept between 2 and 12 pixels. For a row 44 high
                // it is 8: offsets 8 to 35 count as on the row, while 0 to 7 and 36 to 43 count as
                // between rows.
                const int margin = std::clamp(int(height / 5.5), 2, 12);
                onRow = y - top >= margin && top + height - y > margin;
            }
            accept = tableViewValidateDrop(drag->mimeData(), onRow);
        } else {
            accept = outlineViewValidateDrop(drag->mimeData());
        }
        if (accept) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        bool done = false;
        if (songs) {
            done = tableViewAcceptDrop(drop->mimeData());
        } else {
            // The outline takes drops on a folder's row, so the row under the pointer is looked
            // up; below the last row the model passed on is null.
            const int row = m_allFoldersView->rowAtPoint(drop->position());
            done = outlineViewAcceptDropOnItem(drop->mimeData(),
                                               row >= 0 ? modelOfItem(m_allFoldersView->itemAtRow(row)) : nullptr);
        }
        if (done) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    case QEvent::ToolTip: {
        if (!songs)
            break;
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = m_allSongsView->rowAt(help->pos().y());
        const int logical = m_allSongsView->columnAt(help->pos().x());
        ZVTableColumn *column = m_allSongsView->columnLayout()->columnAtLogicalIndex(logical);
        const QString tip = column ? tableViewToolTipForRowColumn(row, column->identifier()) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_allSongsView->viewport());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // The double action: the row under the click, or nothing below the last row.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint at = mouse->position().toPoint();
        if (songs)
            tableViewDidDoubleClickRow(m_allSongsView->rowAt(at.y()));
        else
            outlineViewDoubleClickedRow(m_allFoldersView->rowAtPoint(at));
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Remembers a left press on a song as a possible start of a drag. Any other press, or one
        // below the last row, stores -1, which keeps mouse moves from starting one. The event is
        // not consumed, so the table still does its own selecting.
        m_dragRow = songs && mouse->button() == Qt::LeftButton ? m_allSongsView->rowAt(int(mouse->position().y())) : -1;
        m_dragStart = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!songs || m_dragRow < 0 || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            break;
        // The pressed row goes first because tableViewWriteRows tests the first row to decide
        // whether to drag at all. It is skipped among the selected rows so that it does not come
        // twice.
        QList<int> rows{m_dragRow};
        for (const QModelIndex &index : m_allSongsView->selectionModel()->selectedRows())
            if (index.row() != m_dragRow)
                rows.append(index.row());
        // Cleared before the drag starts: QDrag::exec runs an event loop of its own, and a mouse
        // move handled in it must not start a second drag.
        m_dragRow = -1;
        tableViewWriteRows(rows);
        return true;
    }
    default:
        break;
    }
    return ZVRightViewController::eventFilter(watched, event);
}
