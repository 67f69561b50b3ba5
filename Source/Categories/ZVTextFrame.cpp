/*
 * Lays the text out once, in the constructor, and answers measuring and drawing from that stored
 * layout. The paragraph style decides how lines break and how far each advances, and the same
 * advance decides how many lines fit a rectangle. Lines shown whole are drawn from the layout with
 * all their formats, while a line that must be shortened is drawn apart, as elided plain text in
 * one font and colour.
 */
#include "Categories/ZVTextFrame.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {
// Qt lays text out in fixed point; wider requests mean "unlimited".
constexpr qreal kWidestLayout = 1e6;
// Qt breaks lines at U+2028; a newline takes its place one for one, so
// attribute ranges keep their indexes.
QString lineSeparated(QString text)
{
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    return text;
}
} // namespace

ZVTextFrame::ZVTextFrame(const ZVAttributedString &text, qreal width)
    : m_text(text), m_style(text.paragraphStyle()), m_width(width),
      m_layout(std::make_unique<QTextLayout>(lineSeparated(text.string()), text.fontAtIndex(0)))
{
    QTextOption option;
    // Only the horizontal part is used; lines are stacked downwards from y 0.
    option.setAlignment(m_style.alignment & Qt::AlignHorizontal_Mask);
    switch (m_style.lineBreakMode) {
    case ZVParagraphStyle::ByWordWrapping:
        // A word is broken inside only when it does not fit on a line by itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        break;
    case ZVParagraphStyle::ByCharWrapping:
        option.setWrapMode(QTextOption::WrapAnywhere);
        break;
    default:
        option.setWrapMode(QTextOption::NoWrap);
        break;
    }
    m_layout->setTextOption(option);
    m_layout->setFormats(text.formats());
    m_layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        // Setting the width or column count is what fills the line with text, so it must come
        // before its metrics are read below. A column count as long as the text keeps a
        // single-line paragraph from wrapping at any width.
        if (m_style.isSingleLine())
            line.setNumColumns(int(text.length()));
        else
            line.setLineWidth(std::clamp<qreal>(width, 0, kWidestLayout));
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, y));
        // The next line starts below this one by the limited height, not the font's own.
        y += lineAdvance(line.lineNumber());
    }
    m_layout->endLayout();
}

ZVTextFrame::~ZVTextFrame() = default;

int ZVTextFrame::lineCount() const
{
    // QTextLayout makes one line even for an empty text; reporting 0 gives it no height or width
    // and lets drawInRect return early.
    return m_text.isEmpty() ? 0 : m_layout->lineCount();
}

qreal ZVTextFrame::typographicHeight() const
{
    qreal total = 0;
    for (int i = 0; i < lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // Adds the fonts' own heights, without the style's limits: a 14-pixel line under a minimum
        // of 20 counts 14 here but advances 20 in the layout.
        total += line.ascent() + line.descent() + line.leading();
    }
    return total;
}

qreal ZVTextFrame::naturalWidth() const
{
    qreal widest = 0;
    for (int i = 0; i < lineCount(); ++i)
        widest = std::max(widest, m_layout->lineAt(i).naturalTextWidth());
    return widest;
}

qreal ZVTextFrame::lineAdvance(int index) const
{
    const QTextLine line = m_layout->lineAt(index);
    qreal height = line.ascent() + line.descent() + line.leading();
    if (m_style.minimumLineHeight > 0)
        height = std::max(height, m_style.minimumLineHeight);
    // Applied after the minimum, so the maximum wins when they conflict: a minimum of 30 with a
    // maximum of 20 gives 20.
    if (m_style.maximumLineHeight > 0)
        height = std::min(height, m_style.maximumLineHeight);
    return height;
}

QString ZVTextFrame::elided(const QString &text, Qt::TextElideMode mode, qreal width, const QFont &font) const
{
    QString flat = text;
    // The result is drawn as one line, so text after a newline follows on behind a space.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(font).elidedText(flat, mode, std::max<qreal>(width, 0));
}

