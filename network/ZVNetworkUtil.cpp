/*
 * Derives the device identifier, stores and reads the OAuth tokens, and extracts the error number
 * from a decoded reply. getDeviceID() runs the UUID through CRC32() and cloudDeviceId(), while the
 * token methods work on two separate stores: the shared settings and the keychain. Both settings
 * savers restrict the file before they write, and that order must stay. The UUID override is the
 * one piece of state kept here, under its own mutex.
 */
#include "network/ZVNetworkUtil.h"

#include "Categories/NSString+base64.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVKeychainUtil.h"
#include "Utils/ZVLogger.h"
#include "network/ZorviaNetwork.h"
#include "platform/FolderMaker.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QMutex>
#include <QVariantMap>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

QMutex uuidMutex;
// Kept apart from the value because an override may itself be empty, meaning that the machine has
// no UUID; the optional alone could not tell that from no override.
bool uuidOverridden = false;
std::optional<QString> uuidOverride;

platform::UserDefaults &sharedDefaults()
{
    return NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
}

// The settings file that holds the tokens, and its folder, are readable by
// their owner only. A missing file is made here, empty and 0600, so the
// first token never lands in a file the umask left open; an existing file
// keeps its mode across the settings' atomic rewrites once it is 0600.
void makeTokenStoreOwnerOnly()
{
    const QString path = sharedDefaults().filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (platform::FolderMaker::makePath(folder, 0700) != 0) {
        ZVLogger::error(QStringLiteral("token settings folder cannot be made: %1").arg(folder));
        return;
    }
    const QByteArray folderBytes = QFile::encodeName(folder);
    // Covers a folder that already existed with a wider mode; unlike the mode given at creation,
    // chmod is not reduced by the umask.
    if (::chmod(folderBytes.constData(), 0700) != 0)
        ZVLogger::error(QStringLiteral("token settings folder cannot be made owner-only: %1").arg(folder));
    const QByteArray pathBytes = QFile::encodeName(path);
    // O_EXCL makes the call fail when the file exists, so a descriptor means that the file is new
    // and stored tokens are never overwritten by the empty list below. The umask can only take
    // bits away from 0600.
    const int fd = ::open(pathBytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        // An empty dictionary is written instead of leaving zero bytes, so that the new file is
        // already a property list.
        const QByteArray empty = platform::PropertyList::toData(QVariantMap());
        const bool written = ::write(fd, empty.constData(), size_t(empty.size())) == empty.size();
        ::close(fd);
        if (!written)
            ZVLogger::error(QStringLiteral("token settings file cannot be written: %1").arg(path));
        sharedDefaults().synchronize();
    }
    // Runs for a file that was there before as well, where the open above failed and the mode may
    // still be wider.
    if (::chmod(pathBytes.constData(), 0600) != 0)
        ZVLogger::error(QStringLiteral("token settings file cannot be made owner-only: %1").arg(path));
}

} // namespace

QString ZVNetworkUtil::getDeviceID()
{
    return cloudDeviceId(deviceUUID());
}

std::optional<QString> ZVNetworkUtil::deviceUUID()
{
    {
        // The lock covers only the override; it is released before the system is asked for its
        // UUID.
        const QMutexLocker locker(&uuidMutex);
        if (uuidOverridden)
            return uuidOverride;
    }
    const QString uuid = platform::SystemInfo::platformUUID();
    // An empty UUID becomes none, so that cloudDeviceId() returns an empty text instead of the
    // checksum of nothing, which would be fifteen zeros.
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid;
}

void ZVNetworkUtil::setDeviceUUIDOverride(std::optional<QString> uuid)
{
    const QMutexLocker locker(&uuidMutex);
    uuidOverridden = true;
    uuidOverride = std::move(uuid);
}

void ZVNetworkUtil::resetDeviceUUIDOverride()
{
    const QMutexLocker locker(&uuidMutex);
    uuidOverridden = false;
    uuidOverride.reset();
}

