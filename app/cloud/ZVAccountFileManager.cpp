#include "cloud/ZVAccountFileManager.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "platform/FolderMaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Gives the entry at the path the mode, never through a symbolic link; an
// entry of another kind than asked for is left alone. A file is made when
// missing, already with the mode, so its contents are never readable by
// others, not even for a moment.
bool restrictToOwner(const QString &path, bool folder, mode_t mode)
{
    const QByteArray bytes = QFile::encodeName(path);
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : O_CREAT);
    const int fd = ::open(bytes.constData(), flags, mode);
    if (fd < 0) {
        ZVLogger::debug(QStringLiteral("cannot open %1 to make it owner-only: %2").arg(path, qt_error_string(errno)));
        return false;
    }
    struct stat status = {};
    bool done = ::fstat(fd, &status) == 0 && (folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode));
    if (done && (status.st_mode & 07777) != mode)
        done = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!done)
        ZVLogger::debug(QStringLiteral("cannot make %1 owner-only").arg(path));
    return done;
}

// The folders hold the user's profile (name, e-mail, phone number) and
// picture: only the user may list or read them. Folders made by earlier
// versions with the umask's mode are narrowed too.
void makeOwnerOnlyFolder(const QString &path, const QString &what)
{
    if (const int failure = platform::FolderMaker::makePath(path, 0700))
        ZVLogger::debug(QStringLiteral("create %1 failed: %2").arg(what, qt_error_string(failure)));
    else
        restrictToOwner(path, true, 0700);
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
    makeOwnerOnlyFolder(path, QStringLiteral("cloud folder"));
    return path;
}

QString ZVAccountFileManager::cloudAccountUserDirWithID(const QString &uid)
{
    if (!isValidUserID(uid))
        return QString();
    const QString path = QStringLiteral("%1/%2").arg(cloudDir(), uid);
    makeOwnerOnlyFolder(path, QStringLiteral("account folder"));
    return path;
}

bool ZVAccountFileManager::makeOwnerOnlyFile(const QString &path)
{
    return restrictToOwner(path, false, 0600);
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

QStringList ZVAccountFileManager::userFolders()
{
    const QString root = cloudDirPath();
    if (entryAt(root) != Entry::RealFolder)
        return {};
    QStringList folders;
    for (const QString &uid : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString path = QStringLiteral("%1/%2").arg(root, uid);
        if (isValidUserID(uid) && entryAt(path) == Entry::RealFolder)
            folders.append(path);
    }
    return folders;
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
