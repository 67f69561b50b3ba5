/*
 * Turns each sample buffer into one RMS level and slides a fixed-length window along by one,
 * dropping the oldest.
 */
#include "voice/QNLevelHistory.h"

#include <algorithm>
#include <cmath>

QNLevelHistory::QNLevelHistory(int defaultLength, int maximumLength)
    : m_defaultLength(std::max(defaultLength, 1)), m_maximumLength(std::max(maximumLength, m_defaultLength)),
      m_levels(size_t(m_defaultLength), 0.0f)
{}

float QNLevelHistory::rootMeanSquare(const float *samples, quint32 count)
{
    if (!samples || count == 0)
        return 0.0f;
    double sum = 0;
    for (quint32 i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return float(std::sqrt(sum / count));
}

void QNLevelHistory::appendBuffer(const float *samples, quint32 count)
{
    // The constructor holds the length to at least 1, so begin() + 1 and back() are valid here.
    std::move(m_levels.begin() + 1, m_levels.end(), m_levels.begin());
    m_levels.back() = rootMeanSquare(samples, count);
}
