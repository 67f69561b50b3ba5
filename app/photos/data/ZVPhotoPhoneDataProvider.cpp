#include "photos/data/ZVPhotoPhoneDataProvider.h"

// Placeholder bodies: the phone provider's fetch, thumbnails and stars are
// written next.

void ZVPhotoPhoneDataProvider::fetchPhotoLibraryWithIgnoreCacheCallback(bool, LibraryCallback) {}

void ZVPhotoPhoneDataProvider::loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &,
                                                                      ThumbnailProcessCallback, ThumbnailCompletion)
{}

void ZVPhotoPhoneDataProvider::updateStarsWithStarredItemsCompletion(bool, const QList<std::shared_ptr<ZVViewModel>> &,
                                                                     ErrorCallback)
{}

QString ZVPhotoPhoneDataProvider::rootDir() const
{
    if (!m_client)
        return {};
    auto root = m_client->rootDir();
    return root ? root->path() : QString();
}

QString ZVPhotoPhoneDataProvider::SDCardDir() const
{
    if (!m_client)
        return {};
    auto root = m_client->sdcardRootDir();
    return root ? root->path() : QString();
}

void ZVPhotoPhoneDataProvider::exportRemoteFilesUsingBlock(const std::function<void()> &block)
{
    if (block)
        block();
}

void ZVPhotoPhoneDataProvider::deleteRemoteFilesUsingBlock(const std::function<void()> &block)
{
    if (block)
        block();
}
