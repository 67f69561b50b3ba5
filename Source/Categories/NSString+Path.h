#pragma once
// Path comparison. Letter case counts: the file systems of this machine and of
// the phone's storage tell "Photo.jpg" and "photo.jpg" apart, so treating them
// as one path would merge two different files.

#include <QString>

namespace NSStringPath {

// Equal after dropping one trailing "/" from each text ("/" and "" are the
// same path). False when either text is missing (null).
bool isSamePath(const QString &path, const QString &otherPath);

} // namespace NSStringPath
