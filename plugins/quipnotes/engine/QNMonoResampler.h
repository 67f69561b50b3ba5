#pragma once
// Brings mono samples of any rate to the recorder's 16,000 Hz by linear
// interpolation. It keeps its position between calls, so buffers handed over
// one after the other join without a seam. Header-only: the microphone module
// uses it without linking the engine.

#include <cmath>
#include <vector>

class QNMonoResampler
{
public:
    static constexpr int OutputRate = 16000;

    explicit QNMonoResampler(int inputRate) : m_inputRate(inputRate) {}

    std::vector<float> resample(std::vector<float> mono)
    {
        if (m_inputRate == OutputRate || m_inputRate <= 0)
            return mono;
        const double step = double(m_inputRate) / double(OutputRate);
        const double frames = double(mono.size());
        std::vector<float> out;
        out.reserve(size_t(frames / step) + 2);
        double position = m_position;
        // Between the last sample of the previous buffer and this buffer's samples.
        while (!mono.empty() && position < frames - 1 + 1e-9) {
            const double index = std::floor(position);
            const double fraction = position - index;
            const float a = index < 0 ? m_previous : mono[size_t(index)];
            const float b = mono[size_t(index + 1)];
            out.push_back(float(a + (b - a) * fraction));
            position += step;
        }
        if (!mono.empty()) {
            m_previous = mono.back();
            m_position = position - frames;
        }
        return out;
    }

private:
    int m_inputRate;
    double m_position = 0; // in input frames, relative to the next buffer
    float m_previous = 0;
};
