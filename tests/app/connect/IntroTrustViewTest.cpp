// The trust pages: texts per handshake error, the phone's name filled in
// once, the layout's numbers, and the buttons' blocks.

#include "connect/ZVIntroTrustView.h"

#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// One failure page: the error code and phone name that go in, and the text that must come out.
struct FailureCase
{
    const char *name;
    // Empty stands for a null error pointer, which is a different input from an error with code 0.
    std::optional<qint64> code;
    QString title;
    QString text;
};

class IntroTrustFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(IntroTrustFailureTest, TheFailurePageExplainsTheErrorByItsCode)
{
    ZVIntroTrustView view;
    view.resize(1035, 665);
    const FailureCase c = GetParam();
    // The error is built in each case, with 0 as a filler, so that its address stays valid through
    // the call below; without a code the page gets nullptr instead.
    const platform::Error error(QStringLiteral("ZVWifiHandShakeErrorDomain"), c.code.value_or(0));
    view.showFailPageWithPhoneTitleWithErrorBack(c.title, c.code ? &error : nullptr, [] {});
    EXPECT_EQ(view.infoTextField()->text(), c.text);
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("Connection Failed"));
    EXPECT_EQ(view.imageName(), QStringLiteral("intro_link_failed"));
    // The view is not shown here, so isVisible() would be false for both buttons. isHidden() still
    // tells the button hidden on its own from the one that merely waits for its parent.
    EXPECT_TRUE(view.cancelButton()->isHidden());
    EXPECT_FALSE(view.backButton()->isHidden());
}

// Expected text with Qt's %1 as the slot; filled with Pixel it begins "Pixel refused to trust this
// computer".
const QString refused =
    QStringLiteral("%1 refused to trust this computer, so the connection failed.\nTo connect anyway, "
                   "disconnect the phone's current connection and try again.");

// Code 2050 lies between 2049 and 2051 yet gets the general text, so codes are matched one by one
// and not as a range. An empty name falls back to 手机名称. The name "%@ phone" contains the
// placeholder itself and must come out unchanged, which a second filling pass would break.
INSTANTIATE_TEST_SUITE_P(
    Codes, IntroTrustFailureTest,
    ::testing::Values(
        FailureCase{"no error", std::nullopt, QStringLiteral("Pixel"), QStringLiteral("The Wi-Fi connection failed.")},
        FailureCase{"refused with the name", 2049, QStringLiteral("Pixel"), refused.arg(QStringLiteral("Pixel"))},
        FailureCase{"refused without a name", 2049, QString(), refused.arg(QStringLiteral("手机名称"))},
        FailureCase{"a name holding a slot is filled once", 2049, QStringLiteral("%@ phone"),
                    refused.arg(QStringLiteral("%@ phone"))},
        FailureCase{"time-out 2051", 2051, QStringLiteral("Pixel"),
                    QStringLiteral("The phone did not answer in time.")},
        FailureCase{"time-out 2053", 2053, QStringLiteral("Pixel"),
                    QStringLiteral("The phone did not answer in time.")},
        FailureCase{"time-out 2059", 2059, QStringLiteral("Pixel"),
                    QStringLiteral("The phone did not answer in time.")},
        FailureCase{"another code", 2050, QStringLiteral("Pixel"), QStringLiteral("The Wi-Fi connection failed.")}),
    testsupport::CaseName());

TEST(IntroTrustViewTest, TheWaitingPageNamesThePhoneAndPicksItsPictureByLanguage)
{
    ZVIntroTrustView view;
    view.resize(1035, 665);
    // The language has to be set before the page is shown, since showing it picks the picture and
    // texts.
    ZVPreferredLanguage::setPreferredLanguages({QStringLiteral("zh-Hans-CN")});
    view.showWaitingPageWithPhoneTitleCancel(QString(), [] {});
    EXPECT_EQ(view.imageName(), QStringLiteral("intro_trust_alert"));
    EXPECT_TRUE(view.infoTextField()->text().contains(QStringLiteral("手机名称")));
    ZVPreferredLanguage::setPreferredLanguages({QStringLiteral("en-US")});
    view.showWaitingPageWithPhoneTitleCancel(QStringLiteral("Pixel 7"), [] {});
    // Clears the process-wide language list for later tests. The English picture is still reported
    // afterwards, so the choice made on showing the page stays.
    ZVPreferredLanguage::setPreferredLanguages({});
    EXPECT_EQ(view.imageName(), QStringLiteral("intro_trust_alert_en"));
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("Please choose to trust this computer on your phone"));
    EXPECT_EQ(view.infoTextField()->text(),
              QStringLiteral("Unlock Pixel 7 and tap \u201cTrust\u201d on it to allow this computer to connect."));
    EXPECT_FALSE(view.cancelButton()->isHidden());
    EXPECT_TRUE(view.backButton()->isHidden());
}

