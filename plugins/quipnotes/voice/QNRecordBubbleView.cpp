/*
 * Runs the recording bubble as a small state machine over a drawing layer: m_isRecording says
 * whether buffers are taken, m_bubbleAttached whether anything is painted, and m_animation holds
 * the one animation that may run. Showing and hiding change the recording flag first and then
 * start an animation, because the stop handler reads that flag to decide whether to detach the
 * bubble and run the completion. Buffers feed two level histories and widen the frame, while text
 * makes the bubble tall. Frames are kept bottom-up in the layer and flipped only for hit tests and
 * painting.
 */
#include "voice/QNRecordBubbleView.h"

#include "Utils/ZVLogger.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr double BubbleY = 70;
constexpr double CompactWidth = 100;
constexpr double CompactHeight = 48;
constexpr double TallWidth = 260;
constexpr double TallExtraHeight = 75;
constexpr double RestCenterY = BubbleY + CompactHeight / 2; // 94
constexpr double LowCenterY = 50;
constexpr int AnimationMs = 100;

QEasingCurve cubic(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

} // namespace

QNRecordBubbleView::QNRecordBubbleView(QWidget *parent) : QWidget(parent), m_bubbleLayer(new QNBubbleLayer)
{
    m_lineLayer0.backgroundColor = QColor(0, 0, 0, int(0.12 * 255));
    m_lineLayer1.backgroundColor = QColor(255, 255, 255, int(0.07 * 255));
    m_bubbleLayer->setFrame(compactFrame());
    m_bubbleLayer->setShadowRadius(18);
}

QNRecordBubbleView::~QNRecordBubbleView()
{
    // A completion still waiting is dropped, not run, when the view goes away.
    m_callback = nullptr;
}

QEasingCurve QNRecordBubbleView::showCurve()
{
    // The 1.47 carries the curve past 1 before it settles, so the bubble briefly grows beyond full
    // size.
    return cubic(QPointF(0.64, 0.0), QPointF(0.59, 1.47));
}

QEasingCurve QNRecordBubbleView::hideCurve()
{
    return cubic(QPointF(0.01, 0.68), QPointF(0.33, 0.97));
}

QRectF QNRecordBubbleView::compactFrame() const
{
    return QRectF((width() - CompactWidth) / 2, BubbleY, CompactWidth, CompactHeight);
}

QRectF QNRecordBubbleView::bubbleFrameInView() const
{
    const QRectF f = m_bubbleLayer->frame();
    // Flips to top-down: in a view 200 high the compact frame (y 70, height 48) gets its top at
    // 200 - 70 - 48 = 82.
    return QRectF(f.x(), height() - f.y() - f.height(), f.width(), f.height());
}

bool QNRecordBubbleView::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void QNRecordBubbleView::showBubble()
{
    if (m_isRecording)
        return;
    // Set before runAnimation: if a hide is still running, ending it calls the stop handler, which
    // would otherwise detach the bubble and run the completion.
    m_isRecording = true;
    m_bubbleAttached = true;
    m_bubbleLayer->setFrame(compactFrame());
    runAnimation(0.38, 1.0, LowCenterY, RestCenterY, showCurve(), false);
    update();
}

void QNRecordBubbleView::hideBubble(std::function<void()> callback)
{
    // Stored even when not recording, so a second call during the shrink only swaps the completion
    // and does not restart the animation.
    m_callback = std::move(callback);
    if (!m_isRecording)
        return;
    m_isRecording = false;
    runAnimation(1.0, 0.18, RestCenterY, LowCenterY, hideCurve(), true);
}

