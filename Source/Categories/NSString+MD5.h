#pragma once
// The upper-case MD5 text of a string. File identity hashes and the digest of
// a note's cloud text are compared with digests computed elsewhere, so the
// form is fixed: MD5 of the UTF-8 bytes up to the first zero byte, as 32
// upper-case hexadecimal digits in digest order.

#include <QString>

namespace NSStringMD5 {

QString MD5String(const QString &text);

} // namespace NSStringMD5
