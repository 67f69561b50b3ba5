#include "platform/CorruptFile.h"

#include "platform/Clock.h"
#include "platform/FolderMaker.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::CorruptFile {

namespace {

// Renames without ever replacing: where the file system cannot refuse a
// replacement itself, a hard link takes the new name (it fails on a taken
// one) before the old name goes.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

QString setAside(const QString &path, const QStringList &companionEndings, Error *error)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 1000; ++n) {
        QString aside = path + QStringLiteral(".corrupt-") + stamp;
        if (n > 1)
            aside += QLatin1Char('-') + QString::number(n);
        // A name one of the companions would take counts as taken too.
        bool taken = false;
        struct stat st = {};
        for (const QString &ending : companionEndings)
            taken = taken || ::lstat(QFile::encodeName(aside + ending).constData(), &st) == 0;
        if (taken)
            continue;
        if (!renameNoReplace(from, QFile::encodeName(aside))) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = FolderMaker::posixError(errno, path);
            return {};
        }
        for (const QString &ending : companionEndings) {
            const QByteArray companion = QFile::encodeName(path + ending);
            if (::lstat(companion.constData(), &st) == 0)
                renameNoReplace(companion, QFile::encodeName(aside + ending));
        }
        return aside;
    }
    if (error)
        *error = FolderMaker::posixError(EEXIST, path);
    return {};
}

} // namespace platform::CorruptFile
