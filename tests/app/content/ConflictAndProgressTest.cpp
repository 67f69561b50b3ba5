// What the transfers share: the page-level conflict question, the status
// forwarding with its thread rules, and the progress text.

#include "app/content/TransferTestSupport.h"

#include "Categories/NSString+Format.h"
#include "content/ZVPageTransfer.h"
#include "content/ZVTransferContext.h"
#include "dialogs/ZVActionPanel.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"

#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace transfertest;

namespace {

// The fixture's member order matters: localFile is initialised by writing into computer, so
// computer has to be declared before it. Members are destroyed in reverse, so the page goes first,
// while the environment that answers its questions still exists.
class PageLevelQuestion : public ::testing::Test
{
protected:
    // Asks from a background thread, as the callers do, while the main
    // thread keeps its event loop running; answers the code.
    qint64 askFromBackground(qint64 totalCount)
    {
        // A plain integer is enough here, since the worker writes it and this thread reads it
        // after join. The flag is atomic because the main thread polls it while the worker is
        // still running.
        qint64 code = 0;
        std::atomic<bool> answered{false};
        std::thread caller([&] {
            page.showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(totalCount, localFile, &code);
            answered = true;
        });
        // Waiting has to come before join: the question is answered on the main thread, so joining
        // at once would leave both threads waiting for each other. The result is checked after
        // join, because destroying a std::thread that was not joined ends the whole test program.
        const bool ok = testsupport::waitFor([&] { return answered.load(); }, 10000);
        caller.join();
        EXPECT_TRUE(ok);
        return code;
    }

    Environment env;
    testsupport::TempDir computer;
    QString localFile = computer.writeFile(QStringLiteral("photo.jpg"), "jpeg");
    TestPage page;
};

} // namespace

TEST_F(PageLevelQuestion, AnApplyToAllAnswerIsRememberedUntilReset)
{
    // The answer is a button index and the code is one higher: index 0 gives 1, index 1 gives 2,
    // index 2 gives 3.
    env.prompter.queueAlertAnswer(1, true); // Keep Both, Apply to All
    EXPECT_EQ(askFromBackground(3), 2);
    // One answer was queued and one question is recorded below, so this second 2 comes from the
    // remembered answer.
    EXPECT_EQ(askFromBackground(3), 2);
    ASSERT_EQ(env.conflictQuestions().size(), 1);
    EXPECT_EQ(env.conflictQuestions()[0].checkboxTitle, QStringLiteral("Apply to All"));
    EXPECT_TRUE(env.conflictQuestions()[0].informative.contains(QStringLiteral("\"photo.jpg\"")));
    // Once answered, the page no longer offers a panel to press.
    EXPECT_EQ(page.actionAlertPanel(), nullptr);

    // Forgetting the answer makes the next call ask again. That call has a total of 1, and with a
    // single file there is nothing else to apply the answer to, so no checkbox title is expected.
    page.resetConflictAlertPanel();
    env.prompter.queueAlertAnswer(2); // Stop
    EXPECT_EQ(askFromBackground(1), 3);
    ASSERT_EQ(env.conflictQuestions().size(), 2);
    EXPECT_TRUE(env.conflictQuestions()[1].checkboxTitle.isEmpty());
    // The page's question sounds once in its life.
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
}

// The call is made directly, with no event loop turned by the test. Handing the question to the
// main thread and blocking for the result would hang here.
TEST_F(PageLevelQuestion, AskedOnTheMainThreadItAnswersInsteadOfWaitingForItself)
{
    env.prompter.queueAlertAnswer(0);
    qint64 code = 0;
    page.showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(1, localFile, &code);
    EXPECT_EQ(code, 1);
}

TEST_F(PageLevelQuestion, TheOpenPanelIsTheOneAPressOfItsLastButtonAnswers)
{
    // What the page's device-departure handling does: press the last button.
    env.prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        // The handler runs while the question is open, which is when the page must expose its
        // panel.
        ZVActionPanel *panel = page.actionAlertPanel();
        EXPECT_NE(panel, nullptr);
        // EXPECT does not end the handler, so the pointer is tested again before use.
        if (panel)
            panel->buttonAction(panel->buttons().last());
        // Button 0 on its own would give code 1. The 3 expected below therefore shows that the
        // press of the last button decides, not this returned answer.
        return platform::AlertAnswer{0, false};
    };
    qint64 code = 0;
    page.showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(2, localFile, &code);
    EXPECT_EQ(code, 3);
}

