/*
 * Paints a toast's message centred on a rounded, shadowed box. A paint event opens a painter and
 * hands it to drawRect, which measures the message, works out the box from that size and then lays
 * down shadow, border, fill and text, each over the one before. The box and text rectangles are
 * reckoned from the bottom left and turned over with the view's height just before drawing.
 */
#include "Views/ZVProgressHUD/ZVToastView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSShadow+VTExtension.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Geometry.h"

#include <QPainter>

using platform::Geometry::flipped;

ZVToastView::ZVToastView(QWidget *parent) : QWidget(parent) {}

QVariantMap ZVToastView::textAttributes() const
{
    return {{NSFontAttributeName, NSFontTypography::zorviaNormalPlusFont()},
            {NSForegroundColorAttributeName, NSColorTandemoTheme::HUDTextColor()}};
}

QSizeF ZVToastView::messageSize() const
{
    return ZVViewDrawing::attributedSize(ZVAttributedString(m_message, textAttributes()));
}

QRectF ZVToastView::boxRect() const
{
    const QSizeF size = messageSize();
    // Ten points of padding go on each side: in a view 400 wide, a text 100 wide gives a box at x
    // 140, 120 wide.
    return QRectF((width() - size.width()) / 2 - 10, m_bottomMargin, size.width() + 20, 36);
}

void ZVToastView::drawRect(QPainter &painter)
{
    const qreal h = height();
    const ZVAttributedString text(m_message, textAttributes());
    const QSizeF size = messageSize();
    const QRectF box = boxRect();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = ZVViewDrawing::flippedPath(ZVViewDrawing::roundedRectPath(box, 4), h);
    // The soft shadow below the box: the box's shape blurred, 4 points lower.
    {
        const qreal blur = 12;
        const QRectF area = outline.boundingRect();
        QImage shape(area.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.translate(-area.topLeft());
        sp.fillPath(outline, Qt::black);
        sp.end();
        const QImage cast = NSShadowVTExtension::shadowImageOfShape(shape, blur, QColor::fromRgbF(0, 0, 0, 0.15f));
        // The cast is placed 12 left and 8 up of the outline's corner: the blur's 12, less the
        // drop of 4.
        painter.drawImage(area.topLeft() - QPointF(std::ceil(blur), std::ceil(blur) - 4), cast);
    }
    painter.fillPath(outline, Qt::white);
    ZVViewDrawing::fillPathWithGradient(painter, outline, NSGradientTandemoTheme::HUDBorderGradient(), 90);
    // Inset by one point, so the border gradient stays visible as a thin rim.
    const QPainterPath inner =
        ZVViewDrawing::flippedPath(ZVViewDrawing::roundedRectPath(box.adjusted(1, 1, -1, -1), 3), h);
    ZVViewDrawing::fillPathWithGradient(painter, inner, NSGradientTandemoTheme::HUDBgGradient(), 90);
    painter.restore();

    // A text 16 high gets 10 points above and below it.
    const QRectF textRect(box.x() + 10, box.y() + (36 - size.height()) / 2, size.width(), size.height());
    ZVViewDrawing::drawAttributedString(painter, text, flipped(textRect, h));
}

void ZVToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}
