// The note text editor: the 5000-unit limit for typing, pastes, replacements
// and an input method's text, never leaving half of a surrogate pair, one
// alert after a burst of refused changes; the reserved Control letters.
#include "platform/Prompter.h"
#include "support/TestSupport.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the reports of the limit and keeps the pre-edit texts in the order they came, including
// the empty one that marks the end of a composition.
class LimitRecorder : public QNTextViewDelegate
{
public:
    void textViewDidReachMaxLength(QNTextView *) override { ++limits; }
    void textViewMarkedTextDidChange(QNTextView *, const QString &text) override { marked.append(text); }
    int limits = 0;
    QStringList marked;
};

// Gives each test a shown editor that reports to a fresh recorder. The recorder is declared first
// and so outlives the editor, and the destructor detaches it before either goes.
class NoteTextEditorTest : public ::testing::Test
{
protected:
    NoteTextEditorTest()
    {
        editor.setTextDelegate(&recorder);
        editor.resize(500, 300);
        editor.show();
    }
    ~NoteTextEditorTest() override { editor.setTextDelegate(nullptr); }

    // Loads a text as starting state without a limit report: tests that load 5000 units with it
    // still expect the earlier count. Setting the position without KeepAnchor also leaves nothing
    // selected.
    void setTextWithCursorAt(const QString &text, int position)
    {
        editor.setPlainTextKeepingLook(text);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(position);
        // textCursor() hands out a copy, so the move has no effect on the editor until the cursor
        // is set back.
        editor.setTextCursor(cursor);
    }

    LimitRecorder recorder;
    QNTextView editor;
};

TEST_F(NoteTextEditorTest, TypingAtTheLimitIsRefusedAndDeletingIsNot)
{
    setTextWithCursorAt(QString(5000, QLatin1Char('a')), 5000);
    QTest::keyClick(&editor, Qt::Key_B);
    EXPECT_EQ(editor.toPlainText().size(), 5000);
    EXPECT_FALSE(editor.toPlainText().contains(QLatin1Char('b')));
    EXPECT_EQ(recorder.limits, 1);
    // Reloading puts the cursor in the middle, to show that the limit looks at the whole note and
    // not at where the typing happens.
    setTextWithCursorAt(QString(5000, QLatin1Char('a')), 2500);
    QTest::keyClick(&editor, Qt::Key_B);
    EXPECT_EQ(editor.toPlainText().size(), 5000) << "typing inside a full note is refused too";
    // Deleting makes the text shorter, so it has to work in a full note; otherwise the user could
    // never make room again.
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.toPlainText().size(), 4999);
}

TEST_F(NoteTextEditorTest, APasteIsCutToTheRoomLeftAtItsPlace)
{
    // Leaves room for 5000 - 4950 = 50 units, half of the 100 pasted below.
    setTextWithCursorAt(QString(4950, QLatin1Char('a')), 10);
    QApplication::clipboard()->setText(QString(100, QLatin1Char('b')));
    editor.paste();
    const QString text = editor.toPlainText();
    EXPECT_EQ(text.size(), 5000);
    EXPECT_EQ(text.mid(10, 50), QString(50, QLatin1Char('b'))) << "the paste lands where the cursor was";
    // Position 60 is the first unit after the 50 that were taken, and holds old text again: the
    // paste pushed the text on and did not overwrite it.
    EXPECT_EQ(text.mid(60, 1), QStringLiteral("a"));
    EXPECT_EQ(recorder.limits, 1);

    // A replacement that fits after its range is removed is taken whole.
    setTextWithCursorAt(QString(5000, QLatin1Char('a')), 0);
    QTextCursor cursor = editor.textCursor();
    // Selects the first 20 units of a full note. Taking them out leaves 4980, so exactly 20 new
    // ones fit.
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.insertTextThroughLimit(QString(20, QLatin1Char('c')));
    EXPECT_EQ(editor.toPlainText().size(), 5000);
    EXPECT_TRUE(editor.toPlainText().startsWith(QString(20, QLatin1Char('c'))));
    // Still the one report from the paste above, since the replacement lost nothing.
    EXPECT_EQ(recorder.limits, 1);
}

