// Photos whose names (or whose folders' names) hold bytes that are not valid
// UTF-8 text: no name of the other side can be made of them. Every run names
// each such photo with that reason, reads none of them, changes neither side,
// and tells two such names apart (they differ in bytes, not in letter case).
// The names are made on disk by their raw bytes.

#include "SyncNotSyncedTestSupport.h"

#include "support/CaseName.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using syncharness::contentsBelow;
using syncharness::libraryFolder;
using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 67) % 360, 170, 150), 8 * (4 + n), 8 * (3 + n));
}

// Writes the bytes at a path given by its raw bytes, making its folders.
void writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Where the odd names are made: each below the phone's storage or the
// library's photo folder, by bytes.
struct OddNames
{
    const char *name;
    bool onPhone;
    QList<QByteArray> relatives;
};

class SyncNameNotTextTest : public ::testing::TestWithParam<OddNames>
{
protected:
    QByteArray base() const
    {
        return QFile::encodeName(GetParam().onPhone ? h.phoneFolder().storagePath()
                                                    : libraryFolder() + QStringLiteral("/ROOT__DIR"));
    }

    SyncHarness h;
};

TEST_P(SyncNameNotTextTest, EachPhotoIsNamedWithItsReasonAndNeitherSideChanges)
{
    h.putOnPhone(QStringLiteral("DCIM/Camera/plain.jpg"), photo(1));
    int n = 10;
    for (const QByteArray &relative : GetParam().relatives)
        writeRaw(base() + '/' + relative, photo(++n));
    const QMap<QString, QByteArray> phoneBefore = contentsBelow(h.phoneFolder().storagePath());
    const QMap<QString, QByteArray> libraryBefore = contentsBelow(libraryFolder());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "run " << round);
        const syncharness::RunOutcome run = h.runTwoWay();
        ASSERT_TRUE(run.ended);
        const NotSynced notSynced = notSyncedOf(run);
        // One entry per odd name, each with the name's own reason.
        EXPECT_EQ(notSynced.count, GetParam().relatives.size()) << notSynced.description.toStdString();
        const ZVSyncNotSyncedReason expected =
            GetParam().onPhone ? ZVSyncNotSyncedReason::UnreadableOnPhone : ZVSyncNotSyncedReason::UnreadableOnComputer;
        for (auto it = notSynced.reasons.cbegin(); it != notSynced.reasons.cend(); ++it)
            EXPECT_EQ(it.value(), expected) << it.key().toStdString();
        EXPECT_EQ(notSynced.reasons.size(), GetParam().relatives.size()) << notSynced.description.toStdString();
        EXPECT_EQ(notSynced.description.count(QStringLiteral("its name is not valid text")),
                  GetParam().relatives.size())
            << notSynced.description.toStdString();
        for (const QString &wrong :
             {QStringLiteral("Unknown error"), QStringLiteral("No such file"), QStringLiteral("upper and lower case")})
            EXPECT_FALSE(notSynced.description.contains(wrong)) << notSynced.description.toStdString();

        // The plain photo arrives; the odd ones stay as they were.
        EXPECT_EQ(SyncHarness::inLibrary(QStringLiteral("DCIM/Camera/plain.jpg")), photo(1));
        QMap<QString, QByteArray> phoneNow = contentsBelow(h.phoneFolder().storagePath());
        QMap<QString, QByteArray> libraryNow = contentsBelow(libraryFolder());
        libraryNow.remove(QStringLiteral("ROOT__DIR/DCIM___Camera/plain.jpg"));
        EXPECT_EQ(phoneNow, phoneBefore);
        EXPECT_EQ(libraryNow, libraryBefore);
        EXPECT_TRUE(syncharness::filesBelow(h.phoneFolder().trashPath()).isEmpty());
        EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SyncNameNotTextTest,
    ::testing::Values(OddNames{"PhonePhoto", true, {QByteArray("DCIM/Camera/bad\xff.jpg")}},
                      OddNames{"LibraryPhoto", false, {QByteArray("DCIM___Camera/libbad\xff.jpg")}},
                      OddNames{"TwoPhoneFoldersDifferingInSuchBytes",
                               true,
                               {QByteArray("DCIM/a\xff/x.jpg"), QByteArray("DCIM/a\xfe/x.jpg")}},
                      OddNames{"TwoLibraryAlbumsDifferingInSuchBytes",
                               false,
                               {QByteArray("DCIM___a\xff/x.jpg"), QByteArray("DCIM___a\xfe/x.jpg")}}),
    testsupport::CaseName());

} // namespace
