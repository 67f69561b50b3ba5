// Moving videos between this computer and the phone from the video page:
// the import target of each tab and of an open album (panel, paste, drops
// on the grid and on the empty view), which dropped paths count as videos,
// the quick check of a drag, the menu's validation, albums exported each
// into a folder of its own (only a plain name becomes a folder; several
// albums go one after another), and delete, which removes an album's videos
// but never the phone's protected files.

#include "app/video/VideoPageTestSupport.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

using videotest::Clip;
using videotest::VideoPageFixture;

namespace {

// Five clips in three folders. Trips holds a single video, so deleting that one empties the album,
// while Movies holds two, which lets the export test check a folder with several files. Tests that
// need more clips append to the returned copy.
QList<Clip> library()
{
    return {
        {QStringLiteral("DCIM/Camera/VID_a.mp4"), 2, 5}, {QStringLiteral("DCIM/Camera/VID_sd.mp4"), 4, 3, true},
        {QStringLiteral("Movies/Holiday.mp4"), 3, 10},   {QStringLiteral("Movies/Beach.mkv"), 2, 2},
        {QStringLiteral("Trips/Coast.mp4"), 2, 4},
    };
}

// A local clip to import, in a folder of its own.
QString localClip(const testsupport::TempDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // compile only in void functions. If the clip can't be written the test is marked failed but
    // runs on.
    EXPECT_TRUE(ZVVideoMedia::writeClip(path, 1, QSize(32, 32), Qt::darkGreen));
    return path;
}

// The caller must settle who owns the result. QClipboard::setMimeData takes it over, while
// QDropEvent merely borrows the pointer, so the drop tests hold the data in a unique_ptr that
// outlives the event.
QMimeData *fileNames(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    // Written as file URLs, the form in which file managers hand over paths. Paths that don't
    // exist are turned into URLs just the same, which the quick check cases use.
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Takes its list by value, so the caller's list keeps its order. QStringList sorts
// case-sensitively by default and puts "UPPER.MKV" before "top.mp4". Comparisons therefore sort
// both sides, or write the expected list in that order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Imports run on after the call that starts them, so this polls for up to 20 seconds. It proves
// that the file exists on the phone's side, not that the import has ended; tests that go on to
// another step also wait for isImportingOrExporting() to turn false.
bool arrives(const QString &phonePath)
{
    return testsupport::waitFor([&] { return QFileInfo::exists(phonePath); }, 20000);
}

} // namespace

// ---------------------------------------------------------------- import targets

struct TargetCase
{
    // Becomes part of the gtest case name, so it must be unique within the suite and use no spaces
    // or punctuation.
    const char *name;
    qint64 tab;
    QString album;  // opened in the Other tab when set
    QString folder; // where the import lands, below internal storage
};

class VideoImportTargetTest : public ::testing::TestWithParam<TargetCase>
{
};

// Runs one import through the file panel for each tab, and for an album opened inside the Other
// tab. The target depends on what the page shows when importAction() is called, so the tab is
// chosen first and the album, if there is one, after it.
TEST_P(VideoImportTargetTest, PanelImportLandsInTheTabsFolder)
{
    const TargetCase &c = GetParam();
    VideoPageFixture f(library(), true);
    f.selectTag(c.tab);
    if (!c.album.isEmpty())
        f.openAlbumNamed(c.album);
    testsupport::TempDir local;
    const QString clip = localClip(local, QStringLiteral("Imported.mp4"));
    // Queued before importAction(), which asks for the panel during the call; the assertion right
    // after it relies on that.
    f.prompter.queueFilePanelAnswer({clip});
    f.page->importAction();
    ASSERT_FALSE(f.prompter.askedFilePanels().isEmpty());
    EXPECT_FALSE(f.prompter.askedFilePanels().last().canChooseDirectories);
    // The panel's suffix list comes in no promised order, so it is sorted before it is compared
    // with this alphabetical list.
    EXPECT_EQ(sorted(f.prompter.askedFilePanels().last().allowedSuffixes),
              strings({"3gp", "mkv", "mp4", "ts", "webm"}));
    EXPECT_TRUE(arrives(f.phone.local(c.folder + QStringLiteral("/Imported.mp4"))));
    const bool fromMacListed = f.page->pmodelOthers()->fromMacAlbum() != nullptr;
    // Both sides are booleans, so this checks presence and absence alike. For "All" the folder is
    // DCIM/FromMac and the album must be listed; for "Camera" the folder is DCIM/Camera and
    // fromMacAlbum() must still be null.
    EXPECT_EQ(fromMacListed, c.folder == QStringLiteral("DCIM/FromMac"))
        << "the from-Mac album is made sure of at All and at the album list";
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, VideoImportTargetTest,
    ::testing::Values(TargetCase{"All", ZVVideoViewController::FolderAll, {}, QStringLiteral("DCIM/FromMac")},
                      TargetCase{"Camera", ZVVideoViewController::FolderCamera, {}, QStringLiteral("DCIM/Camera")},
                      TargetCase{"AlbumList", ZVVideoViewController::FolderOther, {}, QStringLiteral("DCIM/FromMac")},
                      TargetCase{"OpenAlbum", ZVVideoViewController::FolderOther, QStringLiteral("Trips"),
                                 QStringLiteral("Trips")}),
    testsupport::CaseName());

// Three rounds against the open Movies album: a paste, a mixed drop and a drop without any video.
// Each round hands over notes.txt too, to show that it is filtered out or refused.
TEST(VideoTransfersTest, PasteAndGridDropImportOnlyVideosIntoTheOpenAlbum)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    f.openAlbumNamed(QStringLiteral("Movies"));
    testsupport::TempDir local;
    // The upper-case extension is deliberate: it must count as a video, and the file must keep its
    // spelling on the phone.
    const QString pasted = localClip(local, QStringLiteral("Pasted.MP4"));
    const QString notes = local.writeFile(QStringLiteral("notes.txt"), "text");
    QGuiApplication::clipboard()->setMimeData(fileNames({pasted, notes}));
    f.page->paste();
    EXPECT_TRUE(arrives(f.phone.local(QStringLiteral("Movies/Pasted.MP4"))));
    // Without this wait the next check would prove little, since notes.txt could be missing merely
    // because its turn had not come. It also leaves the page idle for the drop that follows.
    ASSERT_TRUE(testsupport::waitFor([&] { return !f.page->isImportingOrExporting(); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(f.phone.local(QStringLiteral("Movies/notes.txt"))));

    // A drop on the grid: the quick check lets it in, the videos land.
    const QString dropped = localClip(local, QStringLiteral("Dropped.mkv"));
    std::unique_ptr<QMimeData> data(fileNames({dropped, notes}));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // One video among the paths is enough for the drag to be let in; the text file beside it
    // doesn't spoil the answer.
    EXPECT_EQ(f.page->collectionViewDraggingEntered(f.grid(), &drop), Qt::CopyAction);
    // std::nullopt stands for a drop on the grid itself and on no particular item.
    EXPECT_EQ(f.page->collectionViewPerformDragOperationWithIndexSet(f.grid(), &drop, std::nullopt), true);
    EXPECT_TRUE(arrives(f.phone.local(QStringLiteral("Movies/Dropped.mkv"))));

    // Paths without a video: refused with a message, nothing imported.
    ASSERT_TRUE(testsupport::waitFor([&] { return !f.page->isImportingOrExporting(); }, 20000));
    std::unique_ptr<QMimeData> textOnly(fileNames({notes}));
    QDropEvent refused(QPointF(20, 20), Qt::CopyAction, textOnly.get(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(f.page->collectionViewDraggingEntered(f.grid(), &refused), Qt::IgnoreAction);
    // Counted beforehand so that the refusal can be pinned to exactly one new alert, whatever was
    // asked earlier in the test.
    const qsizetype alerts = f.prompter.askedAlerts().size();
    EXPECT_EQ(f.page->collectionViewPerformDragOperationWithIndexSet(f.grid(), &refused, std::nullopt), false);
    ASSERT_EQ(f.prompter.askedAlerts().size(), alerts + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().informative, platform::L(QStringLiteral("NotVideoFileFound")));
    EXPECT_EQ(f.prompter.askedAlerts().last().title, platform::L(QStringLiteral("CanNotImport")));
}

// Plays a drag in the order the grid reports it: entered, updated over an album, then dropped. The
// tile under the pointer lights up, yet the file goes to DCIM/FromMac and not to Trips.
TEST(VideoTransfersTest, DropOnAnAlbumHighlightsItButImportsIntoFromMac)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    // Lets events queued by the tab change run first, as the highlight below needs the album's
    // tile to exist.
    QCoreApplication::processEvents();
    testsupport::TempDir local;
    const QString clip = localClip(local, QStringLiteral("OnAlbum.mp4"));
    std::unique_ptr<QMimeData> data(fileNames({clip}));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    const IBSectionIndexSet trips(0, f.albumIndex(QStringLiteral("Trips")));
    f.page->collectionViewDraggingEntered(f.grid(), &drop);
    f.page->collectionViewDraggingUpdatedWithIndexSet(f.grid(), &drop, trips);
    ASSERT_NE(f.page->lastDropItemView(), nullptr);
    EXPECT_TRUE(f.page->lastDropItemView()->dropOn());
    // Taken before the drop, because performing it resets lastDropItemView() to null. QPointer
    // turns null if the tile is destroyed meanwhile, so the later ASSERT_TRUE fails cleanly
    // instead of the test reading a dead widget.
    QPointer<ZVPhotoAlbumItemView> highlighted = f.page->lastDropItemView();
    EXPECT_EQ(f.page->collectionViewPerformDragOperationWithIndexSet(f.grid(), &drop, trips), true);
    EXPECT_EQ(f.page->lastDropItemView(), nullptr);
    ASSERT_TRUE(highlighted);
    EXPECT_FALSE(highlighted->dropOn());
    EXPECT_TRUE(arrives(f.phone.local(QStringLiteral("DCIM/FromMac/OnAlbum.mp4"))));
}

// Unlike a drop on the grid, this one doesn't filter: notes.txt reaches the phone along with the
// clip. Anyone who unifies the two drop paths will change one of these behaviours.
TEST(VideoTransfersTest, DropOnTheEmptyPageImportsEveryFile)
{
    VideoPageFixture f({}, true);
    ZVEmptyView *empty = f.page->emptyDataView();
    ASSERT_NE(empty, nullptr);
    testsupport::TempDir local;
    const QString clip = localClip(local, QStringLiteral("First.mp4"));
    const QString notes = local.writeFile(QStringLiteral("notes.txt"), "text");
    std::unique_ptr<QMimeData> data(fileNames({clip, notes}));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The empty view's handler reports the drop action as a plain 64-bit number, hence the cast.
    EXPECT_EQ(f.page->emptyViewDraggingEntered(empty, &drop), quint64(Qt::CopyAction));
    // The maker's phone starts on Camera: the camera folder takes them.
    EXPECT_EQ(f.page->emptyViewPerformDragOperation(empty, &drop), true);
    EXPECT_TRUE(arrives(f.phone.local(QStringLiteral("DCIM/Camera/First.mp4"))));
    EXPECT_TRUE(arrives(f.phone.local(QStringLiteral("DCIM/Camera/notes.txt"))));
}

// ---------------------------------------------------------------- finding videos

struct FindCase
{
    const char *name;
    // An empty string names the root of the tree itself, which is how the WholeTree case searches
    // everything.
    QList<const char *> given;    // below the tree
    QList<const char *> expected; // below the tree
};

// gtest builds a new fixture for each case, so each one gets a fresh tree with the same ten files.
class VideoFindTest : public ::testing::TestWithParam<FindCase>
{
protected:
    void SetUp() override
    {
        // All files hold just "x", so a file can be recognised as a video by its name alone. Among
        // them are hidden entries, an app package, a blank after the suffix ("b.ts ") and one
        // before the dot ("Spaced .mp4").
        for (const char *file :
             {"top.mp4", "UPPER.MKV", "notes.txt", "sub/deeper/clip.3gp", "sub/a.webm", "sub/.hidden.mp4",
              ".secret/inside.mp4", "Player.app/Contents/demo.mp4", "sub/b.ts ", "Spaced .mp4"})
            tree.writeFile(QString::fromUtf8(file), "x");
    }
    testsupport::TempDir tree;
};

TEST_P(VideoFindTest, FindsTheVideosAmongThePaths)
{
    const FindCase &c = GetParam();
    QStringList given;
    for (const char *path : c.given)
        given << tree.filePath(QString::fromUtf8(path));
    QStringList expected;
    for (const char *path : c.expected)
        expected << QString::fromUtf8(path);
    QStringList found;
    // Results are made relative to the tree, since its absolute path differs from run to run.
    for (const QUrl &url : ZVVideoViewController::findAllVideos(given))
        found << QDir(tree.path()).relativeFilePath(url.toLocalFile());
    EXPECT_EQ(sorted(found), sorted(expected));
}

// Hidden entries and packages are skipped when the search comes across them, but accepted when
// given by name. WholeTree thus yields six of the ten files, leaving out notes.txt,
// sub/.hidden.mp4, .secret and Player.app, while the cases naming those last three directly do
// find their videos.
INSTANTIATE_TEST_SUITE_P(
    Paths, VideoFindTest,
    ::testing::Values(FindCase{"FileByExtension", {"top.mp4", "notes.txt"}, {"top.mp4"}},
                      FindCase{"UpperCaseExtension", {"UPPER.MKV"}, {"UPPER.MKV"}},
                      FindCase{"MissingPathPassedOver", {"gone.mp4", "top.mp4"}, {"top.mp4"}},
                      FindCase{"FolderAtAnyDepth", {"sub"}, {"sub/a.webm", "sub/b.ts ", "sub/deeper/clip.3gp"}},
                      FindCase{"HiddenFileGivenDirectly", {"sub/.hidden.mp4"}, {"sub/.hidden.mp4"}},
                      FindCase{"HiddenFolderGivenDirectlyIsSearched", {".secret"}, {".secret/inside.mp4"}},
                      FindCase{"PackageGivenDirectlyIsSearched", {"Player.app"}, {"Player.app/Contents/demo.mp4"}},
                      FindCase{
                          "WholeTree",
                          {""},
                          {"Spaced .mp4", "top.mp4", "UPPER.MKV", "sub/a.webm", "sub/b.ts ", "sub/deeper/clip.3gp"}}),
    testsupport::CaseName());

struct QuickCase
{
    const char *name;
    QList<const char *> given;
    bool accepted;
};

class VideoQuickCheckTest : public ::testing::TestWithParam<QuickCase>
{
};

// The tree holds only clip.mp4, notes.txt and a folder with another text file. Other names in the
// cases don't exist, which shows whether the check looks at the disk.
TEST_P(VideoQuickCheckTest, AnswersWithoutADeepLook)
{
    const QuickCase &c = GetParam();
    testsupport::TempDir tree;
    tree.writeFile(QStringLiteral("clip.mp4"), "x");
    tree.writeFile(QStringLiteral("notes.txt"), "x");
    tree.writeFile(QStringLiteral("folder/notes.txt"), "x");
    QStringList given;
    for (const char *path : c.given)
        given << tree.filePath(QString::fromUtf8(path));
    std::unique_ptr<QMimeData> data(fileNames(given));
    EXPECT_EQ(ZVVideoViewController::quickCheckIfCanDropFileForPasteboard(data.get()), c.accepted);
}

// Up to five paths are examined, more are accepted unseen. Four missing names plus notes.txt make
// five and are refused; one more missing name makes six and the drag is let in, though none is a
// video. A folder is accepted without being searched, and "gone.mp4" is refused because its suffix
// alone isn't enough.
INSTANTIATE_TEST_SUITE_P(
    Drags, VideoQuickCheckTest,
    ::testing::Values(QuickCase{"Video", {"clip.mp4"}, true}, QuickCase{"TextOnly", {"notes.txt"}, false},
                      QuickCase{"AnyFolder", {"notes.txt", "folder"}, true},
                      QuickCase{"MissingOnly", {"gone.mp4"}, false},
                      QuickCase{"FivePathsLooked", {"a", "b", "c", "d", "notes.txt"}, false},
                      QuickCase{"SixPathsTakenUnseen", {"a", "b", "c", "d", "e", "notes.txt"}, true}),
    testsupport::CaseName());

// A path carried as plain text is not a file URL and doesn't count, even with a video suffix. A
// null pointer must be answered with false and not dereferenced.
TEST(VideoTransfersTest, QuickCheckRefusesDataWithoutFileNames)
{
    QMimeData text;
    text.setText(QStringLiteral("/tmp/clip.mp4"));
    EXPECT_FALSE(ZVVideoViewController::quickCheckIfCanDropFileForPasteboard(&text));
    EXPECT_FALSE(ZVVideoViewController::quickCheckIfCanDropFileForPasteboard(nullptr));
}

// ---------------------------------------------------------------- menus

struct MenuCase
{
    const char *name;
    QByteArray action;
    // How many grid items to select, counted from the first one.
    int selected;
    bool clipboardVideo;
    bool enabled;
};

class VideoMenuValidationTest : public ::testing::TestWithParam<MenuCase>
{
};

// Selection and clipboard are set up separately, then a bare QAction is tagged with the action's
// name and handed to the page's validation, so no real menu has to be opened.
TEST_P(VideoMenuValidationTest, EnablesBySelectionAndClipboard)
{
    const MenuCase &c = GetParam();
    VideoPageFixture f(library(), false);
    testsupport::TempDir local;
    const QString clip = localClip(local, QStringLiteral("OnClipboard.mp4"));
    const QString notes = local.writeFile(QStringLiteral("notes.txt"), "text");
    // Filled in every case, even where the item ignores it: the clipboard is shared by the whole
    // process and could still hold files from an earlier test.
    QGuiApplication::clipboard()->setMimeData(fileNames({c.clipboardVideo ? clip : notes}));
    QList<IBSectionIndexSet> pairs;
    for (int i = 0; i < c.selected; ++i)
        pairs << IBSectionIndexSet(0, i);
    f.grid()->selectItemWithIndexSets(pairs);
    QAction item(QStringLiteral("item"));
    ZVRightViewController::setMenuItemAction(&item, c.action);
    EXPECT_EQ(f.page->validatePageMenuItem(&item), c.enabled);
}

// Delete needs a selection and Open With exactly one item, while Paste follows the clipboard with
// nothing selected. Import is enabled with neither a selection nor a video on the clipboard.
INSTANTIATE_TEST_SUITE_P(Items, VideoMenuValidationTest,
                         ::testing::Values(MenuCase{"DeleteNothingSelected", "deleteMenuAction", 0, false, false},
                                           MenuCase{"DeleteOneSelected", "deleteMenuAction", 1, false, true},
                                           MenuCase{"ImportAlways", "importAction", 0, false, true},
                                           MenuCase{"OpenWithOne", "openwithMenuAction", 1, false, true},
                                           MenuCase{"OpenWithTwo", "openwithMenuAction", 2, false, false},
                                           MenuCase{"OpenWithNone", "openwithMenuAction", 0, false, false},
                                           MenuCase{"PasteVideo", "paste", 0, true, true},
                                           MenuCase{"PasteTextOnly", "paste", 0, false, false}),
                         testsupport::CaseName());

// Asks for the menu anew after each clipboard change, because its entries are worked out at the
// time of the call. One video gives plain "Paste", two give the "Paste More" text with "%@"
// replaced by 2.
TEST(VideoTransfersTest, EmptyAreaMenuOffersPasteWithTheVideoCount)
{
    VideoPageFixture f(library(), false);
    testsupport::TempDir local;
    const QString one = localClip(local, QStringLiteral("One.mp4"));
    const QString two = localClip(local, QStringLiteral("Two.mp4"));
    QGuiApplication::clipboard()->setMimeData(fileNames({one}));
    QMenu *menu = f.page->collectionViewMenu(f.grid());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), platform::L(QStringLiteral("Paste")));
    QGuiApplication::clipboard()->setMimeData(fileNames({one, two}));
    menu = f.page->collectionViewMenu(f.grid());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(),
              platform::L(QStringLiteral("Paste More")).replace(QStringLiteral("%@"), QStringLiteral("2")));
    QGuiApplication::clipboard()->setText(QStringLiteral("no files"));
    menu = f.page->collectionViewMenu(f.grid());
    // With no files to paste the menu is still returned, only without entries, so callers must be
    // ready for an empty menu as well as a filled one.
    EXPECT_TRUE(menu->actions().isEmpty());
}

