/*
 * Wraps one file object and answers what the pages ask about it: kind, names, dates, children,
 * icon, thumbnail and preview placeholder. Setting the file derives the kind flags and paths once
 * with the client's help, so the client has to be set before the file. Rarely used state sits in a
 * block made on first need, which also owns the icon and thumbnail helpers that the calls near the
 * end pass on to. Child models are built lazily from the file object's list, and a folder batch
 * open on the thread lets a run of them share one read of the client's folders. The guarded fields
 * are copied in and out under m_lock.
 */
#include "content/ZVViewModel.h"
#include "content/ZVViewModelExtras.h"
#include "content/ZVViewModelFolderBatch.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSString+MD5.h"
#include "Utils/ZVLogger.h"
#include "content/ZVViewModelIcons.h"
#include "content/ZVViewModelNames.h"
#include "content/ZVViewModelPictures.h"
#include "content/ZVViewModelServices.h"
#include "content/ZVViewModelThumbnails.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <optional>
#include <typeinfo>

using platform::L;

namespace {

// Gives null both for a null file and for a file of another type, so callers test only the result.
template <class T>
std::shared_ptr<T> as(const ZVFilePtr &file)
{
    return std::dynamic_pointer_cast<T>(file);
}

// A client without the folder gives a null string, which the callers treat as "no such folder".
QString dirPath(const ZVDirectoryFilePtr &dir)
{
    return dir ? dir->path() : QString();
}

// The folders of one client read once for a run of models (see
// ZVViewModelFolderBatch); null when no batch is open on the thread.
struct FolderBatch
{
    ZVDeviceClient *client = nullptr;
    // Unset means not read yet. An empty string is an answer too and is kept, so a folder the
    // client does not have is not asked for again within the batch.
    std::optional<QString> root;
    std::optional<QString> camera;
};
// One pointer per thread, so a batch needs no lock and other threads go on reading from the
// client.
thread_local FolderBatch *t_folderBatch = nullptr;

// One of the client's folders, from the open batch when it is for this client.
QString folderPathOf(ZVDeviceClient *client, std::optional<QString> FolderBatch::*kept,
                     ZVDirectoryFilePtr (ZVDeviceClient::*read)() const)
{
    FolderBatch *batch = t_folderBatch;
    // A batch opened for another client must not answer here, or the models would get the folders
    // of the wrong phone.
    if (!batch || batch->client != client)
        return dirPath((client->*read)());
    if (!(batch->*kept))
        batch->*kept = dirPath((client->*read)());
    return *(batch->*kept);
}

QString rootPathOf(ZVDeviceClient *client)
{
    return folderPathOf(client, &FolderBatch::root, &ZVDeviceClient::rootDir);
}

QString cameraPathOf(ZVDeviceClient *client)
{
    return folderPathOf(client, &FolderBatch::camera, &ZVDeviceClient::cameraDir);
}

QString parentOf(const QString &uniPath)
{
    return NSStringZVPath::stringByDeletingLastPathComponent(uniPath);
}

// The last path component, as NSStringZVPath::lastPathComponent finds it,
// without copying it: a photo page sets a file on a model per photo.
QStringView lastComponentView(const QString &path)
{
    // For "/a/b/" the end moves from 4 back to 3, the slash before it is at 2, and the view covers
    // one character from 3: "b". The view points into the caller's string, which must outlive it.
    qsizetype end = path.size() - 1;
    while (end >= 0 && path.at(end) == QLatin1Char('/'))
        --end;
    // Only slashes, or nothing at all, are left: "/" and "//" both give "/", and an empty path
    // gives an empty view.
    if (end < 0)
        return path.startsWith(QLatin1Char('/')) ? QStringView(path).left(1) : QStringView();
    // Without a slash lastIndexOf gives -1, so the start becomes 0 and the whole name is taken.
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end) + 1;
    return QStringView(path).mid(start, end - start + 1);
}

