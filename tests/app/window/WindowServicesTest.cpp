/*
 * Checks three services the main window controller runs around its pages: the progress sheet of a
 * transfer, the in-app photo preview, and the audio bar. The sheet tests begin, update, end and
 * cancel a sheet and watch the panel, the stop flag, and the application-wide sheet state that
 * makes the sidebar refuse drops. The preview tests build on a fixture that plugs in a simulated
 * phone, puts photos into its storage and selects a page double holding them, so the window has
 * neighbours to step through. Work that finishes through the event loop is awaited with waitFor,
 * while what must hold at once is read directly.
 */
#include "app/support/PlantedTemporaryFolder.h"
#include "app/window/WindowTestSupport.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVNavbarView.h"
#include "dialogs/ZVTaskProgressPanel.h"
#include "media/ZVAudioPlayerViewController.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Localization.h"
#include "shell/ZVApplication.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "window/TDMasterSplitView.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// Runs on a bare WindowFixture: no phone is plugged in and the device managers are not watching,
// because the sheet needs neither.
class ProgressSheetTest : public ::testing::Test
{
protected:
    // Asks the window anew on each call, as the panel exists only between a begin and its end or
    // cancel and is null outside that span. Tests that outlive the sheet keep the dialog in a
    // QPointer instead.
    ZVTaskProgressPanel *panel() const { return f.window->progressPanel(); }

    WindowFixture f;
};

} // namespace

TEST_F(ProgressSheetTest, TheFirstTransferShowsTheSheetAndASecondSharesIt)
{
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    ASSERT_NE(panel(), nullptr);
    // Kept to prove by address that the second begin reuses this panel rather than building
    // another.
    ZVTaskProgressPanel *first = panel();
    EXPECT_TRUE(panel()->window()->isVisible());
    EXPECT_EQ(f.window->attachedSheet(), panel()->window());
    EXPECT_EQ(panel()->titleField()->text(), QStringLiteral("Exporting"));
    EXPECT_EQ(panel()->fileField()->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(panel()->speedField()->toolTip(), platform::L(QStringLiteral("TransferSpeedAndSize")));
    // A fresh sheet is determinate and stands at 0 of 100. It is an update with a value of zero or
    // less that makes it indeterminate, not the begin.
    EXPECT_FALSE(panel()->isIndeterminate());
    EXPECT_EQ(panel()->maxValue(), 100);
    EXPECT_EQ(panel()->doubleValue(), 0);
    EXPECT_EQ(panel()->button()->text(), platform::L(QStringLiteral("Cancel")));

    // Beginning while a sheet is up leaves the running transfer's texts alone: "Importing" is not
    // taken over and the title stays "Exporting".
    f.window->beginProgressPanelFileName(QStringLiteral("Importing"), QStringLiteral("b.jpg"));
    EXPECT_EQ(panel(), first);
    EXPECT_EQ(panel()->titleField()->text(), QStringLiteral("Exporting"));

    // Sheets come out just under the 44-point title bar.
    const QPoint top = f.window->window()->mapToGlobal(QPoint(0, 44));
    EXPECT_EQ(panel()->window()->pos().y(), top.y());
    // The rectangle is counted from the bottom edge upwards, so the y given is replaced by the
    // window height less 44, while x, width and height pass through. In a window 700 high, y = 0
    // becomes 656.
    const QRectF placed = f.window->windowWillPositionSheetUsingRect(QRectF(10, 0, 400, 100));
    EXPECT_EQ(placed, QRectF(10, f.window->window()->height() - 44, 400, 100));
}

namespace {

// One value handed to the update and whether the bar should then run without an end. GoogleTest
// finds PrintTo through the argument's type and uses it to show the case as its plain value.
struct UpdateCase
{
    double value;
    bool indeterminate;
    friend void PrintTo(const UpdateCase &c, std::ostream *os) { *os << c.value; }
};

class ProgressValueTest : public ::testing::TestWithParam<UpdateCase>
{
};

} // namespace

TEST_P(ProgressValueTest, ValuesOfZeroOrLessRunTheBarWithoutAnEnd)
{
    WindowFixture f;
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    // The default-constructed strings are null, which the update takes as "not given" for the
    // title and the file name.
    f.window->updateProgressPanelFileNameSpeedProgressValue({}, {}, QStringLiteral("1 MB/s"), GetParam().value);
    ZVTaskProgressPanel *panel = f.window->progressPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->isIndeterminate(), GetParam().indeterminate);
    // The panel keeps the raw number even when the bar runs without an end, so -3 reads back as -3
    // and is not clamped to 0.
    EXPECT_EQ(panel->doubleValue(), GetParam().value);
    // The bar counts in tenths of a percent, so 37.5 becomes 375 and 100 becomes 1000. Its own
    // value is only compared when it is determinate.
    if (!GetParam().indeterminate) {
        EXPECT_EQ(panel->bar()->value(), qRound(GetParam().value * 10));
    }
    EXPECT_EQ(panel->speedField()->text(), QStringLiteral("1 MB/s"));
    // No title or file name given: they stay.
    EXPECT_EQ(panel->titleField()->text(), QStringLiteral("Exporting"));
    EXPECT_EQ(panel->fileField()->text(), QStringLiteral("a.jpg"));
}

