#pragma once
// The application's preferences window: General, Devices (the phones this
// computer trusts), the cloud account page, the photo-sync settings page and
// one page per preferences class of a plug-in, in that toolbar order. Page
// changes resize the window without cross-fading.
//
// The cloud, photo-sync and plug-in pages are supplied by their own
// subsystems through the factories below; a factory that is not set (or
// gives no view) leaves its page out, and the other pages are unaffected.
//
// The General page's check boxes show and change their settings in the
// standard user defaults:
//   "launchAtLogin"                          open the window when a phone is plugged in
//                                            (the agent started at login does it)
//   "autokillAFT"                            quit Android File Transfer when a phone is plugged in
//   "FRAutomaticallySendUsageDataToOrvello"  send anonymous usage data
// The Android File Transfer watcher observes "autokillAFT" itself, so a
// change made here takes effect at once.

#include "preferences/VTPrefsWindowController.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

class ZVDeviceTrustStore;
class ZVPreferenceController;

// The trusted-phone table's rows: the trust store's visible records.
class ZVPreferenceDevicesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ZVPreferenceDevicesModel(ZVPreferenceController *controller, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reload();

private:
    ZVPreferenceController *m_controller;
};

// A plug-in's preferences page: its title, icon and view, and the object
// that owns the view, kept alive while the page is shown.
struct ZVPluginPreferencePage
{
    QString title;
    QIcon icon;
    QPointer<QWidget> view;
    std::shared_ptr<QObject> controller;
};
// Makes one plug-in page, or nothing when the plug-in has none; may throw.
using ZVPluginPreferencePageFactory = std::function<std::optional<ZVPluginPreferencePage>()>;

class ZVPreferenceController : public VTPrefsWindowController
{
    Q_OBJECT
public:
    static inline const QString kColumnDeviceName = QStringLiteral("device_name");
    static inline const QString kColumnTrust = QStringLiteral("trust");

    ~ZVPreferenceController() override;
    static ZVPreferenceController *sharedPrefsWindowController();

    void initToolbar() override;
    void setupToolbar() override;

    // Re-fits the window to the page sent as the notification's object when
    // that page is the one shown.
    void refreshCurTabView(QWidget *view);

    // The trust store whose records the Devices page lists (the device
    // framework's shared one unless set).
    ZVDeviceTrustStore &trustStore() const;
    void setTrustStore(ZVDeviceTrustStore *store);

    // The Forget action of the trusted-phone table's menu.
    void deleteDeviceRecordAction(QObject *sender = nullptr);

    // Table data source and delegate.
    int numberOfRowsInTableView(QTableView *tableView);
    QVariant tableViewObjectValueForTableColumnRow(QTableView *tableView, const QString &column, int row);
    void tableViewSetObjectValueForTableColumnRow(QTableView *tableView, const QVariant &value, const QString &column,
                                                  int row);
    bool tableViewShouldEditTableColumnRow(QTableView *tableView, const QString &column, int row);
    // Whether a row's "trust" check box can be changed: only a trusted phone's.
    bool trustCellEnabledForRow(int row);
    QMenu *tableViewMenuForEvent(QTableView *tableView);
    static int tableViewHeightOfRow(QTableView *, int) { return 35; }

    // Pages and controls.
    QWidget *generalPreferenceView() const { return m_generalPreferenceView; }
    QWidget *devicesListView() const { return m_devicesListView; }
    QTableView *devicesTableView() const { return m_devicesTableView; }
    QCheckBox *autopopButton() const { return m_autopopButton; }
    QCheckBox *autokillaftButton() const { return m_autokillaftButton; }
    QCheckBox *sendUsageDataButton() const { return m_sendUsageDataButton; }
    QLabel *devicesTrushLabel() const { return m_devicesTrushLabel; }
    QMenu *rightClickMenu() const { return m_rightClickMenu; }

    // Where the other subsystems' pages join. The cloud and photo-sync
    // factories are called once; the photo-sync factory gets a callback that
    // closes the preferences window (its "Connect Phone" button). The plug-in
    // source is asked at every showing.
    static void setCloudPageFactory(std::function<QWidget *()> factory);
    static void setPhotoSyncPageFactory(std::function<QWidget *(std::function<void()> closePreferences)> factory);
    static void setPluginPagesSource(std::function<QList<ZVPluginPreferencePageFactory>()> source);
    // Whether the application runs in a sandbox (then the General page has
    // no Android File Transfer check box and is 30 points shorter).
    static bool runsInSandbox();

protected:
    ZVPreferenceController();

private:
    void buildGeneralPage();
    void buildDevicesPage();
    void setUpDevicesTable();

    bool m_init = false;
    QList<ZVPluginPreferencePage> m_pluginPreferenceControllers;
    QPointer<QWidget> m_cloudView;
    QPointer<QWidget> m_photoConfigView;
    QPointer<QWidget> m_generalPreferenceView;
    QPointer<QWidget> m_devicesListView;
    QPointer<QTableView> m_devicesTableView;
    ZVPreferenceDevicesModel *m_devicesModel = nullptr;
    QPointer<QCheckBox> m_autopopButton;
    QPointer<QCheckBox> m_autokillaftButton;
    QPointer<QCheckBox> m_sendUsageDataButton;
    QPointer<QLabel> m_killAFTTip;
    QPointer<QLabel> m_devicesTrushLabel;
    QPointer<QLabel> m_connectingLabel;
    QPointer<QLabel> m_privacyLabel;
    QPointer<QLabel> m_sendUsageDataTip;
    QPointer<QMenu> m_rightClickMenu;
    ZVDeviceTrustStore *m_trustStore = nullptr;
};
