// Watching a phone's folders reports changes of content only: reading a file,
// or opening one for writing and closing it untouched, is no change, so the
// framework's own reads never start another scan.

#include "PhoneTestSupport.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVFolderWatcher.h"
#include "zorviacore/ZVMediaProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::waitFor;

namespace {

// Every event the watcher reported, by file name.
class Reports
{
public:
    ZVFolderWatcher::Handler handler()
    {
        return [this](const QList<ZVFolderWatcher::Event> &events) {
            QMutexLocker lock(&m_mutex);
            for (const ZVFolderWatcher::Event &event : events)
                m_names << QFileInfo(event.path).fileName() + QLatin1Char(':') + QString::number(event.kind);
        };
    }
    QStringList names() const
    {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }
    bool has(const QString &name, ZVFolderWatcher::Event::Kind kind) const
    {
        return names().contains(name + QLatin1Char(':') + QString::number(kind));
    }
    bool mentions(const QString &name) const
    {
        for (const QString &entry : names())
            if (entry.startsWith(name + QLatin1Char(':')))
                return true;
        return false;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_names;
};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets both file times, as touch does: an attribute change, no content written.
void touch(const QString &path)
{
    const timespec times[2] = {{1451703845, 0}, {1451703845, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The close events inotify gives for one file while `action` runs.
struct Closes
{
    int afterWriting = 0;
    int afterReading = 0;
};

Closes closesDuring(const QString &path, const std::function<void()> &action)
{
    Closes closes;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return closes;
    inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    action();
    alignas(inotify_event) char buffer[4096];
    // The events of the finished action are queued already; nothing is waited for.
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 0) > 0) {
        const long length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (long offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            closes.afterWriting += (event->mask & IN_CLOSE_WRITE) ? 1 : 0;
            closes.afterReading += (event->mask & IN_CLOSE_NOWRITE) ? 1 : 0;
            offset += long(sizeof(inotify_event) + event->len);
        }
    }
    ::close(fd);
    return closes;
}

// A folder holding files of the given names, watched from then on.
class WatchedFolder
{
public:
    explicit WatchedFolder(const QStringList &names) : watcher(reports.handler(), 20)
    {
        for (const QString &name : names)
            writeBytes(path(name), "content");
        watching = watcher.addPath(dir.path());
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A file made after everything else is reported in order after it: once
    // it is seen, the rest was weighed.
    bool settle()
    {
        writeBytes(path(QStringLiteral("sentinel")), "x");
        return waitFor([&] { return reports.mentions(QStringLiteral("sentinel")); });
    }
    std::string all() const { return reports.names().join(QLatin1Char(' ')).toStdString(); }

    testsupport::TempDir dir;
    Reports reports;
    ZVFolderWatcher watcher;
    bool watching = false;
};

} // namespace

TEST(ChangeWatchingTest, ReadingOrOpeningForWritingWithoutWritingIsNoChange)
{
    WatchedFolder folder({QStringLiteral("read.mp3"), QStringLiteral("untouched.mp3"), QStringLiteral("written.mp3")});
    ASSERT_TRUE(folder.watching);
    {
        QFile file(folder.path(QStringLiteral("read.mp3")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.readAll();
    }
    {
        // As a tag library that opens for writing whenever it may.
        const int fd = ::open(QFile::encodeName(folder.path(QStringLiteral("untouched.mp3"))).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        char head[4];
        ASSERT_EQ(::read(fd, head, sizeof head), 4);
        ::close(fd);
    }
    {
        QFile file(folder.path(QStringLiteral("written.mp3")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4);
        file.write("more");
    }
    ASSERT_TRUE(folder.settle());

    const Reports &reports = folder.reports;
    EXPECT_TRUE(reports.has(QStringLiteral("written.mp3"), ZVFolderWatcher::Event::Modified)) << folder.all();
    EXPECT_FALSE(reports.mentions(QStringLiteral("read.mp3"))) << folder.all();
    EXPECT_FALSE(reports.mentions(QStringLiteral("untouched.mp3"))) << folder.all();
}

TEST(ChangeWatchingTest, ContentChangesAreStillReported)
{
    WatchedFolder folder(
        {QStringLiteral("truncated.txt"), QStringLiteral("touched.txt"), QStringLiteral("removed.txt")});
    ASSERT_TRUE(folder.watching);
    writeBytes(folder.path(QStringLiteral("created.txt")), "new");
    writeBytes(folder.path(QStringLiteral("truncated.txt")), QByteArray()); // opened with truncation, nothing written
    touch(folder.path(QStringLiteral("touched.txt")));
    QFile::remove(folder.path(QStringLiteral("removed.txt")));
    ASSERT_TRUE(folder.settle());

    const Reports &reports = folder.reports;
    EXPECT_TRUE(reports.has(QStringLiteral("created.txt"), ZVFolderWatcher::Event::Created)) << folder.all();
    EXPECT_TRUE(reports.has(QStringLiteral("truncated.txt"), ZVFolderWatcher::Event::Modified)) << folder.all();
    EXPECT_TRUE(reports.has(QStringLiteral("touched.txt"), ZVFolderWatcher::Event::Modified)) << folder.all();
    EXPECT_TRUE(reports.has(QStringLiteral("removed.txt"), ZVFolderWatcher::Event::Deleted)) << folder.all();
}

TEST(ChangeWatchingTest, ReadingASongsTagsOpensItReadOnlyAndLeavesItAsItWas)
{
    testsupport::TempDir dir;
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(
        ZVDemoPhone::writeSong(song, QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Album"), 1, 3));
    touch(song);
    const QDateTime modified = QFileInfo(song).lastModified();
    QFile before(song);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    ZVMediaProbe::AudioInfo info;
    const Closes closes = closesDuring(song, [&] { info = ZVMediaProbe::audioInfo(song); });
    EXPECT_EQ(info.title, QStringLiteral("Title"));
    EXPECT_EQ(info.album, QStringLiteral("Album"));
    EXPECT_EQ(info.track, 3);
    EXPECT_GT(info.duration, 0);
    EXPECT_EQ(closes.afterWriting, 0);
    EXPECT_GE(closes.afterReading, 1);
    EXPECT_EQ(QFileInfo(song).lastModified(), modified);
    QFile after(song);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST(ChangeWatchingTest, ANewPhotoReachesThePhotoMonitorAndNoSongIsReportedChanged)
{
    zvtest::TestPhone phone;
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/song%1.mp3").arg(i)),
                                           QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"),
                                           QStringLiteral("Album"), 1, i));
    QMutex mutex;
    QStringList photos, songs;
    const auto collect = [&](QStringList *into) {
        return [&mutex, into](const ZVFileListMap &notice) {
            QMutexLocker lock(&mutex);
            for (auto it = notice.cbegin(); it != notice.cend(); ++it)
                for (const ZVFilePtr &file : it.value())
                    *into << it.key() + QLatin1Char(':') + QFileInfo(file->path()).fileName();
        };
    };
    const auto seen = [&](const QStringList &list, const QString &entry) {
        QMutexLocker lock(&mutex);
        return list.contains(entry);
    };
    ZVDeviceClient &client = phone.client();
    client.registerAudioLibraryChangeWithBlock(collect(&songs));
    // The phone's songs are read as a page reads them when told of the photo;
    // the photo is noted once they have been read. A later notice of the same
    // photo (its write finishing) may come after the sentinel song below was
    // written, so the scan may see that one too.
    client.registerPhotoLibraryChangeWithBlock([&, photoBlock = collect(&photos)](const ZVFileListMap &notice) {
        platform::Error error;
        EXPECT_GE(phone.transport()->scanMediaLibrary(ZVMediaKind::Audio, &error).size(), 3);
        photoBlock(notice);
    });

    phone.writePhoto(QStringLiteral("DCIM/Camera/new.jpg"));
    ASSERT_TRUE(waitFor([&] { return seen(photos, QStringLiteral("added:new.jpg")); }));
    // A song added after the scan is reported after anything the scan caused.
    ASSERT_TRUE(ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/sentinel.mp3")), QStringLiteral("S"),
                                       QStringLiteral("A"), QStringLiteral("B"), 1, 9));
    ASSERT_TRUE(waitFor([&] { return seen(songs, QStringLiteral("added:sentinel.mp3")); }));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(songs.filter(QStringLiteral("song")), QStringList()) << songs.join(QLatin1Char(' ')).toStdString();
}
