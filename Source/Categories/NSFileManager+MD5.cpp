/*
 * Builds a text from descriptions of a file's properties and hashes that text. The general routine
 * walks a key list, taking the prefix from the file's content and the other values from a single
 * stat result; the two path-based hashes are fixed key lists handed to it.
 * getMD5WithFileNameSizeHead composes the same text from values already in memory, so it and
 * getMD5WithFilePath have to change together.
 */
#include "Categories/NSFileManager+MD5.h"

#include "Categories/NSObject+Description.h"
#include "Categories/NSString+MD5.h"
#include "platform/LocalZone.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

const QString NSURLFirst100BytesBase64EncodedStringKey =
    QStringLiteral("NSFileManager+MD5_NSURLFirst100BytesBase64EncodedStringKey");

namespace NSFileManagerMD5 {

const QString NSURLPathKey = QStringLiteral("NSURLPathKey");
const QString NSURLNameKey = QStringLiteral("NSURLNameKey");
const QString NSURLFileSizeKey = QStringLiteral("NSURLFileSizeKey");
const QString NSURLContentModificationDateKey = QStringLiteral("NSURLContentModificationDateKey");
namespace {

constexpr qint64 IdentityPrefixLength = 100;

QVariant resourceValue(const struct stat &attributes, const QString &path, const QString &key)
{
    if (key == NSURLPathKey)
        return path;
    if (key == NSURLNameKey)
        return QFileInfo(path).fileName();
    if (key == NSURLFileSizeKey)
        return static_cast<qint64>(attributes.st_size);
    // Seconds and nanoseconds are joined into milliseconds, dropping the rest: 5 s and 250000000
    // ns give 5250.
    if (key == NSURLContentModificationDateKey)
        return platform::LocalZone::fromMSecsSinceEpoch(static_cast<qint64>(attributes.st_mtim.tv_sec) * 1000 +
                                                        attributes.st_mtim.tv_nsec / 1000000);
    return {};
}

} // namespace

std::optional<QString> getFirst100BytesBase64EncodedStringWithFilePath(const QString &path)
{
    // Only regular files are opened: opening a named pipe would wait for a
    // writer that may never come.
    struct stat attributes = {};
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0 || !S_ISREG(attributes.st_mode))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A shorter file gives fewer bytes; a full 100 bytes become 136 Base64 characters, padding
    // included.
    const QByteArray head = file.read(IdentityPrefixLength);
    return QString::fromLatin1(head.toBase64());
}

std::optional<QString> getMD5WithFilePathResourceKeysErrorAppendingBlock(const QString &path,
                                                                         const QStringList &resourceKeys,
                                                                         platform::Error *error,
                                                                         const AppendingBlock &appendingBlock)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    // Read the attributes once more, as one system call, so that a file that
    // vanished in between is reported, not hashed.
    struct stat attributes = {};
    // stat follows symbolic links, so a link is measured by its target, while the name still comes
    // from the path as given.
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0) {
        // Saved at once, because later library calls may overwrite errno.
        const int code = errno;
        if (error)
            *error = platform::Error(
                QStringLiteral("NSPOSIXErrorDomain"), code,
                {{platform::Error::FilePathKey, path},
                 {platform::Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(code))}});
        return std::nullopt;
    }

    QString text;
    for (const QString &key : resourceKeys) {
        QVariant value;
        if (key == NSURLFirst100BytesBase64EncodedStringKey) {
            // When the prefix cannot be had, as for a named pipe or an unreadable file, value
            // stays null and the hash is still made.
            if (const auto base64 = getFirst100BytesBase64EncodedStringWithFilePath(path))
                value = *base64;
        } else {
            value = resourceValue(attributes, path, key);
        }
        // The block sees each value, null ones included, and what it returns replaces the value in
        // the text. An empty std::function must not be called, hence the test.
        if (appendingBlock)
            value = appendingBlock(key, value);
        // With no separator, the order of resourceKeys is part of the hash.
        text += NSObjectDescription::description(value);
    }
    return NSStringMD5::MD5String(text);
}

std::optional<QString> getMD5WithFilePath(const QString &path)
{
    platform::Error error;
    return getMD5WithFilePathResourceKeysErrorAppendingBlock(
        path, {NSURLPathKey, NSURLFileSizeKey, NSURLFirst100BytesBase64EncodedStringKey}, &error,
        [](const QString &key, const QVariant &value) -> QVariant {
            // Reduces the path to its lower-cased name, so the folder has no influence:
            // "/a/IMG_1.JPG" contributes "img_1.jpg".
            if (key == NSURLPathKey)
                return QFileInfo(value.toString()).fileName().toLower();
            return value;
        });
}

QString getMD5WithFileNameData(const QString &fileName, const QByteArray &bytes)
{
    // The size comes from the full data; the callee cuts the bytes down to the prefix.
    return getMD5WithFileNameSizeHead(fileName, qint64(bytes.size()), bytes);
}

QString getMD5WithFileNameSizeHead(const QString &fileName, qint64 size, const QByteArray &head)
{
    // Must match the key order and formatting of getMD5WithFilePath. "A.JPG" holding the three
    // bytes "abc" gives the text "a.jpg3YWJj". The size is passed separately because head may be
    // only the start of the file.
    const QString text =
        NSObjectDescription::description(QFileInfo(fileName).fileName().toLower()) +
        NSObjectDescription::description(QVariant(size)) +
        NSObjectDescription::description(QString::fromLatin1(head.left(IdentityPrefixLength).toBase64()));
    return NSStringMD5::MD5String(text);
}

std::optional<QString> getSimpleMD5WithFilePath(const QString &path)
{
    platform::Error error;
    // Without the name, renamed copies of a file hash alike.
    return getMD5WithFilePathResourceKeysErrorAppendingBlock(
        path, {NSURLFileSizeKey, NSURLFirst100BytesBase64EncodedStringKey}, &error);
}

} // namespace NSFileManagerMD5
