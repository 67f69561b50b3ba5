/*
 * Turns a file model into the text shown for it, and a date into its label. displayName tries its
 * tests in a fixed order: the client's storage roots, fixed paths, the app folder table, the
 * client's special folders, known album names, and last the item's own name or last path
 * component. The first match wins, so moving a test changes the text of an item that fits several.
 * Fixed names are translation keys passed through L, while names from the phone or the table are
 * returned as they are.
 */
#include "content/ZVViewModelNames.h"

#include "Categories/NSString+Path.h"
#include "content/ZVViewModel.h"
#include "content/ZVViewModelServices.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Clock.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVVideoAlbum.h"

#include <QLocale>
#include <QRegularExpression>

using platform::L;

namespace {

// A device folder that the client does not have never matches.
bool sameFolder(const ZVDirectoryFilePtr &dir, const QString &path)
{
    const QString folder = dir ? dir->path() : QString();
    return !folder.isNull() && NSStringPath::isSamePath(folder, path);
}

// The interface language is read from the translation of "Yes": a text that starts with a capital
// Y prefers name_en, any other prefers name_ch. An empty name gives way to the other one, so the
// result is empty only when the entry has neither.
QString appNameOfEntry(const QVariantMap &entry)
{
    const QString english = entry.value(QStringLiteral("name_en")).toString();
    const QString chinese = entry.value(QStringLiteral("name_ch")).toString();
    if (L(QStringLiteral("Yes")).startsWith(QLatin1Char('Y')))
        return english.isEmpty() ? chinese : english;
    return chinese.isEmpty() ? english : chinese;
}

} // namespace

