/*
 * Adds, finds and removes login items for the agent program whose path is in m_appURL, which has
 * to be set before the state is queried or changed. Lookups go by full program path, while
 * removals go by file name alone and so reach entries of other copies too. Changes to the
 * underlying list are passed on through launchAtLoginChanged.
 */
#include "shell/TDAutostartKeeper.h"

#include "Utils/ZVLogger.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QFileInfo>

TDAutostartKeeper::TDAutostartKeeper(QObject *parent) : QObject(parent), m_loginItems(new platform::LoginItems(this))
{
    connect(m_loginItems, &platform::LoginItems::changed, this, &TDAutostartKeeper::launchAtLoginChanged);
}

bool TDAutostartKeeper::isSandboxed()
{
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

std::optional<platform::LoginItem> TDAutostartKeeper::findItemWithURL(const QString &programPath) const
{
    if (programPath.isEmpty())
        return std::nullopt;
    return m_loginItems->findItemWithProgram(programPath);
}

bool TDAutostartKeeper::willLaunchAtLogin() const
{
    // In the sandbox an entry alone is not enough: if the agent file is gone, the answer is false
    // even when an entry still names it.
    if (isSandboxed() && !QFileInfo(m_appURL).isFile())
        return false;
    return findItemWithURL(m_appURL).has_value();
}

void TDAutostartKeeper::setLaunchAtLogin(bool launch)
{
    if (isSandboxed()) {
        // Setting the state that already holds skips the change, so no alert can come from it.
        if (QFileInfo(m_appURL).isFile() && launch != willLaunchAtLogin()) {
            platform::Error error;
            // Adding reports its own success. Removing returns nothing, so the comma expression
            // deletes first and then looks again: an entry still found counts as failure.
            const bool done = launch
                                  ? m_loginItems->insertItem(m_appURL, QFileInfo(m_appURL).fileName(), m_hide, &error)
                                  : (deleteAllOtherItem(), !willLaunchAtLogin());
            if (!done) {
                platform::AlertRequest alert;
                alert.style = QStringLiteral("warning");
                alert.title = platform::L(QStringLiteral("An error ocurred"));
                alert.buttons = {platform::L(QStringLiteral("OK"))};
                alert.informative =
                    platform::L(launch ? QStringLiteral("Couldn't add Helper App to launch at login item list.")
                                       : QStringLiteral("Couldn't remove Helper App from launch at login item list."));
                platform::Prompter::current().runAlert(alert);
            }
        }
    } else if (launch) {
        if (!willLaunchAtLogin() && !findItemWithURL(m_appURL)) {
            platform::Error error;
            if (!m_loginItems->insertItem(m_appURL, QFileInfo(m_appURL).fileName(), m_hide, &error))
                ZVLogger::error(QStringLiteral("Could not add the login item: %1").arg(error.description()));
        }
    } else if (willLaunchAtLogin()) {
        deleteAllOtherItem();
    }
    Q_EMIT launchAtLoginChanged();
}

// Compares only the last path component, so /opt/a/TandemoAgent and /home/b/TandemoAgent both
// match "TandemoAgent". A removal that fails is logged and the loop goes on to the next entry.
void TDAutostartKeeper::removeItemsOfProgramNamed(const QString &programName)
{
    for (const platform::LoginItem &item : m_loginItems->snapshot()) {
        if (QFileInfo(item.programPath).fileName() != programName)
            continue;
        platform::Error error;
        if (!m_loginItems->removeItem(item, &error))
            ZVLogger::warning(QStringLiteral("Could not remove the login item: %1").arg(error.description()));
    }
}

void TDAutostartKeeper::removeOldVersionLaunchAtLogin()
{
    if (isSandboxed())
        return;
    removeItemsOfProgramNamed(QStringLiteral("ZorviaAgent"));
}

// Despite the name, this copy's own entry goes too when its agent has this file name;
// setLaunchAtLogin(false) relies on that.
void TDAutostartKeeper::deleteAllOtherItem()
{
    removeItemsOfProgramNamed(QStringLiteral("TandemoAgent"));
}

bool TDAutostartKeeper::takeOverOtherCopysItem()
{
    if (isSandboxed() || !QFileInfo(m_appURL).isExecutable() || findItemWithURL(m_appURL))
        return false;
    // With /new/TandemoAgent running and an entry for /old/TandemoAgent, the steps below write the
    // /new entry, remove the /old one and answer true.
    const QString agentName = QFileInfo(m_appURL).fileName();
    QList<platform::LoginItem> others;
    for (const platform::LoginItem &item : m_loginItems->snapshot())
        if (QFileInfo(item.programPath).fileName() == agentName)
            others.append(item);
    if (others.isEmpty())
        return false;
    // This copy's entry first: if it cannot be written, the others stay and
    // the agent still starts at login.
    platform::Error error;
    if (!m_loginItems->insertItem(m_appURL, agentName, m_hide, &error)) {
        ZVLogger::error(QStringLiteral("Could not take over the login item: %1").arg(error.description()));
        return false;
    }
    for (const platform::LoginItem &item : others) {
        if (!m_loginItems->removeItem(item, &error))
            ZVLogger::warning(QStringLiteral("Could not remove the login item: %1").arg(error.description()));
    }
    // Also reached when an old entry could not be removed, since this copy's entry is in place by
    // then.
    return true;
}
