/*
 * Finds or makes the pictures for photos and albums, going from the cheapest source to the
 * dearest: the image already on the photo, the memory cache, the disk cache, and last a render
 * from the photo's file. Renders run on the provider's thumbnail queue; their results return to
 * the main thread, where they are written to the photo. A failed render leaves a mark on the
 * photo, and later requests for that photo's thumbnail are then answered with an error at once. An
 * album cover uses the first photo's thumbnail, obtained through the same caches, together with
 * the album's item count.
 */
#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+ImageSize.h"
#include "Categories/NSImage+MetaData.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/NSImage+ZVRotation.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <typeinfo>

namespace {

// Photo items and album items are told apart by their exact class: a
// subclass of either is some other kind of item.
template <class T>
bool isExactly(const std::shared_ptr<ZVViewModel> &item)
{
    // Dereferencing gives typeid the object's real class. A dynamic cast would not do: the album
    // model derives from ZVViewModel, so an album would pass for a photo item. A null item matches
    // neither class.
    return item && typeid(*item) == typeid(T);
}

} // namespace

// Chooses the device under whose number a thumbnail is cached: the bin for paths within its
// folder, else the computer's library. A photo's cache entries are therefore looked up under
// another number once it lies in the bin.
QString ZVPhotoLocalDataProvider::thumbnailSerialNumberForLocalAbsPath(const QString &localAbsPath)
{
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    const QString binFolder = bin->deviceLocalDirPath();
    // The path is cleaned first so that "..", "." or doubled slashes cannot hide or fake the
    // prefix. An empty bin folder must be ruled out, since every path starts with an empty string.
    if (!binFolder.isEmpty() && QDir::cleanPath(localAbsPath).startsWith(binFolder))
        return bin->deviceUUID();
    return ZVSyncMacDevice::sharedInstance()->deviceUUID();
}

QImage ZVPhotoLocalDataProvider::placeholderImage()
{
    const QImage named = NSImageFinderImage::imageNamed(PlaceholderImageName);
    if (!named.isNull())
        return named;
    // The resource is not shipped: a plain empty-album picture stands in.
    static const QImage drawn = [] {
        // Drawn once and then shared. The frame is centred on the canvas: 80 + 140 / 2 and 95 +
        // 110 / 2 both give 150, which is also the centre of the circle.
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xEE, 0xEF, 0xF2));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xB8, 0xBC, 0xC4), 8));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(80, 95, 140, 110), 10, 10);
        painter.drawEllipse(QPointF(150, 150), 28, 28);
        return image;
    }();
    return drawn;
}

QImage ZVPhotoLocalDataProvider::makeThumbnailImageFromImageUrlWithMaxPixelSizeImageSize(const QString &path,
                                                                                         int maxPixelSize,
                                                                                         const QSizeF &imageSize)
{
    if (path.isEmpty())
        return QImage();
    // A photo no larger than the maximum is never scaled by the thumbnailer,
    // which reads the size itself: an unknown size is not read twice.
    const qreal longer = std::max(imageSize.width(), imageSize.height());
    // With a maximum of 500, a 4000 x 3000 photo asks for 500 and a 300 x 200 one for 300. An
    // empty or invalid size has no positive side and asks for the full maximum.
    const qreal side = longer > 0 ? std::min<qreal>(longer, maxPixelSize) : qreal(maxPixelSize);
    return NSImageMetaData::thumbImageWithImageUrlMaxPixelSizeTransform(path, side, false);
}

void ZVPhotoLocalDataProvider::waitForThumbnailQueue()
{
    // Blocks until the queued renders have ended. Answers they posted to the main thread may still
    // be waiting to run there.
    m_thumbnailImageHandleQueue.waitForDone();
}

