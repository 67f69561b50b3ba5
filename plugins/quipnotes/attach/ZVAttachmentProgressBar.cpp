/*
 * Shows a small spinning picture between startLoading and stopLoading. An endless animation
 * updates the angle and asks for a repaint, and painting draws the picture turned by that angle.
 * The animation object exists only while loading, so its pointer also marks whether a rotation has
 * been started.
 */
#include "attach/ZVAttachmentProgressBar.h"

#include "attach/QNAttachmentImages.h"

#include <QPainter>

ZVAttachmentProgressBar::ZVAttachmentProgressBar(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through to whatever lies beneath the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void ZVAttachmentProgressBar::startLoading()
{
    show();
    // A repeated start keeps the current rotation, so the picture does not jump and no second
    // animation is created.
    if (m_rotation)
        return;
    m_rotation = new QVariantAnimation(this);
    m_rotation->setObjectName(QStringLiteral("rotateAnimation"));
    m_rotation->setStartValue(0.0);
    // Negative angles turn the picture anticlockwise, once per second. As -360 looks the same as
    // 0, the loop has no visible seam.
    m_rotation->setEndValue(-360.0);
    m_rotation->setDuration(1000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
    m_rotation->start();
}

void ZVAttachmentProgressBar::stopLoading()
{
    hide();
    if (m_rotation) {
        m_rotation->stop();
        m_rotation->deleteLater();
        // Cleared at once because deletion is deferred; the next start then builds a new
        // animation.
        m_rotation = nullptr;
    }
    m_angle = 0;
}

bool ZVAttachmentProgressBar::isLoading() const
{
    return m_rotation && m_rotation->state() == QAbstractAnimation::Running;
}

void ZVAttachmentProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is 8 × 8 in the middle of the bar and turns about its centre.
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre before rotating makes the picture spin in place instead of
    // circling the bar's corner.
    painter.translate(centre);
    painter.rotate(m_angle);
    QNAttachmentImages::drawNamed(painter, QStringLiteral("att_loading"), QRectF(-4, -4, 8, 8));
}