// Zero sits on the indeterminate side of the boundary and -3 lies below it. 37.5 shows that a
// fraction survives, and 100 is the top of the range.
INSTANTIATE_TEST_SUITE_P(Values, ProgressValueTest,
                         ::testing::Values(UpdateCase{0, true}, UpdateCase{-3, true}, UpdateCase{37.5, false},
                                           UpdateCase{100, false}),
                         testsupport::CaseName());

TEST_F(ProgressSheetTest, TheSpeedToolTipGoesWithAnEmptyOrMissingSpeed)
{
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    // A full update replaces all the texts, so the empty speed that follows has something to
    // clear.
    f.window->updateProgressPanelFileNameSpeedProgressValue(QStringLiteral("Exporting 2"), QStringLiteral("b.jpg"),
                                                            QStringLiteral("2 MB/s"), 10);
    EXPECT_FALSE(panel()->speedField()->toolTip().isEmpty());
    EXPECT_EQ(panel()->titleField()->text(), QStringLiteral("Exporting 2"));
    EXPECT_EQ(panel()->fileField()->text(), QStringLiteral("b.jpg"));
    // The speed here is empty but not null, unlike the two arguments before it. It clears the
    // field and takes the tool tip along, so no tip is left on a blank field.
    f.window->updateProgressPanelFileNameSpeedProgressValue({}, {}, QLatin1String(""), 20);
    EXPECT_TRUE(panel()->speedField()->toolTip().isEmpty());
    EXPECT_TRUE(panel()->speedField()->text().isEmpty());
}

TEST_F(ProgressSheetTest, CancelClosesTheSheetAndRaisesTheStopFlagUntilReset)
{
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    // A QPointer turns null by itself if cancelling deletes the dialog. The check after the click
    // therefore accepts both a deleted sheet and one that is merely hidden.
    QPointer<QDialog> sheet = panel()->window();
    // The click needs a sheet that is really on screen, so wait for it to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::mouseClick(panel()->button(), Qt::LeftButton);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(f.window->attachedSheet(), nullptr);
    // The flag outlives the sheet, so code that looks only after the panel has gone can still see
    // that the user cancelled.
    EXPECT_TRUE(f.window->shouldStopProgressPanel());
    // Cancel or end without a sheet changes nothing.
    f.window->cancelProgressPanelAction(nullptr);
    f.window->endProgressPanel();
    EXPECT_TRUE(f.window->shouldStopProgressPanel());
    // Lowering the flag takes an explicit reset. The cancel and end calls just before had no sheet
    // and left it raised.
    f.window->resetStopProgressPanel();
    EXPECT_FALSE(f.window->shouldStopProgressPanel());

    // A new sheet starts with the flag down.
    f.window->cancelProgressPanelAction(nullptr);
    // Raised by hand and not reset, so that only the begin below can be what lowers it.
    f.window->setStopProgressPanel(true);
    f.window->beginProgressPanelFileName(QStringLiteral("Again"), QStringLiteral("c.jpg"));
    EXPECT_FALSE(f.window->shouldStopProgressPanel());
}

