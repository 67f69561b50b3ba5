// What a step group does to real devices: the computer library on a private
// HOME, its recycle bin, and a simulated phone. Each file step on each side
// with its reports and statuses, the metadata records written after file
// steps (as the library's metaDatas.db and the phone's own listing show
// them), the two-sided replacement of a conflict, one-way items, and every
// way a device can fail: a single failure fails only its group, the phone
// gone (code 44) ends the run at once, and no group waits forever.

#include "Categories/NSApplication+Zorvia.h"
#include "SyncStepTestSupport.h"
#include "platform/Clock.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace syncsteptest;
using namespace syncdevicetest;
using testsupport::readFile;

namespace {

const QString CameraPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG");
// File maps are keyed by the path in lower case below the root folder, so every lookup in files1
// or files2 uses this form. In the events a deletion carries the key, while an add and a metadata
// write carry the path with its case kept.
const QString CameraKey = QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg");
const QString CameraRelative = QStringLiteral("DCIM/Camera/IMG_0001.JPG");

// Dividing by 1000.0 keeps the fraction: 1500 ms gives 1.5. Code that compares this with a time
// stored in whole seconds has to round down first.
double nowSeconds()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

// Each test puts photos on the two sides, takes the lists, builds groups from steps and runs them
// as a chain. The delegate hands the groups their file lists and records what they report, and the
// tests compare that record with the files and metadata rows left on each side. GoogleTest builds
// a new fixture per test, but library and bin are shared instances that the fixture does not own.
class SyncStepExecutionTest : public ::testing::Test
{
protected:
    explicit SyncStepExecutionTest(bool holdDeletions = false) : phone(holdDeletions) {}

    // The lists both sides have now, as the session hands them out.
    void listBothSides()
    {
        // Both lists are snapshots. Call this after the photos and metadata of a test are in
        // place; a file that appears or vanishes later leaves the lists as they were, which some
        // tests use on purpose.
        delegate->files1 = macFiles();
        delegate->files2 = phone.files();
    }
    // The group is bound to the delegate held at this moment, so a test that swaps in a new
    // delegate must do so, and fill its lists, before it builds the group.
    ZVSyncStepGroupPtr group(const QList<ZVSyncStepPtr> &steps, const QString &path = CameraKey)
    {
        return makeGroup(path, item, delegate, steps);
    }
    // The side that is changed comes first and the side it is changed from comes second. So
    // fromPhone changes the computer: with the delete type it removes the library's photo, not the
    // phone's.
    ZVSyncStepPtr fromPhone(qint64 type) { return makeStep(type, MacUUID, phone.uuid()); }
    ZVSyncStepPtr toPhone(qint64 type) { return makeStep(type, phone.uuid(), MacUUID); }
    // The changed side is named but the source is left empty, because the star and rotation travel
    // inside the step's record and no file has to be fetched for them.
    ZVSyncStepPtr metaDataFor(const QString &effected, qint64 starred, quint64 rotation,
                              const QString &uniPath = CameraPath)
    {
        return makeStep(ZVSyncStepTypeUpdateMetaData, effected, QString(), record(uniPath, starred, rotation));
    }
    // The phone's star record of a photo, as its listing reports it.
    ZVSyncFileMetaDataPtr phoneRecord(const QString &key = CameraKey)
    {
        // The phone is listed anew on each call, so this shows what was really written there and
        // not what an earlier list said. Null means no photo under the key, or a photo without
        // metadata; callers assert on it before they read fields.
        const ZVSyncFilePtr file = phone.files().value(key);
        return file ? file->metaData() : nullptr;
    }

    BoundPhone phone;
    // Members are initialised in the order they are declared, and item is built from library, so
    // library has to stay above item.
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    ZVSyncItemPtr item = ZVSyncEqualItem::itemWithDevice1Device2FileType(library, BoundPhone::device(), 1);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // The two pictures differ in their bytes, so comparing a file with red or blue tells which
    // side's version ended up there. By habit of these tests blue starts in the library and red on
    // the phone.
    const QByteArray red = jpegBytes(Qt::red);
    const QByteArray blue = jpegBytes(Qt::blue, 40, 30);
};

// The file step runs first and the metadata step after it, and the events show that order: add,
// metadata, then complete for the group.
TEST_F(SyncStepExecutionTest, AComputerSideAddCopiesThePhonePhotoAndStoresTheStepRecord)
{
    phone.phone.writeFile(CameraRelative, red);
    listBothSides();
    // Taken before the run, so it is a lower bound for the update time of the record that the run
    // writes.
    const double before = nowSeconds();
    const ZVSyncStepGroupPtr g = group({fromPhone(ZVSyncStepTypeAdd), metaDataFor(MacUUID, 1, 90)});
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_EQ(readFile(macPath(CameraPath)), red);
    EXPECT_EQ(statuses(g), (QList<qint64>{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess}));
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("add Mac ") + CameraPath, QStringLiteral("metadata ") + CameraPath,
                           QStringLiteral("complete ") + CameraKey}));
    ASSERT_EQ(delegate->added.size(), 1);
    EXPECT_EQ(delegate->added.first()->localAbsPath(), macPath(CameraPath));
    // Record a: a new record for the path, with the step's star and rotation.
    const ZVSyncFileMetaDataPtr stored = storedRecord(library, CameraPath);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->starred(), 1);
    EXPECT_EQ(stored->rotation(), 90u);
    // Rounding the bound down accepts a time kept in whole seconds: with before at 100.7, a stored
    // 100 still passes, while 99 fails.
    EXPECT_GE(stored->updateTime(), std::floor(before));
    EXPECT_NE(delegate->metaDatas.first(), g->steps()[1]->metaData()) << "a new record, not the step's own";
}

