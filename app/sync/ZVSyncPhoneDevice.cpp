#include "sync/ZVSyncPhoneDevice.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncKeyTable.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncOtherKind.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVOtherKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 PhotoFileType = 1;
// What a failed listing gives as its first-sync flag.
constexpr qint64 ListingFailedFlag = std::numeric_limits<qint64>::max();
// Names tried for one download folder before giving up.
constexpr int TemporaryFolderAttempts = 64;

void log(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

// The block, called from any thread, runs on the main queue; an empty block
// is skipped there.
template <typename... Args>
std::function<void(Args...)> onMainQueue(std::function<void(Args...)> block)
{
    return [block = std::move(block)](Args... args) {
        platform::Dispatch::main([block, ... copies = std::decay_t<Args>(args)] {
            if (block)
                block(copies...);
        });
    };
}

platform::Error phoneGoneError()
{
    return ZVDeviceError::errorWithCode(ZVDeviceError::PhoneGone);
}

// A root folder's phone path with exactly one trailing "/", so that it is a
// prefix of its own files only ("/storage/emulated/0/" never matches
// "/storage/emulated/01/…"). Empty without a folder.
QString rootPathOf(const ZVDirectoryFilePtr &folder)
{
    if (!folder)
        return {};
    QString path = folder->path();
    if (path.isEmpty())
        return {};
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    return path == QStringLiteral("/") ? path : path + QLatin1Char('/');
}

// The storage roots of the bound phone, read once on the main thread and
// handed to the worker steps, which never touch the client themselves.
struct Roots
{
    QString root;
    QString sdcard;
};

// The uniPath of a phone path: the storage root it lies under replaced by its
// mock root. Only the leading root is replaced: a folder further down that
// happens to carry the root's name is part of the photo's path. Empty when the
// path lies under neither root.
QString uniPathForPhonePath(const QString &path, const Roots &roots)
{
    if (!roots.root.isEmpty() && path.startsWith(roots.root))
        return ZVSyncDevice::mockRootDirPath() + path.mid(roots.root.size());
    if (!roots.sdcard.isEmpty() && path.startsWith(roots.sdcard))
        return ZVSyncDevice::mockSDCardDirPath() + path.mid(roots.sdcard.size());
    return {};
}

// The phone path of a uniPath: a mock root replaced by the phone's storage
// root, a plain phone path kept. Empty when the root it needs is missing (an
// SD-card path on a phone without a card) or the path lies under no root.
QString phonePathForUniPath(const QString &uniPath, const Roots &roots)
{
    const QString mockRoot = ZVSyncDevice::mockRootDirPath();
    const QString mockSDCard = ZVSyncDevice::mockSDCardDirPath();
    if (uniPath.startsWith(mockRoot, Qt::CaseInsensitive))
        return roots.root.isEmpty() ? QString() : roots.root + uniPath.mid(mockRoot.size());
    if (uniPath.startsWith(mockSDCard, Qt::CaseInsensitive))
        return roots.sdcard.isEmpty() ? QString() : roots.sdcard + uniPath.mid(mockSDCard.size());
    if ((!roots.root.isEmpty() && uniPath.startsWith(roots.root)) ||
        (!roots.sdcard.isEmpty() && uniPath.startsWith(roots.sdcard)))
        return uniPath;
    return {};
}

// The folder part of a phone path with one trailing "/".
QString parentFolderOf(const QString &phonePath)
{
    return NSStringZVPath::stringByDeletingLastPathComponent(phonePath) + QLatin1Char('/');
}

} // namespace

// The record starts from the defaults (no star, no rotation, now) and takes
// only the values that have the type they should.
ZVSyncFileMetaDataPtr ZVSyncPhoneDevice::metaDataWithExtDataUniPath(const QString &extData, const QString &uniPath)
{
    if (extData.isEmpty())
        return nullptr;
    const std::optional<QVariantMap> object = ZVSyncFileMetaData::extDataObject(extData);
    if (!object)
        return nullptr;
    auto metaData = std::make_shared<ZVSyncFileMetaData>();
    metaData->setUniPath(uniPath);
    if (const std::optional<bool> star = ZVSyncFileMetaData::extDataStar(*object))
        metaData->setStarred(*star ? 1 : 0);
    if (const std::optional<quint64> rotation = ZVSyncFileMetaData::extDataOrientation(*object))
        metaData->setRotation(*rotation);
    if (const std::optional<double> updateTime = ZVSyncFileMetaData::extDataUpdateTime(*object))
        metaData->setUpdateTime(*updateTime);
    return metaData;
}

