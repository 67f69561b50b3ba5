/*
 * Turns the phone's library answer into what the photo page shows. A fetch reads the storage roots
 * from the client, asks it for the library, rewrites the uniPaths in the answer and derives the
 * extra albums from the rewritten names before the callback gets it. Star changes take another
 * way: they become metadata records passed to the shared sync device, which is given the current
 * client first. The client is held weakly, so the methods that use it allow for it being gone.
 */
#include "photos/data/ZVPhotoPhoneDataProvider.h"

#include "Utils/ZVLogger.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVVisualFile.h"

#include <algorithm>

using namespace NSStringZVPath;

namespace {

// The sync devices' file type of photos.
constexpr qint64 PhotoFileType = 1;

// These two paths only fill the path of the derived albums; the albums' children come from
// matching photos, not from reading a folder.
const QString SelfTokenAlbumPath = QStringLiteral("/storage/emulated/0/Pictures/__self_album__");
const QString PanoramaAlbumPath = QStringLiteral("/storage/emulated/0/Pictures/__pano_album__");

ZVImageAlbumPtr virtualAlbum(const QString &name, const QString &uniPath, const QString &path)
{
    auto album = std::make_shared<ZVImageAlbum>(path);
    album->setName(name);
    album->setUniPath(uniPath);
    return album;
}

QString folderPath(const ZVDirectoryFilePtr &folder)
{
    // A missing folder becomes an empty text, which the uniPath and panorama rules below take as
    // matching nothing.
    return folder ? folder->path() : QString();
}

} // namespace

QString ZVPhotoPhoneDataProvider::uniPathForPathRootSDCardRoot(const QString &path, const QString &root,
                                                               const QString &sdRoot, const QString &current)
{
    QString uniPath = current;
    // For example, with root "/storage" and SD root "/storage/sd1", "/storage/sd1/a.jpg" first
    // becomes "/ROOT__DIR/sd1/a.jpg" and is then replaced by "/SDCARD__DIR/a.jpg".
    if (!root.isEmpty() && isPathUnderRoot(path, root))
        uniPath = stringByAppendingPathComponent(ZVImageAlbumVirtualAlbum::mockRootDirPath(),
                                                 relativeStringWithBaseString(path, root));
    // Checked after the internal root, so a path under both ends in the SD-card form.
    if (!sdRoot.isEmpty() && isPathUnderRoot(path, sdRoot))
        uniPath = stringByAppendingPathComponent(ZVImageAlbumVirtualAlbum::mockSDCardDirPath(),
                                                 relativeStringWithBaseString(path, sdRoot));
    return uniPath;
}

QString ZVPhotoPhoneDataProvider::baseNameForUniPath(const QString &uniPath)
{
    const QString name = lastPathComponent(uniPath);
    // Only the last dot counts: "/ROOT__DIR/DCIM/IMG_1.B.JPG" gives "img_1.b". The dot is searched
    // in the last component, so a dot in a folder name has no effect.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.left(dot).toLower();
}

bool ZVPhotoPhoneDataProvider::isSelfTakenBaseName(const QString &baseName)
{
    // The comparison is case-sensitive and expects the lower-cased result of baseNameForUniPath:
    // "img_01_f" matches, "img_01" does not.
    return baseName.startsWith(QLatin1String("img")) && baseName.endsWith(QLatin1Char('f'));
}