TEST_F(ProgressSheetTest, EndingTheSheetKeepsTheStopFlag)
{
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    QPointer<QDialog> sheet = panel()->window();
    // Raised before the end, because an end that lowered the flag would go unnoticed if it were
    // down already.
    f.window->setStopProgressPanel(true);
    f.window->endProgressPanel();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(f.window->shouldStopProgressPanel());
}

namespace {

// What the sidebar row offers to a file dragged over it: the drop action it
// accepts, or no action when it refuses the drag.
Qt::DropAction offeredOverRow(TDMasterWindowController *window, const QString &url)
{
    // The events go straight to the cell with sendEvent, so no real drag is started. Nothing is
    // dropped either, so the file named need not exist.
    ZVMasterSidebarViewController *sidebar = window->sidebarController();
    ZVMasterSidebarCellView *cell = sidebar->tableView()->viewAtColumnRow(0, sidebar->rowForUrl(url));
    if (!cell)
        return Qt::LinkAction; // no row to drag over: never a real answer
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"))});
    const QPoint at(40, cell->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(cell, &enter);
    // The answer is read from the move, not from the enter, since a drag resting on the row is
    // governed by its latest move event.
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(cell, &move);
    // Ends the drag for the cell, so that no hover state carries over into the next call on the
    // same row.
    QDragLeaveEvent leave;
    QApplication::sendEvent(cell, &leave);
    // A refused event still carries the action Qt proposed for it, so acceptance has to be asked
    // before the action means anything.
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

} // namespace

TEST_F(ProgressSheetTest, TheSidebarTakesNoDropsWhileTheSheetIsUp)
{
    const QString row = ZVSidebarRows::SidebarLocalPicture;
    // The baseline: the row accepts a copy with no sheet up. Without it, the refusals below could
    // come from a row that never takes drops.
    ASSERT_EQ(offeredOverRow(f.window, row), Qt::CopyAction);

    // Ended by the transfer.
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    // The state is asked of the application, not of this window, and must follow the sheet on each
    // of the three ways it can close.
    EXPECT_TRUE(ZVApplication::hasSheeting());
    EXPECT_EQ(offeredOverRow(f.window, row), Qt::IgnoreAction);
    f.window->endProgressPanel();
    EXPECT_FALSE(ZVApplication::hasSheeting());
    EXPECT_EQ(offeredOverRow(f.window, row), Qt::CopyAction);

    // Cancelled by the user.
    f.window->beginProgressPanelFileName(QStringLiteral("Importing"), QStringLiteral("b.jpg"));
    EXPECT_EQ(offeredOverRow(f.window, row), Qt::IgnoreAction);
    QTest::mouseClick(panel()->button(), Qt::LeftButton);
    EXPECT_FALSE(ZVApplication::hasSheeting());
    EXPECT_EQ(offeredOverRow(f.window, row), Qt::CopyAction);

    // Closed with Escape: the sheet ends as well.
    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("c.jpg"));
    QPointer<QDialog> sheet = panel()->window();
    // Escape reaches the dialog's own rejection without touching the Cancel button. The window
    // must still drop its panel and the sheet state, or the sidebar would go on refusing drops.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(ZVApplication::hasSheeting());
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(offeredOverRow(f.window, row), Qt::CopyAction);
}

TEST_F(ProgressSheetTest, ASheetBegunWhileAQuestionIsUpWaitsUntilItIsAnswered)
{
    // A question of the window, up when the transfer asks for its sheet.
    QDialog question(f.window->window());
    // Being application modal, the question blocks input to the other windows. It is opened with
    // show() and not exec(), so the test goes on running while it is up.
    question.setWindowModality(Qt::ApplicationModal);
    auto *answer = new QPushButton(QStringLiteral("Keep Both"), &question);
    answer->setGeometry(10, 10, 120, 30);
    bool answered = false;
    // The flag proves that the click arrived at the button; accept() then closes the question,
    // which is what lets the waiting sheet come out.
    QObject::connect(answer, &QPushButton::clicked, [&] {
        answered = true;
        question.accept();
    });
    question.resize(200, 60);
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));

    f.window->beginProgressPanelFileName(QStringLiteral("Exporting"), QStringLiteral("a.jpg"));
    QPointer<QDialog> sheet = panel()->window();
    // The sheet counts as up from the begin, though it is still hidden. Panel and sheet state
    // exist at once and only the showing is put off.
    EXPECT_TRUE(ZVApplication::hasSheeting());
    EXPECT_FALSE(sheet->isVisible());
    // The question still takes the user's click, through the window system.
    QTest::mouseClick(question.windowHandle(), Qt::LeftButton, {}, answer->geometry().center());
    // The click was sent to the QWindow, where Qt drops input for windows blocked by a modal one.
    // Had the sheet come up over the question, the button would never have been reached.
    EXPECT_TRUE(answered);
    // The sheet comes out through the event loop after the question closes, so its appearance is
    // awaited and not read straight away.
    EXPECT_TRUE(testsupport::waitFor([&] { return sheet && sheet->isVisible(); }));
    f.window->endProgressPanel();
    EXPECT_FALSE(ZVApplication::hasSheeting());

    // A sheet ended before the question goes never shows.
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    f.window->beginProgressPanelFileName(QStringLiteral("Importing"), QStringLiteral("b.jpg"));
    // The QPointer is moved to the second sheet, so the last check does not look at the one that
    // was ended above.
    sheet = panel()->window();
    f.window->endProgressPanel();
    question.accept();
    bool drained = false;
    // Proving that nothing appears needs a turn of the event loop. The zero timer gives a delayed
    // show its chance to run before the sheet is checked.
    QTimer::singleShot(0, [&] { drained = true; });
    EXPECT_TRUE(testsupport::waitFor([&] { return drained; }));
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_FALSE(ZVApplication::hasSheeting());
}

