#include "content/ZVViewModel.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+Resize.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Categories/NSString+MD5.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "content/ZVFaceDetector.h"
#include "content/ZVViewModelServices.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSImage+ZVRotation.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <cerrno>
#include <cmath>

using platform::L;

namespace {

template <class T>
std::shared_ptr<T> as(const ZVFilePtr &file)
{
    return std::dynamic_pointer_cast<T>(file);
}

QString dirPath(const ZVDirectoryFilePtr &dir)
{
    return dir ? dir->path() : QString();
}

// A device folder that the client does not have never matches.
bool sameFolder(const ZVDirectoryFilePtr &dir, const QString &path)
{
    const QString folder = dirPath(dir);
    return !folder.isNull() && NSStringPath::isSamePath(folder, path);
}

QString parentOf(const QString &uniPath)
{
    return NSStringZVPath::stringByDeletingLastPathComponent(uniPath);
}

QString appNameOfEntry(const QVariantMap &entry)
{
    const QString english = entry.value(QStringLiteral("name_en")).toString();
    const QString chinese = entry.value(QStringLiteral("name_ch")).toString();
    if (L(QStringLiteral("Yes")).startsWith(QLatin1Char('Y')))
        return english.isEmpty() ? chinese : english;
    return chinese.isEmpty() ? english : chinese;
}

// Draws the picture into the target (top-left geometry) under a shadow that
// falls the given points downward.
void drawWithShadow(QPainter &painter, const QImage &picture, const QRectF &target, qreal blur, const QColor &color,
                    qreal downward)
{
    if (picture.isNull() || target.isEmpty())
        return;
    const QImage scaled = picture.size() == target.size().toSize()
                              ? picture
                              : picture.scaled(target.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shadow = NSShadowVTExtension::shadowImageOfShape(scaled, blur, color);
    const qreal grow = (shadow.width() - scaled.width()) / 2.0;
    painter.drawImage(QPointF(target.x() - grow, target.y() - grow + downward), shadow);
    painter.drawImage(target, scaled);
}

// Resource pictures (the album frames, the folder), loaded once for all
// threads: covers and app icons are composed on the framework's and the
// downloader's threads, away from the main-thread picture cache.
QImage sharedPicture(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, QImage> frames;
    QMutexLocker lock(&mutex);
    const auto it = frames.constFind(name);
    if (it != frames.cend())
        return *it;
    QImage frame;
    const QString base = platform::AppInfo::resourcePath(QStringLiteral("images/") + name);
    if (QFileInfo::exists(base + QStringLiteral(".png"))) {
        frame = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        QSvgRenderer renderer(base + QStringLiteral(".svg"));
        if (renderer.isValid()) {
            frame = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            renderer.render(&painter);
        }
    }
    frames.insert(name, frame);
    return frame;
}

QImage newTransparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

ZVViewModelPtr ZVViewModel::initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    ZVViewModelPtr model = create();
    model->setClient(client);
    model->setZvfile(file);
    return model;
}

ZVViewModelPtr ZVViewModel::initWithFolderPathWithClient(const QString &path, ZVDeviceClient *client)
{
    return initWithZVFileWithClient(ZVDirectoryFile::directoryWithPath(path), client);
}

ZVViewModel::ZVViewModel(QObject *parent) : QObject(parent)
{
    // Data providers make models on background queues; a model belongs to
    // the main thread so that it can always be deleted there.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());
}

ZVViewModel::~ZVViewModel() = default;

void ZVViewModel::dispose(ZVViewModel *model)
{
    if (!model)
        return;
    // The last owner may be a framework thread; the object goes on its own.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == model->thread() || model->thread() != app->thread())
        delete model;
    else
        model->deleteLater();
}

// ---------------------------------------------------------------- kinds

void ZVViewModel::setZvfile(const ZVFilePtr &file)
{
    if (file == m_zvfile)
        return;
    m_zvfile = file;
    m_isPanoramaImage = false;
    m_path = file ? file->path() : QString();

    m_isAlbum = bool(as<ZVAlbum>(file));
    m_isDir = m_isAlbum || (file && file->isDirectory());

    m_isVideo = false;
    m_isAudio = false;
    m_isImage = false;
    bool selfie = false;
    if (as<ZVVideoFile>(file)) {
        m_isVideo = true;
    } else if (as<ZVAudioFile>(file)) {
        m_isAudio = true;
    } else if (const auto image = as<ZVImageFile>(file)) {
        m_isImage = true;
        const QString nameSource = !m_path.isEmpty() ? m_path : image->uniPath();
        const QString name = NSStringZVPath::lastPathComponent(nameSource);
        const QString cameraPath = m_client ? dirPath(m_client->cameraDir()) : QString();
        const bool inCameraByClient = !cameraPath.isEmpty() && m_path.startsWith(cameraPath);

        if (name.startsWith(QStringLiteral("PANO"))) {
            const QString cameraUni = parentOf(ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath());
            if (nameSource.startsWith(cameraUni) || inCameraByClient) {
                const qint64 longSide = std::max(image->width(), image->height());
                const qint64 shortSide = std::min(image->width(), image->height());
                m_isPanoramaImage = longSide > 1043 && shortSide > 306 && double(longSide) / double(shortSide) >= 2.5;
            }
        }
        m_isStarImage = image->starred();

        const QString selfieUni = parentOf(ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath());
        if (!nameSource.isEmpty() && (nameSource.startsWith(selfieUni) || inCameraByClient)) {
            static const QRegularExpression selfieName(QStringLiteral("^img\\w*f.[a-z]+$"),
                                                       QRegularExpression::CaseInsensitiveOption);
            selfie = selfieName.isValid() && selfieName.match(name).hasMatch();
        }
    } else {
        m_isImage = bool(as<ZVImageAlbum>(file));
    }
    // A model that is given a file that is not self-taken stops showing as one.
    m_isSelfieImage = selfie;

    if (!m_path.isNull())
        recomputeRootRelativePath(true);
}

void ZVViewModel::recomputeRootRelativePath(bool dropTrailingSlash)
{
    const QString root = m_client ? dirPath(m_client->rootDir()) : QString();
    if (!root.isEmpty()) {
        QString relative = m_path;
        m_rootRelativePath = relative.replace(root, QString());
    }
    m_rootRelativePath = m_rootRelativePath.toLower();
    if (dropTrailingSlash && m_rootRelativePath.endsWith(QLatin1Char('/')))
        m_rootRelativePath.chop(1);
}

bool ZVViewModel::isStarImage() const
{
    if (const auto image = as<ZVImageFile>(m_zvfile))
        return m_isStarImage || image->starred();
    return m_isStarImage;
}

bool ZVViewModel::isHiddenFile() const
{
    return rawfilename().startsWith(QLatin1Char('.'));
}

// ---------------------------------------------------------------- guarded fields

QString ZVViewModel::thumbnailError() const
{
    QMutexLocker lock(&m_lock);
    return m_thumbnailError;
}

void ZVViewModel::setThumbnailError(const QString &error)
{
    QMutexLocker lock(&m_lock);
    m_thumbnailError = error;
}

QUrl ZVViewModel::cachedURL() const
{
    QMutexLocker lock(&m_lock);
    return m_cachedURL;
}

void ZVViewModel::setCachedURL(const QUrl &url)
{
    QMutexLocker lock(&m_lock);
    m_cachedURL = url;
}

QUrl ZVViewModel::previewItemURL() const
{
    const QUrl cached = cachedURL();
    return cached.isValid() ? cached : m_previewItemURL;
}

QVariant ZVViewModel::expandState() const
{
    QMutexLocker lock(&m_lock);
    return m_expandState;
}

void ZVViewModel::setExpandState(const QVariant &state)
{
    QMutexLocker lock(&m_lock);
    m_expandState = state;
}

bool ZVViewModel::gotAppIcon() const
{
    QMutexLocker lock(&m_lock);
    return m_gotAppIcon;
}

void ZVViewModel::setGotAppIcon(bool got)
{
    {
        QMutexLocker lock(&m_lock);
        m_gotAppIcon = got;
    }
    Q_EMIT gotAppIconChanged(got);
}

QString ZVViewModel::iconDownloadUUID() const
{
    QMutexLocker lock(&m_lock);
    return m_iconDownloadUUID;
}

void ZVViewModel::setIconDownloadUUID(const QString &uuid)
{
    QMutexLocker lock(&m_lock);
    m_iconDownloadUUID = uuid;
}

ZVOperationPtr ZVViewModel::loadThumbnailOperation() const
{
    QMutexLocker lock(&m_lock);
    return m_loadThumbnailOperation;
}

void ZVViewModel::setLoadThumbnailOperation(const ZVOperationPtr &operation)
{
    QMutexLocker lock(&m_lock);
    m_loadThumbnailOperation = operation;
}

// ---------------------------------------------------------------- names, sizes, dates

QString ZVViewModel::rawfilename() const
{
    if (!m_zvfile)
        return QString();
    const QString uniPath = m_zvfile->uniPath();
    return NSStringZVPath::lastPathComponent(!uniPath.isEmpty() ? uniPath : m_zvfile->path());
}

QString ZVViewModel::name() const
{
    return m_zvfile ? m_zvfile->name() : QString();
}

QString ZVViewModel::displayname() const
{
    if (!m_zvfile)
        return QString();
    ZVDeviceClient *client = m_client.data();
    const QString objectPath = m_zvfile->path();
    const auto imageAlbum = as<ZVImageAlbum>(m_zvfile);
    const auto videoAlbum = as<ZVVideoAlbum>(m_zvfile);

    if (m_isDir) {
        if (client && sameFolder(client->rootDir(), objectPath))
            return L(QStringLiteral("PhotoAlbumRootDirectory"));
        if (client && sameFolder(client->sdcardRootDir(), objectPath))
            return L(QStringLiteral("PhotoAlbumSDCardRootDirectory"));
        if (objectPath == QStringLiteral("AllPhotos/"))
            return L(QStringLiteral("AllPhotos"));
        if (objectPath == QStringLiteral("PhotoAlbumSelfCapture/"))
            return L(QStringLiteral("PhotoAlbumSelfCapture"));
        const QString uniPath = m_zvfile->uniPath();
        if (NSStringPath::isSamePath(uniPath, QStringLiteral("/ROOT__DIR/DCIM/Camera/")))
            return L(QStringLiteral("PhotoTabCamera"));
        if (NSStringPath::isSamePath(uniPath, QStringLiteral("/ROOT__DIR/DCIM/FromMac"))) {
            if (imageAlbum)
                return L(QStringLiteral("PhotoAlbumFromMac"));
            if (videoAlbum)
                return L(QStringLiteral("VideoAlbumFromMac"));
        }
        const QVariantMap entry = ZVViewModelServices::appFolderEntry(m_rootRelativePath);
        if (!entry.isEmpty()) {
            const QString appName = appNameOfEntry(entry);
            if (!appName.isEmpty())
                return appName;
        }
    }

    if (imageAlbum || videoAlbum) {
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
        const QString albumName = m_zvfile->name();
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
        for (const auto &[known, key] : names) {
            if (albumName.compare(known, Qt::CaseInsensitive) == 0)
                return L(key);
        }
        // The prefix goes into the expression as it stands, as the phone
        // names its new albums with it.
        const QRegularExpression newAlbum(QStringLiteral("^") + ZVImageAlbum::newAlbumNamePrefix() +
                                          QStringLiteral("[0-9]*$"));
        if (albumName.startsWith(ZVImageAlbum::newAlbumNamePrefix()) && newAlbum.isValid() &&
            newAlbum.match(albumName).hasMatch())
            return L(QStringLiteral("NEWALBUM"));
        return albumName;
    }
    return NSStringZVPath::lastPathComponent(objectPath);
}

quint64 ZVViewModel::filesize() const
{
    if (m_isAlbum || !m_zvfile)
        return 0;
    return quint64(std::max<qint64>(0, m_zvfile->size()));
}

qint64 ZVViewModel::albumId() const
{
    if (const auto album = as<ZVAlbum>(m_zvfile))
        return album->albumId();
    if (const auto image = as<ZVImageFile>(m_zvfile))
        return image->albumId();
    if (const auto song = as<ZVAudioFile>(m_zvfile)) {
        if (const auto album = song->album())
            return album->albumId();
        return song->albumId();
    }
    return -1;
}

double ZVViewModel::duration() const
{
    if (const auto video = as<ZVVideoFile>(m_zvfile))
        return video->duration();
    if (const auto song = as<ZVAudioFile>(m_zvfile))
        return song->duration();
    return 0;
}

QDateTime ZVViewModel::createdDate() const
{
    if (m_isAlbum || !m_zvfile)
        return QDateTime();
    return m_zvfile->createdDate();
}

QDateTime ZVViewModel::modifiedDate() const
{
    if (m_isAlbum || !m_zvfile)
        return QDateTime();
    return m_zvfile->modifiedDate();
}

void ZVViewModel::setCreatedDate(const QDateTime &date)
{
    if (m_isAlbum || !m_zvfile)
        return;
    m_zvfile->setCreatedDate(date);
}

QString ZVViewModel::dateLocalized(const QDateTime &date) const
{
    if (m_isAlbum)
        return QString(QLatin1String(""));
    if (!date.isValid())
        return QString(QLatin1String(""));
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QDate today = platform::Clock::now().date();
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == today)
        return QStringLiteral("%1, %2").arg(L(QStringLiteral("Today")), time);
    if (local.date() == today.addDays(-1))
        return QStringLiteral("%1, %2").arg(L(QStringLiteral("Yesterday")), time);
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") + time;
}

