/*
 * Plays the songs of a list one after another for one window: the device client copies a song from
 * the phone, the player is told to play it, and the window's bar is kept up to date. Numbers tie
 * these asynchronous steps together: m_requestedPlay rises with every new wish, m_sentPlay is the
 * one that has been dealt with, and player reports are ignored while the two differ. A "stopped"
 * report picks the next song, other reports start a timer that polls the player for the bar. The
 * bar's controls arrive as notifications, so initAudioPlayerObserver() has to run before they
 * work.
 */
#include "media/AudioPlayerHost.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioPlayerConnection.h"
#include "platform/Clock.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/TDSleepWatcher.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

const QString PlayActionName = QStringLiteral("AudioPlayActionNotification");

// Holds the host made last, and turns null by itself when that host is destroyed.
QPointer<AudioPlayerHost> &shared()
{
    static QPointer<AudioPlayerHost> host;
    return host;
}

// Empty until setPlayerFactory() is called. The player is made once and kept, so a factory has to
// be set before the first use of audioPlayer().
AudioPlayerHost::PlayerFactory &factory()
{
    static AudioPlayerHost::PlayerFactory made;
    return made;
}

// A request's dictionary: posted as the user info itself, or under "object".
QVariantMap requestOf(const platform::Notification &note)
{
    const QVariant object = note.userInfo.value(QStringLiteral("object"));
    return object.typeId() == QMetaType::QVariantMap ? object.toMap() : note.userInfo;
}

QVariant valueOf(const platform::Notification &note)
{
    return note.userInfo.value(QStringLiteral("object"));
}

} // namespace

AudioPlayerHost::AudioPlayerHost(QObject *parent) : QObject(parent)
{
    shared() = this;
    m_scheduledPlay.setSingleShot(true);
    m_scheduledPlay.setInterval(NextPreviousDelayMs);
    // The text is read when the timer fires, so it belongs to the last step asked for.
    connect(&m_scheduledPlay, &QTimer::timeout, this, [this] { playScheduled(m_scheduledText); });
}

AudioPlayerHost::~AudioPlayerHost()
{
    // The observers' callbacks capture this object and must not outlive it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

AudioPlayerHost *AudioPlayerHost::sharedHost()
{
    return shared().data();
}

void AudioPlayerHost::setPlayerFactory(PlayerFactory made)
{
    factory() = std::move(made);
}

// May be called again: the stored settings are read anew each time, while the observers are added
// on the first call alone.
void AudioPlayerHost::initAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const double volume = defaults.doubleForKey(TDSettingsKeys::AudioPlayerVolume);
    // A value that is not finite becomes 76; finite ones are held to the range, so 250 becomes 100
    // and -5 becomes 0.
    m_audioVolume = std::isfinite(volume) ? std::clamp(volume, 0.0, 100.0) : 76.0;
    if (m_audioPlayer)
        m_audioPlayer->setVolume(m_audioVolume);
    m_audioRepeat = defaults.integerForKey(TDSettingsKeys::AudioPlayerRepeat);
    m_audioShuffle = defaults.integerForKey(TDSettingsKeys::AudioPlayerShuffle) != 0;
    ZVDeviceClient::setAudioPlayFolderRoot(NSApplicationZorvia::applicationTemporaryFolder());
    if (m_observing)
        return;
    m_observing = true;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Looked at on the first call alone, so a later change of this setting has no effect on a
    // running host.
    if (defaults.boolForKey(TDSettingsKeys::AudioPlayerAllowSeek))
        center.addObserver(this, AudioPlayerSeekNotification, nullptr,
                           [this](const platform::Notification &note) { seekAudioPlayer(requestOf(note)); });
    center.addObserver(this, AudioPlayerVolumeChangeNotification, nullptr,
                       [this](const platform::Notification &note) { audioPlayerVolumeChange(valueOf(note)); });
    center.addObserver(this, AudioPlayerRepeatChangeNotification, nullptr,
                       [this](const platform::Notification &note) { audioPlayerRepeatChange(valueOf(note)); });
    center.addObserver(this, AudioPlayerShuffleChangeNotification, nullptr,
                       [this](const platform::Notification &note) { audioPlayerShuffleChange(valueOf(note)); });
    center.addObserver(this, AudioPlayPauseNotification, nullptr,
                       [this](const platform::Notification &note) { playpauseAudioPlayer(requestOf(note)); });
    center.addObserver(this, AudioPlayPreviousNotification, nullptr,
                       [this](const platform::Notification &note) { prevAudioPlayer(requestOf(note)); });
    center.addObserver(this, AudioPlayNextNotification, nullptr,
                       [this](const platform::Notification &note) { nextAudioPlayer(requestOf(note)); });
    // Sleep ends the play and closes the bar; it does not pause.
    center.addObserver(this, TDSleepWatcher::willSleepNotification(), nullptr,
                       [this](const platform::Notification &) { stopAudioPlayerWithoutPlayNextItem(); });
    ZVLogger::debug(QStringLiteral("Audio player host started"));
}

