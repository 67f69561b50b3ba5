// What every photo data provider answers the same way: the folder prefixes of
// its two storages, the file models it makes, its weakly held page, and the
// process-wide transfer flags.

#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "platform/Dispatch.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVImageFile.h"

#include <gtest/gtest.h>

namespace {

using testsupport::waitFor;

// The expected strings are written out in full rather than built from the code under test, except
// for the phone rows, which start from the ZVPhoneFolder constants. One table covers all three
// providers, so a difference between them stands out row by row.
TEST(PhotoDataProviderContractTest, FolderOperationsOfTheBaseAndOfThePhone)
{
    ZVPhotoDataProvider base;
    ZVPhotoLocalDataProvider local;
    testsupport::SimulatedPhoneOptions withCard;
    // The simulated phone needs a card here. Without one SDCardDir() answers with an empty string,
    // as the next test shows, and the phone's SD rows would not match.
    withCard.sdcard = true;
    testsupport::SimulatedPhone phone(withCard);
    ZVPhotoPhoneDataProvider onPhone;
    // The client has to be set before the table below, because each provider is asked while the
    // list is being built and not in the loop.
    onPhone.setClient(phone.client());
    const QString root = ZVPhoneFolder::InternalStoragePath + QLatin1Char('/');
    const QString sd = ZVPhoneFolder::SDCardPath + QLatin1Char('/');

    struct Case
    {
        // Names the row in a failure message, since the rows all share one EXPECT_EQ.
        const char *what;
        QString value;
        QString expected;
    };
    // Root and card prefixes end in a slash and folder names are appended directly: "/ROOT__DIR/"
    // plus "DCIM/Camera/" gives "/ROOT__DIR/DCIM/Camera/". The screenshots answer is the exception
    // twice over: it has no trailing slash, and it stays under ROOT__DIR even when the SD card is
    // asked for. The base also answers the lower case call in lower case when its second argument
    // is false.
    const QList<Case> cases{
        {"base root", base.rootDir(), QStringLiteral("/ROOT__DIR/")},
        {"base SD card", base.SDCardDir(), QStringLiteral("/SDCARD__DIR/")},
        {"base camera", base.cameraDirWithIncludedSDCard(false), QStringLiteral("/ROOT__DIR/DCIM/Camera/")},
        {"base SD camera", base.cameraDirWithIncludedSDCard(true), QStringLiteral("/SDCARD__DIR/DCIM/Camera/")},
        {"base camera, lower case asked not", base.cameraDirWithIncludedSDCardLowercase(false, false),
         QStringLiteral("/ROOT__DIR/dcim/camera/")},
        {"base from computer", base.fromMacDirWithIncludedSDCard(true), QStringLiteral("/SDCARD__DIR/DCIM/FromMac/")},
        {"base screenshots", base.screenShotsDirWithIncludedSDCard(true),
         QStringLiteral("/ROOT__DIR/Pictures/Screenshots")},
        {"library camera", local.cameraDirWithIncludedSDCard(false), QStringLiteral("/ROOT__DIR/DCIM/Camera/")},
        {"phone root", onPhone.rootDir(), root},
        {"phone SD card", onPhone.SDCardDir(), sd},
        {"phone camera", onPhone.cameraDirWithIncludedSDCard(false), root + QStringLiteral("DCIM/Camera/")},
        {"phone SD camera, lower case", onPhone.cameraDirWithIncludedSDCardLowercase(true, true),
         sd + QStringLiteral("dcim/camera/")},
        {"phone from computer", onPhone.fromMacDirWithIncludedSDCard(false), root + QStringLiteral("DCIM/FromMac/")},
        // The screenshots folder is a uniPath for every provider.
        {"phone screenshots", onPhone.screenShotsDirWithIncludedSDCard(true),
         QStringLiteral("/ROOT__DIR/Pictures/Screenshots")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.toStdString(), c.expected.toStdString()) << c.what;
}

// Two ways to have no prefix: a phone is bound but has no card, or no phone is bound at all. Both
// answer with an empty string and not with a lone slash, so a caller can test for emptiness before
// appending a folder.
TEST(PhotoDataProviderContractTest, APhoneWithoutSDCardHasNoSDCardPrefix)
{
    testsupport::SimulatedPhone phone;
    ZVPhotoPhoneDataProvider provider;
    provider.setClient(phone.client());
    EXPECT_TRUE(provider.SDCardDir().isEmpty());
    ZVPhotoPhoneDataProvider unbound;
    EXPECT_TRUE(unbound.rootDir().isEmpty());
}

TEST(PhotoDataProviderContractTest, FileModelsFollowTheProviderAndItsPhone)
{
    // The file outlives the phone below, so when a model is refused later on, the cause is the
    // provider and not the file.
    const ZVFilePtr file = std::make_shared<ZVImageFile>(QStringLiteral("/storage/emulated/0/DCIM/Camera/a.jpg"));
    ZVPhotoPhoneDataProvider phoneProvider;
    {
        testsupport::SimulatedPhone phone;
        phoneProvider.setClient(phone.client());
        // The model is declared after the phone in the same block and is destroyed before it, so
        // it cannot keep the client alive for the checks after the block.
        const ZVViewModelPtr model = ZVViewModelDataProvider::initWithZVFileDataProvider(file, &phoneProvider);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->client(), phone.client());
        EXPECT_EQ(model->zvfile(), file);
    }
    // The phone has gone, and with it the client the provider held weakly.
    EXPECT_EQ(phoneProvider.client(), nullptr);
    // A phone provider whose client has gone makes no model at all, rather than one with a null
    // client.
    EXPECT_FALSE(ZVViewModelDataProvider::initWithZVFileDataProvider(file, &phoneProvider));

    // For the library a null client is the normal state: the model is made and simply has no
    // phone.
    ZVPhotoLocalDataProvider local;
    const ZVViewModelPtr model = ZVViewModelDataProvider::initWithZVFileDataProvider(file, &local);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->client(), nullptr);

