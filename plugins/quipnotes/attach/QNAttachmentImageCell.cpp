/*
 * Draws one attachment tile and sorts files into kinds by the extension of their path.
 * reloadWithFilePath() picks a kind name, builds the tile's picture from it and asks for a
 * repaint; paintEvent() then only combines the stored images. A download reaches the tile through
 * the notification centre: downloadFinish() matches the record's localID, reloads the picture,
 * stops the spinner and sets the status that decides whether the failure mark is drawn. The static
 * kind tests share extensionIn() and need no tile.
 */
#include "attach/QNAttachmentImageCell.h"

#include "Categories/NSImage+Resize.h"
#include "attach/QNAttachmentImages.h"
#include "attach/QNAttachmentRules.h"
#include "attach/ZVAttachmentProgressBar.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

// The suffix is what follows the last dot, so "a.tar.zip" is tested as "zip". It is tried in lower
// and in upper case, so "photo.Png" matches the entry "png". A path without a suffix is in no
// list.
bool extensionIn(const QString &path, const QStringList &list)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty())
        return false;
    return list.contains(extension.toLower()) || list.contains(extension.toUpper());
}

bool windowIsKey(const QWidget *view)
{
    return view->window() && view->window()->isActiveWindow();
}

} // namespace

QNAttachmentImageCell::QNAttachmentImageCell(QWidget *parent) : IBCollectionItemView(parent)
{
    resize(kTileSize);
    m_progressBar = new ZVAttachmentProgressBar(this);
    // A 14 × 14 spinner in the 24 × 24 tile: (24 - 14) / 2 gives the offset of 5 that centres it.
    m_progressBar->setGeometry(5, 5, 14, 14);
    // The callback captures this, so the registration must not outlive the tile; the destructor
    // takes it back.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QNAttachmentRules::DownloadFinishNotification, nullptr,
        [this](const platform::Notification &notification) { downloadFinish(notification); });
}

