#pragma once
// The orders of the file page: the grid's sort by a flag (1 name, 2 kind,
// 3 size, 4 created, 5 modified; "DefaultFileSortBy") and the list's sort by
// a clicked column ("filename", "filetype", "filesize", "lastmodifieddate").
// Every sort is stable, so entries that compare equal keep the listing's
// order, and each entry's keys are read once before sorting, so a folder of
// many thousand entries sorts in a few milliseconds.
//
// Names compare case-insensitively and numerically: "img2.jpg" sorts before
// "IMG10.jpg". Pure functions; any thread; except the stored flag below.

#include "content/ZVViewModel.h"

#include <optional>

class ZVFileSort
{
public:
    enum Flag : qint64 {
        ByName = 1,
        ByKind = 2,
        BySize = 3,
        ByCreated = 4,
        ByModified = 5,
    };

    static bool isValidFlag(qint64 flag) { return flag >= ByName && flag <= ByModified; }
    // The sorted copy, or nothing for a flag outside 1 to 5.
    static std::optional<ZVViewModelList> sortArrayByFlag(const ZVViewModelList &items, qint64 flag);
    // The list column of a flag ("createddate" for 4, which the list lacks), or empty.
    static QString columnIdentifierForFlag(qint64 flag);
    // The flag of a list column, or 0 for any other identifier.
    static qint64 flagForColumnIdentifier(const QString &identifier);
    // Sorts in place by the column's order (always ascending; the caller
    // reverses for a descending column); false, unchanged, for an unknown column.
    static bool sortByColumnIdentifier(ZVViewModelList &items, const QString &identifier);

    // Case-insensitive, digits compared as numbers: <0, 0, >0.
    static int naturalCompare(const QString &a, const QString &b);
    // The extension after the last dot of a name's last component ("" without one).
    static QString pathExtension(const QString &path);

    // The grid's flag as the settings hold it ("DefaultFileSortBy"), read
    // once every flag given to storeSortFlag is written.
    static qint64 storedSortFlag();
    // Stores the grid's flag in the settings on a background queue: the
    // settings file is replaced and flushed to the disk, which on a busy disk
    // takes longer than the sort the user waits for. Flags are written in the
    // order given, so the last one given is the one kept.
    static void storeSortFlag(qint64 flag);
    // Waits until every flag given is written.
    static void waitForStoredSortFlag();
};
