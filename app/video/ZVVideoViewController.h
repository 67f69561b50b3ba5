#pragma once
// The video page of the main window's right pane (the "SidebarVideo" row).
// It lists the open phone's videos in three tabs: All (every video), Camera
// (the camera folder of internal storage and of the SD card together; shown
// only on the maker's own phones) and Other (the other folders holding
// videos, listed as albums and opened one at a time). Videos are sorted by
// the date they were added (newest first) or by duration (longest first).
// The page follows the phone's video-library change notices and moves
// videos both ways: import by panel, paste and drops, export by panel, the
// copy key and drags out, delete, open and Open With.
//
// What it guarantees:
// - After a reload from the phone a video is one ZVViewModel in every list:
//   the camera lists and the albums take the All list's model of its path.
// - Reloads from the phone are at most one per 1.5 s (time read through
//   platform::Clock); a reload asked for sooner is not lost: one runs once
//   that time has passed.
// - An album name from the phone becomes an export folder only when it is
//   one plain name (not empty, "." or "..", no "/", NUL or control
//   characters); otherwise its videos go into the chosen folder itself.
//   Several albums selected are exported one after another.
// - Delete never touches the phone's protected files.
// - The grid reload is guarded against re-entry without a lock: a reload
//   asked for while one runs is done right after it, on the same thread.
// - An album whose path is "/" is never shown as a grid: the album list is.
//
// Threads: main thread only; library answers and change notices arrive there.

#include "common/ZVStack.h"
#include "content/ZVRightViewController.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVPhotoDataProvider.h"

#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <variant>

class QMenu;
class QMimeData;
class ZVVideoItemView;