// ---------------------------------------------------------------- export

struct FolderCase
{
    const char *name;
    QString album;
    bool ownFolder;
};

class VideoExportFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

// "Trips" must give "/home/user/Exports/Trips", whereas ".." must give back "/home/user/Exports"
// unchanged. A name that can't serve as a folder therefore doesn't stop the export, it only loses
// its own folder.
TEST_P(VideoExportFolderTest, OnlyAPlainNameBecomesTheAlbumsFolder)
{
    const FolderCase &c = GetParam();
    const QString chosen = QStringLiteral("/home/user/Exports");
    const QString folder = ZVVideoViewController::exportFolderForAlbum(chosen, c.album);
    EXPECT_EQ(folder, c.ownFolder ? chosen + QLatin1Char('/') + c.album : chosen);
}

// Album names come from the phone and end up in a local path. ".." would climb out of the chosen
// folder, "a/b" would nest a folder inside another, and a NUL would cut the path short in C file
// calls. Accents and spaces are ordinary and must pass.
INSTANTIATE_TEST_SUITE_P(
    Names, VideoExportFolderTest,
    ::testing::Values(FolderCase{"Plain", QStringLiteral("Trips"), true},
                      FolderCase{"Accented", QStringLiteral("Résumé 2016"), true},
                      FolderCase{"Empty", QString(), false}, FolderCase{"Dot", QStringLiteral("."), false},
                      FolderCase{"DotDot", QStringLiteral(".."), false},
                      FolderCase{"Slash", QStringLiteral("a/b"), false},
                      FolderCase{"Nul", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), false},
                      FolderCase{"ControlCharacter", QStringLiteral("bad\x01name"), false},
                      FolderCase{"Tab", QStringLiteral("tab\there"), false},
                      FolderCase{"Newline", QStringLiteral("line\nbreak"), false}),
    testsupport::CaseName());

