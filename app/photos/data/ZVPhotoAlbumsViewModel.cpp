/*
 * Builds and maintains the list of albums behind the photo and video pages. A parse turns photo
 * files into item models, fills the all-photos album with them, shares them with each album, lets
 * classifyAlbum put special albums into slots, and then orders the list in setItems. Slots and
 * list are separate: an album can sit in a slot without being listed, and a special album asked
 * for is made only while its slot is empty. Change reports later update slots and list together.
 * m_lock is taken before an album's own lock, so that order must be kept.
 */
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "Categories/NSString+Path.h"
#include "Categories/NSString+ReplaceComponent.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "content/ZVViewModelFolderBatch.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace VA = ZVImageAlbumVirtualAlbum;

namespace {

constexpr qint64 PhotoFileType = 1;
// These values repeat the album model's SortType (0, 2 and 3) and GroupType (1) numbers and are
// passed straight to setSortType and setGroupType, so both places must change together.
constexpr qint64 SortByAddedDate = 0;
constexpr qint64 SortByTakenDate = 2;
constexpr qint64 SortByTrashedDate = 3;
constexpr qint64 GroupByWeek = 1;

QString albumFileUniPath(const ZVPhotoAlbumViewModelPtr &album)
{
    return album && album->zvfile() ? album->zvfile()->uniPath() : QString();
}

QString albumFileLocalAbsPath(const ZVPhotoAlbumViewModelPtr &album)
{
    return album && album->zvfile() ? album->zvfile()->localAbsPath() : QString();
}

// The text without one trailing "/".
QString withoutTrailingSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text.chopped(1) : text;
}

// Equal ignoring letter case and one trailing "/"; never for a missing text.
bool isSamePathIgnoringCase(const QString &a, const QString &b)
{
    // Two albums that both lack a uniPath must not count as the same one, or addAlbum would refuse
    // the second. Only null is treated as missing. For real texts "/A/B/" equals "/a/b", while
    // "/a/b//" loses just one slash and stays different.
    if (a.isNull() || b.isNull())
        return false;
    return withoutTrailingSlash(a).compare(withoutTrailingSlash(b), Qt::CaseInsensitive) == 0;
}

// A folder's creation date as this code base reads it: the birth time where
// the file system records one, its last change otherwise. Invalid when
// nothing is there.
QDateTime folderCreationDate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QDateTime();
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

// The Mac library's photo folder (made when missing) joined with a name.
QString macPhotoFolderJoined(const QString &name)
{
    const QString folder =
        ZVSyncMacDevice::sharedInstance()->dirPathWithFileTypeInSDCardCreateIfNotExists(PhotoFileType, false, true);
    return NSStringZVPath::stringByAppendingPathComponent(folder, name);
}

QString lastComponent(const QString &path)
{
    return NSStringZVPath::lastPathComponent(withoutTrailingSlash(path));
}

// Sorts an album that setItems has just filled (and so sorted by its own sort
// type) by the given type. When the types agree the album is already in that
// order and grouped by that rule, and a second sort would only read every
// date again to find nothing to move.
void sortFilledAlbum(ZVPhotoAlbumViewModel &album, qint64 sortType)
{
    if (album.sortType() == sortType)
        return;
    switch (sortType) {
    case ZVPhotoAlbumViewModel::SortTakenDate:
        album.sortByTakenDate();
        break;
    case ZVPhotoAlbumViewModel::SortTrashedDate:
        album.sortByTrashedDate();
        break;
    // Any type without its own case, SortDuration included, ends up sorted by date added, so a new
    // sort type needs a case here.
    default:
        album.sortByAddedDate();
        break;
    }
}

} // namespace

// With a provider m_client stays unset, and effectiveClient() gets the client through the provider
// instead. The album factory gives no model for a provider that is neither the phone nor the
// computer-side one, so m_entireAlbum can be null and is checked before each use.
ZVPhotoAlbumsViewModelPtr ZVPhotoAlbumsViewModel::initWithProvider(ZVPhotoDataProvider *provider)
{
    ZVPhotoAlbumsViewModelPtr model(new ZVPhotoAlbumsViewModel);
    model->m_dataProvider = provider;
    model->m_entireAlbum = ZVPhotoAlbumViewModel::initWithZVFileDataProvider(
        ZVDirectoryFile::directoryWithPath(EntireAlbumPath), provider);
    return model;
}

ZVPhotoAlbumsViewModelPtr ZVPhotoAlbumsViewModel::initWithClient(ZVDeviceClient *client)
{
    ZVPhotoAlbumsViewModelPtr model(new ZVPhotoAlbumsViewModel);
    model->m_client = client;
    model->m_entireAlbum =
        ZVPhotoAlbumViewModel::initWithZVFileWithClient(ZVDirectoryFile::directoryWithPath(EntireAlbumPath), client);
    return model;
}

ZVPhotoAlbumsViewModel::~ZVPhotoAlbumsViewModel() = default;

bool ZVPhotoAlbumsViewModel::isLocalProvider() const
{
    return qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider.data()) != nullptr;
}

// A client given at creation wins; otherwise a phone provider lends its own. The result is null
// for the computer-side provider, so callers must be ready to build paths without a client.
ZVDeviceClient *ZVPhotoAlbumsViewModel::effectiveClient() const
{
    if (m_client)
        return m_client.data();
    if (auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider.data()))
        return phone->client();
    return nullptr;
}

