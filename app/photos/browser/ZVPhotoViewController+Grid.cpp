// The page as its grid's data source and delegate: counts, views and layout
// per shown model, clicks, and the scroll offsets kept per model.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "common/ZVCollectionSectionView.h"
#include "photos/browser/ZVPhotoItemView.h"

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

IBCollectionSectionView *ZVPhotoViewController::collectionViewSectionViewWithIndex(IBCollectionView *view,
                                                                                   qint64 section)
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (!album || album->sectionNumber() == 0)
        return nullptr;
    auto *header = qobject_cast<ZVCollectionSectionView *>(
        view->dequeueReusableViewWithIdentifier(ZVCollectionSectionView::kReuseIdentifier));
    if (!header)
        header = new ZVCollectionSectionView();
    header->setBottomDivideHidden(true);
    header->setSectionTitle(album->titleLabelForSection(section));
    return header;
}

IBCollectionItemView *ZVPhotoViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    (void)view;
    ZVViewModelPtr item;
    IBCollectionItemView *tile = nullptr;
    if (isShowingAlbumList()) {
        const ZVPhotoAlbumViewModelPtr album =
            std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemForIndex(indexSet.itemIndex());
        if (!album)
            return nullptr;
        auto *albumTile = new ZVPhotoAlbumItemView();
        albumTile->setRepresentedObject(album);
        albumTile->setTitle(album->displayname());
        albumTile->setNumber(quint64(album->childrenViewModels().size()));
        albumTile->setShowSdcardIcon(album->inSDCard());
        item = album;
        tile = albumTile;
    } else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        item = album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex());
        if (!item)
            return nullptr;
        auto *photoTile = new ZVPhotoItemView();
        photoTile->setRepresentedObject(item);
        tile = photoTile;
    } else {
        return nullptr;
    }
    if (!m_dataProvider)
        return tile;
    QPointer<IBCollectionItemView> guard(tile);
    std::weak_ptr<ZVViewModel> weakItem = item;
    m_dataProvider->loadThumbnailWithItemProcessCompletion(
        item, {}, [guard, weakItem](const QImage &image, const QString &error) {
            const ZVViewModelPtr shown = weakItem.lock();
            if (!guard || !shown)
                return;
            if (auto *photo = qobject_cast<ZVPhotoItemView *>(guard.data())) {
                if (photo->representedObject() != shown)
                    return;
                photo->setImage(image);
                if (!error.isEmpty())
                    photo->setError(error);
            } else if (auto *albumTile = qobject_cast<ZVPhotoAlbumItemView *>(guard.data())) {
                if (albumTile->representedObject() != shown)
                    return;
                albumTile->setImage(image);
                if (!error.isEmpty())
                    albumTile->setError(error);
            }
            guard->update();
        });
    return tile;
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
