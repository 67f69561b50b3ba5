#include "media/AudioPlayerHost.h"

#include "Utils/ZVLogger.h"
#include "platform/UserDefaults.h"

void AudioPlayerHost::initAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_audioVolume = defaults.doubleForKey(QStringLiteral("AudioPlayerVolume"));
    m_audioRepeat = defaults.integerForKey(QStringLiteral("AudioPlayerRepeat"));
    m_audioShuffle = defaults.boolForKey(QStringLiteral("AudioPlayerShuffle"));
    ZVLogger::debug(QStringLiteral("Audio player host started"));
}

void AudioPlayerHost::removeAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setDoubleForKey(m_audioVolume, QStringLiteral("AudioPlayerVolume"));
    defaults.setIntegerForKey(m_audioRepeat, QStringLiteral("AudioPlayerRepeat"));
    defaults.setBoolForKey(m_audioShuffle, QStringLiteral("AudioPlayerShuffle"));
    ZVLogger::debug(QStringLiteral("Audio player host stopped"));
}

void AudioPlayerHost::stopAudioPlayerWithoutPlayNextItem()
{
    // No window is playing until the player bar exists.
}

void AudioPlayerHost::closeAudioPlayer(QObject *windowController)
{
    if (!windowController || windowController != m_playingWindowController)
        return;
    m_playingWindowController = nullptr;
    m_status = QStringLiteral("stopped");
}
