#pragma once
// Files written to disks and left to reach them by themselves (their
// write-back only started), flushed together later: one flush of each file
// system written to, however many files went there. Each disk is kept by a
// descriptor opened when the first write to it is noted, so a folder that
// is removed or replaced by the time of the flush neither drops its disk
// from the flush nor puts another disk in its place.

#include "platform/Error.h"
#include "zorviacore/ZVConfinedTree.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <map>

class ZVDiskFlushes
{
public:
    // Notes a write into the folder (a file placed there, a name taken).
    void note(const QString &folder);
    bool hasUnflushed() const;
    // One flush of each disk noted since the last flush; true at once when
    // nothing waits. A disk that fails its flush, and those after it, wait
    // for the next call; the error is of the POSIX domain, with the system's
    // reason as its description and the first folder noted on that disk
    // under the file-path key.
    bool flush(platform::Error *error);

    // Called with each disk's descriptor just before it is flushed; an
    // answer other than 0 is taken for the flush's error number (a disk
    // that fails its flush, as a failing drive or a pulled cable gives).
    static std::function<int(int descriptor)> &flushHook();

private:
    struct Disk
    {
        QString folder;
        ZVConfinedTree::Fd descriptor; // invalid when the folder could not be opened at note time
    };
    mutable QMutex m_lock;
    std::map<quint64, Disk> m_disks; // by device number (st_dev)
};
