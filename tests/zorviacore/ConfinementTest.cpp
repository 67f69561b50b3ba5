// A phone's storage is a confined tree: links that lead outside reach
// nothing outside, links that loop never make a walk endless, names that are
// not UTF-8 survive listing and copying byte for byte, and a client that ends
// while it scans a large library stops the scan before it is gone. Phones
// are real folders holding real links; the "outside" is a temporary folder
// standing in for the computer's own files.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvtest;
using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// The target is stored in the link as given, so a relative one is resolved from the folder that
// holds the link, and it need not exist. ASSERT_EQ needs a void function and leaves only this
// helper: a failed link is recorded as a test failure, but the caller carries on.
void makeLink(const QString &target, const QString &linkPath)
{
    // symlink() does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(linkPath).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()), 0)
        << linkPath.toStdString();
}

// Every file and folder below a folder with its content's digest: what a
// test compares to prove nothing there was read into, written, moved or removed.
QStringList snapshot(const QString &folder)
{
    QStringList items;
    // QDir::System brings in dangling links and special files too. Links are listed but not
    // entered, because FollowSymlinks is not set; a loop below the folder therefore cannot keep
    // this iterator going.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString line = QDir(folder).relativeFilePath(path);
        QFile file(path);
        // isFile() looks through a link to its target. Folders and files that cannot be opened add
        // just their path, so for them a snapshot shows presence but no change of content.
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            line += QLatin1Char(' ') +
                    QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
        items << line;
    }
    // QDirIterator promises no order; sorting lets two snapshots be compared as plain lists.
    items.sort();
    return items;
}

// Keeps the order of the listing, so a test can check order and content in one comparison.
QStringList namesOf(const ZVFileList &files)
{
    QStringList names;
    for (const ZVFilePtr &file : files)
        names << file->name();
    return names;
}

// The bytes of a phone file as the phone hands them out, or a null array.
QByteArray readAll(ZVDeviceTransport &transport, const QString &path)
{
    Error error;
    std::unique_ptr<ZVByteSource> source = transport.openForReading(path, &error);
    if (!source)
        return {};
    // The buffer is 16 bytes larger than the reported size, so a source that hands out more than
    // it announced shows up as extra bytes in the comparison. A failed read gives a null array,
    // which is what callers test with isNull().
    QByteArray bytes(int(source->size()) + 16, '\0');
    const qint64 got = source->read(bytes.data(), bytes.size(), &error);
    return got < 0 ? QByteArray() : bytes.left(int(got));
}

// Runs one download through the client and waits for its finish.
struct Download
{
    // The callbacks capture this object, so it has to outlive the download. Use one object per
    // run: finished is not set back to false and successes keeps growing.
    Error error;
    bool stopped = false;
    std::atomic<bool> finished{false};
    QList<bool> successes;

    bool run(ZVDeviceClient &client, const ZVFileList &files, const QString &host)
    {
        // Only the result of each file and the finish are observed; the five callbacks before them
        // are left null.
        client
            .downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
                files, QUrl::fromLocalFile(host), {}, false, nullptr, nullptr, nullptr, nullptr, nullptr,
                [this](const QString &, const QString &, bool success) { successes << success; },
                [this](const Error &e, bool s) {
                    // finished is set last. Once the waiting thread sees it true, error and
                    // stopped already hold their final values.
                    error = e;
                    stopped = s;
                    finished = true;
                });
        return waitFor([this] { return finished.load(); }, 20000);
    }
};

// Every file below a host folder by its name's bytes, with its content.
QMap<QByteArray, QByteArray> hostFilesByBytes(const QString &folder)
{
    // Paths stay byte arrays from the walk to the map, because a detour through QString could make
    // two names that are not UTF-8 look the same.
    QMap<QByteArray, QByteArray> files;
    const ZVConfinedTree tree(folder);
    tree.walk({}, [&](const QByteArray &path, QByteArrayView, const struct stat &st) {
        if (S_ISREG(st.st_mode)) {
            // A file that cannot be opened or is read short is left out of the map, so a
            // comparison with the expected files fails instead of matching half a file.
            const ZVConfinedTree::Fd fd = tree.open(path, O_RDONLY);
            QByteArray bytes(int(st.st_size), '\0');
            if (fd.isValid() && ::read(fd.get(), bytes.data(), size_t(bytes.size())) == st.st_size)
                files.insert(path, bytes);
        }
        return true;
    });
    return files;
}

// How paths are resolved: by openat2, or one component at a time as on a
// kernel without it.
struct ResolutionCase
{
    const char *name;
    // Handed to setOpenat2Disabled() before each test; true selects the walk by components.
    bool componentByComponent;
};

