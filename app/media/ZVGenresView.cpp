/*
 * Shows genres in one table and the chosen genre's songs in another, and turns what the user does
 * there into notifications. reloadData stores the genres, picks a row and calls loadSongByGenre,
 * which flattens the albums into header, song and closing rows; a selection by the user takes the
 * same path through genreSelectionChanged and then tells the page. Menu actions read the selection
 * when they run and post through postSongRequest, while shuffling goes through postShuffle, whose
 * payload is shaped differently. The menus are built once; their export labels and the Open With
 * entries are filled each time they are asked for.
 */
#include "media/ZVGenresView.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVTableView.h"
#include "Views/ZVTextFieldCell.h"
#include "content/ZVDesktopEntry.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVPlayButton.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVFile.h"

#include <QCollator>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>

using platform::L;

// ---- The genre list's delegate ----

ZVTableViewCellDeleateOnly::ZVTableViewCellDeleateOnly(ZVGenresView *delegate) : m_delegate(delegate) {}

void ZVTableViewCellDeleateOnly::tableViewWillDisplayCellForTableColumnRow(ZVTableView *, ZVTextFieldCell *cell,
                                                                           ZVTableColumn *, int)
{
    cell->setTextColor(NSColorTandemoTheme::TDCellTextColor());
    cell->setFont(NSFontTypography::zorviaCellFont());
}

std::optional<QMenu *> ZVTableViewCellDeleateOnly::tableViewMenuForEvent(ZVTableView *, QContextMenuEvent *)
{
    // With no genre selected, or the view already gone, this is an optional holding a null menu,
    // not an empty optional; a caller testing has_value() sees the difference.
    return m_delegate ? m_delegate->genreMenuForEvent() : nullptr;
}

std::optional<bool> ZVTableViewCellDeleateOnly::tableViewKeyDownEvent(ZVTableView *, QKeyEvent *)
{
    return std::nullopt;
}

void ZVTableViewCellDeleateOnly::deleteAction(QObject *)
{
    if (m_delegate)
        m_delegate->deleteGenre();
}

// ---- Construction ----

ZVGenresView::ZVGenresView(const QRectF &frame, QWidget *parent) : ZVGroupedSongsView(frame, parent)
{
    setObjectName(QStringLiteral("ZVGenresView"));
    m_genresListView = new ZVTableView;
    m_genresListView->setObjectName(QStringLiteral("genresListView"));
    m_genresListView->addColumnWithTitle(QStringLiteral("genres_column"), L(QStringLiteral("Genres")));
    m_genresListView->horizontalHeader()->hide();
    m_genresListView->horizontalHeader()->setStretchLastSection(true);
    m_genresListView->verticalHeader()->setDefaultSectionSize(GenreRowHeight);
    m_genresListViewDelegate = std::make_unique<ZVTableViewCellDeleateOnly>(this);
    m_genresListView->setDataSource(this);
    m_genresListView->setDelegate(m_genresListViewDelegate.get());
    // Tied to the selection model the table has now. Qt gives a view a new selection model when
    // another model is set on it, so such a change would need this connection made again.
    connect(m_genresListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { genreSelectionChanged(); });
    connect(m_genresListView, &QAbstractItemView::doubleClicked, this,
            [this] { genresListViewDidDoubleClickAction(); });
    setLeftPane(m_genresListView);
    // Keyboard focus given to the whole view lands on the genre list.
    setFocusProxy(m_genresListView);

    connect(m_navbar->shuffleButton(), &QAbstractButton::clicked, this, [this] { shuffleButtonClick(); });
    songListView()->setObjectName(QStringLiteral("songListView"));
    // Starts from the base view's player hooks and sets this view's own on top, so the order
    // matters: assigning playerHooks() later would discard the ones below.
    ZVGroupedSongList::Hooks hooks = playerHooks();
    hooks.shuffleAlbumAtRow = [this](int row) { shuffleButtonInAlbumClick(row); };
    hooks.selectionChanged = [this] { songSelectionChanged(); };
    hooks.keyDown = [this](QKeyEvent *event) { return songListKeyDown(event); };
    hooks.menuForRow = [this](int row) { return songMenuForRow(row); };
    hooks.doubleClicked = [this](int row) { songListDidDoubleClickAction(row); };
    hooks.validateDrop = [this](const QMimeData *data, bool onRow) { return validateDrop(data, onRow); };
    hooks.acceptDrop = [this](const QMimeData *data) { return acceptDrop(data); };
    hooks.deleteCommand = [this] { onMenuDeleteSong(); };
    m_songList->setHooks(std::move(hooks));
    buildMenus();
}

