#pragma once
// The "[Desktop Entry]" group of a freedesktop.org desktop entry file (an
// application entry, an autostart entry): its keys and values, with the
// escapes of string values ("\s", "\n", "\t", "\r", "\\") resolved. Comment
// lines and other groups are skipped; localised keys ("Name[de]") are kept as
// they stand. Any thread.

#include <QHash>
#include <QString>

namespace platform::DesktopEntryFile {

QString unescapeValue(const QString &value);

// Empty when the file cannot be read or has no such group.
QHash<QString, QString> readDesktopEntryGroup(const QString &path);

} // namespace platform::DesktopEntryFile
