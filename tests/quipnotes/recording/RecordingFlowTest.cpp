// A voice note from the record button to the note: in the real window with
// the real note helper, through the real speech kit (speech played in at the
// speed of real time) and through a scripted kit (the test says what was
// heard and for how long).
#include "RecordingTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Views/ZVProgressHUD/ZVToastView.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "views/QNTableView.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace rectest;

// Adds the two ways of recording these tests use to the shared fixture: real speech at its own
// speed for the real kit, and a tone delivered at once for the scripted one, where the test
// supplies the words through hear().
class RecordingFlowTest : public RecordingPaneTest
{
protected:
    // Recorded English speech followed by silence, so a click can end the
    // recording while the microphone still delivers.
    void feedSpeech() { feedPaced(enginetest::pcmOf(enginetest::speechFile()) + enginetest::silence(30)); }
    // A scripted recording of the given length, heard pieces and all, ended
    // by Return once the microphone has delivered it.
    void recordAtOnce(double seconds, const QList<QByteArray> &pieces)
    {
        // The feed comes before the click, because the microphone for a recording is made by
        // whatever factory is set when the recording starts.
        feedAtOnce(enginetest::tone(seconds));
        clickRecordButton();
        ASSERT_TRUE(recording());
        // Ending before the whole tone has arrived would shorten the recording, and a short one
        // makes no note.
        ASSERT_TRUE(testsupport::waitFor([&] { return microphoneFinished(); }, HelperWaitMs));
        for (const QByteArray &piece : pieces)
            hear(piece);
        // Blank pieces count as results too, so only a recording with no pieces at all skips this
        // wait, which would otherwise run into its timeout.
        if (!pieces.isEmpty()) {
            ASSERT_TRUE(testsupport::waitFor([&] { return pane->audioResults().has_value(); }));
        }
        // The clock is frozen and Return is ignored until 0.5 s after the click that started the
        // recording; 1000 ms puts the key well past that.
        clock.advance(1000);
        pressReturn();
        ASSERT_FALSE(recording());
        // The pane is idle only once the bubble has gone too, which is later than the moment the
        // button stops recording.
        ASSERT_TRUE(waitUntilIdle());
    }
    // A scripted recording of that many seconds under way; its bubble.
    QNRecordBubbleView *startScriptedRecording(double seconds)
    {
        // The recognizer reaches the pane whether the kit or the page comes first, but both have
        // to be there before the click.
        useScriptedKit();
        openPage();
        feedAtOnce(enginetest::tone(seconds));
        clickRecordButton();
        return pane ? pane->recordBubbleView() : nullptr;
    }
    QuipnoteModelPtr storedWithText(const QString &text)
    {
        // Looks in list 1 only, where a recording ends up when the test has selected no other
        // list. A null result means "not yet", so callers can poll with it.
        for (const auto &note : stored(1)) {
            if (note->text() == text)
                return note;
        }
        return nullptr;
    }
    QStringList sharedFiles() const
    {
        return QDir(NSApplicationZorvia::applicationSharedFolder()).entryList(QDir::Files);
    }
};

