// The notes page's pane in a real window (offscreen) with the real note
// helper in the test's home: every list and a search, rows opened and closed
// by click and Return, a new note typed, closed and found again after the
// page and the helper start anew, colours by button and shortcut, and a
// change the helper reports applied in place.
#include "../QuipnotesTestSupport.h"
#include "Categories/NSApplication+Zorvia.h"
#include "QNMainViewController.h"
#include "UsageStatistics/FRLog.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVImageButton.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "views/QNColorButtonsView.h"
#include "views/QNInputView.h"
#include "views/QNLeftView.h"
#include "views/QNLeftViewCells.h"
#include "views/QNNavView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"
#include "views/QNTextView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;

// Tests call openPage first, because store() and stored() go through the page's client and the row
// helpers go through the pane. Rows are clicked and keys typed as a user would, then the outcome
// is read twice: from the pane with texts() and items(), and from the store with stored(). Notes
// put straight into the store are followed by selectList, which makes the pane load them.
class NotePaneWindowTest : public ::testing::Test
{
protected:
    NotePaneWindowTest() : reaper(QNHelperChannel::socketPath()) {}
    // Closes the page also when an ASSERT has ended the test early, while the members are still
    // alive.
    ~NotePaneWindowTest() override { closePage(); }

    // Returns void because a gtest ASSERT returns from the function it stands in. A test that
    // opens the page a second time calls closePage first, so that pane does not point into a
    // destroyed page.
    void openPage()
    {
        page = std::make_unique<QNMainViewController>();
        pane = qntest::openNotesPage(*page);
        ASSERT_TRUE(pane);
    }
    // The order matters: attachment loads are cancelled while the page still exists, and the raw
    // pointer is cleared before the page goes. The null check lets the destructor run this after a
    // test that closed the page itself or never got a pane.
    void closePage()
    {
        if (pane)
            pane->cancelAttachmentLoads();
        pane = nullptr;
        page.reset();
    }
    // Selects a list and waits until the pane shows it and its attachments are in.
    void selectList(qint64 identifier) { qntest::selectNotesList(*page, identifier); }
    QStringList texts() const { return qntest::noteTexts(*pane); }
    // Inserts through the client, not through the pane. The object returned is the one inserted,
    // so a test can change it and hand it to updateQuipnote. The lists number colours differently
    // from the tags: tag 1 (red) is list 3, tag 2 (yellow) list 4, tag 3 (green) list 5 and tag 4
    // (blue) list 2.
    QuipnoteModelPtr store(const QString &text, qint64 color)
    {
        auto note = std::make_shared<QuipnoteModel>();
        note->setText(text);
        note->setColor_tag(color);
        page->client()->insertQuipnote(note);
        return note;
    }
    // Asks the store itself, whatever the pane shows. A query that yields no value counts as an
    // empty list.
    QList<QuipnoteModelPtr> stored(qint64 list)
    {
        return page->client()
            ->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(list))
            .value_or(QList<QuipnoteModelPtr>{});
    }
    // Searches list 1, which leaves out notes in the trash, so null means deleted, trashed or
    // stored with another text. The first exact match wins.
    QuipnoteModelPtr storedWithText(const QString &text)
    {
        for (const auto &note : stored(1)) {
            if (note->text() == text)
                return note;
        }
        return nullptr;
    }
    // Scrolls the row into view first, because the click is sent to the viewport and must land
    // inside it. The row's frame is in table coordinates, so the visible top is subtracted: a row
    // at 300, 40 high, with the table scrolled to 250, is clicked at y = 300 - 250 + 20 = 70.
    void clickRow(int row)
    {
        QNTableView *table = pane->tableView();
        table->scrollRowToVisible(row);
        const QRectF frame = table->rectOfRow(row);
        const QPoint point(table->viewport()->width() / 2,
                           int(frame.top() - table->visibleRect().top() + frame.height() / 2));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    // Null when the row has no cell at the moment, which callers that poll have to allow for.
    QNRightCellExpandView *editorAt(int row) const
    {
        auto *cell = pane->cellAtRow(row);
        return cell ? cell->expandContainer() : nullptr;
    }
    // True when the row has a cell, its editor is not hidden and editing has begun. Opening a row
    // starts the editor a little later, so tests wait on this before they type; editorAt(row) can
    // then be used without a null check.
    bool editingAt(int row) const
    {
        auto *editor = editorAt(row);
        return editor && !editor->isHidden() && editor->isEditing();
    }

    // Declared before page, so it is destroyed after it: members go in reverse order.
    qntest::HelperReaper reaper;
    std::unique_ptr<QNMainViewController> page;
    // A plain pointer obtained from the page; it is valid until closePage and null outside that
    // time.
    QNRightView *pane = nullptr;
};