namespace {

// Shared by the fixture, which waits for the phone under this serial number, and the audio test,
// which expects the bar to carry it.
const QString Serial = QStringLiteral("PREVIEW-1");

// Each test starts with an open phone, three camera photos and a RecordingPage in the right pane
// holding them in name order. The page double records what the window selects and deletes through
// it.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Watching begins before the phone is made, and the phone must be open before the page is
        // selected, because the row carries the window's client.
        f.startWatching();
        f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
        ASSERT_TRUE(f.waitOpened(Serial));
        // The photos are written straight into the folder behind the phone, so the page learns of
        // them only through the listing below.
        for (const char *name : {"p1.jpg", "p2.jpg", "p3.jpg"})
            ZVDemoPhone::writePhoto(storage() + QStringLiteral("/DCIM/Camera/") + QLatin1String(name), QSize(40, 30),
                                    QDateTime::currentDateTime(), Qt::darkGreen);
        // The class name in the row is the one registerTestPages() registered, so the window
        // builds the page double itself and the cast below can reach it.
        select(row(QStringLiteral("SidebarPhonePicture"), QStringLiteral("RecordingPage"), f.window->client()));
        page = qobject_cast<RecordingPage *>(f.window->currentViewController());
        ASSERT_NE(page, nullptr);
        page->items = listCamera();
        // Also catches a listing that failed or timed out, since listCamera() then returns an
        // empty list.
        ASSERT_EQ(page->items.size(), 3);
    }
    QString storage() const { return f.phoneStorage(QStringLiteral("P1")); }
    // Turns the client's callback into a plain return value by running the event loop until the
    // callback has come.
    ZVViewModelList listCamera()
    {
        ZVFileList files;
        bool done = false;
        f.window->client()->filesInDirectoryCallback(f.window->client()->cameraDir(),
                                                     [&](const ZVFileList &list, const platform::Error &) {
                                                         files = list;
                                                         done = true;
                                                     });
        testsupport::waitFor([&] { return done; });
        // Sorted by path so that indexes are fixed: items 0, 1 and 2 are p1.jpg, p2.jpg and
        // p3.jpg. The titles and neighbours expected in the tests rest on this order.
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a->path() < b->path(); });
        ZVViewModelList items;
        for (const ZVFilePtr &file : files)
            items << ZVViewModel::initWithZVFileWithClient(file, f.window->client());
        return items;
    }
    ZVPhotoPreviewController *preview() const { return f.window->photoPreviewController(); }
    // Chooses an item of the preview's context menu as the user would.
    void chooseMenuItem(const QString &title)
    {
        QMenu *menu = preview()->rightMenu();
        // The menu is never popped up, so the notice that it is about to open is given by hand
        // before its actions are read.
        preview()->menuWillOpen(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                ASSERT_TRUE(action->isEnabled()) << title.toStdString();
                action->trigger();
                // Leaves the loop at once, as the action may close the preview that the menu
                // belongs to.
                return;
            }
        }
        FAIL() << "no menu item " << title.toStdString();
    }
    bool waitRevealed()
    {
        // The preview is looked up again on each try and may be null. A photo counts as revealed
        // once its image URL is set, which may be before loading is reported as over.
        return testsupport::waitFor([&] { return preview() && !preview()->revealedImage().isEmpty(); });
    }

    WindowFixture f;
    // Set by SetUp() once the window has made the page; the fixture does not delete it.
    RecordingPage *page = nullptr;
};

} // namespace

