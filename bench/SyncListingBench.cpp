// Listing the computer's photo library for a sync when its ".jpg" files are
// no decodable images (a failed download, a damaged card, another program's
// data under a photo's name), against a library of real photos.
//
// (a) The listing of 2,000 small real JPEGs and of 2,000 ".jpg" files of
//     each undecodable kind (random bytes; a JPEG whose bytes after its
//     first 200 are damaged; a JPEG cut inside its EXIF block, a download
//     that stopped early, whose segment runs past the end of the file; a
//     text file), each listed as a sync lists the
//     library, with nothing kept of an earlier listing (cold) and again
//     with what the listing before kept (warm). Printed: the milliseconds
//     of each listing and per file, as the median of the rounds, and the
//     ratio of each kind's cold listing to the real photos' (goal: no more
//     than 1.5, a damaged file costs no more than a good one).
// (b) A quit while a sync lists 2,000 random-byte files: the bench starts
//     itself as a child that lists them on the global queue as a sync does
//     and quits its event loop when asked (SIGTERM), as the program does;
//     timed from the request until the child has ended, at a delay that
//     varies from round to round. Printed: the median and the slowest round
//     (goal under 1 s in every round).
//
// ZORVIA_BENCH_PHOTOS changes the number of files (default 2,000),
// TANDEMO_BENCH_ROUNDS the number of rounds (default 5, at least 3).

#include "BenchProcess.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncProbeCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *ChildArgument = "--list-until-quit";
constexpr const char *ListingLine = "listing begun";

int countOf(const char *name, int fallback, int least)
{
    return std::max(least, benchsupport::countFromEnvironment(name, fallback));
}

// A library folder as a sync lists it: <folder>/ROOT__DIR/DCIM___Camera.
QString makeLibrary(const QString &folder, int count, const std::function<QByteArray(int)> &bytesOf)
{
    const QString camera = folder + QStringLiteral("/ROOT__DIR/DCIM___Camera");
    QDir().mkpath(camera);
    for (int i = 0; i < count; ++i) {
        QFile file(camera + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytesOf(i)) <= 0)
            qFatal("cannot write the library's files");
    }
    return folder;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) * 7919u);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Lists the folder as a sync does; the seconds it took.
double listOnce(const QString &folder, int expected)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<ZVSyncFileMap> files =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(folder, true, true);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!files || files->size() != expected)
        qFatal("the listing found %lld files of %d", files ? qlonglong(files->size()) : 0LL, expected);
    return seconds;
}

struct Kind
{
    const char *name;
    std::function<QByteArray(int)> bytesOf;
    // Damaged inside its header: judged on its own line as well.
    bool cutInsideHeader = false;
};

// ---- The child of (b) ----

int pipeOfTerm[2] = {-1, -1};

void onTerm(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeOfTerm[1], &byte, 1);
}

int listUntilQuit(int argc, char **argv, const QString &folder)
{
    QCoreApplication app(argc, argv);
    if (::pipe(pipeOfTerm) != 0)
        return 1;
    QSocketNotifier term(pipeOfTerm[0], QSocketNotifier::Read);
    QObject::connect(&term, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerm);
    ZVSyncFile::getLocalFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlockCompletion(
        folder, true, true, {}, [](std::optional<ZVSyncFileMap>) {});
    std::printf("%s\n", ListingLine);
    std::fflush(stdout);
    return app.exec();
}

struct Child
{
    pid_t pid = -1;
    int output = -1;
};

Child startChild(const QString &folder)
{
    int fds[2];
    if (::pipe(fds) != 0)
        qFatal("no pipe");
    Child child;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray path = QFile::encodeName(folder);
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        execl(self.constData(), self.constData(), ChildArgument, path.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    child.output = fds[0];
    return child;
}

bool waitForLine(int fd)
{
    QByteArray seen;
    char buffer[256];
    while (!seen.contains(ListingLine)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, got);
    }
    return true;
}

