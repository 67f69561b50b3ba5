#include "shell/Prefs.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Categories/NSUserDefaultsController+ShareOrvelloAppGroup.h"
#include "Utils/ZVUserDefaultsController.h"
#include "platform/UserDefaults.h"

QVariantMap Prefs::standardDefaults()
{
    // Numbers keep their kinds: Booleans, doubles, ints and word-size integers.
    return {
        {QStringLiteral("DisableMemThumbnailCache"), false},
        {QStringLiteral("DisableDiskThumbnailCache"), false},
        {QStringLiteral("UseWatchCommand"), true},
        {QStringLiteral("InstallUncaughtExceptionHandler"), true},
        {QStringLiteral("InstallUncaughtSignalHandler"), true},
        {QStringLiteral("ShowLeftBadge"), true},
        {QStringLiteral("ShowProgressFilePath"), false},
        {QStringLiteral("launchAtLogin"), false},
        {QStringLiteral("launchVKMiniAtLogin"), true},
        {QStringLiteral("ShowHiddenFiles"), false},
        {QStringLiteral("UseSoundEffect"), true},
        {QStringLiteral("UseFaceDetection"), true},
        {QStringLiteral("ShowProgressPanelDelay"), 1.05},
        {QStringLiteral("UseAudioPlayer"), true},
        {QStringLiteral("AudioPlayerVolume"), 76.0},
        {QStringLiteral("AudioPlayerAllowSeek"), true},
        {QStringLiteral("DefaultFileSortBy"), int(2)},
        {QStringLiteral("AudioPlayerShowLeftDuration"), false},
        {QStringLiteral("AudioPlayerRepeat"), qint64(1)},
        {QStringLiteral("AudioPlayerShuffle"), false},
        {QStringLiteral("FRAutomaticallySendUsageDataToOrvello"), false},
        {QStringLiteral("autokillAFT"), false},
        {QStringLiteral("didaskkillAFT"), false},
        {QStringLiteral("HeartbeatTimeout"), int(25)},
    };
}

QVariantMap Prefs::appGroupDefaults()
{
    return {{QStringLiteral("ZVCloudSyncQuipnotesState"), int(0)}};
}

void Prefs::registerUserDefaults()
{
    const QVariantMap standard = standardDefaults();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.registerDefaults(standard);
    ZVUserDefaultsController::sharedUserDefaultsController()->setInitialValues(standard);
    defaults.synchronize();

    const QVariantMap shared = appGroupDefaults();
    platform::UserDefaults &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    group.registerDefaults(shared);
    NSUserDefaultsControllerShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaultsController()->setInitialValues(
        shared);
    group.synchronize();
}
