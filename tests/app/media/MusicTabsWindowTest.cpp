// The music page's albums, genres and artists tabs and the player bar in
// the real main window, offscreen, over a simulated phone with tagged songs:
// album tiles with their embedded artwork or the placeholder (also when a
// reload remakes them while the artwork is on its way), the album
// detail opened and closed by click and Command+arrows, the genres and
// artists lists with their rows, heights, counts and menus, shuffles that
// reach the player, and the bar driven by the host's state dictionaries
// with its requests reaching the host. Screenshots go to build/screenshots.

#include "app/content/PageTestSupport.h"
#include "app/media/MusicPageWindowFixture.h"

#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVArtistListView.h"
#include "media/ZVArtistSongCells.h"
#include "media/ZVAudioAlbumDetailView.h"
#include "media/ZVAudioAlbumItemView.h"
#include "media/ZVAudioPlayerViewController.h"
#include "media/ZVGenresView.h"
#include "media/ZVPlayButton.h"
#include "media/ZVPlayerTitleField.h"
#include "photos/browser/ZVFileNameView.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>

namespace {

// Drives the page the way a user would and reads the answers back from its views and view models.
// Each test calls open before it touches page or table, switches tabs, acts, and then waits on the
// event loop, because artwork, playback and the opening of the album detail arrive later. Albums
// are found by name and turned into grid positions here; mouse clicks go through the grid's
// viewport, while key presses are handed straight to the page. What reached the player is read
// from the fixture's m_host and m_plays.
class MusicTabsWindowTest : public MusicPageWindowTest
{
protected:
    // Makes the cover in memory, since open takes the picture as encoded bytes. One flat colour
    // keeps the middle pixel red at whatever size a tile scales it to, and PNG loses none of it.
    static QByteArray redPicture()
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        QByteArray bytes;
        // The buffer writes through this pointer directly into bytes, so bytes is complete once
        // save returns and has to outlive the buffer.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void shot(const QString &name)
    {
        // Pending layout and show events are handled first, so that the grab has the state the
        // test has just produced.
        QCoreApplication::processEvents();
        const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
        // mkpath makes missing parents too and succeeds when the folder is already there, so tests
        // can take screenshots in any order.
        QDir().mkpath(folder);
        EXPECT_TRUE(f.window->window()->grab().save(folder + QLatin1Char('/') + name));
    }

    // Finds the tile through the album's position, because item i of section 0 stands for element
    // i of allAlbumArray. The first album of that name wins. The result is null when no album
    // matches or when the grid has no tile view for it. An empty name finds the album of the
    // untagged songs.
    ZVAudioAlbumItemView *tileOf(const QString &name) const
    {
        IBCollectionView *grid = page->allAlbumsView();
        for (qsizetype i = 0; i < page->allAlbumArray().size(); ++i)
            if (page->allAlbumArray().at(i)->name() == name)
                return qobject_cast<ZVAudioAlbumItemView *>(grid->itemViewWithIndexSet(IBSectionIndexSet(0, i)));
        return nullptr;
    }

    // Once no tile waits any more, the "North" tile shows the red picture of its songs.
    void expectNorthShowsItsArtwork()
    {
        // The tile is looked up again on every poll, as a reload can replace it. An image alone
        // would prove nothing, since the placeholder is one too, so the count of waiting tiles
        // must also be zero.
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                ZVAudioAlbumItemView *north = tileOf(QStringLiteral("North"));
                return north && !north->image().isNull() && page->observedTileCount() == 0;
            },
            10000));
        const QImage north = tileOf(QStringLiteral("North"))->image();
        // The centre is clear of borders and rounded corners. The picture has red 200 and green
        // 30, so the limits 150 and 80 leave room for scaling but not for a grey placeholder.
        const QColor middle = north.pixelColor(north.width() / 2, north.height() / 2);
        EXPECT_GT(middle.red(), 150);
        EXPECT_LT(middle.green(), 80);
    }

    // Clicks the middle of the artwork rather than of the whole tile. If the tile is missing, the
    // assertion leaves only this helper, without a click, and the test goes on to its next check.
    void clickTile(const QString &name)
    {
        ZVAudioAlbumItemView *tile = tileOf(name);
        ASSERT_NE(tile, nullptr);
        // The frame is in the tile's coordinates while the click is delivered to the viewport, so
        // the point has to be mapped before it is sent.
        const QPoint inGrid = tile->mapTo(page->allAlbumsView()->viewport(), tile->imageFrameRect().center().toPoint());
        QTest::mouseClick(page->allAlbumsView()->viewport(), Qt::LeftButton, {}, inGrid);
        QCoreApplication::processEvents();
    }

    // Calls the page's key handler directly, so the result does not depend on which widget has the
    // focus offscreen.
    void keyOnGrid(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        page->collectionViewDidKeyDownEvent(page->allAlbumsView(), &event);
        QCoreApplication::processEvents();
    }
};

