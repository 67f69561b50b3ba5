// The songs tab: the table's columns, cells and sorting, reloading with the
// selection kept by path, keys, menus, drops in and drags out, tooltips.

#include "media/ZVAudioViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "Views/IBCollectionView/IBPromisedFilesMimeData.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableView.h"
#include "content/ZVQuickLookKeys.h"
#include "media/AudioPlayerHost.h"
#include "media/ZVAudioTextFieldCell.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QApplication>
#include <QCollator>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>
#include <algorithm>

using platform::L;

namespace {

// Describes one column. The identifier also picks the song's value for the cell and the order used
// in sortingArrayWithIdentifier, so a new column needs an entry there or a click on its header
// leaves the order as it is. The title is a key for the translation.
struct ColumnSpec
{
    const char *identifier;
    const char *title;
    Qt::Alignment alignment;
    bool shown;
    double width, minimum, maximum;
};

// The songs table's columns, in the order they are added.
const ColumnSpec kSongColumns[] = {
    {"name", "SongName", Qt::AlignLeft, true, 220, 200, 1000},
    {"time", "SongTime", Qt::AlignRight, true, 100, 80, 120},
    {"artist", "SongArtist", Qt::AlignLeft, true, 165, 100, 1000},
    {"album", "SongAlbum", Qt::AlignLeft, true, 120, 180, 1000},
    {"displayfilesize", "TableHeaderFilesize", Qt::AlignRight, false, 80, 120, 120},
    {"genre", "SongGenre", Qt::AlignLeft, false, 140, 80, 300},
    {"year", "SongYear", Qt::AlignLeft, false, 120, 100, 120},
    {"kind", "SongKind", Qt::AlignLeft, false, 90, 70, 100},
    {"track", "SongTrack", Qt::AlignRight, false, 90, 80, 200},
    {"displaypath", "SongPath", Qt::AlignLeft, false, 180, 120, 1000},
};

// What the comparisons read of a song, read once per sort.
struct SortEntry
{
    // The song itself takes no part in the comparisons; it is carried along to build the sorted
    // list at the end.
    ZVAudioViewModelPtr song;
    QString title, artist, album, path, name, genre, kind;
    double duration = 0;
    quint64 year = 0, size = 0, track = 0;
    bool isDir = false;
};

// Orders larger numbers first: 2019 against 1998 gives -1. The values are compared and not
// subtracted, as an unsigned difference would wrap around when b is larger.
int compareNumbersLargerFirst(quint64 a, quint64 b)
{
    return a == b ? 0 : (a > b ? -1 : 1);
}

// What a song's cell shows: its value for the column, where a song without
// an artist or an album tag is named as the Artists and Albums tabs name it.
QVariant songCellValue(const ZVAudioViewModelPtr &song, const QString &identifier)
{
    const QVariant value = song->objectForKeyedSubscript(identifier);
    if (identifier == QLatin1String("artist"))
        return ZVAudioViewController::displayArtist(value.toString());
    if (identifier == QLatin1String("album") && value.toString().isEmpty())
        return platform::L(QStringLiteral("Unknown Album"));
    return value;
}

} // namespace

// Creates the table with its columns and connects it to the page, which is its data source, its
// delegate and the event filter of its viewport. Other methods use m_allSongsView without a null
// test, so this has to run before them.
void ZVAudioViewController::buildSongsTable()
{
    m_allSongsView = new ZVTableView(view());
    m_allSongsView->resize(513, 351);
    m_allSongsView->setIdentifier(QStringLiteral("allsongstable"));
    for (const ColumnSpec &spec : kSongColumns) {
        const QString identifier = QString::fromLatin1(spec.identifier);
        ZVTableColumn *column = m_allSongsView->addColumnWithTitleWithAlignmentDefaultHide(
            identifier, L(QString::fromLatin1(spec.title)), spec.alignment, !spec.shown);
        if (identifier == QStringLiteral("name")) {
            column->setMinWidth(spec.minimum);
            column->setMaxWidth(spec.maximum);
            column->setWidth(spec.width);
            // The name column cannot be hidden and gets a cell class of its own, because this is
            // where the speaker icon of the playing song is drawn.
            column->setCanHide(false);
            auto *cell = new ZVAudioTextFieldCell;
            cell->setAlignment(spec.alignment);
            column->setDataCell(cell);
        } else {
            column->setWidth(spec.width);
            column->setMinWidth(spec.minimum);
            column->setMaxWidth(spec.maximum);
        }
        if (!spec.shown)
            column->setHidden(true);
    }
    m_allSongsView->setupTableHeaderMenu();
    m_allSongsView->setDataSource(this);
    m_allSongsView->setDelegate(this);
    m_allSongsView->setFocusPolicy(Qt::StrongFocus);
    // Buttons are checked again on each change of the selection. The connection is to the present
    // selection model; Qt gives a view another one when its model is replaced, and this would then
    // have to be connected again.
    connect(m_allSongsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { validationButtons(); });
    // Drops and drags reach the viewport and not the table around it, so both the accept flag and
    // the filter are set there.
    m_allSongsView->viewport()->setAcceptDrops(true);
    m_allSongsView->viewport()->installEventFilter(this);
    m_allSongsView->hide();
}