TEST_F(NotePaneWindowTest, EveryListAndASearchShowTheirNotes)
{
    openPage();
    selectList(1);
    store(QStringLiteral("red one"), 1);
    store(QStringLiteral("blue one"), 4);
    auto finished = store(QStringLiteral("finished blue"), 4);
    // The setters change the model in memory; updateQuipnote below writes it. The completed time
    // gives the completed list a day to put the note under.
    finished->setIs_completed(true);
    finished->setCompleted_time(double(QDateTime::currentSecsSinceEpoch()));
    page->client()->updateQuipnote(finished);
    selectList(1);
    // A completed note stays in list 1 beside the two open ones, and likewise in its colour's
    // list: list 2 below holds both blue notes.
    EXPECT_EQ(texts().size(), 3);
    EXPECT_FALSE(pane->showFinishedButtonHidden());
    selectList(3);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("red one")});
    selectList(2);
    EXPECT_EQ(texts().size(), 2);
    selectList(8);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("finished blue")});
    // numberOfRows counts the header row, while texts() gives just the notes: one header and one
    // note make 2 rows and 1 text.
    EXPECT_EQ(pane->tableView()->numberOfRows(), 2) << "under its date header";
    selectList(7);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_FALSE(pane->noQuipsView()->isHidden());
    ASSERT_TRUE(page->noneQuipsView());
    EXPECT_TRUE(page->noneQuipsView()->isVisible()) << "the page's empty panel shows the empty list";
    EXPECT_FALSE(page->noneQuipsView()->noResultHidden());
    selectList(9);
    EXPECT_TRUE(texts().isEmpty());

    selectList(1);
    bool found = false;
    // The search is started on the client, without the search field. Its reply sets the local flag
    // by reference, and the wait below keeps that flag alive until the reply is in.
    page->client()->globalSearchWithReply(QStringLiteral("blue"), [&](bool) { found = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return found && pane->searching(); }, HelperWaitMs));
    // Two notes match, \"blue one\" and \"finished blue\", so a search finds completed notes too.
    // The rows are waited for separately from the switch to search mode.
    ASSERT_TRUE(testsupport::waitFor([&] { return texts().size() == 2; }, HelperWaitMs));
    EXPECT_EQ(pane->navTitle(), QStringLiteral("SearchResult"));
}

namespace {

// How many "A420004" (a list was queried for display) the usage log holds.
int listQueryEvents()
{
    // Without this wait, events still being written would be missing from the file and the count
    // would come out too low.
    FRLog::sharedReporter()->waitForEventListWrites();
    // A file that cannot be read gives an empty list and so a count of 0.
    const QVariantList records =
        platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
    // Counts over the whole log, including events from earlier selections, so a caller compares a
    // count taken before a step with one taken after it.
    return int(std::count_if(records.begin(), records.end(), [](const QVariant &record) {
        return record.toMap().value(QStringLiteral("event_id")).toString() == QLatin1String("A420004");
    }));
}

} // namespace

