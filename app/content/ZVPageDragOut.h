#pragma once
// What a page's drag out of the phone shares: the desktop has no promised
// files, so the drop target asks for the dragged files at once and the page
// fetches them from the phone into the drag's folder while the drop waits
// (a nested event loop). Names from the phone are checked by the transfer;
// only items that really lie in the folder are answered. Main thread only.

#include "zorviacore/ZVDeviceClient.h"

#include <QString>
#include <QStringList>

namespace ZVPageDragOut {

// Downloads the phone files (folders with their contents) into the folder,
// answering a name conflict with Keep Both, and answers the names of the
// top-level items written there, each once, in the order they finished.
QStringList fetchFilesIntoFolder(ZVDeviceClient *client, const ZVFileList &files, const QString &folder);

// The top-level names below folder of the written paths, each once.
QStringList topLevelNamesInFolder(const QStringList &writtenPaths, const QString &folder);

} // namespace ZVPageDragOut
