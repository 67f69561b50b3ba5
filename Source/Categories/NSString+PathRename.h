#pragma once
// Renaming a path text by adding a suffix before the extension
// ("/a/photo.jpg" + "_1" → "/a/photo_1.jpg", "/a/album/" → "/a/album_1/").
// Nothing on disk changes. The photo sync uses it to give a conflicting path
// a new name, so a suffix can never add or climb a path level.

#include "platform/Error.h"

#include <QString>
#include <optional>

// Domain of the errors below; the codes are the integer values of the texts.
extern const QString ZVPathRenameErrorDomain;
extern const QString ZVPathRenameErrorCodeInvalidPath; // "-1000": the path does not begin with "/"
extern const QString ZVPathRenameErrorCodeRootPath;    // "-1010": the path is "/"
extern const QString ZVPathRenameErrorCodeDiff;        // "-1020": the suffix holds "/" or "."

namespace NSStringPathRename {

// The renamed path, or none with the error stored in *error when error is given.
std::optional<QString> renameWithPathDiffError(const QString &path, const QString &diff, platform::Error *error);

} // namespace NSStringPathRename