TEST(VideoTransfersTest, SelectedAlbumsExportOneAfterAnotherEachIntoItsOwnFolder)
{
    QList<Clip> clips = library();
    // The \x escape swallows every hex digit after it and stops here only because "N" isn't one. A
    // name continuing with a letter from A to F would need the literal split.
    clips << Clip{QString::fromUtf8("Odd\x01Name/Strange.mp4"), 1, 6};
    VideoPageFixture f(clips, true);
    f.selectTag(ZVVideoViewController::FolderOther);
    QList<IBSectionIndexSet> pairs;
    for (const QString &name : {QStringLiteral("Movies"), QStringLiteral("Trips"), QString::fromUtf8("Odd\x01Name")})
        pairs << IBSectionIndexSet(0, f.albumIndex(name));
    f.grid()->selectItemWithIndexSets(pairs);
    testsupport::TempDir chosen;
    f.prompter.queueFilePanelAnswer({chosen.path()});
    // Set by the completion callback, which captures it by reference, so it must live until the
    // export has finished. All three albums are checked straight after it turns true, so the
    // callback must come after the last album and not after each.
    bool done = false;
    f.page->doExportCallback(QUrl::fromLocalFile(chosen.path()),
                             [&](const platform::Error &, const QStringList &) { done = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 30000));
    const auto names = [&](const QString &folder) {
        // QDir::Files leaves out directories, so listing the chosen folder shows Strange.mp4 alone
        // and not the Movies and Trips folders beside it.
        QStringList entries = QDir(folder).entryList(QDir::Files);
        entries.sort();
        return entries;
    };
    EXPECT_EQ(names(chosen.filePath(QStringLiteral("Movies"))),
              (QStringList{QStringLiteral("Beach.mkv"), QStringLiteral("Holiday.mp4")}));
    EXPECT_EQ(names(chosen.filePath(QStringLiteral("Trips"))), QStringList{QStringLiteral("Coast.mp4")});
    // The album whose name is no plain folder name: its video in the chosen folder.
    EXPECT_EQ(names(chosen.path()), QStringList{QStringLiteral("Strange.mp4")});
    // The exporting state must be cleared by the time the callback has been seen.
    EXPECT_FALSE(f.page->isExportingAlbums());
}

