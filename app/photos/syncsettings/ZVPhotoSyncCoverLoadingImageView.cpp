/*
 * Draws an image turned by an angle that an endless animation advances. Each animation step stores
 * the new angle and asks for a repaint, and paintEvent() applies it. A resize runs the
 * layoutFinish block, through which an owner can call startRotation() again; that is harmless
 * while the turning runs.
 */
#include "photos/syncsettings/ZVPhotoSyncCoverLoadingImageView.h"

#include <QPainter>
#include <cmath>

ZVPhotoSyncCoverLoadingImageView::ZVPhotoSyncCoverLoadingImageView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZVPhotoSyncCoverLoadingImageView::~ZVPhotoSyncCoverLoadingImageView()
{
    // Dropped first, so the animation never reaches a half-destroyed view.
    m_layoutFinish = nullptr;
    delete m_rotation;
}

void ZVPhotoSyncCoverLoadingImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ZVPhotoSyncCoverLoadingImageView::layout()
{
    // A copy: the block may replace itself.
    const std::function<void()> block = m_layoutFinish;
    if (block)
        block();
}

bool ZVPhotoSyncCoverLoadingImageView::startRotation()
{
    if (isRotating())
        return false;
    // A paused animation must be resumed: start() would begin again at 0 degrees and make the
    // image jump.
    if (m_rotation && m_rotation->state() == QAbstractAnimation::Paused) {
        m_rotation->resume();
        return false;
    }
    if (!m_rotation) {
        m_rotation = new QVariantAnimation(this);
        // Half a turn every 0.5 s, cumulative: the angle keeps growing from
        // where it is, so the image never jumps back.
        m_rotation->setStartValue(0.0);
        m_rotation->setEndValue(180.0);
        m_rotation->setDuration(HalfTurnMilliseconds);
        m_rotation->setLoopCount(-1);
        connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // The value falls back to 0 at each loop, so the finished half turns are added. In
            // loop 3 at value 90 the sum is 90 + 540 = 630, drawn as 270 degrees; loop 1 begins at
            // 180, just where loop 0 ended.
            const int loop = m_rotation ? m_rotation->currentLoop() : 0;
            m_angle = std::fmod(value.toDouble() + 180.0 * loop, 360.0);
            update();
        });
    }
    m_rotation->start();
    ++m_rotationStarts;
    return true;
}

void ZVPhotoSyncCoverLoadingImageView::pauseRotation()
{
    if (isRotating())
        m_rotation->pause();
}

bool ZVPhotoSyncCoverLoadingImageView::isRotating() const
{
    return m_rotation && m_rotation->state() == QAbstractAnimation::Running;
}

void ZVPhotoSyncCoverLoadingImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken in floating point: a 72-point view turns about 36, whereas QRect's whole-number centre
    // is 35 and would make the image wobble.
    const QPointF centre = QRectF(rect()).center();
    // Painter transforms reach the image in reverse order: its centre moves to the origin, it is
    // turned there, then moved back.
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.translate(-centre);
    painter.drawImage(QRectF(rect()), m_image);
}

void ZVPhotoSyncCoverLoadingImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout();
}