// The provider decides when there is one, and the client is used only without it. newItemModel
// follows the same rule, so an album and its items are made from the same source.
ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::newAlbumModel(const ZVFilePtr &file) const
{
    if (m_dataProvider)
        return ZVPhotoAlbumViewModel::initWithZVFileDataProvider(file, m_dataProvider.data());
    return ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, m_client.data());
}

ZVViewModelPtr ZVPhotoAlbumsViewModel::newItemModel(const ZVFilePtr &file) const
{
    if (m_dataProvider)
        return ZVViewModelDataProvider::initWithZVFileDataProvider(file, m_dataProvider.data());
    return ZVViewModel::initWithZVFileWithClient(file, m_client.data());
}

// --- Parsing ---------------------------------------------------------------

void ZVPhotoAlbumsViewModel::parserPhotoLibraryData(const ZVFileListMap &library)
{
    ZVPhotoDataProvider *provider = m_dataProvider.data();
    const QString sd = provider ? provider->SDCardDir() : QString();
    // A model per photo: the phone's folders are read once for all of them.
    const auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(provider);
    // Nothing below names this object; it does its work by being alive while the models are made,
    // so it must stay declared before the loop and in the function's scope.
    const ZVViewModelFolderBatch folders(phone ? phone->client() : m_client.data());

    ZVViewModelList photos;
    const ZVFileList files = library.value(ZVPhotoLibraryPhotosKey);
    photos.reserve(files.size());
    // Albums hand over the same file objects as the photo list: each photo
    // gets one model, shared by the all-photos album and its own album. The
    // models are found by file object in a sorted table of positions: for
    // a library of a hundred thousand photos a hash of shared models took a
    // seventh of the parse (its nodes, and a count taken on every model).
    std::vector<std::pair<const ZVFile *, qsizetype>> modelOfFile;
    modelOfFile.reserve(size_t(files.size()));
    for (const ZVFilePtr &file : files) {
        ZVViewModelPtr model = newItemModel(file);
        if (!model)
            continue;
        // The taken date has to be in place before the models reach any album, because setItems
        // sorts by the dates it finds at that moment.
        applySDCardTakenDate(model, file, sd);
        // The position is read before the append, so it is the index the model is about to get.
        // Files without a model are skipped in both lists, which keeps the positions right.
        modelOfFile.emplace_back(file.get(), photos.size());
        photos.append(std::move(model));
    }
    // Sorted by file object, a file listed twice keeps its order, and the
    // later of its models answers for it.
    std::stable_sort(modelOfFile.begin(), modelOfFile.end(),
                     [](const auto &a, const auto &b) { return std::less<const ZVFile *>()(a.first, b.first); });
    // upper_bound lands just past the last entry for the file, so the entry before it is the
    // latest one. For a file listed at positions 2 and 5 this gives 5. When the file is absent,
    // that entry belongs to another file or does not exist, and the result is null. std::less is
    // used because plain < on unrelated pointers has no guaranteed order.
    const auto modelFor = [&](const ZVFile *file) -> ZVViewModelPtr {
        const auto after =
            std::upper_bound(modelOfFile.begin(), modelOfFile.end(), file, [](const ZVFile *key, const auto &entry) {
                return std::less<const ZVFile *>()(key, entry.first);
            });
        if (after == modelOfFile.begin() || std::prev(after)->first != file)
            return {};
        // The stored positions hold only while photos keeps its order. The all-photos album sorts
        // its own list, so this local one must not be sorted or shortened before the last lookup.
        return photos.at(std::prev(after)->second);
    };
    if (m_entireAlbum)
        m_entireAlbum->setItems(photos);

    // This comes after the all-photos album is filled, since the report counts that album's items.
    // It also needs both device ids, because it asks for the sync setting between the two devices.
    if (isLocalProvider() && !ZVSyncMacDevice::sharedInstance()->deviceUUID().isEmpty() &&
        !ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty())
        reportPhotoUsageOnce();

    // A listing without the albums key leaves the current albums and slots as they are. A listing
    // with the key but an empty list goes on and empties the album list.
    if (!library.contains(ZVPhotoLibraryAlbumsKey))
        return;

    bool sawCamera = false;
    ZVPhotoAlbumViewModelList albums;
    for (const ZVFilePtr &albumFile : library.value(ZVPhotoLibraryAlbumsKey)) {
        if (!albumFile)
            continue;
        ZVViewModelList items;
        const ZVFileList children = albumFile->children();
        items.reserve(children.size());
        for (const ZVFilePtr &child : children) {
            if (!child)
                continue;
            // Three steps, cheapest first: the model of the very same file object, then one with
            // the same path in the all-photos album, and a new model only when both fail. Sharing
            // the model means a change to a photo shows in both albums.
            ZVViewModelPtr item = modelFor(child.get());
            if (!item && m_entireAlbum)
                item = m_entireAlbum->itemForPath(child->path());
            if (!item)
                item = newItemModel(child);
            if (item)
                items.append(item);
        }
        // The loop above has already read its own copy of the children. The file's list is emptied
        // before the model is made, and setItems then fills it again from the items, so the two
        // cannot drift apart.
        albumFile->setChildren(ZVFileList());
        ZVPhotoAlbumViewModelPtr album = newAlbumModel(albumFile);
        if (!album)
            continue;
        // Filling comes before classifyAlbum, whose sorting step assumes the album is already in
        // the order of its own sort type and skips the work when the wanted type is the same.
        album->setItems(items);
        if (classifyAlbum(album))
            sawCamera = true;
        // The lookup must run before setItems below, while m_itemlist still holds the albums of
        // the previous parse. The sort type is set first because it only takes effect at the next
        // sort, and a changed group type triggers one at once.
        if (const ZVPhotoAlbumViewModelPtr previous = itemForAlbumId(album->albumId())) {
            album->setSortType(previous->sortType());
            album->setGroupType(previous->groupType());
        }
        albums.append(album);
    }
    setItems(albums);

    // A camera album left from an earlier parse would show photos that the new listing does not
    // have, so it is dropped when no camera folder was seen. The call below then puts an empty one
    // in the slot.
    if (!sawCamera)
        m_cameraAlbum.reset();
    if (!m_cameraAlbum)
        m_cameraAlbum = cameraAlbumUsedInVideo(false);
    // Runs last, because it copies the items of both camera slots and they are settled only now.
    addToTotalCameraAlbum();
}

