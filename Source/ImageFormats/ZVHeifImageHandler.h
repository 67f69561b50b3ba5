#pragma once
// Reads and writes HEIC/HEIF photos through libheif, behind QImageReader and
// QImageWriter. Reading gives the primary image the way the file says it is
// shown: the container's own rotation, mirroring and cropping are applied by
// the decoder, so the size reported and the image read are upright and no
// further transformation is left to apply. A scaled read decodes the file's
// embedded thumbnail instead of the full image when that thumbnail is at
// least as large as asked and has the image's shape. Images larger than
// Qt's allocation limit are refused, as by the other readers. Writing stores
// the image with the transformation set on the writer both as the
// container's rotation (which viewers apply) and as the EXIF orientation tag
// (which phones also write).

#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <memory>
#include <optional>

struct heif_context;
struct heif_image_handle;

class ZVHeifImageHandler : public QImageIOHandler
{
public:
    ZVHeifImageHandler();
    ~ZVHeifImageHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

    // Whether the device's next bytes start a HEIF file libheif decodes; the
    // device's position is left where it was.
    static bool canRead(QIODevice *device);
    // The primary image's EXIF block without its offset prefix (a TIFF
    // structure); none when the device holds no HEIF file, empty without
    // EXIF. The device's position is kept.
    static std::optional<QByteArray> exifOf(QIODevice *device);

private:
    bool openFile() const;
    QImage decoded(heif_image_handle *handle) const;

    struct ContextDeleter
    {
        void operator()(heif_context *context) const;
    };
    struct HandleDeleter
    {
        void operator()(heif_image_handle *handle) const;
    };

    mutable bool m_opened = false;
    mutable bool m_openFailed = false;
    mutable QByteArray m_data;
    mutable std::unique_ptr<heif_context, ContextDeleter> m_context;
    mutable std::unique_ptr<heif_image_handle, HandleDeleter> m_primary;
    QSize m_scaledSize;
    int m_quality = -1;
    int m_transformation = 0;
};