    ZVPhotoDataProvider base;
    // Neither the plain base provider nor a null provider can make a model; both calls give back
    // an empty pointer.
    EXPECT_FALSE(ZVViewModelDataProvider::initWithZVFileDataProvider(file, &base));
    EXPECT_FALSE(ZVViewModelDataProvider::initWithZVFileDataProvider(file, nullptr));
}

TEST(PhotoDataProviderContractTest, ThePhoneFetchWithoutAPhoneAnswersWithAnErrorAfterReturning)
{
    ZVPhotoPhoneDataProvider provider;
    bool answered = false;
    bool answeredDuringCall = false;
    // Starts with an entry so that the emptiness check at the end proves the callback delivered an
    // empty map. An empty start would pass even if nothing had been assigned.
    ZVFileListMap library{{QStringLiteral("stale"), {}}};
    platform::Error error;
    // True only while the fetch call is on the stack. The callback copies it, so an answer given
    // before the call returned would be recorded as true.
    bool calling = true;
    provider.fetchPhotoLibraryWithIgnoreCacheCallback(true, [&](const ZVFileListMap &result, const platform::Error &e) {
        answeredDuringCall = calling;
        library = result;
        error = e;
        answered = true;
    });
    calling = false;
    // Stops the test if no answer comes, because the checks below would otherwise read the
    // starting values.
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_FALSE(answeredDuringCall) << "a caller that sets its spinner after the call must still see it cleared";
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(error.domain(), ZVPhotoDataProviderErrorDomain);
    EXPECT_EQ(error.code(), ZVPhotoDataProviderErrorGeneral);
}

