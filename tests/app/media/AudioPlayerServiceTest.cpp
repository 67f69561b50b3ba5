// The audio-player service program, driven through the application's
// connection, playing generated WAV files: the status it reports, the state
// it answers while a song plays, pauses, resumes and seeks, the end of a
// song, a song replaced by the next without "stopped", a file it cannot play,
// and a program that was killed starting again at the next play. Without a
// sound device the songs play silently.

#include "media/ZVAudioPlayerConnection.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoSongs.h"

#include <QFile>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <signal.h>

using testsupport::waitFor;

namespace {

// Statuses are appended in arrival order and not cleared during a test, so every wait below
// compares against the whole history since the test began. Property changes are dropped, because
// the tests ask for the state instead.
class RecordingHost : public AudioPlayerHostProtocol
{
public:
    void audioPlayerDidChangeStatus(const QString &status) override { statuses << status; }
    void audioPlayerDidChangeProperties(const QVariantMap &) override {}
    QStringList statuses;
};

class AudioPlayerServiceTest : public ::testing::Test
{
protected:
    // Writes a WAV of the given length into the test's own directory. A failed write marks the
    // test failed but does not end it, since EXPECT lets the function go on and return the URL.
    QUrl song(const QString &name, int milliseconds)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(ZVDemoSongs::writeWav(path, milliseconds));
        return QUrl::fromLocalFile(path);
    }

    // The service's state, asked now and answered through the connection.
    QVariantMap state()
    {
        QVariantMap answer;
        bool arrived = false;
        // The reply is written into the two locals through the reference captures, and the wait
        // below holds the function open until it arrives. If none comes within 10 seconds the test
        // is marked failed and an empty map is returned.
        m_player.getCurrentState([&](const QVariantMap &value) {
            answer = value;
            arrived = true;
        });
        EXPECT_TRUE(waitFor([&] { return arrived; }, 10000));
        return answer;
    }

    // Fails naming the statuses that did arrive, so a rare run that differs says how.
    ::testing::AssertionResult waitForStatuses(const QStringList &expected, int timeoutMs = 15000)
    {
        // The wait ends on the count and the lists are then compared exactly. A wrong status
        // therefore fails as soon as enough have arrived, without using up the timeout, and an
        // extra one fails too. Callers pass the full history: after "playing" and "paused", a
        // resume is awaited as all three entries.
        if (waitFor([&] { return m_host.statuses.size() >= expected.size(); }, timeoutMs) &&
            m_host.statuses == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "statuses: [" << m_host.statuses.join(QLatin1Char(',')).toStdString() << "], expected: ["
               << expected.join(QLatin1Char(',')).toStdString() << "]";
    }

    // Asks until the state holds.
    bool waitForState(const std::function<bool(const QVariantMap &)> &holds, int timeoutMs = 15000)
    {
        // The deadline is looked at only between questions, and one question can itself take up to
        // 10 seconds, so the total may run past timeoutMs. The loop has no sleep because each
        // state() waits for its reply.
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (holds(state()))
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the connection goes first, while the host it
    // points to and the directory holding the songs still exist. Keep m_player last.
    testsupport::TempDir m_dir;
    RecordingHost m_host;
    ZVAudioPlayerConnection m_player{&m_host};
};

// A key that is absent, or a value that is not a number, reads as 0.0.
double number(const QVariantMap &state, const char *key)
{
    return state.value(QLatin1String(key)).toDouble();
}

} // namespace

TEST_F(AudioPlayerServiceTest, ASongPlaysWithAdvancingTimesAndReportsStoppedAtItsEnd)
{
    m_player.playWithUserinfo(song(QStringLiteral("short.wav"), 3000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing")})) << m_host.statuses.join(QLatin1Char(',')).toStdString();
    const QVariantMap playing = state();
    EXPECT_EQ(playing.value(QStringLiteral("status")).toString(), QStringLiteral("playing"));
    // The length was given in milliseconds and the state answers in seconds: 3000 becomes 3.0.
    EXPECT_NEAR(number(playing, "duration"), 3.0, 0.1);
    EXPECT_TRUE(playing.contains(QStringLiteral("volume")));
    // Three seconds of song leave time to catch a position past 0.2 before the end.
    EXPECT_TRUE(waitForState([](const QVariantMap &s) { return number(s, "position") > 0.2; }));
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("stopped")}))
        << m_host.statuses.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(state().value(QStringLiteral("status")).toString(), QStringLiteral("stopped"));
}

TEST_F(AudioPlayerServiceTest, PauseResumeAndSeekAreReportedAndShowInTheState)
{
    // Twenty seconds keep the song from ending by itself between the steps; the seek to 12.0 still
    // leaves eight.
    m_player.playWithUserinfo(song(QStringLiteral("long.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing")}));
    m_player.pause();
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("paused")}));
    EXPECT_EQ(state().value(QStringLiteral("status")).toString(), QStringLiteral("paused"));
    m_player.resume();
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("paused"), QStringLiteral("playing")}));
    m_player.seekToTime(12.0);
    // At or beyond, not equal: the song plays on from the target while the question is under way.
    EXPECT_TRUE(waitForState([](const QVariantMap &s) { return number(s, "position") >= 12.0; }));

    // A stop ends the song; what it reports afterwards does not reach the
    // host (the state reply comes behind it).
    m_player.stop();
    EXPECT_EQ(state().value(QStringLiteral("status")).toString(), QStringLiteral("stopped"));
    EXPECT_EQ(m_host.statuses.count(QStringLiteral("stopped")), 0);
}

