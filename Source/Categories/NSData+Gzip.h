#pragma once
// Gzip compression and decompression of byte buffers through zlib. The usage
// log compresses its day archives and event uploads with gzipDeflate; the
// statistics service reads them with any gzip reader. Decompression accepts a
// gzip or a zlib stream and never hands back partial output. Inputs must stay
// below 4 GiB (zlib counts in 32 bits). Pure functions; any thread.

#include <QByteArray>
#include <optional>

namespace NSDataGzip {

// A gzip stream (signature 1f 8b) at zlib's default level; empty input comes
// back unchanged; none when the compressor cannot start.
std::optional<QByteArray> gzipDeflate(const QByteArray &data);
// The bytes of the first gzip or zlib stream of data (anything after it is
// ignored); empty input comes back unchanged; none for a stream that is cut
// short, corrupt or not compressed at all.
std::optional<QByteArray> gzipInflate(const QByteArray &data);

} // namespace NSDataGzip
