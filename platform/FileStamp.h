#pragma once
// What a file's status says of its content without reading it: device,
// inode, size, and the modification and change times to the nanosecond. A
// rewrite changes the change time (which no program can set back), a
// replacement by rename changes the inode; what was read of a file while its
// stamp stays the same still stands for it, with one exception the stamp
// itself tells: a change within the same clock tick as the read.

#include <QByteArray>
#include <QtGlobal>
#include <optional>

struct stat;

namespace platform {

struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static FileStamp of(const struct stat &status);
    // The stamp of the file at path (links followed), none when it cannot be
    // read.
    static std::optional<FileStamp> ofPath(const QByteArray &path);
    // The wall clock in nanoseconds, as file times are kept.
    static qint64 nowNs();

    // Whether what was read of the file from readStartNs on may stand for it
    // for as long as the stamp stays: file times advance in clock ticks, so a
    // change that came in the tick of the last one could leave the stamp
    // unchanged. A stamp a second older than the read cannot be repeated.
    bool settledAt(qint64 readStartNs) const { return readStartNs - changedNs > SettleNs; }

    bool operator==(const FileStamp &other) const = default;

    static constexpr qint64 SettleNs = 1'000'000'000;
};

} // namespace platform
