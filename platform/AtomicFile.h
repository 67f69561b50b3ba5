#pragma once
// The one way this code base replaces a file's contents: the bytes go to a
// temporary file beside the target (".<name>.atomic-XXXXXX"), every write and
// the flush to the disk are checked, and only then is the temporary renamed
// over the target and the folder flushed. A reader sees the old file or the
// new one, never half of one; on any failure (a full disk, a file-size limit,
// a folder where the file should be) the old file stays as it was, the
// temporary is removed and the caller gets the error, which is logged here
// once so callers only pass it on. An existing file keeps its permissions; a
// new one gets the user's default (the umask applies). A symbolic link is
// followed, so the file it names is replaced and the link stays.
//
// A write holds a lock on its temporary until the temporary is renamed or
// removed, so a temporary that nobody holds is the leftover of a write that
// never finished (its process was killed); removeStaleTemporaries() clears
// those out of a folder tree and leaves every other file alone.

#include "platform/Error.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace platform {

class AtomicFile
{
public:
    // Replaces the file at path with bytes; answers false when the file was
    // left as it was, with an error of the POSIX domain whose code is the
    // errno of the failing step.
    static bool write(const QString &path, QByteArrayView bytes, Error *error = nullptr);

    // The same for contents made while they are written, so they are never
    // held whole: produce hands the bytes in order to the sink it is given
    // (which answers false once a write failed) and answers whether it made
    // them all. When it did not, the earlier file stays, with an EIO error
    // unless a write failed first.
    using Sink = std::function<bool(QByteArrayView)>;
    static bool writeStreamed(const QString &path, const std::function<bool(const Sink &)> &produce,
                              Error *error = nullptr);

    // The start of the names of a file's temporaries (".<name>.atomic-"), so
    // leftovers of a crash are told from the user's files.
    static QString temporaryNamePrefix(const QString &fileName);

    // Whether a file name has the exact form of a temporary of this writer
    // (".<name>.atomic-" and the random part, lower-case letters and digits).
    static bool isTemporaryName(const QString &fileName);

    // Removes, below the folder (sub-folders included, links not followed),
    // every regular file named as a temporary whose write no longer runs, in
    // this process or any other; a write under way keeps its temporary.
    // Answers how many were removed.
    static int removeStaleTemporaries(const QString &folder);
};

} // namespace platform
