// The audio-player host between a music page, a window's player bar and the
// service, on a simulated phone of tagged songs: with a scripted player for
// the timings (start guard, coalesced next presses, reports that come late),
// and end to end with the real service program.

#include "media/AudioPlayerHost.h"

#include "app/support/PlantedTemporaryFolder.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVAudioPlayerConnection.h"
#include "media/ZVAudioViewModel.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/Prefs.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDemoSongs.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <signal.h>

using testsupport::waitFor;

namespace {

// The window as the host sees it: its phone, its bar's dictionaries, and
// closing the bar, which calls the host back as the main window does.
class FakeWindow : public QObject, public ZVPageHost
{
public:
    // The client is borrowed from the simulated phone, which has to live longer than the window.
    explicit FakeWindow(ZVDeviceClient *client) : m_client(client) {}

    ZVDeviceClient *client() const override { return m_client; }
    void updateAudioPlayer(const QVariantMap &state) override
    {
        // Every state is kept in the order it came, so a test can look at the first, the last or
        // the whole sequence. A test that wants just what follows a step clears the list first.
        bar << state;
        barShown = true;
    }
    // The bar is marked as closed before the host is called back, so hasAudioUI() already answers
    // false while the host ends the play. The count lets tests tell one close from several.
    void closeAudioPlayerAction(QObject *) override
    {
        ++closes;
        barShown = false;
        if (AudioPlayerHost *host = AudioPlayerHost::sharedHost())
            host->closeAudioPlayer(this);
    }
    bool hasAudioUI() const override { return barShown; }
    bool isAudioPlayerPaused() const override { return false; }

    // A state without a "status" entry adds an empty string, so the positions match those in bar.
    QStringList statuses() const
    {
        QStringList list;
        for (const QVariantMap &state : bar)
            list << state.value(QStringLiteral("status")).toString();
        return list;
    }

    QList<QVariantMap> bar;
    bool barShown = false;
    int closes = 0;

    void updateSpinStatus(bool) override {}
    void beginProgressPanelFileName(const QString &, const QString &) override {}
    void updateProgressPanelFileNameSpeedProgressValue(const QString &, const QString &, const QString &,
                                                       double) override
    {}
    void endProgressPanel() override {}
    void updateStatusLabel(const QString &) override {}
    void resetStopProgressPanel() override {}
    void cancelProgressPanelAction(QObject *) override {}
    bool shouldStopProgressPanel() const override { return false; }
    void reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &, bool, bool, bool) override {}
    QWidget *attachedSheet() const override { return nullptr; }
    QRectF windowWillPositionSheetUsingRect(const QRectF &rect) const override { return rect; }
    void inAppPreviewItemWithTitle(const ZVViewModelPtr &, const QString &) override {}

private:
    ZVDeviceClient *m_client;
};

// A player that records what it is asked and answers the state it is given.
struct ScriptedLog
{
    struct Play
    {
        QUrl url;
        // Looked up at the moment of the play request, because a copy that is finished later would
        // hide a request that came too early.
        bool copyExisted = false;
    };
    QList<Play> plays;
    QStringList requests;
    QList<double> seeks;
    QList<double> volumes;
    // The answer to getCurrentState(). It stays empty until a test fills it, like a service that
    // has reported nothing yet.
    QVariantMap state;
};

class ScriptedPlayer : public AudioPlayerProtocol
{
public:
    // The log is shared with the fixture, so what was recorded can still be read after the host
    // has destroyed its player.
    explicit ScriptedPlayer(std::shared_ptr<ScriptedLog> log) : m_log(std::move(log)) {}
    void playWithUserinfo(const QUrl &url, const QVariantMap &) override
    {
        m_log->plays << ScriptedLog::Play{url, QFileInfo(url.toLocalFile()).isFile()};
        m_log->requests << QStringLiteral("play");
    }
    // The bytes are read as the text of a URL and passed on, so both ways to start a song end up
    // in the same list of plays.
    void playURLBookmarkDataWithUserinfo(const QByteArray &bookmark, const QVariantMap &info) override
    {
        playWithUserinfo(QUrl(QString::fromUtf8(bookmark)), info);
    }
    void pause() override { m_log->requests << QStringLiteral("pause"); }
    void resume() override { m_log->requests << QStringLiteral("resume"); }
    void stop() override { m_log->requests << QStringLiteral("stop"); }
    void seekToTime(double seconds) override
    {
        m_log->requests << QStringLiteral("seek");
        m_log->seeks << seconds;
    }
    // Volumes are not added to requests, so requests.last() still names the last play, pause,
    // resume, stop or seek.
    void setVolume(double volume) override { m_log->volumes << volume; }
    void getCurrentState(StateReply reply) override
    {
        // The reply comes later, through the event loop, as an answer from another process would.
        // The lambda holds the log itself and not the player, which may be gone by then, and it
        // reads the state at delivery, not at the request.
        auto log = m_log;
        QMetaObject::invokeMethod(
            qApp, [log, reply] { reply(log->state); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<ScriptedLog> m_log;
};

class AudioPlayerHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application's registered defaults: seeking allowed, repeat all.
        Prefs::registerUserDefaults();
        m_root.reset(new testsupport::TempDir());
        ZVDeviceClient::setAudioPlayFolderRoot(m_root->path() + QStringLiteral("/app"));
        m_phone.client()->startAudioHttpServer();
        for (int i = 0; i < 5; ++i) {
            ZVDemoSongs::Tags tags;
            tags.title = QStringLiteral("Song %1").arg(i);
            tags.artist = QStringLiteral("Ann");
            tags.album = QStringLiteral("North");
            // A fatal failure in SetUp() keeps the test body from running, so no test starts with
            // songs missing.
            ASSERT_TRUE(ZVDemoSongs::writeSong(m_phone.local(QStringLiteral("Music/song%1.wav").arg(i)), 700, tags));
        }
        m_window = std::make_unique<FakeWindow>(m_phone.client());
        // A second window on the same phone, for the test in which another window tries to take
        // over the player.
        m_other = std::make_unique<FakeWindow>(m_phone.client());
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_observer, QStringLiteral("AudioPlayActionNotification"), nullptr,
            [this](const platform::Notification &note) {
                // The path of the song that is announced. It is empty when the end of a play is
                // announced, since there is no song then.
                m_announced << note.userInfo.value(QStringLiteral("object")).toString();
            });
    }

