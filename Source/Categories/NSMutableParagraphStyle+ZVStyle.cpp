/*
 * Starts from a default-constructed style and turns off one flag, leaving the other fields at
 * their defaults.
 */
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"

namespace NSMutableParagraphStyleZVStyle {

ZVParagraphStyle defaultZorviaParagraphStyle()
{
    ZVParagraphStyle style;
    style.allowsDefaultTighteningForTruncation = false;
    return style;
}

} // namespace NSMutableParagraphStyleZVStyle
