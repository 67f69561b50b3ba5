#pragma once
// The -1110 error of a run whose record was not written, naming the file or
// the disk (by a folder on it) and giving the system's reason; and the -1230
// error of a run whose earlier records could not be read.

#include "platform/Error.h"

namespace ZVSyncRecordError {

// What kept the record from being written.
enum class Failure {
    NotWritten,            // the record's file (or its folder) could not be written
    PhoneDiskNotFlushed,   // what the run wrote to the phone did not reach the phone's disk
    LibraryDiskNotFlushed, // the photos the run placed on this computer did not reach its disk
};

// The place and the reason are the cause's file path and description; a
// cause that names no place gives the code's own text.
platform::Error errorWithCause(Failure failure, const platform::Error &cause);

// The -1230 error of a run that found sync records at `path` (the newest)
// but could read none of them back: it synced as a first sync does, keeping
// the photos of both sides, so a photo deleted on one side since the last
// sync came back from the other.
platform::Error unreadableErrorWithPath(const QString &path);

} // namespace ZVSyncRecordError
