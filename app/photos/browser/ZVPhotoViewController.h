#pragma once
// The photo page of the main window's right pane. One class serves every
// photo source: what a page shows comes from the data provider and the
// configuration it is built with (ZVPhotoLocalViewController: the library
// kept on this computer, "the computer page"; ZVPhotoPhoneViewController: the
// connected phone, "the phone page"). The page shows the album list or one
// album in one grid, with folder tabs (All, Camera, Album), a time grouping
// control (none, week, month), a back button, the sync strip at the bottom
// and, on the phone page, a cover over everything while a sync runs.
//
// What it guarantees:
// - A library load asked for within 1.5 s of the previous one is dropped
//   (its completion never runs); time is read through platform::Clock.
// - Provider answers reach the models and views on the main thread only; an
//   answer that arrives after the page is gone does nothing.
// - After every load the open album and the shown model are found again in
//   the new album list (by album id on the phone, by uniPath on the computer);
//   an album that went away returns the page to the album list.
// - The computer page fetches its recycle bin 5 s after a load until it has
//   it once, and keeps the bin as the last album across later loads.
// - The class side answers the shell's two questions about automatic photo
//   sync without building a page.
//
// Threads: main thread only.

#include "common/ZVStack.h"
#include "content/ZVRightViewController.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVPhotoConfig.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/preview/ZVPhotoPreviewControllerDelegate.h"
#include "zorviacore/ZVDirectoryFile.h"

#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"

#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <variant>

class QMenu;
class ZVPhotoEmptyView;
class ZVPhotoItemView;
class ZVPhotoInfoWindowController;
class ZVPhotoPreviewController;
class ZVPhotoStatusView;
class ZVPhotoSyncCoverView;
class ZVPhotoSyncConfigWindowController;
class QTimer;
class ZVProgressHUD;

