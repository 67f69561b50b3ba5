// The recognizer against a kit that answers as each test scripts it: what it
// sends the kit, in which pieces, and what its delegate and the log hear.
#include "../QuipnotesTestSupport.h"
#include "EngineTestSupport.h"
#include "Utils/ZVLogger.h"
#include "engine/QNSpeechRecognizer.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using enginetest::RecordingDelegate;
using enginetest::ScriptedKit;

namespace {

// The recognizer's notes on its way are debug lines.
struct DebugLog : qntest::LogCapture
{
    // The base class is set up first, then the level is lowered so that debug lines reach the
    // capture.
    DebugLog() { ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG")); }
};

// The order of the members matters. The log comes first to catch what the recognizer writes while
// it is built, and the recognizer comes last, so it is destroyed before the kit and the delegate
// it uses.
class SpeechRecognizerTest : public ::testing::Test
{
protected:
    // Opens a session and hands back the recognizer. EXPECT is used because ASSERT cannot return
    // from a method with a result.
    QNSpeechRecognizer &listening()
    {
        EXPECT_TRUE(recognizer.startListening());
        return recognizer;
    }

    DebugLog log;
    RecordingDelegate delegate;
    std::shared_ptr<ScriptedKit> kit = std::make_shared<ScriptedKit>();
    QNSpeechRecognizer recognizer{kit};
};

TEST_F(SpeechRecognizerTest, LogsInOnceWithTheVendorIdsFromTheSettingsAndTheKitLogInTheLogsFolder)
{
    // The fixture has already built the recognizer, and building it logs in, so the parameters are
    // there without any call.
    const QString params = QString::fromUtf8(kit->loginParams);
    EXPECT_TRUE(
        params.startsWith(QStringLiteral("appid=b41c7a93,openudid=3b8e07c1a5d24f96b0e7c38a1d5f92e4b6c07a13,work_dir=")))
        << params.toStdString();
    EXPECT_TRUE(params.contains(QStringLiteral("/logs,os.system=MAC  OS,os.manufact=apple,")));
    EXPECT_TRUE(params.contains(QStringLiteral("/logs/msc.log,log_output=1,")));
    EXPECT_TRUE(params.endsWith(QStringLiteral("ns_enable=0,delay_init=0")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("MSC login successful")));

    // The settings are read when a recognizer is built, so the new id shows in the second one and
    // not in the fixture's.
    platform::UserDefaults::standard().setObjectForKey(QStringLiteral("0a1b2c3d"), QNSpeechRecognizer::kAppIdKey);
    auto other = std::make_shared<ScriptedKit>();
    // A refused login does not stop the recognizer from being built; the code only shows in the
    // log.
    other->loginCode = 10106;
    QNSpeechRecognizer second(other);
    EXPECT_TRUE(other->loginParams.startsWith("appid=0a1b2c3d,"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("MSC login failed with error code: 10106.")));
}

TEST_F(SpeechRecognizerTest, SessionStringHoldsTheEightParametersSeparatedByACommaAndABlank)
{
    listening();
    // The parameters come in alphabetical order of their keys, whatever the order they were set
    // in.
    EXPECT_EQ(kit->beginParams, QByteArray("accent=mandarin, domain=zh_ch, result_encoding=gb2312, result_type=plain, "
                                           "sample_rate=16000, sub=iat, vad_bos=5000, vad_eos=5000"));
    EXPECT_TRUE(recognizer.isListening());
}

TEST_F(SpeechRecognizerTest, ParametersAreStoredOnlyWithBothValueAndKey)
{
    EXPECT_TRUE(recognizer.setParameterForKey(QStringLiteral("3000"), QStringLiteral("vad_eos")));
    EXPECT_EQ(recognizer.parameterForKey(QStringLiteral("vad_eos")), QStringLiteral("3000"));
    // A refused call changes nothing: vad_bos still has its default below.
    EXPECT_FALSE(recognizer.setParameterForKey(QString(), QStringLiteral("vad_bos")));
    EXPECT_FALSE(recognizer.setParameterForKey(QStringLiteral("1"), QString()));
    EXPECT_EQ(recognizer.parameterForKey(QStringLiteral("vad_bos")), QStringLiteral("5000"));
    // An unknown key gives no value at all, which differs from an empty text.
    EXPECT_EQ(recognizer.parameterForKey(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(recognizer.parameterForKey(QString()), std::nullopt);
}

// One piece of audio and what the kit should get from it: the size of each chunk and its status, 1
// for the piece's first chunk and 2 for those that follow.
struct PieceCase
{
    const char *name;
    int bytes;
    QList<int> chunks;
    QList<int> statuses;
};

class PieceSizeTest : public SpeechRecognizerTest, public ::testing::WithParamInterface<PieceCase>
{
};

TEST_P(PieceSizeTest, PieceReachesTheKitInChunksUnder12800BytesEachFollowedByAPause)
{
    listening();
    EXPECT_TRUE(recognizer.writeAudio(QByteArray(GetParam().bytes, '\1')));
    QList<int> chunks, statuses;
    for (const ScriptedKit::Write &write : kit->writes) {
        chunks.append(write.bytes);
        statuses.append(write.audioStatus);
    }
    EXPECT_EQ(chunks, GetParam().chunks);
    EXPECT_EQ(statuses, GetParam().statuses);
    // One pause per chunk, the last one included; an empty piece has neither.
    EXPECT_EQ(kit->pauses, GetParam().chunks.size());
}

// While 12,800 bytes or more are left, 6,400 are cut off; a smaller rest goes whole. 20,000 leaves
// 13,600, then 7,200, which is sent in one chunk. 12,800 is cut in two, while 12,799 goes whole.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PieceSizeTest,
    ::testing::Values(PieceCase{"Bytes20000", 20000, {6400, 6400, 7200}, {1, 2, 2}},
                      PieceCase{"Bytes12800", 12800, {6400, 6400}, {1, 2}},
                      PieceCase{"Bytes12799", 12799, {12799}, {1}}, PieceCase{"Bytes100", 100, {100}, {1}},
                      PieceCase{"Bytes32000", 32000, {6400, 6400, 6400, 6400, 6400}, {1, 2, 2, 2, 2}},
                      PieceCase{"Empty", 0, {}, {}}),
    testsupport::CaseName());

TEST_F(SpeechRecognizerTest, EveryPieceStartsWithAFirstChunk)
{
    listening();
    recognizer.writeAudio(QByteArray(100, '\1'));
    recognizer.writeAudio(QByteArray(100, '\1'));
    ASSERT_EQ(kit->writes.size(), 2);
    // The status starts again with each piece, so the second one opens with 1 and not with 2.
    EXPECT_EQ(kit->writes[1].audioStatus, 1);
}

TEST_F(SpeechRecognizerTest, EndOfSpeechMidPieceDropsTheRestAndAnswersYes)
{
    listening();
    // The first write answers end of speech. Of the three chunks that 20,000 bytes would make,
    // only the first 6,400 bytes are sent.
    kit->endpointAtWrite = 0;
    EXPECT_TRUE(recognizer.writeAudio(QByteArray(20000, '\1')));
    ASSERT_EQ(kit->writes.size(), 1);
    EXPECT_EQ(kit->writes[0].bytes, 6400);
    // The end of speech is noticed before the pause, so none follows the chunk.
    EXPECT_EQ(kit->pauses, 0);
    // The kit's end point does not close the session; that is left to a stop or a cancel.
    EXPECT_TRUE(recognizer.isListening());
}

TEST_F(SpeechRecognizerTest, LastSampleFollowsTheNextPieceAndEndsTheAudio)
{
    listening();
    // Nothing is written by this call. It makes the next piece the last one: its 100 bytes go
    // first, then an empty write with status 4.
    recognizer.stopListeningAndWaitForSessionComplete();
    EXPECT_TRUE(recognizer.writeAudio(QByteArray(100, '\1')));
    ASSERT_EQ(kit->writes.size(), 2);
    EXPECT_EQ(kit->writes[1].bytes, 0);
    EXPECT_EQ(kit->writes[1].audioStatus, 4);
    EXPECT_TRUE(recognizer.sentLastSample());

    // After the mark no audio is accepted, and the kit does not even see the attempt.
    EXPECT_FALSE(recognizer.writeAudio(QByteArray(100, '\1')));
    EXPECT_EQ(kit->writes.size(), 2);

    // A stop would write the mark itself; as it has been sent, the stop goes straight on to ending
    // the session.
    recognizer.stopListening();
    EXPECT_EQ(kit->writes.size(), 2) << "the last-sample mark is written once";
    EXPECT_EQ(kit->endHints, QStringList{QStringLiteral("stop")});
    EXPECT_FALSE(recognizer.isListening());
}

TEST_F(SpeechRecognizerTest, EmptyPieceAfterTheWaitWritesOnlyTheLastSampleMark)
{
    listening();
    recognizer.stopListeningAndWaitForSessionComplete();
    // Without the wait an empty piece writes nothing; here it is enough to send the mark.
    EXPECT_TRUE(recognizer.writeAudio(QByteArray()));
    ASSERT_EQ(kit->writes.size(), 1);
    EXPECT_EQ(kit->writes[0].audioStatus, 4);
    EXPECT_TRUE(recognizer.sentLastSample());
}

TEST_F(SpeechRecognizerTest, StopWritesTheLastSampleMarkThenEndsTheSessionAndTellsTheDelegate)
{
    recognizer.setDelegate(&delegate);
    listening();
    EXPECT_EQ(delegate.begins, 1);
    recognizer.stopListening();
    // The mark must come before the end, since the kit refuses writes to an ended session. No
    // pause stands between them.
    EXPECT_EQ(kit->events, (QStringList{QStringLiteral("write"), QStringLiteral("end")}));
    EXPECT_EQ(kit->writes[0].audioStatus, 4);
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_FALSE(recognizer.isListening());
    EXPECT_FALSE(recognizer.writeAudio(QByteArray(100, '\1')));
    EXPECT_EQ(kit->writes.size(), 1);
}

TEST_F(SpeechRecognizerTest, WaitingWithoutASessionChangesNothing)
{
    // With no session open, none of these calls reaches the kit, the final stop included.
    recognizer.stopListeningAndWaitForSessionComplete();
    EXPECT_FALSE(recognizer.sendLastSample());
    EXPECT_FALSE(recognizer.writeAudio(QByteArray(100, '\1')));
    recognizer.stopListening();
    EXPECT_TRUE(kit->writes.isEmpty());
    EXPECT_TRUE(kit->endHints.isEmpty());
}

TEST_F(SpeechRecognizerTest, SecondStartWhileListeningAnswersNoAndOnlyLogs)
{
    recognizer.setDelegate(&delegate);
    listening();
    // Refused before the kit is asked, so its count of sessions stays at one, and the delegate
    // hears neither an error nor a second begin.
    EXPECT_FALSE(recognizer.startListening());
    EXPECT_EQ(kit->begins, 1);
    EXPECT_EQ(delegate.begins, 1);
    EXPECT_TRUE(delegate.errors.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("there is a listening session already [0x")));
}

// A start has two steps that can fail, opening the session and registering the callbacks. Each
// case sets the code of one step and leaves the other at 0.
struct BeginFailureCase
{
    const char *name;
    int beginCode;
    int registerCode;
    QString message;
};

class StartFailureTest : public SpeechRecognizerTest, public ::testing::WithParamInterface<BeginFailureCase>
{
};

TEST_P(StartFailureTest, FailedStartReachesTheDelegateOrElseTheLog)
{
    kit->beginCode = GetParam().beginCode;
    kit->registerCode = GetParam().registerCode;
    // A refused session is never registered, so its code is the one reported when it is set.
    const int code = GetParam().beginCode ? GetParam().beginCode : GetParam().registerCode;

    recognizer.setDelegate(&delegate);
    EXPECT_FALSE(recognizer.startListening());
    EXPECT_FALSE(recognizer.isListening());
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].domain(), QNSpeechRecognizer::ErrorDomain);
    EXPECT_EQ(delegate.errors[0].code(), code);
    EXPECT_EQ(delegate.errors[0].userInfo().value(QStringLiteral("error")).toString(), GetParam().message);
    // The delegate is told of a begin only after both steps have succeeded.
    EXPECT_EQ(delegate.begins, 0);

