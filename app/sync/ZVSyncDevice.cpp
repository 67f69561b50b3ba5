/*
 * Gives a sync device its identity, its folder tree on this computer and placeholder transfer
 * operations. Identity is the UUID: equality, sorting and the device folder's name all rest on it.
 * Paths grow in layers, from the device folder through the file type's folder to the root or SD
 * card folder. An empty device path marks a UUID that cannot name a folder, and the methods that
 * create or look for folders test for it before touching the disk. The transfer and metadata
 * methods have empty bodies here and call none of their callbacks.
 */
#include "sync/ZVSyncDevice.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSString+IsDirectory.h"
#include "sync/ZVSyncFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

// One component of a uniPath that may become part of a path on this computer.
bool isPlainComponent(const QString &component)
{
    // A slash would add levels to the path and a null character could cut it short in system
    // calls. With "..", DeviceCache/.. would be cleaned to the support folder itself.
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..") &&
           !component.contains(QChar(0)) && !component.contains(QLatin1Char('/'));
}

} // namespace

ZVSyncDevice::ZVSyncDevice(QObject *parent) : QObject(parent) {}

ZVSyncDevice::ZVSyncDevice(const QString &deviceUUID, QObject *parent) : QObject(parent)
{
    setDeviceUUID(deviceUUID);
}

ZVSyncDevice::~ZVSyncDevice() = default;

bool ZVSyncDevice::isEqual(const ZVSyncDevice *other) const
{
    // Null equals nothing, while two devices whose UUIDs are both empty count as equal.
    return other && deviceUUID() == other->deviceUUID();
}

QString ZVSyncDevice::description() const
{
    return QStringLiteral("{class=%1, UUID=%2}").arg(QString::fromLatin1(metaObject()->className()), deviceUUID());
}

QString ZVSyncDevice::deviceLocalDirPath() const
{
    const QString uuid = deviceUUID();
    // The UUID names one folder below DeviceCache; a phone id that is not a
    // plain name never leads anywhere else.
    if (!isPlainComponent(uuid))
        return QString(QLatin1String(""));
    // Passing both texts to one arg call fills the places together, so a "%2" inside the folder's
    // path is left alone. cleanPath drops the trailing slash, which is why it is put back below;
    // callers append names directly to the result.
    const QString path = QDir::cleanPath(
        QStringLiteral("%1/DeviceCache/%2/").arg(NSApplicationZorvia::applicationSupportFolder(), uuid));
    return path + QLatin1Char('/');
}

QString ZVSyncDevice::fileTypeLocalDirPathWithWithFileType(qint64 fileType) const
{
    const QString device = deviceLocalDirPath();
    // Without a device folder the result is just the type's title, a relative path. Code about to
    // write must therefore test deviceLocalDirPath first.
    if (device.isEmpty())
        return ZVSyncFile::titleForType(fileType);
    return device + ZVSyncFile::titleForType(fileType);
}

QString ZVSyncDevice::rootDirPathWithFileType(qint64 fileType) const
{
    return fileTypeLocalDirPathWithWithFileType(fileType) + QLatin1Char('/') + mockRootFoldername();
}

QString ZVSyncDevice::SDCardDirPathWithFileType(qint64 fileType) const
{
    return fileTypeLocalDirPathWithWithFileType(fileType) + QLatin1Char('/') + mockSDCardFoldername();
}

QString ZVSyncDevice::dirPathWithFileTypeInSDCard(qint64 fileType, bool inSDCard) const
{
    return inSDCard ? SDCardDirPathWithFileType(fileType) : rootDirPathWithFileType(fileType);
}

QString ZVSyncDevice::dirPathWithFileTypeInSDCardCreateIfNotExists(qint64 fileType, bool inSDCard,
                                                                   bool createIfNotExists) const
{
    const QString path = dirPathWithFileTypeInSDCard(fileType, inSDCard);
    // Without the test for an empty device path, the relative path would be created under the
    // working directory. The path is returned whether or not the folder could be made.
    if (createIfNotExists && !deviceLocalDirPath().isEmpty())
        createDetailFolderWithPath(path);
    return path;
}

bool ZVSyncDevice::deviceLocalDirPathExists() const
{
    const QString path = deviceLocalDirPath();
    return !path.isEmpty() && NSStringIsDirectory::isDirectoryForPath(path);
}

bool ZVSyncDevice::rootDirExistsWithFileType(qint64 fileType) const
{
    // The device folder is tested first, as with an unusable UUID the root path is relative and
    // might match a folder in the working directory.
    return deviceLocalDirPathExists() && NSStringIsDirectory::isDirectoryForPath(rootDirPathWithFileType(fileType));
}

bool ZVSyncDevice::SDCardDirExistsWithFileType(qint64 fileType) const
{
    return deviceLocalDirPathExists() && NSStringIsDirectory::isDirectoryForPath(SDCardDirPathWithFileType(fileType));
}

