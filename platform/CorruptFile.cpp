/*
 * Tries numbered names under one time stamp until the file can be renamed to one, then moves its
 * companions to the same new name. The file goes first and alone decides success.
 */
#include "platform/CorruptFile.h"

#include "platform/Clock.h"
#include "platform/FilePlacement.h"
#include "platform/FolderMaker.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::CorruptFile {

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
        // lstat does not follow links, so even a dangling link counts as a taken name. Only
        // companion names are checked here; whether the main name is free is left to the rename
        // itself.
        struct stat st = {};
        for (const QString &ending : companionEndings)
            taken = taken || ::lstat(QFile::encodeName(aside + ending).constData(), &st) == 0;
        if (taken)
            continue;
        if (FilePlacement::place(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(aside).constData()) != 0) {
            // The name is taken, perhaps since a moment ago: try the next number. Other errors
            // would recur under any name, so they end the search.
            if (errno == EEXIST)
                continue;
            if (error)
                *error = FolderMaker::posixError(errno, path);
            return {};
        }
        for (const QString &ending : companionEndings) {
            const QByteArray companion = QFile::encodeName(path + ending);
            if (::lstat(companion.constData(), &st) == 0)
                FilePlacement::place(AT_FDCWD, companion.constData(), AT_FDCWD,
                                     QFile::encodeName(aside + ending).constData());
        }
        return aside;
    }
    // All 999 names were taken; path has not been moved.
    if (error)
        *error = FolderMaker::posixError(EEXIST, path);
    return {};
}

} // namespace platform::CorruptFile
