/*
 * Inserts a suffix into the last named level of an absolute path, working on text only.
 * renameWithPathDiffError() checks the suffix, then the path, and reports the first failure
 * through report(). After that it splits the path at slashes, changes one level and joins the
 * pieces again, so the rest of the path comes back unchanged.
 */
#include "Categories/NSString+PathRename.h"

#include "Categories/NSObject+Description.h"
#include "Utils/ZVLogger.h"

#include <QStringList>

const QString ZVPathRenameErrorDomain = QStringLiteral("com.orvello.tandemo.PathRenameErrorDomain");
const QString ZVPathRenameErrorCodeInvalidPath = QStringLiteral("-1000");
const QString ZVPathRenameErrorCodeRootPath = QStringLiteral("-1010");
const QString ZVPathRenameErrorCodeDiff = QStringLiteral("-1020");

namespace NSStringPathRename {

namespace {

// Callers may pass a null error when only the empty result matters to them.
void report(platform::Error *error, const QString &code, const QString &text)
{
    if (!error)
        return;
    *error = platform::Error(
        ZVPathRenameErrorDomain, code.toLongLong(),
        {{platform::Error::LocalizedDescriptionKey, text}, {platform::Error::LocalizedFailureReasonKey, text}});
}

// The components as a path splitter lists them: the root "/", every named
// level, and a trailing "/" when the path ends with one.
QStringList pathComponents(const QString &path)
{
    // Serves only the debug line: "/a/album/" is listed as "/", "a", "album", "/". The rename does
    // its own split.
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components << QStringLiteral("/");
    components << path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        components << QStringLiteral("/");
    return components;
}

} // namespace

std::optional<QString> renameWithPathDiffError(const QString &path, const QString &diff, platform::Error *error)
{
    // An empty suffix is accepted and gives the path back unchanged.
    if (!diff.isEmpty() && (diff.contains(QLatin1Char('/')) || diff.contains(QLatin1Char('.')))) {
        report(error, ZVPathRenameErrorCodeDiff, QStringLiteral("argument diff contains illegal char"));
        return std::nullopt;
    }
    if (!path.startsWith(QLatin1Char('/'))) {
        report(error, ZVPathRenameErrorCodeInvalidPath, QStringLiteral("argument path invalid"));
        return std::nullopt;
    }
    if (path == QLatin1String("/")) {
        report(error, ZVPathRenameErrorCodeRootPath, QStringLiteral("argument path do not expect root"));
        return std::nullopt;
    }
    ZVLogger::debug(QStringLiteral("+[NSString(PathRename) renameWithPath:diff:error:] ") +
                    NSObjectDescription::description(pathComponents(path)));

    // Empty pieces are kept, unlike in pathComponents(), so that join() restores the leading,
    // trailing and doubled slashes.
    QStringList levels = path.split(QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/'))) {
        // Walks back over the empty pieces after the trailing slash to the last named level. Dots
        // do not count in this form: "/a/v1.2/" with "_1" becomes "/a/v1.2_1/".
        for (qsizetype i = levels.size() - 1; i >= 0; --i) {
            if (!levels[i].isEmpty()) {
                levels[i] += diff;
                break;
            }
        }
        return levels.join(QLatin1Char('/'));
    }

    QString &last = levels.last();
    if (!last.contains(QLatin1Char('.'))) {
        last += diff;
    } else {
        // The dot guarantees at least two parts, so the index is valid. Only the last dot starts
        // the extension: "x.tar.gz" becomes "x.tar_1.gz", and ".hidden" becomes "_1.hidden".
        QStringList parts = last.split(QLatin1Char('.'));
        parts[parts.size() - 2] += diff;
        last = parts.join(QLatin1Char('.'));
    }
    return levels.join(QLatin1Char('/'));
}

} // namespace NSStringPathRename
