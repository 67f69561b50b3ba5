// Monitors report what changes on the phone's side: files added, removed and
// changed on disk reach the library, file-change, folder and device monitors.

#include "PhoneTestSupport.h"
#include "platform/Dispatch.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// Collects notices from any thread.
class Notices
{
public:
    // The returned block keeps a pointer to this object, so the object has to stay alive for as
    // long as a monitor may call the block.
    ZVDeviceClient::ChangeBlock block()
    {
        return [this](const ZVFileListMap &notice) {
            QMutexLocker lock(&m_mutex);
            m_notices << notice;
            // Sticky: one notice on the main thread keeps it true, whatever thread later ones
            // arrive on.
            m_onMain = m_onMain || platform::Dispatch::isMainThread();
        };
    }
    // Paths listed under the key in any notice so far.
    QStringList paths(const QString &key) const
    {
        // Joins the lists of all notices in order of arrival and keeps repeats, so the size of the
        // result counts listings, not distinct files.
        QMutexLocker lock(&m_mutex);
        QStringList result;
        for (const ZVFileListMap &notice : m_notices)
            for (const ZVFilePtr &file : notice.value(key))
                result << file->path();
        return result;
    }
    // The file from the earliest notice that lists one under the key, or null while there is none,
    // which lets callers poll it.
    ZVFilePtr first(const QString &key) const
    {
        QMutexLocker lock(&m_mutex);
        for (const ZVFileListMap &notice : m_notices)
            if (!notice.value(key).isEmpty())
                return notice.value(key).first();
        return nullptr;
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        // Counts notices, not files: one notice may list several files, or none under the key a
        // test looks at.
        return int(m_notices.size());
    }
    bool anyOnMain() const
    {
        QMutexLocker lock(&m_mutex);
        return m_onMain;
    }

private:
    // Mutable so that the const readers can lock it too. Blocks may run on another thread while
    // the test reads.
    mutable QMutex m_mutex;
    QList<ZVFileListMap> m_notices;
    bool m_onMain = false;
};

TEST(LibraryMonitorTest, FilesAddedAndRemovedOnThePhoneReachTheirLibrariesMonitor)
{
    TestPhone phone;
    Notices photos, videos, audio;
    // All three monitors are in place before the first file is written, so each of the files
    // counts as an addition.
    phone.client().registerPhotoLibraryChangeWithBlock(photos.block());
    phone.client().registerVideoLibraryChangeWithBlock(videos.block());
    phone.client().registerAudioLibraryChangeWithBlock(audio.block());

    phone.writePhoto(QStringLiteral("DCIM/Camera/new.jpg"));
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("Movies/clip.mp4")), Qt::red);
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/song.mp3")), QStringLiteral("S"), QStringLiteral("A"),
                           QStringLiteral("B"), 1);
    phone.write(QStringLiteral("Documents/plain.txt"), "not media");

    const QString photoPath = TestPhone::phonePath(QStringLiteral("DCIM/Camera/new.jpg"));
    const QString videoPath = TestPhone::phonePath(QStringLiteral("Movies/clip.mp4"));
    const QString songPath = TestPhone::phonePath(QStringLiteral("Music/song.mp3"));
    // Each library has its own monitor and its own notices, so the wait goes on until all three
    // have listed their file.
    ASSERT_TRUE(waitFor([&] {
        return photos.paths(QStringLiteral("added")).contains(photoPath) &&
               videos.paths(QStringLiteral("added")).contains(videoPath) &&
               audio.paths(QStringLiteral("added")).contains(songPath);
    }));
    // Videos are part of the photo library too; nothing else is.
    EXPECT_TRUE(photos.paths(QStringLiteral("added")).contains(videoPath));
    EXPECT_FALSE(photos.paths(QStringLiteral("added")).contains(songPath));
    // Library notices arrive off the main thread, unlike folder reports, so a block that touches
    // shared state has to lock.
    EXPECT_FALSE(photos.anyOnMain());
    // The earliest listed file has to be the photo, which was written before the video. A video
    // object would fail this cast.
    auto added = std::dynamic_pointer_cast<ZVImageFile>(photos.first(QStringLiteral("added")));
    ASSERT_TRUE(added);
    // The notice carries the photo's details, not just its path.
    EXPECT_EQ(added->width(), 64);

    QFile::remove(phone.local(QStringLiteral("DCIM/Camera/new.jpg")));
    ASSERT_TRUE(waitFor([&] { return photos.paths(QStringLiteral("deleted")).contains(photoPath); }));
    // The file is gone from disk by now, yet the notice still has to describe it as an image and
    // not as a plain file.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVImageFile>(photos.first(QStringLiteral("deleted"))));
}

