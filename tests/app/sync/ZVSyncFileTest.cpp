// The sync file record: its keyed archive, equality and sameness, uniPath
// keys and comparison, type titles and copies.

#include "sync/ZVSyncFile.h"

#include "platform/PropertyList.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Leaves the other fields at their defaults, so the checksum is what decides in the comparisons
// below.
ZVSyncFilePtr fileWithChecksum(const QString &checksum)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setChecksum(checksum);
    return file;
}

// Fills the record so that a lost field shows up against the default of a fresh one. The size of
// 5,000,000,000 does not fit in 32 bits, and the four dates differ so that a mix-up between them
// would be noticed.
ZVSyncFilePtr fullFile()
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"));
    file->setLocalAbsPath(QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_0001.JPG"));
    file->setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_0001.JPG"));
    file->setChecksum(QStringLiteral("0123ABCD"));
    file->setPrefixMD5(QStringLiteral("FEDC"));
    file->setType(ZVSyncFile::TypePhoto);
    file->setSize(5'000'000'000);
    file->setChangedType(ZVSyncFile::ChangedFileAndMetaDataModified);
    file->setCreatedDate(QDateTime::fromSecsSinceEpoch(1000));
    file->setModifiedDate(QDateTime::fromSecsSinceEpoch(2000));
    file->setTakenDate(QDateTime::fromSecsSinceEpoch(3000));
    file->setTrashedDate(QDateTime::fromSecsSinceEpoch(4000));
    file->setVisualWidth(4000);
    file->setVisualHeight(1000);
    file->setIsPanorama(true);
    file->setIsSelfTaken(true);
    file->setMetaData(std::make_shared<ZVSyncFileMetaData>());
    return file;
}

// Compares the eight fields that the archive keeps. It is shared by the archive and the deep copy
// tests, and uses EXPECT so that one run reports each field that differs.
void expectArchivedFieldsEqual(const ZVSyncFile &decoded, const ZVSyncFile &original)
{
    EXPECT_EQ(decoded.uniPath(), original.uniPath());
    EXPECT_EQ(decoded.localAbsPath(), original.localAbsPath());
    EXPECT_EQ(decoded.remoteAbsPath(), original.remoteAbsPath());
    EXPECT_EQ(decoded.checksum(), original.checksum());
    EXPECT_EQ(decoded.prefixMD5(), original.prefixMD5());
    EXPECT_EQ(decoded.type(), original.type());
    EXPECT_EQ(decoded.size(), original.size());
    EXPECT_EQ(decoded.changedType(), original.changedType());
}

} // namespace

// ---- Keyed archive ----

TEST(SyncFileArchive, HoldsExactlyTheEightKeysAndComesBackThroughABinaryPropertyList)
{
    const ZVSyncFilePtr original = fullFile();
    const QVariantMap archive = original->encodeWithCoder();
    QStringList keys = archive.keys();
    // Sorted so that the comparison depends on which keys exist, not on the order they are listed
    // in.
    keys.sort();
    // The list must match exactly: adding, dropping or renaming a key fails here, and archives
    // already written depend on these names.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("changedType"), QStringLiteral("checksum"), QStringLiteral("localAbsPath"),
                           QStringLiteral("prefixMD5"), QStringLiteral("remoteAbsPath"), QStringLiteral("size"),
                           QStringLiteral("type"), QStringLiteral("uniPath")}));

    platform::Error error;
    // Passing through the binary format, and not just the map, shows that the values survive being
    // written and read, including a size beyond 32 bits.
    const QByteArray data = platform::PropertyList::toData(archive, platform::PropertyList::Format::Binary, &error);
    ASSERT_FALSE(data.isEmpty()) << error.description().toStdString();
    const std::optional<QVariant> read = platform::PropertyList::fromData(data);
    ASSERT_TRUE(read.has_value());
    const ZVSyncFilePtr decoded = ZVSyncFile::initWithCoder(read->toMap());
    ASSERT_NE(decoded, nullptr);
    expectArchivedFieldsEqual(*decoded, *original);
    // From here on, fields that have no key in the archive must come back at their defaults,
    // although the original had them all set.
    EXPECT_FALSE(decoded->createdDate().isValid());
    EXPECT_FALSE(decoded->modifiedDate().isValid());
    EXPECT_FALSE(decoded->takenDate().isValid());
    EXPECT_FALSE(decoded->trashedDate().isValid());
    EXPECT_EQ(decoded->visualWidth(), 0);
    EXPECT_EQ(decoded->visualHeight(), 0);
    EXPECT_FALSE(decoded->isPanorama());
    EXPECT_FALSE(decoded->isSelfTaken());
    EXPECT_EQ(decoded->metaData(), nullptr);
}

