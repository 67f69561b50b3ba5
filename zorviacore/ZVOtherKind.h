#pragma once
// Items that are no regular file, as a photo sync's listing shows them.
// Photo sync owns regular files only: whatever else stands at a photo's name
// (a folder, a symbolic link wherever it leads, a named pipe, a socket, a
// device) is listed as an item of that kind, by its own mode (a link is
// never followed), and never opened or read. Such an item carries its kind
// as its MIME type ("inode/symlink" …, the names of shared-mime-info) and
// the type TypeOther, with no size and no identity.

#include "zorviacore/ZVFile.h"

#include <QString>
#include <memory>
#include <sys/stat.h>

namespace ZVOtherKind {

// The kind of an item by its own mode; empty for a regular file.
inline QString ofMode(unsigned mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("inode/directory");
    if (S_ISLNK(mode))
        return QStringLiteral("inode/symlink");
    if (S_ISFIFO(mode))
        return QStringLiteral("inode/fifo");
    if (S_ISSOCK(mode))
        return QStringLiteral("inode/socket");
    return S_ISBLK(mode) ? QStringLiteral("inode/blockdevice") : QStringLiteral("inode/chardevice");
}

// A listing's item of that kind at path.
inline ZVFilePtr item(const QString &path, const QString &kind)
{
    auto made = std::make_shared<ZVFile>(path);
    made->setType(ZVFile::TypeOther);
    made->setMimeType(kind);
    return made;
}

// The kind of a listed item; empty for anything the listing made of a file.
inline QString of(const ZVFile &file)
{
    const QString mime = file.mimeType();
    return file.type() == ZVFile::TypeOther && mime.startsWith(QStringLiteral("inode/")) ? mime : QString();
}

} // namespace ZVOtherKind