TEST_F(PreviewTest, APhotoOpensOverTheRightPaneAndIsDownloadedForIt)
{
    const ZVViewModelPtr item = page->items.at(1);
    f.window->inAppPreviewItemWithTitle(item, QStringLiteral("2 / 3"));
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(f.window->inappPreviewItem(), item);
    EXPECT_EQ(preview()->view()->parentWidget(), f.window->rightBaseView());
    // The page's view is taken out of the pane, not just covered, yet the page itself lives on and
    // gets its place back on closing.
    EXPECT_EQ(page->view()->parentWidget(), nullptr);
    EXPECT_EQ(preview()->title(), QStringLiteral("2 / 3"));
    ASSERT_TRUE(waitRevealed());
    EXPECT_EQ(preview()->progress(), 1.0);
    // The end of loading may come after the reveal, so it has a wait of its own.
    EXPECT_TRUE(testsupport::waitFor([&] { return !preview()->isLoading(); }));
    EXPECT_FALSE(preview()->isShowingBrokenImage());
    const QString local = preview()->revealedImage().toLocalFile();
    EXPECT_EQ(QFileInfo(local).fileName(), item->rawfilename());
    EXPECT_TRUE(QFileInfo::exists(local));
    // The item remembers the downloaded copy, and it is the same file that the preview shows.
    EXPECT_EQ(item->cachedURL(), preview()->revealedImage());
    EXPECT_EQ(f.window->photoPreviewDownloadOperation(), nullptr);

    // The preview's bar stands in for the page's toolbar while it is open.
    EXPECT_EQ(preview()->navbarView()->parentWidget()->parentWidget(), f.window->window()->titleBarView());

    // Closing brings the page back.
    QTest::mouseClick(preview()->backButton(), Qt::LeftButton);
    // The item is cleared as soon as the click returns, while the controller may go later. That is
    // why only the check for the controller waits.
    EXPECT_EQ(f.window->inappPreviewItem(), nullptr);
    EXPECT_EQ(page->view()->parentWidget(), f.window->rightBaseView());
    EXPECT_TRUE(testsupport::waitFor([&] { return preview() == nullptr; }));
}

