#pragma once
// Linked, underlined texts and the two attribute sets of link-style buttons
// (normal and pressed titles).

#include "Categories/ZVAttributedString.h"

#include <QUrl>
#include <optional>

namespace NSAttributedStringHyperlink {

// A copy of the text linked to the URL and underlined over its whole length;
// no text counts as empty, no URL as "#".
ZVAttributedString hyperlinkFromattributedStringWithURL(const std::optional<ZVAttributedString> &text,
                                                        const std::optional<QUrl> &url);
// Size entry 14, colour #5c85e5, centred paragraph; no font entry, so the
// title keeps the default font of attributed text.
QVariantMap titleNormalAttrDict();
// The same with colour #4972d2.
QVariantMap titleHightlightAttrDict();

} // namespace NSAttributedStringHyperlink
