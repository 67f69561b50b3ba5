#pragma once
// The thumbnails of one file model: a file's square thumbnail and an album's
// framed cover, looked up in the memory cache, then the disk cache, and only
// then asked of the phone; the phone's answer is turned upright, cropped
// square (around the largest face for a single file when face detection is
// on), cached as JPEG and handed over on the main thread. It lives inside its
// model. The disk-cache lookup of a file keeps the model alive; the other
// answers hold it weakly and do nothing once it is gone. Each request's
// completion runs exactly once.

#include "platform/Error.h"
#include "zorviacore/ZVFile.h"
#include "zorviacore/ZVOperation.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class ZVDeviceClient;
class ZVViewModel;

class ZVViewModelThumbnails
{
public:
    using ThumbnailCallback = std::function<void(const QImage &image, const QString &error)>;

    explicit ZVViewModelThumbnails(ZVViewModel &model) : m_model(model) {}

    void load(ThumbnailCallback callback);
    void cancel();
    void cleanup(ZVDeviceClient *client);

    static QImage albumCoverWithImageWithNumber(const QImage &image, qint64 number);
    static QImage squareImageWithImageFaceDetection(const QImage &image, bool faceDetection);
    static bool useFaceDetection();

private:
    enum class Form { File, ImageAlbum, VideoAlbum };
    struct Request
    {
        Form form = Form::File;
        ZVFilePtr file; // the file whose thumbnail is asked (an album's first file)
        QString serialNumber;
        QString keyPath;
        QDateTime date;
        qint64 count = 0; // the cover count of an image album
        ThumbnailCallback callback;
    };

    void loadAlbum(Request request, const QString &firstChildPath);
    void askDevice(const Request &request);
    // asked: the operation that asked, once the main thread has it.
    static void handleDeviceAnswer(const std::weak_ptr<ZVViewModel> &weak, const Request &request,
                                   const std::shared_ptr<ZVOperationPtr> &asked, const platform::Error &error);

    ZVViewModel &m_model;
};
