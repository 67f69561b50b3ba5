// The main window's menu bar: every command reaches what it stands for, the
// Edit keys go to the page in front (and not to a list's own key handling),
// as its validation allows, and stay a text field's while one has the focus.
#include "app/window/WindowTestSupport.h"

#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "platform/AppInfo.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "preferences/ZVPreferenceController.h"
#include "shell/TDMainMenu.h"
#include "window/TDViewControllerRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// A page with a table and a text field, which records the Edit commands it
// gets; it has a copy command of its own, enabled while something is selected.
class EditPage : public ZVRightViewController
{
    Q_OBJECT
public:
    EditPage()
    {
        auto *layout = new QVBoxLayout(view());
        field = new QLineEdit(QStringLiteral("hello"), view());
        table = new QTableView(view());
        auto *model = new QStandardItemModel(1, 1, table);
        model->setItem(0, 0, new QStandardItem(QStringLiteral("cell text")));
        table->setModel(model);
        table->setCurrentIndex(model->index(0, 0));
        layout->addWidget(field);
        layout->addWidget(table);
    }

    ZVViewModelList selectedViewModelItems() const override { return selection; }
    void selectAll(QObject *) override { received << QStringLiteral("selectAll"); }
    void deleteAction(QObject *) override { received << QStringLiteral("delete"); }
    Q_INVOKABLE void copy(QObject *) { received << QStringLiteral("copy"); }
    bool validateMenuItem(QAction *item) override
    {
        if (menuItemAction(item) == "copy")
            return !selection.isEmpty();
        return ZVRightViewController::validateMenuItem(item);
    }

    ZVViewModelList selection;
    QStringList received;
    QLineEdit *field = nullptr;
    QTableView *table = nullptr;
};

// Records the web addresses the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void openUrl(const QUrl &url) { urls << url; }
};

class MainMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDViewControllerRegistry::registerClass(QStringLiteral("EditPage"), [] { return new EditPage(); });
        menu = new TDMainMenu(f.delegate.get(), f.window);
        f.window->makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window->window()));
    }
    void TearDown() override { TDViewControllerRegistry::unregisterClass(QStringLiteral("EditPage")); }

    EditPage *showEditPage()
    {
        select(row(QStringLiteral("SidebarFile"), QStringLiteral("EditPage")));
        return qobject_cast<EditPage *>(f.window->currentViewController());
    }
    // Presses the keys where the user's focus is.
    static void press(QWidget *focus, const QKeySequence &keys)
    {
        const QKeyCombination key = keys[0];
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    }
    void openEditMenu() { Q_EMIT menu->editMenu()->aboutToShow(); }
    void closeEditMenu() { Q_EMIT menu->editMenu()->aboutToHide(); }
    bool enabled(const QString &name) const { return menu->action(name)->isEnabled(); }

    WindowFixture f;
    QPointer<TDMainMenu> menu;
};

} // namespace

