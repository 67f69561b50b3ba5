/*
 * Paints a light push button on top of the platform button's press and click handling. A paint
 * runs through drawRect(): the face first, then the image and the title, each placed with the help
 * of its own rectangle method. m_imagePosition decides which parts are drawn, where the image goes
 * and how much width sizeToFit() asks for. The pressed state changes the face and the image
 * opacity, while the title keeps one colour.
 */
#include "Views/Buttons/ZVGrayButton.h"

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

using NSColorVTExtension::colorWithHex;
using namespace ZVViewDrawing;

ZVGrayButton::ZVGrayButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_cornerRadius = 4.6;
    setFont(NSFontTypography::zorviaButtonFont());
    // Passing this as the context ends the connection with the button, so the lambda never runs on
    // a destroyed one. repaint() draws at once, where update() would wait for the event loop.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { repaint(); });
}

void ZVGrayButton::setImagePosition(int position)
{
    m_imagePosition = position;
    update();
}

void ZVGrayButton::setImage(const QImage &image)
{
    m_image = image;
    update();
}

// Rounds the title width up and adds 24: a title 41.3 wide gives 42 + 24 = 66. Positions above 3
// take the wider of title and image, and position 1 with an image ignores the title.
qreal ZVGrayButton::fittingWidth() const
{
    qreal width = std::ceil(QFontMetricsF(font()).horizontalAdvance(text())) + 24;
    if (!m_image.isNull() && m_imagePosition > 3)
        width = std::max<qreal>(width, m_image.width() + 24);
    if (!m_image.isNull() && m_imagePosition == 1)
        width = m_image.width() + 24;
    return width;
}

// Adds room to fittingWidth(): from 66, an image 16 wide at position 2 or 3 gives 66 + 12 + 16 =
// 94, and no image gives 86. Other positions with an image add nothing. The height stays.
void ZVGrayButton::sizeToFit()
{
    qreal width = fittingWidth();
    if (!m_image.isNull()) {
        if (m_imagePosition == 2 || m_imagePosition == 3)
            width += 12 + m_image.width();
    } else {
        width += 20;
    }
    resize(int(width), height());
}

QColor ZVGrayButton::textColor() const
{
    return NSColorTandemoTheme::TDControlTextColor();
}

ZVShadow ZVGrayButton::shadow(float alpha) const
{
    ZVShadow shadow;
    shadow.shadowBlurRadius = 1.2;
    shadow.shadowColor = NSColorVTExtension::colorWithWhiteAlpha(0, alpha);
    shadow.shadowOffset = isFlipped() ? QSizeF(0, -1.1) : QSizeF(0, 1.1);
    return shadow;
}

// Expects bounds that start at the origin, as rect() does: y and the x of position 2 are not
// offset by them. An image 16 high in a height of 30 gets y = (30 - 16) / 2 = 7.
QRectF ZVGrayButton::imageRectForBounds(const QRectF &bounds) const
{
    if (m_image.isNull() || m_imagePosition == 0)
        return {};
    const qreal w = m_image.width(), h = m_image.height();
    // The plain button's placement: at the side for 2 and 3, centred otherwise.
    qreal x = bounds.x() + (bounds.width() - w) / 2;
    if (m_imagePosition == 2)
        x = bounds.x() + 8;
    else if (m_imagePosition == 3)
        x = bounds.x() + bounds.width() - w - 8;
    const qreal y = wholeRound((bounds.height() - h) / 2);
    if (m_imagePosition == 1)
        x = bounds.x() + wholeRound((bounds.width() - w) / 2);
    else if (m_imagePosition == 2)
        x = 13;
    return QRectF(x, y, w, h);
}

QRectF ZVGrayButton::titleRectForBounds(const QRectF &bounds) const
{
    if (m_imagePosition == 1)
        return {};
    const qreal titleHeight = QFontMetricsF(font()).height();
    QRectF rect(bounds.x(), whole(bounds.y() + (bounds.height() - titleHeight) / 2), bounds.width(), titleHeight);
    // An image 16 wide at x = 13 puts the left edge at 13 + 16 - 5 = 24.
    if (!m_image.isNull() && m_imagePosition == 2) {
        const QRectF image = imageRectForBounds(bounds);
        rect.moveLeft(image.x() + image.width() - 5);
    }
    return rect;
}

qreal ZVGrayButton::imageFraction() const
{
    return ZVButtonStyle::imageOpacity(isEnabled(), isDown());
}

void ZVGrayButton::drawBackgroundFrame(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = roundedRectPath(QRectF(rect()), float(m_cornerRadius));
    QColor outline;
    QLinearGradient face;
    if (isDown()) {
        outline = NSColorVTExtension::colorWithWhiteAlpha(217.0 / 255, 1.0);
        face = twoColorGradient(colorWithHex(QStringLiteral("f6f6f6")), colorWithHex(QStringLiteral("ffffff")));
    } else {
        outline = NSColorVTExtension::colorWithWhiteAlpha(224.0 / 255, 1.0);
        face = twoColorGradient(colorWithHex(QStringLiteral("ffffff")), colorWithHex(QStringLiteral("fcfcfc")));
    }
    // The start colour at the top edge.
    fillPathWithGradient(painter, path, face, -90);
    // Stroked after the fill, which would otherwise cover the outline.
    strokeInside(painter, path, outline);
    painter.restore();
}

void ZVGrayButton::drawImage(QPainter &painter)
{
    ZVButtonStyle::drawButtonImage(painter, imageRectForBounds(QRectF(rect())), m_image, m_imagePosition,
                                   imageFraction());
}

void ZVGrayButton::drawTitle(QPainter &painter)
{
    const QRectF r = titleRectForBounds(QRectF(rect()));
    if (text().isEmpty() || r.isEmpty())
        return;
    painter.save();
    const qreal w = whole(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    // Only y and height come from r; the title is centred on the whole widget by its own width,
    // wherever the image stands.
    const qreal x = whole((width() - w) / 2);
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    style.lineBreakMode = ZVParagraphStyle::ByClipping;
    const ZVAttributedString title(
        text(), {{NSFontAttributeName, font()},
                 {NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                 {NSForegroundColorAttributeName, NSColorTandemoTheme::colorString(QStringLiteral("9a000000"))}});
    drawAttributedString(painter, title, QRectF(x, r.y(), w, r.height()));
    painter.restore();
}

void ZVGrayButton::drawRect(QPainter &painter)
{
    drawBackgroundFrame(painter);
    if (m_imagePosition != 0)
        drawImage(painter);
    if (m_imagePosition != 1)
        drawTitle(painter);
}

void ZVGrayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}
