// The file page and the Download page in the real main window, offscreen,
// over a simulated phone whose SD card comes and goes: what the user sees
// right after start (titles, tabs, the kind order), opening folders, the path
// bar, the back button and the history, a folder that cannot be listed, the
// storage tabs following the card, the icon/list switch keeping the
// selection, list folders opened in place, scroll offsets and expansion kept
// across reloads, and the empty views. Screenshots of the grid, the list and
// both empty views go under the build folder.
#include "FilePageTestSupport.h"
#include "app/photos/PhotoGridTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "Categories/NSString+Path.h"
#include "Views/ZVEmptyView.h"
#include "common/ZVSidebarRows.h"
#include "files/ZVDownloadViewController.h"
#include "files/ZVFileViewController.h"
#include "platform/Localization.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <gtest/gtest.h>

using photogridtest::GridDriver;
using FilePage = ::ZVFileViewController;

namespace {

// Drives the file page and the Download page by clicks and by direct calls of their actions, then
// reads back titles, path bar, history, selection and the empty views. A test first writes its
// files into the simulated storage and then opens the page, which waits for the first listing.
// Opening a folder, going back and noticing the card all finish later, so state is read after a
// wait has seen the new folder or view. The history is compared through the last name of each
// path, and a missing path bar cell means that the folder is not on the bar.
class FilePageWindowTest : public filepagetest::FilePageFixture
{
protected:
    static QStringList history(FilePage *page)
    {
        QStringList paths;
        for (const ZVViewModelPtr &item : page->pathHistory()) {
            QString p = item->path();
            // Without this a path ending in a slash would give an empty last section instead of
            // the folder's name.
            if (p.endsWith(QLatin1Char('/')))
                p.chop(1);
            paths << p.section(QLatin1Char('/'), -1);
        }
        return paths;
    }
    static ZVPathViewComponentCell *pathCell(FilePage *page, const QString &phonePath)
    {
        // Paths are matched with isSamePath, not as plain strings. A null result is an answer too:
        // one test uses it to show that a folder has left the bar.
        return page->pathView()->findCell(
            [&](int, const QString &cellPath) { return NSStringPath::isSamePath(cellPath, phonePath); });
    }

    void screenshot(const QString &name)
    {
        // Lets pending layout and paint events run, so the picture shows the state just checked.
        QCoreApplication::processEvents();
        const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // Grabs the whole window, not only the page; a picture that cannot be saved fails the
        // test.
        EXPECT_TRUE(f.window->window()->grab().save(folder + QLatin1Char('/') + name));
    }
};

} // namespace

