#include "Utils/ZVLogger.h"

#include "platform/Clock.h"
#include "platform/FilePlacement.h"
#include "platform/FolderMaker.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr qint64 kNoLogFile = -9999;
constexpr int kDefaultMinimumRank = 1; // INFORMATION
constexpr int kCriticalRank = 4;

// Written under g_mutex only. The getters take the mutex too: a QString that
// another thread is assigning cannot be read safely without it.
QMutex g_mutex;
QString g_filename;
QString g_folderPath;
qint64 g_previousLogDate = 0;
qint64 g_processId = -1;
QString g_processName;

// Read without the mutex by the level check, so filtered lines never wait.
std::atomic<quint64> g_maximumLogFileCount{20};
std::atomic<int> g_minimumRank{kDefaultMinimumRank};

template <typename T>
T lockedRead(const T &value)
{
    QMutexLocker lock(&g_mutex);
    return value;
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString liveFilePath()
{
    return g_folderPath + QLatin1Char('/') + g_filename;
}

QString numberedFilePath(qint64 number)
{
    return liveFilePath() + QLatin1Char('.') + QString::number(number);
}

// -1 for the live file, n for "<name>.n", nothing for any other entry.
std::optional<qint64> chainNumber(const QString &entry, const QString &filename)
{
    if (entry == filename)
        return -1;
    if (entry.size() < filename.size() + 2 || !entry.startsWith(filename) ||
        entry.at(filename.size()) != QLatin1Char('.'))
        return std::nullopt;
    const QStringView digits = QStringView(entry).mid(filename.size() + 1);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// The operating system's log: standard error and syslog.
void writeSystemLog(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    ::syslog(LOG_ERR, "%s", bytes.constData());
}

int openLiveFile(const QByteArray &path)
{
    return ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Hands a file or folder back to the user running the process; results are
// deliberately ignored, the next open attempt tells whether it helped.
void giveToCurrentUser(const QByteArray &path)
{
    [[maybe_unused]] const int ignored = ::chown(path.constData(), ::getuid(), ::getgid());
}

int openWithRecovery(const QByteArray &livePath, const QByteArray &folder)
{
    int fd = openLiveFile(livePath);
    if (fd >= 0)
        return fd;
    struct stat st
    {
    };
    // Only a regular file is reset; a folder that happens to carry the log
    // file's name is left alone.
    if (::lstat(livePath.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        giveToCurrentUser(livePath);
        ::chmod(livePath.constData(), 0600);
        fd = openLiveFile(livePath);
        if (fd >= 0)
            return fd;
    }
    giveToCurrentUser(folder);
    if (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        ::chmod(folder.constData(), (st.st_mode & 07777) | S_IRWXU);
    return openLiveFile(livePath);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Moves without replacing: a destination that exists stays as it is.
void moveIfFree(const QString &from, const QString &to)
{
    platform::FilePlacement::place(AT_FDCWD, nativePath(from).constData(), AT_FDCWD, nativePath(to).constData());
}

// The roll check with the local day of the month already read.
void rollIfDayChanged(qint64 day)
{
    if (day != g_previousLogDate) {
        ZVLogger::rollLog();
        g_previousLogDate = day;
    }
}

// "yyyy-MM-dd HH:mm:ss.zzz", written directly: the line's time stamp needs no
// locale and no parsing of a format.
QByteArray timestampText(const QDateTime &local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                                date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return QByteArray(text, std::max(0, std::min(n, int(sizeof text) - 1)));
}

bool logAtRank(int rank, bool filtered, const QString &message, const std::source_location &location)
{
    if (filtered && rank < g_minimumRank.load(std::memory_order_relaxed))
        return false;
    if (message.isEmpty())
        return false;
    const QString caller = ZVLogger::callerText(location);
    QMutexLocker lock(&g_mutex);
    return ZVLogger::outputMessageAtLogLevel(message, ZVLogger::levelNames().at(rank), caller);
}

// Calls visit(i) for each position outside template arguments ("<...>")
// until it answers false; visit may move i on to skip characters.
template <typename Visit>
void walkOutsideTemplateArguments(QStringView text, Visit visit)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (depth == 0 && !visit(i))
            return;
    }
}

// Splits at "::" outside template arguments.
QStringList splitQualifiedName(QStringView name)
{
    QStringList parts;
    qsizetype start = 0;
    walkOutsideTemplateArguments(name, [&](qsizetype &i) {
        if (name.at(i) == QLatin1Char(':') && i + 1 < name.size() && name.at(i + 1) == QLatin1Char(':')) {
            parts.append(name.mid(start, i - start).toString());
            start = i + 2;
            ++i;
        }
        return true;
    });
    parts.append(name.mid(start).toString());
    return parts;
}

// Namespaces and classes look alike in a function's name; this code base
// names namespaces in lower case ("platform", "{anonymous}") or after the
// platform type they extend ("NSStringPathRename").
bool looksLikeNamespace(const QString &qualifier)
{
    if (qualifier.isEmpty() || qualifier.startsWith(QLatin1Char('{')) || qualifier.at(0).isLower())
        return true;
    return qualifier.size() > 2 && qualifier.startsWith(QLatin1String("NS")) && qualifier.at(2).isUpper();
}

} // namespace

const QStringList &ZVLogger::levelNames()
{
    static const QStringList names{QStringLiteral("      DEBUG"), QStringLiteral("INFORMATION"),
                                   QStringLiteral("    WARNING"), QStringLiteral("      ERROR"),
                                   QStringLiteral("   CRITICAL")};
    return names;
}

QMutex &ZVLogger::mutex()
{
    return g_mutex;
}

QString ZVLogger::folderPath()
{
    return lockedRead(g_folderPath);
}

QString ZVLogger::filename()
{
    return lockedRead(g_filename);
}

void ZVLogger::setFilenameAtFolderPath(const QString &filename, const QString &folderPath)
{
    QMutexLocker lock(&g_mutex);
    g_filename = filename;
    g_folderPath = folderPath;
}

quint64 ZVLogger::maximumLogFileCount()
{
    return g_maximumLogFileCount.load();
}

void ZVLogger::setMaximumLogFileCount(quint64 count)
{
    QMutexLocker lock(&g_mutex);
    g_maximumLogFileCount.store(count);
}

QString ZVLogger::minimumLogLevel()
{
    return levelNames().at(g_minimumRank.load());
}

bool ZVLogger::debugLinesWanted()
{
    return g_minimumRank.load(std::memory_order_relaxed) == 0;
}

void ZVLogger::setMinimumLogLevel(const QString &level)
{
    QMutexLocker lock(&g_mutex);
    if (level.isEmpty())
        return;
    const QStringList &names = levelNames();
    for (int rank = 0; rank < names.size(); ++rank) {
        const QString &name = names.at(rank);
        // Bare words are compared as they are: " warning" names no level.
        if (level == name || level.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            g_minimumRank.store(rank);
            return;
        }
    }
}

bool ZVLogger::debug(const QString &message, const std::source_location &location)
{
    return logAtRank(0, true, message, location);
}

bool ZVLogger::information(const QString &message, const std::source_location &location)
{
    return logAtRank(1, true, message, location);
}

bool ZVLogger::warning(const QString &message, const std::source_location &location)
{
    return logAtRank(2, true, message, location);
}

bool ZVLogger::error(const QString &message, const std::source_location &location)
{
    return logAtRank(3, true, message, location);
}

bool ZVLogger::critical(const QString &message, const std::source_location &location)
{
    return logAtRank(kCriticalRank, false, message, location);
}

bool ZVLogger::outputMessageAtLogLevel(const QString &message, const QString &levelName, const QString &callerText)
{
    // One reading of the clock serves the roll check and the time stamp.
    const QDateTime now = platform::Clock::now();
    rollIfDayChanged(now.date().day());
    lazyDiscoverProcessInfo();
    if (g_folderPath.isEmpty() || g_filename.isEmpty())
        return false;

    const QByteArray livePath = nativePath(liveFilePath());
    const QByteArray folder = nativePath(g_folderPath);
    bool useFile = true;
    struct stat st
    {
    };
    if (::lstat(livePath.constData(), &st) != 0) {
        const int error = platform::FolderMaker::makePath(g_folderPath, 0700);
        if (error != 0) {
            writeSystemLog(
                QStringLiteral("Could not create the log folder [%1], error code = [%2]").arg(g_folderPath).arg(error));
            useFile = false;
        }
    }

    QByteArray line;
    line.reserve(64 + callerText.size() + message.size() * 3);
    line.append(timestampText(now))
        .append(" - ")
        .append(levelName.toLatin1())
        .append(" - <<")
        .append(callerText.toUtf8())
        .append(">> - ")
        .append(message.toUtf8())
        .append('\n');

    bool written = false;
    if (useFile) {
        const int fd = openWithRecovery(livePath, folder);
        if (fd >= 0) {
            // One write per line with O_APPEND keeps lines whole even when
            // another process appends to the same file.
            written = writeAll(fd, line);
            ::close(fd);
        }
    }
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
    return written;
}

void ZVLogger::rollLogIfApplicable()
{
    rollIfDayChanged(platform::Clock::now().date().day());
}

void ZVLogger::rollLog()
{
    if (g_filename.isEmpty() || g_folderPath.isEmpty())
        return;
    const QStringList entries =
        QDir(g_folderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (highestLogFileNumberInArray(entries) == kNoLogFile)
        return;
    // Highest first, so no move lands on a file that has not moved yet. Only
    // numbers that exist are visited: a stray "<name>.999999999" must not
    // turn one roll into a billion file-system calls.
    std::set<qint64, std::greater<>> numbers{-1};
    for (const QString &entry : entries)
        if (const auto number = chainNumber(entry, g_filename))
            numbers.insert(*number);
    for (const qint64 number : numbers)
        rollFileUpFromNumber(number);
}

qint64 ZVLogger::highestLogFileNumberInArray(const QStringList &entries)
{
    if (g_filename.isEmpty() || entries.isEmpty())
        return kNoLogFile;
    qint64 highest = kNoLogFile;
    for (const QString &entry : entries)
        if (const auto number = chainNumber(entry, g_filename))
            highest = std::max(highest, *number);
    return highest;
}

void ZVLogger::rollFileUpFromNumber(qint64 number)
{
    if (number == kNoLogFile)
        return;
    if (number < 0) {
        moveIfFree(liveFilePath(), numberedFilePath(0));
        return;
    }
    if (number < static_cast<qint64>(g_maximumLogFileCount.load())) {
        moveIfFree(numberedFilePath(number), numberedFilePath(number + 1));
        return;
    }
    // Folders are never deleted; only a file (or link) can be a log file.
    ::unlink(nativePath(numberedFilePath(number)).constData());
}

bool ZVLogger::logLevelSatisfiesMinimumLogLevel(const QString &level, const QString &minimumLevel)
{
    if (level.isEmpty() || minimumLevel.isEmpty())
        return false;
    constexpr qsizetype kUnknown = 99; // larger than every rank
    qsizetype levelRank = levelNames().indexOf(level);
    qsizetype minimumRank = levelNames().indexOf(minimumLevel);
    if (levelRank < 0)
        levelRank = kUnknown;
    if (minimumRank < 0)
        minimumRank = kUnknown;
    return levelRank >= minimumRank;
}

void ZVLogger::lazyDiscoverProcessInfo()
{
    if (g_processId != -1)
        return;
    g_processName = QString::fromLocal8Bit(program_invocation_short_name);
    g_processId = static_cast<qint64>(::getpid());
}

qint64 ZVLogger::previousLogDate()
{
    return lockedRead(g_previousLogDate);
}

qint64 ZVLogger::processId()
{
    return lockedRead(g_processId);
}

QString ZVLogger::processName()
{
    return lockedRead(g_processName);
}

QString ZVLogger::callerText(const std::source_location &location)
{
    const QString whole = QString::fromUtf8(location.function_name());
    QStringView text(whole);
    // "void Foo::t(T) [with T = int]": the template arguments add nothing.
    if (const qsizetype with = text.indexOf(QLatin1String(" [with ")); with >= 0)
        text = text.left(with);

    // The parameter list opens at the first "(" outside template arguments,
    // except the one of "operator()".
    qsizetype open = -1;
    walkOutsideTemplateArguments(text, [&](qsizetype &i) {
        if (text.at(i) != QLatin1Char('('))
            return true;
        if (text.left(i).endsWith(QLatin1String("operator")) && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char(')')) {
            ++i;
            return true;
        }
        open = i;
        return false;
    });
    if (open <= 0)
        return whole;

    // The qualified name follows the last space outside template arguments;
    // what comes before it is the return type and "static" or "virtual".
    const QStringView head = text.left(open);
    qsizetype nameStart = 0;
    walkOutsideTemplateArguments(head, [&](qsizetype &i) {
        if (head.at(i) == QLatin1Char(' '))
            nameStart = i + 1;
        return true;
    });
    const QStringView prefix = head.left(nameStart);
    if (prefix.startsWith(QLatin1String("static ")) || prefix.contains(QLatin1String(" static ")))
        return whole;
    const QStringList parts = splitQualifiedName(head.mid(nameStart));
    if (parts.size() < 2 || parts.last().isEmpty())
        return whole;
    const QString &className = parts.at(parts.size() - 2);
    if (looksLikeNamespace(className))
        return whole;
    return QStringLiteral("-[") + className + QLatin1Char(' ') + parts.last() + QLatin1Char(']');
}
