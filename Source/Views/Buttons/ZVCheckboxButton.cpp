/*
 * Flips a two-image check box on a mouse release and tells a target that answers the action. Both
 * icons are loaded into function-local statics and copied into each new box, so replacing one
 * box's images leaves the others alone. setState() schedules the repaint but sends nothing; only
 * the release handler sends the action.
 */
#include "Views/Buttons/ZVCheckboxButton.h"

#include "Categories/NSImage+FinderImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QImage &uncheckedIcon()
{
    static QImage icon;
    return icon;
}

QImage &checkedIcon()
{
    static QImage icon;
    return icon;
}

} // namespace

void ZVCheckboxButton::loadSharedIcons()
{
    // The unchecked icon marks both as loaded; while it is null, each call tries to load the pair
    // again.
    if (!uncheckedIcon().isNull())
        return;
    uncheckedIcon() = NSImageFinderImage::imageNamed(QStringLiteral("ZVCheckboxButton_unchecked_icon"));
    checkedIcon() = NSImageFinderImage::imageNamed(QStringLiteral("ZVCheckboxButton_checked_icon"));
}

QImage ZVCheckboxButton::sharedUncheckedIcon()
{
    loadSharedIcons();
    return uncheckedIcon();
}

QImage ZVCheckboxButton::sharedCheckedIcon()
{
    loadSharedIcons();
    return checkedIcon();
}

ZVCheckboxButton::ZVCheckboxButton(QWidget *parent) : QWidget(parent)
{
    loadSharedIcons();
    m_image = uncheckedIcon();
    m_alternateImage = checkedIcon();
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
}

void ZVCheckboxButton::setState(qint64 state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void ZVCheckboxButton::drawRect(QPainter &painter)
{
    // Any state but 1 counts as unchecked, so a click turns 5 into 1.
    const QImage &image = m_state == 1 ? m_alternateImage : m_image;
    if (image.isNull())
        return;
    painter.save();
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // The view is not flipped: the image sits in the lower-left corner.
    const QSizeF size = image.deviceIndependentSize();
    // With a height of 20 and an image 14 high, the top edge lands at y = 6.
    painter.drawImage(QRectF(QPointF(0, height() - size.height()), size), image);
    painter.restore();
}

void ZVCheckboxButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVCheckboxButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ZVCheckboxButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    setState(m_state == 1 ? 0 : 1);
    update();
    // Sent last, so the receiver already reads the new state.
    if (m_targetAction.targetAnswersAction())
        m_targetAction.sendFrom(this);
}
