/*
 * Measures plain text by wrapping it, with its attributes, in a ZVAttributedString. Sizes and
 * heights come from the attributed-text measurement at a given width, while widths come from a
 * ZVTextFrame too wide to wrap. The font forms turn the font into a one-entry attribute map and
 * call the attribute forms.
 */
#include "Categories/NSString+Geometrics.h"

#include "Categories/NSAttributedString+Geometrics.h"
#include "Categories/ZVTextFrame.h"
#include "Utils/ZVLogger.h"

#include <cmath>
#include <limits>

namespace NSStringGeometrics {

namespace {

// Stands for "no limit" when passed as a width or a height.
constexpr float kLargest = std::numeric_limits<float>::max();

QVariantMap fontAttributes(const QFont &font)
{
    return {{NSFontAttributeName, QVariant::fromValue(font)}};
}

} // namespace

QSizeF sizeForWidthHeightAttributes(const QString &text, float width, float height, const QVariantMap &attributes)
{
    return NSAttributedStringGeometrics::sizeForWidthHeightLine(ZVAttributedString(text, attributes), width, height,
                                                                nullptr);
}

float heightForWidthAttributes(const QString &text, float width, const QVariantMap &attributes)
{
    return float(sizeForWidthHeightAttributes(text, width, kLargest, attributes).height());
}

// The height has no influence on the result; line breaks come only from the text itself, as the
// frame's width is practically unlimited.
float widthForHeightAttributes(const QString &text, float /*height*/, const QVariantMap &attributes)
{
    if (text.isEmpty())
        return 0;
    ZVAttributedString unwrapped(text, attributes);
    // Rounding up keeps the answer from being narrower than the text: 41.2 becomes 42.
    return float(std::ceil(ZVTextFrame(unwrapped, kLargest).naturalWidth()));
}

QSizeF sizeForWidthHeightFont(const QString &text, float width, float height, const std::optional<QFont> &font)
{
    if (!font) {
        ZVLogger::error(QStringLiteral("[QString sizeForWidthHeightFont]: Error: cannot compute size with nil font"));
        return QSizeF(0, 0);
    }
    return sizeForWidthHeightAttributes(text, width, height, fontAttributes(*font));
}

// A missing font is logged by sizeForWidthHeightFont(), whose zero size makes the height 0.
float heightForWidthFont(const QString &text, float width, const std::optional<QFont> &font)
{
    return float(sizeForWidthHeightFont(text, width, kLargest, font).height());
}

float widthForHeightFont(const QString &text, float height, const std::optional<QFont> &font)
{
    // Checked here because this path bypasses sizeForWidthHeightFont() and would otherwise
    // dereference an empty optional.
    if (!font) {
        ZVLogger::error(QStringLiteral("[QString widthForHeightFont]: Error: cannot compute size with nil font"));
        return 0;
    }
    return widthForHeightAttributes(text, height, fontAttributes(*font));
}

} // namespace NSStringGeometrics
