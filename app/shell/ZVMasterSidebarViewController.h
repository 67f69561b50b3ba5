#pragma once
// The sidebar from which every content page is chosen: a two-level tree of
// rows (the Mac, connecting a phone, the open phone with its pages, plug-in
// pages), the device view of the open phone, badges with the item counts, and
// drops of photos on the photo rows. Selecting a row posts
// "ZVMasterSidebarViewSelectionChangedNotification" with the row model in the
// user info under "entity" (a ZVMasterSidebarViewModel::Pointer). Main thread.

#include "shell/ZVMasterSidebarViewModel.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QWidget;
class TDMasterWindowController;

inline const QString ZVMasterSidebarViewSelectionChangedNotification =
    QStringLiteral("ZVMasterSidebarViewSelectionChangedNotification");
// User-info key of the selected row model in the selection notification.
inline const QString ZVMasterSidebarEntityKey = QStringLiteral("entity");

class ZVMasterSidebarViewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVMasterSidebarViewController(QObject *parent = nullptr);
    ~ZVMasterSidebarViewController() override;

    QWidget *view() const;

    TDMasterWindowController *masterWindowController() const;
    void setMasterWindowController(TDMasterWindowController *controller);
    ZVDeviceClient *client() const;
    void setClient(ZVDeviceClient *client);

    // Selects the row of the URL (expanding its group first); with
    // sendNotification the selection notification is posted.
    void selectURLSendNotification(const QString &url, bool sendNotification);
    ZVMasterSidebarViewModel::Pointer selectedEntity() const;
    ZVMasterSidebarViewModel::Pointer entityForUrl(const QString &url) const;
    void expandURL(const QString &url);

    // Shows the phone of the client once its information has been read.
    void loadDevice(ZVDeviceClient *client);
    // Refreshes the device view after a device-information change.
    void updateDeviceInfo(ZVDeviceClient *client, const QVariantMap &info);
    // Removes the phone and has the window controller eject it; answers NO.
    bool ejectDevice(const ZVGenericDevicePtr &device);

    void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation, bool useCache,
                                                        bool reloadParent);
    QString savedInfoForKey(const QString &key) const;
    void saveInfoForKey(const QString &info, const QString &key);

private:
    QPointer<TDMasterWindowController> m_masterWindowController;
    QPointer<ZVDeviceClient> m_client;
    QPointer<QWidget> m_view;
    ZVMasterSidebarViewModel::Pointer m_selectedEntity;
};