class ZVPhotoViewController : public ZVRightViewController,
                              public ZVPhotoDataProviderDelegate,
                              public IBCollectionViewDataSource,
                              public IBCollectionViewDelegate,
                              public ZVPhotoPreviewControllerDelegate
{
    Q_OBJECT
public:
    // Tags of the folder tabs and segments of the time control.
    enum FolderTag : qint64 { FolderAll = 0, FolderCamera = 1, FolderAlbum = 2 };
    // What the grid shows: nothing, the album list, or one album.
    using CurrentModel = std::variant<std::monostate, ZVPhotoAlbumsViewModelPtr, ZVPhotoAlbumViewModelPtr>;
    using LoadCompletion = std::function<void()>;

    // Loads closer together than this are dropped.
    static constexpr qint64 ReloadThrottleMSecs = 1500;
    // The computer page asks for its recycle bin this long after a load.
    static constexpr int GarbageFetchDelayMSecs = 5000;
    static constexpr double DefaultZoomLevel = 35.0;
    static constexpr int StatusViewHeight = 23;

    // ---- Class side ----
    // The computer–phone photo pair's start type is 1 (automatic).
    static bool isEnableAutoSync();
    // The pair has never been set up for sync (start type 0).
    static bool isNeedRemindEnableAutoSync();
    // The sidebar entry of a photo page: localized "SidebarPicture", the URL
    // "SidebarPicture", and the photo icon.
    static QString sidebarTitle();
    static QString sidebarURL();
    static QPixmap sidebarIcon();
    // A computer page that keeps the delegate (not used by the page itself).
    static ZVPhotoViewController *initWithDelegate(QObject *delegate);

    // The designated constructor: the page takes ownership of both.
    ZVPhotoViewController(ZVPhotoDataProvider *provider, std::shared_ptr<ZVPhotoConfig> config,
                          QObject *parent = nullptr);
    ~ZVPhotoViewController() override;

    // ---- Page state ----
    ZVPhotoDataProvider *dataProvider() const { return m_dataProvider; }
    std::shared_ptr<ZVPhotoConfig> config() const { return m_config; }
    ZVPhotoAlbumsViewModelPtr pmodelAlbums() const { return m_pmodelAlbums; }
    void setPmodelAlbums(const ZVPhotoAlbumsViewModelPtr &albums) { m_pmodelAlbums = albums; }
    ZVPhotoAlbumViewModelPtr pmodelOpenedAlbum() const { return m_pmodelOpenedAlbum; }
    const CurrentModel &currentModel() const { return m_currentModel; }
    void setCurrentModel(const CurrentModel &model) { m_currentModel = model; }
    // The album the grid shows, or null on the album list or before a load.
    ZVPhotoAlbumViewModelPtr currentAlbumModel() const;
    // The grid shows the album list.
    bool isShowingAlbumList() const;
    qint64 lastFolderSelection() const { return m_lastFolderSelection; }
    qint64 lastTimegroupSelection() const { return m_lastTimegroupSelection; }
    ZVStack &pathHistoryStack() { return m_pathHistoryStack; }
    ZVDirectoryFilePtr cameraRoot() const { return m_cameraRoot; }
    QMutex &reloadlock() { return m_reloadlock; }
    // Absolute time of the last provider fetch, in milliseconds since 1970.
    qint64 lastreloadTime() const { return m_lastreloadTime; }
    ZVFileList &lastImportedFiles() { return m_lastImportedFiles; }
    IBSectionViewLayoutManager *sectionLayoutManager() const { return m_sectionLayoutManager.get(); }
    IBSectionViewLayoutManager *albumsectionLayoutManager() const { return m_albumsectionLayoutManager.get(); }
    QHash<qint64, QString> &scrollViewOffsetCache() { return m_scrollViewOffsetCache; }
    QHash<IBSectionIndexSet, QPointer<QWidget>> &observedVisibleView() { return m_observedVisibleView; }
    ZVPhotoPreviewController *photoPreviewController() const;
    void setPhotoPreviewController(ZVPhotoPreviewController *preview);
    bool isClearAllState() const { return m_isClearAllState; }
    void setIsClearAllState(bool state) { m_isClearAllState = state; }
    QString currentNewAlbumName() const { return m_currentNewAlbumName; }
    void setCurrentNewAlbumName(const QString &name) { m_currentNewAlbumName = name; }
    ZVPhotoAlbumItemView *editingItemView() const;
    void setEditingItemView(ZVPhotoAlbumItemView *view);
    ZVFileListMap garbageData() const { return m_garbageData; }
    bool loadGarbageData() const { return m_loadGarbageData; }
    bool importingFromLocalPhoto() const { return m_importingFromLocalPhoto; }
    void setImportingFromLocalPhoto(bool importing) { m_importingFromLocalPhoto = importing; }
    qint64 normalToolTipTag() const { return m_normalToolTipTag; }
    qint64 weekToolTipTag() const { return m_weekToolTipTag; }
    qint64 monthToolTipTag() const { return m_monthToolTipTag; }
    QObject *delegate() const { return m_delegate; }

    // ---- Views ----
    ZVSegButton *folderButton() const { return m_folderButton; }
    ZVSegButton *timeButton() const { return m_timeButton; }
    ZVButton *syncConfigButton() const { return m_syncConfigButton; }
    ZVButton *addAlbumButton() const { return m_addAlbumButton; }
    ZVButton *clearButton() const { return m_clearButton; }
    IBCollectionView *gridView() const { return m_gridView; }
    ZVPhotoStatusView *statusView() const { return m_statusView; }
    ZVPhotoSyncCoverView *syncCover() const { return m_syncCover; }
    ZVPhotoEmptyView *emptyView() const { return m_emptyView; }

    // ---- Construction, sources and views ----
    // Reshapes the folder tabs for the configuration's folder type.
    void applyConfig();
    void updateFolderButtonWithHidden(bool hidden);
    void updateTimePopupButtonWithHidden(bool hidden);
    void updateSyncConfigButtonWithHidden(bool hidden);
    void updateAddAlbumButtonWithHidden(bool hidden);
    void updateClearButtonWithHidden(bool hidden);
    void addNotification();
    void removeNotification();
    // Tool tip of the time control's three areas; empty for any other tag.
    QString viewStringForToolTipPointUserData(QWidget *view, qint64 tag, const QPointF &point, void *userData) const;
    Q_INVOKABLE void timeButtonAction(QObject *sender);
    // The empty view's button: set up sync (style 2) or connect a phone (style 3).
    void emptyViewButtonAction(ZVPhotoEmptyView *view);
    // Stop on the strip or the cover: asks, then turns automatic sync off and stops the run.
    Q_INVOKABLE void stopSyncAction(QObject *sender);
    // The sync settings button (and the empty view's "To set up"): the
    // preferences window at its photo sync pane.
    Q_INVOKABLE void syncConfigAction(QObject *sender);

    // ---- Device binding (the least the first load needs) ----
    // Makes the album list over the provider, points the Camera tab at the
    // phone's camera folder, applies the tabs and loads.
    void setDeviceDone() override;
    void cleanUp() override;

    // ---- Loading, albums and navigation ----
    void reloadDataFromDevice() override;
    void reloadDataFromDeviceWithIgnoreCacheCompletion(bool ignoreCache, LoadCompletion completion);
    // The phone's photo-library monitor: {"added", "deleted"} file lists.
    void deviceLibraryCallback(const QVariantMap &changes) override;
    void reloadGrid();
    void updateEmptyView();
    void updateEmptyViewWithHidden(bool hidden);
    Q_INVOKABLE void folderAction(QObject *sender);
    void reloadCurrentViewData() override;
    Q_INVOKABLE void timegroupAction(QObject *sender);
    // The page always sets 35; the call re-applies the grid geometry.
    void setZoomLevel(double level);
    void resetTimegroupSectionLayoutManager();
    void openAlbum(const ZVPhotoAlbumViewModelPtr &album);
    void backToAllAlbum();
    Q_INVOKABLE void clickAlbumsItem(QObject *sender);
    Q_INVOKABLE void backButtonAction(QObject *sender) override;
    Q_INVOKABLE void pathbarAction(QObject *sender) override;
    // Opens an album, or previews a photo in the window.
    void doubleClickItem(const ZVViewModelPtr &item);
    void resetNavbarButtons();

    // ---- Toolbar layout, status and selection ----
    void layoutSubView() override;
    void layoutDeleteButton();
    void layoutFolderButton();
    void layoutSyncConfigButton();
    void layoutClearButton();
    void layoutBackButton();
    void layoutPathView();
    void layoutTimeButton();
    void layoutAddAlbumButton();
    QWidget *firstResponder() const override;
    ZVViewModelPtr currentDirectory() const override;
    QStringList allowedFileTypes() const override;
    ZVViewModelList selectedViewModelItems() const override;
    ZVViewModelList sortedSelectedViewModelItems() const;
    ZVViewModelList deletingViewModelItems() const override;
    ZVViewModelList allViewModelItems() const override;
    ZVViewModelPtr itemForPath(const QString &path) const override;
    void selectItem(const ZVViewModelPtr &item) override;
    ZVViewModelPtr nextItemAfter(const ZVViewModelPtr &item) const override;
    ZVViewModelPtr previousItemBefore(const ZVViewModelPtr &item) const override;
    Q_INVOKABLE void selectAll(QObject *sender) override;
    // File URLs of the supported images among the entries (URLs or paths),
    // folders searched deeply, hidden files and package contents skipped.
    static QList<QUrl> findAllImages(const QVariantList &entries);
    // The menu of a click on empty grid space; the caller owns it.
    QMenu *clickEmptyMenu();
    Q_INVOKABLE void getInfoMenuAction(QObject *sender) override;
    Q_INVOKABLE void getInfoAction(QObject *sender);
    Q_INVOKABLE void disableDeleteAction(QObject *sender);
    ZVProgressHUD *showHUDWithMsg(const QString &message);
    void updateStatusLabel() override;
    // Ends an album rename in progress, then takes the view out of the window.
    void removeFromWindow();

    // ---- Grid data source, delegate and keyboard (owned by the grid work) ----
    //
    // The grid shows the album list as album tiles or the open album as photo
    // tiles, in time sections when the album is grouped (the recycle bin is
    // always one section under its 30-day notice). Thumbnails are asked for
    // only for tiles the grid hands out, once per item at a time; a tile that
    // leaves the screen cancels its request, and an answer is placed only on a
    // tile that still shows the item it was asked for. Answers that come after
    // the page or the grid went away do nothing.

    // Reuse identifiers of the grid's section and item views.
    static inline const QString SectionViewReuseIdentifier = QStringLiteral("__secitonview__");
    static inline const QString ItemViewReuseIdentifier = QStringLiteral("__itemview__");
    // Photos stay in the recycle bin this many days.
    static constexpr qint64 GarbageKeepDays = 30;

    // Data source and layout.
    std::optional<quint64> collectionViewSectionCount(IBCollectionView *view) override;
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    // Delegate: a tile left the screen, selection, clicks, keys and menus.
    void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                 const IBSectionIndexSet &indexSet) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    void collectionViewDidClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    // Ctrl stands for the Command key of the key table.
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    // Empty space: none inside a phone system folder, else the paste menu.
    QMenu *collectionViewMenu(IBCollectionView *view) override;

    // Page services.
    bool isLocalDataProvider() const;
    bool isPhoneDataProvider() const;
    // The page's own sidebar row: "SidebarLocalPicture", "SidebarPhonePicture",
    // or empty for another source (the class side's sidebarURL() names the
    // entry both rows share).
    QString pageSidebarURL() const;
    // Where the page keeps its badge count: "localPhotoBadge", "phonePhotoBadge" or empty.
    QString sidebarBadgeKey() const;
    // The folder "/" named "/allalbums": the base entry of the history.
    ZVViewModelPtr rootItem();
    // The from-computer album, the default import target.
    ZVViewModelPtr fromMacDirectory();
    void cleanThumbnailObservers();
    void saveScrollViewOffset();
    void restoreScrollViewOffset();
    // The key under which the shown model's scroll offset is kept; none for
    // an album without an identity (album id -1).
    std::optional<qint64> scrollViewOffsetKey() const;
    // Selection predicates the keys read: the album list is shown; a selected
    // album is one of the virtual albums.
    bool selectedItemsContainsAlbum() const;
    bool selectedItemsContainsVirtualAlbum() const;
    // The caption of a recycle-bin photo trashed at that time (seconds since
    // 1970): "To delete" from 30 whole days on, else the days left.
    static QString garbageRemainCaption(qint64 dateTrashed);

