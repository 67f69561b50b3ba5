/*
 * Adds link and underline attributes to a copy of a text, and builds the attribute maps for
 * link-style titles, which differ only in the colour handed to titleAttributes.
 */
#include "Categories/NSAttributedString+Hyperlink.h"

#include "Categories/NSColor+VTExtension.h"

namespace NSAttributedStringHyperlink {

namespace {

// The hex digits are given without a leading "#". Each call builds a new map, so a caller may
// change its own.
QVariantMap titleAttributes(const QString &hex)
{
    ZVParagraphStyle centred;
    centred.alignment = Qt::AlignHCenter;
    return {
        {NSFontSizeAttribute, 14},
        {NSForegroundColorAttributeName, QVariant::fromValue(NSColorVTExtension::colorWithHex(hex))},
        {NSParagraphStyleAttributeName, QVariant::fromValue(centred)},
    };
}

} // namespace

ZVAttributedString hyperlinkFromattributedStringWithURL(const std::optional<ZVAttributedString> &text,
                                                        const std::optional<QUrl> &url)
{
    ZVAttributedString linked = text.value_or(ZVAttributedString());
    // Only an absent URL becomes "#"; an empty QUrl that is present is kept as it is.
    const QUrl target = url.value_or(QUrl(QStringLiteral("#")));
    // The range covers the whole text, so it has length 0 when the text is absent or empty.
    linked.addAttributeValueRange(NSLinkAttributeName, target, 0, linked.length());
    linked.addAttributeValueRange(NSUnderlineStyleAttributeName, 1, 0, linked.length());
    return linked;
}

QVariantMap titleNormalAttrDict()
{
    return titleAttributes(QStringLiteral("5c85e5"));
}

QVariantMap titleHightlightAttrDict()
{
    return titleAttributes(QStringLiteral("4972d2"));
}

} // namespace NSAttributedStringHyperlink
