#pragma once
// The one way this code base replaces a file's contents: the bytes go to a
// temporary file beside the target (".<name>.atomic-" and a random part of
// its own form, see isTemporaryName), every write and the flush to the disk
// are checked, and only then is the temporary renamed over the target and
// the folder flushed. A reader sees the old file or the new one, never half
// of one; on any failure (a full disk, a file-size limit, a folder where the
// file should be) the old file stays as it was, the temporary is removed and
// the caller gets the error, which is logged here once so callers only pass
// it on. An existing file keeps its permissions; a new one gets the user's
// default (the umask applies). A symbolic link is followed, so the file it
// names is replaced and the link stays.
//
// A write holds a lock on its temporary until the temporary is renamed or
// removed, so a temporary that nobody holds is the leftover of a write that
// never finished (its process was killed). The sweep below clears those out
// and leaves every other file alone: a file is taken for a leftover only when
// it is a regular file of the user running the sweep, not a link, nobody
// holds it, and its name is one this writer makes, whose random part carries
// a check of the file's name that a name a person or another program chose
// does not have.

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

    // The start of the names of a file's temporaries (".<name>.atomic-").
    static QString temporaryNamePrefix(const QString &fileName);

    // A new name of the form this writer gives a file's temporary (the
    // prefix and a fresh random part with its check): a file put there that
    // nobody holds is a leftover to the sweep below.
    static QString newTemporaryName(const QString &fileName);

    // Whether a file of this name leaves room for its temporary's name (the
    // prefix and the random part) within the file system's limit on a name;
    // a write of a file that does not fails.
    static bool hasRoomForTemporary(const QString &fileName);

    // Whether a file name is exactly one this writer gives a temporary: the
    // prefix of a file's name, then 12 lower-case letters or digits drawn at
    // random and 4 more that a digest of the file's name and those 12
    // decides. Names of the form earlier versions gave (a shorter random
    // part, without the check) are not: they cannot be told from a file
    // someone named that way.
    static bool isTemporaryName(const QString &fileName);

    // Removes from the folder (a link to a folder is followed; nothing below
    // it is entered) every leftover of a write that no longer runs, in this
    // process or any other; a write under way keeps its temporary. Answers
    // how many were removed. For the folders a program's own files live in,
    // and each folder of the photo library a sync writes into.
    static int removeStaleTemporariesIn(const QString &folder);
};

} // namespace platform