TEST(LibraryMonitorTest, RegisteringAgainReplacesTheEarlierBlock)
{
    TestPhone phone;
    Notices first, second;
    phone.client().registerPhotoLibraryChangeWithBlock(first.block());
    phone.client().registerPhotoLibraryChangeWithBlock(second.block());
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));
    ASSERT_TRUE(waitFor([&] { return second.count() > 0; }));
    phone.writePhoto(QStringLiteral("DCIM/Camera/b.jpg"));
    // Counts paths and not notices, since the two photos may arrive in one notice or in two.
    ASSERT_TRUE(waitFor([&] { return second.paths(QStringLiteral("added")).size() >= 2; }));
    // The second block has heard of both photos by now, so a first block that was still registered
    // would have had its chance to count.
    EXPECT_EQ(first.count(), 0);
}

TEST(FileChangeMonitorTest, ReportsAdditionsRemovalsAndStarChanges)
{
    TestPhone phone;
    // Has to exist before the monitor starts, so that its removal can be reported as a deletion.
    phone.writePhoto(QStringLiteral("DCIM/Camera/old.jpg"));
    Notices changes;
    ASSERT_TRUE(phone.enableSyncMonitor());
    phone.client().registerFileChangedMonitorWithCallback(changes.block());
    phone.writePhoto(QStringLiteral("DCIM/Camera/new.jpg"));
    QFile::remove(phone.local(QStringLiteral("DCIM/Camera/old.jpg")));
    // The addition and the removal may come in separate notices and in either order, so both are
    // looked for in everything collected so far.
    ASSERT_TRUE(waitFor([&] {
        return changes.paths(ZVDeviceClientFileChangedTypeAdd)
                   .contains(TestPhone::phonePath(QStringLiteral("DCIM/Camera/new.jpg"))) &&
               changes.paths(ZVDeviceClientFileChangedTypeDel)
                   .contains(TestPhone::phonePath(QStringLiteral("DCIM/Camera/old.jpg")));
    }));

    // The phone's star and rotation of a photo changing is a metadata change.
    Error error;
    // Goes straight to the transport and not through the client whose monitor is tested. One path
    // is mapped to the three values that change.
    ASSERT_TRUE(phone.transport()->updateMetaData({{TestPhone::phonePath(QStringLiteral("DCIM/Camera/new.jpg")),
                                                    {{QStringLiteral("star"), true},
                                                     {QStringLiteral("orientation"), 90},
                                                     {QStringLiteral("updateTime"), 1500000000}}}},
                                                  &error));
    ASSERT_TRUE(waitFor([&] { return changes.first(ZVDeviceClientFileChangedTypeMetaDataModify) != nullptr; }));
    auto starred = std::dynamic_pointer_cast<ZVVisualFile>(changes.first(ZVDeviceClientFileChangedTypeMetaDataModify));
    ASSERT_TRUE(starred);
    // The star and the orientation come back as fields of their own: true as starred(), 90 as
    // rotateAngle(). The update time is looked for in the extData text, as a number without
    // quotes.
    EXPECT_TRUE(starred->starred());
    EXPECT_EQ(starred->rotateAngle(), 90);
    EXPECT_TRUE(starred->extData().contains(QStringLiteral("\"updateTime\":1500000000")));
}

