// The note pane's command rules without a note store: which menu items are
// enabled by list, action, selection and search; the joined text of a
// selection; the context menu of each list; sharing by e-mail; the trash
// footer; the suppressible alert; the clean-up of leftover recordings.
#include "../page/PageTestSupport.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "support/CaseName.h"
#include "support/NoAccessOverride.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"
#include "views/QNTrashBottomView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the command rules of the notes pane on a bare QNRightView that is fed its notes directly,
// and checks the pane's static helpers for recordings on real temporary files. Most command tests
// follow one path: load a list, select rows by text, then ask the pane whether an action is
// enabled or what its context menu holds. Actions are told apart by name, as the host's menus do
// it. The URL opener, the prompter and the mark for a running recording are process-wide, so
// whatever a test sets there is taken back before the next one.
QuipnoteModelPtr note(qint64 id, const QString &text, bool finished = false, qint64 state = 1)
{
    auto n = std::make_shared<QuipnoteModel>();
    n->setAutoincrement_id(id);
    n->setText(text);
    n->setColor_tag(4);
    n->setState(state);
    n->setIs_completed(finished);
    // Note times are seconds with a fraction, while the clock answers in milliseconds.
    const double now = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
    n->setCreated_time(now);
    // Due today, so the scheduled list groups it too.
    n->setDue_time(now + 60);
    if (finished)
        n->setCompleted_time(now);
    // Only a trashed note carries a deletion time, just as only a finished one carries a
    // completion time.
    if (state == 2)
        n->setDeleted_time(now);
    return n;
}

class PaneFixture
{
public:
    // The size is fixed because the footer test computes its rectangles from 800 x 600.
    PaneFixture()
    {
        pane = std::make_unique<QNRightView>();
        pane->resize(800, 600);
        pane->show();
    }
    // Shows notes in a list, optionally as search results (the list stays selected).
    void show(qint64 list, const QList<QuipnoteModelPtr> &notes, bool search = false)
    {
        // A search is loaded on top of a list, not instead of it: the pane first learns which list
        // is selected and then gets the same notes as results. The rules depend on both, as
        // copying in list 8 shows.
        pane->reloadWithModelsAndLeftSelectedItem(notes, QNLeftOutlineViewCellItem::itemWithIdentifier(list));
        if (search)
            pane->reloadWithModelsAndGlobalSearchStr(notes, QStringLiteral("o"));
    }
    // Tests name notes by text because header rows shift the row numbers. A row without a note is
    // passed over, and -1 means that no row has the text.
    int rowOf(const QString &text) const
    {
        const auto items = pane->items();
        for (int row = 0; row < items.size(); ++row) {
            if (auto item = QNRightView::itemOf(items.at(row)); item && item->quipnote()->text() == text)
                return row;
        }
        return -1;
    }
    void select(const QStringList &texts)
    {
        QList<int> rows;
        for (const QString &text : texts)
            rows.append(rowOf(text));
        // Clearing first makes an empty list of texts mean "nothing selected", whatever was
        // selected before.
        pane->tableView()->deselectAll();
        pane->tableView()->selectRowIndexes(rows, false);
    }
    // Builds an item that carries the action name, as the host's menu item would, and returns the
    // pane's verdict on it.
    bool enabled(const QByteArray &action)
    {
        QAction item(QString::fromLatin1(action));
        TDHostServices::setMenuItemAction(&item, action);
        return pane->validateMenuItem(&item);
    }
    // The context menu's actions, "-" for a separator; empty without a menu.
    QStringList contextMenu()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        // The result can lack a menu in two ways, as no answer or as an answer holding null; both
        // become the empty list.
        const auto menu = pane->tableViewMenuForEvent(pane->tableView(), &event);
        QStringList actions;
        if (!menu || !*menu)
            return actions;
        for (QAction *item : (*menu)->actions())
            actions << (item->isSeparator() ? QStringLiteral("-")
                                            : QString::fromLatin1(TDHostServices::menuItemAction(item)));
        return actions;
    }
    // Searches the menu left by the last contextMenu() call, so that call has to come first. The
    // menu is built anew on each opening, so an item should be asked for again afterwards.
    QAction *contextItem(const QByteArray &action) const
    {
        for (QAction *item : pane->tableRightMenu()->actions()) {
            if (TDHostServices::menuItemAction(item) == action)
                return item;
        }
        return nullptr;
    }

    std::unique_ptr<QNRightView> pane;
};

