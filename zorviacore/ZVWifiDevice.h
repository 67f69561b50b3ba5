#pragma once
// A phone found on the local network. `basicInfoDict` describes it for the
// connection pages ("isOrvelloDevice", "deviceUUID", "phoneName") before it
// is opened.

#include "platform/Error.h"
#include "zorviacore/ZVGenericDevice.h"

class ZVWifiDevice : public ZVGenericDevice
{
    Q_OBJECT
public:
    explicit ZVWifiDevice(QObject *parent = nullptr);

    QVariantMap basicInfoDict() const;
    // The phone's identifier on the network (its "deviceUUID").
    QString deviceUUID() const;
    // A problem the first handshake step reported without stopping the
    // connection (the identity value "handShake1NonfatalError", a code);
    // a null error when none. The description says what the user can do.
    platform::Error handShake1NonfatalError() const;
    void setHandShake1NonfatalError(qint64 code);
    static QString descriptionOfNonfatalError(qint64 code);
};

using ZVWifiDevicePtr = QSharedPointer<ZVWifiDevice>;
