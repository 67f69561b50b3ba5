// Note sync between two homes (two computers) on one cloud folder, through
// the real helpers and clients.
#include "QuipnotesTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSString+MD5.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "core/QNRecordCoder.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;

// Two computers on one account (the shared fixture), with a look at the
// one note a computer holds.
class TwoComputers : public qntest::TwoComputers
{
protected:
    // The single note of list 1, or a null pointer when that list could not be read or holds no
    // note or several, so a duplicate made by a sync fails the callers' checks just as a lost note
    // does.
    static QuipnoteModelPtr only(QNNoteStoreClient &client)
    {
        const auto notes = client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
        return notes && notes->size() == 1 ? notes->first() : QuipnoteModelPtr();
    }
};

// A round trip in three stages: the note travels from first to second, both edit it, and the
// second computer's sync meets the first one's edit. The second keeps its own text and colour,
// marks the note and sends it up, and one more sync brings that result to the first.
TEST_F(TwoComputers, ANoteReachesTheOtherComputerAndAConflictKeepsTheLocalEditWithItsMark)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("shared note"));
    note->setColor_tag(2);
    firstClient.insertQuipnote(note);
    sync(firstClient, firstViews);
    // The second computer shows the still empty list before it syncs, so the filled list awaited
    // below has to come from the sync and not from a first request.
    secondClient->leftViewDoSelectItem(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return !secondViews.listed.isEmpty(); }, HelperWaitMs));
    ASSERT_TRUE(secondViews.listed.last().isEmpty());
    sync(*secondClient, secondViews);

    // The shown list is asked again once the cloud's notes are in.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return secondViews.listed.last().size() == 1 && secondViews.listedItems.last() == 1; }, HelperWaitMs));
    const QuipnoteModelPtr arrived = only(*secondClient);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->text(), QStringLiteral("shared note"));
    EXPECT_EQ(arrived->color_tag(), 2);
    // The test takes a nonzero sync id as the sign that the note is tied to its cloud record.
    EXPECT_NE(arrived->sync_id(), 0);
    ASSERT_FALSE(secondViews.cloudChanges.isEmpty());
    // The view is told action 1 for a note that is new here; further down 2 stands for a changed
    // note, and the deletion test expects 3.
    EXPECT_EQ(secondViews.cloudChanges.first().second, 1);

    // Both computers edit the note before either syncs again.
    auto firstEdit = QNRecordCoder::copy(*only(firstClient));
    firstEdit->setText(QStringLiteral("edited on the first"));
    firstClient.updateQuipnote(firstEdit);
    // The edit is made on a copy, leaving the model the client handed out as it arrived.
    auto secondEdit = QNRecordCoder::copy(*arrived);
    secondEdit->setText(QStringLiteral("edited on the second"));
    // Only this side changes the colour, from 2 to 5, so the colour also shows whose edit was
    // kept.
    secondEdit->setColor_tag(5);
    secondClient->updateQuipnote(secondEdit);

    // The order decides who meets the conflict. The first computer's edit goes up unopposed, then
    // the second finds the cloud note changed while its own edit is still unsent.
    sync(firstClient, firstViews);
    sync(*secondClient, secondViews);
    const QuipnoteModelPtr merged = only(*secondClient);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->text(), QStringLiteral("edited on the second"));
    EXPECT_EQ(merged->color_tag(), 5);
    EXPECT_GE(merged->conflict_syncid(), 1);
    // No field is left marked as modified, so nothing of the merged note still waits for a later
    // sync.
    EXPECT_EQ(merged->modifiedMask(), 0u) << "the merged note went up to the cloud";
    EXPECT_EQ(secondViews.cloudChanges.last().second, 2);

    // The first computer's own edit went up earlier, so it has nothing unsent and takes the merged
    // note as it is, conflict mark included.
    sync(firstClient, firstViews);
    const QuipnoteModelPtr back = only(firstClient);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), QStringLiteral("edited on the second"));
    EXPECT_GE(back->conflict_syncid(), 1);

    // These are the settings of this process's home, so they describe the first computer's last
    // sync; the second home keeps its own file.
    platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    EXPECT_EQ(shared.integerForKey(QStringLiteral("ZVCloudSyncQuipnoteErrCode")), 0);
    EXPECT_EQ(shared.integerForKey(QStringLiteral("ZVCloudSyncQuipnoteCount")), 1);
    EXPECT_GT(shared.doubleForKey(QStringLiteral("ZVCloudSyncQuipnoteTime")), 0);
}

