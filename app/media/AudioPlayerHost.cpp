#include "media/AudioPlayerHost.h"

#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "platform/UserDefaults.h"

void AudioPlayerHost::initAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_audioVolume = defaults.doubleForKey(TDSettingsKeys::AudioPlayerVolume);
    m_audioRepeat = defaults.integerForKey(TDSettingsKeys::AudioPlayerRepeat);
    m_audioShuffle = defaults.boolForKey(TDSettingsKeys::AudioPlayerShuffle);
    ZVLogger::debug(QStringLiteral("Audio player host started"));
}

void AudioPlayerHost::removeAudioPlayerObserver()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setDoubleForKey(m_audioVolume, TDSettingsKeys::AudioPlayerVolume);
    defaults.setIntegerForKey(m_audioRepeat, TDSettingsKeys::AudioPlayerRepeat);
    defaults.setBoolForKey(m_audioShuffle, TDSettingsKeys::AudioPlayerShuffle);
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
