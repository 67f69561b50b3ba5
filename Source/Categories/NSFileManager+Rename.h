#pragma once
// Renaming an item in place (a file or a whole folder), and the checked move
// that every rename of the foundation goes through: a move never replaces an
// existing item, and a new name is always one plain path component.
// Synchronous, stateless, any thread.

#include <QString>

namespace NSFileManagerRename {

// Renames the item at sourcePath to newName in the same folder. A folder is
// renamed by creating the new folder beside it and moving its entries over;
// the old folder is removed only when every entry moved. A symbolic link is
// renamed as the link itself. False for a name that is not one plain
// component (empty, ".", "..", or holding "/").
bool renameWithSourcePathNewName(const QString &sourcePath, const QString &newName);

// True when name can stand as one path component: not empty, not "." or
// "..", and free of "/" and zero characters.
bool isPlainItemName(const QString &name);

// Moves an item without ever replacing what exists at destinationPath. On
// failure errorText (when given) receives the system's reason.
bool moveItemAtPathToPath(const QString &sourcePath, const QString &destinationPath, QString *errorText = nullptr);

} // namespace NSFileManagerRename