ZVGenresView::~ZVGenresView()
{
    // The delegate is a member and this object is the data source; both are gone before the base
    // destructor deletes child widgets. The table has to let go of them first or it could call
    // into destroyed objects.
    m_genresListView->setDataSource(nullptr);
    m_genresListView->setDelegate(nullptr);
}

// ---- Genre list ----

int ZVGenresView::numberOfRowsInTableView(ZVTableView *tableView)
{
    (void)tableView;
    return int(m_genres.size());
}

QVariant ZVGenresView::tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row)
{
    (void)tableView;
    (void)column;
    // A row outside the list gives empty text, so a table asking with an outdated row number does
    // no harm.
    return row >= 0 && row < m_genres.size() ? m_genres.at(row)->name() : QString();
}

void ZVGenresView::reloadData(const QList<ZVGenreViewModelPtr> &genres)
{
    m_navbar->setVisible(!genres.isEmpty());
    // Must be replaced before the table reloads, since the table reads its row count and names
    // from m_genres through the data source methods.
    m_genres = genres;
    // Mutes genreSelectionChanged while the table is rebuilt, so that selection signals fired on
    // the way neither load songs nor reach the page.
    m_reloading = true;
    m_genresListView->reloadData();
    m_reloading = false;
    // The remembered row stays selected while it is in the list.
    qint64 row = -1;
    if (m_lastGenreSelectRow != NoRow && m_lastGenreSelectRow >= 0 && m_lastGenreSelectRow < genres.size())
        row = m_lastGenreSelectRow;
    else if (!genres.isEmpty())
        row = 0;
    if (row >= 0) {
        // Selecting under the flag also keeps m_lastGenreSelectRow untouched when the first row is
        // only a fallback. With row 5 remembered and 3 genres, row 0 is shown; if the next reload
        // brings 8 genres, row 5 is selected again.
        m_reloading = true;
        ZVGroupedSongList::selectOnlyRow(m_genresListView, int(row));
        m_reloading = false;
        // Called directly because the muted selection handler will not do it. The page is not told
        // of this selection either; it can read itemCount() after the reload.
        loadSongByGenre(genres.at(row));
        m_itemCount = genres.at(row)->songs().size();
    } else {
        loadSongByGenre(nullptr);
        m_itemCount = 0;
    }
    m_navbar->shuffleButton()->setVisible(!genres.isEmpty());
}

ZVGenreViewModelPtr ZVGenresView::selectedGenre() const
{
    const QModelIndexList rows = m_genresListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    const int row = rows.first().row();
    // The table's selection can be out of step with m_genres, so the row is checked before it is
    // used.
    return row >= 0 && row < m_genres.size() ? m_genres.at(row) : nullptr;
}