// The phone's Download folder gets one real file and four links: to an outside file, to an outside
// folder, upwards by dots, and to the real file beside it. Tests try to get through the first
// three and compare the outside folder with the snapshot in before. Each test runs once for each
// way of resolving paths.
class ConfinementTest : public ::testing::TestWithParam<ResolutionCase>
{
protected:
    void SetUp() override
    {
        // The switch is static and so shared by the whole process. It is set before the phone's
        // files are touched, and TearDown puts it back so that later tests start with openat2
        // allowed.
        ZVConfinedTree::setOpenat2Disabled(GetParam().componentByComponent);
        outside.writeFile(QStringLiteral("shadow"), "root:secret\n");
        outside.writeFile(QStringLiteral("etc/passwd"), "root:x:0:0\n");
        // A real image, so the EXIF and thumbnail attempts have something to find if they get
        // through the linked folder; with a text file they would come back empty either way.
        ZVDemoPhone::writePhoto(outside.filePath(QStringLiteral("etc/pic.jpg")), QSize(32, 24), QDateTime(),
                                QColor(0x112233));
        phone.write(QStringLiteral("Download/real.txt"), "inside bytes");
        makeLink(outside.filePath(QStringLiteral("shadow")), phone.local(QStringLiteral("Download/shadow")));
        makeLink(outside.filePath(QStringLiteral("etc")), phone.local(QStringLiteral("Download/etc")));
        // The first .. leads from Download to the storage root, and the second already leaves it.
        makeLink(QStringLiteral("../../../../outside-by-dots"), phone.local(QStringLiteral("Download/dots")));
        makeLink(QStringLiteral("real.txt"), phone.local(QStringLiteral("Download/inside.txt")));
        // Taken after the last write to the outside folder, so a later difference comes from the
        // test itself.
        before = snapshot(outside.path());
    }
    void TearDown() override { ZVConfinedTree::setOpenat2Disabled(false); }

    static QString at(const char *relative) { return TestPhone::phonePath(QString::fromUtf8(relative)); }

    TestPhone phone;
    TempDir outside;
    TempDir host;
    QStringList before;
};

// Each attempt reports whether it got through, and every one has to report false. They run in
// order on the same phone, so one that did succeed could change what the following ones find.
TEST_P(ConfinementTest, NoOperationReachesWhatALinkLeadingOutsidePointsTo)
{
    ZVSimulatedPhone &t = *phone.transport();
    struct Case
    {
        const char *name;
        // True means the operation worked, which is the failure this test looks for.
        std::function<bool()> succeeds;
    };
    const QList<Case> cases{
        {"file info of a linked file", [&] { return t.fileAtPath(at("Download/shadow"), nullptr) != nullptr; }},
        {"stat of a linked file",
         [&] {
             ZVTransportEntry entry;
             return t.statItem(at("Download/shadow"), &entry, nullptr);
         }},
        {"read a linked file", [&] { return !readAll(t, at("Download/shadow")).isNull(); }},
        {"read through a linked folder", [&] { return !readAll(t, at("Download/etc/passwd")).isNull(); }},
        {"read through .. in a link", [&] { return t.fileAtPath(at("Download/dots"), nullptr) != nullptr; }},
        {"list a linked folder",
         [&] {
             // Judged by the error and not by the list, since an empty list alone could also come
             // from an empty folder.
             Error error;
             t.filesInDirectory(at("Download/etc"), &error);
             return !error;
         }},
        {"entries of a linked folder", [&] { return !t.entriesInDirectory(at("Download/etc"), nullptr).isEmpty(); }},
        {"EXIF through a linked folder", [&] { return !t.exifOfFile(at("Download/etc/pic.jpg"), nullptr).isEmpty(); }},
        {"thumbnail through a linked folder",
         [&] { return !t.thumbnailOfFile(at("Download/etc/pic.jpg"), QSize(64, 64), nullptr).isNull(); }},
        {"write into a linked folder",
         [&] {
             // A refusal at any stage counts: no sink, a failed write or a failed commit each end
             // the chain with false.
             auto sink = t.openForWriting(at("Download/etc/new.txt"), false, {}, nullptr);
             return sink && sink->write("x", 1, nullptr) && sink->commit(nullptr);
         }},
        {"replace a file through a linked folder",
         [&] {
             // Aims at a file that exists outside, with the flag set that the case before leaves
             // false.
             auto sink = t.openForWriting(at("Download/etc/passwd"), true, {}, nullptr);
             return sink && sink->write("x", 1, nullptr) && sink->commit(nullptr);
         }},
        {"make a folder in a linked folder", [&] { return t.makeDirectory(at("Download/etc/made"), nullptr); }},
        {"rename out of a linked folder",
         [&] { return t.moveItem(at("Download/etc/passwd"), at("Download/stolen"), nullptr); }},
        {"rename into a linked folder",
         [&] { return t.moveItem(at("Download/real.txt"), at("Download/etc/moved.txt"), nullptr); }},
        {"delete through a linked folder", [&] { return t.removeItem(at("Download/etc/passwd"), nullptr); }},
    };
    // EXPECT and not ASSERT, so one attempt that gets through does not hide the results of the
    // others.
    for (const Case &c : cases)
        EXPECT_FALSE(c.succeeds()) << c.name;
    // Catches an operation that reported failure but still changed something outside.
    EXPECT_EQ(snapshot(outside.path()), before);

    // Deleting the links removes the links, never what they point to.
    EXPECT_TRUE(t.removeItem(at("Download/etc"), nullptr));
    EXPECT_TRUE(t.removeItem(at("Download/shadow"), nullptr));
    // isSymLink() looks at the link itself. A check with exists() would follow it and tell about
    // the target.
    EXPECT_FALSE(QFileInfo(phone.local(QStringLiteral("Download/etc"))).isSymLink());
    EXPECT_EQ(snapshot(outside.path()), before);
}