void ZVPhotoAlbumsViewModel::applySDCardTakenDate(const ZVViewModelPtr &model, const ZVFilePtr &file, const QString &sd)
{
    // The test for an empty card path is needed because an empty prefix matches any ordinary path,
    // and then photos in phone memory would get their date replaced too.
    if (sd.isEmpty() || !model->path().startsWith(sd))
        return;
    const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file);
    // 0 means the phone knows no taken date: the file's own date stays.
    if (!visual || visual->dateTaken() == 0)
        return;
    // Dividing and multiplying by 1000 drops the milliseconds: 1234567 becomes 1234000.
    model->setCreatedDate(platform::LocalZone::fromMSecsSinceEpoch(visual->dateTaken() / 1000 * 1000));
}

// Returns true only for the camera album of the phone's own memory; the card's camera album fills
// its slot but returns false. Without a provider the folder tests are skipped, and only the
// virtual album paths are compared. The first match decides both slot and order, so the order of
// the tests matters.
bool ZVPhotoAlbumsViewModel::classifyAlbum(const ZVPhotoAlbumViewModelPtr &album)
{
    ZVPhotoDataProvider *provider = m_dataProvider.data();
    const QString p = album->path();
    const QString filePath = album->zvfile() ? album->zvfile()->path() : QString();
    const QString sd = provider ? provider->SDCardDir() : QString();
    const auto same = [](const QString &a, const QString &b) { return NSStringPath::isSamePath(a, b); };

    if (provider) {
        const QString camera = provider->cameraDirWithIncludedSDCard(false);
        if (same(p, camera) || same(filePath, camera)) {
            m_cameraAlbum = album;
            sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortTakenDate);
            return true;
        }
        if (same(p, provider->screenShotsDirWithIncludedSDCard(false))) {
            m_screenshotsAlbum = album;
            sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
            return false;
        }
        // This has to stand before the general card test below. That test matches by prefix, so a
        // camera folder under the card's path would be sorted correctly but never reach its slot.
        if (!sd.isEmpty() && same(p, provider->cameraDirWithIncludedSDCard(true))) {
            m_sdcardCameraAlbum = album;
            sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortTakenDate);
            return false;
        }
        if (!sd.isEmpty() && p.startsWith(sd)) {
            sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortTakenDate);
            return false;
        }
        if (same(p, provider->fromMacDirWithIncludedSDCard(false))) {
            m_fromMacAlbum = album;
            sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
            return false;
        }
    }
    if (p == VA::starAlbumUniPath()) {
        m_starAlbum = album;
        sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
    } else if (p == VA::garbageAlbumUniPath()) {
        m_garbageAlbum = album;
        sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortTrashedDate);
    } else if (p == VA::selfTokenAlbumUniPath()) {
        m_selfieAlbum = album;
        sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
    } else if (p == VA::panoramaAlbumUniPath()) {
        m_panoramaAlbum = album;
        sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
    } else {
        sortFilledAlbum(*album, ZVPhotoAlbumViewModel::SortAddedDate);
    }
    return false;
}

// Works like a parse, but adds the items to the recycle bin album instead of making new albums.
// The bin is made if its slot is empty and is not cleared here, so what it already holds stays in
// it.
ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::getGarbageAlbumWithPhotoLibraryData(const ZVFileListMap &library)
{
    ZVPhotoDataProvider *provider = m_dataProvider.data();
    const QString sd = provider ? provider->SDCardDir() : QString();
    const ZVPhotoAlbumViewModelPtr scratch = ZVPhotoAlbumViewModel::initWithZVFileWithClient(
        ZVDirectoryFile::directoryWithPath(GarbageScratchAlbumPath), m_client.data());

    ZVViewModelList photos;
    for (const ZVFilePtr &file : library.value(ZVPhotoLibraryPhotosKey)) {
        ZVViewModelPtr model = newItemModel(file);
        if (!model)
            continue;
        applySDCardTakenDate(model, file, sd);
        photos.append(model);
    }
    // The scratch album lives only for this call. It serves as a path index, so that a child found
    // in it gets the model that already carries the corrected taken date.
    scratch->setItems(photos);

    const ZVPhotoAlbumViewModelPtr bin = garbageAlbum();
    for (const ZVFilePtr &albumFile : library.value(ZVPhotoLibraryAlbumsKey)) {
        if (!albumFile)
            continue;
        ZVViewModelList items;
        for (const ZVFilePtr &child : albumFile->children()) {
            if (!child)
                continue;
            ZVViewModelPtr item = scratch->itemForPath(child->path());
            if (!item)
                item = newItemModel(child);
            if (item)
                items.append(item);
        }
        if (bin)
            bin->addItems(items);
    }
    return bin;
}

