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

} // namespace NSStringPath
