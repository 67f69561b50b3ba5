/*
 * Keeps the state of a checkable button and leaves its face and title to the cell, which reads
 * that state back through the button passed to it. The image is painted here afterwards, on top,
 * in the rectangle the cell works out. Setters that change the look schedule a repaint.
 */
#include "Views/Buttons/ZVRecessedButton.h"

#include "Categories/NSFont+Typography.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

ZVRecessedButton::ZVRecessedButton(QWidget *parent)
    : QPushButton(parent), m_cell(std::make_unique<ZVRecessedButtonCell>())
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCornerRadius(4.6);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { repaint(); });
}

ZVRecessedButton::~ZVRecessedButton() = default;

void ZVRecessedButton::setCornerRadius(qreal radius)
{
    if (m_cell->setCornerRadius(radius))
        update();
}

void ZVRecessedButton::setImagePosition(int position)
{
    m_imagePosition = position;
    update();
}

void ZVRecessedButton::setImage(const QImage &image)
{
    m_image = image;
    update();
}

qreal ZVRecessedButton::fittingWidth() const
{
    // The 24 is the room beside the content. At position 1 the image replaces the title, so a 16
    // wide image gives 40 whatever the text.
    qreal width = std::ceil(QFontMetricsF(NSFontTypography::zorviaButtonFont()).horizontalAdvance(text())) + 24;
    if (!m_image.isNull() && m_imagePosition == 1)
        width = m_image.width() + 24;
    return width;
}

void ZVRecessedButton::sizeToFit()
{
    qreal width = fittingWidth();
    // A 50 wide title gives 74, a 16 wide image beside it makes that 102, and the widget becomes
    // 118 wide with its left edge 8 further left.
    if (!m_image.isNull() && (m_imagePosition == 2 || m_imagePosition == 3))
        width += 12 + m_image.width();
    setGeometry(x() - 8, y(), int(width + 16), height());
}

void ZVRecessedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell->drawWithFrameInView(painter, QRectF(rect()), *this);
    // The image is painted at the rectangle the cell gives it.
    const QRectF imageRect = m_cell->imageRectForBounds(QRectF(rect()), *this);
    if (!imageRect.isEmpty()) {
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        painter.drawImage(imageRect, m_image);
    }
}

void ZVRecessedButton::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging over the button neither moves the window nor changes tracking.
    QPushButton::mouseMoveEvent(event);
}