void ZVTextFrame::drawInRect(QPainter &painter, const QRectF &rect) const
{
    const int count = lineCount();
    if (count == 0)
        return;
    // Each return from here on needs its own restore().
    painter.save();
    // Black is the colour for text that carries no colour attribute.
    painter.setPen(Qt::black);

    // Lines that fit from the top; at least the first one is drawn.
    int visible = 0;
    qreal bottom = 0;
    while (visible < count) {
        const qreal next = bottom + lineAdvance(visible);
        // Three lines of 15 in a height of 40 reach 15, 30 and 45, so two are visible. The 0.01
        // absorbs rounding when the lines fill the height exactly.
        if (visible > 0 && next > rect.height() + 0.01)
            break;
        bottom = next;
        ++visible;
    }

    const QTextLine first = m_layout->lineAt(0);
    // Clipping is left out since it cuts at the edge without an ellipsis; a truncating line that
    // fits is drawn whole from the layout.
    const bool singleTruncating = m_style.isSingleLine() && m_style.lineBreakMode != ZVParagraphStyle::ByClipping &&
                                  first.naturalTextWidth() > rect.width();
    const bool truncateLast = visible < count;
    if (!singleTruncating) {
        // When lines are left over, the last visible one is held back here and drawn elided below.
        const int plain = truncateLast ? visible - 1 : visible;
        // Unwrapped text can be wider than the rectangle; intersecting keeps a clip the caller has
        // already set.
        if (m_style.isSingleLine())
            painter.setClipRect(rect, Qt::IntersectClip);
        for (int i = 0; i < plain; ++i) {
            const QTextLine line = m_layout->lineAt(i);
            // Alignment works within the rectangle's width, whatever width the
            // text was laid out at.
            qreal dx = 0;
            // A single line was laid out without a width to align in, so its offset is worked out
            // here: 120 pixels of text in a width of 200 leave 80, which centres it at 40.
            if (m_style.isSingleLine() || rect.width() != m_width) {
                const qreal free = rect.width() - line.naturalTextWidth();
                if (m_style.alignment & Qt::AlignHCenter)
                    dx = free / 2 - line.x();
                else if (m_style.alignment & Qt::AlignRight)
                    dx = free - line.x();
                else
                    dx = -line.x();
            }
            // draw() adds the line's own position, so the offset carries no y of its own.
            line.draw(&painter, rect.topLeft() + QPointF(dx, 0));
        }
        if (!truncateLast) {
            painter.restore();
            return;
        }
    }

    // One elided line: either the single line of a truncating paragraph or
    // the last visible line of a wrapped one.
    const int index = singleTruncating ? 0 : visible - 1;
    const QTextLine line = m_layout->lineAt(index);
    const qsizetype start = line.textStart();
    const QFont font = m_text.fontAtIndex(start);
    // The last line of a wrapped paragraph is elided at its end; the head and middle modes apply
    // only to a single truncated line.
    Qt::TextElideMode mode = Qt::ElideRight;
    if (singleTruncating && m_style.lineBreakMode == ZVParagraphStyle::ByTruncatingHead)
        mode = Qt::ElideLeft;
    else if (singleTruncating && m_style.lineBreakMode == ZVParagraphStyle::ByTruncatingMiddle)
        mode = Qt::ElideMiddle;
    // All the text from the line's start is passed, not just the line itself, which would fit the
    // width and so get no ellipsis.
    const QString text = elided(m_text.string().mid(start), mode, rect.width(), font);
    // The attributes at the line's first character stand for the whole elided line.
    const QVariantMap attributes = m_text.attributesAtIndex(start);
    const QVariant color = attributes.value(NSForegroundColorAttributeName);
    if (color.metaType() == QMetaType::fromType<QColor>())
        painter.setPen(color.value<QColor>());
    QFont drawn = font;
    drawn.setUnderline(attributes.value(NSUnderlineStyleAttributeName).toInt() != 0);
    painter.setFont(drawn);
    const QFontMetricsF metrics(drawn);
    // Measured after eliding, so that the shortened text is what gets aligned.
    const qreal width = metrics.horizontalAdvance(text);
    qreal x = rect.left();
    if (m_style.alignment & Qt::AlignHCenter)
        x += (rect.width() - width) / 2;
    else if (m_style.alignment & Qt::AlignRight)
        x += rect.width() - width;
    // drawText places the baseline, hence the ascent added to the line's top.
    painter.drawText(QPointF(x, rect.top() + line.y() + line.ascent()), text);
    painter.restore();
}