    // The kit still answers with the same code, so the second start fails alike; with no delegate
    // the message goes to the log.
    recognizer.setDelegate(nullptr);
    EXPECT_FALSE(recognizer.startListening());
    EXPECT_TRUE(log.text().contains(GetParam().message));
}

// Code 10132 is written with its name in the message, the others by number alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTest,
    ::testing::Values(
        BeginFailureCase{"SessionBeginRefused", 10107, 0, QStringLiteral("QISRSessionBegin failed! error code:10107")},
        BeginFailureCase{"SessionAlreadyOpenInTheKit", 10132, 0,
                         QStringLiteral("QISRSessionBegin failed! MSP_ERROR_INVALID_OPERATION error code:10132")},
        BeginFailureCase{"CallbacksNotRegistered", 0, 10108, QStringLiteral("QISRRegisterNotify error ret=10108")}),
    testsupport::CaseName());

TEST_F(SpeechRecognizerTest, SessionWhoseCallbacksFailedIsEndedInTheKit)
{
    // The session is open in the kit when the registration fails. Left open, it would block the
    // next start, so it is ended with "cancel", although the recognizer never counted as
    // listening.
    kit->registerCode = 10108;
    EXPECT_FALSE(recognizer.startListening());
    EXPECT_EQ(kit->endHints, QStringList{QStringLiteral("cancel")});
}

