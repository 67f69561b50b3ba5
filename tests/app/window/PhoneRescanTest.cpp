// A new photo on an open phone is counted and shown once: reading the
// phone's songs while counting does not touch them, so it is not taken for a
// change of the songs that would start the next count, and the "All Files"
// count follows the photo.

#include "app/window/WindowTestSupport.h"

#include "sidebar/ZVMasterSidebarViewController.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("RESCAN-1");

// Names of the files of one folder that were closed after being opened for
// writing, since the watch began.
class WriteCloses
{
public:
    explicit WriteCloses(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE);
    }
    ~WriteCloses() { ::close(m_fd); }
    QStringList names()
    {
        alignas(inotify_event) char buffer[8192];
        pollfd ready{m_fd, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0) {
            const long length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (long offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                if (event->len > 0)
                    m_names << QFile::decodeName(event->name);
                offset += long(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    QStringList m_names;
};

QStringList namesUnder(const QList<QVariantMap> &deliveries, const QString &key)
{
    QStringList names;
    for (const QVariantMap &notice : deliveries)
        for (const ZVFilePtr &file : notice.value(key).value<ZVFileList>())
            names << QFileInfo(file->path()).fileName();
    return names;
}

} // namespace

TEST(PhoneRescanTest, ANewPhotoIsCountedOnceWithoutTouchingTheSongs)
{
    WindowFixture f;
    // The phone comes with songs and a photo, made aside and moved in whole.
    const QString staging = f.phones.filePath(QStringLiteral(".staging"));
    platform::Error error;
    ASSERT_TRUE(ZVPhoneFolder::create(staging,
                                      {{QStringLiteral("serialNumber"), Serial},
                                       {QStringLiteral("phoneName"), QStringLiteral("P1")},
                                       {QStringLiteral("clockOffset"), 0}},
                                      {}, &error));
    const QString storage = ZVPhoneFolder(staging).storagePath();
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(ZVDemoPhone::writeSong(storage + QStringLiteral("/Music/song%1.mp3").arg(i),
                                           QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"),
                                           QStringLiteral("Album"), 1, i));
    ASSERT_TRUE(ZVDemoPhone::writePhoto(storage + QStringLiteral("/DCIM/Camera/first.jpg"), QSize(32, 24),
                                        QDateTime::currentDateTime(), Qt::red));
    ZVPhoneFolder(staging).setTransport(ZVPhoneFolder::TransportUSB);
    f.startWatching();
    ASSERT_TRUE(QDir().rename(staging, f.phones.filePath(QStringLiteral("P1"))));
    ASSERT_TRUE(f.waitOpened(Serial));
    const QString music = f.phoneStorage(QStringLiteral("P1")) + QStringLiteral("/Music");
    const QString song = music + QStringLiteral("/song1.mp3");
    const QDateTime songModified = QFileInfo(song).lastModified();
    WriteCloses closes(music);

    // The songs' page, as the window keeps it, hears of every song change.
    select(row(QStringLiteral("SidebarAudio"), QStringLiteral("RecordingPage"), f.window->client()));
    auto *songs = qobject_cast<RecordingPage *>(f.window->managedViewControllerWithURL(QStringLiteral("SidebarAudio")));
    ASSERT_NE(songs, nullptr);
    const auto allFiles = [&] { return f.window->sidebarController()->entityForUrl(QStringLiteral("SidebarFile")); };
    const auto allFilesShow = [&](qint64 count) {
        return testsupport::waitFor(
            [&] { return allFiles() && allFiles()->badge() == count && !allFiles()->loading(); }, 15000);
    };
    ASSERT_TRUE(
        testsupport::waitFor([&] { return allFiles() && allFiles()->badge() >= 0 && !allFiles()->loading(); }, 15000));
    const qint64 before = allFiles()->badge();

    ZVDemoPhone::writePhoto(f.phoneStorage(QStringLiteral("P1")) + QStringLiteral("/DCIM/Camera/new.jpg"),
                            QSize(32, 24), QDateTime::currentDateTime(), Qt::blue);
    EXPECT_TRUE(allFilesShow(before + 1)) << allFiles()->badge();

    // A song added now is heard of after anything the counting caused.
    ASSERT_TRUE(ZVDemoPhone::writeSong(music + QStringLiteral("/later.mp3"), QStringLiteral("Later"),
                                       QStringLiteral("Artist"), QStringLiteral("Album"), 1, 9));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return namesUnder(songs->deliveries, QStringLiteral("added")).contains(QStringLiteral("later.mp3")); },
        15000));
    EXPECT_EQ(namesUnder(songs->deliveries, QStringLiteral("modified")), QStringList());
    EXPECT_EQ(closes.names().filter(QStringLiteral("song")), QStringList());
    EXPECT_EQ(QFileInfo(song).lastModified(), songModified);
    EXPECT_TRUE(allFilesShow(before + 2)) << allFiles()->badge();
}