// A replace is reported as two file events, a deletion of the old version and an add of the new
// one, although it is a single step with a single status.
TEST_F(SyncStepExecutionTest, AComputerSideReplaceKeepsTheOldVersionInTheBin)
{
    putPhoto(library, CameraPath, blue);
    phone.phone.writeFile(CameraRelative, red);
    listBothSides();
    const ZVSyncStepGroupPtr g = group({fromPhone(ZVSyncStepTypeReplace)});
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_EQ(readFile(macPath(CameraPath)), red);
    // The bin finds a photo by path and type alone, so a bare file object with these two fields is
    // enough to ask where the old version lies.
    const auto inBin = std::make_shared<ZVSyncFile>();
    inBin->setUniPath(CameraPath);
    inBin->setType(1);
    EXPECT_EQ(readFile(bin->localAbsFilePathWithFile(inBin)), blue) << "the replaced photo is not lost";
    EXPECT_EQ(statuses(g), QList<qint64>{ZVSyncStepStatusSuccess});
    // A computer-side step is under way between its two reports.
    EXPECT_EQ(delegate->statusesAtFileReports, (QList<qint64>{ZVSyncStepStatusExecuting, ZVSyncStepStatusSuccess}));
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("del Mac ") + CameraKey, QStringLiteral("add Mac ") + CameraPath,
                           QStringLiteral("complete ") + CameraKey}));
}

// The library's row starts as star 1, rotation 90, and the metadata step carries 0 and 270. Aimed
// at the computer, the step's values land on the row in the bin and are reported; aimed at the
// phone, the bin keeps 1 and 90 and nothing is reported. Both steps end as successes either way.
TEST_F(SyncStepExecutionTest, AComputerSideDeleteMovesThePhotoAndItsMetadataIntoTheBin)
{
    struct Case
    {
        QString uniPath;
        bool metaDataTowardComputer;
        // Record b when toward the computer: the step's star and rotation in
        // the bin; otherwise the bin keeps the record the photo came with.
        qint64 binStarred;
        quint64 binRotation;
        bool reported;
    };
    const QList<Case> cases{
        {CameraPath, true, 0, 270, true},
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0002.JPG"), false, 1, 90, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uniPath.toStdString());
        // A new delegate for each case, since the events of the case before would otherwise stay
        // at the front of the list.
        delegate = std::make_shared<RecordingDelegate>();
        const QString key = ZVSyncFile::lowerUniPathForUniPath(c.uniPath);
        putPhoto(library, c.uniPath, blue);
        ASSERT_FALSE(writeMetaData(library, {record(c.uniPath, 1, 90)}));
        listBothSides();
        // Each case uses its own path, so the group needs the matching key, and the record in the
        // step needs the same path as the photo.
        const ZVSyncStepGroupPtr g =
            group({fromPhone(ZVSyncStepTypeDel),
                   metaDataFor(c.metaDataTowardComputer ? MacUUID : phone.uuid(), 0, 270, c.uniPath)},
                  key);
        ASSERT_EQ(runChain({g}), 1);

        EXPECT_FALSE(QFileInfo::exists(macPath(c.uniPath)));
        QStringList events{QStringLiteral("del Mac ") + key};
        if (c.reported)
            events.append(QStringLiteral("metadata ") + c.uniPath);
        events.append(QStringLiteral("complete ") + key);
        EXPECT_EQ(delegate->events, events);
        EXPECT_EQ(statuses(g), (QList<qint64>{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess}));
        EXPECT_FALSE(storedRecord(library, c.uniPath)) << "the record left the library with the photo";
        const ZVSyncFileMetaDataPtr inBin = storedRecord(bin, c.uniPath);
        ASSERT_TRUE(inBin);
        EXPECT_EQ(inBin->starred(), c.binStarred);
        EXPECT_EQ(inBin->rotation(), c.binRotation);
    }
}

