// The radar of the connect-a-phone page: position tags, the tag-to-slot
// permutation and the slot rectangles, the phone view and its bubble.

#include "connect/ZVIntroView.h"
#include "connect/ZVIntroWifiPhoneView.h"

#include "support/CaseName.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Draws 0, 1, 2 … so tag n takes slot n.
struct InOrder
{
    // A test makes this before its view, so the order is fixed by the time the view draws its
    // permutation.
    InOrder()
    {
        // The counter sits behind a shared pointer, so copies of the function go on counting
        // together, and the lambda can raise it without being mutable. The modulo keeps each draw
        // below the bound asked for.
        ZVIntroView::setRandomSource([next = std::make_shared<int>(0)](int bound) { return (*next)++ % bound; });
    }
    // An empty source ends the fixed order; the source is static, so it would otherwise reach
    // later tests, among them the one that expects permutations to differ.
    ~InOrder() { ZVIntroView::setRandomSource({}); }
};

// Sets size and tag before adding the phone, because the view places a phone by its tag at the
// moment it is added.
ZVIntroWifiPhoneView *addPhone(ZVIntroView &view, qint64 tag)
{
    auto *phone = new ZVIntroWifiPhoneView();
    phone->resize(144, 130);
    phone->setPositionTag(tag);
    view.addSubview(phone);
    return phone;
}

struct SlotCase
{
    const char *name;
    int slot;
    // Measured from the bottom-left corner of the page, unlike a Qt geometry.
    QRectF frame;
};

class IntroRadarSlotTest : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(IntroRadarSlotTest, SevenEqualColumnsFormAnArcOverTheRadarOnThePageOfItsFirstSize)
{
    const InOrder inOrder;
    ZVIntroView view;
    view.resize(1035, 665);
    // With draws in order the slot number can be passed as the tag. Columns are ceil((1035 - 28) /
    // 7) = 144 wide, so slot 3 starts at 14 + 2 * 144 = 302. Tag 9 has no slot and lands where a
    // slot 0 would be, at 14 - 144 = -130.
    EXPECT_EQ(view.phoneViewFrameWithPositionTag(GetParam().slot), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Slots, IntroRadarSlotTest,
                         ::testing::Values(SlotCase{"outer left", 1, QRectF(14, 278, 144, 130)},
                                           SlotCase{"second", 2, QRectF(158, 381, 144, 130)},
                                           SlotCase{"third", 3, QRectF(302, 484, 144, 130)},
                                           SlotCase{"middle", 4, QRectF(446, 484, 144, 130)},
                                           SlotCase{"fifth", 5, QRectF(590, 484, 144, 130)},
                                           SlotCase{"sixth", 6, QRectF(734, 381, 144, 130)},
                                           SlotCase{"outer right", 7, QRectF(878, 278, 144, 130)},
                                           SlotCase{"a tag without a slot", 9, QRectF(-130, 484, 144, 130)}),
                         testsupport::CaseName());

TEST(IntroRadarTest, TheNextTagIsTheSmallestFreeOneAndNoneWhenAllSevenAreTaken)
{
    ZVIntroView view;
    view.resize(1035, 665);
    EXPECT_EQ(view.nextPositionTag(), 1);
    addPhone(view, 1);
    addPhone(view, 2);
    ZVIntroWifiPhoneView *fourth = addPhone(view, 4);
    fourth->hide(); // hidden phones keep their tags
    // Tags 1, 2 and 4 are taken, so the gap at 3 is found before 5.
    EXPECT_EQ(view.nextPositionTag(), 3);
    for (qint64 tag : {3, 5, 6, 7})
        addPhone(view, tag);
    EXPECT_EQ(view.nextPositionTag(), -1);
    // A phone taken off the page frees its tag.
    delete fourth;
    EXPECT_EQ(view.nextPositionTag(), 4);
}

TEST(IntroRadarTest, EachContainerDrawsOnePermutationAndKeepsItForItsLife)
{
    ZVIntroView first;
    first.resize(1035, 665);
    // A frame is asked for before the mapping is read, so the test does not depend on whether the
    // draw waits for the first frame.
    const QRectF before = first.phoneViewFrameWithPositionTag(3);
    const QMap<QString, int> mapping = first.positionTagRandomMapping();
    ASSERT_EQ(mapping.size(), 7);
    QList<int> slots = mapping.values();
    std::sort(slots.begin(), slots.end());
    // Sorted values of exactly 1 to 7 show that no two tags share a slot.
    EXPECT_EQ(slots, QList<int>({1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(first.phoneViewFrameWithPositionTag(3), before);
    EXPECT_EQ(first.positionTagRandomMapping(), mapping);

    // Among several containers the permutations differ (the chance that
    // twenty draw the same one of 5040 is nil).
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        ZVIntroView other;
        other.resize(1035, 665);
        other.phoneViewFrameWithPositionTag(1);
        QStringList order;
        // Mapping keys are tags written as decimal text; reading them from 1 to 7 gives strings
        // that can be compared between containers.
        for (int tag = 1; tag <= 7; ++tag)
            order << QString::number(other.positionTagRandomMapping().value(QString::number(tag)));
        seen.insert(order.join(QLatin1Char(',')));
    }
    EXPECT_GT(seen.size(), 1);
}

TEST(IntroRadarTest, APhoneViewTakesItsSlotWhenAddedAndAgainWhenThePageIsResized)
{
    const InOrder inOrder;
    ZVIntroView view;
    view.resize(1035, 665);
    // Qt holds back resize events while a widget is hidden, so the view must be shown for the
    // second resize to reach it at once.
    view.show();
    ZVIntroWifiPhoneView *phone = addPhone(view, 2);
    // Slot 2 at (158, 381) from the bottom: its top is 665 - 381 - 130 from the top.
    EXPECT_EQ(phone->geometry(), QRect(158, 154, 144, 130));
    view.resize(1035 + 70, 665 + 40);
    // Wider columns (ceil(1077 / 7) = 154) and a higher base line.
    EXPECT_EQ(phone->geometry().x(), 14 + 154);
    EXPECT_EQ(phone->geometry().width(), 154);
}

TEST(IntroRadarTest, ThePictureIsCentredOverTheNameAndThePhoneKeepsItsIdentity)
{
    ZVIntroWifiPhoneView phone;
    phone.resize(144, 130);
    // The picture is 38 wide, and (144 - 38) / 2 = 53 leaves equal margins left and right.
    EXPECT_EQ(phone.phoneRect(), QRectF(53, 45, 38, 67));
    phone.setName(QStringLiteral("Anna's phone"));
    phone.setUuid(QStringLiteral("uuid-1"));
    EXPECT_EQ(phone.name(), QStringLiteral("Anna's phone"));
    EXPECT_EQ(phone.uuid(), QStringLiteral("uuid-1"));
    EXPECT_EQ(phone.nameField()->toolTip(), QStringLiteral("Anna's phone"));
    // popoverClose on a phone without a bubble changes nothing.
    phone.popoverClose();
    EXPECT_EQ(phone.popoverWindow(), nullptr);
}

} // namespace