bool ZVPhotoPhoneDataProvider::isPanorama(const QString &path, const QString &baseName, quint64 width, quint64 height,
                                          const QString &cameraDir)
{
    // The folder comparison ignores case. Without a camera folder nothing counts as a panorama;
    // the explicit test is needed because every path starts with an empty text.
    if (cameraDir.isEmpty() || !path.toLower().startsWith(cameraDir.toLower()))
        return false;
    if (!baseName.startsWith(QLatin1String("pano")))
        return false;
    // Ordering the sides first lets an upright panorama pass as well as a wide one.
    const quint64 longSide = std::max(width, height);
    const quint64 shortSide = std::min(width, height);
    // A size of 0 would otherwise be the divisor below.
    if (shortSide == 0)
        return false;
    // The division is done in double because whole numbers would cut 2600 / 1000 down to 2 and
    // refuse it. 2600 x 1000 passes with 2.6; 1000 x 400 reaches exactly 2.5 but fails because
    // 1000 is not above 1043.
    return double(longSide) / double(shortSide) >= 2.5 && longSide > 1043 && shortSide > 306;
}

void ZVPhotoPhoneDataProvider::fetchPhotoLibraryWithIgnoreCacheCallback(bool, LibraryCallback callback)
{
    ZVDeviceClient *client = m_client.data();
    if (!client) {
        // No phone to ask: answer at once with an error, on the main thread and
        // after this call has returned, so a caller that waits for the answer
        // (a spinner) is always released.
        if (callback)
            platform::Dispatch::main([callback] {
                callback({}, platform::Error::withDescription(ZVPhotoDataProviderErrorDomain,
                                                              ZVPhotoDataProviderErrorGeneral,
                                                              QStringLiteral("No phone is connected.")));
            });
        return;
    }
    // The folders are read before the request and captured by value. The answer handler therefore
    // uses neither this provider nor the client, and either may be gone when the answer comes.
    const QString root = folderPath(client->rootDir());
    const QString sdRoot = folderPath(client->sdcardRootDir());
    const QString cameraDir = folderPath(client->cameraDir());
    client->fetchPhotoLibraryWithCallback(
        [callback, root, sdRoot, cameraDir](const ZVFileListMap &answer, const platform::Error &error) {
            // An empty answer is passed on untouched together with its error. Rebasing it would
            // add an albums entry, and the caller would no longer see an empty map.
            if (answer.isEmpty()) {
                if (callback)
                    callback(answer, error);
                return;
            }
            // The copy is of the map only: the file objects are shared pointers, so the new
            // uniPaths also show in the objects the client's answer holds.
            ZVFileListMap result = answer;
            rebaseLibraryRootSDCardRootCameraDir(&result, root, sdRoot, cameraDir);
            if (callback)
                callback(result, error);
        });
}

void ZVPhotoPhoneDataProvider::rebaseLibraryRootSDCardRootCameraDir(ZVFileListMap *library, const QString &root,
                                                                    const QString &sdRoot, const QString &cameraDir)
{
    // This creates an empty album list when the answer has none, so the derived albums can still
    // be appended. The reference is used until the end, so the map itself is only read from here
    // on.
    ZVFileList &albums = (*library)[ZVPhotoLibraryAlbumsKey];
    for (const ZVFilePtr &album : std::as_const(albums)) {
        // Skips null entries as well as files that are not image albums.
        if (!std::dynamic_pointer_cast<ZVImageAlbum>(album))
            continue;
        // This loop is over before the derived albums are appended, so they keep the uniPaths
        // given to them below.
        album->setUniPath(uniPathForPathRootSDCardRoot(album->path(), root, sdRoot, album->uniPath()));
    }

    const ZVImageAlbumPtr selfTaken =
        virtualAlbum(ZVImageAlbumVirtualAlbum::selfTokenAlbumName(), ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
                     SelfTokenAlbumPath);
    const ZVImageAlbumPtr panorama = virtualAlbum(ZVImageAlbumVirtualAlbum::panoramaAlbumName(),
                                                  ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(), PanoramaAlbumPath);
    ZVFileList selfTakenChildren;
    ZVFileList panoramaChildren;
    for (const ZVFilePtr &file : library->value(ZVPhotoLibraryPhotosKey)) {
        if (!file)
            continue;
        // The new uniPath must be set before the base name is taken, because the name is read from
        // it.
        file->setUniPath(uniPathForPathRootSDCardRoot(file->path(), root, sdRoot, file->uniPath()));
        ZVLogger::debug(QStringLiteral("file.uniPath %1").arg(file->uniPath()));
        const QString baseName = baseNameForUniPath(file->uniPath());
        if (baseName.isNull()) {
            ZVLogger::information(QStringLiteral("bad file name"));
            // A photo without a usable name stays in the library with its uniPath; it is only left
            // out of the two derived albums.
            continue;
        }
        // The two rules cannot both match, since one needs a name starting with "img" and the
        // other "pano".
        if (isSelfTakenBaseName(baseName))
            selfTakenChildren.append(file);
        if (const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file)) {
            // A negative size is raised to 0 before the cast, which would otherwise make it a huge
            // number; isPanorama refuses 0.
            if (isPanorama(file->path(), baseName, quint64(std::max<qint64>(0, visual->width())),
                           quint64(std::max<qint64>(0, visual->height())), cameraDir))
                panoramaChildren.append(file);
        }
    }
    selfTaken->setChildren(selfTakenChildren);
    panorama->setChildren(panoramaChildren);
    if (!selfTakenChildren.isEmpty())
        albums.append(selfTaken);
    if (!panoramaChildren.isEmpty())
        albums.append(panorama);
}

