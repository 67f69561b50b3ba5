#pragma once
// One 64-bit integer read or written at the current position of an open file,
// as 8 bytes in the host's byte order with nothing around them.

#include <QIODevice>

namespace NSFileHandleVTExtension {

// Up to 8 bytes become the low-order bytes of the result; at the end of the file, 0.
quint64 readUInteger(QIODevice &file);
qint64 readInteger(QIODevice &file);
void writeUInteger(QIODevice &file, quint64 value);
void writeInteger(QIODevice &file, qint64 value);

} // namespace NSFileHandleVTExtension
