// Where the player's copies of songs go: a private folder per phone below
// the play folder root, a file named by a hash of the phone path plus the
// lower-cased extension, and nothing of the phone's text in the local path.
// Copies run off the main thread and answer on it.

#include "PhoneTestSupport.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDemoSongs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zvtest;
using testsupport::waitFor;

namespace {

// Builds the song from its path alone, without asking a phone, so tests can name songs that do not
// exist.
ZVFilePtr song(const QString &path)
{
    return std::make_shared<ZVAudioFile>(path);
}

// Private folders and the root set for the test.
class AudioPlayUrlTest : public ::testing::Test
{
protected:
    // The root is a static setting shared by every client in the process, so it is set before a
    // test makes its phone. The tmp-app folder is deliberately not created here: the client has to
    // make it with the right mode, and one test puts a link in its place.
    void SetUp() override { ZVDeviceClient::setAudioPlayFolderRoot(m_root.path() + QStringLiteral("/tmp-app")); }
    // Keeps the static setting from pointing into a temporary folder that goes away with the
    // fixture.
    void TearDown() override { ZVDeviceClient::setAudioPlayFolderRoot(QString()); }
    QString root() const { return m_root.path() + QStringLiteral("/tmp-app"); }

    testsupport::TempDir m_root;
};

// Uses lstat so that a link is judged as itself and not by what it points to. The mask leaves the
// nine permission bits, and -1, which no mode can equal, means the path could not be examined.
int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Waits for the answer and returns it. An empty address can mean a failed copy or no answer at
// all, so callers start onMain as false and check it too; it must not be null.
QUrl copy(ZVDeviceClient &client, const ZVFilePtr &file, bool *onMain)
{
    bool arrived = false;
    QUrl answer;
    client.downloadAudioPlayUrlWithCallback(file, [&](const QUrl &url) {
        answer = url;
        *onMain = QThread::currentThread() == qApp->thread();
        arrived = true;
    });
    EXPECT_TRUE(waitFor([&] { return arrived; }));
    return answer;
}

} // namespace

TEST_F(AudioPlayUrlTest, NoSongIsServedBeforeTheServerStarts)
{
    TestPhone phone;
    // The path is of a kind that is served elsewhere in these tests, so the empty answer comes
    // from the missing start alone.
    EXPECT_TRUE(phone.client().audioPlayUrl(song(QStringLiteral("/storage/emulated/0/Music/a.mp3"))).isEmpty());
}

TEST_F(AudioPlayUrlTest, EachSongGetsAHashedNameInThePhonesPrivateFolder)
{
    TestPhone phone;
    phone.client().startAudioHttpServer();
    // An upper-case extension, a path that climbs out of its folder, a name with non-ASCII letters
    // and spaces, and a path that differs from the first only in case. The test writes none of
    // these files: the address is worked out from the path.
    const QStringList paths{QStringLiteral("/storage/emulated/0/Music/Song.MP3"),
                            QStringLiteral("/storage/emulated/0/Music/../../../etc/passwd.wav"),
                            QStringLiteral("/storage/emulated/0/Music/Ünïcode name with spaces.flac"),
                            QStringLiteral("/storage/emulated/0/Music/song.mp3")};
    QSet<QString> seen;
    QString folder;
    for (const QString &path : paths) {
        const QUrl url = phone.client().audioPlayUrl(song(path));
        ASSERT_TRUE(url.isLocalFile()) << path.toStdString();
        const QFileInfo info(url.toLocalFile());
        if (folder.isEmpty())
            folder = info.absolutePath();
        EXPECT_EQ(info.absolutePath(), folder) << "one folder per phone";
        EXPECT_TRUE(folder.startsWith(root() + QStringLiteral("/audio-")));
        // With only 32 hex digits and a known extension allowed, no slash, dot pair or other piece
        // of the phone's path can survive in the name.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.(mp3|wav|flac)$")).match(info.fileName()).hasMatch())
            << info.fileName().toStdString();
        EXPECT_EQ(info.suffix(), QFileInfo(path).suffix().toLower());
        seen.insert(info.fileName());
    }
    // Four names are expected, so Song.MP3 and song.mp3 must hash apart even though both copies
    // end in .mp3.
    EXPECT_EQ(seen.size(), paths.size()) << "different paths, different copies";
    // Both levels exist by now although nothing has been copied, and each must be open to its
    // owner only.
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(root()), 0700);
    // The same song always has the same copy.
    EXPECT_EQ(phone.client().audioPlayUrl(song(paths.first())), phone.client().audioPlayUrl(song(paths.first())));
}

