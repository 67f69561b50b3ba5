// The page as its grid's data source and delegate: counts, views and layout
// per shown model, clicks, and the scroll offsets kept per model.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"

std::optional<quint64> ZVPhotoViewController::collectionViewSectionCount(IBCollectionView *view)
{
    (void)view;
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(album->sectionNumber());
    return 0;
}

quint64 ZVPhotoViewController::collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view;
    if (isShowingAlbumList()) {
        const ZVPhotoAlbumsViewModelPtr albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
        return quint64(isLocalDataProvider() ? albums->totalItemNumberWithContainedEmptyContainedGarbage(true, true)
                                             : albums->totalItemNumber());
    }
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(album->itemNumberForSection(section));
    return 0;
}

IBCollectionItemView *ZVPhotoViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    (void)view, (void)indexSet;
    return nullptr;
}

IBSectionViewLayoutManager *
ZVPhotoViewController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view, (void)section;
    if (std::holds_alternative<std::monostate>(m_currentModel))
        return nullptr;
    return isShowingAlbumList() ? m_albumsectionLayoutManager.get() : m_sectionLayoutManager.get();
}

void ZVPhotoViewController::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                 const IBSectionIndexSet &indexSet)
{
    (void)view;
    if (isShowingAlbumList())
        doubleClickItem(std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemForIndex(indexSet.itemIndex()));
    else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        doubleClickItem(album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex()));
}

void ZVPhotoViewController::collectionViewSelectionDidChange(IBCollectionView *view)
{
    (void)view;
    validationButtons();
}

bool ZVPhotoViewController::isLocalDataProvider() const
{
    return qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider) != nullptr;
}

bool ZVPhotoViewController::isPhoneDataProvider() const
{
    return qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider) != nullptr;
}

ZVViewModelPtr ZVPhotoViewController::rootItem()
{
    if (!m_rootItem) {
        auto root = std::make_shared<ZVDirectoryFile>(QStringLiteral("/"));
        root->setName(QStringLiteral("/allalbums"));
        m_rootItem = ZVViewModelDataProvider::initWithZVFileDataProvider(root, m_dataProvider);
    }
    return m_rootItem;
}

void ZVPhotoViewController::cleanThumbnailObservers()
{
    m_observedVisibleView.clear();
}

void ZVPhotoViewController::saveScrollViewOffset() {}

void ZVPhotoViewController::restoreScrollViewOffset() {}
