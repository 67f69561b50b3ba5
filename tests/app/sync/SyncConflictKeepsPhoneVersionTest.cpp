// Two-way syncs of a photo changed on both sides since the last run (the
// phone's version P, the library's L): L takes the photo's name on both
// sides and P is kept on both under a copy's name "IMG_1_<digits>.jpg". P
// is never lost: an earlier copy is only used again when it holds P whole
// (sharing P's size and first bytes is not enough). When L is put there,
// P (kept in the copy) leaves the name; a version the phone made meanwhile
// (even one sharing P's identity) stays live at the name and the photo is
// named, and so does a folder put there, named as a name clash.

#include "SyncNotSyncedTestSupport.h"

#include "Categories/NSFileManager+MD5.h"
#include "support/CaseName.h"
#include "sync/ZVSyncStepGroup.h"

namespace {

using syncharness::contentsBelow;
using syncharness::libraryFolder;
using syncharness::NotSynced;
using syncharness::notSyncedOf;
using syncharness::SyncHarness;
using syncharness::writeFile;

QByteArray photo(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 47) % 360, 210, 140), 8 * (4 + n), 8 * (3 + n));
}

// The same size and first bytes as the photo (so the same identity under one
// name), other bytes further on.
QByteArray sameStartOtherEnd(const QByteArray &bytes)
{
    QByteArray other = bytes;
    const qsizetype at = other.size() - 40;
    other[at] = char(other.at(at) ^ 0x5a);
    return other;
}

// The names below which a side holds exactly these bytes.
QStringList namesHolding(const QMap<QString, QByteArray> &contents, const QByteArray &bytes)
{
    QStringList names;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        if (it.value() == bytes)
            names.append(it.key());
    return names;
}

const QString Photo = QStringLiteral("DCIM/Camera/IMG_1.jpg");
const QString EarlierCopy = QStringLiteral("DCIM/Camera/IMG_1_5.jpg");

class SyncConflictTest : public ::testing::Test
{
protected:
    SyncConflictTest()
    {
        for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                      ZVSynchManager::fileSyncTrackFolderPath()})
            QDir(folder).removeRecursively();
    }
    ~SyncConflictTest() override { ZVSyncStepGroup::conflictOverwriteHook() = nullptr; }

    QMap<QString, QByteArray> phoneContents() const
    {
        QMap<QString, QByteArray> contents = contentsBelow(h.phoneFolder().storagePath());
        for (auto it = contents.begin(); it != contents.end();)
            it = it.key().startsWith(QLatin1Char('.')) ? contents.erase(it) : std::next(it);
        return contents;
    }
    static QMap<QString, QByteArray> libraryContents()
    {
        QMap<QString, QByteArray> contents;
        for (const QString &file : SyncHarness::libraryFiles())
            contents.insert(
                file.mid(QStringLiteral("ROOT__DIR/").size()).replace(QStringLiteral("___"), QStringLiteral("/")),
                testsupport::readFile(libraryFolder() + QLatin1Char('/') + file));
        return contents;
    }
    QMap<QString, QByteArray> phoneTrash() const { return contentsBelow(h.phoneFolder().trashPath()); }

    // IMG_1.jpg synced as `synced`, then changed to P on the phone and to L
    // in the library.
    void conflictOf(const QByteArray &synced, const QByteArray &p, const QByteArray &l)
    {
        h.putOnPhone(Photo, synced);
        const syncharness::RunOutcome first = h.runTwoWay(true);
        ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
        ASSERT_EQ(SyncHarness::inLibrary(Photo), synced);
        h.putOnPhone(Photo, p);
        writeFile(SyncHarness::libraryFile(Photo), l);
    }

    SyncHarness h;
};

// ---- An earlier copy of the same name pattern ----

// What IMG_1_5.jpg holds on each side when IMG_1.jpg comes into conflict:
// P itself (a copy an earlier run made) or bytes that only share P's size
// and first bytes.
struct EarlierCopyCase
{
    const char *name;
    bool libraryHoldsP;
    bool phoneHoldsP;
};

class SyncConflictEarlierCopyTest : public SyncConflictTest, public ::testing::WithParamInterface<EarlierCopyCase>
{
};