TEST_F(MusicTabsWindowTest, AlbumTilesShowTheirArtworkAndOpenTheirSongsUnderTheirRow)
{
    open(redPicture());
    showTab(ZVAudioViewController::TabAlbum);
    IBCollectionView *grid = page->allAlbumsView();
    ASSERT_TRUE(grid->isVisible());
    // On this tab the status counts albums, not songs: the five songs make up North, South and
    // Live.
    EXPECT_EQ(page->bottomStatusText(), QStringLiteral("3 %1").arg(platform::L(QStringLiteral("items"))));
    expectNorthShowsItsArtwork();
    // An album without a picture shows the placeholder.
    ZVAudioAlbumItemView *south = tileOf(QStringLiteral("South"));
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south->number(), 1u);
    // Only the size is compared, which is enough to tell that the tile has an image of the
    // placeholder's dimensions.
    EXPECT_EQ(south->image().size(), ZVAudioAlbumViewModel::placeholder().size());

    clickTile(QStringLiteral("Live"));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->albumDetailView() && page->albumDetailView()->isVisible(); }));
    // The page's model, the detail's title and its song count are checked apart, since each could
    // lag behind the click on its own.
    EXPECT_EQ(page->expandedAlbumViewModel()->name(), QStringLiteral("Live"));
    EXPECT_EQ(page->albumDetailView()->titleText()->text(), QStringLiteral("Live"));
    EXPECT_EQ(page->albumDetailView()->gridView()->itemCountInSectionIndex(0), 2);
    // The panel has finished opening.
    EXPECT_TRUE(testsupport::waitFor([&] {
        // A visible detail may still be sliding open. The grid's content view can also be null at
        // first, so it is tested before its height is read.
        return grid->extensionContentView() &&
               grid->extensionContentView()->height() >= page->albumDetailView()->height();
    }));
    shot(QStringLiteral("music-albums.png"));

    // Songs chosen in the detail are the page's selection.
    page->albumDetailView()->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 1)});
    // With an album open, the page has to answer with the song chosen inside it and not with the
    // album. Index 1 is the second song of Live, after Delta.
    ASSERT_EQ(page->selectedViewModelItems().size(), 1);
    EXPECT_EQ(std::static_pointer_cast<ZVAudioViewModel>(page->selectedViewModelItems().first())->title(),
              QStringLiteral("Echo"));

    // Qt delivers the Mac's Command key as ControlModifier, so this is Command+Up, which closes
    // the open album.
    keyOnGrid(Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->expandedAlbumViewModel(); }));
    // The index works out as 0, because the first element is found at its own position. Something
    // must be selected here, as Command+Down opens the selected album.
    grid->selectItemWithIndexSet(IBSectionIndexSet(0, page->allAlbumArray().indexOf(page->allAlbumArray().at(0))));
    keyOnGrid(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(page->expandedAlbumViewModel()) << "Command+Shift+down does nothing";
    keyOnGrid(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->expandedAlbumViewModel() != nullptr; }));
    // Compares the view models themselves, not their names, so it has to be the very album that
    // was selected.
    EXPECT_EQ(page->expandedAlbumViewModel(), page->allAlbumArray().at(0));
}

