// The record click's guards in the real window: no microphone, a recognizer
// already busy or failing to start, clicks too close together, and a click
// while the previous recording is still ending.
#include "RecordingTestSupport.h"

#include "platform/Clock.h"
#include "support/CaseName.h"

#include <QDir>
#include <QtEndian>

namespace {

using namespace rectest;

struct RefusalCase
{
    const char *name;
    const char *alert;
    quint32 deviceId;
    bool busy;
    int beginCode;
};

class RecordingRefusalTest : public RecordingPaneTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RecordingRefusalTest, ARefusedStartAlertsAndStartsNothing)
{
    const RefusalCase &c = GetParam();
    useScriptedKit();
    kit->beginCode = c.beginCode;
    feedAtOnce(enginetest::tone(1), c.deviceId);
    openPage();
    if (c.busy) {
        ASSERT_TRUE(scriptedRecognizer->startListening());
    }
    const int begins = kit->begins;
    clickRecordButton();
    const QList<platform::AlertRequest> alerts = prompter.askedAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QString::fromUtf8(c.alert));
    EXPECT_EQ(alerts.first().informative, QString());
    EXPECT_EQ(alerts.first().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(recording());
    EXPECT_FALSE(pane->recordBubbleView());
    EXPECT_FALSE(pane->isRecordBubbleTransiencyMonitorInstalled());
    EXPECT_TRUE(pane->inputView()->addButton()->isEnabled());
    EXPECT_EQ(kit->begins, begins + (c.beginCode != 0 ? 1 : 0));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(recordings().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRefusalTest,
                         ::testing::Values(RefusalCase{"NoMicrophone", "No recording device found", 0, false, 0},
                                           RefusalCase{"RecognizerBusy",
                                                       "A Speech Recognizer session is started already!", 1, true, 0},
                                           RefusalCase{"RecognizerFailsToStart",
                                                       "Failed to start Speech Recognizer session!", 1, false, 10132}),
                         testsupport::CaseName());

TEST_F(RecordingPaneTest, ASecondClickSoonAfterEndsTheRecordingWithoutStartingAnother)
{
    useScriptedKit();
    feedAtOnce(enginetest::tone(2));
    openPage();
    clickRecordButton();
    ASSERT_TRUE(recording());
    QNRecordBubbleView *bubble = pane->recordBubbleView();
    hear("Pay the rent");
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->audioResults().has_value(); }));
    // The whole tone is in the recording before it ends: it is long enough for a note.
    ASSERT_TRUE(testsupport::waitFor([&] { return microphoneFinished(); }, HelperWaitMs));
    clock.advance(300);
    clickRecordButton();
    // The recognizer finishes its session; the bubble waits for it.
    EXPECT_FALSE(recording());
    EXPECT_EQ(pane->recordBubbleView(), bubble);
    EXPECT_EQ(kit->begins, 1);
    hear("", 5);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(testsupport::waitFor([&] { return !stored(1).isEmpty(); }, HelperWaitMs));
    EXPECT_EQ(stored(1).first()->text(), QStringLiteral("Pay the rent"));
    EXPECT_EQ(kit->begins, 1);
}

TEST_F(RecordingPaneTest, ClicksLessThanHalfASecondApartCountOnce)
{
    useScriptedKit();
    feedAtOnce(enginetest::tone(2));
    openPage();
    clickRecordButton();
    ASSERT_TRUE(recording());
    pressReturn(); // Return stops a recording, but not 0.5 s after the click that started it
    EXPECT_TRUE(recording());
    clock.advance(499);
    pressReturn();
    EXPECT_TRUE(recording());
    clock.advance(1);
    pressReturn();
    EXPECT_FALSE(recording());
}