TEST_F(MainMenuTest, TheMenuBarSitsOnTheMainWindowWithTheFiveMenus)
{
    EXPECT_EQ(f.window->window()->menuBar(), menu->menuBar());
    QStringList titles;
    for (QAction *entry : menu->menuBar()->actions())
        titles << entry->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Tandemo"), QStringLiteral("&File"), QStringLiteral("&Edit"),
                                   QStringLiteral("&Window"), QStringLiteral("&Help")}));
    EXPECT_EQ(menu->action(QStringLiteral("menuNewFolder"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(menu->action(QStringLiteral("menuFileDelete"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_EQ(menu->action(QStringLiteral("menuPreferences"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menu->action(QStringLiteral("menuCopy"))->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(menu->action(QStringLiteral("menuPaste"))->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(menu->action(QStringLiteral("menuDelete"))->shortcut(), QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(menu->action(QStringLiteral("menuSelectAll"))->shortcut(), QKeySequence(QKeySequence::SelectAll));
    // Quit has the desktop's quit key (none under some platforms) and is the
    // only item with it: a second one would make the key ambiguous and dead.
    const QKeySequence quitKey(QKeySequence::Quit);
    QAction *quit = menu->action(QStringLiteral("menuQuit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(menu->applicationMenu()->actions().contains(quit));
    EXPECT_EQ(quit->shortcut(), quitKey);
    int quitKeys = 0;
    for (QAction *action : f.window->window()->findChildren<QAction *>())
        quitKeys += !quitKey.isEmpty() && action->shortcut() == quitKey ? 1 : 0;
    EXPECT_EQ(quitKeys, quitKey.isEmpty() ? 0 : 1);
}

TEST_F(MainMenuTest, EditKeysReachThePageInFrontAndNotTheTablesOwnCopy)
{
    EditPage *page = showEditPage();
    ASSERT_NE(page, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    page->table->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return page->table->hasFocus(); }));

    // Nothing selected: Copy and Delete are refused; Select All is always taken.
    press(page->table, QKeySequence::Copy);
    press(page->table, QKeySequence::Delete);
    press(page->table, QKeySequence::SelectAll);
    EXPECT_EQ(page->received, QStringList{QStringLiteral("selectAll")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    page->selection = {ZVViewModel::create()};
    press(page->table, QKeySequence::Copy);
    press(page->table, QKeySequence::Delete);
    EXPECT_EQ(page->received,
              (QStringList{QStringLiteral("selectAll"), QStringLiteral("copy"), QStringLiteral("delete")}));
    // The table's own single-cell copy never ran.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(MainMenuTest, ATextFieldWithTheFocusKeepsTheEditKeysAndTheMenuActsOnIt)
{
    EditPage *page = showEditPage();
    ASSERT_NE(page, nullptr);
    page->selection = {ZVViewModel::create()};
    page->field->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return page->field->hasFocus(); }));

    press(page->field, QKeySequence::SelectAll);
    EXPECT_EQ(page->field->selectedText(), QStringLiteral("hello"));
    press(page->field, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    press(page->field, QKeySequence::Delete);
    EXPECT_TRUE(page->field->text().isEmpty());
    EXPECT_TRUE(page->received.isEmpty());

    // Chosen from the menu, the commands act on the field too.
    page->field->setText(QStringLiteral("again"));
    openEditMenu();
    EXPECT_TRUE(enabled(QStringLiteral("menuSelectAll")));
    EXPECT_FALSE(enabled(QStringLiteral("menuCopy")));
    closeEditMenu();
    menu->action(QStringLiteral("menuSelectAll"))->trigger();
    menu->action(QStringLiteral("menuCopy"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("again"));
    EXPECT_TRUE(page->received.isEmpty());
}

TEST_F(MainMenuTest, TheOpenEditMenuShowsWhatThePageInFrontTakes)
{
    EditPage *page = showEditPage();
    ASSERT_NE(page, nullptr);
    page->table->setFocus();
    struct Case
    {
        bool selected;
        QMap<QString, bool> enabledItems;
    };
    const QList<Case> cases{
        // Delete needs a selection; Paste is no command of this page.
        {false,
         {{QStringLiteral("menuCopy"), false},
          {QStringLiteral("menuPaste"), false},
          {QStringLiteral("menuDelete"), false},
          {QStringLiteral("menuSelectAll"), true}}},
        {true,
         {{QStringLiteral("menuCopy"), true},
          {QStringLiteral("menuPaste"), false},
          {QStringLiteral("menuDelete"), true},
          {QStringLiteral("menuSelectAll"), true}}},
    };
    for (const Case &c : cases) {
        page->selection = c.selected ? ZVViewModelList{ZVViewModel::create()} : ZVViewModelList{};
        openEditMenu();
        for (auto it = c.enabledItems.cbegin(); it != c.enabledItems.cend(); ++it)
            EXPECT_EQ(enabled(it.key()), it.value()) << it.key().toStdString() << " selected=" << c.selected;
        closeEditMenu();
    }

    // A page that is no content page (the connect-phone page) takes none of them.
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    openEditMenu();
    for (const QString &name : {QStringLiteral("menuCopy"), QStringLiteral("menuPaste"), QStringLiteral("menuDelete"),
                                QStringLiteral("menuSelectAll")})
        EXPECT_FALSE(enabled(name)) << name.toStdString();
    closeEditMenu();
    EXPECT_FALSE(menu->performEditCommand(menu->action(QStringLiteral("menuSelectAll"))));
}

TEST_F(MainMenuTest, TheHelpMenuHidesTheTwoLogItemsUnlessAltIsHeldAndKeepsTheQuickGuideInView)
{
    QAction *showLog = menu->action(QStringLiteral("menuShowLog"));
    QAction *logFolder = menu->action(QStringLiteral("menuOpenLogFolder"));
    QAction *quickGuide = menu->action(QStringLiteral("menuQuickGuide"));
    EXPECT_EQ(showLog->property("tag").toInt(), 77);
    EXPECT_EQ(logFolder->property("tag").toInt(), 78);
    AppDelegate::showHiddenHelpItems(menu->helpMenu(), true);
    // Opened without Alt (the offscreen keyboard holds no key), both hide again.
    Q_EMIT menu->helpMenu()->aboutToShow();
    EXPECT_FALSE(showLog->isVisible());
    EXPECT_FALSE(logFolder->isVisible());
    EXPECT_TRUE(quickGuide->isVisible());
    EXPECT_TRUE(menu->action(QStringLiteral("menuAbout"))->isVisible());
    AppDelegate::showHiddenHelpItems(menu->helpMenu(), true);
    EXPECT_TRUE(showLog->isVisible());
    EXPECT_TRUE(logFolder->isVisible());
}

TEST_F(MainMenuTest, EachCommandReachesWhatItStandsFor)
{
    // Preferences.
    menu->action(QStringLiteral("menuPreferences"))->trigger();
    QMainWindow *preferences = ZVPreferenceController::sharedPrefsWindowController()->window();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return preferences->isVisible(); }));
    // With its first page (General) in it, not an empty window.
    QWidget *general = ZVPreferenceController::sharedPrefsWindowController()->generalPreferenceView();
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return general->isVisible(); }));
    // Fully on the screen, though it was placed before the page sized it.
    EXPECT_TRUE(preferences->screen()->availableGeometry().contains(preferences->frameGeometry()));
    preferences->hide();

    // About: a box with the name, the version and what the program is for.
    menu->action(QStringLiteral("menuAbout"))->trigger();
    auto *about = f.window->window()->findChild<QMessageBox *>(QStringLiteral("TDAboutBox"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->text().contains(QStringLiteral("Tandemo")));
    EXPECT_TRUE(about->informativeText().contains(platform::AppInfo::version()));
    EXPECT_TRUE(about->informativeText().contains(QStringLiteral("Android phone")));
    menu->action(QStringLiteral("menuAbout"))->trigger();
    EXPECT_EQ(f.window->window()->findChildren<QMessageBox *>(QStringLiteral("TDAboutBox")).size(), 1);
    about->close();

    // Check for Updates tells the version installed and where updates come from.
    menu->action(QStringLiteral("menuCheckForUpdates"))->trigger();
    ASSERT_FALSE(f.prompter.askedAlerts().isEmpty());
    const platform::AlertRequest asked = f.prompter.askedAlerts().last();
    EXPECT_TRUE(asked.title.contains(platform::AppInfo::version()));
    EXPECT_TRUE(asked.informative.contains(QStringLiteral("package manager")));

    // Help opens the help page in the browser.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
    menu->action(QStringLiteral("menuHelp"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first().path(), QStringLiteral("/apps/tandemo"));

    // Bring to Front shows a closed window again.
    f.window->window()->close();
    ASSERT_FALSE(f.window->window()->isVisible());
    menu->action(QStringLiteral("menuReopen"))->trigger();
    EXPECT_TRUE(f.window->window()->isVisible());
}

// Where no browser can be started (here the offscreen desktop starts none),
// Help says so and gives the address, rather than doing nothing visible.
TEST_F(MainMenuTest, HelpWithoutABrowserSaysSoAndGivesTheAddress)
{
    ASSERT_FALSE(QDesktopServices::openUrl(QUrl(QStringLiteral("https://127.0.0.1:9/"))))
        << "this desktop starts a browser";
    const qsizetype before = f.prompter.askedAlerts().size();

    menu->action(QStringLiteral("menuHelp"))->trigger();

    ASSERT_EQ(f.prompter.askedAlerts().size(), before + 1);
    const platform::AlertRequest told = f.prompter.askedAlerts().last();
    EXPECT_EQ(told.title, QStringLiteral("The help could not be opened."));
    EXPECT_TRUE(told.informative.contains(QStringLiteral("https://www.orvello.com/apps/tandemo")))
        << told.informative.toStdString();

    // With a browser, nothing is asked.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
    menu->action(QStringLiteral("menuHelp"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(f.prompter.askedAlerts().size(), before + 1);
}

TEST_F(MainMenuTest, ShowLogFollowsTheLogInATerminal)
{
    testsupport::TempDir bin;
    const QString record = bin.filePath(QStringLiteral("terminal-arguments"));
    const QString terminal =
        bin.writeFile(QStringLiteral("x-terminal-emulator"),
                      QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::EnvironmentOverride environment;
    environment.set("PATH", bin.path() + QStringLiteral(":/usr/bin:/bin"));

    menu->action(QStringLiteral("menuShowLog"))->trigger();
    ASSERT_TRUE(
        testsupport::waitFor([&] { return QFile::exists(record) && !testsupport::readFile(record).isEmpty(); }));
    const QStringList arguments = QString::fromUtf8(testsupport::readFile(record)).split(QLatin1Char('\n'));
    ASSERT_GE(arguments.size(), 4);
    EXPECT_EQ(arguments.mid(0, 3), (QStringList{QStringLiteral("-e"), QStringLiteral("tail"), QStringLiteral("-f")}));
    EXPECT_EQ(arguments.at(3), ZVLogger::folderPath() + QLatin1Char('/') + ZVLogger::filename());
}

TEST_F(MainMenuTest, LaunchAtLoginCanBeTurnedOffAndOnAgain)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setBoolForKey(true, TDSettingsKeys::launchAtLogin);
    QAction *item = menu->action(QStringLiteral("menuLaunchAtLogin"));
    ASSERT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(defaults.boolForKey(TDSettingsKeys::launchAtLogin));
    // A change made elsewhere (the first-launch question) shows in the item.
    defaults.setBoolForKey(true, TDSettingsKeys::launchAtLogin);
    EXPECT_TRUE(item->isChecked());
}

namespace {

// A view that takes a command of its own, as a plug-in's note list does: it
// answers the item while its flag allows.
class CommandView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void menuMakeFinish(QObject *) { ++finished; }
    Q_INVOKABLE bool validateMenuItem(QAction *) { return allowed; }
    int finished = 0;
    bool allowed = true;
};

// A view of a page that is no content page (a plug-in's note list, say) with
// the Edit commands of its own.
class EditCommandView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void copy(QObject *) { received << QStringLiteral("copy"); }
    Q_INVOKABLE void selectAll(QObject *) { received << QStringLiteral("selectAll"); }
    Q_INVOKABLE bool validateMenuItem(QAction *item)
    {
        return TDHostServices::menuItemAction(item) != "copy" || copyAllowed;
    }
    QStringList received;
    bool copyAllowed = false;
};

} // namespace

TEST_F(MainMenuTest, EditItemsOfAPageThatIsNoContentPageGoAlongTheFocusChain)
{
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    auto *commands = new EditCommandView(f.window->window());
    commands->setFocusPolicy(Qt::StrongFocus);
    commands->show();
    commands->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return commands->hasFocus(); }));
    openEditMenu();
    EXPECT_TRUE(enabled(QStringLiteral("menuSelectAll")));
    EXPECT_FALSE(enabled(QStringLiteral("menuCopy"))) << "its validation refuses";
    EXPECT_FALSE(enabled(QStringLiteral("menuPaste"))) << "nothing in the chain pastes";
    closeEditMenu();
    EXPECT_TRUE(menu->performEditCommand(menu->action(QStringLiteral("menuSelectAll"))));
    EXPECT_FALSE(menu->performEditCommand(menu->action(QStringLiteral("menuCopy"))));
    commands->copyAllowed = true;
    EXPECT_TRUE(menu->performEditCommand(menu->action(QStringLiteral("menuCopy"))));
    EXPECT_EQ(commands->received, (QStringList{QStringLiteral("selectAll"), QStringLiteral("copy")}));
    delete commands;
}

TEST_F(MainMenuTest, FileItemsGoAlongTheFocusChainToTheFirstObjectThatTakesThem)
{
    EditPage *page = showEditPage();
    ASSERT_NE(page, nullptr);
    page->table->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return page->table->hasFocus(); }));
    QAction *del = menu->action(QStringLiteral("menuFileDelete"));
    QAction *newFolder = menu->action(QStringLiteral("menuNewFolder"));

    // The page base deletes what is selected; with nothing selected it refuses.
    Q_EMIT menu->fileMenu()->aboutToShow();
    EXPECT_FALSE(del->isEnabled());
    // This page makes no folders: nothing in the chain takes New Folder.
    EXPECT_FALSE(newFolder->isEnabled());
    Q_EMIT menu->fileMenu()->aboutToHide();
    press(page->table, del->shortcut());
    EXPECT_TRUE(page->received.isEmpty());
    page->selection = {ZVViewModel::create()};
    press(page->table, del->shortcut());
    EXPECT_EQ(page->received, QStringList{QStringLiteral("delete")});

    // An item a page adds without a target reaches a view in the focus chain
    // that has its member, and acts only while that view's validation allows.
    auto *commands = new CommandView(page->view());
    commands->setFocusPolicy(Qt::StrongFocus);
    auto *inner = new QLineEdit(commands);
    commands->show();
    inner->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return inner->hasFocus(); }));
    auto *finish = new QAction(QStringLiteral("Mark as Completed"), menu->fileMenu());
    finish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    TDHostServices::setMenuItemAction(finish, "menuMakeFinish");
    menu->fileMenu()->addAction(finish);
    EXPECT_EQ(menu->targetForItem(finish), commands);
    press(inner, finish->shortcut());
    EXPECT_EQ(commands->finished, 1);
    commands->allowed = false;
    press(inner, finish->shortcut());
    EXPECT_EQ(commands->finished, 1);
    Q_EMIT menu->fileMenu()->aboutToShow();
    EXPECT_FALSE(finish->isEnabled());
    Q_EMIT menu->fileMenu()->aboutToHide();
    // A text field with the focus keeps a bare Backspace even when a page has
    // made it the Delete key.
    del->setShortcut(QKeySequence(Qt::Key_Backspace));
    inner->setText(QStringLiteral("ab"));
    inner->end(false);
    press(inner, QKeySequence(Qt::Key_Backspace));
    EXPECT_EQ(inner->text(), QStringLiteral("a"));
    EXPECT_EQ(page->received, QStringList{QStringLiteral("delete")});
}