TEST_F(MusicTabsWindowTest, SongsWithoutAnAlbumTagShowAsANamedAlbumWithItsWholeCount)
{
    // The same songs as the other album tests, so the pictures they keep agree.
    open(redPicture());
    ZVDemoSongs::Tags untagged = titled(QStringLiteral("Foxtrot"));
    // The song is written to the phone's folder after the page has loaded, so the page learns of
    // it only through the refetch that follows.
    ASSERT_TRUE(ZVDemoSongs::writeSong(phoneFile(QStringLiteral("Music/f.wav")), 1000, untagged));
    ASSERT_TRUE(refetch());
    // Five songs and the new one make six. The tab is switched only after that, so that the albums
    // are grouped with the new song among them.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 6; }, 10000));
    showTab(ZVAudioViewController::TabAlbum);
    // The album's own name stays empty and only the label puts a readable name in its place, hence
    // the search by an empty string.
    ZVAudioAlbumItemView *tile = tileOf(QString());
    ASSERT_NE(tile, nullptr);
    const QString shown = tile->titleLabel()->attributedTitle().string();
    EXPECT_EQ(shown, platform::L(QStringLiteral("Unknown Album")) + QStringLiteral(" (1)"));
    // The label must be at least as wide as its text, or the count at the end would be cut off.
    EXPECT_GE(tile->titleLabel()->width(), tile->titleLabel()->attributedTitleSize().width());

    // Its songs open under the same name.
    clickTile(QString());
    ASSERT_TRUE(testsupport::waitFor([&] { return page->albumDetailView() && page->albumDetailView()->isVisible(); }));
    // The detail's title has the name alone, without the count that the tile adds.
    EXPECT_EQ(page->albumDetailView()->titleText()->text(), platform::L(QStringLiteral("Unknown Album")));
}

TEST_F(MusicTabsWindowTest, TilesRemadeByAReloadWhileArtworkIsOnItsWayStillGetIt)
{
    open(redPicture());
    // The segment is set and the switch called by hand, with no event processing of the test's own
    // before the next check, since an answer handled in between could leave no tile waiting.
    page->segButton()->setSelectedSegment(ZVAudioViewController::TabAlbum);
    page->swichShowMode(nullptr);
    // No answer has been taken yet: every tile still waits for its picture.
    ASSERT_GT(page->observedTileCount(), 0);
    // Remakes the tiles while requests made for the old ones are still open. The check after it
    // looks North up afresh, so it is a new tile that must receive the picture.
    page->reloadAllAlbumsView();
    expectNorthShowsItsArtwork();
}

TEST_F(MusicTabsWindowTest, ADoubleClickedAlbumPlaysShuffledThroughThePlayer)
{
    open();
    showTab(ZVAudioViewController::TabAlbum);
    // Both returns must have the same type for the lambda's result to be deduced, hence
    // qsizetype(-1). That value means "not found" and fails the assertion below.
    const qsizetype live = [&] {
        for (qsizetype i = 0; i < page->allAlbumArray().size(); ++i)
            if (page->allAlbumArray().at(i)->name() == QStringLiteral("Live"))
                return i;
        return qsizetype(-1);
    }();
    ASSERT_GE(live, 0);
    page->collectionViewDidDoubleClickItemView(page->allAlbumsView(), IBSectionIndexSet(0, live));
    // Nothing was played before in this test, so the first entry can only come from the double
    // click.
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_plays->isEmpty(); }, 10000));
    ASSERT_TRUE(m_host->playingList());
    EXPECT_TRUE(m_host->playingList()->shuffle());
    // Shuffling changes the order but keeps the list whole: both songs of Live are in it.
    EXPECT_EQ(m_host->playingList()->numberOfItems(), 2u);
}