private:
    ZVPhotoItemView *photoItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    ZVPhotoAlbumItemView *albumItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    // The model item at the pair of the shown model, or null.
    ZVViewModelPtr gridItemAtIndexSet(const IBSectionIndexSet &indexSet) const;
    // The pair where the shown model holds the item now; `hint` is tried first.
    std::optional<IBSectionIndexSet> gridIndexSetOfItem(const ZVViewModelPtr &item,
                                                        const IBSectionIndexSet &hint) const;
    void placePhotoThumbnail(const ZVViewModelPtr &item, const IBSectionIndexSet &requested, IBCollectionView *grid,
                             const QImage &image, const QString &error);
    void placeAlbumThumbnail(const ZVViewModelPtr &album, const IBSectionIndexSet &requested, IBCollectionView *grid,
                             bool isGarbage, bool isStarAlbum, const QImage &image, const QString &error);
    bool isShowingGarbageAlbum() const;
    // Sends the named action (an invokable member taking the sender) when
    // the page has it; the keys reach actions that other work adds this way.
    bool sendPageAction(const char *action);
    void quickLookFirstSelectedItem();
    // Stars or unstars the photo through the page's favourite action, when it has one.
    void sendFavoriteAction(bool favorite, const ZVViewModelPtr &item);

    ZVViewModelPtr m_fromMacDirectory;
    // The last empty-space menu handed to the grid; the page owns it.
    std::shared_ptr<QMenu> m_emptySpaceMenu;

public:
    // ---- end of grid data source, delegate and keyboard ----

    // ---- Models after file changes and transfers (owned by the transfers work) ----
    //
    // Transfers: import, export and delete of the page, copying selected
    // photos to the other side, and the image behind the in-page preview.
    // The process-wide running flags (ZVPhotoHandlingFlag) are set before a
    // transfer's work starts and cleared after it ends, so the automatic sync
    // start waits for it. Questions a transfer asks (conflicts, messages) are
    // asked on the main thread; the main thread never waits on a worker.
    //
    // Models after file changes: on the computer page (memory cache on) the
    // album list and album models are edited in place after files are added,
    // deleted, moved, restored or change star or rotation, and the grid is
    // redrawn keeping its scroll offset and the selection; pages without the
    // memory cache reload from their source instead.