namespace {

// The phone's files as sync files keyed by their normalised uniPath, made
// block by block as the phone's listing hands its files over. Files of size
// 0 are left out; of files that share a key one is kept, holding the others
// (ZVSyncFile::keptOfCaseTwins). Each phone file is let go of once it is
// turned, and the listing hands over the next block only then: a large
// phone's files and its sync files are never both held whole.
class PhoneSyncFiles
{
public:
    explicit PhoneSyncFiles(Roots roots)
        : m_roots(std::move(roots)), m_keyTable(ZVSyncKeyTable::current()), m_debugLines(ZVLogger::debugLinesWanted())
    {}

    // Turns a block of the phone's files, each on its own, on several threads.
    void take(ZVFileList &block)
    {
        const size_t first = m_made.size();
        m_made.resize(first + size_t(block.size()));
        Made *made = m_made.data() + first;
        // Made the list's own before the threads take its files.
        ZVFilePtr *phoneFiles = block.data();
        platform::Dispatch::apply(size_t(block.size()), 1024, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const ZVFilePtr file = std::move(phoneFiles[i]);
                if (file)
                    made[i] = turned(file);
            }
        });
        block.clear();
    }

    // The sync files by key, in the phone's order where keys meet.
    QMap<QString, ZVSyncFilePtr> files()
    {
        QMap<QString, ZVSyncFilePtr> result;
        for (Made &one : m_made) {
            if (one.key.isEmpty())
                continue;
            // Keys mostly come in rising order: each then goes at the end.
            if (result.isEmpty() || result.lastKey() < one.key) {
                result.insert(result.cend(), one.key, std::move(one.file));
                continue;
            }
            ZVSyncFilePtr &slot = result[one.key];
            slot = slot ? ZVSyncFile::keptOfCaseTwins(slot, one.file) : one.file;
        }
        m_made = {};
        return result;
    }

private:
    struct Made
    {
        QString key;
        ZVSyncFilePtr file;
    };

    Made turned(const ZVFilePtr &file) const
    {
        // Files of size 0 are listed too: the run tells a new empty file
        // (left out) from a synced photo that is now empty (left alone) by
        // its record.
        // A line per file only when it is written: a phone of 100,000 photos
        // would otherwise format them all for nothing.
        if (m_debugLines)
            log(QStringLiteral("phone file %1").arg(file->path()));
        const QString uniPath = uniPathForPhonePath(file->path(), m_roots);
        if (!uniPath.isEmpty())
            file->setUniPath(uniPath);
        // The listing is photo sync's: only the files it owns, and each one a
        // photo, which the library keeps in its photo folder, where its
        // listing finds it again.
        if (!ZVSyncFile::isPhotoSyncUniPath(file->path().isEmpty() ? file->uniPath() : file->path()))
            return {};
        const ZVSyncFilePtr syncFile = ZVSyncFile::transformFromFile(file);
        if (!syncFile)
            return {};
        syncFile->setType(ZVSyncFile::TypePhoto);
        if (!file->readError().isEmpty())
            syncFile->setReadError(file->readError());
        // A name with bytes that are not valid text has no name in the
        // library: named, never read.
        if (!ZVConfinedTree::isText(file->path()))
            syncFile->setReadError(platform::L(QStringLiteral("ZVTransfer.NameNotText"))
                                       .arg(NSStringZVPath::lastPathComponent(file->path())));
        if (const QString kind = ZVOtherKind::of(*file); !kind.isEmpty())
            ZVSyncOtherKind::mark(*syncFile, kind);
        if (const ZVSyncFileMetaDataPtr metaData =
                ZVSyncPhoneDevice::metaDataWithExtDataUniPath(file->extData(), file->uniPath()))
            syncFile->setMetaData(metaData);
        return {ZVSyncKeyTable::sharedIn(m_keyTable.get(), ZVSyncFile::lowerUniPathForUniPath(syncFile->uniPath())),
                syncFile};
    }

    const Roots m_roots;
    const std::shared_ptr<ZVSyncKeyTable> m_keyTable;
    const bool m_debugLines;
    std::vector<Made> m_made;
};

