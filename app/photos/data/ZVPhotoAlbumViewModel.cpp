#include "photos/data/ZVPhotoAlbumViewModel.h"

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileDataProvider(const ZVFilePtr &file,
                                                                           ZVPhotoDataProvider *provider)
{
    (void)file, (void)provider;
    return {};
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    ZVPhotoAlbumViewModelPtr model = create<ZVPhotoAlbumViewModel>();
    model->setClient(client);
    model->setZvfile(file);
    return model;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(const ZVFilePtr &file,
                                                                                     ZVDeviceClient *client,
                                                                                     qint64 groupType)
{
    ZVPhotoAlbumViewModelPtr model = initWithZVFileWithClient(file, client);
    model->setGroupType(groupType);
    return model;
}

ZVPhotoAlbumViewModel::ZVPhotoAlbumViewModel(QObject *parent) : ZVViewModel(parent) {}

ZVPhotoAlbumViewModel::~ZVPhotoAlbumViewModel() = default;

void ZVPhotoAlbumViewModel::setZvfile(const ZVFilePtr &file)
{
    ZVViewModel::setZvfile(file);
}

void ZVPhotoAlbumViewModel::setItems(const ZVViewModelList &items)
{
    m_itemlist = items;
}
void ZVPhotoAlbumViewModel::addItems(const ZVViewModelList &items)
{
    m_itemlist += items;
}
void ZVPhotoAlbumViewModel::deleteItems(const ZVViewModelList &items)
{
    (void)items;
}
void ZVPhotoAlbumViewModel::deleteZVFile(const ZVFilePtr &file)
{
    (void)file;
}
void ZVPhotoAlbumViewModel::addedZVFilesDeletedZVFiles(const ZVFileList &added, const ZVFileList &deleted)
{
    (void)added, (void)deleted;
}
void ZVPhotoAlbumViewModel::updatePathsOfItemsUniPathLocalAbsPath(const ZVViewModelList &items, const QString &uniPath,
                                                                  const QString &localAbsPath)
{
    (void)items, (void)uniPath, (void)localAbsPath;
}
void ZVPhotoAlbumViewModel::removeAllObjects()
{
    m_itemlist.clear();
}
void ZVPhotoAlbumViewModel::setGroupType(qint64 groupType)
{
    m_groupType = groupType;
}
qint64 ZVPhotoAlbumViewModel::sectionNumber() const
{
    return 0;
}
qint64 ZVPhotoAlbumViewModel::itemNumberForSection(qint64 section) const
{
    (void)section;
    return m_itemlist.size();
}
ZVViewModelPtr ZVPhotoAlbumViewModel::itemForSectionAndIndex(qint64 section, qint64 index) const
{
    (void)section;
    return m_itemlist.value(index);
}
QString ZVPhotoAlbumViewModel::titleLabelForSection(qint64 section) const
{
    (void)section;
    return QString();
}
ZVViewModelList ZVPhotoAlbumViewModel::itemsForIndexSets(const QList<IBSectionIndexSet> &indexSets) const
{
    (void)indexSets;
    return {};
}
std::optional<IBSectionIndexSet> ZVPhotoAlbumViewModel::indexSetForItem(const ZVViewModelPtr &item) const
{
    (void)item;
    return std::nullopt;
}
ZVViewModelPtr ZVPhotoAlbumViewModel::itemForPath(const QString &path)
{
    return m_pathDict.value(path);
}
bool ZVPhotoAlbumViewModel::containsFilePath(const QString &path) const
{
    (void)path;
    return false;
}
QString ZVPhotoAlbumViewModel::path() const
{
    return ZVViewModel::path();
}
QString ZVPhotoAlbumViewModel::filename() const
{
    return QString();
}
qint64 ZVPhotoAlbumViewModel::albumId() const
{
    return -1;
}
ZVViewModelPtr ZVPhotoAlbumViewModel::dir() const
{
    return {};
}
ZVViewModelPtr ZVPhotoAlbumViewModel::getAlbumMarkFileViewModel() const
{
    return {};
}
QString ZVPhotoAlbumViewModel::description() const
{
    return QString();
}
void ZVPhotoAlbumViewModel::sortItems() {}
void ZVPhotoAlbumViewModel::sortByAddedDate() {}
void ZVPhotoAlbumViewModel::sortByDuration() {}
void ZVPhotoAlbumViewModel::sortByTakenDate() {}
void ZVPhotoAlbumViewModel::sortByTrashedDate() {}
void ZVPhotoAlbumViewModel::calculateGroupBySortType(qint64 rule)
{
    (void)rule;
}
void ZVPhotoAlbumViewModel::calculateGroup() {}
void ZVPhotoAlbumViewModel::sortWithType(qint64 sortType)
{
    (void)sortType;
}
void ZVPhotoAlbumViewModel::ensureFileAndChildrenLocked() {}
void ZVPhotoAlbumViewModel::syncPathDictLocked() {}
void ZVPhotoAlbumViewModel::rebuildItemsFromChildren() {}
void ZVPhotoAlbumViewModel::decideInSDCard() {}