    void TearDown() override
    {
        // The host goes first, while the windows and the phone it works with still exist. The
        // factory and the folder root are set through static calls and would otherwise carry over
        // into the next test.
        m_host.reset();
        AudioPlayerHost::setPlayerFactory({});
        ZVDeviceClient::setAudioPlayFolderRoot(QString());
    }

    // Called before makeHost() in the tests that script the player. Without it the host starts the
    // real service program.
    void useScriptedPlayer()
    {
        auto log = m_log;
        AudioPlayerHost::setPlayerFactory(
            [log](AudioPlayerHostProtocol *) { return std::make_unique<ScriptedPlayer>(log); });
    }

    void makeHost()
    {
        m_host = std::make_unique<AudioPlayerHost>();
        // From here on the host hears the notifications that post() sends, such as next, seek or a
        // change of volume.
        m_host->initAudioPlayerObserver();
        // Set once more after the host is made, so that the copies go below the test's own folder
        // whatever the host did at its start.
        ZVDeviceClient::setAudioPlayFolderRoot(m_root->path() + QStringLiteral("/app"));
    }

    // SetUp() writes song0 to song4, so count may be at most 5. A duration of 0 stands for an
    // unknown length.
    ZVAudioPlayerListPtr listOf(int count, qint64 repeat, double duration = 0)
    {
        auto list = std::make_shared<ZVAudioPlayerListModel>();
        // A new list takes its repeat mode from the saved settings, so the mode is set here to
        // keep a test independent of them. Shuffle is off because the tests expect the songs in
        // the order they were added.
        list->setRepeatMode(repeat);
        list->setShuffle(false);
        for (int i = 0; i < count; ++i) {
            auto file = std::make_shared<ZVAudioFile>(m_phone.client()->musicDir()->path() +
                                                      QStringLiteral("song%1.wav").arg(i));
            file->setTitle(QStringLiteral("Song %1").arg(i));
            file->setDuration(duration);
            ZVAudioPlayerSongPtr song = ZVAudioViewModel::initWithAudioFileWithClient(file, m_phone.client())
                                            ->getAudioPlayerSongModel(m_phone.client());
            // An ASSERT would not compile here, as googletest allows it only in functions that
            // return void.
            EXPECT_TRUE(song);
            list->addItem(song);
        }
        return list;
    }

    // The serial number ties the request to this phone's bar. Without manual the key is left out
    // altogether, and a next step then stops at the last song of a list that does not repeat.
    QVariantMap request(bool manual = true) const
    {
        QVariantMap map{{QStringLiteral("serialNumber"), m_phone.serialNumber()}};
        if (manual)
            map.insert(QStringLiteral("isManual"), true);
        return map;
    }

    // Many tests look at the host directly after this call, so they rely on the notification being
    // handled before post() returns.
    void post(const QString &name, const QVariantMap &info)
    {
        platform::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }

    // Waits for at least this many plays. A test that must rule out one more checks the exact
    // number later, after pending work has run out.
    bool waitForPlays(int count)
    {
        return waitFor([&] { return m_log->plays.size() >= count; }, 10000);
    }

    // The order of the members matters when they are destroyed: the host goes before the windows,
    // and the windows before the phone whose client they point to.
    testsupport::SimulatedPhone m_phone;
    std::unique_ptr<testsupport::TempDir> m_root;
    std::unique_ptr<FakeWindow> m_window;
    std::unique_ptr<FakeWindow> m_other;
    std::unique_ptr<AudioPlayerHost> m_host;
    std::shared_ptr<ScriptedLog> m_log = std::make_shared<ScriptedLog>();
    QObject m_observer;
    QStringList m_announced;
};

} // namespace

