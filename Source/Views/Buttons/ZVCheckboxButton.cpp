#include "Views/Buttons/ZVCheckboxButton.h"

#include "platform/AppInfo.h"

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

// A plain box (and tick) used when the library's resources are not installed.
QImage drawnIcon(bool checked)
{
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9b, 0x9b, 0x9b), 1));
    painter.setBrush(checked ? QColor(0x50, 0xbb, 0xff) : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    if (checked) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    }
    return icon;
}

QImage loadIcon(const QString &name, bool checked)
{
    QImage image(platform::AppInfo::resourcePath(QStringLiteral("images/%1.svg").arg(name)));
    return image.isNull() ? drawnIcon(checked) : image;
}

} // namespace

void ZVCheckboxButton::loadSharedIcons()
{
    if (!uncheckedIcon().isNull())
        return;
    uncheckedIcon() = loadIcon(QStringLiteral("ZVCheckboxButton_unchecked_icon"), false);
    checkedIcon() = loadIcon(QStringLiteral("ZVCheckboxButton_checked_icon"), true);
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
    const QImage &image = m_state == 1 ? m_alternateImage : m_image;
    if (image.isNull())
        return;
    painter.save();
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // The view is not flipped: the image sits in the lower-left corner.
    const QSizeF size = image.deviceIndependentSize();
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
    if (m_targetAction.targetAnswersAction())
        m_targetAction.sendFrom(this);
}
