/*
 * Compresses and expands whole byte buffers in memory with zlib. Both directions follow one
 * pattern: set up a z_stream over the input, run it in a loop that enlarges the output buffer when
 * full, release the stream, then cut the buffer to the bytes produced. The stream's total_out
 * serves as the write position throughout.
 */
#include "Categories/NSData+Gzip.h"

#include <limits>
#include <zlib.h>

namespace NSDataGzip {

namespace {

constexpr qsizetype DeflateChunk = 16384;
constexpr int GzipWindowBits = 15 + 16;       // 32 KiB window, gzip header and trailer
constexpr int AutoDetectWindowBits = 15 + 32; // 32 KiB window, zlib or gzip header
constexpr int MemoryLevel = 8;

// Guards the casts to avail_in, which would otherwise drop the high bits of a larger size.
bool fitsZlibCount(const QByteArray &data)
{
    return static_cast<quint64>(data.size()) <= std::numeric_limits<uInt>::max();
}

} // namespace

std::optional<QByteArray> gzipDeflate(const QByteArray &data)
{
    if (data.isEmpty())
        return data;
    if (!fitsZlibCount(data))
        return std::nullopt;
    // Zeroed allocator fields make zlib use its default memory functions.
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, MemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return std::nullopt;

    QByteArray output(DeflateChunk, Qt::Uninitialized);
    do {
        if (static_cast<qsizetype>(stream.total_out) >= output.size())
            output.resize(output.size() + DeflateChunk);
        // Recomputed on each pass because resize may move the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(output.data()) + stream.total_out;
        stream.avail_out = static_cast<uInt>(output.size() - static_cast<qsizetype>(stream.total_out));
        // All input is already present, so every call asks to finish. A completely filled buffer
        // may mean more output is pending, hence another pass with 16384 more bytes.
        deflate(&stream, Z_FINISH);
    } while (stream.avail_out == 0);

    deflateEnd(&stream);
    output.truncate(static_cast<qsizetype>(stream.total_out));
    return output;
}

std::optional<QByteArray> gzipInflate(const QByteArray &data)
{
    if (data.isEmpty())
        return data;
    if (!fitsZlibCount(data))
        return std::nullopt;
    // The first guess is one and a half times the input: 1000 bytes get a 1500-byte buffer, which
    // then grows by 500.
    const qsizetype half = data.size() / 2;
    // Grow by at least one byte, so a one-byte input cannot stall the loop.
    const qsizetype growth = std::max<qsizetype>(half, 1);
    QByteArray output(data.size() + half, Qt::Uninitialized);

    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    if (inflateInit2(&stream, AutoDetectWindowBits) != Z_OK)
        return std::nullopt;

    bool done = false;
    while (!done) {
        if (static_cast<qsizetype>(stream.total_out) >= output.size())
            output.resize(output.size() + growth);
        stream.next_out = reinterpret_cast<Bytef *>(output.data()) + stream.total_out;
        stream.avail_out = static_cast<uInt>(output.size() - static_cast<qsizetype>(stream.total_out));
        // Input that ends early eventually yields Z_BUF_ERROR, as no progress is possible, and
        // this leaves the loop with done still false.
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END)
            done = true;
        else if (status != Z_OK)
            break;
    }
    // inflateEnd stands first so the stream is released on failure too.
    if (inflateEnd(&stream) != Z_OK || !done)
        return std::nullopt;
    output.truncate(static_cast<qsizetype>(stream.total_out));
    return output;
}

} // namespace NSDataGzip
