/*
 * Connects a table of artists with a grouped list of the shown artist's songs and turns what the
 * user does on either side into requests for the music page. A reload first gives the artist side
 * the new list, then rebuilds the song rows for the artist it settled on, and last publishes the
 * selection. Both sides write the same selected models and counts in the view and then call
 * tellDelegate, so these describe the side that reported last. Play and shuffle requests carry
 * their files with them. Export and delete requests carry just a name and the client, so the
 * selected models have to be in place before the notification is posted.
 */
#include "media/ZVArtistListView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVTableView.h"
#include "Views/ZVTableviewTextFieldCell.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVPlayButton.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVFile.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>

using platform::L;

// ---- Artist side ----

ZVArtistController::ZVArtistController(ZVArtistListView *artistListView) : m_artistListView(artistListView)
{
    m_artistsTable = new ZVTableView;
    m_artistsTable->setObjectName(QStringLiteral("artistsTable"));
    m_artistsTable->resize(200, 100);
    m_artistsTable->addColumnWithTitle(QStringLiteral("artists_column"), L(QStringLiteral("Artist")));
    m_artistsTable->horizontalHeader()->hide();
    m_artistsTable->horizontalHeader()->setStretchLastSection(true);
    m_artistsTable->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_artistsTable->setDataSource(this);
    m_artistsTable->setDelegate(this);
    m_artistsTable->setMinimumWidth(200);
    m_artistsTable->setMaximumWidth(400);
    // The viewport has to accept drops itself, or Qt would not deliver the drag events that
    // eventFilter answers. The same filter also sees its resizes.
    m_artistsTable->viewport()->setAcceptDrops(true);
    m_artistsTable->viewport()->installEventFilter(this);
    connect(m_artistsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    connect(m_artistsTable, &QAbstractItemView::doubleClicked, this, [this] { tableViewDidDoubleClickAction(); });

    m_rightClickMenu = new QMenu(m_artistsTable);
    m_playItem = m_rightClickMenu->addAction(L(QStringLiteral("AudioPlay")), this, [this] { rightPlayAction(); });
    m_rightClickMenu->addSeparator();
    m_exportItem = m_rightClickMenu->addAction(L(QStringLiteral("ExportTo")), this, [this] { rightExportAction(); });
    m_rightClickMenu->addSeparator();
    m_rightClickMenu->addAction(L(QStringLiteral("Delete")), this, [this] { rightDeleteAction(); });
}

ZVArtistController::~ZVArtistController()
{
    // The table is not owned through this pointer and may already be gone. If it still exists it
    // is detached here, so that it cannot call back into a destroyed controller.
    if (m_artistsTable) {
        m_artistsTable->setDataSource(nullptr);
        m_artistsTable->setDelegate(nullptr);
    }
}

QWidget *ZVArtistController::view() const
{
    return m_artistsTable;
}

// Replaces the list and carries the selection over by name, since rows can shift. With B selected
// in A, B, C, a new list of B, C selects row 0; if no artist has that name any more, row 0 is
// selected as well. It does not publish the result: reloadDataWithArtists calls
// resetSelectedModels afterwards.
void ZVArtistController::setArtistArray(const QList<ZVAudioArtistViewModelPtr> &artists)
{
    // An unchanged list keeps its selection and scroll position untouched. An empty list goes on
    // even when the old one was empty too, so the row height is still settled.
    if (artists == m_artistArray && !artists.isEmpty())
        return;
    QString remembered;
    const QModelIndexList selected = m_artistsTable->selectionModel()->selectedRows();
    if (!m_artistArray.isEmpty() && !selected.isEmpty() && selected.first().row() < m_artistArray.size())
        remembered = m_artistArray.at(selected.first().row())->artistName();
    // While this is set, selectionChanged ignores the signals caused by the reload and by
    // selecting the row again. Without it the view would rebuild its songs for selections that
    // exist only halfway through the replacement.
    m_replacing = true;
    m_artistArray = artists;
    m_artistsTable->reloadData();
    qint64 row = -1;
    // The null test tells "nothing was selected" from an artist whose name is empty but not null,
    // which is still looked up.
    if (!remembered.isNull())
        for (qsizetype i = 0; i < artists.size(); ++i)
            if (artists.at(i)->artistName() == remembered) {
                row = i;
                break;
            }
    if (row < 0 && !artists.isEmpty())
        row = 0;
    if (row >= 0)
        ZVGroupedSongList::selectOnlyRow(m_artistsTable, int(row));
    m_replacing = false;
    // Read back from the table because the signals were ignored above. The view takes its shown
    // artist from this value, and 0 stands for no selection.
    const QModelIndexList now = m_artistsTable->selectionModel()->selectedRows();
    m_lastSelectedRow = now.isEmpty() ? 0 : now.first().row();
    resetRowHeight();
}

// Compares the height of all rows with the pane and switches the standing height only when the
// side changes, so repeated resizes cost no repaint. In a pane 530 high, 11 artists need 583 and
// give 53, while 9 need 477 and give 8000. With 10 artists both are 530, neither test holds and
// the value stays as it was.
void ZVArtistController::resetRowHeight()
{
    const int pane = m_artistsTable->viewport()->height();
    const float rows = float(m_artistArray.size()) * float(RowHeight);
    if (rows > float(pane) && m_standingRowHeight != RowHeight) {
        m_standingRowHeight = RowHeight;
        ++m_rowHeightReloads;
        m_artistsTable->viewport()->update();
    }
    if (float(pane) > rows && m_standingRowHeight == RowHeight) {
        m_standingRowHeight = StandingRowHeight;
        ++m_rowHeightReloads;
        m_artistsTable->viewport()->update();
    }
}

bool ZVArtistController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_artistsTable && watched == m_artistsTable->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            resetRowHeight();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const int row = m_artistsTable->rowAt(drag->position().toPoint().y());
            // The outer 4 pixels at the top and bottom of a row count as between rows. For a row
            // starting at 106, a position above 110 and below 155 is on the row, and validateDrop
            // refuses it.
            const bool onRow = row >= 0 && drag->position().y() > m_artistsTable->rowViewportPosition(row) + 4 &&
                               drag->position().y() < m_artistsTable->rowViewportPosition(row) + RowHeight - 4;
            if (m_artistListView && m_artistListView->validateDrop(drag->mimeData(), onRow))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true ends the event here, so the table's own drag handling cannot change
            // the answer just given.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (m_artistListView && m_artistListView->acceptDrop(drop->mimeData()))
                drop->acceptProposedAction();
            else
                drop->ignore();
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

int ZVArtistController::numberOfRowsInTableView(ZVTableView *tableView)
{
    (void)tableView;
    return int(m_artistArray.size());
}

QVariant ZVArtistController::tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column,
                                                                   int row)
{
    (void)tableView;
    (void)column;
    return row >= 0 && row < m_artistArray.size() ? m_artistArray.at(row)->artistName() : QString();
}

