// Path mapping of sync files: uniPaths, Mac library paths and phone paths.

#include "sync/ZVSyncFile.h"

#include "sync/ZVSyncDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDirectoryFile.h"

#include <QStringList>

namespace {

// Joins nested phone folders into one library folder name: DCIM/Camera is kept as DCIM___Camera.
const QString FlatSeparator = QStringLiteral("___");

// An empty text stands for a missing directory or client. The callers below read it as "no such
// root" and never match a path against it.
QString rootPathOf(const ZVDirectoryFilePtr &dir)
{
    return dir ? dir->path() : QString();
}

QString internalRootOf(ZVDeviceClient *client)
{
    return client ? rootPathOf(client->rootDir()) : QString();
}

QString sdcardRootOf(ZVDeviceClient *client)
{
    return client ? rootPathOf(client->sdcardRootDir()) : QString();
}

// The path below a non-empty root, component-wise, or none.
std::optional<QString> belowRoot(const QString &path, const QString &root)
{
    if (root.isEmpty() || !NSStringZVPath::isPathUnderRoot(path, root))
        return std::nullopt;
    return NSStringZVPath::relativeStringWithBaseString(path, root);
}

// "/" + rest, with one "/" between.
QString slashJoined(const QString &rest)
{
    return NSStringZVPath::stringByAppendingPathComponent(QStringLiteral("/"), rest);
}

// One plain name that a file system path may hold as a component.
bool isPlainName(const QString &name)
{
    return NSStringZVPath::isSafeFileName(name) && !NSStringZVPath::isFileNameTooLong(name);
}

// The components of a relative path when every one is a plain name (doubled
// or outer "/" tolerated); none otherwise.
std::optional<QStringList> plainComponents(const QString &relative)
{
    // "/a//b/" gives a and b, while "/" gives no components and therefore none.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts) {
        if (!isPlainName(part))
            return std::nullopt;
    }
    return parts;
}

} // namespace

// Maps a phone file to its place in the library, at most one folder deep below the root folder.
// With DCIM/Camera/a.jpg below the mock root, the folders become DCIM___Camera and the result is
// the root folder name, then /DCIM___Camera/a.jpg. The file name is never flattened.
std::optional<QString> ZVSyncFile::libraryRelativePathWithUniPath(const QString &uniPath)
{
    QString rootFolder;
    if (uniPath.startsWith(ZVSyncDevice::mockRootDirPath()))
        rootFolder = ZVSyncDevice::mockRootFoldername();
    else if (uniPath.startsWith(ZVSyncDevice::mockSDCardDirPath()))
        rootFolder = ZVSyncDevice::mockSDCardFoldername();
    else
        return std::nullopt;
    const std::optional<QStringList> parts =
        plainComponents(NSStringZVPath::stringByDeletingFirstPathComponent(uniPath));
    if (!parts)
        return std::nullopt;
    const QStringList folders = parts->mid(0, parts->size() - 1);
    QString relative = rootFolder;
    // The joined name is checked again as a whole, since it can be too long even when each folder
    // fits. Splitting it must also give back the same folders: "a_" and "b" join to "a____b",
    // which splits into "a" and "_b", so the path is refused.
    const QString flat = folders.join(FlatSeparator);
    if (!flat.isEmpty()) {
        // Folder names holding the separator, or with underscores next to it,
        // would come back as other folders.
        if (!isPlainName(flat) || flat.split(FlatSeparator) != folders)
            return std::nullopt;
        relative += QLatin1Char('/') + flat;
    }
    return relative + QLatin1Char('/') + parts->last();
}

std::optional<QString> ZVSyncFile::uniPathWithLibraryRelativePath(const QString &relativePath)
{
    // The reverse of libraryRelativePathWithUniPath(), except that the first component is kept as
    // it stands and not checked against the mock roots. X/DCIM___Camera/a.jpg becomes
    // /X/DCIM/Camera/a.jpg.
    const std::optional<QStringList> parts = plainComponents(relativePath);
    if (!parts)
        return std::nullopt;
    QStringList hierarchy;
    for (qsizetype i = 0; i < parts->size() - 1; ++i) {
        // Each folder name turns back into its phone folders; "a______b"
        // would leave an empty one, "..___x" a step up: refused.
        for (const QString &folder : parts->at(i).split(FlatSeparator)) {
            if (!isPlainName(folder))
                return std::nullopt;
            hierarchy << folder;
        }
    }
    // The file name is added unsplit, so a___b.jpg stays one name.
    hierarchy << parts->last();
    return QLatin1Char('/') + hierarchy.join(QLatin1Char('/'));
}

std::optional<QString> ZVSyncFile::mockPathWithLocalAbsFilePath(const QString &localAbsPath)
{
    const QString marker = ZVSyncDevice::mockRootDirPath();
    const qsizetype at = localAbsPath.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // The cut begins one character into the marker, so the mock root itself stays in the text and
    // becomes the first component of the uniPath.
    return uniPathWithLibraryRelativePath(localAbsPath.mid(at + 1));
}