TEST(SyncFileArchive, AnArchiveWithValuesOfTheWrongTypeLeavesThemOut)
{
    // A number stands in for a path, a list for another path, a string for the type and a map for
    // the change kind. The checksum and the size are of the right kind and must still be read, so
    // one bad value does not spoil the whole record.
    const QVariantMap archive{{QStringLiteral("uniPath"), 12},
                              {QStringLiteral("checksum"), QStringLiteral("AB")},
                              {QStringLiteral("localAbsPath"), QVariantList{1, 2}},
                              {QStringLiteral("type"), QStringLiteral("1")},
                              {QStringLiteral("size"), 42},
                              {QStringLiteral("changedType"), QVariantMap{}}};
    const ZVSyncFilePtr decoded = ZVSyncFile::initWithCoder(archive);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(decoded->uniPath().isEmpty());
    EXPECT_TRUE(decoded->localAbsPath().isEmpty());
    EXPECT_EQ(decoded->checksum(), QStringLiteral("AB"));
    // The string 1 is not converted to the number 1; the type stays at its default of 0.
    EXPECT_EQ(decoded->type(), 0);
    EXPECT_EQ(decoded->size(), 42);
    EXPECT_EQ(decoded->changedType(), 0);
}

// ---- Equality, sameness and copies ----

