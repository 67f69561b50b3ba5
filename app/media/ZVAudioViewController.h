#pragma once
// The music page of a phone: its songs in five tabs (artists, albums, songs,
// genres, folders) chosen with a segmented control. The page fetches the
// phone's music library through the device client, keeps it as songs,
// albums, artists, genres and folders, and acts on it: open, play, export,
// delete, import and Get Info, from its menus, keys, double-clicks, drops
// and the requests its sub-views post as notifications (a page acts only on
// requests about its own phone). Playback goes through the application's
// audio-player host.
//
// What it guarantees beyond the obvious:
// - A fetch asked for less than 1.5 s after the last one started is not
//   lost: one fetch runs when the 1.5 s have passed.
// - The songs table and the folders outline keep their selection by phone
//   path over reloads, re-sorts and rebuilt models, never by row number, so
//   a later delete acts only on what the user selected.
// - A genre name from the phone names an export sub-folder only when it is
//   one plain folder name; otherwise the songs go into the chosen folder.
// - Play requests come in bursts: the first four less than 1 s apart play,
//   further ones are dropped until a pause of 1 s.
//
// - Artwork that arrives for a tile of the albums grid that now shows
//   another album is dropped, and tiles are drawn on the main thread only.
// - After a grid refresh whose open album's name no longer exists, the
//   album detail stays closed; the grid is never asked for a position
//   outside the list.
//
// The albums tab is a grid of album tiles that opens an album's songs under
// its row (ZVAudioAlbumDetailView); the artists and genres tabs are
// ZVArtistListView and ZVGenresView. Main thread.

#include "content/ZVRightViewController.h"
#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioArtistViewModel.h"
#include "media/ZVAudioViewModel.h"
#include "media/ZVGenreViewModel.h"

#include "media/ZVArtistListView.h"
#include "media/ZVAudioAlbumDetailView.h"
#include "media/ZVAudioAlbumItemView.h"
#include "media/ZVAudioListDelegates.h"
#include "media/ZVGenresView.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include "Views/Buttons/ZVSegButton.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableView.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <optional>

class QMimeData;
class IBPromisedFileStaging;

// Requests of the music page's sub-views; see the page's request handlers.
inline const QString ZVPlaySongNotification = QStringLiteral("ZVPlaySong");
inline const QString ZVOpenSongNotification = QStringLiteral("ZVOpenSong");
inline const QString ZVExportSongNotification = QStringLiteral("ZVExportSong");
inline const QString ZVDeleteSongNotification = QStringLiteral("ZVDeleteSong");
inline const QString ZVImportSongNotification = QStringLiteral("ZVImportSong");
inline const QString DoOpenFromAlbumListViewNotification = QStringLiteral("DoOpenFromAlbumListView");
inline const QString DoExportFromAlbumListViewNotification = QStringLiteral("DoExportFromAlbumListView");
inline const QString DoDeleteFromAlbumListViewNotification = QStringLiteral("DoDeleteFromAlbumListView");
inline const QString PlayMusicFromAlbumListViewNotification = QStringLiteral("PlayMusicFromAlbumListView");
inline const QString ShuffleButtonActionFromAlbumListViewNotification =
    QStringLiteral("ShuffleButtonActionFromAlbumListView");