TEST_F(RecordingFlowTest, ARecordingInTheRedListBecomesARedNoteThereWithItsMp3InTheSharedFolder)
{
    // No scripted kit is set here, so the pane keeps its own recognizer and the words have to be
    // recognized from the played speech.
    feedSpeech();
    openPage();
    selectList(3);
    clickRecordButton();
    ASSERT_TRUE(recording());
    QNRecordBubbleView *bubble = pane->recordBubbleView();
    ASSERT_TRUE(bubble);
    EXPECT_TRUE(bubble->isVisible());
    // Adding a note by hand is off while a recording runs; the end of the test checks that it is
    // on again.
    EXPECT_FALSE(pane->inputView()->addButton()->isEnabled());
    // The words appear in the bubble while the recording goes on.
    ASSERT_TRUE(testsupport::waitFor([&] { return !bubble->text().isEmpty(); }, RecognitionWaitMs));
    EXPECT_TRUE(recording());
    // The second click ends it through the outside-click monitor.
    clickRecordButton();
    // The frozen clock has not moved since the first click, so the 0.5 s guard on record clicks
    // cannot have let this one through; the monitor acts without that guard.
    EXPECT_FALSE(recording());
    EXPECT_FALSE(pane->isRecordBubbleTransiencyMonitorInstalled());
    // The click only stops the recording. The note follows when the recognizer has finished its
    // session and the conversion is done, hence the long wait.
    ASSERT_TRUE(testsupport::waitFor([&] { return !stored(3).isEmpty(); }, RecognitionWaitMs));
    ASSERT_TRUE(waitUntilIdle());

    const QuipnoteModelPtr note = stored(3).first();
    EXPECT_EQ(note->color_tag(), 1);
    EXPECT_TRUE(note->text().contains(QStringLiteral("young man"), Qt::CaseInsensitive)) << note->text().toStdString();
    EXPECT_EQ(note->text(), note->text().trimmed());
    const QList<QNAttachModelPtr> attachs = attachsOf(note);
    ASSERT_EQ(attachs.size(), 1);
    EXPECT_EQ(attachs.first()->type(), 1);
    // The attachment keeps the recording's own name, a count of seconds with six decimals, as in
    // qn_123.500000.mp3.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^qn_\\d+\\.\\d{6}\\.mp3$")).match(attachs.first()->name()).hasMatch())
        << attachs.first()->name().toStdString();
    const QString copy = attachs.first()->local_path();
    EXPECT_EQ(QFileInfo(copy).absolutePath(),
              QFileInfo(NSApplicationZorvia::applicationSharedFolder()).absoluteFilePath());
    // On disk the shared copy is named after its local_uuid, not after the qn_ name that the
    // attachment shows.
    EXPECT_EQ(QFileInfo(copy).fileName(), attachs.first()->local_uuid() + QStringLiteral(".mp3"));
    const auto frames = enginetest::readMp3Frames(testsupport::readFile(copy));
    // A loose lower bound: it shows that the copy holds real audio without tying the test to the
    // exact length of the speech file.
    EXPECT_GT(frames.seconds(), 2.0);

    // The note is on screen in the list it was made in, open in its editor,
    // and its voice is in its row; the MP3 left the recordings folder, the WAV stays.
    ASSERT_FALSE(pane->items().isEmpty());
    auto row = QNRightView::itemOf(pane->items().first());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->quipnote()->text(), note->text());
    EXPECT_TRUE(row->hasVoice());
    EXPECT_TRUE(row->isExpanded());
    const QStringList left = recordings();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(pane->inputView()->addButton()->isEnabled());
    EXPECT_TRUE(alertTitles().isEmpty());
}

TEST_F(RecordingFlowTest, ReturnEndsTheRecordingAtOnceAndTheNextClickOnlyRemovesTheLeftoverMonitor)
{
    // Return stops the recording without passing through the outside-click monitor, so the monitor
    // stays installed and uses up the next click.
    useScriptedKit();
    openPage();
    recordAtOnce(2, {"Buy milk"});
    ASSERT_TRUE(testsupport::waitFor([&] { return storedWithText(QStringLiteral("Buy milk")) != nullptr; }));
    EXPECT_TRUE(pane->isRecordBubbleTransiencyMonitorInstalled());

    // With a full second gone, the 0.5 s guard cannot be what keeps this click from recording; the
    // leftover monitor is.
    clock.advance(1000);
    clickRecordButton();
    EXPECT_FALSE(recording());
    EXPECT_FALSE(pane->recordBubbleView());
    EXPECT_FALSE(pane->isRecordBubbleTransiencyMonitorInstalled());

    clock.advance(1000);
    clickRecordButton();
    EXPECT_TRUE(recording());
    EXPECT_TRUE(pane->recordBubbleView());
    EXPECT_TRUE(pane->isRecordBubbleTransiencyMonitorInstalled());
}

TEST_F(RecordingFlowTest, SelectingAnotherListEndsTheRecordingAndTheNoteStaysInTheListItStartedIn)
{
    useScriptedKit();
    openPage();
    selectList(3);
    feedAtOnce(enginetest::tone(2));
    clickRecordButton();
    // The tone and the words are both in before the list changes, so the recording is long enough
    // for a note and has its text.
    ASSERT_TRUE(testsupport::waitFor([&] { return microphoneFinished(); }, HelperWaitMs));
    hear("Call the garage");
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->audioResults().has_value(); }));
    selectList(2);
    EXPECT_FALSE(recording());
    // The note is awaited in list 3, although list 2 is on screen by now: the recording remembers
    // the list it started in.
    ASSERT_TRUE(testsupport::waitFor([&] { return !stored(3).isEmpty(); }, HelperWaitMs));
    ASSERT_TRUE(waitUntilIdle());
    const QuipnoteModelPtr note = stored(3).first();
    EXPECT_EQ(note->text(), QStringLiteral("Call the garage"));
    EXPECT_EQ(attachsOf(note).size(), 1);
    EXPECT_TRUE(stored(2).isEmpty());
    // The finished note must not slip into the rows of the list now shown, nor switch the page
    // back to its own list.
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("Call the garage")));
    EXPECT_EQ(pane->leftItem()->identifier(), 2);
}