void ZVArtistController::tableViewWillDisplayCellForTableColumnRow(ZVTableView *, ZVTextFieldCell *cell,
                                                                   ZVTableColumn *, int)
{
    cell->setTextColor(NSColorTandemoTheme::TDCellTextColor());
    cell->setFont(NSFontTypography::zorviaCellFont());
}

// Handles a selection made by the user. An empty selection returns early, so the last artist's
// songs stay on show. The songs are rebuilt before resetSelectedModels publishes, so the page is
// told about the artists last.
void ZVArtistController::selectionChanged()
{
    if (m_replacing)
        return;
    const QModelIndexList rows = m_artistsTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    m_lastSelectedRow = rows.first().row();
    if (m_artistListView)
        m_artistListView->didArtstSelectionChanged(m_lastSelectedRow);
    resetSelectedModels();
}

void ZVArtistController::resetSelectedModels()
{
    QList<int> rows;
    for (const QModelIndex &index : m_artistsTable->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model does not promise table order. Sorting makes the first selected artist
    // the topmost one, which is the one that play and double click use.
    std::sort(rows.begin(), rows.end());
    m_selectedArtists.clear();
    for (int row : std::as_const(rows))
        if (row >= 0 && row < m_artistArray.size())
            m_selectedArtists.append(m_artistArray.at(row));
    publish();
    m_playItem->setEnabled(m_selectedArtists.size() == 1);
}

// Hands the selected artists to the view. Models and counts must be set before tellDelegate,
// because the page is called at once and may read them from the view.
void ZVArtistController::publish()
{
    if (!m_artistListView)
        return;
    ZVViewModelList models;
    for (const ZVAudioArtistViewModelPtr &artist : std::as_const(m_selectedArtists))
        models.append(artist);
    m_artistListView->setSelectModels(models);
    m_artistListView->setCounts(m_selectedArtists.size(), m_artistArray.size());
    m_artistListView->tellDelegate();
}

// The song side may have put its own selection into the view meanwhile. Publishing again when the
// artists get the keyboard makes them what the page acts on.
void ZVArtistController::tableViewDidBecomeFirstResponder(ZVTableView *tableView)
{
    (void)tableView;
    publish();
}

std::optional<QMenu *> ZVArtistController::tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event)
{
    (void)tableView;
    (void)event;
    // The export title names the current selection, so it is renewed each time the menu is about
    // to open.
    validateMenuItem(m_exportItem);
    return m_rightClickMenu.data();
}

