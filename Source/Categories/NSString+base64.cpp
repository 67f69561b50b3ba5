/*
 * Text is encoded through its UTF-8 bytes and comes back in two stages: it is reduced to unpadded
 * ASCII and decoded to bytes, then those bytes are read as strict UTF-8. An empty optional reports
 * failure, while an empty value stands for empty or non-ASCII input.
 */
#include "Categories/NSString+base64.h"

#include "Categories/NSData+base64.h"
#include "Utils/ZVLogger.h"

#include <QStringDecoder>

#include <algorithm>
#include <exception>

namespace NSStringbase64 {

QString encodeBase64(const QString &text)
{
    // A failed encoding gives an empty text, which a caller cannot tell from the encoding of empty
    // input.
    return NSDatabase64::encodeBase64(text.toUtf8()).value_or(QString());
}

std::optional<QByteArray> decodeBase64ToData(const QString &text)
{
    try {
        QString stripped = text;
        stripped.remove(QLatin1Char('='));
        // Checked before toLatin1(), which would replace characters beyond Latin-1 instead of
        // reporting them.
        const bool ascii = std::all_of(stripped.cbegin(), stripped.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            return QByteArray();
        return NSDatabase64::decodeBase64(stripped.toLatin1());
    } catch (const std::exception &exception) {
        ZVLogger::error(QStringLiteral("Error occured while tring to decoding base 32 data: %1")
                            .arg(QString::fromLocal8Bit(exception.what())));
        return std::nullopt;
    }
}

std::optional<QString> decodeBase64ToString(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const std::optional<QByteArray> bytes = decodeBase64ToData(text);
    if (!bytes)
        return std::nullopt;
    if (bytes->isEmpty())
        return QString();
    // Stateless makes a multi-byte sequence cut off at the end an error instead of a wait for more
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString decoded = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace NSStringbase64