// A guarded field of the model's rarely used ones: its value, or the empty
// value while they have not been made.
template <class T>
T guardedRead(QMutex &lock, const ZVViewModelExtras *extras, T ZVViewModelExtras::*field)
{
    // The block may be tested before the lock is taken because, once made, it stays until the
    // model is destroyed. The value is returned as a copy, so the lock is free again when the
    // caller uses it.
    if (!extras)
        return T();
    QMutexLocker locker(&lock);
    return extras->*field;
}

template <class T>
void guardedWrite(QMutex &lock, ZVViewModelExtras &extras, T ZVViewModelExtras::*field, const T &value)
{
    QMutexLocker locker(&lock);
    extras.*field = value;
}

const ZVViewModelList &childrenOf(const ZVViewModelExtras *extras)
{
    // The shared empty list lets this return a reference even when the model has no block.
    static const ZVViewModelList none;
    return extras ? extras->childrenViewModels : none;
}

} // namespace

// Batches may be nested: the one open before is remembered and comes back when this one ends. The
// new batch starts empty, even for the same client.
ZVViewModelFolderBatch::ZVViewModelFolderBatch(ZVDeviceClient *client) : m_previous(t_folderBatch)
{
    t_folderBatch = new FolderBatch{client, std::nullopt, std::nullopt};
}

// Batches must end in the reverse order of their start and on the thread that opened them, since
// this deletes whatever batch the current thread has open.
ZVViewModelFolderBatch::~ZVViewModelFolderBatch()
{
    delete t_folderBatch;
    t_folderBatch = static_cast<FolderBatch *>(m_previous);
}

ZVViewModelPtr ZVViewModel::initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    ZVViewModelPtr model = create();
    // The client goes first: setZvfile() asks it for the camera folder and the root folder while
    // it works out the flags and the relative path.
    model->setClient(client);
    model->setZvfile(file);
    return model;
}

ZVViewModelPtr ZVViewModel::initWithFolderPathWithClient(const QString &path, ZVDeviceClient *client)
{
    return initWithZVFileWithClient(ZVDirectoryFile::directoryWithPath(path), client);
}

ZVViewModel::ZVViewModel() = default;

ZVViewModel::~ZVViewModel()
{
    // The block goes while the model's own members still exist, because the helpers in it were
    // made with a reference to this model.
    delete m_extras.load(std::memory_order_acquire);
    if (ZVViewModelNotifier *notifier = notifierIfMade()) {
        // Its connections belong to the main thread: it goes there.
        if (notifier->thread() == QThread::currentThread())
            delete notifier;
        else
            notifier->deleteLater();
    }
}

