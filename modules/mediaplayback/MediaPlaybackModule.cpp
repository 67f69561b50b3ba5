// The module's one entry point: the application resolves it by name after
// loading the module, and owns the player it answers.
//
// Qt's GStreamer back end builds its pipeline without checking that the
// elements it names exist, and crashes where the GStreamer plug-ins are not
// installed; so the player is made only when they are, and otherwise the
// caller gets none and the reason is logged.
#include "ZVQtMediaPlayback.h"

#include "Utils/ZVLogger.h"

#include <QStringList>
#include <QtGlobal>
#include <gst/gst.h>

namespace {

QStringList missingElements()
{
    QStringList missing;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return {QStringLiteral("GStreamer itself")};
    for (const char *name : {"input-selector", "queue", "identity", "tee", "uridecodebin", "videoconvert", "videoscale",
                             "audioconvert", "audioresample", "volume", "autoaudiosink"}) {
        GstElementFactory *factory = gst_element_factory_find(name);
        if (factory)
            gst_object_unref(factory);
        else
            missing << QString::fromLatin1(name);
    }
    return missing;
}

} // namespace

extern "C" Q_DECL_EXPORT ZVMediaPlayback *tandemoCreateMediaPlayback()
{
    static const QStringList missing = missingElements();
    if (!missing.isEmpty()) {
        ZVLogger::warning(QStringLiteral("media playback needs the GStreamer plug-ins (gstreamer1.0-plugins-base and "
                                         "-good); missing: %1")
                              .arg(missing.join(QStringLiteral(", "))));
        return nullptr;
    }
    return new ZVQtMediaPlayback();
}
