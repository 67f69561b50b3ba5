#include "Categories/NSString+MD5.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace NSStringMD5 {

QString MD5String(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // The digest has always been taken over a C string: a zero byte ends it.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace NSStringMD5
