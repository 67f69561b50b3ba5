/*
 * Turns device arrivals into application launches. The manager calls back on arrival and removal;
 * an arrival refreshes the local list and passes each record at that location to the launcher,
 * while a removal only drops a record.
 */
#include "AppDelegate.h"

#include "AgentLocations.h"
#include "ZVUSBDeviceManager.h"

#include <QProcess>

namespace tdagent {

void AppDelegate::launchDetached(const QString &program, const QStringList &arguments)
{
    if (AgentLocations::isProgramRunning(program))
        return;
    QProcess::startDetached(program, arguments);
}

// The application path is fixed here from the executable's folder, so a QCoreApplication must
// already exist.
AppDelegate::AppDelegate(ZVUSBDeviceManager *manager, Launcher launcher, QObject *parent)
    : QObject(parent), m_manager(manager ? manager : ZVUSBDeviceManager::sharedInstance()),
      m_launcher(launcher ? std::move(launcher) : Launcher(&AppDelegate::launchDetached)),
      m_applicationPath(AgentLocations::applicationProgramPath())
{}

void AppDelegate::applicationDidFinishLaunching()
{
    // Emptied before watching starts, so a record reported from inside that call is not wiped.
    m_devices.clear();
    m_manager->startWatchingWithDelegate(this);
}

void AppDelegate::didUSDDeviceArrived(const ZVUSBDeviceRef &device)
{
    m_devices = m_manager->devices();
    // The loop runs over its own copy, because the launcher can be any callable and might change
    // m_devices.
    const QList<ZVUSBDeviceRef> records = m_devices;
    for (const ZVUSBDeviceRef &record : records) {
        if (record->locationId() == device->locationId())
            launchDevice(record);
    }
}

void AppDelegate::didUSDDeviceLeft(const ZVUSBDeviceRef &device)
{
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i)->locationId() == device->locationId()) {
            m_devices.removeAt(i);
            return;
        }
    }
}

QString AppDelegate::launchArgument(const ZVUSBDevice &device)
{
    // The numbers are decimal. A missing serial number leaves its field empty but keeps the colon,
    // as in ":18874368:5:1234:5678", so the later fields hold their positions.
    return QStringList{device.properties().value(QStringLiteral("USB Serial Number")).toString(),
                       QString::number(static_cast<quint64>(device.locationId())), QString::number(device.addressId()),
                       QString::number(device.vendorId()), QString::number(device.productId())}
        .join(QLatin1Char(':'));
}

void AppDelegate::launchDevice(const ZVUSBDeviceRef &device)
{
    m_launcher(m_applicationPath, {QStringLiteral("-s"), launchArgument(*device)});
}

} // namespace tdagent
