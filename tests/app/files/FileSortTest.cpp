// The orders of the file page: the grid's sort by the "DefaultFileSortBy"
// flag and the list's sort by a clicked column, each a table of listings and
// the order a user sees; ties keep the listing's order.
#include "common/TDSettingsKeys.h"
#include "files/ZVFileSort.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDirectoryFile.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// "name" is a file, "name/" a folder; size and minutes after a fixed time for dates.
struct Entry
{
    // The pointer is kept as it is and the text is not copied, so the bytes must stay alive until
    // listing() has read them. String literals do; the random test below holds its names in a
    // separate list for this.
    const char *name;
    qint64 size = 0;
    int modifiedMinute = 0;
    int createdMinute = 0;
};

// Turns a table row into models in the order given, which is the order that ties must keep. A
// trailing slash picks the folder class and stays in the path, so "Music/" becomes
// "/storage/emulated/0/Files/Music/". The client is null, because these sorts need nothing from a
// phone.
ZVViewModelList listing(const QList<Entry> &entries)
{
    // A fixed time keeps the result independent of the clock. Entries that leave the minutes at 0
    // share one date, while a minute of 9 gives 12:09.
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0));
    ZVViewModelList models;
    for (const Entry &entry : entries) {
        ZVFilePtr file;
        const QString name = QString::fromUtf8(entry.name);
        const bool folder = name.endsWith(QLatin1Char('/'));
        const QString path = QStringLiteral("/storage/emulated/0/Files/") + name;
        if (folder)
            file = ZVDirectoryFile::directoryWithPath(path);
        else
            file = ZVFile::fileWithPath(path);
        file->setSize(entry.size);
        file->setModifiedDate(base.addSecs(60 * entry.modifiedMinute));
        file->setCreatedDate(base.addSecs(60 * entry.createdMinute));
        models.append(ZVViewModel::initWithZVFileWithClient(file, nullptr));
    }
    return models;
}

// Puts the slash back behind folder names, so an expected list is written in the same notation as
// its entries.
std::vector<std::string> names(const ZVViewModelList &models)
{
    std::vector<std::string> list;
    for (const ZVViewModelPtr &model : models)
        list.push_back(
            QString(model->rawfilename() + (model->isDir() ? QStringLiteral("/") : QString())).toStdString());
    return list;
}

struct FlagCase
{
    const char *label;
    qint64 flag;
    QList<Entry> entries;
    std::vector<std::string> expected;
};