QString downloadsFolder()
{
    return QDir::cleanPath(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp"));
}

// Making a download folder and locking it is one step for this process, and
// so is a sweep's look at one.
QMutex &downloadFoldersMutex()
{
    static QMutex mutex;
    return mutex;
}

// One download's folder below FileSyncTmp, private to the user (0700). It is
// made by its final name in one step, so an existing folder is never reused,
// and it stays locked while the download runs: a folder nobody holds is the
// leftover of a process that was killed. remove() (or the last owner going)
// removes it and lets go of the lock.
class DownloadFolder
{
public:
    // None when no folder could be made.
    static std::shared_ptr<DownloadFolder> make()
    {
        {
            const QMutexLocker taking(&downloadFoldersMutex());
            if (!kept().empty()) {
                std::shared_ptr<DownloadFolder> folder = std::move(kept().back());
                kept().pop_back();
                return folder;
            }
        }
        const QString parent = downloadsFolder();
        if (!QDir().mkpath(parent))
            return nullptr;
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QMutexLocker making(&downloadFoldersMutex());
        for (int attempt = 0; attempt < TemporaryFolderAttempts; ++attempt) {
            const QString name = QStringLiteral("%1_%2")
                                     .arg(platform::Clock::currentMSecsSinceEpoch() / 1000)
                                     .arg(QRandomGenerator::global()->bounded(1000));
            if (!QDir(parent).mkdir(name, ownerOnly))
                continue;
            const QString path = QDir(parent).filePath(name);
            const int lock =
                ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (lock >= 0)
                ::flock(lock, LOCK_EX);
            return std::shared_ptr<DownloadFolder>(new DownloadFolder(path, lock));
        }
        return nullptr;
    }
    ~DownloadFolder() { remove(); }
    DownloadFolder(const DownloadFolder &) = delete;
    DownloadFolder &operator=(const DownloadFolder &) = delete;

    QString path() const { return m_path; }

    // Done with the folder: kept, still locked, for the next download while
    // a run holds them and it is empty; removed otherwise.
    static void finish(const std::shared_ptr<DownloadFolder> &folder)
    {
        {
            const QMutexLocker keeping(&downloadFoldersMutex());
            if (holds() > 0 && folder->isEmpty()) {
                kept().push_back(folder);
                return;
            }
        }
        folder->remove();
    }

    static void hold()
    {
        const QMutexLocker holding(&downloadFoldersMutex());
        ++holds();
    }

    static void release()
    {
        std::vector<std::shared_ptr<DownloadFolder>> going;
        {
            const QMutexLocker releasing(&downloadFoldersMutex());
            if (holds() > 0 && --holds() == 0)
                going.swap(kept());
        }
        for (const std::shared_ptr<DownloadFolder> &folder : going)
            folder->remove();
    }

    void remove()
    {
        const QMutexLocker removing(&m_mutex);
        if (m_removed)
            return;
        m_removed = true;
        // Mostly the download was moved out already and the folder is empty.
        if (::rmdir(QFile::encodeName(m_path).constData()) != 0)
            QDir(m_path).removeRecursively();
        if (m_lock >= 0)
            ::close(m_lock);
    }

    // Removes whatever FileSyncTmp holds that no download holds: folders of
    // downloads cut short by a killed process, and anything else put there.
    static int removeStale()
    {
        int removed = 0;
        const QDir parent(downloadsFolder());
        for (const QFileInfo &entry :
             parent.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = entry.absoluteFilePath();
            const QMutexLocker sweeping(&downloadFoldersMutex());
            if (!entry.isDir() || entry.isSymLink()) {
                removed += QFile::remove(path) ? 1 : 0;
                continue;
            }
            const int lock =
                ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (lock < 0)
                continue;
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && QDir(path).removeRecursively())
                ++removed;
            ::close(lock);
        }
        if (removed > 0)
            log(QStringLiteral("removed %1 leftover downloads from %2").arg(removed).arg(parent.path()));
        return removed;
    }

private:
    DownloadFolder(QString path, int lock) : m_path(std::move(path)), m_lock(lock) {}

    // Under downloadFoldersMutex.
    static int &holds()
    {
        static int count = 0;
        return count;
    }
    static std::vector<std::shared_ptr<DownloadFolder>> &kept()
    {
        static std::vector<std::shared_ptr<DownloadFolder>> folders;
        return folders;
    }

    bool isEmpty() const
    {
        const QMutexLocker looking(&m_mutex);
        return !m_removed &&
               QDir(m_path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QString m_path;
    int m_lock;
    mutable QMutex m_mutex;
    bool m_removed = false;
};

// The library file a phone-side upload sends for the record: the one the
// library's listing found for the photo (the record carries its place) when
// that lies in the library's photo folder under the photo's key, else the
// place the uniPath maps to. The two sides may spell a photo or a folder in
// other letter case (renamed in case only on one side, or a case twin kept),
// so the phone's spelling does not find the library's file; the key does.
QString librarySourceOf(const ZVSyncFilePtr &file, const QString &mockPath)
{
    const QString photoFolder =
        QDir::cleanPath(ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(PhotoFileType));
    if (photoFolder.isEmpty() || photoFolder == QStringLiteral("."))
        return {};
    const QString listed = QDir::cleanPath(file->localAbsPath());
    if (!file->localAbsPath().isEmpty() && NSStringZVPath::isPathUnderRoot(listed, photoFolder)) {
        const QString relative = QDir(photoFolder).relativeFilePath(listed);
        const std::optional<QString> uniPath = ZVSyncFile::uniPathWithLibraryRelativePath(relative);
        // Only a place that maps to a uniPath and back to itself, of this
        // photo's key.
        if (uniPath && ZVSyncFile::libraryRelativePathWithUniPath(*uniPath) == relative &&
            ZVSyncFile::lowerUniPathForUniPath(*uniPath) == ZVSyncFile::lowerUniPathForUniPath(mockPath))
            return listed;
    }
    // The library keeps the photo of this uniPath at this place; the
    // mapping refuses any uniPath that would lead out of the library.
    const std::optional<QString> relative = ZVSyncFile::libraryRelativePathWithUniPath(mockPath);
    return relative && !relative->isEmpty() ? photoFolder + QLatin1Char('/') + *relative : QString();
}

} // namespace

ZVSyncPhoneDevice *ZVSyncPhoneDevice::sharedInstance()
{
    static ZVSyncPhoneDevice *instance = new ZVSyncPhoneDevice();
    return instance;
}

ZVDeviceClient *ZVSyncPhoneDevice::client() const
{
    return m_client.data();
}

void ZVSyncPhoneDevice::setClient(ZVDeviceClient *client)
{
    m_client = client;
}

QString ZVSyncPhoneDevice::deviceUUID() const
{
    ZVDeviceClient *client = m_client.data();
    if (!client || !client->device())
        return {};
    return client->device()->phoneId();
}

void ZVSyncPhoneDevice::setDeviceUUID(const QString &uuid)
{
    ZVSyncDevice::setDeviceUUID(uuid);
    log(QStringLiteral("phone device uuid set to %1").arg(uuid));
}

QString ZVSyncPhoneDevice::rootDir() const
{
    ZVDeviceClient *client = m_client.data();
    return client ? rootPathOf(client->rootDir()) : QString();
}

QString ZVSyncPhoneDevice::SDCardRootDir() const
{
    ZVDeviceClient *client = m_client.data();
    return client ? rootPathOf(client->sdcardRootDir()) : QString();
}

void ZVSyncPhoneDevice::fetchCurrentFilesWithLastFilesCompletion(const ZVSyncFileList &lastFiles,
                                                                 FetchCompletion completion)
{
    auto recorded = std::make_shared<ZVRecordedPhotoPaths>();
    recorded->provide(recordedPathsOf(lastFiles));
    fetchCurrentFilesWithRecordedPathsCompletion(std::move(recorded), std::move(completion));
}

ZVRecordedPhotoPaths::Paths ZVSyncPhoneDevice::recordedPathsOf(const ZVSyncFileList &lastFiles)
{
    // The phone looks the recorded photos up by their phone paths alone: a
    // record of 100,000 photos is not turned into as many whole photo objects.
    ZVRecordedPhotoPaths::Paths paths;
    paths.recordedCount = lastFiles.size();
    paths.paths.reserve(lastFiles.size());
    for (const ZVSyncFilePtr &file : lastFiles)
        if (file)
            if (const QString path = file->remoteAbsPath(); !path.isEmpty())
                paths.paths.append(path);
    return paths;
}

void ZVSyncPhoneDevice::fetchCurrentFilesWithRecordedPathsCompletion(std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                                                     FetchCompletion completion)
{
    const FetchCompletion answer = onMainQueue(std::move(completion));
    ZVDeviceClient *client = m_client.data();
    if (!client) {
        answer(ListingFailedFlag, std::nullopt, phoneGoneError());
        return;
    }
    const Roots roots{rootDir(), SDCardRootDir()};
    log(QStringLiteral("list the phone's photos for a sync, client %1").arg(client->device()->phoneId()));
    // Taken block after block as the phone lists them (one at a time), and
    // read once the listing has ended.
    auto turned = std::make_shared<PhoneSyncFiles>(roots);
    client->execPhotoSyncWithMacUUIDRecordedPathsBlockHandlerCallback(
        ZVGenericDevice::getMacUUID(), std::move(recorded), [turned](ZVFileList &block) { turned->take(block); },
        [turned, answer](bool isFirstSync, ZVFileList, const platform::Error &error) {
            if (error)
                answer(ListingFailedFlag, std::nullopt, error);
            else
                answer(isFirstSync ? 1 : 0, turned->files(), platform::Error());
        });
}

int ZVSyncPhoneDevice::removeStaleDownloads()
{
    return DownloadFolder::removeStale();
}

void ZVSyncPhoneDevice::holdDownloadFolders()
{
    DownloadFolder::hold();
}

void ZVSyncPhoneDevice::releaseDownloadFolders()
{
    DownloadFolder::release();
}

void ZVSyncPhoneDevice::downloadThen(const ZVSyncFilePtr &file, std::function<Answer(const QString &downloaded)> take,
                                     std::function<void(const Error &)> fail)
{
    // Taking a download folder is quick (a run keeps one for all its
    // photos): it is done on the main thread that starts the transfer, not
    // on a worker that would hand back to it.
    platform::Dispatch::main([this, file, take = std::move(take), fail = std::move(fail)] {
        log(QStringLiteral("download %1").arg(file->uniPath()));
        const ZVSyncFilePtr copy = file->deepCopy();
        copy->setLocal_uuid(QString());
        const std::shared_ptr<DownloadFolder> folder = DownloadFolder::make();
        if (!folder) {
            fail(ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure));
            return;
        }
        const ZVFilePtr phoneFile = copy->transformToFile();
        log(QStringLiteral("download %1 into %2").arg(phoneFile->path(), folder->path()));
        platform::Dispatch::main(
            [this, phoneFile, folder, take, fail] {
                ZVDeviceClient *client = m_client.data();
                if (!client) {
                    folder->remove();
                    fail(phoneGoneError());
                    return;
                }
                const auto carryOn = [](auto &&...) { return true; };
                client
                    ->downloadFilesToHostPathIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                        {phoneFile}, QUrl::fromLocalFile(folder->path()), true, carryOn, nullptr, nullptr, nullptr,
                        carryOn, nullptr, [phoneFile, folder, take, fail](const platform::Error &error, bool) {
                            if (error) {
                                folder->remove();
                                fail(error);
                                return;
                            }
                            platform::Dispatch::global([phoneFile, folder, take] {
                                const QString name = NSStringZVPath::lastPathComponent(phoneFile->path());
                                const QString downloaded = NSStringZVPath::isSafeFileName(name)
                                                               ? QDir(folder->path()).filePath(name)
                                                               : QString();
                                const Answer answer = take(downloaded);
                                // What was read and not moved out is of no
                                // further use; the emptied folder can serve
                                // the next download.
                                if (!downloaded.isEmpty())
                                    ::unlink(QFile::encodeName(downloaded).constData());
                                DownloadFolder::finish(folder);
                                answer();
                            });
                        });
            },
            this);
    });
}

void ZVSyncPhoneDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, DataSuccessBlock success,
                                                           FailureBlock failure)
{
    const auto fail = onMainQueue(std::move(failure));
    const auto succeed = onMainQueue(std::move(success));
    if (!m_client || !file) {
        fail(m_client ? platform::Error() : phoneGoneError());
        return;
    }
    const QString path = file->remoteAbsPath();
    downloadThen(
        file,
        [path, succeed, fail](const QString &downloaded) -> Answer {
            const std::optional<QByteArray> data = readWholeFile(downloaded);
            log(QStringLiteral("downloaded %1: %2").arg(path, data ? QStringLiteral("ok") : QStringLiteral("missing")));
            if (data)
                return [succeed, data = *data] { succeed(data); };
            return [fail] { fail(platform::Error()); };
        },
        fail);
}

void ZVSyncPhoneDevice::downloadFileThenPlaceSuccessFailure(const ZVSyncFilePtr &file, PlaceBlock place,
                                                            FileSuccessBlock success, FailureBlock failure)
{
    const auto fail = onMainQueue(std::move(failure));
    const auto succeed = onMainQueue(std::move(success));
    if (!m_client || !file || !place) {
        fail(m_client ? platform::Error() : phoneGoneError());
        return;
    }
    downloadThen(
        file,
        [place = std::move(place), succeed, fail](const QString &downloaded) -> Answer {
            Error error;
            const std::optional<ZVSyncFilePtr> placed = downloaded.isEmpty() ? std::nullopt : place(downloaded, &error);
            if (placed)
                return [succeed, file = *placed] { succeed(file); };
            return [fail, error] { fail(error); };
        },
        fail);
}

void ZVSyncPhoneDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &file, const QByteArray &,
                                                                  FileSuccessBlock success, FailureBlock failure)
{
    uploadFileWithFileSuccessFailure(file, std::move(success), std::move(failure));
}

void ZVSyncPhoneDevice::uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                         FailureBlock failure)
{
    uploadFile(file, false, QString(), std::move(success), std::move(failure));
}

void ZVSyncPhoneDevice::replaceFileWithFileKeepingOldInTrashSuccessFailure(const ZVSyncFilePtr &file,
                                                                           FileSuccessBlock success,
                                                                           FailureBlock failure,
                                                                           const QString &keptCopyUniPath)
{
    uploadFile(file, true, keptCopyUniPath, std::move(success), std::move(failure));
}

void ZVSyncPhoneDevice::uploadFile(const ZVSyncFilePtr &file, bool keepReplacedInTrash, const QString &keptCopyUniPath,
                                   FileSuccessBlock success, FailureBlock failure)
{
    const auto fail = onMainQueue(std::move(failure));
    if (!m_client || !file) {
        fail(m_client ? platform::Error() : phoneGoneError());
        return;
    }
    const Roots roots{rootDir(), SDCardRootDir()};
    // Only texts are worked out before the transfer starts, on the main
    // thread that starts it.
    platform::Dispatch::main([this, file, roots, keepReplacedInTrash, keptCopyUniPath, success, fail] {
        log(QStringLiteral("upload %1").arg(file->uniPath()));
        // Both the phone folder and the library file follow from the uniPath;
        // a plain phone path is first taken to its mock form.
        const QString phonePath = phonePathForUniPath(file->uniPath(), roots);
        const QString keptCopy = keptCopyUniPath.isEmpty() ? QString() : phonePathForUniPath(keptCopyUniPath, roots);
        auto target = std::make_shared<ZVDirectoryFile>();
        if (!phonePath.isEmpty())
            target->setPath(parentFolderOf(phonePath));
        const QString source = librarySourceOf(file, uniPathForPhonePath(phonePath, roots));
        log(QStringLiteral("upload %1 from %2 to %3").arg(file->uniPath(), source, target->path()));
        if (source.isEmpty()) {
            // No place in the library: the phone is not to blame.
            fail(platform::Error::withDescription(ZVSyncLocalDevice::ErrorDomain, ZVSyncLocalDevice::ErrorRefusedPath,
                                                  QStringLiteral("The file has no place in the photo library.")));
            return;
        }
        // The phone may spell the photo's name otherwise (in letter case)
        // than the library: what is sent takes the phone's name, so that it
        // lands in the place of the phone's photo, not beside it.
        const QString phoneName = NSStringZVPath::lastPathComponent(phonePath);
        platform::Dispatch::main(
            [this, file, target, source, phoneName, keepReplacedInTrash, keptCopy, success, fail] {
                ZVDeviceClient *client = m_client.data();
                if (!client) {
                    fail(phoneGoneError());
                    return;
                }
                // Without an answer the sync's transfer takes the name only
                // if it is free: a file there is one this run never saw.
                ZVDeviceClient::UploadConflictCallback conflict;
                if (keepReplacedInTrash)
                    conflict = [](const QString &, const QString &, qint32 *answer) {
                        if (*answer == ZVConflictAnswerNone)
                            *answer = ZVConflictAnswerReplaceIntoTrash;
                    };
                client
                    ->uploadFilesToIsSyncSceneNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
                        {QUrl::fromLocalFile(source)}, target, true, false, nullptr, std::move(conflict), nullptr,
                        [](auto &&...) { return true; }, nullptr,
                        [file, success, fail](const platform::Error &error, quint64, bool) {
                            if (error) {
                                log(QStringLiteral("upload %1 failed: %2").arg(file->uniPath(), error.description()));
                                fail(error);
                                return;
                            }
                            log(QStringLiteral("uploaded %1").arg(file->uniPath()));
                            const ZVSyncFilePtr copy = file->deepCopy();
                            copy->setLocal_uuid(QString());
                            platform::Dispatch::main([success, copy] {
                                if (success)
                                    success(copy);
                            });
                        },
                        phoneName, keptCopy, keepReplacedInTrash ? file->checksum() : QString());
            },
            this);
    });
}

