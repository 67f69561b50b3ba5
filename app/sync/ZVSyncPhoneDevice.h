#pragma once
// The one sync side that stands for the connected phone; it works through the
// client of the open phone.

#include "sync/ZVSyncDevice.h"

#include "zorviacore/ZVDeviceClient.h"

#include <QPointer>

class ZVSyncPhoneDevice : public ZVSyncDevice
{
    Q_OBJECT
public:
    static ZVSyncPhoneDevice *sharedInstance();

    ZVDeviceClient *client() const { return m_client; }
    void setClient(ZVDeviceClient *client) { m_client = client; }

private:
    using ZVSyncDevice::ZVSyncDevice;
    QPointer<ZVDeviceClient> m_client;
};
