#pragma once
// A view that draws the live waveform of a recording. Called on the main
// thread; the samples belong to the caller and are valid during the call.

#include <QtGlobal>

class QNAudioRecorderPlotProtocol
{
public:
    virtual ~QNAudioRecorderPlotProtocol() = default;
    virtual void updateBufferWithBufferSizeCurrentTime(const float *buffer, quint32 bufferSize, double currentTime) = 0;
};
