// The music page in the real main window, offscreen, over a simulated phone
// with tagged songs: the user clicks the Music row and sees the songs and the
// status line, switches tabs, sorts, keeps a selection over reloads and
// sorts, imports by menu, paste and drop, exports flat and into a genre's
// folder, deletes after confirming, plays a song by double-click through
// the audio-player host and a scripted service, and sees the phone's changes
// arrive while a song plays.

#include "app/media/MusicPageWindowFixture.h"

#include "platform/UserDefaults.h"
#include "support/CaseName.h"

#include <QPointer>
#include <QScrollBar>

TEST_F(MusicPageWindowTest, TheMusicRowShowsEverySongTheTabsAndTheStatusLine)
{
    open();
    EXPECT_EQ(page->selectedAudioTab(), ZVAudioViewController::TabSong);
    EXPECT_TRUE(table->isVisible());
    ASSERT_EQ(page->segButton()->segmentCount(), 5);
    EXPECT_EQ(page->segButton()->labelForSegment(4), platform::L(QStringLiteral("AudioTabFolder")));
    EXPECT_EQ(shownTitles().size(), 5);
    const QString items = platform::L(QStringLiteral("items"));
    // With nothing selected the line gives just the total.
    EXPECT_EQ(page->bottomStatusText(), QStringLiteral("5 %1").arg(items));

    selectTitles({QStringLiteral("Bravo")});
    // Once a song is selected the line gives both counts, in the form "Selected 1 item (Total 5
    // items)", with singular and plural looked up separately.
    EXPECT_EQ(page->bottomStatusText(),
              QStringLiteral("%1 1 %2 (%3 5 %4)")
                  .arg(platform::L(QStringLiteral("Selected")), platform::L(QStringLiteral("item")),
                       platform::L(QStringLiteral("Total")), items));

    // The regrouped library: three artists (one unknown), three genres.
    QStringList artists;
    for (const ZVAudioArtistViewModelPtr &artist : page->allArtistArray())
        artists << artist->artistName();
    EXPECT_EQ(artists.size(), 3);
    EXPECT_TRUE(artists.contains(platform::L(QStringLiteral("Unknown Artist"))));
    EXPECT_EQ(page->allGenresArray().size(), 3);
    EXPECT_EQ(page->allAlbumArray().size(), 3);

    showTab(ZVAudioViewController::TabFolder);
    EXPECT_TRUE(page->allFoldersView()->isVisible());
    EXPECT_FALSE(table->isVisible());
    // The folders are Music and Music/Live. The nested one is listed beside its parent, and the
    // status line now counts folders instead of songs.
    EXPECT_EQ(page->allFolderArray().size(), 2);
    EXPECT_EQ(page->bottomStatusText(), QStringLiteral("2 %1").arg(items));

    for (int tab :
         {ZVAudioViewController::TabArtist, ZVAudioViewController::TabAlbum, ZVAudioViewController::TabGenre}) {
        showTab(tab);
        EXPECT_TRUE(page->viewForTab(tab)->isVisible()) << tab;
    }
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    // Saving an image doesn't create missing folders, so the folder is made first.
    QDir().mkpath(folder);
    showTab(ZVAudioViewController::TabSong);
    EXPECT_TRUE(f.window->window()->grab().save(folder + QStringLiteral("/music-page.png")));
}