// A table row is the index into m_allSongArray. Whoever changes that array has to reload the
// table, or rows and songs no longer match.
int ZVAudioViewController::numberOfRowsInTableView(ZVTableView *tableView)
{
    (void)tableView;
    return int(m_allSongArray.size());
}

QVariant ZVAudioViewController::tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column,
                                                                      int row)
{
    (void)tableView;
    if (row < 0 || row >= m_allSongArray.size() || !column)
        return {};
    return songCellValue(m_allSongArray.at(row), column->identifier());
}

// Sets the colours and font of a cell just before it is drawn and, in the name column, the speaker
// icon of the playing song.
void ZVAudioViewController::tableViewWillDisplayCellForTableColumnRow(ZVTableView *tableView, ZVTextFieldCell *cell,
                                                                      ZVTableColumn *column, int row)
{
    (void)tableView;
    cell->setTextColor(NSColorTandemoTheme::TDCellTextColor());
    cell->setFont(NSFontTypography::zorviaCellFont());
    auto *songCell = qobject_cast<ZVAudioTextFieldCell *>(cell);
    if (!songCell || column->identifier() != QStringLiteral("name"))
        return;
    songCell->setAlphaValue(1.0);
    QImage speaker;
    if (row >= 0 && row < m_allSongArray.size() && isPlayingAudioItem(m_allSongArray.at(row)))
        speaker = NSImageFinderImage::imageNamed(isAudioPlayerPaused() ? QStringLiteral("volumeNoneTemplate")
                                                                       : QStringLiteral("volumeHighTemplate"));
    // Set for every row of the name column, also with an empty image, so that a cell used before
    // for the playing song does not carry the mark to another row.
    songCell->setSpeakerIcon(speaker);
}

// Finds a song by its phone path, which stays the same when view models are built anew. Returns
// the first match, or -1 if the table does not list it; callers test for that before they make an
// index.
int ZVAudioViewController::rowOfSong(const QString &path) const
{
    for (qsizetype i = 0; i < m_allSongArray.size(); ++i)
        if (m_allSongArray.at(i)->path() == path)
            return int(i);
    return -1;
}

// Replaces the selection with the rows whose song has one of these paths; an empty set clears it.
// With scroll, the topmost of them is brought into view.
void ZVAudioViewController::selectSongsByPath(const QSet<QString> &paths, bool scroll)
{
    QItemSelection selection;
    int first = -1;
    const int columns = m_allSongsView->model()->columnCount();
    for (qsizetype i = 0; i < m_allSongArray.size(); ++i) {
        if (!paths.contains(m_allSongArray.at(i)->path()))
            continue;
        const QModelIndex left = m_allSongsView->model()->index(int(i), 0);
        // The range spans all columns, because selectedRows(), which the drag reads, reports just
        // the rows that are selected over their whole width. The lower bound of 0 covers a table
        // without columns.
        selection.select(left, m_allSongsView->model()->index(int(i), std::max(0, columns - 1)));
        if (first < 0)
            first = int(i);
    }
    // Everything is selected in one call, so the old selection is not seen half replaced on the
    // way to the new one.
    m_allSongsView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (scroll && first >= 0)
        m_allSongsView->scrollTo(m_allSongsView->model()->index(first, 0));
}

// Reloads the table and, if asked, applies its last sorting and selects the same songs again. The
// order matters: the paths are read while the old rows still stand, and the selection is set last,
// when each song has its final row.
void ZVAudioViewController::reloadTableViewKeepResortKeepSelection(bool keepSort, bool keepSelection)
{
    QSet<QString> paths;
    for (const ZVViewModelPtr &song : allSongsViewSelectedItems())
        if (song && !song->path().isEmpty())
            paths.insert(song->path());
    m_allSongsView->reloadData();
    if (keepSort)
        m_allSongsView->restoreSorting();
    if (keepSelection)
        selectSongsByPath(paths, false);
}