void ZVSyncPhoneDevice::lookAtPlaceOfFileCompletion(const ZVSyncFilePtr &file, PlaceCompletion completion)
{
    const PlaceCompletion answer = onMainQueue(std::move(completion));
    ZVDeviceClient *bound = m_client.data();
    if (!bound || !file) {
        answer(0, QString(), bound ? ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName) : phoneGoneError());
        return;
    }
    const ZVSyncFilePtr copy = file->deepCopy();
    copy->updateRemoteAbsPathWithClient(bound);
    bound->photoPlaceWithPathCallback(
        copy->remoteAbsPath(),
        [answer](unsigned type, const QString &hash, const platform::Error &error) { answer(type, hash, error); });
}

void ZVSyncPhoneDevice::requireDeleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, VoidBlock success,
                                                                FailureBlock failure)
{
    const auto fail = onMainQueue(std::move(failure));
    ZVDeviceClient *bound = m_client.data();
    if (!bound || !file) {
        fail(bound ? platform::Error() : phoneGoneError());
        return;
    }
    log(QStringLiteral("delete %1").arg(file->uniPath()));
    const ZVSyncFilePtr copy = file->deepCopy();
    copy->updateRemoteAbsPathWithClient(bound);
    copy->setLocal_uuid(QString());
    platform::Dispatch::global([this, copy, success, fail] {
        const ZVFilePtr phoneFile = copy->transformToFile();
        log(QStringLiteral("delete %1 at %2").arg(copy->uniPath(), phoneFile->path()));
        platform::Dispatch::main(
            [this, copy, phoneFile, success, fail] {
                ZVDeviceClient *client = m_client.data();
                if (!client) {
                    fail(phoneGoneError());
                    return;
                }
                client
                    ->deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
                        {phoneFile}, true, true, false, nullptr, nullptr,
                        [copy, success, fail](const platform::Error &error) {
                            if (error) {
                                log(QStringLiteral("delete %1 failed: %2").arg(copy->uniPath(), error.description()));
                                fail(error);
                                return;
                            }
                            log(QStringLiteral("deleted %1").arg(copy->uniPath()));
                            platform::Dispatch::main([success] {
                                if (success)
                                    success();
                            });
                        });
            },
            this);
    });
}

void ZVSyncPhoneDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
    qint64 fileType, const QList<ZVSyncFileMetaDataPtr> &metaDatas, bool isSyncScene, ErrorCompletion completion)
{
    const auto complete = onMainQueue(std::move(completion));
    // The photo page writes stars through here whether or not a phone is
    // open; without one there is nothing to write and nothing has failed.
    if (!m_client || fileType != PhotoFileType) {
        complete(platform::Error());
        return;
    }
    const Roots roots{rootDir(), SDCardRootDir()};
    platform::Dispatch::global([this, metaDatas, roots, isSyncScene, complete] {
        ZVFileList files;
        for (const ZVSyncFileMetaDataPtr &metaData : metaDatas) {
            if (!metaData)
                continue;
            const QString phonePath = phonePathForUniPath(metaData->uniPath(), roots);
            if (phonePath.isEmpty()) {
                log(QStringLiteral("no phone path for the metadata of %1").arg(metaData->uniPath()));
                continue;
            }
            auto file = std::make_shared<ZVFile>(phonePath);
            file->setCreatedDate(
                QDateTime::fromMSecsSinceEpoch(qint64(metaData->relatedFileCreateTime() * 1000), QTimeZone::utc()));
            file->setUniPath(metaData->uniPath());
            file->setChecksum(metaData->relatedFileChecksum());
            file->setSize(metaData->relatedFileSize());
            const quint64 rotation =
                metaData->rotation() == ZVSyncFileMetaData::RotationUnset ? 0 : metaData->rotation();
            file->setExtData(ZVImageFile::imageFileExtDataWithStarredOrientationUpdateTime(
                metaData->starred() > 0, qint64(rotation), qint64(metaData->updateTime())));
            files.append(file);
        }
        platform::Dispatch::main(
            [this, files, isSyncScene, complete] {
                ZVDeviceClient *client = m_client.data();
                if (!client) {
                    complete(platform::Error());
                    return;
                }
                client->updateFilesWithFilesIsSyncSceneCallback(
                    files, isSyncScene, [complete](bool result, const platform::Error &error) {
                        log(QStringLiteral("updateFilesWithFiles ======== %1 ").arg(result ? 1 : 0));
                        complete(error);
                    });
            },
            this);
    });
}

void ZVSyncPhoneDevice::starFileWithFiles(const ZVSyncFileList &files)
{
    ZVDeviceClient *client = m_client.data();
    if (!client)
        return;
    ZVFileList phoneFiles;
    for (const ZVSyncFilePtr &file : files)
        if (file)
            phoneFiles.append(file->transformToFile());
    client->updateFilesWithFilesIsSyncSceneCallback(phoneFiles, true, [](bool, const platform::Error &) {});
}

void ZVSyncPhoneDevice::notifyPhotoSyncOverCompletion(FlagCompletion completion)
{
    const FlagCompletion answer = onMainQueue(std::move(completion));
    if (ZVDeviceClient *client = m_client.data())
        client->notifyPhotoSyncOverWithSyncMonitorEnabledCallback(m_syncMonitorEnabled, answer);
    else
        answer(false, platform::Error());
}

void ZVSyncPhoneDevice::updateSyncMonitorSettingWithCompletion(FlagCompletion completion)
{
    const FlagCompletion answer = onMainQueue(std::move(completion));
    if (ZVDeviceClient *client = m_client.data())
        client->updateSyncMonitorSettingWithEnabledCallback(m_syncMonitorEnabled, answer);
    else
        answer(false, phoneGoneError());
}