TEST_F(MusicTabsWindowTest, TheGenresTabListsGenresAndTheirSongsGroupedByAlbum)
{
    open();
    showTab(ZVAudioViewController::TabGenre);
    ZVGenresView *genres = page->allGenresView();
    ASSERT_NE(genres, nullptr);
    ASSERT_TRUE(genres->isVisible());
    QStringList names;
    for (const ZVGenreViewModelPtr &genre : genres->genres())
        names << genre->name();
    // The lists are compared in order, so the entry for songs without a genre has to come last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Jazz"), QStringLiteral("Rock"),
                                  platform::L(QStringLiteral("Unknown Genres"))}));
    EXPECT_EQ(genres->genresListView()->rowHeight(0), ZVGenresView::GenreRowHeight);
    // Jazz: one album "Live" of two songs: header, two songs, closing row.
    const QList<ZVGroupedSongList::Row> rows = genres->songList()->rows();
    ASSERT_EQ(rows.size(), 4);
    // The kind of row decides its height: the header takes 116, each song 36 and the closing row
    // 11, so Jazz needs 116 + 36 + 36 + 11 = 199 in all.
    EXPECT_EQ(genres->songListView()->rowHeight(0), 116);
    EXPECT_EQ(genres->songListView()->rowHeight(1), 36);
    EXPECT_EQ(genres->songListView()->rowHeight(3), 11);
    // No genre was clicked, so this also shows that the first one is opened by itself. The bar
    // counts one album and two songs.
    EXPECT_EQ(genres->navbarView()->titleField()->text(), QStringLiteral("Jazz"));
    EXPECT_EQ(genres->navbarView()->detailField()->text(), ZVSongsNavbar::countsText(1, 2));
    // Unlike on the albums tab, the status counts the songs of the shown genre, 2, and not the
    // three genres.
    EXPECT_EQ(page->bottomStatusText(), QStringLiteral("2 %1").arg(platform::L(QStringLiteral("items"))));
    shot(QStringLiteral("music-genres.png"));

    // The song menu offers to export the song by name; an album header alone has no menu.
    genres->songList()->selectRows({1});
    QMenu *menu = genres->songMenuForRow(1);
    ASSERT_NE(menu, nullptr);
    // Either file name will do, so the check does not rest on the order of the two songs within
    // the album.
    bool named = false;
    for (QAction *item : menu->actions())
        named =
            named || item->text().contains(QStringLiteral("d.wav")) || item->text().contains(QStringLiteral("e.wav"));
    EXPECT_TRUE(named);
    EXPECT_EQ(page->selectedViewModelItems().size(), 1);
    genres->songList()->selectRows({0});
    // Row 1 was selected a moment ago, so an empty selection also shows that choosing a header
    // drops the former one.
    EXPECT_TRUE(genres->songList()->selectedRows().isEmpty()) << "headers cannot be selected";
    EXPECT_EQ(genres->songMenuForRow(0), nullptr);

    // The bar's shuffle plays the genre in the player.
    genres->navbarView()->shuffleButton()->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_plays->isEmpty(); }, 10000));
    EXPECT_TRUE(m_host->playingList()->shuffle());
    EXPECT_EQ(m_host->playingList()->numberOfItems(), 2u);
}

// The applications that open the test songs: "Player" the default, a second
// entry also named "Player", "Editor" and "Wave Tool".
class MusicOpenWithTest : public MusicTabsWindowTest
{
protected:
    // Registers the applications before a test opens the page. Each gets the type that this
    // system's MIME database gives a .wav name, so the test does not depend on how that type is
    // spelled here.
    void SetUp() override
    {
        MusicTabsWindowTest::SetUp();
        // MatchExtension goes by the name alone, as no such file need exist on this machine. The
        // semicolon ends the entry the way lists in desktop files are written.
        const QByteArray type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("e.wav"), QMimeDatabase::MatchExtension).name().toUtf8() +
            ";";
        player = apps.add(QStringLiteral("Player"), type);
        editor = apps.add(QStringLiteral("Editor"), type);
        apps.add(QStringLiteral("Wave Tool"), type);
        // The copy has the same display name under another file name, which gives two applications
        // that can be told apart only by their files.
        QFile::copy(player, apps.folder() + QStringLiteral("/applications/player-beta.desktop"));
        // chopped(1) takes the semicolon off again, because the default is set for a single type
        // and not for a list.
        apps.setDefault(type.chopped(1), QStringLiteral("Player"));
    }
    // Separators have no text of their own, so they are written as "-" to make their place in the
    // menu comparable.
    static QStringList titlesOf(const QMenu *menu)
    {
        QStringList titles;
        for (const QAction *item : menu->actions())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return titles;
    }
    // Looks at this menu's own entries only, not into submenus, and wants the whole text to match.
    // The result is null if there is none.
    static QAction *itemTitled(const QMenu *menu, const QString &title)
    {
        for (QAction *item : menu->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }

    pagetest::ApplicationDatabase apps;
    // The path of the desktop file, not the title. The editor's is compared with the application
    // path in the request.
    QString player;
    QString editor;
};

