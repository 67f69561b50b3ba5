/*
 * Runs the life of an overlay from showing to removal. Showing and hiding drive one opacity
 * animation, and m_hiding tells its finished handler which of the two has ended. Hiding, whether
 * called directly, by the delay timer or by a mouse press, ends in finishHiding(), which emits
 * wasHidden() and, if asked, detaches and deletes the overlay. An event filter on the host keeps
 * the overlay at the host's size, and painting depends on the mode.
 */
#include "Views/ZVProgressHUD/ZVHUDOverlay.h"

#include "Categories/NSFont+Typography.h"
#include "Views/ZVViewDrawing.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

ZVHUDOverlay::ZVHUDOverlay(QWidget *host) : QWidget(host)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(m_animationDuration);
    // The signal also comes at the end of a fade in, when nothing must be hidden.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_hiding)
            finishHiding();
    });
    m_hideTimer.setSingleShot(true);
    hide();
}

ZVHUDOverlay *ZVHUDOverlay::HUDForView(QWidget *host)
{
    if (!host)
        return nullptr;
    const QList<ZVHUDOverlay *> huds = host->findChildren<ZVHUDOverlay *>(Qt::FindDirectChildrenOnly);
    // Searched from the back, where the child raised last stands. m_hiding stays set after an
    // overlay has hidden, so one that is fading out or kept for reuse is passed over.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it)
        if (!(*it)->isHiding())
            return *it;
    return nullptr;
}

bool ZVHUDOverlay::hideHUDForViewAnimated(QWidget *host, bool animated)
{
    ZVHUDOverlay *hud = HUDForView(host);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(animated);
    return true;
}

void ZVHUDOverlay::setMode(Mode mode)
{
    m_mode = mode;
    if (m_customView)
        m_customView->setVisible(mode == ModeCustomView);
    update();
}

void ZVHUDOverlay::setCustomView(QWidget *view)
{
    if (m_customView && m_customView != view)
        m_customView->deleteLater();
    m_customView = view;
    if (view) {
        // Read before setParent(), which moves a widget to (0, 0) and hides it; the frame and
        // visibility are therefore set again afterwards.
        const QRect frame = view->geometry();
        view->setParent(this);
        view->setGeometry(frame);
        // Lets presses on the view reach the overlay, whose mousePressEvent() handles dismissal.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->setVisible(m_mode == ModeCustomView);
    }
    update();
}

void ZVHUDOverlay::setLabelText(const QString &text)
{
    m_labelText = text;
    update();
}

void ZVHUDOverlay::setProgress(float progress)
{
    m_progress = progress;
    update();
}

void ZVHUDOverlay::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ZVHUDOverlay::showAnimated(bool animated)
{
    m_hiding = false;
    // Cancels a pending delayed hide, which would otherwise take the newly shown overlay away
    // early.
    m_hideTimer.stop();
    raise();
    show();
    m_fade->stop();
    if (animated) {
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->start();
    } else {
        m_opacity->setOpacity(1.0);
    }
}

void ZVHUDOverlay::hideAnimated(bool animated)
{
    m_hideTimer.stop();
    m_hiding = true;
    m_fade->stop();
    if (animated && isVisible()) {
        // Starts from the current opacity, so hiding halfway through a fade in, say at 0.4, goes
        // on from there without a jump to full.
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(0.0);
        m_fade->start();
    } else {
        finishHiding();
    }
}

void ZVHUDOverlay::hideAnimatedAfterDelay(bool animated, double seconds)
{
    // Drops the connection of an earlier call; otherwise connections would pile up and one timeout
    // would hide several times, perhaps with another animated setting.
    m_hideTimer.disconnect(this);
    connect(&m_hideTimer, &QTimer::timeout, this, [this, animated] { hideAnimated(animated); });
    m_hideTimer.start(int(seconds * 1000));
}

void ZVHUDOverlay::finishHiding()
{
    hide();
    Q_EMIT wasHidden();
    if (m_removeFromSuperViewOnHide) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(nullptr);
        // Deferred because this can run inside the overlay's own mouse press or its animation's
        // signal, which still use the object after returning.
        deleteLater();
    }
}

QRectF ZVHUDOverlay::boxRect() const
{
    // A label 100 wide gives a box of 140 by 110, or 140 by 44 in text mode; short labels get the
    // 120 minimum.
    const QSizeF size(
        std::max(120.0, QFontMetricsF(NSFontTypography::zorviaNormalFont()).horizontalAdvance(m_labelText) + 40),
        m_mode == ModeText ? 44.0 : 110.0);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ZVHUDOverlay::paintEvent(QPaintEvent *)
{
    if (m_mode == ModeCustomView && m_color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    painter.fillPath(ZVViewDrawing::roundedRectPath(box, 10), m_color);
    painter.setPen(Qt::white);
    painter.setFont(NSFontTypography::zorviaNormalFont());
    if (m_mode == ModeText || m_mode == ModeCustomView) {
        painter.drawText(box, Qt::AlignCenter, m_labelText);
        return;
    }
    const QRectF indicator(box.center().x() - 18, box.top() + 20, 36, 36);
    if (m_mode == ModeDeterminate) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(indicator);
        QPainterPath pie;
        pie.moveTo(indicator.center());
        // Starts at 12 o'clock, and the negative sweep turns clockwise: progress 0.25 gives -90
        // degrees, ending at 3 o'clock. Clamping limits it to one turn.
        pie.arcTo(indicator.adjusted(3, 3, -3, -3), 90, -360.0 * std::clamp(m_progress, 0.0f, 1.0f));
        pie.closeSubpath();
        painter.fillPath(pie, Qt::white);
    } else {
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree; this runs clockwise from 12 to 9 o'clock and
        // leaves a quarter open.
        painter.drawArc(indicator, 90 * 16, -270 * 16);
    }
    painter.setPen(Qt::white);
    painter.drawText(QRectF(box.left(), indicator.bottom() + 8, box.width(), 24), Qt::AlignCenter, m_labelText);
}

void ZVHUDOverlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted even when not dismissible, so the press does not pass on to the host below.
    event->accept();
    if (m_dismissible)
        hideAnimated(false);
}

bool ZVHUDOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