// A model without a file gives a null string. A missing client only skips the tests that need its
// folders.
QString ZVViewModelNames::displayName(const ZVViewModel &model)
{
    const ZVFilePtr file = model.zvfile();
    if (!file)
        return QString();
    ZVDeviceClient *client = model.client();
    const QString objectPath = file->path();
    const auto imageAlbum = std::dynamic_pointer_cast<ZVImageAlbum>(file);
    const auto videoAlbum = std::dynamic_pointer_cast<ZVVideoAlbum>(file);

    // A folder that matches nothing in this block goes on to the album tests if it is also an
    // album; otherwise it ends with its last path component.
    if (model.isDir()) {
        if (client && sameFolder(client->rootDir(), objectPath))
            return L(QStringLiteral("PhotoAlbumRootDirectory"));
        if (client && sameFolder(client->sdcardRootDir(), objectPath))
            return L(QStringLiteral("PhotoAlbumSDCardRootDirectory"));
        // This test and the next compare the text exactly, closing slash included, so "AllPhotos"
        // without the slash does not match here.
        if (objectPath == QStringLiteral("AllPhotos/"))
            return L(QStringLiteral("AllPhotos"));
        if (objectPath == QStringLiteral("PhotoAlbumSelfCapture/"))
            return L(QStringLiteral("PhotoAlbumSelfCapture"));
        const QString uniPath = file->uniPath();
        if (NSStringPath::isSamePath(uniPath, QStringLiteral("/ROOT__DIR/DCIM/Camera/")))
            return L(QStringLiteral("PhotoTabCamera"));
        // Images and videos from the Mac share one folder, so the kind of album picks the text. A
        // plain folder at this path gets neither and goes on to the app table.
        if (NSStringPath::isSamePath(uniPath, QStringLiteral("/ROOT__DIR/DCIM/FromMac"))) {
            if (imageAlbum)
                return L(QStringLiteral("PhotoAlbumFromMac"));
            if (videoAlbum)
                return L(QStringLiteral("VideoAlbumFromMac"));
        }
        // An entry with both names empty does not end the search, so the folder still gets a
        // readable name further down.
        const QVariantMap entry = ZVViewModelServices::appFolderEntry(model.rootRelativePath());
        if (!entry.isEmpty()) {
            const QString appName = appNameOfEntry(entry);
            if (!appName.isEmpty())
                return appName;
        }
    }

    if (imageAlbum || videoAlbum) {
        // The client's folders are compared by path before the album's name is looked at, so these
        // albums get their translated text whatever name the phone reports.
        if (client) {
            if (sameFolder(client->rootDir(), objectPath))
                return L(QStringLiteral("PhotoAlbumRootDirectory"));
            if (sameFolder(client->sdcardRootDir(), objectPath))
                return L(QStringLiteral("PhotoAlbumSDCardRootDirectory"));
            if (sameFolder(client->fromMacDir(), objectPath))
                return L(imageAlbum ? QStringLiteral("PhotoAlbumFromMac") : QStringLiteral("VideoAlbumFromMac"));
            if (sameFolder(client->cameraDir(), objectPath))
                return L(QStringLiteral("PhotoAlbumCamera"));
            if (sameFolder(client->screenshotsDir(), objectPath))
                return L(QStringLiteral("PhotoAlbumScreenshot"));
            if (sameFolder(client->screenrecordersDir(), objectPath))
                return L(QStringLiteral("VideoAlbumScreenRecorder"));
            if (sameFolder(client->quickcaptureDir(), objectPath))
                return L(QStringLiteral("PhotoAlbumQuickCapture"));
        }
        const QString albumName = file->name();
        const QList<QPair<QString, QString>> names{
            {QStringLiteral("weibo"), QStringLiteral("PhotoAlbumWeibo")},
            {QStringLiteral("notes"), QStringLiteral("PhotoAlbumNote")},
            {QStringLiteral("Download"), QStringLiteral("PhotoAlbumDownload")},
            {QStringLiteral("Camera"), QStringLiteral("PhotoAlbumCamera")},
            {QStringLiteral("WeiXin"), QStringLiteral("PhotoAlbumWeixin")},
            {QStringLiteral("Screenshots"), QStringLiteral("PhotoAlbumScreenshot")},
            {QStringLiteral("newsreader"), QStringLiteral("PhotoAlbumNewsreader")},
            {QStringLiteral("QuickCapture"), QStringLiteral("PhotoAlbumQuickCapture")},
            {QStringLiteral("<__starred_album_name__>"), QStringLiteral("PhotoAlbumStarred")},
            {ZVImageAlbumVirtualAlbum::selfTokenAlbumName(), QStringLiteral("PhotoAlbumSelfToken")},
            {ZVImageAlbumVirtualAlbum::panoramaAlbumName(), QStringLiteral("PhotoAlbumPanorama")},
            {ZVImageAlbumVirtualAlbum::garbageAlbumName(), QStringLiteral("PhotoAlbumGarbage")},
            {QStringLiteral("FromMac"), QStringLiteral("FromMac")},
            {ZVImageAlbumVirtualAlbum::starAlbumName(), QStringLiteral("PhotoAlbumStar")},
        };
        // Case is ignored, so "camera" and "CAMERA" both give PhotoAlbumCamera.
        for (const auto &[known, key] : names) {
            if (albumName.compare(known, Qt::CaseInsensitive) == 0)
                return L(key);
        }
        // The prefix goes into the expression as it stands, as the phone
        // names its new albums with it.
        const QRegularExpression newAlbum(QStringLiteral("^") + ZVImageAlbum::newAlbumNamePrefix() +
                                          QStringLiteral("[0-9]*$"));
        // The name must be the prefix followed by digits alone or by nothing: the prefix plus "12"
        // matches, the prefix plus "12a" does not and is shown as it is. A prefix that makes the
        // expression invalid also ends there.
        if (albumName.startsWith(ZVImageAlbum::newAlbumNamePrefix()) && newAlbum.isValid() &&
            newAlbum.match(albumName).hasMatch())
            return L(QStringLiteral("NEWALBUM"));
        if (!albumName.isEmpty())
            return albumName;
        // An album the phone names with no text is named by its folder.
        const QString folderName = NSStringZVPath::lastPathComponent(objectPath);
        return folderName.isEmpty() ? L(QStringLiteral("(Untitled)")) : folderName;
    }
    return NSStringZVPath::lastPathComponent(objectPath);
}

QString ZVViewModelNames::dateLocalized(const QDateTime &date, bool album)
{
    if (album)
        return QString(QLatin1String(""));
    if (!date.isValid())
        return QString(QLatin1String(""));
    const QLocale locale;
    const QDateTime local = platform::LocalZone::toLocal(date);
    // Days are compared by calendar date, not by elapsed hours: at 00:01 an item from 23:59 is
    // already "Yesterday". A date after today gets the full date form.
    const QDate today = platform::Clock::now().date();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == today)
        return QStringLiteral("%1, %2").arg(L(QStringLiteral("Today")), time);
    if (local.date() == today.addDays(-1))
        return QStringLiteral("%1, %2").arg(L(QStringLiteral("Yesterday")), time);
    return locale.toString(local.date(), platform::Localization::mediumDateFormat(locale)) + QStringLiteral(", ") +
           time;
}