TEST(TransferConflict, APageThatGoesWhileItsQuestionIsOpenAnswersStop)
{
    Environment env;
    Phone phone;
    testsupport::TempDir destination;
    // The page is a raw pointer because the alert handler deletes it in the middle of its own
    // question.
    auto *page = new TestPage;
    page->setClient(phone.client());
    const ZVFilePtr file = phone.write(QStringLiteral("a.txt"), "new");
    destination.writeFile(QStringLiteral("a.txt"), "old");
    env.prompter.alertHandler = [&](const platform::AlertRequest &) -> std::optional<platform::AlertAnswer> {
        delete page;
        page = nullptr;
        return platform::AlertAnswer{0, false}; // Replace, too late
    };
    page->doExportByFilesUrlCallbackExt({file}, QUrl::fromLocalFile(destination.path()),
                                        [](const platform::Error &, const QStringList &, const QStringList &) {});
    // Being idle is not enough, as that could also hold before the question was asked. A null page
    // shows that the handler has run.
    ASSERT_TRUE(testsupport::waitFor([&] { return ZVDeviceClient::waitForIdle(0) && page == nullptr; }));
    EXPECT_TRUE(ZVDeviceClient::waitForIdle(5000));
    EXPECT_EQ(testsupport::readFile(destination.filePath(QStringLiteral("a.txt"))), QByteArray("old"));
    // The old content must survive, and the folder must hold nothing besides it, such as a partly
    // written copy.
    EXPECT_EQ(namesIn(destination.path()), QStringList({QStringLiteral("a.txt")}));
}

// With no status object set, the remaining calls have nothing to forward to and must simply
// return.
TEST(TransferStatus, WithoutAStatusObjectEveryReportAsksToStop)
{
    TestPage page;
    EXPECT_TRUE(page.shouldStopProgressPanel());
    page.updateSpinStatus(true);
    page.endProgressPanel();
    page.updateStatusLabel(QStringLiteral("nothing to show it"));
}

TEST(TransferStatus, CallsFromAWorkerThreadReachTheStatusObjectOnTheMainThread)
{
    RecordingStatus status;
    TestPage page;
    page.setZvUIStatusObj(&status);
    // Starting at -1 keeps "the worker never got there" apart from a real count of 0.
    std::atomic<int> endsSeenByWorker{-1};
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        page.updateSpinStatus(true);
        page.beginProgressPanelFileName(QStringLiteral("Importing..."), QString());
        page.updateProgressPanelFileNameSpeedProgressValue({}, {}, {}, 42);
        page.endProgressPanel();
        // The end is made on the main thread before the call returns.
        endsSeenByWorker = status.ends();
        workerDone = true;
    });
    // The main thread must keep handling events here: endProgressPanel waits for work done on it,
    // so an earlier join would block both threads.
    ASSERT_TRUE(testsupport::waitFor([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(endsSeenByWorker.load(), 1);
    // The update is waited for separately, since the end is the one call known to be finished when
    // the worker is done.
    ASSERT_TRUE(testsupport::waitFor([&] { return !status.updates().isEmpty(); }));
    EXPECT_EQ(status.spins(), QList<bool>({true}));
    EXPECT_EQ(status.begins().size(), 1);
    EXPECT_EQ(status.updates().first().value, 42);
    EXPECT_FALSE(status.calledOffMainThread());
}

// The stop request outlasts the cancel call: shouldStopProgressPanel stays true until
// resetStopProgressPanel clears it.
TEST(TransferStatus, CancelReachesTheStatusObjectAndStopsTheNextReport)
{
    RecordingStatus status;
    TestPage page;
    page.setZvUIStatusObj(&status);
    EXPECT_FALSE(page.shouldStopProgressPanel());
    page.cancelProgressPanelAction(&page);
    EXPECT_TRUE(page.shouldStopProgressPanel());
    page.resetStopProgressPanel();
    EXPECT_FALSE(page.shouldStopProgressPanel());
}

// The progress text: sizes, and the speed once the transfer has run more
// than 3 s outside questions while less than 90 % is done.
struct SpeedCase
{
    const char *name;
    double secondsRunning;
    // Time spent in questions is taken off the running time before the 3 s limit is applied.
    double secondsInQuestions;
    quint64 bytesDone;
    // Carries over whether an earlier report already showed the speed, which overrides both
    // limits.
    bool speedShownBefore;
    bool showsSpeed;
};

class ProgressText : public ::testing::TestWithParam<SpeedCase>
{
};

TEST_P(ProgressText, ShowsTheSpeedOnlyWhenItMeansSomething)
{
    const SpeedCase c = GetParam();
    RecordingStatus status;
    TestPage page;
    page.setZvUIStatusObj(&status);
    auto context = std::make_shared<ZVTransferContext>();
    context->panelShown = true;
    // With this total one percent is 10000 bytes, so 500000 bytes done must be reported as 50 and
    // 950000 as 95.
    context->totalBytes = 1000000;
    context->dialogTime = c.secondsInQuestions;
    context->speedShown = c.speedShownBefore;
    // Moving the start into the past gives the wanted running time without waiting for it.
    context->startTime =
        ZVTransferContext::Clock::now() -
        std::chrono::duration_cast<ZVTransferContext::Clock::duration>(std::chrono::duration<double>(c.secondsRunning));
    EXPECT_TRUE(
        ZVPageTransfer::reportProgress(&page, *context, QStringLiteral("Exporting a.bin"), QString(), c.bytesDone));
    ASSERT_EQ(status.updates().size(), 1);
    const RecordingStatus::Update update = status.updates().first();
    EXPECT_EQ(update.value, double(c.bytesDone) / 10000.0);
    // The speed part is recognised by its "/s" and the three spaces after it; the total size
    // always closes the text.
    EXPECT_EQ(update.speed.contains(QStringLiteral("/s   ")), c.showsSpeed) << update.speed.toStdString();
    EXPECT_TRUE(update.speed.endsWith(QStringLiteral("/%1").arg(NSStringFormat::formatFromByteSpeedSize(1000000))))
        << update.speed.toStdString();
    // The context must remember the outcome, because the next report reads it.
    EXPECT_EQ(context->speedShown, c.showsSpeed);
}

// Counted time is 1 s, 4 s, 4 - 2 = 2 s, 4 s and 1 s. The second case passes both limits, the
// fourth fails at 95 %, and the last fails both but keeps a speed already shown.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressText,
                         ::testing::Values(SpeedCase{"EarlyOn", 1.0, 0, 500000, false, false},
                                           SpeedCase{"AfterThreeSeconds", 4.0, 0, 500000, false, true},
                                           SpeedCase{"QuestionsDoNotCount", 4.0, 2.0, 500000, false, false},
                                           SpeedCase{"NearlyDone", 4.0, 0, 950000, false, false},
                                           SpeedCase{"OnceShownItStays", 1.0, 0, 950000, true, true}),
                         testsupport::CaseName());

// panelShown is left at its default here. A stop is already requested, yet the report answers true
// and records no update, so the request has no effect at this stage.
TEST(ProgressText, NothingIsReportedBeforeTheSheetIsUp)
{
    RecordingStatus status;
    TestPage page;
    page.setZvUIStatusObj(&status);
    status.stopRequested = true;
    auto context = std::make_shared<ZVTransferContext>();
    EXPECT_TRUE(ZVPageTransfer::reportProgress(&page, *context, QString(), QString(), 10));
    EXPECT_TRUE(status.updates().isEmpty());
}

class ProgressSheet : public PageOnPhone
{
protected:
    void SetUp() override
    {
        PageOnPhone::SetUp();
        // At this rate 200000 bytes take about one second, which lets the tests choose a duration
        // by file size.
        phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 200000);
    }
};