TEST_F(MusicOpenWithTest, TheGenresSongMenuListsItsOwnApplicationsAndTheChosenOneOpensTheSongs)
{
    open();
    showTab(ZVAudioViewController::TabGenre);
    ZVGenresView *genres = page->allGenresView();
    ASSERT_NE(genres, nullptr);
    // The submenu exists before any song menu does and is filled on aboutToShow. The test emits
    // that signal by hand, so no popup has to be shown.
    QMenu *openWith = genres->songOpenWithMenu();
    ASSERT_NE(openWith, nullptr);
    // Before the song menu was asked for there is no song to list applications for.
    Q_EMIT openWith->aboutToShow();
    EXPECT_TRUE(openWith->actions().isEmpty());

    // Jazz: the header, Delta (d.wav), Echo (e.wav).
    genres->songList()->selectRows({2});
    QMenu *menu = genres->songMenuForRow(2);
    ASSERT_NE(menu, nullptr);
    // Asking for the song menu is what sets this name. Without that step the submenu stays empty,
    // as was just seen.
    EXPECT_EQ(genres->lastOpenWithSongName(), std::optional<QString>(QStringLiteral("e.wav")));
    QAction *openWithItem = itemTitled(menu, platform::L(QStringLiteral("Open With")));
    ASSERT_NE(openWithItem, nullptr);
    EXPECT_EQ(openWithItem->menu(), openWith);

    Q_EMIT openWith->aboutToShow();
    // The default comes first, set off by a separator, and the others follow by name. Because two
    // applications are called Player, both get a distinguishing word in brackets, for the copy its
    // file name player-beta. Editor and Wave Tool are unique and get none.
    EXPECT_EQ(titlesOf(openWith),
              (QStringList{QStringLiteral("Player (default) (Player)"), QStringLiteral("-"), QStringLiteral("Editor"),
                           QStringLiteral("Player (player-beta)"), QStringLiteral("Wave Tool")}));
    // Asked again, the submenu is filled anew, not doubled.
    Q_EMIT openWith->aboutToShow();
    // Four applications and one separator make five; a second filling on top of the first would
    // make ten.
    EXPECT_EQ(titlesOf(openWith).size(), 5);

    // The observer writes into request by reference. It is declared before guard and so is
    // destroyed after it.
    QVariantMap request;
    QObject guard;
    platform::NotificationCenter::defaultCenter().addObserver(
        &guard, ZVOpenSongNotification, nullptr, [&](const platform::Notification &notification) {
            // There are two levels with the same key: "object" in userInfo holds the request map,
            // and "object" inside that map holds the songs.
            request = notification.userInfo.value(QStringLiteral("object")).toMap();
        });
    QAction *chosen = itemTitled(openWith, QStringLiteral("Editor"));
    ASSERT_NE(chosen, nullptr);
    chosen->trigger();
    // Read without waiting, so the notification has to be delivered before trigger returns.
    EXPECT_EQ(request.value(QStringLiteral("appPath")).toString(), editor);
    const auto songs = request.value(QStringLiteral("object")).value<ZVViewModelList>();
    ASSERT_EQ(songs.size(), 1);
    EXPECT_EQ(songs.first()->rawfilename(), QStringLiteral("e.wav"));
}

TEST_F(MusicOpenWithTest, TheArtistsSongMenuHasThePageFillItsOpenWithForTheSelectedSong)
{
    open();
    showTab(ZVAudioViewController::TabArtist);
    ZVArtistListView *artists = page->allArtistsView();
    ASSERT_NE(artists, nullptr);
    const QList<ZVGroupedSongList::Row> rows = artists->songList()->rows();
    // Rows mix headers, songs and closing rows, so the song is searched for. The kind is tested
    // first, and song is used on song rows only. -1 means it was not found.
    int echo = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).kind == ZVGroupedSongList::Row::Song && rows.at(i).song->title() == QStringLiteral("Echo"))
            echo = i;
    ASSERT_GE(echo, 0);
    artists->songList()->selectRows({echo});
    QMenu *menu = artists->songsMenuForRow(echo);
    ASSERT_NE(menu, nullptr);
    QAction *openWithItem = itemTitled(menu, platform::L(QStringLiteral("Open With")));
    ASSERT_NE(openWithItem, nullptr);
    ASSERT_NE(openWithItem->menu(), nullptr);
    Q_EMIT openWithItem->menu()->aboutToShow();
    const QStringList titles = titlesOf(openWithItem->menu());
    // Here the default has its plain name, without the additions of the genres submenu. value(0)
    // gives an empty string for an empty list, so the check fails instead of crashing.
    EXPECT_EQ(titles.value(0), QStringLiteral("Player"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Editor")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Wave Tool")));
}

