#pragma once
// A phone found on the local network. `basicInfoDict` describes it for the
// connection pages ("isOrvelloDevice", "deviceUUID", "phoneName") before it
// is opened.

#include "zorviacore/ZVGenericDevice.h"

class ZVWifiDevice : public ZVGenericDevice
{
    Q_OBJECT
public:
    explicit ZVWifiDevice(QObject *parent = nullptr);

    QVariantMap basicInfoDict() const;
    // The phone's identifier on the network (its "deviceUUID").
    QString deviceUUID() const;
    // A handshake problem that did not stop the connection; 0 when none.
    qint64 handShake1NonfatalError() const;
    void setHandShake1NonfatalError(qint64 code);
};

using ZVWifiDevicePtr = QSharedPointer<ZVWifiDevice>;