std::optional<bool> ZVArtistController::tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event)
{
    (void)tableView;
    return m_artistListView ? m_artistListView->keyDown(event, true) : std::nullopt;
}

std::optional<bool> ZVArtistController::validateMenuItem(QAction *item)
{
    if (item == m_exportItem) {
        QStringList names;
        for (const ZVAudioArtistViewModelPtr &artist : std::as_const(m_selectedArtists))
            names << artist->artistName();
        item->setText(ZVArtistListView::exportTitle(names));
    }
    return true;
}

void ZVArtistController::deleteAction(QObject *sender)
{
    (void)sender;
    rightDeleteAction();
}

void ZVArtistController::rightPlayAction()
{
    if (m_selectedArtists.isEmpty() || !m_artistListView)
        return;
    m_artistListView->postPlay(ZVArtistListView::songFilesOfArtist(m_selectedArtists.first()), 0);
}

// A double click shuffles the artist's songs, unlike the menu's play item, which plays them in
// order from the first.
void ZVArtistController::tableViewDidDoubleClickAction()
{
    if (m_selectedArtists.isEmpty() || !m_artistListView)
        return;
    m_artistListView->postShuffle(ZVArtistListView::songFilesOfArtist(m_selectedArtists.first()));
}

// Sets the models again right before posting, because the view holds a single list and the song
// side may have replaced it. The counts are left alone and the page is not told of a selection
// change.
void ZVArtistController::postForSelectedArtists(const QString &name)
{
    if (!m_artistListView)
        return;
    ZVViewModelList models;
    for (const ZVAudioArtistViewModelPtr &artist : std::as_const(m_selectedArtists))
        models.append(artist);
    m_artistListView->setSelectModels(models);
    m_artistListView->postAlbumListRequest(name);
}

void ZVArtistController::rightExportAction()
{
    postForSelectedArtists(DoExportFromAlbumListViewNotification);
}

void ZVArtistController::rightDeleteAction()
{
    postForSelectedArtists(DoDeleteFromAlbumListViewNotification);
}

// ---- The view ----

ZVArtistListView::ZVArtistListView(const QRectF &frame, QWidget *parent) : ZVGroupedSongsView(frame, parent)
{
    setObjectName(QStringLiteral("ZVArtistListView"));
    m_artistController = std::make_unique<ZVArtistController>(this);
    songsTable()->setObjectName(QStringLiteral("songsTable"));
    // Stays hidden until reloadDataWithArtists brings at least one artist.
    m_navbar->hide();
    connect(m_navbar->shuffleButton(), &QAbstractButton::clicked, this, [this] { shuffleButtonClick(); });
    // Starts from the base's hooks and fills in those this view answers itself. They capture this
    // view unguarded, so the song list must not call them after the view is destroyed.
    ZVGroupedSongList::Hooks hooks = playerHooks();
    hooks.shuffleAlbumAtRow = [this](int row) { shuffleButtonInAlbumClick(row); };
    hooks.selectionChanged = [this] { songSelectionChanged(); };
    hooks.becameFirstResponder = [this] { songSelectionChanged(); };
    hooks.keyDown = [this](QKeyEvent *event) { return keyDown(event, false); };
    hooks.menuForRow = [this](int row) { return songsMenuForRow(row); };
    hooks.doubleClicked = [this](int row) { tableViewDidDoubleClickAction(row); };
    hooks.validateDrop = [this](const QMimeData *data, bool onRow) { return validateDrop(data, onRow); };
    hooks.acceptDrop = [this](const QMimeData *data) { return acceptDrop(data); };
    hooks.deleteCommand = [this] { rightDeleteAction(); };
    m_songList->setHooks(std::move(hooks));
    setLeftPane(m_artistController->view());
    // The artists take the keyboard when the tab is shown.
    setFocusProxy(m_artistController->view());

    m_rightClickMenu = new QMenu(this);
    m_playItem = m_rightClickMenu->addAction(L(QStringLiteral("AudioPlay")), this, [this] { rightPlayAction(); });
    m_rightClickMenu->addSeparator();
    m_rightClickMenu->addAction(L(QStringLiteral("Open")), this, [this] { rightOpenAction(); });
    auto *openWith = new QMenu(L(QStringLiteral("Open With")), m_rightClickMenu);
    m_rightClickMenu->addMenu(openWith);
    // The submenu is filled by the page each time it opens, so it follows the selection of that
    // moment.
    connect(openWith, &QMenu::aboutToShow, this, [this, openWith] {
        if (m_page)
            m_page->menuWillOpen(openWith);
    });
    m_rightClickMenu->addSeparator();
    m_exportItem = m_rightClickMenu->addAction(L(QStringLiteral("ExportTo")), this, [this] { rightExportAction(); });
    m_rightClickMenu->addSeparator();
    m_rightClickMenu->addAction(L(QStringLiteral("Delete")), this, [this] { rightDeleteAction(); });
}