// --- Order -----------------------------------------------------------------

ZVPhotoAlbumViewModelList ZVPhotoAlbumsViewModel::orderedAlbums(const ZVPhotoAlbumViewModelList &items)
{
    // Works on a copy: special albums are taken out of it one by one, so whatever remains
    // afterwards is the ordinary albums in the order they came.
    ZVPhotoAlbumViewModelList rest = items;
    ZVPhotoAlbumViewModelList front;
    const auto takeFirstWithUniPath = [&rest](const QString &uniPath) -> ZVPhotoAlbumViewModelPtr {
        // An album's path may lack the last character of the wanted one, as with "/a/b" for
        // "/a/b/". Only the first match is taken; a second album with the same path stays among
        // the ordinary ones.
        const QString shortForm = uniPath.chopped(1);
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QString u = albumFileUniPath(rest.at(i));
            if (u == uniPath || u == shortForm)
                return rest.takeAt(i);
        }
        return nullptr;
    };
    const QString specials[] = {VA::fromMacAlbumUniPath(),   VA::screenshotsUniPath(), VA::panoramaAlbumUniPath(),
                                VA::selfTokenAlbumUniPath(), VA::starAlbumUniPath(),   VA::cameraAlbumUniPath()};
    // Each album found is put in front of the earlier ones, so the array reads backwards: camera
    // comes first in the result, then star, selfie, panorama, screenshots and from-Mac. A special
    // album that is not in the list leaves no gap.
    for (const QString &uniPath : specials) {
        if (ZVPhotoAlbumViewModelPtr album = takeFirstWithUniPath(uniPath))
            front.prepend(album);
    }
    // The bin is taken out before the ordinary albums are sorted and is appended after them, so it
    // is last whatever its folder's date.
    const ZVPhotoAlbumViewModelPtr bin = takeFirstWithUniPath(VA::garbageAlbumUniPath());

    // Albums without a computer folder keep the order they came in; the
    // others go newest folder first, those whose folder cannot be read last.
    // Each folder is read once, before sorting, so the order is a strict weak
    // ordering whatever the file system answers meanwhile.
    struct Key
    {
        int rank = 0; // 0 no folder, 1 dated folder, 2 folder without a date
        qint64 created = 0;
        ZVPhotoAlbumViewModelPtr album;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(rest.size()));
    for (const ZVPhotoAlbumViewModelPtr &album : rest) {
        Key key;
        key.album = album;
        const QString folder = albumFileLocalAbsPath(album);
        if (!folder.isEmpty()) {
            const QDateTime created = folderCreationDate(folder);
            key.rank = created.isValid() ? 1 : 2;
            key.created = created.isValid() ? created.toMSecsSinceEpoch() : 0;
        }
        keys.push_back(std::move(key));
    }
    // Dates count only within rank 1. Given A without a folder, B created at 500, C without a
    // readable folder, D at 900 and E without a folder, the result is A, E, D, B, C. Equal keys
    // return false both ways, so the stable sort keeps their order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.rank == 1 && a.created > b.created;
    });
    for (Key &key : keys)
        front.append(std::move(key.album));
    if (bin)
        front.append(bin);
    return front;
}

// Replaces the whole list. Before the old list goes, each new album takes over the sort and group
// type of the first old album with the same uniPath, so the user's view survives a new parse.
// Changing the group type makes the album take its own lock while m_lock is held.
void ZVPhotoAlbumsViewModel::setItems(const ZVPhotoAlbumViewModelList &items)
{
    QMutexLocker locker(&m_lock);
    for (const ZVPhotoAlbumViewModelPtr &album : items) {
        if (!album)
            continue;
        const QString uniPath = albumFileUniPath(album);
        for (const ZVPhotoAlbumViewModelPtr &old : std::as_const(m_itemlist)) {
            if (old && albumFileUniPath(old) == uniPath) {
                album->setSortType(old->sortType());
                album->setGroupType(old->groupType());
                break;
            }
        }
    }
    // Null entries are left out here, and the other places that append check for null as well.
    // Lookups and counting rely on this and use the list's albums without a test.
    ZVPhotoAlbumViewModelList present;
    present.reserve(items.size());
    for (const ZVPhotoAlbumViewModelPtr &album : items) {
        if (album)
            present.append(album);
    }
    m_itemlist = orderedAlbums(present);
}

// --- Adding and removing albums ----------------------------------------------

void ZVPhotoAlbumsViewModel::addAlbum(const ZVPhotoAlbumViewModelPtr &album)
{
    if (!album)
        return;
    ZVPhotoAlbumViewModelList copy;
    {
        QMutexLocker locker(&m_lock);
        const QString uniPath = albumFileUniPath(album);
        // The same object or the same uniPath counts as already listed. The path test is needed
        // because a fresh model of a listed album is a different object.
        const bool listed = std::any_of(m_itemlist.cbegin(), m_itemlist.cend(), [&](const auto &listedAlbum) {
            return listedAlbum == album || isSamePathIgnoringCase(albumFileUniPath(listedAlbum), uniPath);
        });
        if (!listed)
            m_itemlist.append(album);
        copy = m_itemlist;
    }
    // The lock is released at the end of the block above, since setItems takes it itself. The call
    // is made even when nothing was appended, so the list is put in order again.
    setItems(copy);
}

