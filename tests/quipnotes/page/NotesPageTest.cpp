// The notes page controller: how it builds the page, sets up the logger,
// edits the host's File menu while shown, follows the network, searches 0.2 s
// after the last edit, answers the sync button, and reports its first counts.
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "PageTestSupport.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "support/CaseName.h"
#include "views/QNLeftView.h"
#include "views/QNRightView.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// The members are built in the order they are declared: pageWithoutHelper takes its socket path
// from dir, and the page needs the English texts. On the way out the page goes first, while the
// folder and the texts are still there.
class NotesPageTest : public ::testing::Test
{
protected:
    NotesPageTest() : page(pagetest::pageWithoutHelper(dir)) {}
    pagetest::BundleTexts texts;
    testsupport::TempDir dir;
    std::unique_ptr<QNMainViewController> page;
};

} // namespace

TEST_F(NotesPageTest, ThePageHoldsAFixedLeftListBesideTheNotePaneAndHandsItsBarToTheHost)
{
    QWidget *view = page->view();
    view->resize(900, 600);
    view->show();
    // The children's places follow from the split view's size, so they are compared only once it
    // has taken the size of the page.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->splitView()->size() == QSize(900, 600); }));
    // The list is 209 wide but starts at -1, so it shows in columns 0 to 207. The divider takes
    // column 208, and the note pane gets the rest from 209 on: 900 - 209 = 691.
    EXPECT_EQ(page->leftView()->geometry(), QRect(-1, 0, 209, 600));
    EXPECT_EQ(page->rightView()->geometry(), QRect(209, 0, 691, 600));
    EXPECT_EQ(page->splitView()->dividerRect(), QRect(208, 0, 1, 600));
    EXPECT_EQ(page->toolbarView(), page->navView());
    EXPECT_EQ(page->baseView()->viewController(), page.get());
    EXPECT_EQ(page->baseView()->property(TDHostServices::ViewControllerProperty).value<QObject *>(), page.get());
    // The first divider is held at 208 from the left, the second at the same distance from the
    // right: 900 - 208 = 692.
    EXPECT_EQ(QNMainViewController::splitViewConstrainCoordinateOfSubviewAt(900, 0), 208);
    EXPECT_EQ(QNMainViewController::splitViewConstrainCoordinateOfSubviewAt(900, 1), 692);
    // Until counts arrive the list is empty; the note pane knows its controller.
    EXPECT_TRUE(page->leftView()->lists().isEmpty());
    EXPECT_EQ(page->rightView()->mainController(), page.get());
    view->resize(1200, 700);
    // Growing the page widens the note pane alone: 1200 - 209 = 991, with its left edge still at
    // 209.
    EXPECT_EQ(page->rightView()->geometry(), QRect(209, 0, 991, 700));
}

TEST_F(NotesPageTest, CreatingThePagePointsTheLoggerAtQuipnoteAtErrorLevel)
{
    // The test body sets nothing on the logger; the page built by the fixture has already done so,
    // and the settings are read back from the class itself.
    EXPECT_EQ(ZVLogger::filename(), QStringLiteral("Quipnote"));
    EXPECT_TRUE(ZVLogger::folderPath().endsWith(QStringLiteral("/logs")));
    EXPECT_EQ(ZVLogger::minimumLogLevel().trimmed(), QStringLiteral("ERROR"));
    EXPECT_EQ(ZVLogger::maximumLogFileCount(), 10u);
}

namespace {

// One command line and the level expected from it. The level is compared exactly, so the answer
// must be in capitals whatever the case of the argument.
struct LevelCase
{
    const char *name;
    QStringList arguments;
    const char *level;
};

class LogLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

} // namespace

TEST_P(LogLevelTest, TheFirstLevelArgumentChoosesTheLevel)
{
    EXPECT_EQ(QNMainViewController::logLevelFromArguments(GetParam().arguments), QLatin1String(GetParam().level));
}

// The word after "-ll=" is matched by its ending and without regard to case, so "moreInformation"
// gives INFORMATION. The first such argument decides alone: "-ll=x" gives the default ERROR, and
// the "-ll=debug" behind it is not tried.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LogLevelTest,
    ::testing::Values(LevelCase{"NoArgument", {QStringLiteral("tandemo")}, "ERROR"},
                      LevelCase{"LowerCaseWarning", {QStringLiteral("-ll=warning")}, "WARNING"},
                      LevelCase{"UnknownWord", {QStringLiteral("-ll=verbose")}, "ERROR"},
                      LevelCase{"EndsInALevel", {QStringLiteral("-ll=moreInformation")}, "INFORMATION"},
                      LevelCase{"FirstOneWins", {QStringLiteral("-ll=debug"), QStringLiteral("-ll=critical")}, "DEBUG"},
                      LevelCase{
                          "FirstEvenWhenUnknown", {QStringLiteral("-ll=x"), QStringLiteral("-ll=debug")}, "ERROR"}),
    testsupport::CaseName());

