/*
 * Collects counting entries in memory, writes them to one file per day and turns a finished day
 * into a gzip archive for the uploader. Single entries become text lines that reach the disk when
 * the buffer passes its limit or is flushed; totals and last values stay in two tables until
 * saveTables runs. Opening a day file first archives the stored file of another day, then opens
 * today's and merges its saved tables back. The lock belongs to the owner: most steps take it
 * themselves, but appendLogToFile expects it held.
 */
#include "UsageStatistics/FRLogDayTables.h"

#include "Categories/NSData+Gzip.h"
#include "UsageStatistics/FRLog.h"
#include "UsageStatistics/FRLogSupport.h"
#include "UsageStatistics/FRLogUploader.h"
#include "UsageStatistics/SystemProfile.h"
#include "Utils/ZVLogger.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

#include <unistd.h>

using namespace FRLogSupport;

namespace {

// The key already ends in ",0", so the key "P,open,,,x,0" with the value 5 at second 100 gives the
// line "P,open,,,x,0,5,100,0".
QString tableLine(const QString &key, const QVariant &value, qint64 seconds)
{
    return QStringLiteral("%1,%2,%3,0\n").arg(key).arg(static_cast<quint64>(integerOf(value))).arg(seconds);
}

// The table files lie beside the day file: "<day>.acc.plist", "<day>.lst.plist".
QString tablePath(const QString &dayFilePath, const QString &extension)
{
    const QFileInfo info(dayFilePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

} // namespace

FRLogDayTables::FRLogDayTables(FRLog &log, QMutex &logLock, FRLogUploader &uploader)
    : m_log(log), m_logLock(logLock), m_uploader(uploader)
{}

FRLogDayTables::~FRLogDayTables()
{
    if (m_currentLogFileHandle)
        m_currentLogFileHandle->close();
}

void FRLogDayTables::startRecording()
{
    const QMutexLocker locker(&m_logLock);
    m_logs.clear();
    m_recording = true;
    m_tagAccDict.clear();
    m_tagLastDict.clear();
}

bool FRLogDayTables::isRecording() const
{
    const QMutexLocker locker(&m_logLock);
    return m_recording;
}

QString FRLogDayTables::currentLogPath() const
{
    const QMutexLocker locker(&m_logLock);
    return m_currentLogPath;
}

void FRLogDayTables::flushLines()
{
    const QMutexLocker locker(&m_logLock);
    appendLogToFile();
}

void FRLogDayTables::closeDayFile()
{
    if (!m_currentLogFileHandle)
        return;
    // saveTables takes the log lock itself and the mutex is not recursive, so it has to run before
    // the lock below is taken.
    saveTables();
    const QMutexLocker locker(&m_logLock);
    m_currentLogFileHandle->close();
    m_currentLogFileHandle.reset();
}

void FRLogDayTables::record(const QString &tag, const QString &subTag, const QVariant &data, const QString &action,
                            const QVariant &number, qint64 type)
{
    const QMutexLocker locker(&m_logLock);
    if (!m_recording)
        return;
    QString dataText;
    if (data.isValid()) {
        if (const std::optional<QByteArray> json = compactJson(data))
            dataText = QString::fromUtf8(*json).trimmed();
    }
    // With the package "P", the tag " open ", no subtag or data and the action "x" the fields are
    // "P,open,,,x". An empty part keeps its comma, so the later parts stay in place.
    const QString fields =
        QStringList{m_log.packageID(), tag.trimmed(), subTag.trimmed(), dataText, action.trimmed()}.join(
            QLatin1Char(','));
    switch (type) {
    case 0: {
        const QString numberText = isNumber(number) ? describe(number) : QStringLiteral("0");
        m_logs += fields + QLatin1Char(',') + numberText + QLatin1Char(',') + QString::number(secondsSince1970()) +
                  QStringLiteral(",0\n");
        if (m_logs.size() > LineBufferLimit)
            appendLogToFile();
        break;
    }
    case 1: {
        if (!isNumber(number))
            break;
        const QString key = fields + QStringLiteral(",0");
        const auto it = m_tagAccDict.constFind(key);
        m_tagAccDict.insert(key, it == m_tagAccDict.constEnd() ? QVariant(integerOf(number))
                                                               : QVariant(integerOf(*it) + integerOf(number)));
        break;
    }
    case 2:
        if (isNumber(number))
            m_tagLastDict.insert(fields + QStringLiteral(",0"), number);
        break;
    default:
        break;
    }
}

// The caller holds the log lock. The buffer is emptied after a full write and flush, or when no
// file is open, where the lines are dropped so that the buffer cannot grow without end.
void FRLogDayTables::appendLogToFile()
{
    if (m_logs.isEmpty())
        return;
    if (!m_currentLogFileHandle || !m_currentLogFileHandle->isOpen()) {
        m_logs.clear();
        return;
    }
    const QByteArray bytes = m_logs.toUtf8();
    if (m_currentLogFileHandle->write(bytes) != bytes.size() || !m_currentLogFileHandle->flush()) {
        // Kept for the next flush.
        ZVLogger::error(QStringLiteral("cannot write the day file %1: %2")
                            .arg(m_currentLogPath, m_currentLogFileHandle->errorString()));
        return;
    }
    ::fsync(m_currentLogFileHandle->handle());
    m_logs.clear();
}

// Accepts an absolute path that lies directly in the logs folder and is named with eight digits
// and ".log". The path is cleaned before the comparison, so "<logs>/../12345678.log" counts as a
// file of the parent folder and is refused.
bool FRLogDayTables::isOwnDayFile(const QString &path) const
{
    static const QRegularExpression dayFileName(QStringLiteral("^\\d{8}\\.log$"));
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(QDir::cleanPath(path));
    return info.path() == QDir::cleanPath(m_log.logpath()) && dayFileName.match(info.fileName()).hasMatch();
}

void FRLogDayTables::openDayFile()
{
    // Closed under the log lock: a recorder on another thread may be flushing
    // through the handle at this moment.
    closeDayFile();
    const QString todayPath = m_log.logpath() + QLatin1Char('/') + dayTextOf(now()) + QStringLiteral(".log");
    // Only a day file of our own folder is taken from the settings, so a
    // changed setting cannot make the log archive and delete another file.
    const QString stored = defaults().stringForKey(FRCurrentLogFilePath);
    QString current = isOwnDayFile(stored) ? QDir::cleanPath(stored) : todayPath;
    // An accepted path lies in the same folder as today's, so a difference means another date:
    // that day is closed into its archive before today's file is opened.
    if (current != todayPath) {
        {
            const QMutexLocker locker(&m_logLock);
            m_currentLogPath = current;
        }
        archiveDay(current);
        current = todayPath;
    }
    {
        const QMutexLocker locker(&m_logLock);
        m_currentLogPath = current;
    }

    const QFileInfo info(current);
    if (info.isDir())
        QDir(current).removeRecursively();
    auto handle = std::make_unique<QFile>(current);
    if (!handle->open(QIODevice::WriteOnly | QIODevice::Append)) {
        ZVLogger::error(QStringLiteral("cannot open the day file %1: %2").arg(current, handle->errorString()));
    } else {
        const bool empty = handle->size() == 0;
        {
            const QMutexLocker locker(&m_logLock);
            m_currentLogFileHandle = std::move(handle);
        }
        // An empty file marks a fresh start, so the profile is recorded again for each new day
        // file. record takes the lock itself and may flush, so it runs after the block above has
        // released the lock and put the handle in place.
        if (empty)
            record(QStringLiteral("SystemProfile"), QString(), systemProfileAsDict(), QString(), QVariant(), 0);
    }
    readTables();
    // Kept in the settings so that a later start finds this file and archives it once the date has
    // changed.
    defaults().setObjectForKey(current, FRCurrentLogFilePath);
}

QVariantMap FRLogDayTables::systemProfileAsDict()
{
    // The machine does not change while the process runs: read it once.
    static const QVariantList profile = SystemProfile::discover();
    if (profile.isEmpty())
        return {};
    return {{QStringLiteral("systemProfile"), profile}};
}

QString FRLogDayTables::freeArchivePath(const QString &dayText) const
{
    // Takes the first free number from 1 up: when "<day>-1.gz" exists, the result is "<day>-2.gz".
    for (int n = 1;; ++n) {
        const QString path = m_log.logpath() + QStringLiteral("/%1-%2.gz").arg(dayText).arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void FRLogDayTables::archiveDay(const QString &dayFilePath)
{
    const QFileInfo info(dayFilePath);
    const QString dayText = info.completeBaseName();
    QByteArray closing;
    if (info.exists()) {
        QFile file(dayFilePath);
        if (file.open(QIODevice::ReadOnly))
            closing += file.readAll();
        file.close();
        QFile::remove(dayFilePath);
    }
    const qint64 seconds = secondsSince1970();
    for (const QString &extension : {QStringLiteral("acc.plist"), QStringLiteral("lst.plist")}) {
        const QString path = tablePath(dayFilePath, extension);
        if (!QFileInfo::exists(path))
            continue;
        const QVariantMap table = readTable(path);
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            closing += tableLine(it.key(), it.value(), seconds).toUtf8();
        // The table's values are now closing lines; if the file stayed, readTables would load them
        // again and they would be counted twice.
        QFile::remove(path);
    }
    if (closing.isEmpty())
        return;

    QString archivePath = m_log.logpath() + QLatin1Char('/') + dayText + QStringLiteral(".gz");
    if (m_uploader.isUploading(archivePath)) {
        // The archive on its way is deleted when its upload succeeds: lines
        // written into it now would never reach the service.
        archivePath = freeArchivePath(dayText);
    } else if (QFileInfo::exists(archivePath)) {
        // An archive of this day still waits for upload (the feedback action
        // closed the day before and its upload failed): the new lines join it,
        // or go to a second archive when the waiting one cannot be read.
        QFile waiting(archivePath);
        std::optional<QByteArray> earlier;
        if (waiting.open(QIODevice::ReadOnly))
            earlier = NSDataGzip::gzipInflate(waiting.readAll());
        // The earlier lines go first, and the joined content replaces the waiting archive under
        // the same name. An archive that cannot be opened or inflated leaves earlier empty and
        // stays untouched.
        if (earlier)
            closing.prepend(*earlier);
        else
            archivePath = freeArchivePath(dayText);
    }
    const std::optional<QByteArray> compressed = NSDataGzip::gzipDeflate(closing);
    if (!compressed)
        return;
    if (!writeAtomically(archivePath, *compressed)) {
        ZVLogger::error(QStringLiteral("cannot write the archive %1").arg(archivePath));
        return;
    }
    // Announced only after the archive is written, so the uploader is not given a name without a
    // file.
    m_uploader.addPendingArchive(archivePath);
}

void FRLogDayTables::saveTables()
{
    const QMutexLocker locker(&m_logLock);
    if (m_currentLogPath.isEmpty())
        return;
    const auto save = [this](QVariantMap *table, const QString &extension) {
        // Each save replaces the whole table file, so the totals saved earlier must have been
        // merged by readTables before. An empty table writes nothing and leaves an existing file
        // as it is.
        if (!table->isEmpty())
            platform::PropertyList::writeFile(*table, tablePath(m_currentLogPath, extension),
                                              platform::PropertyList::Format::Binary);
        table->clear();
    };
    save(&m_tagAccDict, QStringLiteral("acc.plist"));
    save(&m_tagLastDict, QStringLiteral("lst.plist"));
}

void FRLogDayTables::readTables()
{
    // Merged on the caller's thread: a save that ran before a background merge
    // would overwrite the day's saved totals with only the newer ones.
    const QString dayFile = currentLogPath();
    const QVariantMap accumulated = readTable(tablePath(dayFile, QStringLiteral("acc.plist")));
    for (auto it = accumulated.cbegin(); it != accumulated.cend(); ++it) {
        const QMutexLocker locker(&m_logLock);
        // Totals counted since the start are added to the saved ones: 5 in the file and 2 in
        // memory give 7.
        m_tagAccDict.insert(it.key(), integerOf(it.value()) + integerOf(m_tagAccDict.value(it.key(), 0)));
    }
    const QVariantMap last = readTable(tablePath(dayFile, QStringLiteral("lst.plist")));
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const QMutexLocker locker(&m_logLock);
        // A value already in memory was recorded after the saved one, so it wins.
        if (!m_tagLastDict.contains(it.key()))
            m_tagLastDict.insert(it.key(), it.value());
    }
}