TEST_P(SyncConflictEarlierCopyTest, ThePhonesVersionIsKeptWholeOnBothSidesAndTheEarlierCopyStays)
{
    const QByteArray p = photo(2);
    const QByteArray l = photo(3);
    const QByteArray lookalike = sameStartOtherEnd(p);
    ASSERT_EQ(NSFileManagerMD5::getMD5WithFileNameData(QStringLiteral("IMG_1_5.jpg"), lookalike),
              NSFileManagerMD5::getMD5WithFileNameData(QStringLiteral("IMG_1_5.jpg"), p));
    // The earlier copy is synced like any photo; then each side's bytes
    // are set as the case has them (the identity of both is the same, so
    // no run sees a change).
    h.putOnPhone(EarlierCopy, lookalike);
    conflictOf(photo(1), p, l);
    const QByteArray onLibrary = GetParam().libraryHoldsP ? p : lookalike;
    const QByteArray onPhone = GetParam().phoneHoldsP ? p : lookalike;
    writeFile(SyncHarness::libraryFile(EarlierCopy), onLibrary);
    h.putOnPhone(EarlierCopy, onPhone);

    const syncharness::RunOutcome run = h.runTwoWay(true);
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());

    const QMap<QString, QByteArray> phone = phoneContents();
    const QMap<QString, QByteArray> library = libraryContents();
    EXPECT_EQ(phone.value(Photo), l);
    EXPECT_EQ(library.value(Photo), l);
    // The earlier copy holds what it held on each side.
    EXPECT_EQ(phone.value(EarlierCopy), onPhone);
    EXPECT_EQ(library.value(EarlierCopy), onLibrary);
    // P is live on both sides under one name: the earlier copy when it held
    // P on both, else a new copy.
    const QStringList keptOnPhone = namesHolding(phone, p);
    const QStringList keptInLibrary = namesHolding(library, p);
    ASSERT_FALSE(keptOnPhone.isEmpty()) << "the phone's version is not on the phone";
    ASSERT_FALSE(keptInLibrary.isEmpty()) << "the phone's version is not in the library";
    const bool reused = GetParam().libraryHoldsP && GetParam().phoneHoldsP;
    if (reused) {
        EXPECT_EQ(keptOnPhone, QStringList{EarlierCopy});
        EXPECT_EQ(keptInLibrary, QStringList{EarlierCopy});
    } else {
        QStringList newCopies = keptOnPhone;
        newCopies.removeAll(EarlierCopy);
        ASSERT_EQ(newCopies.size(), 1) << testing::PrintToString(keptOnPhone);
        const QString copy = newCopies.first();
        EXPECT_TRUE(copy.startsWith(QStringLiteral("DCIM/Camera/IMG_1_")) && copy != EarlierCopy) << copy.toStdString();
        EXPECT_TRUE(keptInLibrary.contains(copy)) << testing::PrintToString(keptInLibrary);
    }
    // No photo but those three on either side, and nothing in the bin.
    EXPECT_EQ(phone.size(), reused ? 2 : 3) << testing::PrintToString(phone.keys());
    EXPECT_EQ(library.size(), reused ? 2 : 3) << testing::PrintToString(library.keys());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());

    // The next run finds nothing to do.
    const syncharness::RunOutcome next = h.runTwoWay(false);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(phoneContents(), phone);
    EXPECT_EQ(libraryContents(), library);
}

INSTANTIATE_TEST_SUITE_P(EarlierCopies, SyncConflictEarlierCopyTest,
                         ::testing::Values(EarlierCopyCase{"OtherBytesOnBothSides", false, false},
                                           EarlierCopyCase{"OtherBytesOnThePhoneOnly", true, false},
                                           EarlierCopyCase{"OtherBytesInTheLibraryOnly", false, true},
                                           EarlierCopyCase{"ThePhonesVersionOnBothSides", true, true}),
                         testsupport::CaseName());

// A run killed right after the library's copy of P got its name leaves that
// copy behind; the next run keeps P in it (one copy on each side), and
// passes over a look-alike copy that only shares P's first bytes.
TEST_F(SyncConflictTest, ACopyLeftByAKilledRunIsUsedAgainAndALookAlikeIsNot)
{
    const QByteArray p = photo(2);
    const QByteArray l = photo(3);
    h.putOnPhone(EarlierCopy, sameStartOtherEnd(p));
    conflictOf(photo(1), p, l);

    h.runAndKillAt(QStringLiteral("renamed:*/DCIM___Camera/IMG_1_[0-9][0-9][0-9]*.jpg"));
    const QStringList leftInLibrary = namesHolding(libraryContents(), p);
    ASSERT_EQ(leftInLibrary.size(), 1) << testing::PrintToString(libraryContents().keys());
    const QString copy = leftInLibrary.first();
    ASSERT_NE(copy, EarlierCopy);

    const syncharness::RunOutcome run = h.runTwoWay(true);
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    const QMap<QString, QByteArray> phone = phoneContents();
    const QMap<QString, QByteArray> library = libraryContents();
    EXPECT_EQ(namesHolding(phone, p), QStringList{copy});
    EXPECT_EQ(namesHolding(library, p), QStringList{copy});
    EXPECT_EQ(phone.value(Photo), l);
    EXPECT_EQ(library.value(Photo), l);
    EXPECT_EQ(phone.value(EarlierCopy), sameStartOtherEnd(p));
    EXPECT_EQ(library.value(EarlierCopy), sameStartOtherEnd(p));
    EXPECT_EQ(phone.size(), 3) << testing::PrintToString(phone.keys());
    EXPECT_EQ(library.size(), 3) << testing::PrintToString(library.keys());
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
}

