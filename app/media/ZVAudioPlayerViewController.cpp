/*
 * Connects the player bar to the rest of the application in both directions. Playback state
 * arrives as a key/value map in updatePlayer, which pushes it into the bar view, and the bar's
 * delegate calls go out as notifications, so nothing here plays or seeks by itself. Closing
 * differs: it is a direct call to the page host, after which the controller lets go of the bar.
 * From then on updatePlayer only stores the state and displayedText returns an empty string.
 */
#include "media/ZVAudioPlayerViewController.h"

#include "Categories/NSImage+FinderImage.h"
#include "content/ZVPageHost.h"
#include "media/ZVPlayButton.h"
#include "media/ZVPlayerTitleField.h"
#include "platform/NotificationCenter.h"

#include <QImage>
#include <QWidget>

using NSImageFinderImage::imageNamed;

ZVAudioPlayerViewController::ZVAudioPlayerViewController(QObject *parent) : QObject(parent)
{
    // Created without a parent, so the destructor has to delete it; the bar, as its child, goes
    // with it.
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("ZVAudioPlayerBar"));
    m_view->resize(BarWidth, BarHeight);
    m_playerView = new ZVAudioPlayerView(QRectF(0, 0, BarWidth, BarHeight), m_view);
    m_playerView->setDelegate(this);
    m_playerView->setSeekable(true);
    m_playerView->setGeometry(m_view->rect());
    // The bar view fills the controller's view whatever its size.
    m_view->installEventFilter(this);
    m_playImageName = QStringLiteral("audio_play");
}

ZVAudioPlayerViewController::~ZVAudioPlayerViewController()
{
    // Cleared first so that the bar cannot call back into a half-destroyed controller while it is
    // being deleted. After closeAction there is no bar left to detach.
    if (m_playerView)
        m_playerView->setDelegate(nullptr);
    delete m_view;
}

bool ZVAudioPlayerViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize && m_playerView)
        m_playerView->setGeometry(m_view->rect());
    return QObject::eventFilter(watched, event);
}

void ZVAudioPlayerViewController::updatePlayer(const QVariantMap &state)
{
    // Kept even when the bar is already gone.
    m_state = state;
    ZVAudioPlayerView *bar = m_playerView;
    if (!bar)
        return;
    const auto has = [&state](const char *key) { return state.contains(QLatin1String(key)); };
    const auto value = [&state](const char *key) { return state.value(QLatin1String(key)); };
    // A duration restarts the progress, so it must be handled before the position: duration 200
    // with position 30 ends at 30, duration 200 alone ends at 0.
    if (has("duration")) {
        bar->setDuration(double(value("duration").toFloat()));
        bar->setProgress(0);
    }
    if (has("position"))
        bar->setProgress(double(value("position").toFloat()));
    // Unlike the keys tested with has(), title and artist are written on each update, so a map
    // without them blanks the text.
    bar->titleField()->setTitleArtist(value("title").toString(), value("artist").toString());
    if (has("volume"))
        bar->setVolume(value("volume").toDouble());
    if (has("repeat"))
        bar->setRepeat(value("repeat").toLongLong());
    if (has("shuffle"))
        bar->setShuffle(value("shuffle").toBool());
    // Any status but "playing", including a missing one, shows the play picture.
    const QString status = value("status").toString();
    m_playImageName =
        status == QStringLiteral("playing") ? QStringLiteral("audio_pause") : QStringLiteral("audio_play");
    bar->playButton()->setImages(imageNamed(m_playImageName), imageNamed(m_playImageName + QStringLiteral("_h")));
    // Comes after the duration and position keys, so a stop overrides whatever the same map gave
    // for them.
    if (status == QStringLiteral("stopped")) {
        bar->setAlbumImage(QImage());
        bar->setHideProgress(true);
        bar->setDuration(0);
        bar->setProgress(0);
    } else {
        bar->setHideProgress(false);
        // An update without artwork puts the default picture back, so the sender must repeat the
        // artwork each time.
        const QImage artwork = value("artwork").value<QImage>();
        bar->setAlbumImage(artwork.isNull() ? imageNamed(QStringLiteral("audioAlbum")) : artwork);
    }
    // The last message stays until a map carries this key again; an empty string hides it.
    if (has("message"))
        bar->setMessage(value("message").toString());
    // Has to follow the setters, because displayedText reads the values back from the bar.
    bar->setAccessibleDescription(displayedText());
    bar->update();
}

