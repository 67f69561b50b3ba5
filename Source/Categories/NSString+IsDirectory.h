#pragma once
// Whether a path names a folder (symbolic links followed).

#include <QString>

namespace NSStringIsDirectory {

bool isDirectoryForPath(const QString &path);

} // namespace NSStringIsDirectory
