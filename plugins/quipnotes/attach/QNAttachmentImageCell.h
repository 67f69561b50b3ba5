#pragma once
// One 24 × 24 tile of the attachment strip: a thumbnail of a picture or the
// icon of the file's kind, a spinner while the file is being downloaded and
// a failure mark when the last download failed. Each tile observes
// "ZVDOWNLOAD_FINISH" and acts only on its own record (`localID`).

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "platform/NotificationCenter.h"

#include <QImage>
#include <QString>
#include <QStringList>

class ZVAttachmentProgressBar;

class QNAttachmentImageCell : public IBCollectionItemView
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit QNAttachmentImageCell(QWidget *parent = nullptr);
    ~QNAttachmentImageCell() override;

    static constexpr QSize kTileSize{24, 24};
    static constexpr QSizeF kImageSize{14, 16};

    void reloadWithFilePath(const QString &path);
    void setDownloadStatus(bool success);
    void downloadFinish(const platform::Notification &notification);
    void windowStatusChanged() override;

    QImage image() const { return m_image; }
    // The resource name of the picture shown ("att_pdf"; "thumbnail" for a
    // picture's own thumbnail, "att_photo_bg" when it had none).
    QString imageName() const { return m_imageName; }
    ZVAttachmentProgressBar *progressBar() const { return m_progressBar; }
    QString localID() const { return m_localID; }
    void setLocalID(const QString &id) { m_localID = id; }
    QString filePath() const { return m_filePath; }
    bool isDownSuccess() const { return m_isDownSuccess; }
    bool hasFailImage() const { return !m_failImage.isNull(); }

    // A thumbnail of the picture at most 128 × 128 read, cut to 14 × 16; a
    // null image when the file gives none (or one of zero size).
    static QImage thumbnailImageWithPath(const QString &path);
    // The resource name of the kind icon of a path ("att_other" when none).
    static QString kindImageNameWithPath(const QString &path);

    static bool isImageWithPath(const QString &path);
    static bool isAudioWithPath(const QString &path);
    static bool isVideoWithPath(const QString &path);
    static bool isWordWithPath(const QString &path);
    static bool isExcelWithPath(const QString &path);
    static bool isPowerPointWithPath(const QString &path);
    static bool isCompressWithPath(const QString &path);
    static bool isTextWithPath(const QString &path);
    static QStringList allImageExtension();
    static QStringList allAudioExtension();
    static QStringList allVideoExtension();
    static QStringList allExcelExtension();
    static QStringList allWordExtension();
    static QStringList allPowerPointExtension();
    static QStringList allCompressFileExtension();
    static QStringList allTextExtension();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZVAttachmentProgressBar *m_progressBar = nullptr;
    QImage m_image;
    QImage m_failImage;
    QString m_imageName;
    QString m_localID;
    QString m_filePath;
    bool m_isDownSuccess = true;
};
