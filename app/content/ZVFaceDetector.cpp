#include "content/ZVFaceDetector.h"

#include "content/ZVCascadeFaceDetector.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex detectorMutex;
std::shared_ptr<ZVFaceDetector> &installedDetector()
{
    static std::shared_ptr<ZVFaceDetector> detector;
    return detector;
}
} // namespace

std::shared_ptr<ZVFaceDetector> ZVFaceDetector::shared()
{
    QMutexLocker lock(&detectorMutex);
    std::shared_ptr<ZVFaceDetector> &detector = installedDetector();
    if (!detector)
        detector = std::make_shared<ZVCascadeFaceDetector>();
    return detector;
}

void ZVFaceDetector::setShared(std::shared_ptr<ZVFaceDetector> detector)
{
    QMutexLocker lock(&detectorMutex);
    installedDetector() = std::move(detector);
}

QRectF ZVFaceDetector::largestFace(const QList<QRectF> &faces)
{
    QRectF chosen;
    for (const QRectF &face : faces) {
        if (face.width() > chosen.width() && face.height() > chosen.height())
            chosen = face;
    }
    return chosen;
}
