// The note records: the change mask, the merge with a cloud copy, the image
// test of attachments and how records cross the connection.
#include "Categories/NSString+MD5.h"
#include "core/QNAttachModel.h"
#include "core/QNConditionModel.h"
#include "core/QNCountModel.h"
#include "core/QNGroupModel.h"
#include "core/QNRecordCoder.h"
#include "core/QuipnoteModel.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCborMap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Exercises the note records in memory and in their CBOR form. A stored note is compared with an
// edited copy, which marks each changed field in a bit mask and takes over the copy's values; the
// merge with a cloud copy then reads that mask to decide which fields stay local. The coder turns
// records into maps and back, and also makes the copies that the mask tests edit. Tests that
// compare a time with this function freeze the clock first, because the model and the expectation
// read it at different moments.
double nowSeconds()
{
    return double(platform::Clock::now().toMSecsSinceEpoch()) / 1000.0;
}

// The tests rely on these exact numbers. Both times are 10, far before the current time, so a
// moved time is easy to tell from a kept one.
QuipnoteModelPtr storedNote()
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setLocal_uuid(QStringLiteral("A-1"));
    note->setText(QStringLiteral("buy milk"));
    note->setState(1);
    note->setColor_tag(4);
    note->setGlobal_order(7);
    note->setDue_time(100);
    note->setReminder_time(200);
    note->setModified_time(10);
    note->setUpdated_time(10);
    return note;
}

struct MaskCase
{
    const char *name;
    // Applied to the copy, never to the stored note; bits holds what this edit alone must add to
    // the mask.
    std::function<void(QuipnoteModel &)> edit;
    quint64 bits;
};

class ChangeMaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(ChangeMaskTest, EachChangedFieldAddsItsBitAndTakesTheCopysValue)
{
    testsupport::FrozenClock clock;
    const QuipnoteModelPtr note = storedNote();
    // No case sets 0x100 itself, so it shows that new bits are added to the mask rather than
    // replacing it: colour and text together give 0x100 | 0x5 = 0x105.
    note->setModifiedMask(0x100); // an earlier change stays marked
    const QuipnoteModelPtr copy = QNRecordCoder::copy(*note);
    GetParam().edit(*copy);
    note->setModifiedMaskAndTimeCompareModel(*copy);
    EXPECT_EQ(note->modifiedMask(), 0x100 | GetParam().bits);
    // Holds for the unchanged case as well: the update time moves with every comparison, even when
    // no bit is added.
    EXPECT_EQ(note->updated_time(), nowSeconds());
    EXPECT_EQ(note->text(), copy->text());
    EXPECT_EQ(note->color_tag(), copy->color_tag());
    // In the order case the copy holds 1 and bit 0x40 is set, yet the note keeps its 7.
    EXPECT_EQ(note->global_order(), 7) << "orders change only through the order operation";
}

// Not-a-number is unequal to every value but neither smaller nor greater, so a due time compared
// by order alone would miss that change. The last case combines 0x4 and 0x1 into 0x5.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChangeMaskTest,
    ::testing::Values(MaskCase{"unchanged", [](QuipnoteModel &) {}, 0},
                      MaskCase{"text", [](QuipnoteModel &c) { c.setText(QStringLiteral("buy tea")); }, 0x1},
                      MaskCase{"completed", [](QuipnoteModel &c) { c.setIs_completed(true); }, 0x2},
                      MaskCase{"colour", [](QuipnoteModel &c) { c.setColor_tag(1); }, 0x4},
                      MaskCase{"due time", [](QuipnoteModel &c) { c.setDue_time(0); }, 0x8},
                      MaskCase{"due time not a number", [](QuipnoteModel &c) { c.setDue_time(std::nan("")); }, 0x8},
                      MaskCase{"reminder", [](QuipnoteModel &c) { c.setReminder_time(300); }, 0x10},
                      MaskCase{"state", [](QuipnoteModel &c) { c.setState(2); }, 0x20},
                      MaskCase{"order", [](QuipnoteModel &c) { c.setGlobal_order(1); }, 0x40},
                      MaskCase{"colour and text",
                               [](QuipnoteModel &c) {
                                   c.setColor_tag(3);
                                   c.setText(QStringLiteral("x"));
                               },
                               0x5}),
    testsupport::CaseName());

