#pragma once
// The base of every page that the main window shows in its right pane. The
// window controller makes one page per sidebar row, hands it the sidebar URL,
// the device client, itself as the page's host (ZVPageHost) and as status
// object, then calls setDeviceDone(); at eject it calls cleanUp() and drops
// the page. A page knows the window only through that host interface.
//
// The base gives every page the same frame: a toolbar (delete button, title),
// an optional path bar at the top, a status bar at the bottom and one content
// view between them, an empty-state view, the standard context menu and its
// command validation, the preview window, the Get Info popover and simple
// messages. It answers every hook with a neutral default; pages override
// what they support. Everything runs on the main thread unless an operation
// says otherwise.
//
// Files fetched for the preview window stay inside the application's
// temporary folder: a phone name that is not one plain file name is never
// fetched, and each item gets a folder of its own there, so two phone files
// of the same name never overwrite each other.

#include "content/TDMasterWindowControllerDelegate.h"
#include "content/ZVPageHost.h"
#include "content/ZVQuickLookPanelController.h"
#include "content/ZVUIStatusRightViewProtocol.h"
#include "content/ZVViewModel.h"
#include "zorviacore/ZVDeviceClient.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVEmptyView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "Views/ZVPathViewDelegate.h"
#include "Views/ZVTextField.h"
#include "platform/Error.h"
#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QWidget;
class QuickLookDownloadItemView;
class ZVWindowBottomStatusView;
class ZVActionPanel;
class ZVQuickLookPanel;

// Asks every page to answer its open question and end the progress sheet.
inline const QString ZVCloseAlertPanelProgressPanelNotification =
    QStringLiteral("ZVCloseAlertPanelProgressPanelNotification");