QString ZVViewModel::createdDateLocalized() const
{
    return dateLocalized(createdDate());
}

QString ZVViewModel::modifiedDateLocalized() const
{
    return dateLocalized(modifiedDate());
}

QString ZVViewModel::fileKind() const
{
    const QString extension = NSStringZVPath::pathExtension(m_path);
    if (extension.isEmpty())
        return QString();
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    return type.comment();
}

qint64 ZVViewModel::thumbnailOrientation() const
{
    if (const auto image = as<ZVImageFile>(m_zvfile))
        return image->orientation();
    return 0;
}

void ZVViewModel::setDateTrashedIfIsZVVisualFile(quint64 dateTrashed)
{
    if (const auto visual = as<ZVVisualFile>(m_zvfile)) {
        if (as<ZVImageFile>(m_zvfile) || as<ZVVideoFile>(m_zvfile))
            visual->setDateTrashed(qint64(dateTrashed));
    }
}

// ---------------------------------------------------------------- children

ZVViewModelList ZVViewModel::children()
{
    if (!m_childrenBuilt && m_zvfile && !m_zvfile->children().isEmpty()) {
        ZVViewModelList models;
        for (const ZVFilePtr &child : m_zvfile->children())
            models << initWithZVFileWithClient(child, m_client.data());
        m_childrenViewModels = models;
        m_childrenBuilt = true;
    }
    return m_childrenViewModels;
}

