/*
 * Draws a recording's waveform as two stacked images and shows progress by widening the child that
 * holds the played one. A refresh either takes both images from the row's item, when that item's
 * path matches the file, or asks the file for levels and draws the images when they arrive. Both
 * ways set the progress last, since the played child's width is worked out from its totalFrame. A
 * click only tells the delegate and does not itself move the progress.
 */
#include "voice/QNPlayWaveView.h"

#include "voice/QNWaveImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

QNPlayWaveView::QNPlayWaveView(QWidget *parent) : QWidget(parent)
{
    m_totalWaveView = new QNWaveImageView(this);
    m_totalWaveView->setGeometry(0, 0, width(), height());
    // Created second, so it lies above the total waveform; its zero width hides it until there is
    // progress.
    m_indicatWaveView = new QNWaveImageView(this);
    m_indicatWaveView->setGeometry(0, 0, 0, height());
}

QRectF QNPlayWaveView::plotFrame() const
{
    // For a 26 pt view this is ceil((26 - 64) / 2) = -19: the plot sticks out above and below the
    // view.
    return QRectF(0, std::ceil((height() - PlotHeight) / 2.0), width(), PlotHeight);
}

void QNPlayWaveView::resizeEvent(QResizeEvent *)
{
    // A view not yet shown gets its resize later; the refresh lays the
    // children out itself.
    m_totalWaveView->setGeometry(rect());
    // The played child's height follows the view too, so its geometry is set again from the stored
    // progress.
    setProgress(m_progress);
}

void QNPlayWaveView::setProgress(float progress)
{
    m_progress = progress;
    const double total = m_indicatWaveView->totalFrame().width();
    // Rounded up to a whole width: 0.5 of 301 gives 151.
    m_indicatWaveView->setGeometry(0, 0, int(std::ceil(double(progress) * total)), height());
}

void QNPlayWaveView::refreshViewWithAudioFileProgressImageItem(const QNAudioFilePtr &file, float progress,
                                                               const QNAudioWaveImageItemPtr &imageItem)
{
    m_audioFile = file;
    m_totalWaveView->setGeometry(rect());
    if (!file)
        return;
    if (imageItem && imageItem->path() == file->path()) {
        const QRectF whole(rect());
        m_totalWaveView->drawImageFrame(imageItem->audioWaveImage(), whole);
        m_indicatWaveView->drawImageFrame(imageItem->audioIndicatWaveImage(), whole);
        setProgress(progress);
        return;
    }
    // The levels come back through a callback, and the view may have been deleted by then.
    QPointer<QNPlayWaveView> self(this);
    file->getWaveformDataWithNumberOfPointsCompletion(WaveformPointCount, this,
                                                      [self, imageItem, progress](QVector<float> levels) {
                                                          if (self)
                                                              self->applyLevels(levels, imageItem, progress);
                                                      });
}

void QNPlayWaveView::applyLevels(const QVector<float> &levels, const QNAudioWaveImageItemPtr &imageItem, float progress)
{
    // makeImageWithColorWithAlpha reads the levels from this member, so it is filled before the
    // two calls and emptied after them.
    m_audioPlot = levels;
    m_totalWaveView->setGeometry(rect());
    const QImage grey = makeImageWithColorWithAlpha(Qt::black, 0.12);
    const QImage played = makeImageWithColorWithAlpha(Qt::white, 0.6);
    m_totalWaveView->drawImageFrame(grey, plotFrame());
    m_indicatWaveView->drawImageFrame(played, plotFrame());
    m_audioPlot.clear();
    if (imageItem && m_audioFile && imageItem->path() != m_audioFile->path()) {
        imageItem->setAudioWaveImage(grey);
        imageItem->setAudioIndicatWaveImage(played);
        imageItem->setPath(m_audioFile->path());
    }
    setProgress(progress);
}

QImage QNPlayWaveView::makeImageWithColorWithAlpha(const QColor &color, double alpha) const
{
    const QRectF frame = plotFrame();
    // At least two pixels per point, even on a screen of ratio 1.
    const qreal scale = std::max<qreal>(devicePixelRatioF(), 2.0);
    QImage image((frame.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Without levels the image stays transparent; max_element below needs at least one.
    if (m_audioPlot.isEmpty() || frame.isEmpty())
        return image;

    // Buffer style, filled and mirrored about the middle. The loudest level
    // reaches PeakShare of the half height: the 26-pt control shows the
    // plot's middle 26 pt, and the loudest syllable just fills it.
    const float loudest = *std::max_element(m_audioPlot.cbegin(), m_audioPlot.cend());
    const double mid = frame.height() / 2.0;
    // 32 * 0.38 = 12.16, so the loudest level spans about 24 of the 26 pt shown.
    const double peak = mid * PeakShare;
    const int count = int(m_audioPlot.size());
    // Dividing by count - 1 puts the last point on the right edge; a single level would divide by
    // zero.
    const double step = count > 1 ? frame.width() / (count - 1) : 0.0;
    QPainterPath path;
    path.moveTo(0, mid);
    for (int i = 0; i < count; ++i) {
        // Levels are relative to the loudest, so a quiet recording fills the same height as a loud
        // one. If all are zero, a flat line at the middle remains.
        const double v = loudest > 0 ? m_audioPlot[i] / loudest : 0.0;
        path.lineTo(i * step, mid - v * peak);
    }
    // Back from right to left below the middle, so that the path encloses the area to fill.
    for (int i = count - 1; i >= 0; --i) {
        const double v = loudest > 0 ? m_audioPlot[i] / loudest : 0.0;
        path.lineTo(i * step, mid + v * peak);
    }
    path.closeSubpath();

    QColor opaque = color;
    opaque.setAlphaF(1.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (alpha < 1.0)
        painter.setOpacity(alpha);
    painter.setPen(QPen(opaque, 0.5));
    painter.setBrush(opaque);
    painter.drawPath(path);
    return image;
}

void QNPlayWaveView::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here.
    event->accept();
}

void QNPlayWaveView::mouseReleaseEvent(QMouseEvent *event)
{
    if (width() <= 0)
        return;
    // A release at x 150 in a view 200 wide gives 0.75; a drag that ends at x -10 gives 0.
    const float value = std::clamp(float(event->position().x() / width()), 0.0f, 1.0f);
    if (QNPlayWaveViewDelegate *delegate = m_delegate.get())
        delegate->playWaveViewDidSeekWithValue(this, value);
}