TEST_F(PreviewTest, AlbumsAndFoldersAreNotPreviewed)
{
    // The item is built from a folder path, not a file. The call must return without opening
    // anything or moving the page's view.
    f.window->inAppPreviewItemWithTitle(
        ZVViewModel::initWithFolderPathWithClient(ZVPhoneFolder::InternalStoragePath + QStringLiteral("/DCIM/"),
                                                  f.window->client()),
        QStringLiteral("x"));
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(f.window->inappPreviewItem(), nullptr);
    EXPECT_EQ(page->view()->parentWidget(), f.window->rightBaseView());
}

TEST_F(PreviewTest, NextAndPreviousMoveThroughThePagesItemsWithTheirPlaceInTheTitle)
{
    f.window->inAppPreviewItemWithTitle(page->items.at(1), QStringLiteral("2 / 3"));
    ASSERT_TRUE(waitRevealed());
    QTest::mouseClick(preview()->navBarNextButton(), Qt::LeftButton);
    EXPECT_EQ(f.window->inappPreviewItem(), page->items.at(2));
    // The page's selection follows the preview, so closing it leaves the user at the photo last
    // seen.
    EXPECT_EQ(page->selected, page->items.at(2));
    EXPECT_EQ(preview()->title(), QStringLiteral("3 / 3"));
    // There is nothing after the last one: its arrow is off and the key does nothing.
    EXPECT_FALSE(preview()->navBarNextButton()->isEnabled());
    // Qt gives no click from a disabled button, so the key press after it is what really tries the
    // end of the list.
    QTest::mouseClick(preview()->navBarNextButton(), Qt::LeftButton);
    QTest::keyClick(preview()->view(), Qt::Key_Right);
    EXPECT_EQ(f.window->inappPreviewItem(), page->items.at(2));
    // The button steps from 3 / 3 to 2 / 3 and the Up key from there to 1 / 3, so both ways back
    // are used once.
    QTest::mouseClick(preview()->navBarPrevButton(), Qt::LeftButton);
    QTest::keyClick(preview()->view(), Qt::Key_Up);
    EXPECT_EQ(f.window->inappPreviewItem(), page->items.at(0));
    EXPECT_EQ(preview()->title(), QStringLiteral("1 / 3"));
    EXPECT_FALSE(preview()->navBarPrevButton()->isEnabled());
    EXPECT_TRUE(preview()->navBarNextButton()->isEnabled());
    // Compares the file name, because several photos were passed quickly and a URL that is merely
    // set could still belong to an earlier one.
    ASSERT_TRUE(testsupport::waitFor([&] {
        return QFileInfo(preview()->revealedImage().toLocalFile()).fileName() == page->items.at(0)->rawfilename();
    }));
}

TEST(PreviewTitleTest, ThePlaceAmongTheItemsOrOnlyTheirCount)
{
    ZVViewModelList items;
    for (int i = 0; i < 10; ++i)
        items << ZVViewModel::create();
    // Index 2 of ten items gives "3 / 10", counting from one. An item that is not in the list has
    // no place, so only the count "10" is left.
    EXPECT_EQ(TDMasterWindowController::previewTitleForItemInItems(items.at(2), items), QStringLiteral("3 / 10"));
    EXPECT_EQ(TDMasterWindowController::previewTitleForItemInItems(ZVViewModel::create(), items), QStringLiteral("10"));
}

