/*
 * Gets the thumbnail of a file or the cover of an album and passes it to a callback. load sorts
 * the request into one of three forms and fixes its cache key; the memory cache, the disk cache
 * and the device are then tried in that order. handleDeviceAnswer turns the device's picture
 * upright, cuts it square, stores it and answers on the main thread. For albums the cache holds
 * the bare square, and the frame is drawn anew for each answer. The model keeps the running
 * operation of a file request, so that cancel can reach it.
 */
#include "content/ZVViewModelThumbnails.h"

#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+Resize.h"
#include "content/ZVFaceDetector.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelExtras.h"
#include "content/ZVViewModelPictures.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSImage+ZVRotation.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVisualFile.h"

#include <QPainter>

// Face detection counts as on until the user has stored a choice.
bool ZVViewModelThumbnails::useFaceDetection()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(ZVViewModel::UseFaceDetectionKey);
    return value.isValid() ? value.toBool() : true;
}

QImage ZVViewModelThumbnails::squareImageWithImageFaceDetection(const QImage &image, bool faceDetection)
{
    if (image.isNull())
        return QImage();
    // A picture smaller than the square (a video's poster frame, say) is
    // fitted into it on white, never enlarged past its own pixels.
    const QImage scaled =
        NSImageDrawing::imageByScalingProportionallyWithMaxSideLength(image, ZVViewModel::ThumbnailSide);
    // With equal sides there is nothing to cut off, so the detector is not run.
    if (scaled.width() == scaled.height())
        return scaled;
    // Both the caller's flag and the user's setting must be on. The face is searched in the scaled
    // picture, so its rectangle fits the picture that is cut; without a face the plain square cut
    // is used.
    if (faceDetection && useFaceDetection()) {
        const QRectF face = ZVFaceDetector::largestFace(ZVFaceDetector::shared()->featuresInImage(scaled));
        if (!face.isEmpty())
            return NSImageResize::squareImageWithCenterRect(scaled, face);
    }
    return NSImageResize::squareImage(scaled);
}

// The number only picks the frame: 3 or more takes the third, 2 the second, and 1, 0 or less the
// first. A null image gives the bare frame, and a missing frame gives a null cover even if there
// is a photo.
QImage ZVViewModelThumbnails::albumCoverWithImageWithNumber(const QImage &image, qint64 number)
{
    const QString frameName = number >= 3   ? QStringLiteral("albumFrame3")
                              : number == 2 ? QStringLiteral("albumFrame2")
                                            : QStringLiteral("albumFrame1");
    const QImage frame = ZVViewModelPictures::sharedPicture(frameName);
    QImage square;
    if (!image.isNull()) {
        QRectF face;
        if (useFaceDetection() && image.width() != image.height())
            face = ZVFaceDetector::largestFace(ZVFaceDetector::shared()->featuresInImage(image));
        square =
            !face.isEmpty() ? NSImageResize::squareImageWithCenterRect(image, face) : NSImageResize::squareImage(image);
    }
    if (frame.isNull())
        return QImage();
    QImage cover = ZVViewModelPictures::newTransparentImage(frame.size());
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), frame);
    if (!square.isNull()) {
        // The photo window of the frames: 130 points square at (18, 19) from
        // the bottom left; the photo shows only where the frame is opaque.
        const QRectF window(18, frame.height() - 19 - 130, 130, 130);
        // SourceIn draws the photo with the alpha already on the canvas, so the frame has to be
        // painted first. The painter counts from the top: in a frame 170 high the window starts at
        // y = 170 - 19 - 130 = 21.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(window, square);
    }
    painter.end();
    return cover;
}