void QNRecordBubbleView::runAnimation(double fromScale, double toScale, double fromY, double toY,
                                      const QEasingCurve &curve, bool keepsEndState)
{
    // A new animation under the same key ends the one before it.
    removeRunningAnimation();
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(AnimationMs);
    animation->setEasingCurve(curve);
    // Scale and centre move together: halfway through showing, at t 0.5, the scale is 0.38 + 0.62
    // * 0.5 = 0.69 and the centre 50 + 44 * 0.5 = 72.
    auto apply = [this, fromScale, toScale, fromY, toY](double t) {
        m_bubbleLayer->setPresentation(fromScale + (toScale - fromScale) * t, fromY + (toY - fromY) * t);
        update();
    };
    // Puts the layer in the start state at once, so that no paint before the first tick shows it
    // at its resting size.
    apply(0.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [apply](const QVariant &value) { apply(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, keepsEndState]() {
        // Showing hands the layer back to its own frame. Hiding leaves it at scale 0.18, which the
        // next animation's start state replaces.
        if (!keepsEndState)
            m_bubbleLayer->setPresentation(1.0, std::nullopt);
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
        animationDidStopFinished(true);
    });
    animation->start();
}

void QNRecordBubbleView::removeRunningAnimation()
{
    if (!m_animation)
        return;
    QVariantAnimation *animation = m_animation;
    m_animation = nullptr;
    // Disconnected before the stop so that neither lambda runs for this animation; the reset and
    // the stop handler are called from here instead, with false.
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
    m_bubbleLayer->setPresentation(1.0, std::nullopt);
    animationDidStopFinished(false);
}

void QNRecordBubbleView::animationDidStopFinished(bool finished)
{
    Q_UNUSED(finished);
    ZVLogger::debug(QStringLiteral("animationDidStop"));
    // The end of a show animation, or a hide cut short by a new showBubble, needs no clean-up: the
    // bubble stays attached.
    if (m_isRecording)
        return;
    m_bubbleAttached = false;
    update();
    if (m_callback) {
        // Moved out and cleared before the call, so that it runs once and may itself store a new
        // completion through hideBubble.
        auto callback = std::move(m_callback);
        m_callback = nullptr;
        callback();
    }
}

void QNRecordBubbleView::setText(const QString &text)
{
    // Text 40 high asks for a frame of 40 + 75 = 115.
    const uint wanted = bubbleTextHeight(text) + uint(TallExtraHeight);
    auto tallFrame = [&]() { return QRectF((width() - TallWidth) / 2, BubbleY, TallWidth, wanted); };
    if (m_text.isEmpty() && !text.isEmpty()) {
        // The show animation steers the centre towards 94, which fits only the 48-high frame;
        // ending it lets the tall frame's own centre count.
        removeRunningAnimation();
        m_bubbleLayer->expandBubble();
        m_bubbleLayer->setShadowRadius(13);
        m_bubbleLayer->setFrame(tallFrame());
    }
    m_text = text;
    if (m_bubbleLayer->frame().height() != wanted) {
        m_bubbleLayer->setShadowRadius(13);
        m_bubbleLayer->setFrame(tallFrame());
    }
    m_bubbleLayer->setString(text);
    // The two lines are added and removed together, so looking for one of them is enough.
    // m_lineLayer0 is added last and lies on top.
    if (!text.isEmpty() && !m_bubbleLayer->hasSublayer(&m_lineLayer1)) {
        m_bubbleLayer->addSublayer(&m_lineLayer1);
        m_bubbleLayer->addSublayer(&m_lineLayer0);
    } else if (text.isEmpty() && m_bubbleLayer->hasSublayer(&m_lineLayer1)) {
        m_bubbleLayer->removeSublayer(&m_lineLayer1);
        m_bubbleLayer->removeSublayer(&m_lineLayer0);
    }
    layout();
}

void QNRecordBubbleView::layout()
{
    if (!m_text.isEmpty()) {
        const double h = bubbleTextHeight(m_text);
        if (m_bubbleLayer->frame().height() != h + TallExtraHeight)
            m_bubbleLayer->setFrame(QRectF((width() - TallWidth) / 2, BubbleY, TallWidth, h + TallExtraHeight));
        const double w = m_bubbleLayer->frame().width();
        // Measured from the bubble's bottom edge, with 4 pt left free at each side. The lines are
        // 1 high and half a point apart, so they overlap by half.
        m_lineLayer0.frame = QRectF(4, 44, w - 8, 1);
        m_lineLayer1.frame = QRectF(4, 43.5, w - 8, 1);
    } else {
        // Also undoes any widening reached so far; during recording the next buffer works the
        // width out again from the elapsed seconds.
        m_bubbleLayer->setFrame(compactFrame());
    }
    update();
}

void QNRecordBubbleView::updateBufferWithBufferSizeCurrentTime(const float *samples, quint32 count, double seconds)
{
    if (!m_isRecording)
        return;
    // Both histories take every buffer, so the 260-level one already holds the past when the
    // bubble reaches full width and drawing switches to it.
    m_historyInfoMin.appendBuffer(samples, count);
    m_historyInfoMax.appendBuffer(samples, count);
    const QRectF frame = m_bubbleLayer->frame();
    const QNLevelHistory &drawn = frame.width() < TallWidth ? m_historyInfoMin : m_historyInfoMax;
    m_bubbleLayer->setSampleDataLength(drawn.levels(), drawn.length());
    if (frame.width() < TallWidth && seconds - extendingBeginTime > 0 && extendingDuration >= 1) {
        // The width comes from the clock, not from the previous width, so uneven buffers do not
        // disturb it. At 17 s it is 15 * 160 / 30 + 100 = 180; at 32 s it reaches 260 and this
        // branch is no longer entered.
        const double grown = std::min(
            TallWidth, (seconds - extendingBeginTime) * (TallWidth - CompactWidth) / extendingDuration + CompactWidth);
        m_bubbleLayer->setFrame(QRectF((width() - grown) / 2, frame.y(), grown, frame.height()));
    }
    update();
}

bool QNRecordBubbleView::didHitBubble(const QMouseEvent *event) const
{
    if (!event)
        return false;
    // Goes through global coordinates, so the event may have been delivered to another widget.
    const QPointF local = mapFromGlobal(event->globalPosition());
    return bubbleFrameInView().contains(local);
}

void QNRecordBubbleView::paintEvent(QPaintEvent *)
{
    if (!m_bubbleAttached)
        return;
    QPainter painter(this);
    m_bubbleLayer->paint(painter, height());
}

void QNRecordBubbleView::mousePressEvent(QMouseEvent *event)
{
    // A press on the bubble stops here; others go to QWidget, which ignores them and so lets them
    // reach the parent.
    if (m_bubbleAttached && bubbleFrameInView().contains(event->position())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QNRecordBubbleView::resizeEvent(QResizeEvent *)
{
    layout();
}

void QNRecordBubbleView::showEvent(QShowEvent *)
{
    // Read on showing, since the ratio depends on the screen the view is on.
    m_bubbleLayer->updateContentScale(devicePixelRatioF());
}