// The hold is set when the phone member is constructed, and TEST_F creates fixtures without
// arguments, so a subclass is what passes the flag on.
class HeldPhoneDeletionTest : public SyncStepExecutionTest
{
protected:
    HeldPhoneDeletionTest() : SyncStepExecutionTest(true) {}
};

TEST_F(HeldPhoneDeletionTest, AComputerSideDeleteAsksNothingOfThePhoneAndLeavesWhatStandsThere)
{
    putPhoto(library, CameraPath, blue);
    // The phone deleted the photo; a photo it saved at the name since is
    // not the one the step carries, and the phone's deletions are held, so
    // a group that asked the phone for anything would not end.
    phone.phone.writeFile(CameraRelative, red);
    listBothSides();
    const ZVSyncStepGroupPtr g = group({fromPhone(ZVSyncStepTypeDel)});
    ASSERT_EQ(runChain({g}), 1) << "the group ended without the phone";
    EXPECT_EQ(statuses(g), QList<qint64>{ZVSyncStepStatusSuccess});
    EXPECT_FALSE(QFileInfo::exists(macPath(CameraPath))) << "the library's copy went";
    EXPECT_EQ(readFile(phone.phone.local(CameraRelative)), red) << "the phone's new photo stays";
    // The held deletions are let go before the fixture, and the simulated phone with it, is torn
    // down.
    phone.phone.allowAllDeletions();
}

// Unlike on the computer, the phone gets a record even when the group holds no metadata step: the
// star and rotation then come from the library photo in the list, and fall back to 0 and 0 if it
// has none.
TEST_F(SyncStepExecutionTest, APhoneSideAddSendsTheLibraryPhotoAndThenItsRecord)
{
    struct Case
    {
        const char *name;
        // Metadata of the library photo, as the library list gives it.
        ZVSyncFileMetaDataPtr sourceMetaData;
        // The metadata step toward the phone (record d), or none (record e).
        ZVSyncStepPtr metaDataStep;
        qint64 phoneStarred;
        quint64 phoneRotation;
    };
    const QList<Case> cases{
        {"record d: the step's star and rotation", nullptr, metaDataFor(phone.uuid(), 1, 180), 1, 180},
        {"record e: the library's star and rotation", record(CameraPath, 1, 90), nullptr, 1, 90},
        {"record e: an unset star is no star", record(CameraPath, -1, 270), nullptr, 0, 270},
        {"record e: no metadata at all", nullptr, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        // The photo sent by the case before is removed, so that each case is a true add and not an
        // add onto an existing file.
        QFile::remove(phone.phone.local(CameraRelative));
        putPhoto(library, CameraPath, blue);
        // The lists must be taken before the metadata is set, because it is set on the file object
        // inside files1, and taking the lists again would put a new map in its place.
        listBothSides();
        (*delegate->files1)[CameraKey]->setMetaData(c.sourceMetaData);
        QList<ZVSyncStepPtr> steps{toPhone(ZVSyncStepTypeAdd)};
        if (c.metaDataStep)
            steps.append(c.metaDataStep);
        const ZVSyncStepGroupPtr g = group(steps);
        ASSERT_EQ(runChain({g}), 1);

        EXPECT_EQ(readFile(phone.phone.local(CameraRelative)), blue);
        EXPECT_EQ(delegate->events,
                  (QStringList{QStringLiteral("add phone ") + CameraPath, QStringLiteral("complete ") + CameraKey}))
            << "metadata on the phone is not reported";
        EXPECT_FALSE(g->isFailure());
        // A record is required in all four cases, including the last, where neither a step nor the
        // library photo supplied one.
        const ZVSyncFileMetaDataPtr written = phoneRecord();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->starred(), c.phoneStarred);
        EXPECT_EQ(written->rotation(), c.phoneRotation);
    }
}

// After the file step only one metadata step is carried out. The second stays ready, and the group
// still completes without counting as failed.
TEST_F(SyncStepExecutionTest, APhoneSideDeleteRemovesTheComputersRowAndLooksAtOnlyTheFirstMetadataStep)
{
    phone.phone.writeFile(CameraRelative, red);
    // The row is written although the library has no such photo, so that its absence at the end
    // shows the run removed it.
    ASSERT_FALSE(writeMetaData(library, {record(CameraPath, 0, 0)}));
    listBothSides();
    const ZVSyncStepPtr second = metaDataFor(MacUUID, 0, 90);
    const ZVSyncStepGroupPtr g = group({toPhone(ZVSyncStepTypeDel), metaDataFor(MacUUID, 1, 180), second});
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_FALSE(QFileInfo::exists(phone.phone.local(CameraRelative)));
    EXPECT_FALSE(phone.files().contains(CameraKey));
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("del phone ") + CameraKey, QStringLiteral("complete ") + CameraKey}));
    EXPECT_EQ(statuses(g), (QList<qint64>{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess, ZVSyncStepStatusReady}));
    // Toward the computer, which no longer has the photo, its row goes
    // rather than take the step's star for the next photo of the path.
    EXPECT_FALSE(storedRecord(library, CameraPath));
}