// Two open notes around a finished one allow for an open, a finished, a mixed and a two-open
// selection. The state applies to all three, so the trash cases pass 2.
QList<QuipnoteModelPtr> threeNotes(qint64 state = 1)
{
    return {note(1, QStringLiteral("open A"), false, state), note(2, QStringLiteral("done B"), true, state),
            note(3, QStringLiteral("open C"), false, state)};
}

// ---- validation ----

struct ValidationCase
{
    const char *name;
    // The list ids as the case names give them: 1 is all notes, 2 blue, 7 scheduled, 8 completed
    // and 9 the trash.
    qint64 list;
    bool search;
    // Texts of the notes to select, not row numbers, so a case holds in lists with headers too.
    QStringList selection;
    QByteArray action;
    bool enabled;
};

const QStringList kNone;
const QStringList kOpen{QStringLiteral("open A")};
const QStringList kDone{QStringLiteral("done B")};
const QStringList kMixed{QStringLiteral("open A"), QStringLiteral("done B")};
const QStringList kTwoOpen{QStringLiteral("open A"), QStringLiteral("open C")};

class NoteMenuValidationTest : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(NoteMenuValidationTest, TheItemIsEnabledExactlyWhenTheListSelectionAndSearchAllowIt)
{
    const ValidationCase &c = GetParam();
    PaneFixture f;
    // List 9 gets notes in state 2, so that they match the list they are shown in.
    f.show(c.list, threeNotes(c.list == 9 ? 2 : 1), c.search);
    f.select(c.selection);
    EXPECT_EQ(f.enabled(c.action), c.enabled);
}

