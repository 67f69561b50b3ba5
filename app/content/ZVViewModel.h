#pragma once
// One item that a content page shows: a file or folder on the phone, a photo
// or video album of the phone, or a file of the computer's photo library. It
// wraps one file object of the device framework and answers what the pages
// need of it: the kinds they test (folder, album, image, video, audio,
// panorama, starred, self-taken), the name shown to the user, dates, size,
// children, rename, a free name for a new folder, a preview placeholder, and
// its pictures: file and app-folder icons, thumbnails and album covers.
//
// Ownership: models are shared objects made with create() (or the init
// functions); a running request keeps the model only where said below, the
// other answers hold it weakly and do nothing once it is gone. A model holds
// its device client weakly; computer-side models have none.
//
// Threads: pages use a model on the main thread. Thumbnail answers are made
// ready on the framework's threads (rotation, square crop, face detection,
// JPEG, cache write) and every completion runs on the main thread, except a
// memory-cache hit, which is answered before loadThumbnailWithCallBack
// returns, and a disk-cache miss decided without reading. The fields that
// those threads write (thumbnailError, loadThumbnailOperation,
// iconDownloadUUID, gotAppIcon, the app icon, cachedURL) are guarded.

#include "common/TDSettingsKeys.h"
#include "platform/Error.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVFile.h"
#include "zorviacore/ZVOperation.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class ZVViewModel;
struct ZVViewModelExtras;
class ZVViewModelIcons;
class ZVViewModelThumbnails;
using ZVViewModelPtr = std::shared_ptr<ZVViewModel>;
using ZVViewModelList = QList<ZVViewModelPtr>;

// The signal of a model, on an object of its own made when somebody first
// listens: most models are never watched, and a page of photos holds a model
// per photo, each of which would otherwise carry Qt's private block of an
// object. It belongs to the main thread and goes with its model.
class ZVViewModelNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Emitted on the thread that learnt the result (an icon download answers
    // on the downloader's thread).
    void gotAppIconChanged(bool gotAppIcon);
};

class ZVViewModel : public std::enable_shared_from_this<ZVViewModel>
{
public:
    // (image or null, error text or null); exactly once per request.
    using ThumbnailCallback = std::function<void(const QImage &image, const QString &error)>;
    using ChildrenCallback = std::function<void(const ZVFileList &children, const platform::Error &error)>;
    using ErrorCallback = std::function<void(const platform::Error &error)>;

    static inline const QString ShowHiddenFilesKey = TDSettingsKeys::ShowHiddenFiles;
    static inline const QString UseFaceDetectionKey = TDSettingsKeys::UseFaceDetection;
    // Side of the square thumbnails, in points.
    static constexpr int ThumbnailSide = 150;
    static inline const QString GetThumbnailNullError = QStringLiteral("APK getThumbnailBitmap failed null error!");
    static inline const QString GetThumbnailNoImageError =
        QStringLiteral("APK getThumbnailBitmap failed without null error!");

