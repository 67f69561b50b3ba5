/*
 * Bridges Qt's image reading and writing to libheif. Size queries and reads share a lazy open that
 * pulls the device into memory, parses it and keeps the primary image's handle, so asking for the
 * size and then reading parses the file once. Pixels are copied row by row out of libheif's plane
 * into a QImage, then scaled if a size was set. Writing uses none of that cached state: it fills a
 * context of its own, encodes into it and sends the bytes to the device as the last step. Options
 * take effect only when set before the read or write they concern.
 */
#include "ImageFormats/ZVHeifImageHandler.h"

#include <QColorSpace>
#include <QIODevice>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <mutex>

#include <libheif/heif.h>

namespace {

// Runs once per process, whichever thread comes first. The static canRead and write call it before
// their other libheif calls; openFile and exifOf reach it through canRead.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

bool ok(const heif_error &error)
{
    return error.code == heif_error_Ok;
}

struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using ImagePtr = std::unique_ptr<heif_image, ImageRelease>;

// A TIFF block holding only the orientation tag, the form of the EXIF item
// libheif stores.
QByteArray exifWithOrientation(int orientation)
{
    // The length is given explicitly because the header contains zero bytes, where a plain C
    // string would end. These 8 bytes and the 18 of the entry below make a block of 26.
    QByteArray exif("II*\0\x08\0\0\0", 8);
    const char entry[] = {1,
                          0, // one entry
                          0x12,
                          0x01,
                          3,
                          0,
                          1,
                          0,
                          0,
                          0, // Orientation, SHORT, count 1
                          char(orientation),
                          0,
                          0,
                          0, // value
                          0,
                          0,
                          0,
                          0}; // no next directory
    exif.append(entry, sizeof entry);
    return exif;
}

// The EXIF orientation value (1–8) for a Qt image transformation.
int orientationFor(int transformation)
{
    // Qt and EXIF number the cases differently, so a cast would not do: TransformationRotate90 is
    // 4 in Qt but 6 in EXIF, where 4 is a flip. No transformation gives 1, for which write adds no
    // EXIF block.
    switch (transformation) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

// Called by libheif with encoded output; userdata must be the QIODevice passed to
// heif_context_write. A short write counts as a failure, since the file would lack bytes.
heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    auto *device = static_cast<QIODevice *>(userdata);
    if (device->write(static_cast<const char *>(data), qint64(size)) != qint64(size))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

void ZVHeifImageHandler::ContextDeleter::operator()(heif_context *context) const
{
    heif_context_free(context);
}

void ZVHeifImageHandler::HandleDeleter::operator()(heif_image_handle *handle) const
{
    heif_image_handle_release(handle);
}

ZVHeifImageHandler::ZVHeifImageHandler() = default;
ZVHeifImageHandler::~ZVHeifImageHandler() = default;

bool ZVHeifImageHandler::canRead(QIODevice *device)
{
    if (!device)
        return false;
    const QByteArray head = device->peek(32);
    // Twelve bytes hold the size, type and major brand of the file-type box a HEIF file opens
    // with; fewer cannot be judged.
    if (head.size() < 12)
        return false;
    initLibrary();
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())) ==
           heif_filetype_yes_supported;
}

std::optional<QByteArray> ZVHeifImageHandler::exifOf(QIODevice *device)
{
    if (!canRead(device))
        return std::nullopt;
    const qint64 start = device->pos();
    const QByteArray data = device->readAll();
    // Restored before parsing, so the failure returns below keep the position too. The context
    // reads from data without copying it, so data is declared first and destroyed last.
    device->seek(start);
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    heif_image_handle *raw = nullptr;
    if (!context ||
        !ok(heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()),
                                                       nullptr)) ||
        !ok(heif_context_get_primary_image_handle(context.get(), &raw)))
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, HandleDeleter> primary(raw);
    // From here on the file counts as HEIF: missing or malformed EXIF gives an empty array, not
    // nullopt, which ZVImageFormats::readHeifExif turns into false.
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", &id, 1) < 1)
        return QByteArray();
    QByteArray block(qsizetype(heif_image_handle_get_metadata_size(primary.get(), id)), Qt::Uninitialized);
    if (block.size() < 4 || !ok(heif_image_handle_get_metadata(primary.get(), id, block.data())))
        return QByteArray();
    // The block opens with the big-endian offset of the TIFF header that
    // follows those four bytes.
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData());
    const quint32 offset = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    // The offset does not count its own four bytes. In a block of 100 bytes, offset 6 returns the
    // 90 bytes from position 10, offset 96 returns nothing and 97 is refused.
    if (offset > quint32(block.size() - 4))
        return QByteArray();
    return block.mid(4 + qsizetype(offset));
}