// A song without an artist or album tag is named in the Songs table as the
// Artists and Albums tabs name it, not left blank.
TEST_F(MusicPageWindowTest, ASongWithoutTagsIsNamedInTheSongsTableAsInTheOtherTabs)
{
    open();
    // Empty tags leave out the title too, which is why the lookup below goes by file name.
    ASSERT_TRUE(ZVDemoSongs::writeSong(phoneFile(QStringLiteral("Music/untagged.wav")), 1000, {}));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 6; }, 10000));
    // Asks the page for the cell's value as the table would. The slash before the name keeps
    // "c.wav" from matching a longer name that merely ends the same way. A song that isn't found
    // gives "<no row>", which equals no expected name and shows up in the failure message.
    const auto cell = [&](const QString &fileName, const QString &identifier) {
        for (int row = 0; row < int(page->allSongArray().size()); ++row)
            if (page->allSongArray().at(row)->path().endsWith(QLatin1Char('/') + fileName))
                return page
                    ->tableViewObjectValueForTableColumnRow(table, table->tableColumnWithIdentifier(identifier), row)
                    .toString();
        return QStringLiteral("<no row>");
    };
    const QString unknownArtist = platform::L(QStringLiteral("Unknown Artist"));
    const QString unknownAlbum = platform::L(QStringLiteral("Unknown Album"));
    EXPECT_EQ(cell(QStringLiteral("untagged.wav"), QStringLiteral("artist")), unknownArtist);
    EXPECT_EQ(cell(QStringLiteral("untagged.wav"), QStringLiteral("album")), unknownAlbum);
    EXPECT_EQ(cell(QStringLiteral("c.wav"), QStringLiteral("artist")), unknownArtist);
    EXPECT_EQ(cell(QStringLiteral("c.wav"), QStringLiteral("album")), QStringLiteral("South"));
    EXPECT_EQ(cell(QStringLiteral("a.wav"), QStringLiteral("artist")), QStringLiteral("Ann"));
    // The same names as the other tabs give it.
    QStringList artists;
    for (const ZVAudioArtistViewModelPtr &artist : page->allArtistArray())
        artists << artist->artistName();
    EXPECT_TRUE(artists.contains(unknownArtist));
    const auto albums = [&] {
        QStringList names;
        for (const ZVAudioAlbumViewModelPtr &album : page->allAlbumArray())
            names << album->shownName();
        return names;
    };
    // Polled, because the songs being listed doesn't yet prove that the albums are grouped. On
    // failure the names found are printed.
    EXPECT_TRUE(testsupport::waitFor([&] { return albums().contains(unknownAlbum); }, 5000))
        << albums().join(QLatin1Char(',')).toStdString();
}

TEST_F(MusicPageWindowTest, SortingAndReloadingKeepTheSelectedSongsByPath)
{
    open();
    clickHeader(QStringLiteral("time"));
    // The first click on this column puts the longest song first: 5000, 4000, 3000, 2000 and 1000
    // ms.
    EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Delta"), QStringLiteral("Echo"), QStringLiteral("Alpha"),
                                          QStringLiteral("Charlie"), QStringLiteral("Bravo")}));
    EXPECT_EQ(table->indicatorImageInTableColumn(table->tableColumnWithIdentifier(QStringLiteral("time"))),
              QStringLiteral("NSAscendingSortIndicator"));
    selectTitles({QStringLiteral("Alpha"), QStringLiteral("Bravo")});

    clickHeader(QStringLiteral("time"));
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Bravo"));
    // Selected titles come in table order and not in the order they were selected, so after the
    // reversal Bravo with 1000 ms stands before Alpha with 3000 ms.
    EXPECT_EQ(selectedTitles(), (QStringList{QStringLiteral("Bravo"), QStringLiteral("Alpha")}));

    clickHeader(QStringLiteral("name"));
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Alpha"));
    EXPECT_EQ(selectedTitles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));

    // A fetch rebuilds every song model; the order and the selection stay.
    const ZVAudioViewModelPtr before = page->allSongArray().first();
    // This proves only that a fetch started; the wait after it is for the new models. Checking the
    // selection earlier would test the old list.
    ASSERT_TRUE(refetch());
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().first() != before; }, 10000));
    EXPECT_EQ(shownTitles().first(), QStringLiteral("Alpha"));
    EXPECT_EQ(selectedTitles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
}