// Depending on where the picture is found, the callback runs before load returns or later. An
// empty callback is allowed, and the picture is then still fetched and cached.
void ZVViewModelThumbnails::load(ThumbnailCallback callback)
{
    ZVViewModel &model = m_model;
    Request request;
    request.serialNumber = model.serialNumberOf(model.m_client.data());
    request.callback = std::move(callback);

    if (std::dynamic_pointer_cast<ZVImageAlbum>(model.m_zvfile)) {
        // An album model keeps its photos in its own list; ask it for them.
        const ZVViewModelList children = model.childrenViewModels();
        // An empty album is not an error: the bare frame is delivered at once, with a null error
        // text.
        if (children.isEmpty()) {
            if (request.callback)
                request.callback(albumCoverWithImageWithNumber(QImage(), 0), QString());
            return;
        }
        const ZVViewModelPtr first = children.first();
        const QString firstPath = first ? first->path() : QString();
        request.form = Form::ImageAlbum;
        request.file = first ? first->zvfile() : ZVFilePtr();
        request.count = children.size();
        // The key joins the first photo's class name and the album's path with an underscore,
        // which keeps the cover apart from entries stored under a plain path. The date is the
        // first photo's, so a new first photo with another date is looked up afresh.
        request.keyPath =
            QStringLiteral("%1_%2").arg(request.file ? request.file->className() : QString(), model.m_path);
        request.date = request.file ? request.file->modifiedDate() : QDateTime();
        loadAlbum(std::move(request), firstPath);
        return;
    }
    if (const auto album = std::dynamic_pointer_cast<ZVVideoAlbum>(model.m_zvfile)) {
        const ZVFileList files = album->children();
        if (files.isEmpty()) {
            if (request.callback)
                request.callback(albumCoverWithImageWithNumber(QImage(), 1), QString());
            return;
        }
        // Here the key starts with the album's own class name. The count is left unset, because
        // for this form it is read from the album's children when the cover is drawn.
        request.form = Form::VideoAlbum;
        request.file = files.first();
        request.keyPath = QStringLiteral("%1_%2").arg(album->className(), album->path());
        request.date = request.file ? request.file->modifiedDate() : QDateTime();
        const QString firstPath = request.file ? request.file->path() : QString();
        loadAlbum(std::move(request), firstPath);
        return;
    }

    request.form = Form::File;
    request.file = model.m_zvfile;
    request.keyPath = model.m_path;
    request.date = model.modifiedDate();
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    // A file is cached under its plain path and its modified date, so a changed file no longer
    // finds its old thumbnail.
    const QImage hit = cache.memCachedThumbnailWithPathWithFiledate(request.serialNumber, model.m_path, request.date);
    if (!hit.isNull()) {
        if (request.callback)
            request.callback(hit, QString());
        return;
    }
    // The request keeps the model until the disk cache has answered.
    ZVViewModelPtr self = model.shared_from_this();
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(request.serialNumber, model.m_path, request.date,
                                                              [self, request](const QImage &image) {
                                                                  if (!image.isNull()) {
                                                                      if (request.callback)
                                                                          request.callback(image, QString());
                                                                      return;
                                                                  }
                                                                  // The device is asked for images and videos only.
                                                                  // Other files end here with a null image and a
                                                                  // cleared error, so the caller does not take this
                                                                  // for a failure.
                                                                  if (!self->m_isImage && !self->m_isVideo) {
                                                                      self->setThumbnailError(QString());
                                                                      if (request.callback)
                                                                          request.callback(QImage(), QString());
                                                                      return;
                                                                  }
                                                                  self->thumbnails().askDevice(request);
                                                              });
}

