#include "ZVQtMediaPlayback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

ZVQtMediaPlayback::ZVQtMediaPlayback() : m_player(std::make_unique<QMediaPlayer>())
{
    m_player->setAudioOutput(new QAudioOutput(m_player.get()));
    auto *sink = new QVideoSink(m_player.get());
    m_player->setVideoSink(sink);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, m_player.get(), [this](const QVideoFrame &videoFrame) {
        const QImage picture = videoFrame.toImage();
        if (!picture.isNull() && frameChanged)
            frameChanged(picture);
    });
    QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, m_player.get(),
                     [this](QMediaPlayer::PlaybackState state) {
                         if (playingChanged)
                             playingChanged(state == QMediaPlayer::PlayingState);
                     });
}

ZVQtMediaPlayback::~ZVQtMediaPlayback()
{
    // No callback may reach an owner that is going away with this player.
    playingChanged = nullptr;
    frameChanged = nullptr;
    m_player->stop();
}

void ZVQtMediaPlayback::setSourceFile(const QString &path)
{
    const QUrl source = QUrl::fromLocalFile(path);
    if (m_player->source() != source)
        m_player->setSource(source);
}

QString ZVQtMediaPlayback::sourceFile() const
{
    return m_player->source().toLocalFile();
}

void ZVQtMediaPlayback::play()
{
    m_player->play();
}

void ZVQtMediaPlayback::pause()
{
    m_player->pause();
}

void ZVQtMediaPlayback::stop()
{
    m_player->stop();
}

bool ZVQtMediaPlayback::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
