#pragma once
// File identity hashes: recognise the same picture on both sides of a photo
// sync from its name, its size and its first 100 bytes, without reading the
// whole file. The phone computes the same hashes, so the hashed text and the
// digest form are fixed:
//   full hash   = MD5String(lower-cased file name + decimal size + Base64 of the first 100 bytes)
//   simple hash = MD5String(decimal size + Base64 of the first 100 bytes)
// Every operation is synchronous, keeps no state and may run on any thread.

#include "platform/Error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// Asked for in a hash's key list, its value is the Base64 text of the file's
// first 100 bytes.
extern const QString NSURLFirst100BytesBase64EncodedStringKey;

namespace NSFileManagerMD5 {

// Resource keys a hash can be built from, besides the one above.
extern const QString NSURLPathKey;     // the path as given (text)
extern const QString NSURLNameKey;     // the last path component (text)
extern const QString NSURLFileSizeKey; // size in bytes (number)
extern const QString NSURLContentModificationDateKey;

using AppendingBlock = std::function<QVariant(const QString &key, const QVariant &value)>;

// Appends the description of each key's value, in list order and with no
// separator, and answers the MD5String of the whole text. None for a missing
// path or a folder; none with the error filled in when the file's attributes
// cannot be read. A key that names no known resource contributes "(null)".
std::optional<QString> getMD5WithFilePathResourceKeysErrorAppendingBlock(const QString &path,
                                                                         const QStringList &resourceKeys,
                                                                         platform::Error *error,
                                                                         const AppendingBlock &appendingBlock = {});
std::optional<QString> getMD5WithFilePath(const QString &path);
std::optional<QString> getSimpleMD5WithFilePath(const QString &path);
// The full hash that a file of this name holding these bytes would have,
// without writing it anywhere.
QString getMD5WithFileNameData(const QString &fileName, const QByteArray &bytes);
// The full hash of a file of this name and size whose first bytes are head
// (only its first 100 bytes count).
QString getMD5WithFileNameSizeHead(const QString &fileName, qint64 size, const QByteArray &head);
// Standard Base64 of up to the first 100 bytes; empty for an empty file, none
// when the file cannot be opened for reading.
std::optional<QString> getFirst100BytesBase64EncodedStringWithFilePath(const QString &path);

} // namespace NSFileManagerMD5
