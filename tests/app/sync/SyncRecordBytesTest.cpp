// The bytes of a stored record stay what they were: a record of the same
// session is written byte for byte as before (earlier versions of the
// program and other readers of these files read exactly this form), and it
// reads back to the same files.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncSession.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

ZVSyncFilePtr made(const QString &uniPath, const QString &local, const QString &remote, const QString &checksum,
                   const QString &prefix, qint64 size, qint64 type, qint64 changed)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setTexts(uniPath, local, checksum, prefix);
    file->setRemoteAbsPath(remote);
    file->setSize(size);
    file->setType(type);
    file->setChangedType(changed);
    return file;
}

void put(ZVSyncFileMap &side, const ZVSyncFilePtr &file)
{
    side.insert(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()), file);
}

// Both sides of a small record with what its writer treats apart: texts
// the two sides share and texts they do not, a uniPath that is its own key,
// upper- and lower-case hashes, empty and unset texts, a name beyond
// Latin-1, negative and wide integers, and a key without a file.
ZVSyncSessionPtr smallSession()
{
    auto session = std::make_shared<ZVSyncSession>();
    session->setStartTime(QDateTime::fromMSecsSinceEpoch(1760000000123, QTimeZone::utc()));
    session->setEndTime(QDateTime::fromMSecsSinceEpoch(1760000042500, QTimeZone::utc()));
    const QString img = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG");
    const QString lower = QStringLiteral("/ROOT__DIR/dcim/camera/lower.jpg");
    const QString paris = QStringLiteral("/SDCARD__DIR/Pictures/Été à Paris 🗼.jpg");
    const QString hashUpper = QStringLiteral("0CC175B9C0F1B6A831C399E269772661");
    const QString hashLower = QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f");
    ZVSyncFileMap &one = *session->filesDict1AfterSync();
    ZVSyncFileMap &two = *session->filesDict2AfterSync();
    put(one, made(img,
                  QStringLiteral("/home/u/.local/share/Tandemo/DeviceCache/M/Photo/ROOT__DIR/DCIM___Camera/"
                                 "IMG_0001.JPG"),
                  QString(), hashUpper, hashUpper.toLower(), 2097152, 1, 0));
    put(one, made(lower, QStringLiteral("/lib/lower.jpg"), QString(), hashLower, QString(), 0, 3, 6));
    put(one, made(paris, QStringLiteral(""), QString(), QStringLiteral("abc"), QStringLiteral(""), 9876543210, 1, 4));
    put(one, made(QStringLiteral("/ROOT__DIR/DCIM/neg.jpg"), QString(), QString(), QString(), QString(), -1, 1000, -5));
    one.insert(QStringLiteral("/root__dir/dcim/none.jpg"), nullptr);
    put(two, made(img, QString(), QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_0001.JPG"), hashUpper,
                  hashUpper.toLower(), 2097152, 1, 0));
    put(two, made(QStringLiteral("/ROOT__DIR/DCIM/Camera/Lower.jpg"), QString(),
                  QStringLiteral("/storage/emulated/0/DCIM/Camera/Lower.jpg"), hashUpper, QString(), 12, 1, 2));
    put(two, made(paris, QString(), QStringLiteral("/storage/1234-ABCD/Pictures/Été à Paris 🗼.jpg"),
                  QStringLiteral("abc"), QStringLiteral(""), 9876543210, 1, 4));
    put(two, made(QStringLiteral("/ROOT__DIR/DCIM/phone.jpg"), QString(), QStringLiteral(""), hashLower, hashLower, 5,
                  1, 0));
    two.insert(QStringLiteral("/root__dir/dcim/gone.jpg"), nullptr);
    return session;
}

