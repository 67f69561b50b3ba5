#pragma once
// Base64 of byte buffers: the standard alphabet with "=" padding and no line
// breaks when encoding; a tolerant decoder that skips every byte outside the
// alphabet ("=", line breaks, spaces …) and decodes a short final group of 2
// or 3 characters to 1 or 2 bytes. The cloud token is stored in this form.
// Pure functions; any thread.

#include <QByteArray>
#include <QString>
#include <optional>

namespace NSDatabase64 {

// 4 × ceil(n / 3) characters; empty data gives the empty text. None only when
// the work could not be done (memory).
std::optional<QString> encodeBase64(const QByteArray &data);
// The decoded bytes; none only when the work could not be done.
std::optional<QByteArray> decodeBase64(const QByteArray &data);

} // namespace NSDatabase64