// A run that deletes a photo on the phone and holds a metadata step toward
// the phone (a one-way run after a delete in the library) ends the group as
// done: the photo is gone, and so is anything to write for it.
TEST_F(SyncStepExecutionTest, APhoneSideDeleteWithMetadataTowardThePhoneSucceeds)
{
    phone.phone.writeFile(CameraRelative, red);
    listBothSides();
    const ZVSyncStepGroupPtr g = group({toPhone(ZVSyncStepTypeDel), metaDataFor(phone.uuid(), -1, 9999)});
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_FALSE(QFileInfo::exists(phone.phone.local(CameraRelative)));
    EXPECT_FALSE(g->isFailure()) << g->failureError().description().toStdString();
    EXPECT_EQ(statuses(g), (QList<qint64>{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess}));
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("del phone ") + CameraKey, QStringLiteral("complete ") + CameraKey}));
}

// The old version is reported as deleted before the new one is added, as on the computer side, and
// the record follows the file without an event of its own.
TEST_F(SyncStepExecutionTest, APhoneSideReplaceSendsTheLibraryVersionWithTheStepRecord)
{
    phone.phone.writeFile(CameraRelative, red);
    putPhoto(library, CameraPath, blue);
    listBothSides();
    const ZVSyncStepGroupPtr g = group({toPhone(ZVSyncStepTypeReplace), metaDataFor(phone.uuid(), 1, 270)});
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_EQ(readFile(phone.phone.local(CameraRelative)), blue);
    // The phone's old version is kept in its trash.
    QStringList trashed;
    for (QDirIterator it(phone.phone.folder().trashPath(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        trashed.append(it.next());
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(readFile(trashed.first()), red);
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("del phone ") + CameraKey, QStringLiteral("add phone ") + CameraPath,
                           QStringLiteral("complete ") + CameraKey}));
    EXPECT_EQ(statuses(g), (QList<qint64>{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess}));
    // A phone-side step keeps its first status until its outcome.
    EXPECT_EQ(delegate->statusesAtFileReports, (QList<qint64>{ZVSyncStepStatusReady, ZVSyncStepStatusSuccess}));
    // Record f: the step's own record, with the library photo's file fields.
    const ZVSyncFileMetaDataPtr own = g->steps()[1]->metaData();
    // The run fills the file fields in the step's own record, so the step is changed by being
    // carried out. In a computer-side add, by contrast, a new record is stored.
    EXPECT_EQ(own->relatedFileChecksum(), delegate->files1->value(CameraKey)->checksum());
    EXPECT_EQ(own->relatedFileSize(), blue.size());
    const ZVSyncFileMetaDataPtr written = phoneRecord();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->starred(), 1);
    EXPECT_EQ(written->rotation(), 270u);
}

// Two replace steps pointing in opposite directions make the group a conflict. The library's
// version ends under the plain name on both sides, and the phone's version ends on both under a
// name with the time in seconds.
TEST_F(SyncStepExecutionTest, AConflictKeepsBothVersionsOnBothSides)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/a.jpg");
    const QString key = QStringLiteral("/ROOT__DIR/dcim/a.jpg");
    putPhoto(library, path, blue);
    phone.phone.writeFile(QStringLiteral("DCIM/a.jpg"), red);
    listBothSides();
    // At T.9 seconds the phone's version is kept as a_T.jpg.
    testsupport::FrozenClock clock;
    const qint64 ms = platform::Clock::currentMSecsSinceEpoch() % 1000;
    // Moves the frozen clock to 900 ms within a second and never backwards: at 250 ms it advances
    // 650, at 950 ms it advances 950, into the next second. Rounding the time instead of cutting
    // it would then give T + 1 and a different name.
    clock.advance(ms <= 900 ? 900 - ms : 1900 - ms);
    const qint64 seconds = platform::Clock::currentMSecsSinceEpoch() / 1000;
    const QString kept = QStringLiteral("DCIM/a_%1.jpg").arg(seconds);

    const ZVSyncStepGroupPtr g =
        group({fromPhone(ZVSyncStepTypeReplace), toPhone(ZVSyncStepTypeReplace),
               makeStep(ZVSyncStepTypeUpdateMetaData, phone.uuid(), MacUUID, record(path, 1, 90))},
              key);
    ASSERT_EQ(runChain({g}), 1);

    EXPECT_EQ(readFile(macPath(path)), blue);
    EXPECT_EQ(readFile(macPath(QLatin1Char('/') + ZVSyncDevice::mockRootFoldername() + QLatin1Char('/') + kept)), red);
    EXPECT_EQ(readFile(phone.phone.local(QStringLiteral("DCIM/a.jpg"))), blue);
    EXPECT_EQ(readFile(phone.phone.local(kept)), red);
    // Every file the conflict put on a side is reported, so the record after
    // the run lists both copies and the phone's new version.
    const QString copy = QLatin1Char('/') + ZVSyncDevice::mockRootFoldername() + QLatin1Char('/') + kept;
    // The order matters: the phone's version is copied to the computer and then to its new name on
    // the phone before the original on the phone is deleted and replaced. Until both copies stand,
    // the original is still in place.
    EXPECT_EQ(delegate->events, (QStringList{QStringLiteral("add Mac ") + copy, QStringLiteral("add phone ") + copy,
                                             QStringLiteral("del phone ") + key, QStringLiteral("add phone ") + path,
                                             QStringLiteral("complete ") + key}));
    // Index 0 is the copy in the library, 1 the copy on the phone and 2 the library version that
    // now holds the plain name on the phone. Their checksums are compared with lists taken after
    // the run.
    ASSERT_EQ(delegate->added.size(), 3);
    const ZVSyncFileMap phoneNow = phone.files();
    EXPECT_EQ(delegate->added[0]->checksum(), macFiles().value(ZVSyncFile::lowerUniPathForUniPath(copy))->checksum());
    EXPECT_EQ(delegate->added[1]->checksum(), phoneNow.value(ZVSyncFile::lowerUniPathForUniPath(copy))->checksum());
    EXPECT_EQ(delegate->added[2]->checksum(), phoneNow.value(key)->checksum()) << "the phone's new version";
    EXPECT_EQ(statuses(g), (QList<qint64>{2, 2, 2}));
    const ZVSyncFileMetaDataPtr written = phoneRecord(key);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->starred(), 1);
}