void ZVViewModel::setZVFileChildren(const ZVFileList &files)
{
    const bool showHidden = platform::UserDefaults::standard().boolForKey(ShowHiddenFilesKey);
    ZVFileList kept;
    ZVViewModelList models;
    for (const ZVFilePtr &file : files) {
        if (!file)
            continue;
        if (!showHidden && NSStringZVPath::lastPathComponent(file->path()).startsWith(QLatin1Char('.')))
            continue;
        kept << file;
        models << initWithZVFileWithClient(file, m_client.data());
    }
    m_childrenViewModels = models;
    m_childrenBuilt = true;
    if (m_zvfile)
        m_zvfile->setChildren(kept);
}

ZVViewModelPtr ZVViewModel::addZVFileChildAndCreateViewModel(const ZVFilePtr &file)
{
    if (m_zvfile) {
        ZVFileList files = m_zvfile->children();
        files << file;
        m_zvfile->setChildren(files);
    }
    ZVViewModelPtr model = initWithZVFileWithClient(file, m_client.data());
    // A model whose list was never built keeps it unbuilt: the file object
    // now holds the new child, so children() builds the whole list.
    if (m_childrenBuilt)
        m_childrenViewModels << model;
    return model;
}

void ZVViewModel::fetchChildrenCallback(ZVDeviceClient *client, ChildrenCallback callback)
{
    if (const auto album = as<ZVImageAlbum>(m_zvfile)) {
        if (callback)
            callback(album->children(), platform::Error());
        return;
    }
    if (as<ZVDirectoryFile>(m_zvfile) && client) {
        client->filesInDirectoryCallback(m_zvfile, [callback](const ZVFileList &files, const platform::Error &error) {
            if (callback)
                callback(files, error);
        });
        return;
    }
    if (callback)
        callback(ZVFileList(), platform::Error());
}