bool ZVSyncDevice::createDeviceLocalDirPath() const
{
    const QString path = deviceLocalDirPath();
    return !path.isEmpty() && createDetailFolderWithPath(path);
}

bool ZVSyncDevice::createRootDirWithFileType(qint64 fileType) const
{
    // Returns false for an unusable UUID without creating anything, for the same reason: the path
    // would be relative.
    return !deviceLocalDirPath().isEmpty() && createDetailFolderWithPath(rootDirPathWithFileType(fileType));
}

bool ZVSyncDevice::createSDCardDirWithFileType(qint64 fileType) const
{
    return !deviceLocalDirPath().isEmpty() && createDetailFolderWithPath(SDCardDirPathWithFileType(fileType));
}

QString ZVSyncDevice::localAbsFilePathWithFile(const ZVSyncFilePtr &file) const
{
    if (!file || deviceLocalDirPath().isEmpty())
        return QString(QLatin1String(""));
    // The mapping refuses every uniPath that would not come back the same way
    // or could leave the type folder.
    const std::optional<QString> relative = ZVSyncFile::libraryRelativePathWithUniPath(file->uniPath());
    // An empty mapping is refused like a failed one, since it would name the type folder instead
    // of a file.
    if (!relative || relative->isEmpty())
        return QString(QLatin1String(""));
    // Called only to create the root or SD card folder; the returned path is dropped. Subfolders
    // named in the relative path are not created here.
    dirPathWithFileTypeInSDCardCreateIfNotExists(file->type(), file->isInMockSDCard(), true);
    // The relative path is joined to the type folder, not to the root or SD card folder just
    // ensured.
    return fileTypeLocalDirPathWithWithFileType(file->type()) + QLatin1Char('/') + *relative;
}

bool ZVSyncDevice::createDetailFolderWithPath(const QString &path)
{
    return NSFileManagerVTExtension::lazyCreateFolder(path);
}

std::optional<QList<ZVSyncDevice *>> ZVSyncDevice::sortedDevicesWithDevices(const QList<ZVSyncDevice *> &devices)
{
    // One null device or empty UUID refuses the whole list, which lets the comparison below use
    // the pointers unchecked. An empty list passes and stays empty.
    for (const ZVSyncDevice *device : devices) {
        if (!device || device->deviceUUID().isEmpty())
            return std::nullopt;
    }
    QList<ZVSyncDevice *> sorted = devices;
    // Case-sensitive order by character code puts "B" before "a". Devices with the same UUID keep
    // the order they were given in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ZVSyncDevice *a, const ZVSyncDevice *b) {
        return QString::compare(a->deviceUUID(), b->deviceUUID(), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

QString ZVSyncDevice::sortedDeviceUUIDsWithDevicesSep(const QList<ZVSyncDevice *> &devices, const QString &sep)
{
    const auto sorted = sortedDevicesWithDevices(devices);
    // An empty text comes back both for a refused list and for an empty one. Otherwise the order
    // of the input does not matter: "b" and "a" with the separator "_" give "a_b".
    if (!sorted)
        return QString(QLatin1String(""));
    QStringList uuids;
    for (const ZVSyncDevice *device : *sorted)
        uuids.append(device->deviceUUID());
    return uuids.join(sep);
}

void ZVSyncDevice::moveFilesWithFilesToDirPathCompletion(const ZVSyncFileList &, const QString &, MoveCompletion) {}

void ZVSyncDevice::moveFileWithFileToDeviceSuccessFailure(const ZVSyncFilePtr &, ZVSyncDevice *, VoidBlock,
                                                          FailureBlock)
{}

void ZVSyncDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &, DataSuccessBlock, FailureBlock) {}

void ZVSyncDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &, const QByteArray &,
                                                             FileSuccessBlock, FailureBlock)
{}

void ZVSyncDevice::uploadFileWithFileFromDeviceSuccessFailure(const ZVSyncFilePtr &, ZVSyncDevice *, FileSuccessBlock,
                                                              FailureBlock)
{}

void ZVSyncDevice::deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &, FileSuccessBlock, FailureBlock) {}

void ZVSyncDevice::getMetaDataWithFileTypeUniPathCompletion(qint64, const QString &, MetaDataCompletion) {}

void ZVSyncDevice::getMetaDataWithFileTypeCompletion(qint64, MetaDataCompletion) {}

void ZVSyncDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(qint64,
                                                                            const QList<ZVSyncFileMetaDataPtr> &, bool,
                                                                            ErrorCompletion)
{}

std::optional<QByteArray> ZVSyncDevice::readWholeFile(const QString &path)
{
    QFile source(path);
    // No value means the file could not be read, whereas an empty file gives an empty byte array.
    if (path.isEmpty() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray bytes = source.readAll();
    // readAll has no way to report a failure and may return only part of the file, so the error
    // state is checked before the bytes are handed out.
    if (source.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
