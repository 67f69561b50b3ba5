// The whole two-way photo sync, run as the application runs it: through the
// shared sync manager, the computer library and the phone side bound to a
// simulated phone's device client, in a private home.
//
// (a) The first sync of 10,000 photos of about 200 KB (about 2 GB in all):
//     half on the phone only, half in the computer library only, so each
//     side receives the other's half. Against `cp -r` of the same two
//     folders in the same round; the side that runs first alternates from
//     round to round, and every round starts from the same files with no
//     copy left, no record and the disk flushed. Printed: the seconds of
//     each, and the throughput ratio cp time / sync time per round (goal at
//     least 0.7), as the median with its spread (lowest to highest).
// (b) A rerun with no change over 100,000 small photos on each side, after
//     a first sync that recorded them: the seconds of each rerun (goal under
//     2 s), median and spread. The first sync is timed on its own and printed
//     beside a walk of both sides' folders that reads each photo's head once
//     (before and after it), the least a first run must read.
// (c) The peak resident memory (VmHWM) of the process during a rerun (goal
//     under 300 MiB). The reruns run twice: back to back, each as soon as
//     the one before has ended (the peak reset before the first), and from
//     rest, each after the program has handed back the memory of the one
//     before as it does between runs (the peak reset before each; the goal
//     is judged on the highest). The rerun's time is judged back to back.
// (d) A conflict over one large photo (256 MiB), changed on both sides after
//     a sync, with an earlier conflict copy of the same size in the library
//     and on the phone that differs only in its last byte: how far the peak
//     resident memory rose over the run, as a multiple of the photo's size.
//     The phone's version is held once (the library's copy is written from
//     it); the earlier copies are compared with it in steps, never read
//     whole (goal at most 1.25 times the photo; three times when each copy
//     was read whole beside it).
//
// ZORVIA_BENCH_SYNC_PHOTOS (first sync, default 10,000),
// ZORVIA_BENCH_RERUN_PHOTOS (rerun, default 100,000) and
// ZORVIA_BENCH_SYNC_ROUNDS (default 5, at least 3) shrink the run for a quick
// look; ZORVIA_BENCH_SYNC_PHOTOS=0 or ZORVIA_BENCH_RERUN_PHOTOS=0 leaves that
// part out. ZORVIA_BENCH_CONFLICT_MIB sets the conflict's photo size (0
// leaves it out).

#include "BenchPhone.h"
#include "BenchProcess.h"
#include "Categories/NSApplication+Zorvia.h"
#include "WalkAndRead.h"
#include "platform/Error.h"
#include "platform/Memory.h"
#include "platform/UserDefaults.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *Serial = "SYNCBENCH1";
constexpr qint64 LargePhotoBytes = 200 * 1024;

int countOf(const char *name, int fallback)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue(name, &ok);
    return ok && count >= 0 ? count : fallback;
}

int rounds()
{
    return std::max(3, benchsupport::countFromEnvironment("ZORVIA_BENCH_SYNC_ROUNDS", 5));
}

struct Figures
{
    double median = 0, low = 0, high = 0;
};