    // A model of class T owned by a shared pointer. The last owner may let go
    // on any thread; the object is then deleted on the main thread.
    template <class T = ZVViewModel, class... Args>
    static std::shared_ptr<T> create(Args &&...args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &ZVViewModel::dispose);
    }
    static ZVViewModelPtr initWithZVFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client);
    static ZVViewModelPtr initWithFolderPathWithClient(const QString &path, ZVDeviceClient *client);

    ZVViewModel();
    ZVViewModel(const ZVViewModel &) = delete;
    ZVViewModel &operator=(const ZVViewModel &) = delete;
    virtual ~ZVViewModel();

    // The wrapped item; setting another object derives the kinds again.
    const ZVFilePtr &zvfile() const { return m_zvfile; }
    virtual void setZvfile(const ZVFilePtr &file);
    ZVDeviceClient *client() const { return m_client.data(); }
    void setClient(ZVDeviceClient *client) { m_client = client; }

    virtual ZVViewModelList childrenViewModels() const;
    void setChildrenViewModels(const ZVViewModelList &children);

    // Kinds, derived when the file object is set.
    virtual bool isDir() const { return m_isDir; }
    bool isDirectory() const { return m_isDir; }
    bool isAlbum() const { return m_isAlbum; }
    bool isImage() const { return m_isImage; }
    bool isVideo() const { return m_isVideo; }
    bool isAudio() const { return m_isAudio; }
    bool isPanoramaImage() const { return m_isPanoramaImage; }
    // For a photo also the file object's current star.
    bool isStarImage() const;
    bool isSelfieImage() const { return m_isSelfieImage; }
    bool isHiddenFile() const;

    virtual QString path() const { return m_path; }
    // Lower-cased path below the phone's root folder: the app-folder key.
    QString rootRelativePath() const { return m_rootRelativePath; }
    // For an album: the path of the child whose thumbnail stood for it.
    QString thumbnailPath() const;
    void setThumbnailPath(const QString &path);
    QString thumbnailError() const;
    void setThumbnailError(const QString &error);

    QUrl cachedURL() const;
    void setCachedURL(const QUrl &url);
    // The downloaded copy when there is one, else the placeholder.
    QUrl previewItemURL() const;
    QString previewItemTitle() const { return displayname(); }
    QVariant expandState() const;
    void setExpandState(const QVariant &state);

    // Set and cleared by the pages only.
    bool observerThumbnailLoading = false;
    bool observerIconLoading = false;

    bool gotAppIcon() const;
    QString iconDownloadUUID() const;
    void setIconDownloadUUID(const QString &uuid);
    ZVOperationPtr loadThumbnailOperation() const;
    void setLoadThumbnailOperation(const ZVOperationPtr &operation);

    // Names, sizes and dates.
    QString rawfilename() const;
    QString name() const;
    QString displayname() const;
    quint64 filesize() const;
    virtual qint64 albumId() const;
    double duration() const;
    QDateTime createdDate() const;
    QDateTime modifiedDate() const;
    void setCreatedDate(const QDateTime &date);
    QString createdDateLocalized() const;
    QString modifiedDateLocalized() const;
    QString fileKind() const;
    qint64 thumbnailOrientation() const;
    void setDateTrashedIfIsZVVisualFile(quint64 dateTrashed);

    // Children.
    ZVViewModelList children();
    void setZVFileChildren(const ZVFileList &files);
    ZVViewModelPtr addZVFileChildAndCreateViewModel(const ZVFilePtr &file);
    void fetchChildrenCallback(ZVDeviceClient *client, ChildrenCallback callback);

    // Renames through the client; the completion gets the framework's error.
    void renameToCallback(ZVDeviceClient *client, const QString &newName, ErrorCallback callback);
    QString newFolderName() const;
    bool canEditName() const;

    // Preview placeholder.
    bool canDownloadPreview() const;
    void createQLPreviewItem();
    void cleanQLPreviewItem();
    // The picture drawn for the placeholder (null when no thumbnail was cached).
    QImage previewPlaceholderIcon() const;
    // Where the placeholder's picture is kept for the desktop: its entry in the
    // freedesktop thumbnail cache.
    static QString desktopThumbnailPathForFile(const QString &filePath);

    // A plain model (never a subclass) over the same file object and child
    // list, with the same downloaded copy and no client.
    ZVViewModelPtr copy() const;
    virtual QString description() const;
    // The name of the model's own class, for logs and debug texts.
    QString className() const;
    // The name the menus give this item when it alone is chosen (a song its
    // title, a music album its album name); empty: the file's own name.
    virtual QString menuItemName() const { return {}; }

    // Icons.
    QImage icon();
    QImage smallIcon() const;
    bool hasAppIcon() const;
    void loadIcon(ZVDeviceClient *client);
    void cancelLoadIcon();
    void cleanupAppIcon();
    QImage appIcon() const;
    QString appIconName() const;
    QImage specialFolderIconWithName(const QString &name) const;
    void renderAppIconWithName(const QImage &image, const QString &name);

    // Thumbnails and covers.
    void loadThumbnailWithCallBack(ThumbnailCallback callback);
    void cancelLoadThumbnail();
    void cleanupThumbnail(ZVDeviceClient *client);
    static QImage albumCoverWithImageWithNumber(const QImage &image, qint64 number);
    static QImage squareImageWithImageFaceDetection(const QImage &image, bool faceDetection);
    // "UseFaceDetection", on unless set off.
    static bool useFaceDetection();

    // The object that signals gotAppIconChanged, made on the first call
    // (call it on the main thread); notifierIfMade answers null until then.
    ZVViewModelNotifier *notifier() const;
    ZVViewModelNotifier *notifierIfMade() const { return m_notifier.load(std::memory_order_acquire); }

private:
    // The jobs that have their own state live beside the model and reach its
    // fields directly.
    friend class ZVViewModelIcons;
    friend class ZVViewModelThumbnails;

    static void dispose(ZVViewModel *model);
    void setGotAppIcon(bool got);
    void setAppIconAndName(const QImage &icon, const QString &name);
    QString serialNumberOf(ZVDeviceClient *client) const;
    void recomputeRootRelativePath(bool dropTrailingSlash);

    // The fields most models never use, made on their first write (see
    // ZVViewModelExtras.h): a photo page holds a model per photo, and few of
    // them are ever asked for children, a preview, an icon or a thumbnail.
    // Reads of a model without them give the empty values.
    ZVViewModelExtras *extras() const { return m_extras.load(std::memory_order_acquire); }
    ZVViewModelExtras &ensureExtras() const;

    ZVFilePtr m_zvfile;
    QPointer<ZVDeviceClient> m_client;
    QString m_path;
    QString m_rootRelativePath;
    mutable QMutex m_lock;
    mutable std::atomic<ZVViewModelExtras *> m_extras{nullptr};
    mutable std::atomic<ZVViewModelNotifier *> m_notifier{nullptr};
    bool m_childrenBuilt = false;
    bool m_isDir = false;
    bool m_isAlbum = false;
    bool m_isImage = false;
    bool m_isVideo = false;
    bool m_isAudio = false;
    bool m_isPanoramaImage = false;
    bool m_isStarImage = false;
    bool m_isSelfieImage = false;
    // Guarded by m_lock.
    bool m_gotAppIcon = false;

    // Made on first use: a photo page holds a model per photo, and most are
    // never asked for an icon or a thumbnail.
    ZVViewModelIcons &icons() const;
    ZVViewModelThumbnails &thumbnails() const;
};