// ---------------------------------------------------------------- rename, new folder, edit

void ZVViewModel::renameToCallback(ZVDeviceClient *client, const QString &newName, ErrorCallback callback)
{
    if (newName.isNull() || newName == NSStringZVPath::lastPathComponent(m_path) || !client || !m_zvfile) {
        if (callback)
            callback(platform::Error());
        return;
    }
    ZVViewModelPtr self = shared_from_this();
    QPointer<ZVDeviceClient> guardedClient(client);
    client->renameFileWithNameAndFinishCallback(
        m_zvfile, newName, [self, guardedClient, callback](const platform::Error &error) {
            if (error) {
                const bool permission =
                    (error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::PermissionDenied) ||
                    error.localizedDescription().contains(L(QStringLiteral("File IO permission error")));
                const QString sdcard = guardedClient ? dirPath(guardedClient->sdcardRootDir()) : QString();
                if (permission && !sdcard.isEmpty() &&
                    NSStringZVPath::lowercaseStringWithSlash(self->m_path)
                        .startsWith(NSStringZVPath::lowercaseStringWithSlash(sdcard))) {
                    platform::AlertRequest alert;
                    alert.style = QStringLiteral("warning");
                    alert.informative = L(QStringLiteral("SD Card Permission Alert"));
                    alert.buttons = QStringList{L(QStringLiteral("OK"))};
                    platform::Prompter::current().runAlert(alert);
                }
            } else {
                self->m_path = self->m_zvfile ? self->m_zvfile->path() : QString();
                if (!self->m_path.isNull())
                    self->recomputeRootRelativePath(false);
            }
            if (callback)
                callback(error);
        });
}

QString ZVViewModel::newFolderName() const
{
    QSet<QString> taken;
    for (const ZVViewModelPtr &child : m_childrenViewModels) {
        if (child && child->isDir())
            taken.insert(child->rawfilename().toLower());
    }
    const QString base = L(QStringLiteral("untitled folder"));
    if (!taken.contains(base.toLower()))
        return base;
    for (int number = 2; number <= 9999; ++number) {
        const QString candidate = QStringLiteral("%1 %2").arg(base).arg(number);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
    return QStringLiteral("%1 %2").arg(base).arg(10000);
}

bool ZVViewModel::canEditName() const
{
    if (m_client && m_zvfile && m_client->isSystemFileWithFile(m_zvfile))
        return false;
    if (!m_isDir)
        return true;
    return ZVViewModelServices::appFolderEntry(m_rootRelativePath).isEmpty();
}

// ---------------------------------------------------------------- preview placeholder

bool ZVViewModel::canDownloadPreview() const
{
    if (m_isImage || m_isVideo)
        return true;
    static const QStringList previewable{QStringLiteral("txt"), QStringLiteral("rtf"),   QStringLiteral("log"),
                                         QStringLiteral("xml"), QStringLiteral("plist"), QStringLiteral("eml"),
                                         QStringLiteral("mp3")};
    return previewable.contains(NSStringZVPath::pathExtension(m_path).toLower());
}

QString ZVViewModel::desktopThumbnailPathForFile(const QString &filePath)
{
    const QByteArray uri = QUrl::fromLocalFile(filePath).toEncoded();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/thumbnails/x-large/") + digest + QStringLiteral(".png");
}

void ZVViewModel::createQLPreviewItem()
{
    // The name is the last component of a phone path with ".tmp" added, so
    // it stays one plain name inside the temporary folder.
    const QString temppath =
        NSApplicationZorvia::applicationTemporaryFolder() + QLatin1Char('/') + rawfilename() + QStringLiteral(".tmp");
    const quint64 size = filesize();
    QElapsedTimer timer;
    timer.start();
    const double begin = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
    QFile::remove(temppath);
    QFile placeholder(temppath);
    if (placeholder.open(QIODevice::WriteOnly)) {
        if (!placeholder.resize(qint64(size)))
            ZVLogger::error(
                QStringLiteral("createQLPreviewItem，temppath=%1,  truncate_error=%2").arg(temppath).arg(errno));
        placeholder.close();
    } else {
        ZVLogger::error(
            QStringLiteral("createQLPreviewItem，temppath=%1,  truncate_error=%2").arg(temppath).arg(errno));
    }
    const double end = begin + double(timer.nsecsElapsed()) / 1e9;
    ZVLogger::debug(QStringLiteral("createQLPreviewItem_truncate(),temppath=%1, fileSize=%2 ,begin=%3,end=%4, "
                                   "interval=%5")
                        .arg(temppath)
                        .arg(size)
                        .arg(begin, 0, 'f', 6)
                        .arg(end, 0, 'f', 6)
                        .arg(end - begin, 0, 'f', 6));

    const QString serial = serialNumberOf(m_client.data());
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    QImage thumbnail = cache.memCachedThumbnailWithPathWithFiledate(serial, m_path, modifiedDate());
    if (thumbnail.isNull())
        thumbnail = cache.diskCachedThumbnailWithPathWithFiledate(serial, m_path, modifiedDate());
    m_previewIcon = QImage();
    if (!thumbnail.isNull()) {
        QImage icon = newTransparentImage(QSize(270, 270));
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF card = QRectF(0, 0, 270, 270).adjusted(8, 8, -8, -8);
        QImage white = newTransparentImage(card.size().toSize());
        white.fill(Qt::white);
        painter.save();
        drawWithShadow(painter, white, card, 2.3, QColor::fromRgbF(0, 0, 0, 0.44), 3);
        painter.restore();
        painter.drawImage(QRectF(0, 0, 270, 270).adjusted(16, 16, -16, -16), thumbnail);
        painter.end();
        m_previewIcon = icon;
        // The desktop shows a file's picture from its thumbnail cache entry.
        const QString iconPath = desktopThumbnailPathForFile(temppath);
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        QImage entry = icon;
        entry.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(temppath).toString());
        entry.setText(QStringLiteral("Thumb::MTime"),
                      QString::number(modifiedDate().isValid() ? modifiedDate().toSecsSinceEpoch() : 0));
        if (!entry.save(iconPath, "PNG"))
            ZVLogger::debug(QStringLiteral("xxx"));
    }

    QFile dated(temppath);
    if (dated.open(QIODevice::ReadWrite)) {
        if (modifiedDate().isValid())
            dated.setFileTime(modifiedDate(), QFileDevice::FileModificationTime);
        if (createdDate().isValid())
            dated.setFileTime(createdDate(), QFileDevice::FileBirthTime);
        dated.close();
    }
    m_previewItemURL = QUrl::fromLocalFile(temppath);
}