Figures figuresOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void writePhotos(const QString &folder, const QString &prefix, int count, qint64 size)
{
    QDir().mkpath(folder);
    // A small real JPEG with bytes of its own behind it (a decoder stops at
    // the image's end), up to the size asked.
    const QByteArray jpeg = benchsupport::smallJpeg(QSize(16, 12), QColor(40, 120, 200));
    QByteArray bytes = jpeg;
    if (size > bytes.size()) {
        bytes.resize(size);
        QRandomGenerator generator(2016);
        for (qsizetype i = jpeg.size(); i + 4 <= bytes.size(); i += 4) {
            const quint32 word = generator.generate();
            std::memcpy(bytes.data() + i, &word, 4);
        }
    }
    for (int i = 0; i < count; ++i) {
        // Every photo differs in its first bytes, which the identity hash
        // reads: a comment segment right after the image's start marker.
        const QByteArray tag = QByteArray::number(i).rightJustified(8, '0');
        QByteArray photo = bytes.left(2);
        photo.append(char(0xFF)).append(char(0xFE)).append(char(0)).append(char(tag.size() + 2)).append(tag);
        photo.append(bytes.mid(2));
        QFile file(folder + QStringLiteral("/%1_%2.jpg").arg(prefix).arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
            qFatal("cannot write the benchmark's photos");
    }
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Hard links of the pristine files: laying out a round costs no copy, and
// the sync writes every file it receives anew.
void linkTree(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!run(QStringLiteral("cp"), {QStringLiteral("-al"), from, to}))
        qFatal("cp -al failed");
}

double timeCp(const QString &source, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    if (!run(QStringLiteral("cp"), {QStringLiteral("-r"), source, target}))
        qFatal("cp -r failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

// The seconds the file system of `folder` takes to write out what is still
// in memory: what a copy must wait for before it can call its photos kept,
// as the sync does before it writes its record.
double timeFlush(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        qFatal("cannot flush %s", qPrintable(folder));
    ::close(fd);
    return double(timer.nsecsElapsed()) / 1e9;
}

ZVSyncItemPtr photoItem()
{
    return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                           ZVSyncPhoneDevice::sharedInstance(), 1);
}

// A phone laid out in `folder`, connected and bound to the sync's phone side.
class Phone
{
public:
    explicit Phone(const QString &folder)
    {
        m_phone.connect(folder, QString::fromLatin1(Serial));
        bool read = false;
        platform::Error error;
        // The answer comes on a worker: it is handed to the main loop, which
        // sleeps until something arrives.
        m_phone.client->updateDeviceInfoWithCallback([&](const QVariantMap &, const platform::Error &answer) {
            QMetaObject::invokeMethod(
                qApp,
                [&, answer] {
                    error = answer;
                    read = true;
                },
                Qt::QueuedConnection);
        });
        benchsupport::processEventsUntil([&] { return read; });
        if (error)
            qFatal("the phone cannot be read: %s", qPrintable(error.description()));
        ZVSyncPhoneDevice::sharedInstance()->setClient(m_phone.client.get());
    }
    ~Phone()
    {
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        m_phone.disconnect();
    }

private:
    benchsupport::BenchPhone m_phone;
};

// One two-way run through the manager, timed until its completion; a run
// that ends with an error stops the benchmark.
double timeSync()
{
    bool ended = false;
    platform::Error error;
    QElapsedTimer timer;
    timer.start();
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        photoItem(), false, [&](const ZVSyncSessionPtr &, const platform::Error &answer) {
            error = answer;
            ended = true;
        });
    benchsupport::processEventsUntil([&] { return ended; });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (error)
        qFatal("the sync failed: %s", qPrintable(error.description()));
    return seconds;
}

// Forgets every earlier run: no library, bin, record, temporary or setting.
void forgetSyncs()
{
    ZVSyncMacDevice::sharedInstance()->closeStore();
    ZVSyncGarbageDevice::sharedInstance()->closeStore();
    QDir(NSApplicationZorvia::applicationSupportFolder()).removeRecursively();
    QDir().mkpath(NSApplicationZorvia::applicationSupportFolder());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariantMap set = defaults.persistentDomain();
    for (auto it = set.keyBegin(); it != set.keyEnd(); ++it)
        defaults.removeObjectForKey(*it);
}

QString libraryCamera()
{
    return ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1) +
           QStringLiteral("/ROOT__DIR/DCIM___Camera");
}

// Lays out a phone holding `phoneSource` in its camera folder, and the
// library holding `librarySource` in its camera folder.
QString layOut(const QString &root, const QString &phoneSource, const QString &librarySource)
{
    const QString phoneFolder = root + QStringLiteral("/phone");
    QDir(phoneFolder).removeRecursively();
    platform::Error error;
    if (!ZVPhoneFolder::create(phoneFolder,
                               {{QStringLiteral("serialNumber"), QString::fromLatin1(Serial)},
                                {QStringLiteral("orvelloVersion"), QStringLiteral("4.2.0")}},
                               {}, &error))
        qFatal("cannot make the phone: %s", qPrintable(error.description()));
    const QString storage = ZVPhoneFolder(phoneFolder).storagePath();
    QDir().mkpath(storage + QStringLiteral("/DCIM"));
    linkTree(phoneSource, storage + QStringLiteral("/DCIM/Camera"));
    forgetSyncs();
    linkTree(librarySource, libraryCamera());
    ::sync();
    return phoneFolder;
}

