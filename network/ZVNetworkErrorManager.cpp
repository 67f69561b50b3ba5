/*
 * Routes a service error code by host kind to a method that logs it, and raises an alert when the
 * code has a text for the user. The three host methods share maintenanceInfo(), whose empty result
 * keeps showErrAlertWithInfo() silent, so a further alerting code needs its text added there.
 */
#include "network/ZVNetworkErrorManager.h"

#include "Utils/ZVLogger.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

namespace {

constexpr qint64 kMaintenanceCode = 901;

std::optional<QString> maintenanceInfo(qint64 errorCode)
{
    // 901 goes on to the localized text; 900 or 0 gives none, and so no alert.
    if (errorCode != kMaintenanceCode)
        return std::nullopt;
    return platform::L(QStringLiteral("系统维护"));
}

} // namespace

void ZVNetworkErrorManager::showErrorAlertWithHostTypeErrorCode(quint64 hostType, qint64 errorCode)
{
    switch (hostType) {
    case 2:
        showAccountHostErrAlertWithCode(errorCode);
        return;
    case 3:
        showSyncHostErrAlertWithCode(errorCode);
        return;
    case 4:
        showVKHostErrAlertWithCode(errorCode);
        return;
    default:
        // Kinds 0, 1 and 5 end here too, so even code 901 shows no alert for them.
        ZVLogger::debug(QStringLiteral("unknow host type = %1").arg(hostType));
    }
}

void ZVNetworkErrorManager::showAccountHostErrAlertWithCode(qint64 errorCode)
{
    // The account host has always logged the sync host's line.
    ZVLogger::debug(QStringLiteral("sync host error code = %1").arg(errorCode));
    showErrAlertWithInfo(maintenanceInfo(errorCode));
}

void ZVNetworkErrorManager::showSyncHostErrAlertWithCode(qint64 errorCode)
{
    ZVLogger::debug(QStringLiteral("sync host error code = %1").arg(errorCode));
    showErrAlertWithInfo(maintenanceInfo(errorCode));
}

void ZVNetworkErrorManager::showVKHostErrAlertWithCode(qint64 errorCode)
{
    ZVLogger::debug(QStringLiteral("vaultpass host error code = %1").arg(errorCode));
    showErrAlertWithInfo(maintenanceInfo(errorCode));
}

void ZVNetworkErrorManager::showErrAlertWithInfo(const std::optional<QString> &info)
{
    if (!info)
        return;
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("请求失败"));
    alert.informative = *info;
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}