TEST_F(NotePaneWindowTest, ClearingASearchShowsTheListAgainWithoutAQueryAndWithTheChangesMadeInIt)
{
    openPage();
    selectList(1);
    store(QStringLiteral("milk run"), 4);
    store(QStringLiteral("call mom"), 4);
    store(QStringLiteral("buy milk"), 4);
    store(QStringLiteral("old milk"), 4);
    selectList(1);
    ASSERT_EQ(texts().size(), 4);
    // Kept to check later that cancelling brings back the list's own title in place of the
    // search's.
    const QString listTitle = pane->navTitle();

    ZVSearchField *field = page->navView()->searchField();
    QTest::keyClicks(field, QStringLiteral("milk"));
    // The title is the sign that the results have replaced the list. They come newest first, the
    // reverse of the order stored, and \"call mom\" is not among them.
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->navTitle() == QStringLiteral("SearchResult"); }, HelperWaitMs));
    ASSERT_EQ(texts(),
              (QStringList{QStringLiteral("old milk"), QStringLiteral("buy milk"), QStringLiteral("milk run")}));

    // In the results: one note edited, one put in the trash, one deleted for good.
    clickRow(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(1); }));
    // The typed text lands after the existing text, which turns \"buy milk\" into \"buy milk
    // today\"; Return then closes the row and stores it.
    QTest::keyClicks(editorAt(1)->contentTextView(), QStringLiteral(" today"));
    QTest::keyClick(editorAt(1)->contentTextView(), Qt::Key_Return);
    ASSERT_TRUE(storedWithText(QStringLiteral("buy milk today")));
    // Row 2 is \"milk run\" and goes to the trash. The higher row is removed first, so row 0,
    // \"old milk\", keeps its index for the next removal.
    auto trashed = QNRightView::itemOf(pane->items().at(2));
    // The new state is set on the model before the call, because type 1 writes the note as it
    // stands.
    trashed->quipnote()->setState(2);
    pane->removeQuipItemsActionTypeNeedReload({trashed}, 1, true);
    pane->removeQuipItemsActionTypeNeedReload({QNRightView::itemOf(pane->items().at(0))}, 2, true);
    // Four notes less one trashed and one deleted leave two in list 1.
    ASSERT_EQ(stored(1).size(), 2);

    // Taken right before the cancel, so that the queries made by selectList above are already in
    // it.
    const int queriesBefore = listQueryEvents();
    // Nothing is waited for after this call: the list has to be back by the time it returns.
    field->cancelSearch();
    // At once, from what the page kept: the edit, and neither removed note.
    EXPECT_EQ(pane->navTitle(), listTitle);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("buy milk today"), QStringLiteral("call mom")}));
    EXPECT_EQ(listQueryEvents(), queriesBefore) << "the list is not queried again";

    // A later change of the edited note keeps the edit.
    auto edited = QNRightView::itemOf(pane->items().at(0));
    // The write goes through the restored row's own model. Had the page kept a copy from before
    // the edit, this update would put the old text \"buy milk\" back into the store.
    edited->quipnote()->setColor_tag(1);
    page->client()->updateQuipnote(edited->quipnote());
    EXPECT_TRUE(storedWithText(QStringLiteral("buy milk today")));
}

TEST_F(NotePaneWindowTest, ClearingASearchKeepsTheNotesAddedAndRemovedInTheListBeforeIt)
{
    openPage();
    selectList(1);
    store(QStringLiteral("milk run"), 4);
    store(QStringLiteral("call mom"), 4);
    selectList(1);
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("call mom"), QStringLiteral("milk run")}));

    // In the list itself, before any search: a new note typed, one put in the trash.
    pane->inputView()->addButton()->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral("buy milk"));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    ASSERT_TRUE(storedWithText(QStringLiteral("buy milk")));
    auto trashed = QNRightView::itemOf(pane->items().at(1));
    ASSERT_EQ(trashed->quipnote()->text(), QStringLiteral("call mom"));
    trashed->quipnote()->setState(2);
    pane->removeQuipItemsActionTypeNeedReload({trashed}, 1, true);
    // This is the state the search must save: it differs from what selectList loaded by one added
    // and one removed note.
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("buy milk"), QStringLiteral("milk run")}));

    ZVSearchField *field = page->navView()->searchField();
    QTest::keyClicks(field, QStringLiteral("milk"));
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->navTitle() == QStringLiteral("SearchResult"); }, HelperWaitMs));
    // If the page restored the list as first loaded, \"call mom\" would return and \"buy milk\"
    // would be absent.
    field->cancelSearch();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("buy milk"), QStringLiteral("milk run")}))
        << "the list as it stood when the search began";
}

