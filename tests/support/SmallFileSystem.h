#pragma once
// A small file system of its own (a tmpfs) mounted over a folder, so that a
// test meets a full disk as the program meets it: the free space a folder's
// file system reports, and ENOSPC from a write that does not fit. Mounting
// needs root (the tests run as root, in CI too); where it is refused the
// test is skipped with the reason. The mount goes with the object, also when
// a test fails half-way.

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testsupport {

class SmallFileSystem
{
public:
    // Mounts a tmpfs of `bytes` over the folder (made when missing); check
    // isMounted(), and error() when it is not.
    SmallFileSystem(const QString &folder, qint64 bytes) : m_folder(QDir::cleanPath(folder))
    {
        QDir().mkpath(m_folder);
        if (::mount("tandemo-test", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options(bytes).constData()) ==
            0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString folder() const { return m_folder; }

    // Gives the file system a new size, keeping what it holds (the disk got
    // room, or got fuller).
    bool resize(qint64 bytes)
    {
        return m_mounted && ::mount("tandemo-test", QFile::encodeName(m_folder).constData(), "tmpfs", MS_REMOUNT,
                                    options(bytes).constData()) == 0;
    }

private:
    static QByteArray options(qint64 bytes) { return "size=" + QByteArray::number(bytes) + ",mode=0755"; }

    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};

} // namespace testsupport