// The same three links are checked twice: by name in the listing, and by content after the whole
// folder has been downloaded.
TEST_P(ConfinementTest, ListingHidesLinksLeadingOutsideAndDownloadsCopyNothingFromThere)
{
    Error error;
    const QStringList names = namesOf(phone.transport()->filesInDirectory(at("Download"), &error));
    ASSERT_FALSE(error);
    EXPECT_TRUE(names.contains(QStringLiteral("real.txt")));
    for (const char *hidden : {"shadow", "etc", "dots"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(hidden))) << hidden;

    Download download;
    ASSERT_TRUE(download.run(phone.client(), {phone.fileAt(QStringLiteral("Download"))}, host.path()));
    EXPECT_FALSE(download.error) << download.error.description().toStdString();
    for (const QString &file : filesBelow(host.path())) {
        QFile copy(host.filePath(file));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Both outside text files begin with "root" and the phone's own file does not contain it,
        // so the word marks bytes that came through a link.
        EXPECT_FALSE(copy.readAll().contains("root")) << file.toStdString();
    }
    // Without this, a download that copied nothing at all would pass the loop above.
    EXPECT_TRUE(filesBelow(host.path()).contains(QStringLiteral("Download/real.txt")));
}

TEST_P(ConfinementTest, ALinkStayingInsideShowsAsWhatItPointsTo)
{
    Error error;
    const ZVFileList files = phone.transport()->filesInDirectory(at("Download"), &error);
    // indexOf() gives -1 when the listing leaves the link out, which is the expected answer in one
    // of the two cases.
    const qsizetype i = namesOf(files).indexOf(QStringLiteral("inside.txt"));
    if (GetParam().componentByComponent) {
        // Resolving one component at a time follows no link at all: the link
        // is left out like any other.
        EXPECT_EQ(i, -1);
        EXPECT_TRUE(readAll(*phone.transport(), at("Download/inside.txt")).isNull());
        return;
    }
    ASSERT_GE(i, 0);
    EXPECT_FALSE(files.at(i)->isDirectory());
    // sizeof counts the closing NUL, hence 13 - 1 = 12. That is the size of the target; the link
    // itself would measure 8, the length of "real.txt".
    EXPECT_EQ(files.at(i)->size(), qint64(sizeof("inside bytes") - 1));
    EXPECT_EQ(readAll(*phone.transport(), at("Download/inside.txt")), QByteArray("inside bytes"));
}

TEST_P(ConfinementTest, SpaceUsedCountsTheFilesInsideAndNothingALinkLeadsTo)
{
    // Outside bytes large enough to show in the phone's free space in KiB.
    outside.writeFile(QStringLiteral("etc/big.bin"), QByteArray(4 * 1024 * 1024, 'o'));
    // This file and the one in the folder below it give 3000 + 5000 = 8000 bytes, the lower bound
    // asserted further down.
    phone.write(QStringLiteral("DCIM/Camera/x.bin"), QByteArray(3000, 'x'));
    phone.write(QStringLiteral("DCIM/Camera/Deep/y.bin"), QByteArray(5000, 'y'));
    qint64 inside = 0;
    for (const QString &file : filesBelow(phone.folder().storagePath())) {
        const QFileInfo info(phone.local(file));
        // QFileInfo::size() follows links. Without this check inside.txt would count real.txt a
        // second time, and shadow would add bytes from outside.
        if (!info.isSymLink())
            inside += info.size();
    }
    // Guards the comparison below: if the file list came back empty, both sums could agree at zero
    // and prove nothing.
    ASSERT_GE(inside, qint64(8000));
    EXPECT_EQ(ZVConfinedTree(phone.folder().storagePath()).sizeOfFiles(), inside);
}