TEST_F(PreviewTest, DeletingAsksFirstThenShowsThePreviousItemOrCloses)
{
    f.window->inAppPreviewItemWithTitle(page->items.at(1), QStringLiteral("2 / 3"));
    ASSERT_TRUE(waitRevealed());
    // Both are held before anything is deleted, because the page's list gets shorter and its
    // indexes shift.
    const ZVViewModelPtr second = page->items.at(1);
    const ZVViewModelPtr first = page->items.at(0);

    // Answers are queued before the menu item is chosen, since the question is asked while the
    // action runs. The number is the button's index: 0 is Delete and 1 is Cancel.
    f.prompter.queueAlertAnswer(1); // Cancel
    chooseMenuItem(platform::L(QStringLiteral("Delete")));
    EXPECT_TRUE(page->deleted.isEmpty());
    const platform::AlertRequest asked = f.prompter.askedAlerts().last();
    EXPECT_EQ(asked.buttons,
              (QStringList{platform::L(QStringLiteral("Delete")), platform::L(QStringLiteral("Cancel"))}));
    EXPECT_EQ(asked.informative, platform::L(QStringLiteral("Deleted file cannot be restored!")));
    EXPECT_EQ(asked.title, platform::L(QStringLiteral("Delete the selected item?"))) << "one item: the singular text";

    f.prompter.queueAlertAnswer(0); // Delete
    chooseMenuItem(platform::L(QStringLiteral("Delete")));
    EXPECT_EQ(page->deleted, ZVViewModelList{second});
    // The preview falls back to the item before the deleted one. With p2 gone from three, p1 is
    // shown as the first of two.
    EXPECT_EQ(f.window->inappPreviewItem(), first);
    EXPECT_EQ(page->selected, first);
    EXPECT_EQ(preview()->title(), QStringLiteral("1 / 2"));

    // Nothing before the first one: the preview closes after the delete.
    f.prompter.queueAlertAnswer(0);
    chooseMenuItem(platform::L(QStringLiteral("Delete")));
    EXPECT_EQ(page->deleted, (ZVViewModelList{second, first}));
    // The third photo is still there, but the preview does not move forward to it after a delete.
    EXPECT_EQ(f.window->inappPreviewItem(), nullptr);
    EXPECT_EQ(page->view()->parentWidget(), f.window->rightBaseView());
}

TEST_F(PreviewTest, APhotoThatCannotBeDownloadedShowsTheBrokenImage)
{
    const ZVViewModelPtr item = page->items.at(0);
    // Removed after the page has listed it, so the item still looks valid and only its download
    // fails.
    QFile::remove(storage() + QStringLiteral("/DCIM/Camera/p1.jpg"));
    f.window->inAppPreviewItemWithTitle(item, QStringLiteral("1 / 3"));
    ASSERT_TRUE(testsupport::waitFor([&] { return preview() && preview()->isShowingBrokenImage(); }));
    EXPECT_TRUE(preview()->revealedImage().isEmpty());
}

// After an eject removed the temporary folder, the preview's copy goes only
// into a private folder of the user's own: a link planted in its place is
// refused, a folder left open to others is closed first.
class PreviewFolderTest : public PreviewTest,
                          public ::testing::WithParamInterface<apptest::PlantedTemporaryFolder::Kind>
{
};