TEST_F(AudioPlayUrlTest, SongsOfAnotherKindOrWithoutAPathAreNotServed)
{
    TestPhone phone;
    // The server is started so that each refusal below is due to the song and not to a missing
    // start.
    phone.client().startAudioHttpServer();
    for (const QString &path : {QStringLiteral("/storage/emulated/0/Music/notes.txt"),
                                QStringLiteral("/storage/emulated/0/Music/noextension"), QString()})
        EXPECT_TRUE(phone.client().audioPlayUrl(song(path)).isEmpty()) << path.toStdString();
    EXPECT_TRUE(phone.client().audioPlayUrl(nullptr).isEmpty());
}

TEST_F(AudioPlayUrlTest, TwoPhonesHaveFoldersOfTheirOwn)
{
    TestPhone first;
    testsupport::SimulatedPhone::Options options;
    options.serialNumber = QStringLiteral("OTHERSERIAL");
    testsupport::SimulatedPhone second(options);
    first.client().startAudioHttpServer();
    second.client()->startAudioHttpServer();
    // Both clients get the same song under the same root, which leaves only the phone to make the
    // folders differ.
    const ZVFilePtr file = song(QStringLiteral("/storage/emulated/0/Music/a.mp3"));
    EXPECT_NE(QFileInfo(first.client().audioPlayUrl(file).toLocalFile()).absolutePath(),
              QFileInfo(second.client()->audioPlayUrl(file).toLocalFile()).absolutePath());
}

TEST_F(AudioPlayUrlTest, ARootThatIsALinkIsRefused)
{
    TestPhone phone;
    testsupport::TempDir elsewhere;
    // The link leads to a real, writable folder, so a client that followed it would succeed and
    // the test would notice.
    ASSERT_TRUE(QFile::link(elsewhere.path(), root()));
    phone.client().startAudioHttpServer();
    EXPECT_TRUE(phone.client().audioPlayUrl(song(QStringLiteral("/storage/emulated/0/Music/a.mp3"))).isEmpty());
    // An empty address alone would not show that nothing had been created through the link.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(AudioPlayUrlTest, ACopyHoldsTheSongsBytesAndAnswersOnTheMainThread)
{
    TestPhone phone;
    ZVDemoSongs::Tags tags;
    tags.title = QStringLiteral("Copy me");
    const QString local = phone.local(QStringLiteral("Music/copy.wav"));
    ASSERT_TRUE(ZVDemoSongs::writeSong(local, 300, tags));
    phone.client().startAudioHttpServer();
    // The same file as local, but named by its path on the phone. The folder's path already ends
    // in a slash, so the name is simply appended.
    const ZVFilePtr file = song(phone.client().musicDir()->path() + QStringLiteral("copy.wav"));

    bool onMain = false;
    const QUrl copied = copy(phone.client(), file, &onMain);
    EXPECT_TRUE(onMain);
    ASSERT_EQ(copied, phone.client().audioPlayUrl(file));
    EXPECT_EQ(testsupport::readFile(copied.toLocalFile()), testsupport::readFile(local));
}

TEST_F(AudioPlayUrlTest, AFailedCopyAnswersNothingAndLeavesNoEarlierCopy)
{
    TestPhone phone;
    phone.client().startAudioHttpServer();
    // This song is never written to the phone, so its copy has to fail, yet its address can still
    // be worked out.
    const ZVFilePtr file = song(phone.client().musicDir()->path() + QStringLiteral("gone.wav"));
    const QString target = phone.client().audioPlayUrl(file).toLocalFile();
    // What an earlier copy of the song left.
    QFile stale(target);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old bytes");
    stale.close();

    bool onMain = false;
    EXPECT_TRUE(copy(phone.client(), file, &onMain).isEmpty());
    EXPECT_TRUE(onMain);
    // A leftover here would let a player holding the address play the old bytes as if the copy had
    // worked.
    EXPECT_FALSE(QFileInfo::exists(target));
}