// A camera folder is summed a batch of names at a time: every file of a
// folder holding several batches counts once, with those of the folders
// beside and below it.
TEST_P(ConfinementTest, SpaceUsedCountsEveryFileOfAFolderOfManyBatches)
{
    qint64 written = 0;
    for (int i = 0; i < 9000; ++i) {
        // Sizes run from 1 to 7 bytes, so missing one file and counting another twice does not
        // cancel out unless both have the same size. The 9000 files add up to 1285 * 28 + 15 =
        // 35995 bytes.
        const QByteArray bytes(1 + i % 7, 'p');
        phone.write(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i), bytes);
        written += bytes.size();
    }
    phone.write(QStringLiteral("DCIM/Camera/Sub/z.bin"), QByteArray(700, 'z'));
    phone.write(QStringLiteral("Music/a.mp3"), QByteArray(300, 'a'));
    // The 700 bytes in the folder below and the 300 in the folder beside, which brings the total
    // to 36995.
    written += 1000;
    qint64 inside = 0;
    for (const QString &file : filesBelow(phone.folder().storagePath())) {
        const QFileInfo info(phone.local(file));
        if (!info.isSymLink())
            inside += info.size();
    }
    // At least, not exactly: the fixture's own files in Download are in the sum as well.
    ASSERT_GE(inside, written);
    EXPECT_EQ(ZVConfinedTree(phone.folder().storagePath()).sizeOfFiles(), inside);
}

INSTANTIATE_TEST_SUITE_P(Resolution, ConfinementTest,
                         ::testing::Values(ResolutionCase{"Openat2", false},
                                           ResolutionCase{"ComponentByComponent", true}),
                         testsupport::CaseName());

// Two links to the folder itself and one to the folder above it.
class LoopingLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        phone.writePhoto(QStringLiteral("DCIM/Loop/a.jpg"));
        phone.writePhoto(QStringLiteral("DCIM/Loop/b.jpg"));
        // Each of these links stays inside the storage, so confinement alone does not end a walk.
        // a.jpg can also be reached as DCIM/Loop/here/a.jpg, DCIM/Loop/here/again/a.jpg or
        // DCIM/Loop/up/Loop/a.jpg, and so on without end.
        makeLink(QStringLiteral("."), phone.local(QStringLiteral("DCIM/Loop/here")));
        makeLink(QStringLiteral("."), phone.local(QStringLiteral("DCIM/Loop/again")));
        makeLink(QStringLiteral(".."), phone.local(QStringLiteral("DCIM/Loop/up")));
    }

    TestPhone phone;
    TempDir host;
};

TEST_F(LoopingLinksTest, LibraryScanEndsWithEachPhotoOnce)
{
    std::atomic<bool> done{false};
    ZVFileList photos;
    Error error;
    // The result is copied out before done is set, so the test reads photos and error only after
    // they are complete.
    phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const Error &e) {
        photos = result.value(QStringLiteral("photos"));
        error = e;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }, 20000));
    EXPECT_FALSE(error);
    QStringList paths;
    for (const ZVFilePtr &photo : photos)
        paths << photo->path();
    // This test is about which photos come and how often, so the order of the scan is taken out of
    // the comparison.
    paths.sort();
    // The exact list fails both for a photo that is missing and for one reported again under a
    // path through a link.
    EXPECT_EQ(paths, QStringList({TestPhone::phonePath(QStringLiteral("DCIM/Loop/a.jpg")),
                                  TestPhone::phonePath(QStringLiteral("DCIM/Loop/b.jpg"))}));
}