TEST_F(AudioPlayerHostTest, AStartPlaysTheSongsCopyFromThePhonesPrivateFolderAndShowsTheBar)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(3, ZVAudioPlayerListModel::RepeatAll);
    const ZVAudioPlayerSongPtr first = list->firstItem();
    m_host->playAudioItemWithPlaylistWithWindowController(first, list, m_window.get());
    EXPECT_EQ(m_host->playingAudioItem(), first);
    EXPECT_EQ(m_host->playingWindowController(), m_window.get());
    // The bar is told about the start at once, before the song's copy is ready, so these checks
    // need no wait. The play request follows when the copy has been made.
    ASSERT_FALSE(m_window->bar.isEmpty());
    EXPECT_EQ(m_window->bar.first().value(QStringLiteral("status")).toString(), QStringLiteral("startplaying"));
    EXPECT_EQ(m_window->bar.first().value(QStringLiteral("title")).toString(), QStringLiteral("Song 0"));
    EXPECT_TRUE(m_announced.contains(first->path()));
    ASSERT_TRUE(waitForPlays(1));
    EXPECT_EQ(m_log->plays.first().url, first->url());
    EXPECT_TRUE(m_log->plays.first().copyExisted);
    EXPECT_TRUE(first->url().toLocalFile().startsWith(m_root->path() + QStringLiteral("/app/audio-")));
    EXPECT_FALSE(m_host->isPolling()) << "polling starts with the first report";
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    EXPECT_TRUE(m_host->isPolling());
}

TEST_F(AudioPlayerHostTest, ASecondStartWithinFourTenthsOfASecondIsIgnored)
{
    testsupport::FrozenClock clock;
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr first = listOf(2, ZVAudioPlayerListModel::RepeatAll);
    const ZVAudioPlayerListPtr second = listOf(2, ZVAudioPlayerListModel::RepeatAll);
    m_host->playAudioItemWithPlaylistWithWindowController(first->firstItem(), first, m_window.get());
    // The frozen clock stands at 300 of the 400 milliseconds, so this start changes neither the
    // list, the song nor the window.
    clock.advance(300);
    m_host->playAudioItemWithPlaylistWithWindowController(second->lastItem(), second, m_other.get());
    EXPECT_EQ(m_host->playingList(), first);
    EXPECT_EQ(m_host->playingAudioItem(), first->firstItem());
    EXPECT_EQ(m_host->playingWindowController(), m_window.get());
    // Now exactly 400 have passed since the first start, and that is enough. The ignored attempt
    // did not begin a new wait, or 100 more would have been too few.
    clock.advance(100);
    m_host->playAudioItemWithPlaylistWithWindowController(second->lastItem(), second, m_other.get());
    EXPECT_EQ(m_host->playingList(), second);
    ASSERT_TRUE(
        waitFor([&] { return !m_log->plays.isEmpty() && m_log->plays.last().url == second->lastItem()->url(); }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Two starts were accepted, but the first was replaced before its song reached the player. Its
    // copy must not be played when it turns up.
    EXPECT_EQ(m_log->plays.size(), 1) << "only the latest request's copy is played";
}

TEST_F(AudioPlayerHostTest, UnderRepeatOneEachStoppedPlaysTheSameSongAgainAndCountsIt)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(3, ZVAudioPlayerListModel::RepeatOne);
    const ZVAudioPlayerSongPtr song = list->items().at(1);
    m_host->playAudioItemWithPlaylistWithWindowController(song, list, m_window.get());
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(waitForPlays(round));
        // The song has to be reported as playing in each round. A stop without that report counts
        // as a failure, as the next test shows, and would end the play.
        m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
        m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
        EXPECT_EQ(song->playedCount(), quint64(round));
        EXPECT_EQ(m_host->playingAudioItem(), song);
    }
    // Two ended rounds ask for the song twice more, so with the first start there are three plays,
    // all of the same URL.
    ASSERT_TRUE(waitForPlays(3));
    for (const ScriptedLog::Play &play : m_log->plays)
        EXPECT_EQ(play.url, song->url());
}

TEST_F(AudioPlayerHostTest, ASongThatNeverPlayedIsNotAskedForAgainUnderRepeatOne)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatOne);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    // No "playing" came before this stop. Repeating the song would fail again and again without
    // end, so the host closes the bar and clears its list and window.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
    EXPECT_EQ(m_window->closes, 1);
    EXPECT_FALSE(m_host->playingList());
    EXPECT_FALSE(m_host->playingWindowController());
    EXPECT_EQ(m_log->requests.last(), QStringLiteral("stop"));
    // A second play might still be on its way. The copying must come to rest and the queued events
    // must run before a count of 1 proves anything.
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(m_log->plays.size(), 1);
}