TEST_F(NotePaneWindowTest, RowsOpenAndCloseByClickAndReturnAndEditsAreStored)
{
    openPage();
    selectList(1);
    store(QStringLiteral("older"), 4);
    store(QStringLiteral("newer"), 4);
    selectList(1);
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));

    // Row 1 is \"older\", since the note stored last is shown first.
    clickRow(1);
    EXPECT_TRUE(QNRightView::itemOf(pane->items().at(1))->isExpanded());
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(1); })) << "the editor starts after a click";
    QTest::keyClicks(editorAt(1)->contentTextView(), QStringLiteral(" note"));
    QTest::keyClick(editorAt(1)->contentTextView(), Qt::Key_Return);
    EXPECT_FALSE(QNRightView::itemOf(pane->items().at(1))->isExpanded()) << "Return closes the note";
    EXPECT_TRUE(storedWithText(QStringLiteral("older note"))) << "closing stored the edit";

    // Return in the table opens the selected note with its editor; again, once the editor is left, closes it.
    pane->tableView()->setFocus();
    pane->tableView()->selectRowIndexes({0}, false);
    QTest::keyClick(pane->tableView(), Qt::Key_Return);
    EXPECT_TRUE(QNRightView::itemOf(pane->items().at(0))->isExpanded());
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    // Taking the focus away ends the editing but leaves the row expanded; the next Return is what
    // collapses it. The wait is needed because the editor may stop a little later.
    pane->tableView()->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return !editingAt(0); }));
    QTest::keyClick(pane->tableView(), Qt::Key_Return);
    EXPECT_FALSE(QNRightView::itemOf(pane->items().at(0))->isExpanded());

    // With several rows selected, Return opens them all, then closes them all.
    pane->tableView()->selectRowIndexes({0, 1}, false);
    QTest::keyClick(pane->tableView(), Qt::Key_Return);
    EXPECT_EQ(pane->expandQuipsArray().size(), 2);
    QTest::keyClick(pane->tableView(), Qt::Key_Return);
    EXPECT_TRUE(pane->expandQuipsArray().isEmpty());
}

TEST_F(NotePaneWindowTest, ANewNoteIsTypedClosedAndFoundAgainAfterARestart)
{
    openPage();
    // The list open at the time of the click decides the new note's colour, hence the red list
    // here.
    selectList(3);
    ZVButton *add = pane->inputView()->addButton();
    add->click();
    ASSERT_EQ(pane->items().size(), 1);
    auto created = QNRightView::itemOf(pane->items().first());
    EXPECT_EQ(created->quipnote()->color_tag(), 1) << "a note made in the red list is red";
    EXPECT_TRUE(created->isExpanded());
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    // An id of 0 or less marks a note the store has not seen; the first insert gives it a positive
    // one.
    EXPECT_LE(created->quipnote()->autoincrement_id(), 0) << "nothing is stored before text is committed";
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral("typed note"));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    EXPECT_GT(created->quipnote()->autoincrement_id(), 0) << "closing the new note stored it";
    EXPECT_TRUE(add->isEnabled());

    // An empty new note is dropped when it closes.
    add->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("typed note")});

    // The page is closed before the helper is stopped, and openPage then works with a new helper.
    // Neither process can answer from memory, so the text found afterwards has come from storage.
    closePage();
    qntest::killHelper(QNHelperChannel::socketPath());
    openPage();
    selectList(3);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("typed note")});
}