bool ZVHeifImageHandler::canRead() const
{
    // After openFile has read the device to its end, a peek would find no header, so the cached
    // state answers instead.
    if (m_opened)
        return true;
    if (m_openFailed || !canRead(device()))
        return false;
    const_cast<ZVHeifImageHandler *>(this)->setFormat(QByteArrayLiteral("heic"));
    return true;
}

bool ZVHeifImageHandler::openFile() const
{
    if (m_opened)
        return true;
    if (m_openFailed || !device() || !canRead(device())) {
        m_openFailed = true;
        return false;
    }
    // Assumes failure until the last step succeeds, so each early return below leaves the failure
    // recorded. The device has been consumed by then, and a second attempt could not start from
    // the beginning.
    m_openFailed = true;
    // libheif reads from memory; the whole file is needed for the boxes
    // that locate the image data anyway.
    m_data = device()->readAll();
    m_context.reset(heif_context_alloc());
    if (!m_context)
        return false;
    // The context refers to the bytes of m_data, which must stay unchanged while m_context lives.
    // The member order in the class destroys the handle first, then the context, then the data.
    if (!ok(heif_context_read_from_memory_without_copy(m_context.get(), m_data.constData(), size_t(m_data.size()),
                                                       nullptr)))
        return false;
    heif_image_handle *primary = nullptr;
    if (!ok(heif_context_get_primary_image_handle(m_context.get(), &primary)))
        return false;
    m_primary.reset(primary);
    m_openFailed = false;
    m_opened = true;
    return true;
}

