#pragma once
// A file this program can no longer read (a store cut short by a crash or a
// full disk, a file of other bytes) is kept for a rescue by hand, never
// overwritten or removed: it is renamed beside itself as
// "<name>.corrupt-<yyyyMMdd-HHmmss>" (with "-2", "-3" … when that name is
// taken) by a rename that never replaces another file. Files that belong to
// it (a database's journal) move along under the same new name, each with its
// own ending, so the kept set still opens as one. Stateless, any thread.

#include "platform/Error.h"

#include <QString>
#include <QStringList>

namespace platform::CorruptFile {

// Moves path aside, and path + each companion ending that exists beside it.
// The new name of path, or an empty string when it could not be moved (the
// reason in *error); a companion that cannot move is left where it is.
QString setAside(const QString &path, const QStringList &companionEndings = {}, Error *error = nullptr);

} // namespace platform::CorruptFile