TEST_F(MainMenuTest, TheApplicationDelegateTellsPlugInsWhetherTheInternetIsReachable)
{
    QObject *delegate = TDHostServices::applicationDelegate();
    ASSERT_EQ(delegate, f.delegate.get());
    bool reachable = false;
    ASSERT_TRUE(
        QMetaObject::invokeMethod(delegate, "connectionOK", Qt::DirectConnection, Q_RETURN_ARG(bool, reachable)));
    EXPECT_EQ(reachable, f.delegate->connectionOK());
}

TEST(MainWindowSizeTest, TheWindowOpensAtTheAvailableSizeWhereTheScreenIsSmaller)
{
    struct Case
    {
        QSize available;
        QSize opening;
    };
    const QList<Case> cases{{QSize(1920, 1080), QSize(1036, 687)},
                            {QSize(1036, 687), QSize(1036, 687)},
                            // 1366 x 768 at 150 % scaling, less a panel.
                            {QSize(910, 480), QSize(910, 480)},
                            {QSize(1000, 1200), QSize(1000, 687)}};
    for (const Case &c : cases)
        EXPECT_EQ(TDMasterWindow::openingSizeForAvailableSize(c.available), c.opening) << c.available.width();

    // The offscreen screen (800 wide) is narrower than the window.
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    ASSERT_LT(available.width(), 1036);
    TDMasterWindow window;
    window.fitToScreen(screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Fully on the screen, frame and all, and as wide as the screen allows.
    EXPECT_TRUE(available.contains(window.frameGeometry())) << window.frameGeometry().x();
    EXPECT_EQ(window.frameGeometry().width(), available.width());
    EXPECT_LE(window.height(), 687);
    EXPECT_EQ(window.minimumSize(), window.size());
}

#include "MainMenuTest.moc"
