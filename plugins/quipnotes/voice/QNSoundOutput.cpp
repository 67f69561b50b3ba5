/*
 * Loads the sound module on first use and asks its factory for an output. The outcome of loading
 * is kept for the life of the process, so after a failure each later call gives the same reason
 * without trying again. A factory that returns null is different: the module stays loaded and the
 * next call asks it afresh.
 */
#include "voice/QNSoundOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <dlfcn.h>

namespace QNSoundOutputModule {

namespace {

struct Loaded
{
    Factory factory = nullptr;
    QString error;
};

// Loaded once per process and kept; the same place as the application's
// other modules: <program folder>/../lib/tandemo/modules.
const Loaded &module()
{
    static const Loaded loaded = [] {
        Loaded result;
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tandemo/modules/") +
                             QLatin1String(ModuleName) + QStringLiteral(".so");
        // RTLD_NOW makes an unresolved symbol fail here, with a reason from dlerror(), instead of
        // at a later call. The handle is not closed, because the factory and its outputs run code
        // inside the library.
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.error = QString::fromLocal8Bit(dlerror());
            return result;
        }
        result.factory = reinterpret_cast<Factory>(dlsym(handle, FactorySymbol));
        if (!result.factory)
            result.error = QStringLiteral("%1 has no %2").arg(path, QLatin1String(FactorySymbol));
        return result;
    }();
    return loaded;
}

} // namespace

std::unique_ptr<QNSoundOutput> makeSoundOutput(int sampleRate, int channels, QString *why)
{
    const Loaded &loaded = module();
    if (!loaded.factory) {
        if (why)
            *why = loaded.error;
        return nullptr;
    }
    std::unique_ptr<QNSoundOutput> output(loaded.factory(sampleRate, channels));
    if (!output && why)
        *why = QStringLiteral("no sound device takes %1 Hz, %2 channel(s)").arg(sampleRate).arg(channels);
    return output;
}

} // namespace QNSoundOutputModule
