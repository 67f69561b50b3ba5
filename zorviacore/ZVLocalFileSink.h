#pragma once
// Writes one local file under a temporary name (".zvpart-…") in its target
// folder and gives it its final name only on commit, so a stopped or failed
// transfer never leaves a truncated file under the final name. The file keeps
// the given modification date. Used for the host side of downloads and for the
// storage of simulated phones.
//
// A transfer that was killed leaves its temporary behind; opening a sink in a
// folder removes the temporaries there (of this exact name pattern, regular
// files only) that have not been written for a day, so they do not hold the
// space for good. A running transfer keeps writing its own and never loses it.

#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDeviceTransport.h"

class ZVLocalFileSink : public ZVByteSink
{
public:
    static inline const QString TemporaryPrefix = QStringLiteral(".zvpart-");
    // How long a temporary stays unwritten before it counts as left behind.
    static constexpr qint64 StaleAfterMs = 24 * 60 * 60 * 1000;

    // replace false: commit fails with "already exists" when the final name
    // was taken meanwhile.
    static std::unique_ptr<ZVByteSink> open(const QString &finalPath, bool replace, const QDateTime &modified,
                                            platform::Error *error);
    ~ZVLocalFileSink() override;

    int nativeDescriptor() const override { return m_fd; }
    // This computer's disk.
    qint64 storageFullCode() const override { return ZVDeviceError::HostStorageFull; }
    bool write(const char *data, qint64 size, platform::Error *error) override;
    bool commit(platform::Error *error) override;

    // Removes the stale temporaries of the folder; looks at a folder at most
    // once an hour (open() calls it for the folder it writes to).
    static void removeStaleTemporaries(const QString &folder);
    // The same for a folder already open (a phone's folder, resolved inside
    // its storage); the path names it for the once-an-hour rule only.
    static void removeStaleTemporariesAt(int folderFd, const QString &folder);

    // Whether a name is one of the temporaries: the prefix and a UUID.
    static bool isTemporaryName(QByteArrayView name);
    // Makes a new temporary in the open folder, open for writing, and locks
    // it (flock) for as long as a descriptor of it stays open: a temporary
    // nobody holds locked is the leftover of a writer that was killed. Its
    // name goes to *name; -1 (errno set) when none could be made. On a file
    // system without locks the temporary stays unlocked, and a sweep there
    // cannot lock it either and leaves it.
    static int createLockedTemporary(int folderFd, QByteArray *name);
    // Removes the temporary of that name in the open folder when no writer
    // holds it: a regular file, not a link, whose lock is free and whose name
    // still leads to the file locked. True when it was removed.
    static bool removeIfUnheld(int folderFd, const QByteArray &name);

private:
    ZVLocalFileSink(int fd, QString temp, QString final, bool replace, QDateTime modified);

    int m_fd;
    QString m_temp;
    QString m_final;
    bool m_replace;
    QDateTime m_modified;
    bool m_committed = false;
};
