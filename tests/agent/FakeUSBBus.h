#pragma once
// A USB bus of recorded devices for the agent's tests: devices are plugged in
// and out by hand, and the descriptors are built byte by byte.

#include "USBBus.h"

#include <QMap>

namespace agenttest {

using tdagent::USBDeviceDescription;

// One interface descriptor.
struct Interface
{
    quint8 number = 0;
    quint8 alternate = 0;
    quint8 interfaceClass = 0xFF;
    quint8 subClass = 0x42;
    quint8 protocol = 0x01;
    quint8 endpoints = 2;
    quint8 stringIndex = 0;
};

// The device descriptor (18 bytes) for `configurations` configurations.
QByteArray deviceDescriptor(quint8 configurations);
// A configuration descriptor with its interfaces, each followed by its endpoints.
QByteArray configuration(quint8 value, const QList<Interface> &interfaces, quint8 attributes = 0x80,
                         quint8 maxPower = 250, quint8 stringIndex = 0);

// A phone as sysfs describes it: "480" Mbit/s, one configuration with the
// MTP and ADB interfaces.
USBDeviceDescription phone(const QString &sysName, quint16 vendor, quint16 product, const QString &serial,
                           quint16 address = 5);

class FakeUSBBus : public tdagent::USBBus
{
    Q_OBJECT
public:
    QList<USBDeviceDescription> present;
    int monitorStarts = 0;
    bool monitorAnswer = true;
    QList<bool> openAnswers; // consumed in order; true once exhausted
    QStringList opened;      // sysName of every open attempt
    int pauses = 0;
    QMap<quint8, QString> strings;
    std::optional<QByteArray> otherSpeed;

    void plugIn(const USBDeviceDescription &device)
    {
        present.append(device);
        Q_EMIT deviceAdded(device);
    }
    void unplug(const QString &sysName)
    {
        present.removeIf([&](const USBDeviceDescription &d) { return d.sysName == sysName; });
        USBDeviceDescription gone;
        gone.sysName = sysName;
        Q_EMIT deviceRemoved(gone);
    }

    QList<USBDeviceDescription> presentDevices() override { return present; }
    bool startMonitoring() override
    {
        ++monitorStarts;
        return monitorAnswer;
    }
    bool openDevice(const USBDeviceDescription &device) override
    {
        opened.append(device.sysName);
        return openAnswers.isEmpty() ? true : openAnswers.takeFirst();
    }
    void pauseBeforeRetry() override { ++pauses; }
    QString stringDescriptor(const USBDeviceDescription &, quint8 index) override { return strings.value(index); }
    std::optional<QByteArray> otherSpeedConfigurationDescriptor(const USBDeviceDescription &, int) override
    {
        return otherSpeed;
    }
};

} // namespace agenttest