// A run killed inside a conflict left the copy of the phone's version on one
// side or both: the conflict run again uses that copy and makes no second
// one; a name that holds other bytes is never written over.
TEST_F(SyncStepExecutionTest, AConflictMakesItsCopyOnce)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/a.jpg");
    const QString key = QStringLiteral("/ROOT__DIR/dcim/a.jpg");
    testsupport::FrozenClock clock;
    const qint64 seconds = platform::Clock::currentMSecsSinceEpoch() / 1000;
    // One hour before the frozen time, so a run that makes its own name cannot arrive at this one.
    // With T at 10000 the three names are a_6400, a_10000 and a_10001.
    const QString earlier = QStringLiteral("DCIM/a_%1.jpg").arg(seconds - 3600);
    const QString now = QStringLiteral("DCIM/a_%1.jpg").arg(seconds);
    // When the name for the current second is taken by other bytes, the number goes up by one.
    const QString next = QStringLiteral("DCIM/a_%1.jpg").arg(seconds + 1);
    // A third picture, equal to neither version, so it cannot be taken for an earlier copy of the
    // phone's photo.
    const QByteArray green = jpegBytes(Qt::green, 24, 16);
    const auto uniPathOf = [](const QString &relative) -> QString { return QStringLiteral("/ROOT__DIR/") + relative; };
    struct Case
    {
        const char *name;
        // What stands at a copy's name before the run, on each side.
        QMap<QString, QByteArray> inLibrary;
        QMap<QString, QByteArray> onPhone;
        // Where the phone's version is kept after it, and what is reported.
        QString kept;
        QStringList events;
    };
    // The end of the events is the same in every case, as the phone's plain name is replaced each
    // time. The cases differ only in which copies are still added before it.
    const QStringList replaced{QStringLiteral("del phone ") + key, QStringLiteral("add phone ") + path,
                               QStringLiteral("complete ") + key};
    const QList<Case> cases{
        {"the copy reached the computer only",
         {{earlier, red}},
         {},
         earlier,
         QStringList{QStringLiteral("add phone ") + uniPathOf(earlier)} + replaced},
        {"the copy reached both sides", {{earlier, red}}, {{earlier, red}}, earlier, replaced},
        {"the name holds other bytes",
         {{now, green}},
         {},
         next,
         QStringList{QStringLiteral("add Mac ") + uniPathOf(next), QStringLiteral("add phone ") + uniPathOf(next)} +
             replaced},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        // Both albums are emptied, since copies left by the case before would change which names
        // are free or can be used again.
        QDir(QFileInfo(macPath(path)).absolutePath()).removeRecursively();
        QDir(phone.phone.local(QStringLiteral("DCIM"))).removeRecursively();
        putPhoto(library, path, blue);
        phone.phone.writeFile(QStringLiteral("DCIM/a.jpg"), red);
        for (auto it = c.inLibrary.cbegin(); it != c.inLibrary.cend(); ++it)
            putPhoto(library, uniPathOf(it.key()), it.value());
        for (auto it = c.onPhone.cbegin(); it != c.onPhone.cend(); ++it)
            phone.phone.writeFile(it.key(), it.value());
        // Taken after the earlier copies are placed, so the lists contain them as they would when
        // a run starts again.
        listBothSides();

        const ZVSyncStepGroupPtr g = group({fromPhone(ZVSyncStepTypeReplace), toPhone(ZVSyncStepTypeReplace)}, key);
        ASSERT_EQ(runChain({g}), 1);

        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(readFile(macPath(uniPathOf(c.kept))), red);
        EXPECT_EQ(readFile(phone.phone.local(c.kept)), red);
        QStringList copies;
        // Hidden files are listed too, so a leftover whose name starts with a dot would also make
        // the comparison fail.
        for (const QString &name : QDir(QFileInfo(macPath(path)).absolutePath()).entryList(QDir::Files | QDir::Hidden))
            copies.append(QStringLiteral("DCIM/") + name);
        QStringList expected{QStringLiteral("DCIM/a.jpg"), c.kept};
        for (auto it = c.inLibrary.cbegin(); it != c.inLibrary.cend(); ++it)
            expected.append(it.key());
        // In the first two cases the kept copy is also the one placed beforehand and would appear
        // twice. In the third they differ, which leaves three names: the photo, the green file and
        // the new copy.
        expected.removeDuplicates();
        // QDir returns names in sorted order, so the expected names have to be sorted as well.
        expected.sort();
        EXPECT_EQ(copies, expected) << "one copy of the phone's version, nothing written over";
        for (auto it = c.inLibrary.cbegin(); it != c.inLibrary.cend(); ++it)
            EXPECT_EQ(readFile(macPath(uniPathOf(it.key()))), it.value());
        EXPECT_EQ(readFile(phone.phone.local(QStringLiteral("DCIM/a.jpg"))), blue);
    }
}

