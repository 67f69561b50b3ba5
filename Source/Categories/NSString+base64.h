#pragma once
// Base64 of texts: the UTF-8 bytes of a text encoded as NSData(base64) does,
// and the tolerant decoding back to bytes or to text. The cloud request
// library keeps the access token in this form in the shared settings.

#include <QByteArray>
#include <QString>
#include <optional>

namespace NSStringbase64 {

QString encodeBase64(const QString &text);
// Every "=" is dropped and other characters outside the alphabet are skipped;
// a text holding anything but 7-bit ASCII decodes to empty bytes.
std::optional<QByteArray> decodeBase64ToData(const QString &text);
// The decoded bytes as UTF-8 text; empty for empty input or empty bytes, none
// when the bytes are not valid UTF-8.
std::optional<QString> decodeBase64ToString(const QString &text);

} // namespace NSStringbase64
