#pragma once
// Free names for new album folders and for files stored into the photo
// library or the sync trash: "Photo.jpg" taken gives "Photo 2.jpg", then
// "Photo 3.jpg" …; "Photo 7.jpg" taken gives "Photo 8.jpg". An existing file
// is never acceptable; an existing folder is, unless a unique folder is
// required. Synchronous, stateless, any thread.

#include <QString>
#include <QVariantMap>
#include <limits>

namespace NSFileManagerUniquePath {

// Keys of the path information record.
inline const QString FilenameKey = QStringLiteral("filename");
inline const QString ExtnameKey = QStringLiteral("extname");
inline const QString FilenameNonExtKey = QStringLiteral("filenameNonExt");
inline const QString OrigFilenameKey = QStringLiteral("origFilename");
inline const QString IndexKey = QStringLiteral("index");
// The index of a name that carries no number.
inline constexpr qint64 NoIndex = std::numeric_limits<qint64>::max();

QString uniquePathWithAttemptPathRequireDirUnique(const QString &attemptPath, bool requireDirUnique);
bool reachWithFileExistsIsDirRequireDirUnique(bool fileExists, bool isDir, bool requireDirUnique);
// Splits the last component: "Photo 2.jpg" gives filename "Photo 2.jpg",
// extname ".jpg", filenameNonExt "Photo 2", origFilename "Photo", index 2.
QVariantMap pathInfoWithPath(const QString &path);

} // namespace NSFileManagerUniquePath