// The rules the cases pin down: finishing needs a selection without a finished note, while
// unfinishing needs at least one finished note, so "open A" with "done B" allows the second and
// not the first. Attaching wants exactly one note. The completed list and the trash narrow the
// commands, but a search over them lifts that: copying in list 8 and deleting in list 9 are off
// without a search and on with one.
INSTANTIATE_TEST_SUITE_P(
    ListsActionsSelections, NoteMenuValidationTest,
    ::testing::Values(ValidationCase{"all select all without a selection", 1, false, kNone, "selectAll", true},
                      ValidationCase{"all new text note", 1, false, kNone, "menuNewTextQuipAction", true},
                      ValidationCase{"all new voice note while the record button is off", 1, false, kNone,
                                     "menuNewAudioQuipAction", false},
                      ValidationCase{"all finish an open note", 1, false, kOpen, "menuMakeFinish", true},
                      ValidationCase{"all finish nothing", 1, false, kNone, "menuMakeFinish", false},
                      ValidationCase{"all finish a finished note", 1, false, kDone, "menuMakeFinish", false},
                      ValidationCase{"all finish a mixed selection", 1, false, kMixed, "menuMakeFinish", false},
                      ValidationCase{"all unfinish a mixed selection", 1, false, kMixed, "menuMakeUnfinish", true},
                      ValidationCase{"all unfinish open notes", 1, false, kTwoOpen, "menuMakeUnfinish1", false},
                      ValidationCase{"all delete nothing", 1, false, kNone, "deleteCommand", false},
                      ValidationCase{"all delete two", 1, false, kTwoOpen, "deleteCommand", true},
                      ValidationCase{"all reminder for one", 1, false, kOpen, "menuAddRemindTime", true},
                      ValidationCase{"all copy two", 1, false, kTwoOpen, "copy", true},
                      ValidationCase{"all copy nothing", 1, false, kNone, "copy", false},
                      ValidationCase{"all attach to one", 1, false, kOpen, "menuAddAttachments", true},
                      ValidationCase{"all attach to two", 1, false, kTwoOpen, "menuAddAttachments", false},
                      ValidationCase{"blue attach to one", 2, false, kOpen, "menuAddAttachments", true},
                      ValidationCase{"scheduled attach to one", 7, false, kOpen, "menuAddAttachments", true},
                      ValidationCase{"all searching finish one", 1, true, kOpen, "menuMakeFinish", true},
                      ValidationCase{"completed unfinish", 8, false, kDone, "menuMakeUnfinish", true},
                      ValidationCase{"completed delete", 8, false, kDone, "deleteCommand", true},
                      ValidationCase{"completed copy", 8, false, kDone, "copy", false},
                      ValidationCase{"completed copy while searching", 8, true, kDone, "copy", true},
                      ValidationCase{"completed attach to one", 8, false, kDone, "menuAddAttachments", false},
                      ValidationCase{"completed attach while searching", 8, true, kDone, "menuAddAttachments", true},
                      ValidationCase{"completed searching without a selection", 8, true, kNone, "menuMakeFinish",
                                     false},
                      ValidationCase{"completed new text note", 8, false, kNone, "menuNewTextQuipAction", false},
                      ValidationCase{"trash restore", 9, false, kOpen, "menuRetore", true},
                      ValidationCase{"trash restore nothing", 9, false, kNone, "menuRetore", false},
                      ValidationCase{"trash delete for ever", 9, false, kMixed, "deleteForEver", true},
                      ValidationCase{"trash delete", 9, false, kOpen, "deleteCommand", false},
                      ValidationCase{"trash delete while searching", 9, true, kOpen, "deleteCommand", true},
                      ValidationCase{"trash attach to one", 9, false, kOpen, "menuAddAttachments", false},
                      ValidationCase{"trash new text note", 9, false, kNone, "menuNewTextQuipAction", false},
                      ValidationCase{"trash select all", 9, false, kNone, "selectAll", true}),
    testsupport::CaseName());

TEST(NoteMenuTitleTest, TheNewVoiceItemIsTitledForStartingARecording)
{
    PaneFixture f;
    f.show(1, threeNotes());
    // The item starts with another title, so the new one can only come from the validation.
    QAction item(QStringLiteral("New Folder"));
    TDHostServices::setMenuItemAction(&item, "newfolderMenuAction");
    // The return value is not needed here: the title is set as a side effect of asking.
    f.pane->validateMenuItem(&item);
    EXPECT_EQ(item.text(), QNLocalized(QStringLiteral("NewAudioQuipnote")));
}

TEST(NoteMenuTitleTest, EveryCommandOfTheHostsMenusIsReachableAlongTheFocusChain)
{
    // The host sends a target-less item to the first object of the focus
    // chain with an invokable member of the item's action taking the item.
    for (const char *action :
         {"menuNewTextQuipAction", "menuNewAudioQuipAction", "newfolderMenuAction", "menuMakeFinish",
          "menuMakeUnfinish", "menuMakeUnfinish1", "menuAddRemindTime", "menuAddAttachments", "copy", "deleteCommand",
          "deleteForEver", "menuRetore", "selectAll", "menuShareTo", "sharingServicePickerAction"}) {
        // The lookup goes by signature text, so renaming a member, changing its parameter or
        // making it non-invokable would still compile and yet leave the menu item without a
        // receiver. A missing member gives -1.
        const QByteArray signature = QByteArray(action) + "(QObject*)";
        EXPECT_GE(QNRightView::staticMetaObject.indexOfMethod(signature.constData()), 0) << action;
    }
    // The validation is looked up by name as well, but takes the QAction itself.
    EXPECT_GE(QNRightView::staticMetaObject.indexOfMethod("validateMenuItem(QAction*)"), 0);
}

// ---- combined text ----

