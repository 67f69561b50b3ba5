// A chain run with a few photo adds at once, on real devices (the computer
// library on a private HOME and a simulated phone): adds overlap up to the
// count and the bytes given and start in chain order, every other group and a
// second group of one path wait until nothing else runs, every photo arrives
// once and whole, and a stop or an unplugged phone starts nothing more and
// ends the run once, after the groups still running have ended.

#include "Categories/NSApplication+Zorvia.h"
#include "SyncStepTestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace syncsteptest;
using namespace syncdevicetest;
using testsupport::readFile;
using testsupport::waitFor;

namespace {

constexpr qint64 Unlimited = qint64(1) << 40;

// How the groups of a timeline ran: the paths in the order they started, the
// most that ran at once, and the paths that ran with no other group running.
struct Overlap
{
    QStringList started;
    int most = 0;
    QStringList ranAlone;
};

Overlap overlapOf(const QStringList &timeline)
{
    Overlap overlap;
    QStringList running;
    QSet<QString> sharedTime;
    for (const QString &event : timeline) {
        const QString path = event.section(QLatin1Char(' '), 1);
        if (event.startsWith(QLatin1String("start "))) {
            overlap.started.append(path);
            if (!running.isEmpty()) {
                sharedTime.insert(path);
                for (const QString &other : running)
                    sharedTime.insert(other);
            }
            running.append(path);
            overlap.most = std::max(overlap.most, int(running.size()));
        } else {
            running.removeOne(path);
        }
    }
    for (const QString &path : overlap.started)
        if (!sharedTime.contains(path))
            overlap.ranAlone.append(path);
    return overlap;
}

class SyncOverlappingChainTest : public ::testing::Test
{
protected:
    void listBothSides()
    {
        delegate->files1 = macFiles();
        delegate->files2 = phone.files();
    }
    static QString uniPathOf(const QString &name) { return QStringLiteral("/ROOT__DIR/DCIM/Camera/") + name; }
    // A photo of exactly `size` bytes (a JPEG with a tail), told apart by `n`.
    static QByteArray photo(int n, qsizetype size = 12 * 1024)
    {
        QByteArray bytes = jpegBytes(QColor::fromHsv((n * 37) % 360, 200, 200));
        bytes.append(QByteArray(std::max<qsizetype>(0, size - bytes.size()), char('a' + n % 26)));
        return bytes;
    }
    // A phone photo the library gets, and a library photo the phone gets.
    ZVSyncStepGroupPtr toComputer(const QString &name)
    {
        return makeGroup(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(name)), item, delegate,
                         {makeStep(ZVSyncStepTypeAdd, MacUUID, phone.uuid())});
    }
    ZVSyncStepGroupPtr toPhone(const QString &name)
    {
        return makeGroup(ZVSyncFile::lowerUniPathForUniPath(uniPathOf(name)), item, delegate,
                         {makeStep(ZVSyncStepTypeAdd, phone.uuid(), MacUUID)});
    }
    static QString keyOf(const QString &name) { return ZVSyncFile::lowerUniPathForUniPath(uniPathOf(name)); }

    BoundPhone phone;
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ZVSyncItemPtr item = ZVSyncEqualItem::itemWithDevice1Device2FileType(library, BoundPhone::device(), 1);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(SyncOverlappingChainTest, AddsOverlapInChainOrderAndADeleteRunsAloneAndEveryPhotoArrivesOnce)
{
    QList<ZVSyncStepGroupPtr> groups;
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        const QString fromPhone = QStringLiteral("P_%1.JPG").arg(i);
        const QString fromLibrary = QStringLiteral("L_%1.JPG").arg(i);
        phone.phone.writeFile(QStringLiteral("DCIM/Camera/") + fromPhone, photo(i));
        ASSERT_TRUE(putPhoto(library, uniPathOf(fromLibrary), photo(100 + i)));
        groups << toComputer(fromPhone) << toPhone(fromLibrary);
        order << keyOf(fromPhone) << keyOf(fromLibrary);
        if (i == 2) {
            // A photo the user deleted on the computer goes from the phone.
            phone.phone.writeFile(QStringLiteral("DCIM/Camera/GONE.JPG"), photo(50));
            groups << makeGroup(keyOf(QStringLiteral("GONE.JPG")), item, delegate,
                                {makeStep(ZVSyncStepTypeDel, phone.uuid(), MacUUID)});
            order << keyOf(QStringLiteral("GONE.JPG"));
        }
    }
    listBothSides();

