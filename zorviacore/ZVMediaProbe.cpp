#include "zorviacore/ZVMediaProbe.h"

#include "ImageFormats/ZVImageFormats.h"

#include <QFile>
#include <QImageReader>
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
    setUpExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(localPath).constData()));
        if (!image.get())
            return nullptr;
        image->readMetadata();
        return std::unique_ptr<Exiv2::Image>(image.release());
    } catch (const std::exception &) {
        return nullptr;
    }
}

// The EXIF of the photo at the path; none when no EXIF can be read from it.
// HEIF photos get theirs through the HEIF reader, which finds the EXIF item
// wherever the file's item locations put it.
std::optional<Exiv2::ExifData> readExif(const QString &localPath)
{
    QFile file(localPath);
    if (file.open(QIODevice::ReadOnly)) {
        Exiv2::ExifData heif;
        if (ZVImageFormats::readHeifExif(&file, heif))
            return heif;
    }
    const auto image = openImage(localPath);
    if (!image)
        return std::nullopt;
    return image->exifData();
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text).trimmed();
}
} // namespace

qint64 degreesForExifOrientation(int orientation)
{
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

ImageInfo imageInfo(const QString &localPath)
{
    ImageInfo info;
    QImageReader reader(localPath);
    const QSize size = reader.size();
    if (size.isValid()) {
        info.width = size.width();
        info.height = size.height();
    }
    const std::optional<Exiv2::ExifData> exif = readExif(localPath);
    if (!exif)
        return info;
    try {
        const Exiv2::ExifData &data = *exif;
        const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != data.end() && !readerAppliesOrientation(reader.format()))
            info.orientation = degreesForExifOrientation(int(orientation->toLong()));
        auto taken = data.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (taken == data.end())
            taken = data.findKey(Exiv2::ExifKey("Exif.Image.DateTime"));
        if (taken != data.end()) {
            const QDateTime date =
                QDateTime::fromString(fromStd(taken->toString()), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            if (date.isValid())
                info.dateTakenMs = date.toMSecsSinceEpoch();
        }
    } catch (const std::exception &) {
    }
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
    if (const std::optional<Exiv2::ExifData> data = readExif(localPath)) {
        try {
            for (const auto &datum : *data) {
                const QString name = QString::fromStdString(datum.tagName());
                if (name.isEmpty() || name.startsWith(QStringLiteral("0x")) || datum.size() > 256)
                    continue;
                if (name == QStringLiteral("MakerNote") || name == QStringLiteral("UserComment"))
                    continue;
                result.insert(name, fromStd(datum.toString()));
            }
        } catch (const std::exception &) {
        }
    }
    if (!result.contains(QStringLiteral("ImageWidth")) || !result.contains(QStringLiteral("ImageLength"))) {
        QVariant width = result.value(QStringLiteral("PixelXDimension"));
        QVariant height = result.value(QStringLiteral("PixelYDimension"));
        if (!width.isValid() || !height.isValid()) {
            const QSize size = QImageReader(localPath).size();
            if (size.isValid()) {
                width = QString::number(size.width());
                height = QString::number(size.height());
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
            if (it.key().endsWith(QStringLiteral("Orientation")) || it.key().endsWith(QStringLiteral("Dimension")))
                data[key] = uint16_t(it.value().toUInt());
            else
                data[key] = it.value().toStdString();
        }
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
        Exiv2::BasicIo &io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
        if (io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(out.size())) != long(out.size()))
            return QByteArray();
        return out;
    } catch (const std::exception &) {
        return QByteArray();
    }
}

} // namespace ZVMediaProbe
