/*
 * Drives a master window through sidebar selections and checks which page ends up in the right
 * pane, which toolbar in the title bar, and what stays cached. Most tests select a row, look the
 * page up again by the row's URL, and read the parents and geometry of its widgets. The URL is the
 * cache key, so selecting it again must bring back the same page object rather than a new one.
 * Around this core come tests of the audio bar, plugin pages, the note sync login check, painting,
 * and the shared search field editor.
 */
#include "app/window/WindowTestSupport.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"
#include "Views/ZVTextField.h"
#include "cloud/ZVInvalidTokenWindow.h"
#include "connect/ZVIntroViewController.h"
#include "content/ZVWindowBottomStatusView.h"
#include "media/ZVAudioPlayerViewController.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "window/TDMasterSplitView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// GoogleTest builds a new fixture object for each test, so every test here starts with its own
// window controller and an empty page cache.
class ContentSwitchingTest : public ::testing::Test
{
protected:
    // Looks the page up in the window's cache without creating it. The result is null both when
    // nothing is cached under the URL and when the cached page is of another class.
    RecordingPage *page(const QString &url) const
    {
        return qobject_cast<RecordingPage *>(f.window->managedViewControllerWithURL(url));
    }
    QWidget *rightPane() const { return f.window->rightBaseView(); }
    QWidget *titleBar() const { return f.window->window()->titleBarView(); }

    WindowFixture f;
};

} // namespace

// The sidebar takes 207 points and the divider 1, so the right pane starts at 208. At the minimum
// size that leaves it 1036 - 208 = 828 wide and 687 - 44 = 643 high, the 44 being the title bar.
TEST_F(ContentSwitchingTest, TheWindowOpensAtItsMinimumSizeWithTheSidebarFixedAt207)
{
    TDMasterWindow *window = f.window->window();
    f.window->makeKeyAndOrderFront();
    EXPECT_EQ(window->size(), QSize(1036, 687));
    EXPECT_EQ(window->minimumSize(), QSize(1036, 687));
    EXPECT_EQ(titleBar()->height(), 44);
    EXPECT_EQ(f.window->sidebarController()->view()->geometry(), QRect(0, 0, 207, 687 - 44));
    EXPECT_EQ(rightPane()->geometry(), QRect(208, 0, 1036 - 208, 687 - 44));

    // Widening the window widens only the right pane.
    window->resize(1300, 800);
    // Lets layout work that the resize may have queued finish before the geometry is read.
    QCoreApplication::processEvents();
    // The extra 264 points of width must all go to the right pane, which grows from 828 to 1092.
    EXPECT_EQ(f.window->sidebarController()->view()->width(), 207);
    EXPECT_EQ(rightPane()->geometry(), QRect(208, 0, 1300 - 208, 800 - 44));

    // The divider offers nothing to drag and stays at 207.
    EXPECT_EQ(f.window->splitViewConstrainSplitPositionOfSubviewAt(350, 0), 207);
    // The drawn divider is one point wide. An empty effective rectangle means there is no spot
    // where the mouse could grab it.
    EXPECT_TRUE(f.window->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(QRectF(207, 0, 1, 600), 0).isEmpty());
    // The split view asks this for each side when it is resized. Refusing for the sidebar and
    // agreeing for the right pane is what keeps 207 fixed.
    EXPECT_FALSE(f.window->splitViewShouldAdjustSizeOfSubview(f.window->sidebarController()->view()));
    EXPECT_TRUE(f.window->splitViewShouldAdjustSizeOfSubview(rightPane()));
    EXPECT_FALSE(f.window->splitViewShouldHideDividerAtIndex(0));
    EXPECT_EQ(f.window->mainSplitView()->dividerThickness(), 1);

    // A zoom request nobody sent changes nothing.
    window->resize(1036, 687);
    window->performZoom(nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
}

// The window object has to survive a close, because the same controller shows it again afterwards
// with its pages intact.
TEST_F(ContentSwitchingTest, ClosingTheWindowOnlyHidesIt)
{
    f.window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window->window()));
    // QWidget::close() returns false when the close event is not accepted. The hiding checked next
    // is therefore the window's own doing, not Qt's normal close.
    EXPECT_FALSE(f.window->window()->close());
    EXPECT_FALSE(f.window->window()->isVisible());
    f.window->makeKeyAndOrderFront();
    EXPECT_TRUE(f.window->window()->isVisible());
}

