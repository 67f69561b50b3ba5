#pragma once
// Path comparison. Letter case counts: the file systems of this machine and of
// the phone's storage tell "Photo.jpg" and "photo.jpg" apart, so treating them
// as one path would merge two different files.

#include <QString>

namespace NSStringPath {

// Equal after dropping one trailing "/" from each text ("/" and "" are the
// same path). False when either text is missing (null).
bool isSamePath(const QString &path, const QString &otherPath);

// The path lies at any depth below the folder: "/a/Trip/x.jpg" is in
// "/a/Trip" (with or without its trailing "/"), "/a/Trip2/x.jpg" is not, and
// neither is the folder itself. False when either text is missing or empty.
bool isPathInFolder(const QString &path, const QString &folder);

} // namespace NSStringPath
