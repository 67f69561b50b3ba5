// The microphone module's one entry point: Qt Multimedia's audio input,
// made for the recorder that loaded the module.
#include "engine/QNMicrophoneModule.h"
#include "engine/microphone/QNAudioInputMicrophone.h"

extern "C" Q_DECL_EXPORT QNMicrophoneSource *quipnotesCreateMicrophone(QNMicrophoneSourceDelegate *delegate)
{
    return new QNAudioInputMicrophone(delegate);
}
