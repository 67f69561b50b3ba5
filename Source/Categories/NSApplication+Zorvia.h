#pragma once
// The product's folders and the applications that open a file.
//
// - applicationSupportFolder: "Tandemo" in the user's data folder
//   ($XDG_DATA_HOME, normally ~/.local/share); made on the first call, which
//   also removes the folders of the older products ("Zorvia",
//   "Zorvia for Android") there. Cached for the process.
// - applicationTemporaryFolder: a folder named after the bundle identifier in
//   QDir::tempPath(), private to the user; when something else holds that
//   name (a link, even one to nowhere, or another user's folder), a private
//   folder made beside it ("<identifier>-XXXXXX"). Cached for the process.
//   Every folder made in it goes through platform::FolderMaker's check.
// - applicationSharedFolder: the app group's container, beside the
//   Application Support folder and named after the group; made when missing.
//   Asked anew on every call.
// A folder that cannot be made is logged at ERROR and its path answered all
// the same. The first calls of the two cached folders are safe from any
// thread.

#include <QString>
#include <QStringList>

namespace NSApplicationZorvia {

QString applicationSupportFolder();
QString applicationTemporaryFolder();
// Empty when the system offers no data folder at all.
QString applicationSharedFolder();

// The desktop entries (paths of ".desktop" files) of the applications that can
// open a file of this name's type, from the XDG application database and the
// "mimeapps.list" associations. The default application is left out of the
// list; its path goes to defaultAppPath when there is one. An empty list, with
// defaultAppPath untouched, when the name has no extension, its type is
// unknown or no application handles it.
QStringList applicationsByFileNameDefaultAppPath(const QString &fileName, QString *defaultAppPath = nullptr);

} // namespace NSApplicationZorvia