// Thousands of files on each side, so references take four bytes, with the
// sides alike, apart in one text, or on one side only, in turn.
ZVSyncSessionPtr largeSession()
{
    auto session = std::make_shared<ZVSyncSession>();
    session->setStartTime(QDateTime::fromMSecsSinceEpoch(1760000000000, QTimeZone::utc()));
    for (int i = 0; i < 4000; ++i) {
        const QString name = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        const QString hash = QStringLiteral("%1").arg(i * 7919, 32, 16, QLatin1Char('0')).toUpper();
        const QString phonePath = QStringLiteral("/storage/emulated/0") + name.mid(10);
        if (i % 5 != 4)
            put(*session->filesDict1AfterSync(),
                made(name, QStringLiteral("/lib/Photo") + name, QString(), hash, hash.left(8), i, 1, 0));
        if (i % 5 == 3)
            continue;
        put(*session->filesDict2AfterSync(), made(i % 5 == 2 ? name.toLower() : name, QString(), phonePath,
                                                  i % 5 == 1 ? hash.toLower() : hash, hash.left(8), i, 1, i % 3));
    }
    return session;
}

// Tens of thousands of files a side, written in several runs, with fields
// whose names are first needed far into a side: the phone path on the
// computer's side appears in a few files from the third thousand on, the
// short hash only past the fifth, and the computer's path on the phone's
// side once near the end; names beyond Latin-1 here and there.
ZVSyncSessionPtr lateNamesSession()
{
    auto session = std::make_shared<ZVSyncSession>();
    session->setStartTime(QDateTime::fromMSecsSinceEpoch(1760000000000, QTimeZone::utc()));
    session->setEndTime(QDateTime::fromMSecsSinceEpoch(1760000099000, QTimeZone::utc()));
    for (int i = 0; i < 21000; ++i) {
        const QString name = i % 997 == 5
                                 ? QStringLiteral("/ROOT__DIR/DCIM/Été/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'))
                                 : QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        const QString hash = QStringLiteral("%1").arg(qint64(i) * 104729, 32, 16, QLatin1Char('0'));
        const QString phonePath = QStringLiteral("/storage/emulated/0") + name.mid(10);
        if (i % 7 != 6) {
            auto file = made(name, QStringLiteral("/lib/Photo") + name, QString(), hash,
                             i > 5000 && i % 3 == 0 ? hash.left(8) : QString(), i, 1, 0);
            if (i >= 2500 && i % 1500 == 1000)
                file->setRemoteAbsPath(phonePath);
            put(*session->filesDict1AfterSync(), file);
        }
        if (i % 11 == 10) {
            session->filesDict2AfterSync()->insert(name.toLower() + QStringLiteral(".gone"), nullptr);
            continue;
        }
        put(*session->filesDict2AfterSync(),
            made(i % 5 == 2 ? name.toLower() : name, i == 19000 ? QStringLiteral("/lib/late") : QString(), phonePath,
                 i % 13 == 0 ? QString() : (i % 4 == 1 ? hash.toUpper() : hash), i % 9 == 0 ? hash.left(8) : QString(),
                 i, 1, i % 3));
    }
    return session;
}

QByteArray written(const ZVSyncSession &session)
{
    QByteArray bytes;
    EXPECT_TRUE(session.writeArchiveTo([&bytes](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    }));
    return bytes;
}

// The small session as the writer wrote it before it read the texts of a
// file in one pass.
const char *const SmallRecord =
    "YnBsaXN0MDBVJG51bGxdWlZTeW5jU2Vzc2lvbltaVkJhc2VNb2RlbFhOU09iamVjdKMAAgADAARYJGNsYXNzZXNaJGNsYXNzbmFtZdIABgAHAA"
    "UAAoACV05TLnRpbWVWJGNsYXNzI0HHS9fAD752Vk5TRGF0ZaIADQAE0gAGAAcADgANgAPSAAoACwAMABAjQcdL19VAAADSAAoACwASABBfECMv"
    "Uk9PVF9fRElSL2RjaW0vY2FtZXJhL2ltZ18wMDAxLmpwZ4AHWlpWU3luY0ZpbGWjABcAAwAE0gAGAAcAGAAXgAhbY2hhbmdlZFR5cGUQAF8QID"
    "BDQzE3NUI5QzBGMUI2QTgzMUMzOTlFMjY5NzcyNjYxWGNoZWNrc3VtgAlfEFUvaG9tZS91Ly5sb2NhbC9zaGFyZS9UYW5kZW1vL0RldmljZUNh"
    "Y2hlL00vUGhvdG8vUk9PVF9fRElSL0RDSU1fX19DYW1lcmEvSU1HXzAwMDEuSlBHXGxvY2FsQWJzUGF0aIAKXxAgMGNjMTc1YjljMGYxYjZhOD"
    "MxYzM5OWUyNjk3NzI2NjFZcHJlZml4TUQ1gAtUc2l6ZRIAIAAAVHR5cGUQAV8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAwMDEuSlBH"
    "V3VuaVBhdGiADNgACwAbAB4AIQAkACYAKAArABoAHAAfACIAJQAnACkALIANXxAgL1JPT1RfX0RJUi9kY2ltL2NhbWVyYS9sb3dlci5qcGeADh"
    "AGXxAgOTJlYjVmZmVlNmFlMmZlYzNhZDcxYzc3NzUzMTU3OGaAD14vbGliL2xvd2VyLmpwZ4AQEAAQA4AO1wALABsAHgAhACYAKAArABoAMQAz"
    "ADUANgA3ADiAEV8QFy9ST09UX19ESVIvZGNpbS9uZWcuanBngBIT//////////sT//////////8RA+hfEBcvUk9PVF9fRElSL0RDSU0vbmVnLm"
    "pwZ4AT1QALABsAJgAoACsAGgA9AD4APwBBgBRvECgALwBTAEQAQwBBAFIARABfAF8ARABJAFIALwBwAGkAYwB0AHUAcgBlAHMALwDpAHQA6QAg"
    "AOAAIABwAGEAcgBpAHMAINg93fwALgBqAHAAZ4AVEARTYWJjgBZQgBdQgBgTAAAAAkywFuoQAW8QKAAvAFMARABDAEEAUgBEAF8AXwBEAEkAUg"
    "AvAFAAaQBjAHQAdQByAGUAcwAvAMkAdADpACAA4AAgAFAAYQByAGkAcwAg2D3d/AAuAGoAcABngBnYAAsAGwAeACEAJAAmACgAKwAaAEYASABK"
    "AEwATQBOAFCAGl8QGC9yb290X19kaXIvZGNpbS9ub25lLmpwZ4AbgABXTlMua2V5c1pOUy5vYmplY3RzpQAWADAAPABFAFSlAC4AOgBDAFIAVV"
    "8QE05TTXV0YWJsZURpY3Rpb25hcnlcTlNEaWN0aW9uYXJ5owBaAFsABNIABgAHAFwAWoAc0wBWAFcACwBYAFkAXoAHEACACYALXxAsL3N0b3Jh"
    "Z2UvZW11bGF0ZWQvMC9EQ0lNL0NhbWVyYS9JTUdfMDAwMS5KUEddcmVtb3RlQWJzUGF0aIAeEgAgAAAQAYAM2AALABsAHgAkAGUAJgAoACsAGg"
    "BhAGIAYwBmAGcAaABpgB+ADhACXxAgMENDMTc1QjlDMEYxQjZBODMxQzM5OUUyNjk3NzI2NjGAIF8QKS9zdG9yYWdlL2VtdWxhdGVkLzAvRENJ"
    "TS9DYW1lcmEvTG93ZXIuanBngCEQDBABXxAgL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9Mb3dlci5qcGeAItcACwAbAB4AZQAmACgAKwAaAG0Abw"
    "BxAHIAcwB1gCNfEBkvUk9PVF9fRElSL2RjaW0vcGhvbmUuanBngCQQAF8QIDkyZWI1ZmZlZTZhZTJmZWMzYWQ3MWM3Nzc1MzE1NzhmgCVfECA5"
    "MmViNWZmZWU2YWUyZmVjM2FkNzFjNzc3NTMxNTc4ZoAmUIAnEAUQAV8QGS9ST09UX19ESVIvRENJTS9waG9uZS5qcGeAKNgACwAbAB4AJABlAC"
    "YAKAArABoAegB8AH4AgACBAIIAhIApgBUQBIAWgBhvEC4ALwBzAHQAbwByAGEAZwBlAC8AMQAyADMANAAtAEEAQgBDAEQALwBQAGkAYwB0AHUA"
    "cgBlAHMALwDJAHQA6QAgAOAAIABQAGEAcgBpAHMAINg93fwALgBqAHAAZ4AqEwAAAAJMsBbqEAGAGdgACwAbAB4AJABlACYAKAArABoAiACJAI"
    "oAjACNAI4Aj4ArXxAYL3Jvb3RfX2Rpci9kY2ltL2dvbmUuanBngCyAAKUAYABsAHkAhwCTpQBrAHcAhgCRAJTTAFYAVwALAJUAlgBeV2VuZFRp"
    "bWVfEBNmaWxlc0RpY3QxQWZ0ZXJTeW5jXxATZmlsZXNEaWN0MkFmdGVyU3luY1lzdGFydFRpbWWABYAGgB2ABNUACwCXAJgAmQCaAAkAmwCcAJ"
    "0Anq8QLQAAAAEACAAPABEAEwAUABUAGQAdACAAIwAqAC0ALwAyADQAOQA7AEAAQgBEAEcASQBLAE8AUQBTAF0AXwBkAGoAbgBwAHQAdgB4AHsA"
    "fQB/AIMAhQCLAJAAklRyb290gAHRAKAAoVkkYXJjaGl2ZXJYJG9iamVjdHNUJHRvcFgkdmVyc2lvbl8QD05TS2V5ZWRBcmNoaXZlchIAAYag1A"
    "CjAKQApQCmAKcAnwCiAKgACAdXAA4AHAAoADEAOABBAEwAVQBXAF8AZgBvAHYAewCEAIYAjwCYBGUAoQDHAMkA1ADbAOQA5gDyAPQBFwEgASIB"
    "egGHAYkBrAG2AbgBvQHCAccByQHvAfcB+QIaAhwCPwJBAkMCZgJoAncCeQJ7An0CfwKcAp4CuAK6AsMCzALPAukC6wMAAwIDVQNXA1kDXQNfA2"
    "ADYgNjA2UDbgNwA8MDxQPmA+gEAwQFBAcEDwQaBCUEMARGBFMEWgRjBwQEcgR0BHYEeAR6BKkEtwS5BL4EwATCBOME5QTnBOkFDAUOBToFPAU+"
    "BUAFYwVlBYIFhAWgBaIFpAXHBckF7AXuBe8F8QXzBfUGEQYTBjQGNgY4BjoGPAY+Bp0GnwaoBqoGrAbNBs8G6gbsBu4G+QcRBxkHLwdFB08HUQ"
    "dTB1UHbAfJB84H0AfVB98H6AftB/YICAgNAAAAAAAAAgIAAAAAAAAAqgAAAAAAAACpAAAAAAAACB4=";
const char *const LateNamesRecordSha256 = "bd4a93acdceec9668c0e5c6db8eebaec9768537aee366937ecccefd0ae89f4e0";
const char *const LargeRecordSha256 = "6b64b13ee9639f6a6b362b9505f84cf8863835de02e35e2060d385b7041996e0";

TEST(SyncRecordBytes, ASessionIsWrittenByteForByteAsBefore)
{
    const QByteArray bytes = written(*smallSession());
    EXPECT_EQ(QString::fromLatin1(bytes.toBase64()), QString::fromLatin1(SmallRecord));
    const QByteArray large = written(*largeSession());
    EXPECT_EQ(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex(), QByteArray(LargeRecordSha256));
    const QByteArray late = written(*lateNamesSession());
    EXPECT_EQ(QCryptographicHash::hash(late, QCryptographicHash::Sha256).toHex(), QByteArray(LateNamesRecordSha256));
}

} // namespace
