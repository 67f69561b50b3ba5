/*
 * Keeps the shared state of a bordered one-line input and derives from it the visual state, the
 * icon rectangles and the opacity. Changes to the look ask for a repaint, and a new or cleared
 * error also runs the layout hook that subclasses override. A subclass must hand over its line
 * edit with setInnerField before the placeholder, frame or opacity methods are used, because these
 * dereference it.
 */
#include "Views/ZVOneLineInputField.h"

#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+Resize.h"
#include "Views/ZVLoginInputSupport.h"

#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

ZVOneLineInputField::ZVOneLineInputField(QWidget *parent) : QWidget(parent) {}

QList<QImage> ZVOneLineInputField::threePartsImage(const QImage &image, int capWidth)
{
    const int w = image.width(), h = image.height();
    // The centre needs at least one column: with caps of 5, a picture 10 wide is refused and one
    // 11 wide leaves a centre of 1.
    if (image.isNull() || capWidth <= 0 || w <= 2 * capWidth)
        return {};
    QList<QImage> parts{NSImageResize::croppedImageFromRect(image, QRectF(0, 0, capWidth, h)),
                        NSImageResize::croppedImageFromRect(image, QRectF(capWidth, 0, w - 2 * capWidth, h)),
                        NSImageResize::croppedImageFromRect(image, QRectF(w - capWidth, 0, capWidth, h))};
    // One failed cut empties the whole list, so callers get three usable parts or none.
    for (const QImage &part : parts) {
        if (part.isNull())
            return {};
    }
    return parts;
}

QList<QImage> ZVOneLineInputField::threePartsImageWithCapWidth(const QString &imageName, int capWidth)
{
    return threePartsImage(NSImageFinderImage::imageNamed(imageName), capWidth);
}

void ZVOneLineInputField::setRedBorder(bool on)
{
    if (on == m_redBorder)
        return;
    m_redBorder = on;
    update();
}

void ZVOneLineInputField::setBlueBorder(bool on)
{
    if (on == m_blueBorder)
        return;
    m_blueBorder = on;
    update();
}

void ZVOneLineInputField::setError(const QString &message)
{
    m_error = message;
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    // Even an empty message produces a value here. Taking the drawn message away needs
    // setAttrError with no value.
    m_attrError = ZVAttributedString(message, {{NSFontAttributeName, NSFontTypography::zorviaSmallDataFont()},
                                               {NSForegroundColorAttributeName, QColor(Qt::white)},
                                               {NSParagraphStyleAttributeName, QVariant::fromValue(style)}});
    // The size has not changed, but the message has, so the inner views are laid out again at the
    // current size.
    resizeSubviewsWithOldSize(size());
    update();
}

ZVOneLineInputField::VisualState ZVOneLineInputField::visualState() const
{
    // Error is tested before focus, so an input with both flags and a drawn message shows the
    // error border.
    if (inErrorState())
        return VisualState::Error;
    if (m_blueBorder)
        return VisualState::Focus;
    return VisualState::Normal;
}

// The base has nothing to place. Resizing, setting an error and clearing one all call this hook,
// so an override must cope with an unchanged size.
void ZVOneLineInputField::resizeSubviewsWithOldSize(const QSize &) {}

void ZVOneLineInputField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(event->oldSize());
}

void ZVOneLineInputField::drawThreePartBorder(QPainter &painter, const QList<QImage> &parts) const
{
    if (parts.size() != 3)
        return;
    const QImage &left = parts[0], &centre = parts[1], &right = parts[2];
    const qreal h = height();
    painter.drawImage(QRectF(0, 0, left.width(), h), left);
    // The caps keep their own width and the centre takes the rest: 100 wide with caps of 5 gives a
    // centre of 90. An input narrower than both caps gets a centre of 0 instead of a negative
    // width.
    painter.drawImage(QRectF(left.width(), 0, std::max(0, width() - left.width() - right.width()), h), centre);
    painter.drawImage(QRectF(width() - right.width(), 0, right.width(), h), right);
}

void ZVOneLineInputField::setInnerField(QLineEdit *field)
{
    m_innerField = field;
    ZVLoginInputSupport::styleInnerField(*field);
    // This class does not override eventFilter, so a subclass must do so to act on the field's
    // events.
    field->installEventFilter(this);
}

QString ZVOneLineInputField::placeholderString() const
{
    return m_innerField->placeholderText();
}

void ZVOneLineInputField::setPlaceholderString(const QString &text)
{
    m_innerField->setPlaceholderText(text);
}

QRectF ZVOneLineInputField::leftButtonRect() const
{
    return ZVLoginInputSupport::leftButtonRect(m_leftIcon, QRectF(rect()));
}

QRectF ZVOneLineInputField::leftButtonIconRect() const
{
    return ZVLoginInputSupport::leftButtonIconRect(m_leftIcon, QRectF(rect()));
}

QRectF ZVOneLineInputField::field1Frame() const
{
    return ZVLoginInputSupport::toWidget(QRectF(m_innerField->geometry()), height());
}

qreal ZVOneLineInputField::drawnOpacity() const
{
    return ZVLoginInputSupport::opacityFor(*m_innerField, m_mouseIn);
}

void ZVOneLineInputField::clearErrorAfterChange()
{
    // After the first change the red flag is off, so later changes skip this block. The raw text
    // in m_error is kept.
    if (redBorder() && attrError()) {
        setRedBorder(false);
        setAttrError(std::nullopt);
        update();
        resizeSubviewsWithOldSize(size());
    }
}

void ZVOneLineInputField::enterEvent(QEnterEvent *)
{
    m_mouseIn = true;
    update();
}

void ZVOneLineInputField::leaveEvent(QEvent *)
{
    m_mouseIn = false;
    update();
}

void ZVOneLineInputField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also come when a hidden input reappears, so the flag limits the focus grab to
    // the first one. It is set even when no focus is wanted, so asking for focus after that has no
    // effect here.
    if (!m_placedInWindow) {
        m_placedInWindow = true;
        if (willBecomeFirstResponder() && m_innerField)
            m_innerField->setFocus(Qt::OtherFocusReason);
    }
}