TEST(PhotoDataProviderContractTest, TheBaseFetchAndThePhoneMetaDataFetchNeverAnswer)
{
    ZVPhotoDataProvider base;
    ZVPhotoPhoneDataProvider phone;
    // Both callbacks count into the same variable, so one answer from either provider is enough to
    // fail the final check.
    int answers = 0;
    base.fetchPhotoLibraryWithIgnoreCacheCallback(false,
                                                  [&](const ZVFileListMap &, const platform::Error &) { ++answers; });
    phone.fetchPhotoMetaDatasWithIgnoreCacheCompletion(false, [&](const auto &) { ++answers; });
    // Anything either queued to the main thread would run before this sentinel.
    bool sentinel = false;
    platform::Dispatch::main([&] { sentinel = true; });
    ASSERT_TRUE(waitFor([&] { return sentinel; }));
    EXPECT_EQ(answers, 0);
}

// The counter is read straight after each call without running the event loop, so a block that was
// queued instead of run would leave it one short.
TEST(PhotoDataProviderContractTest, ExportAndDeleteBlocksRunAtOnceAndNoBlockIsNoCall)
{
    ZVPhotoPhoneDataProvider provider;
    int runs = 0;
    provider.exportRemoteFilesUsingBlock([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    provider.deleteRemoteFilesUsingBlock([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // Both spellings of an empty block are passed, and the count has to stay at 2.
    provider.exportRemoteFilesUsingBlock({});
    provider.deleteRemoteFilesUsingBlock(nullptr);
    EXPECT_EQ(runs, 2);
}

// A page that goes away must not be called through a dangling pointer.
class Page : public QObject, public ZVPhotoDataProviderDelegate
{
};

TEST(PhotoDataProviderContractTest, ThePageIsHeldWeakly)
{
    ZVPhotoPhoneDataProvider provider;
    // Allocated by hand because the test deletes the page itself while the provider still refers
    // to it.
    auto *page = new Page;
    provider.setDelegate(page);
    EXPECT_EQ(provider.delegate(), page);
    // A page that implements nothing answers "not shown" for every operation.
    qint64 action = 0;
    EXPECT_FALSE(provider.delegate()->dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
        &provider, 1, QStringLiteral("/tmp/x"), &action));
    EXPECT_EQ(action, 0);
    // The answer is an optional. No value means the page has no opinion, which differs from an
    // explicit false.
    EXPECT_FALSE(provider.delegate()->dataProviderShouldStopExecProgressTask(&provider).has_value());
    delete page;
    EXPECT_EQ(provider.delegate(), nullptr);
}

TEST(PhotoHandlingFlagTest, AnyOneFlagHoldsBackTheSyncStart)
{
    // The flags belong to the whole process, so an earlier test may have left some of them set.
    // That is why they are all cleared before the first check.
    ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();
    ASSERT_EQ(flags, ZVPhotoHandlingFlag::shareInstance());
    using Setter = void (ZVPhotoHandlingFlag::*)(bool);
    // Pointers to the setters let one loop treat the six flags alike. The index printed on failure
    // is the position in this list: 0 is the local delete, 5 the phone import.
    const QList<Setter> setters{
        &ZVPhotoHandlingFlag::setIsHandlingLocalDel,    &ZVPhotoHandlingFlag::setIsHandlingPhoneDel,
        &ZVPhotoHandlingFlag::setIsHandlingLocalExport, &ZVPhotoHandlingFlag::setIsHandlingPhoneExport,
        &ZVPhotoHandlingFlag::setIsHandlingLocalImport, &ZVPhotoHandlingFlag::setIsHandlingPhoneImport};
    for (Setter set : setters)
        (flags->*set)(false);
    EXPECT_FALSE(flags->hasHandlingOperation());
    // Each flag is raised alone and lowered again before the next one, so a flag that
    // hasHandlingOperation() ignored could not hide behind another.
    for (int i = 0; i < setters.size(); ++i) {
        (flags->*setters[i])(true);
        EXPECT_TRUE(flags->hasHandlingOperation()) << i;
        (flags->*setters[i])(false);
    }
    EXPECT_FALSE(flags->hasHandlingOperation());
}

} // namespace