void ZVGenresView::loadSongByGenre(const ZVGenreViewModelPtr &genre)
{
    // A null genre clears the bar and the songs, which is how reloadData empties the right side
    // when there are no genres.
    if (!genre) {
        m_navbar->setTexts(QString(), QString());
        m_songList->setRows({});
        return;
    }
    const QList<ZVAudioAlbumViewModelPtr> albums = genre->albums();
    m_navbar->setTexts(genre->name(), ZVSongsNavbar::countsText(albums.size(), genre->songs().size()));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each album adds its songs plus two rows. Albums with 3 and 1 songs give header, 3 songs,
    // closing, header, 1 song, closing: 8 rows in all. Row numbers of the song table therefore are
    // not song numbers.
    QList<ZVGroupedSongList::Row> rows;
    for (const ZVAudioAlbumViewModelPtr &album : albums) {
        ZVGroupedSongList::Row header;
        header.kind = ZVGroupedSongList::Row::Header;
        header.album = album;
        rows.append(header);
        QList<ZVAudioViewModelPtr> songs;
        // An album entry is a variant; entries holding anything other than an audio model get no
        // row.
        for (const ZVAudioAlbumViewModel::Song &entry : album->songs())
            if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&entry))
                songs.append(*model);
        // Numbered after sorting by file name, not by track tags.
        std::stable_sort(songs.begin(), songs.end(), [&](const ZVAudioViewModelPtr &a, const ZVAudioViewModelPtr &b) {
            // Songs without a file compare as an empty name. The sort is stable, so songs whose
            // names compare equal keep the album's order and their numbers do not change from one
            // load to the next.
            return collator.compare(a->zvfile() ? a->zvfile()->name() : QString(),
                                    b->zvfile() ? b->zvfile()->name() : QString()) < 0;
        });
        for (qsizetype i = 0; i < songs.size(); ++i) {
            ZVGroupedSongList::Row song;
            song.kind = ZVGroupedSongList::Row::Song;
            song.album = album;
            song.song = songs.at(i);
            // indexInAlbum counts from 0 and number from 1, both in sorted order: the third song
            // of an album gets 2 and 3.
            song.indexInAlbum = i;
            song.number = i + 1;
            rows.append(song);
        }
        // The closing row carries no album, so a shuffle request for it finds nothing to post.
        ZVGroupedSongList::Row closing;
        closing.kind = ZVGroupedSongList::Row::Closing;
        rows.append(closing);
    }
    m_songList->setRows(rows);
}

void ZVGenresView::genreSelectionChanged()
{
    // reloadData selects rows itself and loads the songs afterwards; without this check its own
    // selection would be taken for the user's.
    if (m_reloading)
        return;
    const QModelIndexList rows = m_genresListView->selectionModel()->selectedRows();
    // When the selection is cleared, the songs on show, the remembered row and the item count stay
    // as they were, and the page is not told.
    if (rows.isEmpty())
        return;
    const int row = rows.first().row();
    // The only place the remembered row is written, so it follows choices made outside a reload.
    m_lastGenreSelectRow = row;
    if (row >= 0 && row < m_genres.size()) {
        loadSongByGenre(m_genres.at(row));
        m_itemCount = m_genres.at(row)->songs().size();
    }
    // Comes last so that the page, when it asks back, finds the new songs and item count in place.
    tellDelegate();
}

void ZVGenresView::songSelectionChanged()
{
    tellDelegate();
}

void ZVGenresView::tellDelegate()
{
    if (m_page)
        m_page->genresViewSelectionDidChanged(this);
}

// ---- Requests ----

void ZVGenresView::postSongRequest(const QString &name, const QVariant &object, const QVariantMap &extra)
{
    // The extras go in first, so a "client" or "object" among them would be overwritten by the
    // values below.
    QVariantMap request = extra;
    request.insert(QStringLiteral("client"), QVariant::fromValue<QObject *>(m_client.data()));
    request.insert(QStringLiteral("object"), object);
    // The request is nested: the notification's "object" is a map with its own "client", "object"
    // and extras. postShuffle instead puts "client" and the file list directly at the top level,
    // so receivers of the two cannot share their unpacking.
    platform::NotificationCenter::defaultCenter().post(name, nullptr, {{QStringLiteral("object"), request}});
}

void ZVGenresView::postShuffle(const QVariantList &files)
{
    platform::NotificationCenter::defaultCenter().post(
        ShuffleButtonActionFromAlbumListViewNotification, nullptr,
        {{QStringLiteral("client"), QVariant::fromValue<QObject *>(m_client.data())},
         {QStringLiteral("object"), files}});
}