QString ZVViewModel::className() const
{
    const char *mangled = typeid(*this).name();
    int status = -1;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is used instead.
    const std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                       std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// Made on the first request, so a model that nobody listens to carries no QObject. Code that only
// wants to emit uses notifierIfMade() and creates nothing.
ZVViewModelNotifier *ZVViewModel::notifier() const
{
    ZVViewModelNotifier *current = notifierIfMade();
    if (current)
        return current;
    auto made = std::make_unique<ZVViewModelNotifier>();
    // Two threads may race to make it: the first one's object stays, and the
    // other is deleted on the thread that made it.
    if (!m_notifier.compare_exchange_strong(current, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return current;
    // It belongs to the main thread, as the pages that listen do.
    QCoreApplication *app = QCoreApplication::instance();
    // Qt lets an object be moved only from the thread it lives in, so the thread that made it has
    // to do this itself.
    if (app && made->thread() != app->thread())
        made->moveToThread(app->thread());
    // m_notifier holds the pointer now and the destructor frees it; without the release the
    // unique_ptr would delete it on return.
    return made.release();
}

// The reference stays valid until the model is destroyed. No lock is taken here, so this may be
// called before or while m_lock is held.
ZVViewModelExtras &ZVViewModel::ensureExtras() const
{
    ZVViewModelExtras *current = m_extras.load(std::memory_order_acquire);
    if (current)
        return *current;
    // Two threads may race to make them: the first one's block stays.
    auto made = std::make_unique<ZVViewModelExtras>();
    // When the exchange fails it writes the winner's pointer into current, and the block made here
    // is freed on return.
    if (m_extras.compare_exchange_strong(current, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *current;
}

void ZVViewModel::dispose(ZVViewModel *model)
{
    if (!model)
        return;
    // The last owner may be a framework thread; the object goes on the main
    // thread, where the pages use it.
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to deliver a queued call, so the model
    // is deleted on the spot.
    if (!app || QThread::currentThread() == app->thread())
        delete model;
    else
        QMetaObject::invokeMethod(
            app, [model] { delete model; }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- kinds

void ZVViewModel::setZvfile(const ZVFilePtr &file)
{
    // Compares pointers only: setting the same object again does not pick up changes made inside
    // it.
    if (file == m_zvfile)
        return;
    m_zvfile = file;
    m_isPanoramaImage = false;
    m_path = file ? file->path() : QString();

    // A null file counts as a plain file, which leaves the kind flags set below false.
    const ZVFile::Kind kind = file ? file->kind() : ZVFile::Kind::File;
    m_isAlbum = kind == ZVFile::Kind::Album || kind == ZVFile::Kind::ImageAlbum || kind == ZVFile::Kind::VideoAlbum;
    // Albums count as directories too, whatever the file object itself says.
    m_isDir = m_isAlbum || (file && file->isDirectory());

    m_isVideo = false;
    m_isAudio = false;
    m_isImage = false;
    bool selfie = false;
    if (kind == ZVFile::Kind::Video) {
        m_isVideo = true;
    } else if (kind == ZVFile::Kind::Audio) {
        m_isAudio = true;
    } else if (kind == ZVFile::Kind::Image) {
        const auto *image = static_cast<const ZVImageFile *>(file.get());
        m_isImage = true;
        // A photo without a local path is judged by its uniPath. The string is kept in a local
        // variable because the name view below points into it.
        const QString nameSource = !m_path.isEmpty() ? m_path : image->uniPath();
        const QStringView name = lastComponentView(nameSource);
        const QString cameraPath = m_client ? cameraPathOf(m_client.data()) : QString();
        // An empty camera path has to be ruled out first, since every string starts with an empty
        // one.
        const bool inCameraByClient = !cameraPath.isEmpty() && m_path.startsWith(cameraPath);

        if (name.startsWith(QLatin1StringView("PANO"))) {
            // Fixed for the process (the machine id is), and asked per file.
            static const QString cameraUni = parentOf(ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath());
            if (nameSource.startsWith(cameraUni) || inCameraByClient) {
                const qint64 longSide = std::max(image->width(), image->height());
                const qint64 shortSide = std::min(image->width(), image->height());
                // Both sides and the ratio must pass: 4000 x 1200 gives 3.33 and is a panorama,
                // 2400 x 1000 gives 2.4 and is not, and 1000 x 300 fails on size although its
                // ratio is 3.33. Taking the longer side first makes upright panoramas count as
                // well.
                m_isPanoramaImage = longSide > 1043 && shortSide > 306 && double(longSide) / double(shortSide) >= 2.5;
            }
        }
        m_isStarImage = image->starred();

        static const QString selfieUni = parentOf(ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath());
        if (!nameSource.isEmpty() && (nameSource.startsWith(selfieUni) || inCameraByClient)) {
            // Case does not matter: "IMG_2041F.jpg" matches, with "_2041" taken by the word
            // characters before the "f", while "IMG_2041.jpg" does not.
            static const QRegularExpression selfieName(QStringLiteral("^img\\w*f.[a-z]+$"),
                                                       QRegularExpression::CaseInsensitiveOption);
            selfie = selfieName.isValid() && selfieName.match(name).hasMatch();
        }
    } else {
        // An image album is flagged as an image and as an album at once, so code that wants single
        // photos has to check isAlbum as well.
        m_isImage = kind == ZVFile::Kind::ImageAlbum;
    }
    // A model that is given a file that is not self-taken stops showing as one.
    m_isSelfieImage = selfie;

    if (!m_path.isNull())
        recomputeRootRelativePath(true);
}

// Gives the lower-case path below the client's root, which canEditName() uses as its lookup key.
// With the root "/sdcard", "/sdcard/DCIM/" becomes "/dcim" when the trailing slash is dropped and
// "/dcim/" when it is kept.
void ZVViewModel::recomputeRootRelativePath(bool dropTrailingSlash)
{
    // Without a client (the computer's library) there is no root to take off
    // and nothing to lower-case.
    if (!m_client && m_rootRelativePath.isEmpty())
        return;
    const QString root = m_client ? rootPathOf(m_client.data()) : QString();
    // With an unknown root the value from before stays and is only lower-cased again.
    if (!root.isEmpty()) {
        QString relative = m_path;
        m_rootRelativePath = relative.replace(root, QString());
    }
    m_rootRelativePath = m_rootRelativePath.toLower();
    if (dropTrailingSlash && m_rootRelativePath.endsWith(QLatin1Char('/')))
        m_rootRelativePath.chop(1);
}

ZVViewModelList ZVViewModel::childrenViewModels() const
{
    return childrenOf(extras());
}

void ZVViewModel::setChildrenViewModels(const ZVViewModelList &children)
{
    // Setting an empty list on a model without a block changes nothing, so the block is not made
    // just for that.
    if (children.isEmpty() && !extras())
        return;
    ensureExtras().childrenViewModels = children;
}

QString ZVViewModel::thumbnailPath() const
{
    const ZVViewModelExtras *more = extras();
    return more ? more->tempThumbnailPath : QString();
}

void ZVViewModel::setThumbnailPath(const QString &path)
{
    ensureExtras().tempThumbnailPath = path;
}

bool ZVViewModel::isStarImage() const
{
    // Either the flag taken when the file was set or the file object's present state is enough, so
    // a star added to the file later shows without setting the file again.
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
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::thumbnailError);
}

void ZVViewModel::setThumbnailError(const QString &error)
{
    guardedWrite(m_lock, ensureExtras(), &ZVViewModelExtras::thumbnailError, error);
}

QUrl ZVViewModel::cachedURL() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::cachedURL);
}

void ZVViewModel::setCachedURL(const QUrl &url)
{
    guardedWrite(m_lock, ensureExtras(), &ZVViewModelExtras::cachedURL, url);
}

// The cached file wins over the placeholder that createQLPreviewItem() made, so the preview moves
// on to it as soon as its URL is set.
QUrl ZVViewModel::previewItemURL() const
{
    const QUrl cached = cachedURL();
    if (cached.isValid())
        return cached;
    const ZVViewModelExtras *more = extras();
    return more ? more->previewItemURL : QUrl();
}

QVariant ZVViewModel::expandState() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::expandState);
}

void ZVViewModel::setExpandState(const QVariant &state)
{
    guardedWrite(m_lock, ensureExtras(), &ZVViewModelExtras::expandState, state);
}

bool ZVViewModel::gotAppIcon() const
{
    QMutexLocker lock(&m_lock);
    return m_gotAppIcon;
}

void ZVViewModel::setGotAppIcon(bool got)
{
    {
        // The inner block frees the lock before the signal goes out. A listener called directly
        // may ask gotAppIcon(), which would deadlock if m_lock, which is not recursive, were still
        // held.
        QMutexLocker lock(&m_lock);
        m_gotAppIcon = got;
    }
    // Sent on each call, even when the value did not change, but only if someone has asked for the
    // notifier before.
    if (ZVViewModelNotifier *notifier = notifierIfMade())
        Q_EMIT notifier->gotAppIconChanged(got);
}

QString ZVViewModel::iconDownloadUUID() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::iconDownloadUUID);
}