TEST(SyncFileRecord, FilesAreEqualByChecksumAndTheSameMetadataObject)
{
    const auto meta = std::make_shared<ZVSyncFileMetaData>();
    const auto a = fileWithChecksum(QStringLiteral("AAA"));
    const auto b = fileWithChecksum(QStringLiteral("AAA"));
    // Equal checksums are enough here because neither file has metadata.
    EXPECT_TRUE(a->isEqual(b.get()));
    // With metadata on one side only, the equal checksums no longer make the files equal.
    a->setMetaData(meta);
    EXPECT_FALSE(a->isEqual(b.get()));
    // Metadata is compared by identity, not by content, so a copy with the same values still makes
    // the files differ until both hold the very same object.
    b->setMetaData(meta->deepCopy());
    EXPECT_FALSE(a->isEqual(b.get())) << "an equal copy is not the same record";
    b->setMetaData(meta);
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(fileWithChecksum(QStringLiteral("AAB")).get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    // Without a checksum there is nothing to compare by, so a file is not equal even to itself.
    // Code that looks for such a file in a list through isEqual will not find it.
    const auto none = fileWithChecksum(QString());
    EXPECT_FALSE(none->isEqual(none.get()));
    EXPECT_FALSE(fileWithChecksum(QStringLiteral(""))->isEqual(fileWithChecksum(QStringLiteral("")).get()));
}

TEST(SyncFileRecord, SamenessOfTwoSidesCountsMissingFilesAndNeedsAChecksum)
{
    const auto a = fileWithChecksum(QStringLiteral("AAA"));
    // Two missing files count as the same, while one missing file against an existing one does
    // not, whichever side it is on.
    EXPECT_TRUE(ZVSyncFile::isSameWithEitherOther(nullptr, nullptr));
    EXPECT_FALSE(ZVSyncFile::isSameWithEitherOther(a, nullptr));
    EXPECT_FALSE(ZVSyncFile::isSameWithEitherOther(nullptr, a));
    EXPECT_TRUE(ZVSyncFile::isSameWithEitherOther(a, fileWithChecksum(QStringLiteral("AAA"))));
    // Checksums are compared with regard to case, unlike uniPaths further below.
    EXPECT_FALSE(ZVSyncFile::isSameWithEitherOther(a, fileWithChecksum(QStringLiteral("aaa"))));
    // Two existing files without checksums are not the same, although two missing files are.
    EXPECT_FALSE(ZVSyncFile::isSameWithEitherOther(fileWithChecksum(QString()), fileWithChecksum(QString())));
}

TEST(SyncFileRecord, ADeepCopyKeepsTheArchivedFieldsAndTheFileDatesOnly)
{
    const ZVSyncFilePtr original = fullFile();
    const ZVSyncFilePtr copy = original->deepCopy();
    // Compares the pointers, so handing back the original itself would fail.
    ASSERT_NE(copy, original);
    expectArchivedFieldsEqual(*copy, *original);
    // The created and modified dates are what a copy keeps beyond the archive. The taken and
    // trashed dates, the picture size, the flags and the metadata start again at their defaults.
    EXPECT_EQ(copy->createdDate(), original->createdDate());
    EXPECT_EQ(copy->modifiedDate(), original->modifiedDate());
    EXPECT_FALSE(copy->takenDate().isValid());
    EXPECT_FALSE(copy->trashedDate().isValid());
    EXPECT_EQ(copy->visualWidth(), 0);
    EXPECT_FALSE(copy->isPanorama());
    EXPECT_FALSE(copy->isSelfTaken());
    EXPECT_EQ(copy->metaData(), nullptr);
    // Changing the copy must not reach the original, so the two may not share their paths.
    copy->setUniPath(QStringLiteral("/ROOT__DIR/other.jpg"));
    EXPECT_EQ(original->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"));
}

// Size, type and change kind are kept narrow for the common values; any
// other whole number (as an archive may hold) still comes back as set,
// through copies and archives.
TEST(SyncFileRecord, SizeTypeAndChangeKindKeepEveryWholeNumber)
{
    // The values sit on both sides of the limits of a signed 8-bit number, 127 and -128, and of a
    // signed 48-bit one, 2^47 - 1 and -2^47, and end with the extremes of 64 bits. An error of one
    // at such a limit would cut off or flip a value.
    const qint64 cases[] = {0,
                            1,
                            -1,
                            127,
                            128,
                            -127,
                            -128,
                            -129,
                            5'000'000'000,
                            (qint64(1) << 47) - 1,
                            qint64(1) << 47,
                            -(qint64(1) << 47),
                            -(qint64(1) << 47) + 1,
                            std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min()};
    for (const qint64 value : cases) {
        auto file = std::make_shared<ZVSyncFile>();
        file->setSize(value);
        file->setType(value);
        // The complement gives the change kind a value different from the type, so a mix-up of the
        // two shows. It also crosses the limits the other way: 127 becomes -128 and 128 becomes
        // -129. Unlike negation it cannot overflow, even for the smallest number.
        file->setChangedType(~value);
        // Stays untouched for the rest of the round; the check at its end shows that storing wide
        // values did not disturb another field.
        file->setVisualWidth(10);
        // The label tells in a failure whether the value was lost when it was set, copied or
        // archived.
        const auto expectValues = [&](const ZVSyncFile &f, const char *what) {
            EXPECT_EQ(f.size(), value) << what << " " << value;
            EXPECT_EQ(f.type(), value) << what << " " << value;
            EXPECT_EQ(f.changedType(), ~value) << what << " " << value;
        };
        expectValues(*file, "set");
        expectValues(*file->deepCopy(), "copy");
        expectValues(*ZVSyncFile::initWithCoder(file->encodeWithCoder()), "archive");
        // A narrow value set after a wide one replaces it.
        file->setSize(3);
        file->setType(ZVSyncFile::TypeVideo);
        file->setChangedType(ZVSyncFile::ChangedDeleted);
        EXPECT_EQ(file->size(), 3);
        EXPECT_EQ(file->type(), ZVSyncFile::TypeVideo);
        EXPECT_EQ(file->changedType(), ZVSyncFile::ChangedDeleted);
        EXPECT_EQ(file->visualWidth(), 10);
    }
}

// Only 1, 2 and 3 have titles of their own. Zero and unknown numbers, negative ones included, fall
// back to Default, so there is a folder name for them too.
TEST(SyncFileRecord, TypeTitlesNameFolders)
{
    EXPECT_EQ(ZVSyncFile::titleForType(1), QStringLiteral("Photo"));
    EXPECT_EQ(ZVSyncFile::titleForType(2), QStringLiteral("Audio"));
    EXPECT_EQ(ZVSyncFile::titleForType(3), QStringLiteral("Video"));
    EXPECT_EQ(ZVSyncFile::titleForType(0), QStringLiteral("Default"));
    EXPECT_EQ(ZVSyncFile::titleForType(-7), QStringLiteral("Default"));
}

// ---- uniPath keys and comparison ----

struct LowerCase
{
    const char *name;
    const char *uniPath;
    // The expected form, used to look up paths regardless of case.
    const char *key;
};

class SyncFileUniPathKey : public ::testing::TestWithParam<LowerCase>
{
};

// The mock root keeps its capitals because it marks the storage, while the folders and the file
// name after it are lowered.
TEST_P(SyncFileUniPathKey, KeepsTheMockRootAndLowerCasesTheRest)
{
    EXPECT_EQ(ZVSyncFile::lowerUniPathForUniPath(QString::fromUtf8(GetParam().uniPath)),
              QString::fromUtf8(GetParam().key));
}

// The root counts only as a whole first folder in its exact spelling: /ROOT__DIRT and /root__dir
// are ordinary folders and are lowered like any other. Doubled slashes shrink to one and a closing
// slash goes, so /ROOT__DIR/DCIM/Camera/ and the same path without its last slash share one key.
// Letters outside ASCII are lowered too, Ä to ä.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileUniPathKey,
    ::testing::Values(LowerCase{"empty", "", ""},
                      LowerCase{"internal", "/ROOT__DIR/DCIM/Camera/IMG_0001.JPG",
                                "/ROOT__DIR/dcim/camera/img_0001.jpg"},
                      LowerCase{"sd card", "/SDCARD__DIR/Pictures/A.PNG", "/SDCARD__DIR/pictures/a.png"},
                      LowerCase{"no mock root", "/Other/A.PNG", "/other/a.png"},
                      LowerCase{"lower-case root is no root", "/root__dir/A.PNG", "/root__dir/a.png"},
                      LowerCase{"album folder", "/ROOT__DIR/DCIM/Camera/", "/ROOT__DIR/dcim/camera"},
                      LowerCase{"non-ASCII", "/ROOT__DIR/Ärger/ÖL.JPG", "/ROOT__DIR/ärger/öl.jpg"},
                      LowerCase{"doubled slash", "/ROOT__DIR/DCIM//A.JPG", "/ROOT__DIR/dcim/a.jpg"},
                      LowerCase{"slash after the root", "/SDCARD__DIR//DCIM/A.JPG", "/SDCARD__DIR/dcim/a.jpg"},
                      LowerCase{"root alone", "/ROOT__DIR/", "/ROOT__DIR"},
                      LowerCase{"root's name in a longer one", "/ROOT__DIRT/A.JPG", "/root__dirt/a.jpg"}),
    testsupport::CaseName());

struct SameCase
{
    const char *name;
    const char *a;
    const char *b;
    bool same;
};

class SyncFileUniPathSameness : public ::testing::TestWithParam<SameCase>
{
};

// Each row is asked in both orders, since the answer must not depend on which path comes first.
TEST_P(SyncFileUniPathSameness, NeedsTheSameMockRootAndIgnoresCaseAndOneTrailingSlash)
{
    const SameCase c = GetParam();
    EXPECT_EQ(ZVSyncFile::isSameWithUniPath1UniPath2(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same);
    EXPECT_EQ(ZVSyncFile::isSameWithUniPath1UniPath2(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same);
}

// Two identical paths without a mock root are still not the same, and neither are two empty ones.
// Comparing the lowered keys alone would therefore not be enough, as both keys of /DCIM/a.jpg are
// equal.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncFileUniPathSameness,
    ::testing::Values(SameCase{"case differs", "/ROOT__DIR/DCIM/a.jpg", "/ROOT__DIR/dcim/A.JPG", true},
                      SameCase{"roots differ", "/ROOT__DIR/DCIM/a.jpg", "/SDCARD__DIR/DCIM/a.jpg", false},
                      SameCase{"trailing slash", "/SDCARD__DIR/DCIM/Camera/", "/SDCARD__DIR/dcim/camera", true},
                      SameCase{"other file", "/ROOT__DIR/DCIM/a.jpg", "/ROOT__DIR/DCIM/b.jpg", false},
                      SameCase{"no mock root", "/DCIM/a.jpg", "/DCIM/a.jpg", false}, SameCase{"empty", "", "", false}),
    testsupport::CaseName());
