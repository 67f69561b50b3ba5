// The panel the note pane shows for an empty list or search: its texts and
// login button for each list and account state, and where it draws them.
#include "Categories/NSFont+Typography.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "PageTestSupport.h"
#include "Views/Buttons/ZVButton.h"
#include "support/CaseName.h"
#include "views/QNRightNoneQuipsView.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

namespace {

// One row of the table of states: the list and account going in, and the text keys expected back.
// Empty strings stand for parts that must be absent.
struct EmptyListCase
{
    const char *name;
    qint64 list;
    bool loggedIn;
    bool syncOn;
    const char *title;
    const char *subtitle; // "" for none
    const char *button;   // "" for no button
};

// Writes to the shared defaults, which outlast a single test, so both values are set on each call
// and a test does not depend on what ran before it.
void setAccount(bool loggedIn, bool syncOn)
{
    platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    if (loggedIn)
        shared.setObjectForKey(QStringLiteral("user-1"), QStringLiteral("ZVCloudUserID"));
    else
        shared.removeObjectForKey(QStringLiteral("ZVCloudUserID"));
    // The sync state is stored as an integer, 1 for on and 0 for off, and is written even when
    // nobody is logged in.
    shared.setIntegerForKey(syncOn ? 1 : 0, QStringLiteral("ZVCloudSyncQuipnotesState"));
}

// Runs once for each case below with a new panel. The texts are declared first, so they are there
// while the panel is built and when it is destroyed.
class EmptyListTest : public ::testing::TestWithParam<EmptyListCase>
{
protected:
    pagetest::BundleTexts texts;
    QNRightNoneQuipsView panel;
};

} // namespace

TEST_P(EmptyListTest, TheEmptyListShowsTheTextsAndButtonOfItsListAndAccountState)
{
    const EmptyListCase &c = GetParam();
    // The fixture has already built the panel by now, so the account state has to be picked up
    // after construction for the checks below to hold.
    setAccount(c.loggedIn, c.syncOn);
    panel.updateForList(c.list, true);
    EXPECT_TRUE(panel.isVisibleTo(panel.parentWidget()) || !panel.isHidden());
    EXPECT_FALSE(panel.noResultHidden());
    EXPECT_TRUE(panel.noSearchResultHidden());
    EXPECT_EQ(panel.title(), QNLocalized(QString::fromUtf8(c.title)));
    // The first character tells whether a subtitle is expected; for an empty key the panel must
    // give an empty string and not a looked-up text.
    EXPECT_EQ(panel.subtitle(), *c.subtitle ? QNLocalized(QString::fromUtf8(c.subtitle)) : QString());
    // Compares the first character with the terminating zero, so the empty string means no button.
    const bool hasButton = *c.button != 0;
    EXPECT_EQ(!panel.loginButton()->isHidden(), hasButton);
    if (hasButton) {
        EXPECT_EQ(panel.loginButton()->title(), QNLocalized(QString::fromUtf8(c.button)));
        // Centred on the 556-point line, 4 points wider than its title needs.
        const QRect button = panel.loginButton()->geometry();
        EXPECT_EQ(button.y(), 256);
        EXPECT_EQ(button.height(), 35);
        // Half of 556 is 278. The 4 extra points lie on the right and are taken off before
        // centring: a button 104 wide would start at 278 - 50 = 228. The tolerance of 1 allows for
        // rounding to whole points.
        EXPECT_NEAR(button.x() + (button.width() - 4) / 2.0, 278, 1);
    }
}

// List 1 is the one case with a subtitle and, unless sync is on, a button. Lists 7, 8 and 9 use a
// key named as a subtitle for their title, and the two colour lists share the title of list 1.
INSTANTIATE_TEST_SUITE_P(
    States, EmptyListTest,
    ::testing::Values(EmptyListCase{"AllLoggedOut", 1, false, false, "QNNoneQuipsTitle", "QNNoneQuipsSubTitle_NotLogin",
                                    "QNNoneQuipsButtonTitle_NotLongin"},
                      EmptyListCase{"AllLoggedInSyncOff", 1, true, false, "QNNoneQuipsTitle",
                                    "QNNoneQuipsSubTitle_NotOpenSync", "QNNoneQuipsButtonTitle_HasLongin"},
                      EmptyListCase{"AllLoggedInSyncOn", 1, true, true, "QNNoneQuipsTitle",
                                    "QNNoneQuipsSubTitle_HasOpenSync", ""},
                      EmptyListCase{"BlueLoggedOut", 2, false, false, "QNNoneQuipsTitle", "", ""},
                      EmptyListCase{"PurpleLoggedInSyncOff", 6, true, false, "QNNoneQuipsTitle", "", ""},
                      EmptyListCase{"Scheduled", 7, false, false, "QNNoneQuipsSubTitle_Schedule", "", ""},
                      EmptyListCase{"Completed", 8, true, true, "QNNoneQuipsSubTitle_Complete", "", ""},
                      EmptyListCase{"Trash", 9, true, false, "QNNoneQuipsSubTitle_Trash", "", ""}),
    testsupport::CaseName());

