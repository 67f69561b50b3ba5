#pragma once
// What may become of a folder written to before the disk under it is
// flushed: removed, replaced by a file, or closed to reading (which only a
// process without root's access override meets; see NoAccessOverride).
// Header only, so every test program can use it.

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace testsupport {

enum class FolderFate { Removed, ReplacedByAFile, ClosedToReading };

struct FolderFateCase
{
    const char *name;
    FolderFate fate;
};

inline void PrintTo(const FolderFateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Makes the fate befall the folder; false when it could not.
inline bool befall(const QString &folder, FolderFate fate)
{
    switch (fate) {
    case FolderFate::Removed:
        return QDir(folder).removeRecursively();
    case FolderFate::ReplacedByAFile:
        return QDir(folder).removeRecursively() && QFile(folder).open(QIODevice::WriteOnly);
    case FolderFate::ClosedToReading:
        return QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return false;
}

// Opens a folder closed to reading again, so that it can be cleaned up.
inline void reopen(const QString &folder, FolderFate fate)
{
    if (fate == FolderFate::ClosedToReading)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The three fates, for a table of cases.
inline auto everyFolderFate()
{
    return ::testing::Values(FolderFateCase{"FolderRemoved", FolderFate::Removed},
                             FolderFateCase{"FolderReplacedByAFile", FolderFate::ReplacedByAFile},
                             FolderFateCase{"FolderClosedToReading", FolderFate::ClosedToReading});
}

} // namespace testsupport
