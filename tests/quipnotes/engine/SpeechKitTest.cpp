// The speech kit over the offline recognizer, with its real US English model:
// recorded speech written as the recorder writes it gives its words, silence
// gives none, one session at a time, and nothing after a session's end.
#include "Categories/NSApplication+Zorvia.h"
#include "EngineTestSupport.h"
#include "engine/QNAudioRecorder.h"
#include "engine/QNSpeechRecognizer.h"
#include "engine/QNWavFileMicrophone.h"
#include "platform/UserDefaults.h"
#include "speechkit/ZVSpeechKit.h"
#include "speechkit/msp_cmn.h"
#include "speechkit/msp_errors.h"
#include "speechkit/msp_types.h"
#include "speechkit/qisr.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "views/QNRightView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Loading the model and recognizing run slower on a busy machine.
constexpr int RecognitionTimeoutMs = 100000;

// For the tests that call the kit directly. The same eight values the recognizer sends by default,
// in another order; the sample rate is that of the samples the tests make.
const char *const SessionParams = "sub=iat, domain=zh_ch, accent=mandarin, sample_rate=16000, result_type=plain, "
                                  "result_encoding=gb2312, vad_bos=5000, vad_eos=5000";

// The shared recognizer outlives each test while the delegate lives only as long as the fixture,
// so a test that sets the delegate puts it back to null at its end.
class SpeechKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running.
        if (!QFileInfo::exists(enginetest::speechFile()))
            GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    }

    QString joined() const
    {
        // Each delivery carries every piece so far, so the last one alone holds the whole text;
        // joining all of them would repeat words. The call is const and leaves the list as it is,
        // so it may be asked again.
        const auto deliveries = delegate.takeDeliveries();
        return deliveries.isEmpty() ? QString() : deliveries.last().results.join(QString());
    }

    // Writes the samples through the recognizer in pieces of the recorder's
    // size, then closes the audio and waits for the final result.
    bool recognize(QNSpeechRecognizer &recognizer, const QByteArray &pcm)
    {
        if (!recognizer.startListening())
            return false;
        const QByteArray wav = enginetest::wavFile(pcm);
        // 2048 bytes are 1,024 samples, 64 ms of sound; the last piece may be shorter. The WAV's
        // 44-byte header goes in with the first piece.
        for (qsizetype at = 0; at < wav.size(); at += 2048)
            recognizer.writeAudio(wav.mid(at, 2048));
        // The order matters: this call only asks for the close, and the empty piece after it
        // carries the last-sample mark to the kit. The session must stay open until the final
        // result is in, because nothing arrives once it has ended.
        recognizer.stopListeningAndWaitForSessionComplete();
        recognizer.writeAudio(QByteArray());
        const bool done = testsupport::waitFor([&] { return delegate.hasLast(); }, RecognitionTimeoutMs);
        // Also done after a timeout, so that the shared recognizer does not stay in this session
        // when the next test starts.
        recognizer.stopListening();
        return done;
    }

    enginetest::RecordingDelegate delegate;
};

TEST_F(SpeechKitTest, RecordedEnglishSpeechFromTheRecorderGivesItsWords)
{
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    // The session opens before the recorder runs, since the recognizer refuses audio while it has
    // no session.
    ASSERT_TRUE(recognizer->startListening());

    testsupport::TempDir dir;
    const QString source = enginetest::speechFile();
    QNAudioRecorder::setMicrophoneFactory([source](QNMicrophoneSourceDelegate *microphoneDelegate) {
        return std::make_unique<QNWavFileMicrophone>(source, microphoneDelegate);
    });
    QNAudioRecorder recorder;
    // The factory is shared by all recorders. This one has its microphone from its constructor, so
    // the factory can be cleared at once and later recorders are not given the speech file.
    QNAudioRecorder::setMicrophoneFactory({});
    bool closed = false;
    recorder.startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(
        dir.filePath(QStringLiteral("qn_1.wav")), 60, nullptr,
        [recognizer](const QByteArray &pcm) { recognizer->writeAudio(pcm); },
        [&](const platform::Error &, double) { closed = true; });
    // The cast holds because the factory above made this recorder's microphone. Waiting for the
    // file's end makes sure the whole sentence was played before the audio is closed.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return static_cast<QNWavFileMicrophone *>(recorder.microphone())->finished(); }, 30000));
    recognizer->stopListeningAndWaitForSessionComplete();
    recognizer->writeAudio(QByteArray()); // the recorder's next piece closes the audio
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.hasLast(); }, RecognitionTimeoutMs));
    recognizer->stopListening();
    recorder.stopRecordCallCloseCallback(true);
    // The close callback writes to a local variable by reference, so the test waits for it before
    // going on.
    ASSERT_TRUE(testsupport::waitFor([&] { return closed; }));

    const QString text = joined();
    // Only the start and the end of the sentence are asked for, so a word misheard in the middle
    // does not fail the test.
    EXPECT_TRUE(text.contains(QStringLiteral("he was not")) && text.contains(QStringLiteral("young man")))
        << text.toStdString();
    EXPECT_FALSE(text.startsWith(QLatin1Char(' ')));
    recognizer->setDelegate(nullptr);
}