TEST_F(AudioPlayerServiceTest, ASongReplacedByTheNextReportsNoStopped)
{
    m_player.playWithUserinfo(song(QStringLiteral("first.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing")}));
    // The first song has most of its 20 seconds left, so the one "stopped" expected below belongs
    // to this 800 ms song. Had the replacement been reported, the history would hold "stopped"
    // between the two "playing" entries and the comparison would fail.
    m_player.playWithUserinfo(song(QStringLiteral("second.wav"), 800), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("playing"), QStringLiteral("stopped")}))
        << m_host.statuses.join(QLatin1Char(',')).toStdString();
    EXPECT_NEAR(number(state(), "duration"), 0.0, 0.01) << "the second song has ended";
}

TEST_F(AudioPlayerServiceTest, AFileItCannotPlayIsStoppedWithoutPlaying)
{
    // Three kinds of failure follow: a file whose bytes are no WAV, a path with no file, and a URL
    // that is not a local file. Each adds exactly one "stopped" and no "playing".
    const QString garbage = m_dir.writeFile(QStringLiteral("garbage.wav"), QByteArray(4096, 'x'));
    m_player.playWithUserinfo(QUrl::fromLocalFile(garbage), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("stopped")})) << m_host.statuses.join(QLatin1Char(',')).toStdString();
    m_player.playWithUserinfo(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.wav"))), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("stopped"), QStringLiteral("stopped")}));
    m_player.playWithUserinfo(QUrl(QStringLiteral("http://127.0.0.1:9/song.wav")), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("stopped"), QStringLiteral("stopped"), QStringLiteral("stopped")}));
}

TEST_F(AudioPlayerServiceTest, AKilledServiceStartsAgainAtTheNextPlay)
{
    m_player.playWithUserinfo(song(QStringLiteral("first.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing")}));
    const qint64 first = m_player.processId();
    // This must hold before the kill: kill() takes 0 as the caller's own process group and
    // negative numbers as groups or everything, so the test itself could be hit.
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    // The signal cannot be caught, and kill() does not wait for the process to die. The connection
    // shows that it has noticed by answering 0.
    ASSERT_TRUE(waitFor([&] { return m_player.processId() == 0; }, 10000));
    // Without a play nothing starts it.
    m_player.pause();
    EXPECT_EQ(m_player.processId(), 0);

    m_player.playWithUserinfo(song(QStringLiteral("second.wav"), 20000), {});
    // Two "playing" entries and nothing between them: the death of the service is not reported to
    // the host as "stopped".
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("playing")}));
    EXPECT_GT(m_player.processId(), 0);
    EXPECT_NE(m_player.processId(), first);
}

TEST_F(AudioPlayerServiceTest, ABookmarkPlayIsAPlainPlay)
{
    const QUrl url = song(QStringLiteral("bookmarked.wav"), 800);
    // The bookmark data here is simply the URL's text in UTF-8, and the statuses are those of an
    // ordinary play from start to end.
    m_player.playURLBookmarkDataWithUserinfo(url.toString().toUtf8(), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("stopped")}))
        << m_host.statuses.join(QLatin1Char(',')).toStdString();
}

TEST_F(AudioPlayerServiceTest, TheVolumeHoldsForLaterSongsAndForAServiceStartedAgain)
{
    // Asked for before anything plays: the service starts with it.
    m_player.setVolume(30.0);
    m_player.playWithUserinfo(song(QStringLiteral("first.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing")}));
    EXPECT_NEAR(number(state(), "volume"), 30.0, 0.5);

    m_player.setVolume(55.0);
    // Polled, as the new volume need not show in the first answer.
    EXPECT_TRUE(waitForState([](const QVariantMap &s) { return std::abs(number(s, "volume") - 55.0) < 0.5; }));
    m_player.playWithUserinfo(song(QStringLiteral("second.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("playing")}));
    EXPECT_NEAR(number(state(), "volume"), 55.0, 0.5);

    const qint64 first = m_player.processId();
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return m_player.processId() == 0; }, 10000));
    m_player.playWithUserinfo(song(QStringLiteral("third.wav"), 20000), {});
    ASSERT_TRUE(waitForStatuses({QStringLiteral("playing"), QStringLiteral("playing"), QStringLiteral("playing")}));
    // The process that was told 55 is dead, so the value has to outlive it and reach the new one
    // without another setVolume.
    EXPECT_NEAR(number(state(), "volume"), 55.0, 0.5);

    // Beyond the range is held to it.
    m_player.setVolume(400.0);
    // 400 comes back as 100, the top of the range.
    EXPECT_TRUE(waitForState([](const QVariantMap &s) { return std::abs(number(s, "volume") - 100.0) < 0.5; }));
}