TEST_F(AudioPlayerHostTest, FiveQuickNextPressesAnnounceFiveSongsAndPlayOnlyTheLast)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(5, ZVAudioPlayerListModel::RepeatAll);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    // Leaves out the states of the first start, so that the announcements counted below come from
    // the five presses alone.
    m_window->bar.clear();
    for (int i = 0; i < 5; ++i)
        post(AudioPlayNextNotification, request());
    QStringList announced;
    for (const QVariantMap &state : m_window->bar)
        if (state.value(QStringLiteral("status")).toString() == QStringLiteral("nextonestartplaying"))
            announced << state.value(QStringLiteral("nextitempath")).toString();
    QStringList expected;
    // From song 0, five steps lead to 1, 2, 3, 4 and round again to 0. The bar shows every step,
    // while the player is asked just for the song at the end.
    for (int i : {1, 2, 3, 4, 0})
        expected << list->items().at(i)->path();
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(m_log->plays.size(), 1) << "nothing is played at a press";

    ASSERT_TRUE(waitForPlays(2));
    EXPECT_EQ(m_log->plays.at(1).url, list->items().at(0)->url());
    // Waits past the delay of a press, so that a timer left over from one of the first four would
    // have fired by now and shown up as a third play.
    ASSERT_TRUE(testsupport::waitBehindTimers(AudioPlayerHost::NextPreviousDelayMs));
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(m_log->plays.size(), 2);
}

TEST_F(AudioPlayerHostTest, AStoppedOfTheSongBeforeANextPressDoesNotAdvanceTheList)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(4, ZVAudioPlayerListModel::RepeatAll);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    post(AudioPlayNextNotification, request());
    // The first song ends while the second is on its way.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
    // The stop belongs to song 0, which the press had already left. If it counted as the end of
    // the current song, the list would move on to song 2 and skip song 1.
    EXPECT_EQ(m_host->playingAudioItem(), list->items().at(1));
    // Song 0 did play, but it was left by hand, so its late stop does not count as a full play.
    EXPECT_EQ(list->firstItem()->playedCount(), 0u);
    ASSERT_TRUE(waitForPlays(2));
    EXPECT_EQ(m_log->plays.at(1).url, list->items().at(1)->url());
    ASSERT_TRUE(testsupport::waitBehindTimers(AudioPlayerHost::NextPreviousDelayMs));
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(5000));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(m_log->plays.size(), 2);
}

TEST_F(AudioPlayerHostTest, UnderRepeatNoneNextWrapsByHandButTheLastSongsEndClosesTheBar)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatNone);
    m_host->playAudioItemWithPlaylistWithWindowController(list->lastItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    // The play starts at the last song, so this press has to wrap. A request marked as manual may
    // do so even when the list does not repeat.
    post(AudioPlayNextNotification, request());
    EXPECT_EQ(m_host->playingAudioItem(), list->firstItem());
    ASSERT_TRUE(waitForPlays(2));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));

    // Back at the last song, its end ends the play.
    post(AudioPlayNextNotification, request());
    ASSERT_TRUE(waitForPlays(3));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    // The same place in the list as at the first press, but now the song ended by itself. Without
    // repeat there is no wrap, so the bar closes and the player is stopped.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
    EXPECT_EQ(m_window->closes, 1);
    EXPECT_FALSE(m_window->barShown);
    EXPECT_FALSE(m_host->playingAudioItem());
    EXPECT_EQ(m_log->requests.last(), QStringLiteral("stop"));
    EXPECT_TRUE(m_announced.last().isEmpty()) << "the end is announced with no song";
}

TEST_F(AudioPlayerHostTest, RequestsFromAnotherPhonesBarAreIgnored)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(3, ZVAudioPlayerListModel::RepeatAll);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    // The request is complete apart from the serial number, so that number is the one reason to
    // ignore it.
    QVariantMap foreign{{QStringLiteral("serialNumber"), QStringLiteral("SOMEONEELSE")},
                        {QStringLiteral("isManual"), true}};
    post(AudioPlayNextNotification, foreign);
    post(AudioPlayPreviousNotification, foreign);
    foreign.insert(QStringLiteral("seekposition"), 0.2);
    post(AudioPlayerSeekNotification, foreign);
    EXPECT_EQ(m_host->playingAudioItem(), list->firstItem());
    EXPECT_FALSE(m_log->requests.contains(QStringLiteral("seek")));
}

