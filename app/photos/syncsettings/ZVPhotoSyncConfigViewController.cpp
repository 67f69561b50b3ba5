/*
 * Wraps the prompt content in a plain view and answers its second button by changing the pair's
 * start type and starting a sync. The phone and its sync item are looked up through
 * ZVPhotoSyncCurrentPhone at each call, so nothing about the phone is stored here.
 */
#include "photos/syncsettings/ZVPhotoSyncConfigViewController.h"

#include "photos/syncsettings/ZVPhotoSyncConfigView.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "sync/ZVSynchManager.h"

#include <QVBoxLayout>

ZVPhotoSyncConfigViewController::ZVPhotoSyncConfigViewController(QObject *parent) : QObject(parent)
{
    // Made without a parent: the destructor deletes the view only while no window has taken it
    // over.
    m_view = new QWidget();
    m_configView = new ZVPhotoSyncConfigView(m_view);
    QPointer<ZVPhotoSyncConfigViewController> weakSelf(this);
    m_configView->setClickButton2Block([weakSelf] {
        if (weakSelf)
            weakSelf->clickBtn2();
    });
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_configView);
}

ZVPhotoSyncConfigViewController::~ZVPhotoSyncConfigViewController()
{
    // The view is the window's content once shown; the window deletes it then.
    if (m_view && !m_view->parent())
        delete m_view;
}

void ZVPhotoSyncConfigViewController::updatePhoneName()
{
    const ZVGenericDevicePtr device = getCurrentDevice();
    m_configView->setPhoneName(device ? device->phoneName() : QString());
}

ZVGenericDevicePtr ZVPhotoSyncConfigViewController::getCurrentDevice() const
{
    return ZVPhotoSyncCurrentPhone::device();
}

void ZVPhotoSyncConfigViewController::clickBtn2()
{
    const ZVSyncItemPtr item = ZVPhotoSyncCurrentPhone::photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    // A start type other than 0 ends the click here, so a pair already set to 1 is neither updated
    // nor synced again.
    if (manager->getStartTypeWithItem(item) != 0)
        return;
    manager->updateStartTypeWithItemTypeCompletion(item, 1, {});
    manager->startSyncWithItemRealTimeEnableCompletion(item, true, {});
}