TEST(EmptyPanelTest, TheLoginButtonAsksTheHostForTheCloudLogin)
{
    pagetest::BundleTexts texts;
    // Logged out with list 1 is one of the states in which the panel has a button to click.
    setAccount(false, false);
    QNRightNoneQuipsView panel;
    panel.show();
    panel.updateForList(1, true);
    // Created before the click, so that the post made during it is counted.
    pagetest::PostCounter jumps(QStringLiteral("ZVCloudJumpToLogin"));
    QTest::mouseClick(panel.loginButton(), Qt::LeftButton);
    EXPECT_EQ(jumps.count, 1);
    EXPECT_EQ(jumps.last.object, nullptr);
}

TEST(EmptyPanelTest, ASearchWithoutHitsShowsOneLineFortyPointsAboveTheMiddleAndNoButton)
{
    pagetest::BundleTexts texts;
    setAccount(false, false);
    QNRightNoneQuipsView panel;
    // Brings up the login button first, so the check below shows that the search state takes it
    // away again.
    panel.updateForList(1, true);
    panel.updateForSearch(false);
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(panel.noResultHidden());
    EXPECT_FALSE(panel.noSearchResultHidden());
    EXPECT_TRUE(panel.loginButton()->isHidden());
    const QRectF line = panel.searchTextRect();
    // The panel is 560 by 400, so its middle is at 280, 200 and the line is expected at y 160.
    EXPECT_NEAR(line.center().y(), 200 - 40, 1);
    EXPECT_NEAR(line.center().x(), 280, 1);
    // Found notes hide the panel; so does a list with notes.
    panel.updateForSearch(true);
    EXPECT_TRUE(panel.isHidden());
    panel.updateForList(1, false);
    EXPECT_TRUE(panel.isHidden());
}

TEST(EmptyPanelTest, ThePanelIsCentredInThePaneAndItsTextsOnTheFixedWidth)
{
    pagetest::BundleTexts texts;
    // Half of what is left on each side: (900 - 560) / 2 = 170 and (700 - 400) / 2 = 150.
    EXPECT_EQ(QNRightNoneQuipsView::frameInPane(QSize(900, 700)), QRect(170, 150, 560, 400));
    // The panel keeps its size in a smaller pane, so the offsets turn negative, -30 and -50, and
    // it overhangs equally on opposite sides.
    EXPECT_EQ(QNRightNoneQuipsView::frameInPane(QSize(500, 300)), QRect(-30, -50, 560, 400));
    setAccount(false, false);
    QNRightNoneQuipsView panel;
    panel.setGeometry(QNRightNoneQuipsView::frameInPane(QSize(1000, 800)));
    panel.updateForList(1, true);
    const QRect title = panel.titleRect();
    EXPECT_EQ(title.y(), 170);
    EXPECT_NEAR(title.center().x(), 280, 1);
    // The subtitle starts where the title ends, rounded up to a whole point: a title 24 high would
    // put it at 194. The height depends on the font, so it is taken from the panel.
    EXPECT_EQ(panel.subtitleRect().y(), int(std::ceil(title.height() + 170.0)));
    // Centred across the panel, (560 - 96) / 2 = 232. Its lower end is at 156, 14 points above the
    // title.
    EXPECT_EQ(QNRightNoneQuipsView::iconRect(), QRect(232, 60, 96, 96));
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
}

TEST(EmptyPanelTest, WithTheChineseInterfaceTheSubtitleSitsTwelvePointsLower)
{
    pagetest::BundleTexts texts;
    setAccount(false, false);
    QNRightNoneQuipsView panel;
    panel.updateForList(1, true);
    // Measures the gap from the title and not the subtitle's own y, because the title's height may
    // differ between the two languages.
    const int english = panel.subtitleRect().y() - panel.titleRect().bottom();
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    // Updates the panel again after the switch, so that its texts and positions are those of the
    // new language.
    panel.updateForList(1, true);
    EXPECT_EQ(panel.title(), QStringLiteral("这里还没有 Quip"));
    const int chinese = panel.subtitleRect().y() - panel.titleRect().bottom();
    EXPECT_EQ(chinese - english, 12);
}