TEST_F(LoopingLinksTest, ListingLeavesOutLinksBackToAFolderAboveAndCountAndFolderDownloadEnd)
{
    Error error;
    // Compared without sorting, so the listing must also come in name order.
    EXPECT_EQ(namesOf(phone.transport()->filesInDirectory(TestPhone::phonePath(QStringLiteral("DCIM/Loop")), &error)),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_FALSE(phone.transport()->readDeviceInfo(&error).isEmpty());
    // The space count goes into each folder once.
    EXPECT_EQ(ZVConfinedTree(phone.folder().storagePath()).sizeOfFiles(),
              QFileInfo(phone.local(QStringLiteral("DCIM/Loop/a.jpg"))).size() +
                  QFileInfo(phone.local(QStringLiteral("DCIM/Loop/b.jpg"))).size());

    // The file count walks the same listings.
    std::atomic<bool> counted{false};
    // No count can be negative, so -1 cannot be mistaken for an answer.
    qint64 count = -1;
    phone.client().countFilesInRoot([&](qint64 n, const Error &) {
        count = n;
        counted = true;
    });
    ASSERT_TRUE(waitFor([&] { return counted.load(); }, 20000));
    EXPECT_EQ(count, qint64(filesBelow(phone.folder().storagePath()).size()));

    Download download;
    // Starts one folder above the loop, so that the link "up" leads back to the very folder the
    // download began with.
    ASSERT_TRUE(download.run(phone.client(), {phone.fileAt(QStringLiteral("DCIM"))}, host.path()));
    EXPECT_FALSE(download.error) << download.error.description().toStdString();
    EXPECT_EQ(filesBelow(host.path()),
              QStringList({QStringLiteral("DCIM/Loop/a.jpg"), QStringLiteral("DCIM/Loop/b.jpg")}));
}

// A folder mounted inside itself: a loop no link check sees, only the
// folders' device and inode. Needs the right to mount (root); skipped without.
class MountLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        phone.writePhoto(QStringLiteral("DCIM/Loop/a.jpg"));
        // mount() needs an existing folder to mount on.
        QDir().mkpath(phone.local(QStringLiteral("DCIM/Loop/inner")));
        inner = QFile::encodeName(phone.local(QStringLiteral("DCIM/Loop/inner")));
        // A bind mount shows the same folder in a second place: Loop/inner/a.jpg is then the same
        // file as Loop/a.jpg, although no symbolic link is involved.
        if (::mount(QFile::encodeName(phone.local(QStringLiteral("DCIM/Loop"))).constData(), inner.constData(), nullptr,
                    MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
        // Set only after the mount worked. TearDown also runs after a skip in SetUp and must not
        // unmount what was not mounted.
        mounted = true;
    }
    // Runs before the members are destroyed, so the mount is gone before phone is. MNT_DETACH
    // takes it out of the tree even while something still holds a file or folder below it open.
    void TearDown() override
    {
        if (mounted)
            ::umount2(inner.constData(), MNT_DETACH);
    }

    TestPhone phone;
    QByteArray inner;
    bool mounted = false;
};

TEST_F(MountLoopTest, WalksListingsAndTheWatcherVisitTheFolderOnce)
{
    Error error;
    const ZVFileList photos = phone.transport()->scanMediaLibrary(ZVMediaKind::Visual, &error);
    // ASSERT, because first() on the next line needs an entry to exist.
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.first()->path(), TestPhone::phonePath(QStringLiteral("DCIM/Loop/a.jpg")));
    // The mounted folder itself is left out as well, although it is a real directory.
    EXPECT_EQ(namesOf(phone.transport()->filesInDirectory(TestPhone::phonePath(QStringLiteral("DCIM/Loop")), &error)),
              QStringList({QStringLiteral("a.jpg")}));

    // A change in the folder is reported under its own path, not under the
    // deepest path the loop reaches.
    QMutex mutex;
    QStringList created;
    // The token is needed to take the listener off again. That must happen before mutex and
    // created go out of scope, since the listener refers to both.
    const int token = phone.transport()->addChangeListener([&](const ZVTransportChanges &changes) {
        QMutexLocker lock(&mutex);
        for (const ZVTransportChange &change : changes)
            if (change.kind == ZVTransportChange::Created)
                created << change.path;
    });
    // Written after the listener is in place; a file made earlier might not be reported to it.
    phone.write(QStringLiteral("DCIM/Loop/new.txt"), "n");
    const QString expected = TestPhone::phonePath(QStringLiteral("DCIM/Loop/new.txt"));
    EXPECT_TRUE(waitFor([&] {
        QMutexLocker lock(&mutex);
        return created.contains(expected);
    }));
    // Removed before the lock is taken below, so a call still under way can get the mutex and
    // finish.
    phone.transport()->removeChangeListener(token);
    QMutexLocker lock(&mutex);
    // With the mount in place the new file can also be reached as DCIM/Loop/inner/new.txt; a
    // report under that path would mean the watcher had entered the folder a second time.
    for (const QString &path : std::as_const(created))
        EXPECT_FALSE(path.contains(QStringLiteral("/inner/"))) << path.toStdString();
}