TEST_F(MusicPageWindowTest, AHiddenColumnIsStillHiddenWhenThePageIsMadeAgain)
{
    open();
    // The column is found in the header's menu by its translated label, as a user would find it,
    // and stays null if no entry matches.
    QAction *artist = nullptr;
    for (QAction *item : table->headerContextMenu()->actions())
        if (item->text() == platform::L(QStringLiteral("SongArtist")))
            artist = item;
    ASSERT_NE(artist, nullptr);
    table->toggleColumn(artist);
    EXPECT_TRUE(table->tableColumnWithIdentifier(QStringLiteral("artist"))->isHidden());

    // A second page made directly, without the window. It shares nothing with the first through
    // its own members, so the hidden column must come from state kept outside the page.
    ZVAudioViewController again;
    EXPECT_TRUE(again.allSongsView()->tableColumnWithIdentifier(QStringLiteral("artist"))->isHidden());
    // The other two columns are controls: the name column was not touched and still shows, while
    // genre is hidden although this test never toggled it.
    EXPECT_FALSE(again.allSongsView()->tableColumnWithIdentifier(QStringLiteral("name"))->isHidden());
    EXPECT_TRUE(again.allSongsView()->tableColumnWithIdentifier(QStringLiteral("genre"))->isHidden());
}

TEST_F(MusicPageWindowTest, SongsComeInByTheMenuByPasteAndByADropBetweenRows)
{
    open();
    testsupport::TempDir computer;
    const QString menuSong = computer.filePath(QStringLiteral("menu.wav"));
    // The upper-case extension is deliberate: a song has to be recognised whatever the case of its
    // suffix.
    const QString pasted = computer.filePath(QStringLiteral("pasted.WAV"));
    const QString dropped = computer.filePath(QStringLiteral("dropped.wav"));
    const QString text = computer.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {menuSong, pasted, dropped})
        ASSERT_TRUE(ZVDemoSongs::writeSong(path, 200, {}));
    ASSERT_TRUE(QFile(text).open(QIODevice::WriteOnly));

    // The answer is queued before the action, so it is ready when the action asks for a file.
    f.prompter.queueFilePanelAnswer({menuSong});
    page->importAction(nullptr);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return QFileInfo::exists(phoneFile(QStringLiteral("Music/menu.wav"))); }, 10000));
    // The file can exist before the import has ended, so the page's own flag is awaited before the
    // next import begins.
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }, 10000));

    // On the heap because the clipboard takes ownership of it. The drag's data further down stays
    // on the stack, since the events only point to it.
    auto *clip = new QMimeData;
    clip->setUrls({QUrl::fromLocalFile(pasted), QUrl::fromLocalFile(text)});
    QGuiApplication::clipboard()->setMimeData(clip);
    table->setFocus();
    // The key goes to the table, which is given the focus first as it would have it for a user.
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return QFileInfo::exists(phoneFile(QStringLiteral("Music/pasted.WAV"))); }, 10000));
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }, 10000));
    // Checked only after the import has ended; before that, a missing text file would prove
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(phoneFile(QStringLiteral("Music/notes.txt"))));

    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(dropped)});
    QWidget *viewport = table->viewport();
    // Onto the middle of a row: refused.
    const QPointF onRow(40, table->rowViewportPosition(0) + table->rowHeight(0) / 2);
    QDragEnterEvent over(onRow.toPoint(), Qt::CopyAction, &drag, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &over);
    EXPECT_FALSE(over.isAccepted());
    // Below the last row: between rows, accepted and imported.
    const QPointF below(40, table->rowViewportPosition(4) + table->rowHeight(4) + 5);
    QDragEnterEvent between(below.toPoint(), Qt::CopyAction, &drag, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &between);
    EXPECT_TRUE(between.isAccepted());
    // The drop follows an accepted enter event, in the order a real drag delivers them.
    QDropEvent drop(below, Qt::CopyAction, &drag, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(
        testsupport::waitFor([&] { return QFileInfo::exists(phoneFile(QStringLiteral("Music/dropped.wav"))); }, 10000));
}

