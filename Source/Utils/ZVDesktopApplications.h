#pragma once
// The desktop's application database, read straight from the XDG files so it
// needs no generated cache: the desktop entries ("applications/*.desktop" in
// $XDG_DATA_HOME and $XDG_DATA_DIRS, first folder wins for one entry name)
// with their MimeType= lists, and the "mimeapps.list" files ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, then the data folders; desktop-specific ones first) with
// their default, added and removed associations. Read anew on every call, so
// an application installed meanwhile is seen at once. Any thread.

#include <QMimeType>
#include <QString>
#include <QStringList>

class ZVDesktopApplications
{
public:
    // Paths of the desktop entries that open the type: those of the type and
    // its aliases first, then those of its parent types (a text editor opens
    // source code). Catch-all handlers of application/octet-stream are left
    // out. The default application is part of the list.
    static QStringList handlerPathsForType(const QMimeType &type);

    // Path of the default application's desktop entry for the type (or its
    // nearest parent with one); empty when there is none.
    static QString defaultHandlerPathForType(const QMimeType &type);

    // Whether the file would run as a program rather than open as a document:
    // an executable file, or a desktop entry, program or script by its name
    // or by its content (a script named as text is still a script). Such a
    // file is never handed to a handler.
    static bool isRunnableFile(const QString &path);
};