TEST_F(TwoComputers, ADeletedNoteLeavesTheOtherComputerToo)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("short-lived"));
    firstClient.insertQuipnote(note);
    sync(firstClient, firstViews);
    sync(*secondClient, secondViews);
    // The note has to be there first, or the empty list at the end would prove nothing.
    ASSERT_TRUE(only(*secondClient));

    // The removal is local until the first computer syncs; only then can the second one's sync
    // learn of it.
    firstClient.removeQuipnote(only(firstClient));
    sync(firstClient, firstViews);
    sync(*secondClient, secondViews);
    // The list is asked directly because only() returns null for two notes as well as for none.
    EXPECT_TRUE(secondClient->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1))->isEmpty());
    EXPECT_EQ(secondViews.cloudChanges.last().second, 3);
}

TEST_F(TwoComputers, AnAttachmentIsDownloadedOnTheOtherComputerWithProgress)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("with a picture"));
    // The note is stored before the attachment is built, since the attachment refers to it by the
    // row id read from this same object below.
    firstClient.insertQuipnote(note);
    const QString file = NSApplicationZorvia::applicationSharedFolder() + QStringLiteral("/Quipnotes/photo.jpg");
    QDir().mkpath(QFileInfo(file).path());
    // 700 * 1024 is 716800 bytes, enough for the download to report its progress in several steps.
    const QByteArray bytes(700 * 1024, 'j');
    {
        // The inner scope closes the file, so all its bytes are written out before the sync reads
        // it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    auto attach = std::make_shared<QNAttachModel>();
    attach->setQuipnote_aid(quint64(note->autoincrement_id()));
    attach->setType(41);
    attach->setName(QStringLiteral("photo.jpg"));
    attach->setLocal_path(file);
    firstClient.insertAttach(attach);
    sync(firstClient, firstViews);
    sync(*secondClient, secondViews);

    const auto arrived = secondClient->attachsForQuipnote(only(*secondClient));
    ASSERT_TRUE(arrived);
    ASSERT_EQ(arrived->size(), 1);
    // A sync brings only the attachment's record. Its local path stays empty because the content
    // is fetched on request.
    EXPECT_TRUE(arrived->first()->local_path().isEmpty());
    EXPECT_EQ(arrived->first()->name(), QStringLiteral("photo.jpg"));

    QList<double> progress;
    // A second connection to the same helper that only listens for the progress messages of the
    // download the client asks for.
    QNHelperConnection watcher({second.socketPath(), {}, {}}, [&](const QString &name, const QCborArray &args) {
        // Each value is passed to the main thread, where the checks read the list, so the list is
        // touched by one thread only.
        if (name == QLatin1String("updateDownloadProgress:forAttachment:"))
            QMetaObject::invokeMethod(qApp, [&progress, f = args.at(0).toDouble()] { progress << f; });
    });
    QSemaphore connected;
    // The answer to this harmless request proves that the watcher is connected. Without the wait,
    // the download could start first and its early progress be missed.
    watcher.send(QStringLiteral("countQuipnotesWithReply:"), {}, [&](const QCborArray &) { connected.release(); });
    ASSERT_TRUE(connected.tryAcquire(1, HelperWaitMs));

    std::optional<QByteArray> downloaded;
    platform::Error error;
    QSemaphore done;
    secondClient->downloadQNAttachmentWithCallBack(arrived->first(),
                                                   [&](const QByteArray &data, const platform::Error &e) {
                                                       downloaded = data;
                                                       error = e;
                                                       done.release();
                                                   });
    // The main thread blocks here without handling events, so the callback has to run on another
    // thread. It releases the semaphore last, which makes both results ready to read; progress
    // values queue up until the next wait.
    ASSERT_TRUE(done.tryAcquire(1, HelperWaitMs));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(*downloaded, bytes);
    ASSERT_TRUE(testsupport::waitFor([&] { return !progress.isEmpty() && progress.last() == 1.0; }, HelperWaitMs));
    EXPECT_GE(progress.size(), 3) << "progress comes in steps";
}