QImage ZVHeifImageHandler::decoded(heif_image_handle *handle) const
{
    // This one flag picks the QImage format, the libheif chroma and the bytes per pixel; the three
    // must agree for the plain row copy to be right.
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    const QSize size(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    QImage image;
    // The allocation limit of QImageReader applies before anything is decoded.
    if (size.isEmpty() || !allocateImage(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, &image))
        return QImage();
    heif_image *raw = nullptr;
    if (!ok(heif_decode_image(handle, &raw, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
        return QImage();
    const ImagePtr pixels(raw);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(raw, heif_channel_interleaved) != size.width() ||
        heif_image_get_height(raw, heif_channel_interleaved) != size.height())
        return QImage();
    // Rows are copied singly because either side may pad them: 5 RGB pixels take 15 bytes, but a
    // QImage row is padded to 16.
    const size_t row = size_t(size.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), plane + qsizetype(y) * stride, row);
    // Only raw ICC profiles are carried over. The profile is attached before the final conversion,
    // which changes the pixel layout and keeps the colour space.
    if (heif_image_handle_get_color_profile_type(handle) == heif_color_profile_type_prof ||
        heif_image_handle_get_color_profile_type(handle) == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        if (!icc.isEmpty() && ok(heif_image_handle_get_raw_color_profile(handle, icc.data())))
            image.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    // The form the JPEG reader gives, which the drawing code is tuned for.
    return image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

bool ZVHeifImageHandler::read(QImage *image)
{
    if (!openFile())
        return false;
    const QSize full(heif_image_handle_get_width(m_primary.get()), heif_image_handle_get_height(m_primary.get()));
    QImage result;
    if (m_scaledSize.isValid() && !m_scaledSize.isEmpty()) {
        // The thumbnail phones embed spares decoding the full picture, when
        // it is big enough and shows the same picture (the same shape).
        const int count = heif_image_handle_get_number_of_thumbnails(m_primary.get());
        std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
        if (count > 0)
            heif_image_handle_get_list_of_thumbnail_IDs(m_primary.get(), ids.data(), count);
        for (heif_item_id id : ids) {
            heif_image_handle *raw = nullptr;
            if (!ok(heif_image_handle_get_thumbnail(m_primary.get(), id, &raw)))
                continue;
            const std::unique_ptr<heif_image_handle, HandleDeleter> thumb(raw);
            const QSize size(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
            // Both sides must reach the requested size, so the thumbnail is never enlarged:
            // 320x240 serves a request for 256x192 but not one for 400x300.
            const bool bigEnough = size.width() >= m_scaledSize.width() && size.height() >= m_scaledSize.height();
            // Compares width divided by height. For a 4000x3000 picture (1.333), a 320x240
            // thumbnail passes, while 320x212 (1.509) is rejected.
            const bool sameShape = size.height() > 0 && std::abs(double(size.width()) / size.height() -
                                                                 double(full.width()) / full.height()) < 0.02;
            if (bigEnough && sameShape) {
                result = decoded(raw);
                if (!result.isNull())
                    break;
            }
        }
    }
    // Reached with no result when no size was asked for, no thumbnail qualified or the qualifying
    // ones failed to decode.
    if (result.isNull())
        result = decoded(m_primary.get());
    if (result.isNull())
        return false;
    // The result gets exactly the requested size, even if that distorts it: 4000x3000 asked for as
    // 100x100 comes out square.
    if (m_scaledSize.isValid() && !m_scaledSize.isEmpty() && result.size() != m_scaledSize)
        result = result.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *image = result;
    return true;
}

bool ZVHeifImageHandler::write(const QImage &image)
{
    if (image.isNull() || !device())
        return false;
    initLibrary();
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image *raw = nullptr;
    if (!ok(heif_image_create(source.width(), source.height(), heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw)))
        return false;
    const ImagePtr pixels(raw);
    if (!ok(heif_image_add_plane(raw, heif_channel_interleaved, source.width(), source.height(), 8)))
        return false;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    if (!plane)
        return false;
    // As in decoded, the row length excludes padding, because the plane's stride and the QImage's
    // may differ.
    const size_t row = size_t(source.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, source.constScanLine(y), row);

    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    heif_encoder *encoder = nullptr;
    // Fails when libheif has no HEVC encoder available. Nothing has reached the device at this
    // point.
    if (!context || !ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder)))
        return false;
    const std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoderOwner(encoder, heif_encoder_release);
    // A negative quality, the initial value, means 75; others are limited to 0 to 100, so 150
    // becomes 100.
    heif_encoder_set_lossy_quality(encoder, m_quality < 0 ? 75 : std::clamp(m_quality, 0, 100));
    const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options *)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // The pixels are stored unturned and only labelled. The orientation field exists from version
    // 5 of the options structure, hence the check before touching it.
    const int orientation = orientationFor(m_transformation);
    if (options && options->version >= 5)
        options->image_orientation = heif_orientation(orientation);
    heif_image_handle *encoded = nullptr;
    if (!ok(heif_context_encode_image(context.get(), raw, encoder, options.get(), &encoded)))
        return false;
    const std::unique_ptr<heif_image_handle, HandleDeleter> encodedOwner(encoded);
    // The EXIF block attaches to the encoded image's handle, so it has to come after encoding and
    // before the context is written out.
    if (orientation != 1) {
        const QByteArray exif = exifWithOrientation(orientation);
        if (!ok(heif_context_add_exif_metadata(context.get(), encoded, exif.constData(), int(exif.size()))))
            return false;
    }
    heif_writer writer{1, appendTo};
    return ok(heif_context_write(context.get(), &writer, device()));
}

bool ZVHeifImageHandler::supportsOption(ImageOption option) const
{
    // Claiming ScaledSize and ImageTransformation makes QImageReader leave scaling, and
    // QImageWriter leave the transformation, to this class instead of doing them on the pixels.
    return option == Size || option == ScaledSize || option == Quality || option == ImageTransformation;
}

QVariant ZVHeifImageHandler::option(ImageOption option) const
{
    switch (option) {
    case Size:
        // Parses the file but decodes no pixels. A failed open gives an invalid QVariant.
        if (!openFile())
            return QVariant();
        return QSize(heif_image_handle_get_width(m_primary.get()), heif_image_handle_get_height(m_primary.get()));
    case ScaledSize:
        return m_scaledSize;
    case Quality:
        return m_quality;
    case ImageTransformation:
        // Reading applies the container's transformations itself.
        return int(TransformationNone);
    default:
        return QVariant();
    }
}

void ZVHeifImageHandler::setOption(ImageOption option, const QVariant &value)
{
    switch (option) {
    case ScaledSize:
        // An invalid or empty size turns scaling off, as read checks for both.
        m_scaledSize = value.toSize();
        break;
    case Quality:
        m_quality = value.toInt();
        break;
    case ImageTransformation:
        m_transformation = value.toInt();
        break;
    default:
        break;
    }
}
