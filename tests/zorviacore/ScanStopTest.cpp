// Scans of a phone with many files stop as soon as they are cancelled (a
// quit waits for them), and the file counts of the sidebar's badges read the
// folders' names only, never the files: reading each photo of a folder of
// thousands kept a quit waiting for seconds.

#include "PhoneTestSupport.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

using namespace zvtest;
using testsupport::waitFor;

namespace {

constexpr int FilesPerFolder = 400;

// A phone whose camera holds many small photos and songs, in two folders.
void fillPhone(const TestPhone &phone)
{
    const QString camera = phone.local(QStringLiteral("DCIM/Camera"));
    const QString music = phone.local(QStringLiteral("Music/Album"));
    QDir().mkpath(camera);
    QDir().mkpath(music);
    const QByteArray photo = testsupport::readFile(phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_first.jpg")));
    for (int i = 0; i < FilesPerFolder; ++i) {
        for (const auto &[folder, name] :
             {std::pair{camera, QStringLiteral("/IMG_%1.jpg")}, std::pair{music, QStringLiteral("/song_%1.mp3")}}) {
            QFile file(folder + name.arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(photo);
        }
    }
}

struct StopCase
{
    const char *name;
    ZVMediaKind kind;
};

class ScanStopTest : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(ScanStopTest, AScanStopsAtTheFirstItemAfterItIsCancelled)
{
    TestPhone phone;
    fillPhone(phone);
    ZVSimulatedPhone transport(phone.path());
    // Cancelled once ten items have been looked at.
    int asked = 0;
    int askedAfterCancel = 0;
    const auto cancelled = [&] {
        if (asked >= 10)
            ++askedAfterCancel;
        return ++asked > 10;
    };
    platform::Error error;
    const ZVFileList files = transport.scanMediaLibrary(GetParam().kind, &error, cancelled);
    EXPECT_LE(files.size(), 10);
    // It asked once more, heard "cancelled" and looked at nothing further
    // of the hundreds of files left.
    EXPECT_EQ(askedAfterCancel, 1);
    EXPECT_LE(asked, 11);
    // A scan cut short is no listing of the phone: it says so.
    EXPECT_TRUE(error);

    // Not cancelled, the same scan finds them all.
    platform::Error allError;
    const ZVFileList all = transport.scanMediaLibrary(GetParam().kind, &allError, [] { return false; });
    EXPECT_FALSE(allError);
    EXPECT_GE(all.size(), FilesPerFolder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScanStopTest,
                         ::testing::Values(StopCase{"Visual", ZVMediaKind::Visual},
                                           StopCase{"Audio", ZVMediaKind::Audio}),
                         testsupport::CaseName());

// A photo's size and date are read after the walk, on a few threads: every
// photo still comes once, in the walk's order and with its picture's size,
// and a cancel while they are read leaves no list.
TEST(ScanFactsTest, APhotoScanReadsEachPhotoOnceInOrderAndACancelWhileReadingAnswersNothing)
{
    TestPhone phone;
    fillPhone(phone);
    ZVSimulatedPhone transport(phone.path());
    std::atomic<int> asked{0};
    platform::Error error;
    const ZVFileList photos = transport.scanMediaLibrary(ZVMediaKind::Image, &error, [&] {
        ++asked;
        return false;
    });
    ASSERT_FALSE(error);
    ASSERT_EQ(photos.size(), FilesPerFolder + 1);
    QStringList paths;
    for (const ZVFilePtr &file : photos) {
        paths.append(file->path());
        const auto image = std::dynamic_pointer_cast<ZVImageFile>(file);
        ASSERT_TRUE(image) << file->path().toStdString();
        EXPECT_GT(image->width(), 0) << file->path().toStdString();
    }
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end())) << "the walk's order, names in byte order";
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());

    // The same scan, cancelled among the last photos it reads.
    const int all = asked.exchange(0);
    platform::Error cancelledError;
    const ZVFileList cut =
        transport.scanMediaLibrary(ZVMediaKind::Image, &cancelledError, [&] { return ++asked > all - 50; });
    EXPECT_TRUE(cut.isEmpty());
    EXPECT_TRUE(cancelledError);
}

// The phone's transport, counting the files it reads whole (each probed for
// its kind, size and picture) against the names it lists.
class CountingPhone : public ZVSimulatedPhone
{
public:
    using ZVSimulatedPhone::ZVSimulatedPhone;
    ZVFileList filesInDirectory(const QString &path, platform::Error *error) override
    {
        ZVFileList files = ZVSimulatedPhone::filesInDirectory(path, error);
        filesRead += int(files.size());
        return files;
    }
    ZVFilePtr fileAtPath(const QString &path, platform::Error *error) override
    {
        ++filesRead;
        return ZVSimulatedPhone::fileAtPath(path, error);
    }
    std::atomic<int> filesRead{0};
};

TEST(FileCountTest, CountingThePhonesFilesReadsNoneOfThemAndSkipsHiddenOnes)
{
    TestPhone phone;
    fillPhone(phone);
    phone.write(QStringLiteral("DCIM/.thumbnails/a.jpg"), "t");
    phone.write(QStringLiteral("Download/.hidden"), "h");
    phone.write(QStringLiteral("Download/a.txt"), "a");
    auto transport = std::make_shared<CountingPhone>(phone.path());
    ZVGenericDevicePtr device(new ZVUSBDevice(1));
    device->setSerialNumber(phone.serialNumber());
    device->setTransport(transport);
    ZVDeviceClient client(device);

    bool arrived = false;
    qint64 count = -1;
    platform::Error error;
    client.countFilesInRoot([&](qint64 value, const platform::Error &answer) {
        count = value;
        error = answer;
        arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return arrived; }, 20000));
    EXPECT_FALSE(error);
    // Both folders, the first photo and the download; no hidden item.
    EXPECT_EQ(count, 2 * FilesPerFolder + 2);
    EXPECT_EQ(transport->filesRead.load(), 0);
    client.cleanUpForQuit();
    ZVDeviceClient::waitForIdle(10000);
}

} // namespace
