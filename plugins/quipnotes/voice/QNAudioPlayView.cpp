/*
 * Shows a voice recording either as a compact button with a glyph or, when expanded, as a button
 * beside a child wave view. A refresh picks the shape, opens the audio file and creates or deletes
 * the wave view. Progress set on the control is passed down to the wave view, and seeks made there
 * are passed up to the delegate. The download state drives a rotating indicator laid over the
 * control. A click only emits a signal; no sound is played here.
 */
#include "voice/QNAudioPlayView.h"

#include "Utils/ZVLogger.h"
#include "voice/QNVoiceArtwork.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

// The download indicator: its image turned by the angle the control's
// animation sets.
class LoadingIndicator : public QWidget
{
public:
    using QWidget::QWidget;
    void setAngle(qreal radians)
    {
        m_angle = radians;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre so the image turns in place; without the two shifts it
        // would swing around the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle * 180.0 / M_PI);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawPixmap(rect(), QNVoiceArtwork::image(QNVoiceArtwork::LoadingImage));
    }

private:
    qreal m_angle = 0;
};

constexpr double CompactWidth = 81;

} // namespace

QNAudioPlayView::QNAudioPlayView(QWidget *parent) : QWidget(parent)
{
    auto *indicator = new LoadingIndicator(this);
    indicator->setGeometry(downloadIconRect().toRect());
    indicator->hide();
    m_loadingImgView = indicator;
    m_loadingAnimation = new QVariantAnimation(this);
    m_loadingAnimation->setStartValue(0.0);
    // A full turn in radians: the end looks the same as the start, so the endless loop shows no
    // jump.
    m_loadingAnimation->setEndValue(6.2831855);
    m_loadingAnimation->setDuration(1000);
    m_loadingAnimation->setLoopCount(-1);
    connect(m_loadingAnimation, &QVariantAnimation::valueChanged, this,
            [indicator](const QVariant &value) { indicator->setAngle(value.toReal()); });
}

QNAudioPlayView::~QNAudioPlayView() = default;

void QNAudioPlayView::setEnable(bool enable)
{
    m_enable = enable;
    update();
}

// Only the wave view displays progress, so the control itself needs no repaint; in the compact
// shape the value is just stored.
void QNAudioPlayView::setProgress(float progress)
{
    m_progress = progress;
    if (m_waveView)
        m_waveView->setProgress(progress);
}

// The width grows with length between the two limits: 2 seconds give 216 and 2.9 give 313.2, while
// from 3 seconds on it stays at 374.
double QNAudioPlayView::expandedWidthForDuration(double seconds)
{
    if (seconds <= 1)
        return 108;
    if (seconds >= 3)
        return 374;
    return seconds * 108;
}

double QNAudioPlayView::viewWidthWithAudioUrlIsExpanded(const QUrl &url, bool isExpanded)
{
    if (!isExpanded)
        return CompactWidth;
    // Opens the file on each call, which for an MP3 means scanning all of it. A file that cannot
    // be opened counts as 0 seconds and gets the minimum of 108.
    const QNAudioFilePtr file = QNAudioFile::openWithPath(url.toLocalFile());
    return expandedWidthForDuration(file ? file->duration() : 0.0);
}

// Depends on the expanded flag and on the file already opened, so both must be current before it
// is called.
double QNAudioPlayView::viewWidth() const
{
    if (!m_isAudioViewExpanded)
        return leftMargin() + playIconWidth() + waveRect().width() + 26;
    return expandedWidthForDuration(m_audioFile ? m_audioFile->duration() : 0.0);
}

void QNAudioPlayView::refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
    const QUrl &url, bool isAudioViewExpanded, float progress, const QNAudioWaveImageItemPtr &imageItem,
    quint64 downloadState)
{
    // Set before anything else because viewWidth(), used below, branches on it.
    m_isAudioViewExpanded = isAudioViewExpanded;
    m_downloadState = downloadState;
    // A refresh leaves the indicator stopped whatever the state says; refreshDownloadState() is
    // what starts it.
    stopDownloadAnimation();
    if (isAudioViewExpanded) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile()) {
            QString why;
            m_audioFile = QNAudioFile::openWithPath(path, &why);
            if (!m_audioFile)
                ZVLogger::error(why);
            const int x0 = int(playIconWidth() + leftMargin());
            // Runs from the right of the play icon to the full expanded width, so x0 is
            // subtracted: a width of 374 with x0 at 40 leaves 334.
            const QRect frame(x0, 0, int(std::lround(viewWidth())) - x0, height());
            if (!m_waveView) {
                m_waveView = new QNPlayWaveView(this);
                m_waveView->setDelegate(this);
                m_waveView->show();
            }
            m_waveView->setGeometry(frame);
            m_waveView->refreshViewWithAudioFileProgressImageItem(m_audioFile, progress, imageItem);
        } else {
            ZVLogger::error(QStringLiteral("Audio file does not exist: %1").arg(path));
        }
    } else {
        resize(int(CompactWidth), height());
        // Reset to null after the delete, because setProgress() and the next expanded refresh test
        // the pointer.
        if (m_waveView) {
            delete m_waveView;
            m_waveView = nullptr;
        }
    }
    m_progress = progress;
    update();
}

