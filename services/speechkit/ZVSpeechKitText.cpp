/*
 * Converts a whole byte string in one iconv call, with a descriptor opened and closed for that
 * call alone.
 */
#include "speechkit/ZVSpeechKitText.h"

#include <iconv.h>

namespace ZVSpeechKitText {

std::optional<QByteArray> convert(const QByteArray &bytes, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray in = bytes;
    // Four output bytes per input byte cover every pair of these encodings.
    QByteArray out(in.size() * 4 + 4, '\0');
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1) || inLeft != 0)
        return std::nullopt;
    // iconv counts outLeft down as it writes: 5 ASCII bytes get a buffer of 24, leave 19 and are
    // cut to 5.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

} // namespace ZVSpeechKitText