void ZVViewModel::setIconDownloadUUID(const QString &uuid)
{
    guardedWrite(m_lock, ensureExtras(), &ZVViewModelExtras::iconDownloadUUID, uuid);
}

ZVOperationPtr ZVViewModel::loadThumbnailOperation() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::loadThumbnailOperation);
}

void ZVViewModel::setLoadThumbnailOperation(const ZVOperationPtr &operation)
{
    guardedWrite(m_lock, ensureExtras(), &ZVViewModelExtras::loadThumbnailOperation, operation);
}

// ---------------------------------------------------------------- names, sizes, dates

QString ZVViewModel::rawfilename() const
{
    if (!m_zvfile)
        return QString();
    // The uniPath comes first and the plain path is only the fallback, so the name can differ from
    // the last component of m_path.
    const QString uniPath = m_zvfile->uniPath();
    return NSStringZVPath::lastPathComponent(!uniPath.isEmpty() ? uniPath : m_zvfile->path());
}

QString ZVViewModel::name() const
{
    return m_zvfile ? m_zvfile->name() : QString();
}

QString ZVViewModel::displayname() const
{
    return ZVViewModelNames::displayName(*this);
}

quint64 ZVViewModel::filesize() const
{
    if (m_isAlbum || !m_zvfile)
        return 0;
    // A negative size must be cut to 0 before the cast: -1 would turn into 18446744073709551615.
    return quint64(std::max<qint64>(0, m_zvfile->size()));
}

