#pragma once
// The waveform images of one note row's voice recording, made once per row
// and file and reused whenever the row's player shows them again: the whole
// waveform in grey and in the played colour, with the path they were made
// from. Each row view-model holds one for as long as it lives. Any thread:
// the fields are read and written under a lock.

#include <QImage>
#include <QMutex>
#include <QString>
#include <memory>

class QNAudioWaveImageItem
{
public:
    QString path() const;
    void setPath(const QString &path);
    QImage audioWaveImage() const;
    void setAudioWaveImage(const QImage &image);
    QImage audioIndicatWaveImage() const;
    void setAudioIndicatWaveImage(const QImage &image);

private:
    mutable QMutex m_mutex;
    QString m_path;
    QImage m_audioWaveImage;
    QImage m_audioIndicatWaveImage;
};

using QNAudioWaveImageItemPtr = std::shared_ptr<QNAudioWaveImageItem>;
