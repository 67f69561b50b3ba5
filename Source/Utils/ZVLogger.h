#pragma once
// The text logger. Class operations only; one set of state per module that
// carries the logger: the application and the libraries it links share one
// (its file, roll chain and level), while a plug-in module builds in a hidden
// copy of its own, so a plug-in's set-up never redirects or mutes the
// application's log. Each accepted line is appended to the live file
// (folder + "/" + file name) and printed to standard output, in the form
// "<time> - <LEVEL(11)> - <<caller>> - <message>". One mutex per copy
// serialises configuration, formatting, rolling and writing.
//
// The time stamp and the day of the roll check are local time, read once per
// line through platform::LocalZone (the zone is read once and followed, not
// examined at every line).
//
// Callers pass a finished message (use QString::arg for arguments); the caller
// text comes from std::source_location, member functions shown as
// "-[Class selector]".
//
// Files: the live file is folder + "/" + file name; on the first accepted line
// of a process and whenever the day of the month changes, it moves to
// "<name>.0", every "<name>.n" moves to "<name>.n+1", and numbers at or above
// the maximum count are deleted, so "<name>.0" to "<name>.<maximum>" remain.
// A folder the logger creates is private to the user (mode 0700). Paths are
// UTF-8. Lines below the minimum level are dropped before any lock is taken;
// critical lines are never dropped. Nothing here reports an error to the
// caller: the result only says whether the line reached the live file.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <source_location>

class ZVLogger
{
public:
    static QString folderPath();
    static QString filename();
    static void setFilenameAtFolderPath(const QString &filename, const QString &folderPath);
    static quint64 maximumLogFileCount();
    static void setMaximumLogFileCount(quint64 count);
    static QString minimumLogLevel();
    static void setMinimumLogLevel(const QString &level);
    // Whether debug lines are written: a caller builds a costly line (a
    // whole sync record, a line per file) only then.
    static bool debugLinesWanted();

    static bool debug(const QString &message, const std::source_location &location = std::source_location::current());
    static bool information(const QString &message,
                            const std::source_location &location = std::source_location::current());
    static bool warning(const QString &message, const std::source_location &location = std::source_location::current());
    static bool error(const QString &message, const std::source_location &location = std::source_location::current());
    static bool critical(const QString &message,
                         const std::source_location &location = std::source_location::current());

    // The module's one non-recursive mutex. The operations below, from
    // outputMessageAtLogLevel to rollFileUpFromNumber, run only while it is
    // held; the level operations and setters take it themselves.
    static QMutex &mutex();

    // Writes one finished message; the caller holds the mutex.
    static bool outputMessageAtLogLevel(const QString &message, const QString &levelName,
                                        const QString &callerText = {});
    static void rollLogIfApplicable();
    static void rollLog();
    static qint64 highestLogFileNumberInArray(const QStringList &entries);
    static void rollFileUpFromNumber(qint64 number);
    static bool logLevelSatisfiesMinimumLogLevel(const QString &level, const QString &minimumLevel);
    static void lazyDiscoverProcessInfo();

    // "-[Class selector]" for a member function, the whole signature otherwise.
    static QString callerText(const std::source_location &location);

    // The five level names, 11 characters each, in rising severity.
    static const QStringList &levelNames();

    // The day of the month of the last roll check (0 before the first line).
    static qint64 previousLogDate();
    // Filled in on the first written line; -1 and empty until then.
    static qint64 processId();
    static QString processName();
};