// Serves both kinds of item; any other kind gets no callback at all. For a photo, the completion
// may run before this returns. The process callback comes first with a placeholder, but only when
// the picture has to be looked up or rendered, and it is not used for albums.
void ZVPhotoLocalDataProvider::loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                                      ThumbnailProcessCallback process,
                                                                      ThumbnailCompletion completion)
{
    if (isExactly<ZVViewModel>(item)) {
        const auto photo = std::dynamic_pointer_cast<ZVImageFile>(item->zvfile());
        if (!photo) {
            if (completion)
                completion(QImage(), ThumbnailFailedError);
            return;
        }
        if (!photo->thumbnailImage().isNull()) {
            if (completion)
                completion(photo->thumbnailImage(), QString());
            return;
        }
        // Set by an earlier render that gave no picture. Answering here keeps an unreadable file
        // from being rendered again each time it is shown.
        if (photo->getThumbnailError() == 1) {
            if (completion)
                completion(QImage(), ThumbnailFailedError);
            return;
        }
        if (process)
            process(placeholderImage());
        loadThumbnailImageWithItemCompletion(item, [completion](const QImage &image) {
            if (completion)
                completion(image, QString());
        });
        return;
    }
    if (isExactly<ZVPhotoAlbumViewModel>(item)) {
        loadAlbumThumbnailWithItemCallBack(std::static_pointer_cast<ZVPhotoAlbumViewModel>(item),
                                           std::move(completion));
    }
}

// Tries the memory cache, then the disk cache, then a render. It does not look at the photo's
// failure mark; that is the caller's check, so an album cover tries its first photo again.
void ZVPhotoLocalDataProvider::loadThumbnailImageWithItemCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                                    ImageCompletion completion)
{
    const auto photo = item ? std::dynamic_pointer_cast<ZVImageFile>(item->zvfile()) : nullptr;
    if (!photo) {
        if (completion)
            completion(QImage());
        return;
    }
    const QString serialNumber = thumbnailSerialNumberForLocalAbsPath(photo->localAbsPath());
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    const QImage inMemory =
        cache.memCachedThumbnailWithPathWithFiledate(serialNumber, photo->uniPath(), photo->modifiedDate());
    if (!inMemory.isNull()) {
        photo->setThumbnailImage(inMemory);
        if (completion)
            completion(inMemory);
        return;
    }
    QPointer<ZVPhotoLocalDataProvider> self(this);
    // Held weakly so that a pending lookup does not keep a dropped photo alive. If photo or
    // provider is gone when the disk answers, the completion is not called.
    const std::weak_ptr<ZVImageFile> weakPhoto = photo;
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(
        serialNumber, photo->uniPath(), photo->modifiedDate(),
        [self, weakPhoto, serialNumber, completion](const QImage &onDisk) {
            const std::shared_ptr<ZVImageFile> photo = weakPhoto.lock();
            if (!self || !photo)
                return;
            if (!onDisk.isNull()) {
                photo->setThumbnailImage(onDisk);
                if (completion)
                    completion(onDisk);
                return;
            }
            self->renderThumbnail(photo, serialNumber, completion);
        });
}