TEST_F(NotePaneWindowTest, ColoursChangeByAClickOnTheirDotAndByShortcutAndTheColourListsCountThem)
{
    openPage();
    selectList(1);
    store(QStringLiteral("paint me"), 4);
    selectList(1);
    clickRow(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    // One strip of buttons is shared by the editors and moves to the note being edited, so its
    // parent tells which note a click will colour.
    QNColorButtonsView *strip = QNRightCellExpandView::sharedColorButtonsView();
    ASSERT_EQ(strip->parentWidget(), editorAt(0)) << "the colour buttons sit on the note being edited";
    ASSERT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->blueButton()->isChecked());
    // Reads the number shown beside a list on the left. A list without a cell gives an empty
    // string, which is distinct from a shown \"0\".
    const auto count = [&](qint64 list) {
        QNLTableMainCell *cell = page->leftView()->cellForIdentifier(list);
        return cell ? cell->countField()->text() : QString();
    };
    // The counts follow a colour change with a delay, so they are polled up to the helper's time
    // limit.
    const auto counted = [&](qint64 list, const char *text) {
        return testsupport::waitFor([&] { return count(list) == QLatin1String(text); }, HelperWaitMs);
    };

    // The press and the release of a real click on the red dot.
    QTest::mouseClick(strip->redButton(), Qt::LeftButton);
    EXPECT_EQ(storedWithText(QStringLiteral("paint me"))->color_tag(), 1);
    EXPECT_TRUE(editingAt(0)) << "the click leaves the note open for typing";
    // The strip has to be on the same editor still after the change, or the clicks and checks that
    // follow would concern another note.
    ASSERT_EQ(strip->parentWidget(), editorAt(0));
    EXPECT_TRUE(strip->redButton()->isChecked());
    EXPECT_TRUE(counted(3, "1")) << count(3).toStdString();
    // The note's move shows in both lists: red goes from 0 to 1 and blue from 1 to 0.
    EXPECT_TRUE(counted(2, "0")) << count(2).toStdString();

    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(storedWithText(QStringLiteral("paint me"))->color_tag(), 2) << "Control+3 is yellow";
    EXPECT_TRUE(strip->yellowButton()->isChecked());
    EXPECT_TRUE(counted(4, "1")) << count(4).toStdString();
    EXPECT_TRUE(counted(3, "0")) << count(3).toStdString();
    // Control+6 has no colour here, so the note keeps tag 2.
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_6, Qt::ControlModifier);
    EXPECT_EQ(storedWithText(QStringLiteral("paint me"))->color_tag(), 2);

    QTest::mouseClick(strip->greenButton(), Qt::LeftButton);
    EXPECT_EQ(storedWithText(QStringLiteral("paint me"))->color_tag(), 3);
    EXPECT_TRUE(counted(5, "1")) << count(5).toStdString();
    // Leaves list 1 with the note still open and queries the green list anew, so the new colour is
    // read from the store.
    selectList(5);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("paint me")}) << "the green list holds it";
}

TEST_F(NotePaneWindowTest, AChangeTheHelperReportsIsAppliedInPlace)
{
    openPage();
    selectList(1);
    auto first = store(QStringLiteral("first"), 4);
    store(QStringLiteral("second"), 4);
    selectList(1);
    // The row object itself is held, to compare later by pointer.
    const auto shownFirst = QNRightView::itemOf(pane->items().at(1));
    ASSERT_EQ(shownFirst->quipnote()->text(), QStringLiteral("first"));

    // Another device's edit arrives through the helper.
    qntest::RecordingViews otherViews;
    // A second client stands for the other side of the sync. The note is edited and stored through
    // it, and the pane learns of that from updateModelFromCloudActionType alone.
    QNNoteStoreClient other(&otherViews);
    auto edited = std::make_shared<QuipnoteModel>();
    const auto listed = other.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
    ASSERT_TRUE(listed);
    for (const auto &note : *listed) {
        // The ids are compared because the second client reads its own models, so the note is not
        // the object that store() returned.
        if (note->autoincrement_id() == first->autoincrement_id())
            edited = note;
    }
    edited->setText(QStringLiteral("first, from the cloud"));
    other.updateQuipnote(edited);
    // Action 2 reports a changed note; action 1, used further down, a new one.
    pane->updateModelFromCloudActionType(edited, 2);
    // Compares pointers, so a row replaced by a new object with the same text would fail here.
    EXPECT_EQ(QNRightView::itemOf(pane->items().at(1)), shownFirst) << "the same row, updated";
    EXPECT_EQ(shownFirst->quipnote()->text(), QStringLiteral("first, from the cloud"));

    // A note that left the list goes; one new to it comes in at its place.
    selectList(2);
    ASSERT_EQ(texts().size(), 2) << texts().join(QLatin1Char(',')).toStdString();
    // List 2 holds the blue notes, so turning the note red takes it out of the list shown.
    edited->setColor_tag(1);
    other.updateQuipnote(edited);
    pane->updateModelFromCloudActionType(edited, 2);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("second")});
    auto third = std::make_shared<QuipnoteModel>();
    third->setText(QStringLiteral("third"));
    third->setColor_tag(4);
    other.insertQuipnote(third);
    // The note is blue and therefore belongs to the open list; as the newest it comes in above
    // \"second\".
    pane->updateModelFromCloudActionType(third, 1);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("third"), QStringLiteral("second")}));
}

} // namespace