// Writes the three listening settings back. The observers themselves stay registered until the
// destructor.
void AudioPlayerHost::removeAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setDoubleForKey(m_audioVolume, TDSettingsKeys::AudioPlayerVolume);
    defaults.setIntegerForKey(m_audioRepeat, TDSettingsKeys::AudioPlayerRepeat);
    defaults.setIntegerForKey(m_audioShuffle ? 1 : 0, TDSettingsKeys::AudioPlayerShuffle);
    ZVLogger::debug(QStringLiteral("Audio player host stopped"));
}

// Makes the player on first use, so that a session without music starts none.
AudioPlayerProtocol *AudioPlayerHost::audioPlayer()
{
    if (!m_audioPlayer) {
        if (factory())
            m_audioPlayer = factory()(this);
        else
            m_audioPlayer = std::make_unique<ZVAudioPlayerConnection>(this);
        // Songs play as loud as the listener last chose.
        m_audioPlayer->setVolume(m_audioVolume);
    }
    return m_audioPlayer.get();
}

// Empty when there is no playing window, no client or no device. stepTo() and seekAudioPlayer()
// compare it with the phone named in a request.
QString AudioPlayerHost::playingSerialNumber() const
{
    ZVPageHost *window = playingWindow();
    ZVDeviceClient *client = window ? window->client() : nullptr;
    return client && client->device() ? client->device()->serialNumber() : QString();
}

void AudioPlayerHost::playAudioItemWithPlaylistWithWindowController(const ZVAudioPlayerSongPtr &song,
                                                                    const ZVAudioPlayerListPtr &list,
                                                                    ZVPageHost *window)
{
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    // Drops a second start that follows too soon, such as a double activation. A negative time
    // means that nothing was started yet. The time is stamped after the argument check below, so a
    // refused call does not hold up the next one.
    if (m_lastplayTime >= 0 && now - m_lastplayTime < StartGuardMs)
        return;
    if (!song || !list || !window)
        return;
    m_lastplayTime = now;
    m_playingList = list;
    m_playingItem = song;
    // The window is kept twice: as a page host to call, and as a QObject whose identity
    // closeAudioPlayer() compares.
    m_playingWindow.set(window);
    m_playingWindowObject = dynamic_cast<QObject *>(window);
    // The new list brings its own modes, which replace the ones the host had.
    m_audioShuffle = list->shuffle();
    m_audioRepeat = list->repeatMode();
    // A next or previous step still waiting on the timer belongs to the old list and would
    // otherwise restart the song.
    m_scheduledPlay.stop();
    stopPolling();
    m_message.clear();
    postAudioPlayActionNotification(song->path());
    playSong(song, "download audio file failed");
    ZVLogger::debug(QStringLiteral("new playlist = %1").arg(list->description()));
    // When the play has already failed inside playSong(), there is no current song any more and
    // this returns at once, leaving the reason in the bar.
    updateStartPlayingItem();
    loadThumbnail();
}

