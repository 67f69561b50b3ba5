#pragma once
// The main window's controller, one per process. It owns the window (a custom
// title bar, the sidebar and the right pane), the pages shown in the right
// pane (made once per sidebar URL from the row's class name, cached, and only
// dropped at eject), and the client of the one open phone, from opening to
// eject. It is also every page's status object (progress sheet and stop flag)
// and offers the pages the in-window photo preview, the audio-player bar,
// the position of sheets and the shared search-field editor; pages see all
// of this only as their ZVPageHost.
//
// Threads. Everything runs on the main thread. The device framework's
// callbacks arrive on its own threads; each moves what it does to widgets,
// pages, the sidebar or the change caches to the main thread, and holds the
// controller weakly (a callback whose controller is gone does nothing).
// closeUSBDevice() may be called from any thread. The transfer notices
// ("ZVFileTransferBegin"/"ZVFileTransferEnd") are handled on the main thread
// too, so a merge and the end of a transfer never interleave.
//
// Order. Opening: client made, "ZVDeviceDidOpenedNotification" posted once,
// then the device information is read; on the answer the sidebar loads the
// phone, the monitors are registered and "SidebarPhonePicture" is selected.
// Closing (ejectAction): device pages cleaned up and dropped, audio bar and
// sheet closed, grey cover removed, client ended, "SidebarTandemo" selected.

#include "cloud/ZVCloudAccountManager.h"
#include "content/ZVPageHost.h"
#include "content/ZVViewModel.h"
#include "photos/preview/ZVPhotoPreviewControllerDelegate.h"
#include "platform/Error.h"
#include "sidebar/ZVMasterSidebarViewModel.h"
#include "sync/ZVSyncFile.h"
#include "window/TDMasterAuthInfoView.h"
#include "window/TDMasterWindow.h"
#include "window/ZVGrayCoverView.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TDMasterAppSidebarProtocol;
class TDMasterSplitView;
class TDMasterWindowControllerDelegate;
class TDPageNotAvailableViewController;
class ZVAudioPlayerViewController;
class ZVCustomDrawBGView;
class ZVInvalidTokenWindow;
class ZVMasterSidebarViewController;
class ZVPhotoPreviewController;
class ZVRightViewController;
class ZVTaskProgressPanel;

inline const QString ZVDeviceDidOpenedNotification = QStringLiteral("ZVDeviceDidOpenedNotification");
inline const QString ZVFileTransferBegin = QStringLiteral("ZVFileTransferBegin");
inline const QString ZVFileTransferEnd = QStringLiteral("ZVFileTransferEnd");
inline const QString ZVCloudSyncQuipnotesStateChanged = QStringLiteral("ZVCloudSyncQuipnotesStateChanged");
inline const QString AudioPlayActionNotification = QStringLiteral("AudioPlayActionNotification");
inline const QString updateDiskspaceInfoNotification = QStringLiteral("updateDiskspaceInfoNotification");

