#include "cloud/ZVAccountFileManager.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "platform/FolderMaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <sys/stat.h>

namespace {

constexpr int kMaximumUserIDDigits = 20;

QString cloudDirPath()
{
    return QStringLiteral("%1/%2").arg(NSApplicationZorvia::applicationSupportFolder(),
                                       ZVAccountFileManager::kCloudDirName);
}

enum class Entry { Missing, RealFolder, Other };

// What is at the path itself, a symbolic link not followed.
Entry entryAt(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    return S_ISDIR(status.st_mode) ? Entry::RealFolder : Entry::Other;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

bool ZVAccountFileManager::isValidUserID(const QString &uid)
{
    if (uid.isEmpty() || uid.size() > kMaximumUserIDDigits)
        return false;
    bool nonZero = false;
    for (const QChar c : uid) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        nonZero = nonZero || c != QLatin1Char('0');
    }
    return nonZero;
}

QString ZVAccountFileManager::avatarFileNameWithUserIDKey(const QString &uid, const QString &avatarKey)
{
    // The database and SQLite's files beside it ("-journal", "-wal") start
    // with "<uid>.db"; a picture must never replace them.
    const bool takenByDatabase = avatarKey.startsWith(QStringLiteral("%1.db").arg(uid));
    if (isPlainName(avatarKey) && !takenByDatabase)
        return avatarKey;
    return QString::fromLatin1(QCryptographicHash::hash(avatarKey.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ZVAccountFileManager::cloudDir()
{
    const QString path = cloudDirPath();
    if (const int failure = platform::FolderMaker::makePath(path))
        ZVLogger::debug(QStringLiteral("create cloud folder failed: %1").arg(qt_error_string(failure)));
    return path;
}

QString ZVAccountFileManager::cloudAccountUserDirWithID(const QString &uid)
{
    if (!isValidUserID(uid))
        return QString();
    const QString path = QStringLiteral("%1/%2").arg(cloudDir(), uid);
    if (const int failure = platform::FolderMaker::makePath(path))
        ZVLogger::debug(QStringLiteral("create account folder failed: %1").arg(qt_error_string(failure)));
    return path;
}

QString ZVAccountFileManager::avatarPathWithUserIDKey(const QString &uid, const QString &avatarKey)
{
    if (!isValidUserID(uid))
        return QString();
    return QStringLiteral("%1/%2/%3").arg(cloudDirPath(), uid, avatarFileNameWithUserIDKey(uid, avatarKey));
}

bool ZVAccountFileManager::cloudAccountUserDirExistAvatar(const QString &uid, const QString &avatarKey)
{
    const QString path = avatarPathWithUserIDKey(uid, avatarKey);
    return !path.isNull() && QFileInfo(path).isFile();
}

bool ZVAccountFileManager::deleteCloudAccountUserDirWithID(const QString &uid)
{
    if (!isValidUserID(uid))
        return false;
    const QString root = cloudDirPath();
    switch (entryAt(root)) {
    case Entry::Missing:
        return true;
    case Entry::Other:
        ZVLogger::debug(QStringLiteral("cloud folder is no real folder, nothing deleted"));
        return false;
    case Entry::RealFolder:
        break;
    }
    const QString path = QStringLiteral("%1/%2").arg(root, uid);
    switch (entryAt(path)) {
    case Entry::Missing:
        return true;
    case Entry::Other:
        ZVLogger::debug(QStringLiteral("account folder of %1 is no real folder, nothing deleted").arg(uid));
        return false;
    case Entry::RealFolder:
        break;
    }
    // Removes links inside as links, never what they point at.
    if (QDir(path).removeRecursively())
        return true;
    ZVLogger::debug(QStringLiteral("delete account folder of %1 failed").arg(uid));
    return false;
}
