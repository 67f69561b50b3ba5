/*
 * Starts with all switches off and guards the preview configuration with a mutex, so a reader on
 * another thread holds its own shared reference even after a replacement.
 */
#include "photos/data/ZVPhotoConfig.h"

ZVPhotoConfig::ZVPhotoConfig()
{
    ZVPhotoConfig::defaultConfig();
}

ZVPhotoConfig::~ZVPhotoConfig() = default;

void ZVPhotoConfig::defaultConfig() {}

bool ZVPhotoConfig::isNavBarFolderItemVisable() const
{
    // The mask is 1 | 2 | 4 = 7, so a folderType of 6 gives true, while 0 or 8 gives false.
    return (m_folderType & (FolderTabAll | FolderTabCamera | FolderTabAlbum)) != 0;
}

std::shared_ptr<ZVPhotoPreviewConfig> ZVPhotoConfig::previewConfig() const
{
    QMutexLocker lock(&m_previewMutex);
    return m_previewConfig;
}

void ZVPhotoConfig::setPreviewConfig(std::shared_ptr<ZVPhotoPreviewConfig> previewConfig)
{
    QMutexLocker lock(&m_previewMutex);
    m_previewConfig = std::move(previewConfig);
}