TEST(DirectoryMonitorTest, ReportsChangesDirectlyInsideTheFolderUntilUnregistered)
{
    TestPhone phone;
    phone.write(QStringLiteral("Documents/leaving.txt"), "x");
    QMutex mutex;
    QStringList seen;
    const QString uuid = phone.client().registerDirectoryWithChangedBlock(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Documents/"))),
        [&](const QString &type, const QString &path) {
            QMutexLocker lock(&mutex);
            seen << type + QLatin1Char(' ') + path;
        });
    ASSERT_FALSE(uuid.isEmpty());
    // Takes the lock itself, so it must not be called while the test already holds it: this mutex
    // is not recursive and the call would hang.
    auto has = [&](const QString &entry) {
        QMutexLocker lock(&mutex);
        return seen.contains(entry);
    };
    phone.write(QStringLiteral("Documents/created.txt"), "c");
    // The target folder has to exist first, because QFile::rename does not create it.
    QDir().mkpath(phone.local(QStringLiteral("Elsewhere")));
    // The file leaves the watched folder, so only the MOVED_FROM half of the rename belongs to it.
    QFile::rename(phone.local(QStringLiteral("Documents/leaving.txt")),
                  phone.local(QStringLiteral("Elsewhere/left.txt")));
    // A change outside the watched folder, which the loop over the entries below would catch if it
    // were reported.
    phone.write(QStringLiteral("Pictures/other.txt"), "o");
    ASSERT_TRUE(waitFor([&] {
        return has(QStringLiteral("CREATE ") + TestPhone::phonePath(QStringLiteral("Documents/created.txt"))) &&
               has(QStringLiteral("MOVED_FROM ") + TestPhone::phonePath(QStringLiteral("Documents/leaving.txt")));
    }));
    {
        QMutexLocker lock(&mutex);
        for (const QString &entry : seen)
            EXPECT_TRUE(entry.contains(QStringLiteral("/Documents/"))) << entry.toStdString();
        // Emptied so that whatever is found at the end can only have come in after this point. The
        // braces release the lock before the test waits again, as a block that needs it would
        // otherwise be stuck.
        seen.clear();
    }
    phone.client().unregisterDirectoryChangeWithUUID(uuid);
    // The absence of a report cannot be waited for. The photo library's notice about late.jpg,
    // written after late.txt, stands in as the sign that later changes have been noticed.
    Notices marker;
    phone.client().registerPhotoLibraryChangeWithBlock(marker.block());
    phone.write(QStringLiteral("Documents/late.txt"), "l");
    phone.writePhoto(QStringLiteral("Documents/late.jpg"));
    ASSERT_TRUE(waitFor([&] { return marker.count() > 0; }));
    QMutexLocker lock(&mutex);
    // Covers both late files, as each of them was written directly inside the folder that is no
    // longer watched.
    EXPECT_TRUE(seen.isEmpty());
}

TEST(DeviceInfoMonitorTest, ReportsNewFiguresWhenThePhoneChanges)
{
    TestPhone phone;
    QMutex mutex;
    QList<QVariantMap> infos;
    phone.client().registerDeviceInfoChangeWithBlock([&](const QVariantMap &info, const Error &) {
        QMutexLocker lock(&mutex);
        infos << info;
    });
    // Changes the figure on the phone's side; the client has to learn of it through the monitor.
    phone.folder().updateIdentity({{QStringLiteral("batteryPercentage"), 15}});
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return !infos.isEmpty() && infos.last().value(QStringLiteral("batteryPercentage")).toInt() == 15;
    }));
    // The device object follows along, so code that reads it without a monitor sees the new figure
    // too.
    EXPECT_EQ(phone.device()->batteryPercentage(), 15);

    // An SD card inserted shows in the figures.
    phone.folder().setSDCardPresent(true);
    // last() needs a list that is not empty, which the wait above has already made sure of.
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return infos.last().value(QStringLiteral("hasSDCard")).toBool();
    }));
    EXPECT_TRUE(phone.client().sdcardRootDir());
}

TEST(ClipboardMonitorTest, ReportsTheWholeHistoryAfterAChange)
{
    TestPhone phone;
    QMutex mutex;
    QList<ZVClipboardPtr> latest;
    phone.client().registerClipboardChangeWithBlock([&](const QList<ZVClipboardPtr> &entries) {
        QMutexLocker lock(&mutex);
        // Replaced and not appended, because each report brings the full list of entries.
        latest = entries;
    });
    bool posted = false;
    phone.client().postClipboardWithCallback(QStringLiteral("copied on the phone"),
                                             [&](bool ok, const Error &) { posted = ok; });
    // The answer to the post and the clipboard report are separate callbacks, so the test waits
    // until both have come.
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return posted && !latest.isEmpty();
    }));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(latest.first()->stringContent(), QStringLiteral("copied on the phone"));
}

TEST(MonitorLifetimeTest, CleanUpForQuitStopsEveryMonitor)
{
    TestPhone phone;
    Notices photos;
    phone.client().registerPhotoLibraryChangeWithBlock(photos.block());
    phone.writePhoto(QStringLiteral("DCIM/Camera/a.jpg"));
    // Shows that the monitor works before the clean-up, so that its silence afterwards means
    // something.
    ASSERT_TRUE(waitFor([&] { return photos.count() > 0; }));
    phone.client().cleanUpForQuit();
    // Taken after the clean-up, so that notices which came in until then are not held against it.
    const int before = photos.count();
    // A second client of the same phone still hears changes, the first does not.
    ZVDeviceClient other(phone.device());
    Notices marker;
    other.registerPhotoLibraryChangeWithBlock(marker.block());
    phone.writePhoto(QStringLiteral("DCIM/Camera/b.jpg"));
    ASSERT_TRUE(waitFor([&] { return marker.count() > 0; }));
    // The other client has reported a change by now, so a monitor left running on the first would
    // have had the same change to report.
    EXPECT_EQ(photos.count(), before);
}

} // namespace