// Returns the songs in the order of a column, or nullopt if the identifier is unknown. The given
// list is not changed; the caller puts the result in place. "Ascending" means largest first for
// time, year, size and track.
std::optional<QList<ZVAudioViewModelPtr>>
ZVAudioViewController::sortingArrayWithIdentifier(const QList<ZVAudioViewModelPtr> &songs, const QString &identifier,
                                                  bool descending)
{
    enum Field { Title, Artist, Album, Path };
    // The numbers are the case labels of the switch in compare below, so the two have to be
    // changed together. Track, 9, is handled by the default case.
    static const QHash<QString, int> known = {
        {QStringLiteral("name"), 0},  {QStringLiteral("artist"), 1},
        {QStringLiteral("album"), 2}, {QStringLiteral("time"), 3},
        {QStringLiteral("year"), 4},  {QStringLiteral("displaypath"), 5},
        {QStringLiteral("kind"), 6},  {QStringLiteral("displayfilesize"), 7},
        {QStringLiteral("genre"), 8}, {QStringLiteral("track"), 9},
    };
    const auto which = known.constFind(identifier);
    if (which == known.constEnd())
        return std::nullopt;

    std::vector<SortEntry> entries;
    // The fields are copied out once per song, as the sort compares each entry many times and
    // would otherwise call the getters for every comparison.
    entries.reserve(size_t(songs.size()));
    for (const ZVAudioViewModelPtr &song : songs) {
        SortEntry e;
        e.song = song;
        e.title = song->title();
        e.artist = song->artist();
        const auto album = song->album();
        e.album = album ? album->name() : QString();
        e.path = song->path();
        e.name = song->displayname();
        e.genre = song->genre();
        e.kind = song->objectForKeyedSubscript(QStringLiteral("kind")).toString();
        e.duration = song->duration();
        e.year = quint64(song->year());
        e.size = song->filesize();
        e.track = quint64(song->track());
        e.isDir = song->isDir();
        entries.push_back(std::move(e));
    }
    QCollator collator;
    // Titles, artists, albums and paths compare by the rules of the locale and without regard to
    // case, so "abba" and "ABBA" count as the same artist and the ties decide.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto text = [&](const SortEntry &a, const SortEntry &b, Field field) {
        switch (field) {
        case Title:
            return collator.compare(a.title, b.title);
        case Artist:
            return collator.compare(a.artist, b.artist);
        case Album:
            return collator.compare(a.album, b.album);
        case Path:
            return collator.compare(a.path, b.path);
        }
        return 0;
    };
    // Returns the primary result if it decides, or else the first of the tie fields that differs.
    // Two songs of one artist are thus ordered by title, then album, then path.
    const auto then = [&](const SortEntry &a, const SortEntry &b, int primary, std::initializer_list<Field> ties) {
        if (primary != 0)
            return primary;
        for (Field field : ties)
            if (const int c = text(a, b, field); c != 0)
                return c;
        return 0;
    };
    const int kind = *which;
    const auto compare = [&](const SortEntry &a, const SortEntry &b) -> int {
        switch (kind) {
        case 0:
            return then(a, b, text(a, b, Title), {Artist, Album, Path});
        case 1:
            return then(a, b, text(a, b, Artist), {Title, Album, Path});
        case 2:
            return then(a, b, text(a, b, Album), {Artist, Title, Path});
        case 3:
            // Durations are fractions, so they are compared and not subtracted: 200.7 against
            // 200.2 would give 0 as a whole number and count as equal.
            return then(a, b, a.duration == b.duration ? 0 : (a.duration > b.duration ? -1 : 1),
                        {Artist, Title, Album, Path});
        case 4:
            return then(a, b, compareNumbersLargerFirst(a.year, b.year), {Artist, Title, Album, Path});
        case 5:
            return collator.compare(a.name, b.name);
        case 6:
            // Kind, like genre below, is compared by character code and with case, unlike the
            // collated fields: "Rock" comes before "blues".
            return then(a, b, QString::compare(a.kind, b.kind), {Artist, Album, Path});
        case 7: {
            int primary = 0;
            // Files come before folders. Files go by size, largest first, and folders among
            // themselves by name: 9 MB, 3 MB, folder A, folder B.
            if (a.isDir != b.isDir)
                primary = a.isDir ? 1 : -1;
            else if (a.isDir)
                primary = collator.compare(a.name, b.name);
            else
                primary = compareNumbersLargerFirst(a.size, b.size);
            return then(a, b, primary, {Artist, Title, Album, Path});
        }
        case 8:
            return then(a, b, QString::compare(a.genre, b.genre), {Artist, Album, Path});
        default:
            return then(a, b, compareNumbersLargerFirst(a.track, b.track), {Artist, Album, Path});
        }
    };
    // The stable sort leaves songs that agree in every compared field in the order they had
    // before.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const SortEntry &a, const SortEntry &b) { return compare(a, b) < 0; });
    QList<ZVAudioViewModelPtr> sorted;
    sorted.reserve(qsizetype(entries.size()));
    for (const SortEntry &e : entries)
        sorted.append(e.song);
    // Descending is the exact reverse of the finished order, ties included. In the size column
    // this puts the folders first and the largest file last.
    if (!sorted.isEmpty() && descending)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

