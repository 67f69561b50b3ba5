// A record of the last sync written by an earlier version of the program
// (before sync files were kept packed) still reads back field for field, and
// writing it again gives a record that reads back the same.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncSession.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Two sides: the first holds IMG_0001.JPG (upper-case hashes, a Mac path) and
// twin.jpg (lower-case hash, an empty Mac path, a phone path, no short hash,
// type 3, changed 6); the second a photo with a name outside Latin-1 and an
// emoji (checksum "abc", an empty short hash, size 9,876,543,210, changed 4)
// and twin.jpg again.
const char *const EarlierRecord =
    "YnBsaXN0MDDUAQNlaQIEZmpZJGFyY2hpdmVyXxAPTlNLZXllZEFyY2hpdmVyWCRvYmplY3RzrxAcBQYRGBsfISssPD0+P0BDRExNTk9QVFpbXG"
    "JjZFUkbnVsbNUHCQsNDwgKDA4QViRjbGFzc4ACV2VuZFRpbWWABV8QE2ZpbGVzRGljdDFBZnRlclN5bmOABl8QE2ZpbGVzRGljdDJBZnRlclN5"
    "bmOAFVlzdGFydFRpbWWABNISFxMUWCRjbGFzc2VzoxQVFl1aVlN5bmNTZXNzaW9uW1pWQmFzZU1vZGVsWE5TT2JqZWN0WiRjbGFzc25hbWXSEh"
    "cZGqIaFlZOU0RhdGXSBx0cHoADV05TLnRpbWUjQcdL18APvnbSBx0cICNBx0vX1UAAANMHIyciJCiAFFdOUy5rZXlzoiUmgAeADlpOUy5vYmpl"
    "Y3RzoikqgAiAD18QIy9ST09UX19ESVIvZGNpbS9jYW1lcmEvaW1nXzAwMDEuanBn2AcuMDI0Njg6LS8xMzU3OTuADVtjaGFuZ2VkVHlwZRAAWG"
    "NoZWNrc3VtgAlcbG9jYWxBYnNQYXRogApZcHJlZml4TUQ1gAtUc2l6ZRIAIAAAVHR5cGUQAVd1bmlQYXRogAxfECAwQ0MxNzVCOUMwRjFCNkE4"
    "MzFDMzk5RTI2OTc3MjY2MV8QVS9ob21lL3UvLmxvY2FsL3NoYXJlL1RhbmRlbW8vRGV2aWNlQ2FjaGUvTS9QaG90by9ST09UX19ESVIvRENJTV"
    "9fX0NhbWVyYS9JTUdfMDAwMS5KUEdfECA5MkVCNUZGRUU2QUUyRkVDM0FENzFDNzc3NTMxNTc4Rl8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEv"
    "SU1HXzAwMDEuSlBH0hIXQUKjQhUWWlpWU3luY0ZpbGVfEB8vUk9PVF9fRElSL2RjaW0vY2FtZXJhL3R3aW4uanBn2AcuMDJINjg6LUVGR0kvSk"
    "sQBoAQgBFdcmVtb3RlQWJzUGF0aIASEAOAE18QIDBjYzE3NWI5YzBmMWI2YTgzMWMzOTllMjY5NzcyNjYxUF8QKC9zdG9yYWdlL2VtdWxhdGVk"
    "LzAvRENJTS9DYW1lcmEvdHdpbi5qcGdfEB8vUk9PVF9fRElSL0RDSU0vQ2FtZXJhL3R3aW4uanBn0hIXUVKjUlMWXxATTlNNdXRhYmxlRGljdG"
    "lvbmFyeVxOU0RpY3Rpb25hcnnTByMnIlVXoiZWgBeiWFmAFoAY2AcuMDJINjg6LUVGR0kvSktvECgALwBTAEQAQwBBAFIARABfAF8ARABJAFIA"
    "LwBwAGkAYwB0AHUAcgBlAHMALwDpAHQA6QAgAOAAIABwAGEAcgBpAHMAINg93fwALgBqAHAAZ9gHLjA0SDY4Oi1dXkdfYDlhEASAGYAaEwAAAA"
    "JMsBbqgBtTYWJjbxAuAC8AcwB0AG8AcgBhAGcAZQAvADEAMgAzADQALQBBAEIAQwBEAC8AUABpAGMAdAB1AHIAZQBzAC8AyQB0AOkAIADgACAA"
    "UABhAHIAaQBzACDYPd38AC4AagBwAGdvECgALwBTAEQAQwBBAFIARABfAF8ARABJAFIALwBQAGkAYwB0AHUAcgBlAHMALwDJAHQA6QAgAOAAIA"
    "BQAGEAcgBpAHMAINg93fwALgBqAHAAZ1QkdG9w0WdoVHJvb3SAAVgkdmVyc2lvbhIAAYagAAgAEQAbAC0ANgBVAFsAZgBtAG8AdwB5AI8AkQCn"
    "AKkAswC1ALoAwwDHANUA4QDqAPUA+gD9AQQBCQELARMBHAEhASoBMQEzATsBPgFAAUIBTQFQAVIBVAF6AYsBjQGZAZsBpAGmAbMBtQG/AcEBxg"
    "HLAdAB0gHaAdwB/wJXAnoCoAKlAqkCtALWAucC6QLrAu0C+wL9Av8DAQMkAyUDUANyA3cDewORA54DpQOoA6oDrQOvA7EDwgQVBCYEKAQqBCwE"
    "NQQ3BDsEmgTtBPIE9QT6BPwFBQAAAAAAAAIBAAAAAAAAAGsAAAAAAAAAAAAAAAAAAAUK";

