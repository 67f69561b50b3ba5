#pragma once
// Finds faces in a picture, so that a square thumbnail or an album cover can
// be cut around the largest one. The installed detector is shared by every
// thread; an implementation keeps whatever per-thread state it needs. Tests
// install their own detector to fix the faces a picture is said to hold.

#include <QImage>
#include <QList>
#include <QRectF>
#include <memory>

class ZVFaceDetector
{
public:
    virtual ~ZVFaceDetector() = default;

    // Bounds of the faces found, in the image's bottom-left geometry (y up),
    // in the detector's own order. Safe from any thread.
    virtual QList<QRectF> featuresInImage(const QImage &image) = 0;

    // The installed detector: unless one was set, the cascade classifier of
    // the face-detection module, loaded on this first call; when the module
    // cannot be loaded, a detector that finds nothing (one warning logged).
    static std::shared_ptr<ZVFaceDetector> shared();
    // Installs a detector for the whole process; null restores the default.
    static void setShared(std::shared_ptr<ZVFaceDetector> detector);

    // The face a crop is centred on: starting from an empty rectangle, each
    // face in order replaces the choice when it is strictly wider and strictly
    // taller. Null rectangle when there is no face.
    static QRectF largestFace(const QList<QRectF> &faces);
};
