/*
 * Builds an input row around one inner line edit and keeps its parts in step with the icon, the
 * button and the error state. From left to right come the icon area, the accessory label, the
 * text, and then either the error badge or the selector button; the text field gets what the
 * others leave. Rectangles are worked out with y growing upwards and pass through toWidget() just
 * before they reach a widget. Edits and loss of focus go to the delegate first and then change the
 * input's own error or border.
 */
#include "Views/ZVAccountField.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVLoginInputSupport.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>

using namespace ZVLoginInputSupport;

ZVATextField::ZVATextField(QWidget *parent) : QLineEdit(parent) {}

void ZVATextField::focusInEvent(QFocusEvent *event)
{
    // Runs before the base class handles the event, so the outer border has changed by the time
    // the line edit reacts to the focus.
    if (m_becomeFirstResponderBlk)
        m_becomeFirstResponderBlk();
    QLineEdit::focusInEvent(event);
}

ZVAccountField::ZVAccountField(QWidget *parent) : ZVOneLineInputField(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    loadBorders(*this);

    m_field1 = new ZVATextField(this);
    setInnerField(m_field1);
    // The inner field keeps the block for its own lifetime, so the guarded pointer makes it do
    // nothing once the input is gone.
    QPointer<ZVAccountField> self(this);
    m_field1->setBecomeFirstResponderBlk([self] {
        if (self)
            self->setBlueBorder(true);
    });
    connect(m_field1, &QLineEdit::returnPressed, this, [this] { enterAction(m_field1); });
    // textEdited comes from the user's edits and not from setText(), so text set by code neither
    // reaches the delegate nor clears an error.
    connect(m_field1, &QLineEdit::textEdited, this, [this] { textDidChange(); });

    m_leftAccessoryTF = new QLabel(this);
    m_leftAccessoryTF->setFont(NSFontTypography::zorviaLargePlusFont());
    m_leftAccessoryTF->setAlignment(Qt::AlignCenter);
    QPalette palette = m_leftAccessoryTF->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDVKFieldInputDarkColor());
    m_leftAccessoryTF->setPalette(palette);
    m_leftAccessoryTF->setGeometry(0, 0, 50, 30);
    m_leftAccessoryTF->hide();
    updateGeometry();
}

void ZVAccountField::setRightSelBtn(QAbstractButton *button)
{
    m_rightSelBtn = button;
    if (!button)
        return;
    button->adjustSize();
    if (button->width() > 82)
        button->resize(82, button->height());
    // A provisional spot; placeRightButton() moves the button to its real place at the next paint.
    button->move(0, 0);
    // setParent() hides a widget, so show() has to follow it.
    button->setParent(this);
    button->show();
}

void ZVAccountField::displayAccessoryTF()
{
    if (m_leftAccessoryTF)
        m_leftAccessoryTF->show();
}

QRectF ZVAccountField::rightButtonRect() const
{
    if (!m_rightSelBtn)
        return {};
    const QSizeF b = m_rightSelBtn->size();
    // Ends 10 before the right edge, centred in height: a button of 82 by 24 in an input of 300 by
    // 30 gets x 208 and y 3.
    return QRectF(width() - 10 - b.width(), (height() - b.height()) / 2, b.width(), b.height());
}

QRectF ZVAccountField::errorRect() const
{
    // The shared badge place stands unless it starts less than 10 past the icon area; the wider
    // fallback in an input 300 wide runs from x 140 to 290.
    QRectF badge = baseErrorRect(*this);
    const QRectF left = leftButtonRect();
    // A message too wide for the room right of the icon area takes the right half.
    if (left.width() > 0 && left.x() + left.width() + 10 > badge.x())
        badge = QRectF(width() - width() / 2.0 - 10, 7, width() / 2.0, 26);
    return badge;
}

void ZVAccountField::resizeSubviewsWithOldSize(const QSize &)
{
    if (!m_field1)
        return;
    QRectF r(9, 1, width() - 18, 28);
    const QRectF lb = leftButtonRect();
    if (!leftIcon().isNull()) {
        r.moveLeft(r.x() + lb.width());
        r.setWidth(r.width() - lb.width());
    }
    // isHidden() tells the label's own setting, so the layout is also right before the input
    // itself is on screen.
    if (m_leftAccessoryTF && !m_leftAccessoryTF->isHidden()) {
        m_leftAccessoryTF->adjustSize();
        const QRectF label(lb.x() + lb.width() + 10, 3, m_leftAccessoryTF->width(), 28);
        m_leftAccessoryTF->setGeometry(toWidget(label, height()).toRect());
        r.moveLeft(label.x() + label.width() + 3);
        r.setWidth(r.width() - (label.width() + 11));
    }
    // The badge and the button share the right end, so room is taken for just one of them.
    if (inErrorState())
        r.setWidth(r.width() - (errorRect().width() + 2));
    else
        r.setWidth(r.width() - rightButtonRect().width() + 5);
    m_field1->setGeometry(toWidget(r, height()).toRect());
}

void ZVAccountField::placeRightButton()
{
    if (!m_rightSelBtn)
        return;
    m_rightSelBtn->adjustSize();
    if (m_rightSelBtn->width() > 82)
        m_rightSelBtn->resize(82, m_rightSelBtn->height());
    m_rightSelBtn->setGeometry(toWidget(rightButtonRect(), height()).toRect());
}

void ZVAccountField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    drawLeftArea(painter, leftIcon(), leftButtonRect(), leftButtonIconRect(), height());
    // Fits the button again at each paint, so a changed title is followed without a resize of the
    // input.
    placeRightButton();
    const VisualState state = visualState();
    if (m_rightSelBtn)
        m_rightSelBtn->setVisible(state != VisualState::Error);
    drawState(painter, *this, state, errorRect());
}

void ZVAccountField::enterAction(QObject *sender)
{
    // The method is public, so a sender other than the inner field is turned away.
    if (sender != m_field1 || m_field1->text().isEmpty())
        return;
    if (ZVAccountFieldDelegate *d = delegate())
        d->accountFieldEnterAction(this);
}

void ZVAccountField::textDidChange()
{
    if (ZVAccountFieldDelegate *d = delegate())
        d->accountFieldTextDidChange(m_field1);
    clearErrorAfterChange();
}

void ZVAccountField::endEditing()
{
    if (ZVAccountFieldDelegate *d = delegate())
        d->accountFieldEndEditing(m_field1);
    setBlueBorder(false);
}

bool ZVAccountField::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still goes to the base filter. FocusOut also comes when the
    // whole window loses activation, so it need not mean that the user chose another field.
    if (watched == m_field1 && event->type() == QEvent::FocusOut)
        endEditing();
    return ZVOneLineInputField::eventFilter(watched, event);
}
