/*
 * Holds the page's delegate, answers the shared operations with empty bodies, and builds folder
 * paths. The path methods go through the virtual rootDir() and SDCardDir(), so a subclass that
 * overrides those two moves the camera and from-Mac folders with them.
 */
#include "photos/data/ZVPhotoDataProvider.h"

#include "sync/ZVSyncDevice.h"

ZVPhotoDataProvider::ZVPhotoDataProvider(QObject *parent) : QObject(parent) {}

ZVPhotoDataProvider::~ZVPhotoDataProvider() = default;

ZVPhotoDataProviderDelegate *ZVPhotoDataProvider::delegate() const
{
    // The QPointer turns null when a tracked delegate is destroyed, which keeps the raw pointer
    // from being handed out dangling. An untracked delegate is returned as it is, so it must be
    // unset before it goes.
    if (m_delegateTracked && m_delegateObject.isNull())
        return nullptr;
    return m_delegate;
}

void ZVPhotoDataProvider::setDelegate(ZVPhotoDataProviderDelegate *delegate)
{
    m_delegate = delegate;
    // The interface does not derive from QObject, so this casts across to the object's QObject
    // side. A plain delegate or nullptr yields null and leaves tracking off.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateTracked = !m_delegateObject.isNull();
}

void ZVPhotoDataProvider::fetchPhotoLibraryWithIgnoreCacheCallback(bool, LibraryCallback) {}

void ZVPhotoDataProvider::updateFiles(const QList<ZVSyncFilePtr> &) {}

void ZVPhotoDataProvider::updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &) {}

void ZVPhotoDataProvider::loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &,
                                                                 ThumbnailProcessCallback, ThumbnailCompletion)
{}

void ZVPhotoDataProvider::fetchPhotoMetaDatasWithIgnoreCacheCompletion(bool, MetaDatasCallback) {}

void ZVPhotoDataProvider::addFilesFromGarbage(const QList<ZVSyncFilePtr> &, bool) {}

void ZVPhotoDataProvider::deleteFilesToGarbage(const QList<ZVSyncFilePtr> &, bool) {}

void ZVPhotoDataProvider::updateStarsWithStarredItemsCompletion(bool, const QList<std::shared_ptr<ZVViewModel>> &,
                                                                ErrorCallback)
{}

QString ZVPhotoDataProvider::rootDirPath()
{
    return QStringLiteral("/") + ZVSyncDevice::mockRootFoldername() + QStringLiteral("/");
}

QString ZVPhotoDataProvider::SDCardDirPath()
{
    return QStringLiteral("/") + ZVSyncDevice::mockSDCardFoldername() + QStringLiteral("/");
}

QString ZVPhotoDataProvider::rootDir() const
{
    return rootDirPath();
}

QString ZVPhotoDataProvider::SDCardDir() const
{
    return SDCardDirPath();
}

QString ZVPhotoDataProvider::cameraDirWithIncludedSDCard(bool sdCard) const
{
    // The prefix must bring its own "/": "/ROOT__DIR/" gives "/ROOT__DIR/DCIM/Camera/", but an
    // empty SD-card prefix gives the relative "DCIM/Camera/".
    return (sdCard ? SDCardDir() : rootDir()) + QStringLiteral("DCIM/Camera/");
}

QString ZVPhotoDataProvider::cameraDirWithIncludedSDCardLowercase(bool sdCard, bool) const
{
    // Only the appended part is lower case; the prefix keeps its case, as in
    // "/ROOT__DIR/dcim/camera/".
    return (sdCard ? SDCardDir() : rootDir()) + QStringLiteral("dcim/camera/");
}

QString ZVPhotoDataProvider::fromMacDirWithIncludedSDCard(bool sdCard) const
{
    return (sdCard ? SDCardDir() : rootDir()) + QStringLiteral("DCIM/FromMac/");
}

QString ZVPhotoDataProvider::screenShotsDirWithIncludedSDCard(bool) const
{
    // Unlike the other folders, this one has no trailing "/".
    return QStringLiteral("/ROOT__DIR/Pictures/Screenshots");
}
