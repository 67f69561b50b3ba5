// The Wi-Fi connect view and the USB strip of the connect-a-phone page:
// geometry, texts, the search click, the radar, and the prompt's links.

#include "connect/ZVIntroText.h"
#include "connect/ZVIntroUSBView.h"
#include "connect/ZVIntroWifiView.h"

#include "Views/ZVHyperlinkTextField.h"
#include "platform/NotificationCenter.h"
#include "platform/WifiFacts.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The simulated network stands in for the computer's Wi-Fi.
class SimulatedWifi
{
public:
    // The directory member is built before this body runs, so its path is ready. The network is
    // described there first and then installed as the source of the Wi-Fi facts.
    SimulatedWifi()
    {
        ZVSimulatedWirelessNetwork::turnOn(dir.path(), QStringLiteral("Office"));
        ZVSimulatedWirelessNetwork::install(dir.path());
    }
    // Runs before the directory member is destroyed, so the shared facts let go of the file while
    // its folder still exists.
    ~SimulatedWifi() { platform::WifiFacts::shared().setSimulatedNetworkFile(QString()); }
    // Public because a test switches the network off through this path while the object lives.
    testsupport::TempDir dir;
};

// Counts the search requests posted while the action runs. The count is returned as soon as the
// action ends, so a request posted later would be missed.
int scanRequests(const std::function<void()> &action)
{
    QObject owner;
    int count = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&owner, ZVIntroWifiView::StartWifiDeviceScan, nullptr,
                                                              [&](const auto &) { ++count; });
    action();
    return count;
}

TEST(IntroWifiViewTest, TheRadarCoversTheViewAndTheIconSitsInTheMiddle)
{
    ZVIntroWifiView view;
    view.resize(1035, 619);
    // The radar is a 1206 square centred without rounding, (1035 - 1206) / 2 = -85.5, and so
    // reaches beyond the view on all sides. The icon's place is rounded down: (1035 - 74) / 2 =
    // 480.5 gives 480.
    EXPECT_EQ(view.radarLayerRect(), QRectF(-85.5, -293.5, 1206, 1206));
    EXPECT_EQ(view.greenWifiIconRect(), QRectF(480, 272, 74, 74));
}

struct ClickCase
{
    const char *name;
    // View coordinates with fractions, needed for the release at 556.5.
    QPointF press;
    QPointF release;
    bool network;
    int scans;
};

class IntroWifiViewClickTest : public ::testing::TestWithParam<ClickCase>
{
};

// The limit is inclusive: 556 - 517 = 39 still asks for a search and 39.5 does not. Only the place
// of the release counts, so a press at 700 released at (520, 300), about 9.5 points from the
// centre, searches, while the reverse does not.
TEST_P(IntroWifiViewClickTest, AReleaseWithin39PointsOfTheIconAsksForASearch)
{
    ZVIntroWifiView view;
    view.resize(1035, 619);
    view.setHasNetwork(GetParam().network);
    const int scans = scanRequests([&] {
        QTest::mousePress(&view, Qt::LeftButton, {}, GetParam().press.toPoint());
        // QTest's mouse helpers take whole points, which would lose the half in 556.5, so the
        // release is built by hand. The button set is NoButton because a release event reports the
        // buttons still held.
        QMouseEvent release(QEvent::MouseButtonRelease, GetParam().release, view.mapToGlobal(GetParam().release),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &release);
    });
    EXPECT_EQ(scans, GetParam().scans);
}

// The icon's centre is (517, 309).
INSTANTIATE_TEST_SUITE_P(
    Clicks, IntroWifiViewClickTest,
    ::testing::Values(ClickCase{"exactly 39 points away", QPointF(517, 309), QPointF(556, 309), true, 1},
                      ClickCase{"39.5 points away", QPointF(517, 309), QPointF(556.5, 309), true, 0},
                      ClickCase{"without Wi-Fi", QPointF(517, 309), QPointF(517, 309), false, 0},
                      ClickCase{"pressed inside released outside", QPointF(517, 309), QPointF(700, 309), true, 0},
                      ClickCase{"pressed outside released inside", QPointF(700, 309), QPointF(520, 300), true, 1}),
    testsupport::CaseName());

TEST(IntroWifiViewTest, LosingWifiStopsTheRadarAndTheSameStateTouchesNothing)
{
    ZVIntroWifiView view;
    view.resize(1035, 619);
    view.startRadarScan();
    EXPECT_TRUE(view.isRadarScanning());
    view.setHasNetwork(true); // unchanged: the radar keeps turning
    EXPECT_TRUE(view.isRadarScanning());
    // Losing the network stops the radar and hides the prompt in one step.
    view.setHasNetwork(false);
    EXPECT_FALSE(view.isRadarScanning());
    EXPECT_TRUE(view.promptField()->isHidden());
    view.setHasNetwork(true);
    EXPECT_FALSE(view.promptField()->isHidden());
    // The returning network brings back the prompt but not the radar, which needs a new start.
    EXPECT_FALSE(view.isRadarScanning());
}

