/*
 * Keeps one detector for the process and creates it on first use from a module loaded at run time.
 * shared and setShared reach the same stored pointer under one mutex, and callers get a
 * shared_ptr, so a detector in use outlives its replacement.
 */
#include "content/ZVFaceDetector.h"

#include "Utils/ZVLogger.h"
#include "common/ZVLazyModule.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex detectorMutex;

class NoFaceDetector : public ZVFaceDetector
{
public:
    QList<QRectF> featuresInImage(const QImage &) override { return {}; }
};

// OpenCV and what it pulls in (BLAS, LAPACK, protobuf, TBB) are loaded only
// here, the first time a picture is looked at for faces.
std::shared_ptr<ZVFaceDetector> loadModuleDetector()
{
    QString error;
    const auto factory = ZVLazyModule::resolveFunction<ZVFaceDetector *(*)()>(QStringLiteral("TandemoFaceDetection"),
                                                                              "tandemoCreateFaceDetector", &error);
    if (!factory) {
        ZVLogger::warning(QStringLiteral("face detection unavailable: %1").arg(error));
        return std::make_shared<NoFaceDetector>();
    }
    return std::shared_ptr<ZVFaceDetector>(factory());
}

std::shared_ptr<ZVFaceDetector> &installedDetector()
{
    static std::shared_ptr<ZVFaceDetector> detector;
    return detector;
}
} // namespace

std::shared_ptr<ZVFaceDetector> ZVFaceDetector::shared()
{
    // Held during the load as well, so that two threads asking at once do not load the module
    // twice.
    QMutexLocker lock(&detectorMutex);
    std::shared_ptr<ZVFaceDetector> &detector = installedDetector();
    if (!detector)
        detector = loadModuleDetector();
    return detector;
}

void ZVFaceDetector::setShared(std::shared_ptr<ZVFaceDetector> detector)
{
    QMutexLocker lock(&detectorMutex);
    installedDetector() = std::move(detector);
}

QRectF ZVFaceDetector::largestFace(const QList<QRectF> &faces)
{
    // Both sides must grow: after a 40 x 40 face, one of 60 x 30 is passed over and one of 50 x 50
    // is taken. Of equal faces the first stays.
    QRectF chosen;
    for (const QRectF &face : faces) {
        if (face.width() > chosen.width() && face.height() > chosen.height())
            chosen = face;
    }
    return chosen;
}