qint64 ZVViewModel::albumId() const
{
    if (const auto album = as<ZVAlbum>(m_zvfile))
        return album->albumId();
    if (const auto image = as<ZVImageFile>(m_zvfile))
        return image->albumId();
    // For a song the linked album object decides, and the song's own id is used only when there is
    // none. A file that fits no case gives -1.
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
    // Albums have no date of their own here. They give an invalid date, and the setter below
    // ignores them for the same reason.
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

QString ZVViewModel::createdDateLocalized() const
{
    return ZVViewModelNames::dateLocalized(createdDate(), m_isAlbum);
}

QString ZVViewModel::modifiedDateLocalized() const
{
    return ZVViewModelNames::dateLocalized(modifiedDate(), m_isAlbum);
}

QString ZVViewModel::fileKind() const
{
    const QString extension = NSStringZVPath::pathExtension(m_path);
    if (extension.isEmpty())
        return QString();
    static const QMimeDatabase database;
    // Only the extension matters, so a made-up name is enough. MatchExtension keeps Qt from
    // opening a file, as the real one may exist only on the phone.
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
        // Other kinds of visual file are left alone; the date goes to images and videos only.
        if (as<ZVImageFile>(m_zvfile) || as<ZVVideoFile>(m_zvfile))
            visual->setDateTrashed(qint64(dateTrashed));
    }
}

// ---------------------------------------------------------------- children

ZVViewModelList ZVViewModel::children()
{
    // Built once, on the first call that finds children in the file object. While that list is
    // empty nothing is marked as built, so a later call tries again.
    if (!m_childrenBuilt && m_zvfile && !m_zvfile->children().isEmpty()) {
        // Keeps the client's folders for the whole loop; otherwise the root would be read again
        // for each child.
        const ZVViewModelFolderBatch batch(m_client.data());
        ZVViewModelList models;
        for (const ZVFilePtr &child : m_zvfile->children())
            models << initWithZVFileWithClient(child, m_client.data());
        ensureExtras().childrenViewModels = models;
        m_childrenBuilt = true;
    }
    return childrenOf(extras());
}