QImage ZVViewModel::previewPlaceholderIcon() const
{
    return m_previewIcon;
}

void ZVViewModel::cleanQLPreviewItem()
{
    const QUrl cached = cachedURL();
    if (cached.isValid()) {
        QFile::remove(cached.toLocalFile());
        setCachedURL(QUrl());
    }
    if (m_previewItemURL.isValid()) {
        const QString file = m_previewItemURL.toLocalFile();
        QFile::remove(file);
        QFile::remove(desktopThumbnailPathForFile(file));
        m_previewItemURL = QUrl();
    }
}

// ---------------------------------------------------------------- copy, description

ZVViewModelPtr ZVViewModel::copy() const
{
    ZVViewModelPtr model = create();
    model->setZvfile(m_zvfile);
    model->m_childrenViewModels = m_childrenViewModels;
    model->m_childrenBuilt = m_childrenBuilt;
    model->setCachedURL(cachedURL());
    return model;
}

QString ZVViewModel::description() const
{
    QStringList lines;
    lines << QStringLiteral("<ZVViewModel: 0x%1>").arg(quintptr(this), 0, 16);
    QString mark;
    if (m_isImage)
        mark = QStringLiteral("🖼 ");
    else if (m_isVideo)
        mark = QStringLiteral("🎞 ");
    else if (m_isAudio)
        mark = QStringLiteral("🎧 ");
    lines << QStringLiteral("path: %1%2").arg(mark, m_path);
    lines << QStringLiteral("size: %1").arg(filesize());
    lines << QStringLiteral("created: %1").arg(createdDate().toString(Qt::ISODate));
    lines << QStringLiteral("modified: %1").arg(modifiedDate().toString(Qt::ISODate));
    if (const auto visual = as<ZVVisualFile>(m_zvfile)) {
        lines << QStringLiteral("mediaId: %1, albumId: %2").arg(visual->mediaId()).arg(visual->albumId());
        lines << QStringLiteral("size in pixels: %1 x %2, orientation: %3")
                     .arg(visual->width())
                     .arg(visual->height())
                     .arg(visual->orientation());
        lines << QStringLiteral("mimeType: %1, duration: %2").arg(visual->mimeType()).arg(visual->duration());
    } else if (const auto song = as<ZVAudioFile>(m_zvfile)) {
        lines << QStringLiteral("mediaId: %1, albumId: %2, mimeType: %3, duration: %4")
                     .arg(song->mediaId())
                     .arg(song->albumId())
                     .arg(song->mimeType())
                     .arg(song->duration());
        lines << QStringLiteral("title: %1, artist: %2, genre: %3, composer: %4")
                     .arg(song->title(), song->artist(), song->genre(), song->composer());
        lines << QStringLiteral("comment: %1, copyright: %2, codec: %3")
                     .arg(song->comment(), song->copyright(), song->codec());
        lines << QStringLiteral("bitRate: %1, sampleRate: %2, track: %3, year: %4, playCount: %5")
                     .arg(song->bitRate())
                     .arg(song->sampleRate())
                     .arg(song->track())
                     .arg(song->year())
                     .arg(song->playCount());
        lines << QStringLiteral("frames: %1, bitsPerSample: %2, channels: %3")
                     .arg(song->frames())
                     .arg(song->bitsPerSample())
                     .arg(song->channels());
    }
    return lines.join(QLatin1Char('\n'));
}

QString ZVViewModel::serialNumberOf(ZVDeviceClient *client) const
{
    if (!client || !client->device())
        return QString();
    return client->device()->serialNumber();
}

// ---------------------------------------------------------------- icons

QImage ZVViewModel::icon()
{
    if (as<ZVImageAlbum>(m_zvfile))
        return QImage();
    const QImage app = appIcon();
    if (!app.isNull())
        return app;
    if (m_largeIcon.isNull()) {
        if (m_isDir)
            m_largeIcon = NSImageFinderImage::finderIconForLargeFolder();
        else
            m_largeIcon = NSImageFinderImage::iconForFileType(
                NSStringZVPath::pathExtension(m_zvfile ? m_zvfile->path() : m_path));
    }
    return m_largeIcon;
}