TEST_F(SpeechRecognizerTest, FailedWriteReachesTheDelegateAndKeepsTheSessionOpen)
{
    recognizer.setDelegate(&delegate);
    listening();
    // Counted from 0, this is the second chunk: 6,400 bytes go through, the next 6,400 fail, and
    // the remaining 7,200 are not tried. The kit notes the failed write too, which makes two.
    kit->failWriteNumber = 1;
    kit->failWriteCode = 10109;
    EXPECT_FALSE(recognizer.writeAudio(QByteArray(20000, '\1')));
    EXPECT_EQ(kit->writes.size(), 2);
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].code(), 10109);
    EXPECT_EQ(delegate.errors[0].userInfo().value(QStringLiteral("error")).toString(),
              QStringLiteral("QISRAudioWrite failed! error code:10109"));
    EXPECT_TRUE(recognizer.isListening());
    // This is write number 2, past the one set to fail, so the same session takes it.
    EXPECT_TRUE(recognizer.writeAudio(QByteArray(100, '\1')));
}

TEST_F(SpeechRecognizerTest, FailedWriteWithoutADelegateIsLogged)
{
    listening();
    kit->failWriteNumber = 0;
    kit->failWriteCode = 10109;
    EXPECT_FALSE(recognizer.writeAudio(QByteArray(100, '\1')));
    EXPECT_TRUE(log.text().contains(QStringLiteral("QISRAudioWrite failed! error code:10109")));
}

