// The note pane's commands in a real window (offscreen) with the real note
// helper in the test's home: finishing and un-finishing, deleting to the
// trash and for ever with the trash's question, restoring, emptying the
// trash (OK and Cancel), copying, showing and hiding finished notes, and
// expand-all and collapse-all.
#include "../QuipnotesTestSupport.h"
#include "../page/PageTestSupport.h"
#include "QNBundle.h"
#include "QNMainViewController.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVProgressHUD/ZVHUDOverlay.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"
#include "views/QNTrashBottomView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;

// Shared fixture for the tests below. A test calls openPage(), fills the store, then selects a
// list and runs a command on the pane. Results are checked twice: texts() reads the rows on
// screen, storedTexts() asks the helper, so a row that vanishes without the note being changed in
// the store is noticed. List 8 holds finished notes and 9 the trash; 2 and 3 hold the notes with
// colour tags 4 and 1.
class NoteCommandsWindowTest : public ::testing::Test
{
protected:
    // The scripted prompter takes the place of real dialogs before a page exists, so a command
    // that asks a question gets a queued answer and does not wait for a user.
    NoteCommandsWindowTest() : reaper(QNHelperChannel::socketPath()) { platform::Prompter::setCurrent(&prompter); }
    // The order matters: pane points into the page, so its loads are cancelled while the page
    // still lives, and the pointer is cleared before the page goes. The prompter is unhooked last
    // but before its member is destroyed, so no dangling current prompter stays behind.
    ~NoteCommandsWindowTest() override
    {
        if (pane)
            pane->cancelAttachmentLoads();
        pane = nullptr;
        page.reset();
        platform::Prompter::setCurrent(nullptr);
    }

    // Must come first in a test, because store(), storedTexts() and select() all go through page
    // or pane. It returns void since ASSERT_TRUE can only be used in such a function.
    void openPage()
    {
        page = std::make_unique<QNMainViewController>();
        pane = qntest::openNotesPage(*page);
        ASSERT_TRUE(pane);
    }
    void selectList(qint64 identifier) { qntest::selectNotesList(*page, identifier); }
    QStringList texts() const { return qntest::noteTexts(*pane); }
    // Puts a note straight into the store through the page's client. The tests call it before
    // selectList(), so that the list is loaded with the notes already there. By default the note
    // is open (state 1) with colour tag 4, which belongs to list 2; state 2 puts it in the trash.
    QuipnoteModelPtr store(const QString &text, qint64 color = 4, bool finished = false, qint64 state = 1)
    {
        auto note = std::make_shared<QuipnoteModel>();
        note->setText(text);
        note->setColor_tag(color);
        page->client()->insertQuipnote(note);
        // The note is first inserted as an open one, and finishing or trashing follows as an
        // update, much as a note would get there in use.
        if (finished || state != 1) {
            note->setIs_completed(finished);
            note->setState(state);
            page->client()->updateQuipnote(note);
        }
        return note;
    }
    // Gives the texts in alphabetical order, so expected lists must be written sorted whatever
    // order the notes were stored in. A query without a result gives an empty list.
    QStringList storedTexts(qint64 list)
    {
        QStringList result;
        const auto notes = page->client()
                               ->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(list))
                               .value_or(QList<QuipnoteModelPtr>{});
        for (const auto &note : notes)
            result << note->text();
        result.sort();
        return result;
    }
    // Replaces the selection with the rows whose text is wanted. Rows that are not notes give no
    // item and are passed over; a text that is not in the list selects nothing, without failing.
    void select(const QStringList &wanted)
    {
        QList<int> rows;
        const auto items = pane->items();
        for (int row = 0; row < items.size(); ++row) {
            if (auto item = QNRightView::itemOf(items.at(row)); item && wanted.contains(item->quipnote()->text()))
                rows.append(row);
        }
        pane->tableView()->deselectAll();
        pane->tableView()->selectRowIndexes(rows, false);
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // Declared first and therefore destroyed last, after the page and its client are gone.
    qntest::HelperReaper reaper;
    pagetest::BundleTexts bundleTexts;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<QNMainViewController> page;
    QNRightView *pane = nullptr;
};

TEST_F(NoteCommandsWindowTest, DeletingFromAColourListMovesNotesToTheTrashWithoutAQuestion)
{
    openPage();
    store(QStringLiteral("blue one"));
    store(QStringLiteral("blue two"));
    store(QStringLiteral("red one"), 1);
    selectList(2);
    select({QStringLiteral("blue one"), QStringLiteral("blue two")});
    pane->deleteCommand(nullptr);
    // Only deleting inside the trash asks; from list 2 the notes can still be restored, so no
    // alert may appear.
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(storedTexts(9), (QStringList{QStringLiteral("blue one"), QStringLiteral("blue two")}));
    EXPECT_EQ(storedTexts(1), QStringList{QStringLiteral("red one")});
}

