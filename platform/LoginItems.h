#pragma once
// The user's login items: the XDG autostart entries of
// "$XDG_CONFIG_HOME/autostart" (one ".desktop" file each). An item is named by
// the program its Exec line starts. The list is watched: `changed` is emitted
// (on the owning thread) whenever an entry appears, changes or goes, whoever
// made the change.

#include "platform/Error.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace platform {

struct LoginItem
{
    QString entryPath;   // the ".desktop" file
    QString programPath; // first word of its Exec line
    QString name;
    bool hidden = false; // started without showing anything (NoDisplay)
};

class LoginItems : public QObject
{
    Q_OBJECT
public:
    explicit LoginItems(QObject *parent = nullptr);

    static QString autostartDirectory();

    // The current entries, by file name; entries turned off ("Hidden=true")
    // or without an Exec line are left out.
    QList<LoginItem> snapshot() const;
    // The first item that starts this program (paths compared after resolving).
    std::optional<LoginItem> findItemWithProgram(const QString &programPath) const;
    // Adds an entry that starts the program with no arguments.
    bool insertItem(const QString &programPath, const QString &name, bool hidden, Error *error = nullptr);
    bool removeItem(const LoginItem &item, Error *error = nullptr);

Q_SIGNALS:
    void changed();

private:
    void rewatch();

    QFileSystemWatcher m_watcher;
};

} // namespace platform
