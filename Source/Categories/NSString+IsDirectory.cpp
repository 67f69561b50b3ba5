/*
 * Asks QFileInfo whether a path exists and is a folder; an empty path gives false.
 */
#include "Categories/NSString+IsDirectory.h"

#include <QFileInfo>

namespace NSStringIsDirectory {

bool isDirectoryForPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

} // namespace NSStringIsDirectory
