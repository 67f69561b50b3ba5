/*
 * Fills a simulated phone on the local disk with generated content. Each generator makes the
 * folder its file needs, writes the file, and answers false when a step it checks fails; they
 * share no state, so they can be called on their own and in any order. create() first has
 * ZVPhoneFolder create the phone, takes the storage path from it, then writes a fixed set of files
 * and a clipboard entry, stopping at the first failure. createIfNeeded() calls create() only when
 * the phones directory holds no phone.
 */
#include "zorviacore/ZVDemoPhone.h"

#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVMediaProbe.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"
#include "zorviacore/ZVVideoMedia.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

// Makes the folder that will hold localPath, not localPath itself: for /a/b/c.jpg it makes /a/b.
// mkpath also answers true when the folder is already there, so the generators can call this every
// time.
bool ensureFolder(const QString &localPath)
{
    return QDir().mkpath(QFileInfo(localPath).absolutePath());
}

// Shared by photos, song covers and video posters: a diagonal gradient from a lighter to a darker
// shade of color, with the label centred on it. An empty label leaves just the gradient.
QImage picture(const QSize &size, const QColor &color, const QString &label)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, color.lighter(140));
    gradient.setColorAt(1, color.darker(160));
    // A new RGB32 image holds uninitialised pixels, so the fill has to cover the whole rectangle.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // A tenth of the height, so 480 pixels give 48-pixel text. The floor of 10 takes over below a
    // height of 100 and keeps the size above zero, as setPixelSize requires.
    font.setPixelSize(std::max(10, size.height() / 10));
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    painter.end();
    return image;
}

} // namespace

// exifOrientation goes into the tag alone: the pixels are not turned, and the dimension tags give
// the size as drawn. With an invalid date the label is empty and both date tags are left out.
bool ZVDemoPhone::writePhoto(const QString &localPath, const QSize &size, const QDateTime &taken, const QColor &color,
                             int exifOrientation)
{
    if (!ensureFolder(localPath))
        return false;
    const QImage image = picture(size, color, taken.toString(QStringLiteral("yyyy-MM-dd")));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 85))
        return false;
    // EXIF fractions are given as numerator/denominator text: 22/10 is an f-number of 2.2, and
    // 39/10 a focal length of 3.9 mm.
    QMap<QString, QString> tags{
        {QStringLiteral("Exif.Image.Make"), QStringLiteral("Orvello")},
        {QStringLiteral("Exif.Image.Model"), QStringLiteral("Simulated Phone")},
        {QStringLiteral("Exif.Image.Orientation"), QString::number(exifOrientation)},
        {QStringLiteral("Exif.Photo.PixelXDimension"), QString::number(size.width())},
        {QStringLiteral("Exif.Photo.PixelYDimension"), QString::number(size.height())},
        {QStringLiteral("Exif.Photo.ExposureTime"), QStringLiteral("1/60")},
        {QStringLiteral("Exif.Photo.FNumber"), QStringLiteral("22/10")},
        {QStringLiteral("Exif.Photo.FocalLength"), QStringLiteral("39/10")},
    };
    if (taken.isValid()) {
        // EXIF separates the date part with colons too, as in 2016:05:10 11:30:00.
        const QString text = taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        tags.insert(QStringLiteral("Exif.Photo.DateTimeOriginal"), text);
        tags.insert(QStringLiteral("Exif.Image.DateTime"), text);
    }
    // Written complete in one go, so that a watcher of the folder never
    // reads the photo between its pixels and its EXIF.
    const QByteArray photo = ZVMediaProbe::withExif(jpeg, tags);
    QFile file(localPath);
    // The empty check comes first, so a failed tagging step neither creates nor truncates the
    // file. A short write counts as failure too.
    return !photo.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(photo) == photo.size();
}