// One recording and what it must leave behind. The cases fill the fields by position, so a new
// field has to be added to each of them in the same place.
struct LengthCase
{
    const char *name;
    double seconds;
    QList<QByteArray> pieces;
    const char *noteText; // null: no note
    // Whether the recordings folder, not the shared one, still holds the file afterwards. An MP3
    // that became an attachment has been moved out and counts as gone.
    bool wavStays;
    bool mp3Stays;
    bool toast;
};

class RecordingLengthTest : public RecordingFlowTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(RecordingLengthTest, ShortSilentAndBlankRecordingsMakeNoNote)
{
    const LengthCase &c = GetParam();
    useScriptedKit();
    openPage();
    // The count is compared with the one before, so the test does not depend on list 1 being empty
    // at the start.
    const qsizetype before = stored(1).size();
    recordAtOnce(c.seconds, c.pieces);
    // The note, when there is one, is stored by the time the pane is idle.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const QList<QuipnoteModelPtr> after = stored(1);
    if (c.noteText) {
        ASSERT_EQ(after.size(), before + 1);
        // The newest note comes first in the list, so the first entry is the one just made.
        EXPECT_EQ(after.first()->text(), QString::fromUtf8(c.noteText));
        EXPECT_EQ(attachsOf(after.first()).size(), 1);
    } else {
        EXPECT_EQ(after.size(), before);
    }
    const QStringList left = recordings();
    EXPECT_EQ(left.filter(QStringLiteral(".wav")).size(), c.wavStays ? 1 : 0) << left.join(u' ').toStdString();
    EXPECT_EQ(left.filter(QStringLiteral(".mp3")).size(), c.mp3Stays ? 1 : 0) << left.join(u' ').toStdString();
    auto *toast = pane->findChild<ZVToastView *>();
    // findChild gives null when no toast was shown, so this one comparison covers both the cases
    // with a toast and those without.
    EXPECT_EQ(toast != nullptr, c.toast);
    if (toast) {
        EXPECT_EQ(toast->message(), QStringLiteral("No Speech Audio Detected"));
        // The toast floats 15 pixels above the input bar, whatever height the bar has at the
        // moment.
        EXPECT_EQ(toast->bottomMargin(), pane->inputView()->height() + 15);
    }
    EXPECT_TRUE(pane->inputView()->addButton()->isEnabled());
    EXPECT_FALSE(recording());
}

// The first two cases sit on either side of the minimum length: 0.2 s leaves nothing, 0.3 s makes
// a note. Blanks make no note, so no attachment takes the MP3 and both files stay. In the last
// case the pieces join to "  Call mum tomorrow " and lose only their outer spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingLengthTest,
    ::testing::Values(
        LengthCase{"TwoTenthsOfASecondWithWords", 0.2, {"Hello"}, nullptr, false, false, false},
        LengthCase{"ThreeTenthsOfASecondWithWords", 0.3, {"Hello"}, "Hello", true, false, false},
        LengthCase{"FiveSecondsOfBlanks", 5, {" ", "  "}, nullptr, true, true, false},
        LengthCase{"FiveSecondsWithoutAnyPiece", 5, {}, nullptr, false, false, true},
        LengthCase{
            "TwoPiecesJoinedAndTrimmed", 2, {"  Call mum", " tomorrow "}, "Call mum tomorrow", true, false, false}),
    testsupport::CaseName());

TEST_F(RecordingFlowTest, AFailedConversionMakesTheWavTheVoiceAttachment)
{
    useScriptedKit();
    openPage();
    // The conversion cannot write its MP3 where a folder of that name stands.
    const double sinceReferenceDate = double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
    // The click names its WAV by the clock, which is frozen, so the path worked out here is the
    // one the recording will use. Advancing the clock in between would put the folder in the wrong
    // place.
    const QString wav = QNRightView::recordingWavPath(QNRightView::recordingsTemporaryFolder(), sinceReferenceDate);
    // completeBaseName drops only the last suffix: qn_123.500000.wav gives qn_123.500000, whereas
    // baseName would stop at the first dot and give qn_123.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(wav).path() + QLatin1Char('/') + QFileInfo(wav).completeBaseName() +
                              QStringLiteral(".mp3")));
    recordAtOnce(2, {"Water the plants"});
    ASSERT_TRUE(testsupport::waitFor([&] { return storedWithText(QStringLiteral("Water the plants")) != nullptr; }));
    const QList<QNAttachModelPtr> attachs = attachsOf(storedWithText(QStringLiteral("Water the plants")));
    ASSERT_EQ(attachs.size(), 1);
    EXPECT_EQ(attachs.first()->type(), 1);
    EXPECT_EQ(attachs.first()->name(), QFileInfo(wav).fileName());
    EXPECT_TRUE(QFileInfo(attachs.first()->local_path()).fileName().endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(QFileInfo::exists(attachs.first()->local_path()));
    // The WAV handed over was moved into the shared folder.
    EXPECT_FALSE(QFileInfo::exists(wav));
}