TEST_F(MusicPageWindowTest, ExportsAreFlatAndAGenreGoesIntoItsOwnFolderOnlyWhenItsNameIsPlain)
{
    open();
    testsupport::TempDir computer;
    // One song from Music and one from Music/Live, so that a copied folder structure would be
    // noticed.
    selectTitles({QStringLiteral("Alpha"), QStringLiteral("Delta")});
    const QString flat = computer.filePath(QStringLiteral("flat"));
    QDir().mkpath(flat);
    f.prompter.queueFilePanelAnswer({flat});
    page->exportMenuAction(nullptr);
    // Only files directly in the folder count. Were Delta put into a Live subfolder, the count
    // would stay at 1 and the wait would fail.
    ASSERT_TRUE(testsupport::waitFor([&] { return filesIn(flat).size() == 2; }, 10000));
    EXPECT_EQ(filesIn(flat), (QStringList{QStringLiteral("a.wav"), QStringLiteral("d.wav")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }, 10000));

    // The request's dictionary is the user info itself, or the one under its "object".
    const auto request = [&](const QString &genre, const QString &folder, bool nested) {
        // Jazz gives two songs, Delta and Echo. They are handed over as a list of the base type,
        // the same type the page uses for its selection.
        ZVViewModelList songs;
        for (const ZVAudioViewModelPtr &song : page->allSongArray())
            if (song->genre() == QStringLiteral("Jazz"))
                songs << song;
        // Each request uses up one queued folder, so it is queued here and not once for all
        // requests.
        f.prompter.queueFilePanelAnswer({folder});
        const QVariantMap dictionary{{QStringLiteral("client"), QVariant::fromValue<QObject *>(f.window->client())},
                                     {QStringLiteral("object"), QVariant::fromValue(songs)},
                                     {QStringLiteral("todir"), genre}};
        // In the nested form the key "object" appears twice: the outer one holds the whole
        // dictionary, the inner one the songs.
        platform::NotificationCenter::defaultCenter().post(ZVExportSongNotification, nullptr,
                                                           nested ? QVariantMap{{QStringLiteral("object"), dictionary}}
                                                                  : dictionary);
    };
    const QString genres = computer.filePath(QStringLiteral("genres"));
    QDir().mkpath(genres);
    request(QStringLiteral("Jazz"), genres, false);
    // The test makes only the folder genres; Jazz below it has to come from the export. Until then
    // filesIn returns an empty list and the wait goes on.
    ASSERT_TRUE(testsupport::waitFor([&] { return filesIn(genres + QStringLiteral("/Jazz")).size() == 2; }, 10000));
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }, 10000));

    // Two levels deep so that the places checked below still lie in the temporary folder. From
    // inner/chosen, the name "../../escaped" leads to "escaped" beside inner.
    const QString hostile = computer.filePath(QStringLiteral("inner/chosen"));
    QDir().mkpath(hostile);
    request(QStringLiteral("../../escaped"), hostile, true);
    // A genre name with path parts in it makes no folder: both songs land in the chosen folder
    // itself.
    ASSERT_TRUE(testsupport::waitFor([&] { return filesIn(hostile).size() == 2; }, 10000));
    EXPECT_FALSE(QFileInfo::exists(computer.filePath(QStringLiteral("escaped"))));
    EXPECT_FALSE(QFileInfo::exists(computer.filePath(QStringLiteral("inner/escaped"))));

    // Another phone's request is not this page's business.
    const qsizetype panels = f.prompter.askedFilePanels().size();
    // The client here is the page object, which is not the client this page works for, so no
    // folder may be asked for.
    platform::NotificationCenter::defaultCenter().post(
        ZVExportSongNotification, nullptr,
        {{QStringLiteral("object"), QVariantMap{{QStringLiteral("client"), QVariant::fromValue<QObject *>(page)}}}});
    EXPECT_EQ(f.prompter.askedFilePanels().size(), panels);
}

