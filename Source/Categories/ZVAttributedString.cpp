/*
 * Attributes are stored as spans in the order they were added, overlaps included, and are resolved
 * only on request. attributesAtIndex replays the spans for one position, runs cuts the text at the
 * span edges and asks it once per piece, and formats turns those runs into Qt character formats,
 * filling in the default font where none is set.
 */
#include "Categories/ZVAttributedString.h"

#include <QTextCharFormat>
#include <QUrl>
#include <algorithm>
#include <set>

ZVAttributedString::ZVAttributedString(const QString &string, const QVariantMap &attributes) : m_string(string)
{
    addAttributesRange(attributes, 0, string.size());
}

void ZVAttributedString::addAttributeValueRange(const QString &name, const QVariant &value, qsizetype start,
                                                qsizetype length)
{
    // In a text of 5, start 3 with length 10 is stored as 3 to 5, and start -2 with length 4 as 0
    // to 2. Since the end is never below the start, a negative length leaves an empty range, which
    // is not stored.
    const qsizetype from = std::clamp<qsizetype>(start, 0, m_string.size());
    const qsizetype to = std::clamp<qsizetype>(start + length, from, m_string.size());
    if (to > from)
        m_spans.append({from, to - from, name, value});
}

void ZVAttributedString::addAttributesRange(const QVariantMap &attributes, qsizetype start, qsizetype length)
{
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        addAttributeValueRange(it.key(), it.value(), start, length);
}

QVariantMap ZVAttributedString::attributesAtIndex(qsizetype index) const
{
    QVariantMap result;
    for (const Span &span : m_spans) {
        // The end is exclusive. Inserting under the same name overwrites, which is how a later
        // span wins, name by name; an index outside the text gives an empty map.
        if (index >= span.start && index < span.start + span.length)
            result.insert(span.name, span.value);
    }
    return result;
}

QList<ZVAttributedString::Run> ZVAttributedString::runs() const
{
    // The set sorts the edges and drops duplicates. With a font over 0 to 10 and a colour over 3
    // to 6, the cuts 0, 3, 6, 10 give three runs; an empty text has the single cut 0 and so no
    // runs.
    std::set<qsizetype> cuts = {0, m_string.size()};
    for (const Span &span : m_spans) {
        cuts.insert(span.start);
        cuts.insert(span.start + span.length);
    }
    QList<Run> result;
    for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
        const qsizetype start = *it;
        const qsizetype end = *std::next(it);
        // No span begins or ends between two neighbouring cuts, so the first index speaks for the
        // whole piece.
        const QVariantMap attributes = attributesAtIndex(start);
        // Equal neighbours are joined: the same colour added over 0 to 5 and again over 5 to 10
        // gives one run.
        if (!result.isEmpty() && result.last().attributes == attributes)
            result.last().length += end - start;
        else
            result.append({start, end - start, attributes});
    }
    return result;
}

QFont ZVAttributedString::defaultFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    return font;
}

QFont ZVAttributedString::fontAtIndex(qsizetype index) const
{
    const QVariant font = attributesAtIndex(index).value(NSFontAttributeName);
    // The type must match exactly; a value of another type counts as no font.
    return font.metaType() == QMetaType::fromType<QFont>() ? font.value<QFont>() : defaultFont();
}

ZVParagraphStyle ZVAttributedString::paragraphStyle() const
{
    // An empty text stores no spans, so index 0 finds nothing there and the default style results.
    const QVariant style = attributesAtIndex(0).value(NSParagraphStyleAttributeName);
    return style.metaType() == QMetaType::fromType<ZVParagraphStyle>() ? style.value<ZVParagraphStyle>()
                                                                       : ZVParagraphStyle();
}

QList<QTextLayout::FormatRange> ZVAttributedString::formats() const
{
    QList<QTextLayout::FormatRange> result;
    for (const Run &run : runs()) {
        QTextCharFormat format;
        // The font goes in first because setFont also sets the underline property and would undo
        // setFontUnderline below.
        format.setFont(fontAtIndex(run.start));
        const QVariant color = run.attributes.value(NSForegroundColorAttributeName);
        if (color.metaType() == QMetaType::fromType<QColor>())
            format.setForeground(color.value<QColor>());
        if (run.attributes.value(NSUnderlineStyleAttributeName).toInt() != 0)
            format.setFontUnderline(true);
        const QVariant link = run.attributes.value(NSLinkAttributeName);
        if (link.isValid()) {
            format.setAnchor(true);
            format.setAnchorHref(link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl().toString()
                                                                                : link.toString());
        }
        result.append({int(run.start), int(run.length), format});
    }
    return result;
}
