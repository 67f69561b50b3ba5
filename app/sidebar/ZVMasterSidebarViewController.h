#pragma once
// The sidebar from which every content page is chosen: a two-level tree of
// rows (the Mac with the plug-in pages and the local photos, connecting a
// phone, the open phone with its pages), the device view of the open phone,
// badges with the item counts, sync progress on the phone photos row, and
// drops of photos on the two photo rows.
//
// Selecting a row posts "ZVMasterSidebarViewSelectionChangedNotification"
// (object: this controller) with the row model in the user info under
// "entity" (a ZVMasterSidebarViewModel::Pointer). The controller alone decides
// what is selected: the computer's and the phone's rows open their entrance
// and overview pages, a click on a group row without a page (connecting a
// phone) or on empty space keeps the selection, and exactly one row is
// selected once the start page is chosen.
//
// Counts are taken from the phone only for the maker's phones and only while
// "ShowLeftBadge" is on; each count is remembered per phone in the standard
// defaults under "dev_<serial number>_<count key>" ("(null)" without a phone).
// The phone picture of a phone outside the maker's table comes from a list on
// the settings server ("/config/phoneimages.json" below the https address in
// the default "TDPhoneImagesServer"), over TLS only and size-capped.
//
// Main thread only; device answers are moved to the main thread and dropped
// once the controller is gone. Every call on the window controller tolerates
// its absence.

#include "common/TDSettingsKeys.h"
#include "common/ZVSidebarRows.h"
#include "sidebar/ZVMasterSidebarTableViewDelegate.h"
#include "sidebar/ZVMasterSidebarViewModel.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class ZVMasterSidebarBadges;
class ZVMasterSidebarPhonePicture;
class ZVMasterSidebarSyncProgress;
class QWidget;
class TDMasterPluginController;
class TDMasterWindowController;
class ZVLeftDeviceView;
class ZVMasterSidebarView;
class ZVMasterSidebarTableView;

inline const QString ZVMasterSidebarViewSelectionChangedNotification =
    QStringLiteral("ZVMasterSidebarViewSelectionChangedNotification");
// User-info key of the selected row model in the selection notification.
inline const QString ZVMasterSidebarEntityKey = QStringLiteral("entity");

class ZVMasterSidebarViewController : public QObject, public ZVMasterSidebarTableViewDelegate
{
    Q_OBJECT
public:
    // Sidebar URLs (the shared row identifiers, under the names callers use).
    static inline const QString &SidebarMac = ZVSidebarRows::SidebarMac;
    static inline const QString &SidebarLocalPicture = ZVSidebarRows::SidebarLocalPicture;
    static inline const QString &SidebarConnectPhone = ZVSidebarRows::SidebarConnectPhone;
    static inline const QString &SidebarTandemo = ZVSidebarRows::SidebarTandemo;
    static inline const QString &SidebarDevice = ZVSidebarRows::SidebarDevice;
    static inline const QString &SidebarPhonePicture = ZVSidebarRows::SidebarPhonePicture;
    static inline const QString &SidebarAudio = ZVSidebarRows::SidebarAudio;
    static inline const QString &SidebarVideo = ZVSidebarRows::SidebarVideo;
    static inline const QString &SidebarDownload = ZVSidebarRows::SidebarDownload;
    static inline const QString &SidebarFile = ZVSidebarRows::SidebarFile;
    static inline const QString &SidebarClipboard = ZVSidebarRows::SidebarClipboard;
    static inline const QString &SidebarQuipnotes = ZVSidebarRows::SidebarQuipnotes;
    static inline const QString &SidebarVaultpass = ZVSidebarRows::SidebarVaultpass;

    // The pages of the two selectable group rows: the computer's row and the phone's row.
    static inline const QString MacEntrancePageClass = QStringLiteral("TDMacEntranceViewController");
    static inline const QString DeviceOverviewPageClass = QStringLiteral("TDDeviceViewController");

    // Notification names the sidebar observes or posts whose owners declare
    // them elsewhere (kept here, under the class, so that no header clashes).
    // The sync engine's progress, with the ratio done (0..1) in the user info.
    static inline const QString SyncInProcessNotification = QStringLiteral("ZVSyncSyncInProcessNotification");
    static inline const QString SyncProcessRatioUserInfoKey = QStringLiteral("ZVSyncSyncProcessRatioUserInfoKey");
    // The voice-note plug-in's note count, in the user info under "count".
    static inline const QString QuipnotesCountChangedNotification = QStringLiteral("QuipnotesCountChangedNotification");
    // Photos dropped on the phone photos row while the Mac's photo page is shown, and the other way.
    static inline const QString PhonePhotoDragNotification = QStringLiteral("PhonePhotoDrag");
    static inline const QString LocalPhotoDragNotification = QStringLiteral("LocalPhotoDrag");

    // The https address of the settings server with the phone-picture list.
    static inline const QString PhoneImagesServerKey = TDSettingsKeys::TDPhoneImagesServer;
    static inline const QString DefaultPhoneImagesServer = QStringLiteral("https://config.orvello.com");
    static inline const QString PhoneImagesPath = QStringLiteral("/config/phoneimages.json");
    // Largest answer of the picture list requests that is read.
    static constexpr qint64 kMaximumListBytes = 1024 * 1024;