TEST(ChangeMaskTimesTest, AnUnchangedCopyMovesOnlyTheUpdateTime)
{
    testsupport::FrozenClock clock;
    const QuipnoteModelPtr note = storedNote();
    note->setModifiedMaskAndTimeCompareModel(*QNRecordCoder::copy(*note));
    EXPECT_EQ(note->modifiedMask(), 0u);
    EXPECT_EQ(note->modified_time(), 10);
    EXPECT_EQ(note->updated_time(), nowSeconds());
}

// Neither note has a text, and still bit 0x1 is set and the modification time moves, unlike for an
// unchanged copy that has a text.
TEST(ChangeMaskTimesTest, ANoteWithoutTextAlwaysCountsAsChangedText)
{
    testsupport::FrozenClock clock;
    QuipnoteModel note;
    QuipnoteModel copy;
    note.setModifiedMaskAndTimeCompareModel(copy);
    EXPECT_EQ(note.modifiedMask(), 0x1u);
    EXPECT_EQ(note.modified_time(), nowSeconds());
}

TEST(ChangeMaskTimesTest, TrashingSetsTheDeletionTimeAndRestoringClearsIt)
{
    testsupport::FrozenClock clock;
    const QuipnoteModelPtr note = storedNote();
    auto copy = QNRecordCoder::copy(*note);
    // The copy only carries the new state; the deletion time is derived from the change of state
    // and the clock.
    copy->setState(2);
    note->setModifiedMaskAndTimeCompareModel(*copy);
    EXPECT_EQ(note->deleted_time(), nowSeconds());
    EXPECT_EQ(note->modifiedMask(), 0x20u);
    // The restore happens at a later clock reading, and the deletion time must go back to 0 rather
    // than move on to that reading.
    clock.advance(5000);
    copy->setState(1);
    note->setModifiedMaskAndTimeCompareModel(*copy);
    EXPECT_EQ(note->deleted_time(), 0);
    EXPECT_EQ(note->state(), 1);
}

TEST(ChangeMaskTimesTest, FinishingSetsTheCompletionTimeToTheUpdateTimeAndUnfinishingClearsIt)
{
    testsupport::FrozenClock clock;
    const QuipnoteModelPtr note = storedNote();
    auto copy = QNRecordCoder::copy(*note);
    copy->setIs_completed(true);
    note->setModifiedMaskAndTimeCompareModel(*copy);
    EXPECT_TRUE(note->is_completed());
    // Compared with the update time rather than the clock, since both must carry the same stamp.
    EXPECT_EQ(note->completed_time(), note->updated_time());
    copy->setIs_completed(false);
    note->setModifiedMaskAndTimeCompareModel(*copy);
    EXPECT_EQ(note->completed_time(), 0);
}

// Differs from storedNote in the identities, order, text, colour and times, so a merged value
// tells which side it came from: order 1000 is the cloud's, 7 the local one.
QuipnoteModelPtr cloudCopy()
{
    auto cloud = std::make_shared<QuipnoteModel>();
    cloud->setAutoincrement_id(99);
    cloud->setLocal_uuid(QStringLiteral("other"));
    cloud->setSync_id(555);
    cloud->setVersion(3);
    cloud->setConflict_syncid(8);
    cloud->setText(QStringLiteral("from the cloud"));
    cloud->setColor_tag(2);
    cloud->setState(1);
    cloud->setGlobal_order(1000);
    cloud->setModified_time(50);
    cloud->setUpdated_time(60);
    cloud->setDue_time(70);
    return cloud;
}