namespace {

QVariant modelsOf(const QList<ZVAudioViewModelPtr> &songs)
{
    // Collected as base-class pointers, because a QVariant is read back by its exact type and
    // receivers have to ask for ZVViewModelList, not for a list of audio models.
    ZVViewModelList models;
    for (const ZVAudioViewModelPtr &song : songs)
        models.append(song);
    return QVariant::fromValue(models);
}

QVariantList filesOf(const ZVFileList &files)
{
    QVariantList list;
    for (const ZVFilePtr &file : files)
        list.append(QVariant::fromValue(file));
    return list;
}

} // namespace

QVariant ZVGenresView::songModelsOfGenre(const ZVGenreViewModelPtr &genre)
{
    // Takes the songs from the albums, not from genre->songs(), because the request carries models
    // rather than files. The file-name sort of loadSongByGenre works on its own copy, so the order
    // here can differ from the one on screen.
    QList<ZVAudioViewModelPtr> songs;
    for (const ZVAudioAlbumViewModelPtr &album : genre->albums())
        for (const ZVAudioAlbumViewModel::Song &entry : album->songs())
            if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&entry))
                songs.append(*model);
    return modelsOf(songs);
}

void ZVGenresView::onMenuPlayGenre()
{
    if (const ZVGenreViewModelPtr genre = selectedGenre())
        postSongRequest(ZVPlaySongNotification, songModelsOfGenre(genre));
}

void ZVGenresView::onMenuExportGenre()
{
    // "todir" carries the genre's name along with its songs.
    if (const ZVGenreViewModelPtr genre = selectedGenre())
        postSongRequest(ZVExportSongNotification, songModelsOfGenre(genre), {{QStringLiteral("todir"), genre->name()}});
}

void ZVGenresView::deleteGenre()
{
    const ZVGenreViewModelPtr genre = selectedGenre();
    if (!genre)
        return;
    // Sends files, whereas onMenuDeleteSong sends models under the same notification name; a
    // receiver has to handle both kinds of object.
    postSongRequest(ZVDeleteSongNotification, filesOf(genre->songs()));
}

void ZVGenresView::onMenuPlaySong()
{
    const QList<ZVAudioViewModelPtr> songs = selectedSongs();
    if (!songs.isEmpty())
        postSongRequest(ZVPlaySongNotification, modelsOf(songs));
}

void ZVGenresView::onMenuOpenSong()
{
    const QList<ZVAudioViewModelPtr> songs = selectedSongs();
    if (!songs.isEmpty())
        postSongRequest(ZVOpenSongNotification, modelsOf(songs));
}

void ZVGenresView::onMenuExportSong()
{
    const QList<ZVAudioViewModelPtr> songs = selectedSongs();
    if (!songs.isEmpty())
        postSongRequest(ZVExportSongNotification, modelsOf(songs));
}

void ZVGenresView::onMenuDeleteSong()
{
    postSongRequest(ZVDeleteSongNotification, modelsOf(selectedSongs()));
}

void ZVGenresView::shuffleButtonClick()
{
    const ZVGenreViewModelPtr genre = selectedGenre();
    if (!genre)
        return;
    postShuffle(filesOf(genre->songs()));
    layoutParts();
}

void ZVGenresView::shuffleButtonInAlbumClick(int row)
{
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    // A row carrying no album is ignored, as is a row number beyond the current list.
    if (row >= 0 && row < rows.size() && rows.at(row).album)
        postShuffle(ZVGroupedSongList::filesOfAlbum(rows.at(row).album));
}

void ZVGenresView::genresListViewDidDoubleClickAction()
{
    if (const ZVGenreViewModelPtr genre = selectedGenre())
        postShuffle(filesOf(genre->songs()));
}

void ZVGenresView::songListDidDoubleClickAction(int row)
{
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    if (row < 0 || row >= rows.size())
        return;
    const ZVGroupedSongList::Row &clicked = rows.at(row);
    // A header shuffles its whole album, a song is posted as a list of one, and a closing row does
    // nothing.
    if (clicked.kind == ZVGroupedSongList::Row::Header)
        postShuffle(ZVGroupedSongList::filesOfAlbum(clicked.album));
    else if (clicked.kind == ZVGroupedSongList::Row::Song && clicked.song)
        postShuffle({QVariant::fromValue(clicked.song->zvfile())});
}