TEST_F(MusicPageWindowTest, DeleteAsksFirstThenRemovesTheSongsFromThePhone)
{
    open();
    selectTitles({QStringLiteral("Bravo"), QStringLiteral("Echo")});
    // Answers are button positions in the alert, 0 for Delete and 1 for Cancel, and are queued
    // before the key press that raises it.
    f.prompter.queueAlertAnswer(1); // Cancel
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(phoneFile(QStringLiteral("Music/b.wav"))));

    // Delete alone does nothing; Ctrl+Delete asks again.
    const qsizetype asked = f.prompter.askedAlerts().size();
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_EQ(f.prompter.askedAlerts().size(), asked);
    f.prompter.queueAlertAnswer(0); // Delete
    // The songs are not selected again: cancelling has to leave the selection as it was for this
    // second try to remove both.
    QTest::keyClick(table, Qt::Key_Backspace, Qt::ControlModifier);
    // One wait for each file, as the two need not vanish at the same moment. They lie in different
    // folders, so deletion is checked below Music/Live too.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !QFileInfo::exists(phoneFile(QStringLiteral("Music/b.wav"))); }, 10000));
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !QFileInfo::exists(phoneFile(QStringLiteral("Music/Live/e.wav"))); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(phoneFile(QStringLiteral("Music/a.wav"))));
    // Five less two. The files going doesn't mean the list has followed yet, hence another wait.
    EXPECT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 3; }, 10000));
    EXPECT_FALSE(shownTitles().contains(QStringLiteral("Bravo")));
}

TEST_F(MusicPageWindowTest, ADoubleClickPlaysTheWholeListFromThatSongAndAPhoneChangeFollowsThePlay)
{
    open();
    // Sorted by name first, so the order of the play list checked below is known in advance.
    clickHeader(QStringLiteral("name"));
    const int row = rowOf(QStringLiteral("Charlie"));
    ASSERT_GE(row, 0);
    // The rectangle is in the viewport's coordinates, so the click is sent to the viewport and not
    // to the table.
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());

    // Only the scripted player writes to this log, so an entry shows that the request went all the
    // way through the host to the service.
    ASSERT_TRUE(testsupport::waitFor([&] { return !m_plays->isEmpty(); }, 10000));
    ASSERT_TRUE(m_host->playingAudioItem());
    // The path is kept because the row stops pointing at Charlie once the table is sorted by time.
    const QString charlie = page->allSongArray().at(row)->path();
    EXPECT_EQ(m_host->playingAudioItem()->path(), charlie);
    ASSERT_TRUE(m_host->playingList());
    QStringList listed;
    for (const ZVAudioPlayerSongPtr &song : m_host->playingList()->items())
        listed << song->title();
    // The list holds all five songs in table order, including the two before Charlie. The
    // double-click picks where to start and doesn't cut the list.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                   QStringLiteral("Delta"), QStringLiteral("Echo")}));
    EXPECT_TRUE(f.window->hasAudioUI());
    // Only the clicked song counts as playing, not others in the same list.
    EXPECT_TRUE(page->isPlayingAudioItem(page->allSongArray().at(row)));
    EXPECT_FALSE(page->isPlayingAudioItem(page->allSongArray().at(0)));

    // Sorted again while the whole list plays: the list follows the table.
    clickHeader(QStringLiteral("time"));
    listed.clear();
    for (const ZVAudioPlayerSongPtr &song : m_host->playingList()->items())
        listed << song->title();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Delta"), QStringLiteral("Echo"), QStringLiteral("Alpha"),
                                   QStringLiteral("Charlie"), QStringLiteral("Bravo")}));

    // A song added on the phone shows up; the playing song deleted there closes the bar.
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phoneFile(QStringLiteral("Music/f.wav")), 200, titled(QStringLiteral("Foxtrot"))));
    // Written straight into the phone's storage, so the page has to notice by itself. Waiting for
    // 6 first keeps the later wait for 5 from passing on the old list.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 6; }, 10000));
    // c.wav is Charlie, the song that is playing.
    ASSERT_TRUE(QFile::remove(phoneFile(QStringLiteral("Music/c.wav"))));
    EXPECT_TRUE(testsupport::waitFor([&] { return !f.window->hasAudioUI(); }, 10000));
    EXPECT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 5; }, 10000));
    // Here -1 means not found: the song has left the play list as well as the table.
    EXPECT_EQ(m_host->playingList()->containItemWithPath(charlie), -1);
}