TEST_F(SpeechRecognizerTest, FailedEndIsReportedAndTheSessionIsGoneAllTheSame)
{
    recognizer.setDelegate(&delegate);
    listening();
    // Set after the start, as only the session's end reads it.
    kit->endCode = 10108;
    recognizer.stopListening();
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].userInfo().value(QStringLiteral("error")).toString(),
              QStringLiteral("QISRSessionEnd failed! error code:10108"));
    EXPECT_FALSE(recognizer.isListening());
}

TEST_F(SpeechRecognizerTest, CancelEndsTheSessionAsCancelled)
{
    recognizer.setDelegate(&delegate);
    listening();
    recognizer.cancel();
    EXPECT_EQ(kit->endHints, QStringList{QStringLiteral("cancel")});
    // A cancel has its own callback and does not also report an end of speech.
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.ends, 0);
    EXPECT_FALSE(recognizer.isListening());
}

TEST_F(SpeechRecognizerTest, ResultsFromTheKitsThreadReachTheDelegateOnTheMainThreadWithEveryPieceSoFar)
{
    recognizer.setDelegate(&delegate);
    listening();
    // Stands in for the kit's own thread. It is joined before the checks, so both results are in
    // by then and only their delivery is left to wait for.
    std::thread kitThread([this] {
        // Four bytes of GB2312, two for each character. Status 0 means more may follow; the 5
        // below marks the last result.
        kit->result(ScriptedKit::SessionId, "\xc4\xe3\xba\xc3", 4, 0, kit->userData); // 你好
        kit->result(ScriptedKit::SessionId, " ok", 3, 5, kit->userData);
    });
    kitThread.join();
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.hasLast(); }));
    const auto deliveries = delegate.takeDeliveries();
    // Two results make three deliveries: one for each piece, then a closing one that repeats the
    // full list and is marked as last.
    ASSERT_EQ(deliveries.size(), 3);
    EXPECT_EQ(deliveries[0].results, QStringList{QStringLiteral("你好")});
    EXPECT_FALSE(deliveries[0].isLast);
    EXPECT_EQ(deliveries[1].results, (QStringList{QStringLiteral("你好"), QStringLiteral(" ok")}));
    EXPECT_FALSE(deliveries[1].isLast);
    EXPECT_EQ(deliveries[2].results, deliveries[1].results);
    EXPECT_TRUE(deliveries[2].isLast);
    for (const auto &delivery : deliveries)
        EXPECT_TRUE(delivery.onMainThread);
}