QImage ZVViewModel::smallIcon() const
{
    if (m_isDir)
        return NSImageFinderImage::finderIconForSmallFolder();
    return NSImageFinderImage::finderIconForFileType(
        NSStringZVPath::pathExtension(m_zvfile ? m_zvfile->path() : m_path));
}

bool ZVViewModel::hasAppIcon() const
{
    const QVariantMap entry = ZVViewModelServices::appFolderEntry(m_rootRelativePath);
    return entry.contains(QStringLiteral("id")) || entry.contains(QStringLiteral("imagename"));
}

QImage ZVViewModel::appIcon() const
{
    QMutexLocker lock(&m_lock);
    return m_appIcon;
}

QString ZVViewModel::appIconName() const
{
    QMutexLocker lock(&m_lock);
    return m_appIconName;
}

void ZVViewModel::loadIcon(ZVDeviceClient *client)
{
    Q_UNUSED(client);
    const QVariantMap entry = ZVViewModelServices::appFolderEntry(m_rootRelativePath);
    const QString imagename = entry.value(QStringLiteral("imagename")).toString();
    if (entry.contains(QStringLiteral("imagename"))) {
        const QImage special = specialFolderIconWithName(imagename);
        {
            QMutexLocker lock(&m_lock);
            m_appIcon = special;
            m_appIconName = imagename;
        }
        setGotAppIcon(!special.isNull());
        return;
    }
    if (entry.contains(QStringLiteral("id"))) {
        const QString appId = entry.value(QStringLiteral("id")).toString();
        const QString iconName = QStringLiteral("appicon_%1").arg(appId);
        const QImage cached = ZVThumbnailCacheCenter::sharedInstance().cachedIconWithAppId(appId);
        if (!cached.isNull()) {
            renderAppIconWithName(cached, iconName);
            setGotAppIcon(!appIcon().isNull());
            return;
        }
        if (ZVViewModelServices::connectionOK()) {
            const QString running = iconDownloadUUID();
            if (!running.isEmpty()) {
                ZVViewModelServices::cancelDownloadImageWithUUID(running);
                setIconDownloadUUID(QString());
            }
            const QString uuid = NSStringZVPath::stringWithNewUUID();
            setIconDownloadUUID(uuid);
            ZVViewModelPtr self = shared_from_this();
            const bool started = ZVViewModelServices::downloadImageWithUUIDCallback(
                ZVViewModelServices::appIconURLForAppId(appId), uuid,
                [self, appId, iconName](const QUrl &, const QString &, const QByteArray &data) {
                    self->setIconDownloadUUID(QString());
                    QImage image;
                    if (!data.isEmpty() && image.loadFromData(data)) {
                        NSImageDrawing::setOriginalData(image, data);
                        ZVThumbnailCacheCenter::sharedInstance().cacheIconWithAppId(image, appId);
                        self->renderAppIconWithName(image, iconName);
                        self->setGotAppIcon(!self->appIcon().isNull());
                    } else {
                        self->setGotAppIcon(false);
                    }
                });
            if (started)
                return;
            setIconDownloadUUID(QString());
        }
    }
    setGotAppIcon(false);
}

void ZVViewModel::cancelLoadIcon()
{
    const QString running = iconDownloadUUID();
    if (running.isEmpty())
        return;
    ZVViewModelServices::cancelDownloadImageWithUUID(running);
    setIconDownloadUUID(QString());
}

void ZVViewModel::cleanupAppIcon()
{
    QMutexLocker lock(&m_lock);
    m_appIcon = QImage();
    m_appIconName.clear();
}

QImage ZVViewModel::specialFolderIconWithName(const QString &name) const
{
    const QImage folder = sharedPicture(QStringLiteral("icon_folder"));
    const QImage picture = sharedPicture(name);
    if (picture.isNull() || folder.isNull())
        return folder;
    QImage composed = newTransparentImage(folder.size());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), folder);
    const int width = picture.width();
    const int height = picture.height();
    const int x = int(std::floor((folder.width() - width) / 2.0));
    const int bottom = int(std::floor((folder.height() - height) / 2.0)) - 8;
    // Placed with y upward from the bottom edge.
    const QRectF target(x, folder.height() - bottom - height, width, height);
    drawWithShadow(painter, picture, target, 1.8, QColor::fromRgbF(0, 0, 0, 0.28), 1);
    painter.end();
    return composed;
}

void ZVViewModel::renderAppIconWithName(const QImage &image, const QString &name)
{
    if (image.isNull())
        return;
    const QImage folder = sharedPicture(QStringLiteral("icon_folder"));
    if (folder.isNull())
        return;
    QImage composed = newTransparentImage(folder.size());
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), folder);
    const int x = int(std::floor((folder.width() - 48) / 2.0));
    const int bottom = int(std::floor((folder.height() - 48) / 2.0)) - 5;
    const QRectF target(x, folder.height() - bottom - 48, 48, 48);
    drawWithShadow(painter, image, target, 1.8, QColor::fromRgbF(0, 0, 0, 0.28), 1);
    painter.end();
    QMutexLocker lock(&m_lock);
    m_appIcon = composed;
    m_appIconName = name;
}

// ---------------------------------------------------------------- thumbnails