TEST(IntroTrustViewTest, TheLayoutKeepsItsAreaCentredAndItsPartsWhereTheRulesPutThem)
{
    ZVIntroTrustView view;
    view.resize(1035, 665);
    // Halves are rounded down: (1035 - 800) / 2 = 117.5 gives 117 and (665 - 580) / 2 = 42.5 gives
    // 42. The buttons follow the same rule inside the 800 wide area, as (800 - 101) / 2 = 349.5
    // gives 349.
    EXPECT_EQ(view.midViewFrame(), QRectF(117, 42, 800, 580));
    EXPECT_EQ(view.cancelButtonRect(), QRectF(349, 15, 101, 40));
    EXPECT_EQ(view.backButtonRect(), QRectF(329, 15, 141, 40));
    EXPECT_EQ(view.infoTextFieldRect(), QRectF(40, 63, 720, 60));
    EXPECT_EQ(view.titleFieldRect(), QRectF(40, 138, 720, 38));
    // The trust picture is 300 points high: centred in the band above the title.
    view.showWaitingPageWithPhoneTitleCancel(QStringLiteral("P"), [] {});
    // The picture's middle is at 216 + 300 / 2 = 366, the height at which the flat rectangle of
    // the test below lies.
    EXPECT_EQ(view.imageViewRect(), QRectF(0, 216, 800, 300));
    // Qt geometry: midView from the top, the Cancel button 15 above midView's bottom.
    EXPECT_EQ(view.midView()->geometry(), QRect(117, 43, 800, 580));
    // Turned to top-left within midView: 580 - 15 - 40 = 525.
    EXPECT_EQ(view.cancelButton()->geometry(), QRect(349, 525, 101, 40));
}

TEST(IntroTrustViewTest, WithoutAPictureTheImageViewIsFlatAboveTheTitleBand)
{
    ZVIntroTrustView view;
    view.resize(1035, 665);
    // With no picture the height is 0 and the rectangle shrinks to its centre line instead of
    // becoming empty at the origin.
    EXPECT_EQ(view.imageViewRect(), QRectF(0, 366, 800, 0));
}

TEST(IntroTrustViewTest, ButtonsRunTheirBlocksUntilTheIntroWindowGoes)
{
    ZVIntroTrustView view;
    view.resize(1035, 665);
    int cancels = 0;
    int backs = 0;
    view.showWaitingPageWithPhoneTitleCancel(QStringLiteral("P"), [&] { ++cancels; });
    view.cancelButton()->click();
    view.cancelButton()->click();
    EXPECT_EQ(cancels, 2); // the block stays after it ran
    // The failure page over the waiting page only swaps the buttons.
    view.showFailPageWithPhoneTitleWithErrorBack(QStringLiteral("P"), nullptr, [&] { ++backs; });
    EXPECT_TRUE(view.cancelButton()->isHidden());
    view.backButton()->click();
    EXPECT_EQ(backs, 1);
    // No event loop runs between the post and the checks, so the blocks must already be gone when
    // the post returns.
    platform::NotificationCenter::defaultCenter().post(ZVIntroTrustView::AppDidEnterMainControllerNotification);
    // The handlers are called directly because the Cancel button is hidden by now; with their
    // blocks dropped they must leave the counts at 2 and 1.
    view.cancelButtonClick();
    view.backButtonClick();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(view.hasCancelButtonBlock());
}

} // namespace