// The phone's version has to be read before anything is changed. If that fails, both replace steps
// fail together and the library's photo stays under its name.
TEST_F(SyncStepExecutionTest, AConflictWhosePhoneVersionCannotBeReadChangesNothing)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/a.jpg");
    const QString key = QStringLiteral("/ROOT__DIR/dcim/a.jpg");
    putPhoto(library, path, blue);
    phone.phone.writeFile(QStringLiteral("DCIM/a.jpg"), red);
    listBothSides();
    // Gone from the phone between the listing and the run.
    QFile::remove(phone.phone.local(QStringLiteral("DCIM/a.jpg")));
    const QString libraryAlbum = QFileInfo(macPath(path)).absolutePath();
    const QStringList before = QDir(libraryAlbum).entryList(QDir::Files);

    const ZVSyncStepGroupPtr conflict = group({fromPhone(ZVSyncStepTypeReplace), toPhone(ZVSyncStepTypeReplace)}, key);
    // A second group that needs only the library shows that the chain goes on after the failed
    // conflict.
    const ZVSyncStepGroupPtr next = group({metaDataFor(MacUUID, 1, 90)});
    ASSERT_EQ(runChain({conflict, next}), 1);
    EXPECT_EQ(statuses(conflict), (QList<qint64>{ZVSyncStepStatusFailure, ZVSyncStepStatusFailure}));
    EXPECT_EQ(statuses(next), QList<qint64>{ZVSyncStepStatusSuccess}) << "only the group failed";
    EXPECT_EQ(readFile(macPath(path)), blue);
    EXPECT_EQ(QDir(libraryAlbum).entryList(QDir::Files), before) << "no time-suffixed copy was made";
    EXPECT_TRUE(delegate->forcedEndErrors.isEmpty());
}

// No lists are taken here: a group with only a metadata step works from the record in the step,
// and the library stores the row even though it has no such photo.
TEST_F(SyncStepExecutionTest, AMetadataOnlyGroupWritesTheStepRecordWhereItPoints)
{
    phone.phone.writeFile(CameraRelative, red);
    const ZVSyncStepGroupPtr toThePhone = group({metaDataFor(phone.uuid(), 1, 90)});
    const ZVSyncStepGroupPtr toTheLibrary = group({metaDataFor(MacUUID, 1, 270)});
    ASSERT_EQ(runChain({toThePhone, toTheLibrary}), 1);
    // A metadata write to the phone is reported here, while one that follows a file step on the
    // phone is not.
    EXPECT_EQ(delegate->events,
              (QStringList{QStringLiteral("metadata ") + CameraPath, QStringLiteral("complete ") + CameraKey,
                           QStringLiteral("metadata ") + CameraPath, QStringLiteral("complete ") + CameraKey}));
    const ZVSyncFileMetaDataPtr onThePhone = phoneRecord();
    ASSERT_TRUE(onThePhone);
    EXPECT_EQ(onThePhone->starred(), 1);
    EXPECT_EQ(onThePhone->rotation(), 90u);
    const ZVSyncFileMetaDataPtr inTheLibrary = storedRecord(library, CameraPath);
    ASSERT_TRUE(inTheLibrary);
    EXPECT_EQ(inTheLibrary->rotation(), 270u);
}