// Sorts the table by a clicked header. A click on the column already sorted by turns the direction
// round; another column starts ascending. Artist, Artist, Year thus gives A to Z, Z to A, then the
// latest year first.
void ZVAudioViewController::tableViewDidClickTableColumn(ZVTableView *tableView, ZVTableColumn *column)
{
    if (!column || !column->canSort())
        return;
    if (column == tableView->lastSortingColumn()) {
        tableView->setSortDescending(!tableView->sortDescending());
    } else {
        tableView->setSortDescending(false);
        // The old column's arrow is removed before setLastSortingColumn replaces the record of
        // which column that was.
        if (ZVTableColumn *previous = tableView->lastSortingColumn())
            tableView->setIndicatorImageInTableColumn(QString(), previous);
        tableView->setLastSortingColumn(column);
        tableView->setHighlightedTableColumn(column);
    }
    // The selection follows its songs (by phone path) into the new order.
    QSet<QString> remembered;
    for (const ZVViewModelPtr &song : allSongsViewSelectedItems())
        remembered.insert(song->path());
    const auto sorted = sortingArrayWithIdentifier(m_allSongArray, column->identifier(), tableView->sortDescending());
    // An unknown identifier or an empty table leaves the array alone. The sort is done before the
    // lock is taken, so m_datalock is held just for the exchange.
    if (sorted && !sorted->isEmpty()) {
        QMutexLocker locker(&m_datalock);
        m_allSongArray = *sorted;
    }
    tableView->setIndicatorImageInTableColumn(tableView->sortDescending() ? QStringLiteral("NSDescendingSortIndicator")
                                                                          : QStringLiteral("NSAscendingSortIndicator"),
                                              tableView->lastSortingColumn());
    tableView->reloadData();
    if (!remembered.isEmpty())
        selectSongsByPath(remembered, true);
    // Comes last, as it builds the play list from the order m_allSongArray has now.
    regeneratePlayingList();
}

// Receives -1 for a double click below the last row and ignores it. With the app's own player in
// use, the selection is brought down to the song that was clicked.
void ZVAudioViewController::tableViewDidDoubleClickRow(int row)
{
    if (row < 0 || row >= m_allSongArray.size())
        return;
    doubleClickItem(m_allSongArray.at(row));
    if (useAudioPlayer())
        selectSongsByPath({m_allSongArray.at(row)->path()}, false);
}

// Handles the keys the lists share. True means that the key is used up, false that it is passed
// on. Qt reports the Command key as ControlModifier on macOS, so the same test serves there.
bool ZVAudioViewController::handleListKey(QKeyEvent *event, bool outline)
{
    (void)outline;
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    const ZVViewModelList selection = selectedViewModelItems();
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!command)
            return false;
        deleteAction(nullptr);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Y:
        // Space opens the preview by itself, while Y needs the command key. Both preview the first
        // selected item, and just if it is audio.
        if (event->key() == Qt::Key_Y && !command)
            return false;
        if (!selection.isEmpty() && selection.first() && selection.first()->isAudio()) {
            quickLookPreviewItemReload(selection.first(), false);
            return true;
        }
        return false;
    case Qt::Key_V:
        if (!command)
            return false;
        paste(nullptr);
        return true;
    // A modifier pressed alone is no command of its own.
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        if (command && !selection.isEmpty())
            exportMenuAction(nullptr);
        return false;
    }
}