// ---- The phone changes while the conflict is resolved ----

// What the phone puts at the photo's name after the sync read P and before
// L is put there.
struct MeanwhileCase
{
    const char *name;
    // Changes the phone, given P; answers the version the phone then holds
    // at the photo's name (none when P itself still stands there: it is kept
    // in the copy already).
    std::function<QByteArray(SyncHarness &, const QByteArray &p)> change;
    // A folder stays and the photo is named as a name clash.
    bool folder;
};

class SyncConflictMeanwhileTest : public SyncConflictTest, public ::testing::WithParamInterface<MeanwhileCase>
{
};

const QByteArray &newerPhoneVersion()
{
    static const QByteArray bytes = photo(4);
    return bytes;
}

TEST_P(SyncConflictMeanwhileTest, WhatThePhoneMadeMeanwhileIsNeverWrittenOver)
{
    const QByteArray p = photo(2);
    const QByteArray l = photo(3);
    conflictOf(photo(1), p, l);
    int calls = 0;
    QByteArray madeMeanwhile;
    ZVSyncStepGroup::conflictOverwriteHook() = [&](const QString &uniPath) {
        ++calls;
        EXPECT_EQ(uniPath, syncharness::uniPathOf(Photo));
        madeMeanwhile = GetParam().change(h, p);
    };

    const syncharness::RunOutcome run = h.runTwoWay(true);
    ZVSyncStepGroup::conflictOverwriteHook() = nullptr;
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(calls, 1);

    const QMap<QString, QByteArray> phone = phoneContents();
    const QMap<QString, QByteArray> library = libraryContents();
    // P is kept on both sides under one copy's name; L stays in the library.
    const QStringList keptOnPhone = namesHolding(phone, p);
    ASSERT_EQ(keptOnPhone.size(), 1) << testing::PrintToString(phone.keys());
    EXPECT_TRUE(keptOnPhone.first().startsWith(QStringLiteral("DCIM/Camera/IMG_1_")));
    EXPECT_EQ(namesHolding(library, p), keptOnPhone);
    EXPECT_EQ(library.value(Photo), l);
    EXPECT_EQ(SyncHarness::binFiles(), QStringList());
    if (GetParam().folder) {
        const QString folder = h.phoneFile(Photo);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/inner.jpg")), newerPhoneVersion());
        EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/note.txt")), QByteArray("kept"));
        EXPECT_TRUE(phoneTrash().isEmpty()) << testing::PrintToString(phoneTrash().keys());
        const NotSynced notSynced = notSyncedOf(run);
        EXPECT_EQ(notSynced.reasons,
                  (QMap<QString, ZVSyncNotSyncedReason>{{Photo, ZVSyncNotSyncedReason::NameTakenByOtherKind}}))
            << notSynced.description.toStdString();
        return;
    }
    // The version the copy keeps is not kept twice.
    EXPECT_TRUE(phoneTrash().isEmpty()) << testing::PrintToString(phoneTrash().keys());
    if (madeMeanwhile.isEmpty()) {
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        EXPECT_EQ(phone.value(Photo), l);
        return;
    }
    // A version the phone made after the run read P is not the one the run
    // means to replace: it stays live at its name, and the photo is named.
    EXPECT_EQ(phone.value(Photo), madeMeanwhile);
    const NotSynced notSynced = notSyncedOf(run);
    EXPECT_EQ(notSynced.reasons,
              (QMap<QString, ZVSyncNotSyncedReason>{{Photo, ZVSyncNotSyncedReason::NameTakenMeanwhile}}))
        << notSynced.description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SyncConflictMeanwhileTest,
    ::testing::Values(MeanwhileCase{"Nothing", [](SyncHarness &, const QByteArray &) { return QByteArray(); }, false},
                      MeanwhileCase{"ANewVersion",
                                    [](SyncHarness &h, const QByteArray &) {
                                        h.putOnPhone(Photo, newerPhoneVersion());
                                        return newerPhoneVersion();
                                    },
                                    false},
                      // Same name, size and first bytes as P: only a whole
                      // comparison tells it from the copy.
                      MeanwhileCase{"ALookAlikeOfTheVersionRead",
                                    [](SyncHarness &h, const QByteArray &p) {
                                        h.putOnPhone(Photo, sameStartOtherEnd(p));
                                        return sameStartOtherEnd(p);
                                    },
                                    false},
                      MeanwhileCase{"AFolderInThePhotosPlace",
                                    [](SyncHarness &h, const QByteArray &) {
                                        h.removeFromPhone(Photo);
                                        writeFile(h.phoneFile(Photo) + QStringLiteral("/inner.jpg"),
                                                  newerPhoneVersion());
                                        writeFile(h.phoneFile(Photo) + QStringLiteral("/note.txt"), "kept");
                                        return QByteArray();
                                    },
                                    true}),
    testsupport::CaseName());

} // namespace
