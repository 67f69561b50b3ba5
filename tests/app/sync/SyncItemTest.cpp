// The sync item as its callers see it: its id and equality, the receiving
// side of a one-way item, the settings read through the manager, the last
// sync times read from the stored records, and whether a phone's app can sync
// photo metadata.

#include "SyncRecordTestSupport.h"
#include "support/CaseName.h"
#include "sync/ZVSyncUnequalItem.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace syncrecordtest;

namespace {

// --- Item id and equality ----------------------------------------------------

struct IdCase
{
    const char *name;
    const char *uuid1;
    const char *uuid2;
    // Types 1, 2 and 3 have the titles Photo, Audio and Video. The values 0 and 4 both end the id
    // with "Default", so ids of such types do not tell them apart.
    qint64 fileType;
    // The smaller UUID comes first: "ABC123" goes before "Mac" because 'A' is 65 and 'M' is 77,
    // and "Mac" before "phone-1" because 'p' is 112. One empty UUID drops both from the id: "Mac"
    // with "" gives "::Photo", not "::Mac::Photo".
    const char *expectedID;
};

class SyncItemIdTest : public ::testing::TestWithParam<IdCase>
{
};

TEST_P(SyncItemIdTest, TheIdSortsTheTwoUUIDsAndEndsWithTheTypeTitle)
{
    const IdCase &c = GetParam();
    ZVSyncDevice first(QString::fromLatin1(c.uuid1));
    ZVSyncDevice second(QString::fromLatin1(c.uuid2));
    const auto item = ZVSyncItem::itemWithDevice1Device2FileType(&first, &second, c.fileType);
    // The second item is of the two-way kind as well as swapped, so the id must depend neither on
    // the order of the devices nor on the kind of item.
    const auto swapped = ZVSyncEqualItem::itemWithDevice1Device2FileType(&second, &first, c.fileType);
    EXPECT_EQ(item->itemID(), QString::fromLatin1(c.expectedID));
    EXPECT_EQ(swapped->itemID(), item->itemID()) << "the order of the devices does not change the id";
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncItemIdTest,
                         ::testing::Values(IdCase{"PhoneAfterMac", "Mac", "phone-1", 1, "Mac::phone-1::Photo"},
                                           IdCase{"PhoneBeforeMac", "ABC123", "Mac", 1, "ABC123::Mac::Photo"},
                                           IdCase{"Audio", "Mac", "phone-1", 2, "Mac::phone-1::Audio"},
                                           IdCase{"Video", "Mac", "phone-1", 3, "Mac::phone-1::Video"},
                                           IdCase{"TypeFour", "Mac", "phone-1", 4, "Mac::phone-1::Default"},
                                           IdCase{"TypeZero", "Mac", "phone-1", 0, "Mac::phone-1::Default"},
                                           IdCase{"NoPhoneBound", "Mac", "", 1, "::Photo"},
                                           IdCase{"NeitherHasAUUID", "", "", 1, "::Photo"}),
                         testsupport::CaseName());

TEST(SyncItemTest, ThePhotoItemOfTheLibraryAndThePhoneIsNamedByThePhonesId)
{
    // This check has to come before BoundPhone is constructed, since an empty phone UUID is what
    // gives the short id.
    EXPECT_EQ(photoItem()->itemID(), QStringLiteral("::Photo")) << "no phone bound";
    BoundPhone bound;
    const QString phoneId = ZVSyncPhoneDevice::sharedInstance()->deviceUUID();
    // The phone's id is not fixed here, so the expected order is worked out with the same
    // comparison. An id that starts with a digit goes before "Mac", one that starts with a
    // lower-case letter after it. Both branches are turned into QString so that the conditional
    // has one type even where Qt's + yields string builders.
    const QString expected = phoneId < QStringLiteral("Mac")
                                 ? QString(phoneId + QStringLiteral("::Mac::Photo"))
                                 : QString(QStringLiteral("Mac::") + phoneId + QStringLiteral("::Photo"));
    EXPECT_EQ(photoItem()->itemID(), expected);
}

// Equality is stricter than the id: items with swapped devices share an itemID but are not equal.
// Neither test can stand in for the other.
TEST(SyncItemTest, EqualityComparesTheDevicesInPlaceAndTheTypeButNotTheKind)
{
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    // A separate object with the same UUID, to show that devices are matched by UUID and not by
    // address.
    ZVSyncDevice samePhone(QStringLiteral("phone-1"));
    const auto item = ZVSyncItem::itemWithDevice1Device2FileType(&mac, &phone, 1);

    struct Case
    {
        const char *what;
        ZVSyncItemPtr other;
        bool equal;
    };
    // Built outside the list because the master has to be set first. The master is state that the
    // other items lack, and equality must ignore it.
    const auto unequal = ZVSyncUnequalItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    unequal->setMasterDevice(&phone);
    // The swapped row fails although its id would match. The last row passes the computer twice,
    // so that device2 alone differs from the item under test.
    const QList<Case> cases{
        {"the same devices and type", ZVSyncItem::itemWithDevice1Device2FileType(&mac, &phone, 1), true},
        {"another device object of the same UUID", ZVSyncItem::itemWithDevice1Device2FileType(&mac, &samePhone, 1),
         true},
        {"a two-way item", ZVSyncEqualItem::itemWithDevice1Device2FileType(&mac, &phone, 1), true},
        {"a one-way item with a master", unequal, true},
        {"the devices swapped", ZVSyncItem::itemWithDevice1Device2FileType(&phone, &mac, 1), false},
        {"another type", ZVSyncItem::itemWithDevice1Device2FileType(&mac, &phone, 2), false},
        {"another phone", ZVSyncItem::itemWithDevice1Device2FileType(&mac, &mac, 1), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(item->isEqual(c.other.get()), c.equal) << c.what;
    }
    EXPECT_FALSE(item->isEqual(nullptr));
}

TEST(SyncItemTest, EachKindMakesItselfAndKeepsTheDevicesInTheOrderGiven)
{
    // The UUIDs are named against the order of the variables: "b-device" is device1 and sorts
    // after "a-device". An item that stored its devices sorted, as the id has them, would fail the
    // pointer checks below. Those checks also show that items point to the caller's devices, which
    // must therefore outlive them.
    ZVSyncDevice a(QStringLiteral("b-device"));
    ZVSyncDevice b(QStringLiteral("a-device"));
    const auto plain = ZVSyncItem::itemWithDevice1Device2FileType(&a, &b, 1);
    const auto equal = ZVSyncEqualItem::itemWithDevice1Device2FileType(&a, &b, 1);
    const auto unequal = ZVSyncUnequalItem::itemWithDevice1Device2FileType(&a, &b, 1);
    // The three factories share one name, so the class written before the :: decides which kind is
    // made.
    EXPECT_EQ(plain->kind(), ZVSyncItem::Kind::Base);
    EXPECT_EQ(equal->kind(), ZVSyncItem::Kind::Equal);
    EXPECT_EQ(unequal->kind(), ZVSyncItem::Kind::Unequal);
    EXPECT_EQ(unequal->device1(), &a);
    EXPECT_EQ(unequal->device2(), &b);
    EXPECT_FALSE(plain->cancel());
}

// The receiving side is worked out from the master: the device that does not match it is returned.
// With no master, or one that matches neither device, the answer is null, and callers have to
// expect that.
TEST(SyncItemTest, TheReceivingSideOfAOneWayItemIsTheOtherDeviceOrNone)
{
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    ZVSyncDevice stranger(QStringLiteral("stranger"));
    ZVSyncDevice macTwin(QStringLiteral("Mac"));
    const auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    EXPECT_EQ(item->slaveDevice(), nullptr) << "no master yet";
    item->setMasterDevice(&mac);
    EXPECT_EQ(item->slaveDevice(), &phone);
    item->setMasterDevice(&phone);
    EXPECT_EQ(item->slaveDevice(), &mac);
    item->setMasterDevice(&macTwin);
    EXPECT_EQ(item->slaveDevice(), &phone) << "devices are equal by UUID";
    // A master that is neither device must not make one of the two the receiver, as a bare "not
    // device1, so device1" choice would.
    item->setMasterDevice(&stranger);
    EXPECT_EQ(item->slaveDevice(), nullptr);
}

TEST(SyncItemTest, TheChangedFilesAreKeptAsGiven)
{
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    const auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    ZVSyncFileList files{file(QStringLiteral("/ROOT__DIR/DCIM/a.jpg")), file(QStringLiteral("/ROOT__DIR/DCIM/b.jpg"))};
    item->setChangedFiles(files);
    // The local list goes from two entries to one after it was handed over. The size alone is
    // checked, which says nothing about whether the file records themselves are shared.
    files.removeLast();
    EXPECT_EQ(item->changedFiles().size(), 2) << "the item keeps its own list";
}

TEST(SyncItemTest, TheDescriptionNamesTheIdTheDevicesAndTheScopes)
{
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    const auto item = ZVSyncItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    // Scopes are read from the item instead of being fixed, because settings go by id and another
    // test in this process sets scopes for this same id. The three-argument arg() fills the places
    // in one pass, so a percent sign in a device's description is not taken for a place.
    EXPECT_EQ(item->description(),
              QStringLiteral("{itemID=Mac::phone-1::Photo, device1=%1, device2=%2, scopes=%3}")
                  .arg(mac.description(), phone.description(),
                       item->scopes() ? item->scopes()->join(QStringLiteral(", ")) : QStringLiteral("(null)")));
}

TEST(SyncItemTest, TwoItemsOfOneIdSeeTheSameSettings)
{
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    const auto item = ZVSyncEqualItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    // The twin differs in kind and in device order, so it is not equal to the item. The id is what
    // they have in common, and the settings must be found by it.
    const auto twin = ZVSyncUnequalItem::itemWithDevice1Device2FileType(&phone, &mac, 1);
    // The flag is set through one item and read through the other, in both directions and with
    // both values, so a default value cannot pass both checks. The cached value is read at once,
    // without waiting.
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(item, true);
    EXPECT_TRUE(twin->isRealTimeSync());
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(twin, false);
    EXPECT_FALSE(item->isRealTimeSync());

    bool done = false;
    ZVSynchManager::sharedManager()->updateStartTypeWithItemTypeCompletion(
        item, 1, [&](bool, const platform::Error &) { done = true; });
    // The start type is read after the completion has run; a timeout ends the test here instead of
    // comparing an old value.
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    EXPECT_EQ(twin->startType(), 1);

    item->updateScopesWithScopes({QStringLiteral("Camera"), QStringLiteral("Screenshots")});
    // This update takes no callback, so the twin is polled. Its scopes are optional and must hold
    // a value before they are dereferenced below.
    ASSERT_TRUE(testsupport::waitFor([&] { return twin->scopes().has_value(); }));
    EXPECT_EQ(*twin->scopes(), (texts({"Camera", "Screenshots"})));
}

// --- Last sync times ---------------------------------------------------------

TEST(SyncItemTimesTest, AnItemNeverSyncedGetsNoTimesAndItsCallbackStillRuns)
{
    BoundPhone bound;
    const auto item = photoItem();
    // Both times are filled in first, so that finding them invalid later proves the update cleared
    // them and did not merely leave them unset.
    item->setLastSyncStartTime(QDateTime::currentDateTimeUtc());
    item->setLastSyncEndTime(QDateTime::currentDateTimeUtc());
    // Starts as null, so one comparison shows both that the callback ran and that it was given
    // this very item.
    ZVSyncItemPtr called;
    item->updateSyncTimeWithCompletion([&](const ZVSyncItemPtr &answered) { called = answered; });
    EXPECT_EQ(called, item) << "with no track folder the callback runs at once";
    EXPECT_FALSE(item->lastSyncStartTime().isValid());
    EXPECT_FALSE(item->lastSyncEndTime().isValid());
}

TEST(SyncItemTimesTest, TheTimesComeFromTheNewestStoredRecord)
{
    BoundPhone bound;
    const auto item = photoItem();
    const QDateTime olderStart = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QDateTime newerStart = QDateTime::fromSecsSinceEpoch(1700003600, Qt::UTC);
    // The newer run starts 3600 seconds after the older one and lasts 125 seconds; the older lasts
    // 10. No two of the four times are equal, so a start taken from one record and an end from the
    // other would be noticed.
    const QDateTime newerEnd = QDateTime::fromSecsSinceEpoch(1700003725, Qt::UTC);
    writeRecord(item, olderStart, olderStart.addSecs(10));
    writeRecord(item, newerStart, newerEnd);

    bool called = false;
    bool onMainThread = false;
    item->updateSyncTimeWithCompletion([&](const ZVSyncItemPtr &) {
        called = true;
        onMainThread = QThread::currentThread() == qApp->thread();
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return called; }));
    EXPECT_TRUE(onMainThread);
    // Compared in whole seconds, so neither the time zone of the stored value nor a fraction of a
    // second matters.
    EXPECT_EQ(item->lastSyncStartTime().toSecsSinceEpoch(), newerStart.toSecsSinceEpoch());
    EXPECT_EQ(item->lastSyncEndTime().toSecsSinceEpoch(), newerEnd.toSecsSinceEpoch());
}

TEST(SyncItemTimesTest, ARecordWithoutAnEndTimeGivesNoEndTime)
{
    BoundPhone bound;
    const auto item = photoItem();
    writeRecord(item, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    // A leftover end time must be replaced by an invalid one; if it were kept, an unfinished run
    // would seem to have ended.
    item->setLastSyncEndTime(QDateTime::currentDateTimeUtc());
    bool called = false;
    item->updateSyncTimeWithCompletion([&](const ZVSyncItemPtr &) { called = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return called; }));
    EXPECT_EQ(item->lastSyncStartTime().toSecsSinceEpoch(), 1700000000);
    EXPECT_FALSE(item->lastSyncEndTime().isValid());
}

// --- Photo-metadata capability -----------------------------------------------

struct VersionCase
{
    const char *version;
    bool supported;
};

class SyncPhotoMetaDataVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(SyncPhotoMetaDataVersionTest, VersionsFrom410OnSupportMetadataComparedAsNumbers)
{
    // Read as UTF-8 because one row is written in Arabic-Indic digits, which must not count as
    // numbers.
    EXPECT_EQ(
        ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaDataWithVersion(QString::fromUtf8(GetParam().version)),
        GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SyncPhotoMetaDataVersionTest,
    ::testing::Values(VersionCase{"4.1.0", true}, VersionCase{"4.1.0-beta", true}, VersionCase{"4.1", true},
                      VersionCase{"4.1.0.0", true}, VersionCase{"4.1.1", true}, VersionCase{"4.2", true},
                      VersionCase{"5.0", true}, VersionCase{"10.0", true}, VersionCase{"4.10.0", true},
                      VersionCase{"04.01.00", true}, VersionCase{"12345678901234567890.0", true},
                      VersionCase{"4.0.9", false}, VersionCase{"4.0.10", false}, VersionCase{"3.9.9-x", false},
                      VersionCase{"4", false}, VersionCase{"9.1", true}, VersionCase{"0.9", false},
                      VersionCase{"", false}, VersionCase{"-4.1.0", false}, VersionCase{"v4.1.0", false},
                      VersionCase{" 4.1.0", false}, VersionCase{"beta", false}, VersionCase{"٤.١.٠", false}),
    testsupport::CaseName());

TEST(SyncPhotoMetaDataTest, ThePhonesAppVersionDecidesAndNoPhoneMeansNo)
{
    EXPECT_FALSE(ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(nullptr));
    testsupport::SimulatedPhoneOptions newer;
    // Compared as text, "10.2.1" would come before "4.1.0", so this version also shows that the
    // numeric comparison is used for a real client.
    newer.identity.insert(QStringLiteral("orvelloVersion"), QStringLiteral("10.2.1-release"));
    BoundPhone bound(newer);
    EXPECT_TRUE(ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(bound.phone().client()));

    testsupport::SimulatedPhoneOptions older;
    older.serialNumber = QStringLiteral("OLDER1");
    older.identity.insert(QStringLiteral("orvelloVersion"), QStringLiteral("4.0.9"));
    // This phone is not the bound one. The bound phone, with version 10.2.1, stays in place, so a
    // false answer shows that the client passed in decides.
    testsupport::SimulatedPhone olderPhone(older);
    bool read = false;
    olderPhone.client()->updateDeviceInfoWithCallback(
        [&](const QVariantMap &, const platform::Error &) { read = true; });
    // The device info has to be read first: an empty version also gives false, and the check below
    // would then pass without 4.0.9 ever being compared.
    ASSERT_TRUE(testsupport::waitFor([&] { return read; }));
    EXPECT_FALSE(ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(olderPhone.client()));
}

} // namespace