void ZVViewModelThumbnails::loadAlbum(Request request, const QString &firstChildPath)
{
    ZVViewModel &model = m_model;
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    QImage hit;
    QString &thumbnailPath = model.ensureExtras().tempThumbnailPath;
    // The memory cache is consulted only after an earlier load has noted a path in the model; the
    // first load goes straight to the disk cache. The path is noted only after this test, since
    // setting it earlier would make the test pass at once.
    if (!thumbnailPath.isNull())
        hit = cache.memCachedThumbnailWithPathWithFiledate(request.serialNumber, request.keyPath, request.date);
    thumbnailPath = firstChildPath;
    // A video album is counted when the cover is drawn, an image album when the request was made.
    // A video album with two children gets the second frame.
    const auto coverCount = [](const Request &r, const ZVFilePtr &album) {
        return r.form == Form::VideoAlbum && album ? qint64(album->children().size()) : r.count;
    };
    if (!hit.isNull()) {
        model.setThumbnailError(QString());
        if (request.callback)
            request.callback(albumCoverWithImageWithNumber(hit, coverCount(request, model.m_zvfile)), QString());
        return;
    }
    // Unlike a file request, an album request does not keep the model alive. If the model goes
    // before the disk cache answers, the request ends without calling back.
    std::weak_ptr<ZVViewModel> weak = model.weak_from_this();
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(
        request.serialNumber, request.keyPath, request.date, [weak, request, coverCount](const QImage &image) {
            const ZVViewModelPtr self = weak.lock();
            if (!self)
                return;
            if (!image.isNull()) {
                self->setThumbnailError(QString());
                if (request.callback)
                    request.callback(albumCoverWithImageWithNumber(image, coverCount(request, self->m_zvfile)),
                                     QString());
                return;
            }
            self->thumbnails().askDevice(request);
        });
}

void ZVViewModelThumbnails::askDevice(const Request &request)
{
    ZVViewModel &model = m_model;
    ZVDeviceClient *client = model.m_client.data();
    const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(request.file);
    // The callback still runs here, with a null image and whatever error the model already holds,
    // so the caller is not left waiting.
    if (!client || !request.file) {
        // Nothing to ask (a computer-side item, or the phone has gone).
        if (request.callback)
            request.callback(QImage(), model.thumbnailError());
        return;
    }
    // A media id of 0 counts as none. Such files, and files that are not visual files, are asked
    // for through the calls for plain files.
    const bool byMediaId = visual && visual->mediaId() != 0;
    const bool video = request.form == Form::VideoAlbum || (request.form == Form::File && model.m_isVideo);
    const ZVFileList files{request.file};
    std::weak_ptr<ZVViewModel> weak = model.weak_from_this();
    // The answer has to be built before the operation exists, so it gets an empty shared holder
    // that is filled below, once the client has returned the operation. The answer later uses it
    // to recognise its own operation.
    const auto asked = std::make_shared<ZVOperationPtr>();
    auto answer = [weak, request, asked](const platform::Error &error) {
        handleDeviceAnswer(weak, request, asked, error);
    };
    ZVOperationPtr operation;
    if (video)
        operation = byMediaId ? client->thumbnailsForVideosWithCallback(files, answer)
                              : client->thumbnailsForVideoFilesWithCallback(files, answer);
    else
        operation = byMediaId ? client->thumbnailsForImagesWithCallback(files, answer)
                              : client->thumbnailsForImageFilesWithCallback(files, answer);
    // Only file requests can be cancelled; an operation that already ended
    // is not kept.
    *asked = operation;
    if (request.form == Form::File && operation && !operation->isFinished())
        model.setLoadThumbnailOperation(operation);
}