TEST_F(NoteCommandsWindowTest, DeletingInTheTrashAsksFirstAndCancelKeepsTheNotesAsTheyWere)
{
    openPage();
    store(QStringLiteral("gone one"), 4, false, 2);
    store(QStringLiteral("gone two"), 4, false, 2);
    selectList(9);
    select({QStringLiteral("gone one")});

    // Answers are queued before the command because the alert is answered while the command runs.
    // The number is the button's index: 0 confirms, 1 cancels.
    prompter.queueAlertAnswer(1); // Cancel
    pane->deleteForEver(nullptr);
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts().first().title, QNLocalized(QStringLiteral("ConfirmToDeleteQuipsForeverAlert"))
                                                        .replace(QStringLiteral("%ld"), QStringLiteral("1")));
    // The comparison above would also pass if the localized text had no %ld to replace, so the
    // digit is checked by itself.
    EXPECT_TRUE(prompter.askedAlerts().first().title.contains(QLatin1Char('1'))) << "the number of notes is told";
    EXPECT_EQ(prompter.askedAlerts().first().buttons.size(), 2);
    EXPECT_EQ(texts().size(), 2);
    EXPECT_EQ(storedTexts(9).size(), 2);

    // Nothing is selected anew: the selection must have outlived Cancel for this second call to
    // delete "gone one".
    prompter.queueAlertAnswer(0); // Delete for ever
    pane->deleteForEver(nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("gone two")});
    EXPECT_EQ(storedTexts(9), QStringList{QStringLiteral("gone two")});
    EXPECT_TRUE(storedTexts(1).isEmpty()) << "deleted for ever, not put back";
}

TEST_F(NoteCommandsWindowTest, RestoringPutsNotesBackInTheirLists)
{
    openPage();
    // Colour tag 1 decides where the note returns to: it must turn up in list 3.
    store(QStringLiteral("back again"), 1, false, 2);
    store(QStringLiteral("still gone"), 4, false, 2);
    selectList(9);
    select({QStringLiteral("back again")});
    pane->menuRetore(nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("still gone")});
    EXPECT_EQ(storedTexts(3), QStringList{QStringLiteral("back again")});
    EXPECT_EQ(storedTexts(9), QStringList{QStringLiteral("still gone")});
}

struct EmptyTrashCase
{
    const char *name;
    int button;
    bool emptied;
};

// Runs the same steps once for each button, with the index to answer and whether the trash should
// then be empty.
class EmptyTrashTest : public NoteCommandsWindowTest, public ::testing::WithParamInterface<EmptyTrashCase>
{
};

TEST_P(EmptyTrashTest, TheTrashIsEmptiedOnlyAfterOK)
{
    openPage();
    store(QStringLiteral("kept open"));
    store(QStringLiteral("trash one"), 4, false, 2);
    // Finished and of another colour, yet still counted in the trash: list 9 goes by state alone
    // here, so two rows are expected.
    store(QStringLiteral("trash two"), 3, true, 2);
    selectList(9);
    ASSERT_EQ(texts().size(), 2);
    QNTrashBottomView *footer = pane->trashFooter();
    // The button has to be visible and enabled, since a simulated click on a disabled button does
    // nothing and no question would come.
    ASSERT_TRUE(footer && footer->isVisible() && footer->clearButton()->isEnabled());

    prompter.queueAlertAnswer(GetParam().button);
    QTest::mouseClick(footer->clearButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_EQ(asked.title, QNLocalized(QStringLiteral("Empty the trash?")));
    EXPECT_EQ(asked.buttons, (QStringList{QNLocalized(QStringLiteral("OK")), QNLocalized(QStringLiteral("Cancel"))}));
    if (GetParam().emptied) {
        EXPECT_TRUE(texts().isEmpty());
        EXPECT_TRUE(storedTexts(9).isEmpty());
        EXPECT_FALSE(footer->clearButton()->isEnabled());
    } else {
        EXPECT_EQ(texts().size(), 2);
        EXPECT_EQ(storedTexts(9).size(), 2);
    }
    // Checked for both answers: emptying must not reach notes outside the trash.
    EXPECT_EQ(storedTexts(1), QStringList{QStringLiteral("kept open")});
}

INSTANTIATE_TEST_SUITE_P(Answers, EmptyTrashTest,
                         ::testing::Values(EmptyTrashCase{"OK", 0, true}, EmptyTrashCase{"Cancel", 1, false}),
                         testsupport::CaseName());

TEST_F(NoteCommandsWindowTest, FinishingWhileFinishedNotesAreHiddenRemovesTheRowAtOnce)
{
    // The value 2 hides finished notes. It is set before the page is opened, and the assertion
    // below confirms that the pane took it up.
    platform::UserDefaults::standard().setIntegerForKey(2, QStringLiteral("QNShowFinishedQuips"));
    openPage();
    store(QStringLiteral("to finish"));
    store(QStringLiteral("stays"));
    selectList(1);
    ASSERT_FALSE(pane->isShowedAllFinished());
    select({QStringLiteral("to finish")});
    pane->menuMakeFinish(nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("stays")});
    EXPECT_EQ(storedTexts(8), QStringList{QStringLiteral("to finish")});
}