TEST_F(FilePageWindowTest, StartShowsInternalStorageFoldersFirstUnderTheFileTitle)
{
    // Two visible files of different kinds and a hidden one, next to the folders the simulated
    // phone already has.
    write(QStringLiteral("b.txt"));
    write(QStringLiteral("a.mp3"));
    write(QStringLiteral(".secret"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->toolbarTitle()->stringValue(), platform::L(QStringLiteral("File")));
    EXPECT_FALSE(page->toolbarTitle()->isHidden());
    EXPECT_EQ(page->folderButton(), nullptr) << "no SD card, no tabs";
    EXPECT_EQ(page->sortFlag(), 2) << "kind is the registered default";
    const QStringList shown = names(page->items());
    // At least one folder has to come before the two files. This also keeps the start index of
    // mid() below from going negative.
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.txt")}));
    EXPECT_FALSE(shown.contains(QStringLiteral(".secret"))) << "hidden files stay out by default";
    EXPECT_TRUE(page->gridView()->isVisible());
    // The count is taken from the names shown, so the test does not depend on how many folders the
    // phone starts with.
    EXPECT_EQ(page->statusText(), QStringLiteral("%1 items").arg(shown.size()));
    // The root is itself the first entry of the history, so one entry means there is nothing to go
    // back to and the button is hidden.
    EXPECT_EQ(page->pathHistory().size(), 1);
    EXPECT_TRUE(page->backButton()->isHidden());
    screenshot(QStringLiteral("file-page-grid.png"));
}

TEST_F(FilePageWindowTest, PathBarClicksAddToTheHistoryAndBackReturnsToThePreviousFolder)
{
    write(QStringLiteral("Documents/Reports/q1.txt"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    GridDriver mouse(page->gridView());
    const qint64 documents = page->indexOfViewModelForPath(path(QStringLiteral("Documents")));
    ASSERT_GE(documents, 0);
    // The first folder is opened by a real double click on its tile, at section 0 and the index
    // found above; later ones go through openFolder.
    mouse.doubleClick(IBSectionIndexSet(0, documents));
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Documents"))); }));
    EXPECT_EQ(page->toolbarTitle()->stringValue(), QStringLiteral("Documents"));
    ASSERT_TRUE(openFolder(page, QStringLiteral("Reports"), path(QStringLiteral("Documents/Reports"))));
    EXPECT_FALSE(page->backButton()->isHidden());

    ZVPathViewComponentCell *up = pathCell(page, path(QStringLiteral("Documents")));
    ASSERT_NE(up, nullptr);
    page->pathbarClicked(up);
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Documents"))); }));
    // A click on the path bar appends to the history and does not cut it back: Documents is there
    // twice, and back will lead to Reports.
    EXPECT_EQ(history(page), (QStringList{QStringLiteral("0"), QStringLiteral("Documents"), QStringLiteral("Reports"),
                                          QStringLiteral("Documents")}));
    ASSERT_EQ(page->gridView()->selectedItemIndexSets().size(), 1) << "the folder we came from is selected";
    EXPECT_EQ(page->selectedViewModelItems().value(0)->rawfilename(), QStringLiteral("Reports"));

    page->backButtonAction(page->backButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Documents/Reports"))); }));
    // Back removes the last entry and adds none, so the four entries become three.
    EXPECT_EQ(history(page),
              (QStringList{QStringLiteral("0"), QStringLiteral("Documents"), QStringLiteral("Reports")}));
    // Clicking the folder shown does nothing.
    page->pathbarClicked(pathCell(page, path(QStringLiteral("Documents/Reports"))));
    // Three entries as before: a click on the folder already shown must not add it again.
    EXPECT_EQ(page->pathHistory().size(), 3);

    // Back to the root through the path bar, then back: Reports is no longer
    // on the bar and opens as by a double click, without adding to the history.
    page->pathbarClicked(pathCell(page, ZVPhoneFolder::InternalStoragePath));
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::InternalStoragePath); }));
    EXPECT_EQ(page->toolbarTitle()->stringValue(), platform::L(QStringLiteral("Internal Storage Root Name")));
    page->backButtonAction(page->backButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Documents/Reports"))); }));
    // The click on the root had added a second "0" at the end, and back took it off again.
    EXPECT_EQ(history(page),
              (QStringList{QStringLiteral("0"), QStringLiteral("Documents"), QStringLiteral("Reports")}));
}

TEST_F(FilePageWindowTest, AFolderThatCannotBeListedLeavesTheFolderShownUnderItsOwnName)
{
    write(QStringLiteral("Documents/Gone/x.txt"));
    write(QStringLiteral("Documents/kept.txt"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    const QStringList before = names(page->items());
    // Removed on the computer behind the page's back; the page still has the entry from its
    // earlier listing, so it can be double-clicked.
    ASSERT_TRUE(QDir(storage + QStringLiteral("/Documents/Gone")).removeRecursively());
    QStringList failed;
    // Connected before the double click, so the signal cannot be missed. With page as the context
    // object the connection ends with the page.
    QObject::connect(page, &FilePage::listingFailed, page, [&failed](const QString &p) { failed << p; });
    page->doubleClickItemSaveToHistoryStack(entry(page, QStringLiteral("Gone")), true);
    // Waits for the failure signal, since Documents was shown before the double click too and
    // would prove nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return !failed.isEmpty(); }));
    EXPECT_TRUE(showing(page, path(QStringLiteral("Documents"))));
    ASSERT_NE(pathCell(page, path(QStringLiteral("Documents"))), nullptr);
    EXPECT_EQ(pathCell(page, path(QStringLiteral("Documents/Gone"))), nullptr) << "the path bar is back";
    EXPECT_EQ(page->toolbarTitle()->stringValue(), QStringLiteral("Documents"));
    // The old list still holds Gone: the page keeps what it showed.
    EXPECT_EQ(names(page->items()), before);
    EXPECT_TRUE(page->gridView()->isVisible());
    // The folder that failed must not stay in the history, or back would lead to it.
    EXPECT_EQ(history(page), (QStringList{QStringLiteral("0"), QStringLiteral("Documents")}));
    // The next navigation works as before.
    page->pathbarClicked(pathCell(page, ZVPhoneFolder::InternalStoragePath));
    EXPECT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::InternalStoragePath); }));
}

