// The phone's summary view: the size and storage texts, the storage bar's
// segments for real, missing and zero figures, and the battery gauge.

#include "home/TDDeviceView.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVTextField.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The view takes its sizes in KiB, so one gigabyte is 1048576 units here, and the 3145728 in the
// size cases below is three of them.
constexpr qint64 GiB = 1024 * 1024; // in KiB

struct SizeCase
{
    // In KiB. A negative figure such as -1 or -7 means the size is still being measured, while
    // SizeNotKnown has a text of its own, "--".
    qint64 size;
    const char *text;
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SizeTextTest, ReadsAsExpected)
{
    // Texts are keys of the string tables, read in the language of the run.
    EXPECT_EQ(TDDeviceView::revertedSizeString(GetParam().size), platform::L(QString::fromUtf8(GetParam().text)));
}

// The cases sit on the edges between units: 1023 is still written in KB, 1024 moves to MB and
// gains two decimals, so 1536 / 1024 reads as 1.50. Zero drops to "0 B" and not "0 KB".
INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest,
                         ::testing::Values(SizeCase{-1, "正在计算..."}, SizeCase{-7, "正在计算..."},
                                           SizeCase{TDDeviceView::SizeNotKnown, "--"}, SizeCase{0, "0 B"},
                                           SizeCase{512, "512 KB"}, SizeCase{1023, "1023 KB"},
                                           SizeCase{1024, "1.00 MB"}, SizeCase{1536, "1.50 MB"},
                                           SizeCase{3145728, "3.00 GB"}),
                         testsupport::CaseName());

struct OverviewStorageCase
{
    const char *name;
    // Changes the label, not the figures: true gives "Storage 12/32 GB", false puts a colon in,
    // "Storage : 12/32 GB".
    bool orvello;
    qint64 total;
    qint64 free;
    // An empty text means the line is blank, as when nothing is used or no figures are known.
    const char *text;
};

class OverviewStorageLineTest : public ::testing::TestWithParam<OverviewStorageCase>
{
};

TEST_P(OverviewStorageLineTest, ShowsFreeOverTotalGigabytes)
{
    const OverviewStorageCase c = GetParam();
    TDDeviceView view;
    view.setIsOrvelloDevice(c.orvello);
    view.setTotalSpace(c.total);
    view.setFreeSpace(c.free);
    // The text is read after updateSpace(), so all the figures and the kind of phone are set
    // before it.
    view.updateSpace();
    EXPECT_EQ(view.storageField()->stringValue(), QString::fromUtf8(c.text));
}

// Free space of ten gigabytes or more is shown whole (12.3 as 12), below ten with one decimal
// (7.46 as 7.5), and none at all as 1.0. With 600 MB above 32 GB the total still reads 32, and
// since free would read 32 as well, it is lowered to 31.
INSTANTIATE_TEST_SUITE_P(
    Figures, OverviewStorageLineTest,
    ::testing::Values(
        OverviewStorageCase{"MakersPhone", true, 32 * GiB, qint64(12.3 * GiB), "Storage 12/32 GB"},
        OverviewStorageCase{"OtherPhone", false, 32 * GiB, qint64(12.3 * GiB), "Storage : 12/32 GB"},
        OverviewStorageCase{"TenthsBelowTen", true, 32 * GiB, qint64(7.46 * GiB), "Storage 7.5/32 GB"},
        OverviewStorageCase{"TenthsOnOtherPhone", false, 32 * GiB, qint64(7.46 * GiB), "Storage : 7.5/32 GB"},
        OverviewStorageCase{"NoFreeSpaceReadsAsOne", true, 32 * GiB, 0, "Storage 1.0/32 GB"},
        // Free equal to the truncated total with more than 150 MB used: one less.
        OverviewStorageCase{"FreeAsLargeAsTotal", true, 32 * GiB + 600 * 1024, 32 * GiB, "Storage 31/32 GB"},
        OverviewStorageCase{"NothingUsedHidesTheLine", true, 32 * GiB, 32 * GiB, ""},
        OverviewStorageCase{"NoFigures", true, 0, 0, ""}),
    testsupport::CaseName());

