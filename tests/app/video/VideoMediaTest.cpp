// Videos' length and pixel size as the phone's library reports them: real
// clips written in each container the phone takes read back with their
// length and size; anything that is not a readable video reads as zeros,
// including files that only name other files (play lists, concatenation
// lists), which are never followed. The simulated phone hands the values out
// with its video library.

#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVVideoFile.h"
#include "zorviacore/ZVVideoMedia.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Most tests write a file to a temporary folder and read its length and pixel size back with
// ZVVideoMedia::info: first real clips made by writeClip, then contents that hold no readable
// video. Another checks that a write which fails leaves nothing behind. The last puts two clips
// and a broken file into a simulated phone, fetches its video library through the client and
// compares the values that arrive with each ZVVideoFile.
struct ClipCase
{
    const char *name;
    const char *file;
    double seconds;
    QSize size;
};

class VideoClipReadBackTest : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(VideoClipReadBackTest, LengthAndPixelSizeReadBackAsWritten)
{
    const ClipCase &c = GetParam();
    testsupport::TempDir dir;
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    // No container is passed, so the ending of the file name is all that tells the writer which
    // one to use.
    ASSERT_TRUE(ZVVideoMedia::writeClip(path, c.seconds, c.size, QColor(200, 40, 40)));
    const ZVVideoMedia::Info info = ZVVideoMedia::info(path);
    // Containers store time in their own units and whole frames, so the length may differ a
    // little. For 3 seconds, 2.55 to 3.45 passes, while a result off by a whole second fails. The
    // pixel size has to match exactly.
    EXPECT_NEAR(info.duration, c.seconds, 0.45);
    EXPECT_EQ(info.width, c.size.width());
    EXPECT_EQ(info.height, c.size.height());
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoClipReadBackTest,
                         ::testing::Values(ClipCase{"Mp4", "clip.mp4", 3, QSize(320, 180)},
                                           ClipCase{"Matroska", "clip.mkv", 2, QSize(160, 120)},
                                           ClipCase{"ThreeGp", "clip.3gp", 4, QSize(176, 144)},
                                           ClipCase{"QuickTime", "clip.mov", 1, QSize(64, 48)},
                                           ClipCase{"Avi", "clip.avi", 2, QSize(96, 64)},
                                           ClipCase{"TransportStream", "clip.ts", 2, QSize(128, 96)},
                                           ClipCase{"LongerClip", "long.mp4", 12, QSize(32, 32)}),
                         testsupport::CaseName());

struct UnreadableCase
{
    const char *name;
    QByteArray content; // empty with `missing` set: no file at all
    // Needed beside the content because Missing and Empty both have empty content: one has no file
    // at the path, the other a file of zero bytes.
    bool missing = false;
};

class VideoUnreadableTest : public ::testing::TestWithParam<UnreadableCase>
{
};

TEST_P(VideoUnreadableTest, ReadsAsZeros)
{
    const UnreadableCase &c = GetParam();
    testsupport::TempDir dir;
    // A real clip beside it, which a list would name.
    ASSERT_TRUE(ZVVideoMedia::writeClip(dir.filePath(QStringLiteral("real.mp4")), 5, QSize(64, 64), Qt::blue));
    // Lies in the same folder as real.mp4, which the two lists name by relative path. Following a
    // list would therefore give about 5 seconds and 64 by 64 instead of zeros.
    QString path = dir.filePath(QStringLiteral("odd.mp4"));
    if (!c.missing)
        dir.writeFile(QStringLiteral("odd.mp4"), c.content);
    const ZVVideoMedia::Info info = ZVVideoMedia::info(path);
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
}

