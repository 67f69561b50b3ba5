#pragma once
// A rolling history of sound levels for the recording bubble's waveform: each
// appended buffer becomes one RMS level; the most recent `defaultLength`
// levels are offered oldest first, zeros before the first buffers. Main
// thread.

#include <QtGlobal>
#include <vector>

class QNLevelHistory
{
public:
    QNLevelHistory(int defaultLength, int maximumLength);

    void appendBuffer(const float *samples, quint32 count);
    const float *levels() const { return m_levels.data(); }
    int length() const { return m_defaultLength; }
    int maximumLength() const { return m_maximumLength; }
    static float rootMeanSquare(const float *samples, quint32 count);

private:
    int m_defaultLength;
    int m_maximumLength;
    std::vector<float> m_levels;
};