// Takes the widths from the calculated frames and not from the segment widgets, so the result does
// not depend on how far an animation has come.
QList<qreal> segmentWidths(const TDDeviceView &view)
{
    QList<qreal> widths;
    for (const QRectF &frame : view.segmentFrames())
        widths.append(frame.width());
    return widths;
}

TEST(DeviceViewBarTest, BeforeAnyFigureTheBarIsEmptyAndTheTextsBlank)
{
    TDDeviceView view;
    view.resize(828, 199);
    EXPECT_EQ(segmentWidths(view), QList<qreal>(6, 0));
    // A segment's tag is 1000 plus its index in segmentFrames(), so the six tags run from 1000 to
    // 1005.
    for (int tag = 1000; tag < 1006; ++tag)
        EXPECT_EQ(view.segmentWithTag(tag)->width(), 0) << tag;
    EXPECT_TRUE(view.storageField()->stringValue().isEmpty());
    for (const ZVTextField *field : view.valueFields())
        EXPECT_TRUE(field->stringValue().isEmpty());
}

TEST(DeviceViewBarTest, SegmentsFollowTheSharesOfTheTotal)
{
    TDDeviceView view;
    view.resize(828, 199);
    const qreal barWidth = view.storageBarRect().width();
    // The bar leaves 29 points at the left and 30 at the right: 828 - 59 = 769. The widths
    // expected below are shares of this.
    ASSERT_EQ(barWidth, 828 - 29 - 30);
    // A total of 1000 MB keeps the shares easy to read: 500 MB is half of 769, or 384.5 points,
    // and 100 MB is a tenth, or 76.9.
    view.setTotalSpace(1000 * 1024);
    view.setFreeSpace(100 * 1024);
    view.setAppSize(TDDeviceView::SizeNotKnown); // not known: no segment
    view.setPicVideoSize(500 * 1024);            // half the bar
    view.setAudioSize(1);                        // a tiny share still shows 2 points
    view.setDownloadSize(0);                     // nothing: no segment
    view.setCacheSize(-1);                       // still being measured: no segment
    view.setOtherSize(100 * 1024);
    const QList<QRectF> frames = view.segmentFrames();
    EXPECT_EQ(frames.at(0).width(), 0);
    EXPECT_DOUBLE_EQ(frames.at(1).width(), barWidth / 2);
    // 1 KiB of 1024000 would be less than a thousandth of a point, so the least width of 2
    // applies. Zero, unknown and unfinished sizes do not get this minimum.
    EXPECT_EQ(frames.at(2).width(), 2);
    EXPECT_EQ(frames.at(3).width(), 0);
    EXPECT_EQ(frames.at(4).width(), 0);
    EXPECT_DOUBLE_EQ(frames.at(5).width(), barWidth / 10);
    // Each segment starts where the one before it ends.
    for (int i = 1; i < frames.size(); ++i)
        EXPECT_DOUBLE_EQ(frames.at(i).x(), frames.at(i - 1).right()) << i;

    // The view is shown first, then updateSpace() starts the move. Widget geometry is in whole
    // pixels, so the exact frames are rounded with toRect() before they are compared.
    view.show();
    view.updateSpace();
    // The segments move there by animation and end exactly on their frames.
    QTRY_COMPARE(view.segmentWithTag(1001)->geometry(), frames.at(1).toRect());
    QTRY_COMPARE(view.segmentWithTag(1005)->geometry(), frames.at(5).toRect());
    EXPECT_EQ(view.picVideoSizeField()->stringValue(), QStringLiteral("500.00 MB"));
    EXPECT_EQ(view.appSizeField()->stringValue(), QStringLiteral("--"));
    EXPECT_EQ(view.cacheSizeField()->stringValue(), platform::L(QStringLiteral("正在计算...")));
}

TEST(DeviceViewBarTest, AZeroOrNegativeTotalDrawsAnEmptyBar)
{
    // With no positive total there is nothing to take a share of. The sizes of 300 and 200 must
    // then give widths of 0, not a division by zero or negative widths.
    for (const qint64 total : {qint64(0), qint64(-5)}) {
        TDDeviceView view;
        view.resize(828, 199);
        view.setTotalSpace(total);
        view.setPicVideoSize(300);
        view.setOtherSize(200);
        EXPECT_EQ(segmentWidths(view), QList<qreal>(6, 0)) << total;
    }
}