class FileSortByFlagTest : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(FileSortByFlagTest, OrdersTheListingAsTheUserSeesIt)
{
    const FlagCase &c = GetParam();
    const auto sorted = ZVFileSort::sortArrayByFlag(listing(c.entries), c.flag);
    // Stop here if no order came back: the next line dereferences the optional, which is undefined
    // when it is empty.
    ASSERT_TRUE(sorted.has_value());
    EXPECT_EQ(names(*sorted), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FileSortByFlagTest,
    ::testing::Values(
        FlagCase{"NameIsNumericAndCaseInsensitiveWithFoldersMixed",
                 1,
                 {{"IMG10.jpg"}, {"b/"}, {"img2.jpg"}, {"A.txt"}},
                 {"A.txt", "b/", "img2.jpg", "IMG10.jpg"}},
        FlagCase{"NameTiesKeepTheListingOrder", 1, {{"x01.txt"}, {"X1.txt"}}, {"x01.txt", "X1.txt"}},
        FlagCase{"KindPutsFoldersFirstThenFilesByExtensionThenName",
                 2,
                 {{"z.zip"}, {"b.avi"}, {"Music/"}, {"a.avi"}, {"DCIM/"}, {"readme"}},
                 {"DCIM/", "Music/", "readme", "a.avi", "b.avi", "z.zip"}},
        FlagCase{"KindComparesExtensionsNumerically", 2, {{"a.mp10"}, {"a.mp4"}}, {"a.mp4", "a.mp10"}},
        FlagCase{"SizeListsEveryFileLargestFirstBeforeAnyFolder",
                 3,
                 {{"small.txt", 10}, {"Zeta/"}, {"big.bin", 5000}, {"alpha/"}, {"same1", 10}},
                 {"big.bin", "small.txt", "same1", "alpha/", "Zeta/"}},
        FlagCase{
            "CreatedIsNewestFirst", 4, {{"old", 0, 0, 1}, {"new", 0, 0, 9}, {"mid", 0, 0, 5}}, {"new", "mid", "old"}},
        FlagCase{"ModifiedIsNewestFirst", 5, {{"old", 0, 1}, {"new", 0, 9}, {"mid", 0, 5}}, {"new", "mid", "old"}}),
    testsupport::CaseName());

// The name and kind orders fold each name once; whatever the letters (case
// pairs beyond ASCII, letters whose capitals differ, characters outside the
// basic plane, digit runs), they must agree with comparing name by name.
TEST(FileSortTest, NameAndKindOrdersAgreeWithTheNaturalComparisonForAnyLetters)
{
    // Digit pieces that land side by side join into one run, so "7" followed by "12" compares as
    // 712. "7" and "007" differ as text but have the same value, which produces ties.
    const QStringList pieces{QStringLiteral("a"),      QStringLiteral("B"),      QStringLiteral("\u00c4"),
                             QStringLiteral("\u00e4"), QStringLiteral("\u00df"), QStringLiteral("SS"),
                             QStringLiteral("\u03a3"), QStringLiteral("\u03c3"), QStringLiteral("\u03c2"),
                             QStringLiteral("\u0130"), QStringLiteral("\u0131"), QStringLiteral("7"),
                             QStringLiteral("007"),    QStringLiteral("12"),     QStringLiteral("\U0001F600")};
    const QStringList extensions{QString(),
                                 QStringLiteral(".JPG"),
                                 QStringLiteral(".jpg"),
                                 QStringLiteral(".\u00c4"),
                                 QStringLiteral(".mp4"),
                                 QStringLiteral(".mp10")};
    QList<Entry> entries;
    // Owns the UTF-8 bytes that the entries point to. The entries are made in a second loop, once
    // this list is complete, and it has to outlive the call to listing().
    QList<QByteArray> storage;
    // The fixed seed yields the same 300 names on each run, so a failure can be repeated.
    quint32 seed = 42;
    const auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat with a short period in this kind of
        // generator. The result lies in 0 to bound - 1, so bound must be positive. The first call
        // turns seed 42 into 1083814273; shifted that is 4233649, and modulo 4 it gives 1, so the
        // first name has two pieces.
        return int((seed >> 8) % quint32(bound));
    };
    for (int i = 0; i < 300; ++i) {
        QString name;
        for (int n = 1 + next(4); n > 0; --n)
            name += pieces.at(next(pieces.size()));
        name += extensions.at(next(extensions.size()));
        storage << name.toUtf8();
    }
    for (const QByteArray &name : storage)
        entries.append(Entry{name.constData()});
    const ZVViewModelList models = listing(entries);

    ZVViewModelList byName = models;
    // The reference order has to be stable too: "7" and "007" compare as equal but print
    // differently, so an unstable sort could disagree with the flag's result on ties alone.
    std::stable_sort(byName.begin(), byName.end(), [](const ZVViewModelPtr &a, const ZVViewModelPtr &b) {
        return ZVFileSort::naturalCompare(a->rawfilename(), b->rawfilename()) < 0;
    });
    EXPECT_EQ(names(*ZVFileSort::sortArrayByFlag(models, 1)), names(byName));

    ZVViewModelList byKind = models;
    // Extension first, then the whole name. No piece contains a slash, so the listing has no
    // folders and this reference can leave out the rule that puts folders first.
    std::stable_sort(byKind.begin(), byKind.end(), [](const ZVViewModelPtr &a, const ZVViewModelPtr &b) {
        const int byExtension = ZVFileSort::naturalCompare(ZVFileSort::pathExtension(a->rawfilename()),
                                                           ZVFileSort::pathExtension(b->rawfilename()));
        if (byExtension != 0)
            return byExtension < 0;
        return ZVFileSort::naturalCompare(a->rawfilename(), b->rawfilename()) < 0;
    });
    EXPECT_EQ(names(*ZVFileSort::sortArrayByFlag(models, 2)), names(byKind));
}

// A dot in a parent folder does not count, and a slash at the end is ignored, so a folder
// "Photos.v2/" has the extension "v2". A dot that starts or ends the name gives an empty
// extension.
TEST(FileSortTest, ExtensionsComeFromTheLastNameOfAPath)
{
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("/a.b/c.txt")), QStringLiteral("txt"));
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("/a/Photos.v2/")), QStringLiteral("v2"));
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("/a/.hidden")), QString());
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("name.")), QString());
    EXPECT_EQ(ZVFileSort::pathExtension(QStringLiteral("/")), QString());
    EXPECT_EQ(ZVFileSort::pathExtension(QString()), QString());
}