TEST_F(FilePageWindowTest, StorageTabsFollowTheSDCard)
{
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    // A second handle on the same phone folder, used to put the card in and take it out while the
    // page is open.
    ZVPhoneFolder phone(phonePath);
    phone.setSDCardPresent(true);
    QDir().mkpath(phone.sdcardPath() + QStringLiteral("/Backups/old"));
    // Nothing tells the page directly; the tabs appear once the change on the phone has been
    // noticed.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->folderButton() != nullptr; }, 10000));
    EXPECT_TRUE(page->folderButton()->isVisible());
    EXPECT_TRUE(page->toolbarTitle()->isHidden()) << "at a root the tabs replace the title";

    page->folderButton()->setSelectedSegment(1);
    page->switchRootAction(page->folderButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::SDCardPath); }));
    EXPECT_EQ(page->pathView()->basePathName(), platform::L(QStringLiteral("SD Card Root Name")));
    ASSERT_TRUE(openFolder(page, QStringLiteral("Backups"), ZVPhoneFolder::SDCardPath + QStringLiteral("/Backups")));
    // Below the root of a storage the tabs give way to the folder's title; at the root it is the
    // other way round.
    EXPECT_TRUE(page->folderButton()->isHidden());
    EXPECT_FALSE(page->toolbarTitle()->isHidden());
    screenshot(QStringLiteral("file-page-sdcard.png"));

    phone.setSDCardPresent(false);
    // Without a card the button is gone and not just hidden, so a pointer to it must not be kept
    // across this change.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->folderButton() == nullptr; }, 10000));
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::InternalStoragePath); }));
    // The history starts over at internal storage, as the entries on the card can no longer be
    // opened.
    EXPECT_EQ(page->pathHistory().size(), 1);
    EXPECT_FALSE(page->toolbarTitle()->isHidden());

    phone.setSDCardPresent(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->folderButton() != nullptr; }, 10000));
    // The tabs are new, and the page is at internal storage, so segment 0 has to be selected.
    EXPECT_EQ(page->folderButton()->selectedSegment(), 0);
    EXPECT_TRUE(page->folderButton()->isVisible());
}