namespace {
// Adds two notes in a row, then reopens the first. A third record in the store would mean that a
// close or the reopening had inserted a note again where it should have updated it.
TEST_F(NotePaneWindowTest, TwoNewNotesAreStoredOnceEach)
{
    openPage();
    selectList(1);
    ZVButton *add = pane->inputView()->addButton();
    add->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral("First line"));
    // Shift+Return breaks the line and leaves the note open, so both lines belong to one note; the
    // plain Return after them closes it.
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral("second line"));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    add->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral("Another"));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    // The second note took row 0, so the first is now at row 1.
    clickRow(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(1); }));
    // The texts are collected so that a failure prints which note is there twice.
    QStringList all;
    for (const auto &n : stored(1))
        all << n->text();
    EXPECT_EQ(all.size(), 2) << all.join(QLatin1Char('|')).toStdString();
}
} // namespace

namespace {

// Creates the folders first, since opening a QFile for writing does not make them. It returns void
// for the sake of the ASSERT.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
}

TEST_F(NotePaneWindowTest, RemovalsWriteWhatTheirTypeSaysAndDeleteOnlySharedFiles)
{
    openPage();
    selectList(1);
    store(QStringLiteral("to trash"), 4);
    store(QStringLiteral("for ever"), 4);
    store(QStringLiteral("stays"), 4);
    selectList(1);
    ASSERT_EQ(texts(), (QStringList{QStringLiteral("stays"), QStringLiteral("for ever"), QStringLiteral("to trash")}));

    // The oldest note is last, at row 2. Its state and deletion time are set beforehand, because
    // type 1 stores the model as given.
    auto trashed = QNRightView::itemOf(pane->items().at(2));
    trashed->quipnote()->setState(2);
    trashed->quipnote()->setDeleted_time(double(QDateTime::currentSecsSinceEpoch()));
    pane->removeQuipItemsActionTypeNeedReload({trashed}, 1, true);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("stays"), QStringLiteral("for ever")}));
    EXPECT_FALSE(pane->allQuips().contains(trashed));
    ASSERT_EQ(stored(9).size(), 1) << "type 1 stored the note, now in the trash";

    const QString inside = NSApplicationZorvia::applicationSharedFolder() + QStringLiteral("/Quipnotes/pane-test.bin");
    // Keeps its folder for the rest of the test, so the check that the outside file survived is
    // not disturbed by the folder's own removal.
    testsupport::TempDir outsideDir;
    const QString outside = outsideDir.filePath(QStringLiteral("mine.bin"));
    writeFile(inside);
    writeFile(outside);
    // With \"to trash\" gone, row 1 is \"for ever\".
    auto gone = QNRightView::itemOf(pane->items().at(1));
    auto insideAttach = std::make_shared<QNAttachModel>();
    insideAttach->setType(3);
    insideAttach->setLocal_path(inside);
    auto outsideAttach = std::make_shared<QNAttachModel>();
    outsideAttach->setType(3);
    outsideAttach->setLocal_path(outside);
    // The attachments are put on the row and not into the store: the removal takes the paths to
    // delete from the row it is given.
    gone->setAttachs({insideAttach, outsideAttach});
    pane->removeQuipItemsActionTypeNeedReload({gone}, 2, true);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("stays")});
    EXPECT_FALSE(storedWithText(QStringLiteral("for ever"))) << "type 2 deleted the note";
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_TRUE(QFile::exists(outside)) << "a file outside the shared folder is never deleted";

    selectList(9);
    // Row 0 of the trash is the date header, so the note is at row 1.
    auto restored = QNRightView::itemOf(pane->items().at(1));
    // State 1 is an ordinary note and 2 a trashed one; type 3 writes the change back to the store.
    restored->quipnote()->setState(1);
    pane->removeQuipItemsActionTypeNeedReload({restored}, 3, true);
    EXPECT_TRUE(pane->items().isEmpty()) << "the header went with its only row";
    // \"stays\" and the restored \"to trash\" make two.
    EXPECT_EQ(stored(1).size(), 2) << "type 3 restored it";
}

