// The frame every content page shares: toolbar, path bar, status bar and
// content layout, the empty-state view, suppressible messages, and what a
// page does when its phone leaves while it asks a question.

#include "app/content/ContentTestSupport.h"
#include "app/content/PageTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Views/ZVEmptyView.h"
#include "content/ZVWindowBottomStatusView.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using pagedouble::TestPage;

namespace {

// Qt measures y from the top, while the expected frames in these tests measure it from the bottom.
// A bar 24 high at the top of a view 400 high has y = 0 in Qt and 400 - 24 = 376 here. The view
// must have a parent, since the parent's height is read.
QRectF bottomLeft(const QWidget *view)
{
    return platform::Geometry::flipped(QRectF(view->geometry()), view->parentWidget()->height());
}

// Fixture with a bare page and a scripted prompter. Messages the page shows are answered from the
// queue or by alertHandler and recorded in askedAlerts. The expected frames show a page 600 wide
// and 400 high.
class PageBase : public ::testing::Test
{
protected:
    void SetUp() override { platform::Prompter::setCurrent(&prompter); }
    // The prompter is a member and dies with the fixture, so the global pointer to it is cleared
    // first.
    void TearDown() override { platform::Prompter::setCurrent(nullptr); }

    platform::ScriptedPrompter prompter;
    TestPage page;
};

TEST_F(PageBase, TitleIsHiddenByANullStringAndShownAgainWithItsToolTip)
{
    page.toolbarTitle()->setParent(page.navbarView());
    // A null string hides the title. Setting a text afterwards must bring it back without any
    // further call.
    page.setToolbarTitleString(QString());
    EXPECT_TRUE(page.toolbarTitle()->isHidden());

    page.setToolbarTitleString(QStringLiteral("Photos"));
    EXPECT_FALSE(page.toolbarTitle()->isHidden());
    EXPECT_EQ(page.toolbarTitle()->stringValue(), QStringLiteral("Photos"));
    EXPECT_EQ(page.toolbarTitle()->toolTip(), QStringLiteral("Photos"));
}

TEST_F(PageBase, ALongTitleIsCutToTheToolbarWidthLess350)
{
    // The label is placed in the toolbar first, because bottomLeft needs its parent's height.
    page.toolbarTitle()->setParent(page.navbarView());
    page.setToolbarTitleString(QString(80, QLatin1Char('W')));
    const QRectF frame = bottomLeft(page.toolbarTitle());
    // Eighty wide letters do not fit, so the width is capped at 600 - 350 = 250. Centring that
    // leaves (600 - 250) / 2 = 175 on the left.
    EXPECT_EQ(frame.width(), 600 - 350);
    EXPECT_EQ(frame.x(), (600 - 250) / 2);
    EXPECT_EQ(frame.y(), 10);
    EXPECT_EQ(frame.height(), 25);
}

TEST_F(PageBase, AShortTitleGetsSixPointsOfSlackAndIsCentred)
{
    page.toolbarTitle()->setParent(page.navbarView());
    page.setToolbarTitleString(QStringLiteral("Music"));
    // The frame is read before sizeToFit, which changes the label's size and would take away the
    // slack being measured.
    const QRectF frame = bottomLeft(page.toolbarTitle());
    page.toolbarTitle()->sizeToFit();
    const int fitted = page.toolbarTitle()->width();
    EXPECT_EQ(frame.width(), fitted + 6);
    // Widget positions are whole numbers. A width of 47, for example, would ask for x = 276.5, so
    // a difference of up to one point is allowed.
    EXPECT_NEAR(frame.x(), (600 - frame.width()) / 2, 1.0);
}

TEST_F(PageBase, DeleteButtonSitsAtTheRightMarginOnTheButtonBaseline)
{
    EXPECT_TRUE(page.deleteButton()->isHidden());
    // The left edge is the toolbar width less the margin and the button's own width: 600 - 10 - 40
    // = 550.
    EXPECT_EQ(bottomLeft(page.deleteButton()), QRectF(600 - 10 - 40, 9, 40, 25));
    EXPECT_EQ(page.toolbarView(), page.navbarView());
    EXPECT_EQ(page.navbarView()->height(), 47);
}

TEST_F(PageBase, DeleteButtonAndDeleteCommandDeleteTheSelection)
{
    // The button starts hidden, and Qt does not deliver clicks to a disabled widget, so it is
    // shown and enabled before the click.
    page.navbarView()->show();
    page.deleteButton()->setHidden(false);
    page.deleteButton()->setEnabled(true);
    QTest::mouseClick(page.deleteButton(), Qt::LeftButton);
    page.deleteCommand(nullptr);
    // The click and the menu command must end in the same deletion, one entry for each.
    EXPECT_EQ(page.received, (QStringList{QStringLiteral("delete"), QStringLiteral("delete")}));
}

TEST_F(PageBase, BackButtonStartsDisabledAndHiddenWithItsTag)
{
    // The button is created without a parent here, so the test owns it and deletes it.
    std::unique_ptr<ZVButton> back(
        ZVRightViewController::createBackButtonWithTargetAndAction(&page, "backButtonAction"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(back->isHidden());
    EXPECT_EQ(back->property("tag").toInt(), 188);
    EXPECT_EQ(back->target(), &page);
    EXPECT_EQ(back->action(), QByteArray("backButtonAction"));
}

TEST_F(PageBase, ContentWithThePathBarLiesBetweenPathBarAndStatusBar)
{
    QWidget content;
    page.addContentViewShowPathView(&content, true);

    ASSERT_EQ(page.mainContentView(), &content);
    EXPECT_EQ(page.pathView()->parentWidget(), page.view());
    EXPECT_EQ(page.bottomStatusView()->parentWidget(), page.view());
    // Before a layout pass the path bar is 24 high. The 400 points are split into 24 for the path
    // bar, 23 for the status bar and 353 for the content.
    EXPECT_EQ(bottomLeft(page.pathView()), QRectF(0, 400 - 24, 600, 24));
    EXPECT_EQ(bottomLeft(page.bottomStatusView()), QRectF(0, 0, 600, 23));
    EXPECT_EQ(bottomLeft(&content), QRectF(0, 23, 600, 400 - 24 - 23));

    // A layout pass gives the path bar its full 27 points.
    page.layoutSubView();
    // With the path bar at 27, it starts at 400 - 27 = 373 and the content keeps 400 - 27 - 23 =
    // 350.
    EXPECT_EQ(bottomLeft(page.pathView()), QRectF(0, 373, 600, 27));
    EXPECT_EQ(bottomLeft(&content), QRectF(0, 23, 600, 350));

    // And follows the size of the root view on screen by itself.
    page.view()->show();
    page.view()->resize(800, 500);
    // The bars keep their heights and the content takes the rest: 500 - 27 - 23 = 450.
    EXPECT_EQ(bottomLeft(&content), QRectF(0, 23, 800, 450));
    EXPECT_EQ(bottomLeft(page.bottomStatusView()), QRectF(0, 0, 800, 23));
    // The content lives on the stack, so it is taken out of the page before it is destroyed.
    content.setParent(nullptr);
}

TEST_F(PageBase, ContentWithoutThePathBarTakesThePathBarsPointsBack)
{
    QWidget first;
    QWidget second;
    page.addContentViewShowPathView(&first, true);
    // Brings the path bar to its full 27 points, so that the next call has exactly that much to
    // give back.
    page.layoutSubView();
    page.addContentViewShowPathView(&second, false);

    EXPECT_EQ(page.pathView()->parentWidget(), nullptr);
    EXPECT_EQ(first.parentWidget(), nullptr);
    // 377 is the former 350 plus the 27 points of the path bar, in other words 400 - 23.
    EXPECT_EQ(bottomLeft(&second), QRectF(0, 23, 600, 377));
    second.setParent(nullptr);
}

TEST_F(PageBase, ShowingTheSameContentAgainChangesNothing)
{
    QWidget content;
    page.addContentViewShowPathView(&content, false);
    // The page compares the content first. As it is the same widget, the request for the path bar
    // is ignored too.
    page.addContentViewShowPathView(&content, true);
    EXPECT_EQ(page.pathView()->parentWidget(), nullptr);
    EXPECT_EQ(bottomLeft(&content), QRectF(0, 23, 600, 377));
    content.setParent(nullptr);
}

TEST_F(PageBase, NullContentEmptiesTheArea)
{
    QWidget content;
    page.addContentViewShowPathView(&content, true);
    page.addContentViewShowPathView(nullptr, true);
    EXPECT_EQ(page.mainContentView(), nullptr);
    // The old content is detached but not deleted. It belongs to the caller, here the stack.
    EXPECT_EQ(content.parentWidget(), nullptr);
}

TEST_F(PageBase, EmptyViewTakesDropsAndIsMadeAfreshAfterHiding)
{
    page.showEmptyDataViewShowPathView(false);
    // A QPointer turns null when its object is deleted, which lets the test see the moment the
    // view really goes.
    QPointer<ZVEmptyView> empty = page.emptyDataView();
    ASSERT_TRUE(empty);
    EXPECT_EQ(page.mainContentView(), empty.data());
    EXPECT_EQ(empty->parentWidget(), page.view());
    EXPECT_TRUE(empty->acceptDrops());
    EXPECT_EQ(empty->delegate(), &page);

    page.hideEmptyDataView();
    EXPECT_EQ(page.emptyDataView(), nullptr);
    EXPECT_EQ(page.mainContentView(), nullptr);
    // Deleted later, as a drop handler of the view itself may hide it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pending deletion was delivered by hand above, because no event loop is running here to
    // do it.
    EXPECT_TRUE(empty.isNull());

    page.showEmptyDataViewShowPathView(true);
    EXPECT_NE(page.emptyDataView(), nullptr);
    EXPECT_EQ(page.pathView()->parentWidget(), page.view());
}

TEST_F(PageBase, UpdateStatusLabelEmptiesTheStatusBarOnlyInAWindow)
{
    page.setBottomStatusText(QStringLiteral("3 items"));
    // The page's view has no parent yet, so the text must stay.
    page.updateStatusLabel();
    EXPECT_EQ(page.bottomStatusText(), QStringLiteral("3 items"));

    QWidget window;
    page.view()->setParent(&window);
    page.updateStatusLabel();
    EXPECT_EQ(page.bottomStatusText(), QString());
    // A QWidget deletes its children, so the page's view has to leave the local window before that
    // is destroyed.
    page.view()->setParent(nullptr);
}

TEST_F(PageBase, ATickedSuppressionBoxSilencesTheMessageForGood)
{
    prompter.queueAlertAnswer(0, true);
    page.showMessageWithTitleWithSuppressKey(QStringLiteral("Copied 3 files"), QStringLiteral("Done"),
                                             QStringLiteral("ImportDone"));
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_EQ(asked.title, QStringLiteral("Done"));
    EXPECT_EQ(asked.informative, QStringLiteral("Copied 3 files"));
    EXPECT_FALSE(asked.checkboxTitle.isEmpty());
    // The default's name is "SuppressAlert_" followed by the key given to the message.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("SuppressAlert_ImportDone")));

    page.showMessageWithTitleWithSuppressKey(QStringLiteral("Copied 4 files"), QStringLiteral("Done"),
                                             QStringLiteral("ImportDone"));
    // The count stays at 1: the stored default keeps the second message from being asked, even
    // though its text is different.
    EXPECT_EQ(prompter.askedAlerts().size(), 1);
}

TEST_F(PageBase, AnUntickedBoxKeepsTheMessageComing)
{
    prompter.queueAlertAnswer(0, false);
    page.showMessageWithTitleWithSuppressKey(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("Other"));
    page.showMessageWithTitleWithSuppressKey(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("Other"));
    EXPECT_EQ(prompter.askedAlerts().size(), 2);
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(QStringLiteral("SuppressAlert_Other")));
}

TEST_F(PageBase, AMessageWithoutAKeyIsAlwaysShownWithoutABox)
{
    // This is the name an empty key would produce. It is switched on to show that a message
    // without a key does not look up a default at all.
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("SuppressAlert_"));
    page.showMessageWithTitle(QStringLiteral("m"), QStringLiteral("t"));
    page.showMessageWithTitle(QStringLiteral("m"), QStringLiteral("t"));
    ASSERT_EQ(prompter.askedAlerts().size(), 2);
    EXPECT_TRUE(prompter.askedAlerts().first().checkboxTitle.isEmpty());
}

// Adds a phone and a question panel with three buttons. While the panel runs, alertHandler plays
// the part of the outside world: it posts a notification and then waits to see whether the page
// ends the panel.
class PageDeparture : public PageBase
{
protected:
    void SetUp() override
    {
        PageBase::SetUp();
        // The page needs its client to tell its own phone's departure from that of another.
        page.setClient(phone.client());
        panel.addButtonWithTitle(QStringLiteral("Replace"));
        panel.addButtonWithTitle(QStringLiteral("Keep Both"));
        panel.addButtonWithTitle(QStringLiteral("Stop"));
        page.panel = &panel;
    }

