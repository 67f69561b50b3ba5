#pragma once
// Opens local files with the application of a desktop entry (the Linux
// counterpart of opening with an application's bundle identifier), or with
// each file's default application when none is named. The entry's Exec line
// is split into a program and its arguments and the field codes (%f %F %u %U)
// are replaced by whole arguments, so a file name never passes through a
// shell and its spaces, quotes or "$(…)" stay part of the one argument.

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class ZVDesktopEntryLauncher
{
public:
    // The desktop entry path for an identifier: a path to a ".desktop" file
    // as it stands, or a desktop file id ("org.gnome.TextEditor.desktop")
    // looked up in the applications folders. Empty when none is found.
    static QString desktopEntryPathForIdentifier(const QString &identifier);

    // The command lines (program first) that open the files with the entry's
    // Exec line; empty when the entry has no usable Exec line. An entry that
    // takes one file (%f, %u) gets one command per file.
    static QList<QStringList> commandsForEntryFiles(const QString &desktopEntryPath, const QList<QUrl> &files);

    // Opens the files: with the entry's application when an identifier is
    // given, otherwise each with its default application. False (with the
    // error) when an application could not be started.
    static bool openUrlsWithIdentifier(const QList<QUrl> &files, const QString &identifier,
                                       platform::Error *error = nullptr);
};