ZVArtistListView::~ZVArtistListView() = default;

// The files form one flat list in album order, so index 0 in postPlay is the first song of the
// first album that has any. A null artist gives an empty list, which shuffleButtonClick relies on
// when no artist is shown.
QVariantList ZVArtistListView::songFilesOfArtist(const ZVAudioArtistViewModelPtr &artist)
{
    QVariantList files;
    if (!artist)
        return files;
    for (const ZVAudioAlbumViewModelPtr &album : artist->albums())
        files += ZVGroupedSongList::filesOfAlbum(album);
    return files;
}

ZVAudioArtistViewModelPtr ZVArtistListView::shownArtist() const
{
    const QList<ZVAudioArtistViewModelPtr> artists = m_artistController->artistArray();
    return m_artistSelectIndex >= 0 && m_artistSelectIndex < artists.size() ? artists.at(m_artistSelectIndex) : nullptr;
}

void ZVArtistListView::reloadDataWithArtists(const QList<ZVAudioArtistViewModelPtr> &artists)
{
    m_navbar->setVisible(!artists.isEmpty());
    // Has to come before the index is computed, since it settles lastSelectedRow. The empty list
    // is treated apart below because its upper bound would be -1, and std::clamp needs a lower
    // bound not above the upper one.
    m_artistController->setArtistArray(artists);
    // The shown artist is the one selected, and always one of the new list.
    m_artistSelectIndex =
        artists.isEmpty() ? 0 : std::clamp<qint64>(m_artistController->lastSelectedRow(), 0, artists.size() - 1);
    reloadDataSongTable();
    m_artistController->resetSelectedModels();
}

void ZVArtistListView::didArtstSelectionChanged(qint64 row)
{
    m_artistSelectIndex = row;
    reloadDataSongTable();
}

// Flattens the shown artist's albums into rows: a header and its songs for each album, then one
// closing row. Albums of 3 and 2 songs give headers at rows 0 and 4, songs at 1 to 3 and 5 to 6,
// and the closing row at 7, with a song count of 5. Without an artist the list is emptied and the
// bar keeps its texts.
void ZVArtistListView::reloadDataSongTable()
{
    // Done while the old rows are still in the list, before setRows replaces them.
    m_songList->cleanThumbnailObservers();
    m_allSongCount = 0;
    const ZVAudioArtistViewModelPtr artist = shownArtist();
    QList<ZVGroupedSongList::Row> rows;
    if (artist) {
        for (const ZVAudioAlbumViewModelPtr &album : artist->albums()) {
            ZVGroupedSongList::Row header;
            header.kind = ZVGroupedSongList::Row::Header;
            header.album = album;
            rows.append(header);
            const ZVAudioAlbumViewModel::SongList songs = album->songs();
            for (qsizetype i = 0; i < songs.size(); ++i) {
                ZVGroupedSongList::Row song;
                song.kind = ZVGroupedSongList::Row::Song;
                song.album = album;
                // An album's entry is either a finished song model or a plain file. A file is
                // wrapped in a model here, so that selection and menus can treat each alike.
                if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&songs.at(i)))
                    song.song = *model;
                else if (const auto *file = std::get_if<ZVFilePtr>(&songs.at(i)))
                    song.song = ZVAudioViewModel::initWithAudioFileWithClient(*file, client());
                // The index counts from 0 within the album and is what postPlay sends; the number
                // counts from 1. The first song of the second album has index 0 again, whatever
                // its table row is.
                song.indexInAlbum = i;
                song.number = i + 1;
                rows.append(song);
                ++m_allSongCount;
            }
        }
        if (!rows.isEmpty()) {
            ZVGroupedSongList::Row closing;
            closing.kind = ZVGroupedSongList::Row::Closing;
            rows.append(closing);
        }
    }
    m_songList->setRows(rows);
    songsTable()->scrollToTop();
    if (!artist)
        return;
    m_navbar->setTexts(artist->artistName(),
                       ZVSongsNavbar::countsText(artist->albums().size(), qsizetype(m_allSongCount)));
}

