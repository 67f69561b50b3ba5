/*
 * Stores 64-bit integers as raw memory images; the signed versions go through the unsigned ones by
 * casts that keep the bit pattern, so -1 comes back as -1.
 */
#include "Categories/NSFileHandle+VTExtension.h"

#include <QtEndian>
#include <cstring>

namespace NSFileHandleVTExtension {

quint64 readUInteger(QIODevice &file)
{
    unsigned char bytes[8] = {};
    const qint64 read = file.read(reinterpret_cast<char *>(bytes), 8);
    // A read error (-1) ends here like the end of the file.
    if (read <= 0)
        return 0;
    // The bytes read fill the value from its lowest byte up, in host order.
    quint64 value = 0;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Two bytes 01 02 give 0x0201, which is 513.
        std::memcpy(&value, bytes, size_t(read));
    } else {
        for (qint64 i = 0; i < read; ++i)
            value |= quint64(bytes[i]) << (8 * (7 - i));
    }
    return value;
}

qint64 readInteger(QIODevice &file)
{
    return qint64(readUInteger(file));
}

void writeUInteger(QIODevice &file, quint64 value)
{
    file.write(reinterpret_cast<const char *>(&value), sizeof value);
}

void writeInteger(QIODevice &file, qint64 value)
{
    writeUInteger(file, quint64(value));
}

} // namespace NSFileHandleVTExtension