// Works in two passes over the same path: QFile writes the bare frames, then TagLib reopens the
// file by name and adds the ID3v2 tag with the cover.
bool ZVDemoPhone::writeSong(const QString &localPath, const QString &title, const QString &artist, const QString &album,
                            int seconds, int track)
{
    if (!ensureFolder(localPath))
        return false;
    // Silent MPEG-1 Layer III frames: 128 kbit/s, 44.1 kHz, 417 bytes each,
    // about 38 frames a second.
    QByteArray frame(417, '\0');
    // Only the four header bytes are set; the other 413 stay zero, and this one frame is repeated
    // for the whole song.
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Zero or negative seconds still give one second's worth of frames. Three seconds give 114
    // frames, or 47,538 bytes before the tag is added.
    const int frames = std::max(1, seconds) * 38;
    for (int i = 0; i < frames; ++i)
        file.write(frame);
    // Closing flushes the buffered frames; TagLib opens the path separately and could otherwise
    // read an incomplete file.
    file.close();
    TagLib::MPEG::File song(QFile::encodeName(localPath).constData());
    // Passing true makes a tag when the file has none, as here. The tag belongs to song and must
    // not be deleted.
    TagLib::ID3v2::Tag *tag = song.isValid() ? song.ID3v2Tag(true) : nullptr;
    if (!tag)
        return false;
    tag->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(artist.toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(album.toStdString(), TagLib::String::UTF8));
    tag->setGenre(TagLib::String("Demo"));
    tag->setYear(2016);
    tag->setTrack(uint(track));
    // The album's cover, as a phone's songs usually carry one: a picture in
    // a colour of the album's own, with its name.
    QByteArray cover;
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    // The hue comes from the album name, so songs of one album get the same cover. The remainder
    // is taken before the cast to int, which keeps it within 0 to 359.
    if (!picture(QSize(300, 300), QColor::fromHsv(int(qHash(album) % 360), 150, 190), album).save(&buffer, "JPEG", 85))
        return false;
    auto *coverFrame = new TagLib::ID3v2::AttachedPictureFrame();
    coverFrame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    coverFrame->setMimeType("image/jpeg");
    coverFrame->setPicture(TagLib::ByteVector(cover.constData(), uint(cover.size())));
    // The tag takes ownership of the frame here, so this method must not delete it.
    tag->addFrame(coverFrame);
    return song.save(TagLib::MPEG::File::ID3v2);
}

// The poster's path is derived from the clip's: /Movies/Holiday.mp4 gets
// /Movies/.thumbnails/Holiday.jpg. The clip is written first, so false can also mean that the clip
// exists but its poster could not be saved.
bool ZVDemoPhone::writeVideo(const QString &localPath, const QColor &posterColor, double seconds, const QSize &size)
{
    if (!ensureFolder(localPath))
        return false;
    if (!ZVVideoMedia::writeClip(localPath, seconds, size, posterColor))
        return false;
    const QFileInfo info(localPath);
    const QString poster =
        info.absolutePath() + QStringLiteral("/.thumbnails/") + info.completeBaseName() + QStringLiteral(".jpg");
    // A failure here shows up in the save below, which cannot write into a missing folder.
    ensureFolder(poster);
    return picture(size, posterColor, info.completeBaseName()).save(poster, "JPEG", 80);
}

bool ZVDemoPhone::writeTextFile(const QString &localPath, const QString &text)
{
    if (!ensureFolder(localPath))
        return false;
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // write() answers -1 on error, so empty text, which writes 0 bytes, counts as success.
    return file.write(text.toUtf8()) >= 0;
}

bool ZVDemoPhone::writePdf(const QString &localPath, const QString &text)
{
    if (!ensureFolder(localPath))
        return false;
    QPdfWriter writer(localPath);
    writer.setTitle(text);
    QPainter painter(&writer);
    // The painter stays inactive when painting on the writer could not begin, for example because
    // the path cannot be opened for writing.
    if (!painter.isActive())
        return false;
    painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter, text);
    return painter.end();
}

