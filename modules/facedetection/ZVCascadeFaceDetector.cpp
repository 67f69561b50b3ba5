#include "ZVCascadeFaceDetector.h"

#include "Utils/ZVLogger.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <vector>

namespace {

// One classifier per thread and cascade file; a file that fails to load is
// kept as an empty classifier so it is not read again on that thread.
cv::CascadeClassifier *threadClassifier(const QString &path)
{
    thread_local std::map<QString, std::unique_ptr<cv::CascadeClassifier>> classifiers;
    auto it = classifiers.find(path);
    if (it == classifiers.end()) {
        auto classifier = std::make_unique<cv::CascadeClassifier>();
        try {
            if (!path.isEmpty())
                classifier->load(path.toStdString());
        } catch (const cv::Exception &) {
        }
        it = classifiers.emplace(path, std::move(classifier)).first;
    }
    return it->second.get();
}

void warnOnce(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> warned;
    QMutexLocker lock(&mutex);
    if (warned.contains(path))
        return;
    warned.insert(path);
    ZVLogger::warning(QStringLiteral("face detection unavailable: no cascade at \"%1\"").arg(path));
}

} // namespace

ZVCascadeFaceDetector::ZVCascadeFaceDetector() : m_cascadePath(defaultCascadePath()) {}

ZVCascadeFaceDetector::ZVCascadeFaceDetector(QString cascadePath) : m_cascadePath(std::move(cascadePath)) {}

QString ZVCascadeFaceDetector::defaultCascadePath()
{
    const QString configured = qEnvironmentVariable("TANDEMO_FACE_CASCADE");
    if (!configured.isEmpty())
        return configured;
    const QStringList candidates{
        QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml"),
        QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"),
        QStringLiteral("/usr/share/opencv/haarcascades/haarcascade_frontalface_alt2.xml"),
        QStringLiteral("/usr/local/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml"),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return candidates.first();
}

QList<QRectF> ZVCascadeFaceDetector::featuresInImage(const QImage &image)
{
    QList<QRectF> faces;
    if (image.isNull())
        return faces;
    cv::CascadeClassifier *classifier = threadClassifier(m_cascadePath);
    if (classifier->empty()) {
        warnOnce(m_cascadePath);
        return faces;
    }
    // The grey copy lives only for this call, so the intermediate bitmap is
    // released as soon as the faces are known.
    // Thumbnails are small: a face a few dozen pixels wide is below the
    // cascade's window, so small pictures are looked at enlarged.
    const int shortSide = std::min(image.width(), image.height());
    const qreal scale = shortSide < MinimumShortSide ? qreal(MinimumShortSide) / shortSide : 1.0;
    const QImage source =
        scale > 1.0 ? image.scaled(image.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                       size_t(grey.bytesPerLine()));
    cv::Mat equalized;
    cv::equalizeHist(view, equalized);
    std::vector<cv::Rect> found;
    try {
        classifier->detectMultiScale(equalized, found, 1.15, 3, 0, cv::Size(24, 24));
    } catch (const cv::Exception &exception) {
        ZVLogger::warning(QStringLiteral("face detection failed: %1").arg(QString::fromUtf8(exception.what())));
        return faces;
    }
    for (const cv::Rect &rect : found) {
        // Rows count downward in the bitmap; callers work with y upward.
        const QRectF bounds(rect.x, grey.height() - rect.y - rect.height, rect.width, rect.height);
        faces << QRectF(bounds.topLeft() / scale, bounds.size() / scale);
    }
    return faces;
}