TEST_F(FilePageWindowTest, StyleSwitchKeepsTheSelectionAndListFoldersOpenInPlace)
{
    write(QStringLiteral("Documents/inner.txt"));
    write(QStringLiteral("one.txt"));
    write(QStringLiteral("two.txt"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    // Two files and a folder, so that the switch to the list has to carry over both kinds.
    const QList<IBSectionIndexSet> three{
        IBSectionIndexSet(0, page->indexOfViewModelForPath(path(QStringLiteral("one.txt")))),
        IBSectionIndexSet(0, page->indexOfViewModelForPath(path(QStringLiteral("two.txt")))),
        IBSectionIndexSet(0, page->indexOfViewModelForPath(path(QStringLiteral("Documents"))))};
    page->gridView()->selectItemWithIndexSets(three);
    EXPECT_EQ(page->statusText(), QStringLiteral("Selected 3 items (Total %1 items)").arg(page->items().size()));
    const QStringList selected = names(page->selectedViewModelItems());

    page->setListStyle(true);
    EXPECT_TRUE(page->listScrollView()->isVisible());
    EXPECT_FALSE(page->gridView()->isVisible());
    EXPECT_FALSE(page->pathView()->isVisible()) << "the list has no path bar";
    EXPECT_EQ(page->firstResponder(), page->listView());
    QStringList listSelected = names(page->selectedViewModelItems());
    // Both sides are sorted because only the set of selected entries counts, not the order in
    // which each view reports them.
    std::sort(listSelected.begin(), listSelected.end());
    QStringList expected = selected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listSelected, expected);

    // The folder's children are listed the first time it opens.
    const QVariant documents = FilePage::listItemForModel(entry(page, QStringLiteral("Documents")));
    page->listView()->expandItem(documents);
    // The children are listed after the folder opens; until then the row of inner.txt is negative.
    // Rows are looked up by the phone path.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return page->listView()->rowForItem(path(QStringLiteral("Documents/inner.txt"))) >= 0; }));
    EXPECT_TRUE(page->listView()->isItemExpanded(documents));
    EXPECT_EQ(page->selectedViewModelItems().size(), 3) << "opening a folder keeps the selection";
    screenshot(QStringLiteral("file-page-list.png"));

    // A row inside the open folder is not a tile: switching back selects nothing for it.
    page->listView()->clearSelection();
    page->listView()->selectRow(page->listView()->rowForItem(path(QStringLiteral("Documents/inner.txt"))));
    // The second argument extends the selection, so inner.txt and one.txt are both selected when
    // the style changes.
    page->listView()->selectRow(page->listView()->rowForItem(path(QStringLiteral("one.txt"))), true);
    page->setListStyle(false);
    EXPECT_TRUE(page->gridView()->isVisible());
    EXPECT_EQ(names(page->selectedViewModelItems()), QStringList{QStringLiteral("one.txt")});

    // Pressing the segment already shown re-lists and keeps the style.
    int applied = 0;
    // Counts finished listings. It is connected just before the call, so that the one listing
    // expected is the one this call starts.
    QObject::connect(page, &FilePage::listingApplied, page, [&applied] { ++applied; });
    page->setListStyle(false);
    EXPECT_TRUE(testsupport::waitFor([&] { return applied == 1; }));
    EXPECT_FALSE(page->isListStyle());
}

TEST_F(FilePageWindowTest, ScrollOffsetAndExpandedFoldersComeBack)
{
    // The numbers are padded to three digits, file000 to file119. That many tiles make the grid
    // taller than the window, so that it can scroll.
    for (int i = 0; i < 120; ++i)
        write(QStringLiteral("Many/file%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    write(QStringLiteral("Many/Sub/deep.txt"));
    write(QStringLiteral("Many/Sub/Deeper/last.txt"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Many"), path(QStringLiteral("Many"))));
    QScrollBar *bar = page->gridView()->verticalScrollBar();
    // Makes sure that an offset of 400 can be reached; otherwise it would be cut to the end of the
    // grid.
    ASSERT_GT(bar->maximum(), 400);
    page->gridView()->scrollToOffsetPoint(QPointF(0, 400));
    // Read back and not assumed to be 400, so the later comparison is with what the grid really
    // took.
    const QPointF offset = page->gridView()->scrollOffsetPoint();
    ASSERT_TRUE(openFolder(page, QStringLiteral("Sub"), path(QStringLiteral("Many/Sub"))));
    // A folder opened for the first time starts at the top and does not take over the offset of
    // its parent.
    EXPECT_EQ(page->gridView()->scrollOffsetPoint(), QPointF(0, 0));
    page->backButtonAction(page->backButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Many"))); }));
    EXPECT_EQ(page->gridView()->scrollOffsetPoint(), offset);

    // In the list, open folders open again after a reload, one level at a time.
    page->setListStyle(true);
    // The switch to the list needs a listing of its own, so the rows can be used only after the
    // data views are back.
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->dataViewsHidden(); }));
    page->listView()->expandItem(path(QStringLiteral("Many/Sub")));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return page->listView()->rowForItem(path(QStringLiteral("Many/Sub/Deeper"))) >= 0; }));
    // Deeper has no row until Sub has been listed, which is why each level is opened only after
    // the wait for the one before.
    page->listView()->expandItem(path(QStringLiteral("Many/Sub/Deeper")));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return page->listView()->rowForItem(path(QStringLiteral("Many/Sub/Deeper/last.txt"))) >= 0; }));
    page->reloadCurrentViewData();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return page->listView()->rowForItem(path(QStringLiteral("Many/Sub/Deeper/last.txt"))) >= 0; }));
    EXPECT_TRUE(page->listView()->isItemExpanded(path(QStringLiteral("Many/Sub"))));
}

TEST_F(FilePageWindowTest, EmptyAndHiddenOnlyFoldersShowTheEmptyView)
{
    // The folder is not empty on disk. With hidden files left out the page has nothing to show and
    // must treat it as empty.
    write(QStringLiteral("OnlyHidden/.nomedia"));
    FilePage *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("OnlyHidden"), path(QStringLiteral("OnlyHidden"))));
    ZVEmptyView *empty = page->emptyDataView();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), platform::L(QStringLiteral("Folder Empty")));
    EXPECT_TRUE(page->pathView()->isVisible()) << "icon style keeps the path bar";
    // The status counts the entries shown, so the hidden file does not appear in it.
    EXPECT_EQ(page->statusText(), QStringLiteral("0 items"));
    screenshot(QStringLiteral("file-page-empty.png"));
    page->setListStyle(true);
    // The view is fetched again at each try and checked for null, because the pointer taken before
    // the switch may no longer be the one shown.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->emptyDataView() && page->emptyDataView()->isVisible(); }));
    EXPECT_FALSE(page->pathView()->isVisible()) << "the list's empty view has no path bar";
    page->setListStyle(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return page->emptyDataView() && page->emptyDataView()->isVisible(); }));
    EXPECT_TRUE(page->pathView()->isVisible());
}