bool ZVViewModel::useFaceDetection()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(UseFaceDetectionKey);
    return value.isValid() ? value.toBool() : true;
}

QImage ZVViewModel::squareImageWithImageFaceDetection(const QImage &image, bool faceDetection)
{
    if (image.isNull())
        return QImage();
    const QImage scaled = NSImageDrawing::imageByScalingProportionallyWithMaxSideLength(image, ThumbnailSide);
    if (scaled.width() == scaled.height())
        return scaled;
    if (faceDetection && useFaceDetection()) {
        const QRectF face = ZVFaceDetector::largestFace(ZVFaceDetector::shared()->featuresInImage(scaled));
        if (!face.isEmpty())
            return NSImageResize::squareImageWithCenterRect(scaled, face);
    }
    return NSImageResize::squareImage(scaled);
}

QImage ZVViewModel::albumCoverWithImageWithNumber(const QImage &image, qint64 number)
{
    const QString frameName = number >= 3   ? QStringLiteral("albumFrame3")
                              : number == 2 ? QStringLiteral("albumFrame2")
                                            : QStringLiteral("albumFrame1");
    const QImage frame = sharedPicture(frameName);
    QImage square;
    if (!image.isNull()) {
        QRectF face;
        if (useFaceDetection() && image.width() != image.height())
            face = ZVFaceDetector::largestFace(ZVFaceDetector::shared()->featuresInImage(image));
        square =
            !face.isEmpty() ? NSImageResize::squareImageWithCenterRect(image, face) : NSImageResize::squareImage(image);
    }
    if (frame.isNull())
        return QImage();
    QImage cover = newTransparentImage(frame.size());
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), frame);
    if (!square.isNull()) {
        // The photo window of the frames: 130 points square at (18, 19) from
        // the bottom left; the photo shows only where the frame is opaque.
        const QRectF window(18, frame.height() - 19 - 130, 130, 130);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawImage(window, square);
    }
    painter.end();
    return cover;
}

void ZVViewModel::loadThumbnailWithCallBack(ThumbnailCallback callback)
{
    ZVDeviceClient *client = m_client.data();
    ThumbnailRequest request;
    request.serialNumber = serialNumberOf(client);
    request.callback = std::move(callback);

    if (as<ZVImageAlbum>(m_zvfile)) {
        const ZVViewModelList children = m_childrenViewModels;
        if (children.isEmpty()) {
            if (request.callback)
                request.callback(albumCoverWithImageWithNumber(QImage(), 0), QString());
            return;
        }
        const ZVViewModelPtr first = children.first();
        const QString firstPath = first ? first->path() : QString();
        request.form = ThumbnailForm::ImageAlbum;
        request.file = first ? first->zvfile() : ZVFilePtr();
        request.count = children.size();
        request.keyPath = QStringLiteral("%1_%2").arg(request.file ? request.file->className() : QString(), m_path);
        request.date = request.file ? request.file->modifiedDate() : QDateTime();
        loadAlbumThumbnail(std::move(request), firstPath);
        return;
    }
    if (const auto album = as<ZVVideoAlbum>(m_zvfile)) {
        const ZVFileList files = album->children();
        if (files.isEmpty()) {
            if (request.callback)
                request.callback(albumCoverWithImageWithNumber(QImage(), 1), QString());
            return;
        }
        request.form = ThumbnailForm::VideoAlbum;
        request.file = files.first();
        request.keyPath = QStringLiteral("%1_%2").arg(album->className(), album->path());
        request.date = request.file ? request.file->modifiedDate() : QDateTime();
        const QString firstPath = request.file ? request.file->path() : QString();
        loadAlbumThumbnail(std::move(request), firstPath);
        return;
    }

    request.form = ThumbnailForm::File;
    request.file = m_zvfile;
    request.keyPath = m_path;
    request.date = modifiedDate();
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    const QImage hit = cache.memCachedThumbnailWithPathWithFiledate(request.serialNumber, m_path, request.date);
    if (!hit.isNull()) {
        if (request.callback)
            request.callback(hit, QString());
        return;
    }
    // The request keeps the model until the disk cache has answered.
    ZVViewModelPtr self = shared_from_this();
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(request.serialNumber, m_path, request.date,
                                                              [self, request](const QImage &image) {
                                                                  if (!image.isNull()) {
                                                                      if (request.callback)
                                                                          request.callback(image, QString());
                                                                      return;
                                                                  }
                                                                  if (!self->m_isImage && !self->m_isVideo) {
                                                                      self->setThumbnailError(QString());
                                                                      if (request.callback)
                                                                          request.callback(QImage(), QString());
                                                                      return;
                                                                  }
                                                                  self->askDeviceForThumbnail(request);
                                                              });
}

void ZVViewModel::loadAlbumThumbnail(ThumbnailRequest request, const QString &firstChildPath)
{
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    QImage hit;
    if (!m_tempThumbnailPath.isNull())
        hit = cache.memCachedThumbnailWithPathWithFiledate(request.serialNumber, request.keyPath, request.date);
    m_tempThumbnailPath = firstChildPath;
    const auto coverCount = [](const ThumbnailRequest &r, const ZVFilePtr &album) {
        return r.form == ThumbnailForm::VideoAlbum && album ? qint64(album->children().size()) : r.count;
    };
    if (!hit.isNull()) {
        setThumbnailError(QString());
        if (request.callback)
            request.callback(albumCoverWithImageWithNumber(hit, coverCount(request, m_zvfile)), QString());
        return;
    }
    std::weak_ptr<ZVViewModel> weak = weak_from_this();
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(
        request.serialNumber, request.keyPath, request.date, [weak, request, coverCount](const QImage &image) {
            const ZVViewModelPtr self = weak.lock();
            if (!self)
                return;
            if (!image.isNull()) {
                self->setThumbnailError(QString());
                if (request.callback)
                    request.callback(albumCoverWithImageWithNumber(image, coverCount(request, self->m_zvfile)),
                                     QString());
                return;
            }
            self->askDeviceForThumbnail(request);
        });
}