TEST(NoteMergeTest, AnEmptyMaskTakesTheCloudValuesButKeepsTheLocalIdentitiesMaskAndOrder)
{
    const QuipnoteModelPtr local = storedNote();
    // Set to something other than the cloud's 99, so that the merged record shows whose row number
    // it kept.
    local->setAutoincrement_id(4);
    local->setSync_id(555);
    const QuipnoteModelPtr merged = local->mergWithCloudQNModel(*cloudCopy());
    EXPECT_EQ(merged->autoincrement_id(), 4);
    EXPECT_EQ(merged->local_uuid(), QStringLiteral("A-1"));
    EXPECT_EQ(merged->global_order(), 7);
    EXPECT_EQ(merged->modifiedMask(), 0u);
    EXPECT_EQ(merged->text(), QStringLiteral("from the cloud"));
    EXPECT_EQ(merged->color_tag(), 2);
    EXPECT_EQ(merged->version(), 3);
    EXPECT_EQ(merged->conflict_syncid(), 8);
    EXPECT_EQ(merged->due_time(), 70);
    // The digest is taken from the cloud's text.
    EXPECT_EQ(merged->cloudTextMD5(), NSStringMD5::MD5String(QStringLiteral("from the cloud")));
}

TEST(NoteMergeTest, MaskedTextAndColourKeepTheirLocalValuesAndTimes)
{
    const QuipnoteModelPtr local = storedNote();
    // 0x5 marks text (0x1) and colour (0x4). With them the local times of 10 stay in place of the
    // cloud's 50 and 60, while the due time, whose bit 0x8 is clear, becomes 70.
    local->setModifiedMask(0x5);
    const QuipnoteModelPtr merged = local->mergWithCloudQNModel(*cloudCopy());
    EXPECT_EQ(merged->text(), QStringLiteral("buy milk"));
    EXPECT_EQ(merged->modified_time(), 10);
    EXPECT_EQ(merged->color_tag(), 4);
    EXPECT_EQ(merged->updated_time(), 10);
    EXPECT_EQ(merged->due_time(), 70) << "an unmasked field comes from the cloud";
    EXPECT_EQ(merged->modifiedMask(), 0x5u);
}

// A missing text has to give an empty digest, not the MD5 of an empty string.
TEST(NoteMergeTest, ACloudCopyWithoutTextLeavesTheTextDigestEmpty)
{
    auto cloud = cloudCopy();
    cloud->setText(QString());
    EXPECT_TRUE(storedNote()->mergWithCloudQNModel(*cloud)->cloudTextMD5().isEmpty());
}

struct ImageTypeCase
{
    qint64 type;
    bool image;
};

class AttachImageTypeTest : public ::testing::TestWithParam<ImageTypeCase>
{
};

TEST_P(AttachImageTypeTest, OnlyTypesFortyOneToFortyNineAreImages)
{
    QNAttachModel attach;
    attach.setType(GetParam().type);
    EXPECT_EQ(attach.isImageType(), GetParam().image);
}

// The values on both sides of each bound are tested: 40 and 41 at the lower end, 49 and 50 at the
// upper.
INSTANTIATE_TEST_SUITE_P(Types, AttachImageTypeTest,
                         ::testing::Values(ImageTypeCase{1, false}, ImageTypeCase{40, false}, ImageTypeCase{41, true},
                                           ImageTypeCase{45, true}, ImageTypeCase{49, true}, ImageTypeCase{50, false}),
                         testsupport::CaseName());