TEST(ConfinedTreeNames, TextOfAnyBytesTurnsBackIntoTheSameBytes)
{
    // A mix of well-formed UTF-8 and bytes that are not. "caf\xc3\xa9.txt" is valid while
    // "caf\xe9.txt" holds a lone byte, and the last two names break off in the middle of a
    // character.
    const QList<QByteArray> names{
        "plain.txt",        "caf\xc3\xa9.txt", "caf\xe9.txt", "caf\xef\xbf\xbd.txt",
        "\xff\xfe",         "\xed\xa0\x80",    "\xc0\xaf",    "\xf0\x9f\x98\x80",
        "\xf4\x90\x80\x80", "\xe2\x82",        "tail\xc3",
    };
    QSet<QString> texts;
    for (const QByteArray &name : names) {
        const QString text = ZVConfinedTree::decodeName(name);
        EXPECT_EQ(ZVConfinedTree::encodeName(text), name) << name.toHex().constData();
        texts.insert(text);
    }
    // The set drops equal texts, so its size matches only when no two names decode to the same
    // text. Otherwise one file could be taken for another.
    EXPECT_EQ(texts.size(), names.size());
    // Valid UTF-8 reads as itself.
    EXPECT_EQ(ZVConfinedTree::decodeName("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
}

// Listings and the library scan give names in the order of their texts,
// also where that is not the order of their bytes: a character beyond U+FFFF
// sorts before U+E000 as text, and a byte that is not UTF-8 sorts as its
// escape character.
// A folder large enough to be looked at on several threads: every name comes
// once, in name order, with its own status, and the space used counts each
// file once, with the files of a folder inside it.
TEST(ConfinedTreeNames, AFolderOfThousandsOfNamesIsWalkedWholeInOrderAndCounted)
{
    TestPhone phone;
    const QByteArray folder = QFile::encodeName(phone.local(QStringLiteral("DCIM/Many")));
    QDir().mkpath(QString::fromUtf8(folder));
    constexpr int Count = 9000;
    QList<QByteArray> expected;
    qint64 bytes = 0;
    // Written in reverse; each file's size tells which it is.
    for (int i = Count - 1; i >= 0; --i) {
        // Padding to five digits makes byte order equal to number order: f00002 comes before
        // f00010, while f10 would come before f2.
        const QByteArray name = "f" + QByteArray::number(i).rightJustified(5, '0');
        // Sizes run from 1 to 97. File f00200, for example, gets 200 % 97 + 1 = 7 bytes, and the
        // walk below works the same number out of the name.
        const QByteArray content(i % 97 + 1, 'x');
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        bytes += content.size();
    }
    for (int i = 0; i < Count; ++i)
        expected.append("f" + QByteArray::number(i).rightJustified(5, '0'));
    phone.write(QStringLiteral("DCIM/Many/m_inner/z.bin"), QByteArray(4000, 'z'));
    // "m" sorts after "f", so the folder comes last, behind the numbered files.
    expected.insert(expected.size(), "m_inner");

    const ZVConfinedTree tree(phone.folder().storagePath());
    QList<QByteArray> walked;
    bool sizesMatch = true;
    ASSERT_TRUE(tree.walk("DCIM/Many", [&](const QByteArray &path, QByteArrayView name, const struct stat &st) {
        // The walk also goes into the inner folder. Its file is skipped here so that the list
        // holds direct children only; the folder itself is kept, as its own path has no slash
        // after the name.
        if (path.contains("/m_inner/"))
            return true;
        walked.append(name.toByteArray());
        // Drops the leading "f" and reads the number, which ties each status to its own name: a
        // status handed over with a neighbour's name gives the wrong size. Folders are left out
        // because their size is up to the file system.
        if (S_ISREG(st.st_mode))
            sizesMatch = sizesMatch && st.st_size == name.sliced(1).toByteArray().toInt() % 97 + 1;
        return true;
    }));
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(sizesMatch);
    // This tree is rooted at the folder itself, so just the 440202 bytes of the numbered files and
    // the 4000 of the inner one count.
    EXPECT_EQ(ZVConfinedTree(phone.local(QStringLiteral("DCIM/Many"))).sizeOfFiles(), bytes + 4000);
}

TEST(ConfinedTreeNames, ListingAndScanGiveNamesInTheOrderOfTheirTexts)
{
    TestPhone phone;
    // The order follows the UTF-16 units of the text: 00E9, D83D (first half of the pair), DC80,
    // DCFF, E000. Sorted by bytes, \x80 would come before \xc3, and \xee before \xf0.
    const QList<QByteArray> expected{
        "Z.jpg",
        "a.jpg",
        "b.jpg",
        "\xc3\xa9.jpg",         // U+00E9
        "\xf0\x9f\x98\x80.jpg", // U+1F600, a surrogate pair as text
        "\x80x.jpg",            // escape U+DC80
        "\xff.jpg",             // escape U+DCFF
        "\xee\x80\x80.jpg",     // U+E000
        "\xee\x80\x80"
        "a.jpg", // the same start, longer
    };
    const QByteArray folder = QFile::encodeName(phone.local(QStringLiteral("DCIM/Camera")));
    QDir().mkpath(QString::fromUtf8(folder));
    // The photo is made once under a plain name and its bytes are then written under each test
    // name, so every file is a real image for the scan at the end.
    TempDir seed;
    const QString seedPhoto = seed.filePath(QStringLiteral("seed.jpg"));
    ZVDemoPhone::writePhoto(seedPhoto, QSize(8, 6), QDateTime(), QColor(0x445566));
    QFile seedFile(seedPhoto);
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    const QByteArray photo = seedFile.readAll();
    // Written in reverse, so no order of creation can pass for name order;
    // by their bytes, which no text conversion may change.
    for (qsizetype i = expected.size() - 1; i >= 0; --i) {
        const QByteArray path = folder + '/' + expected.at(i);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, photo.constData(), size_t(photo.size())), photo.size());
        ::close(fd);
    }

    const ZVConfinedTree tree(phone.folder().storagePath());
    QList<QByteArray> walked;
    // The walk, the listing and the scan are each compared with the same list and none of them is
    // sorted first, so all three must give this order themselves.
    tree.walk("DCIM/Camera", [&](const QByteArray &, QByteArrayView name, const struct stat &) {
        walked.append(name.toByteArray());
        return true;
    });
    EXPECT_EQ(walked, expected);

    QList<ZVConfinedTree::Entry> entries;
    ASSERT_TRUE(tree.list("DCIM/Camera", &entries));
    QList<QByteArray> listed;
    for (const ZVConfinedTree::Entry &entry : std::as_const(entries))
        listed.append(entry.name);
    EXPECT_EQ(listed, expected);

    Error error;
    QList<QByteArray> scanned;
    // rawName() is compared and not the text, so the bytes of each name must also have come
    // through the scan unchanged.
    for (const ZVFilePtr &file : phone.transport()->scanMediaLibrary(ZVMediaKind::Image, &error))
        scanned.append(file->rawName());
    ASSERT_FALSE(error);
    EXPECT_EQ(scanned, expected);
}