qint64 filesIn(const QString &folder)
{
    qint64 count = 0;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        count += entry.isDir() ? filesIn(entry.absoluteFilePath()) : 1;
    return count;
}

void firstSync(const QString &root, int photos)
{
    const QString phoneSource = root + QStringLiteral("/a/Camera");
    const QString librarySource = root + QStringLiteral("/b/Camera");
    writePhotos(phoneSource, QStringLiteral("IMG_P"), photos / 2, LargePhotoBytes);
    writePhotos(librarySource, QStringLiteral("IMG_L"), photos - photos / 2, LargePhotoBytes);
    const QString cpTarget = root + QStringLiteral("/cp");

    std::vector<double> syncSeconds, cpSeconds, ratios, flushedSeconds, flushedRatios;
    for (int round = 0; round < rounds(); ++round) {
        double syncTime = 0;
        double cpTime = 0;
        double flushTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool syncTurn = (turn == 0) == (round % 2 == 0);
            if (syncTurn) {
                const QString phoneFolder = layOut(root, phoneSource, librarySource);
                Phone phone(phoneFolder);
                syncTime = timeSync();
                const qint64 onPhone = filesIn(ZVPhoneFolder(phoneFolder).storagePath() + QStringLiteral("/DCIM"));
                const qint64 inLibrary = filesIn(libraryCamera());
                if (onPhone != photos || inLibrary != photos)
                    qFatal("the sync left %lld photos on the phone and %lld in the library of %d", onPhone, inLibrary,
                           photos);
            } else {
                QDir(cpTarget).removeRecursively();
                QDir().mkpath(cpTarget);
                ::sync();
                cpTime = timeCp(phoneSource, cpTarget + QStringLiteral("/a")) +
                         timeCp(librarySource, cpTarget + QStringLiteral("/b"));
                flushTime = timeFlush(cpTarget);
            }
        }
        syncSeconds.push_back(syncTime);
        cpSeconds.push_back(cpTime);
        ratios.push_back(cpTime / syncTime);
        flushedSeconds.push_back(cpTime + flushTime);
        flushedRatios.push_back((cpTime + flushTime) / syncTime);
        std::printf("  round %d: sync %.2f s, cp -r %.2f s, ratio %.2f; cp -r and its flush %.2f s, ratio %.2f\n",
                    round + 1, syncTime, cpTime, cpTime / syncTime, cpTime + flushTime,
                    (cpTime + flushTime) / syncTime);
        std::fflush(stdout);
    }
    QDir(cpTarget).removeRecursively();
    const Figures s = figuresOf(syncSeconds), c = figuresOf(cpSeconds), r = figuresOf(ratios);
    const Figures f = figuresOf(flushedSeconds), fr = figuresOf(flushedRatios);
    const double megabytes = double(photos) * double(LargePhotoBytes) / (1024.0 * 1024.0);
    std::printf("first two-way sync of %d photos (%.0f MiB), %d rounds alternating with cp -r (median, "
                "lowest-highest):\n",
                photos, megabytes, rounds());
    std::printf("  sync   %.2f s (%.2f-%.2f), %.0f MiB/s\n", s.median, s.low, s.high, megabytes / s.median);
    std::printf("  cp -r  %.2f s (%.2f-%.2f), %.0f MiB/s\n", c.median, c.low, c.high, megabytes / c.median);
    std::printf("  ratio cp time / sync time %.2f (%.2f-%.2f), goal >= 0.7: %s\n", r.median, r.low, r.high,
                r.median >= 0.7 ? "met" : "not met");
    // The sync flushes its photos before it records them; cp -r never
    // waits for the disk. The same copy followed by that flush:
    std::printf("  cp -r and its flush %.2f s (%.2f-%.2f), ratio to the sync %.2f (%.2f-%.2f)\n", f.median, f.low,
                f.high, fr.median, fr.low, fr.high);
    std::fflush(stdout);
}