QString ZVSyncFile::pathByDeletingMockFirstPathComponentWithPathOfMockPrefix(const QString &path)
{
    for (const QString &root : {ZVSyncDevice::mockRootDirPath(), ZVSyncDevice::mockSDCardDirPath()}) {
        // Letter case is ignored here, unlike in the other mock prefix tests of these mappings. A
        // path without either prefix is returned unchanged, which the caller that compares before
        // and after depends on.
        if (path.startsWith(root, Qt::CaseInsensitive))
            return QLatin1Char('/') + path.mid(root.size());
    }
    return path;
}

QString ZVSyncFile::pathByDeletingMockFirstPathComponent() const
{
    return pathByDeletingMockFirstPathComponentWithPathOfMockPrefix(uniPath());
}

QString ZVSyncFile::pathByDeletingFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path)
{
    // The internal root is tried before the SD card. A null client gives two empty roots, which
    // match nothing, so the path comes back unchanged.
    for (const QString &root : {internalRootOf(client), sdcardRootOf(client)}) {
        if (const std::optional<QString> rest = belowRoot(path, root))
            return slashJoined(*rest);
    }
    return path;
}

QString ZVSyncFile::pathByDeletingFirstPathComponentWithClient(ZVDeviceClient *client) const
{
    return pathByDeletingFirstPathComponentWithClientPath(client, uniPath());
}

QString ZVSyncFile::pathByAwesomeDeletingFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path)
{
    // Both removals start from the original path and are not chained, so at most one prefix is
    // ever removed.
    const QString withoutMock = pathByDeletingMockFirstPathComponentWithPathOfMockPrefix(path);
    const QString withoutRoot = pathByDeletingFirstPathComponentWithClientPath(client, path);
    const bool mockChanged = withoutMock != path;
    const bool rootChanged = withoutRoot != path;
    // Equal flags mean that neither removal applied or that both did. In the second case it is
    // unclear which prefix is meant, so the path is left alone.
    if (mockChanged == rootChanged)
        return path;
    return mockChanged ? withoutMock : withoutRoot;
}

QString ZVSyncFile::pathByAwesomeDeletingFirstPathComponentWithClient(ZVDeviceClient *client) const
{
    return pathByAwesomeDeletingFirstPathComponentWithClientPath(client, uniPath());
}

QString ZVSyncFile::mockFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path)
{
    if (belowRoot(path, internalRootOf(client)))
        return ZVSyncDevice::mockRootDirPath();
    if (belowRoot(path, sdcardRootOf(client)))
        return ZVSyncDevice::mockSDCardDirPath();
    // An empty result tells the caller that the path lies below neither root of the client.
    return {};
}

// Turns a phone path into its mock form: with internal root /r, /r/DCIM/a.jpg becomes the mock
// root followed by DCIM/a.jpg. A path below neither root gets no new prefix, and one that already
// began with a mock root comes back without it.
QString ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path)
{
    const QString mockRoot = mockFirstPathComponentWithClientPath(client, path);
    const QString rest = pathByAwesomeDeletingFirstPathComponentWithClientPath(client, path);
    // Joined onto nothing, a path keeps its leading "/".
    return mockRoot.isEmpty() ? rest : NSStringZVPath::stringByAppendingPathComponent(mockRoot, rest);
}

bool ZVSyncFile::isInMockSDCard() const
{
    return uniPath().startsWith(ZVSyncDevice::mockSDCardDirPath());
}

bool ZVSyncFile::isInSDCardWithClient(ZVDeviceClient *client) const
{
    const QString root = sdcardRootOf(client);
    // The empty check has to stay, because every path starts with an empty text and would count as
    // on the card when there is none.
    return !root.isEmpty() && uniPath().startsWith(root);
}

// Rebuilds the phone path from the uniPath by exchanging the mock root for the client's real one.
// The folders stay nested, unlike in the library mapping.
bool ZVSyncFile::updateRemoteAbsPathWithClient(ZVDeviceClient *client)
{
    const QString uniPath = this->uniPath();
    QString root;
    if (uniPath.startsWith(ZVSyncDevice::mockRootDirPath()))
        root = internalRootOf(client);
    else if (uniPath.startsWith(ZVSyncDevice::mockSDCardDirPath()))
        root = sdcardRootOf(client);
    const std::optional<QStringList> parts =
        plainComponents(NSStringZVPath::stringByDeletingFirstPathComponent(uniPath));
    // The root is still empty when the uniPath has no mock prefix or the client lacks that
    // storage. On false the remote path set earlier stays in place, so callers need to look at the
    // result before using it.
    if (root.isEmpty() || !parts)
        return false;
    setRemoteAbsPath(NSStringZVPath::stringByAppendingPathComponent(root, parts->join(QLatin1Char('/'))));
    return true;
}