class ZVAudioViewController : public ZVRightViewController,
                              public ZVAudioListDelegates,
                              public IBCollectionViewDataSource,
                              public IBCollectionViewDelegate
{
    Q_OBJECT
public:
    enum AudioTab { TabArtist = 0, TabAlbum = 1, TabSong = 2, TabGenre = 3, TabFolder = 4 };
    static constexpr double ReloadGuardSeconds = 1.5;
    static constexpr qint64 NoCollapseAlbumId = -9999;
    static constexpr int SongsPlayMenuTag = 1001;
    static constexpr int FoldersPlayMenuTag = 1002;
    static constexpr int PasteSeparatorTag = 888;
    static constexpr int PasteMenuTag = 666;
    // The play guard: requests closer than this count as a burst, and a
    // burst lets this many through.
    static constexpr qint64 PlayBurstWindowMs = 1000;
    static constexpr quint64 PlayBurstLimit = 3;

    Q_INVOKABLE explicit ZVAudioViewController(QObject *parent = nullptr);
    ~ZVAudioViewController() override;

    // ---- Set-up, library and tabs ----
    void setDeviceDone() override;
    void reloadDataFromDevice() override;
    void reloadCurrentViewData() override;
    void deviceLibraryCallback(const QVariantMap &changes) override;
    Q_INVOKABLE void swichShowMode(QObject *sender = nullptr);
    void reloadAllAlbumsView();
    void resetAllAudioFilesWithFiles(const ZVFileList &files);
    void resetAllAlbumWithFiles(const ZVFileList &albums);
    void resetAudioTabArtistsWithAlbumArray(const ZVFileList &albums);
    void resetAudioTabGenresWithSongs(const ZVFileList &songs);
    ZVViewModelList selectedViewModelItems() const override;
    ZVViewModelList deletingViewModelItems() const override;
    ZVViewModelList allSongsViewSelectedItems() const;
    ZVViewModelList allFoldersViewSelectedItem() const;
    QWidget *firstResponder() const override;
    ZVViewModelPtr currentDirectory() const override { return m_currentViewModel; }
    void updateStatusLabel() override;
    bool isPlayingAudioItem(const ZVViewModelPtr &model) const;
    bool isAudioPlayerPaused() const;
    void layoutSubView() override;
    void cleanUp() override;
    void applicationWillTerminate();

    // Regrouping, free of any page: the artists of the songs (in the order of
    // their first song), each with the albums that hold its songs, holding only
    // its songs; and the genres of the songs sorted by name. One pass over the
    // songs each.
    static QList<ZVAudioArtistViewModelPtr> regroupArtists(const QList<ZVAudioViewModelPtr> &songs,
                                                           const ZVFileList &albums, ZVDeviceClient *client);
    static QList<ZVGenreViewModelPtr> regroupGenres(const ZVFileList &songs, ZVDeviceClient *client);
    // The display artist of a song: its artist, or the localised "Unknown Artist" when empty.
    static QString displayArtist(const QString &artist);
    // The position at which a grid refresh re-opens the expanded album: the
    // first album of that name; none when no album of that name is left.
    static std::optional<qsizetype> expandedAlbumPosition(const QList<ZVAudioAlbumViewModelPtr> &albums,
                                                          const QString &name);

    // Page data, read by the sub-views.
    QList<ZVAudioViewModelPtr> allSongArray() const { return m_allSongArray; }
    QList<ZVAudioAlbumViewModelPtr> allAlbumArray() const { return m_allAlbumArray; }
    QList<ZVAudioArtistViewModelPtr> allArtistArray() const { return m_allArtistArray; }
    QList<ZVGenreViewModelPtr> allGenresArray() const { return m_allGenresArray; }
    ZVViewModelList allFolderArray() const { return m_allFolderArray; }
    int selectedAudioTab() const { return m_selectedAudioTab; }
    ZVSegButton *segButton() const { return m_segButton; }
    ZVTableView *allSongsView() const { return m_allSongsView; }
    ZVOutlineView *allFoldersView() const { return m_allFoldersView; }
    // The view of a tab (null for the artists tab without the player).
    QWidget *viewForTab(int tab) const;
    ZVArtistListView *allArtistsView() const { return m_allArtistsView; }
    ZVGenresView *allGenresView() const { return m_allGenresView; }
    // How many library fetches this page has started.
    int libraryFetchCount() const { return m_libraryFetchCount; }
    // Whether a fetch held back by the guard waits for its time.
    bool hasPendingFetch() const { return m_pendingFetch.isActive(); }

    // ---- Songs table ----
    void reloadTableViewKeepResortKeepSelection(bool keepSort, bool keepSelection);
    // Sorts by the column identifier with the page's comparison rules; none
    // for an identifier the table does not sort by.
    static std::optional<QList<ZVAudioViewModelPtr>>
    sortingArrayWithIdentifier(const QList<ZVAudioViewModelPtr> &songs, const QString &identifier, bool descending);
    int numberOfRowsInTableView(ZVTableView *tableView) override;
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row) override;
    void tableViewWillDisplayCellForTableColumnRow(ZVTableView *tableView, ZVTextFieldCell *cell, ZVTableColumn *column,
                                                   int row) override;
    void tableViewDidClickTableColumn(ZVTableView *tableView, ZVTableColumn *column) override;
    std::optional<bool> tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event) override;
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event) override;
    bool validateListMenuItem(QAction *item) override;
    void tableViewDidDoubleClickRow(int row);
    QString tableViewToolTipForRowColumn(int row, const QString &identifier);
    // Drops: whether the data may be dropped between rows (onRow: over a row).
    bool tableViewValidateDrop(const QMimeData *data, bool onRow) const;
    bool tableViewAcceptDrop(const QMimeData *data);
    // Drag out: the dragged rows become the selection; their songs are fetched
    // into the folder when the drop target asks, and their names answered.
    bool tableViewWriteRows(const QList<int> &rows);
    QStringList namesOfPromisedFilesDroppedAtDestination(const QUrl &destination);
    QStringList namesOfFilesFetchedToDestination(const ZVFileList &files, const QUrl &destination);

    // ---- Albums grid ----
    IBCollectionView *allAlbumsView() const { return m_allAlbumsView; }
    IBSectionViewLayoutManager *sectionLayoutManager() const { return m_sectionLayoutManager.get(); }
    ZVAudioAlbumDetailView *albumDetailView() const { return m_albumDetailView; }
    ZVAudioAlbumViewModelPtr expandedAlbumViewModel() const { return m_expandedAlbumViewModel; }
    ZVAudioAlbumItemView *expandedAlbumItemView() const { return m_expandedAlbumItemView; }
    ZVViewModelList allAlbumsViewSelectedItems() const;
    ZVViewModelList allArtistsViewSelectedItem() const;
    // Forgets the tiles that wait for their album's artwork.
    void cleanThumbnailObservers();
    int observedTileCount() const { return int(m_observedVisibleView.size()); }
    // The grid's fixed tile layout.
    void applyAlbumsGridLayout();
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                 const IBSectionIndexSet &indexSet) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    QMenu *collectionViewMenu(IBCollectionView *view) override;
    void deselectExtensionView(IBCollectionItemView *itemView) override;
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;
    std::optional<double> collectionViewExpensionHeightIndexSet(IBCollectionView *view,
                                                                const IBSectionIndexSet &indexSet) override;
    QWidget *collectionViewExpensionViewWithIndexSet(IBCollectionView *view,
                                                     const IBSectionIndexSet &indexSet) override;
    void collectionViewWillExpandExpensionWithIndexSet(IBCollectionView *view,
                                                       const IBSectionIndexSet &indexSet) override;
    void collectionViewDidCollapseExpensionWithIndexSet(IBCollectionView *view,
                                                        const IBSectionIndexSet &indexSet) override;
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
    // The albums' songs of a selection of albums (songs stay as they are).
    static ZVFileList songFilesOf(const ZVViewModelList &items);
    // Answers of the artists and genres views.
    void artistListViewSelectionDidChanged(QObject *view);
    void genresViewSelectionDidChanged(QObject *view);

    // ---- Quick Look ----
    // Keys pressed in the preview go to the list shown; the preview follows
    // the selection once, 0.5 s after the last key.
    bool previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event) override;
    // Where the preview zooms from: a point at the left of the song's row in
    // the songs table, or the row of the folders outline; else nowhere.
    QRectF screenRectForItem(const ZVViewModelPtr &item) const override;
    void reloadQuicklook();
    bool hasPendingQuicklookReload() const { return m_quicklookReload.isActive(); }
    void doReloadQuicklook();

    // ---- Folders outline ----
    void resetAudioFolder();
    void restoreAllFolderViewSelection();
    QStringList findAllAudios(const QStringList &paths) const;
    Q_INVOKABLE void paste(QObject *sender = nullptr);
    QMenu *clickEmptyMenu();
    void menuWillOpen(QMenu *menu) override;
    int outlineViewNumberOfChildrenOfItem(ZVOutlineView *outline, const QVariant &item) override;
    QVariant outlineViewChildOfItem(ZVOutlineView *outline, int index, const QVariant &item) override;
    bool outlineViewIsItemExpandable(ZVOutlineView *outline, const QVariant &item) override;
    QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *outline, ZVTableColumn *column,
                                                        const QVariant &item) override;
    void outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *outline, ZVTextFieldCell *cell,
                                                      ZVTableColumn *column, const QVariant &item) override;
    void outlineViewDidClickTableColumn(ZVOutlineView *outline, ZVTableColumn *column) override;
    std::optional<bool> outlineViewKeyDown(ZVOutlineView *outline, QKeyEvent *event) override;
    std::optional<QMenu *> outlineViewMenuForEvent(ZVOutlineView *outline, QContextMenuEvent *event) override;
    void outlineViewDoubleClickedRow(int row);
    bool outlineViewValidateDrop(const QMimeData *data) const;
    bool outlineViewAcceptDropOnItem(const QMimeData *data, const ZVViewModelPtr &item);
    // The model behind an outline item, and the item of a model.
    static ZVViewModelPtr modelOfItem(const QVariant &item);
    static QVariant itemOfModel(const ZVViewModelPtr &model);

    // ---- Actions and menus ----
    Q_INVOKABLE void onZVPlaySong(const QVariant &object);
    Q_INVOKABLE void onZVOpenSong(const QVariant &object);
    Q_INVOKABLE void onZVExportSong(const QVariant &object);
    Q_INVOKABLE void onZVDeleteSong(const QVariant &object);
    Q_INVOKABLE void onZVImportSong(const QVariant &object);
    Q_INVOKABLE void openMenuAction(QObject *sender) override;
    Q_INVOKABLE void openwithMenuAction(QObject *sender) override;
    Q_INVOKABLE void exportMenuAction(QObject *sender) override;
    Q_INVOKABLE void deleteMenuAction(QObject *sender) override;
    Q_INVOKABLE void getInfoMenuAction(QObject *sender) override;
    void getInfoAction();
    void doubleClickItem(const ZVViewModelPtr &model);
    // The commands the page base and the lists both send.
    void exportAction(QObject *sender = nullptr) override;
    void importAction(QObject *sender = nullptr) override;
    void deleteAction(QObject *sender = nullptr) override;
    void doExportCallback(const QUrl &destination, const ExportCompletion &callback);
    void downloadFileToPath(const ZVFileList &files, const QUrl &destination);
    void downloadAlbumsToPath(const ZVFileList &files, const QUrl &destination);
    void downloadArtistsToPath(const ZVFileList &artists, const QUrl &destination);
    // The export folder of a genre request: the chosen folder, or the genre's
    // sub-folder in it when the name is one plain folder name.
    static QString exportFolderForSubfolder(const QString &chosen, const QString &subfolder);
    void doDeleteCallback(const ZVViewModelList &items, const Completion &callback) override;
    void doDeleteDone(const platform::Error &error) override;
    void showDeleteDoneMessage(quint64 itemCount) override { (void)itemCount; }
    void doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths) override;
    bool canImportDirectory() const override { return false; }
    QStringList allowedFileTypes() const override;
    bool validatePageMenuItem(QAction *item) override;
    void validationButtons() override;
    QMenu *rightClickMenu() override;
    bool shouldShowInfoMenuItem() const override { return true; }

    // ---- Playback ----
    void playItemWithListShuffleRepeatMode(const ZVAudioViewModelPtr &song, const ZVViewModelList &list, bool shuffle,
                                           qint64 repeatMode);
    void playItemWithList(const ZVAudioViewModelPtr &song, const ZVViewModelList &list);
    Q_INVOKABLE void playAction(QObject *sender = nullptr);
    Q_INVOKABLE void albumPlayAction(QObject *sender = nullptr);
    void playMusicFromAlbumListViewNotification(const QVariantMap &userInfo);
    void shuffleButtonActionFromAlbumListViewNotification(const QVariantMap &userInfo);
    void audioPlayActionNotification(const QString &path);
    void regeneratePlayingList();
    void alertCanNotPlayItem(const ZVViewModelPtr &song);
    // Forgets the process-wide play guard (tests start from a quiet guard).
    static void resetPlayGuard();
    void saveScrollViewOffset();
    void restoreScrollViewOffset();