void ZVPhotoAlbumsViewModel::deleteAlbums(const ZVPhotoAlbumViewModelList &albums)
{
    QMutexLocker locker(&m_lock);
    for (const ZVPhotoAlbumViewModelPtr &album : albums) {
        if (!album)
            continue;
        qsizetype index = m_itemlist.indexOf(album);
        // The caller may hold a model from before the last parse, so an album not found as an
        // object is looked for by its uniPath. Unlike in addAlbum, letter case must match here.
        if (index < 0) {
            const QString uniPath = albumFileUniPath(album);
            for (qsizetype i = 0; i < m_itemlist.size(); ++i) {
                if (albumFileUniPath(m_itemlist.at(i)) == uniPath) {
                    index = i;
                    break;
                }
            }
        }
        if (index < 0)
            continue;
        // The local pointer keeps the album alive after it leaves the list. It is emptied as well,
        // so anyone still holding the model sees an album without items.
        const ZVPhotoAlbumViewModelPtr removed = m_itemlist.takeAt(index);
        removed->removeAllObjects();
        if (removed->zvfile())
            removed->zvfile()->setChildren(ZVFileList());
    }
}

void ZVPhotoAlbumsViewModel::removeAllObjects()
{
    QMutexLocker locker(&m_lock);
    m_itemlist.clear();
    if (m_entireAlbum)
        m_entireAlbum->removeAllObjects();
    // The from-Mac album enters the list only at the moment it is made. If its slot survived the
    // clearing, later requests would return it without ever listing it again.
    m_cameraAlbum.reset();
    m_fromMacAlbum.reset();
}

// --- Counting and lookups ----------------------------------------------------

void ZVPhotoAlbumsViewModel::dropEmptyAlbumsLocked()
{
    // The caller must hold the lock. Removing albums shifts the positions of those behind them, so
    // an index obtained earlier may afterwards mean another album.
    m_itemlist.removeIf([](const ZVPhotoAlbumViewModelPtr &album) { return album->childrenViewModels().isEmpty(); });
}

qint64 ZVPhotoAlbumsViewModel::itemNumberForSection(qint64 section)
{
    return itemNumberForSectionContainsEmptyContainsGarbage(section, false, false);
}

qint64 ZVPhotoAlbumsViewModel::itemNumberForSectionContainsEmptyContainsGarbage(qint64 section, bool containsEmpty,
                                                                                bool)
{
    QMutexLocker locker(&m_lock);
    // Counting without empty albums really removes them from the list, so that the indexes from 0
    // to the count minus 1 fit itemForIndex. Section 0 is the only one with albums; any other
    // counts 0.
    if (!containsEmpty)
        dropEmptyAlbumsLocked();
    return section == 0 ? m_itemlist.size() : 0;
}

qint64 ZVPhotoAlbumsViewModel::totalItemNumber()
{
    return itemNumberForSection(0);
}

qint64 ZVPhotoAlbumsViewModel::totalItemNumberWithContainedEmptyContainedGarbage(bool containsEmpty,
                                                                                 bool containsGarbage)
{
    return itemNumberForSectionContainsEmptyContainsGarbage(0, containsEmpty, containsGarbage);
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::itemForIndex(qint64 index) const
{
    // With three albums the valid indexes are 0 to 2; index 3 or -1 is logged and gives null. The
    // list is read here without the lock.
    if (index < 0 || index >= m_itemlist.size()) {
        ZVLogger::warning(
            QStringLiteral("itemForIndex e = %1")
                .arg(QStringLiteral("index %1 beyond bounds [0 .. %2)").arg(index).arg(m_itemlist.size())));
        return nullptr;
    }
    return m_itemlist.at(index);
}

qint64 ZVPhotoAlbumsViewModel::indexForItem(const ZVPhotoAlbumViewModelPtr &album) const
{
    // Compares objects, not paths: another model of the same folder gives -1, as does null.
    // indexSetForItem turns that -1 into no value.
    return album ? m_itemlist.indexOf(album) : -1;
}

std::optional<IBSectionIndexSet> ZVPhotoAlbumsViewModel::indexSetForItem(const ZVPhotoAlbumViewModelPtr &album) const
{
    const qint64 index = indexForItem(album);
    if (index < 0)
        return std::nullopt;
    return IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, index);
}

