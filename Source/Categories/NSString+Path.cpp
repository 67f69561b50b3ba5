/*
 * Compares paths purely as text, without touching the disk or resolving "..", links or doubled
 * slashes.
 */
#include "Categories/NSString+Path.h"

namespace NSStringPath {

namespace {

QString withoutTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

} // namespace

bool isSamePath(const QString &path, const QString &otherPath)
{
    if (path.isNull() || otherPath.isNull())
        return false;
    return withoutTrailingSlash(path) == withoutTrailingSlash(otherPath);
}

bool isPathInFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString prefix = withoutTrailingSlash(folder) + QLatin1Char('/');
    // The size test excludes the folder itself written with its slash: "/a/Trip/" equals the
    // prefix and has nothing below it.
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace NSStringPath