TEST(NoteRecordCoderTest, EveryPropertyCrossesUnderItsOwnName)
{
    const QuipnoteModelPtr note = storedNote();
    note->setAutoincrement_id(12);
    // With all 64 bits set the mask is larger than the signed 64-bit integer a QCborValue holds,
    // so the coder has to carry the top bit without loss.
    note->setModifiedMask(0xFFFFFFFFFFFFFFFFull);
    note->setCloudTextMD5(QStringLiteral("ABC"));
    const QCborValue encoded = QNRecordCoder::encode(note);
    const QCborMap properties = encoded.toMap().value(QStringLiteral("properties")).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("autoincrement_id")).toInteger(), 12);
    EXPECT_EQ(properties.value(QStringLiteral("local_uuid")).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(properties.value(QStringLiteral("global_order")).toInteger(), 7);

    // Goes through real CBOR bytes instead of handing the value over directly, so anything lost in
    // serialising would show.
    const QuipnoteModelPtr back = QNRecordCoder::decode<QuipnoteModel>(QCborValue::fromCbor(encoded.toCbor()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->modifiedMask(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(back->text(), QStringLiteral("buy milk"));
    EXPECT_EQ(back->due_time(), 100);

    QNAttachModel attach;
    // The length is given because the key begins with a zero byte, at which a plain C string would
    // end.
    attach.setEncryption_key(QByteArray("\x00\x01key", 5));
    attach.setQuipnote_aid(3);
    const auto attachBack = QNRecordCoder::decode<QNAttachModel>(QNRecordCoder::encodeRecord(&attach));
    ASSERT_TRUE(attachBack);
    EXPECT_EQ(attachBack->encryption_key(), attach.encryption_key());
    EXPECT_EQ(attachBack->quipnote_aid(), 3u);
}

TEST(NoteRecordCoderTest, ARecordOfAnotherClassOrOfWrongFieldTypesIsNotMade)
{
    const QCborValue note = QNRecordCoder::encode(storedNote());
    EXPECT_FALSE(QNRecordCoder::decode<QNAttachModel>(note)) << "a note where an attachment is asked for";

    // The class name and the requested class agree here, and the record is still refused: a
    // matching name alone does not make a class decodable.
    QCborMap foreign = note.toMap();
    foreign.insert(QStringLiteral("class"), QStringLiteral("QObject"));
    EXPECT_FALSE(QNRecordCoder::decodeRecordOfClass(foreign, &QObject::staticMetaObject));

    // QCborMap is a value type, so the inner map is changed as a copy and has to be inserted again
    // to take effect. The text in place of the integer state must refuse the whole record, not
    // just leave that field at its default.
    QCborMap wrongType = note.toMap();
    QCborMap properties = wrongType.value(QStringLiteral("properties")).toMap();
    properties.insert(QStringLiteral("state"), QStringLiteral("1; DROP TABLE"));
    wrongType.insert(QStringLiteral("properties"), properties);
    EXPECT_FALSE(QNRecordCoder::decode<QuipnoteModel>(wrongType));

    // Two valid notes and the number 5 give no list at all, rather than a list of the two.
    EXPECT_FALSE(QNRecordCoder::decodeList<QuipnoteModel>(QCborArray{note, QNRecordCoder::encode(cloudCopy()), 5}))
        << "one bad element spoils the list";
}

TEST(NoteRecordCoderTest, CountsConditionsAndGroupsCrossToo)
{
    auto counts = std::make_shared<QNCountModel>();
    counts->trash_count = 4;
    counts->reminder_count = 2;
    const auto countsBack = QNRecordCoder::decode<QNCountModel>(QNRecordCoder::encode(counts));
    ASSERT_TRUE(countsBack);
    EXPECT_EQ(countsBack->trash_count, 4);
    EXPECT_EQ(countsBack->reminder_count, 2);

    auto condition = std::make_shared<QNConditionModel>();
    // Percent sign and underscore are wildcards in an SQL LIKE pattern; the coder must pass them
    // on unchanged, without escaping.
    condition->contain_str = QStringLiteral("50%_off");
    condition->hasCompletdCondi = true;
    const auto conditionBack = QNRecordCoder::decode<QNConditionModel>(QNRecordCoder::encode(condition));
    ASSERT_TRUE(conditionBack);
    EXPECT_EQ(conditionBack->contain_str, QStringLiteral("50%_off"));
    EXPECT_TRUE(conditionBack->hasCompletdCondi);

    QNGroupModel group;
    group.name = QStringLiteral("Work");
    // The fraction shows that the time crosses as a floating-point number; 1.5 is exact in binary,
    // so comparing for equality is sound.
    group.created_timestamp = 1.5;
    const auto groupBack = QNRecordCoder::decode<QNGroupModel>(QNRecordCoder::encodeRecord(&group));
    ASSERT_TRUE(groupBack);
    EXPECT_EQ(groupBack->created_timestamp, 1.5);
    EXPECT_TRUE(QuipnoteModel::supportsSecureCoding());
    // The group was encoded and decoded just above all the same, so the coder does not depend on
    // this answer.
    EXPECT_FALSE(QNGroupModel::supportsSecureCoding());
}

} // namespace