TEST_F(SpeechKitTest, SpeechAfterAPauseComesAsASecondPieceStartingWithABlank)
{
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    // The pause of 1.5 s stays under the default vad_eos of 5000 ms: it parts the text in two but
    // is too short to count as the end of speech.
    const QByteArray pcm = enginetest::pcmOf(enginetest::speechFile()) + enginetest::silence(1.5) +
                           enginetest::pcmOf(enginetest::secondSpeechFile());
    ASSERT_TRUE(recognize(*recognizer, pcm));
    // The final result has arrived by now, so there is at least one delivery and last() has
    // something to return.
    const QStringList pieces = delegate.takeDeliveries().last().results;
    ASSERT_GE(pieces.size(), 2) << pieces.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(pieces[0].startsWith(QLatin1Char(' ')));
    // The blank belongs to the later piece, which is why pieces are joined with nothing between
    // them.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        EXPECT_TRUE(pieces[i].startsWith(QLatin1Char(' '))) << pieces[i].toStdString();
    EXPECT_TRUE(pieces.join(QString()).contains(QStringLiteral("he might even have been made")))
        << pieces.join(QLatin1Char('|')).toStdString();
    recognizer->setDelegate(nullptr);
}

TEST_F(SpeechKitTest, SilenceGivesNoPieceAndStillCompletes)
{
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    ASSERT_TRUE(recognize(*recognizer, enginetest::silence(2.0)));
    EXPECT_TRUE(recognizer->results().isEmpty());
    recognizer->setDelegate(nullptr);
}

TEST_F(SpeechKitTest, LongSilenceAfterSpeechAnswersEndOfSpeech)
{
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    // The limit is in milliseconds: 1000 is reached by five of the 0.2 s pieces written below.
    ASSERT_TRUE(recognizer->setParameterForKey(QStringLiteral("1000"), QStringLiteral("vad_eos")));
    int code = -1;
    // The bytes of the parameter string live only until this call returns. Fetching the shared
    // recognizer above has also logged in to the kit, without which the session would be refused.
    const char *session = QISRSessionBegin(nullptr, recognizer->sessionBeginParams().toUtf8().constData(), &code);
    ASSERT_EQ(code, MSP_SUCCESS);
    const QByteArray speech = enginetest::pcmOf(enginetest::speechFile());
    int ep = 0, rec = 0;
    ASSERT_EQ(QISRAudioWrite(session, speech.constData(), unsigned(speech.size()), MSP_AUDIO_SAMPLE_FIRST, &ep, &rec),
              MSP_SUCCESS);
    const QByteArray quiet = enginetest::silence(0.2);
    // Silence keeps coming, as from a microphone, until the kit has heard enough of it.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            QISRAudioWrite(session, quiet.constData(), unsigned(quiet.size()), MSP_AUDIO_SAMPLE_CONTINUE, &ep, &rec);
            return ep == MSP_EP_AFTER_SPEECH;
        },
        RecognitionTimeoutMs));
    // The kit takes one session at a time, so one left open here would get the next test's session
    // refused.
    EXPECT_EQ(QISRSessionEnd(session, "stop"), MSP_SUCCESS);
}

// A microphone does not end: after the speech its silence keeps coming, and
// nobody closes the audio. The kit's end point must still bring the final
// result, or a recording runs on to its maximum.
struct EndPointCase
{
    const char *name;
    bool speech;
    const char *parameter; // the time limit the case lowers to one second
    bool text;
};

// Adds the parameter to the plain fixture, so these cases keep its skip, its delegate and its
// helpers.
class SpeechKitEndPointTest : public SpeechKitTest, public ::testing::WithParamInterface<EndPointCase>
{
protected:
    void TearDown() override
    {
        QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
        // The limit was changed on the shared recognizer and would carry over to later tests.
        // TearDown puts it back even when an ASSERT has left the test early.
        recognizer->setParameterForKey(QStringLiteral("5000"), QString::fromLatin1(GetParam().parameter));
        recognizer->setDelegate(nullptr);
    }
};