// Starts the process's peak anew; false when the system does not let it.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Waits as the program sits between runs: until the last run's memory has
// been handed back (a moment after the session's idle delay).
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(ZVSyncSession::idleTrimDelayMilliseconds() + 1500, &loop, &QEventLoop::quit);
    loop.exec();
}

void rerun(const QString &root, int photos)
{
    // The same photos on both sides; the first run finds them alike and
    // records them, copying nothing.
    const QString source = root + QStringLiteral("/same/Camera");
    writePhotos(source, QStringLiteral("IMG"), photos, 0);
    const QString phoneFolder = layOut(root, source, source);
    // The first run reads every photo of both sides once; beside it, a walk
    // of the same folders that reads each photo's head once, before and
    // after the run.
    const QStringList sides{ZVPhoneFolder(phoneFolder).storagePath() + QStringLiteral("/DCIM"), libraryCamera()};
    const double walkBefore = benchsupport::timeWalkAndHeadRead(sides);
    Phone phone(phoneFolder);
    const double first = timeSync();
    const double walkAfter = benchsupport::timeWalkAndHeadRead(sides);
    const double walk = (walkBefore + walkAfter) / 2;
    std::printf("rerun with no change, %d photos on each side (first run, untimed in the figures: %.2f s; a walk "
                "reading each photo's head once on 4 threads %.2f s before it and %.2f s after, the first run %.1f x "
                "their mean)\n",
                photos, first, walkBefore, walkAfter, first / walk);
    std::fflush(stdout);

    // Back to back: each rerun starts as soon as the one before has ended,
    // while that one's files are still being let go of.
    const double startMiB = double(benchsupport::statusFigure("VmRSS:")) / 1024.0;
    const bool peakReset = resetPeak();
    std::vector<double> seconds;
    for (int round = 0; round < rounds(); ++round) {
        seconds.push_back(timeSync());
        std::printf("  rerun %d: %.2f s\n", round + 1, seconds.back());
        std::fflush(stdout);
    }
    const double peakMiB = double(benchsupport::statusFigure("VmHWM:")) / 1024.0;

    // From rest: the program between runs has let go of the last run's
    // files and handed their memory back; a queued run waits longer than
    // that, and a run the phone or the user starts comes later still.
    std::vector<double> restSeconds;
    double restPeakMiB = 0;
    double restStartMiB = 0;
    bool restPeaksReset = true;
    for (int round = 0; round < rounds(); ++round) {
        settle();
        restStartMiB = std::max(restStartMiB, double(benchsupport::statusFigure("VmRSS:")) / 1024.0);
        restPeaksReset = resetPeak() && restPeaksReset;
        restSeconds.push_back(timeSync());
        const double peak = double(benchsupport::statusFigure("VmHWM:")) / 1024.0;
        restPeakMiB = std::max(restPeakMiB, peak);
        std::printf("  rerun %d from rest: %.2f s, peak %.1f MiB\n", round + 1, restSeconds.back(), peak);
        std::fflush(stdout);
    }

    const Figures s = figuresOf(seconds);
    const Figures r = figuresOf(restSeconds);
    std::printf("  rerun back to back %.2f s (%.2f-%.2f), from rest %.2f s (%.2f-%.2f), %d runs each, goal < 2 s: %s\n",
                s.median, s.low, s.high, r.median, r.low, r.high, rounds(), s.median < 2 ? "met" : "not met");
    std::printf("  peak resident back to back %.1f MiB%s (%.1f MiB when they started)\n", peakMiB,
                peakReset ? "" : " (the peak could not be reset: the whole process so far)", startMiB);
    std::printf("  peak resident from rest %.1f MiB%s, highest of %d (at most %.1f MiB before a run), goal < 300 "
                "MiB: %s\n",
                restPeakMiB, restPeaksReset ? "" : " (the peak could not be reset: the whole process so far)", rounds(),
                restStartMiB, restPeakMiB < 300 ? "met" : "not met");
    std::fflush(stdout);
}