TEST_F(MusicPageWindowTest, AFetchHeldBackByTheGuardRunsOnceItsTimeHasPassed)
{
    open();
    testsupport::FrozenClock clock;
    // Takes the time past the guard left by the fetch that open() caused, so the next reload is
    // let through.
    clock.advance(2000);
    page->reloadDataFromDevice();
    // Read after that reload, so the count already includes it. The next two come at the same
    // frozen moment and are held back.
    const int fetched = page->libraryFetchCount();
    page->reloadDataFromDevice();
    page->reloadDataFromDevice();
    EXPECT_EQ(page->libraryFetchCount(), fetched);
    EXPECT_TRUE(page->hasPendingFetch());
    // Two requests were held back but only one more fetch is expected, so waiting requests are
    // merged and not queued one by one.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->libraryFetchCount() == fetched + 1; }, 5000));
    EXPECT_FALSE(page->hasPendingFetch());
}

TEST_F(MusicPageWindowTest, TheFoldersOutlineKeepsItsExpansionAndSelectionByPathOverARebuild)
{
    open();
    showTab(ZVAudioViewController::TabFolder);
    ZVOutlineView *outline = page->allFoldersView();
    for (const ZVViewModelPtr &folder : page->allFolderArray())
        outline->expandItem(ZVAudioViewController::itemOfModel(folder));
    // Two folders and five songs, all rows visible once both folders are open.
    ASSERT_EQ(outline->numberOfRows(), 7);
    int echo = -1;
    // Rows hold folders as well as songs. The checked cast gives null for a folder, which is then
    // passed over.
    for (int row = 0; row < outline->numberOfRows(); ++row)
        if (const auto song = std::dynamic_pointer_cast<ZVAudioViewModel>(
                ZVAudioViewController::modelOfItem(outline->itemAtRow(row))))
            if (song->title() == QStringLiteral("Echo"))
                echo = row;
    ASSERT_GE(echo, 0);
    // The path is what is compared later, because the rebuild may replace the models and moves the
    // rows.
    const QString echoPath = ZVAudioViewController::modelOfItem(outline->itemAtRow(echo))->path();
    outline->selectRow(echo);

    // A new folder first in the phone's list moves every row down.
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phoneFile(QStringLiteral("Music/Aaa/z.wav")), 200, titled(QStringLiteral("Zed"))));
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allFolderArray().size() == 3; }, 10000));
    QCoreApplication::processEvents();
    // Three folders and the five songs of the two open ones make 8. With the new folder open too
    // it would be 9.
    EXPECT_EQ(outline->numberOfRows(), 8) << "the expanded folders open again, the new one stays closed";
    const ZVViewModelList selected = page->selectedViewModelItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->path(), echoPath);

    // Sorting by song count puts the fullest folder first; a second click reverses.
    outline->header()->sectionClicked(2);
    // The signal is raised directly, without a mouse click, for column 2. Music holds 3 songs,
    // Live 2 and Aaa 1, so Music comes first now and Aaa after the second click.
    EXPECT_EQ(page->allFolderArray().first()->childrenViewModels().size(), 3);
    outline->header()->sectionClicked(2);
    EXPECT_EQ(page->allFolderArray().first()->childrenViewModels().size(), 1);
    // The selection is checked again because sorting moves the folders, and Echo's row with them.
    ASSERT_EQ(page->selectedViewModelItems().size(), 1);
    EXPECT_EQ(page->selectedViewModelItems().first()->path(), echoPath);
}