// The values one file must read back with. A text is given as QString() where it must come back
// null and as "" where it must come back empty, because expectText tells the two apart. The name
// goes only into failure messages.
struct Expected
{
    const char *name;
    QString uniPath;
    QString localAbsPath;
    QString remoteAbsPath;
    QString checksum;
    QString prefixMD5;
    qint64 size;
    qint64 type;
    qint64 changedType;
};

// These paths stand above the Expected values that copy them, since objects of one source file are
// initialised in the order of their definition.
const QString ImgPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG");
const QString TwinPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/twin.jpg");
const QString ParisPath = QStringLiteral("/SDCARD__DIR/Pictures/Été à Paris 🗼.jpg");

// Here remoteAbsPath must come back null, not merely empty: this side's file has no phone path at
// all.
const Expected Img{
    "IMG_0001",
    ImgPath,
    QStringLiteral("/home/u/.local/share/Tandemo/DeviceCache/M/Photo/ROOT__DIR/DCIM___Camera/IMG_0001.JPG"),
    QString(),
    QStringLiteral("0CC175B9C0F1B6A831C399E269772661"),
    QStringLiteral("92EB5FFEE6AE2FEC3AD71C777531578F"),
    2097152,
    1,
    0};
// The reverse mix of Img: localAbsPath must be empty but not null, while prefixMD5 must be null.
// The same values serve both sides, so twin.jpg has to read back alike from each.
const Expected Twin{"twin",
                    TwinPath,
                    QStringLiteral(""),
                    QStringLiteral("/storage/emulated/0/DCIM/Camera/twin.jpg"),
                    QStringLiteral("0cc175b9c0f1b6a831c399e269772661"),
                    QString(),
                    0,
                    3,
                    6};
// The size needs more than 32 bits: cut to 32 it would come back as 9876543210 - 2 * 4294967296 =
// 1286608618, and the size check would fail.
const Expected Paris{"Paris",
                     ParisPath,
                     QString(),
                     QStringLiteral("/storage/1234-ABCD/Pictures/Été à Paris 🗼.jpg"),
                     QStringLiteral("abc"),
                     QStringLiteral(""),
                     9876543210,
                     1,
                     4};

// QString's == takes a null text and an empty one as equal, so the second check is what notices a
// "" that came back as null, or the reverse.
void expectText(const QString &got, const QString &want, const char *name, const char *field)
{
    EXPECT_EQ(got, want) << name << " " << field;
    EXPECT_EQ(got.isNull(), want.isNull()) << name << " " << field;
}

// Compares a whole side. The sizes must match and each expected file must be found, so, with the
// distinct paths given here, a side with an extra file fails as well as one with a file missing. A
// failed ASSERT leaves only this function; the caller goes on to its next check.
void expectSide(const ZVSyncFileMapRef &side, const QList<Expected> &files)
{
    ASSERT_TRUE(side);
    ASSERT_EQ(side->size(), files.size());
    for (const Expected &want : files) {
        // The key is made from uniPath by the program's own function, so this lookup also fails if
        // the keys read from the record are not in that form. value() gives a null pointer for a
        // missing key, which the next line stops at before the file is used.
        const ZVSyncFilePtr file = side->value(ZVSyncFile::lowerUniPathForUniPath(want.uniPath));
        ASSERT_TRUE(file) << want.name;
        expectText(file->uniPath(), want.uniPath, want.name, "uniPath");
        expectText(file->localAbsPath(), want.localAbsPath, want.name, "localAbsPath");
        expectText(file->remoteAbsPath(), want.remoteAbsPath, want.name, "remoteAbsPath");
        expectText(file->checksum(), want.checksum, want.name, "checksum");
        expectText(file->prefixMD5(), want.prefixMD5, want.name, "prefixMD5");
        EXPECT_EQ(file->size(), want.size) << want.name;
        EXPECT_EQ(file->type(), want.type) << want.name;
        EXPECT_EQ(file->changedType(), want.changedType) << want.name;
    }
}

// Both tests end here, so a record read directly and one written again are held to the same
// constants. The times carry 123 and 500 milliseconds, so a reader or writer that rounds to whole
// seconds fails.
void expectEarlierRecord(const ZVSyncSessionPtr &session)
{
    ASSERT_TRUE(session);
    EXPECT_EQ(session->startTime(), QDateTime::fromMSecsSinceEpoch(1760000000123, QTimeZone::utc()));
    EXPECT_EQ(session->endTime(), QDateTime::fromMSecsSinceEpoch(1760000042500, QTimeZone::utc()));
    expectSide(session->filesDict1AfterSync(), {Img, Twin});
    expectSide(session->filesDict2AfterSync(), {Paris, Twin});
}

TEST(SyncRecordCompatibility, ARecordWrittenBeforeFilesWerePackedReadsBackFieldForField)
{
    expectEarlierRecord(ZVSyncSession::sessionWithArchivedData(QByteArray::fromBase64(EarlierRecord)));
}

TEST(SyncRecordCompatibility, AnEarlierRecordWrittenAgainReadsBackTheSame)
{
    // This first reading is only checked for being there, because archivedData() is called on it;
    // its fields are the concern of the test above.
    const ZVSyncSessionPtr read = ZVSyncSession::sessionWithArchivedData(QByteArray::fromBase64(EarlierRecord));
    ASSERT_TRUE(read);
    // The result is compared with the expected values, not with the first reading, so a field lost
    // in either reading or in the writing shows up. The bytes are not compared: the new record may
    // be laid out differently from the earlier one.
    expectEarlierRecord(ZVSyncSession::sessionWithArchivedData(read->archivedData()));
}

} // namespace
