/*
 * Draws a push button in layers, with the face first, then the image, then the title, all from
 * paintEvent through drawRect. The geometry methods work out where the image and title go for the
 * current image position, and the drawing methods ask them afresh at each paint, so no layout is
 * cached. Face, image opacity and image drawing are delegated to ZVButtonStyle.
 */
#include "Views/Buttons/ZVBlueButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVButtonStyle.h"
#include "Views/ZVViewDrawing.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <cmath>

using namespace ZVViewDrawing;

ZVBlueButton::ZVBlueButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(NSFontTypography::zorviaButtonFont());
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { repaint(); });
}

QColor ZVBlueButton::textColor() const
{
    return NSColorTandemoTheme::TDControlTextColor();
}

ZVShadow ZVBlueButton::shadow(float alpha) const
{
    return ZVButtonStyle::buttonShadow(alpha);
}

QRectF ZVBlueButton::imageRectForBounds(const QRectF &bounds) const
{
    // The empty rectangle is a signal: drawButtonImage returns at once when it gets one.
    if (m_image.isNull() || m_imagePosition == 0)
        return {};
    const qreal w = m_image.width(), h = m_image.height();
    const qreal y = wholeRound((bounds.height() - h) / 2);
    qreal x = bounds.x() + (bounds.width() - w) / 2;
    if (m_imagePosition == 1)
        x = bounds.x() + wholeRound((bounds.width() - w) / 2);
    else if (m_imagePosition == 2)
        x = 13;
    else if (m_imagePosition == 3)
        x = bounds.x() + bounds.width() - w - 8;
    return QRectF(x, y, w, h);
}

QRectF ZVBlueButton::titleRectForBounds(const QRectF &bounds) const
{
    if (m_imagePosition == 1)
        return {};
    const qreal h = QFontMetricsF(font()).height();
    // Keeps 6 free on each side, so a width of 100 gives a title area 88 wide. At 12 or less the
    // width is clamped to 0, and the empty rectangle makes drawnTitleRect give up.
    QRectF rect(bounds.x() + 6, whole(bounds.y() + (bounds.height() - h) / 2), std::max<qreal>(0, bounds.width() - 12),
                h);
    if (!m_image.isNull() && m_imagePosition == 2) {
        const QRectF image = imageRectForBounds(bounds);
        rect.moveLeft(image.x() + image.width() - 5);
    }
    return rect;
}

// Takes only the vertical place and the emptiness test from titleRectForBounds and works out the
// horizontal place anew. A title 40 wide in a button 100 wide starts at 30, with or without an
// image.
QRectF ZVBlueButton::drawnTitleRect() const
{
    const QRectF r = titleRectForBounds(QRectF(rect()));
    if (r.isEmpty())
        return {};
    const qreal w = std::ceil(QFontMetricsF(font()).horizontalAdvance(text()));
    return QRectF(whole((width() - w) / 2), r.y(), w, r.height());
}

void ZVBlueButton::sizeToFit()
{
    const QRect before = geometry();
    // For a title 40 wide the base is 64. An image 16 wide on the left or right makes it 16 + 12 +
    // 64 = 92, and no image makes it 84. An image at another position leaves 64.
    qreal w = std::ceil(QFontMetricsF(font()).horizontalAdvance(text())) + 24;
    if (!m_image.isNull()) {
        if (m_imagePosition == 2 || m_imagePosition == 3)
            w = m_image.width() + 12 + w;
    } else {
        w += 20;
    }
    setGeometry(before.x(), before.y(), int(std::ceil(w)), before.height());
}

void ZVBlueButton::drawBackgroundFrame(QPainter &painter)
{
    ZVButtonStyle::drawBlueBackground(painter, QRectF(rect()), m_cornerRadius, isDown(), isEnabled());
}

void ZVBlueButton::drawImage(QPainter &painter)
{
    ZVButtonStyle::drawButtonImage(painter, imageRectForBounds(QRectF(rect())), m_image, m_imagePosition,
                                   ZVButtonStyle::imageOpacity(isEnabled(), isDown()));
}

void ZVBlueButton::drawTitle(QPainter &painter)
{
    const QRectF r = drawnTitleRect();
    if (text().isEmpty() || r.isEmpty())
        return;
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    style.lineBreakMode = ZVParagraphStyle::ByClipping;
    const ZVAttributedString title(
        text(), {{NSFontAttributeName, font()},
                 {NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                 {NSForegroundColorAttributeName, NSColorVTExtension::colorWithWhiteAlpha(1.0, isDown() ? 0.9 : 1.0)}});
    painter.save();
    drawAttributedString(painter, title, r);
    painter.restore();
}

void ZVBlueButton::drawRect(QPainter &painter)
{
    if (!window()->isVisible())
        return;
    drawBackgroundFrame(painter);
    if (m_imagePosition != 0)
        drawImage(painter);
    // Position 1 shows the image alone, and titleRectForBounds returns an empty rectangle for it
    // as well.
    if (m_imagePosition != 1)
        drawTitle(painter);
}

// The base class's paintEvent is not called, so the platform style draws none of its own face or
// label.
void ZVBlueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}