TEST_P(SpeechKitEndPointTest, SilenceFromTheMicrophoneEndsTheSessionWithItsFinalResult)
{
    const EndPointCase &c = GetParam();
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    // One second in milliseconds. Only the case's own limit is lowered, so the end point that
    // comes is the one under test.
    ASSERT_TRUE(recognizer->setParameterForKey(QStringLiteral("1000"), QString::fromLatin1(c.parameter)));
    // Results an earlier session of this process posted go nowhere.
    QCoreApplication::processEvents();
    recognizer->setDelegate(&delegate);
    ASSERT_TRUE(recognizer->startListening());
    if (c.speech)
        recognizer->writeAudio(enginetest::wavFile(enginetest::pcmOf(enginetest::speechFile())));
    const QByteArray quiet = enginetest::silence(0.2);
    // At most a minute of silence, as long as a recording may last.
    int written = 0;
    const bool done = testsupport::waitFor(
        [&] {
            // 300 pieces of 0.2 s make 60 s. After that the wait goes on without new audio, so a
            // result that is slow to come still counts.
            if (written < 300) {
                recognizer->writeAudio(quiet);
                ++written;
            }
            return delegate.hasLast();
        },
        RecognitionTimeoutMs);
    // Stopped before the check, so that a failed case does not leave its session open.
    recognizer->stopListening();
    ASSERT_TRUE(done) << "no final result after " << written * 0.2 << " s of silence";
    const QString text = joined();
    if (c.text)
        EXPECT_TRUE(text.contains(QStringLiteral("young man"))) << text.toStdString();
    else
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

// vad_eos limits the silence after speech, vad_bos the silence before any speech; the second case
// therefore writes no speech and expects an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, SpeechKitEndPointTest,
                         ::testing::Values(EndPointCase{"SilenceAfterSpeech", true, "vad_eos", true},
                                           EndPointCase{"SilenceWithoutSpeech", false, "vad_bos", false}),
                         testsupport::CaseName());

TEST_F(SpeechKitTest, SecondSessionIsRefusedWhileOneIsOpen)
{
    QNSpeechRecognizer::sharedInstance(); // logs in
    int code = -1;
    const char *first = QISRSessionBegin(nullptr, SessionParams, &code);
    ASSERT_EQ(code, MSP_SUCCESS);
    ASSERT_NE(first, nullptr);
    // The refusal answers null and a code, and leaves the open session alone: ending the first one
    // still succeeds, and after that a new one can begin.
    EXPECT_EQ(QISRSessionBegin(nullptr, SessionParams, &code), nullptr);
    EXPECT_EQ(code, MSP_ERROR_INVALID_OPERATION);
    EXPECT_EQ(QISRSessionEnd(first, "stop"), MSP_SUCCESS);
    const char *next = QISRSessionBegin(nullptr, SessionParams, &code);
    EXPECT_EQ(code, MSP_SUCCESS);
    EXPECT_NE(next, nullptr);
    QISRSessionEnd(next, "stop");
}

TEST_F(SpeechKitTest, SessionIsRefusedBeforeLoginAndForAnotherSampleRate)
{
    // This expects a process in which nothing has logged in yet; fetching the shared recognizer
    // further down does that.
    int code = -1;
    EXPECT_EQ(QISRSessionBegin(nullptr, SessionParams, &code), nullptr);
    EXPECT_EQ(code, MSP_ERROR_NOT_INIT);
    EXPECT_EQ(MSPLogin(nullptr, nullptr, "work_dir=."), MSP_ERROR_INVALID_PARA) << "no appid";

    QNSpeechRecognizer::sharedInstance();
    EXPECT_EQ(QISRSessionBegin(nullptr, "sample_rate=8000", &code), nullptr);
    EXPECT_EQ(code, MSP_ERROR_INVALID_PARA_VALUE);
    // The sample rate is right here, so the refusal can only come from the encoding.
    EXPECT_EQ(QISRSessionBegin(nullptr, "sample_rate=16000, result_encoding=big5", &code), nullptr);
    EXPECT_EQ(code, MSP_ERROR_INVALID_PARA_VALUE);
}

// Global because the kit takes a plain function, which can capture nothing, and atomic because the
// kit may call it from a thread of its own.
std::atomic<int> callbacksAfterEnd{0};
std::atomic<bool> ended{false};

void countResult(const char *, const char *, int, int, void *)
{
    // Results that come before the session's end are allowed and are not counted.
    if (ended)
        ++callbacksAfterEnd;
}

