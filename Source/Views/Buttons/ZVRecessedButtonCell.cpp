/*
 * Works out where the title and image of a recessed button go and paints all but the image. The
 * cell stores just the corner radius; the rest is read from the button at each call, so a change
 * there shows at the next paint. Drawing runs from the face to the interior, and the title's place
 * depends on the image's.
 */
#include "Views/Buttons/ZVRecessedButtonCell.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVRecessedButton.h"
#include "Views/ZVViewDrawing.h"

#include <QFontMetricsF>

using namespace ZVViewDrawing;

bool ZVRecessedButtonCell::setCornerRadius(qreal radius)
{
    // NaN is unequal even to itself, so it is stored and answered as a change each time.
    if (radius == m_cornerRadius && !std::isnan(radius) && !std::isnan(m_cornerRadius))
        return false;
    m_cornerRadius = radius;
    return true;
}

void ZVRecessedButtonCell::drawWithFrameInView(QPainter &painter, const QRectF &frame,
                                               const ZVRecessedButton &view) const
{
    if (view.state() == 1 && view.isVisible()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRectPath(faceRectForFrame(frame), float(m_cornerRadius)),
                         NSColorVTExtension::colorWithWhiteAlpha(0.788, 1.0));
        painter.restore();
    }
    drawInteriorWithFrameInView(painter, frame, view);
}

QColor ZVRecessedButtonCell::titleColor(const ZVRecessedButton &view) const
{
    const QColor base = NSColorTandemoTheme::TDControlTextColor();
    // Disabled is tested first, so it wins over pressed. The negative amounts make darkenBy
    // lighten.
    if (!view.isEnabled())
        return NSColorVTExtension::darkenBy(base, -0.3);
    if (view.isDown())
        return NSColorVTExtension::darkenBy(base, -0.2);
    return base;
}

void ZVRecessedButtonCell::drawInteriorWithFrameInView(QPainter &painter, const QRectF &frame,
                                                       const ZVRecessedButton &view) const
{
    if (view.text().isEmpty())
        return;
    // An empty rectangle from titleRectForBounds is how an image-only button suppresses its title.
    const QRectF r = titleRectForBounds(frame, view);
    if (r.isEmpty())
        return;
    ZVParagraphStyle style;
    style.alignment = Qt::AlignHCenter;
    style.lineBreakMode = ZVParagraphStyle::ByClipping;
    const ZVAttributedString title(view.text(), {{NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                                                 {NSForegroundColorAttributeName, titleColor(view)},
                                                 {NSFontAttributeName, NSFontTypography::zorviaButtonFont()}});
    drawAttributedString(painter, title, r);
}

QRectF ZVRecessedButtonCell::imageRectForBounds(const QRectF &bounds, const ZVRecessedButton &view) const
{
    const QImage image = view.image();
    const int position = view.imagePosition();
    if (image.isNull() || position == 0)
        return {};
    // For a 16 by 16 image in bounds of 100 by 24 at the origin, y is 4 and x is 42 at position 1,
    // 13 at position 2 and 76 at position 3.
    const qreal w = image.width(), h = image.height();
    qreal x = bounds.x() + (bounds.width() - w) / 2; // the plain button's placement
    if (position == 2)
        x = bounds.x() + 8;
    else if (position == 3)
        x = bounds.x() + bounds.width() - w - 8;
    const qreal y = wholeRound((bounds.height() - h) / 2);
    if (position == 1)
        x = bounds.x() + wholeRound((bounds.width() - w) / 2);
    else if (position == 2)
        x = 13;
    return QRectF(x, y, w, h);
}

QRectF ZVRecessedButtonCell::titleRectForBounds(const QRectF &bounds, const ZVRecessedButton &view) const
{
    if (view.imagePosition() == 1)
        return {};
    const qreal titleHeight = QFontMetricsF(NSFontTypography::zorviaButtonFont()).height();
    QRectF rect(bounds.x(), whole(bounds.y() + (bounds.height() - titleHeight) / 2), bounds.width(), titleHeight);
    if (!view.image().isNull() && view.imagePosition() == 2) {
        const QRectF image = imageRectForBounds(bounds, view);
        // moveLeft keeps the width, so the centred title shifts as a whole: with a 16 wide image
        // at 13 the rectangle starts at 24, and in a 100 wide button the title centres on 74
        // instead of 50.
        rect.moveLeft(image.x() + image.width() - 5);
    }
    return rect;
}