std::optional<bool> ZVAudioViewController::tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event)
{
    (void)tableView;
    return handleListKey(event, false);
}

// Puts the play item and a separator at the top of a menu. A menu of Export and Delete becomes
// Play, separator, Export, Delete.
void ZVAudioViewController::insertPlayItem(QMenu *menu, int tag)
{
    if (!useAudioPlayer())
        return;
    const QList<QAction *> actions = menu->actions();
    // A menu that already starts with the play item is left as it is, so calling this again on the
    // same menu adds no second one.
    if (!actions.isEmpty() && menuItemAction(actions.first()) == "playAction")
        return;
    QAction *play = addMenuItemWithTitleActionTag(menu, L(QStringLiteral("AudioPlay")), "playAction", tag);
    QAction *first = menu->actions().first();
    // The helper has added the item to the menu, and it is then moved to the front. removeAction
    // takes an action out without deleting it, so it can be inserted again.
    menu->removeAction(play);
    menu->insertAction(first, play);
    menu->insertSeparator(first);
}

std::optional<QMenu *> ZVAudioViewController::tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event)
{
    (void)tableView, (void)event;
    if (!allSongsViewSelectedItems().isEmpty()) {
        QMenu *menu = rightClickMenu();
        insertPlayItem(menu, SongsPlayMenuTag);
        return menu;
    }
    QMenu *menu = clickEmptyMenu();
    // A menu without entries is answered with a null pointer inside the optional, which is not the
    // same as an empty optional.
    return menu->isEmpty() ? nullptr : menu;
}

QString ZVAudioViewController::tableViewToolTipForRowColumn(int row, const QString &identifier)
{
    ZVLogger::debug(QStringLiteral("tableView toolTipForCell"));
    if (row < 0 || row >= m_allSongArray.size())
        return {};
    const ZVAudioViewModelPtr &song = m_allSongArray.at(row);
    // Year 0 stands for a missing year and is given as words here. Other values show the same text
    // as the cell.
    if (identifier == QStringLiteral("year") && song->year() == 0)
        return L(QStringLiteral("Year Unknown"));
    return songCellValue(song, identifier).toString();
}

// Decides during the drag, for each move, so it looks at file names alone. One local file with a
// supported audio extension is enough to pass; which files are imported is settled on the drop.
bool ZVAudioViewController::tableViewValidateDrop(const QMimeData *data, bool onRow) const
{
    if (onRow || !data)
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && ZVFile::isSupportedAudioExt(NSStringZVPath::pathExtension(url.toLocalFile())))
            return true;
    return false;
}

bool ZVAudioViewController::tableViewAcceptDrop(const QMimeData *data)
{
    if (!data)
        return false;
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    const QStringList audio = findAllAudios(paths);
    if (audio.isEmpty())
        return false;
    QList<QUrl> urls;
    for (const QString &path : audio)
        urls.append(QUrl::fromLocalFile(path));
    // The import's result goes to an empty callback, so the true returned here says that it was
    // asked for and not that it succeeded.
    doImportToDirCallback(urls, currentDirectory(), [](const platform::Error &, const QStringList &) {});
    return true;
}

bool ZVAudioViewController::tableViewWriteRows(const QList<int> &rows)
{
    if (rows.isEmpty() || rows.first() < 0 || rows.first() >= m_allSongArray.size())
        return false;
    QSet<QString> paths;
    for (int row : rows)
        if (row >= 0 && row < m_allSongArray.size())
            paths.insert(m_allSongArray.at(row)->path());
    // The drop fetches whatever is selected at that time, through
    // namesOfPromisedFilesDroppedAtDestination, so the selection is first made equal to the
    // dragged rows.
    selectSongsByPath(paths, false);
    // The staging is kept in a member because the mime data gets a plain pointer to it, which must
    // stay valid through the drag. It is used again for later drags as long as it is valid.
    if (!m_dragStaging || !m_dragStaging->isValid())
        m_dragStaging = IBPromisedFileStaging::createForDrag();
    if (!m_dragStaging)
        return false;
    auto *data = new IBPromisedFilesMimeData(m_dragStaging.get(), {QStringLiteral(".mp3")},
                                             [page = QPointer<ZVAudioViewController>(this)](const QUrl &folder) {
                                                 return page ? page->namesOfPromisedFilesDroppedAtDestination(folder)
                                                             : QStringList();
                                             });
    auto *drag = new QDrag(m_allSongsView);
    drag->setMimeData(data);
    // Blocks until the drag ends. The outcome is not looked at, so true also covers a drag that
    // was dropped nowhere.
    drag->exec(Qt::CopyAction);
    return true;
}

