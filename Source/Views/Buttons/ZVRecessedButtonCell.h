#pragma once
// The drawing of a recessed button: a grey rounded pressed-in face while the
// button is on, and a centred title in the theme's control text colour,
// lighter while pressed and lighter still while disabled. The image and its
// position are read from the button. Rectangles are in the button's widget
// coordinates (the button is flipped).

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <cmath>

class ZVRecessedButton;

class ZVRecessedButtonCell
{
public:
    qreal cornerRadius() const { return m_cornerRadius; }
    // Stored only when it differs (or either value is not a number); answers whether it did.
    bool setCornerRadius(qreal radius);

    void drawWithFrameInView(QPainter &painter, const QRectF &frame, const ZVRecessedButton &view) const;
    void drawInteriorWithFrameInView(QPainter &painter, const QRectF &frame, const ZVRecessedButton &view) const;
    QRectF imageRectForBounds(const QRectF &bounds, const ZVRecessedButton &view) const;
    QRectF titleRectForBounds(const QRectF &bounds, const ZVRecessedButton &view) const;
    // The title colour for the button's current state.
    QColor titleColor(const ZVRecessedButton &view) const;
    // The on-state face: a rounded rectangle 2 points inside the frame.
    QRectF faceRectForFrame(const QRectF &frame) const { return frame.adjusted(2, 2, -2, -2); }

private:
    qreal m_cornerRadius = 0;
};