public:
    // Notifications between the two photo pages (default centre).
    // Computer page → phone page: user info "filePaths" (computer library paths).
    static inline const QString ImportFromLocalPhotoNotification = QStringLiteral("ZVPhotoImportFromLocalPhoto");
    // Phone page → computer page: "successedRemotePaths", "successedLocalAbsPaths",
    // "successedFileMetaDatas" (QVariant of ZVSyncFileMetaDataPtr each) and,
    // when the phone page has one, "client" (the device client).
    static inline const QString ImportFromRemotePhotoNotification = QStringLiteral("ZVPhotoImportFromRemotePhoto");

    // ---- Models after file changes ----
    void addSyncFiles(const QList<ZVSyncFilePtr> &files);
    void deleteSyncFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage);
    void updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas);
    // Redraws keeping the scroll offset and the remembered selection.
    void reloadDataRememberState();
    // Adds to the album (resolved from the first item's folder when null) and
    // to the special albums the items belong to.
    void addPhotosToAlbum(const ZVViewModelList &items, const ZVPhotoAlbumViewModelPtr &album);
    // Removes from every album, optionally into the recycle-bin album.
    void deletePhotosFromAlbumToGarbage(const ZVViewModelList &items, const ZVPhotoAlbumViewModelPtr &album,
                                        bool toGarbage);
    // Moves photos, or whole albums (album models in `objects`), into the target; redraws.
    void movePhotosToAlbum(const ZVViewModelList &objects, const ZVPhotoAlbumViewModelPtr &target);
    // Items whose files are already back in their folders leave the recycle-bin album.
    void resumePhotos(const ZVViewModelList &items);
    const ZVViewModelList &lastSelectedViewModelItems() const { return m_lastSelectedViewModelItems; }

    // ---- Import ----
    // The Import panel (files only, images by suffix) ending in doImportCallback.
    Q_INVOKABLE void importAction(QObject *sender = nullptr) override;
    // Chooses the target album and folder (a drop on a tile, the tab, the
    // open album; virtual albums redirect to the from-computer album; the
    // recycle bin refuses), then imports. The completion runs only when a
    // transfer was started. (These two take the place of the page base's
    // import entry points for everything that reaches the page itself.)
    void doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback);
    // Keeps the images, then hands them to the phone upload or to the library.
    void doImportToDirCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir, const ImportCompletion &callback);
    void doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths) override;
    // The tile a drop landed on (the drop work sets it around its import).
    ZVPhotoAlbumItemView *lastDropItemView() const { return m_lastDropItemView.data(); }
    void setLastDropItemView(ZVPhotoAlbumItemView *view) { m_lastDropItemView = view; }
    // Stores the all-photos count under the page's badge key and recounts the row.
    void reloadBadge();
    void selectLastImportedFiles();

    // ---- Export ----
    // The Export and Save As panels, ending in the two below.
    Q_INVOKABLE void exportAction(QObject *sender = nullptr) override;
    Q_INVOKABLE void saveAsAction(QObject *sender = nullptr) override;
    void doExportCallback(const QUrl &destination, const ExportCompletion &callback);
    void doExportNewFilenameCallback(const QUrl &destination, const QString &newFilename,
                                     const ExportCompletion &callback);
    // The phone page's download of whole albums, each into a folder of its name.
    void downloadAlbumsToUrlCallback(const ZVPhotoAlbumViewModelList &albums, const QUrl &destination,
                                     const ExportCompletion &callback);
    void showExportDoneMessage(quint64 itemCount) override;

    // ---- Delete ----
    bool shouldShowAlertBeforeDel() const override;
    void doDeleteCallback(const ZVViewModelList &items, const Completion &callback) override;
    void doDeleteDone(const platform::Error &error) override;
    void showDeleteDoneMessage(quint64 itemCount) override;

    // ---- Copying selected photos across ----
    // Phone page: uploads the computer library photos named by "filePaths".
    Q_INVOKABLE void handleImportFromLocalPhoto(const QVariantMap &userInfo);
    // Phone page: downloads the selection into the computer library.
    void doExportToLocalPhoto();
    void doExportToLocalPhotoForPhotos(const ZVViewModelList &photos);
    // Computer page: applies the photos the phone page downloaded.
    Q_INVOKABLE void handleImportFromRemotePhoto(const QVariantMap &userInfo);
    bool progressPanelVisable() const { return m_progressPanelVisable; }

    // ---- Preview downloads and the provider delegate ----
    void previewLocalPhotoWithTitle(const ZVViewModelPtr &item, const QString &title);
    void previewRemotePhotoWithTitle(const ZVViewModelPtr &item, const QString &title);
    // "3 / 10", or "10" when the previewed photo is not among the page's items.
    QString previewControllerTitle() const;
    ZVOperationPtr photoPreviewDownloadOperation() const { return m_photoPreviewDownloadOperation; }
    // The photo-information window of Get Info, made on first use and kept.
    ZVPhotoInfoWindowController *infoWindowController() const;
    // Where the preview's copy of a phone photo is kept: a folder of the
    // temporary folder keyed by the photo's phone path and date; empty for a
    // name that may not be a file name.
    static QString previewCopyPathForItem(const ZVViewModelPtr &item);
    // The folder an exported album's photos go to: one component made of the
    // album's name inside the destination; empty when it would lie elsewhere.
    static QString albumFolderPathInDestination(const QString &destination, const QString &albumName);
    // A file inside the computer library's photo folder (links resolved).
    static bool isLibraryPhotoPath(const QString &path);
    // The phone folder that mirrors a library photo's folder: below the
    // phone's SD card for an SD-card uniPath, else below internal storage;
    // empty when the phone has no such storage or a component is refused.
    static QString phoneFolderForUniPath(const QString &uniPath, ZVDeviceClient *phone);

    bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(ZVPhotoDataProvider *provider,
                                                                                   bool visible, const QString &title,
                                                                                   const QString &fileName,
                                                                                   const QString &speed,
                                                                                   double progressValue) override;
    bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName,
        const QString &speed, double progressValue, std::function<void()> completion) override;
    std::optional<bool> dataProviderShouldStopExecProgressTask(ZVPhotoDataProvider *provider) override;
    bool dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(ZVPhotoDataProvider *provider,
                                                                                     qint64 totalFiles,
                                                                                     const QString &fileLocalPath,
                                                                                     qint64 *action) override;
    void dataProviderResetConflictAlertPanel(ZVPhotoDataProvider *provider) override;