TEST_F(ProgressSheet, AStopAnswerWithinTheDelayKeepsTheSheetAway)
{
    // The conflicting file is listed first, so the Stop answer arrives before the slow file could
    // use up the delay.
    const ZVFilePtr slow = phone.write(QStringLiteral("a.bin"), pattern(200000, 1));
    const ZVFilePtr conflicting = phone.write(QStringLiteral("b.txt"), "new");
    computer.writeFile(QStringLiteral("b.txt"), "old");
    env.prompter.queueAlertAnswer(2); // Stop
    bool done = false;
    page.doExportByFilesUrlCallbackExt(
        {conflicting, slow}, QUrl::fromLocalFile(computer.path()),
        [&](const platform::Error &, const QStringList &, const QStringList &) { done = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 10000));
    // The finished callback does not prove that a delayed sheet was called off, so the test waits
    // until it would have appeared.
    waitPastSheetDelay();
    EXPECT_TRUE(status.begins().isEmpty());
}

TEST_F(ProgressSheet, ALargerConfiguredDelayIsHonoured)
{
    platform::UserDefaults::standard().setDoubleForKey(2.5, QStringLiteral("ShowProgressPanelDelay"));
    // 800000 bytes at 200000 per second last about 4 s, long enough to still be running when the
    // 2.5 s delay ends.
    const ZVFilePtr slow = phone.write(QStringLiteral("a.bin"), pattern(800000, 1));
    page.doExportByFilesUrlCallbackExt({slow}, QUrl::fromLocalFile(computer.path()),
                                       [](const platform::Error &, const QStringList &, const QStringList &) {});
    ASSERT_TRUE(testsupport::waitFor([&] { return !status.begins().isEmpty(); }, 10000));
    EXPECT_GE(status.begins().first().atMs, 2500);
    // Stopping and then waiting keeps the transfer from running on into the fixture's teardown.
    status.stopRequested = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.isImportingOrExporting(); }, 10000));
}
