#pragma once
// Folder creation, removal and the wholesale move of a folder's contents, as
// the photo library and the sync trash use them. Results are booleans; the
// reasons go to the log at DEBUG. Synchronous, stateless, any thread.

#include <QString>

namespace NSFileManagerVTExtension {

// True when nothing is at path afterwards: nothing was there, or the item (a
// folder with everything in it; a symbolic link as the link itself) was
// removed.
bool deleteFileOrDirectory(const QString &path);

// Makes sure a folder exists at path ("~" expanded, "." and ".." resolved),
// creating intermediate folders. False when a file or anything else that is
// not a folder is there: nothing is created over it.
bool lazyCreateFolder(const QString &path);

// Moves everything inside parent/oldName into parent/newName (created when
// missing) and removes parent/oldName. A sub-folder moves with its contents.
// False when either name is not one plain component or a move fails; the
// remaining items then stay where they were.
bool renameDirToNewDirWithParDir(const QString &oldName, const QString &newName, const QString &parentPath);

} // namespace NSFileManagerVTExtension
