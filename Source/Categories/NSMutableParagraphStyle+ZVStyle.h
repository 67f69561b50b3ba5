#pragma once
// The starting paragraph style of the application's text attribute sets;
// callers set alignment and line breaking on the copy they get.

#include "Categories/ZVParagraphStyle.h"

namespace NSMutableParagraphStyleZVStyle {

// Defaults, with tightening before truncation switched off. A new value each call.
ZVParagraphStyle defaultZorviaParagraphStyle();

} // namespace NSMutableParagraphStyleZVStyle
