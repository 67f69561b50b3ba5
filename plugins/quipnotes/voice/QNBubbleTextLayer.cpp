/*
 * Measures and draws the recognised text through one shared layout routine, so the height the view
 * reserves comes from the same line breaks that are later painted. The view asks for the height
 * first and sizes the bubble by it. Drawing then lays the string out again from scratch, as no
 * layout is kept between calls.
 */
#include "voice/QNBubbleTextLayer.h"

#include "Categories/NSFont+Typography.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr double LineSpacing = 5;

// Lays the text out 230 wide; answers its height.
double layOut(const QString &text, QTextLayout &layout)
{
    // Line ends break lines, as the recogniser's text may hold them.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(NSFontTypography::zorviaNormalPlusFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(QNBubbleTextLayer::TextWidth);
        if (!first)
            y += LineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

} // namespace

uint bubbleTextHeight(const QString &text)
{
    if (text.isEmpty())
        return 24;
    QTextLayout layout;
    // A fraction is cut off, not rounded: 40.6 gives 40.
    return uint(layOut(text, layout));
}

QRectF QNBubbleTextLayer::textRect() const
{
    const QRectF bounds(0, 0, m_frame.width(), m_frame.height());
    QRectF rect = bounds.adjusted(7, 10, -7, -10);
    rect = QRectF(std::floor(rect.x()), std::floor(rect.y()), std::floor(rect.width()), std::floor(rect.height()));
    // Replaces the 7 pt side inset: a layer 240 wide puts the text at x 5. Below 230 the x turns
    // negative and the clip in drawInContext cuts the overhang.
    rect.setX(std::floor((bounds.width() - TextWidth) / 2));
    rect.setWidth(TextWidth);
    return rect;
}

void QNBubbleTextLayer::drawInContext(QPainter &painter, const QRectF &target) const
{
    if (!m_image.isNull())
        painter.drawPixmap(target, m_image,
                           QRectF(QPointF(0, 0), m_image.deviceIndependentSize() * m_image.devicePixelRatio()));
    if (m_string.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(target);
    QTextLayout layout;
    layOut(m_string, layout);
    const QPointF origin = target.topLeft() + textRect().topLeft();
    painter.setPen(QColor(0, 0, 0, int(0.08 * 255)));
    // The shadow goes first, 1 pt lower, so that the white text covers it.
    layout.draw(&painter, origin + QPointF(0, 1));
    painter.setPen(Qt::white);
    layout.draw(&painter, origin);
    painter.restore();
}