// ---------------------------------------------------------------------------
// The host's File menu

namespace {

// A copy of what one menu row shows, taken so that a menu can be compared with its earlier state
// after the page has changed it. Because the shortcut is part of the comparison, a Delete key left
// changed counts as a difference even when the titles are right.
struct MenuEntry
{
    QString title;
    QKeySequence keys;
    bool separator;
    bool operator==(const MenuEntry &other) const
    {
        return title == other.title && keys == other.keys && separator == other.separator;
    }
};

// A window with a menu bar like the host's: Tandemo, then File with New
// Folder and Delete, and a content area that holds pages.
class HostWindow
{
public:
    // With withDelete false the menu ends after the separator and del stays null, so a test that
    // uses del must keep the default.
    explicit HostWindow(bool withDelete = true)
    {
        QMenuBar *bar = window.menuBar();
        bar->addMenu(QStringLiteral("Tandemo"))->addAction(QStringLiteral("Quit"));
        file = bar->addMenu(QStringLiteral("File"));
        QAction *newFolder = file->addAction(QStringLiteral("New Folder"));
        newFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
        // The name given here is what menuItemAction reads back; it is kept apart from the visible
        // title.
        TDHostServices::setMenuItemAction(newFolder, "newfolderMenuAction");
        file->addSeparator();
        if (withDelete) {
            del = file->addAction(QStringLiteral("Delete Selected"));
            del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backspace));
            TDHostServices::setMenuItemAction(del, "deleteCommand");
        }
        window.setCentralWidget(&pane);
    }
    QList<MenuEntry> entries() const
    {
        QList<MenuEntry> list;
        for (QAction *item : file->actions())
            list.append({item->text(), item->shortcut(), item->isSeparator()});
        return list;
    }
    // A shorter form than entries(), for checking order and titles only; a separator appears as
    // "-".
    QStringList titles() const
    {
        QStringList list;
        for (QAction *item : file->actions())
            list << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return list;
    }
    // The order matters: setParent hides a widget even if it was visible before, so show has to
    // come after it.
    void show(QWidget *view)
    {
        view->setParent(&pane);
        view->show();
    }
    static void hide(QWidget *view)
    {
        view->hide();
        view->setParent(nullptr);
    }

    // pane is declared after window so that it is destroyed first. QMainWindow owns its central
    // widget and would delete it, but a pane already destroyed has taken itself out of the window.
    QMainWindow window;
    QWidget pane;
    QMenu *file = nullptr;
    QAction *del = nullptr;
};

} // namespace

TEST_F(NotesPageTest, WhileShownThePageAddsItsCommandsAndTheDeleteKeyAlone)
{
    HostWindow host;
    host.show(page->view());
    EXPECT_EQ(page->hostMenu(), host.file);
    // New Folder gives way to New Text Quip, and the separator with the four note commands follows
    // Delete. The menu grows from 3 rows to 9.
    EXPECT_EQ(host.titles(), (QStringList{QStringLiteral("New Text Quip"), QStringLiteral("New Audio Quip"),
                                          QStringLiteral("-"), QStringLiteral("Delete Selected"), QStringLiteral("-"),
                                          QStringLiteral("Mark as Completed"), QStringLiteral("Mark as Not Completed"),
                                          QStringLiteral("Add Attachments…"), QStringLiteral("Set Reminder…")}));
    // Ctrl is dropped from the host's own item while the page is shown; the original shortcut has
    // to return when the page is hidden.
    EXPECT_EQ(host.del->shortcut(), QKeySequence(Qt::Key_Backspace));
    const QList<QAction *> items = host.file->actions();
    EXPECT_EQ(items.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(TDHostServices::menuItemAction(items.at(0)), "menuNewTextQuipAction");
    EXPECT_EQ(items.at(5)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Period));
    EXPECT_EQ(items.at(6)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period));
    EXPECT_TRUE(items.at(7)->shortcut().isEmpty());
    EXPECT_EQ(items.at(8)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(TDHostServices::menuItemAction(items.at(8)), "menuAddRemindTime");
    // The page itself takes none of them.
    EXPECT_FALSE(page->validateMenuItem(items.at(0)));
}