// Replaces the children of both the model and its file object with the same filtered list, so the
// two stay in step. Null entries are dropped, and names starting with a dot are dropped unless the
// user's setting shows them.
void ZVViewModel::setZVFileChildren(const ZVFileList &files)
{
    const bool showHidden = platform::UserDefaults::standard().boolForKey(ShowHiddenFilesKey);
    const ZVViewModelFolderBatch batch(m_client.data());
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
    setChildrenViewModels(models);
    // Set for an empty list too: children() then returns the empty list instead of building one
    // from the file object.
    m_childrenBuilt = true;
    if (m_zvfile)
        m_zvfile->setChildren(kept);
}

// While the list is unbuilt, the model returned here is separate from the one children() later
// makes for the same file.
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
        ensureExtras().childrenViewModels << model;
    return model;
}

// Only hands the list over and leaves the model's own children as they are. An image album answers
// from memory before this returns, a directory asks the client, and anything else, or a directory
// without a client, gives an empty list and no error.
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
    // Nothing to do counts as success: a null name, the unchanged name, or a missing client or
    // file answers at once with an empty error.
    if (newName.isNull() || newName == NSStringZVPath::lastPathComponent(m_path) || !client || !m_zvfile) {
        if (callback)
            callback(platform::Error());
        return;
    }
    // The callback holds the model, so it lives until the client answers. The client is held
    // weakly and reads as null if it was deleted meanwhile.
    ZVViewModelPtr self = shared_from_this();
    QPointer<ZVDeviceClient> guardedClient(client);
    client->renameFileWithNameAndFinishCallback(
        m_zvfile, newName, [self, guardedClient, callback](const platform::Error &error) {
            if (error) {
                // A refusal is recognised by its error code or, for errors that carry only text,
                // by the translated phrase in their description.
                const bool permission =
                    (error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::PermissionDenied) ||
                    error.localizedDescription().contains(L(QStringLiteral("File IO permission error")));
                const QString sdcard = guardedClient ? dirPath(guardedClient->sdcardRootDir()) : QString();
                // The alert is for files on the SD card only. Both paths go through the same
                // conversion so that they compare alike. Without a client or a card the path is
                // empty and no alert appears; the caller gets the error in either case.
                if (permission && !sdcard.isEmpty() &&
                    NSStringZVPath::lowercaseStringWithSlash(self->m_path)
                        .startsWith(NSStringZVPath::lowercaseStringWithSlash(sdcard))) {
                    platform::AlertRequest alert;
                    alert.style = QStringLiteral("warning");
                    alert.title = L(QStringLiteral("RenameRefusedOnSDCard"))
                                      .replace(QStringLiteral("%@"), NSStringZVPath::lastPathComponent(self->m_path));
                    alert.informative = L(QStringLiteral("SD Card Permission Alert"));
                    alert.buttons = QStringList{L(QStringLiteral("OK"))};
                    platform::Prompter::current().runAlert(alert);
                }
            } else {
                // The new path is read back from the file object rather than put together from
                // newName, and the relative path is derived from it again.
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
    // Only folders count, and only those in the list as it stands, because this does not build it.
    // Names are compared in lower case, so "Untitled Folder" blocks "untitled folder".
    QSet<QString> taken;
    for (const ZVViewModelPtr &child : childrenOf(extras())) {
        if (child && child->isDir())
            taken.insert(child->rawfilename().toLower());
    }
    const QString base = L(QStringLiteral("untitled folder"));
    if (!taken.contains(base.toLower()))
        return base;
    // Numbering starts at 2: with "untitled folder" and "untitled folder 2" taken, the result is
    // "untitled folder 3". The upper bound keeps the search finite.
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
    // A folder known to the app folder table keeps its name. The lookup uses the lower-case path
    // below the root, so it depends on recomputeRootRelativePath() having run.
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
    // The desktop's thumbnail cache finds an entry by the MD5 of the encoded file URI. Creating
    // and cleaning both go through this function, so the cleanup deletes exactly the entry that
    // was written.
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
        // Resizing gives the file the full size without any content being written, so a large
        // video costs no copying here.
        if (!placeholder.resize(qint64(size)))
            ZVLogger::error(
                QStringLiteral("createQLPreviewItem，temppath=%1,  truncate_error=%2").arg(temppath).arg(errno));
        placeholder.close();
    } else {
        ZVLogger::error(
            QStringLiteral("createQLPreviewItem，temppath=%1,  truncate_error=%2").arg(temppath).arg(errno));
    }
    // The end is the start plus the measured time, so a change of the system clock in between
    // cannot distort the logged interval.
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
    // Memory first, then disk. The modified date is part of the lookup, and nothing is fetched
    // from the phone when both miss.
    QImage thumbnail = cache.memCachedThumbnailWithPathWithFiledate(serial, m_path, modifiedDate());
    if (thumbnail.isNull())
        thumbnail = cache.diskCachedThumbnailWithPathWithFiledate(serial, m_path, modifiedDate());
    ZVViewModelExtras &more = ensureExtras();
    // Cleared first, so that without a thumbnail no picture from an earlier call remains.
    more.previewIcon = QImage();
    if (!thumbnail.isNull()) {
        QImage icon = ZVViewModelPictures::newTransparentImage(QSize(270, 270));
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The white card is 270 - 2 * 8 = 254 wide and the picture on it 270 - 2 * 16 = 238, which
        // leaves a white rim of 8 on each side.
        const QRectF card = QRectF(0, 0, 270, 270).adjusted(8, 8, -8, -8);
        QImage white = ZVViewModelPictures::newTransparentImage(card.size().toSize());
        white.fill(Qt::white);
        painter.save();
        ZVViewModelPictures::drawWithShadow(painter, white, card, 2.3, QColor::fromRgbF(0, 0, 0, 0.44), 3);
        painter.restore();
        painter.drawImage(QRectF(0, 0, 270, 270).adjusted(16, 16, -16, -16), thumbnail);
        // Painting must be over before the image is copied and saved below.
        painter.end();
        more.previewIcon = icon;
        // The desktop shows a file's picture from its thumbnail cache entry.
        const QString iconPath = desktopThumbnailPathForFile(temppath);
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        // A copy, so the text entries go into the cache file only and not into the icon kept by
        // the model.
        QImage entry = icon;
        entry.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(temppath).toString());
        entry.setText(QStringLiteral("Thumb::MTime"),
                      QString::number(modifiedDate().isValid() ? modifiedDate().toSecsSinceEpoch() : 0));
        if (!entry.save(iconPath, "PNG"))
            ZVLogger::debug(QStringLiteral("xxx"));
    }

    // The dates come last because writing to the file would change its modification time.
    // ReadWrite keeps the size set above, whereas WriteOnly would cut the file to 0 bytes.
    QFile dated(temppath);
    if (dated.open(QIODevice::ReadWrite)) {
        if (modifiedDate().isValid())
            dated.setFileTime(modifiedDate(), QFileDevice::FileModificationTime);
        if (createdDate().isValid())
            dated.setFileTime(createdDate(), QFileDevice::FileBirthTime);
        dated.close();
    }
    more.previewItemURL = QUrl::fromLocalFile(temppath);
}