TEST(DeviceViewBarTest, SharesBeyondTheBarAreCutAtItsEnd)
{
    TDDeviceView view;
    view.resize(828, 199);
    view.setTotalSpace(100);
    view.setPicVideoSize(80);
    view.setOtherSize(80); // figures that add up to more than the total
    const QList<QRectF> frames = view.segmentFrames();
    // Two shares of 80% would reach 160% of the bar. The first takes 615.2 of the 769 points and
    // the second is cut to the 153.8 that remain.
    EXPECT_DOUBLE_EQ(frames.last().right(), view.storageBarRect().width());
}

TEST(DeviceViewBarTest, ResizingMovesTheBarAndItsSegmentsAtOnce)
{
    TDDeviceView view;
    view.resize(828, 199);
    view.setTotalSpace(1000);
    view.setPicVideoSize(500);
    // Qt holds back the resize event of a hidden widget until it is shown, so the view has to be
    // visible for the next resize to take effect at once.
    view.show();
    view.resize(1028, 199);
    EXPECT_EQ(view.totalStorageBar()->geometry(), QRect(29, 199 - 20 - 21, 1028 - 59, 21));
    // Half of the new bar is 484.5 points, which a widget cannot have as its width. The tolerance
    // of 0.5 accepts rounding either way.
    EXPECT_NEAR(view.segmentWithTag(1001)->width(), (1028 - 59) / 2.0, 0.5);
}

struct BatteryCase
{
    const char *name;
    qint64 level;
    bool wifi;
    const char *sign;
};

class BatterySignTest : public ::testing::TestWithParam<BatteryCase>
{
};

TEST_P(BatterySignTest, ShowsTheRightSign)
{
    TDDeviceView view;
    view.setBatteryLevel(GetParam().level);
    view.setDrawWifiIcon(GetParam().wifi);
    EXPECT_EQ(view.batterySignImageName(), QString::fromUtf8(GetParam().sign));
}

// The Wi-Fi sign wins whatever the level. Without it the flash shows at 99 and disappears at 100.
INSTANTIATE_TEST_SUITE_P(Levels, BatterySignTest,
                         ::testing::Values(BatteryCase{"FullWithoutWifi", 100, false, ""},
                                           BatteryCase{"NotFull", 99, false, "batterFlash"},
                                           BatteryCase{"WifiWhenFull", 100, true, "wifisign"},
                                           BatteryCase{"WifiWhenLow", 5, true, "wifisign"}),
                         testsupport::CaseName());

TEST(DeviceViewBatteryTest, ChargeFillsFromTheRightInProportion)
{
    TDDeviceView view;
    view.setBatteryLevel(50);
    // The tests look at the alpha of single pixels: above 200 counts as drawn, which leaves room
    // for smoothed edges, and 0 means nothing was painted there.
    const QImage half = view.batteryTemplateImage();
    ASSERT_EQ(half.size(), QSize(24, 14));
    // Inside the outline (x 5 … 20), the right half is filled, the left half is not.
    EXPECT_GT(qAlpha(half.pixel(18, 7)), 200);
    EXPECT_EQ(qAlpha(half.pixel(7, 7)), 0);
    // The terminal is on the left.
    EXPECT_GT(qAlpha(half.pixel(0, 7)), 200);

    // A negative level is held at 0 in both places, so the picture has no fill and the text reads
    // "0%" and not "-3%".
    view.setBatteryLevel(-3); // drawn as empty
    EXPECT_EQ(qAlpha(view.batteryTemplateImage().pixel(18, 7)), 0);
    EXPECT_EQ(view.attributedBattery(), QStringLiteral("0%"));
}

TEST(DeviceViewBatteryTest, TheGaugeSitsLevelWithTheStorageLine)
{
    TDDeviceView view;
    view.resize(828, 199);
    const QRectF image = view.batteryImgRect();
    // For this size the gauge starts at x 713, y 151. It is 24 wide, so it ends at 737 and the
    // percentage begins 5 points further on, at 742.
    EXPECT_EQ(image, QRectF(828 - 115, 199 - 30 - 20 + 2, 24, 14));
    const QRectF percentage = view.batteryPercentageRect();
    EXPECT_EQ(percentage.x(), image.right() + 5);
    EXPECT_NEAR(percentage.center().y(), image.center().y(), 1);
}

} // namespace