class TDMasterWindowController : public QObject, public ZVPageHost, public ZVPhotoPreviewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int SidebarWidth = 207;
    static constexpr int ToolbarOriginX = 208;
    // An eject this soon after the controller was made is ignored while no phone is open.
    static constexpr double EjectGuardSeconds = 0.5;
    static constexpr int ReloadAllFilesCountDelayMs = 1000;
    static constexpr qint64 ClockSkewLimitSeconds = 1000;
    static constexpr int ZeroClockAlertDelayMs = 500;
    static constexpr int ClockSkewAlertDelayMs = 2500;
    static constexpr int InvalidTokenWindowDelayMs = 500;
    static constexpr int ClientsIdleWaitMs = 2000;

    explicit TDMasterWindowController(QObject *parent = nullptr);
    ~TDMasterWindowController() override;

    // ---- The window and content switching ----
    TDMasterWindow *window() const;
    TDMasterSplitView *mainSplitView() const;
    ZVCustomDrawBGView *rightBaseView() const;
    ZVMasterSidebarViewController *sidebarController() const;
    // Shows the window in front, then runs the login check.
    void makeKeyAndOrderFront();
    // Action of the window's close button: hides the window.
    void closeThisWindow();
    Q_INVOKABLE void checkForUpdate();

    // Switches the right pane to the page of the row (made and cached on first use).
    void sidebarSelectionChanged(const ZVMasterSidebarViewModel::Pointer &entity);
    // Selects the sidebar row of the URL through the sidebar.
    void selectURLSendNotification(const QString &url, bool sendNotification);
    // The cached page of a sidebar URL, or null (also null for plug-in pages).
    QObject *managedViewControllerWithURL(const QString &url) const;
    // The one page shown for rows whose page this version does not have (never cached).
    TDPageNotAvailableViewController *pageNotAvailable();
    TDMasterAppSidebarProtocol *managedPluginPageWithURL(const QString &url) const;
    QStringList cachedURLs() const;
    // The page in the right pane (null when none, or for a plug-in page).
    QObject *currentViewController() const;
    TDMasterAppSidebarProtocol *currentPluginPage() const;
    QString currentURL() const { return m_currentURL; }
    void updateViewLayout();
    // Passes the internet state to every cached page that answers it, as the
    // reachability status number (0 not reachable, 2 reachable).
    void reachabilityChanged(bool reachable);
    void reachabilityChangedStatus(int status);
    void checkLoginStatus();
    ZVInvalidTokenWindow *invalidTokenWindow() const;

    // Split-view questions: the divider never moves, only the right pane resizes.
    bool splitViewShouldHideDividerAtIndex(int index) const;
    bool splitViewShouldAdjustSizeOfSubview(QWidget *subview) const;
    QRectF splitViewEffectiveRectForDrawnRectOfDividerAtIndex(const QRectF &drawnRect, int index) const;
    double splitViewConstrainSplitPositionOfSubviewAt(double proposedPosition, int index) const;

    // ---- Device connection ----
    ZVDeviceClient *client() const override { return m_client; }
    void setClient(ZVDeviceClient *client) { m_client = client; }
    ZVGenericDevicePtr currentDevice() const;
    QString serialNumber() const;

    void openDevice(const ZVGenericDevicePtr &device);
    void closeUSBDevice(const QString &serialNumber);
    void closeDevice(const ZVGenericDevicePtr &device);
    // The eject sequence; the argument is the client being closed, or null.
    void ejectAction(ZVDeviceClient *client);
    // Reads the device information again and redoes the opening steps.
    void _reloadDevice();

    bool isDeviceOpened(ZVGenericDevice *device) const;
    bool isUSBDeviceOpened(const QString &serialNumber) const;
    bool isAnyWifiDeviceOpened() const;
    bool isAnyDeviceOpened() const;

    void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation, bool useCache,
                                                        bool reloadParent) override;
    void reloadAllFilesCount();

    void updateDeviceInfoWithCallbackSuccessedAction();
    void monitorDevice();
    void monitorPhotoChanged(const ZVFileListMap &notice);
    void monitorVideoChanged(const ZVFileListMap &notice);
    void monitorAudioChanged(const ZVFileListMap &notice);
    // Appends each list of the notice to the cache's list under the same key.
    static void appendContentInDictToCachedDict(const ZVFileListMap &notice, ZVFileListMap &cache);
    void beginFileTransfer();
    void endFileTransfer();
    void resetFileTrasnferState();
    bool fileTransfering() const { return m_fileTransfering; }
    bool hadSDCard() const { return m_hadSDCard; }
    // Which libraries changed during the running transfer, with the merged notices.
    QMap<QString, ZVFileListMap> changedFileTypeDict() const { return m_changedFileTypeDict; }

    // The clock check: what the device information asks for.
    enum class ClockCheck { Fine, ZeroPhoneTime, Skew };
    static ClockCheck clockCheckForInfo(const QVariantMap &info, qint64 nowSeconds);
    void handleHostClientTimeGap(const QVariantMap &info);
    // The same from a device callback's thread, with the controller held weakly.
    static void handleHostClientTimeGapFor(const QPointer<TDMasterWindowController> &self, const QVariantMap &info);
    void heartBeatGoneNotification(QObject *device);
    void resetIntroView();

    // The phone changes a real-time photo sync would carry, with their change
    // kinds (2 add, 3 delete, 4 modify, 5 metadata, 6 file and metadata).
    struct ChangedFile
    {
        ZVFilePtr file;
        int changedType = 0;
    };
    static QList<ChangedFile> changedFilesFromNotice(const ZVFileListMap &notice);
    // The sync files of the changes: those with a uniform path, with their
    // change kind, and for the metadata kinds (5, 6) their metadata.
    static ZVSyncFileList syncFilesFromChangedFiles(const QList<ChangedFile> &changed, ZVDeviceClient *client);
    // Starts a one-way sync of the changed photos from the phone to the Mac
    // library, when photo sync was set up for the pair and anything changed.
    static void startRealTimePhotoSync(const ZVFileListMap &notice);
    // Starts a one-way sync of the changed photos from the phone to the Mac
    // library, when photo sync was set up for the pair and anything changed.

    // ---- Connection guidance: the device error pages ----
    // Posted each time a device error page is shown (no object, no user info).
    static inline const QString ZVShowAuthInfoView = QStringLiteral("ZVShowAuthInfoView");

    // A page: eight texts, an empty one meaning none. The heading is not shown.
    struct DeviceErrorPage
    {
        QString heading;
        QString infoText;
        QString title;
        QString yesButtonTitle;
        QString imageName;
        QString linkString;
        QString urlString;
        QString qrcodeString;
        bool operator==(const DeviceErrorPage &) const = default;
    };
    // The page of a device error code on a device of the transfer type (0
    // USB, 1 Wi-Fi), texts localized; nothing for a code outside the table
    // on a device of another transfer type. variant: the mapping without
    // usage counting (showAuthByDeviceError).
    static std::optional<DeviceErrorPage> deviceErrorPageForCode(qint64 code, qint64 transferType,
                                                                 bool variant = false);
    // The connection-lost page of a transfer type (also shown when a
    // phone's heart beat stops); nothing for a type other than 0 and 1.
    static std::optional<DeviceErrorPage> transportPageForTransferType(qint64 transferType, bool variant = false);
    // Whether the code falls to the transport page (the "adb" helpers are then stopped).
    static bool isTransportPageCode(qint64 code, bool variant = false);
    // The main button's action for its (localized) title: "checkForUpdate",
    // "backToHome" or "authButtonAction".
    static QByteArray mainButtonActionForTitle(const QString &title);
    // The usage records of a failure: "FAILED_COUNT" holds the code only,
    // "FAILED_DEVICE" adds the device's trimmed product name and properties.
    static QVariantMap failedCountRecord(qint64 code);
    static QVariantMap failedDeviceRecord(qint64 code, const ZVGenericDevice *device);

    // Stops the phone helpers ("adb") a failed connection may have left
    // behind; tests put a recorder in place of the real stopper.
    class AdbStopper
    {
    public:
        virtual ~AdbStopper() = default;
        // Kills every process of this user named "adb" in any case.
        virtual void stopAdbProcesses() = 0;
    };
    // Null puts the real stopper back.
    void setAdbStopper(std::shared_ptr<AdbStopper> stopper);

    void lazySetupAuthInfoView();
    // Counts the failure and shows the error's page (a phone that left
    // while it was being opened is closed instead).
    void displayDeviceError(const platform::Error &error);
    void showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeString(
        const QString &heading, const QString &infoText, const QString &title, const QString &yesButtonTitle,
        const QString &imageName, const QString &linkString, const QString &urlString, const QString &qrcodeString);
    // The same; the callback is accepted and neither kept nor called.
    void
    showAuthWindowWithInfoTextWithTitleWithYesButtonTitleWithImageWithLinkStringWithURLStringWithQrcodeStringWithButtonCallback(
        const QString &heading, const QString &infoText, const QString &title, const QString &yesButtonTitle,
        const QString &imageName, const QString &linkString, const QString &urlString, const QString &qrcodeString,
        const std::function<void()> &callback);
    void showPage(const DeviceErrorPage &page);
    // Lays the grey cover over the right pane when none is laid.
    void grayoutWindow(bool flag);
    // Removes the grey cover and the panel on it; the panel is kept.
    void cleangrayoutWindow();
    // The main button: disables itself, spins the gear and reads the device
    // information again a second later.
    Q_INVOKABLE void authButtonAction(QObject *sender);
    Q_INVOKABLE void backToHome(QObject *sender);
    Q_INVOKABLE void downLoadOnline(QObject *sender);
    void showAuthByDeviceError(const platform::Error &error);
    // The panel, made by the first page and kept; null before.
    TDMasterAuthInfoView *authInfoView() const;
    void setAuthInfoView(TDMasterAuthInfoView *view);
    // The cover, while one is laid.
    ZVGrayCoverView *grayView() const;
    void setGrayView(ZVGrayCoverView *view);
    // Whether a page is on screen: the cover is laid and holds the panel.
    bool isShowingDeviceError() const;
    static QString usbHelpURL();
    static QString wifiHelpURL();
    // The application's page on the maker's web site.
    static QString downloadPageURL();
    // What the QR code of an out-of-date phone app carries: the download address.
    static QString apkDownloadQRText();
    static constexpr int AuthRetryDelayMs = 1000;
    static constexpr int QRCodeImageDimension = 512;

    // ---- Window services for pages ----
    void updateSpinStatus(bool spinning) override;
    void beginProgressPanelFileName(const QString &title, const QString &fileName) override;
    void updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                       const QString &speed, double progressValue) override;
    void endProgressPanel() override;
    void updateStatusLabel(const QString &text) override;
    void resetStopProgressPanel() override;
    void cancelProgressPanelAction(QObject *sender) override;
    bool shouldStopProgressPanel() const override;

    ZVTaskProgressPanel *progressPanel() const;
    bool stopProgressPanel() const { return m_stopProgressPanel; }
    void setStopProgressPanel(bool stop) { m_stopProgressPanel = stop; }
    // The sheet shown over the window, or null.
    QWidget *attachedSheet() const override;
    void endSheet(QWidget *sheet, int returnCode);
    void didEndSheetReturnCode(QWidget *sheet, int returnCode);

    void inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title) override;
    ZVPhotoPreviewController *photoPreviewController() const;
    ZVViewModelPtr inappPreviewItem() const { return m_inappPreviewItem; }
    ZVOperationPtr photoPreviewDownloadOperation() const { return m_photoPreviewDownloadOperation; }
    void setPhotoPreviewDownloadOperation(const ZVOperationPtr &operation)
    {
        m_photoPreviewDownloadOperation = operation;
    }
    void photoPreviewControllerClosed(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerNextAction(ZVPhotoPreviewController *preview) override;
    void photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview) override;
    // Puts the preview's navigation bar where the page toolbar goes.
    void placePreviewNavbar(ZVPhotoPreviewController *preview);
    // "i / n" for the item's place among the page's items, "n" when it is not among them.
    static QString previewTitleForItemInItems(const ZVViewModelPtr &item, const ZVViewModelList &items);

    void updateAudioPlayer(const QVariantMap &state) override;
    void closeAudioPlayerAction(QObject *sender) override;
    bool hasAudioUI() const override;
    bool isAudioPlayerPaused() const override;
    QUrl downloadAudioFileToLocalPath(const QString &phonePath, const QString &localPath);
    ZVAudioPlayerViewController *audioPlayerViewController() const;

    // Where a sheet of the window goes (bottom-left window terms).
    QRectF windowWillPositionSheetUsingRect(const QRectF &rect) const override;
    // One editor shared by every search field; null (the default editor) for anything else.
    QObject *windowWillReturnFieldEditorToObject(QObject *object) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page
    {
        QPointer<QObject> object;
        std::shared_ptr<TDMasterAppSidebarProtocol> plugin;
        bool isNull() const { return !object && !plugin; }
    };
    // What the preview download's callbacks share with the controller: the
    // name of the photo the preview shows now (empty when closed), read from
    // the transfer's worker thread.
    struct PreviewShared
    {
        QMutex mutex;
        QString currentName;

        QString name()
        {
            QMutexLocker lock(&mutex);
            return currentName;
        }
        void setName(const QString &name)
        {
            QMutexLocker lock(&mutex);
            currentName = name;
        }
    };

    void registerObservers();
    // Runs the step now on the main thread, else queues it there (dropped
    // when the controller is gone by then).
    void runOnMainThread(const std::function<void(TDMasterWindowController *)> &step);
    // Reads the open phone's information: an error shows the device error
    // page; an answer loads the phone (first time or reloaded), then the
    // phone's clock is checked.
    void readDeviceInformation(bool reloading);
    void loadOpenDevice();
    void reloadDeviceWithCallbackSuccessedAction(bool hasSDCard);
    Page makePage(const ZVMasterSidebarViewModel::Pointer &entity);
    Page makePluginPage(const QString &url);
    static QWidget *viewOfPage(const Page &page);
    static QWidget *toolbarViewOfPage(const Page &page);
    static QWidget *widgetOfPage(const Page &page, bool toolbar);
    static TDMasterWindowControllerDelegate *delegateOfPage(const Page &page);
    void placeToolbarView(QWidget *toolbar);
    void removeAllSubviews(QWidget *container);
    void libraryChanged(const QString &kind, const ZVFileListMap &notice);
    void deliverLibraryNotice(const QString &kind, const ZVFileListMap &notice);
    void checkSDCard();
    void showClockAlert(const QString &message, const QString &informative);
    void ejectDevicePages();
    void dropClient(ZVDeviceClient *client);
    void showPageView(QWidget *view);
    // A page shown while the cover is laid goes under it, not over it.
    void keepGrayCoverOnTop();
    void dropAuthInfoView();
    void stopAdbProcesses();
    // Selects the item in the page and previews it with its place among the page's items.
    void showPreviewItemOfPage(const ZVViewModelPtr &item, ZVRightViewController *page);
    static double now();

    QPointer<TDMasterWindow> m_window;
    // The window's content view, whose resizing re-lays out the page.
    QPointer<QWidget> m_watchedContentView;
    QPointer<TDMasterSplitView> m_mainSplitView;
    QPointer<ZVCustomDrawBGView> m_rightBaseView;
    QPointer<ZVMasterSidebarViewController> m_sidebarController;
    QHash<QString, Page> m_viewControllers;
    QPointer<TDPageNotAvailableViewController> m_pageNotAvailable;
    Page m_currentViewController;
    QString m_currentURL;
    bool m_hadSDCard = false;
    double m_launchTime = 0;
    QMutex m_audioPlayerUILock;
    QPointer<ZVInvalidTokenWindow> m_invalidTokenWindow;
    bool m_fileTransfering = false;
    QMap<QString, ZVFileListMap> m_changedFileTypeDict;
    QTimer m_reloadAllFilesCountTimer;

    QPointer<ZVDeviceClient> m_client;
    QPointer<ZVGrayCoverView> m_grayView;
    QPointer<TDMasterAuthInfoView> m_authInfoView;
    std::shared_ptr<AdbStopper> m_adbStopper;

    QPointer<ZVTaskProgressPanel> m_progressPanel;
    bool m_stopProgressPanel = false;
    QPointer<QWidget> m_attachedSheet;

    QPointer<ZVPhotoPreviewController> m_photoPreviewController;
    // Holds the open preview's bar where the page toolbar goes.
    QPointer<QWidget> m_previewBarHolder;
    ZVViewModelPtr m_inappPreviewItem;
    ZVOperationPtr m_photoPreviewDownloadOperation;
    std::shared_ptr<PreviewShared> m_previewShared;

    QPointer<ZVAudioPlayerViewController> m_audioPlayerViewController;
};