// Asks the child to quit; the seconds until it has ended (30 when it had to
// be killed).
double timeQuit(const Child &child)
{
    QElapsedTimer timer;
    timer.start();
    ::kill(child.pid, SIGTERM);
    int status = 0;
    for (;;) {
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
            break;
        if (timer.elapsed() > 30000) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
            ::close(child.output);
            return 30.0;
        }
        QThread::usleep(1000);
    }
    ::close(child.output);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildArgument) == 0)
        return listUntilQuit(argc, argv, QString::fromLocal8Bit(argv[2]));

    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QCoreApplication app(argc, argv);
    const int count = countOf("ZORVIA_BENCH_PHOTOS", 2000, 1);
    const int rounds = countOf("TANDEMO_BENCH_ROUNDS", 5, 3);

    const QByteArray jpeg = benchsupport::smallJpeg(QSize(96, 72), QColor(200, 120, 40));
    const Kind kinds[] = {
        {"real JPEGs", [&](int i) -> QByteArray { return jpeg + QByteArray::number(i); }},
        {"random bytes", [](int i) -> QByteArray { return randomBytes(3000 + i % 7); }},
        {"JPEGs damaged after 200 bytes",
         [&](int i) -> QByteArray { return jpeg.left(200) + randomBytes(2800 + i % 7); }},
        {"JPEGs cut inside their EXIF",
         [](int i) -> QByteArray { return benchsupport::jpegCutInsideExif(3000 + i % 7); }, true},
        {"text", [](int i) -> QByteArray { return QByteArray("not a photo ").repeated(250) + QByteArray::number(i); }},
    };

    QTemporaryDir root;
    std::printf("listing %d files as a sync lists the library, median of %d rounds\n", count, rounds);
    double realCold = 0;
    double worstRatio = 0;
    double cutInsideHeaderRatio = 0;
    int folderNumber = 0;
    for (const Kind &kind : kinds) {
        const QString folder = makeLibrary(root.filePath(QString::number(++folderNumber)), count, kind.bytesOf);
        // Files younger than a second are read anew at every listing (their
        // stamp could still repeat): the warm figures need settled files.
        QThread::msleep(1100);
        std::vector<double> cold;
        std::vector<double> warm;
        for (int round = 0; round < rounds; ++round) {
            ZVSyncProbeCache::shared().clear();
            cold.push_back(listOnce(folder, count));
            warm.push_back(listOnce(folder, count));
        }
        const double coldMs = benchsupport::median(cold) * 1e3;
        const double warmMs = benchsupport::median(warm) * 1e3;
        if (folderNumber == 1)
            realCold = coldMs;
        const double ratio = realCold > 0 ? coldMs / realCold : 0;
        worstRatio = std::max(worstRatio, ratio);
        if (kind.cutInsideHeader)
            cutInsideHeaderRatio = ratio;
        std::printf("  %-30s cold %8.1f ms (%6.1f us a file, %.2f x the real JPEGs)   warm %7.1f ms\n", kind.name,
                    coldMs, coldMs * 1e3 / count, ratio, warmMs);
        std::fflush(stdout);
    }
    std::printf("an undecodable file costs at most %.2f x a real JPEG to list cold; goal <= 1.5: %s\n", worstRatio,
                worstRatio <= 1.5 ? "met" : "not met");
    std::printf("a JPEG cut inside its EXIF costs %.2f x a real JPEG to list cold; goal <= 1.5: %s\n",
                cutInsideHeaderRatio, cutInsideHeaderRatio <= 1.5 ? "met" : "not met");

    const QString undecodable = root.filePath(QStringLiteral("2"));
    std::vector<double> quits;
    for (int round = 0; round < rounds; ++round) {
        const Child child = startChild(undecodable);
        if (!waitForLine(child.output)) {
            std::fprintf(stderr, "the child never began listing\n");
            return 1;
        }
        // 0, 20, 40 … ms into the listing, round after round.
        QThread::msleep(20 * (round % 5));
        quits.push_back(timeQuit(child));
        std::printf("  round %d: quit %d ms into the listing: %.3f s\n", round + 1, 20 * (round % 5), quits.back());
        std::fflush(stdout);
    }
    std::vector<double> sorted = quits;
    std::sort(sorted.begin(), sorted.end());
    std::printf("quit during the listing of %d random-byte files over %d rounds: median %.3f s, slowest %.3f s; goal "
                "< 1 s in every round: %s\n",
                count, rounds, sorted[sorted.size() / 2], sorted.back(), sorted.back() < 1.0 ? "met" : "not met");
    return 0;
}