TEST(NoteCombinedTextTest, SelectedNotesJoinInRowOrderWithOneBlankLineBetween)
{
    PaneFixture f;
    f.show(1, threeNotes());
    // The rows are passed as 2, 0, 1 and the text still follows the order on screen, so the order
    // of selecting does not show in the result.
    EXPECT_EQ(f.pane->combinedTextForQuipnotes({2, 0, 1}), QStringLiteral("open A\n\ndone B\n\nopen C"));
    EXPECT_EQ(f.pane->combinedTextForQuipnotes({}), QString());
}

TEST(NoteCombinedTextTest, HeaderRowsAddNothing)
{
    PaneFixture f;
    f.show(9, threeNotes(2));
    QList<int> every;
    QList<int> notesOnly;
    for (int row = 0; row < f.pane->items().size(); ++row) {
        // Collects two row lists, one with the headers and one without, which must give the same
        // text.
        every.append(row);
        if (!QNRightView::isHeader(f.pane->items().at(row)))
            notesOnly.append(row);
    }
    // Without a header in the list both row sets would be equal and the comparison below would
    // prove nothing.
    ASSERT_GT(every.size(), notesOnly.size()) << "the trash list has date headers";
    EXPECT_EQ(f.pane->combinedTextForQuipnotes(every), f.pane->combinedTextForQuipnotes(notesOnly));
    // Three notes have two gaps between them; a header that added even an empty entry would raise
    // the count.
    EXPECT_EQ(f.pane->combinedTextForQuipnotes(every).count(QStringLiteral("\n\n")), 2);
}

TEST(NoteCombinedTextTest, AFirstNoteWithoutTextIsSkipped)
{
    PaneFixture f;
    f.show(1, {note(1, QString()), note(2, QStringLiteral("second")), note(3, QStringLiteral("third"))});
    // The separator is put between texts, not before each one, so skipping the empty first note
    // leaves no blank lines at the start.
    EXPECT_EQ(f.pane->combinedTextForQuipnotes({0, 1, 2}), QStringLiteral("second\n\nthird"));
}

// ---- context menu ----

const QStringList kFullMenu{QStringLiteral("menuMakeFinish"),
                            QStringLiteral("menuAddRemindTime"),
                            QStringLiteral("-"),
                            QStringLiteral("menuAddAttachments"),
                            QStringLiteral("-"),
                            QStringLiteral("copy"),
                            QStringLiteral("deleteCommand"),
                            QStringLiteral("-"),
                            QStringLiteral("menuShareTo")};

// One list, with or without a search, and the exact menu expected for it, with order and
// separators included.
struct MenuCase
{
    const char *name;
    qint64 list;
    bool search;
    QStringList expected;
};

class NoteContextMenuTest : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(NoteContextMenuTest, EachListOffersItsOwnItemsAndASearchOffersThemAll)
{
    const MenuCase &c = GetParam();
    PaneFixture f;
    f.show(c.list, threeNotes(c.list == 9 ? 2 : 1), c.search);
    // The open note is selected in each case, and still the completed list offers
    // menuMakeUnfinish: there the list decides the entries, not the state of the note.
    f.select(kOpen);
    EXPECT_EQ(f.contextMenu(), c.expected);
}

// Lists 8 and 9 have two entries each. While searching, both show the full menu, because results
// are treated alike whatever list lies beneath.
INSTANTIATE_TEST_SUITE_P(
    Lists, NoteContextMenuTest,
    ::testing::Values(MenuCase{"all notes", 1, false, kFullMenu}, MenuCase{"a colour", 3, false, kFullMenu},
                      MenuCase{"scheduled", 7, false, kFullMenu},
                      MenuCase{
                          "completed", 8, false, {QStringLiteral("menuMakeUnfinish"), QStringLiteral("deleteCommand")}},
                      MenuCase{"trash", 9, false, {QStringLiteral("menuRetore"), QStringLiteral("deleteForEver")}},
                      MenuCase{"completed while searching", 8, true, kFullMenu},
                      MenuCase{"trash while searching", 9, true, kFullMenu}),
    testsupport::CaseName());

