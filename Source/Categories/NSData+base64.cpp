/*
 * Converts between bytes and Base64 text, leaving encoding to Qt and decoding with a lookup table
 * of its own. Both public functions turn an exception into a log entry and an empty optional, so
 * callers need no handler.
 */
#include "Categories/NSData+base64.h"

#include "Utils/ZVLogger.h"

#include <array>
#include <exception>

namespace NSDatabase64 {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qint8 NotInAlphabet = -1;

// Inverts the alphabet: 'A' maps to 0 and '/' to 63, and the other bytes keep -1. It is evaluated
// at compile time.
constexpr std::array<qint8, 256> decodingTable()
{
    std::array<qint8, 256> table{};
    for (auto &entry : table)
        entry = NotInAlphabet;
    for (qint8 i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = i;
    return table;
}

QByteArray decoded(const QByteArray &data)
{
    static constexpr std::array<qint8, 256> table = decodingTable();
    QByteArray bytes;
    // An upper bound that avoids regrowth: 7 characters reserve 6 bytes and yield 5.
    bytes.reserve(data.size() / 4 * 3 + 3);
    quint32 group = 0;
    int count = 0;
    for (const char c : data) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const qint8 value = table[static_cast<unsigned char>(c)];
        if (value == NotInAlphabet)
            continue;
        // Each character adds six bits, so four make three bytes: "TWFu" is 19, 22, 5, 46, giving
        // 0x4D616E, "Man".
        group = (group << 6) | static_cast<quint32>(value);
        if (++count == 4) {
            bytes.append(static_cast<char>((group >> 16) & 0xFF));
            bytes.append(static_cast<char>((group >> 8) & 0xFF));
            bytes.append(static_cast<char>(group & 0xFF));
            group = 0;
            count = 0;
        }
    }
    // A final group of 3 characters holds 2 bytes, of 2 characters 1 byte; a
    // single character holds no whole byte.
    if (count == 3) {
        // Moves the 18 bits up to the 24-bit layout used above; "TWE" gives "Ma".
        group <<= 6;
        bytes.append(static_cast<char>((group >> 16) & 0xFF));
        bytes.append(static_cast<char>((group >> 8) & 0xFF));
    } else if (count == 2) {
        // Twelve bits move up likewise, and only the top byte counts: "TQ" gives "M".
        group <<= 12;
        bytes.append(static_cast<char>((group >> 16) & 0xFF));
    }
    return bytes;
}

} // namespace

std::optional<QString> encodeBase64(const QByteArray &data)
{
    try {
        return QString::fromLatin1(data.toBase64());
    } catch (const std::exception &exception) {
        ZVLogger::error(QStringLiteral("Error occured while tring to encode base 32 data: %1")
                            .arg(QString::fromLocal8Bit(exception.what())));
        return std::nullopt;
    }
}

std::optional<QByteArray> decodeBase64(const QByteArray &data)
{
    try {
        return decoded(data);
    } catch (const std::exception &exception) {
        ZVLogger::error(QStringLiteral("error occured while decoding base 32 string: %1")
                            .arg(QString::fromLocal8Bit(exception.what())));
        return std::nullopt;
    }
}

} // namespace NSDatabase64
