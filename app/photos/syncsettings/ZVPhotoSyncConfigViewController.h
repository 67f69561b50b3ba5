#pragma once
// The enable-auto-sync prompt's view controller: a plain view holding the
// prompt content, pinned to its edges. Its default for "Enable auto sync"
// (clickBtn2) turns automatic sync on for the open phone and starts a sync
// with real-time sync on, only while the start type is still manual; it does
// not close the window.
//
// Main thread only.

#include "photos/syncsettings/ZVPhotoSyncConfigView.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZVPhotoSyncConfigViewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPhotoSyncConfigViewController(QObject *parent = nullptr);
    ~ZVPhotoSyncConfigViewController() override;

    QWidget *view() const { return m_view; }
    ZVPhotoSyncConfigView *configView() const { return m_configView; }

    // The content names the phone open now.
    void updatePhoneName();
    ZVGenericDevicePtr getCurrentDevice() const;
    void clickBtn2();

private:
    QPointer<QWidget> m_view;
    QPointer<ZVPhotoSyncConfigView> m_configView;
};