class ZVRightViewController : public QObject,
                              public TDMasterWindowControllerDelegate,
                              public ZVEmptyViewDelegate,
                              public ZVPathViewDelegate,
                              public ZVQuickLookPanelController
{
    Q_OBJECT
public:
    // The completion of a transfer: the error, or an empty error on success.
    using Completion = std::function<void(const platform::Error &error)>;

    Q_INVOKABLE explicit ZVRightViewController(QObject *parent = nullptr);
    ~ZVRightViewController() override;

    // The page's root view, placed by the window controller in the right pane.
    QWidget *view() const;
    // The page's toolbar, placed in the window's title bar.
    virtual QWidget *toolbarView() const;

    QString sidebarUrl() const { return m_sidebarUrl; }
    void setSidebarUrl(const QString &url) { m_sidebarUrl = url; }
    // The weak device client; when empty, taken from the window controller.
    ZVDeviceClient *client();
    virtual void setClient(ZVDeviceClient *client) { m_client = client; }
    // The window that shows the page, held weakly: null once it has gone.
    ZVPageHost *mainWindowController() const;
    void setMainWindowController(ZVPageHost *controller);
    ZVUIStatusRightViewProtocol *zvUIStatusObj() const;
    void setZvUIStatusObj(ZVUIStatusRightViewProtocol *status);

    bool isImportingOrExporting() const { return m_isImportingOrExporting; }
    // The transfer running on the page, or null: where to hear its one result.
    std::shared_ptr<class ZVPageTransfer> runningTransfer() const { return m_runningTransfer.lock(); }

    // Releases what ties the page to the phone: harmless when repeated.
    virtual void cleanUp();
    virtual void layoutSubView();
    // Takes the root view out of its parent (the in-window preview does).
    void removeFromWindow();

    // ---- Toolbar, path bar, status bar and content ----
    // Tag of the back button made by createBackButtonWithTargetAndAction.
    static constexpr int kBackButtonTag = 188;
    // Height of the toolbar and of the status bar, in points.
    static constexpr int kToolbarHeight = 47;
    static constexpr int kStatusBarHeight = 23;
    // The space the path bar takes at the top of the page.
    static constexpr int kPathBarHeight = 27;

    ZVNavbarView *navbarView() const { return m_navbarView; }
    ZVButton *deleteButton() const { return m_deleteButton; }
    ZVButton *backButton() const { return m_backButton; }
    void setBackButton(ZVButton *button) { m_backButton = button; }
    // The title label; the base makes it, pages that show a title add it to their toolbar.
    ZVTextField *toolbarTitle() const { return m_toolbarTitle; }
    // A null string hides the title; any other shows it with the text as tool tip.
    void setToolbarTitleString(const QString &title);
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double level) { m_zoomLevel = level; }
    // A new back button: disabled and hidden until the page shows it.
    static ZVButton *createBackButtonWithTargetAndAction(QObject *target, const QByteArray &action);

    // The path bar, made on first use.
    ZVPathView *pathView();
    // The bottom status bar, made on first use.
    ZVWindowBottomStatusView *bottomStatusView();
    QString bottomStatusText() const;
    void setBottomStatusText(const QString &text);
    QWidget *mainContentView() const { return m_mainContentView; }
    // Puts the view between the path bar (when wanted) and the status bar; null empties the area.
    void addContentViewShowPathView(QWidget *view, bool showPathView);
    virtual double minYMargin() const { return 0.0; }
    void showEmptyDataViewShowPathView(bool showPathView);
    void hideEmptyDataView();
    ZVEmptyView *emptyDataView() const { return m_emptyDataView; }
    quint64 emptyDataViewDragOperation() const { return m_emptyDataViewDragOperation; }
    void setEmptyDataViewDragOperation(quint64 operation) { m_emptyDataViewDragOperation = operation; }
    // A frame of a child of the root view with the origin at the bottom left.
    QRectF frameInRootView(const QWidget *child) const;

    // ---- Messages ----
    // A message with a key is not shown once the user ticked its suppression
    // box ("SuppressAlert_<key>" in the standard defaults).
    void showMessageWithTitleWithSuppressKey(const QString &message, const QString &title, const QString &key);
    void showMessageWithTitle(const QString &message, const QString &title);
    static QString suppressAlertKey(const QString &key);

    // The standard Delete command: deletes the selection.
    Q_INVOKABLE void deleteCommand(QObject *sender);
    // Empties the status text; pages override it to show their own.
    virtual void updateStatusLabel();
    // The question panel a transfer of this page shows at the moment, or null.
    virtual ZVActionPanel *questionPanelOnShow() const;

    // ---- Context menu and validation ----
    // The context menu, made on first use; its items carry their action name and tag.
    virtual QMenu *rightClickMenu();
    virtual void menuWillOpen(QMenu *menu);
    // The enabling of a menu item; asks validatePageMenuItem.
    virtual bool validateMenuItem(QAction *item);
    // Pages that add commands (a copy of their own, say) widen the answers
    // here: a page that is also a grid's delegate cannot override
    // validateMenuItem, which the grid's delegate declares with another type.
    virtual bool validatePageMenuItem(QAction *item);
    // The application's Edit commands ("copy", "paste", "deleteCommand",
    // "selectAll", as the item's action): whether the page has the command
    // at all, and running it with the item when the page has it and its
    // validation enables it (answers whether it ran).
    bool answersMenuItemAction(const QByteArray &action) const;
    bool performEditCommand(QAction *item);
    // Enables the toolbar's delete button for the selection and refreshes the status text.
    virtual void validationButtons();
    // Adds an item that sends the named member of the page (with the item) when chosen.
    QAction *addMenuItemWithTitleActionTag(QMenu *menu, const QString &title, const QByteArray &action, int tag);
    static QByteArray menuItemAction(const QAction *item);
    static int menuItemTag(const QAction *item);
    static void setMenuItemAction(QAction *item, const QByteArray &action);
    static void setMenuItemTag(QAction *item, int tag);
    Q_INVOKABLE void quickAction(QObject *sender);
    // Actions of the menu that pages implement; the base does nothing.
    Q_INVOKABLE virtual void openMenuAction(QObject *sender) { (void)sender; }
    Q_INVOKABLE virtual void exportMenuAction(QObject *sender) { (void)sender; }
    Q_INVOKABLE virtual void deleteMenuAction(QObject *sender) { (void)sender; }
    // The item's data is the desktop entry of the application chosen.
    Q_INVOKABLE virtual void openwithMenuAction(QObject *sender) { (void)sender; }

    // ---- Preview window ----
    void quickLookPreviewItemReload(const ZVViewModelPtr &item, bool reload);
    virtual void beginLoadingPreviewItemToPath(const ZVViewModelPtr &item, const QString &path);
    // May run on any thread; hands every window change to the main thread.
    void finishLoadingPreviewItemToPathError(const ZVViewModelPtr &item, const QString &path,
                                             const platform::Error &error);
    // Opens local files with the application of the desktop entry, or each
    // with its default application when the entry is empty.
    void openLocalUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls, const QString &applicationEntry);
    ZVViewModelPtr quicklookItem() const { return m_quicklookItem; }
    ZVOperationPtr quickLookDownloadOperation() const { return m_quickLookDownloadOperation; }
    // The tile that shows the preview's download; none once that tile has
    // gone (a grid rebuilt under the open preview).
    QuickLookDownloadItemView *quickLookDownloadItemView() const
    {
        return m_quickLookDownloadItemGuard ? m_quickLookDownloadItemView : nullptr;
    }
    // Where the item is fetched to: its own folder in the temporary folder;
    // empty when its name is not one plain file name.
    static QString previewDownloadPathForItem(const ZVViewModelPtr &item);
    // The one progress bar of the preview window, made by the first page.
    static QProgressBar *quickLookProgressBar();

    bool acceptsPreviewPanelControl(ZVQuickLookPanel *panel) override;
    void beginPreviewPanelControl(ZVQuickLookPanel *panel) override;
    void endPreviewPanelControl(ZVQuickLookPanel *panel) override;
    qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPanel *panel) override;
    ZVViewModelPtr previewPanelPreviewItemAtIndex(ZVQuickLookPanel *panel, qint64 index) override;
    QRectF previewPanelSourceFrameOnScreenForPreviewItem(ZVQuickLookPanel *panel, const ZVViewModelPtr &item) override;
    QImage previewPanelTransitionImageForPreviewItemContentRect(ZVQuickLookPanel *panel, const ZVViewModelPtr &item,
                                                                QRectF *contentRect) override;

    // ---- Get Info popover ----
    static constexpr int kInfoSectionLabelTag = 123;
    // Closes the current popover and makes a new one with an empty content view.
    ZVArrowPopover *getInfoPopover(const ZVViewModelPtr &item);
    ZVArrowPopover *popover() const { return m_popover; }
    // The popover's content view: rows are its children, top to bottom.
    QWidget *infoContentView() const { return m_infoContentView; }
    QLabel *addInfoSectionLabel(const QString &title);
    QLabel *addInfoFieldWithValue(const QString &title, const QString &value);
    QLabel *addInfoFieldWithValue(const QImage &title, const QString &value);
    void addInfoGeneral(const ZVViewModelPtr &item);
    void addInfoExif(const QVariantMap &exif);
    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover) { (void)popover; }

    // Hooks (base answers are neutral).
    virtual void setDeviceDone() {}
    virtual void reloadDataFromDevice() {}
    virtual void reloadCurrentViewData() {}
    virtual void sdcardDidRemoved() {}
    virtual void sdcardDidAdded() {}
    virtual void deviceLibraryCallback(const QVariantMap &changes) { (void)changes; }
    virtual ZVViewModelList selectedViewModelItems() const { return {}; }
    virtual ZVViewModelList deletingViewModelItems() const { return {}; }
    virtual ZVViewModelList allViewModelItems() const { return {}; }
    virtual ZVViewModelPtr currentDirectory() const { return {}; }
    virtual ZVViewModelPtr itemForPath(const QString &path) const
    {
        (void)path;
        return {};
    }
    virtual ZVViewModelPtr nextItemAfter(const ZVViewModelPtr &item) const
    {
        (void)item;
        return {};
    }
    virtual ZVViewModelPtr previousItemBefore(const ZVViewModelPtr &item) const
    {
        (void)item;
        return {};
    }
    virtual void selectItem(const ZVViewModelPtr &item) { (void)item; }
    virtual QWidget *firstResponder() const { return nullptr; }
    virtual QRectF screenRectForItem(const ZVViewModelPtr &item) const
    {
        (void)item;
        return {};
    }
    virtual bool canImportDirectory() const { return true; }
    virtual QStringList allowedFileTypes() const { return {}; }
    Q_INVOKABLE virtual void backButtonAction(QObject *sender) { (void)sender; }
    virtual void createFolder(const ZVViewModelPtr &folder);
    Q_INVOKABLE virtual void selectAll(QObject *sender) { (void)sender; }
    Q_INVOKABLE virtual void pathbarAction(QObject *sender) { (void)sender; }
    void pathbarClicked(ZVPathViewComponentCell *cell) override;
    virtual QuickLookDownloadItemView *quickLookDownloadItemViewForItem(const ZVViewModelPtr &item)
    {
        (void)item;
        return nullptr;
    }
    virtual void cleanQLPanel(ZVQuickLookPanel *panel) { (void)panel; }
    virtual bool shouldShowInfoMenuItem() const { return false; }
    Q_INVOKABLE virtual void getInfoMenuAction(QObject *sender) { (void)sender; }
    Q_INVOKABLE virtual void favoriteMenuAction(QObject *sender) { (void)sender; }
    // Whether the page offers a New Folder command: an invokable
    // newfolderMenuAction(QObject *) of its own.
    virtual bool implementsNewfolderMenuAction() const;
    virtual bool shouldShowAlertBeforeDel() const { return true; }

    // ---- Transfers between the computer and the phone (ZVRightViewControllerTransfers.cpp) ----
    // Each command below checks what it is given, then makes and starts one
    // transfer object of its kind (ZVPageTransfer and its subclasses), which
    // reports its one result and runs the page's hooks and the caller's
    // completion. One transfer runs per page at a time (isImportingOrExporting). A request
    // that finds the page busy is not started: its completion, when it has
    // one, is answered at once with transferBusyError(). The analysis,
    // conflict and finish answers of the device client arrive on the main
    // thread and may ask the user; progress answers come from the client's
    // worker thread and only touch the transfer's own state and the status
    // object (whose forwarders below move to the main thread themselves).

    // (error or empty, computer paths uploaded, in the order they finished)
    using ImportCompletion = std::function<void(const platform::Error &error, const QStringList &hostPaths)>;
    // (error or empty, computer paths written)
    using ExportCompletion = std::function<void(const platform::Error &error, const QStringList &hostPaths)>;
    // (error or empty, computer paths written, phone paths they came from)
    using ExportCompletionExt =
        std::function<void(const platform::Error &error, const QStringList &hostPaths, const QStringList &devicePaths)>;

    // "Not given" for a total count.
    static constexpr qint64 NSNotFound = std::numeric_limits<qint64>::max();
    // A remembered conflict answer of −1 means none.
    static constexpr qint64 NoConflictAnswer = -1;
    static inline const QString TransferErrorDomain = QStringLiteral("ZVRightViewControllerTransferErrorDomain");
    enum TransferErrorCode : qint64 {
        // Another transfer of this page is running; nothing was done.
        TransferErrorBusy = 1,
        // The user stopped a deletion; user info "deletedCount", "totalCount"
        // and "deletedPaths" tell what was deleted before the stop.
        TransferErrorStopped = 2,
    };
    static platform::Error transferBusyError();
    // (The classes named with "class" below are declared by that first use,
    // so this block needs no includes of its own.)

    // The commands (importAction … downloadAndOpen…) are virtual so that a
    // page can answer them its own way; the others funnel into them.
    // Import: open panel, pasteboard and drops, and the import itself.
    Q_INVOKABLE virtual void importAction(QObject *sender = nullptr);
    // Imports the local files of the pasteboard (or a drop's data); false
    // when it holds none. Null uses the application's clipboard.
    bool importFilesFromPasteboard(const class QMimeData *pasteboard = nullptr);
    bool importFilesFromPasteboardToDir(const QMimeData *pasteboard, const ZVViewModelPtr &dir);
    // The local file paths on the application's clipboard.
    QStringList getAllFilePathsFromPastebord() const;
    // The local file paths of a pasteboard or a drop's data, in order.
    static QStringList localFilePathsOfPasteboard(const QMimeData *data);
    void doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback);
    void doImportToDirCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir, const ImportCompletion &callback);
    void doImportToDirProgressPanelVisableCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                                   bool progressPanelVisible, const ImportCompletion &callback);
    // The full form for callers that import one selection in several calls:
    // the total count of the selection (or NSNotFound) decides whether
    // "Apply to All" is offered, and the shared remembered answer carries an
    // "Apply to All" answer from one call to the next.
    void doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        const QList<QUrl> &items, const ZVViewModelPtr &dir, qint64 totalUrlsCount,
        const std::shared_ptr<qint64> &totalAppliedAction, bool progressPanelVisible, const ImportCompletion &callback);
    // The same import answering the phone paths of what it uploaded, each
    // once (an uploaded folder and what it held), in place of computer paths.
    void doImportToDirPhonePathsCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                         const ImportCompletion &callback);
    static QStringList phonePathsOfUploads(const QList<QUrl> &uploads, const QString &targetFolder,
                                           const QStringList &hostPaths);
    // After every ended import: reloads the page and announces the disk change.
    virtual void doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths);
    // After an import that succeeded and was not stopped; empty here.
    virtual void showImportDoneMessage(quint64 fileCount) { (void)fileCount; }

    // Export and save-as of the selection, and of any phone items.
    Q_INVOKABLE virtual void exportAction(QObject *sender = nullptr);
    Q_INVOKABLE virtual void saveAsAction(QObject *sender = nullptr);
    void doExportCallback(const QUrl &destination, const ExportCompletion &callback);
    void doExportNewFilenameCallback(const QUrl &destination, const QString &newFilename,
                                     const ExportCompletion &callback);
    // The phone files an export of the items copies: plain folders first,
    // then the files that lie directly in none of those folders (at any depth
    // with anyDepth), so a file chosen with its folder goes once.
    static ZVFileList exportFilesForItems(const ZVViewModelList &items, bool anyDepth = false);
    void doExportByFilesUrlCallback(const ZVFileList &files, const QUrl &destination, const ExportCompletion &callback);
    void doExportByFilesUrlNewFilenameCallback(const ZVFileList &files, const QUrl &destination,
                                               const QString &newFilename, const ExportCompletion &callback);
    void doExportByFilesUrlCallbackExt(const ZVFileList &files, const QUrl &destination,
                                       const ExportCompletionExt &callback);
    void doExportByFilesUrlNewFilenameCallbackExt(const ZVFileList &files, const QUrl &destination,
                                                  const QString &newFilename, const ExportCompletionExt &callback);
    // After every ended export; empty here.
    virtual void doExportDone(const platform::Error &error) { (void)error; }
    // After an export that succeeded and was not stopped; empty here.
    virtual void showExportDoneMessage(quint64 itemCount) { (void)itemCount; }

    // Delete: confirms, then deletes deletingViewModelItems().
    Q_INVOKABLE virtual void deleteAction(QObject *sender = nullptr);
    // Deletes the items from the phone; the completion runs once with the
    // error (empty on success) unless the list is empty. A deletion the user
    // stopped answers TransferErrorStopped with what was deleted.
    virtual void doDeleteCallback(const ZVViewModelList &items, const Completion &callback);
    void doDeleteNeedUpdateMediaLibraryCallback(const ZVViewModelList &items, bool needUpdateMediaLibrary,
                                                const Completion &callback);
    // After every ended deletion: reloads the page and announces the disk change.
    virtual void doDeleteDone(const platform::Error &error);
    // After a deletion that succeeded and was not stopped; empty here.
    virtual void showDeleteDoneMessage(quint64 itemCount) { (void)itemCount; }

    // Download and open: each phone item is copied into its own sub-folder
    // of the application's temporary folder (a copy already there is opened
    // without downloading again), then opened with the application of the
    // desktop entry named, or with each file's default application.
    virtual void downloadAndOpenItemsWithApplicationBundleIdentifier(const ZVViewModelList &items,
                                                                     const QString &bundleIdentifier);
    void downloadAndOpenItemWithApplicationBundleIdentifier(const ZVViewModelPtr &item,
                                                            const QString &bundleIdentifier);
    void downloadAndOpenItems(const ZVViewModelList &items);
    void downloadAndOpenItem(const ZVViewModelPtr &item);
    // Where download-and-open keeps the copy of a phone item; empty for a
    // name that may not be used as a file name.
    static QString localCopyPathForFile(const ZVFilePtr &file);
    // Opens the local copies; the base hands them to
    // openLocalUrlsWithApplicationBundleIdentifier.
    virtual void openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                                   const QString &bundleIdentifier);

    // Status forwarding to zvUIStatusObj(). The first three and
    // endProgressPanel may be called from any thread; updateStatusLabel on
    // the main thread only.
    void updateSpinStatus(bool spinning);
    void beginProgressPanelFileName(const QString &title, const QString &fileName);
    void updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                       const QString &speed, double progressValue);
    void endProgressPanel();
    void updateStatusLabel(const QString &text);
    // Stop when there is no status object to ask.
    bool shouldStopProgressPanel() const;
    void resetStopProgressPanel();
    void cancelProgressPanelAction(QObject *sender);

    // The page-level conflict question for transfers driven by other parts:
    // asks unless an "Apply to All" answer is remembered, and writes the code
    // (1 Replace, 2 Keep Both, 3 Stop) to actionType. Called from a
    // background thread it waits for the main thread's answer; on the main
    // thread it asks directly.
    void showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(qint64 totalCount,
                                                                         const QString &fileLocalPath,
                                                                         qint64 *actionType);
    // Forgets the page-level remembered answer.
    void resetConflictAlertPanel();
    // The conflict question on screen, or null.
    class ZVActionPanel *actionAlertPanel() const;
    // ---- end of transfers ----

