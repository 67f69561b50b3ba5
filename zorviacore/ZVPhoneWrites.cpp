#include "zorviacore/ZVPhoneWrites.h"

#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceError.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex &writesMutex()
{
    static QMutex mutex;
    return mutex;
}

// The folders written to, by the disk (st_dev) they lie on.
QHash<quint64, QString> &unflushedFolders()
{
    static QHash<quint64, QString> folders;
    return folders;
}

qint64 flushErrorCode(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return ZVDeviceError::StorageFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return ZVDeviceError::PermissionDenied;
    default:
        return ZVDeviceError::IOFailure;
    }
}

} // namespace

void ZVPhoneWrites::note(const QString &folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    const QMutexLocker lock(&writesMutex());
    unflushedFolders().insert(quint64(st.st_dev), folder);
}

bool ZVPhoneWrites::hasUnflushed()
{
    const QMutexLocker lock(&writesMutex());
    return !unflushedFolders().isEmpty();
}

bool ZVPhoneWrites::flush(platform::Error *error)
{
    QHash<quint64, QString> folders;
    {
        const QMutexLocker lock(&writesMutex());
        folders.swap(unflushedFolders());
    }
    // One flush per disk: the files and the names they took, the moves into
    // the trash, all that was written there since the last flush.
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        const ZVConfinedTree::Fd folder(
            ::open(QFile::encodeName(it.value()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isValid() && errno == ENOENT)
            continue; // the folder went, and what was written in it
        if (folder.isValid() && ::syncfs(folder.get()) == 0)
            continue;
        if (error)
            *error = ZVDeviceError::errorWithCode(flushErrorCode(errno), it.value());
        // Still waiting: a later flush tries these again.
        const QMutexLocker lock(&writesMutex());
        for (auto left = it; left != folders.cend(); ++left)
            unflushedFolders().insert(left.key(), left.value());
        return false;
    }
    return true;
}