TEST_F(SpeechKitTest, NothingArrivesOnceTheSessionHasEnded)
{
    QNSpeechRecognizer::sharedInstance();
    int code = -1;
    const char *session = QISRSessionBegin(nullptr, SessionParams, &code);
    ASSERT_EQ(code, MSP_SUCCESS);
    // Only results are watched; the kit accepts null for the status and error callbacks.
    ASSERT_EQ(QISRRegisterNotify(session, countResult, nullptr, nullptr, nullptr), MSP_SUCCESS);
    const QByteArray speech = enginetest::pcmOf(enginetest::speechFile());
    int ep = 0, rec = 0;
    ASSERT_EQ(QISRAudioWrite(session, speech.constData(), unsigned(speech.size()), MSP_AUDIO_SAMPLE_FIRST, &ep, &rec),
              MSP_SUCCESS);
    // Closing the audio gives the kit a final result to work out, and the session is ended right
    // after, while that result may still be on its way.
    ASSERT_EQ(QISRAudioWrite(session, nullptr, 0, MSP_AUDIO_SAMPLE_LAST, &ep, &rec), MSP_SUCCESS);
    ASSERT_EQ(QISRSessionEnd(session, "stop"), MSP_SUCCESS);
    // Set only after the end call has returned, so a result delivered during that call does not
    // count.
    ended = true;
    // Two bytes are one sample, a valid piece of audio, so the refusal is due to the ended
    // session.
    EXPECT_EQ(QISRAudioWrite(session, speech.constData(), 2, MSP_AUDIO_SAMPLE_CONTINUE, &ep, &rec),
              MSP_ERROR_INVALID_HANDLE);

    // A whole session after it runs to its end; the first one's calls had their chance meanwhile.
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    ASSERT_TRUE(recognize(*recognizer, speech));
    EXPECT_EQ(callbacksAfterEnd, 0);
    recognizer->setDelegate(nullptr);
}

TEST_F(SpeechKitTest, KitLogRecordsTheSessionButNoRecognizedText)
{
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    ASSERT_TRUE(recognize(*recognizer, enginetest::pcmOf(enginetest::speechFile())));
    // Makes sure the word was recognized; otherwise its absence from the log would prove nothing.
    ASSERT_TRUE(joined().contains(QStringLiteral("young")));
    const QString log = QString::fromUtf8(
        testsupport::readFile(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs/msc.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("QISRSessionBegin"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("young")));
    recognizer->setDelegate(nullptr);
}

TEST_F(SpeechKitTest, ModelThatCannotBeLoadedFailsTheSessionThroughTheErrorCallback)
{
    // The path must be in the settings before the recognizer is fetched, because fetching it logs
    // in to the kit.
    platform::UserDefaults::standard().setObjectForKey(QStringLiteral("/nonexistent/model"),
                                                       ZVSpeechKit::kAcousticModelKey);
    QNSpeechRecognizer *recognizer = QNSpeechRecognizer::sharedInstance();
    recognizer->setDelegate(&delegate);
    // The load fails on its own thread: the session either hears it through
    // the error callback or, once known, is refused at its start.
    if (recognizer->startListening()) {
        // Any delivery will do: a kit error brings the unchanged results without marking them as
        // last, so waiting for a last one could time out.
        ASSERT_TRUE(testsupport::waitFor([&] { return !delegate.takeDeliveries().isEmpty(); }, RecognitionTimeoutMs));
        recognizer->stopListening();
    }
    // Asks again until the failed load is known. A session that does open must be ended at once,
    // or the next try would be refused for the open session and the expected code would never
    // come.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            int code = 0;
            const char *session = QISRSessionBegin(nullptr, SessionParams, &code);
            if (session)
                QISRSessionEnd(session, "stop");
            return code == MSP_ERROR_FILE_NOT_FOUND;
        },
        RecognitionTimeoutMs));
    recognizer->setDelegate(nullptr);
}

} // namespace

// Outside the fixture, since it needs no recorded speech and must not be skipped without it.
TEST(SpeechModelLoadTest, ANewNotePaneStartsLoadingTheModelBeforeAnyRecording)
{
    int code = 0;
    // A session that opens shows that the kit is logged in already, and then the pane's own effect
    // can no longer be seen.
    const char *early = QISRSessionBegin(nullptr, SessionParams, &code);
    if (early) {
        QISRSessionEnd(early, "cancel");
        GTEST_SKIP() << "the kit was logged in by an earlier test of this process";
    }
    ASSERT_EQ(code, MSP_ERROR_NOT_INIT);

    // A pane given no recognizer of its own, as the notes page makes it.
    QNRightView pane;
    EXPECT_TRUE(testsupport::waitFor([] { return ZVSpeechKit::shared().isModelReady(); }, RecognitionTimeoutMs))
        << "the model is ready for the first recording";
    const char *session = QISRSessionBegin(nullptr, SessionParams, &code);
    EXPECT_EQ(code, MSP_SUCCESS);
    // The session was only a trial; it is closed to leave the kit free.
    if (session)
        QISRSessionEnd(session, "cancel");
}