// Starts the copy of a song and leads to sendPlay() when it ends. The failure text is kept as a
// pointer until then, so it has to be a string literal or live as long.
void AudioPlayerHost::playSong(const ZVAudioPlayerSongPtr &song, const char *failureText)
{
    // Outdates every copy still under way: sendPlay() drops answers that carry a lower number.
    const quint64 request = ++m_requestedPlay;
    song->setLastPlayingTime(platform::Clock::now());
    ZVPageHost *window = playingWindow();
    ZVDeviceClient *client = window ? window->client() : nullptr;
    // Without a client nothing can be copied; the empty URL makes sendPlay() treat it like a copy
    // that failed.
    if (!client) {
        sendPlay(song, QUrl(), failureText, request);
        return;
    }
    auto file = std::make_shared<ZVAudioFile>();
    file->setPath(song->path());
    // Copied off the main thread; the answer comes back here, bound to the host.
    client->downloadAudioPlayUrlWithCallback(
        file, ZVDeviceClient::UrlCallback(this, [this, song, failureText, request](const QUrl &copied) {
            sendPlay(song, copied, failureText, request);
        }));
}

void AudioPlayerHost::sendPlay(const ZVAudioPlayerSongPtr &song, const QUrl &copied, const char *failureText,
                               quint64 request)
{
    // Only the latest request is played.
    if (request != m_requestedPlay)
        return;
    if (copied.isEmpty() && !song->url().isEmpty()) {
        // Handed the path of a copy that was never made, the player would
        // only say that the file does not exist; the song is on the phone.
        ZVLogger::error(QLatin1String(failureText));
        m_sentPlay = request;
        m_message = copyFailureText(song->url());
        m_messagePlay = request;
        endUnheardPlay(song);
        return;
    }
    // A mismatch is just logged. What is played below is the song's own URL in either case, not
    // the one in the answer.
    if (copied.isEmpty() || copied != song->url() || !QFileInfo(copied.toLocalFile()).isFile())
        ZVLogger::error(QLatin1String(failureText));
    else
        ZVLogger::debug(QStringLiteral("download audio file to local file %1").arg(copied.toLocalFile()));
    // Set before the player is called, so that a report made during the call already counts for
    // this song. From here on reports are no longer held back.
    m_sentPlay = request;
    m_sawPlaying = false;
    // macOS sets this variable for sandboxed apps. The player then gets the URL's text as bytes
    // instead of the URL.
    if (qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID"))
        audioPlayer()->playURLBookmarkDataWithUserinfo(song->url().toString().toUtf8(), {});
    else
        audioPlayer()->playWithUserinfo(song->url(), {});
}

// Tries both folders, the outer one first, and names the first that is refused. For a song at
// /tmp/a/b/song.mp3 these are /tmp/a and then /tmp/a/b. Any other error gives the general text
// with the inner folder.
QString AudioPlayerHost::copyFailureText(const QUrl &playUrl)
{
    // The copy goes into a folder of its own inside the temporary folder:
    // either, swapped for a link or another user's folder, is refused.
    const QString folder = QFileInfo(playUrl.toLocalFile()).absolutePath();
    for (const QString &path : {QFileInfo(folder).absolutePath(), folder})
        if (const int code = platform::FolderMaker::makePrivateFolder(path); code == EPERM || code == ENOTDIR)
            return platform::L(QStringLiteral("AudioCopyFolderRefused")).replace(QStringLiteral("%@"), path);
    return platform::L(QStringLiteral("AudioCopyFailed")).replace(QStringLiteral("%@"), folder);
}

void AudioPlayerHost::audioPlayerDidChangeStatus(const QString &status)
{
    ZVLogger::debug(QStringLiteral("audioPlayerDidChangeStatus=%1").arg(status));
    // A new song is on its way: what the service says is of the one before.
    if (m_sentPlay != m_requestedPlay)
        return;
    m_status = status;
    if (status == QStringLiteral("stopped")) {
        stopPolling();
        // Held here because m_playingItem is replaced before the last use of the song that ended.
        const ZVAudioPlayerSongPtr ended = m_playingItem;
        if (playingWindow() && m_playingList && ended) {
            ended->setPlayedCount(ended->playedCount() + 1);
            // A song that never played is not asked for again and again.
            const bool neverPlayed = !m_sawPlaying;
            ZVAudioPlayerSongPtr next;
            if (!(neverPlayed && m_playingList->repeatMode() == ZVAudioPlayerListModel::RepeatOne))
                next = m_playingList->nextForCurrent(ended);
            // Set before updateNextPlayingItem(), which takes path and artwork from m_playingItem.
            m_playingItem = next;
            if (next) {
                updateNextPlayingItem(next);
                playSong(next, "audioPlayerDidChangeStatus download audio file failed");
                updateStartPlayingItem();
            } else if (neverPlayed && !m_message.isEmpty()) {
                // Nothing follows and the song was not heard: the bar stays open to show why. In
                // other cases the end of the list closes it.
                endUnheardPlay(ended);
            } else {
                stopAudioPlayerWithoutPlayNextItem();
            }
        } else {
            stopAudioPlayerWithoutPlayNextItem();
        }
    } else {
        if (status == QStringLiteral("playing")) {
            m_sawPlaying = true;
            // A song that plays ends what an earlier one could not do.
            if (m_messagePlay != m_sentPlay)
                m_message.clear();
        }
        // Reached for every status but "stopped"; a timer that is already running is left alone.
        startPolling();
        loadThumbnail();
        // The bar follows at once, not a poll later.
        updatePlayerUI();
    }
    // After the end of a play there is no current song, and the null path tells observers so.
    postAudioPlayActionNotification(m_playingItem ? m_playingItem->path() : QString());
}

// Turns the problems known here into words for the bar; an unknown one leaves the text empty and
// is ignored. So is a report made while a newer song is being fetched, since it is about the song
// before.
void AudioPlayerHost::audioPlayerDidChangeProperties(const QVariantMap &properties)
{
    const QString problem = properties.value(QStringLiteral("problem")).toString();
    const QString detail = properties.value(QStringLiteral("detail")).toString();
    QString text;
    if (problem == QStringLiteral("noOutputDevice"))
        text = platform::L(QStringLiteral("AudioNoOutputDevice"));
    else if (problem == QStringLiteral("noDecoder"))
        text = platform::L(QStringLiteral("AudioNoDecoder")).replace(QStringLiteral("%@"), detail);
    else if (problem == QStringLiteral("cannotPlay"))
        text = platform::L(QStringLiteral("AudioCannotPlay")).replace(QStringLiteral("%@"), detail);
    if (text.isEmpty() || m_sentPlay != m_requestedPlay)
        return;
    ZVLogger::error(QStringLiteral("AudioPlayer cannot play as asked: %1 %2").arg(problem, detail));
    m_message = text;
    m_messagePlay = m_sentPlay;
    // Shown at once, with what the bar shows now.
    if (!m_lastBar.isEmpty())
        updateBar(m_lastBar);
}

void AudioPlayerHost::startPolling()
{
    // The timer's existence is the sign that polling is on.
    if (m_audioPlayerUITimer)
        return;
    m_audioPlayerUITimer = new QTimer(this);
    m_audioPlayerUITimer->setInterval(PollIntervalMs);
    connect(m_audioPlayerUITimer, &QTimer::timeout, this, &AudioPlayerHost::updatePlayerUI);
    m_audioPlayerUITimer->start();
}

void AudioPlayerHost::stopPolling()
{
    if (!m_audioPlayerUITimer)
        return;
    m_audioPlayerUITimer->stop();
    m_audioPlayerUITimer->deleteLater();
    // Cleared at once, so that startPolling() can make a new timer before Qt deletes the old one.
    m_audioPlayerUITimer = nullptr;
}

void AudioPlayerHost::updatePlayerUI()
{
    if (!playingWindow() || !m_playingList || !m_playingItem)
        return;
    QPointer<AudioPlayerHost> self(this);
    // The answer may come later, when the host, the window or the song is gone, so all three are
    // checked again. It is shown with the song that is current by then.
    audioPlayer()->getCurrentState([self](const QVariantMap &state) {
        if (!self || !self->playingWindow() || !self->m_playingItem)
            return;
        // Kept for the requests that come between polls: play/pause reads the status from it, and
        // seeking the length.
        self->m_playerState = state;
        const ZVAudioPlayerSongPtr song = self->m_playingItem;
        double duration = state.value(QStringLiteral("duration")).toDouble();
        // The player may not know the length yet: with 0 from the player and 215 from the song,
        // the bar gets 215. Written as a negation, the test also catches a value that is not a
        // number.
        if (!(duration > 0) && song->duration() > 0)
            duration = song->duration();
        QVariantMap bar = state;
        bar.insert(QStringLiteral("path"), song->path());
        bar.insert(QStringLiteral("title"), song->title());
        bar.insert(QStringLiteral("artist"), song->artist());
        bar.insert(QStringLiteral("duration"), duration);
        bar.insert(QStringLiteral("shuffle"), self->m_audioShuffle);
        bar.insert(QStringLiteral("repeat"), self->m_audioRepeat);
        const QImage artwork = self->artworkOrPlaceholder(song);
        if (!artwork.isNull())
            bar.insert(QStringLiteral("artwork"), artwork);
        self->updateBar(bar);
    });
}

// The placeholder can be missing too, so callers check for a null image before they put it in the
// bar.
QImage AudioPlayerHost::artworkOrPlaceholder(const ZVAudioPlayerSongPtr &song) const
{
    if (song && !song->artwork().isNull())
        return song->artwork();
    return NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum"));
}

void AudioPlayerHost::updateStartPlayingItem()
{
    const ZVAudioPlayerSongPtr song = m_playingItem;
    if (!song)
        return;
    QVariantMap bar{{QStringLiteral("status"), QStringLiteral("startplaying")},
                    {QStringLiteral("title"), song->title()},
                    {QStringLiteral("artist"), song->artist()},
                    {QStringLiteral("duration"), song->duration()},
                    {QStringLiteral("shuffle"), m_audioShuffle},
                    {QStringLiteral("repeat"), m_audioRepeat},
                    {QStringLiteral("volume"), m_audioVolume}};
    const QImage artwork = artworkOrPlaceholder(song);
    if (!artwork.isNull())
        bar.insert(QStringLiteral("artwork"), artwork);
    updateBar(bar);
}

// The song has to be m_playingItem already, because path and artwork are read from there. Polling
// stops first, so that no further poll writes the old position over the 0 set here.
void AudioPlayerHost::updateNextPlayingItem(const ZVAudioPlayerSongPtr &song)
{
    stopPolling();
    QVariantMap bar{{QStringLiteral("status"), QStringLiteral("nextonestartplaying")},
                    {QStringLiteral("nextitempath"), m_playingItem ? m_playingItem->path() : QString()},
                    {QStringLiteral("title"), song->title()},
                    {QStringLiteral("artist"), song->artist()},
                    {QStringLiteral("duration"), song->duration()},
                    {QStringLiteral("position"), 0}};
    const QImage artwork = artworkOrPlaceholder(m_playingItem);
    if (!artwork.isNull())
        bar.insert(QStringLiteral("artwork"), artwork);
    updateBar(bar);
    postAudioPlayActionNotification(m_playingItem ? m_playingItem->path() : QString());
}

void AudioPlayerHost::updateBar(const QVariantMap &state)
{
    // Replaces the last state and does not merge into it, so callers pass all that the bar should
    // show. It is stored without the message, which lets a later problem be shown with the same
    // state and new words.
    m_lastBar = state;
    m_lastBar.remove(QStringLiteral("message"));
    QVariantMap shown = m_lastBar;
    // Every dictionary carries the words, so that no update hides them.
    shown.insert(QStringLiteral("message"), m_message);
    if (ZVPageHost *window = playingWindow())
        window->updateAudioPlayer(shown);
}

void AudioPlayerHost::endUnheardPlay(const ZVAudioPlayerSongPtr &last)
{
    // Closing the bar would take the reason away with it: the bar stays,
    // stopped, with the reason, until the user closes it.
    stopPolling();
    m_scheduledPlay.stop();
    // Song and list go, but the window stays set, unlike in closeAudioPlayer(): the update below
    // still has to reach its bar.
    m_playingItem.reset();
    m_playingList.reset();
    // Outdates a copy that is still on its way.
    m_sentPlay = ++m_requestedPlay;
    audioPlayer()->stop();
    updateBar({{QStringLiteral("status"), QStringLiteral("stopped")},
               {QStringLiteral("title"), last->title()},
               {QStringLiteral("artist"), last->artist()}});
}

void AudioPlayerHost::postAudioPlayActionNotification(const QString &path)
{
    QVariantMap info;
    // A null path posts no "object" at all, which differs from posting an empty text.
    if (!path.isNull())
        info.insert(QStringLiteral("object"), path);
    platform::NotificationCenter::defaultCenter().post(PlayActionName, nullptr, info);
}

// Fetches the album picture for a song that has none yet. The bar is not touched here: the next
// poll finds the picture through artworkOrPlaceholder().
void AudioPlayerHost::loadThumbnail()
{
    const ZVAudioPlayerSongPtr song = m_playingItem;
    if (!song || !song->artwork().isNull() || !song->albumViewModel())
        return;
    // Held weakly, so that a slow picture does not keep a song alive that nobody needs any more.
    std::weak_ptr<ZVAudioPlayerSongModel> weak = song;
    QPointer<AudioPlayerHost> self(this);
    song->albumViewModel()->loadThumbnailWithCallBack([self, weak](const QImage &image, bool) {
        if (image.isNull() || !self)
            return;
        // A picture from the disk cache may come on its reader's thread.
        QMetaObject::invokeMethod(self.data(), [weak, image] {
            if (const ZVAudioPlayerSongPtr target = weak.lock())
                target->setArtwork(image);
        });
    });
}

void AudioPlayerHost::stepTo(bool next, const QVariantMap &request)
{
    // Requests are posted to everyone; one that names another phone than the playing one is not
    // meant for this play.
    if (!playingWindow() || request.value(QStringLiteral("serialNumber")).toString() != playingSerialNumber())
        return;
    if (!m_playingList)
        return;
    ZVAudioPlayerSongPtr song =
        next ? m_playingList->nextForCurrent(m_playingItem) : m_playingList->prevForCurrent(m_playingItem);
    // A step made by hand wraps round: next after the last song gives the first, previous before
    // the first gives the last. Other steps end the play there.
    if (!song && request.value(QStringLiteral("isManual")).toBool())
        song = next ? m_playingList->firstItem() : m_playingList->lastItem();
    if (!song) {
        stopAudioPlayerWithoutPlayNextItem();
        return;
    }
    m_playingItem = song;
    // From here on the song before is on its way out.
    ++m_requestedPlay;
    updateNextPlayingItem(song);
    m_scheduledText = next ? "playNext: download audio file failed" : "playPrevious: download audio file failed";
    // Starting the timer again restarts its delay, so quick clicks move through the list at once
    // but copy just the song they end on: three fast steps from the first song of a plain list
    // play the fourth alone.
    m_scheduledPlay.start();
}

void AudioPlayerHost::playScheduled(const char *failureText)
{
    // The window may have gone while the timer was waiting.
    if (!m_playingItem || !playingWindow())
        return;
    postAudioPlayActionNotification(m_playingItem->path());
    playSong(m_playingItem, failureText);
    startPolling();
    loadThumbnail();
}

void AudioPlayerHost::nextAudioPlayer(const QVariantMap &request)
{
    stepTo(true, request);
}

void AudioPlayerHost::prevAudioPlayer(const QVariantMap &request)
{
    stepTo(false, request);
}

void AudioPlayerHost::seekAudioPlayer(const QVariantMap &request)
{
    if (!playingWindow() || request.value(QStringLiteral("serialNumber")).toString() != playingSerialNumber())
        return;
    const double position = request.value(QStringLiteral("seekposition")).toFloat();
    // The song's own length comes first, the player's last answer second.
    double duration = m_playingItem ? m_playingItem->duration() : 0;
    if (!(duration > 0))
        duration = m_playerState.value(QStringLiteral("duration")).toDouble();
    // Against an unknown length a seek is a seek, never the end of the song.
    if (duration > 0 && position >= duration) {
        ZVLogger::debug(QStringLiteral("seekAudioPlayerNotification newSeekTimePosition=%1").arg(position));
        QVariantMap asNext = request;
        // Without this, dragging to the end of the last song would wrap round to the first, as a
        // step by hand does. For a 200-second song, 200 or 230 leads here, while 199 is an
        // ordinary seek.
        asNext.remove(QStringLiteral("isManual"));
        nextAudioPlayer(asNext);
        return;
    }
    audioPlayer()->seekToTime(position);
}

// Decides by the status of the last poll. Before the first answer, or in a state other than these
// two, the request does nothing.
void AudioPlayerHost::playpauseAudioPlayer(const QVariantMap &request)
{
    const QString status = m_playerState.value(QStringLiteral("status")).toString();
    ZVLogger::debug(QStringLiteral("playpauseAudioPlayerNotification serialNumber=%1 status=%2")
                        .arg(request.value(QStringLiteral("serialNumber")).toString(), status));
    if (status == QStringLiteral("playing"))
        audioPlayer()->pause();
    else if (status == QStringLiteral("paused"))
        audioPlayer()->resume();
    else
        ZVLogger::debug(QStringLiteral("playpauseAudioPlayerNotification: nothing to do"));
}

void AudioPlayerHost::audioPlayerVolumeChange(const QVariant &volume)
{
    ZVLogger::debug(QStringLiteral("audioPlayerVolumeChangeNotification = %1").arg(volume.toString()));
    bool isNumber = false;
    const double value = volume.toDouble(&isNumber);
    // Text that is not a number, and infinite values, leave the volume as it was.
    if (!isNumber || !std::isfinite(value))
        return;
    m_audioVolume = std::clamp(value, 0.0, 100.0);
    audioPlayer()->setVolume(m_audioVolume);
    // Kept at once, as repeat and shuffle are: a quit that never comes loses nothing.
    platform::UserDefaults::standard().setDoubleForKey(m_audioVolume, TDSettingsKeys::AudioPlayerVolume);
}

void AudioPlayerHost::audioPlayerRepeatChange(const QVariant &repeat)
{
    m_audioRepeat = repeat.toLongLong();
    // The list has to know as well, since it picks the song that follows; the host's copy feeds
    // the bar.
    if (m_playingList)
        m_playingList->setRepeatMode(m_audioRepeat);
    platform::UserDefaults::standard().setIntegerForKey(m_audioRepeat, TDSettingsKeys::AudioPlayerRepeat);
}

void AudioPlayerHost::audioPlayerShuffleChange(const QVariant &shuffle)
{
    // Takes numbers and truth values alike: the text "true" reads as 0 for a number but is still
    // true as a bool.
    m_audioShuffle = shuffle.toLongLong() != 0 || shuffle.toBool();
    if (m_playingList)
        m_playingList->setShuffle(m_audioShuffle);
    platform::UserDefaults::standard().setIntegerForKey(m_audioShuffle ? 1 : 0, TDSettingsKeys::AudioPlayerShuffle);
}

void AudioPlayerHost::stopAudioPlayerWithoutPlayNextItem()
{
    ZVPageHost *window = playingWindow();
    // Remembered before the window is called, because closing the bar can lead back into
    // closeAudioPlayer(), which clears the member. The comparison below then fails and the play is
    // not ended twice.
    QObject *windowObject = m_playingWindowObject.data();
    if (!window)
        return;
    stopPolling();
    window->closeAudioPlayerAction(nullptr);
    // A window without a bar (or busy closing it) does not call back: the
    // play ends all the same.
    if (m_playingWindowObject == windowObject && windowObject)
        closeAudioPlayer(windowObject);
    m_playingWindow.set(nullptr);
    m_playingWindowObject = nullptr;
}

// Ends the play for good and forgets its window, song, list and words. A call from a window other
// than the playing one is ignored, so closing a second window leaves the music on.
void AudioPlayerHost::closeAudioPlayer(QObject *windowController)
{
    if (!windowController || windowController != m_playingWindowObject)
        return;
    m_playingWindow.set(nullptr);
    m_playingWindowObject = nullptr;
    m_playingItem.reset();
    m_playingList.reset();
    m_message.clear();
    // With no last state, a late problem report has no bar to refresh.
    m_lastBar.clear();
    m_scheduledPlay.stop();
    stopPolling();
    // A copy still on its way is not played.
    m_sentPlay = ++m_requestedPlay;
    audioPlayer()->stop();
}
