/*
 * Each accessor copies or replaces one field under the mutex, and the implicit sharing of QString
 * and QImage keeps the copies cheap. The lock covers a single call, so path and images are not
 * exchanged as one set.
 */
#include "voice/QNAudioWaveImageItem.h"

QString QNAudioWaveImageItem::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void QNAudioWaveImageItem::setPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_path = path;
}

QImage QNAudioWaveImageItem::audioWaveImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_audioWaveImage;
}

void QNAudioWaveImageItem::setAudioWaveImage(const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    m_audioWaveImage = image;
}

QImage QNAudioWaveImageItem::audioIndicatWaveImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_audioIndicatWaveImage;
}

void QNAudioWaveImageItem::setAudioIndicatWaveImage(const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    m_audioIndicatWaveImage = image;
}