private:
    struct AlbumDownloadRun;
    struct UploadRun;
    struct DownloadRun;
    void rememberSelection();
    // The shared steps of the sync edits: remembers the selection, edits each
    // file's item with its folder album, then redraws unless the open album's
    // count stayed the same.
    void editWithSyncFiles(
        const QList<ZVSyncFilePtr> &files, bool deleting,
        const std::function<void(const ZVViewModelPtr &item, const ZVPhotoAlbumViewModelPtr &folder)> &edit);
    void redrawKeepingOffset();
    ZVPhotoAlbumViewModelPtr albumForFolderUniPath(const QString &folderUniPath);
    void dropEmptyVirtualAlbums();
    bool isVirtualAlbumUniPath(const QString &uniPath) const;
    void exportSelection(const QUrl &destination, const QString &newFilename, bool saveAs,
                         const ExportCompletion &callback);
    // Tells the user what a computer-side export could not do (a Skip was the user's own answer).
    void reportExportErrors(const QMap<QString, platform::Error> &errors);
    void deleteOnComputer(const ZVViewModelList &items, const Completion &callback);
    void finishComputerDelete(const ZVViewModelList &items, bool toGarbage, const QList<ZVSyncFilePtr> &deleted,
                              const platform::Error &error, const Completion &callback);
    void deleteOnPhone(const ZVViewModelList &items, const Completion &callback);
    void startUploadRun(const QStringList &paths, const QList<ZVSyncFilePtr> &files);
    void uploadStep(const std::shared_ptr<UploadRun> &run, qint64 index);
    void finishUploadRun(const std::shared_ptr<UploadRun> &run, bool reloadLater);
    void downloadStep(const std::shared_ptr<DownloadRun> &run, qint64 index);
    void applyDownloadedPhotos(const QList<ZVSyncFilePtr> &files, const QList<ZVSyncFileMetaDataPtr> &records);

    ZVViewModelList m_lastSelectedViewModelItems;
    QPointer<ZVPhotoAlbumItemView> m_lastDropItemView;
    bool m_progressPanelVisable = false;
    ZVOperationPtr m_photoPreviewDownloadOperation;
    ZVOperationPtr m_infoDownloadOperation;
    QPointer<ZVPhotoInfoWindowController> m_infoWindowController;
    // Cleared when the preview moves on, so the running preview download stops.
    std::shared_ptr<std::atomic<bool>> m_previewDownloadCurrent;
    // The phone folder of the running upload, for naming what arrived.
    ZVViewModelPtr m_importTargetDir;

public:
    // ---- end of models after file changes and transfers ----

    // ---- Sync binding, sync notifications and album actions (owned by the sync and albums work) ----
    //
    // Binding: a client handed to the page binds the phone sync device; the
    // phone page then waits autoSyncDelayMilliseconds() (20 s), again and
    // again while a photo import, export or delete runs, and decides: offer
    // automatic sync (never synced, manual start), start it (automatic start
    // type), or nothing. There is at most one pending wait per page; the
    // phone leaving (cleanUp) or the page going cancels it, and a decision
    // never asks for a second run while the pair is already syncing.
    //
    // Album titles: a confirmed new name renames the album's folder to
    // "Picture___<name>", then moves the album's paths in memory and the
    // photos' star and rotation records to the new uniPaths (whether
    // real-time sync is on or off), and with real-time sync on pushes a
    // one-way sync that deletes the photos under the old album on the phone
    // and sends them under the new one, with their records.
public:
    // The wait before the automatic start is decided (20 s; tests shorten it).
    static int &autoSyncDelayMilliseconds();
    // The delay of the space-error alert after a sync's end (1 s; tests shorten it).
    static int &syncErrorAlertDelayMilliseconds();
    // Whether a sync's error alert waits for its delay (one for all pages).
    static bool isSyncErrorAlertPending();

    // ---- Automatic sync start and device binding ----
    // Stores the client, binds the phone sync device and, on the phone page,
    // arms the automatic start once the device information arrived.
    void setClient(ZVDeviceClient *client) override;
    bool prepareAutoSync() const { return m_prepareAutoSync; }
    void setPrepareAutoSync(bool prepare) { m_prepareAutoSync = prepare; }
    // The stored decision step; empty when none.
    std::function<void()> delayAutoSyncAction() const { return m_delayAutoSyncAction; }
    void setDelayAutoSyncAction(std::function<void()> action) { m_delayAutoSyncAction = std::move(action); }
    // The enable-auto-sync prompt while it is open.
    ZVPhotoSyncConfigWindowController *syncConfigWinController() const { return m_syncConfigWinController.get(); }
    // Whether a wait for the automatic start is pending.
    bool isAutoSyncWaitPending() const;
    // (Re)arms the one wait; when it ends the stored decision runs, unless a
    // photo operation runs, which arms the wait again.
    Q_INVOKABLE void delayExecSyncAction();
    // Rebinds the phone sync device and starts the automatic sync when the
    // start type is automatic (and the pair is not already syncing).
    Q_INVOKABLE void detectingDeviceInfoUpdate(QObject *sender);
    // Turns automatic sync on and starts a sync with real time on.
    void enableAutoSyncAction();

    // ---- Sync notifications (delivered by name, see addNotification) ----
    Q_INVOKABLE void detectingSyncStart(const QVariantMap &userInfo);
    Q_INVOKABLE void processRateUpdate(const QVariantMap &userInfo);
    Q_INVOKABLE void detectingSyncCheckFreeDiskCapacity(const QVariantMap &userInfo);
    Q_INVOKABLE void detectingSyncEnd(const QVariantMap &userInfo);
    // The space errors of a finished sync as one alert; any other error turns
    // real-time sync off silently.
    void showSyncErrorWithUserInfo(const QVariantMap &userInfo);
    Q_INVOKABLE void detectingRealTimeChanged(const QVariantMap &userInfo);
    Q_INVOKABLE void detectingSyncDeviceFileChanged(const QVariantMap &userInfo);
    Q_INVOKABLE void handleStartTypeChange(const QVariantMap &userInfo);
    Q_INVOKABLE void detectingDeviceWillLeft(const QVariantMap &userInfo);
    // Photos restored from the bin elsewhere than this page: loaded again.
    Q_INVOKABLE void handleResumeFromGarbage(QObject *sender);
    // A photo came into the bin (user info: its file type) or left it for
    // good: the bin album is read again.
    Q_INVOKABLE void handleGarbageChanged(const QVariantMap &userInfo);
    Q_INVOKABLE void handleDeleteForGarbage();
    Q_INVOKABLE void editFileTitleNotification(QObject *sender);

    // ---- Copy-across, restore and favourite ----
    // Copies the selection to the other side.
    Q_INVOKABLE void syncMenuAction(QObject *sender);
    // Restores the selected photos from the recycle bin ("Reverting...").
    Q_INVOKABLE void resumeMenuAction(QObject *sender);
    Q_INVOKABLE void favoriteMenuAction(QObject *sender);
    Q_INVOKABLE void unFavoriteMenuAction(QObject *sender);
    // Stars or unstars the photos (and every photo of the albums) given.
    Q_INVOKABLE void favoriteTypeActionWithFavoriteForItems(bool favorite, ZVViewModelList items);
    bool isFirstItemStar() const;
    bool shouldShowInfoMenuItem() const override;
    // Enables the context menu's copy-across items (tag 6) while no photo
    // sync runs and real time is off.
    void updateSyncMenuEnableState();

    // ---- New album, album rename and small actions ----
    // A new album "Picture___<NewAlbum>" (" 2", " 3" … when taken) with its
    // mark image, then its rename editor.
    Q_INVOKABLE void addAlbumAction(QObject *sender);
    Q_INVOKABLE void renameAlbumMenuAction(QObject *sender);
    // Deletes every photo of the recycle bin.
    Q_INVOKABLE void clearAllAction(QObject *sender);
    // Imports the image files on the clipboard (folders searched).
    Q_INVOKABLE void paste(QObject *sender);
    // Starts the title edit on an album tile of a renameable album.
    void showEditingItemView(QWidget *view);