TEST_F(NoteCommandsWindowTest, FinishingWhileFinishedNotesAreShownKeepsTheRowAndShowsTheButton)
{
    openPage();
    store(QStringLiteral("to finish"));
    store(QStringLiteral("stays"));
    selectList(1);
    ASSERT_TRUE(pane->isShowedAllFinished());
    // The button that shows or hides finished notes is itself hidden while the list has none.
    // Finishing one note brings it out, and un-finishing that note hides it again.
    ASSERT_TRUE(pane->showFinishedButtonHidden());
    select({QStringLiteral("to finish")});
    pane->menuMakeFinish(nullptr);
    EXPECT_EQ(texts().size(), 2);
    EXPECT_FALSE(pane->showFinishedButtonHidden());
    EXPECT_EQ(storedTexts(8), QStringList{QStringLiteral("to finish")});

    // The same note now offers only un-finishing, which hides the button again.
    select({QStringLiteral("to finish")});
    pane->menuMakeUnfinish(nullptr);
    EXPECT_TRUE(storedTexts(8).isEmpty());
    EXPECT_TRUE(pane->showFinishedButtonHidden());
}

TEST_F(NoteCommandsWindowTest, UnfinishingInTheCompletedListTakesTheNotesOut)
{
    openPage();
    store(QStringLiteral("done one"), 4, true);
    store(QStringLiteral("done two"), 4, true);
    selectList(8);
    select({QStringLiteral("done one"), QStringLiteral("done two")});
    pane->menuMakeUnfinish(nullptr);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_TRUE(storedTexts(8).isEmpty());
    // Both notes have tag 4, so once open they are found in list 2 again.
    EXPECT_EQ(storedTexts(2), (QStringList{QStringLiteral("done one"), QStringLiteral("done two")}));
}

TEST_F(NoteCommandsWindowTest, CopyPutsTheSelectedTextsOnTheClipboard)
{
    openPage();
    store(QStringLiteral("first"));
    store(QStringLiteral("second"));
    selectList(1);
    pane->selectAll(nullptr);
    pane->copy(nullptr);
    // The note stored last stands first in the list, and the copied texts follow the rows, parted
    // by one blank line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second\n\nfirst"));
}

TEST_F(NoteCommandsWindowTest, HidingFinishedNotesRemovesTheirRowsWithAToastAndShowingRestoresThem)
{
    openPage();
    store(QStringLiteral("open"));
    store(QStringLiteral("finished"), 4, true);
    selectList(1);
    ASSERT_EQ(texts().size(), 2);
    pane->navShowFinishedButtonDidClick(nullptr);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("open")});
    // The choice is also saved: 2 after hiding, 1 after showing.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(QStringLiteral("QNShowFinishedQuips")), 2);
    EXPECT_TRUE(ZVHUDOverlay::HUDForView(pane)) << "the hidden-notes toast";
    pane->navShowFinishedButtonDidClick(nullptr);
    // Sorted because only the return of the row matters here, not its place.
    EXPECT_EQ(sorted(texts()), (QStringList{QStringLiteral("finished"), QStringLiteral("open")}));
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(QStringLiteral("QNShowFinishedQuips")), 1);
}

TEST_F(NoteCommandsWindowTest, CollapseAllTakesNotesRecolouredAwayOutOfTheColourList)
{
    openPage();
    store(QStringLiteral("stays blue"));
    store(QStringLiteral("turns red"));
    selectList(2);
    pane->navExpandButtonDidClick(nullptr);
    EXPECT_TRUE(pane->isExpandedAll());
    EXPECT_EQ(pane->expandQuipsArray().size(), 2);
    // Only the model in memory is changed, from tag 4 to 1, with no update sent to the store. The
    // row no longer fits list 2, but it is collapsing that must take it out.
    for (const auto &element : pane->items()) {
        if (auto item = QNRightView::itemOf(element); item && item->quipnote()->text() == QStringLiteral("turns red"))
            item->quipnote()->setColor_tag(1);
    }
    pane->navExpandButtonDidClick(nullptr);
    EXPECT_FALSE(pane->isExpandedAll());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("stays blue")});
    EXPECT_TRUE(pane->expandQuipsArray().isEmpty());
}

TEST_F(NoteCommandsWindowTest, TheContextMenuActsOnTheSelection)
{
    openPage();
    store(QStringLiteral("one"));
    store(QStringLiteral("two"));
    selectList(1);
    select({QStringLiteral("one")});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    const auto menu = pane->tableViewMenuForEvent(pane->tableView(), &event);
    // Both the result and the menu it holds must be there before the menu is used.
    ASSERT_TRUE(menu && *menu);
    // Relies on finishing being the first entry of the menu; the check of list 8 below would fail
    // if another action stood there.
    QAction *finish = (*menu)->actions().first();
    ASSERT_TRUE(finish->isEnabled());
    finish->trigger();
    EXPECT_EQ(storedTexts(8), QStringList{QStringLiteral("one")});
}

} // namespace