    contenttest::Phone phone;
    ZVActionPanel panel;
};

TEST_F(PageDeparture, ItsOwnPhoneLeavingAnswersTheQuestionWithTheLastButton)
{
    ZVUSBDevicePtr other = ZVUSBDevicePtr::create(7);
    other->setSerialNumber(QStringLiteral("OTHER"));
    bool leftAloneForOtherPhone = false;
    prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
        center.post(ZVDeviceWillLeftNotification, other.data());
        // The wait is expected to run out. A panel still running after 300 ms means that the other
        // phone's departure was ignored.
        leftAloneForOtherPhone = !testsupport::waitFor([&] { return !panel.isRunning(); }, 300);
        center.post(ZVDeviceWillLeftNotification, phone.client()->device().data());
        testsupport::waitFor([&] { return !panel.isRunning(); });
        // The handler answers with the first button, yet runModal must return the third. The
        // answer given by the departure wins over the prompter's.
        return platform::AlertAnswer{0, false};
    };
    EXPECT_EQ(panel.runModal(), ZVActionPanel::NSAlertThirdButtonReturn);
    EXPECT_TRUE(leftAloneForOtherPhone);
}

TEST_F(PageDeparture, TheForcedCloseNoticeAnswersTheQuestionWhateverThePhone)
{
    prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        // Posted without a device, so the page cannot compare it with its own phone and has to end
        // the panel.
        platform::NotificationCenter::defaultCenter().post(ZVCloseAlertPanelProgressPanelNotification);
        testsupport::waitFor([&] { return !panel.isRunning(); });
        return platform::AlertAnswer{0, false};
    };
    EXPECT_EQ(panel.runModal(), ZVActionPanel::NSAlertThirdButtonReturn);
}

TEST_F(PageDeparture, CleanUpLetsGoOfThePhoneDeletesTheTemporaryFolderAndStopsListening)
{
    const QString temp = NSApplicationZorvia::applicationTemporaryFolder();
    // A folder inside the temporary folder shows that the deletion covers its contents as well.
    QDir().mkpath(temp + QStringLiteral("/preview-x"));
    page.cleanUp();
    // Cleaning up a second time must do no harm, although the client and the folder are already
    // gone.
    page.cleanUp();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(page.client(), nullptr);
    EXPECT_EQ(page.mainWindowController(), nullptr);
    EXPECT_EQ(page.zvUIStatusObj(), nullptr);

    prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        platform::NotificationCenter::defaultCenter().post(ZVCloseAlertPanelProgressPanelNotification);
        // Nobody should react to the notice any more, so this wait normally runs its full 300 ms
        // and its result is not needed.
        testsupport::waitFor([&] { return !panel.isRunning(); }, 300);
        return platform::AlertAnswer{0, false};
    };
    // With the page no longer listening, the handler's own answer 0 comes through as the first
    // button. In the tests above the same answer was overruled.
    EXPECT_EQ(panel.runModal(), ZVActionPanel::NSAlertFirstButtonReturn);
}

} // namespace
