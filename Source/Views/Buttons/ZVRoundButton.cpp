/*
 * Paints a round button from its enabled state, its press flag and its image, and keeps that flag
 * around the base class's own press handling. Painting goes through drawRect, so the button can
 * also be drawn with another painter.
 */
#include "Views/Buttons/ZVRoundButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Views/ZVViewDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using NSColorVTExtension::colorWithHex;
using NSColorVTExtension::darkenBy;
using namespace ZVViewDrawing;

ZVRoundButton::ZVRoundButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QPair<QColor, QColor> ZVRoundButton::bodyColors() const
{
    // Disabled wins over a press, and the two equal colours make the body flat.
    if (!isEnabled())
        return {colorWithHex(QStringLiteral("f0f0f0")), colorWithHex(QStringLiteral("f0f0f0"))};
    const QColor top = colorWithHex(QStringLiteral("ffffff"));
    const QColor bottom = colorWithHex(QStringLiteral("fcfcfc"));
    if (m_mouseDown)
        return {darkenBy(top, 0.1), darkenBy(bottom, 0.1)};
    return {top, bottom};
}

QRectF ZVRoundButton::imageRect() const
{
    if (m_image.isNull())
        return {};
    // An image larger than the button gets a negative origin, such as -5 for 40 in 30, and stays
    // centred with its edges cut off.
    return QRectF(whole((width() - m_image.width()) / 2.0), whole((height() - m_image.height()) / 2.0), m_image.width(),
                  m_image.height());
}

void ZVRoundButton::drawRect(QPainter &painter)
{
    if (!window()->isVisible())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath oval;
    oval.addEllipse(QRectF(rect()));
    const auto [top, bottom] = bodyColors();
    fillPathWithGradient(painter, oval, twoColorGradient(top, bottom), -90);
    strokeInside(painter, oval, NSColorTandemoTheme::TDLineColor());
    painter.restore();
    if (!m_image.isNull())
        painter.drawImage(imageRect(), m_image);
}

void ZVRoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVRoundButton::mousePressEvent(QMouseEvent *event)
{
    m_mouseDown = true;
    repaint();
    QPushButton::mousePressEvent(event);
}

void ZVRoundButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class may emit clicked() from here, so its handlers still see isMouseDown() as
    // true; the flag drops only afterwards.
    QPushButton::mouseReleaseEvent(event);
    m_mouseDown = false;
    repaint();
}