// The song side's counterpart of the artists' publish. It runs on a selection change and also when
// the songs get the keyboard, so the shared models and counts switch back from artists to songs.
void ZVArtistListView::songSelectionChanged()
{

    m_selectedSongs = m_songList->selectedSongs();
    ZVViewModelList models;
    for (const ZVAudioViewModelPtr &song : std::as_const(m_selectedSongs))
        models.append(song);
    m_selectModels = models;
    m_allItemCount = m_allSongCount;
    m_selectItemCount = m_selectedSongs.size();
    m_playItem->setEnabled(m_songList->selectedRows().size() == 1);
    tellDelegate();
}

void ZVArtistListView::tellDelegate()
{
    if (m_page)
        m_page->artistListViewSelectionDidChanged(this);
}

// ---- Requests ----

void ZVArtistListView::postPlay(const QVariantList &files, qint64 index)
{
    // The object is a list of exactly two entries: the file list, nested as one value, and the
    // start index as text. Playing the third song of an album sends "2".
    platform::NotificationCenter::defaultCenter().post(
        PlayMusicFromAlbumListViewNotification, nullptr,
        {{QStringLiteral("client"), QVariant::fromValue<QObject *>(m_client.data())},
         {QStringLiteral("object"), QVariantList{files, QString::number(index)}}});
}

void ZVArtistListView::postShuffle(const QVariantList &files)
{
    platform::NotificationCenter::defaultCenter().post(
        ShuffleButtonActionFromAlbumListViewNotification, nullptr,
        {{QStringLiteral("client"), QVariant::fromValue<QObject *>(m_client.data())},
         {QStringLiteral("object"), files}});
}

void ZVArtistListView::postAlbumListRequest(const QString &name)
{
    // Here the client is the notification's sender, while play and shuffle post without a sender
    // and put the client into the values.
    platform::NotificationCenter::defaultCenter().post(name, m_client.data());
}

// An empty selection gives an empty title. One name is put into the single-item text as it is, and
// several are given as a count, so three names insert "3" followed by the localized word for
// items.
QString ZVArtistListView::exportTitle(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), names.first());
    return L(QStringLiteral("MenuExport_Items"))
        .replace(QStringLiteral("%@"), QStringLiteral("%1 %2").arg(names.size()).arg(L(QStringLiteral("items"))));
}

void ZVArtistListView::rightPlayAction()
{
    const QList<int> selected = m_songList->selectedRows();
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    if (selected.isEmpty())
        return;
    const ZVGroupedSongList::Row &row = rows.value(selected.first());
    if (row.kind != ZVGroupedSongList::Row::Song) {
        ZVLogger::error(QStringLiteral("error : obj is not dictionary."));
        return;
    }
    // The whole album is sent, not just the clicked song, so playback starts at that song with the
    // rest of its album in the list.
    postPlay(ZVGroupedSongList::filesOfAlbum(row.album), row.indexInAlbum);
}

void ZVArtistListView::tableViewDidDoubleClickAction(int row)
{
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    if (row >= 0 && row < rows.size() && rows.at(row).kind == ZVGroupedSongList::Row::Song) {
        if (!rows.at(row).album)
            ZVLogger::error(QStringLiteral("error : ZVAudioAlbumViewModel is not found."));
        else
            postPlay(ZVGroupedSongList::filesOfAlbum(rows.at(row).album), rows.at(row).indexInAlbum);
    }
    // The double-clicked row becomes the only selection, whether or not it could be played. A
    // negative row, meaning no row was hit, clears the selection.
    m_songList->selectRows(row >= 0 ? QList<int>{row} : QList<int>());
}

void ZVArtistListView::rightOpenAction()
{
    postAlbumListRequest(DoOpenFromAlbumListViewNotification);
}

// Reads the selection afresh from the song list instead of using the shared models, which may hold
// artists at this point.
void ZVArtistListView::postForSelectedSongs(const QString &name)
{
    ZVViewModelList models;
    for (const ZVAudioViewModelPtr &song : m_songList->selectedSongs())
        models.append(song);
    m_selectModels = models;
    postAlbumListRequest(name);
}