TEST(IntroWifiViewTest, TheNetworkLineNamesTheSimulatedNetworkAndIsEmptyOffTheNetwork)
{
    // Declared ahead of the view so that the simulated network is in place when the view first
    // reads the facts, and is removed only after the view is gone.
    SimulatedWifi wifi;
    ZVIntroWifiView view;
    view.resize(1035, 619);
    EXPECT_EQ(view.currentWifiNameAttributedString().string(), QStringLiteral("Current Wi-Fi: Office"));
    EXPECT_EQ(view.currentWifiName(), QStringLiteral("Office"));
    ZVSimulatedWirelessNetwork::turnOff(wifi.dir.path());
    // The change reaches the shared facts with a delay, so the test polls for it.
    ASSERT_TRUE(testsupport::waitFor(
        [] { return platform::WifiFacts::shared().reachability() != platform::WifiFacts::Reachability::ViaWifi; }));
    // Being off Wi-Fi does not have to mean being unreachable: the machine may have another
    // connection. The line is required to be empty only without any.
    if (platform::WifiFacts::shared().reachability() == platform::WifiFacts::Reachability::NotReachable) {
        EXPECT_TRUE(view.currentWifiNameAttributedString().string().isEmpty());
    }
    // The how-to line is there in any case.
    EXPECT_FALSE(view.methodToFindeZorviaAttributeString().string().isEmpty());
}

struct PromptCase
{
    const char *name;
    QString format;
    QString expected;
    // Position and length of each value in the filled text, listed in the order of the values and
    // not of their appearance. A value the format leaves out has (-1, 0).
    QList<QPair<qsizetype, qsizetype>> ranges;
};

class IntroPromptFormatTest : public ::testing::TestWithParam<PromptCase>
{
};

TEST_P(IntroPromptFormatTest, TheLinksLandWhereTheFormatPutsThemAndTheRestIsPlainText)
{
    // The values differ in length, so a mix-up shows in the ranges. In "Get %@ or %@" the second
    // slot is at 10, but QR lands at 9 because A is one character shorter than its slot.
    const ZVIntroText::Filled filled =
        ZVIntroText::fillFormat(GetParam().format, {QStringLiteral("A"), QStringLiteral("QR")});
    EXPECT_EQ(filled.text, GetParam().expected);
    EXPECT_EQ(filled.ranges, GetParam().ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, IntroPromptFormatTest,
    ::testing::Values(
        PromptCase{"in order", QStringLiteral("Get %@ or %@."), QStringLiteral("Get A or QR."), {{4, 1}, {9, 2}}},
        PromptCase{
            "ending with a link", QStringLiteral("Get %@ or %@"), QStringLiteral("Get A or QR"), {{4, 1}, {9, 2}}},
        PromptCase{"QR link first", QStringLiteral("%2$@, else %1$@"), QStringLiteral("QR, else A"), {{9, 1}, {0, 2}}},
        PromptCase{"a value without a slot", QStringLiteral("%@!"), QStringLiteral("A!"), {{0, 1}, {-1, 0}}}),
    testsupport::CaseName());

TEST(IntroWifiViewTest, ThePromptCarriesTheTwoLinksAndNothingElseIsALink)
{
    const ZVAttributedString text = ZVIntroWifiView::promptText();
    QStringList links;
    for (const ZVAttributedString::Run &run : text.runs()) {
        // A run without the attribute yields an invalid QVariant and is skipped, so plain text
        // adds nothing to the list.
        const QVariant link = run.attributes.value(NSLinkAttributeName);
        if (link.isValid())
            links << link.toString();
    }
    // Runs are read in text order, so this also fixes which link comes first.
    EXPECT_EQ(links, QStringList({QStringLiteral("APKQRCode"), QStringLiteral("IPPortQRCode")}));
}

TEST(IntroUSBViewTest, TheLineStaysCentredWithTheIconJustBeforeItAsTheStripWidens)
{
    ZVIntroUSBView strip;
    strip.resize(1035, ZVIntroUSBView::StripHeight);
    strip.show();
    const QRect field = strip.promptField()->geometry();
    const QRect icon = strip.usbImageView()->geometry();
    // Half of 1035 is 517.5; one point of tolerance absorbs the rounding of whole-number geometry.
    EXPECT_LE(std::abs(field.center().x() - 517), 1);
    // QRect::right() is the last column inside, hence the + 1. The icon ends 4 points inside the
    // field's left edge.
    EXPECT_EQ(icon.right() + 1, field.left() + 4);
    EXPECT_EQ(icon.top(), 6);
    strip.resize(1400, ZVIntroUSBView::StripHeight);
    EXPECT_LE(std::abs(strip.promptField()->geometry().center().x() - 700), 1);
    EXPECT_EQ(strip.promptField()->geometry().y(), field.y());
    EXPECT_EQ(strip.usbImageView()->geometry().right() + 1, strip.promptField()->geometry().left() + 4);
}

TEST(IntroUSBViewTest, OnlyTheQuestionIsALinkAndItOpensTheTroubleshootingPage)
{
    ZVIntroUSBView strip;
    strip.resize(1035, ZVIntroUSBView::StripHeight);
    QList<QUrl> opened;
    // Records the addresses instead of opening a browser; the event recorder is silenced likewise.
    ZVHyperlinkTextField::setLinkOpener([&](const QUrl &url) { opened << url; });
    ZVHyperlinkTextField::setEventRecorder([](const QString &, const QVariantMap &) {});
    const QList<ZVHyperlinkTextField::LinkInfo> links = strip.promptField()->hyperlinkInfos();
    ASSERT_EQ(links.size(), 1);
    ZVHyperlinkTextField *field = strip.promptField();
    // Three points from the left edge is plain text before the question, so nothing may open.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, field->height() / 2));
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(field, Qt::LeftButton, {}, links.first().rect.center().toPoint());
    // Both hooks are static and are emptied before the size check below, because a failing ASSERT
    // leaves the test while the opener still refers to the local list.
    ZVHyperlinkTextField::setLinkOpener({});
    ZVHyperlinkTextField::setEventRecorder({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(ZVIntroUSBView::troubleshootingURL()));
}

} // namespace