// Two names that a lossy decoding shows alike: Latin-1 "café" and a name that
// really holds the replacement character.
class UndecodableNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray folder = QFile::encodeName(phone.local(QStringLiteral("Download/names")));
        QDir().mkpath(QString::fromUtf8(folder));
        // Files are made with open() on the raw bytes, so no text conversion can alter a name. A
        // failed ASSERT in SetUp keeps the test body from running.
        for (const auto &[name, content] : files) {
            const QByteArray path = folder + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
            ::close(fd);
        }
    }

    // Each content says which name it belongs to, so reading or copying the wrong one of the two
    // shows.
    const QList<std::pair<QByteArray, QByteArray>> files{{"caf\xe9.txt", "latin-1 name"},
                                                         {"caf\xef\xbf\xbd.txt", "replacement name"}};
    TestPhone phone;
    TempDir host;
};

TEST_F(UndecodableNamesTest, BothAreListedAndEachReadsItsOwnBytes)
{
    Error error;
    const ZVFileList listed =
        phone.transport()->filesInDirectory(TestPhone::phonePath(QStringLiteral("Download/names")), &error);
    ASSERT_EQ(listed.size(), 2);
    QSet<QByteArray> contents;
    QSet<QByteArray> rawNames;
    for (const ZVFilePtr &file : listed) {
        rawNames.insert(file->rawName());
        // The path from the listing has to find its file again, so the text must still carry the
        // bytes that are not UTF-8.
        EXPECT_TRUE(phone.transport()->fileAtPath(file->path(), nullptr)) << file->path().toStdString();
        contents.insert(readAll(*phone.transport(), file->path()));
    }
    // If both paths led to the same file, the set would hold one content instead of two.
    EXPECT_EQ(contents, QSet<QByteArray>({"latin-1 name", "replacement name"}));
    EXPECT_EQ(rawNames, QSet<QByteArray>({"caf\xe9.txt", "caf\xef\xbf\xbd.txt"}));
}

TEST_F(UndecodableNamesTest, FolderDownloadCopiesEachUnderItsOwnBytes)
{
    Download download;
    ASSERT_TRUE(download.run(phone.client(), {phone.fileAt(QStringLiteral("Download/names"))}, host.path()));
    ASSERT_FALSE(download.error) << download.error.description().toStdString();
    // One result for each of the two files, in whatever order they were copied.
    EXPECT_EQ(download.successes, QList<bool>({true, true}));
    QMap<QByteArray, QByteArray> expected;
    // The downloaded folder keeps its own name below the host folder, hence the prefix.
    for (const auto &[name, content] : files)
        expected.insert("names/" + name, content);
    EXPECT_EQ(hostFilesByBytes(host.path()), expected);
}