QString ZVNetworkUtil::cloudDeviceId(const std::optional<QString> &uuid)
{
    if (!uuid)
        return QString();
    const QString hex = CRC32(uuid->toUtf8());
    // Goes from hexadecimal to decimal: a checksum of cbf43926 becomes 3421780262, ten digits, and
    // five zeros in front give 000003421780262. A 32-bit checksum has at most ten digits, so at
    // least five zeros lead.
    const QString decimal = QString::number(hex.toULongLong(nullptr, 16));
    if (decimal.size() <= 14)
        return QString(15 - decimal.size(), QLatin1Char('0')) + decimal;
    return decimal.left(15);
}

QString ZVNetworkUtil::CRC32(const QByteArray &data)
{
    // With a null buffer zlib returns the starting value for a checksum; empty data leaves it at 0
    // and gives the text "0".
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    return QString::number(qulonglong(crc), 16);
}

std::optional<QString> ZVNetworkUtil::fetchUserDefaultsAccessToken()
{
    const QVariant stored = sharedDefaults().objectForKey(kAccessTokenKey);
    if (!stored.isValid())
        return std::nullopt;
    // Text that does not decode gives an empty token, not none, so none keeps meaning that the key
    // is absent.
    return NSStringbase64::decodeBase64ToString(stored.toString()).value_or(QString());
}

void ZVNetworkUtil::saveUserDefaultsAccessToken(const QString &token)
{
    // Must come before the write, so that the token goes into a file whose mode has already been
    // narrowed.
    makeTokenStoreOwnerOnly();
    // Encoded to match fetchUserDefaultsAccessToken(), which decodes; the refresh token is stored
    // and read without this step.
    sharedDefaults().setObjectForKey(NSStringbase64::encodeBase64(token), kAccessTokenKey);
}

std::optional<QString> ZVNetworkUtil::fetchUserDefaultsRefreshToken()
{
    const QVariant stored = sharedDefaults().objectForKey(kRefreshTokenKey);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void ZVNetworkUtil::saveUserDefaultsRefreshToken(const QString &token)
{
    makeTokenStoreOwnerOnly();
    sharedDefaults().setObjectForKey(token, kRefreshTokenKey);
}

void ZVNetworkUtil::deleteUserDefaultsToken()
{
    // Clears the settings only; tokens in the keychain are removed by deleteTokenWithError().
    sharedDefaults().removeObjectForKey(kAccessTokenKey);
    sharedDefaults().removeObjectForKey(kRefreshTokenKey);
}

std::optional<QString> ZVNetworkUtil::fetchAccessTokenWithError(platform::Error *error)
{
    return ZVKeychainUtil::fetchKeyStrWithServiceAndAccountError(kTokenService, kAccessTokenAccount, error);
}

bool ZVNetworkUtil::saveAccessTokenWithError(const QString &token, platform::Error *error)
{
    return ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(token, kTokenService, kAccessTokenAccount, error);
}

std::optional<QString> ZVNetworkUtil::fetchRefreshTokenWithError(platform::Error *error)
{
    return ZVKeychainUtil::fetchKeyStrWithServiceAndAccountError(kTokenService, kRefreshTokenAccount, error);
}

bool ZVNetworkUtil::saveRefreshTokenWithError(const QString &token, platform::Error *error)
{
    return ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(token, kTokenService, kRefreshTokenAccount, error);
}

void ZVNetworkUtil::deleteTokenWithError(platform::Error *error)
{
    ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(kTokenService, kAccessTokenAccount, error);
    // Runs whatever the first deletion did, so a failure on the access token does not leave the
    // refresh token behind.
    ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(kTokenService, kRefreshTokenAccount, error);
}

std::optional<QString> ZVNetworkUtil::accountErrorStatus(const QVariant &response)
{
    // Raw bytes from a plain reply end here. The caller gets none, the same answer as for a reply
    // without an error.
    if (response.typeId() != QMetaType::QVariantMap) {
        // The reply's text is left out: a reply may carry a token.
        ZVLogger::debug(QStringLiteral("accountErrorStatus response format error = %1")
                            .arg(QString::fromLatin1(response.typeName() ? response.typeName() : "(null)")));
        return std::nullopt;
    }
    // A missing entry or text that is no number converts to 0 and counts as no error; both 901 and
    // "901" give "901".
    const qint64 number = response.toMap().value(QStringLiteral("errno")).toLongLong();
    if (number == 0)
        return std::nullopt;
    return QString::number(number);
}