    ASSERT_EQ(runOverlappingChain(groups, 3, Unlimited), 1);

    const Overlap overlap = overlapOf(delegate->timeline);
    EXPECT_EQ(overlap.started, order) << "groups start in chain order, each once";
    EXPECT_EQ(overlap.most, 3);
    EXPECT_TRUE(overlap.ranAlone.contains(keyOf(QStringLiteral("GONE.JPG"))))
        << delegate->timeline.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(delegate->forcedEndErrors.isEmpty());
    for (const ZVSyncStepGroupPtr &group : groups)
        EXPECT_EQ(statuses(group), QList<qint64>{ZVSyncStepStatusSuccess}) << group->uniPath().toStdString();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(readFile(macPath(uniPathOf(QStringLiteral("P_%1.JPG").arg(i)))), photo(i)) << i;
        EXPECT_EQ(readFile(phone.phone.local(QStringLiteral("DCIM/Camera/L_%1.JPG").arg(i))), photo(100 + i)) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(phone.phone.local(QStringLiteral("DCIM/Camera/GONE.JPG"))));
    EXPECT_EQ(macFiles().size(), 10) << "the library holds its photos and the phone's, nothing else";
    EXPECT_EQ(delegate->count(QStringLiteral("add ")), 10);
}

TEST_F(SyncOverlappingChainTest, TheFilesBeingAddedStayWithinTheBytesAndALargerOneRunsAlone)
{
    constexpr qsizetype Small = 10 * 1000;
    constexpr qsizetype Large = 30 * 1000;
    QList<ZVSyncStepGroupPtr> groups;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("S_%1.JPG").arg(i);
        phone.phone.writeFile(QStringLiteral("DCIM/Camera/") + name, photo(i, Small));
        groups << toComputer(name);
        if (i == 4) {
            phone.phone.writeFile(QStringLiteral("DCIM/Camera/BIG.JPG"), photo(99, Large));
            groups << toComputer(QStringLiteral("BIG.JPG"));
        }
    }
    listBothSides();

    // Room for two small photos at once, not three, and never for the large one
    // beside another.
    ASSERT_EQ(runOverlappingChain(groups, 8, 25 * 1000), 1);

    const Overlap overlap = overlapOf(delegate->timeline);
    EXPECT_EQ(overlap.started.size(), groups.size());
    EXPECT_EQ(overlap.most, 2);
    EXPECT_TRUE(overlap.ranAlone.contains(keyOf(QStringLiteral("BIG.JPG"))))
        << delegate->timeline.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(macPath(uniPathOf(QStringLiteral("BIG.JPG")))), photo(99, Large));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(readFile(macPath(uniPathOf(QStringLiteral("S_%1.JPG").arg(i)))), photo(i, Small)) << i;
}

TEST_F(SyncOverlappingChainTest, TwoGroupsOfOnePathNeverRunAtOnce)
{
    // The phone's "Same.JPG" and the library's "same.jpg" share one key.
    phone.phone.writeFile(QStringLiteral("DCIM/Camera/Same.JPG"), photo(1));
    ASSERT_TRUE(putPhoto(library, uniPathOf(QStringLiteral("same.jpg")), photo(2)));
    phone.phone.writeFile(QStringLiteral("DCIM/Camera/A.JPG"), photo(3));
    phone.phone.writeFile(QStringLiteral("DCIM/Camera/B.JPG"), photo(4));
    listBothSides();
    const QString key = keyOf(QStringLiteral("same.jpg"));
    const QList<ZVSyncStepGroupPtr> groups{
        toComputer(QStringLiteral("A.JPG")),
        makeGroup(key, item, delegate, {makeStep(ZVSyncStepTypeAdd, MacUUID, phone.uuid())}),
        makeGroup(key, item, delegate, {makeStep(ZVSyncStepTypeAdd, phone.uuid(), MacUUID)}),
        toComputer(QStringLiteral("B.JPG")),
    };
    // The phone's listing holds one of the two case twins under the key;
    // whichever it is, the two groups of the key must not overlap.
    ASSERT_EQ(runOverlappingChain(groups, 4, Unlimited), 1);

    const QStringList &timeline = delegate->timeline;
    const QString start = QStringLiteral("start ") + key;
    const QString end = QStringLiteral("end ") + key;
    ASSERT_EQ(timeline.count(start), 2) << timeline.join(QLatin1Char('\n')).toStdString();
    const qsizetype firstEnd = timeline.indexOf(end);
    const qsizetype secondStart = timeline.indexOf(start, timeline.indexOf(start) + 1);
    EXPECT_LT(firstEnd, secondStart) << timeline.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(secondStart, timeline.indexOf(QStringLiteral("start ") + keyOf(QStringLiteral("B.JPG"))))
        << "a later group does not start ahead of it";
    EXPECT_EQ(readFile(macPath(uniPathOf(QStringLiteral("A.JPG")))), photo(3));
    EXPECT_EQ(readFile(macPath(uniPathOf(QStringLiteral("B.JPG")))), photo(4));
}