void ZVArtistListView::rightExportAction()
{
    postForSelectedSongs(DoExportFromAlbumListViewNotification);
}

void ZVArtistListView::rightDeleteAction()
{
    postForSelectedSongs(DoDeleteFromAlbumListViewNotification);
}

void ZVArtistListView::shuffleButtonClick()
{
    postShuffle(songFilesOfArtist(shownArtist()));
}

void ZVArtistListView::shuffleButtonInAlbumClick(int row)
{
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    // A row without an album, such as the closing one, is ignored.
    if (row >= 0 && row < rows.size() && rows.at(row).album)
        postShuffle(ZVGroupedSongList::filesOfAlbum(rows.at(row).album));
}

QMenu *ZVArtistListView::pasteMenu()
{
    if (!m_page)
        return nullptr;
    const QStringList audio = m_page->findAllAudios(m_page->getAllFilePathsFromPastebord());
    if (audio.isEmpty())
        return nullptr;
    // The menu is built anew on each call because its title depends on the clipboard. The previous
    // one is deleted first, or they would pile up as children of the view; deleting null is
    // harmless on the first call.
    delete m_pasteMenu;
    m_pasteMenu = new QMenu(this);
    const QString title =
        audio.size() > 1 ? L(QStringLiteral("Paste More")).replace(QStringLiteral("%@"), QString::number(audio.size()))
                         : L(QStringLiteral("Paste"));
    // The menu can outlast the page, so the action holds a guarded pointer and does nothing once
    // the page is gone.
    QPointer<ZVAudioViewController> page = m_page;
    m_pasteMenu->addAction(title, this, [page] {
        if (page)
            page->paste(nullptr);
    });
    return m_pasteMenu;
}

// Headers and the closing row have no menu. On a song or in the empty area the selection decides:
// with none the paste menu is offered, which may be null too, otherwise the song menu with its
// export title renewed.
QMenu *ZVArtistListView::songsMenuForRow(int clickedRow)
{
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    if (clickedRow >= 0 && clickedRow < rows.size() && rows.at(clickedRow).kind != ZVGroupedSongList::Row::Song)
        return nullptr;
    if (m_songList->selectedRows().isEmpty())
        return pasteMenu();
    QStringList names;
    for (const ZVAudioViewModelPtr &song : m_songList->selectedSongs())
        names << song->title();
    m_exportItem->setText(exportTitle(names));
    return m_rightClickMenu;
}

// Serves both tables, with artistSide telling which one had the key. Keys without Control return
// false at once; Control with A or V is carried out and returns true. On macOS Qt reports the
// Command key as this modifier.
std::optional<bool> ZVArtistListView::keyDown(QKeyEvent *event, bool artistSide)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->key() == Qt::Key_A) {
        if (artistSide)
            m_artistController->artistsTable()->selectAll();
        else
            m_songList->selectAll();
        return true;
    }
    if (event->key() == Qt::Key_V) {
        if (m_page)
            m_page->paste(nullptr);
        return true;
    }
    if (artistSide ? !m_artistController->selectedArtists().isEmpty() : !m_songList->selectedSongs().isEmpty()) {
        if (artistSide)
            m_artistController->rightExportAction();
        else
            rightExportAction();
    }
    return false;
}

// Asked repeatedly during a drag, so it looks only at file extensions. One fitting file is enough,
// as acceptDrop sorts out the others when the drop happens. Positions on a row are refused,
// leaving the gaps and the empty area.
bool ZVArtistListView::validateDrop(const QMimeData *data, bool onRow) const
{
    if (onRow || !m_page)
        return false;
    const QStringList types = m_page->allowedFileTypes();
    for (const QString &path : ZVGroupedSongList::localPathsOf(data))
        if (types.contains(NSStringZVPath::pathExtension(path)))
            return true;
    return false;
}

// Imports the audio files among the dropped ones into the page's current directory, and refuses
// when there are none or no directory is set. True means the import was handed to the page, not
// that it succeeded.
bool ZVArtistListView::acceptDrop(const QMimeData *data)
{
    if (!m_page)
        return false;
    const QStringList audio = m_page->findAllAudios(ZVGroupedSongList::localPathsOf(data));
    if (audio.isEmpty() || !m_page->currentDirectory())
        return false;
    QList<QUrl> urls;
    for (const QString &path : audio)
        urls.append(QUrl::fromLocalFile(path));
    m_page->doImportToDirCallback(urls, m_page->currentDirectory(),
                                  [](const platform::Error &, const QStringList &) {});
    return true;
}
