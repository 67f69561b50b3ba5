/*
 * Finds a free path by testing the wanted one first and then numbered variants of it.
 * pathInfoWithPath separates base name, number and extension, splitPath supplies the folder, and
 * the search loop puts the parts together again with a rising number. The wanted path and the
 * variants pass the same test, isAcceptable.
 */
#include "Categories/NSFileManager+UniquePath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace NSFileManagerUniquePath {

namespace {

// The last component without trailing separators, and the folder before it.
struct SplitPath
{
    QString folder;
    QString lastComponent;
};

// "/a/Trip/" gives "/a" and "Trip", "/x" gives "/" and "x", and a bare "x" gives an empty folder.
// The root alone has no last component.
SplitPath splitPath(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return {trimmed, QString()};
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), trimmed};
    return {slash == 0 ? QStringLiteral("/") : trimmed.left(slash), trimmed.mid(slash + 1)};
}

bool isAcceptable(const QString &path, bool requireDirUnique)
{
    const QFileInfo info(path);
    // A dangling symbolic link still occupies the name: writing through it
    // would create its target instead.
    const bool exists = info.exists() || info.isSymLink();
    // isDir() follows links, so a link to a folder counts as a folder, while a dangling link
    // counts as an existing file and is refused.
    return reachWithFileExistsIsDirRequireDirUnique(exists, info.isDir(), requireDirUnique);
}

// Avoids a doubled slash after "/", and avoids turning a relative name into an absolute path when
// the folder is empty.
QString joined(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

bool reachWithFileExistsIsDirRequireDirUnique(bool fileExists, bool isDir, bool requireDirUnique)
{
    return !fileExists || (isDir && !requireDirUnique);
}

QVariantMap pathInfoWithPath(const QString &path)
{
    const QString filename = splitPath(path).lastComponent;
    // Only the last dot counts, and the extension keeps it: "a.tar.gz" gives "a.tar" and ".gz".
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const QString extname = dot < 0 ? QString() : filename.mid(dot);
    const QString nonExt = dot < 0 ? filename : filename.left(dot);

    QString origFilename = nonExt;
    qint64 index = NoIndex;
    const qsizetype space = nonExt.lastIndexOf(QLatin1Char(' '));
    if (space >= 0) {
        // The whole tail after the last space must be a number, so "Photo 2b" keeps its full name
        // as the base.
        static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        const QString tail = nonExt.mid(space + 1);
        if (number.match(tail).hasMatch()) {
            bool ok = false;
            const qint64 value = tail.toLongLong(&ok);
            // Digits too large for 64 bits fail here and stay in the base: "Photo
            // 99999999999999999999.jpg" is followed by "Photo 99999999999999999999 2.jpg".
            if (ok) {
                origFilename = nonExt.left(space);
                index = value;
            }
        }
    }
    return {{FilenameKey, filename},
            {ExtnameKey, extname},
            {FilenameNonExtKey, nonExt},
            {OrigFilenameKey, origFilename},
            {IndexKey, index}};
}

QString uniquePathWithAttemptPathRequireDirUnique(const QString &attemptPath, bool requireDirUnique)
{
    if (isAcceptable(attemptPath, requireDirUnique))
        return attemptPath;
    const QVariantMap info = pathInfoWithPath(attemptPath);
    const QString folder = splitPath(attemptPath).folder;
    const qint64 index = info.value(IndexKey).toLongLong();
    const QString base = info.value(OrigFilenameKey).toString();
    const QString extname = info.value(ExtnameKey).toString();
    // An unnumbered name counts as the first, so its next is 2. NoIndex is the largest qint64 and
    // must not be incremented.
    qint64 n = index == NoIndex ? 2 : index + 1;
    // Takes the lowest acceptable number from n upwards; gaps below n are not filled.
    for (;; ++n) {
        const QString candidate = joined(folder, base + QLatin1Char(' ') + QString::number(n) + extname);
        if (isAcceptable(candidate, requireDirUnique))
            return candidate;
    }
}

} // namespace NSFileManagerUniquePath
