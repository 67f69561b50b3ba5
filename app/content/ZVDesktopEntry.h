#pragma once
// One application of the desktop, read from its desktop entry (a ".desktop"
// file): the name shown in menus, its icon and how to start it with files.
// Starting it builds an argument list from the entry's Exec line (quoting
// and escapes as the desktop entry format defines them) and starts the
// program directly, never through a shell, so a file name can never become
// part of a command. Any thread.

#include "platform/Error.h"

#include <QIcon>
#include <QString>
#include <QStringList>

class ZVDesktopEntry
{
public:
    // Reads the entry; isValid() is false when the file holds no application.
    explicit ZVDesktopEntry(const QString &path);

    bool isValid() const { return !m_exec.isEmpty(); }
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    QString iconName() const { return m_iconName; }
    QIcon icon() const;
    QString exec() const { return m_exec; }

    // The Exec line split into words, with escapes resolved; empty when it is malformed.
    static QStringList splitExec(const QString &exec);
    // The command lines that open the files: one per file when the entry
    // takes one file (%f, %u), one for all otherwise. The first word of each
    // is the program.
    QList<QStringList> commandLinesForFiles(const QStringList &filePaths) const;
    // Starts the application with the files; false (with the error) when a
    // command could not start.
    bool launchWithFiles(const QStringList &filePaths, platform::Error *error = nullptr) const;

private:
    QString m_path;
    QString m_name;
    QString m_iconName;
    QString m_exec;
};