QString ZVAudioPlayerViewController::displayedText() const
{
    if (!m_playerView)
        return {};
    const ZVPlayerTitleField *title = m_playerView->titleField();
    QStringList song;
    for (const QString &part : {title->title(), title->artist()})
        if (!part.isEmpty())
            song << part;
    QStringList parts;
    if (!song.isEmpty())
        parts << song.join(QStringLiteral(" - "));
    // The time is added unconditionally. Title "A", artist "B", time "1:05" and message "C" give
    // "A - B   1:05   C"; with no title, artist or message only the time is left.
    parts << m_playerView->shownTimeText();
    if (!m_playerView->message().isEmpty())
        parts << m_playerView->message();
    return parts.join(QStringLiteral("   "));
}

ZVPageHost *ZVAudioPlayerViewController::mainViewController() const
{
    return m_mainViewController.get();
}

void ZVAudioPlayerViewController::setMainViewController(ZVPageHost *controller)
{
    m_mainViewController.set(controller);
}

// ---- Requests ----

QVariantMap ZVAudioPlayerViewController::tagged(QVariantMap request) const
{
    // Without a serial number the request carries none.
    if (!m_serialNumber.isNull())
        request.insert(QStringLiteral("serialNumber"), m_serialNumber);
    return request;
}

// Receivers find the request map under the "object" key, with the serial number already added.
void ZVAudioPlayerViewController::postRequest(const QString &name, const QVariantMap &request)
{
    platform::NotificationCenter::defaultCenter().post(name, nullptr, {{QStringLiteral("object"), tagged(request)}});
}

void ZVAudioPlayerViewController::seekAction(double seconds)
{
    postRequest(QStringLiteral("AudioPlayerSeekNotification"), {{QStringLiteral("seekposition"), seconds}});
}

void ZVAudioPlayerViewController::volumeChanged(double volume)
{
    // Bypasses postRequest: "object" holds the bare number here, not a map, and no serial number
    // goes along.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("AudioPlayerVolumeChangeNotification"), nullptr,
                                                       {{QStringLiteral("object"), volume}});
}

void ZVAudioPlayerViewController::playAction(QObject *sender)
{
    (void)sender;
    // The same request serves play and pause, so the receiver has to decide from its own state.
    postRequest(QStringLiteral("AudioPlayPauseNotification"), {});
}

void ZVAudioPlayerViewController::prevAction(QObject *sender)
{
    (void)sender;
    postRequest(QStringLiteral("AudioPlayPreviousNotification"), {{QStringLiteral("isManual"), true}});
}

void ZVAudioPlayerViewController::nextAction(QObject *sender)
{
    (void)sender;
    postRequest(QStringLiteral("AudioPlayNextNotification"), {{QStringLiteral("isManual"), true}});
}

void ZVAudioPlayerViewController::closeAction(QObject *sender)
{
    (void)sender;
    // The window removes the bar and stops the player; this controller lets
    // go of everything in any case.
    QPointer<ZVAudioPlayerViewController> self(this);
    if (ZVPageHost *window = mainViewController())
        window->closeAudioPlayerAction(this);
    // The host's call may have deleted this controller, and touching a member would then be use
    // after free.
    if (!self)
        return;
    m_serialNumber.clear();
    m_mainViewController.set(nullptr);
    if (m_playerView) {
        m_playerView->setDelegate(nullptr);
        // Deferred because the request comes from the bar, whose own code may still be running
        // further up the stack.
        m_playerView->deleteLater();
        m_playerView = nullptr;
    }
}
