#include "engine/QNMicrophoneModule.h"

#include "Utils/ZVLogger.h"

#include <QCoreApplication>
#include <QLibrary>

namespace QNMicrophoneModule {

namespace {

// Stands in when the module is missing: no device, nothing delivered.
class UnavailableMicrophone : public QNMicrophoneSource
{
public:
    explicit UnavailableMicrophone(QString why) : m_why(std::move(why)) {}
    quint32 currentInputDeviceId() const override { return 0; }
    QString currentInputDeviceName() const override { return {}; }
    // Reports no failure either, so the device id is what tells a caller that no audio will come.
    void startFetchingAudio() override {}
    void stopFetchingAudio() override {}
    QString description() const override { return QStringLiteral("no microphone (%1)").arg(m_why); }

private:
    QString m_why;
};

struct LoadedFactory
{
    Factory factory = nullptr;
    QString error;
};

// Loaded once per process and kept loaded: sources made by it may live on.
const LoadedFactory &loadedFactory()
{
    // Initialised once even when several threads arrive together; the others wait. A failed load
    // is remembered too and not tried again.
    static const LoadedFactory loaded = [] {
        LoadedFactory result;
        QLibrary library(modulePath());
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (library.load())
            result.factory = reinterpret_cast<Factory>(library.resolve(FactorySymbol));
        // Covers both a library that did not load and one without the entry point.
        if (!result.factory) {
            result.error = library.errorString();
            ZVLogger::error(QStringLiteral("the microphone module cannot be used: %1").arg(result.error));
        }
        return result;
    }();
    return loaded;
}

} // namespace

QString modulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tandemo/modules/") +
           QLatin1String(ModuleName) + QStringLiteral(".so");
}

std::unique_ptr<QNMicrophoneSource> makeMicrophone(QNMicrophoneSourceDelegate *delegate)
{
    const LoadedFactory &loaded = loadedFactory();
    if (loaded.factory) {
        if (QNMicrophoneSource *source = loaded.factory(delegate))
            return std::unique_ptr<QNMicrophoneSource>(source);
    }
    return std::make_unique<UnavailableMicrophone>(loaded.error);
}

} // namespace QNMicrophoneModule