TEST_F(MusicTabsWindowTest, AGenreRowStaysSelectedOverAReloadWhileItIsInTheList)
{
    open();
    showTab(ZVAudioViewController::TabGenre);
    ZVGenresView *genres = page->allGenresView();
    ASSERT_NE(genres, nullptr);
    // Row 2 is the last of the three genres, so the shortened list that follows no longer reaches
    // it.
    genres->genresListView()->selectRow(2);
    EXPECT_EQ(genres->lastGenreSelectRow(), 2);
    genres->reloadData(page->allGenresArray().mid(0, 1));
    EXPECT_EQ(genres->navbarView()->titleField()->text(), QStringLiteral("Jazz")) << "row 2 is gone: row 0";
    genres->reloadData({});
    // isVisibleTo asks whether the bar is hidden within the genres view, whatever the state of the
    // windows around it.
    EXPECT_FALSE(genres->navbarView()->isVisibleTo(genres));
    EXPECT_TRUE(genres->songList()->rows().isEmpty());
}

TEST_F(MusicTabsWindowTest, TheArtistsTabListsArtistsAndTheirAlbumsSongs)
{
    open();
    showTab(ZVAudioViewController::TabArtist);
    ZVArtistListView *artists = page->allArtistsView();
    ASSERT_NE(artists, nullptr);
    ASSERT_TRUE(artists->isVisible());
    QStringList names;
    for (const ZVAudioArtistViewModelPtr &artist : artists->artistController()->artistArray())
        names << artist->artistName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"),
                                  platform::L(QStringLiteral("Unknown Artist"))}));
    EXPECT_EQ(artists->artistController()->artistsTable()->rowHeight(0), ZVArtistController::RowHeight);
    EXPECT_EQ(artists->artistController()->standingRowHeight(), ZVArtistController::StandingRowHeight);
    // Ann: two albums, three songs, and one closing row at the end.
    const QList<ZVGroupedSongList::Row> rows = artists->songList()->rows();
    // Two headers, three songs and a closing row make six. Each album has its own header, but the
    // closing row comes once for the artist.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.last().kind, ZVGroupedSongList::Row::Closing);
    EXPECT_EQ(artists->songsTable()->rowHeight(0), 116);
    // Three songs in two albums are split 1 + 2 or 2 + 1. The second header is at row 2 after
    // header and one song, otherwise at row 3.
    const int secondHeader = rows.at(2).kind == ZVGroupedSongList::Row::Header ? 2 : 3;
    // A header below another album is 126 high, ten more than the first one's 116.
    EXPECT_EQ(artists->songsTable()->rowHeight(secondHeader), 126);
    EXPECT_EQ(artists->navbarView()->detailField()->text(), ZVSongsNavbar::countsText(2, 3));
    // The first artist is selected: one of three.
    EXPECT_EQ(page->bottomStatusText(),
              QStringLiteral("%1 1 %2 (%3 3 %4)")
                  .arg(platform::L(QStringLiteral("Selected")), platform::L(QStringLiteral("item")),
                       platform::L(QStringLiteral("Total")), platform::L(QStringLiteral("items"))));
    shot(QStringLiteral("music-artists.png"));

    // The artist's Export names the artist; a song's Play plays its album from that song.
    QMenu *artistMenu = *artists->artistController()->tableViewMenuForEvent(nullptr, nullptr);
    // The menu was asked for with neither table nor event, so it has to come from the selected
    // artist, Ann.
    ASSERT_NE(artistMenu, nullptr);
    bool named = false;
    for (QAction *item : artistMenu->actions())
        named = named || item->text().contains(QStringLiteral("Ann"));
    EXPECT_TRUE(named);
    int songRow = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).kind == ZVGroupedSongList::Row::Song && rows.at(i).song->title() == QStringLiteral("Echo"))
            songRow = i;
    ASSERT_GE(songRow, 0);
    artists->tableViewDidDoubleClickAction(songRow);
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_plays->isEmpty(); }, 10000));
    ASSERT_TRUE(m_host->playingAudioItem());
    EXPECT_EQ(m_host->playingAudioItem()->title(), QStringLiteral("Echo"));
    EXPECT_EQ(page->selectedViewModelItems().size(), 1);
    // The playing song's row shows the speaker.
    ASSERT_TRUE(testsupport::waitFor([&] {
        // The row view is fetched anew on every poll, since it may be remade when playback starts.
        // A missing row or a cell of another kind counts as "not yet".
        auto *row = qobject_cast<ZVArtistSongRowView *>(artists->songList()->rowViewAt(songRow));
        auto *cell = row ? qobject_cast<ZVArtistsSongCell *>(row->content()) : nullptr;
        return cell && cell->voiceImageView()->isVisibleTo(cell);
    }));
}