TEST_F(NotesPageTest, ShowingAndHidingThePageAgainAndAgainLeavesTheHostsMenuAsItWas)
{
    HostWindow host;
    const QList<MenuEntry> before = host.entries();
    // Several rounds are needed because a row or shortcut left behind by one would upset the count
    // or the comparison in the next.
    for (int round = 0; round < 3; ++round) {
        host.show(page->view());
        // Entering again while shown adds nothing twice.
        page->addMainMenuItems();
        // Showing the view has already added the commands, so the explicit call must change
        // nothing: the 3 host rows become 9, not more.
        EXPECT_EQ(host.file->actions().size(), before.size() + 6);
        HostWindow::hide(page->view());
        EXPECT_EQ(host.entries(), before) << "round " << round;
    }
}

TEST_F(NotesPageTest, WithoutAHostDeleteItemThePagesBlockGoesToTheTop)
{
    HostWindow host(false);
    const QList<MenuEntry> before = host.entries();
    host.show(page->view());
    // With no Delete to follow, the separator and the four commands land at index 1, right after
    // New Text Quip, and push New Audio Quip down behind Set Reminder. The gain is again 6 rows,
    // from 2 to 8.
    EXPECT_EQ(host.titles(),
              (QStringList{QStringLiteral("New Text Quip"), QStringLiteral("-"), QStringLiteral("Mark as Completed"),
                           QStringLiteral("Mark as Not Completed"), QStringLiteral("Add Attachments…"),
                           QStringLiteral("Set Reminder…"), QStringLiteral("New Audio Quip"), QStringLiteral("-")}));
    HostWindow::hide(page->view());
    EXPECT_EQ(host.entries(), before);
}

// ---------------------------------------------------------------------------
// Network, search, sync button

namespace {

// Q_INVOKABLE lets connectionOK be called by name through the meta-object, so the caller needs to
// know no more than a QObject. Q_OBJECT in a source file is also why the .moc file is included at
// the end.
class FakeApplicationDelegate : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool connectionOK() const { return reachable; }
    bool reachable = true;
};

} // namespace

TEST_F(NotesPageTest, TheSyncButtonFollowsTheApplicationsNetworkState)
{
    FakeApplicationDelegate application;
    TDHostServices::setApplicationDelegate(&application);
    application.reachable = false;
    page->reachabilityChanged(0);
    EXPECT_FALSE(page->navView()->syncButton()->isEnabled());
    application.reachable = true;
    page->reachabilityChanged(2);
    EXPECT_TRUE(page->navView()->syncButton()->isEnabled());
    // Without a delegate that answers, nothing changes.
    application.reachable = false;
    // This also detaches application, a local that is destroyed before the fixture's page.
    TDHostServices::setApplicationDelegate(nullptr);
    // The same 0 went with the call that disabled the button above. Here it changes nothing, so
    // the argument alone does not decide; the delegate's answer does.
    page->reachabilityChanged(0);
    EXPECT_TRUE(page->navView()->syncButton()->isEnabled());
}

TEST_F(NotesPageTest, TypingRunsOneSearchAfterTheLastKeyAndClearingCancelsIt)
{
    QStringList started;
    QObject::connect(page.get(), &QNMainViewController::globalSearchStarted,
                     [&](const QString &text) { started << text; });
    QNNavView *bar = page->navView();
    bar->show();
    QTest::keyClicks(bar->searchField(), QStringLiteral("ab"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !started.isEmpty(); }));
    // One entry and no "a" before it: the second key put off the search that the first had set up.
    EXPECT_EQ(started, QStringList{QStringLiteral("ab")});
    EXPECT_EQ(page->searchText(), QStringLiteral("ab"));

    // Clearing the field before the pause ends runs no search for it.
    bar->searchField()->selectAll();
    // The selection makes "c" replace "ab" instead of being added to it.
    QTest::keyClicks(bar->searchField(), QStringLiteral("c"));
    bar->searchField()->cancelSearch();
    EXPECT_TRUE(page->searchText().isEmpty());
    // The full delay has to pass before the check; earlier, a search for "c" that was still
    // pending would go unnoticed.
    ASSERT_TRUE(testsupport::waitBehindTimers(QNMainViewController::SearchDelayMSecs));
    EXPECT_EQ(started, QStringList{QStringLiteral("ab")});
}

namespace {

// One account state and whether a click on the sync button must ask for a login. An empty userId
// stands for nobody logged in.
struct SyncCase
{
    const char *name;
    const char *userId;
    int syncState;
    bool jumpsToLogin;
};

class SyncButtonTest : public ::testing::TestWithParam<SyncCase>
{
};

} // namespace

