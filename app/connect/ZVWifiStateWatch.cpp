/*
 * Forwards the address signal of WifiFacts to the notification centre; start connects only once,
 * since a second connection would post every change twice.
 */
#include "connect/ZVWifiStateWatch.h"

#include "platform/NotificationCenter.h"
#include "platform/WifiFacts.h"

ZVWifiStateWatch &ZVWifiStateWatch::shared()
{
    static ZVWifiStateWatch watch;
    return watch;
}

void ZVWifiStateWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&platform::WifiFacts::shared(), &platform::WifiFacts::addressChanged, this,
            [] { platform::NotificationCenter::defaultCenter().post(WifiInfoHasChanged); });
}
