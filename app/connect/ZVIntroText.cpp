/*
 * Measures and draws attributed text through QTextLayout, builds attribute maps, and fills format
 * slots while noting where values land. The link attributes extend the plain ones, and the ranges
 * from fillFormat index into the filled text, so a caller can style just the inserted parts.
 */
#include "connect/ZVIntroText.h"

#include "Categories/NSMutableParagraphStyle+ZVStyle.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace ZVIntroText {

QSizeF naturalSize(const ZVAttributedString &text)
{
    if (text.isEmpty())
        return {};
    QTextLayout layout(text.string(), text.fontAtIndex(0));
    layout.setFormats(text.formats());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal height = 0;
    qreal width = 0;
    while (line.isValid()) {
        // Wide enough that lines end only at forced breaks; the loop stops when createLine has no
        // text left.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, height));
        width = std::max(width, line.naturalTextWidth());
        height += line.height();
        line = layout.createLine();
    }
    layout.endLayout();
    return QSizeF(std::ceil(width), std::ceil(height));
}

void drawAt(QPainter &painter, const ZVAttributedString &text, const QPointF &topLeft)
{
    if (text.isEmpty())
        return;
    QTextLayout layout(text.string(), text.fontAtIndex(0));
    layout.setFormats(text.formats());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Just one line is created, so text after a forced break is not drawn, though naturalSize
    // counts it.
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    layout.draw(&painter, topLeft);
}

QVariantMap plainAttributes(const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    // Only the alignment departs from the default style.
    ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    style.alignment = alignment;
    return {{NSFontAttributeName, font},
            {NSForegroundColorAttributeName, colour},
            {NSParagraphStyleAttributeName, QVariant::fromValue(style)}};
}

QVariantMap linkAttributes(const QFont &font, const QColor &colour, const QVariant &link, Qt::Alignment alignment)
{
    QVariantMap attributes = plainAttributes(font, colour, alignment);
    attributes.insert(NSUnderlineStyleAttributeName, 1);
    attributes.insert(NSLinkAttributeName, link);
    return attributes;
}

Filled fillFormat(const QString &format, const QStringList &values)
{
    Filled filled;
    filled.ranges.fill({-1, 0}, values.size());
    static const QRegularExpression slot(QStringLiteral("%(?:(\\d+)\\$)?@"));
    qsizetype next = 0;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = slot.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        filled.text += format.mid(from, match.capturedStart() - from);
        // Only unnumbered slots advance next. "%2$@ and %1$@" with "A" and "Bob" gives "Bob and
        // A", with ranges (8, 1) and (0, 3). An index out of range, such as from "%0$@", drops the
        // slot from the text.
        const qsizetype index = match.captured(1).isEmpty() ? next++ : match.captured(1).toLongLong() - 1;
        if (index >= 0 && index < values.size()) {
            // A value used twice keeps its first place; the start is taken before the value is
            // appended.
            if (filled.ranges[index].first < 0)
                filled.ranges[index] = {filled.text.size(), values.at(index).size()};
            filled.text += values.at(index);
        }
        from = match.capturedEnd();
    }
    filled.text += format.mid(from);
    return filled;
}

} // namespace ZVIntroText
