/*
 * Works out what an item is called, whether two items are the same one, and what kind of media a
 * file name stands for, all from text without touching the disk. The name comes from a stored name
 * or a path. The extension checks then look the lower-cased extension up in fixed tables, one set
 * for each media kind and a map for MIME types. The sets and the map are independent, so a change
 * to one leaves the others as they were.
 */
#include "zorviacore/ZVFile.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"

#include <QSet>

namespace {
const QSet<QString> &imageExts()
{
    // Built on the first call and shared from then on; entries must be lower case and without a
    // dot, because the lookups lower the extension before searching.
    static const QSet<QString> exts{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("webp"),
                                    QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("dng"),
                                    QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("jfif")};
    return exts;
}
const QSet<QString> &videoExts()
{
    static const QSet<QString> exts{QStringLiteral("mp4"), QStringLiteral("3gp"), QStringLiteral("mkv"),
                                    QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("webm"),
                                    QStringLiteral("m4v"), QStringLiteral("ts")};
    return exts;
}
const QSet<QString> &audioExts()
{
    static const QSet<QString> exts{QStringLiteral("mp3"), QStringLiteral("ogg"),  QStringLiteral("flac"),
                                    QStringLiteral("m4a"), QStringLiteral("aac"),  QStringLiteral("wav"),
                                    QStringLiteral("amr"), QStringLiteral("opus"), QStringLiteral("wma")};
    return exts;
}
} // namespace

QString ZVFile::name() const
{
    // A stored name wins over both paths, and an empty one counts as not set.
    if (const QString &own = m_rare.get().name; !own.isEmpty())
        return own;
    // The uniPath is consulted only when there is no path: a path of "/DCIM/a.jpg" gives "a.jpg"
    // whatever the uniPath says.
    return NSStringZVPath::lastPathComponent(m_path.isEmpty() ? m_uniPath : m_path);
}

QByteArray ZVFile::rawName() const
{
    return ZVConfinedTree::encodeName(name());
}

bool ZVFile::isEqual(const ZVFile &other) const
{
    // As soon as one side has a path, paths alone decide, so an item with a path differs from one
    // without even when their uniPaths match.
    if (!m_path.isEmpty() || !other.m_path.isEmpty())
        return m_path == other.m_path;
    // Two items with neither path nor uniPath are unequal, which keeps blank items from being
    // taken for one another; even a blank item compared with itself gives false.
    return !m_uniPath.isEmpty() && m_uniPath == other.m_uniPath;
}

bool ZVFile::isAlbumMarkFile() const
{
    // The match is exact and case-sensitive.
    return name() == QStringLiteral(".album");
}

bool ZVFile::isSupportedImageExt(const QString &extension)
{
    return imageExts().contains(extension.toLower());
}

// Expects a bare name, since the hidden test looks at the first character only: "IMG.JPG" passes,
// ".IMG.jpg" and "clip.mp4" do not.
bool ZVFile::isPhotoSyncFileName(const QString &name)
{
    // Hidden names are never the user's photos: the phone's and the
    // computer's own files (thumbnails, the temporaries of a write in
    // progress, ".<name>.atomic-XXXXXX") start with a dot.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           isSupportedImageExt(NSStringZVPath::pathExtension(name));
}

bool ZVFile::isSupportedVideoExt(const QString &extension)
{
    return videoExts().contains(extension.toLower());
}

bool ZVFile::isSupportedAudioExt(const QString &extension)
{
    return audioExts().contains(extension.toLower());
}

QString ZVFile::mimeTypeForPath(const QString &path)
{
    return mimeTypeForExtension(NSStringZVPath::pathExtension(path));
}

QString ZVFile::mimeTypeForExtension(const QString &extension)
{
    static const QMap<QString, QString> types{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jfif"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("3gp"), QStringLiteral("video/3gpp")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("flac"), QStringLiteral("audio/flac")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    // A missing key yields an empty string, the answer for an unknown type.
    return types.value(extension.toLower());
}
