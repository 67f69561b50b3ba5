#pragma once
// Creates a folder and its missing parents with an explicit mode, and reports
// the operating system's error number, which QDir::mkpath hides. Folders that
// already exist keep their mode; only the ones made here get the given one
// (reduced by the umask, as always).

#include "platform/Error.h"

#include <QString>

namespace platform::FolderMaker {

// 0 when the folder exists afterwards, otherwise the errno of the failing step
// (ENOTDIR when something other than a folder is in the way).
int makePath(const QString &path, unsigned mode = 0777);

// The one check of a private folder (the application's temporary folder and
// the folders made in it): made with its missing parents when missing (mode
// 0700); then it must be a real folder, not a link, owned by this user.
// Such a folder open to others is closed to mode 0700. 0 when it is private
// afterwards, EPERM for a link or another user's folder, otherwise the errno
// of the failing step (ENOTDIR when a file is in the way).
int makePrivateFolder(const QString &path);

// The application's own folder in the shared temporary folder that the path
// is or lies in: the folder named after the bundle identifier there, or the
// private folder made beside it when that name is taken
// ("<identifier>-XXXXXX"). Empty for any other path.
QString applicationTemporaryRootOf(const QString &path);

// Makes the folder that a copy is written into. Inside the application's
// temporary folder every level, from that folder down, goes through
// makePrivateFolder: a link, another user's folder or a folder open to
// others there is never written into. Any other folder is one the user chose
// (an export's destination): only its missing levels are made, with
// makePath, and it is otherwise left as the user keeps it. The answer is
// that of the check or of makePath.
int makeFolderForCopy(const QString &path);

// An error of the POSIX domain for an errno, with its message as description
// and the path under the file-path key.
Error posixError(int errorNumber, const QString &path);

} // namespace platform::FolderMaker
