#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"

#include "Utils/ZVLogger.h"
#include "common/ZVLazyModule.h"

// Loads the playback module on demand and hands the caller sole ownership of the player its
// factory makes; the result is null when the module cannot be loaded, so callers must check it.
std::unique_ptr<ZVMediaPlayback> ZVMediaPlayback::create()
{
    QString error;
    const auto factory = ZVLazyModule::resolveFunction<ZVMediaPlayback *(*)()>(QStringLiteral("TandemoMediaPlayback"),
                                                                               "tandemoCreateMediaPlayback", &error);
    if (!factory) {
        ZVLogger::warning(QStringLiteral("media playback unavailable: %1").arg(error));
        return nullptr;
    }
    // The module logs why it made no player.
    return std::unique_ptr<ZVMediaPlayback>(factory());
}