// A file of `size` bytes: a small real JPEG, then bytes of the seed's own.
void writeLargePhoto(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(benchsupport::smallJpeg(QSize(16, 12), QColor(200, 90, 40)));
    QRandomGenerator generator(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (file.size() < size) {
        for (qsizetype i = 0; i + 4 <= block.size(); i += 4) {
            const quint32 word = generator.generate();
            std::memcpy(block.data() + i, &word, 4);
        }
        file.write(block.left(qsizetype(std::min<qint64>(block.size(), size - file.size()))));
    }
}

void largeConflict(const QString &root, qint64 mebibytes)
{
    const qint64 size = mebibytes * 1024 * 1024;
    const QString source = root + QStringLiteral("/one/Camera");
    writeLargePhoto(source + QStringLiteral("/BIG.jpg"), size, 1);
    const QString phoneFolder = layOut(root, source, source);
    Phone phone(phoneFolder);
    timeSync();
    // Changed on both sides (new files, not the links of the first layout),
    // each of another size, as the photos' first bytes stay alike; an
    // earlier conflict copy beside it, alike to the phone's but for its last
    // byte, so that only a whole comparison tells them apart.
    const QString phoneCamera = ZVPhoneFolder(phoneFolder).storagePath() + QStringLiteral("/DCIM/Camera");
    for (const QString &camera : {phoneCamera, libraryCamera()}) {
        QFile::remove(camera + QStringLiteral("/BIG.jpg"));
        const bool onPhone = camera == phoneCamera;
        writeLargePhoto(camera + QStringLiteral("/BIG.jpg"), size + (onPhone ? 1 : 2), onPhone ? 2 : 3);
    }
    const QString earlier = phoneCamera + QStringLiteral("/BIG_1000.jpg");
    writeLargePhoto(earlier, size + 1, 2);
    {
        QFile last(earlier);
        if (!last.open(QIODevice::ReadWrite) || !last.seek(size) || last.write("x", 1) != 1)
            qFatal("cannot change the earlier copy");
    }
    QFile::copy(earlier, libraryCamera() + QStringLiteral("/BIG_1000.jpg"));
    ::sync();
    settle();
    const double startMiB = double(benchsupport::statusFigure("VmRSS:")) / 1024.0;
    const bool peakReset = resetPeak();
    const double seconds = timeSync();
    const double risen = double(benchsupport::statusFigure("VmHWM:")) / 1024.0 - startMiB;
    const double ratio = risen / double(mebibytes);
    std::printf("conflict over one photo of %lld MiB with an earlier copy on both sides: %.2f s, peak resident rose "
                "by %.1f MiB%s, %.2f times the photo, goal at most 1.25: %s\n",
                mebibytes, seconds, risen, peakReset ? "" : " (the peak could not be reset)", ratio,
                ratio <= 1.25 ? "met" : "not met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QApplication app(argc, argv);
    // As the application sets it up.
    platform::Memory::returnLargeBlocksWhenFreed();
    // Starts wait a moment after another run ended; none overlaps here.
    ZVSynchManager::waitingStartDelayMilliseconds() = 0;
    const int firstPhotos = countOf("ZORVIA_BENCH_SYNC_PHOTOS", 10000);
    const int rerunPhotos = countOf("ZORVIA_BENCH_RERUN_PHOTOS", 100000);
    if (firstPhotos > 0)
        firstSync(home.filePath(QStringLiteral("first")), firstPhotos);
    if (rerunPhotos > 0)
        rerun(home.filePath(QStringLiteral("rerun")), rerunPhotos);
    if (const int conflictMiB = countOf("ZORVIA_BENCH_CONFLICT_MIB", 256); conflictMiB > 0)
        largeConflict(home.filePath(QStringLiteral("conflict")), conflictMiB);
    return 0;
}
