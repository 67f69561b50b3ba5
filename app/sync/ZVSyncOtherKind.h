#pragma once
// An item of another kind at a photo's place in a sync's listing (a folder,
// a symbolic link, a named pipe …; ZVOtherKind): a sync file with no type
// (TypeNone) whose reason it cannot be read as a photo is its kind
// ("inode/symlink" …). Like a file that could not be read, it has no
// identity and no step touches its path; the session names it as a name
// clash where a photo's place is at stake (ZVSyncSession).

#include "sync/ZVSyncFile.h"

namespace ZVSyncOtherKind {

inline void mark(ZVSyncFile &file, const QString &kind)
{
    file.setType(ZVSyncFile::TypeNone);
    file.setReadError(kind);
}

// The item's kind; empty for a photo (readable or not).
inline QString of(const ZVSyncFile &file)
{
    const QString reason = file.readError();
    return file.type() == ZVSyncFile::TypeNone && reason.startsWith(QStringLiteral("inode/")) ? reason : QString();
}

inline bool isOtherKind(const ZVSyncFile &file)
{
    return !of(file).isEmpty();
}

} // namespace ZVSyncOtherKind
