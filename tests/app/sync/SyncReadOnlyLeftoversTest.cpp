// A phone whose storage takes no writes (the simulator's read-only fault,
// for all of it or for its SD card only) keeps everything on it, also the
// leftover temporaries of earlier killed writes that a run's listing would
// otherwise clear: those go once the storage takes writes again. A storage
// that takes writes is cleared as before.

#include "SyncHarness.h"

#include "support/CaseName.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVSimulatedPhone.h"

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");

struct LeftoverCase
{
    const char *name;
    const char *readOnly; // the fault's value; "" for none
    bool onSDCard;        // where the leftover lies
    bool stays;
};

void PrintTo(const LeftoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncReadOnlyLeftoversTest : public ::testing::TestWithParam<LeftoverCase>
{
};

TEST_P(SyncReadOnlyLeftoversTest, ARunLeavesTheLeftoverOfAStorageThatTakesNoWrites)
{
    const LeftoverCase &c = GetParam();
    SyncHarness h;
    ASSERT_TRUE(h.phoneFolder().setSDCardPresent(true));
    h.putOnPhone(Keep, syncdevicetest::jpegBytes(QColor(40, 90, 160), 32, 24));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());

    // What a write killed half-way leaves: a temporary nobody holds.
    const QString folder =
        (c.onSDCard ? h.phoneFolder().sdcardPath() : h.phoneFolder().storagePath()) + QStringLiteral("/DCIM/Camera");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString leftover =
        folder + QLatin1Char('/') + ZVSimulatedPhone::TemporaryPrefix + NSStringZVPath::stringWithNewUUID();
    QFile half(leftover);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("half a photo");
    half.close();
    if (*c.readOnly)
        h.phoneFolder().setFault(QStringLiteral("readOnly"), QString::fromLatin1(c.readOnly));

    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(QFileInfo::exists(leftover), c.stays);
    EXPECT_EQ(h.onPhone(Keep), syncdevicetest::jpegBytes(QColor(40, 90, 160), 32, 24));

    if (!c.stays)
        return;
    // Writable again: the next run clears it.
    h.phoneFolder().setFault(QStringLiteral("readOnly"), QVariant());
    const syncharness::RunOutcome writable = h.runTwoWay();
    ASSERT_TRUE(writable.ended);
    EXPECT_FALSE(writable.error) << testing::PrintToString(writable.errorCodes());
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

INSTANTIATE_TEST_SUITE_P(Faults, SyncReadOnlyLeftoversTest,
                         ::testing::Values(LeftoverCase{"WholePhoneReadOnlyInternalStorage", "all", false, true},
                                           LeftoverCase{"WholePhoneReadOnlySDCard", "all", true, true},
                                           LeftoverCase{"SDCardReadOnlySDCard", "sdcard", true, true},
                                           LeftoverCase{"SDCardReadOnlyInternalStorage", "sdcard", false, false},
                                           LeftoverCase{"WritableInternalStorage", "", false, false}),
                         testsupport::CaseName());

} // namespace
