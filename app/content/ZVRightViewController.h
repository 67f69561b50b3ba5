#pragma once
// The base of every page that the main window shows in its right pane. The
// window controller makes one page per sidebar row, hands it the sidebar URL,
// the device client, itself as window controller and as status object, then
// calls setDeviceDone(); at eject it calls cleanUp() and drops the page.
//
// The base answers every hook with a neutral default; pages override what
// they support. Everything runs on the main thread unless an operation says
// otherwise.

#include "content/ZVUIStatusRightViewProtocol.h"
#include "content/ZVViewModel.h"
#include "shell/TDMasterWindowControllerDelegate.h"
#include "zorviacore/ZVDeviceClient.h"

#include "platform/Error.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>

class QWidget;
class TDMasterWindowController;

class ZVRightViewController : public QObject, public TDMasterWindowControllerDelegate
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
    void setClient(ZVDeviceClient *client) { m_client = client; }
    TDMasterWindowController *mainWindowController() const;
    void setMainWindowController(TDMasterWindowController *controller);
    ZVUIStatusRightViewProtocol *zvUIStatusObj() const;
    void setZvUIStatusObj(ZVUIStatusRightViewProtocol *status);

    bool isImportingOrExporting() const { return m_isImportingOrExporting; }

    // Releases what ties the page to the phone: harmless when repeated.
    virtual void cleanUp();
    virtual void layoutSubView();
    // Takes the root view out of its parent (the in-window preview does).
    void removeFromWindow();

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
    virtual bool shouldShowAlertBeforeDel() const { return true; }

    // ---- Transfers between the computer and the phone (ZVRightViewControllerTransfers.cpp) ----
    // Deletes the items from the phone; the completion runs once with the
    // error (empty on success) unless the page is busy or the list is empty.
    virtual void doDeleteCallback(const ZVViewModelList &items, const Completion &callback);
    // ---- end of transfers ----

protected:
    bool m_isImportingOrExporting = false;
    // ---- transfer state ----
    // ---- end of transfer state ----

private:
    QString m_sidebarUrl;
    QPointer<ZVDeviceClient> m_client;
    QPointer<TDMasterWindowController> m_mainWindowController;
    ZVUIStatusRightViewProtocol *m_zvUIStatusObj = nullptr;
    QPointer<QObject> m_zvUIStatusOwner;
    QPointer<QWidget> m_view;
};