TEST(NoteContextMenuKeysTest, AFinishedNoteInTheSelectionOffersUncompletedWithCommandOptionPeriod)
{
    PaneFixture f;
    f.show(1, threeNotes());
    f.select(kMixed);
    const QStringList actions = f.contextMenu();
    // Asserted, not just expected, because first() on an empty list would stop the whole test
    // program.
    ASSERT_FALSE(actions.isEmpty());
    // One finished note is enough to turn the first entry round, although the open one is selected
    // as well.
    EXPECT_EQ(actions.first(), QStringLiteral("menuMakeUnfinish1"));
    QAction *unfinish = f.contextItem("menuMakeUnfinish1");
    ASSERT_TRUE(unfinish);
    // Qt maps CTRL to Command and ALT to Option on macOS, which gives the keys in the test's name.
    EXPECT_EQ(unfinish->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period));
    EXPECT_TRUE(unfinish->isEnabled());
    EXPECT_EQ(f.contextItem("deleteCommand")->shortcut(), QKeySequence(Qt::Key_Backspace));
    EXPECT_EQ(f.contextItem("copy")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_FALSE(f.contextItem("menuAddAttachments")->isEnabled()) << "two notes selected";
    EXPECT_FALSE(f.enabled("menuMakeFinish"));
}

TEST(NoteContextMenuKeysTest, WithoutASelectionThereIsNoMenu)
{
    PaneFixture f;
    f.show(1, threeNotes());
    // A selection is what the menu acts on, so with none the pane answers without a menu and the
    // helper returns an empty list.
    f.pane->tableView()->deselectAll();
    EXPECT_TRUE(f.contextMenu().isEmpty());
}

TEST(NoteContextMenuKeysTest, TheMenuIsRebuiltOnEveryOpening)
{
    PaneFixture f;
    f.show(1, threeNotes());
    f.select(kOpen);
    EXPECT_EQ(f.contextMenu().first(), QStringLiteral("menuMakeFinish"));
    // The texts to share follow the selection at the time the menu is opened, so they are read
    // after each opening.
    EXPECT_EQ(f.pane->serviceSharingItems(), QStringList{QStringLiteral("open A")});
    f.select(kDone);
    EXPECT_EQ(f.contextMenu().first(), QStringLiteral("menuMakeUnfinish1"));
    // The size is compared as well, because a menu that was added to instead of rebuilt would also
    // start with the right entry once it was reordered, but would have grown.
    EXPECT_EQ(f.contextMenu().size(), kFullMenu.size());
    EXPECT_EQ(f.pane->serviceSharingItems(), QStringList{QStringLiteral("done B")});
}

// ---- sharing ----

class UrlRecorder
{
public:
    // Takes the place of the pane's URL opener and keeps the links, answering true as if each had
    // been opened, so no mail program starts. The callback holds a pointer to this object, so it
    // must be removed before the object goes.
    UrlRecorder()
    {
        QNRightView::setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    // An empty function takes the callback out again, so the pane's class is not left calling a
    // destroyed recorder.
    ~UrlRecorder() { QNRightView::setUrlOpener({}); }
    QList<QUrl> opened;
};

TEST(NoteSharingTest, EmailIsTheOneServiceAndTheTextsBecomeTheBodyOfAMailtoLink)
{
    UrlRecorder recorder;
    PaneFixture f;
    // The texts hold the characters that have a meaning in a link. Unescaped, the ampersand would
    // start a second field, the hash would cut off the rest as a fragment, and the percent sign
    // would be read as the start of an escape.
    f.show(1, {note(1, QStringLiteral("milk & eggs?to=evil@example.com")), note(2, QStringLiteral("50% #1 done"))});
    f.select({QStringLiteral("milk & eggs?to=evil@example.com"), QStringLiteral("50% #1 done")});
    // Called for its effect: it builds the menu that contextItem searches next.
    f.contextMenu();
    QAction *share = f.contextItem("menuShareTo");
    ASSERT_TRUE(share && share->menu());
    const QList<QAction *> services = share->menu()->actions();
    ASSERT_EQ(services.size(), 1);
    services.first()->trigger();
    ASSERT_EQ(recorder.opened.size(), 1);
    const QUrl url = recorder.opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty()) << "no recipient is made up from the texts";
    const QUrlQuery query(url);
    // A single query item shows that the ampersand in the first text was escaped and did not split
    // the body.
    ASSERT_EQ(query.queryItems().size(), 1) << "the texts add no other field";
    // Decoded in full, the body must equal the joined text of both notes, blank line included, so
    // the escaping loses nothing.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("milk & eggs?to=evil@example.com\n\n50% #1 done"));
}