TEST_F(MusicPageWindowTest, ABurstOfPlayRequestsLetsFourThroughUntilAPauseOfASecond)
{
    open();
    // With the clock standing still, only the steps below move time on, so the spacing of the
    // requests doesn't depend on how fast the test runs.
    testsupport::FrozenClock clock;
    auto file = std::make_shared<ZVAudioFile>(phoneFile(QStringLiteral("Music/clip.ogg")));
    const ZVAudioViewModelPtr unplayable = ZVAudioViewModel::initWithAudioFileWithClient(file, f.window->client());
    // An unplayable song passes the guard and is then refused with an alert,
    // so the alerts count the requests let through.
    const qsizetype before = f.prompter.askedAlerts().size();
    // The requests come at 0, 200, 400, 600, 800 and 1000 ms. The first four pass; the last two
    // are held back although they are spaced like the others.
    for (int i = 0; i < 6; ++i) {
        page->playItemWithList(unplayable, {unplayable});
        clock.advance(200);
    }
    // Counted from before the burst, so alerts raised earlier don't matter.
    EXPECT_EQ(f.prompter.askedAlerts().size() - before, 4);
    const QString heading = f.prompter.askedAlerts().last().title;
    EXPECT_TRUE(heading.contains(QStringLiteral("clip.ogg"))) << heading.toStdString();
    // The loop ends 200 ms after the last request, so the next one comes after a gap of 1200 ms,
    // more than the second the guard wants.
    clock.advance(1000);
    page->playItemWithList(unplayable, {unplayable});
    EXPECT_EQ(f.prompter.askedAlerts().size() - before, 5);
}

// The Songs table of a window 1440 wide, sized before the page is first
// shown or while it shows: its header reaches the right edge and the table
// never scrolls sideways.
struct SongsWidthCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold no spaces or
    // punctuation.
    const char *name;
    // True sizes the window before the page exists; false resizes it with the table already laid
    // out.
    bool resizedBeforeOpening;
};

// Adds a parameter to the usual fixture, so SetUp, open() and the helpers work here unchanged.
class MusicSongsWidthTest : public MusicPageWindowTest, public ::testing::WithParamInterface<SongsWidthCase>
{
};

TEST_P(MusicSongsWidthTest, TheHeaderReachesTheRightEdgeWithoutAScrollBar)
{
    // The window is there before any phone is, which is what lets one case resize it ahead of
    // open().
    QWidget *window = f.window->window();
    ASSERT_NE(window, nullptr);
    if (GetParam().resizedBeforeOpening)
        window->resize(1440, 870);
    open();
    if (!GetParam().resizedBeforeOpening)
        window->resize(1440, 870);
    ASSERT_TRUE(testsupport::waitFor([&] { return window->width() == 1440; }));
    // The window having its new width doesn't mean the table has been laid out for it. Queued
    // events run first, or the old widths might be measured.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(table->isVisible());
    const int width = table->viewport()->width();
    // Makes sure the table really is wide, so that the comparison below isn't passed by a view
    // that never grew.
    ASSERT_GT(width, 1000);
    const int drawn = table->columnLayout()->header()->length();
    EXPECT_LE(drawn, width);
    // Leaves up to 2 pixels for rounding: in a view of 1200, a header of 1198 to 1200 passes and
    // one of 1197 fails.
    EXPECT_GT(drawn, width - 3);
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "header " << drawn << " in " << width;
}

INSTANTIATE_TEST_SUITE_P(Windows, MusicSongsWidthTest,
                         ::testing::Values(SongsWidthCase{"SizedBeforeTheMusicRowIsClicked", true},
                                           SongsWidthCase{"SizedWhileTheSongsShow", false}),
                         testsupport::CaseName());

