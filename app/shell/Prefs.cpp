/*
 * Builds two tables of default settings and hands each one to a settings store and to the
 * controller paired with it. The standard table goes to the standard store, the one-key app-group
 * table to the shared store. Both rounds run in the same order: register, set the controller's
 * initial values, synchronize.
 */
#include "shell/Prefs.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Categories/NSUserDefaultsController+ShareOrvelloAppGroup.h"
#include "Utils/ZVSettingsKeys.h"
#include "Utils/ZVUserDefaultsController.h"
#include "common/TDSettingsKeys.h"
#include "platform/UserDefaults.h"

// The C++ type of each literal decides the type held in the QVariant, so changing 76.0 to 76 would
// turn a double into an int. The casts on int(2) and qint64(1) pin the kind in the same way.
QVariantMap Prefs::standardDefaults()
{
    // Numbers keep their kinds: Booleans, doubles, ints and word-size integers.
    return {
        {TDSettingsKeys::DisableMemThumbnailCache, false},
        {TDSettingsKeys::DisableDiskThumbnailCache, false},
        {TDSettingsKeys::UseWatchCommand, true},
        {TDSettingsKeys::InstallUncaughtExceptionHandler, true},
        {TDSettingsKeys::InstallUncaughtSignalHandler, true},
        {TDSettingsKeys::ShowLeftBadge, true},
        {TDSettingsKeys::ShowProgressFilePath, false},
        {TDSettingsKeys::launchAtLogin, false},
        {TDSettingsKeys::launchVKMiniAtLogin, true},
        {TDSettingsKeys::ShowHiddenFiles, false},
        {TDSettingsKeys::UseSoundEffect, true},
        {TDSettingsKeys::UseFaceDetection, true},
        {TDSettingsKeys::ShowProgressPanelDelay, 1.05},
        {TDSettingsKeys::UseAudioPlayer, true},
        {TDSettingsKeys::AudioPlayerVolume, 76.0},
        {TDSettingsKeys::AudioPlayerAllowSeek, true},
        {TDSettingsKeys::DefaultFileSortBy, int(2)},
        {TDSettingsKeys::AudioPlayerShowLeftDuration, false},
        {TDSettingsKeys::AudioPlayerRepeat, qint64(1)},
        {TDSettingsKeys::AudioPlayerShuffle, false},
        {ZVSettingsKeys::FRAutomaticallySendUsageDataToOrvello, false},
        {TDSettingsKeys::autokillAFT, false},
        {TDSettingsKeys::didaskkillAFT, false},
        {TDSettingsKeys::HeartbeatTimeout, int(25)},
    };
}

QVariantMap Prefs::appGroupDefaults()
{
    return {{TDSettingsKeys::ZVCloudSyncQuipnotesState, int(0)}};
}

void Prefs::registerUserDefaults()
{
    // One map feeds both the store and the controller, so the two start from identical values and
    // a key added to standardDefaults() reaches both without a change here.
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
