/*
 * Draws a bordered box with an image and a title and keeps the pressed highlight. The rectangles
 * are computed with y growing upward and turned over with flipped() just before drawing, so they
 * must not go to the painter directly. The title is placed from the image's rectangle, and both
 * are skipped when the title is empty. A press and a release only switch m_highlight, which the
 * next paint turns into a shade and another title colour.
 */
#include "Views/Buttons/ZVPopupButton/ZVBaseButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using platform::Geometry::flipped;
using namespace ZVViewDrawing;

ZVBaseButton::ZVBaseButton(QWidget *parent) : QWidget(parent) {}

void ZVBaseButton::setImage(const QImage &image)
{
    m_image = image;
    update();
}

// Truncates before turning the rectangle over, so -3.7 becomes -3 and 30.9 becomes 30. The
// parent's height is read here and again in frame(), so a later change of that height changes the
// y that frame() reports.
void ZVBaseButton::setFrame(const QRectF &frame)
{
    const QRectF whole(std::trunc(frame.x()), std::trunc(frame.y()), std::trunc(frame.width()),
                       std::trunc(frame.height()));
    // A button without a superview keeps the rectangle as it is.
    setGeometry((parentWidget() ? flipped(whole, parentWidget()->height()) : whole).toRect());
}

QRectF ZVBaseButton::frame() const
{
    return parentWidget() ? flipped(QRectF(geometry()), parentWidget()->height()) : QRectF(geometry());
}

ZVAttributedString ZVBaseButton::attributedTitleString() const
{
    QColor color = NSColorTandemoTheme::TDControlTextColor();
    // Disabled wins over highlighted, so a disabled button never takes the pressed colour.
    if (!isEnabled())
        color = NSColorVTExtension::darkenBy(color, -0.4);
    else if (m_highlight)
        color = NSColorVTExtension::darkenBy(color, 0.3);
    ZVParagraphStyle style;
    style.alignment = m_titleAlignment;
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    return ZVAttributedString(m_title, {{NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                                        {NSForegroundColorAttributeName, color},
                                        {NSFontAttributeName, m_font.value_or(NSFontTypography::zorviaButtonFont())}});
}

QRectF ZVBaseButton::imageRect() const
{
    if (m_image.isNull() || m_imagePosition == 0)
        return {};
    const qreal w = m_image.width();
    // The image is stretched to the height left between the insets but keeps its width: a height
    // of 25 with insets of 4 at the top and bottom gives 17, starting at y = 4 for positions 1 to
    // 3.
    const qreal h = height() - m_imageEdgeInsets.top - m_imageEdgeInsets.bottom;
    qreal y = m_imageEdgeInsets.bottom;
    qreal x = 0;
    switch (m_imagePosition) {
    case 1:
        x = std::round((width() - w) * 0.5);
        break;
    case 2:
        x = m_imageEdgeInsets.left;
        break;
    case 3:
        x = width() - w - m_imageEdgeInsets.left;
        break;
    default:
        x = 0;
        y = 0;
        break;
    }
    return QRectF(x, y, w, h);
}

QRectF ZVBaseButton::titleRect() const
{
    if (m_imagePosition == 1)
        return {};
    const QSizeF size = attributedSize(attributedTitleString());
    QRectF rect(6, std::trunc((height() - size.height()) / 2), size.width(), size.height());
    const QRectF image = imageRect();
    // With the default left inset of 8 and an image 16 wide, the title starts at 8 + 16 + 6 = 30;
    // without an image it stays at 6.
    if (image.width() > 0 && m_imagePosition == 2)
        rect.moveLeft(image.x() + image.width() + 6);
    return rect;
}

QSizeF ZVBaseButton::titleSize() const
{
    // A null title gets a fixed size. Other titles, empty ones included, are measured by their
    // glyph outlines, so trailing spaces add no width.
    if (m_title.isNull())
        return QSizeF(50, 25);
    QPainterPath glyphs;
    glyphs.addText(0, 0, NSFontTypography::zorviaButtonFont(), m_title);
    return glyphs.boundingRect().size();
}

void ZVBaseButton::drawBorder(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = roundedRectPath(QRectF(rect()), float(m_cornerRadius));
    const QColor border =
        NSColorVTExtension::colorWithHex(isEnabled() ? QStringLiteral("d6d6d6") : QStringLiteral("e0e0e0"));
    if (m_highlight) {
        const QColor shade = NSColorVTExtension::colorWithWhiteAlpha(0, 0.05);
        fillPathWithGradient(painter, path, twoColorGradient(shade, shade), 90);
    }
    strokeInside(painter, path, border);
    // Inset by 1 on each side to lie within the border rather than over it.
    strokeInside(painter, roundedRectPath(QRectF(rect()).adjusted(1, 1, -1, -1), float(m_cornerRadius)),
                 NSColorVTExtension::colorWithWhiteAlpha(1.0, 0.14));
    painter.restore();
}

void ZVBaseButton::drawImage(QPainter &painter)
{
    if (m_image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(flipped(imageRect(), height()), m_image);
    painter.restore();
}

void ZVBaseButton::drawRect(QPainter &painter)
{
    if (m_border)
        drawBorder(painter);
    // Without a title the image is left out too, even at position 1, so a cleared button shows at
    // most its box.
    if (m_title.isEmpty())
        return;
    if (m_imagePosition != 0)
        drawImage(painter);
    if (m_imagePosition == 1)
        return;
    drawAttributedString(painter, attributedTitleString(), flipped(titleRect(), height()));
}

void ZVBaseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void ZVBaseButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    m_highlight = true;
    update();
}

void ZVBaseButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    m_highlight = false;
    update();
}
