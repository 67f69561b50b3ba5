#include "ZVQtMediaPlayback.h"

#include "Utils/ZVLogger.h"
#include "platform/Localization.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <utility>

namespace {

// What the user reads when the file does not play. GStreamer's own words
// name its plug-ins; the user needs to know which kind of file lacks a decoder.
QString reasonFor(QMediaPlayer::Error error, const QString &text, const QUrl &source)
{
    const bool noDecoder = error == QMediaPlayer::FormatError ||
                           text.contains(QStringLiteral("missing a plug-in"), Qt::CaseInsensitive) ||
                           text.contains(QStringLiteral("No decoder"), Qt::CaseInsensitive);
    if (noDecoder) {
        const QString kind = QMimeDatabase().mimeTypeForFile(source.toLocalFile()).comment();
        return platform::L(QStringLiteral("MediaNoDecoder")).replace(QStringLiteral("%@"), kind);
    }
    return platform::L(QStringLiteral("MediaCannotPlay")).replace(QStringLiteral("%@"), text);
}

} // namespace

ZVQtMediaPlayback::ZVQtMediaPlayback()
{
    makePlayer();
}

void ZVQtMediaPlayback::makePlayer()
{
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(new QAudioOutput(m_player.get()));
    auto *sink = new QVideoSink(m_player.get());
    m_player->setVideoSink(sink);
    m_pendingFrame = QVideoFrame();
    m_frameQueued = false;
    // The back end hands a picture over while its streaming thread waits,
    // at most 300 ms, and fails the stream ("Internal data stream error")
    // when that wait ends while the picture is still being handed over. So
    // nothing is done here but keep the picture: converting it (the first
    // conversion of a process sets up the graphics) and showing it come
    // afterwards, the latest picture only.
    QObject::connect(sink, &QVideoSink::videoFrameChanged, m_player.get(), [this](const QVideoFrame &videoFrame) {
        m_pendingFrame = videoFrame;
        if (m_frameQueued)
            return;
        m_frameQueued = true;
        QMetaObject::invokeMethod(
            m_player.get(), [this] { showPendingFrame(); }, Qt::QueuedConnection);
    });
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                     [this](QMediaPlayer::Error error, const QString &text) {
                         // One failure is told once, however many errors the back end adds.
                         if (error == QMediaPlayer::NoError || m_failed)
                             return;
                         m_failed = true;
                         ZVLogger::warning(
                             QStringLiteral("cannot play %1: %2").arg(m_player->source().toLocalFile(), text));
                         // The back end stays "playing" after an error, with nothing playing.
                         m_player->stop();
                         if (failed)
                             failed(reasonFor(error, text, m_player->source()));
                     });
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (!m_playWhenLoaded)
                             return;
                         if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                             m_playWhenLoaded = false;
                             m_player->play();
                         } else if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia) {
                             m_playWhenLoaded = false;
                         }
                     });
    QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, m_player.get(),
                     [this](QMediaPlayer::PlaybackState state) {
                         if (playingChanged)
                             playingChanged(state == QMediaPlayer::PlayingState);
                     });
}

void ZVQtMediaPlayback::showPendingFrame()
{
    m_frameQueued = false;
    const QVideoFrame videoFrame = std::exchange(m_pendingFrame, QVideoFrame());
    const QImage picture = videoFrame.toImage();
    if (!picture.isNull() && frameChanged)
        frameChanged(picture);
}

ZVQtMediaPlayback::~ZVQtMediaPlayback()
{
    // No callback may reach an owner that is going away with this player.
    playingChanged = nullptr;
    frameChanged = nullptr;
    failed = nullptr;
    m_player->stop();
}

void ZVQtMediaPlayback::setSourceFile(const QString &path)
{
    const QUrl source = QUrl::fromLocalFile(path);
    // A file that failed is loaded afresh when it is played again.
    if (m_player->source() == source && !m_failed)
        return;
    m_playWhenLoaded = false;
    if (m_failed) {
        // A failed pipeline is not reused: GStreamer can fail a first play
        // in its video output, and a new player starts from nothing.
        m_failed = false;
        QMediaPlayer *old = m_player.release();
        if (QVideoSink *sink = old->videoSink())
            sink->disconnect();
        old->disconnect();
        old->stop();
        old->deleteLater();
        makePlayer();
    } else {
        m_player->setSource(QUrl());
    }
    m_player->setSource(source);
}

QString ZVQtMediaPlayback::sourceFile() const
{
    return m_player->source().toLocalFile();
}

void ZVQtMediaPlayback::play()
{
    // Started while the source just set is still loading, GStreamer's
    // pipeline may fail with "Internal data stream error" (seen on the first
    // play of a process); the pipeline starts once the source is ready.
    if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia) {
        m_playWhenLoaded = true;
        return;
    }
    m_playWhenLoaded = false;
    m_player->play();
}

void ZVQtMediaPlayback::pause()
{
    m_playWhenLoaded = false;
    m_player->pause();
}

void ZVQtMediaPlayback::stop()
{
    m_playWhenLoaded = false;
    m_player->stop();
}

bool ZVQtMediaPlayback::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