bool ZVDemoPhone::create(const QString &path, platform::Error *error)
{
    // The user's name for the phone is what the sidebar shows and what the
    // sync prompts say; both come from it, so they name the phone alike.
    const QVariantMap identity{{QStringLiteral("phoneName"), QStringLiteral("Demo Phone")},
                               {QStringLiteral("friendlyName"), QStringLiteral("Demo Phone")},
                               {QStringLiteral("model"), QStringLiteral("Orvello Demo")},
                               {QStringLiteral("productName"), QStringLiteral("Orvello Demo")},
                               {QStringLiteral("batteryPercentage"), 76}};
    if (!ZVPhoneFolder::create(path, identity, {}, error))
        return false;
    const ZVPhoneFolder phone(path);
    const QString storage = phone.storagePath();
    const QList<QColor> colors{QColor(0x2e7d32), QColor(0x1565c0), QColor(0xc62828),
                               QColor(0xef6c00), QColor(0x6a1b9a), QColor(0x00838f)};
    const QDateTime base(QDate(2016, 5, 1), QTime(10, 30));
    // Each step below runs only while ok is still true, so the first failure skips all later
    // writes; files written before it stay.
    bool ok = true;
    for (int i = 0; i < colors.size(); ++i) {
        // Each photo is 9 days and one hour later than the one before: i = 1 gives 10 May 2016 at
        // 11:30 and the name IMG_20160510_113000.jpg, so the names never collide.
        const QDateTime taken = base.addDays(i * 9).addSecs(i * 3600);
        ok = ok && writePhoto(storage + QStringLiteral("/DCIM/Camera/IMG_") +
                                  taken.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".jpg"),
                              QSize(640, 480), taken, colors.at(i));
    }
    ok = ok && writePhoto(storage + QStringLiteral("/DCIM/Camera/PANO_20160601_120000.jpg"), QSize(2400, 600),
                          QDateTime(QDate(2016, 6, 1), QTime(12, 0)), QColor(0x37474f));
    ok = ok && writePhoto(storage + QStringLiteral("/Pictures/Screenshots/Screenshot_20160602.jpg"), QSize(360, 640),
                          QDateTime(QDate(2016, 6, 2), QTime(9, 0)), QColor(0x455a64));
    ok = ok && writeSong(storage + QStringLiteral("/Music/Morning Walk.mp3"), QStringLiteral("Morning Walk"),
                         QStringLiteral("The Demo Band"), QStringLiteral("First Light"), 3, 1);
    ok = ok && writeSong(storage + QStringLiteral("/Music/Evening Tide.mp3"), QStringLiteral("Evening Tide"),
                         QStringLiteral("The Demo Band"), QStringLiteral("First Light"), 4, 2);
    ok = ok && writeSong(storage + QStringLiteral("/Music/City Lights.mp3"), QStringLiteral("City Lights"),
                         QStringLiteral("Night Owls"), QStringLiteral("After Hours"), 3, 1);
    ok = ok && writeVideo(storage + QStringLiteral("/DCIM/Camera/VID_20160510_101500.mp4"), QColor(0x283593), 4);
    ok = ok && writeVideo(storage + QStringLiteral("/Movies/Holiday.mp4"), QColor(0x4e342e), 9);
    ok = ok &&
         writeTextFile(storage + QStringLiteral("/Documents/Welcome.txt"),
                       QStringLiteral("Welcome to Tandemo. This phone is a demo; its files live on this computer.\n"));
    ok = ok && writePdf(storage + QStringLiteral("/Documents/Guide.pdf"), QStringLiteral("Tandemo demo guide"));
    ok = ok && writeTextFile(storage + QStringLiteral("/Download/notes.txt"), QStringLiteral("Downloaded notes\n"));
    // The clipboard goes directly under path, while the media above goes under the phone's storage
    // path.
    ok = ok && ZVPhoneFolder::writeJson(
                   path + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName,
                   QVariantList{QVariantMap{{QStringLiteral("text"), QStringLiteral("Hello from the demo phone")},
                                            {QStringLiteral("timestamp"), qint64(1462098600000)}}});
    // The generators answer only true or false, so whichever step failed, the caller gets the same
    // IOFailure with the phone's path.
    if (!ok && error)
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, path);
    return ok;
}

// createdPath is set only when a phone was made just now; when one was already there it is left
// untouched, so a caller can tell the two cases apart.
bool ZVDemoPhone::createIfNeeded(QString *createdPath, platform::Error *error)
{
    const QString phones = ZVPhoneFolder::phonesDirectory();
    ZVPhoneFolder::adoptEarlierPhonesDirectory();
    QDir().mkpath(phones);
    // A computer without Wi-Fi gets the simulated network, so the demo
    // phone can also be paired wirelessly.
    ZVSimulatedWirelessNetwork::createIfNoWifi(phones);
    // One folder that passes isPhone() is enough, whatever its name, to keep the demo phone from
    // being added.
    for (const QFileInfo &entry : QDir(phones).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ZVPhoneFolder(entry.absoluteFilePath()).isPhone())
            return true;
    const QString path = phones + QLatin1Char('/') + DemoFolderName;
    if (!create(path, error))
        return false;
    if (createdPath)
        *createdPath = path;
    return true;
}