    // Rows of the plug-ins that the shared plug-in host lists now.
    explicit ZVMasterSidebarViewController(QObject *parent = nullptr);
    // Rows of the plug-ins that this host lists (not owned; may be null).
    explicit ZVMasterSidebarViewController(TDMasterPluginController *pluginHost, QObject *parent = nullptr);
    ~ZVMasterSidebarViewController() override;

    QWidget *view() const;
    ZVMasterSidebarView *baseView() const;
    ZVMasterSidebarTableView *tableView() const;
    ZVLeftDeviceView *deviceView() const;

    TDMasterWindowController *masterWindowController() const;
    void setMasterWindowController(TDMasterWindowController *controller);
    ZVDeviceClient *client() const;
    void setClient(ZVDeviceClient *client);
    bool isPhotoSyncIng() const { return m_isPhotoSyncIng; }
    void setIsPhotoSyncIng(bool syncing) { m_isPhotoSyncIng = syncing; }

    // The tree.
    void loadSidebarData();
    void reloadData();
    QList<ZVMasterSidebarViewModel::Pointer> contents() const { return m_contents; }
    void expandURL(const QString &url);

    // Selection.
    // Selects the row of the URL (expanding its group first); with
    // sendNotification the selection notification is posted.
    void selectURLSendNotification(const QString &url, bool sendNotification);
    ZVMasterSidebarViewModel::Pointer selectedEntity() const;
    void deslectAllModelsAndRowViews();
    void addLogEvent(const ZVMasterSidebarViewModel::Pointer &entity);

    // Lookups.
    ZVMasterSidebarViewModel::Pointer entityForUrl(const QString &url) const;
    ZVMasterSidebarViewModel::Pointer parentEntityForEntity(const ZVMasterSidebarViewModel::Pointer &entity) const;
    qsizetype rowForUrl(const QString &url) const;
    qsizetype rowForEntity(const ZVMasterSidebarViewModel::Pointer &entity) const;
    ZVMasterSidebarViewModel::Pointer entityForRow(qsizetype row) const;
    qsizetype numberOfEntities() const;
    void removeEntity(const ZVMasterSidebarViewModel::Pointer &entity);

    // The phone.
    // Shows the phone of the client once its information has been read.
    void loadDevice(ZVDeviceClient *client);
    // Refreshes the device view after a device-information change.
    void updateDeviceInfo(ZVDeviceClient *client, const QVariantMap &info);
    // Removes the phone and has the window controller eject it; answers NO.
    bool ejectDevice(const ZVGenericDevicePtr &device);
    QString getDeviceName() const;
    bool hasClipboard() const;
    void requestPhoneIcon();
    void downloadPhoneIconWithImageURL(const QString &imageURL);
    // The picture download in flight, empty when none.
    QString iconDownloadUUID() const;

    // Badges and saved counts.
    void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation, bool useCache,
                                                        bool reloadParent);
    void reloadBadge();
    // Counts the photo library on the computer again for its row.
    void recountLocalPhotos();
    QString savedInfoForKey(const QString &key) const;
    void saveInfoForKey(const QString &info, const QString &key);
    // "dev_<serial number>_<key>" of the loaded phone.
    QString savedInfoKey(const QString &key) const;

    // ZVMasterSidebarTableViewDelegate
    qsizetype numberOfRowsInTableView(ZVMasterSidebarTableView *tableView) override;
    ZVMasterSidebarRowView *tableViewRowViewForRow(ZVMasterSidebarTableView *tableView, qsizetype row) override;
    ZVMasterSidebarCellView *tableViewViewForTableColumnRow(ZVMasterSidebarTableView *tableView, const QString &column,
                                                            qsizetype row) override;
    qreal tableViewHeightOfRow(ZVMasterSidebarTableView *tableView, qsizetype row) override;
    QList<qsizetype> tableViewSelectionIndexesForProposedSelection(ZVMasterSidebarTableView *tableView,
                                                                   const QList<qsizetype> &proposed) override;
    void tableViewSelectionDidChange(ZVMasterSidebarTableView *tableView) override;
    void tableViewDidExpandRow(ZVMasterSidebarTableView *tableView, qsizetype row) override;

private:
    using Pointer = ZVMasterSidebarViewModel::Pointer;

    void setUp();
    void setupNotification();
    void removeNotification();
    void ejectNotificationReceived(QObject *sender);

    QList<Pointer> shownEntities() const;
    void postSelection(const Pointer &entity);
    void configureDropsForCell(ZVMasterSidebarCellView *cell, const QString &url);
    void showAlertLater(const QString &message);
    void showDeviceFigures(ZVDeviceClient *client);
    void applyPhonePicture(ZVDeviceClient *client);

    QPointer<TDMasterPluginController> m_pluginHost;
    bool m_useSharedPluginHost = false;
    QPointer<TDMasterWindowController> m_masterWindowController;
    QPointer<ZVDeviceClient> m_client;
    QPointer<ZVMasterSidebarView> m_baseView;
    QList<Pointer> m_contents;
    Pointer m_selectedEntity;
    bool m_isPhotoSyncIng = false;
    std::unique_ptr<ZVMasterSidebarPhonePicture> m_phonePicture;
    std::unique_ptr<ZVMasterSidebarBadges> m_badges;
    std::unique_ptr<ZVMasterSidebarSyncProgress> m_syncProgress;
};
