#pragma once
// The names under which the application keeps its settings in the standard
// and app-group defaults. Stored files depend on these texts, so they are
// spelled once, here, and each constant is named after its text; the
// foundation's own keys are in Utils/ZVSettingsKeys.h.

#include <QString>

namespace TDSettingsKeys {

// Standard defaults.
inline const QString DisableMemThumbnailCache = QStringLiteral("DisableMemThumbnailCache");
inline const QString DisableDiskThumbnailCache = QStringLiteral("DisableDiskThumbnailCache");
inline const QString UseWatchCommand = QStringLiteral("UseWatchCommand");
inline const QString InstallUncaughtExceptionHandler = QStringLiteral("InstallUncaughtExceptionHandler");
inline const QString InstallUncaughtSignalHandler = QStringLiteral("InstallUncaughtSignalHandler");
inline const QString ShowLeftBadge = QStringLiteral("ShowLeftBadge");
inline const QString ShowProgressFilePath = QStringLiteral("ShowProgressFilePath");
inline const QString launchAtLogin = QStringLiteral("launchAtLogin");
inline const QString launchVKMiniAtLogin = QStringLiteral("launchVKMiniAtLogin");
inline const QString ShowHiddenFiles = QStringLiteral("ShowHiddenFiles");
inline const QString UseSoundEffect = QStringLiteral("UseSoundEffect");
inline const QString UseFaceDetection = QStringLiteral("UseFaceDetection");
inline const QString ShowProgressPanelDelay = QStringLiteral("ShowProgressPanelDelay");
inline const QString UseAudioPlayer = QStringLiteral("UseAudioPlayer");
inline const QString AudioPlayerVolume = QStringLiteral("AudioPlayerVolume");
inline const QString AudioPlayerAllowSeek = QStringLiteral("AudioPlayerAllowSeek");
inline const QString DefaultFileSortBy = QStringLiteral("DefaultFileSortBy");
inline const QString AudioPlayerShowLeftDuration = QStringLiteral("AudioPlayerShowLeftDuration");
inline const QString AudioPlayerRepeat = QStringLiteral("AudioPlayerRepeat");
inline const QString AudioPlayerShuffle = QStringLiteral("AudioPlayerShuffle");
inline const QString autokillAFT = QStringLiteral("autokillAFT");
inline const QString didaskkillAFT = QStringLiteral("didaskkillAFT");
inline const QString HeartbeatTimeout = QStringLiteral("HeartbeatTimeout");
inline const QString TDPhoneImagesServer = QStringLiteral("TDPhoneImagesServer");

// A "do not show again" answer of the alert named key.
inline QString SuppressAlert_(const QString &key)
{
    return QStringLiteral("SuppressAlert_%1").arg(key);
}

// App-group defaults, shared with the plug-ins.
inline const QString ZVCloudSyncQuipnotesState = QStringLiteral("ZVCloudSyncQuipnotesState");

} // namespace TDSettingsKeys