QStringList ZVAudioViewController::namesOfPromisedFilesDroppedAtDestination(const QUrl &destination)
{
    ZVFileList files;
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        if (item && item->zvfile())
            files.append(item->zvfile());
    return namesOfFilesFetchedToDestination(files, destination);
}

// Downloads the files into a local folder and returns the names of those that arrived. If some
// fail or the download is stopped, this is logged and the names fetched so far are still returned.
// An event loop keeps the window alive during the wait, so other events can run before this
// returns.
QStringList ZVAudioViewController::namesOfFilesFetchedToDestination(const ZVFileList &files, const QUrl &destination)
{
    // The drop waits while the songs are fetched into the folder; their
    // names are what the drop target gets.
    ZVDeviceClient *device = client();
    if (files.isEmpty() || !device || !destination.isLocalFile())
        return {};
    QEventLoop loop;
    bool finished = false;
    auto written = std::make_shared<QStringList>();
    QPointer<QEventLoop> waiting(&loop);
    device
        ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
            files, destination, [](const ZVFilePtr &) { return true; }, [](quint64, quint64) {},
            [](const ZVFilePtr &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerKeepBoth; },
            [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; },
            [written](const QString &hostPath, bool success) {
                if (success)
                    written->append(NSStringZVPath::lastPathComponent(hostPath));
            },
            [&finished, waiting](const platform::Error &error, bool stopped) {
                if (error || stopped)
                    ZVLogger::error(QStringLiteral("music page: a drag's songs could not all be fetched"));
                finished = true;
                if (waiting)
                    waiting->quit();
            });
    // If the download ended before this line, the loop must not be started: a quit sent to a loop
    // that is not running has no effect, and exec would wait for good.
    if (!finished)
        loop.exec();
    return *written;
}

// ---- Quick Look ----

bool ZVAudioViewController::previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event)
{
    (void)panel;
    QWidget *list = m_segButton->selectedSegment() == TabSong ? static_cast<QWidget *>(m_allSongsView.data())
                                                              : static_cast<QWidget *>(m_allFoldersView.data());
    if (!ZVQuickLookKeys::forwardPanelKeyToView(event, list))
        return false;
    reloadQuicklook();
    return true;
}

void ZVAudioViewController::reloadQuicklook()
{
    // A run of keys reloads the preview once, after the last of them.
    m_quicklookReload.start();
}

// Reads the selection when it runs and not when the key came, so the preview shows the item where
// a run of keys ended. Items that are not audio leave the preview as it is.
void ZVAudioViewController::doReloadQuicklook()
{
    const ZVViewModelList selection = selectedViewModelItems();
    if (!selection.isEmpty() && selection.first() && selection.first()->isAudio())
        quickLookPreviewItemReload(selection.first(), true);
}

// Gives the place on the screen that belongs to an item in the present tab, or an empty rectangle
// if the list does not show it. visualRect is in viewport coordinates, so the viewport does the
// mapping to the screen.
QRectF ZVAudioViewController::screenRectForItem(const ZVViewModelPtr &item) const
{
    if (!item)
        return {};
    if (m_segButton->selectedSegment() == TabSong && m_allSongsView) {
        const int row = rowOfSong(item->path());
        if (row < 0)
            return {};
        const QRect cell = m_allSongsView->visualRect(m_allSongsView->model()->index(row, 0));
        const QPoint global = m_allSongsView->viewport()->mapToGlobal(QPoint(0, cell.top()));
        // A point and not an area: 4 pixels from the left edge and half a row down. With a row top
        // at 300 and rows of 24, y is 312. The folders tab below returns the whole row instead.
        return QRectF(global.x() + 4, global.y() + m_allSongsView->verticalHeader()->defaultSectionSize() / 2.0, 0, 0);
    }
    if (m_segButton->selectedSegment() == TabFolder && m_allFoldersView) {
        const int row = m_allFoldersView->rowForItem(itemOfModel(item));
        if (row < 0)
            return {};
        const QRect rowRect = m_allFoldersView->visualRect(m_allFoldersView->indexOfRow(row));
        const QPoint global = m_allFoldersView->viewport()->mapToGlobal(QPoint(0, rowRect.top()));
        return QRectF(global.x(), global.y(), m_allFoldersView->viewport()->width(), rowRect.height());
    }
    return {};
}