TEST_F(NoteTextEditorTest, TheCutNeverSplitsASurrogatePair)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    bool shortened = false;
    // The arguments are the present text, the place, the length to be replaced and the new text.
    // One unit of room is left, and half a pair may not go in, so nothing is inserted and the
    // answer is nullopt.
    EXPECT_EQ(QNTextView::limitedInsertion(QString(4999, QLatin1Char('a')), 4999, 0, face, &shortened), std::nullopt);
    EXPECT_TRUE(shortened);
    // Room for two units against three offered. A cut after two would fall inside the pair, so it
    // moves back to one and only the x is left.
    EXPECT_EQ(
        QNTextView::limitedInsertion(QString(4998, QLatin1Char('a')), 0, 0, QStringLiteral("x") + face, &shortened),
        QStringLiteral("x"));
    // 4997 + 3 is exactly 5000, so the text passes uncut.
    EXPECT_EQ(
        QNTextView::limitedInsertion(QString(4997, QLatin1Char('a')), 0, 0, QStringLiteral("x") + face, &shortened),
        QStringLiteral("x") + face);
    // The flag was true after the first call, so this also shows that the function writes false
    // and does not merely raise it.
    EXPECT_FALSE(shortened);
    // By arithmetic the x would fit, as the whole text is to be replaced. The length before the
    // change decides here, and 5001 is already over the limit.
    EXPECT_EQ(QNTextView::limitedInsertion(QString(5001, QLatin1Char('a')), 0, 5001, QStringLiteral("x"), &shortened),
              std::nullopt)
        << "a note that came in longer than the limit takes no change";

    // The same cut through the editor itself: two units of room, three offered, one taken, which
    // gives 4999.
    setTextWithCursorAt(QString(4998, QLatin1Char('a')), 4998);
    editor.insertTextThroughLimit(QStringLiteral("x") + face);
    EXPECT_EQ(editor.toPlainText().size(), 4999);
    // A high surrogate is the first half of a pair; one at the very end would mean that the pair
    // had been split.
    EXPECT_FALSE(editor.toPlainText().back().isHighSurrogate());
}

TEST_F(NoteTextEditorTest, AnInputMethodsTextIsHeldAsPreEditAndItsCommitGoesThroughTheLimit)
{
    setTextWithCursorAt(QString(4999, QLatin1Char('a')), 4999);
    // A pre-edit string with no commit string: text still being composed.
    QInputMethodEvent composing(QStringLiteral("zhong"), {});
    QApplication::sendEvent(&editor, &composing);
    EXPECT_TRUE(editor.hasMarkedText());
    EXPECT_EQ(editor.markedText(), QStringLiteral("zhong"));
    EXPECT_EQ(editor.toPlainText().size(), 4999) << "pre-edit text is not in the note";
    // A default event has an empty pre-edit string, so this one ends the composition as well as
    // committing its text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(&editor, &commit);
    EXPECT_FALSE(editor.hasMarkedText());
    // There was room for one unit, so the first of the two committed characters stays and the
    // second is cut off.
    EXPECT_EQ(editor.toPlainText(), QString(4999, QLatin1Char('a')) + QStringLiteral("中"));
    EXPECT_EQ(recorder.limits, 1);
    // One report when the composition began and an empty one when it ended, so a listener can tell
    // that no marked text is left.
    EXPECT_EQ(recorder.marked, (QStringList{QStringLiteral("zhong"), QString()}));
}

TEST_F(NoteTextEditorTest, ReservedControlLettersDoNothing)
{
    // The cursor stands at the end, so the line break made by the last key comes after the c.
    setTextWithCursorAt(QStringLiteral("abc"), 3);
    QTest::keyClick(&editor, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc"));
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc\n")) << "a modified Return breaks the line";
}

TEST(NoteEditorAlertTest, ABurstOfRefusedChangesGivesOneAlertAfterTheLast)
{
    platform::ScriptedPrompter prompter;
    // The current prompter is global to the process. It is set before the cell exists and cleared
    // after the inner block has destroyed it, so the cell's alert goes to the scripted one.
    platform::Prompter::setCurrent(&prompter);
    {
        QNRightCellView cell;
        auto item = std::make_shared<QNRightTableViewCellItem>();
        // Set before the item is given to the cell, because the test types into the editor of the
        // expanded container.
        item->setIsExpanded(true);
        item->quipnote()->setText(QString(5000, QLatin1Char('a')));
        cell.resize(600, 400);
        cell.setContentWithItemEditable(item, true);
        cell.show();
        QNTextView *editor = cell.expandContainer()->contentTextView();
        editor->moveCursor(QTextCursor::End);
        // Three refused keys in quick succession, each of which could have raised an alert of its
        // own.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor, Qt::Key_B);
        EXPECT_TRUE(prompter.askedAlerts().isEmpty()) << "the alert waits half a second";
        EXPECT_TRUE(cell.expandContainer()->maxTextAlertPending());
        ASSERT_TRUE(testsupport::waitFor([&] { return !prompter.askedAlerts().isEmpty(); }));
        // Goes on waiting after the first alert, so that a late second one would have time to
        // arrive before the count is taken.
        EXPECT_TRUE(testsupport::waitBehindTimers(500));
        ASSERT_EQ(prompter.askedAlerts().size(), 1);
        EXPECT_EQ(prompter.askedAlerts().first().title, QStringLiteral("MaxTextLenghtAlert"));
        // The refused letters must not have reached the note behind the editor either.
        EXPECT_EQ(item->quipnote()->text().size(), 5000);
    }
    platform::Prompter::setCurrent(nullptr);
}

} // namespace
