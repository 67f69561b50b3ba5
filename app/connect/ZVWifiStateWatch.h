#pragma once
// The one watch of the computer's Wi-Fi address per process: once started,
// every change of the address that ZVNetServiceUtil::getWIFIIPAddress
// answers posts "ZVWifiInfoHasChanged" (no object) once, on the main thread.
// Starting it again changes nothing. Main thread.

#include <QObject>

class ZVWifiStateWatch : public QObject
{
    Q_OBJECT
public:
    static inline const QString WifiInfoHasChanged = QStringLiteral("ZVWifiInfoHasChanged");

    static ZVWifiStateWatch &shared();
    void start();
    bool isStarted() const { return m_started; }

private:
    ZVWifiStateWatch() = default;
    bool m_started = false;
};