void ZVViewModel::askDeviceForThumbnail(const ThumbnailRequest &request)
{
    ZVDeviceClient *client = m_client.data();
    const auto visual = as<ZVVisualFile>(request.file);
    if (!client || !request.file) {
        // Nothing to ask (a computer-side item, or the phone has gone).
        if (request.callback)
            request.callback(QImage(), thumbnailError());
        return;
    }
    const bool byMediaId = visual && visual->mediaId() != 0;
    const bool video = request.form == ThumbnailForm::VideoAlbum || (request.form == ThumbnailForm::File && m_isVideo);
    const ZVFileList files{request.file};
    std::weak_ptr<ZVViewModel> weak = weak_from_this();
    auto answer = [weak, request](const platform::Error &error) { handleDeviceAnswer(weak, request, error); };
    ZVOperationPtr operation;
    if (video)
        operation = byMediaId ? client->thumbnailsForVideosWithCallback(files, answer)
                              : client->thumbnailsForVideoFilesWithCallback(files, answer);
    else
        operation = byMediaId ? client->thumbnailsForImagesWithCallback(files, answer)
                              : client->thumbnailsForImageFilesWithCallback(files, answer);
    // Only file requests can be cancelled; an operation that already ended
    // is not kept.
    if (request.form == ThumbnailForm::File && operation && !operation->isFinished())
        setLoadThumbnailOperation(operation);
}

void ZVViewModel::handleDeviceAnswer(const std::weak_ptr<ZVViewModel> &weak, const ThumbnailRequest &request,
                                     const platform::Error &error)
{
    const ZVViewModelPtr self = weak.lock();
    if (!self)
        return;
    const bool album = request.form != ThumbnailForm::File;
    const ZVFilePtr file = request.file;
    const auto finishFile = [&] {
        if (!album)
            self->setLoadThumbnailOperation(ZVOperationPtr());
    };
    const auto deliver = [self, callback = request.callback](const QImage &image, bool readError,
                                                             const ZVFilePtr &clearFile) {
        platform::Dispatch::main([self, callback, image, readError, clearFile] {
            if (callback)
                callback(image, readError ? self->thumbnailError() : QString());
            if (clearFile)
                clearFile->setThumbnailImage(QImage());
        });
    };

    const QImage thumbnail = file ? file->thumbnailImage() : QImage();
    if (error) {
        self->setThumbnailError(error.localizedDescription());
        // An image album whose photo came back despite the error still gets
        // its cover, and its completion still runs only once.
        if (request.form != ThumbnailForm::ImageAlbum || thumbnail.isNull()) {
            deliver(QImage(), true, ZVFilePtr());
            finishFile();
            return;
        }
    } else {
        self->setThumbnailError(QString());
    }

    if (!album && !self->m_isImage && !self->m_isVideo) {
        finishFile();
        return;
    }

    if (!thumbnail.isNull()) {
        qint64 orientation = 0;
        if (album) {
            if (const auto visual = as<ZVVisualFile>(file))
                orientation = visual->orientation();
        } else {
            orientation = self->thumbnailOrientation();
        }
        QImage upright = thumbnail;
        // The phone keeps the picture as shot and notes how far it must turn
        // clockwise to stand upright.
        if (orientation != 0)
            upright = NSImageZVRotation::imageRotatedByDegrees(thumbnail, -(360 - orientation));
        QImage square = squareImageWithImageFaceDetection(upright, !album);
        const QByteArray jpeg = NSImageDrawing::jpegData(square);
        NSImageDrawing::setOriginalData(square, jpeg);
        ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
            jpeg, request.serialNumber, request.keyPath, request.date);
        QImage result = square;
        if (album) {
            const qint64 count = request.form == ThumbnailForm::VideoAlbum && self->m_zvfile
                                     ? qint64(self->m_zvfile->children().size())
                                     : request.count;
            result = albumCoverWithImageWithNumber(square, count);
            NSImageDrawing::setOriginalData(result, jpeg);
        }
        deliver(result, false, file);
    } else if (!album) {
        self->setThumbnailError(file && file->getThumbnailError() ? GetThumbnailNullError : GetThumbnailNoImageError);
        deliver(QImage(), true, ZVFilePtr());
    } else {
        // No picture for the album: the page keeps its placeholder, and its
        // completion still hears that the request ended.
        if (!error)
            self->setThumbnailError(file && file->getThumbnailError() ? GetThumbnailNullError
                                                                      : GetThumbnailNoImageError);
        deliver(QImage(), true, ZVFilePtr());
    }
    finishFile();
}

void ZVViewModel::cancelLoadThumbnail()
{
    if (as<ZVImageAlbum>(m_zvfile))
        return;
    const ZVOperationPtr operation = loadThumbnailOperation();
    if (!operation)
        return;
    operation->cancel();
    setLoadThumbnailOperation(ZVOperationPtr());
}

void ZVViewModel::cleanupThumbnail(ZVDeviceClient *client)
{
    ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(serialNumberOf(client), m_path,
                                                                                     modifiedDate());
}
