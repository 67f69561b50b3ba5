#pragma once
// What differs between the photo page of the library kept on this computer
// and the phone's photo page, besides the data provider: the folder tabs, the
// navigation-bar buttons, the context-menu items, whether grid cells show and
// accept stars, whether the page keeps its models in memory across changes,
// and the preview's configuration. A plain set of switches filled in once by
// the source's class when it is made; the page only reads them. The base
// leaves every switch off and has no preview configuration.
//
// Threads: made and read on the main thread; `previewConfig` may also be read
// and replaced from other threads.

#include "photos/data/ZVPhotoPreviewConfig.h"

#include <QMutex>
#include <QtGlobal>
#include <memory>

class ZVPhotoConfigProtocol
{
public:
    virtual ~ZVPhotoConfigProtocol() = default;
    // Sets the source's values; the base leaves every switch off.
    virtual void defaultConfig() = 0;
};

class ZVPhotoConfig : public ZVPhotoConfigProtocol
{
public:
    // Bits of `folderType`: the folder tabs a page shows.
    enum FolderTab : qint64 { FolderTabAll = 1, FolderTabCamera = 2, FolderTabAlbum = 4 };

    ZVPhotoConfig();
    ~ZVPhotoConfig() override;
    ZVPhotoConfig(const ZVPhotoConfig &) = delete;
    ZVPhotoConfig &operator=(const ZVPhotoConfig &) = delete;

    void defaultConfig() override;

    qint64 folderType() const { return m_folderType; }
    void setFolderType(qint64 folderType) { m_folderType = folderType; }
    // True when `folderType` names at least one of the three tabs.
    bool isNavBarFolderItemVisable() const;

    bool isNavBarSyncItemVisable() const { return m_navBarSync; }
    void setIsNavBarSyncItemVisable(bool value) { m_navBarSync = value; }
    bool isNavBarClearItemVisable() const { return m_navBarClear; }
    void setIsNavBarClearItemVisable(bool value) { m_navBarClear = value; }
    bool isNavBarDelItemVisable() const { return m_navBarDel; }
    void setIsNavBarDelItemVisable(bool value) { m_navBarDel = value; }
    bool isNavBarTimePopupItemVisable() const { return m_navBarTimePopup; }
    void setIsNavBarTimePopupItemVisable(bool value) { m_navBarTimePopup = value; }
    bool isNavBarAddAlbumItemVisable() const { return m_navBarAddAlbum; }
    void setIsNavBarAddAlbumItemVisable(bool value) { m_navBarAddAlbum = value; }
    bool isRightMenuSyncItemVisable() const { return m_menuSync; }
    void setIsRightMenuSyncItemVisable(bool value) { m_menuSync = value; }
    bool isRightMenuResumeItemVisable() const { return m_menuResume; }
    void setIsRightMenuResumeItemVisable(bool value) { m_menuResume = value; }
    bool isRightMenuRenameItemVisable() const { return m_menuRename; }
    void setIsRightMenuRenameItemVisable(bool value) { m_menuRename = value; }
    bool isRightMenuMovePhotoItemVisable() const { return m_menuMovePhoto; }
    void setIsRightMenuMovePhotoItemVisable(bool value) { m_menuMovePhoto = value; }
    bool isRightMenuStarItemVisable() const { return m_menuStar; }
    void setIsRightMenuStarItemVisable(bool value) { m_menuStar = value; }
    bool isCellStarItemVisable() const { return m_cellStarVisible; }
    void setIsCellStarItemVisable(bool value) { m_cellStarVisible = value; }
    // False: the page ignores favourite requests.
    bool isCellStarItemEnabled() const { return m_cellStarEnabled; }
    void setIsCellStarItemEnabled(bool value) { m_cellStarEnabled = value; }
    // True: after a change the page updates its loaded models in place
    // instead of reloading from the source.
    bool isMemoryCacheEnabled() const { return m_memoryCache; }
    void setIsMemoryCacheEnabled(bool value) { m_memoryCache = value; }

    std::shared_ptr<ZVPhotoPreviewConfig> previewConfig() const;
    void setPreviewConfig(std::shared_ptr<ZVPhotoPreviewConfig> previewConfig);

private:
    qint64 m_folderType = 0;
    bool m_navBarSync = false;
    bool m_navBarClear = false;
    bool m_navBarDel = false;
    bool m_navBarTimePopup = false;
    bool m_navBarAddAlbum = false;
    bool m_menuSync = false;
    bool m_menuResume = false;
    bool m_menuRename = false;
    bool m_menuMovePhoto = false;
    bool m_menuStar = false;
    bool m_cellStarVisible = false;
    bool m_cellStarEnabled = false;
    bool m_memoryCache = false;
    mutable QMutex m_previewMutex;
    std::shared_ptr<ZVPhotoPreviewConfig> m_previewConfig;
};
