/*
 * Collects facts about photos and songs and writes EXIF tags back. The photo readers go through
 * ZVImageHead, which supplies both the picture size and the EXIF data, while the two writers open
 * the whole image with Exiv2 and share writeTags, one for a file and one for bytes in memory. What
 * cannot be read leaves default fields or absent entries; a failed write gives false or an empty
 * array.
 */
#include "zorviacore/ZVMediaProbe.h"

#include "ImageFormats/ZVImageFormats.h"
#include "ImageFormats/ZVImageHead.h"

#include <QFile>
#include <QMap>
#include <optional>

#include <exiv2/exiv2.hpp>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

namespace ZVMediaProbe {

namespace {
// HEIC/HEIF photos read like any other format on the phone's side too.
[[maybe_unused]] const bool formatsRegistered = (ZVImageFormats::registerFormats(), true);

// Whether the format's reader hands out the picture already turned the way
// its file says, leaving no orientation for the viewer to apply: HEIF keeps
// its rotation in the container, which its reader applies.
bool readerAppliesOrientation(const QByteArray &format)
{
    return format == "heic" || format == "heif";
}

void setUpExiv2()
{
    // A function-local static runs its initializer once even when several threads arrive together,
    // which matters because these Exiv2 settings are global to the process.
    static const bool initialized = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // HEIC/HEIF photos keep their EXIF in the ISO media file boxes.
        Exiv2::enableBMFF(true);
        return true;
    }();
    Q_UNUSED(initialized);
}

std::unique_ptr<Exiv2::Image> openImage(const QString &localPath)
{
    // Must come before the open, since a HEIC file is only recognised once BMFF support is on.
    setUpExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(localPath).constData()));
        if (!image.get())
            return nullptr;
        // Opening only identifies the format. Without this read the EXIF table would be empty, and
        // a later writeMetadata would drop the tags already in the file.
        image->readMetadata();
        return std::unique_ptr<Exiv2::Image>(image.release());
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text).trimmed();
}
} // namespace

qint64 degreesForExifOrientation(int orientation)
{
    // Only the rotation is kept, not the mirroring: 5 gives 90 just as 6 does, and the mirrored 2
    // gives 0 like 1 and any value out of range.
    switch (orientation) {
    case 3:
    case 4:
        return 180;
    case 5:
    case 6:
        return 90;
    case 7:
    case 8:
        return 270;
    default:
        return 0;
    }
}

