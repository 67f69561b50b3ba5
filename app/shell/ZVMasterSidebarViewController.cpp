/*
 * Holds the sidebar's widget, the open client and the selected row model for the window
 * controller. Selecting a URL builds a model, stores it and can announce it; ejecting hands the
 * stored client to the window controller and then forgets it. The controller and client are
 * guarded pointers, not owned, and read as null once their objects are gone.
 */
#include "shell/ZVMasterSidebarViewController.h"

#include "platform/NotificationCenter.h"
#include "shell/TDMasterWindowController.h"

#include <QWidget>

ZVMasterSidebarViewController::ZVMasterSidebarViewController(QObject *parent) : QObject(parent), m_view(new QWidget())
{}

ZVMasterSidebarViewController::~ZVMasterSidebarViewController()
{
    // The view is made without a parent, so it is deleted here. If a parent widget has already
    // destroyed it, the guarded pointer is null and the delete does nothing.
    delete m_view;
}

QWidget *ZVMasterSidebarViewController::view() const
{
    return m_view.data();
}

TDMasterWindowController *ZVMasterSidebarViewController::masterWindowController() const
{
    return m_masterWindowController.data();
}

void ZVMasterSidebarViewController::setMasterWindowController(TDMasterWindowController *controller)
{
    m_masterWindowController = controller;
}

ZVDeviceClient *ZVMasterSidebarViewController::client() const
{
    return m_client.data();
}

void ZVMasterSidebarViewController::setClient(ZVDeviceClient *client)
{
    m_client = client;
}

void ZVMasterSidebarViewController::selectURLSendNotification(const QString &url, bool sendNotification)
{
    // The model is made from the URL alone, so any string is accepted. Selecting the same URL
    // again makes another model and, if asked, posts again.
    auto entity = ZVMasterSidebarViewModel::modelWithDictionary({{ZVMasterSidebarViewModel::UrlStringKey, url}});
    // Stored before posting, so an observer that calls selectedEntity() gets the same model as the
    // one in the user info.
    m_selectedEntity = entity;
    if (sendNotification)
        platform::NotificationCenter::defaultCenter().post(ZVMasterSidebarViewSelectionChangedNotification, this,
                                                           {{ZVMasterSidebarEntityKey, QVariant::fromValue(entity)}});
}

ZVMasterSidebarViewModel::Pointer ZVMasterSidebarViewController::selectedEntity() const
{
    return m_selectedEntity;
}

ZVMasterSidebarViewModel::Pointer ZVMasterSidebarViewController::entityForUrl(const QString &url) const
{
    (void)url;
    return {};
}

void ZVMasterSidebarViewController::expandURL(const QString &url)
{
    (void)url;
}

void ZVMasterSidebarViewController::loadDevice(ZVDeviceClient *client)
{
    m_client = client;
}

void ZVMasterSidebarViewController::updateDeviceInfo(ZVDeviceClient *client, const QVariantMap &info)
{
    (void)client;
    (void)info;
}

bool ZVMasterSidebarViewController::ejectDevice(const ZVGenericDevicePtr &device)
{
    (void)device;
    // The stored client is ejected, whatever device is passed. This must come before m_client is
    // cleared, or the window controller would be handed null.
    if (m_masterWindowController)
        m_masterWindowController->ejectAction(m_client);
    m_client = nullptr;
    return false;
}

void ZVMasterSidebarViewController::reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation,
                                                                                   bool useCache, bool reloadParent)
{
    (void)url;
    (void)animation;
    (void)useCache;
    (void)reloadParent;
}

QString ZVMasterSidebarViewController::savedInfoForKey(const QString &key) const
{
    (void)key;
    return {};
}

void ZVMasterSidebarViewController::saveInfoForKey(const QString &info, const QString &key)
{
    (void)info;
    (void)key;
}