TEST_F(RecordingPaneTest, AClickWhileThePreviousRecordingIsStillEndingChangesNothing)
{
    useScriptedKit();
    feedAtOnce(enginetest::tone(2));
    openPage();
    clickRecordButton();
    hear("Feed the cat");
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->audioResults().has_value(); }));
    // The whole tone is in the recording before it ends: it is long enough for a note.
    ASSERT_TRUE(testsupport::waitFor([&] { return microphoneFinished(); }, HelperWaitMs));
    clock.advance(1000);
    clickRecordButton(); // ends it; the recognizer still finishes
    QNRecordBubbleView *bubble = pane->recordBubbleView();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(scriptedRecognizer->isListening());

    clock.advance(1000);
    clickRecordButton();
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    EXPECT_FALSE(recording());
    EXPECT_EQ(pane->recordBubbleView(), bubble);
    EXPECT_FALSE(pane->inputView()->addButton()->isEnabled());
    EXPECT_EQ(kit->begins, 1);

    hear("", 5);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(testsupport::waitFor([&] { return !stored(1).isEmpty(); }, HelperWaitMs));
    EXPECT_EQ(stored(1).first()->text(), QStringLiteral("Feed the cat"));
    // Once it has gone, a click starts the next recording.
    clock.advance(1000);
    clickRecordButton();
    EXPECT_TRUE(recording());
    EXPECT_EQ(kit->begins, 2);
}

} // namespace

namespace {

using namespace rectest;

TEST_F(RecordingPaneTest, AWavThatCannotBeWrittenEndsTheRecordingWithTheVoiceRecordFailedMessage)
{
    useScriptedKit();
    feedAtOnce(enginetest::tone(1));
    openPage();
    // A folder where this click's WAV would go.
    const double sinceReferenceDate = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
    const QString wav = QNRightView::recordingWavPath(QNRightView::recordingsTemporaryFolder(), sinceReferenceDate);
    ASSERT_TRUE(QDir().mkpath(wav));
    const qsizetype before = stored(1).size();
    clickRecordButton();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(pane->inputView()->addButton()->isEnabled());
    EXPECT_FALSE(scriptedRecognizer->isListening());
    EXPECT_EQ(stored(1).size(), before);
    // The message itself is the commands' alert.
    const QStringList asked = alertTitles() + [&] {
        QStringList informative;
        for (const auto &alert : prompter.askedAlerts())
            informative << alert.informative;
        return informative;
    }();
    EXPECT_TRUE(asked.contains(QStringLiteral("Voice recording failed"))) << asked.join(u'|').toStdString();
}

} // namespace

namespace {

using namespace rectest;

TEST_F(RecordingPaneTest, AMicrophoneThatCannotOpenIsToldAndTheNextTryRecords)
{
    useScriptedKit();
    // Not PCM: the stand-in microphone cannot play it.
    const QString unplayable = files.writeFile(QStringLiteral("alaw.wav"), [] {
        QByteArray wav = enginetest::wavFile(enginetest::tone(1));
        qToLittleEndian<quint16>(6, wav.data() + 20);
        return wav;
    }());
    QNAudioRecorder::setMicrophoneFactory([unplayable](QNMicrophoneSourceDelegate *delegate) {
        return std::make_unique<QNWavFileMicrophone>(unplayable, delegate);
    });
    openPage();
    clickRecordButton();
    ASSERT_TRUE(waitUntilIdle()) << "the bubble goes and the button is idle again";
    EXPECT_TRUE(pane->inputView()->addButton()->isEnabled());
    EXPECT_FALSE(scriptedRecognizer->isListening());
    const QList<platform::AlertRequest> alerts = prompter.askedAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QStringLiteral("Voice recording failed"));
    EXPECT_TRUE(alerts.first().informative.contains(QStringLiteral("microphone could not be started")))
        << alerts.first().informative.toStdString();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(recordings().isEmpty());

    // A working microphone: the first click ends what is left of the failed
    // recording (its outside-click watch), the next records a note.
    feedAtOnce(enginetest::tone(2));
    clock.advance(1000);
    clickRecordButton();
    clock.advance(1000);
    clickRecordButton();
    ASSERT_TRUE(recording());
    ASSERT_TRUE(testsupport::waitFor([&] { return microphoneFinished(); }, HelperWaitMs));
    hear("Second try");
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->audioResults().has_value(); }));
    clock.advance(1000);
    pressReturn();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(testsupport::waitFor([&] {
        for (const auto &note : stored(1)) {
            if (note->text() == QStringLiteral("Second try"))
                return true;
        }
        return false;
    }));
}

} // namespace