TEST_F(SyncStepExecutionTest, AOneWayItemFindsItsFileAmongTheChangedFiles)
{
    putPhoto(library, CameraPath, blue);
    // The one-way item takes the place of the fixture's two-way item, with the library as the side
    // that leads.
    const auto oneWay = ZVSyncUnequalItem::itemWithDevice1Device2FileType(library, BoundPhone::device(), 1);
    oneWay->setMasterDevice(library);
    oneWay->setChangedFiles({macFiles().value(CameraKey)});
    // No file lists: the changed file is both source and target.
    const ZVSyncStepGroupPtr g = makeGroup(CameraPath, oneWay, delegate, {toPhone(ZVSyncStepTypeAdd)});
    ASSERT_EQ(runChain({g}), 1);
    EXPECT_EQ(readFile(phone.phone.local(CameraRelative)), blue);
    EXPECT_EQ(statuses(g), QList<qint64>{ZVSyncStepStatusSuccess});
}

// Each of the first three groups fails for a different reason, and the fourth can succeed. It
// stands last, so its success shows that the chain passed all three failures.
TEST_F(SyncStepExecutionTest, ASingleFailedTransferFailsOnlyItsGroup)
{
    // The phone has no such photo, the library cannot place one, and the
    // library has no photo to send.
    const QString missing = QStringLiteral("/ROOT__DIR/DCIM/Camera/gone.jpg");
    const QString blocked = QStringLiteral("/ROOT__DIR/Blocked/b.jpg");
    const QString absent = QStringLiteral("/ROOT__DIR/DCIM/Camera/absent.jpg");
    phone.phone.writeFile(QStringLiteral("Blocked/b.jpg"), red);
    // A plain file where the library's album folder would go: the write fails
    // the way a full disk makes it fail.
    const QString albumFolder = QFileInfo(macPath(blocked)).absolutePath();
    // Only the parent folder is made, which leaves the album's own name free for the plain file
    // that blocks it.
    QDir().mkpath(QFileInfo(albumFolder).absolutePath());
    QFile block(albumFolder);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    putPhoto(library, CameraPath, blue);
    // The made-up entries below must be added after this call, because it replaces both maps.
    listBothSides();
    // This photo is in the phone's list with a path and a size, but no such file was written to
    // the phone, so the copy fails at the transfer and not at the lookup.
    auto phoneOnly = std::make_shared<ZVSyncFile>();
    phoneOnly->setUniPath(missing);
    phoneOnly->setType(1);
    phoneOnly->setRemoteAbsPath(testsupport::SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/gone.jpg")));
    phoneOnly->setSize(100);
    (*delegate->files2)[ZVSyncFile::lowerUniPathForUniPath(missing)] = phoneOnly;
    auto libraryOnly = std::make_shared<ZVSyncFile>();
    libraryOnly->setUniPath(absent);
    libraryOnly->setType(1);
    (*delegate->files1)[ZVSyncFile::lowerUniPathForUniPath(absent)] = libraryOnly;

    const QList<ZVSyncStepGroupPtr> groups{
        group({fromPhone(ZVSyncStepTypeAdd)}, ZVSyncFile::lowerUniPathForUniPath(missing)),
        group({fromPhone(ZVSyncStepTypeAdd)}, ZVSyncFile::lowerUniPathForUniPath(blocked)),
        group({toPhone(ZVSyncStepTypeAdd)}, ZVSyncFile::lowerUniPathForUniPath(absent)),
        group({toPhone(ZVSyncStepTypeAdd)}),
    };
    ASSERT_EQ(runChain(groups), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statuses(groups[i]), QList<qint64>{ZVSyncStepStatusFailure}) << i;
    EXPECT_EQ(statuses(groups[3]), QList<qint64>{ZVSyncStepStatusSuccess});
    // A group that failed on its own is still reported as complete, so the count covers all four.
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 4);
    EXPECT_TRUE(delegate->forcedEndErrors.isEmpty());
    EXPECT_EQ(readFile(phone.phone.local(CameraRelative)), blue);
    EXPECT_EQ(readFile(phone.phone.local(QStringLiteral("Blocked/b.jpg"))), red) << "the phone keeps its photo";
}

