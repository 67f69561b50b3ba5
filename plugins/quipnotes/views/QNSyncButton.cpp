/*
 * Spins a small copy of the sync icon over the button. An endless animation writes its value into
 * the copy's angle and asks for a repaint, and the copy's paint handler draws the icon turned by
 * that angle. Starting and stopping only drive the animation and show or hide the copy.
 */
#include "views/QNSyncButton.h"

#include "QNBundle.h"

#include <QPainter>

namespace {

// The icon copy, drawn turned by the angle it is given.
class TurningImageView : public QWidget
{
public:
    explicit TurningImageView(QWidget *parent) : QWidget(parent)
    {
        // Clicks fall through to the button underneath, which would otherwise lose them while the
        // copy covers its centre.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_image = QNBundle::image(QStringLiteral("nav_sync_btn_icon"), 2.0);
    }
    qreal angle = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Rotation works about the origin, so the origin moves to the centre first and back
        // afterwards; without this the icon would swing around its top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(angle);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawPixmap(rect(), m_image);
    }

private:
    QPixmap m_image;
};

} // namespace

QNSyncButton::QNSyncButton(QWidget *parent) : ZVButton(parent)
{
    setObjectName(QStringLiteral("QNSyncButton"));
    auto *copy = new TurningImageView(this);
    copy->setGeometry(QRectF((width() - 14) / 2.0, (height() - 13) / 2.0, 14, 13).toRect());
    copy->hide();
    m_animatImageView = copy;
    m_rotation = new QVariantAnimation(this);
    m_rotation->setStartValue(0.0);
    // 360 degrees draws the same picture as 0, so the endless loop shows no jump.
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [copy](const QVariant &value) {
        copy->angle = value.toReal();
        copy->update();
    });
}

void QNSyncButton::startSpinning()
{
    auto *copy = static_cast<TurningImageView *>(m_animatImageView.data());
    // Turn about the button's centre, wherever the bar has placed it since.
    copy->setGeometry(QRectF((width() - 14) / 2.0, (height() - 13) / 2.0, 14, 13).toRect());
    copy->show();
    copy->raise();
    // start() has no effect on a running animation; stopping first makes a repeated call begin
    // again at 0 degrees.
    m_rotation->stop();
    m_rotation->start();
}

void QNSyncButton::stopSpinning()
{
    m_rotation->stop();
    auto *copy = static_cast<TurningImageView *>(m_animatImageView.data());
    copy->angle = 0;
    copy->hide();
}

bool QNSyncButton::isSpinning() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

qreal QNSyncButton::rotationAngle() const
{
    return static_cast<TurningImageView *>(m_animatImageView.data())->angle;
}