protected:
    bool m_isImportingOrExporting = false;
    // ---- transfer state ----
    // The conflict question on screen (per-transfer or page-level form).
    QPointer<class ZVActionPanel> m_actionAlertPanel;
    // The page-level remembered conflict answer (−1: none) and whether the
    // page-level question has played its sound (once per page).
    qint64 m_actionType = NoConflictAnswer;
    bool m_didPlaySound = false;

    // The conflict question on screen while it is asked; answers the button
    // pressed (Stop when the page went away meanwhile) and whether "Apply to
    // All" was ticked.
    qint64 runConflictPanel(const QStringList &titles, bool withCheckbox, const QString &hostPath,
                            const QString &itemName, bool *applyToAll);
    // A transfer marks its page busy and free, and asks its conflict questions here.
    friend class ZVPageTransfer;
    std::weak_ptr<ZVPageTransfer> m_runningTransfer;
    // ---- end of transfer state ----

private:
    QString m_sidebarUrl;
    QPointer<ZVDeviceClient> m_client;
    ZVWeakDelegate<ZVPageHost> m_mainWindowController;
    ZVUIStatusRightViewProtocol *m_zvUIStatusObj = nullptr;
    QPointer<QObject> m_zvUIStatusOwner;
    QPointer<QWidget> m_view;

    void deviceWillLeftNotification(QObject *device);
    void closeAlertPanelProgressPanelNotification();
    void pressLastButtonOfQuestionPanel();
    void prepareContextMenu(QMenu *menu);
    void fillOpenWithMenu(QMenu *menu);
    // The file name of the first selected item that is not a folder; whether only folders are selected.
    QString firstSelectedFileName(bool *onlyFolders) const;
    bool anySystemFile(const ZVViewModelList &items);
    QString exportMenuTitle(const ZVViewModelList &items) const;
    void triggerMenuItem(QAction *item);
    void cancelQuickLookDownload();
    void setUpQuickLook();
    void tearDownQuickLook();
    QLabel *addInfoRow(const QString &title, const QImage *image, const QString &value);
    int infoContentTop(bool sectionLabelsGap) const;

    QPointer<ZVNavbarView> m_navbarView;
    QPointer<ZVButton> m_deleteButton;
    QPointer<ZVButton> m_backButton;
    QPointer<ZVTextField> m_toolbarTitle;
    double m_zoomLevel = 0;
    QPointer<ZVPathView> m_pathView;
    QPointer<ZVWindowBottomStatusView> m_bottomStatusView;
    QPointer<QWidget> m_mainContentView;
    QPointer<ZVEmptyView> m_emptyDataView;
    quint64 m_emptyDataViewDragOperation = 0;
    QPointer<QMenu> m_rightClickMenu;
    ZVViewModelPtr m_quicklookItem;
    ZVOperationPtr m_quickLookDownloadOperation;
    QuickLookDownloadItemView *m_quickLookDownloadItemView = nullptr;
    QPointer<QObject> m_quickLookDownloadItemGuard;
    QPointer<ZVArrowPopover> m_popover;
    QPointer<QWidget> m_infoContentView;
    // What the preview downloads running on other threads may read of the page.
    struct QuickLookShared;
    std::shared_ptr<QuickLookShared> m_quickLookShared;
};