TEST_F(UndecodableNamesTest, RenameAndDeleteReachTheFileByItsBytes)
{
    ZVSimulatedPhone &t = *phone.transport();
    // The name is built with decodeName(), as its stray byte has no ordinary character to type.
    // The other name really holds U+FFFD and is written directly below.
    const QString latin =
        TestPhone::phonePath(QStringLiteral("Download/names/")) + ZVConfinedTree::decodeName("caf\xe9.txt");
    ASSERT_TRUE(t.moveItem(latin, TestPhone::phonePath(QStringLiteral("Download/names/renamed.txt")), nullptr));
    // Shows that the rename took the Latin-1 file and not the one that looks like it.
    EXPECT_EQ(readAll(t, TestPhone::phonePath(QStringLiteral("Download/names/renamed.txt"))),
              QByteArray("latin-1 name"));
    const QString replacement = TestPhone::phonePath(QStringLiteral("Download/names/caf\uFFFD.txt"));
    ASSERT_TRUE(t.removeItem(replacement, nullptr));
    Error error;
    // Only the renamed file is left, so the delete reached the other of the two.
    EXPECT_EQ(namesOf(t.filesInDirectory(TestPhone::phonePath(QStringLiteral("Download/names")), &error)),
              QStringList({QStringLiteral("renamed.txt")}));
}

TEST(DownloadedFileMode, NeverLooserThanTheUsersOwnNewFiles)
{
    TestPhone phone;
    TempDir host;
    const QString local = phone.write(QStringLiteral("Download/open.txt"), "anyone may write me");
    // The phone's copy gets every permission bit, execute included, so bits taken over from it
    // would show on the host.
    ASSERT_EQ(::chmod(QFile::encodeName(local).constData(), 0777), 0);
    // The mask can only be read by setting another one. It belongs to the whole process, so it is
    // put back at once and before the download creates its file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    Download download;
    ASSERT_TRUE(download.run(phone.client(), {phone.fileAt(QStringLiteral("Download/open.txt"))}, host.path()));
    ASSERT_FALSE(download.error);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(host.filePath(QStringLiteral("open.txt"))).constData(), &st), 0);
    // Finds any bit beyond what a new file of the user gets. With a mask of 022 that is 0644: a
    // copy with 0755 would leave 0111 and fail, while a stricter 0600 passes.
    EXPECT_EQ(st.st_mode & 07777 & ~(0666 & ~mask), 0u) << std::oct << (st.st_mode & 07777);
}

// A library far larger than a scan gets through in the moment a quit takes.
class LargeLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray folder = QFile::encodeName(phone.local(QStringLiteral("DCIM/Camera")));
        QDir().mkpath(QString::fromUtf8(folder));
        // Empty files are enough, since the tests look at when a scan stops and not at what the
        // photos hold.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray name = folder + "/IMG_" + QByteArray::number(i).rightJustified(5, '0') + ".jpg";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }

    TestPhone phone;
};

TEST_F(LargeLibraryTest, ScanAsksToGoOnForEveryItemAndStopsAtOnce)
{
    int asked = 0;
    Error error;
    // The callback answers true to stop: the first 100 questions get false and the 101st gets
    // true.
    const ZVFileList photos =
        phone.transport()->scanMediaLibrary(ZVMediaKind::Visual, &error, [&] { return ++asked > 100; });
    // A stopped scan hands back nothing, not the part it had found so far.
    EXPECT_TRUE(photos.isEmpty());
    // Exactly 101 means the scan asked no further question after it was told to stop.
    EXPECT_EQ(asked, 101);
}

TEST_F(LargeLibraryTest, ClientGoneMeansItsScansHaveStopped)
{
    // Four rounds: a file count or a library fetch, each ended by destroying the client or by
    // cleaning it up for quit. Every round makes a client of its own, because the one before it
    // has been shut down.
    for (const bool count : {false, true}) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(count ? "file count, " : "photo library, ") +
                         (destroy ? "client destroyed" : "client cleaned up for quit"));
            auto client = std::make_unique<ZVDeviceClient>(phone.device());
            std::atomic<bool> answered{false};
            Error error;
            if (count)
                client->countFilesInRoot([&](qint64, const Error &e) {
                    error = e;
                    answered = true;
                });
            else
                client->fetchPhotoLibraryWithCallback([&](const ZVFileListMap &, const Error &e) {
                    error = e;
                    answered = true;
                });
            // There is no wait between starting the scan and this, so the client is let go while
            // the large folder is still to be gone through.
            if (destroy)
                client.reset();
            else
                client->cleanUpForQuit();
            // The scan answered (on its worker) before the client let go.
            EXPECT_TRUE(answered.load());
            // The scan that was cut short must answer with an error, so a caller cannot take its
            // result for a complete one.
            EXPECT_EQ(error.code(), ZVDeviceError::NotConnected);
            // The callback refers to answered and error, which belong to this round. If the check
            // above failed, this gives a late answer time to arrive while they still exist.
            waitFor([&] { return answered.load(); }, 60000);
        }
    }
}

} // namespace