TEST_F(MusicTabsWindowTest, AfterAReloadTheShownArtistIsOneOfTheNewList)
{
    open();
    showTab(ZVAudioViewController::TabArtist);
    ZVArtistListView *artists = page->allArtistsView();
    ASSERT_NE(artists, nullptr);
    artists->artistController()->artistsTable()->selectRow(2);
    EXPECT_EQ(artists->artistSelectIndex(), 2);
    // The selected name survives a reload that moves it.
    QList<ZVAudioArtistViewModelPtr> moved = artists->artistController()->artistArray();
    std::reverse(moved.begin(), moved.end());
    artists->reloadDataWithArtists(moved);
    EXPECT_EQ(artists->shownArtist()->artistName(), platform::L(QStringLiteral("Unknown Artist")));
    // A shorter list without it keeps the index inside the list.
    artists->reloadDataWithArtists(moved.mid(1, 1));
    // Only Bob is left, so the former name is gone and the index falls back to 0, the one valid
    // position.
    ASSERT_NE(artists->shownArtist(), nullptr);
    EXPECT_EQ(artists->artistSelectIndex(), 0);
    artists->reloadDataWithArtists({});
    EXPECT_EQ(artists->allItemCount(), 0);
    EXPECT_TRUE(artists->songList()->rows().isEmpty());
}

TEST_F(MusicTabsWindowTest, ThePlayerBarShowsTheHostsStateAndItsRequestsReachTheHost)
{
    open();
    const int row = rowOf(QStringLiteral("Alpha"));
    ASSERT_GE(row, 0);
    // visualRect is in viewport coordinates, which is also where the double click is sent, so no
    // mapping is needed.
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_plays->isEmpty(); }, 10000));
    ASSERT_TRUE(f.window->hasAudioUI());
    ZVAudioPlayerViewController *bar = f.window->audioPlayerViewController();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->serialNumber(), QStringLiteral("MUSIC-1"));
    EXPECT_EQ(bar->playerView()->titleField()->title(), QStringLiteral("Alpha"));
    EXPECT_EQ(bar->playerView()->titleField()->artist(), QStringLiteral("Ann"));
    EXPECT_NEAR(bar->playerView()->duration(), 3.0, 0.2);
    // The service reports playing: the poll shows the pause image.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    // The button shows what a press would do, so while the song plays its image is the pause one.
    // The change comes with a poll and not with the call, hence the wait.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return bar->playButtonImageName() == QStringLiteral("audio_pause"); }, 10000));
    shot(QStringLiteral("music-player-bar.png"));

    // Next from the bar announces the next song of the list.
    const QString before = m_host->playingAudioItem()->path();
    bar->playerView()->nextButton()->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return m_host->playingAudioItem()->path() != before; }));
    // Checked without another wait: by the time the host has moved on, the bar must already have
    // the new title.
    EXPECT_EQ(bar->playerView()->titleField()->title(), m_host->playingAudioItem()->title());

    // Close takes the bar away.
    bar->playerView()->closeButton()->click();
    EXPECT_TRUE(testsupport::waitFor([&] { return !f.window->hasAudioUI(); }));
}

