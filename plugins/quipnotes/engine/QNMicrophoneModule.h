#pragma once
// The microphone over Qt Multimedia lives in a module of its own,
// QuipnotesMicrophone in lib/tandemo/modules, loaded the first time a
// recorder asks for a microphone: loading the plug-in at start-up loads
// neither Qt Multimedia nor the sound system under it. Any thread.

#include "engine/QNMicrophoneSource.h"

#include <QString>
#include <memory>

namespace QNMicrophoneModule {

// The module's one entry point.
using Factory = QNMicrophoneSource *(*)(QNMicrophoneSourceDelegate *delegate);
constexpr const char *FactorySymbol = "quipnotesCreateMicrophone";
constexpr const char *ModuleName = "QuipnotesMicrophone";

// The module's file: <program folder>/../lib/tandemo/modules/QuipnotesMicrophone.so.
QString modulePath();

// The default input device's microphone. When the module cannot be loaded
// the answer is a microphone without a device (id 0), so the recording flow
// tells the user there is no recording device; the reason is logged once.
std::unique_ptr<QNMicrophoneSource> makeMicrophone(QNMicrophoneSourceDelegate *delegate);

} // namespace QNMicrophoneModule