TEST_F(AudioPlayerHostTest, ASeekPastTheEndIsANextWithoutWrapAndAnUnknownLengthOnlySeeks)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr timed = listOf(2, ZVAudioPlayerListModel::RepeatNone, 30);
    m_host->playAudioItemWithPlaylistWithWindowController(timed->firstItem(), timed, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    // A seek is sent without the manual mark. This matters at the last song, where the step caused
    // by a seek to the end must not wrap.
    QVariantMap seek = request(false);
    seek.insert(QStringLiteral("seekposition"), 12.5);
    post(AudioPlayerSeekNotification, seek);
    ASSERT_EQ(m_log->seeks, (QList<double>{12.5}));
    // Equal to the length of 30 already counts as the end, so the host moves to the next song. The
    // earlier 12.5 lay inside the song and was passed on as a seek.
    seek.insert(QStringLiteral("seekposition"), 30.0);
    post(AudioPlayerSeekNotification, seek);
    EXPECT_EQ(m_host->playingAudioItem(), timed->lastItem()) << "a seek to the end moves on";
    ASSERT_TRUE(waitForPlays(2));
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    post(AudioPlayerSeekNotification, seek);
    EXPECT_EQ(m_window->closes, 1) << "at the last song without repeat, the play ends";

    // Neither the song nor the service knows the length: a seek stays a seek.
    testsupport::ClockShift later(1000);
    const ZVAudioPlayerListPtr untimed = listOf(2, ZVAudioPlayerListModel::RepeatNone, 0);
    m_host->playAudioItemWithPlaylistWithWindowController(untimed->firstItem(), untimed, m_window.get());
    ASSERT_TRUE(waitForPlays(3));
    // With a length of 0, a plain comparison would find 5.0 past the end and skip the song. An
    // unknown length must switch that check off.
    seek.insert(QStringLiteral("seekposition"), 5.0);
    post(AudioPlayerSeekNotification, seek);
    EXPECT_EQ(m_log->seeks.last(), 5.0);
    EXPECT_EQ(m_host->playingAudioItem(), untimed->firstItem());
}

TEST_F(AudioPlayerHostTest, PlayPauseFollowsThePolledStateAndDoesNothingBeforeIt)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatAll, 215);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    // The host has not polled yet and does not know whether the song plays or is paused, so it
    // sends neither request.
    post(AudioPlayPauseNotification, request());
    EXPECT_FALSE(m_log->requests.contains(QStringLiteral("pause")));
    EXPECT_FALSE(m_log->requests.contains(QStringLiteral("resume")));

    // The service says nothing of the length: the bar shows the song's.
    m_log->state = {{QStringLiteral("status"), QStringLiteral("playing")},
                    {QStringLiteral("duration"), 0.0},
                    {QStringLiteral("position"), 3.0},
                    {QStringLiteral("volume"), 100.0}};
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    ASSERT_TRUE(waitFor([&] { return m_window->statuses().contains(QStringLiteral("playing")); }, 5000));
    const QVariantMap polled = m_window->bar.last();
    // The player reported a duration of 0, so the 215 of the song itself is shown. The position
    // comes from the player's report as it is.
    EXPECT_EQ(polled.value(QStringLiteral("duration")).toDouble(), 215.0);
    EXPECT_EQ(polled.value(QStringLiteral("position")).toDouble(), 3.0);
    EXPECT_EQ(polled.value(QStringLiteral("path")).toString(), list->firstItem()->path());
    EXPECT_EQ(polled.value(QStringLiteral("volume")).toDouble(), 100.0);
    EXPECT_TRUE(polled.contains(QStringLiteral("repeat")));
    post(AudioPlayPauseNotification, request());
    EXPECT_EQ(m_log->requests.last(), QStringLiteral("pause"));
    // Changing the scripted state does not reach the host by itself. The test waits for a poll to
    // bring "paused", because the next press is decided by the polled state.
    m_log->state.insert(QStringLiteral("status"), QStringLiteral("paused"));
    ASSERT_TRUE(
        waitFor([&] { return m_host->playerState().value(QStringLiteral("status")) == QStringLiteral("paused"); }));
    post(AudioPlayPauseNotification, request());
    EXPECT_EQ(m_log->requests.last(), QStringLiteral("resume"));
}

TEST_F(AudioPlayerHostTest, RepeatShuffleAndVolumeChangesReachTheListThePlayerAndTheSettings)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Saved before the host is made, since the host takes its first volume from the settings.
    defaults.setDoubleForKey(40.0, TDSettingsKeys::AudioPlayerVolume);
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatAll);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    EXPECT_EQ(m_log->volumes, (QList<double>{40.0})) << "the player starts at the saved volume";
    EXPECT_EQ(m_window->bar.first().value(QStringLiteral("volume")).toDouble(), 40.0)
        << "the bar's control shows it from the start";

    // These three requests carry their value under "object" and no serial number. They change the
    // list, the player and the saved settings, so the choice also holds for lists made later.
    post(AudioPlayerRepeatChangeNotification, {{QStringLiteral("object"), 2}});
    post(AudioPlayerShuffleChangeNotification, {{QStringLiteral("object"), true}});
    post(AudioPlayerVolumeChangeNotification, {{QStringLiteral("object"), 12.0}});
    EXPECT_EQ(list->repeatMode(), 2);
    EXPECT_TRUE(list->shuffle());
    EXPECT_EQ(defaults.integerForKey(TDSettingsKeys::AudioPlayerRepeat), 2);
    // The switch is saved as a number, 1 for on.
    EXPECT_EQ(defaults.integerForKey(TDSettingsKeys::AudioPlayerShuffle), 1);
    EXPECT_EQ(m_host->audioVolume(), 12.0);
    EXPECT_EQ(m_log->volumes.last(), 12.0);
    EXPECT_EQ(defaults.doubleForKey(TDSettingsKeys::AudioPlayerVolume), 12.0);
    // A new list starts from the host's settings.
    EXPECT_EQ(std::make_shared<ZVAudioPlayerListModel>()->repeatMode(), 2);

    // Out of range is held to it; what is no number changes nothing.
    post(AudioPlayerVolumeChangeNotification, {{QStringLiteral("object"), 250.0}});
    // 250 is cut to 100, the upper end of the range, and not refused.
    EXPECT_EQ(m_log->volumes.last(), 100.0);
    post(AudioPlayerVolumeChangeNotification, {{QStringLiteral("object"), QStringLiteral("loud")}});
    EXPECT_EQ(m_host->audioVolume(), 100.0);
    // The three volumes are 40 at the start, then 12 and 100. The word "loud" sent nothing to the
    // player, not even a 0.
    EXPECT_EQ(m_log->volumes.size(), 3);
}

