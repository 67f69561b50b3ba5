#include "zorviacore/ZVMediaProbe.h"

#include <QFile>
#include <QImageReader>
#include <QMap>

#include <exiv2/exiv2.hpp>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

namespace ZVMediaProbe {

namespace {
std::unique_ptr<Exiv2::Image> openImage(const QString &localPath)
{
    static const bool initialized = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    Q_UNUSED(initialized);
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
    const auto image = openImage(localPath);
    if (!image)
        return info;
    try {
        const Exiv2::ExifData &data = image->exifData();
        const auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != data.end())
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
    const auto image = openImage(localPath);
    if (image) {
        try {
            for (const auto &datum : image->exifData()) {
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

bool writeExif(const QString &localPath, const QMap<QString, QString> &tags)
{
    const auto image = openImage(localPath);
    if (!image)
        return false;
    try {
        Exiv2::ExifData &data = image->exifData();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            const std::string key = it.key().toStdString();
            if (it.key().endsWith(QStringLiteral("Orientation")) || it.key().endsWith(QStringLiteral("Dimension")))
                data[key] = uint16_t(it.value().toUInt());
            else
                data[key] = it.value().toStdString();
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace ZVMediaProbe
