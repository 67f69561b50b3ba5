#pragma once
// The waveform of a playing voice recording: the whole waveform in grey with
// the played part over it in white. The two images are made once per row and
// file, from the recording reduced to 720 levels, and kept in the row's
// QNAudioWaveImageItem; later showings draw the kept images. A click
// (release) on the waveform asks the delegate to seek to that fraction of the
// recording, held to 0 … 1 when the release lies beyond either end.
// Main thread; the levels are computed on the global queue.

#include "platform/ZVWeakDelegate.h"
#include "voice/QNAudioFile.h"
#include "voice/QNAudioWaveImageItem.h"

#include <QColor>
#include <QVector>
#include <QWidget>

class QNPlayWaveView;
class QNWaveImageView;

class QNPlayWaveViewDelegate
{
public:
    virtual ~QNPlayWaveViewDelegate() = default;
    virtual void playWaveViewDidSeekWithValue(QNPlayWaveView *waveView, float value) = 0;
};

class QNPlayWaveView : public QWidget
{
public:
    // Points the recording is reduced to, and the height of the plot the
    // images are drawn in (centred on the view, so a 26-pt view shows its
    // middle).
    static constexpr int WaveformPointCount = 720;
    static constexpr int PlotHeight = 64;
    // The share of the plot's half height the loudest level reaches.
    static constexpr double PeakShare = 0.38;

    explicit QNPlayWaveView(QWidget *parent = nullptr);

    float progress() const { return m_progress; }
    void setProgress(float progress);
    void setDelegate(QNPlayWaveViewDelegate *delegate) { m_delegate.set(delegate); }
    QNAudioFilePtr audioFile() const { return m_audioFile; }
    QNWaveImageView *indicatWaveView() const { return m_indicatWaveView; }
    QNWaveImageView *totalWaveView() const { return m_totalWaveView; }

    void refreshViewWithAudioFileProgressImageItem(const QNAudioFilePtr &file, float progress,
                                                   const QNAudioWaveImageItemPtr &imageItem);
    // The plot of the levels being drawn, in the colour (made opaque) and then
    // at the alpha; valid while images are being made.
    QImage makeImageWithColorWithAlpha(const QColor &color, double alpha) const;

    // The plot's rectangle in the view: the view's width, PlotHeight high,
    // centred.
    QRectF plotFrame() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLevels(const QVector<float> &levels, const QNAudioWaveImageItemPtr &imageItem, float progress);

    float m_progress = 0;
    ZVWeakDelegate<QNPlayWaveViewDelegate> m_delegate;
    QVector<float> m_audioPlot; // levels being drawn, only while images are made
    QNAudioFilePtr m_audioFile;
    QNWaveImageView *m_indicatWaveView = nullptr;
    QNWaveImageView *m_totalWaveView = nullptr;
};