std::optional<bool> ZVGenresView::songListKeyDown(QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_A:
        m_songList->selectAll();
        return true;
    // Reported as handled although nothing is done here.
    case Qt::Key_V:
        return true;
    case Qt::Key_C:
        onMenuExportSong();
        return false;
    default:
        return false;
    }
}

bool ZVGenresView::validateDrop(const QMimeData *data, bool onRow) const
{
    if (onRow)
        return false;
    // One supported file is enough to accept a mixed drop; acceptDrop sorts out the rest.
    for (const QString &path : ZVGroupedSongList::localPathsOf(data))
        if (ZVFile::isSupportedAudioExt(NSStringZVPath::pathExtension(path)))
            return true;
    return false;
}

bool ZVGenresView::acceptDrop(const QMimeData *data)
{
    QVariantList audio;
    // Uses a different test from validateDrop, so an accepted drag can still end with nothing to
    // import; then false is returned and no request is posted.
    for (const QString &path : ZVGroupedSongList::localPathsOf(data))
        if (ZVGroupedSongList::isImportableAudioPath(path))
            audio.append(path);
    if (audio.isEmpty())
        return false;
    postSongRequest(ZVImportSongNotification, audio);
    return true;
}

// ---- Menus ----

void ZVGenresView::buildMenus()
{
    m_menuGenres = new QMenu(this);
    m_menuGenres->addAction(L(QStringLiteral("AudioPlay")), this, [this] { onMenuPlayGenre(); });
    m_menuGenres->addSeparator();
    // Created without text: genreMenuForEvent writes the genre's name into it each time the menu
    // is asked for.
    m_exportGenreItem = m_menuGenres->addAction(QString(), this, [this] { onMenuExportGenre(); });
    m_menuGenres->addSeparator();

    m_menuSongs = new QMenu(this);
    m_playSongItem = m_menuSongs->addAction(L(QStringLiteral("AudioPlay")), this, [this] { onMenuPlaySong(); });
    m_menuSongs->addSeparator();
    m_menuSongs->addAction(L(QStringLiteral("Open")), this, [this] { onMenuOpenSong(); });
    // Qt names a submenu by its item's text, so the view's own Open With
    // submenu is told apart by its object name.
    m_songOpenWithMenu = new QMenu(L(QStringLiteral("Open With")), m_menuSongs);
    m_songOpenWithMenu->setObjectName(QStringLiteral("SongOpenWidth"));
    m_menuSongs->addMenu(m_songOpenWithMenu);
    // Filled only when about to open, so the applications are looked up for the file last asked
    // about and not on every right-click.
    connect(m_songOpenWithMenu, &QMenu::aboutToShow, this, &ZVGenresView::songOpenWithMenuWillOpen);
    m_menuSongs->addSeparator();
    m_exportSongItem = m_menuSongs->addAction(QString(), this, [this] { onMenuExportSong(); });
    m_menuSongs->addSeparator();
    m_menuSongs->addAction(L(QStringLiteral("MenuDelete")), this, [this] { onMenuDeleteSong(); });
}