Q_SIGNALS:
    // A confirmed album rename was applied (folder, models, records written).
    void albumRenameFinished(const QString &newName);
    // A new album's folder was made and its rename editor asked for.
    void newAlbumCreated(const QString &name);
    // A restore run finished (restored files added and announced).
    void resumeFinished(int restoredCount);
    // A star change was applied to the models.
    void favoriteFinished(bool favorite);

private:
    struct ResumeRun;
    void armAutoSyncDecision();
    void runAutoSyncDecision();
    void openEnableAutoSyncPrompt();
    void albumTitleEditingDidFinish(const ZVPhotoAlbumViewModelPtr &album, QPointer<ZVPhotoAlbumItemView> tile,
                                    const QString &text);
    void openNewAlbumEditor();
    void resumeNext(const std::shared_ptr<ResumeRun> &run);
    void finishResume(const std::shared_ptr<ResumeRun> &run);
    void cancelSyncWaits();
    void applyFavoriteResult(bool favorite, const ZVViewModelList &photos, const QList<ZVSyncFilePtr> &syncFiles,
                             const QList<IBSectionIndexSet> &cells);
    // The page models after a sync changed files of the computer library:
    // in place with the memory cache, else a reload.
    void applySyncFileChangesToModels(const QList<ZVSyncFilePtr> &added, const QList<ZVSyncFilePtr> &deleted,
                                      const QList<ZVSyncFileMetaDataPtr> &metaDatas);
    // A load's answer was read before the sync changes that came while it
    // was under way: they are applied again on the models it made.
    void reapplySyncChangesMadeDuringLoad();

    bool m_prepareAutoSync = false;
    std::function<void()> m_delayAutoSyncAction;
    std::shared_ptr<ZVPhotoSyncConfigWindowController> m_syncConfigWinController;
    QPointer<QTimer> m_autoSyncWait;

public:
    // ---- end of sync binding, sync notifications and album actions ----

    // ---- Menus, drag and drop, Quick Look, preview delegate and moves (owned by the interaction work) ----
    //
    // The context menu is the page base's menu with four items of the page
    // (copy across, move to album, rename album, restore) added once; each
    // opening decides what is shown and each validation what is enabled,
    // everything editing being disabled while a photo sync runs. The grid
    // takes files and folders dropped from a file manager (imported into the
    // album under the pointer) and gives the selection away as files written
    // into the drag's staging folder. The page drives the Quick Look panel
    // for its photos and is the delegate of its own in-app preview: next,
    // previous, close, delete, export, rotate, star, sync and move all go
    // through the page, which keeps its grid, models and library in step.
    //
    // Guarantees:
    // - A move, from the menu or from the preview, carries each photo's star
    //   and rotation to its new place in the library's records; the record of
    //   the old place is deleted in the same batch.
    // - Answers that arrive off the main thread reach the models and views on
    //   the main thread only; a delayed or asynchronous step does nothing once
    //   the page is gone.
    // - Nothing is written outside the folder a drag out names, and nothing
    //   leaves the recycle bin by a drag.