// Widths saved in a wide window, when the Songs are shown again in a narrower
// one (the page made anew after a re-plug, as at a new start): they fit the
// view, and keep fitting while the window grows or shrinks, so what is saved
// then fits too.
struct RestoredWidthCase
{
    const char *name;
    // This and the next two are widths of the window, in the order they are applied: while the
    // widths are saved, when the page is made again, and after that.
    int savedAt;
    int reopenedAt;
    int resizedTo;
};

class MusicRestoredWidthTest : public MusicPageWindowTest, public ::testing::WithParamInterface<RestoredWidthCase>
{
protected:
    // Lets pending layout finish, then applies the same 2-pixel margin as the test above. The
    // label tells which of the two calls failed.
    void expectFitted(const char *when) const
    {
        ASSERT_TRUE(testsupport::runQueuedEvents());
        const int width = table->viewport()->width();
        const int drawn = table->columnLayout()->header()->length();
        EXPECT_LE(drawn, width) << when;
        EXPECT_GT(drawn, width - 3) << when;
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << when << ": header " << drawn << " in " << width;
    }
    // Adds up what is stored for the visible columns, not what is drawn. Hidden columns take no
    // room in the header and are left out. Rounding comes after the sum: three columns of 100.5
    // give 302, while rounding each would give 303.
    int savedWidths() const
    {
        float total = 0;
        for (ZVTableColumn *column : table->columnLayout()->tableColumns())
            if (!column->isHidden())
                total +=
                    platform::UserDefaults::standard().objectForKey(table->columnLayout()->widthKey(column)).toFloat();
        return qRound(total);
    }
};

TEST_P(MusicRestoredWidthTest, SongsWidthsSavedInAWiderWindowFitTheView)
{
    const RestoredWidthCase &c = GetParam();
    QWidget *window = f.window->window();
    ASSERT_NE(window, nullptr);
    window->resize(c.savedAt, 870);
    open();
    ASSERT_TRUE(testsupport::waitFor([&] { return window->width() == c.savedAt; }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Without this the test could pass for nothing: the stored widths have to be too wide for the
    // window the page is reopened in, for instance more than 1036 after a window of 1440.
    ASSERT_GT(savedWidths(), c.reopenedAt);

    const ZVPhoneFolder phone(f.phones.filePath(QStringLiteral("Orvello")));
    // Turns null when the page is destroyed, which a plain pointer can't show.
    QPointer<ZVAudioViewController> first = page;
    ASSERT_TRUE(phone.setTransport(ZVPhoneFolder::TransportNone));
    ASSERT_TRUE(testsupport::waitFor([&] { return first.isNull(); }, 10000));
    // Resized only once the first page is gone. Were it still there, it could fit its columns to
    // the narrower window and save those widths, and nothing too wide would be left to restore.
    window->resize(c.reopenedAt, 870);
    ASSERT_TRUE(phone.setTransport(ZVPhoneFolder::TransportUSB));
    ASSERT_TRUE(f.waitOpened(QStringLiteral("MUSIC-1")));
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarAudio));
    // The old page and table pointers refer to destroyed objects by now, so both are set again
    // before any helper is used.
    page = qobject_cast<ZVAudioViewController *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->allSongArray().size() == 5; }, 10000));
    table = page->allSongsView();
    ASSERT_TRUE(table->isVisible());
    expectFitted("reopened");

    // One case grows here, from 1036 to 1280, and the other shrinks, from 1200 to 1036; the fit
    // has to hold both ways.
    window->resize(c.resizedTo, 870);
    ASSERT_TRUE(testsupport::waitFor([&] { return window->width() == c.resizedTo; }));
    expectFitted("resized");
    // The stored widths have to have followed the resize, so that the next page made from them
    // starts out fitting.
    EXPECT_LE(savedWidths(), table->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(Windows, MusicRestoredWidthTest,
                         ::testing::Values(RestoredWidthCase{"SavedWideReopenedNarrowThenMaximised", 1440, 1036, 1280},
                                           RestoredWidthCase{"SavedVeryWideReopenedNarrowThenNarrower", 1920, 1200,
                                                             1036}),
                         testsupport::CaseName());
