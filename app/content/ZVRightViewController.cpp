#include "content/ZVRightViewController.h"

#include "shell/TDMasterWindowController.h"

#include <QWidget>

ZVRightViewController::ZVRightViewController(QObject *parent) : QObject(parent), m_view(new QWidget())
{
    m_view->resize(600, 400);
}

ZVRightViewController::~ZVRightViewController()
{
    cleanUp();
    delete m_view;
}

QWidget *ZVRightViewController::view() const
{
    return m_view.data();
}

QWidget *ZVRightViewController::toolbarView() const
{
    return nullptr;
}

ZVDeviceClient *ZVRightViewController::client()
{
    if (!m_client && m_mainWindowController)
        m_client = m_mainWindowController->client();
    return m_client.data();
}

TDMasterWindowController *ZVRightViewController::mainWindowController() const
{
    return m_mainWindowController.data();
}

void ZVRightViewController::setMainWindowController(TDMasterWindowController *controller)
{
    m_mainWindowController = controller;
}

ZVUIStatusRightViewProtocol *ZVRightViewController::zvUIStatusObj() const
{
    return m_zvUIStatusOwner ? m_zvUIStatusObj : nullptr;
}

void ZVRightViewController::setZvUIStatusObj(ZVUIStatusRightViewProtocol *status)
{
    m_zvUIStatusObj = status;
    m_zvUIStatusOwner = dynamic_cast<QObject *>(status);
}

void ZVRightViewController::cleanUp()
{
    m_mainWindowController = nullptr;
    m_zvUIStatusObj = nullptr;
    m_zvUIStatusOwner = nullptr;
    m_client = nullptr;
}

void ZVRightViewController::layoutSubView() {}

void ZVRightViewController::removeFromWindow()
{
    if (m_view)
        m_view->setParent(nullptr);
}