TEST(FileSortTest, AFlagOutsideOneToFiveSortsNothing)
{
    // The result is an empty optional, not the listing unsorted, so a caller can tell a bad flag
    // from a finished sort.
    for (const qint64 flag : {0LL, 6LL, -1LL, 99LL})
        EXPECT_FALSE(ZVFileSort::sortArrayByFlag(listing({{"b"}, {"a"}}), flag).has_value()) << flag;
}

struct ColumnCase
{
    const char *label;
    const char *column;
    QList<Entry> entries;
    std::vector<std::string> expected;
};

class FileSortByColumnTest : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(FileSortByColumnTest, OrdersTheListAscending)
{
    const ColumnCase &c = GetParam();
    ZVViewModelList models = listing(c.entries);
    // Unlike the sort by flag, this one reorders the list it is given and reports by its return
    // value whether it knew the column.
    ASSERT_TRUE(ZVFileSort::sortByColumnIdentifier(models, QString::fromLatin1(c.column)));
    EXPECT_EQ(names(models), c.expected);
}

// Kind differs from the grid's: extensions run backwards, zip, mp3, avi, and a folder without an
// extension ends up last because the empty text is the lowest. Size agrees with the grid: files by
// falling size, then folders by name, so "b/" and "a/" change places.
INSTANTIATE_TEST_SUITE_P(Columns, FileSortByColumnTest,
                         ::testing::Values(ColumnCase{"NameIsNumericCaseInsensitiveWithAForcedOrderForEqualNames",
                                                      "filename",
                                                      {{"file10"}, {"File2"}, {"file2"}, {"Docs/"}},
                                                      {"Docs/", "File2", "file2", "file10"}},
                                           ColumnCase{"KindIsReverseAlphabeticalByExtensionWithFoldersUngrouped",
                                                      "filetype",
                                                      {{"a.avi"}, {"Folder/"}, {"b.zip"}, {"c.mp3"}},
                                                      {"b.zip", "c.mp3", "a.avi", "Folder/"}},
                                           ColumnCase{"SizePutsFilesLargestFirstThenFoldersByName",
                                                      "filesize",
                                                      {{"b/"}, {"one", 1}, {"a/"}, {"two", 2}},
                                                      {"two", "one", "a/", "b/"}},
                                           ColumnCase{"DateModifiedIsNewestFirst",
                                                      "lastmodifieddate",
                                                      {{"old", 0, 1}, {"new", 0, 3}},
                                                      {"new", "old"}}),
                         testsupport::CaseName());

TEST(FileSortTest, AnUnknownColumnLeavesTheListAsItWas)
{
    // Listed against the alphabet, so a fallback to sorting by name would show.
    ZVViewModelList models = listing({{"b"}, {"a"}});
    EXPECT_FALSE(ZVFileSort::sortByColumnIdentifier(models, QStringLiteral("createddate")));
    EXPECT_EQ(names(models), (std::vector<std::string>{"b", "a"}));
}

TEST(FileSortTest, FlagsAndListColumnsNameEachOther)
{
    // Flag 4 is left out because it does not survive the round trip: it gives "createddate", which
    // the list cannot sort by, and the way back yields 0, a flag that sorts nothing.
    for (const qint64 flag : {1LL, 2LL, 3LL, 5LL})
        EXPECT_EQ(ZVFileSort::flagForColumnIdentifier(ZVFileSort::columnIdentifierForFlag(flag)), flag);
    EXPECT_EQ(ZVFileSort::columnIdentifierForFlag(4), QStringLiteral("createddate"));
    EXPECT_EQ(ZVFileSort::flagForColumnIdentifier(QStringLiteral("createddate")), 0);
}

// The grid's flag is written off the main thread; a user's quick changes
// keep their order, so the last one chosen is in the settings file and is
// what a new page starts with.
TEST(FileSortTest, TheLastOfQuickFlagChangesIsStoredAndReadBack)
{
    // The last value, 4, is neither the largest nor the smallest of the four, so keeping the wrong
    // one of these writes cannot pass by chance.
    for (const qint64 flag : {3LL, 5LL, 1LL, 4LL})
        ZVFileSort::storeSortFlag(flag);
    EXPECT_EQ(ZVFileSort::storedSortFlag(), 4);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Read again from the file, as another process would.
    defaults.synchronize();
    EXPECT_EQ(defaults.integerForKey(TDSettingsKeys::DefaultFileSortBy), 4);
    // The settings outlive this test, so the key is removed again. The checks above are EXPECTs,
    // which means this line is reached even when one of them fails.
    defaults.removeObjectForKey(TDSettingsKeys::DefaultFileSortBy);
}

} // namespace
