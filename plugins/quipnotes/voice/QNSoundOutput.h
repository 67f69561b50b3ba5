#pragma once
// The sound device as the voice player sees it. The device itself (Qt
// Multimedia and the sound system under it) lives in a module of its own,
// QuipnotesSoundOutput in lib/tandemo/modules, loaded the first time a
// recording is played, so that loading the plug-in at start-up loads neither.
// Main thread.

#include <QString>
#include <memory>

class QIODevice;

class QNSoundOutput
{
public:
    virtual ~QNSoundOutput() = default;
    // Starts pulling 16-bit interleaved frames from the source; false when
    // the device refused.
    virtual bool start(QIODevice *source) = 0;
    // Microseconds of sound handed to the device since start.
    virtual qint64 processedUSecs() const = 0;
    // Everything handed over has been played and the source gave no more.
    virtual bool isIdle() const = 0;
    // The device stopped with an error (unplugged, taken away).
    virtual bool hasFailed() const = 0;
};

namespace QNSoundOutputModule {

// The module's one entry point.
using Factory = QNSoundOutput *(*)(int sampleRate, int channels);
constexpr const char *FactorySymbol = "quipnotesCreateSoundOutput";
constexpr const char *ModuleName = "QuipnotesSoundOutput";

// The default sound device opened for 16-bit frames of that rate and
// channel count; null with the reason when there is no device, it refuses
// the format, or the module cannot be loaded.
std::unique_ptr<QNSoundOutput> makeSoundOutput(int sampleRate, int channels, QString *why = nullptr);

} // namespace QNSoundOutputModule