// ---- the trash footer ----

TEST(NoteTrashFooterTest, TheFooterShowsOnlyInTheTrashWithItsButtonAtTheRightEnabledWhileThereAreRows)
{
    PaneFixture f;
    f.show(1, threeNotes());
    QNTrashBottomView *footer = f.pane->trashFooter();
    ASSERT_TRUE(footer);
    // isHidden asks for the widget's own flag, so the answer does not depend on whether the window
    // around it is visible.
    EXPECT_TRUE(footer->isHidden());
    f.show(9, threeNotes(2));
    EXPECT_FALSE(footer->isHidden());
    // The footer is 44 high and as wide as the pane, so in 800 x 600 it starts at y 556.
    EXPECT_EQ(footer->geometry(), QRect(0, 600 - 44, 800, 44));
    // The button is 50 wide and ends 10 from the right edge, so it starts at x 740; (44 - 30) / 2
    // = 7 centres it vertically.
    EXPECT_EQ(footer->clearButton()->geometry(), QRect(800 - 60, 7, 50, 30));
    EXPECT_TRUE(footer->clearButton()->isEnabled());
    f.pane->resize(500, 400);
    // After the resize the button must have moved to x 440: its place is counted from the right
    // edge, not the left.
    EXPECT_EQ(footer->clearButton()->geometry(), QRect(500 - 60, 7, 50, 30));
    f.show(9, {});
    EXPECT_FALSE(footer->clearButton()->isEnabled()) << "an empty trash has nothing to empty";
}

TEST(NoteTrashFooterTest, TheFooterIsNearWhiteWithAGreyLineAlongItsTop)
{
    PaneFixture f;
    f.show(9, threeNotes(2));
    // Grabbing draws the footer by itself, so the colours do not depend on what lies behind it.
    const QImage image = f.pane->trashFooter()->grab().toImage();
    EXPECT_EQ(image.pixelColor(200, 0), QColor(0xd0, 0xd0, 0xd0));
    // Column 200 is well left of the button at 740, so both samples hit the bare footer: row 0 is
    // the line and row 40 the surface under it.
    EXPECT_EQ(image.pixelColor(200, 40), QColor(250, 250, 250));
}

// ---- the alert ----

class PrompterScope
{
public:
    // Installs the scripted prompter for as long as the object lives, so alerts are recorded and
    // answered from a queue instead of waiting for a click. The destructor removes it before the
    // member it points to is destroyed.
    PrompterScope() { platform::Prompter::setCurrent(&prompter); }
    ~PrompterScope() { platform::Prompter::setCurrent(nullptr); }
    platform::ScriptedPrompter prompter;
};