TEST_F(NotePaneWindowTest, ReturnBreaksTheLineWhenThePreferenceSaysSoAndTheTrashOpensWithoutEditing)
{
    // Set before the page is opened. With the value 2, Return goes into the text as a line break
    // and no longer closes the note.
    platform::UserDefaults::standard().setIntegerForKey(2, QStringLiteral("QNEnterKeyFun"));
    openPage();
    selectList(1);
    store(QStringLiteral("line"), 4);
    selectList(1);
    clickRow(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClick(editorAt(0)->contentTextView(), Qt::Key_Return);
    EXPECT_TRUE(QNRightView::itemOf(pane->items().at(0))->isExpanded());
    // The break is in the model at once, while the note is still open.
    EXPECT_EQ(QNRightView::itemOf(pane->items().at(0))->quipnote()->text(), QStringLiteral("line\n"));
    // The defaults are shared by the tests in this process, so the value is taken out again.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QNEnterKeyFun"));
    // Closes the row without the Return key, which stores \"line\\n\" for the lookup below.
    pane->toggleRowEditing(0, false);
    EXPECT_FALSE(pane->isExpandedAll());

    auto note = storedWithText(QStringLiteral("line\n"));
    ASSERT_TRUE(note);
    note->setState(2);
    note->setDeleted_time(double(QDateTime::currentSecsSinceEpoch()));
    page->client()->updateQuipnote(note);
    selectList(9);
    // The date header and the note.
    ASSERT_EQ(pane->items().size(), 2);
    clickRow(1);
    EXPECT_TRUE(QNRightView::itemOf(pane->items().at(1))->isExpanded());
    EXPECT_TRUE(editorAt(1)->contentTextView()->isReadOnly());
    // An editor starts with a delay, so checking at once would prove nothing. Queued events are
    // run and timers of up to 50 ms given time to fire before its absence is checked.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(testsupport::waitBehindTimers(50));
    EXPECT_FALSE(editingAt(1)) << "a note in the trash opens without its editor";
}

} // namespace

namespace {

TEST_F(NotePaneWindowTest, TextTypedIntoAnOpenNoteIsKeptWhenTheListChangesOrThePageCloses)
{
    openPage();
    selectList(1);
    store(QStringLiteral("draft"), 4);
    selectList(1);
    clickRow(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral(" one"));
    // The list is changed in the middle of typing, with no Return, so leaving has to commit the
    // text by itself. List 2 holds the note too, as it is blue, and must be filled after that
    // commit.
    selectList(2);
    EXPECT_TRUE(storedWithText(QStringLiteral("draft one"))) << "leaving the list stored the edit";

    ASSERT_EQ(texts(), QStringList{QStringLiteral("draft one")}) << "the new list shows the edit, not an older copy";
    clickRow(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return editingAt(0); }));
    // Puts the cursor behind the existing text, so that \" two\" is appended wherever the editor
    // placed it on opening.
    editorAt(0)->contentTextView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editorAt(0)->contentTextView(), QStringLiteral(" two"));
    // Closes the page while the editor is still active; the new page then reads the note from the
    // store.
    closePage();
    openPage();
    selectList(1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("draft one two")}) << "closing the page stored the edit";
}

} // namespace