TEST_F(SyncOverlappingChainTest, AStopStartsNothingMoreAndEndsTheRunOnceTheRunningGroupsHaveEnded)
{
    // The first photo is small and ends first; the next two are still on
    // their way (the phone sends slowly) when the user stops the run.
    const auto sizeOf = [](int i) { return i == 0 ? qsizetype(10 * 1000) : qsizetype(300 * 1000); };
    QList<ZVSyncStepGroupPtr> groups;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("C_%1.JPG").arg(i);
        phone.phone.writeFile(QStringLiteral("DCIM/Camera/") + name, photo(i, sizeOf(i)));
        groups << toComputer(name);
    }
    phone.phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 1000 * 1000);
    listBothSides();
    delegate->onComplete = [this](ZVSyncStepGroup *) { item->setCancel(true); };
    for (int i = 0; i + 1 < groups.size(); ++i)
        groups[i]->setNext(groups[i + 1]);
    int ends = 0;
    qsizetype inLibraryAtTheEnd = -1;
    ZVSyncStepGroup::execChainWithEnd(groups.first(), 3, Unlimited, [&] {
        ++ends;
        inLibraryAtTheEnd = macFiles().size();
    });
    ASSERT_TRUE(waitFor([&] { return ends > 0; }, 30000));
    testsupport::runQueuedEvents();
    EXPECT_EQ(ends, 1);

    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->forcedEndErrors.first().code(), ZVSyncErrorCodeStopped.toLongLong());
    EXPECT_TRUE(delegate->events.last().startsWith(QLatin1String("forced end ")))
        << "told after the last running group ended: " << delegate->events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(inLibraryAtTheEnd, 3) << "the run ends once the photos under way have arrived";
    // The three started first ran to their end; the fourth saw the stop before
    // it touched anything, and nothing after it started.
    for (int i = 0; i < 8; ++i) {
        const QString place = macPath(uniPathOf(QStringLiteral("C_%1.JPG").arg(i)));
        if (i < 3) {
            EXPECT_EQ(readFile(place), photo(i, sizeOf(i))) << i;
            EXPECT_EQ(statuses(groups[i]), QList<qint64>{ZVSyncStepStatusSuccess}) << i;
        } else {
            EXPECT_FALSE(QFileInfo::exists(place)) << i;
            EXPECT_EQ(statuses(groups[i]), QList<qint64>{ZVSyncStepStatusReady}) << i;
        }
    }
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 3);
}

TEST_F(SyncOverlappingChainTest, APhoneUnpluggedWhilePhotosCopyEndsTheRunOnceWithNothingHalfCopied)
{
    QList<ZVSyncStepGroupPtr> groups;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("U_%1.JPG").arg(i);
        phone.phone.writeFile(QStringLiteral("DCIM/Camera/") + name, photo(i, 300 * 1024));
        groups << toComputer(name);
    }
    phone.phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 400 * 1024);
    listBothSides();
    for (int i = 0; i + 1 < groups.size(); ++i)
        groups[i]->setNext(groups[i + 1]);
    int ends = 0;
    ZVSyncStepGroup::execChainWithEnd(groups.first(), 4, Unlimited, [&] { ++ends; });
    ASSERT_TRUE(unplugOnceADownloadIsUnderWay(phone, ends));
    testsupport::runQueuedEvents();
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->forcedEndErrors.first().code(), ZVDeviceError::PhoneGone);
    int arrived = 0;
    for (int i = 0; i < 8; ++i) {
        const QString place = macPath(uniPathOf(QStringLiteral("U_%1.JPG").arg(i)));
        if (QFileInfo::exists(place)) {
            ++arrived;
            EXPECT_EQ(readFile(place), photo(i, 300 * 1024)) << "a photo in the library is whole: " << i;
        }
    }
    EXPECT_EQ(macFiles().size(), arrived) << "nothing half-written is taken for a photo";
    EXPECT_EQ(statuses(groups.last()), QList<qint64>{ZVSyncStepStatusReady}) << "nothing started after the end";
}

} // namespace