TEST_F(FilePageWindowTest, DownloadPageHasItsOwnTitlesEmptyTextsAndIgnoresTheSDCard)
{
    // One folder in Download keeps the page from opening on its empty view, and being empty itself
    // it serves the check below.
    mkdir(QStringLiteral("Download/Sub"));
    auto *page = open<ZVDownloadViewController>(ZVSidebarRows::SidebarDownload);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->toolbarTitle()->stringValue(), platform::L(QStringLiteral("Download")));
    EXPECT_EQ(page->pathView()->basePathName(), platform::L(ZVSidebarRows::SidebarDownload));
    EXPECT_TRUE(page->pathView()->basePathIcon().isNull());
    // The page is passed as a file page, so history, path bar and listing are used just as on that
    // page.
    ASSERT_TRUE(openFolder(page, QStringLiteral("Sub"), path(QStringLiteral("Download/Sub"))));
    ASSERT_NE(page->emptyDataView(), nullptr);
    // Below its root the Download page uses the general text for an empty folder; its own text is
    // for the Download folder itself.
    EXPECT_EQ(page->emptyDataView()->title(), platform::L(QStringLiteral("Folder Empty")));
    page->backButtonAction(page->backButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Download"))); }));
    EXPECT_EQ(page->toolbarTitle()->stringValue(), platform::L(ZVSidebarRows::SidebarFile));

    ZVPhoneFolder(phonePath).setSDCardPresent(true);
    // Waits until the window knows of the card. Without this the missing tabs would prove nothing,
    // as the card might not have been noticed yet.
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->hadSDCard(); }, 10000));
    EXPECT_EQ(page->folderButton(), nullptr);
    EXPECT_TRUE(showing(page, path(QStringLiteral("Download"))));
}

TEST_F(FilePageWindowTest, AnEmptyDownloadFolderShowsItsOwnEmptyView)
{
    auto *page = open<ZVDownloadViewController>(ZVSidebarRows::SidebarDownload);
    ASSERT_NE(page, nullptr);
    // No further wait is needed: open() returns only when the first listing is done and the data
    // views are back.
    ASSERT_NE(page->emptyDataView(), nullptr);
    EXPECT_TRUE(page->emptyDataView()->isVisible());
    EXPECT_EQ(page->emptyDataView()->title(), platform::L(QStringLiteral("Download Empty")));
    EXPECT_EQ(page->emptyDataView()->subTitle(),
              platform::L(QStringLiteral("Files in your Download folder will be displayed here")));
    EXPECT_FALSE(page->emptyDataView()->image().isNull());
    screenshot(QStringLiteral("download-page-empty.png"));
}

TEST_F(FilePageWindowTest, WithoutADownloadFolderTheDownloadPageShowsItsEmptyView)
{
    // Removed before the page is opened, so its very first listing is the one that fails.
    ASSERT_TRUE(QDir(storage + QStringLiteral("/Download")).removeRecursively());
    ASSERT_TRUE(f.waitOpened(kSerial));
    // The row is clicked by hand here instead of through open(), and the wait below is for the
    // empty view itself.
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarDownload));
    auto *page = qobject_cast<ZVDownloadViewController *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    // The listing of a folder that is not there fails; the page then shows the Download page's empty view.
    ASSERT_TRUE(testsupport::waitFor([&] {
        // The checks run in this order because the view is null at first; the title then tells the
        // Download page's own view from the general one.
        return page->emptyDataView() && page->emptyDataView()->isVisible() &&
               page->emptyDataView()->title() == platform::L(QStringLiteral("Download Empty"));
    }));
    EXPECT_TRUE(page->items().isEmpty());
    // A failed listing must also end the loading state, or the data views would stay hidden.
    EXPECT_FALSE(page->dataViewsHidden());
}
