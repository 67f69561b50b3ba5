#pragma once
// The bubble that floats above the record button while a voice note is
// recorded: a compact bubble with the live, mirrored waveform of the
// microphone, widening from 100 to 260 pt between 2 s and 32 s of recording;
// a tall bubble with the recognised text above the waveform once there is
// text; and a short shrinking animation when recording ends, after which the
// owner's completion runs. The recorder feeds it one buffer at a time
// through updateBufferWithBufferSizeCurrentTime; buffers before showBubble or
// after hideBubble change nothing.
//
// Geometry is worked out in layer space (origin bottom-left, y upwards) and
// converted once when drawn. Main thread.

#include "engine/QNAudioRecorderPlotProtocol.h"
#include "voice/QNBubbleLayer.h"
#include "voice/QNLevelHistory.h"

#include <QEasingCurve>
#include <QWidget>
#include <functional>
#include <memory>

class QMouseEvent;
class QVariantAnimation;

class QNRecordBubbleView : public QWidget, public QNAudioRecorderPlotProtocol
{
    Q_OBJECT
public:
    // The recording second at which the bubble starts to widen, and the
    // seconds it widens over.
    static constexpr qint8 extendingBeginTime = 2;
    static constexpr qint8 extendingDuration = 30;
    // The key the show and hide animations run under.
    static constexpr const char *AnimationKey = "animationGroup";

    explicit QNRecordBubbleView(QWidget *parent = nullptr);
    ~QNRecordBubbleView() override;

    bool isRecording() const { return m_isRecording; }
    QString text() const { return m_text; }
    QNBubbleLayer &bubbleLayer() { return *m_bubbleLayer; }
    const QNBubbleLayer &bubbleLayer() const { return *m_bubbleLayer; }
    const QNPlainLayer &lineLayer0() const { return m_lineLayer0; }
    const QNPlainLayer &lineLayer1() const { return m_lineLayer1; }
    const QNLevelHistory &historyInfoMin() const { return m_historyInfoMin; }
    const QNLevelHistory &historyInfoMax() const { return m_historyInfoMax; }
    // The bubble is on screen: from showBubble to the end of the hide animation.
    bool isBubbleAttached() const { return m_bubbleAttached; }
    bool isAnimating() const;

    // Start of recording: shows the bubble with its growing animation.
    void showBubble();
    // End of recording: stores the completion (replacing one stored before),
    // then shrinks the bubble away; the completion runs at the end.
    void hideBubble(std::function<void()> callback);
    void setText(const QString &text);
    // The recorder's plot feed: float samples, their count, seconds recorded.
    void updateBufferWithBufferSizeCurrentTime(const float *samples, quint32 count, double seconds) override;
    // Whether a mouse event lies on the bubble (clicks there do not end the
    // recording).
    bool didHitBubble(const QMouseEvent *event) const;
    // The waveform stops by itself once hidden; kept for the recording flow.
    void stopSpeechWave() {}
    void layout();

    // The bubble layer's frame in the view's widget coordinates.
    QRectF bubbleFrameInView() const;
    // The animation curves of showing and hiding.
    static QEasingCurve showCurve();
    static QEasingCurve hideCurve();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF compactFrame() const;
    void runAnimation(double fromScale, double toScale, double fromY, double toY, const QEasingCurve &curve,
                      bool keepsEndState);
    void removeRunningAnimation();
    void animationDidStopFinished(bool finished);

    bool m_isRecording = false;
    std::unique_ptr<QNBubbleLayer> m_bubbleLayer;
    QNPlainLayer m_lineLayer0;
    QNPlainLayer m_lineLayer1;
    QString m_text;
    QNLevelHistory m_historyInfoMin{100, 260};
    QNLevelHistory m_historyInfoMax{260, 260};
    std::function<void()> m_callback;
    bool m_bubbleAttached = false;
    QVariantAnimation *m_animation = nullptr;
};