public:
    // Tags of the page's own context-menu items (the base's keep theirs).
    static constexpr int MenuTagOpen = 0;
    static constexpr int MenuTagOpenWith = 1;
    static constexpr int MenuTagExport = 2;
    static constexpr int MenuTagDelete = 3;
    static constexpr int MenuTagGetInfo = 4;
    static constexpr int MenuTagTransport = 6;
    static constexpr int MenuTagResume = 7;
    static constexpr int MenuTagRename = 8;
    static constexpr int MenuTagMove = 9;
    static constexpr int MenuTagFavorite = 10;
    // A library photo is copied out for Quick Look this long after it was asked for.
    static constexpr int QuickLookCopyDelayMSecs = 300;
    // Quick Look follows the selection this long after the last key.
    static constexpr int QuickLookReloadDelayMSecs = 500;
    // The phone page reloads this long after a drop's import ended.
    static constexpr int DropReloadDelayMSecs = 200;
    // More dragged entries than this are taken without looking at them.
    static constexpr int QuickDropCheckLimit = 5;

    // ---- Selection predicates ----
    // The album list is shown and the recycle bin is among the selected albums.
    bool selectedItemsContainsGarbage() const;
    // The album list is shown and a selected album has no photos.
    bool selectedItemsContainsEmptyAlbum() const;
    // A photo sync of the library and the phone runs now.
    bool isPhotoSyncing() const;

    // ---- Context menu and validation ----
    QMenu *rightClickMenu() override;
    void menuWillOpen(QMenu *menu) override;
    bool validatePageMenuItem(QAction *item) override;
    void validationButtons() override;
    // The title of the copy-across item for this page and the connected phone.
    QString transportMenuTitle() const;
    Q_INVOKABLE void openMenuAction(QObject *sender) override;
    Q_INVOKABLE void openwithMenuAction(QObject *sender) override;
    Q_INVOKABLE void exportMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteMenuAction(QObject *sender) override;
    // The preview's title of a photo among allViewModelItems(): "n / count",
    // or "count" when it is not among them.
    QString previewTitleForItem(const ZVViewModelPtr &item) const;

    // ---- Drag and drop ----
    // 0: the current drag is refused; 1: it is copied.
    quint64 dropOperation() const { return m_dropOperation; }
    // The local paths of a drag or paste (file URLs of a URI list).
    static QStringList droppedFilePaths(const QMimeData *pasteboard);
    // Whether the data holds images or folders worth an import.
    static bool quickCheckIfCanDropFileForPasteboard(const QMimeData *pasteboard);
    std::optional<Qt::DropAction> collectionViewDraggingEntered(IBCollectionView *view, QDropEvent *info) override;
    std::optional<Qt::DropAction>
    collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                              const std::optional<IBSectionIndexSet> &indexSet) override;
    void collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info) override;
    std::optional<bool>
    collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                   const std::optional<IBSectionIndexSet> &indexSet) override;
    std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *view) override;
    // Writes the selected photos into the folder and answers their names;
    // refuses (with a message) for the recycle bin and for application drops.
    std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                                      const QUrl &destination) override;

    // ---- Quick Look ----
    QRectF screenRectForItem(const ZVViewModelPtr &item) const override;
    bool acceptsPreviewPanelControl(ZVQuickLookPanel *panel) override;
    QuickLookDownloadItemView *quickLookDownloadItemViewForItem(const ZVViewModelPtr &item) override;
    void beginLoadingPreviewItemToPath(const ZVViewModelPtr &item, const QString &path) override;
    bool previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event) override;
    // Shows the first selected photo in the panel half a second after the last call.
    void reloadQuicklook();
    void doReloadQuicklook();
    QString currentQuickLookItemPath() const { return m_currentQuickLookItemPath; }

    // ---- In-app preview and its delegate ----
    // Opens or refreshes the page's preview for a photo; nothing for an album or folder.
    void inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title);
    void refreshNextAndPrevBtnStateWithCurrentItem(const ZVViewModelPtr &item);
    void photoPreviewControllerClosed(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerNextAction(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerExportAction(ZVPhotoPreviewController *preview) override;
    std::optional<ZVViewModelList>
    photoPreviewControllerCanMovedDestinationAlbums(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerMovePhotoWithResults(ZVPhotoPreviewController *preview,
                                                    const MoveResults &results) override;
    std::optional<bool> photoPreviewControllerShouldHandleMove(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerAttemptSync(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerDidRotateImage(ZVPhotoPreviewController *preview) override;
    bool photoPreviewControllerAttemptFavorite(ZVPhotoPreviewController *preview, bool favorite) override;
    QStringList photoPreviewControllerExportToDestinationUrl(const QUrl &destination) override;

    // ---- The window's and the import's questions ----
    void masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *controller) override;
    void masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *controller) override;
    bool canImportDirectory() const override { return false; }
    void showImportDoneMessage(quint64 fileCount) override { (void)fileCount; }

    // ---- Moving photos to another album ----
    // The albums a photo may move to: the album list, the camera album when
    // the list lacks it, without the recycle bin and the smart albums.
    ZVViewModelList moveDestinationAlbums() const;
    // Moves the selection into the album the item carries (its data).
    Q_INVOKABLE void movePhotoActionWithMenuItem(QObject *menuItem);

Q_SIGNALS:
    // A move from the menu was applied to the library and the models.
    void photosMoved();

private:
    void addPageMenuItems(QMenu *menu);
    void preparePageMenu(QMenu *menu);
    void fillMoveMenu(QMenu *menu);
    // Whether the favourite item offers to remove the star (isFirstItemStar).
    bool firstSelectedPhotoIsStarred() const;
    static QString exportMenuItemTitle(const ZVViewModelList &items);
    // Plays the refusal sound when wanted and shows the message.
    void refuseDrop(const QString &messageKey);
    // Writes the selected photos (and the photos of selected albums) into
    // the folder under free names; answers the names written.
    QStringList writeSelectionToFolder(const QString &folderPath);
    void highlightDropTarget(ZVPhotoAlbumItemView *view);
    void showPreviewNeighbour(const ZVViewModelPtr &item);
    // After a move from the menu: records, provider lists, thumbnails,
    // models and the real-time push.
    void applyMenuMove(const MoveResults &results, const QMap<QString, ZVSyncFileMetaDataPtr> &records,
                       const ZVViewModelList &selected, const ZVPhotoAlbumViewModelPtr &destination);
    // Puts the preview's bar into the page's bar, over the page's buttons.
    void placePreviewBar();

    quint64 m_dropOperation = 0;
    QString m_currentQuickLookItemPath;
    QTimer *m_quickLookReloadTimer = nullptr;
    QPointer<QMenu> m_moveMenu;

public:
    // ---- end of menus, drag and drop, Quick Look, preview delegate and moves ----

Q_SIGNALS:
    // A provider answer was applied to the models (tests and the status wait on it).
    void libraryLoaded();
    // The recycle-bin answer was applied.
    void garbageLoaded();

private:
    void basicSetup();
    void createTimeButton();
    void createSyncConfigButton();
    void createBackButton();
    void createFolderButton();
    void createClearButton();
    void createAddAlbumButton();
    void createGridView();
    void createStatusView();
    void createEmptyView();
    void createSyncCover();
    void updateFolderButtonSegment();
    void handleLibraryAnswer(const ZVFileListMap &library, const platform::Error &error, bool ignoreCache,
                             const ZVViewModelPtr &previewItem, const LoadCompletion &completion);
    // The bin read beside the page's first library load; the library's
    // answer waits for it when it comes first.
    struct FirstBinRead
    {
        bool answered = false;
        bool read = false;
        std::function<void()> then;
    };
    void readBinForFirstLoad(const std::shared_ptr<FirstBinRead> &bin, bool ignoreCache);
    void scheduleGarbageFetch(bool ignoreCache);
    // Reads the recycle bin and shows it as it is now.
    void fetchGarbage(bool ignoreCache);
    void applyGarbage(const ZVFileListMap &garbage);
    void reselectCurrentModel(bool byPathOnAlbumTab);
    void applyGroupTypeToCurrentAlbum();
    bool isGarbageAlbum(const ZVPhotoAlbumViewModelPtr &album) const;
    bool isPhotoSyncRunning() const;
    qint64 timeSegment() const;
    void updateBackButton();
    void setGridFrame();
    // The shown model's items (photos or albums) at the grid's index pairs.
    ZVViewModelList itemsForIndexSets(const QList<IBSectionIndexSet> &pairs) const;
    // Strip along the bottom; empty view and cover over the whole page.
    void layoutOverlays();
    qint64 emptyViewStyle() const;
    // The neighbours' parts the page calls (ZVPhotoViewController+Hooks.cpp).
    ZVViewModelPtr previewedItem() const;
    void showFreshPreviewItem(const ZVViewModelPtr &item);
    void closePreview();
    bool isPreviewBarShown() const;
    void showPreviewBar();
    void showInfoForItem(const ZVViewModelPtr &item);
    // Gets a phone photo's copy in the temporary folder (the preview's),
    // downloading it when missing; then runs with its path, or an empty
    // text when it could not be had.
    void fetchPhoneCopyThen(const ZVViewModelPtr &item, std::function<void(const QString &path)> then);
    static void logUsage(const QString &tag, const QString &subTag);
    void cancelAlbumTitleEdit();
    void setStatusStripText(const QString &text);
    bool eventFilter(QObject *watched, QEvent *event) override;

    ZVPhotoDataProvider *m_dataProvider = nullptr;
    std::shared_ptr<ZVPhotoConfig> m_config;
    ZVPhotoAlbumsViewModelPtr m_pmodelAlbums;
    ZVPhotoAlbumViewModelPtr m_pmodelOpenedAlbum;
    CurrentModel m_currentModel;
    qint64 m_lastFolderSelection = -1;
    qint64 m_lastTimegroupSelection = -1;
    ZVStack m_pathHistoryStack;
    ZVViewModelPtr m_rootItem;
    ZVDirectoryFilePtr m_cameraRoot;
    QMutex m_reloadlock;
    bool m_viewsBuilt = false;
    qint64 m_lastreloadTime = 0;
    ZVFileList m_lastImportedFiles;
    std::unique_ptr<IBSectionViewLayoutManager> m_sectionLayoutManager;
    std::unique_ptr<IBSectionViewLayoutManager> m_albumsectionLayoutManager;
    QHash<qint64, QString> m_scrollViewOffsetCache;
    QHash<IBSectionIndexSet, QPointer<QWidget>> m_observedVisibleView;
    // Set by the page's preview work; the window's preview while it shows a photo of this page.
    QPointer<ZVPhotoPreviewController> m_photoPreviewController;
    bool m_isClearAllState = false;
    QString m_currentNewAlbumName;
    QPointer<ZVPhotoAlbumItemView> m_editingItemView;
    ZVFileListMap m_garbageData;
    bool m_loadGarbageData = false;
    bool m_binReadWithFirstLoad = false;
    bool m_garbageRefreshQueued = false;
    // Library loads asked of the provider and not yet answered, and the sync
    // changes to the library announced meanwhile, in their order.
    int m_libraryLoadsUnderWay = 0;
    struct SyncChange
    {
        QList<ZVSyncFilePtr> added;
        QList<ZVSyncFilePtr> deleted;
        QList<ZVSyncFileMetaDataPtr> metaDatas;
    };
    QList<SyncChange> m_syncChangesDuringLoad;
    bool m_importingFromLocalPhoto = false;
    qint64 m_normalToolTipTag = -1;
    qint64 m_weekToolTipTag = -1;
    qint64 m_monthToolTipTag = -1;
    QPointer<QObject> m_delegate;

    QPointer<ZVSegButton> m_folderButton;
    QPointer<ZVSegButton> m_timeButton;
    QPointer<ZVButton> m_syncConfigButton;
    QPointer<ZVButton> m_addAlbumButton;
    QPointer<ZVButton> m_clearButton;
    QPointer<IBCollectionView> m_gridView;
    ZVPhotoStatusView *m_statusView = nullptr;
    ZVPhotoSyncCoverView *m_syncCover = nullptr;
    ZVPhotoEmptyView *m_emptyView = nullptr;
};