TEST_F(RecordingFlowTest, TheMaximumEndsTheRecordingOnceThoughTheRecorderReportsItTwice)
{
    useScriptedKit();
    openPage();
    // 61 seconds is more than a recording may last, so it ends by itself; the test neither clicks
    // again nor presses Return.
    feedAtOnce(enginetest::silence(61));
    clickRecordButton();
    hear("Long note");
    ASSERT_TRUE(
        testsupport::waitFor([&] { return storedWithText(QStringLiteral("Long note")) != nullptr; }, HelperWaitMs));
    ASSERT_TRUE(waitUntilIdle());
    // A second note would come from the recorder's second report, so the test lets 200 ms of
    // timers pass before it counts.
    ASSERT_TRUE(testsupport::waitBehindTimers(200));
    int made = 0;
    for (const auto &note : stored(1))
        made += note->text() == QStringLiteral("Long note") ? 1 : 0;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(rowTexts().count(QStringLiteral("Long note")), 1);
}

TEST_F(RecordingFlowTest, ALateReportOfAnEarlierRecordingLeavesTheNewOneAlone)
{
    useScriptedKit();
    openPage();
    feedAtOnce(enginetest::tone(1));
    clickRecordButton();
    // Taken while the first recording is still running, because the pane's recorder is a different
    // one once the next recording starts.
    const QNAudioRecorder::CloseCallback first = pane->recorder()->closeCallback();
    ASSERT_TRUE(first);
    clock.advance(1000);
    pressReturn();
    ASSERT_TRUE(waitUntilIdle());

    clock.advance(1000);
    clickRecordButton(); // removes the monitor left over from the first
    clock.advance(1000);
    clickRecordButton();
    ASSERT_TRUE(recording());
    // A QPointer turns null if the bubble is deleted, so the checks after the late report never
    // touch a dead widget.
    QPointer<QNRecordBubbleView> bubble = pane->recordBubbleView();
    ASSERT_TRUE(bubble);
    // Plays the late report by hand: no error and a length of 1.0 s, just as a recording that
    // ended normally would send.
    first(platform::Error(), 1.0);
    ASSERT_TRUE(testsupport::waitBehindTimers(200));
    EXPECT_TRUE(recording());
    EXPECT_EQ(pane->recordBubbleView(), bubble.data());
    EXPECT_TRUE(bubble && bubble->isRecording());
    EXPECT_TRUE(scriptedRecognizer->isListening());
}

TEST_F(RecordingFlowTest, AClickOnTheBubbleLeavesTheRecordingGoing)
{
    QNRecordBubbleView *bubble = startScriptedRecording(1);
    ASSERT_TRUE(bubble);
    // The point to click is worked out from the bubble's frame, so the bubble has to have come to
    // rest first.
    ASSERT_TRUE(testsupport::waitFor([&] { return !bubble->isAnimating(); }));
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, bubble->bubbleFrameInView().center().toPoint());
    EXPECT_TRUE(recording());
    EXPECT_TRUE(pane->isRecordBubbleTransiencyMonitorInstalled());
    // Elsewhere in the window it ends.
    QTest::mouseClick(pane->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(recording());
    EXPECT_FALSE(pane->isRecordBubbleTransiencyMonitorInstalled());
}

TEST_F(RecordingFlowTest, TheBubbleStandsCentredOverTheInputBarAndRecordingsGoToThePluginsPrivateFolder)
{
    QNRecordBubbleView *bubble = startScriptedRecording(1);
    ASSERT_TRUE(bubble);
    // Centred across and flush with the bottom edge: a pane 700 wide puts the left edge at 210,
    // and one of 701 gives 210.5, cut to 210.
    EXPECT_EQ(bubble->geometry(), QRect(int((pane->width() - 280) * 0.5), pane->height() - 645, 280, 645));
    EXPECT_EQ(QFileInfo(QNRightView::recordingsTemporaryFolder()).fileName(),
              QStringLiteral("com.orvello.tandemo.quipnotes"));
    // Qt keeps each class of user in one hex digit, so 0x0077 covers every right of the group and
    // of others; none may be set.
    EXPECT_EQ(QFileInfo(QNRightView::recordingsTemporaryFolder()).permissions() & 0x0077, 0);
    EXPECT_EQ(QNRightView::recordingWavPath(QStringLiteral("/t"), 123.5), QStringLiteral("/t/qn_123.500000.wav"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !recordings().isEmpty(); }));
    EXPECT_TRUE(recordings().first().startsWith(QStringLiteral("qn_")));
}

} // namespace