// ---------------------------------------------------------------- delete

TEST(VideoTransfersTest, DeletingAlbumsRemovesTheirVideosButNeverProtectedFiles)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    // An album holding a protected file of the phone beside an ordinary video.
    auto folder = std::make_shared<ZVVideoAlbum>();
    // No slash is added after the root's path, so the code counts on rootDir()->path() ending with
    // one.
    folder->setPath(f.phone.client()->rootDir()->path() + QStringLiteral("Android/media"));
    const ZVPhotoAlbumViewModelPtr mixed = ZVPhotoAlbumViewModel::initWithZVFileWithClient(folder, f.phone.client());
    auto guarded = std::make_shared<ZVVideoFile>(folder->path() + QStringLiteral("/Ringtone.mp4"));
    auto ordinary =
        std::make_shared<ZVVideoFile>(f.phone.client()->rootDir()->path() + QStringLiteral("Trips/Coast.mp4"));
    // The album is put together by hand, so the guarded file needs only a path and is not created
    // on the phone. What gets filtered is decided from these items, not from a listing of the
    // folder.
    mixed->setItems({ZVViewModel::initWithZVFileWithClient(guarded, f.phone.client()),
                     ZVViewModel::initWithZVFileWithClient(ordinary, f.phone.client())});
    // An album passed in is replaced by the videos it holds, minus the protected ones: two go in
    // and only Coast.mp4 comes out.
    const ZVViewModelList kept = f.page->videosToDelete({mixed});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first()->rawfilename(), QStringLiteral("Coast.mp4"));

    // A real delete of a selected album: its videos go, the folder stays.
    f.grid()->selectItemWithIndexSets({IBSectionIndexSet(0, f.albumIndex(QStringLiteral("Trips")))});
    f.prompter.queueAlertAnswer(0); // "Delete"
    // Read before the delete, so that the reload it triggers can be told from earlier loads by
    // waiting for this count plus one.
    const quint64 loads = f.page->libraryLoadCount();
    testsupport::ClockShift later(5000);
    f.page->deleteAction();
    // The delete goes on after deleteAction() returns, so the file is polled for. Only then do the
    // checks on what must remain mean anything.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return !QFileInfo::exists(f.phone.local(QStringLiteral("Trips/Coast.mp4"))); }, 20000));
    EXPECT_TRUE(QFileInfo(f.phone.local(QStringLiteral("Trips"))).isDir()) << "the folder itself stays";
    EXPECT_TRUE(QFileInfo::exists(f.phone.local(QStringLiteral("Movies/Holiday.mp4"))));
    // The page reloads from the phone after a delete; Trips has left the list.
    ASSERT_TRUE(f.waitLoaded(loads + 1));
    // albumIndex() gives -1 for a name not in the list. Coast.mp4 was the only video in Trips, so
    // the album disappears from the page although its folder is still on the phone.
    EXPECT_EQ(f.albumIndex(QStringLiteral("Trips")), -1);
}