QNAttachmentImageCell::~QNAttachmentImageCell()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QStringList QNAttachmentImageCell::allImageExtension()
{
    return {QStringLiteral("jpg"), QStringLiteral("JPG"), QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tif")};
}
QStringList QNAttachmentImageCell::allAudioExtension()
{
    return {QStringLiteral("m4a"),   QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("ts"),
            QStringLiteral("flac"),  QStringLiteral("mid"), QStringLiteral("xmf"), QStringLiteral("mxmf"),
            QStringLiteral("rtttl"), QStringLiteral("rtx"), QStringLiteral("ota"), QStringLiteral("imy"),
            QStringLiteral("ogg"),   QStringLiteral("wav")};
}
// "ts" is in the audio list as well, so a caller that tests both kinds gets its answer from the
// order of its tests.
QStringList QNAttachmentImageCell::allVideoExtension()
{
    return {QStringLiteral("3gp"), QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("ts"),
            QStringLiteral("webm")};
}
QStringList QNAttachmentImageCell::allExcelExtension()
{
    return {QStringLiteral("xls"), QStringLiteral("xlsm"), QStringLiteral("xlsx"), QStringLiteral("xlt"),
            QStringLiteral("xltx")};
}
QStringList QNAttachmentImageCell::allWordExtension()
{
    return {QStringLiteral("doc"), QStringLiteral("docm"), QStringLiteral("docx"),
            QStringLiteral("dot"), QStringLiteral("dotm"), QStringLiteral("dotx")};
}
QStringList QNAttachmentImageCell::allPowerPointExtension()
{
    return {QStringLiteral("ppt"), QStringLiteral("pot"), QStringLiteral("potx"), QStringLiteral("pptm"),
            QStringLiteral("pptx")};
}
QStringList QNAttachmentImageCell::allCompressFileExtension()
{
    return {QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z")};
}
QStringList QNAttachmentImageCell::allTextExtension()
{
    return {QStringLiteral("txt"), QStringLiteral("rtf")};
}

bool QNAttachmentImageCell::isImageWithPath(const QString &path)
{
    return extensionIn(path, allImageExtension());
}
bool QNAttachmentImageCell::isAudioWithPath(const QString &path)
{
    return extensionIn(path, allAudioExtension());
}
bool QNAttachmentImageCell::isVideoWithPath(const QString &path)
{
    return extensionIn(path, allVideoExtension());
}
bool QNAttachmentImageCell::isWordWithPath(const QString &path)
{
    return extensionIn(path, allWordExtension());
}
bool QNAttachmentImageCell::isExcelWithPath(const QString &path)
{
    return extensionIn(path, allExcelExtension());
}
bool QNAttachmentImageCell::isPowerPointWithPath(const QString &path)
{
    return extensionIn(path, allPowerPointExtension());
}
bool QNAttachmentImageCell::isCompressWithPath(const QString &path)
{
    return extensionIn(path, allCompressFileExtension());
}
bool QNAttachmentImageCell::isTextWithPath(const QString &path)
{
    return extensionIn(path, allTextExtension());
}

// The tests run from top to bottom and the first match wins. A "ts" file is in both the audio and
// the video list and so gets "att_music".
QString QNAttachmentImageCell::kindImageNameWithPath(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    // A failed download arrives here with an empty path, as its notification carries no
    // "localPath".
    if (path.isEmpty())
        return QStringLiteral("att_other");
    if (isImageWithPath(path))
        return QStringLiteral("att_photo_bg");
    if (isAudioWithPath(path))
        return QStringLiteral("att_music");
    if (isVideoWithPath(path))
        return QStringLiteral("att_video");
    if (extension == QLatin1String("apk"))
        return QStringLiteral("att_apk");
    if (isExcelWithPath(path))
        return QStringLiteral("att_excel");
    if (isWordWithPath(path))
        return QStringLiteral("att_word");
    if (isPowerPointWithPath(path))
        return QStringLiteral("att_ppt");
    if (extension == QLatin1String("key"))
        return QStringLiteral("att_keynote");
    // The spelling of the returned name is a key that standFor() in QNAttachmentImages.cpp uses
    // too; change both together, or the drawn tile loses its label and colour.
    if (extension == QLatin1String("numbers"))
        return QStringLiteral("att_nembers");
    if (extension == QLatin1String("pages") || extension == QLatin1String("page"))
        return QStringLiteral("att_pages");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("att_pdf");
    if (isTextWithPath(path))
        return QStringLiteral("att_txt");
    if (isCompressWithPath(path))
        return QStringLiteral("att_zip");
    return QStringLiteral("att_other");
}

QImage QNAttachmentImageCell::thumbnailImageWithPath(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before any pixels are decoded. A file that is no readable picture, or
    // whose format does not report a size, ends here with a null image.
    const QSize full = reader.size();
    if (!full.isValid() || full.width() <= 0 || full.height() <= 0)
        return QImage();
    // Read no larger than 128 × 128 (decoders that can scale do it while reading).
    reader.setScaledSize(full.scaled(QSize(128, 128).boundedTo(full), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // With the size set above, 4000 × 3000 is read as 128 × 96, while 20 × 10 stays as it is
    // because the box is bounded to the full size. A strip of 5000 × 10 would come to 128 × 0,
    // which is raised to 128 × 1.
    const QImage thumbnail = reader.read();
    if (thumbnail.isNull() || thumbnail.width() <= 0 || thumbnail.height() <= 0)
        return QImage();
    return NSImageResize::imageCroppedToFitSize(thumbnail, kImageSize);
}

// The name is set to the kind first and becomes "thumbnail" only once a thumbnail has been drawn,
// so an unreadable picture keeps the bare frame and the name "att_photo_bg".
void QNAttachmentImageCell::reloadWithFilePath(const QString &path)
{
    m_imageName = kindImageNameWithPath(path);
    if (m_imageName == QLatin1String("att_photo_bg")) {
        // The thumbnail inside the photo frame, inset by one point.
        QImage framed = QNAttachmentImages::image(m_imageName, kImageSize, devicePixelRatioF());
        const QImage thumbnail = thumbnailImageWithPath(path);
        if (!thumbnail.isNull()) {
            QPainter painter(&framed);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // The frame has the device pixel ratio set, so these are logical units: the 14 × 16
            // area less one on each side leaves 12 × 14 for the thumbnail.
            painter.drawImage(QRectF(QPointF(0, 0), kImageSize).adjusted(1, 1, -1, -1), thumbnail);
            m_imageName = QStringLiteral("thumbnail");
        }
        m_image = framed;
    } else {
        m_image = QNAttachmentImages::image(m_imageName, kImageSize, devicePixelRatioF());
    }
    update();
}

// The failure mark is loaded at the first failure and then kept. A later success does not clear
// it, so painting has to look at m_isDownSuccess as well.
void QNAttachmentImageCell::setDownloadStatus(bool success)
{
    if (!success && m_failImage.isNull())
        m_failImage = QNAttachmentImages::image(QStringLiteral("att_fail"), QSizeF(8, 8), devicePixelRatioF());
    m_isDownSuccess = success;
    update();
}

// Runs for each finished download, whichever tile it belongs to. On failure the path is empty, so
// the tile falls back to "att_other" with the failure mark on top.
void QNAttachmentImageCell::downloadFinish(const platform::Notification &notification)
{
    const QVariantMap info = notification.userInfo.value(QStringLiteral("object")).toMap();
    // The test for an empty id matters: without it, a tile with no record would match a
    // notification that has no "localID", as both would be empty strings.
    if (m_localID.isEmpty() || info.value(QStringLiteral("localID")).toString() != m_localID)
        return;
    reloadWithFilePath(info.value(QStringLiteral("localPath")).toString());
    m_progressBar->stopLoading();
    setDownloadStatus(info.value(QStringLiteral("status")).toString() == QLatin1String("SUCCESS"));
}

// The fill of the selection mark depends on whether the window is active, so a change of window
// state needs a repaint.
void QNAttachmentImageCell::windowStatusChanged()
{
    update();
}

void QNAttachmentImageCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (selected()) {
        // Everything is placed from the centre. In a 24 × 24 tile the mark starts at (2, 2), the
        // 14 × 16 picture at (5, 4) and the 8 × 8 failure mark at (8, 8).
        const QRectF mark(bounds.center() - QPointF(10, 10), QSizeF(20, 20));
        QPainterPath path;
        // The half-unit inset puts the middle of the 1-wide pen on pixel centres at ratio 1, which
        // keeps the outline sharp and inside the mark.
        path.addRoundedRect(mark.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.fillPath(path, windowIsKey(this) ? QColor(0, 0, 0, 20) : QColor(255, 255, 255, 20));
        painter.setPen(QPen(QColor(255, 255, 255, 77), 1));
        painter.drawPath(path);
    }
    const QRectF imageRect(bounds.center() - QPointF(kImageSize.width() / 2, kImageSize.height() / 2), kImageSize);
    if (!m_image.isNull())
        painter.drawImage(imageRect, m_image);
    // Drawn last, so that it lies over the picture.
    if (!m_isDownSuccess && !m_failImage.isNull())
        painter.drawImage(QRectF(bounds.center() - QPointF(4, 4), QSizeF(8, 8)), m_failImage);
}