TEST_F(AudioPlayerHostTest, TheBarFollowsEachReportAtOnceAndCarriesWhyNothingIsHeard)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatAll, 30);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitForPlays(1));
    m_log->state = {{QStringLiteral("status"), QStringLiteral("playing")},
                    {QStringLiteral("duration"), 30.0},
                    {QStringLiteral("position"), 1.5}};
    m_window->bar.clear();
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    // The state is asked for at the report: its answer needs no poll.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Exactly one state: the report led to one question, and its answer is the single thing the
    // bar received. Waiting for a poll here would hide a missing first question.
    ASSERT_EQ(m_window->statuses(), QStringList{QStringLiteral("playing")});
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("position")).toDouble(), 1.5);

    // The player gives a short code for the problem, and the host turns it into translated words
    // for the bar. An empty detail leaves nothing to fill in.
    m_host->audioPlayerDidChangeProperties(
        {{QStringLiteral("problem"), QStringLiteral("noOutputDevice")}, {QStringLiteral("detail"), QString()}});
    const QString silent = platform::L(QStringLiteral("AudioNoOutputDevice"));
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("message")).toString(), silent);
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("title")).toString(), QStringLiteral("Song 0"))
        << "the words come with what the bar shows";
    // The new position marks a later poll. Once it is in the bar, that state was built after the
    // problem was reported and must still carry the words.
    m_log->state.insert(QStringLiteral("position"), 2.5);
    ASSERT_TRUE(waitFor([&] { return m_window->bar.last().value(QStringLiteral("position")).toDouble() == 2.5; }));
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("message")).toString(), silent) << "polls keep the words";

    // The next song cannot be decoded: the list goes on, the words change.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
    ASSERT_TRUE(waitForPlays(2));
    m_host->audioPlayerDidChangeProperties({{QStringLiteral("problem"), QStringLiteral("noDecoder")},
                                            {QStringLiteral("detail"), QStringLiteral("MP3 audio")}});
    // The detail takes the place of "%@" in the text, so the user reads which kind of audio could
    // not be decoded.
    EXPECT_EQ(m_host->playerMessage(),
              platform::L(QStringLiteral("AudioNoDecoder")).replace(QStringLiteral("%@"), QStringLiteral("MP3 audio")));
    // This song was never reported as playing. Under repeat all the host still moves on, unlike
    // repeat one, so the third play is the first song again.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("stopped"));
    ASSERT_TRUE(waitForPlays(3));
    // A song that plays ends the words of the one before.
    m_host->audioPlayerDidChangeStatus(QStringLiteral("playing"));
    EXPECT_TRUE(m_host->playerMessage().isEmpty());
    // The words are cleared in the host at the report, but the bar learns of it with the next
    // state, which comes through the event loop.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(m_window->bar.last().value(QStringLiteral("message")).toString().isEmpty());
}