TEST_F(TwoComputers, APlantedPathInTheCloudLeadsNowhere)
{
    // Another account's file beside this account's folder.
    const QString otherAccount = cloud.path() + QLatin1Char('/') + NSStringMD5::MD5String(QStringLiteral("user-8"));
    QDir().mkpath(otherAccount + QStringLiteral("/files"));
    // The file really exists, so the empty answer below cannot be explained by a missing file.
    QFile secret(otherAccount + QStringLiteral("/files/1"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not yours");
    secret.close();

    auto attach = std::make_shared<QNAttachModel>();
    // Joined to this account's folder, the path would climb one level to the cloud root and go
    // down into the folder of user-8.
    attach->setUri(QStringLiteral("../") + NSStringMD5::MD5String(QStringLiteral("user-8")) +
                   QStringLiteral("/files/1"));
    QSemaphore done;
    QByteArray data;
    platform::Error error;
    // The attachment is handed over as built, without being stored or synced, so the helper gets
    // the uri exactly as written here.
    secondClient->downloadQNAttachmentWithCallBack(attach, [&](const QByteArray &d, const platform::Error &e) {
        data = d;
        error = e;
        done.release();
    });
    ASSERT_TRUE(done.tryAcquire(1, HelperWaitMs));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(error.isNull());
}

TEST(NoteSyncWithoutTokenTest, WithoutAnAccessTokenTheSyncEndsWithCodeFortyFour)
{
    testsupport::TempDir cloud;
    testsupport::EnvironmentOverride env;
    env.set("TANDEMO_QUIPNOTES_CLOUD_DIR", cloud.path());
    // The login writes the user id and turns note sync on but stores no token, so the token is the
    // one thing the sync lacks.
    qntest::logInto(QString(), QStringLiteral("user-9"), QString());
    qntest::RecordingViews views;
    QNNoteStoreClient client(&views);
    // Declared after the client and therefore destroyed before it: the helper is ended while the
    // client still exists.
    qntest::HelperReaper reaper(QNHelperChannel::socketPath());
    ASSERT_TRUE(qntest::startHelperThrough(client, views));
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("stays here"));
    // With a note waiting to be sent, the empty cloud folder checked at the end means something.
    client.insertQuipnote(note);
    client.userLogin();
    // State 2 is recorded when the sync animation stops and 1 when it starts, so the failed sync
    // is still seen to begin and end.
    ASSERT_TRUE(testsupport::waitFor([&] { return views.syncStates.contains(2); }, HelperWaitMs));
    EXPECT_EQ(views.syncStates.first(), 1);
    EXPECT_EQ(NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().integerForKey(
                  QStringLiteral("ZVCloudSyncQuipnoteErrCode")),
              44);
    EXPECT_TRUE(QDir(cloud.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "nothing went to the cloud";
}

TEST(NoteSyncWithoutTokenTest, WithSyncSwitchedOffNoSyncRuns)
{
    testsupport::TempDir cloud;
    testsupport::EnvironmentOverride env;
    env.set("TANDEMO_QUIPNOTES_CLOUD_DIR", cloud.path());
    qntest::logInto(QString(), QStringLiteral("user-9"), QStringLiteral("token"));
    // This overwrites the 1 that logInto has just stored. The token is present, so only this
    // setting can keep the sync from running.
    NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().setIntegerForKey(
        0, QStringLiteral("ZVCloudSyncQuipnotesState"));
    qntest::RecordingViews views;
    QNNoteStoreClient client(&views);
    qntest::HelperReaper reaper(QNHelperChannel::socketPath());
    client.userLogin();
    // The helper's own settings are read from this process. Once its switch is on, the login has
    // been handled and the setting above is all that holds the sync back.
    ASSERT_TRUE(testsupport::waitFor(
        [] {
            return platform::UserDefaults::suite(QNHelperChannel::helperIdentifier())
                .boolForKey(QStringLiteral("QuipnotesSyncSwitch"));
        },
        HelperWaitMs))
        << "the helper's switch is on";
    client.startSync();
    // A request behind the two: when its answer is here, they were handled.
    client.reloadLeftView();
    ASSERT_TRUE(testsupport::waitFor([&] { return !views.counts.isEmpty(); }, HelperWaitMs));
    // View calls still queued for the main thread are delivered first, so a sync start among them
    // would be recorded before the list is checked.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(views.syncStates.isEmpty());
}

} // namespace