void ZVViewModelThumbnails::handleDeviceAnswer(const std::weak_ptr<ZVViewModel> &weak, const Request &request,
                                               const std::shared_ptr<ZVOperationPtr> &asked,
                                               const platform::Error &error)
{
    // The device's answer does not keep the model alive either: if the model has gone, nothing is
    // cached and the callback is not called.
    const ZVViewModelPtr self = weak.lock();
    if (!self)
        return;
    const bool album = request.form != Form::File;
    const ZVFilePtr file = request.file;
    // The answer may come on the phone's thread, before the main thread
    // that asked has kept the operation: it is let go on the main thread,
    // after that, and before the caller hears the answer. A newer request's
    // operation stays.
    const auto finishFile = [&] {
        if (!album)
            platform::Dispatch::main([self, asked] {
                if (self->loadThumbnailOperation() == *asked)
                    self->setLoadThumbnailOperation(ZVOperationPtr());
            });
    };
    // Everything the main thread needs is copied into the task, as this function has returned by
    // then. The error text is read from the model when the task runs. The file's own picture is
    // cleared only after the callback, and only when a file is passed in.
    const auto deliver = [self, callback = request.callback](const QImage &image, bool readError,
                                                             const ZVFilePtr &clearFile) {
        platform::Dispatch::main([self, callback, image, readError, clearFile] {
            if (callback)
                callback(image, readError ? self->thumbnailError() : QString());
            if (clearFile)
                clearFile->setThumbnailImage(QImage());
        });
    };

    const QImage thumbnail = file ? file->thumbnailImage() : QImage();
    if (error) {
        self->setThumbnailError(error.localizedDescription());
        // An image album whose photo came back despite the error still gets
        // its cover, and its completion still runs only once.
        if (request.form != Form::ImageAlbum || thumbnail.isNull()) {
            finishFile();
            deliver(QImage(), true, ZVFilePtr());
            return;
        }
    } else {
        self->setThumbnailError(QString());
    }

    finishFile();
    if (!album && !self->m_isImage && !self->m_isVideo)
        return;

    if (!thumbnail.isNull()) {
        // In degrees. A value of 90 turns the picture by -(360 - 90) = -270, which ends in the
        // same position as 90; 0 skips the rotation. For an album the value comes from its first
        // file, for a single file from the model.
        qint64 orientation = 0;
        if (album) {
            if (const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file))
                orientation = visual->orientation();
        } else {
            orientation = self->thumbnailOrientation();
        }
        QImage upright = thumbnail;
        // The phone keeps the picture as shot and notes how far it must turn
        // clockwise to stand upright.
        if (orientation != 0)
            upright = NSImageZVRotation::imageRotatedByDegrees(thumbnail, -(360 - orientation));
        // Faces are looked for in single files only; an album's photo gets the plain square cut.
        QImage square = squareImageWithImageFaceDetection(upright, !album);
        const QByteArray jpeg = NSImageDrawing::jpegData(square);
        NSImageDrawing::setOriginalData(square, jpeg);
        // Serial number, key path and date must be the ones load looked up, or the entry would
        // never be found again. Storing the square without its frame lets an album that grows from
        // two photos to three switch frames without asking the device, as long as its first photo
        // and that photo's date stay the same.
        ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
            jpeg, request.serialNumber, request.keyPath, request.date);
        QImage result = square;
        if (album) {
            const qint64 count = request.form == Form::VideoAlbum && self->m_zvfile
                                     ? qint64(self->m_zvfile->children().size())
                                     : request.count;
            result = albumCoverWithImageWithNumber(square, count);
            NSImageDrawing::setOriginalData(result, jpeg);
        }
        // Passing the file releases the picture it holds once the callback has run; the square is
        // in the cache by then. The error text is null here, even for an image album whose photo
        // came with an error.
        deliver(result, false, file);
    } else if (!album) {
        // The file's own error flag decides between the two messages. The text is set before
        // deliver, which reads it from the model later.
        self->setThumbnailError(file && file->getThumbnailError() ? ZVViewModel::GetThumbnailNullError
                                                                  : ZVViewModel::GetThumbnailNoImageError);
        deliver(QImage(), true, ZVFilePtr());
    } else {
        // No picture for the album: the page keeps its placeholder, and its
        // completion still hears that the request ended.
        if (!error)
            self->setThumbnailError(file && file->getThumbnailError() ? ZVViewModel::GetThumbnailNullError
                                                                      : ZVViewModel::GetThumbnailNoImageError);
        deliver(QImage(), true, ZVFilePtr());
    }
}

void ZVViewModelThumbnails::cancel()
{
    // Image album requests never store an operation, so there is nothing to stop.
    if (std::dynamic_pointer_cast<ZVImageAlbum>(m_model.m_zvfile))
        return;
    const ZVOperationPtr operation = m_model.loadThumbnailOperation();
    if (!operation)
        return;
    operation->cancel();
    // Dropping the operation makes a second cancel do nothing.
    m_model.setLoadThumbnailOperation(ZVOperationPtr());
}

// Removes the entry a single file is stored under, found by serial number, path and modified date.
// It must therefore run while the model still has the path and date it was loaded with, and with a
// client that gives the same serial number.
void ZVViewModelThumbnails::cleanup(ZVDeviceClient *client)
{
    ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(
        m_model.serialNumberOf(client), m_model.m_path, m_model.modifiedDate());
}