QImage ZVViewModel::previewPlaceholderIcon() const
{
    const ZVViewModelExtras *more = extras();
    return more ? more->previewIcon : QImage();
}

// Deletes the cached file, the placeholder and its desktop thumbnail. Each URL is reset after its
// file is removed, so a second call finds nothing to do.
void ZVViewModel::cleanQLPreviewItem()
{
    const QUrl cached = cachedURL();
    if (cached.isValid()) {
        QFile::remove(cached.toLocalFile());
        setCachedURL(QUrl());
    }
    ZVViewModelExtras *more = extras();
    if (more && more->previewItemURL.isValid()) {
        const QString file = more->previewItemURL.toLocalFile();
        QFile::remove(file);
        QFile::remove(desktopThumbnailPathForFile(file));
        more->previewItemURL = QUrl();
    }
}

// ---------------------------------------------------------------- copy, description

ZVViewModelPtr ZVViewModel::copy() const
{
    ZVViewModelPtr model = create();
    model->setZvfile(m_zvfile);
    if (const ZVViewModelExtras *more = extras())
        model->ensureExtras().childrenViewModels = more->childrenViewModels;
    // Copied along with the list, so a list built as empty is not built again by the copy.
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
    // Both values go into one arg() call: with chained calls a "%2" inside a file name would be
    // taken for a placeholder.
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

ZVViewModelIcons &ZVViewModel::icons() const
{
    ZVViewModelExtras &more = ensureExtras();
    // The helper is made once, even if several threads ask at the same time. It needs a changeable
    // model although this getter is const, hence the cast.
    std::call_once(more.iconsOnce,
                   [&] { more.icons = std::make_unique<ZVViewModelIcons>(const_cast<ZVViewModel &>(*this)); });
    return *more.icons;
}

ZVViewModelThumbnails &ZVViewModel::thumbnails() const
{
    ZVViewModelExtras &more = ensureExtras();
    std::call_once(more.thumbnailsOnce, [&] {
        more.thumbnails = std::make_unique<ZVViewModelThumbnails>(const_cast<ZVViewModel &>(*this));
    });
    return *more.thumbnails;
}

QImage ZVViewModel::icon()
{
    return icons().icon();
}

// Const for the caller, but the first call still makes the extras block and the icon helper.
QImage ZVViewModel::smallIcon() const
{
    return icons().smallIcon();
}

bool ZVViewModel::hasAppIcon() const
{
    return icons().hasAppIcon();
}

QImage ZVViewModel::appIcon() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::appIcon);
}