protected:
    // Drops, drags out and tooltips of the songs table and the folders outline.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    void buildSongsTable();
    void buildFoldersOutline();
    void registerDeviceObservers();
    void applyLibrary(const ZVFileListMap &library);
    void refreshSelectedSegmentView(bool restoreFolderSelection);
    bool useAudioPlayer() const;
    bool isOwnClient(const QVariant &client) const;
    bool isOwnSerialNumber(const QVariant &client) const;
    ZVViewModelList splitSelection(QList<ZVAudioViewModelPtr> *songs) const;
    QList<ZVAudioViewModelPtr> songsInFolderOf(const ZVAudioViewModelPtr &song) const;
    void logMenuEvent(const QString &subTag) const;
    QMenu *pasteMenu(QMenu *menu, bool withSeparator);
    void insertPlayItem(QMenu *menu, int tag);
    int rowOfSong(const QString &path) const;
    void selectSongsByPath(const QSet<QString> &paths, bool scroll);
    QStringList selectedFolderPaths() const;
    void selectFolderRowsByPath(const QStringList &paths);
    void saveOutlineExpandedItems();
    void restoreOutlineExpandedItems();
    void sortFolders(ZVTableColumn *column);
    ZVAudioAlbumViewModelPtr albumNamed(const QString &name) const;
    ZVAudioPlayerSongPtr playerSongFor(const ZVAudioViewModelPtr &song, bool withArtwork) const;
    bool playGuardAccepts();
    bool handleListKey(QKeyEvent *event, bool outline);
    void buildAlbumsGrid();
    void makeGenresView();

    mutable QMutex m_datalock;
    QList<ZVAudioViewModelPtr> m_allSongArray;
    QList<ZVAudioAlbumViewModelPtr> m_allAlbumArray;
    QList<ZVAudioArtistViewModelPtr> m_allArtistArray;
    QList<ZVGenreViewModelPtr> m_allGenresArray;
    ZVViewModelList m_allFolderArray;
    // The phone objects of the last library: the songs hold their albums weakly.
    ZVFileList m_libraryAlbums;
    int m_selectedAudioTab = -1;
    QPointer<ZVSegButton> m_segButton;
    QPointer<ZVTableView> m_allSongsView;
    QPointer<ZVOutlineView> m_allFoldersView;
    QPointer<IBCollectionView> m_allAlbumsView;
    std::unique_ptr<IBSectionViewLayoutManager> m_sectionLayoutManager;
    QHash<IBSectionIndexSet, QPointer<ZVAudioAlbumItemView>> m_observedVisibleView;
    QPointer<ZVAudioAlbumDetailView> m_albumDetailView;
    QPointer<ZVAudioAlbumItemView> m_expandedAlbumItemView;
    QPointer<ZVAudioAlbumItemView> m_lastDropItemView;
    Qt::DropAction m_dropOperation = Qt::IgnoreAction;
    QPointer<ZVArtistListView> m_allArtistsView;
    QPointer<ZVGenresView> m_allGenresView;
    ZVAudioAlbumViewModelPtr m_expandedAlbumViewModel;
    bool m_shouldCollapseAlbumsViewExtension = false;
    qint64 m_shouldCollapseAlbumsViewExtensionAlbumId = NoCollapseAlbumId;
    ZVViewModelPtr m_currentViewModel;
    double m_lastreloadTime = 0;
    QTimer m_pendingFetch;
    QTimer m_quicklookReload;
    int m_libraryFetchCount = 0;
    bool m_includePlayingSong = false;
    QHash<QString, QString> m_scrollViewOffsetCache;
    QStringList m_expandedItemsArray;
    QStringList m_folderSelectedPaths;
    bool m_observersRegistered = false;
    std::unique_ptr<IBPromisedFileStaging> m_dragStaging;
    QPoint m_dragStart;
    int m_dragRow = -1;
};