void ZVPhotoPhoneDataProvider::loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                                      ThumbnailProcessCallback,
                                                                      ThumbnailCompletion completion)
{
    if (!item)
        return;
    // Only the completion is captured, so the thumbnail may arrive after this provider is gone.
    item->loadThumbnailWithCallBack([completion](const QImage &image, const QString &error) {
        if (completion)
            completion(image, error);
    });
}

void ZVPhotoPhoneDataProvider::updateStarsWithStarredItemsCompletion(bool starred,
                                                                     const QList<std::shared_ptr<ZVViewModel>> &items,
                                                                     ErrorCallback completion)
{
    // One record per uniPath: a later item with the same uniPath replaces the
    // earlier. Every other field keeps its unset value, so only the star is
    // said to have changed.
    QMap<QString, ZVSyncFileMetaDataPtr> records;
    for (const std::shared_ptr<ZVViewModel> &item : items) {
        // A null item and an item without a file are both skipped.
        const ZVFilePtr file = item ? item->zvfile() : nullptr;
        if (!file)
            continue;
        auto record = std::make_shared<ZVSyncFileMetaData>();
        record->setUniPath(file->uniPath());
        // Removing a star is sent as an explicit 0, not as an unset field.
        record->setStarred(starred ? 1 : 0);
        records.insert(file->uniPath(), record);
    }
    ZVSyncPhoneDevice *device = ZVSyncPhoneDevice::sharedInstance();
    // The device is a shared instance, so the client is set before each update rather than relying
    // on an earlier call.
    device->setClient(m_client.data());
    // The map hands over its records in uniPath order, not in the order of the items.
    device->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(PhotoFileType, records.values(), false,
                                                                     [completion](const platform::Error &error) {
                                                                         if (completion)
                                                                             completion(error);
                                                                     });
}

QString ZVPhotoPhoneDataProvider::rootDir() const
{
    // The answer is empty both without a phone and when the phone has no such folder.
    return m_client ? folderPath(m_client->rootDir()) : QString();
}

QString ZVPhotoPhoneDataProvider::SDCardDir() const
{
    return m_client ? folderPath(m_client->sdcardRootDir()) : QString();
}

void ZVPhotoPhoneDataProvider::exportRemoteFilesUsingBlock(const std::function<void()> &block)
{
    // The block has finished when this returns, so it may capture the caller's locals by
    // reference.
    if (block)
        block();
}

void ZVPhotoPhoneDataProvider::deleteRemoteFilesUsingBlock(const std::function<void()> &block)
{
    // The test is needed because calling an empty std::function throws.
    if (block)
        block();
}