ZVPhotoAlbumViewModelList ZVPhotoAlbumsViewModel::itemsForIndexSets(const QList<IBSectionIndexSet> &indexSets) const
{
    ZVPhotoAlbumViewModelList result;
    // Only the item index is looked at, as all albums are in one section. Positions out of range
    // are left out silently, so the result can be shorter than the request.
    for (const IBSectionIndexSet &pair : indexSets) {
        if (pair.itemIndex() >= 0 && pair.itemIndex() < m_itemlist.size())
            result.append(m_itemlist.at(pair.itemIndex()));
    }
    return result;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::itemForAlbumId(qint64 albumId)
{
    QMutexLocker locker(&m_lock);
    for (const ZVPhotoAlbumViewModelPtr &album : std::as_const(m_itemlist)) {
        if (album->albumId() == albumId)
            return album;
    }
    return nullptr;
}

// Compares uniPaths by the sync code's own rule, while albumByPath below compares the album's
// path() ignoring letter case and one trailing slash. The two can therefore give different albums
// for the same text.
ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::itemForAlbumUniPath(const QString &uniPath)
{
    QMutexLocker locker(&m_lock);
    for (const ZVPhotoAlbumViewModelPtr &album : std::as_const(m_itemlist)) {
        if (ZVSyncFile::isSameWithUniPath1UniPath2(albumFileUniPath(album), uniPath))
            return album;
    }
    return nullptr;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::albumByPath(const QString &path)
{
    QMutexLocker locker(&m_lock);
    for (const ZVPhotoAlbumViewModelPtr &album : std::as_const(m_itemlist)) {
        if (isSamePathIgnoringCase(album->path(), path))
            return album;
    }
    return nullptr;
}

// --- Albums made on request --------------------------------------------------

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::makeVirtualAlbum(const QString &name, const QString &uniPath,
                                                                  const QString &localAbsPath, qint64 sortType,
                                                                  qint64 groupType) const
{
    auto file = std::make_shared<ZVImageAlbum>();
    file->setName(name);
    file->setUniPath(uniPath);
    file->setLocalAbsPath(localAbsPath);
    ZVPhotoAlbumViewModelPtr album = newAlbumModel(file);
    if (!album)
        return nullptr;
    // The sort type goes first, because a changed group type sorts the album at once and should
    // find the wanted sort type in place.
    album->setSortType(sortType);
    album->setGroupType(groupType);
    return album;
}

// If a parse found this album in the listing, its slot is filled and that one is returned.
// Otherwise an empty one is made and kept for later calls, but not added to the list. When no
// model can be made the slot stays null and the next call tries again. The other album getters
// below work the same way.
ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::screenshotsAlbum()
{
    if (!m_screenshotsAlbum)
        m_screenshotsAlbum =
            makeVirtualAlbum(platform::L(QStringLiteral("PhotoAlbumScreenshot")), VA::screenshotsUniPath(),
                             macPhotoFolderJoined(QStringLiteral("Pictures___Screenshots")), SortByAddedDate, 0);
    return m_screenshotsAlbum;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::starAlbum()
{
    if (!m_starAlbum)
        m_starAlbum = makeVirtualAlbum(VA::starAlbumName(), VA::starAlbumUniPath(), QString(), SortByAddedDate, 0);
    return m_starAlbum;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::garbageAlbum()
{
    // The bin is the only album made on request that starts out grouped, by week, and the only one
    // ordered by the date its items were trashed.
    if (!m_garbageAlbum)
        m_garbageAlbum =
            makeVirtualAlbum(VA::garbageAlbumName(), VA::garbageAlbumUniPath(),
                             ZVSyncGarbageDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(PhotoFileType),
                             SortByTrashedDate, GroupByWeek);
    return m_garbageAlbum;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::panoramaAlbum()
{
    if (!m_panoramaAlbum)
        m_panoramaAlbum =
            makeVirtualAlbum(VA::panoramaAlbumName(), VA::panoramaAlbumUniPath(), QString(), SortByAddedDate, 0);
    return m_panoramaAlbum;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::selfieAlbum()
{
    if (!m_selfieAlbum)
        m_selfieAlbum =
            makeVirtualAlbum(VA::selfTokenAlbumName(), VA::selfTokenAlbumUniPath(), QString(), SortByAddedDate, 0);
    return m_selfieAlbum;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::createGeneralAlbumWithUniPathLocalAbsPath(const QString &uniPath,
                                                                                           const QString &localAbsPath)
{
    // The name is what follows the last "___" in the folder's name: "/x/DCIM___Trip/" gives
    // "Trip", and a folder "Trip" without the separator keeps its full name. The album is neither
    // kept nor listed here; the caller has to pass it to addAlbum.
    const QStringList parts = lastComponent(localAbsPath).split(QStringLiteral("___"));
    return makeVirtualAlbum(parts.isEmpty() ? QString() : parts.last(), uniPath, localAbsPath, SortByAddedDate, 0);
}

// Makes a new merged album each time, so a holder of the earlier one keeps the earlier state and
// has to ask again. It takes no lock because the change report calls it while holding m_lock.
void ZVPhotoAlbumsViewModel::addToTotalCameraAlbum()
{
    const ZVPhotoAlbumViewModelPtr merged = ZVPhotoAlbumViewModel::initWithZVFileWithClient(nullptr, m_client.data());
    ZVViewModelList items;
    for (const ZVPhotoAlbumViewModelPtr &camera : {m_cameraAlbum, m_sdcardCameraAlbum}) {
        if (camera)
            items += camera->itemlist();
    }
    merged->setItems(items);
    merged->sortByTakenDate();
    m_totalCameraAlbum = merged;
}

// --- Change reports ----------------------------------------------------------

void ZVPhotoAlbumsViewModel::addedZVFilesDeletedZVFiles(const ZVFileList &added, const ZVFileList &deleted)
{
    addedZVFilesDeletedZVFilesWithGroupType(added, deleted, 0);
}

void ZVPhotoAlbumsViewModel::addedZVFilesDeletedZVFilesWithGroupType(const ZVFileList &added, const ZVFileList &deleted,
                                                                     qint64 groupType)
{
    QMutexLocker locker(&m_lock);
    QSet<QString> known;
    // These are the folders that already have an album. They go through the same lower-casing and
    // closing slash as the keys of the added files, and both sides must stay alike or known
    // folders would get a second album.
    for (const ZVPhotoAlbumViewModelPtr &album : std::as_const(m_itemlist))
        known.insert(NSStringZVPath::lowercaseStringWithSlash(album->path()));

    ZVDeviceClient *client = effectiveClient();
    const ZVDirectoryFilePtr cameraDir = client ? client->cameraDir() : nullptr;
    const ZVDirectoryFilePtr sdcardCameraDir = client ? client->sdcardCameraDir() : nullptr;
    const QString cam = cameraDir ? cameraDir->path() : QString();
    const QString sdcam = sdcardCameraDir ? sdcardCameraDir->path() : QString();
    auto *phoneProvider = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider.data());
    ZVDeviceClient *phoneClient = phoneProvider ? phoneProvider->client() : nullptr;
    const ZVDirectoryFilePtr rootDir = phoneClient ? phoneClient->rootDir() : nullptr;
    const QString root = rootDir ? rootDir->path() : QString();

    for (const ZVFilePtr &file : added) {
        if (!file)
            continue;
        const bool isImage = std::dynamic_pointer_cast<ZVImageFile>(file) != nullptr;
        const bool isVideo = std::dynamic_pointer_cast<ZVVideoFile>(file) != nullptr;
        // Gives a phone photo its uniPath by moving the part below the phone's root under the mock
        // root. This must happen before the key is worked out and before the albums get the file,
        // since both go by the uniPath.
        if (isImage && phoneProvider && !root.isEmpty() && file->path().startsWith(root))
            file->setUniPath(NSStringZVPath::stringByAppendingPathComponent(
                ZVSyncDevice::mockRootDirPath(), NSStringZVPath::relativeStringWithBaseString(file->path(), root)));
        const QString keySource = file->uniPath().isEmpty() ? file->path() : file->uniPath();
        const QString key = NSStringZVPath::lowercaseStringByDeletingLastPathComponentWithSlash(keySource);
        if (key.isEmpty() || known.contains(key))
            continue;
        // Recording the key at once means that several new files in one folder make a single
        // album; the later ones stop at the test above.
        known.insert(key);
        if (!isImage && !isVideo)
            continue;
        const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(file->path());
        ZVAlbumPtr albumFile;
        if (isImage)
            albumFile = std::make_shared<ZVImageAlbum>(folder);
        else
            albumFile = std::make_shared<ZVVideoAlbum>(folder);
        if (const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file))
            albumFile->setAlbumId(visual->albumId());
        albumFile->setName(NSStringZVPath::lastPathComponent(folder));
        // The album is found again by the key it was made for, so a later
        // report into the same folder does not make a second album.
        if (!file->uniPath().isEmpty())
            albumFile->setUniPath(NSStringZVPath::stringByDeletingLastPathComponent(file->uniPath()));
        ZVPhotoAlbumViewModelPtr album =
            isImage ? ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(albumFile, client, groupType)
                    : ZVPhotoAlbumViewModel::initWithZVFileWithClient(albumFile, client);
        if (!album)
            continue;
        // The new album is still empty and stands at the end of the list; the report loops further
        // down give it its files, and only the next setItems moves it to its ordered place.
        m_itemlist.append(album);
        if (NSStringPath::isSamePath(album->path(), cam) || NSStringPath::isSamePath(folder, cam))
            m_cameraAlbum = album;
        else if (NSStringPath::isSamePath(album->path(), sdcam) || NSStringPath::isSamePath(folder, sdcam))
            m_sdcardCameraAlbum = album;
    }

    // The all-photos and camera albums are served through their slots, because a camera album made
    // on request is in its slot but not in the list. The second loop then skips the camera albums,
    // so that a listed one does not get the same report twice.
    for (const ZVPhotoAlbumViewModelPtr &album : {m_entireAlbum, m_cameraAlbum, m_sdcardCameraAlbum}) {
        if (album)
            album->addedZVFilesDeletedZVFiles(added, deleted);
    }
    for (const ZVPhotoAlbumViewModelPtr &album : std::as_const(m_itemlist)) {
        if (album != m_cameraAlbum && album != m_sdcardCameraAlbum)
            album->addedZVFilesDeletedZVFiles(added, deleted);
    }
    // Has to wait until all albums have had the report: earlier, it would remove the new albums
    // before their files arrive. Here it removes only those that the deletions left empty.
    dropEmptyAlbumsLocked();
    addToTotalCameraAlbum();
}

// --- Video page albums -------------------------------------------------------

ZVAlbumPtr ZVPhotoAlbumsViewModel::fromMacDirectoryUsedInVideo(bool video) const
{
    // Without a client or folder the path is empty, and an album file with that empty path is
    // still returned rather than null.
    ZVDeviceClient *client = effectiveClient();
    const ZVDirectoryFilePtr dir = client ? client->fromMacDir() : nullptr;
    const QString path = dir ? dir->path() : QString();
    ZVAlbumPtr album;
    if (video)
        album = std::make_shared<ZVVideoAlbum>(path);
    else
        album = std::make_shared<ZVImageAlbum>(path);
    album->setAlbumId(FromMacAlbumId);
    album->setName(lastComponent(path));
    return album;
}

ZVAlbumPtr ZVPhotoAlbumsViewModel::cameraRollDirectoryUsedInVideo(bool video) const
{
    ZVDeviceClient *client = effectiveClient();
    const ZVDirectoryFilePtr dir = client ? client->cameraDir() : nullptr;
    const QString path = dir ? dir->path() : QString();
    ZVAlbumPtr album;
    if (video) {
        album = std::make_shared<ZVVideoAlbum>(path);
        album->setAlbumId(VideoCameraAlbumId);
    } else {
        album = std::make_shared<ZVImageAlbum>(path);
        // Only the photo form gets a uniPath and a folder on the computer. Asking for that folder
        // creates the photo folder when it is missing, so this branch can touch the disk.
        if (m_dataProvider)
            album->setUniPath(m_dataProvider->cameraDirWithIncludedSDCard(false));
        album->setLocalAbsPath(macPhotoFolderJoined(QStringLiteral("DCIM___Camera")));
        album->setAlbumId(PhotoCameraAlbumId);
    }
    album->setName(lastComponent(path));
    return album;
}

ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::fromMacAlbumUsedInVideo(bool video)
{
    // Photo and video requests share one slot, so the first call that fills it, or a parse,
    // decides the kind of album; the flag has no effect after that.
    if (m_fromMacAlbum)
        return m_fromMacAlbum;
    const ZVAlbumPtr file = fromMacDirectoryUsedInVideo(video);
    ZVPhotoAlbumViewModelPtr album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, effectiveClient());
    if (!album)
        return nullptr;
    if (isLocalProvider()) {
        // m_dataProvider cannot be null here: isLocalProvider() is a cast of that same pointer and
        // is false for null.
        file->setUniPath(m_dataProvider->fromMacDirWithIncludedSDCard(false));
        if (file->localAbsPath().isEmpty())
            file->setLocalAbsPath(macPhotoFolderJoined(QStringLiteral("DCIM___FromMac")) + QStringLiteral("/"));
    }
    m_fromMacAlbum = album;
    QMutexLocker locker(&m_lock);
    m_itemlist.append(album);
    return m_fromMacAlbum;
}

// Unlike the from-Mac album, this one is not added to the list and no lock is taken. It is
// reachable only through its slot, which is why the change report serves the slots separately.
ZVPhotoAlbumViewModelPtr ZVPhotoAlbumsViewModel::cameraAlbumUsedInVideo(bool video)
{
    if (!m_cameraAlbum)
        m_cameraAlbum =
            ZVPhotoAlbumViewModel::initWithZVFileWithClient(cameraRollDirectoryUsedInVideo(video), effectiveClient());
    return m_cameraAlbum;
}

// --- Photo usage report ------------------------------------------------------

namespace {
// The photo usage report goes out once per run of the program.
std::atomic<bool> photoUsageReported{false};
} // namespace

// Clears the once-per-run mark, so the next parse may report again; the comparison with the stored
// values still applies.
void ZVPhotoAlbumsViewModel::forgetPhotoUsageReport()
{
    photoUsageReported = false;
}

void ZVPhotoAlbumsViewModel::reportPhotoUsageOnce()
{
    // Setting and testing the mark in one atomic step lets only one of two simultaneous parses
    // through. The mark is set even if the values turn out to be unchanged, so they are compared
    // once per run.
    if (photoUsageReported.exchange(true))
        return;
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(
        ZVSyncMacDevice::sharedInstance(), ZVSyncPhoneDevice::sharedInstance(), int(PhotoFileType));
    const qint64 syncOpen = ZVSynchManager::sharedManager()->getStartTypeWithItem(item) == 1 ? 1 : 0;
    const qint64 photoNum = m_entireAlbum ? m_entireAlbum->itemlist().size() : 0;
    // Bytes are turned into MiB and then into text with two decimals: 1572864 bytes give "1.50".
    // The text is what is stored and compared, so a change lost in the rounding does not count as
    // new.
    const double sizeMiB = m_entireAlbum ? double(m_entireAlbum->totalItemSize()) / 1048576.0 : 0.0;
    const QString photoSize = QString::asprintf("%.2f", sizeMiB);

    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariant storedOpen = defaults.objectForKey(SyncOpenKey);
    const QVariant storedNum = defaults.objectForKey(PhotoNumKey);
    const QVariant storedSize = defaults.objectForKey(PhotoSizeKey);
    // A missing number would read as 0, so without the validity tests a first run with sync off
    // and no photos could pass for already reported.
    const bool same = storedOpen.isValid() && storedOpen.toLongLong() == syncOpen && storedNum.isValid() &&
                      storedNum.toLongLong() == photoNum && storedSize.isValid() && storedSize.toString() == photoSize;
    if (same)
        return;
    // All three values are stored together before the event is sent, so the next run compares
    // against exactly what this one reported.
    defaults.setIntegerForKey(syncOpen, SyncOpenKey);
    defaults.setIntegerForKey(photoNum, PhotoNumKey);
    defaults.setObjectForKey(photoSize, PhotoSizeKey);
    FRLog::sharedReporter()->logEventEventData(
        PhotoUsageEventId, {{SyncOpenKey, syncOpen}, {PhotoNumKey, photoNum}, {PhotoSizeKey, photoSize}});
}