TEST_P(PreviewFolderTest, TheCopyIsWrittenOnlyIntoAPrivateFolder)
{
    // The folder is planted before the preview is asked for, so it is already in place when the
    // download prepares its target.
    apptest::PlantedTemporaryFolder planted(GetParam());
    ASSERT_TRUE(planted.planted());
    f.window->inAppPreviewItemWithTitle(page->items.at(0), QStringLiteral("1 / 3"));
    ASSERT_NE(preview(), nullptr);
    if (apptest::PlantedTemporaryFolder::isRefused(GetParam())) {
        ASSERT_TRUE(testsupport::waitFor([&] { return preview()->isShowingBrokenImage(); }));
        EXPECT_EQ(f.window->photoPreviewDownloadOperation(), nullptr);
        // Nothing may have been written through the link to where it points.
        EXPECT_TRUE(planted.elsewhereUntouched());
        // The broken picture is explained: what could not be shown, and why.
        ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
        EXPECT_EQ(f.prompter.askedAlerts().first().title,
                  QStringLiteral("“%1” could not be previewed.").arg(page->items.at(0)->rawfilename()));
        // The explanation has to name the path of the planted folder, so the user can tell which
        // one stood in the way.
        EXPECT_TRUE(f.prompter.askedAlerts().first().informative.contains(QStringLiteral("“%1”").arg(planted.at())))
            << f.prompter.askedAlerts().first().informative.toStdString();
    } else {
        EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
        ASSERT_TRUE(waitRevealed());
        // The folder that was open to others is used, but only after its access has been narrowed;
        // the copy then lies directly inside it.
        EXPECT_TRUE(apptest::PlantedTemporaryFolder::isPrivate(apptest::PlantedTemporaryFolder::folder()));
        EXPECT_EQ(QFileInfo(preview()->revealedImage().toLocalFile()).absolutePath(),
                  apptest::PlantedTemporaryFolder::folder());
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, PreviewFolderTest,
                         ::testing::Values(apptest::PlantedTemporaryFolder::Link,
                                           apptest::PlantedTemporaryFolder::DanglingLink,
                                           apptest::PlantedTemporaryFolder::OpenFolder),
                         testsupport::CaseName());

TEST_F(PreviewTest, TheAudioBarShowsThePlayerForThePhoneAndAnnouncesItsRemoval)
{
    // Times are in seconds: a position of 65 is shown as 1:05 and a duration of 200 as 3:20. The
    // bar takes the serial number from the phone that is open, not from this map.
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Song")},
                                 {QStringLiteral("artist"), QStringLiteral("Band")},
                                 {QStringLiteral("duration"), 200},
                                 {QStringLiteral("position"), 65}});
    ZVAudioPlayerViewController *bar = f.window->audioPlayerViewController();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(f.window->hasAudioUI());
    EXPECT_EQ(bar->serialNumber(), Serial);
    EXPECT_EQ(bar->mainViewController(), f.window);
    EXPECT_TRUE(bar->displayedText().contains(QStringLiteral("Song - Band")));
    EXPECT_TRUE(bar->displayedText().contains(QStringLiteral("1:05 / 3:20")));
    EXPECT_FALSE(f.window->isAudioPlayerPaused());

    // Cleared so that the count at the end covers the two close calls only.
    f.posted.clear();
    f.window->closeAudioPlayerAction(nullptr);
    EXPECT_FALSE(f.window->hasAudioUI());
    EXPECT_EQ(f.window->audioPlayerViewController(), nullptr);
    // Without the bar, the split view has the whole content height again.
    EXPECT_EQ(f.window->mainSplitView()->height(), f.window->window()->contentView()->height());
    // Without a bar the steps still run and announce it again.
    f.window->closeAudioPlayerAction(nullptr);
    EXPECT_EQ(f.posted.count(AudioPlayActionNotification), 2);
}

TEST_F(PreviewTest, ASongIsFetchedToALocalPathForThePlayer)
{
    // The song is written through the folder behind the phone, but fetched below by its path on
    // the phone. Both name the same file.
    ASSERT_TRUE(ZVDemoPhone::writeSong(storage() + QStringLiteral("/Music/song.mp3"), QStringLiteral("S"),
                                       QStringLiteral("A"), QStringLiteral("B"), 1));
    testsupport::TempDir local;
    const QUrl url =
        f.window->downloadAudioFileToLocalPath(ZVPhoneFolder::InternalStoragePath + QStringLiteral("/Music/song.mp3"),
                                               local.filePath(QStringLiteral("song.mp3")));
    ASSERT_TRUE(url.isLocalFile());
    // The file is complete when the call returns, so the sizes are compared without a wait.
    EXPECT_EQ(QFileInfo(url.toLocalFile()).size(), QFileInfo(storage() + QStringLiteral("/Music/song.mp3")).size());
}