// The first group needs only the library and completes. The second needs the phone, fails and ends
// the run, so the third is never started, although it too needs only the library.
TEST_F(SyncStepExecutionTest, APhoneThatIsGoneEndsTheRunAtTheFirstGroupThatNeedsIt)
{
    struct Case
    {
        const char *name;
        bool toComputer;
    };
    for (const Case &c : {Case{"a computer-side add", true}, Case{"a phone-side add", false}}) {
        SCOPED_TRACE(c.name);
        delegate = std::make_shared<RecordingDelegate>();
        phone.phone.writeFile(CameraRelative, red);
        putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0002.JPG"), blue);
        listBothSides();
        // The phone's id is read while its client is still set, and the steps below are built from
        // this saved value.
        const QString phoneUUID = phone.uuid();
        BoundPhone::device()->setClient(nullptr);
        const QString otherKey = QStringLiteral("/ROOT__DIR/dcim/camera/img_0002.jpg");
        const QList<ZVSyncStepGroupPtr> groups{
            makeGroup(QStringLiteral("/ROOT__DIR/DCIM/first.jpg"), item, delegate,
                      {makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString(),
                                record(QStringLiteral("/ROOT__DIR/DCIM/first.jpg"), 1, 0))}),
            c.toComputer ? group({makeStep(ZVSyncStepTypeAdd, MacUUID, phoneUUID)})
                         : group({makeStep(ZVSyncStepTypeAdd, phoneUUID, MacUUID)}, otherKey),
            group({makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString(), record(CameraPath, 1, 90))}),
        };
        ASSERT_EQ(runChain(groups), 1);
        // Only the first group is reported as complete. The group that met the missing phone is
        // reported through the forced end instead, unlike a group with a single failed transfer.
        EXPECT_EQ(delegate->count(QStringLiteral("complete")), 1);
        ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
        EXPECT_EQ(delegate->forcedEndErrors.first().code(), ZVDeviceError::PhoneGone);
        EXPECT_EQ(statuses(groups[1]), QList<qint64>{ZVSyncStepStatusFailure});
        EXPECT_EQ(statuses(groups[2]), QList<qint64>{ZVSyncStepStatusReady});
        EXPECT_FALSE(QFileInfo::exists(macPath(CameraPath)));
        // The client is put back because the next case lists the phone again.
        BoundPhone::device()->setClient(phone.phone.client());
    }
}

// With no file step to fail first, the metadata write itself has to notice the missing phone: the
// step fails, the run is forced to end and no metadata is reported.
TEST_F(SyncStepExecutionTest, AMetadataWriteToAPhoneThatIsGoneIsNotCountedAsWritten)
{
    phone.phone.writeFile(CameraRelative, red);
    const ZVSyncStepPtr toThePhone = metaDataFor(phone.uuid(), 1, 90);
    BoundPhone::device()->setClient(nullptr);
    const ZVSyncStepGroupPtr g = group({toThePhone});
    ASSERT_EQ(runChain({g}), 1);
    EXPECT_EQ(statuses(g), QList<qint64>{ZVSyncStepStatusFailure});
    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->forcedEndErrors.first().code(), ZVDeviceError::PhoneGone);
    EXPECT_TRUE(delegate->metaDatas.isEmpty());
}

TEST_F(SyncStepExecutionTest, APhoneUnpluggedWhileAGroupCopiesFromItEndsTheRun)
{
    // The padding sets how long the copy takes. At 200 KB per second the 300 KB of padding alone
    // need 1.5 seconds, which leaves time to unplug the phone in the middle.
    phone.phone.writeFile(CameraRelative, jpegBytes(Qt::green, 1600, 1200) + QByteArray(300 * 1024, 'x'));
    phone.phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 200 * 1024);
    putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0002.JPG"), blue);
    listBothSides();
    const QList<ZVSyncStepGroupPtr> groups{
        group({fromPhone(ZVSyncStepTypeAdd)}),
        group({toPhone(ZVSyncStepTypeAdd)}, QStringLiteral("/ROOT__DIR/dcim/camera/img_0002.jpg")),
    };
    // The chain is linked and started by hand, as the test has to act while the first group is
    // still copying.
    groups[0]->setNext(groups[1]);
    int ends = 0;
    // The callback counts instead of setting a flag, so that a second end of the run would show up
    // as 2.
    groups[0]->execOperationWithEnd([&] { ++ends; });
    ASSERT_TRUE(unplugOnceADownloadIsUnderWay(phone, ends));
    // Events still waiting are handled before the checks, so a late end or report is counted too.
    testsupport::runQueuedEvents();
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->forcedEndErrors.first().code(), ZVDeviceError::PhoneGone);
    EXPECT_EQ(statuses(groups[0]), QList<qint64>{ZVSyncStepStatusFailure});
    // The second group has a photo ready to send, but it stays untouched because the run ended in
    // the first.
    EXPECT_EQ(statuses(groups[1]), QList<qint64>{ZVSyncStepStatusReady});
    EXPECT_FALSE(QFileInfo::exists(macPath(CameraPath))) << "no half-copied photo in the library";
    EXPECT_FALSE(QFileInfo::exists(phone.phone.local(QStringLiteral("DCIM/Camera/IMG_0002.JPG"))));
}

} // namespace