class ZVVideoViewController : public ZVRightViewController,
                              public IBCollectionViewDataSource,
                              public IBCollectionViewDelegate
{
    Q_OBJECT
public:
    // Tags of the tabs.
    enum FolderTag : qint64 { FolderAll = 0, FolderCamera = 1, FolderOther = 2 };
    // Tags of the sort control's segments (also the album models' sort types).
    enum SortTag : qint64 { SortByAddedDate = 0, SortByDuration = 1 };
    // What the grid shows: nothing, the album list, or a list of videos.
    using CurrentModel = std::variant<std::monostate, ZVPhotoAlbumsViewModelPtr, ZVPhotoAlbumViewModelPtr>;

    static constexpr qint64 ReloadThrottleMSecs = 1500;
    static constexpr double DefaultZoomLevel = 35.0;
    static constexpr int ImportReloadDelayMSecs = 500;
    static constexpr int QuickLookReloadDelayMSecs = 500;
    static inline const QString SectionViewReuseIdentifier = QStringLiteral("__secitonview__");
    static inline const QString ItemViewReuseIdentifier = QStringLiteral("__itemview__");
    // The path of the All list's folder object.
    static inline const QString AllVideosPath = QStringLiteral("AllPhotos");

    Q_INVOKABLE explicit ZVVideoViewController(QObject *parent = nullptr);
    ~ZVVideoViewController() override;

    // ---- Page hooks ----
    void setDeviceDone() override;
    void cleanUp() override;
    void reloadDataFromDevice() override;
    // A change notice: "added" and "deleted", each a list of files (as a
    // QVariant holding a ZVFileList).
    void deviceLibraryCallback(const QVariantMap &changes) override;
    ZVViewModelPtr currentDirectory() const override;
    void reloadCurrentViewData() override;
    ZVViewModelList selectedViewModelItems() const override;
    Q_INVOKABLE void backButtonAction(QObject *sender) override;
    Q_INVOKABLE void pathbarAction(QObject *sender) override;
    void pathbarClicked(ZVPathViewComponentCell *cell) override;
    QWidget *firstResponder() const override;
    void updateStatusLabel() override;
    void layoutSubView() override;
    void setZoomLevel(double level);
    void showEmptyDataView();
    void hideEmptyDataView();
    // The sort control's tool tips by tag.
    std::optional<QString> viewStringForToolTipPointUserData(QWidget *view, qint64 tag, const QPointF &point,
                                                             void *userData) const;

    // ---- Library, tabs and albums ----
    ZVViewModelPtr root();
    ZVViewModelPtr rootItem() const;
    Q_INVOKABLE void folderAction(QObject *sender);
    Q_INVOKABLE void sortButtonAction(QObject *sender);
    Q_INVOKABLE void sortBurronDropdownItemAction(QObject *sender);
    void sortAndReloadGrid();
    void openAlbum(const ZVViewModelPtr &model);
    void backToAllAlbums();
    Q_INVOKABLE void clickAlbumsItem(QObject *sender);
    void doubleClickItem(const ZVViewModelPtr &model);
    void addSdcardCameraVideoToCamera();
    ZVViewModelPtr fromMacDirectory() const;
    ZVViewModelPtr cameraRollDirectory() const;
    ZVViewModelPtr fromMacAlbumOrCreateOne();
    ZVViewModelPtr cameraAlbumOrCreateOne();
    void selectLastSelectedAlbumAfterReloadData(const ZVPhotoAlbumViewModelList &albums);
    // Fills the models from a library result, as the reload's answer does.
    void applyLibraryResult(const ZVFileListMap &result);

    // ---- What the page holds (read by tests and the benchmark) ----
    IBCollectionView *gridView() const { return m_gridView; }
    ZVSegButton *folderButton() const { return m_folderButton; }
    ZVSegButton *sortButton() const { return m_sortButton; }
    const CurrentModel &currentModel() const { return m_currentModel; }
    ZVPhotoAlbumViewModelPtr currentAlbumModel() const;
    bool isShowingAlbumList() const;
    ZVPhotoAlbumViewModelPtr pmodelAll() const { return m_pmodelAll; }
    ZVPhotoAlbumViewModelPtr pmodelCamera() const { return m_pmodelCamera; }
    ZVPhotoAlbumViewModelPtr pmodelSdcardCamera() const { return m_pmodelSdcardCamera; }
    ZVPhotoAlbumViewModelPtr pmodelTotalCamera() const { return m_pmodelTotalCamera; }
    ZVPhotoAlbumViewModelPtr pmodelAlbum() const { return m_pmodelAlbum; }
    ZVPhotoAlbumsViewModelPtr pmodelOthers() const { return m_pmodelOthers; }
    qint64 lastFolderSelection() const { return m_lastFolderSelection; }
    qint64 currentSortTag() const { return m_currentSortTag; }
    double lastreloadTime() const { return m_lastreloadTime; }
    const ZVStack &pathHistoryStack() const { return m_pathHistoryStack; }
    qint64 dateToolTipTag() const { return m_dateToolTipTag; }
    qint64 durationToolTipTag() const { return m_durationToolTipTag; }
    const QHash<qint64, QString> &scrollViewOffsetCache() const { return m_scrollViewOffsetCache; }
    IBSectionViewLayoutManager *sectionLayoutManager() const { return m_sectionLayoutManager.get(); }
    IBSectionViewLayoutManager *albumsectionLayoutManager() const { return m_albumsectionLayoutManager.get(); }
    // How many library fetches the page started (each reload that ran).
    quint64 libraryFetchCount() const { return m_libraryFetchCount; }
    // How many library results the page applied.
    quint64 libraryLoadCount() const { return m_libraryLoadCount; }
    // A reload dropped by the 1.5 s guard waits for its time.
    bool hasPendingReload() const { return m_pendingReloadTimer.isActive(); }
    QString statusText() const;

    // ---- Grid ----
    void reloadGrid();
    void layoutPathView();
    void layoutBackButton();
    void layoutFolderButton();
    void layoutSortButton();
    void saveScrollViewOffset();
    void restoreScrollViewOffset();
    void cleanThumbnailObservers();
    qsizetype observedViewCount() const { return m_observedVisibleView.size(); }

    std::optional<quint64> collectionViewSectionCount(IBCollectionView *view) override;
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                 const IBSectionIndexSet &indexSet) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    // Ctrl stands for the Command key of the key table.
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;

    // ---- Transfers, menus and drops ----
    QStringList allowedFileTypes() const override;
    bool canImportDirectory() const override { return false; }
    // The panel's files go to the import target of the tab (below).
    Q_INVOKABLE void importAction(QObject *sender = nullptr) override;
    // The folder of the phone an import goes to now; at All and at the
    // album list the from-Mac album is first made sure of in the list.
    ZVViewModelPtr importTarget();
    void doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback);
    void doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths) override;
    void showImportDoneMessage(quint64) override {}
    void showExportDoneMessage(quint64) override {}
    void showDeleteDoneMessage(quint64) override {}
    Q_INVOKABLE void exportAction(QObject *sender = nullptr) override;
    // Exports the selection into the folder: albums one after another, each
    // into a folder of its own name when that name is a plain one.
    void doExportCallback(const QUrl &destination, const ExportCompletion &callback);
    // The folder an album's videos go into inside the chosen folder.
    static QString exportFolderForAlbum(const QString &chosenFolder, const QString &albumName);
    // Whether the name may become one folder: not empty, "." or "..", no
    // "/", NUL or control characters.
    static bool isPlainFolderName(const QString &name);
    bool isExportingAlbums() const { return !m_albumExportQueue.isEmpty() || m_albumExportRunning; }
    ZVViewModelList deletingViewModelItems() const override;
    // Deletes the videos of the items (an album's videos, not the folder),
    // leaving the phone's protected files out.
    void doDeleteCallback(const ZVViewModelList &items, const Completion &callback) override;
    // The videos a delete of the items removes.
    ZVViewModelList videosToDelete(const ZVViewModelList &items) const;
    void doDeleteDone(const platform::Error &error) override;
    bool validatePageMenuItem(QAction *item) override;
    void validationButtons() override;
    Q_INVOKABLE void openMenuAction(QObject *sender) override;
    Q_INVOKABLE void openwithMenuAction(QObject *sender) override;
    Q_INVOKABLE void exportMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteMenuAction(QObject *sender) override;
    Q_INVOKABLE void getInfoMenuAction(QObject *sender) override;
    Q_INVOKABLE void getInfoAction(QObject *sender);
    bool shouldShowInfoMenuItem() const override { return true; }
    QuickLookDownloadItemView *quickLookDownloadItemViewForItem(const ZVViewModelPtr &item) override;
    QRectF screenRectForItem(const ZVViewModelPtr &item) const override;
    bool acceptsPreviewPanelControl(ZVQuickLookPanel *panel) override;
    bool previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event) override;
    void reloadQuicklook();
    void doReloadQuicklook();
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    QMenu *collectionViewMenu(IBCollectionView *view) override;
    QMenu *clickEmptyMenu();
    Q_INVOKABLE void paste(QObject *sender = nullptr);
    // Whether the data may hold videos, answered without a deep look.
    static bool quickCheckIfCanDropFileForPasteboard(const QMimeData *pasteboard);
    // The videos among the paths, in order; folders searched at any depth
    // (hidden entries and package contents left out).
    static QList<QUrl> findAllVideos(const QStringList &paths);
    static bool hasVideoExtension(const QString &path);
    static QStringList localPathsOf(const QMimeData *data);
    std::optional<Qt::DropAction> collectionViewDraggingEntered(IBCollectionView *view, QDropEvent *info) override;
    std::optional<Qt::DropAction>
    collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                              const std::optional<IBSectionIndexSet> &indexSet) override;
    void collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info) override;
    std::optional<bool>
    collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                   const std::optional<IBSectionIndexSet> &indexSet) override;
    std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *view) override;
    std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                                      const QUrl &destination) override;
    // Drops on the page's sidebar row: answered, though nothing sends them.
    bool isSupportDraggingFilesWithDraggingInfo(const QMimeData *data) const;
    void dropFilesToLeftSidebarWithDraggingInfo(const QMimeData *data);
    std::optional<quint64> emptyViewDraggingEntered(ZVEmptyView *view, QDropEvent *event) override;
    std::optional<quint64> emptyViewDraggingUpdated(ZVEmptyView *view, QDropEvent *event) override;
    std::optional<bool> emptyViewPerformDragOperation(ZVEmptyView *view, QDropEvent *event) override;
    std::optional<QMenu *> emptyViewMenuForEvent(ZVEmptyView *view, QMouseEvent *event) override;
    quint64 dropOperation() const { return m_dropOperation; }
    ZVPhotoAlbumItemView *lastDropItemView() const { return m_lastDropItemView; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    void resetModels();
    ZVViewModelPtr sharedModelForFile(const ZVFilePtr &file);
    ZVViewModelList sharedModelsForFiles(const ZVFileList &files);
    void setCurrentModel(const CurrentModel &model);
    void updateBackButton();
    void setGridFrame();
    void sortModel(const ZVPhotoAlbumViewModelPtr &model) const;
    ZVViewModelPtr gridItemAtIndexSet(const IBSectionIndexSet &indexSet) const;
    ZVVideoItemView *videoItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    ZVPhotoAlbumItemView *albumItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    void placeThumbnail(const ZVViewModelPtr &item, const IBSectionIndexSet &requested, const QImage &image,
                        const QString &error);
    void importVideos(const QList<QUrl> &videos);
    void showNotVideoMessage();
    void exportNextAlbum();
    void exportAlbumFiles(const ZVPhotoAlbumViewModelPtr &album, const QString &folder);
    void clearDropHighlight();
    void logMenuEvent(const QString &subTag, const QVariant &data = QVariant());

    QPointer<IBCollectionView> m_gridView;
    QPointer<ZVSegButton> m_folderButton;
    QPointer<ZVSegButton> m_sortButton;
    ZVViewModelPtr m_phoneVideoRoot;
    bool m_reloadingGrid = false;
    bool m_reloadGridAgain = false;
    double m_lastreloadTime = 0;
    QTimer m_pendingReloadTimer;
    qint64 m_lastFolderSelection = -1;
    QHash<qint64, QString> m_scrollViewOffsetCache;
    CurrentModel m_currentModel;
    ZVPhotoAlbumViewModelPtr m_pmodelAll;
    ZVPhotoAlbumViewModelPtr m_pmodelCamera;
    ZVPhotoAlbumViewModelPtr m_pmodelSdcardCamera;
    ZVPhotoAlbumViewModelPtr m_pmodelTotalCamera;
    ZVPhotoAlbumViewModelPtr m_pmodelAlbum;
    ZVPhotoAlbumsViewModelPtr m_pmodelOthers;
    std::unique_ptr<IBSectionViewLayoutManager> m_sectionLayoutManager;
    std::unique_ptr<IBSectionViewLayoutManager> m_albumsectionLayoutManager;
    QHash<IBSectionIndexSet, QPointer<QWidget>> m_observedVisibleView;
    qint64 m_currentSortTag = SortByAddedDate;
    quint64 m_dropOperation = 0;
    QPointer<ZVPhotoAlbumItemView> m_lastDropItemView;
    ZVStack m_pathHistoryStack;
    qint64 m_dateToolTipTag = 0;
    qint64 m_durationToolTipTag = 0;
    quint64 m_libraryFetchCount = 0;
    quint64 m_libraryLoadCount = 0;
    QTimer m_quickLookReloadTimer;
    std::shared_ptr<QMenu> m_emptyMenu;
    // Albums waiting for their export, the folder chosen for them and the
    // caller's completion of the whole export.
    ZVPhotoAlbumViewModelList m_albumExportQueue;
    QString m_albumExportFolder;
    ExportCompletion m_albumExportCompletion;
    bool m_albumExportRunning = false;
};