TEST(NoteAlertTest, AMessageWithASuppressKeyIsNotShownAgainOnceTheBoxWasTicked)
{
    PrompterScope scope;
    PaneFixture f;
    // The choice is kept in the user defaults, so the key includes the current time: with a fixed
    // one, the ticked box of an earlier run could suppress the first alert here.
    const QString key = QStringLiteral("NoteAlertTest%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The answer is queued before the call because the alert is answered while it runs. 0 is the
    // index of the button and false leaves the box unticked.
    scope.prompter.queueAlertAnswer(0, false);
    f.pane->showMessageWithTitleWithSuppressKey(QStringLiteral("the message"), QStringLiteral("the title"), key);
    ASSERT_EQ(scope.prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = scope.prompter.askedAlerts().first();
    EXPECT_EQ(asked.title, QStringLiteral("the title"));
    EXPECT_EQ(asked.informative, QStringLiteral("the message"));
    EXPECT_EQ(asked.buttons, QStringList{QNLocalized(QStringLiteral("OK_1"))});
    EXPECT_FALSE(asked.checkboxTitle.isEmpty());

    scope.prompter.queueAlertAnswer(0, true);
    f.pane->showMessageWithTitleWithSuppressKey(QStringLiteral("the message"), QStringLiteral("the title"), key);
    EXPECT_EQ(scope.prompter.askedAlerts().size(), 2) << "unticked, it shows again";
    // The flag is stored under the caller's key with a fixed prefix, so each message is suppressed
    // on its own.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("SuppressAlert_") + key));
    f.pane->showMessageWithTitleWithSuppressKey(QStringLiteral("the message"), QStringLiteral("the title"), key);
    EXPECT_EQ(scope.prompter.askedAlerts().size(), 2) << "ticked, it is not shown";

    // Without a key there is nothing to remember, so the box is left out. The count goes from 2 to
    // 3, which shows that the earlier tick does not silence other messages.
    f.pane->showMessageWithTitle(QStringLiteral("plain"), QStringLiteral("title"));
    ASSERT_EQ(scope.prompter.askedAlerts().size(), 3);
    EXPECT_TRUE(scope.prompter.askedAlerts().last().checkboxTitle.isEmpty()) << "no key, no box";
}

// ---- leftover recordings ----

class RecordingsCleanupTest : public ::testing::Test
{
protected:
    // Creates a file with its folders below the test's directory and sets its time ten minutes
    // back, since the clean-up spares files newer than its own start. Returns the full path for
    // the later checks.
    QString write(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        // Closed before the time is set, so that no buffered write can move the modification time
        // forward again.
        file.close();
        // Older than the clean-up, as a leftover is.
        QFile touched(path);
        EXPECT_TRUE(touched.open(QIODevice::ReadWrite));
        EXPECT_TRUE(
            touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-600), QFileDevice::FileModificationTime));
        return path;
    }
    testsupport::TempDir dir;
    // A second directory apart from the cleaned one, to hold what the links point to.
    testsupport::TempDir outside;
};

TEST_F(RecordingsCleanupTest, WavAndMp3FilesGoAndEverythingElseStays)
{
    const QString folder = dir.filePath(QStringLiteral("recordings"));
    const QString wav = write(QStringLiteral("recordings/qn_1.wav"));
    const QString mp3 = write(QStringLiteral("recordings/qn_1.mp3"));
    const QString nested = write(QStringLiteral("recordings/sub/deeper/qn_2.wav"));
    // The ending is compared with case, so ".WAV" and ".Mp3" do not count as recordings and must
    // survive.
    const QString capitals = write(QStringLiteral("recordings/QN_3.WAV"));
    const QString capitalMp3 = write(QStringLiteral("recordings/qn_3.Mp3"));
    const QString text = write(QStringLiteral("recordings/notes.txt"));
    // Hidden files stay, and so does anything in a hidden folder, even with a matching ending.
    const QString hidden = write(QStringLiteral("recordings/.qn_4.wav"));
    const QString inHiddenFolder = write(QStringLiteral("recordings/.cache/qn_5.mp3"));
    // Lies next to the folder that is cleaned, not in it, to show that the clean-up does not reach
    // upwards.
    const QString beside = write(QStringLiteral("qn_beside.wav"));
    const QString elsewhere = outside.filePath(QStringLiteral("qn_6.wav"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Two kinds of link are laid in the folder, one to a directory and one to a file. Entering the
    // first or removing through the second would touch files that are not part of the folder.
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("/link.wav")));

    const QStringList removed = QNRightView::tempfolderAudioCleanupInFolder(folder);

    // The three are qn_1.wav, qn_1.mp3 and the nested qn_2.wav, so the clean-up does go down into
    // ordinary subfolders.
    EXPECT_EQ(removed.size(), 3);
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_FALSE(QFile::exists(mp3));
    EXPECT_FALSE(QFile::exists(nested));
    for (const QString &kept : {capitals, capitalMp3, text, hidden, inHiddenFolder, beside, elsewhere})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    // isSymLink looks at the entry itself and not at its target, so this holds only while the link
    // is still in place.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/link.wav")).isSymLink()) << "a link is not followed or removed";
}

