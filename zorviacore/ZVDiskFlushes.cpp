#include "zorviacore/ZVDiskFlushes.h"

#include "platform/FolderMaker.h"

#include <QFile>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ZVDiskFlushes::note(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return;
    const quint64 device = quint64(st.st_dev);
    {
        const QMutexLocker lock(&m_lock);
        if (m_disks.count(device))
            return;
    }
    // Opened once per disk and run: any descriptor of a file system flushes
    // all of it.
    ZVConfinedTree::Fd descriptor(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat opened = {};
    if (descriptor.isValid() && (::fstat(descriptor.get(), &opened) != 0 || quint64(opened.st_dev) != device))
        descriptor = ZVConfinedTree::Fd();
    const QMutexLocker lock(&m_lock);
    m_disks.try_emplace(device, Disk{folder, std::move(descriptor)});
}

bool ZVDiskFlushes::hasUnflushed() const
{
    const QMutexLocker lock(&m_lock);
    return !m_disks.empty();
}

bool ZVDiskFlushes::flush(platform::Error *error)
{
    std::map<quint64, Disk> disks;
    {
        const QMutexLocker lock(&m_lock);
        disks.swap(m_disks);
    }
    for (auto it = disks.begin(); it != disks.end(); ++it) {
        Disk &disk = it->second;
        // A folder that could not be opened when it was noted is tried once
        // more; one that cannot be opened now is a disk left unflushed.
        if (!disk.descriptor.isValid())
            disk.descriptor = ZVConfinedTree::Fd(
                ::open(QFile::encodeName(disk.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        int failed = disk.descriptor.isValid() ? 0 : errno;
        if (disk.descriptor.isValid()) {
            if (const auto &hook = flushHook())
                failed = hook(disk.descriptor.get());
            if (failed == 0 && ::syncfs(disk.descriptor.get()) == 0)
                continue;
            if (failed == 0)
                failed = errno;
        }
        if (error)
            *error = platform::FolderMaker::posixError(failed, disk.folder);
        // Still waiting: a later flush tries these again.
        const QMutexLocker lock(&m_lock);
        for (auto left = it; left != disks.end(); ++left)
            m_disks.try_emplace(left->first, std::move(left->second));
        return false;
    }
    return true;
}

std::function<int(int)> &ZVDiskFlushes::flushHook()
{
    static std::function<int(int)> hook;
    return hook;
}