// Renders on the queue and answers on the main thread. What the job needs from the photo is copied
// here first, so that the job itself does not touch the photo while the page may be changing it.
void ZVPhotoLocalDataProvider::renderThumbnail(const std::shared_ptr<ZVImageFile> &photo, const QString &serialNumber,
                                               ImageCompletion completion)
{
    QPointer<ZVPhotoLocalDataProvider> self(this);
    const std::weak_ptr<ZVImageFile> weakPhoto = photo;
    // A shared copy of the flag, so a queued job can still read it after the provider is gone. A
    // job that finds it false ends without an answer.
    const std::shared_ptr<bool> alive = m_alive;
    const QString path = photo->localAbsPath();
    const QString uniPath = photo->uniPath();
    const QDateTime modified = photo->modifiedDate();
    const qint64 rotation = photo->rotateAngle();
    // The photo's fields are the page's: they are set on the main thread
    // once the picture is ready.
    const auto answer = [self, weakPhoto, completion](const QImage &image) {
        platform::Dispatch::main([self, weakPhoto, completion, image] {
            const std::shared_ptr<ZVImageFile> photo = weakPhoto.lock();
            if (!self)
                return;
            // A photo dropped in the meantime just has nothing written to it; the completion still
            // gets the picture. If the provider is gone, the completion is not called.
            if (photo) {
                if (image.isNull())
                    photo->setGetThumbnailError(1);
                else
                    photo->setThumbnailImage(image);
            }
            if (completion)
                completion(image);
        });
    };
    m_thumbnailImageHandleQueue.start([alive, answer, path, uniPath, modified, rotation, serialNumber] {
        if (!*alive)
            return;
        // A null answer counts as a failure, so a photo without a local path gets the mark as
        // well.
        if (path.isEmpty()) {
            answer(QImage());
            return;
        }
        ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
        // The lookup missed although a cached file is there: it has expired.
        if (QFileInfo::exists(cache.thumbnailFilePath(serialNumber, uniPath, modified)))
            cache.purgeCacheThumbnailWithPathWithFiledate(serialNumber, uniPath, modified);
        // The size is left empty, so the thumbnailer is asked for the full maximum side.
        const QImage image = makeThumbnailImageFromImageUrlWithMaxPixelSizeImageSize(path, ThumbnailMaxPixelSize, {});
        QImage square = ZVViewModel::squareImageWithImageFaceDetection(image, false);
        if (square.isNull()) {
            answer(QImage());
            return;
        }
        // The angle is turned into its complement: a stored 90 rotates by 270. Zero is left out,
        // as it would mean a needless turn by 360.
        if (rotation != 0)
            square = NSImageZVRotation::imageRotatedByDegrees(square, qreal(360 - rotation));
        // Stored after squaring and rotating, so a later cache hit can be shown as it is. Rotating
        // on a hit as well would turn the picture twice.
        cache.cacheThumbnailWithSerialNumberWithPathWithFiledate(NSImageDrawing::jpegData(square), serialNumber,
                                                                 uniPath, modified);
        answer(square);
    });
}

// Adapts the cover to the thumbnail callback. The error text is empty in every case, because an
// album without a usable photo gets a placeholder cover instead.
void ZVPhotoLocalDataProvider::loadAlbumThumbnailWithItemCallBack(const std::shared_ptr<ZVPhotoAlbumViewModel> &album,
                                                                  ThumbnailCompletion callBack)
{
    makeAlbumCoverImageWithAlbumCompletion(album, [callBack](const QImage &cover) {
        if (callBack)
            callBack(cover, QString());
    });
}

void ZVPhotoLocalDataProvider::makeAlbumCoverImageWithAlbumCompletion(
    const std::shared_ptr<ZVPhotoAlbumViewModel> &album, ImageCompletion completion)
{
    // Covers a null album, an empty one, and a first item that is no image file: each ends at the
    // placeholder below.
    const ZVViewModelPtr first = album && !album->itemlist().isEmpty() ? album->itemlist().first() : nullptr;
    const auto photo = first ? std::dynamic_pointer_cast<ZVImageFile>(first->zvfile()) : nullptr;
    if (photo) {
        // Read before the thumbnail is loaded, so a cover that arrives later carries the count
        // from the time of the request.
        const qint64 count = album->totalItemNumber();
        if (!photo->thumbnailImage().isNull()) {
            if (completion)
                completion(ZVViewModel::albumCoverWithImageWithNumber(photo->thumbnailImage(), count));
            return;
        }
        loadThumbnailImageWithItemCompletion(first, [count, completion](const QImage &thumbnail) {
            if (completion)
                completion(ZVViewModel::albumCoverWithImageWithNumber(thumbnail, count));
        });
        return;
    }
    // The placeholder is squared like a photo's thumbnail and gets its JPEG data attached before
    // the cover is made. The number passed is a fixed 1, not the album's count.
    QImage placeholder = ZVViewModel::squareImageWithImageFaceDetection(placeholderImage(), false);
    NSImageDrawing::setOriginalData(placeholder, NSImageDrawing::jpegData(placeholder));
    if (completion)
        completion(ZVViewModel::albumCoverWithImageWithNumber(placeholder, 1));
}