void QNAudioPlayView::refreshDownloadState(quint64 state)
{
    m_downloadState = state;
    if (state == DownloadStateDownloading)
        startDownloadAnimation();
    else
        stopDownloadAnimation();
    update();
}

void QNAudioPlayView::startDownloadAnimation()
{
    // Placed and raised at each start, since a wave view created after the indicator would
    // otherwise lie on top of it.
    m_loadingImgView->setGeometry(downloadIconRect().toRect());
    m_loadingImgView->show();
    m_loadingImgView->raise();
    if (m_loadingAnimation->state() != QAbstractAnimation::Running)
        m_loadingAnimation->start();
}

void QNAudioPlayView::stopDownloadAnimation()
{
    m_loadingImgView->hide();
    m_loadingAnimation->stop();
}

bool QNAudioPlayView::isDownloadAnimating() const
{
    // isVisibleTo() ignores whether the control itself is on screen, so the answer holds while a
    // parent is hidden.
    return m_loadingImgView->isVisibleTo(this) && m_loadingAnimation->state() == QAbstractAnimation::Running;
}

float QNAudioPlayView::audioTotalFrame() const
{
    return m_audioFile ? float(m_audioFile->totalFrames()) : 0.0f;
}

// Only reports the seek; m_progress stays as it is until setProgress() or a refresh changes it.
void QNAudioPlayView::playWaveViewDidSeekWithValue(QNPlayWaveView *, float value)
{
    if (QNAudioPlayViewDelegate *delegate = m_delegate.get())
        delegate->audioPlayViewDidSeekWithProgress(this, value);
}

QString QNAudioPlayView::playIconImageName() const
{
    // The expanded shape shows the pause image even when the control is disabled.
    if (m_isAudioViewExpanded)
        return QNVoiceArtwork::PauseImage;
    return m_enable ? QNVoiceArtwork::PlayImage : QNVoiceArtwork::PlayDisabledImage;
}

// An empty name means paintEvent() draws no glyph: in the expanded shape, and while downloading,
// when the indicator shows instead.
QString QNAudioPlayView::glyphImageName() const
{
    if (m_isAudioViewExpanded)
        return {};
    if (m_downloadState == DownloadStateOnDisk)
        return m_enable ? QNVoiceArtwork::AudioImage : QNVoiceArtwork::AudioDisabledImage;
    if (m_downloadState == DownloadStateNotDownloaded)
        return QNVoiceArtwork::NotDownloadedImage;
    return {};
}

QRectF QNAudioPlayView::glyphRect() const
{
    return m_downloadState == DownloadStateNotDownloaded ? downloadIconRect() : waveRect();
}

void QNAudioPlayView::drawBorder(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the bounds: half a point in from the edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.12 * 255)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds, 12, 12);
    // The tint shows while the press that began on the button is held; mouseReleaseEvent() clears
    // it.
    if (m_mouseDownOnButton) {
        QPainterPath button;
        button.addRoundedRect(buttonRect(), 12, 12);
        painter.fillPath(button, QColor(0, 0, 0, int(0.03 * 255)));
    }
    painter.restore();
}

void QNAudioPlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBorder(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred on ControlHeight rather than the current height, and rounded up to a whole point.
    const QRectF icon(leftMargin(), std::ceil((ControlHeight - playIconWidth()) / 2), playIconWidth(), playIconWidth());
    painter.drawPixmap(icon.toRect(), QNVoiceArtwork::image(playIconImageName()));
    const QString glyph = glyphImageName();
    if (!glyph.isEmpty())
        painter.drawPixmap(glyphRect().toRect(), QNVoiceArtwork::image(glyph));
}

void QNAudioPlayView::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when disabled, so that the press does not pass on to the parent widget.
    event->accept();
    if (!m_enable)
        return;
    const bool inside = buttonRect().contains(event->position());
    if (inside != m_mouseDownOnButton) {
        m_mouseDownOnButton = inside;
        update();
    }
}

void QNAudioPlayView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Fires only if the press and the release both fall on the button; letting go outside cancels.
    // A press while disabled never sets the flag.
    if (buttonRect().contains(event->position()) && m_mouseDownOnButton)
        buttonAction();
    m_mouseDownOnButton = false;
    update();
}

void QNAudioPlayView::buttonAction()
{
    Q_EMIT actionTriggered(this);
}