TEST_F(AudioPlayerHostTest, APlayThatCouldNotBeHeardKeepsItsBarWithTheReasonUntilClosed)
{
    // GStreamer skips decoders ranked NONE, as if they were not installed;
    // the service program started by this test inherits the setting.
    qputenv("GST_PLUGIN_FEATURE_RANK", "mpg123audiodec:NONE,avdec_mp3:NONE,avdec_mp3float:NONE,avdec_mp2float:NONE");
    ASSERT_TRUE(ZVDemoPhone::writeSong(m_phone.local(QStringLiteral("Music/tune.mp3")), QStringLiteral("Tune"),
                                       QStringLiteral("Ann"), QStringLiteral("North"), 2, 1));
    makeHost();
    auto list = std::make_shared<ZVAudioPlayerListModel>();
    // One song that repeats for ever is the hard case: if the host went on after the failure, it
    // would start the same song again without end.
    list->setRepeatMode(ZVAudioPlayerListModel::RepeatAll);
    auto file = std::make_shared<ZVAudioFile>(m_phone.client()->musicDir()->path() + QStringLiteral("tune.mp3"));
    file->setTitle(QStringLiteral("Tune"));
    list->addItem(ZVAudioViewModel::initWithAudioFileWithClient(file, m_phone.client())
                      ->getAudioPlayerSongModel(m_phone.client()));
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());

    const QString expected =
        platform::L(QStringLiteral("AudioNoDecoder")).replace(QStringLiteral("%@"), QStringLiteral("MP3 audio"));
    ASSERT_TRUE(waitFor(
        [&] {
            return !m_window->bar.isEmpty() &&
                   m_window->bar.last().value(QStringLiteral("status")).toString() == QStringLiteral("stopped");
        },
        30000))
        << m_window->statuses().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("message")).toString(), expected);
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("title")).toString(), QStringLiteral("Tune"));
    // The bar stays although the play is over, because it is the place where the reason is shown.
    // The host has no song and no longer polls, but it keeps the window until the user closes the
    // bar.
    EXPECT_TRUE(m_window->barShown);
    EXPECT_EQ(m_window->closes, 0);
    EXPECT_FALSE(m_host->playingAudioItem());
    EXPECT_FALSE(m_host->isPolling());

    // The user's close ends it as any play ends.
    m_window->closeAudioPlayerAction(nullptr);
    EXPECT_FALSE(m_host->playingWindowController());
    EXPECT_TRUE(m_host->playerMessage().isEmpty());
}

// After an eject, something else may stand where the songs' copies go: the
// temporary folder or the phone's folder in it swapped for a link, a link
// that leads nowhere, or another user's folder. No copy is made through it,
// the player is never handed a file that is not there, and the bar says why
// the song, which is still on the phone, was not played.
struct SongFolderCase
{
    std::string name;
    apptest::PlantedTemporaryFolder::Kind kind;
    // True puts the obstacle in place of the phone's own song folder, false in place of the
    // temporary folder that contains it.
    bool thePhonesFolder;
};

class AudioPlayerSongFolderTest : public AudioPlayerHostTest, public ::testing::WithParamInterface<SongFolderCase>
{
protected:
    void TearDown() override
    {
        // The planted folder or link is removed before the common cleanup, so that the host and
        // the phone are not taken down with it still in place.
        m_planted.reset();
        AudioPlayerHostTest::TearDown();
    }
    std::unique_ptr<apptest::PlantedTemporaryFolder> m_planted;
};

TEST_P(AudioPlayerSongFolderTest, ARefusedFolderIsNamedAndNothingIsPlayed)
{
    useScriptedPlayer();
    makeHost();
    // As the application serves songs: into its own temporary folder.
    ZVDeviceClient::setAudioPlayFolderRoot(apptest::PlantedTemporaryFolder::folder());
    // Started again after the root has changed and before the list is built, because the URLs of
    // the songs name the folder their copies go to.
    m_phone.client()->startAudioHttpServer();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatAll);
    const ZVAudioPlayerSongPtr first = list->firstItem();
    ASSERT_TRUE(first);
    const QString songFolder = QFileInfo(first->url().toLocalFile()).absolutePath();
    // Planted after the songs have their URLs, as the phone's folder is read from the first of
    // them. The start below is then the first step to meet the obstacle.
    m_planted = std::make_unique<apptest::PlantedTemporaryFolder>(
        GetParam().kind, GetParam().thePhonesFolder ? songFolder : apptest::PlantedTemporaryFolder::folder());
    // One case needs a folder that belongs to another user, which an ordinary account cannot make.
    // Such a run is skipped and not counted as a failure.
    if (!m_planted->planted())
        GTEST_SKIP() << "needs to give a folder to another user";

    m_host->playAudioItemWithPlaylistWithWindowController(first, list, m_window.get());
    ASSERT_TRUE(waitFor(
        [&] {
            return !m_window->bar.isEmpty() &&
                   m_window->bar.last().value(QStringLiteral("status")).toString() == QStringLiteral("stopped");
        },
        10000))
        << m_window->statuses().join(QLatin1Char(',')).toStdString();
    const QString message = m_window->bar.last().value(QStringLiteral("message")).toString();
    // The message names the place that was refused, which is the folder or link that was planted
    // and not the file that should have gone into it.
    EXPECT_EQ(message,
              platform::L(QStringLiteral("AudioCopyFolderRefused")).replace(QStringLiteral("%@"), m_planted->at()));
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("title")).toString(), QStringLiteral("Song 0"));
    EXPECT_TRUE(m_log->plays.isEmpty());
    EXPECT_TRUE(m_window->barShown);
    EXPECT_FALSE(m_host->playingAudioItem());
    // Checks the other end as well: a copy written through the link would leave its trace there
    // even if the player was never asked.
    EXPECT_TRUE(m_planted->elsewhereUntouched());
}