ImageInfo imageInfo(int fd, qint64 fileSize, const QString &localPath)
{
    // Every fact comes from one read of the photo's head.
    ImageInfo info;
    ZVImageHead head(fd, fileSize, localPath);
    const std::optional<ZVImageHead::Picture> picture = head.picture();
    // Without a picture the size stays 0 by 0, but the EXIF data is still tried.
    if (picture) {
        info.width = picture->size.width();
        info.height = picture->size.height();
    }
    Exiv2::ExifData data;
    if (!head.readExif(data))
        return info;
    try {
        const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        // A HEIC photo tagged 6 keeps orientation 0, because adding 90 would turn it twice. When
        // the picture could not be read its format is unknown, and the tag is applied.
        if (orientation != data.end() && !(picture && readerAppliesOrientation(picture->format)))
            info.orientation = degreesForExifOrientation(int(orientation->toLong()));
        auto taken = data.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        // The fallback applies only when the original date is absent, not when it is present but
        // malformed.
        if (taken == data.end())
            taken = data.findKey(Exiv2::ExifKey("Exif.Image.DateTime"));
        if (taken != data.end()) {
            // The text carries no time zone, so it is taken as this computer's local time:
            // "2016:01:01 12:00:00" at UTC+1 becomes 11:00 UTC.
            const QDateTime date =
                QDateTime::fromString(fromStd(taken->toString()), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            if (date.isValid())
                info.dateTakenMs = date.toMSecsSinceEpoch();
        }
    } catch (const std::exception &) {
    }
    // Also reached after an exception, with whatever was filled in before it.
    return info;
}

AudioInfo audioInfo(const QString &localPath)
{
    AudioInfo info;
    // Opened read-only: TagLib opens files for writing when it may, and a
    // close after writing tells the folder watchers that the song changed.
    TagLib::FileStream stream(QFile::encodeName(localPath).constData(), true);
    if (!stream.isOpen())
        return info;
    // The reference only borrows the stream, which is declared first so that it is destroyed last.
    // Fast trades accuracy of the audio properties for less reading.
    TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
    if (ref.isNull())
        return info;
    if (TagLib::Tag *tag = ref.tag()) {
        info.title = QString::fromStdWString(tag->title().toWString());
        info.artist = QString::fromStdWString(tag->artist().toWString());
        info.album = QString::fromStdWString(tag->album().toWString());
        info.genre = QString::fromStdWString(tag->genre().toWString());
        info.comment = QString::fromStdWString(tag->comment().toWString());
        info.year = tag->year();
        info.track = tag->track();
    }
    if (TagLib::AudioProperties *properties = ref.audioProperties()) {
        // Milliseconds become fractional seconds, 215500 giving 215.5; the bit rate below is in
        // kb/s.
        info.duration = properties->lengthInMilliseconds() / 1000.0;
        info.bitRate = properties->bitrate();
        info.sampleRate = properties->sampleRate();
        info.channels = properties->channels();
    }
    return info;
}

QVariantMap exif(const QString &localPath)
{
    QVariantMap result;
    ZVImageHead head(localPath);
    Exiv2::ExifData data;
    if (head.readExif(data)) {
        try {
            for (const auto &datum : data) {
                const QString name = QString::fromStdString(datum.tagName());
                // Exiv2 names tags it does not know by their hex number, and values over 256 bytes
                // are too bulky for a table of text.
                if (name.isEmpty() || name.startsWith(QStringLiteral("0x")) || datum.size() > 256)
                    continue;
                if (name == QStringLiteral("MakerNote") || name == QStringLiteral("UserComment"))
                    continue;
                // The key lacks the tag's group, so when two groups hold the same name the later
                // one wins.
                result.insert(name, fromStd(datum.toString()));
            }
        } catch (const std::exception &) {
        }
    }
    // Width and length are treated as a pair: if either is missing, both are replaced from one
    // source, so they cannot come from different ones.
    if (!result.contains(QStringLiteral("ImageWidth")) || !result.contains(QStringLiteral("ImageLength"))) {
        QVariant width = result.value(QStringLiteral("PixelXDimension"));
        QVariant height = result.value(QStringLiteral("PixelYDimension"));
        // The head is asked for the picture only when the EXIF pixel dimensions are incomplete.
        if (!width.isValid() || !height.isValid()) {
            if (const std::optional<ZVImageHead::Picture> picture = head.picture()) {
                width = QString::number(picture->size.width());
                height = QString::number(picture->size.height());
            }
        }
        if (width.isValid() && height.isValid()) {
            result.insert(QStringLiteral("ImageWidth"), width);
            result.insert(QStringLiteral("ImageLength"), height);
        }
    }
    return result;
}

namespace {
// Sets the tags on the opened image and writes its metadata back.
bool writeTags(Exiv2::Image &image, const QMap<QString, QString> &tags)
{
    try {
        Exiv2::ExifData &data = image.exifData();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            const std::string key = it.key().toStdString();
            // These tags hold numbers and are stored as unsigned 16-bit values, so
            // "Exif.Image.Orientation" with "6" becomes the number 6. Other values are handed over
            // as text, which Exiv2 parses by the tag's type. Indexing by key creates a missing
            // tag.
            if (it.key().endsWith(QStringLiteral("Orientation")) || it.key().endsWith(QStringLiteral("Dimension")))
                data[key] = uint16_t(it.value().toUInt());
            else
                data[key] = it.value().toStdString();
        }
        // Until this call the changes exist in memory only, so a bad key or value throws before
        // anything is written.
        image.writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

bool writeExif(const QString &localPath, const QMap<QString, QString> &tags)
{
    const auto image = openImage(localPath);
    return image && writeTags(*image, tags);
}

QByteArray withExif(const QByteArray &encoded, const QMap<QString, QString> &tags)
{
    setUpExiv2();
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return QByteArray();
        image->readMetadata();
        if (!writeTags(*image, tags))
            return QByteArray();
        // The image's io now holds the rewritten bytes, whose size can differ from the input's;
        // reading must start again from the beginning.
        Exiv2::BasicIo &io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
        // The buffer starts uninitialized, so a short read is rejected rather than returned with
        // garbage at its end.
        if (io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(out.size())) != long(out.size()))
            return QByteArray();
        return out;
    } catch (const std::exception &) {
        return QByteArray();
    }
}

} // namespace ZVMediaProbe
