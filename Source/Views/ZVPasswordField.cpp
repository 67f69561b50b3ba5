/*
 * Builds a one-line password input around an inner secure field and works out where its right
 * button, error badge and text go. Rectangles are computed with the origin at the bottom left:
 * painting and layout convert them with toWidget, while mouse positions go through bottomLeft.
 * Return and a click on the right button both end in passwordFieldEnterAction. The press flag
 * m_mouseDownOnRightButton is shared by the mouse handlers, visualState and the choice of button
 * picture.
 */
#include "Views/ZVPasswordField.h"

#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVLoginInputSupport.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace ZVLoginInputSupport;

namespace {

// Without the picture the button still gets a usable area: 36 wide and as high as the input.
QSizeF rightNormalSize(qreal inputHeight)
{
    const QImage normal = NSImageFinderImage::imageNamed(QStringLiteral("VK_Login_Input_Right_Normal"));
    return normal.isNull() ? QSizeF(36, inputHeight) : QSizeF(normal.size());
}

} // namespace

// The guarded pointer turns null with the input, so the field's callback cannot reach a deleted
// object. textEdited fires for typing but not for setText, so text set by code neither reaches the
// delegate nor clears an error.
ZVPasswordField::ZVPasswordField(QWidget *parent) : ZVOneLineInputField(parent)
{
    loadBorders(*this);
    m_field1 = new ZVSecureTextField(this);
    setInnerField(m_field1);
    QPointer<ZVPasswordField> self(this);
    m_field1->setBecomeFirstRespodnerBlk([self] {
        if (self)
            self->setBlueBorder(true);
    });
    connect(m_field1, &QLineEdit::returnPressed, this, [this] { enterAction(m_field1); });
    connect(m_field1, &QLineEdit::textEdited, this, [this] { textDidChange(); });
    updateGeometry();
}

ZVOneLineInputField::VisualState ZVPasswordField::visualState() const
{
    // An error wins over focus, and a held right button looks focused even without keyboard focus.
    if (inErrorState())
        return VisualState::Error;
    if (blueBorder() || m_mouseDownOnRightButton)
        return VisualState::Focus;
    return VisualState::Normal;
}

QRectF ZVPasswordField::rightButtonRect() const
{
    // The empty rectangle contains no point, so without an icon no press can count as a button
    // press.
    if (m_rightButtonIcon.isNull())
        return {};
    const QSizeF r = rightNormalSize(height());
    return QRectF(width() - r.width(), 0, r.width(), r.height());
}

QRectF ZVPasswordField::rightButtonIconRect() const
{
    if (m_rightButtonIcon.isNull())
        return {};
    const QRectF rb = rightButtonRect();
    const qreal w = m_rightButtonIcon.width(), h = m_rightButtonIcon.height();
    // Truncated to whole points: a 15 wide icon in a 36 wide button at x 164 lands at 174, not
    // 174.5.
    return QRectF(std::trunc(rb.x() + (rb.width() - w) / 2), std::trunc((height() - h) / 2), w, h);
}

QRectF ZVPasswordField::errorRect() const
{
    QRectF badge = baseErrorRect(*this);
    // Moves the badge beside the button with one point of overlap, so a 36 wide button shifts it
    // by 35.
    if (!m_rightButtonIcon.isNull())
        badge.moveLeft(badge.x() - (rightButtonRect().width() - 1));
    return badge;
}

void ZVPasswordField::resizeSubviewsWithOldSize(const QSize &)
{
    if (!m_field1)
        return;
    // At width 200 the field starts at 9 and is 182 wide; a 36 wide right button leaves 146.
    QRectF r(9, 3, width() - 18, 28);
    if (!leftIcon().isNull()) {
        const qreal lw = leftButtonRect().width();
        r.moveLeft(r.x() + lw);
        r.setWidth(r.width() - lw);
    }
    if (!m_rightButtonIcon.isNull())
        r.setWidth(r.width() - rightButtonRect().width());
    if (inErrorState())
        r.setWidth(r.width() - (errorRect().width() + 10));
    m_field1->setGeometry(toWidget(r, height()).toRect());
}

void ZVPasswordField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    drawLeftArea(painter, leftIcon(), leftButtonRect(), leftButtonIconRect(), height());
    if (!m_rightButtonIcon.isNull()) {
        const QImage button =
            NSImageFinderImage::imageNamed(m_mouseDownOnRightButton ? QStringLiteral("VK_Login_Input_Right_Pressed")
                                                                    : QStringLiteral("VK_Login_Input_Right_Normal"));
        if (!button.isNull())
            painter.drawImage(toWidget(rightButtonRect(), height()), button);
        painter.drawImage(toWidget(rightButtonIconRect(), height()), m_rightButtonIcon);
    }
    // Drawn last so that the state lies above the button pictures.
    drawState(painter, *this, visualState(), errorRect());
}

void ZVPasswordField::enterAction(QObject *sender)
{
    if (sender != m_field1 || m_field1->text().isEmpty())
        return;
    if (ZVPasswordFieldDelegate *d = delegate())
        d->passwordFieldEnterAction(this);
}

void ZVPasswordField::textDidChange()
{
    if (ZVPasswordFieldDelegate *d = delegate())
        d->passwordFieldTextDidChange(this);
    // Runs after the delegate call, so the delegate still sees the error state.
    clearErrorAfterChange();
}

QPointF ZVPasswordField::bottomLeft(const QPointF &point) const
{
    return QPointF(point.x(), height() - point.y());
}

void ZVPasswordField::mousePressEvent(QMouseEvent *event)
{
    m_mouseDownOnRightButton = rightButtonRect().contains(bottomLeft(event->position()));
    update();
    event->accept();
}

void ZVPasswordField::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasDown = m_mouseDownOnRightButton;
    // Cleared before the delegate is called, so the button no longer counts as pressed during the
    // submit.
    m_mouseDownOnRightButton = false;
    // Submits only when the press also began on the button.
    if (wasDown && rightButtonRect().contains(bottomLeft(event->position())) && !m_field1->text().isEmpty()) {
        if (ZVPasswordFieldDelegate *d = delegate())
            d->passwordFieldEnterAction(this);
    }
    update();
    event->accept();
}

bool ZVPasswordField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field1) {
        if (event->type() == QEvent::FocusIn)
            ZVLogger::debug(QStringLiteral("ZVPasswordField controlTextDidBeginEditing"));
        else if (event->type() == QEvent::FocusOut) {
            ZVLogger::debug(QStringLiteral("ZVPasswordField controlTextDidEndEditing"));
            setBlueBorder(false);
        }
    }
    return ZVOneLineInputField::eventFilter(watched, event);
}