// The header contains zero bytes, so its length of 24 is passed explicitly; otherwise the array
// would end at the first of them. The literal is split after \x18 because the f of "ftyp" is a hex
// digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, VideoUnreadableTest,
    ::testing::Values(UnreadableCase{"Missing", {}, true}, UnreadableCase{"Empty", {}},
                      UnreadableCase{"Text", "hello, this is no video\n"},
                      UnreadableCase{"HeaderOnly", QByteArray("\x00\x00\x00\x18"
                                                              "ftypmp42\x00\x00\x00\x00"
                                                              "mp42isom",
                                                              24) +
                                                       QByteArray(4096, '\0')},
                      UnreadableCase{"ConcatenationList", "ffconcat version 1.0\nfile 'real.mp4'\n"},
                      UnreadableCase{"PlayList",
                                     "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:5,\nreal.mp4\n#EXT-X-ENDLIST\n"}),
    testsupport::CaseName());

TEST(VideoMediaTest, FailedWriteLeavesNoFile)
{
    testsupport::TempDir dir;
    // An ending that belongs to no container makes the write fail.
    const QString path = dir.filePath(QStringLiteral("clip.unknowncontainer"));
    EXPECT_FALSE(ZVVideoMedia::writeClip(path, 1, QSize(32, 32), Qt::red));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(VideoMediaTest, PhoneLibraryReportsLengthAndSizeOfEachVideo)
{
    testsupport::SimulatedPhone::Options options;
    // The second clip is written through sdLocal, so the phone needs its card.
    options.sdcard = true;
    testsupport::SimulatedPhone phone(options);
    ASSERT_TRUE(
        ZVDemoPhone::writeVideo(phone.local(QStringLiteral("DCIM/Camera/VID_1.mp4")), Qt::red, 4, QSize(320, 180)));
    ASSERT_TRUE(
        ZVDemoPhone::writeVideo(phone.sdLocal(QStringLiteral("DCIM/Camera/VID_2.mkv")), Qt::green, 7, QSize(128, 96)));
    // Named as a video, but no video inside: listed, with zeros.
    QFile broken(phone.local(QStringLiteral("Movies/broken.mp4")));
    // Opening a QFile for writing does not create missing folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).absolutePath()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
    // QFile buffers what is written, so closing it puts the text on disk before the library is
    // read.
    broken.close();

    ZVFileListMap library;
    bool answered = false;
    // The answer comes through a callback that fills library and answered by reference, so nothing
    // may be read from library until the wait below has succeeded. The callback ignores its error;
    // a fetch that failed with an empty result would show in the count of three.
    phone.client()->fetchVideoLibraryWithCallback(
        ZVDeviceClient::LibraryCallback([&](const ZVFileListMap &result, const platform::Error &) {
            library = result;
            answered = true;
        }));
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }, 20000));
    QMap<QString, ZVVideoFilePtr> byName;
    // Keyed by name because the order of the list is not part of the check. The cast gives null
    // for an entry that is not a ZVVideoFile.
    for (const ZVFilePtr &file : library.value(QStringLiteral("allVideos")))
        byName.insert(file->name(), std::dynamic_pointer_cast<ZVVideoFile>(file));
    // The broken file counts too: 2 clips and 1 unreadable file make 3. Asserted first, since
    // value() returns a null pointer for a name that is absent.
    ASSERT_EQ(byName.size(), 3);
    ASSERT_TRUE(byName.value(QStringLiteral("VID_1.mp4")));
    EXPECT_NEAR(byName.value(QStringLiteral("VID_1.mp4"))->duration(), 4, 0.45);
    EXPECT_EQ(byName.value(QStringLiteral("VID_1.mp4"))->width(), 320);
    EXPECT_EQ(byName.value(QStringLiteral("VID_1.mp4"))->height(), 180);
    EXPECT_NEAR(byName.value(QStringLiteral("VID_2.mkv"))->duration(), 7, 0.45);
    EXPECT_EQ(byName.value(QStringLiteral("VID_2.mkv"))->width(), 128);
    EXPECT_EQ(byName.value(QStringLiteral("broken.mp4"))->duration(), 0);
    EXPECT_EQ(byName.value(QStringLiteral("broken.mp4"))->width(), 0);
}

} // namespace