TEST_P(SyncButtonTest, TheSyncButtonSyncsOnlyWhenLoggedInWithSyncOn)
{
    pagetest::BundleTexts texts;
    testsupport::TempDir dir;
    auto page = pagetest::pageWithoutHelper(dir);
    platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    // Both values are written after the page is built, so the click has to go by the present state
    // and not by one read at creation. Writing both in each case also keeps a case from inheriting
    // the account of the one before.
    shared.setObjectForKey(QString::fromUtf8(GetParam().userId), QStringLiteral("ZVCloudUserID"));
    shared.setIntegerForKey(GetParam().syncState, QStringLiteral("ZVCloudSyncQuipnotesState"));
    pagetest::PostCounter jumps(QNMainViewController::ZVCloudJumpToLogin);
    page->navView()->show();
    QTest::mouseClick(page->navView()->syncButton(), Qt::LeftButton);
    EXPECT_EQ(jumps.count, GetParam().jumpsToLogin ? 1 : 0);
}

// Syncing needs a user id and a sync state of 1. Each of the first two cases breaks just one of
// these conditions, so neither check can hide behind the other.
INSTANTIATE_TEST_SUITE_P(Accounts, SyncButtonTest,
                         ::testing::Values(SyncCase{"LoggedOut", "", 1, true},
                                           SyncCase{"LoggedInSyncOff", "user-1", 0, true},
                                           SyncCase{"LoggedInSyncOn", "user-1", 1, false}),
                         testsupport::CaseName());

// ---------------------------------------------------------------------------
// The first counts' usage event

namespace {

// stored is the last report as it might be found in the defaults: absent, a proper dictionary, or
// something else altogether.
struct SetupInfoCase
{
    const char *name;
    QVariant stored;
    bool differs;
};

class SetupInfoTest : public ::testing::TestWithParam<SetupInfoCase>
{
};

// Builds the stored report with setupInfoForCounts itself, so its keys match those being compared
// and only the trash count can make a difference.
QVariantMap storedCounts(qint64 trash)
{
    QNCountModel counts;
    counts.count = 4;
    counts.trash_count = trash;
    return QNMainViewController::setupInfoForCounts(counts);
}

} // namespace

TEST_P(SetupInfoTest, TheFirstCountsAreReportedOnlyWhenTheyDifferFromTheLastReport)
{
    // These are the present counts, 4 in all and 1 in the trash, so storedCounts(1) equals them
    // and storedCounts(2) does not.
    QNCountModel counts;
    counts.count = 4;
    counts.trash_count = 1;
    EXPECT_EQ(QNMainViewController::setupInfoDiffers(GetParam().stored, counts), GetParam().differs);
}

// A value that is missing or no dictionary counts as different. Within a dictionary only known
// keys that are present are compared, so an empty one, or one holding just "other", shows no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Stored, SetupInfoTest,
    ::testing::Values(SetupInfoCase{"Missing", QVariant(), true}, SetupInfoCase{"Equal", storedCounts(1), false},
                      SetupInfoCase{"TrashChanged", storedCounts(2), true},
                      SetupInfoCase{"Empty", QVariantMap(), false},
                      SetupInfoCase{"OnlyUnknownKeys", QVariantMap{{QStringLiteral("other"), 9}}, false},
                      SetupInfoCase{"NotADictionary", QVariant(QStringLiteral("junk")), true}),
    testsupport::CaseName());

TEST(SetupInfoKeysTest, TheReportNamesElevenCounts)
{
    // Each field gets its own number, so two counts swapped in the report would show.
    QNCountModel counts;
    counts.count = 1;
    counts.blue_count = 2;
    counts.red_count = 3;
    counts.yellow_count = 4;
    counts.green_count = 5;
    counts.purple_count = 6;
    counts.scheduled_count = 7;
    counts.reminder_count = 8;
    counts.completed_count = 9;
    counts.trash_count = 10;
    counts.hasatt_count = 11;
    const QVariantMap info = QNMainViewController::setupInfoForCounts(counts);
    // The keys stand in the order of the numbers above, so the key at index i must hold i + 1. For
    // example, "recycle_num" at index 9 must hold 10, the trash count.
    const QStringList keys = {QStringLiteral("quip_num"),    QStringLiteral("rem_num"),      QStringLiteral("imp_num"),
                              QStringLiteral("todo_num"),    QStringLiteral("tosend_num"),   QStringLiteral("insp_num"),
                              QStringLiteral("set_rem"),     QStringLiteral("set_time_rem"), QStringLiteral("done_num"),
                              QStringLiteral("recycle_num"), QStringLiteral("add_quip_num")};
    ASSERT_EQ(info.size(), 11);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(info.value(keys.at(i)).toLongLong(), i + 1) << keys.at(i).toStdString();
}

#include "NotesPageTest.moc"
