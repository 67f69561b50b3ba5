#pragma once
// Face detection with OpenCV's frontal-face cascade classifier. A classifier
// may not be shared between threads, so each thread that detects loads its
// own from the cascade file on first use. Without a readable cascade file
// (package opencv-data) nothing is found and one warning is logged.
// It lives in the face-detection module, so OpenCV is loaded only once a
// thumbnail first asks for faces (ZVFaceDetector::shared()).

#include "content/ZVFaceDetector.h"

#include <QString>

class ZVCascadeFaceDetector : public ZVFaceDetector
{
public:
    // The cascade file: $TANDEMO_FACE_CASCADE when set, else the first of the
    // frontal-face cascades that the system's OpenCV data holds.
    ZVCascadeFaceDetector();
    explicit ZVCascadeFaceDetector(QString cascadePath);

    QList<QRectF> featuresInImage(const QImage &image) override;

    QString cascadePath() const { return m_cascadePath; }
    // Pictures whose shorter side is below this are enlarged to it first.
    static constexpr int MinimumShortSide = 300;
    static QString defaultCascadePath();

private:
    QString m_cascadePath;
};