// Follows two pages of the same class through three selections: the first makes a page, the second
// replaces it in the pane, and the third must bring the first one back from the cache.
TEST_F(ContentSwitchingTest, ARowsPageIsMadeOnceSetUpOnceAndShownInTheRightPane)
{
    // The row supplies both parts that the window needs: the URL to cache the page under and the
    // name of the class to make.
    select(row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage")));
    RecordingPage *video = page(QStringLiteral("SidebarVideo"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->sidebarUrl(), QStringLiteral("SidebarVideo"));
    EXPECT_EQ(video->mainWindowController(), f.window);
    EXPECT_EQ(video->zvUIStatusObj(), f.window);
    EXPECT_EQ(video->setDeviceDoneCount, 1);
    EXPECT_EQ(video->view()->parentWidget(), rightPane());
    EXPECT_EQ(video->view()->geometry(), rightPane()->rect());
    EXPECT_EQ(f.window->currentViewController(), video);

    // Same class but another URL. Getting a second object shows that pages are told apart by URL
    // and not by class.
    select(row(QStringLiteral("SidebarAudio"), QStringLiteral("RecordingPage")));
    RecordingPage *audio = page(QStringLiteral("SidebarAudio"));
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(audio, video);
    // The leaving page stays cached; only its views leave the window.
    EXPECT_EQ(page(QStringLiteral("SidebarVideo")), video);
    EXPECT_EQ(video->view()->parentWidget(), nullptr);
    EXPECT_EQ(video->toolbarView()->parentWidget(), nullptr);

    // This is a new row object with the old URL, so finding the same page again cannot depend on
    // the row's identity. The setup count staying at 1 shows that a cached page is not set up
    // again.
    select(row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage")));
    EXPECT_EQ(page(QStringLiteral("SidebarVideo")), video);
    EXPECT_EQ(video->setDeviceDoneCount, 1);
    EXPECT_EQ(video->view()->parentWidget(), rightPane());
    // A view left behind by the audio page would make this 2.
    EXPECT_EQ(rightPane()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
}

// Selecting the row already shown is not skipped: the page is told to disappear, taken out and put
// back. Someone adding a shortcut for an unchanged selection would break this order of calls.
TEST_F(ContentSwitchingTest, ReselectingTheShownRowRunsTheWholeSwitch)
{
    const auto entity = row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage"));
    select(entity);
    RecordingPage *video = page(QStringLiteral("SidebarVideo"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->calls, QStringList{QStringLiteral("didAppear")});
    select(entity);
    EXPECT_EQ(video->calls,
              (QStringList{QStringLiteral("didAppear"), QStringLiteral("willDisappear"), QStringLiteral("didAppear")}));
    // The switch detaches the views first, so both must have been attached again by the end of it.
    EXPECT_EQ(video->view()->parentWidget(), rightPane());
    EXPECT_EQ(video->toolbarView()->parentWidget(), titleBar());
}

// The page is cached by URL, but the row object behind that URL can be replaced. The page must
// receive the new row each time, or it would go on showing the old one.
TEST_F(ContentSwitchingTest, OverviewPagesGetTheRowModelOnEverySelection)
{
    const auto first = row(QStringLiteral("SidebarDevice"), QStringLiteral("ModelPage"));
    select(first);
    auto *overview = qobject_cast<ModelPage *>(f.window->managedViewControllerWithURL(QStringLiteral("SidebarDevice")));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->model(), first);
    // Equal in URL and class to the first row but a separate object, so the comparison below can
    // tell which of the two the page holds.
    const auto second = row(QStringLiteral("SidebarDevice"), QStringLiteral("ModelPage"));
    select(second);
    EXPECT_EQ(overview->model(), second);
    // The model is set once per selection, two in all, while the one-time setup still counts 1.
    EXPECT_EQ(overview->modelSetCount, 2);
    EXPECT_EQ(overview->setDeviceDoneCount, 1);
}

// The toolbar begins where the right pane does and is 1200 - 208 = 992 wide. Its height is 43 in a
// 44 point title bar, which leaves the lowest row free for the hairline that drawTitleBar paints
// there.
TEST_F(ContentSwitchingTest, TheToolbarSitsInTheTitleBarAt208WithItsLabelsInTheTitleStyle)
{
    // Resized before the selection, so the toolbar's first width has to come from the current
    // window and not from the minimum size.
    f.window->window()->resize(1200, 700);
    QCoreApplication::processEvents();
    select(row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage")));
    RecordingPage *video = page(QStringLiteral("SidebarVideo"));
    ASSERT_NE(video, nullptr);
    QWidget *toolbar = video->toolbarView();
    EXPECT_EQ(toolbar->parentWidget(), titleBar());
    EXPECT_EQ(toolbar->geometry(), QRect(208, 0, 1200 - 208, 43));
    auto *title = toolbar->findChild<ZVTextField *>(QStringLiteral("toolbarTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->backgroundStyle(), 2);
    EXPECT_EQ(title->textColor(), NSColorTandemoTheme::TDMasterWindowTitleTextColor());
    // The plain label is read through Qt's property system. If the style had not been applied, a
    // missing property would convert to 0 here.
    EXPECT_EQ(video->plainLabel->property("backgroundStyle").toInt(), 2);

    f.window->window()->resize(1400, 700);
    QCoreApplication::processEvents();
    // The toolbar follows the window without a new selection: 1400 - 208 = 1192.
    EXPECT_EQ(toolbar->width(), 1400 - 208);
}

// An unusable class name must not leave the previous page on screen under a newly selected row.
// Both the pane and the title bar are emptied, and nothing is cached for the URL.
TEST_F(ContentSwitchingTest, ARowWithoutAKnownPageLeavesThePaneEmpty)
{
    // Shows a real page first, so the first pass of the loop has something to remove.
    select(row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage")));
    RecordingPage *video = page(QStringLiteral("SidebarVideo"));
    ASSERT_NE(video, nullptr);
    for (const QString &vcClass : {QString(), QStringLiteral("X"), QStringLiteral("NoSuchPage")}) {
        select(row(QStringLiteral("SidebarNowhere"), vcClass));
        EXPECT_EQ(f.window->currentViewController(), nullptr) << vcClass.toStdString();
        EXPECT_TRUE(rightPane()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
        EXPECT_TRUE(titleBar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
        EXPECT_EQ(f.window->managedViewControllerWithURL(QStringLiteral("SidebarNowhere")), nullptr);
    }
    // The first pass takes the video page away. The next two start with no current page, so the
    // count must not rise beyond 1.
    EXPECT_EQ(video->calls.count(QStringLiteral("willDisappear")), 1);
}

namespace {

// A small plugin page that is not a QObject. It records the delegate it was made with and counts
// how often it is told that it appeared.
class PluginPage : public TDMasterAppSidebarProtocol, public TDMasterWindowControllerDelegate
{
public:
    explicit PluginPage(QObject *delegate) : delegate(delegate) {}
    // While shown, the widgets are children of the window and may be destroyed with it. The
    // QPointers then turn null, which makes these deletes harmless; otherwise the page frees the
    // widgets itself.
    ~PluginPage() override
    {
        delete m_view;
        delete m_toolbar;
    }
    QWidget *view() override { return m_view; }
    QWidget *toolbarView() override { return m_toolbar; }
    void masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *) override { ++appeared; }

    QObject *delegate;
    int appeared = 0;
    QPointer<QWidget> m_view = new QWidget();
    QPointer<QWidget> m_toolbar = new QWidget();
};

// Describes a plugin class through callbacks, without a real plugin. The counter is captured as a
// pointer, so the caller's int must still exist whenever a page is made.
TDPluginClass pluginClass(const QString &name, const QString &url, bool withIcon, int *made)
{
    TDPluginClass cls;
    cls.name = name;
    cls.superclassName = QStringLiteral("NSViewController");
    cls.adoptsSidebarProtocol = true;
    cls.sidebarTitle = [] { return QStringLiteral("Notes"); };
    cls.sidebarURL = [url] { return url; };
    cls.sidebarIcon = [withIcon] {
        // A pixmap of 0 by 0 is a null pixmap, which is how the class without an icon is
        // expressed.
        QPixmap icon(withIcon ? 16 : 0, withIcon ? 16 : 0);
        return icon;
    };
    // Counting here, at the point of creation, lets the test see both which class was chosen and
    // how many pages were made of it.
    cls.initWithDelegate = [made](QObject *delegate) -> TDMasterAppSidebarProtocol * {
        ++*made;
        return new PluginPage(delegate);
    };
    return cls;
}

} // namespace

// Two classes claim the same URL and the one without an icon is registered first. A search that
// took the first URL match would pick the wrong class, which the two counters would show.
TEST_F(ContentSwitchingTest, PluginPagesAreFoundByTheirURLAndKeptAcrossEject)
{
    int made = 0, iconless = 0;
    const QList<TDPluginClass> classes{
        pluginClass(QStringLiteral("WTNoIconPage"), QStringLiteral("SidebarWTNotes"), false, &iconless),
        pluginClass(QStringLiteral("WTNotesPage"), QStringLiteral("SidebarWTNotes"), true, &made)};
    TDClassRegistry::registerClasses(classes);
    for (const TDPluginClass &cls : classes)
        TDMasterPluginController::sharedInstance()->loadPluginByClass(&cls);

    // The row names no page class, so the plugin can be found by its URL alone.
    select(row(QStringLiteral("SidebarWTNotes"), QString()));
    TDMasterAppSidebarProtocol *notes = f.window->managedPluginPageWithURL(QStringLiteral("SidebarWTNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(iconless, 0);
    // PluginPage has no Qt meta-object, so the cast has to be dynamic_cast rather than
    // qobject_cast.
    auto *plugin = dynamic_cast<PluginPage *>(notes);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->delegate, f.window);
    EXPECT_EQ(plugin->appeared, 1);
    EXPECT_EQ(notes->view()->parentWidget(), rightPane());
    EXPECT_EQ(f.window->currentPluginPage(), notes);

    // Reselecting reuses the page, so made stays at 1, but the page is told again that it
    // appeared.
    select(row(QStringLiteral("SidebarWTNotes"), QString()));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(plugin->appeared, 2);

    const testsupport::ClockShift pastTheGuard(600); // past the guard that protects the start page
    // Without the clock shift above, the eject would be ignored and the check below would pass
    // without proving anything.
    f.window->ejectAction(nullptr);
    EXPECT_EQ(f.window->managedPluginPageWithURL(QStringLiteral("SidebarWTNotes")), notes);
}

// Selecting the connect page hides the audio bar and gives its height back to the right pane. The
// bar's controller lives on and keeps taking updates.
TEST_F(ContentSwitchingTest, TheConnectPageTakesTheAudioBarOutOfTheWindow)
{
    // The first update is what brings the bar up. No page has to be selected for it.
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Song")}});
    ASSERT_TRUE(f.window->hasAudioUI());
    const int contentHeight = f.window->window()->contentView()->height();
    const int bar = ZVAudioPlayerViewController::BarHeight;
    // The bar lies under the pages; the sidebar keeps the window's height.
    EXPECT_EQ(f.window->mainSplitView()->geometry(), QRect(0, 0, 1036, contentHeight));
    EXPECT_EQ(f.window->sidebarController()->view()->geometry(), QRect(0, 0, 207, contentHeight));
    EXPECT_EQ(rightPane()->geometry(), QRect(208, 0, 1036 - 208, contentHeight - bar));
    // The bar starts exactly where the shortened pane ends, so the two together fill the content
    // height to the right of the divider.
    EXPECT_EQ(f.window->audioPlayerViewController()->view()->geometry(),
              QRect(208, contentHeight - bar, 1036 - 208, bar));

    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    ASSERT_NE(qobject_cast<ZVIntroViewController *>(f.window->currentViewController()), nullptr);
    EXPECT_FALSE(f.window->hasAudioUI());
    // The controller still exists although its bar is gone, which is why hasAudioUI() and this
    // pointer must not be used for each other.
    EXPECT_NE(f.window->audioPlayerViewController(), nullptr);
    EXPECT_EQ(f.window->mainSplitView()->geometry(), QRect(0, 0, 1036, contentHeight));
    EXPECT_EQ(rightPane()->geometry(), QRect(208, 0, 1036 - 208, contentHeight));
    // Later updates reach the bar without showing it.
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Next")}});
    EXPECT_FALSE(f.window->hasAudioUI());
    EXPECT_EQ(f.window->audioPlayerViewController()->state().value(QStringLiteral("title")).toString(),
              QStringLiteral("Next"));
}

// The video page is cached but no longer shown when the changes arrive, so the notice has to go
// through the cache and not just to the current page. The page receives false as 0 and true as 2.
TEST_F(ContentSwitchingTest, ReachabilityReachesOnlyCachedPagesThatAnswerIt)
{
    select(row(QStringLiteral("SidebarVideo"), QStringLiteral("RecordingPage")));
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    f.window->reachabilityChanged(false);
    f.window->reachabilityChanged(true);
    EXPECT_EQ(page(QStringLiteral("SidebarVideo"))->reachability, (QList<int>{0, 2}));
}

namespace {

// One combination of stored error code and login state, with the outcome expected from it.
struct LoginCase
{
    // GoogleTest finds this function through the argument's type and uses it to print the
    // parameter, for example as "code 4, logged in", instead of as raw bytes.
    friend void PrintTo(const LoginCase &c, std::ostream *os)
    {
        *os << "code " << c.errCode << (c.loggedIn ? ", logged in" : ", logged out");
    }
    qint64 errCode;
    bool loggedIn;
    bool logsOut;
};

class LoginCheckTest : public ::testing::TestWithParam<LoginCase>
{
};

} // namespace

// Showing the window runs the login check. The logout goes out during that call, while the window
// that tells the user follows after a delay, so the two are checked at different moments.
TEST_P(LoginCheckTest, AnExpiredNoteSyncLoginLogsOutAndShowsTheExpiredWindowLater)
{
    WindowFixture f;
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    group.setObjectForKey(GetParam().errCode, QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
    group.setObjectForKey(GetParam().loggedIn ? QStringLiteral("user-1") : QString(), QStringLiteral("ZVCloudUserID"));
    // Forgets what was posted while the fixture was built, so the count covers just the showing of
    // the window.
    f.posted.clear();
    f.window->makeKeyAndOrderFront();
    EXPECT_EQ(f.posted.count(ZVCloudLogout), GetParam().logsOut ? 1 : 0);
    // Holds for the logout cases too, because the expired window must not appear within the same
    // call.
    EXPECT_EQ(f.window->invalidTokenWindow(), nullptr);
    if (GetParam().logsOut) {
        ASSERT_TRUE(testsupport::waitFor([&] { return f.window->invalidTokenWindow() != nullptr; }, 3000));
        EXPECT_TRUE(f.window->invalidTokenWindow()->isVisible());
    } else {
        // The delay has to run out first. Checking earlier would find no window even if one were
        // on its way.
        ASSERT_TRUE(testsupport::waitBehindTimers(TDMasterWindowController::InvalidTokenWindowDelayMs));
        EXPECT_EQ(f.window->invalidTokenWindow(), nullptr);
    }
}

// Codes 4, 24 and 44 log out, while 0 and 5 do not. The last case repeats code 4 without a login
// and shows that the code alone is not enough.
INSTANTIATE_TEST_SUITE_P(ErrCodes, LoginCheckTest,
                         ::testing::Values(LoginCase{4, true, true}, LoginCase{24, true, true},
                                           LoginCase{44, true, true}, LoginCase{0, true, false},
                                           LoginCase{5, true, false}, LoginCase{4, false, false}),
                         testsupport::CaseName());

// The label is as wide as the bar less 200 points: 800 gives 600 and 1000 gives 800. Its height
// follows the bar.
TEST(WindowBottomStatusViewTest, TheLabelFillsTheBarLeaving100PointsOnEachSide)
{
    ZVWindowBottomStatusView bar;
    bar.resize(800, 30);
    bar.show();
    ASSERT_NE(bar.statusLabel(), nullptr);
    EXPECT_EQ(bar.statusLabel()->geometry(), QRect(100, 0, 600, 30));
    EXPECT_EQ(bar.statusLabel()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(bar.statusLabel()->editable());
    bar.resize(1000, 24);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.statusLabel()->geometry(), QRect(100, 0, 800, 24));

    // The top row is the line colour, the rest the sidebar's background.
    const QImage image = bar.grab().toImage();
    // Column 400 lies inside the label, which now spans 100 to 899, so the label must not paint
    // over the line.
    EXPECT_EQ(QColor(image.pixel(400, 0)).rgb(), NSColorTandemoTheme::TDMasterBottombarLineColor().rgb());
    // Column 10 is left of the label and row 12 is below the line, so this pixel shows the bar's
    // own background.
    EXPECT_EQ(QColor(image.pixel(10, 12)).rgb(), NSColorTandemoTheme::TDMasterSidebarBgColor().rgb());
}

// Paints into plain images, so neither a real window nor its activation is needed to compare the
// two states.
TEST(TitleBarDrawingTest, TheTitleBarIsLighterWhenTheWindowIsNotTheActiveOne)
{
    // QImage leaves the pixels of a new image undefined, so drawTitleBar has to fill every point
    // sampled below by itself.
    QImage active(300, 44, QImage::Format_RGB32), inactive(300, 44, QImage::Format_RGB32);
    for (auto [image, isMain] : {std::pair{&active, true}, std::pair{&inactive, false}}) {
        QPainter painter(image);
        TDMasterWindow::drawTitleBar(painter, QRectF(0, 0, 300, 44), isMain);
    }
    const QColor line(0xc7, 0xc7, 0xc7);
    EXPECT_EQ(QColor(active.pixel(100, 43)), line); // bottom hairline
    // Column 207 is where the divider stands in the content below, so the line runs on through the
    // title bar.
    EXPECT_EQ(QColor(active.pixel(207, 10)), line); // the sidebar's edge
    // Compares lightness and not exact colours, so the shades may change as long as their relation
    // holds.
    EXPECT_GT(QColor(inactive.pixel(100, 20)).lightness(), QColor(active.pixel(100, 20)).lightness());
    // Lighter at the top than at the bottom.
    EXPECT_GT(QColor(active.pixel(100, 1)).lightness(), QColor(active.pixel(100, 41)).lightness());
}

// Both search fields must be given the same editor object, whereas an ordinary line edit gets
// null, meaning that the window has no special editor for it.
TEST_F(ContentSwitchingTest, AllSearchFieldsShareOneFieldEditor)
{
    ZVSearchField first, second;
    QObject *editor = f.window->windowWillReturnFieldEditorToObject(&first);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.window->windowWillReturnFieldEditorToObject(&second), editor);
    EXPECT_TRUE(qobject_cast<ZVSearchFieldEditor *>(editor)->isFieldEditor());
    QLineEdit plain;
    EXPECT_EQ(f.window->windowWillReturnFieldEditorToObject(&plain), nullptr);
}

// The window is never shown here, so the login check can come from nothing but the state notice.
// The stored code and user ID would lead to a logout as soon as the check ran.
TEST(NoteSyncStateTest, AnErrorStateOfTheNoteSyncRunsTheLoginCheck)
{
    WindowFixture f;
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    group.setObjectForKey(44, QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
    group.setObjectForKey(QStringLiteral("user-1"), QStringLiteral("ZVCloudUserID"));
    f.posted.clear();
    platform::NotificationCenter::defaultCenter().post(ZVCloudSyncQuipnotesStateChanged, nullptr,
                                                       {{QStringLiteral("state"), 1}});
    // State 1 must not run the check. Counting here as well ties the logout below to state 2
    // alone.
    EXPECT_EQ(f.posted.count(ZVCloudLogout), 0);
    platform::NotificationCenter::defaultCenter().post(ZVCloudSyncQuipnotesStateChanged, nullptr,
                                                       {{QStringLiteral("state"), 2}});
    EXPECT_EQ(f.posted.count(ZVCloudLogout), 1);
}