TEST_F(MusicTabsWindowTest, TheQuickLookPreviewZoomsFromTheSongsRowAndFollowsTheKeys)
{
    open();
    const int row = rowOf(QStringLiteral("Bravo"));
    ASSERT_GE(row, 0);
    const ZVViewModelPtr bravo = page->allSongArray().at(row);
    const QRectF from = page->screenRectForItem(bravo);
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    const QPoint global = table->viewport()->mapToGlobal(cell.topLeft());
    // The zoom starts from a point, not an area: 4 to the right of the row's left edge and half a
    // row down. With the row's corner at (100, 200) and a row height of 25 it is (104, 212.5).
    EXPECT_EQ(from.size(), QSizeF(0, 0));
    EXPECT_DOUBLE_EQ(from.x(), global.x() + 4);
    EXPECT_DOUBLE_EQ(from.y(), global.y() + table->verticalHeader()->defaultSectionSize() / 2.0);
    // Not in the list shown: nowhere.
    showTab(ZVAudioViewController::TabAlbum);
    EXPECT_TRUE(page->screenRectForItem(bravo).isNull());
    showTab(ZVAudioViewController::TabSong);

    // Makes the row both current and the only one selected, so that Down has a definite place to
    // start from.
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(page->previewPanelHandleEvent(nullptr, &down));
    // The key was given to the preview, yet it moves the table's selection from Bravo to the song
    // below. The preview's own reload is only marked as pending.
    EXPECT_EQ(selectedTitles(), QStringList{shownTitles().at(row + 1)});
    EXPECT_TRUE(page->hasPendingQuicklookReload());
    QEvent other(QEvent::MouseButtonPress);
    // False tells the caller that the page did not use the event; here that is anything but the
    // key press.
    EXPECT_FALSE(page->previewPanelHandleEvent(nullptr, &other));
}

TEST_F(MusicTabsWindowTest, AColumnIsReorderedOnlyWhenItMayBe)
{
    open();
    QHeaderView *header = table->horizontalHeader();
    // Presses the middle of the column's header, away from the edges where a drag would resize it,
    // and reports whether sections could be moved at that moment.
    const auto press = [&](const QString &identifier) {
        ZVTableColumn *column = table->tableColumnWithIdentifier(identifier);
        const int logical = table->columnLayout()->logicalIndexOf(column);
        const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        // Read between press and release, because the header has one setting for all its columns
        // and it is decided anew by the column being pressed.
        const bool movable = header->sectionsMovable();
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        return movable;
    };
    EXPECT_TRUE(press(QStringLiteral("time")));
    table->tableColumnWithIdentifier(QStringLiteral("time"))->setCanReorder(false);
    EXPECT_FALSE(press(QStringLiteral("time")));
}

TEST_F(MusicTabsWindowTest, WithoutThePlayerThereIsNoArtistsViewAndNoPlayItem)
{
    // Set before open, so that the page is built without the player from the start.
    platform::UserDefaults::standard().setBoolForKey(false, TDSettingsKeys::UseAudioPlayer);
    open();
    EXPECT_EQ(page->segButton()->segmentCount(), 5);
    EXPECT_EQ(page->allArtistsView(), nullptr);
    EXPECT_TRUE(page->allArtistArray().isEmpty()) << "artists are not regrouped";
    EXPECT_TRUE(page->allGenresArray().isEmpty()) << "genres are not regrouped";
    // The tab can still be chosen, as all five segments remain. It simply has no view, and the
    // status counts zero items.
    showTab(ZVAudioViewController::TabArtist);
    EXPECT_EQ(page->viewForTab(ZVAudioViewController::TabArtist), nullptr);
    EXPECT_EQ(page->bottomStatusText(), QStringLiteral("0 %1").arg(platform::L(QStringLiteral("items"))));
    showTab(ZVAudioViewController::TabAlbum);
    page->allAlbumsView()->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
    QMenu *menu = page->collectionViewMenuIndextSet(page->allAlbumsView(), IBSectionIndexSet(0, 0));
    ASSERT_NE(menu, nullptr);
    for (QAction *item : menu->actions())
        EXPECT_NE(item->text(), platform::L(QStringLiteral("AudioPlay")));
    // The standard defaults are shared by the whole process, so the key is taken out again for the
    // tests that run afterwards.
    platform::UserDefaults::standard().removeObjectForKey(TDSettingsKeys::UseAudioPlayer);
}

} // namespace