TEST_F(RecordingsCleanupTest, TheRecordingUnderWayAndItsMp3Stay)
{
    const QString folder = dir.path();
    const QString recording = write(QStringLiteral("qn_7.wav"));
    const QString itsMp3 = write(QStringLiteral("qn_7.mp3"));
    const QString leftover = write(QStringLiteral("qn_8.wav"));
    // Only the wav is marked, yet the mp3 with the same base name has to stay as well. Both were
    // dated ten minutes back, so it is the mark and not their age that keeps them.
    QNRightView::setRecordingUnderWay(recording, true);
    QNRightView::tempfolderAudioCleanupInFolder(folder);
    // The mark is kept by the class, not by a pane, so it is taken back before the checks;
    // otherwise it would last into later tests.
    QNRightView::setRecordingUnderWay(recording, false);
    EXPECT_TRUE(QFile::exists(recording));
    EXPECT_TRUE(QFile::exists(itsMp3));
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST_F(RecordingsCleanupTest, AFileWrittenAfterTheCleanUpBeganStays)
{
    const QString fresh = dir.filePath(QStringLiteral("qn_9.wav"));
    // Written by hand, because write() would date the file back and so make it a leftover.
    QFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    QFile touched(fresh);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A minute ahead makes the file clearly newer than the start of the clean-up, whatever the
    // resolution of the file system's times. The ending alone would have it removed.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    QNRightView::tempfolderAudioCleanupInFolder(dir.path());
    EXPECT_TRUE(QFile::exists(fresh));
}

TEST(RecordingsFolderTest, RecordingsLiveInThePluginsOwnPrivateTemporaryFolder)
{
    const QString folder = QNRightView::recordingsTemporaryFolder();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("com.orvello.tandemo.quipnotes")));
    // The folder must sit directly in the system's temporary directory. absoluteFilePath brings
    // that path into the same form before the comparison.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Masks out three bits that must all be clear: reading by the group, and reading or writing by
    // others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // A second call gives the same path, so callers can ask for the folder each time and need not
    // keep it.
    EXPECT_EQ(QNRightView::recordingsTemporaryFolder(), folder);
}

// The folder of the user's own, left open to everyone (by the user or by an
// older version): a recording there could be read or swapped by anyone, so
// it is closed to the user before it is used.
TEST(RecordingsFolderTest, TheUsersOwnFolderOpenToOthersIsClosedBeforeUse)
{
    // The first call makes sure that the folder exists, so that chmod has something to change.
    const QString folder = QNRightView::recordingsTemporaryFolder();
    const QByteArray native = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(native.constData(), 0777), 0);
    // Declared outside the block so that the path is still there after asAUser has been destroyed.
    QString used;
    {
        // Limits the override to the one call under test; the chmod before it and the lstat after
        // it run as usual.
        testsupport::NoAccessOverride asAUser;
        ASSERT_TRUE(asAUser.applied());
        used = QNRightView::recordingsTemporaryFolder();
    }
    EXPECT_EQ(used, folder);
    // The empty braces set every field to zero, so the checks never read uninitialised values.
    struct stat st
    {
    };
    // lstat reports on the entry itself, so a link in the folder's place would show its own mode
    // and not that of its target.
    ASSERT_EQ(::lstat(native.constData(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits, so the mode must be
    // exactly 0700, down from the 0777 set above.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

} // namespace
