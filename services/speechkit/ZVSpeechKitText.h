#pragma once
// Text in the encodings the kit's results use (GB 2312, UTF-8), converted
// strictly: a byte that does not convert, or a sequence cut short, gives no
// text at all rather than a guess.

#include <QByteArray>
#include <optional>

namespace ZVSpeechKitText {

// The bytes converted from one iconv encoding name to another.
std::optional<QByteArray> convert(const QByteArray &bytes, const char *to, const char *from);

} // namespace ZVSpeechKitText
