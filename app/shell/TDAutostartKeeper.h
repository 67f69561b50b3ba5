#pragma once
// Keeps the login-item agent registered to start at login: an XDG autostart
// entry for the agent program. `launchAtLogin` answers whether an entry starts
// the agent (`willLaunchAtLogin`) and setting it adds or removes the entries.
// `launchAtLoginChanged` is emitted after every set, and whenever the list of
// login items changes, whoever changed it.
//
// In the sandbox (the environment holds APP_SANDBOX_CONTAINER_ID) a missing
// agent program makes setting do nothing, and a failed change is shown to
// the user.

#include "platform/LoginItems.h"

#include <QObject>
#include <QString>

class TDAutostartKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TDAutostartKeeper(QObject *parent = nullptr);

    static bool isSandboxed();

    bool hide() const { return m_hide; }
    void setHide(bool hide) { m_hide = hide; }
    QString appURL() const { return m_appURL; }
    void setAppURL(const QString &programPath) { m_appURL = programPath; }
    platform::LoginItems *loginItems() const { return m_loginItems; }

    bool launchAtLogin() const { return willLaunchAtLogin(); }
    void setLaunchAtLogin(bool launch);
    bool willLaunchAtLogin() const;

    // Removes the entries of the older agent program ("ZorviaAgent").
    void removeOldVersionLaunchAtLogin();
    // Removes the entries of every copy of the agent program ("TandemoAgent").
    void deleteAllOtherItem();
    // An entry of another copy of the agent (a build tree's, an earlier
    // install's) is rewritten to this copy's agent: the user asked for the
    // agent at login, and the copy that runs now is the one to start. Nothing
    // changes in the sandbox, when this copy's agent is missing, or when it
    // already has an entry. Answers whether an entry was taken over.
    bool takeOverOtherCopysItem();
    std::optional<platform::LoginItem> findItemWithURL(const QString &programPath) const;

Q_SIGNALS:
    void launchAtLoginChanged();

private:
    void removeItemsOfProgramNamed(const QString &programName);

    platform::LoginItems *m_loginItems;
    bool m_hide = false;
    QString m_appURL;
};
