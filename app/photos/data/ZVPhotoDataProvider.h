#pragma once
// The one object through which a photo page reads and changes its photos. The
// base fixes what every source shares and answers the folder prefixes of its
// two storages; `ZVPhotoLocalDataProvider` (the library kept on this computer,
// with its recycle bin) and `ZVPhotoPhoneDataProvider` (the connected phone)
// do the work. Callers tell the two apart by class (`qobject_cast`) before an
// operation only one of them has.
//
// The base's shared operations do nothing and never call their callback. The
// four cache operations (`updateFiles`, `updateMetaDatas`, `addFilesFromGarbage`,
// `deleteFilesToGarbage`) change only the provider's loaded copy of the
// library: the files themselves were already moved by the caller.
//
// The library result of a fetch maps "photos" to every photo and video file
// object of the source and "albums" to its album objects (`ZVImageAlbum`),
// each with its files as children; a photo in an album's children is the same
// object as, or has the same path as, its entry in "photos".
//
// Threads: made and used on the main thread; each callback says where it
// arrives in the subclass that answers it.

#include "zorviacore/ZVFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Error.h"

class ZVSyncFile;
class ZVSyncFileMetaData;
class ZVViewModel;
class ZVPhotoDataProvider;
using ZVSyncFilePtr = std::shared_ptr<ZVSyncFile>;
using ZVSyncFileMetaDataPtr = std::shared_ptr<ZVSyncFileMetaData>;

// Keys of the library result.
inline const QString ZVPhotoLibraryPhotosKey = QStringLiteral("photos");
inline const QString ZVPhotoLibraryAlbumsKey = QStringLiteral("albums");

// Error domain and codes of the photo data providers.
inline const QString ZVPhotoDataProviderErrorDomain = QStringLiteral("ZVPhotoDataProviderErrorDomain");
enum ZVPhotoDataProviderErrorCode : qint64 {
    ZVPhotoDataProviderErrorGeneral = -1000,
    ZVPhotoDataProviderErrorStopped = -1010,
    ZVPhotoDataProviderErrorSkipped = -1020,
    ZVPhotoDataProviderErrorReplaceFailed = -1030,
};

// What a provider asks of its page while it transfers. Every operation is
// optional: a page that does not implement one leaves the default, which
// answers "not shown" (std::nullopt or false), and the provider goes on as if
// nothing had been shown.
class ZVPhotoDataProviderDelegate
{
public:
    virtual ~ZVPhotoDataProviderDelegate() = default;

    // Shows or updates the progress panel (visible true) or closes it.
    // `progressValue` is a percentage, 0 to 100. Answers whether it did.
    virtual bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
        ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName,
        const QString &speed, double progressValue)
    {
        (void)provider, (void)visible, (void)title, (void)fileName, (void)speed, (void)progressValue;
        return false;
    }
    // The same; the delegate calls `completion` once the panel is updated.
    // Answers false (and never calls `completion`) when not implemented.
    virtual bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName,
        const QString &speed, double progressValue, std::function<void()> completion)
    {
        (void)provider, (void)visible, (void)title, (void)fileName, (void)speed, (void)progressValue;
        (void)completion;
        return false;
    }
    // True when the user asked to stop the running transfer; asked between files.
    virtual std::optional<bool> dataProviderShouldStopExecProgressTask(ZVPhotoDataProvider *provider)
    {
        (void)provider;
        return std::nullopt;
    }
    // The provider sets *action to 0 before the call; the delegate writes 1
    // Replace, 2 Keep Both, 3 Stop or 5 Skip (0 left in place: no answer).
    // Answers false when not implemented.
    virtual bool dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
        ZVPhotoDataProvider *provider, qint64 totalFiles, const QString &fileLocalPath, qint64 *action)
    {
        (void)provider, (void)totalFiles, (void)fileLocalPath, (void)action;
        return false;
    }
    // Forget an answer given for all files of a batch; sent when a batch ends.
    virtual void dataProviderResetConflictAlertPanel(ZVPhotoDataProvider *provider) { (void)provider; }
};

class ZVPhotoDataProvider : public QObject
{
    Q_OBJECT
public:
    using LibraryCallback = std::function<void(const ZVFileListMap &library, const platform::Error &error)>;
    using ThumbnailProcessCallback = std::function<void(const QImage &placeholder)>;
    using ThumbnailCompletion = std::function<void(const QImage &image, const QString &error)>;
    using MetaDatasCallback = std::function<void(const QMap<QString, ZVSyncFileMetaDataPtr> &metaDatas)>;
    using ErrorCallback = std::function<void(const platform::Error &error)>;

    explicit ZVPhotoDataProvider(QObject *parent = nullptr);
    ~ZVPhotoDataProvider() override;

    // The page; held weakly (cleared when a QObject delegate goes).
    ZVPhotoDataProviderDelegate *delegate() const;
    void setDelegate(ZVPhotoDataProviderDelegate *delegate);

    // Shared operations; the base's bodies do nothing and never call back.
    virtual void fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache, LibraryCallback callback);
    virtual void updateFiles(const QList<ZVSyncFilePtr> &files);
    virtual void updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas);
    virtual void loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item,
                                                        ThumbnailProcessCallback process,
                                                        ThumbnailCompletion completion);

    // Operations both sources declare; the base does nothing.
    virtual void fetchPhotoMetaDatasWithIgnoreCacheCompletion(bool ignoreCache, MetaDatasCallback completion);
    virtual void addFilesFromGarbage(const QList<ZVSyncFilePtr> &files, bool fromGarbage);
    virtual void deleteFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage);
    virtual void updateStarsWithStarredItemsCompletion(bool starred, const QList<std::shared_ptr<ZVViewModel>> &items,
                                                       ErrorCallback completion);

    // Folder prefixes of the two storages, each ending in "/": the uniPath
    // roots here ("/ROOT__DIR/", "/SDCARD__DIR/"); the phone's real folders in
    // the phone provider (its SD-card prefix is empty without a card).
    static QString rootDirPath();
    static QString SDCardDirPath();
    virtual QString rootDir() const;
    virtual QString SDCardDir() const;

    // Built from the two prefixes by plain concatenation.
    QString cameraDirWithIncludedSDCard(bool sdCard) const;
    // Always the lower-case form, whatever `lowercase` says.
    QString cameraDirWithIncludedSDCardLowercase(bool sdCard, bool lowercase) const;
    QString fromMacDirWithIncludedSDCard(bool sdCard) const;
    // Always "/ROOT__DIR/Pictures/Screenshots", for every provider.
    QString screenShotsDirWithIncludedSDCard(bool sdCard) const;

private:
    QPointer<QObject> m_delegateObject;
    ZVPhotoDataProviderDelegate *m_delegate = nullptr;
    bool m_delegateTracked = false;
};