INSTANTIATE_TEST_SUITE_P(
    Planted, AudioPlayerSongFolderTest,
    ::testing::Values(SongFolderCase{"TemporaryFolderLink", apptest::PlantedTemporaryFolder::Link, false},
                      SongFolderCase{"TemporaryFolderDanglingLink", apptest::PlantedTemporaryFolder::DanglingLink,
                                     false},
                      SongFolderCase{"PhonesFolderLink", apptest::PlantedTemporaryFolder::Link, true},
                      SongFolderCase{"PhonesFolderOfAnotherUser", apptest::PlantedTemporaryFolder::ForeignOwner, true}),
    testsupport::CaseName());

// A song whose copy fails for another reason (gone from the phone) says so
// too, instead of the player's "no such file".
TEST_F(AudioPlayerHostTest, ASongThatCouldNotBeCopiedIsNotHandedToThePlayer)
{
    useScriptedPlayer();
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(1, ZVAudioPlayerListModel::RepeatAll);
    const ZVAudioPlayerSongPtr first = list->firstItem();
    // Removed after the list is made, so the host starts with a complete song entry and finds the
    // file missing when it copies it.
    ASSERT_TRUE(QFile::remove(m_phone.local(QStringLiteral("Music/song0.wav"))));
    m_host->playAudioItemWithPlaylistWithWindowController(first, list, m_window.get());
    ASSERT_TRUE(waitFor(
        [&] {
            return !m_window->bar.isEmpty() &&
                   m_window->bar.last().value(QStringLiteral("status")).toString() == QStringLiteral("stopped");
        },
        10000));
    // The folder itself is fine here, so the general text for a failed copy appears with the
    // folder the copy was meant for.
    EXPECT_EQ(m_window->bar.last().value(QStringLiteral("message")).toString(),
              platform::L(QStringLiteral("AudioCopyFailed"))
                  .replace(QStringLiteral("%@"), QFileInfo(first->url().toLocalFile()).absolutePath()));
    EXPECT_TRUE(m_log->plays.isEmpty());
}

TEST_F(AudioPlayerHostTest, TheRealServicePlaysTheListToItsEndAndCloses)
{
    makeHost();
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatNone, 0.7);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    // No report is scripted here: the service plays both short songs and the end of the second
    // closes the bar. If this fails, the statuses seen so far are printed.
    ASSERT_TRUE(waitFor([&] { return m_window->closes == 1; }, 30000))
        << m_window->statuses().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(list->firstItem()->playedCount(), 1u);
    EXPECT_EQ(list->lastItem()->playedCount(), 1u);
    // A state shown again with words on why nothing is heard (a computer
    // without a sound device) is the same step.
    QStringList statuses;
    // Neighbouring states with the same status are counted once, so that one shown again with a
    // message does not change the numbers below.
    for (const QString &status : m_window->statuses())
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
    // There is one "startplaying" for each of the two songs, but a single "nextonestartplaying",
    // for the step from the first to the second.
    EXPECT_EQ(statuses.count(QStringLiteral("startplaying")), 2);
    EXPECT_EQ(statuses.count(QStringLiteral("nextonestartplaying")), 1);
    EXPECT_TRUE(m_announced.contains(list->lastItem()->path()));
    EXPECT_FALSE(m_host->playingAudioItem());
}

TEST_F(AudioPlayerHostTest, AKilledServiceStartsAgainWhenTheNextSongPlays)
{
    makeHost();
    // The short songs are replaced before the list is built, so that the first is still playing
    // when its service is killed and does not simply end.
    for (int i = 0; i < 2; ++i) {
        ZVDemoSongs::Tags tags;
        tags.title = QStringLiteral("Long %1").arg(i);
        ASSERT_TRUE(ZVDemoSongs::writeSong(m_phone.local(QStringLiteral("Music/song%1.wav").arg(i)), 20000, tags));
    }
    const ZVAudioPlayerListPtr list = listOf(2, ZVAudioPlayerListModel::RepeatAll, 20);
    m_host->playAudioItemWithPlaylistWithWindowController(list->firstItem(), list, m_window.get());
    ASSERT_TRUE(waitFor([&] { return m_host->audioPlayerStatus() == QStringLiteral("playing"); }, 15000));
    // The cast gives null for any other kind of player, so the test stops here if the host is not
    // connected to the real service.
    auto *connection = dynamic_cast<ZVAudioPlayerConnection *>(m_host->audioPlayer());
    ASSERT_TRUE(connection);
    const qint64 first = connection->processId();
    // More than a sanity check: kill() with process 0 would signal the whole process group, the
    // test program included.
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    // A process id of 0 shows that the connection has noticed the death. The next press comes
    // after that, so it meets a service known to be gone.
    ASSERT_TRUE(waitFor([&] { return connection->processId() == 0; }, 10000));

    post(AudioPlayNextNotification, request());
    // The id must be positive and also differ from the old one, which proves that a new process
    // was started and not that the old number is still stored.
    ASSERT_TRUE(waitFor([&] { return connection->processId() > 0 && connection->processId() != first; }, 10000));
    ASSERT_TRUE(waitFor(
        [&] {
            return m_host->playingAudioItem() == list->lastItem() &&
                   m_host->audioPlayerStatus() == QStringLiteral("playing");
        },
        15000));
}