TEST_F(SpeechRecognizerTest, BytesThatAreNotGb2312AddAnEmptyText)
{
    recognizer.setDelegate(&delegate);
    listening();
    kit->result(ScriptedKit::SessionId, "\xff\xfe\x80", 3, 5, kit->userData);
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.hasLast(); }));
    // A list with one empty text, not an empty list: bytes that cannot be decoded still take up
    // their place among the pieces.
    EXPECT_EQ(recognizer.results(), QStringList{QString()});
    EXPECT_EQ(delegate.takeDeliveries().last().results, QStringList{QString()});
}

TEST_F(SpeechRecognizerTest, OnlyTheStatedLengthOfTheResultIsRead)
{
    listening();
    kit->result(ScriptedKit::SessionId, "five words", 4, 0, kit->userData);
    // Read without waiting: the recognizer keeps the piece during the callback, and only the
    // delivery to the delegate comes later. The stated 4 bytes give "five" out of the longer text.
    EXPECT_EQ(recognizer.results(), QStringList{QStringLiteral("five")});
}

TEST_F(SpeechRecognizerTest, KitErrorDeliversTheUnchangedResultsAndKeepsTheSession)
{
    recognizer.setDelegate(&delegate);
    listening();
    kit->result(ScriptedKit::SessionId, "one", 3, 0, kit->userData);
    kit->error(ScriptedKit::SessionId, 10114, "network timed out", kit->userData);
    // One delivery for the result and one for the error. The second is not marked as last, so a
    // delegate waiting for the final result goes on waiting.
    ASSERT_TRUE(testsupport::waitFor([&] { return delegate.takeDeliveries().size() == 2; }));
    const auto deliveries = delegate.takeDeliveries();
    EXPECT_EQ(deliveries[1].results, QStringList{QStringLiteral("one")});
    EXPECT_FALSE(deliveries[1].isLast);
    EXPECT_TRUE(recognizer.isListening());
    EXPECT_TRUE(log.text().contains(QStringLiteral("recog_error_callback: network timed out")));
}

TEST_F(SpeechRecognizerTest, NewSessionStartsWithNoResults)
{
    listening();
    kit->result(ScriptedKit::SessionId, "one", 3, 5, kit->userData);
    recognizer.stopListening();
    // Results stay readable after the stop; it is the next start that clears them.
    EXPECT_EQ(recognizer.results(), QStringList{QStringLiteral("one")});
    listening();
    EXPECT_TRUE(recognizer.results().isEmpty());
}

TEST_F(SpeechRecognizerTest, StatusCallbacksAreLoggedByName)
{
    listening();
    // Status 4 has a name and is logged with name and number; 7 has none and appears as the bare
    // number.
    kit->status(ScriptedKit::SessionId, 0, 4, 0, nullptr, kit->userData);
    kit->status(ScriptedKit::SessionId, 0, 7, 0, nullptr, kit->userData);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("MSP_REC_STATUS_SPEECH_DETECTED(4)")));
    EXPECT_TRUE(text.contains(QStringLiteral("speech_recog_status_callback: 7")));
}

TEST_F(SpeechRecognizerTest, ErrorCarriesTheMessageOnlyWhenOneIsGiven)
{
    // Without a message the user info stays empty, even for 10132, whose name appears only in the
    // message that a failed session start makes.
    EXPECT_TRUE(QNSpeechRecognizer::errorWithCodeMsg(10132, std::nullopt).userInfo().isEmpty());
    const platform::Error error = QNSpeechRecognizer::errorWithCodeMsg(7, QStringLiteral("text"));
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.userInfo(), (QVariantMap{{QStringLiteral("error"), QStringLiteral("text")}}));
}

} // namespace