void ZVViewModel::setAppIconAndName(const QImage &icon, const QString &name)
{
    ZVViewModelExtras &more = ensureExtras();
    // One hold of the lock covers both fields, so two threads setting them cannot leave the icon
    // of one with the name of the other.
    QMutexLocker lock(&m_lock);
    more.appIcon = icon;
    more.appIconName = name;
}

QString ZVViewModel::appIconName() const
{
    return guardedRead(m_lock, extras(), &ZVViewModelExtras::appIconName);
}

void ZVViewModel::loadIcon(ZVDeviceClient *client)
{
    icons().loadIcon(client);
}

void ZVViewModel::cancelLoadIcon()
{
    icons().cancelLoadIcon();
}

void ZVViewModel::cleanupAppIcon()
{
    icons().cleanupAppIcon();
}

QImage ZVViewModel::specialFolderIconWithName(const QString &name) const
{
    return icons().specialFolderIconWithName(name);
}

void ZVViewModel::renderAppIconWithName(const QImage &image, const QString &name)
{
    icons().renderAppIconWithName(image, name);
}

// ---------------------------------------------------------------- thumbnails

bool ZVViewModel::useFaceDetection()
{
    return ZVViewModelThumbnails::useFaceDetection();
}

QImage ZVViewModel::squareImageWithImageFaceDetection(const QImage &image, bool faceDetection)
{
    return ZVViewModelThumbnails::squareImageWithImageFaceDetection(image, faceDetection);
}

QImage ZVViewModel::albumCoverWithImageWithNumber(const QImage &image, qint64 number)
{
    return ZVViewModelThumbnails::albumCoverWithImageWithNumber(image, number);
}

// The helper stays with the model, so a later cancel or cleanup reaches the same object that
// started the load.
void ZVViewModel::loadThumbnailWithCallBack(ThumbnailCallback callback)
{
    thumbnails().load(std::move(callback));
}

// May come before any load; the helper is then made just to take the call.
void ZVViewModel::cancelLoadThumbnail()
{
    thumbnails().cancel();
}

void ZVViewModel::cleanupThumbnail(ZVDeviceClient *client)
{
    thumbnails().cleanup(client);
}
