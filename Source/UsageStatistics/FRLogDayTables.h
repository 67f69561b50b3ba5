#pragma once
// The usage log's counting entries for the current day: the buffered lines of
// the day file "<yyyyMMdd>.log" and the day's two tables (totals and last
// values), saved beside it as "<day>.acc.plist" / "<day>.lst.plist". Closing
// a day turns its lines and tables into the gzip archive "<day>.gz", which is
// handed to the uploader's pending list. Only a day file of the log's own
// folder is ever archived. Lines, tables and the day file path are guarded by
// the log's lock.

#include <QFile>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class FRLog;
class FRLogUploader;

class FRLogDayTables
{
public:
    // logLock is the log's lock over its lines, tables and lists.
    FRLogDayTables(FRLog &log, QMutex &logLock, FRLogUploader &uploader);
    ~FRLogDayTables();

    // Starts recording with an empty line buffer and empty tables.
    void startRecording();
    bool isRecording() const;
    QString currentLogPath() const;

    // One counting entry (see FRLog::logTagSubTagDataActionNumberType).
    void record(const QString &tag, const QString &subTag, const QVariant &data, const QString &action,
                const QVariant &number, qint64 type);

    // Writes the buffered lines to the day file.
    void flushLines();
    // Opens today's day file, archiving the one the settings name when it is
    // an older day of the log's folder, and merges the saved tables.
    void openDayFile();
    // Turns the day file and its tables into the day's archive.
    void archiveDay(const QString &dayFilePath);
    // Saves the tables beside the current day file and empties them.
    void saveTables();
    // Saves the tables and closes the day file, when one is open.
    void closeDayFile();

private:
    void appendLogToFile(); // the caller holds m_logLock
    void readTables();
    bool isOwnDayFile(const QString &path) const;
    QString freeArchivePath(const QString &dayText) const;
    static QVariantMap systemProfileAsDict();

    FRLog &m_log;
    QMutex &m_logLock;
    FRLogUploader &m_uploader;
    bool m_recording = false; // the line buffer exists
    QString m_logs;
    QString m_currentLogPath;
    std::unique_ptr<QFile> m_currentLogFileHandle;
    QVariantMap m_tagAccDict;
    QVariantMap m_tagLastDict;
};