void ZVGenresView::songOpenWithMenuWillOpen()
{
    if (!m_lastOpenWithSongName)
        return;
    // The submenu is reused, so the entries of the previous opening have to go first.
    m_songOpenWithMenu->clear();
    QString defaultPath;
    const QStringList others =
        NSApplicationZorvia::applicationsByFileNameDefaultAppPath(*m_lastOpenWithSongName, &defaultPath);
    struct Application
    {
        QString path;
        QString name;
        QIcon icon;
    };
    // A desktop entry's name stands for the application's file name and its
    // identity (the entry's file name) for its version, which entries lack.
    const auto applicationAt = [](const QString &path) -> std::optional<Application> {
        // Applications whose entry is invalid or nameless are left out, the default one included.
        const ZVDesktopEntry entry(path);
        if (!entry.isValid() || entry.name().isEmpty())
            return std::nullopt;
        return Application{path, entry.name(), entry.icon()};
    };
    // Drops the last suffix only: "org.example.player.desktop" gives "org.example.player".
    const auto identity = [](const QString &path) { return QFileInfo(path).completeBaseName(); };
    QList<Application> applications;
    QStringList names;
    for (const QString &path : others)
        if (const std::optional<Application> application = applicationAt(path)) {
            applications.append(*application);
            names.append(application->name);
        }
    const auto addItem = [this](const Application &application, const QString &title) {
        // The path is captured by value, since the application list is local and gone by the time
        // the item is chosen.
        QAction *item =
            m_songOpenWithMenu->addAction(title, this, [this, path = application.path] { onMenuOpenWithItem(path); });
        item->setData(application.path);
        if (!application.icon.isNull())
            item->setIcon(QIcon(application.icon.pixmap(16, 16)));
    };
    if (const std::optional<Application> defaultApplication =
            defaultPath.isEmpty() ? std::nullopt : applicationAt(defaultPath)) {
        const QString &name = defaultApplication->name;
        // The two-argument form of arg() replaces both places in one pass, so a "%2" inside an
        // application's name is not taken for a placeholder.
        addItem(*defaultApplication, names.contains(name)
                                         ? QStringLiteral("%1 (default) (%2)").arg(name, identity(defaultPath))
                                         : QStringLiteral("%1 (default)").arg(name));
        // Added after the check above, which must see only the other applications, and before the
        // loop below, which must count the default too. With a default "Player" and one other
        // "Player", the count is 2 and both items show their identity.
        names.append(name);
        if (!applications.isEmpty())
            m_songOpenWithMenu->addSeparator();
    }
    QCollator collator;
    std::sort(applications.begin(), applications.end(),
              [&](const Application &a, const Application &b) { return collator.compare(a.name, b.name) < 0; });
    for (const Application &application : applications)
        addItem(application, names.count(application.name) > 1
                                 ? QStringLiteral("%1 (%2)").arg(application.name, identity(application.path))
                                 : application.name);
}

void ZVGenresView::onMenuOpenWithItem(const QString &appPath)
{
    // The songs are those selected when the item is chosen, while the applications were listed for
    // the single remembered file name.
    const QList<ZVAudioViewModelPtr> songs = selectedSongs();
    if (!songs.isEmpty())
        postSongRequest(ZVOpenSongNotification, modelsOf(songs), {{QStringLiteral("appPath"), appPath}});
}

QMenu *ZVGenresView::genreMenuForEvent()
{
    const ZVGenreViewModelPtr genre = selectedGenre();
    if (!genre)
        return nullptr;
    m_exportGenreItem->setText(L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), genre->name()));
    return m_menuGenres;
}

QMenu *ZVGenresView::songMenuForRow(int clickedRow)
{
    (void)clickedRow;
    // The selection, not the clicked row, decides which menu is given and what it names.
    const QList<int> selected = m_songList->selectedRows();
    const QList<ZVGroupedSongList::Row> rows = m_songList->rows();
    if (selected.isEmpty())
        return nullptr;
    if (selected.size() == 1) {
        // value() returns a temporary, which the const reference keeps alive to the end of the
        // block. A lone header or closing row has no song and gets no menu.
        const ZVGroupedSongList::Row &row = rows.value(selected.first());
        if (row.kind != ZVGroupedSongList::Row::Song || !row.song)
            return nullptr;
        m_lastOpenWithSongName = row.song->zvfile()->name();
        m_exportSongItem->setText(
            L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), row.song->zvfile()->name()));
    } else {
        const ZVGroupedSongList::Row &first = rows.value(selected.first());
        if (first.song && first.song->zvfile())
            m_lastOpenWithSongName = first.song->zvfile()->name();
        // Counts selected rows of any kind: three rows put "3" and the localised "items" in place
        // of "%@".
        m_exportSongItem->setText(
            L(QStringLiteral("MenuExport_Items"))
                .replace(QStringLiteral("%@"),
                         QStringLiteral("%1 %2").arg(selected.size()).arg(L(QStringLiteral("items")))));
    }
    m_playSongItem->setEnabled(true);
    return m_menuSongs;
}
