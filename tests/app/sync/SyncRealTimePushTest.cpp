// The real-time push of the phone's changes to the computer while sync is on:
// the photo item owns photos only, on this path as in a full run. A video
// the user copies into the camera folder stays on the phone alone: nothing
// of it reaches the computer's library or its star-and-rotation store, and a
// full run afterwards leaves it alone too.

#include "SyncPushSupport.h"

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString NewPhoto = QStringLiteral("DCIM/Camera/new.jpg");
const QString Video = QStringLiteral("DCIM/Camera/clip.mp4");

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 53) % 360, 180, 150), 16 + 8 * n, 24);
}

QStringList libraryVideos()
{
    return syncharness::filesBelow(SyncHarness::library()->fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypeVideo));
}

class SyncRealTimePushTest : public ::testing::Test
{
protected:
    void SetUp() override { syncharness::syncOnceWithAutomaticSync(h, Keep, photo(1)); }

    SyncHarness h;
};

// The whole road: the phone's change monitor reports what the user copied,
// and the main window starts the push as it does while sync is on.
TEST_F(SyncRealTimePushTest, AVideoCopiedOntoThePhoneStaysThereWhileANewPhotoIsPushed)
{
    syncharness::PhoneNoticePusher pusher;
    h.putOnPhone(Video, QByteArray(64 * 1024, 'v'));
    h.putOnPhone(NewPhoto, photo(2));
    // Both reported, in one notice or several; each starts a push.
    ASSERT_TRUE(pusher.pushUntil([](const QStringList &reported) {
        return reported.contains(QStringLiteral("clip.mp4")) && reported.contains(QStringLiteral("new.jpg"));
    })) << testing::PrintToString(pusher.reported());

    EXPECT_EQ(SyncHarness::inLibrary(NewPhoto), photo(2)) << "the photo was pushed";
    EXPECT_EQ(libraryVideos(), QStringList());
    EXPECT_FALSE(SyncHarness::libraryMetaData(Video)) << "no row for the video";
    EXPECT_EQ(h.onPhone(Video), QByteArray(64 * 1024, 'v'));

    // A full run afterwards finds the photos in sync and leaves the video.
    const syncharness::RunOutcome next = h.runTwoWay(true);
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(libraryVideos(), QStringList());
    EXPECT_EQ(h.phoneFiles(), (QStringList{Video, Keep, NewPhoto}));
}

// A one-way run from the phone that names a video among its changes, by
// whatever road it came: the engine takes the photo and leaves the video.
TEST_F(SyncRealTimePushTest, AOneWayRunFromThePhoneTakesItsPhotosOnly)
{
    h.putOnPhone(Video, QByteArray(64 * 1024, 'v'));
    h.putOnPhone(NewPhoto, photo(3));
    ZVSyncFileList changed;
    for (const QString &relative : {Video, NewPhoto}) {
        platform::Error error;
        const ZVFilePtr onPhone = ZVSyncPhoneDevice::sharedInstance()->client()->device()->transport()->fileAtPath(
            testsupport::SimulatedPhone::phonePath(relative), &error);
        ASSERT_TRUE(onPhone) << error.description().toStdString();
        const ZVSyncFilePtr file =
            ZVSyncFile::transformFromFileClient(onPhone, ZVSyncPhoneDevice::sharedInstance()->client());
        ASSERT_TRUE(file);
        file->setChangedType(ZVSyncFile::ChangedAdded);
        changed.append(file);
    }
    auto push = ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                  ZVSyncPhoneDevice::sharedInstance(), 1);
    push->setMasterDevice(ZVSyncPhoneDevice::sharedInstance());
    push->setChangedFiles(changed);
    bool ended = false;
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        push, true, [&](const ZVSyncSessionPtr &, const platform::Error &) { ended = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }, 60000));

    EXPECT_EQ(SyncHarness::inLibrary(NewPhoto), photo(3));
    EXPECT_EQ(libraryVideos(), QStringList());
    EXPECT_FALSE(SyncHarness::libraryMetaData(Video));
}

} // namespace
