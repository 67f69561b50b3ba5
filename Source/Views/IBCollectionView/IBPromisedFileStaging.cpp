#include "Views/IBCollectionView/IBPromisedFileStaging.h"

#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString stagingTemplate()
{
    const QString base = QDir::tempPath() + QLatin1Char('/') + platform::AppInfo::bundleIdentifier();
    QDir().mkpath(base);
    return base + QStringLiteral("/drag-XXXXXX");
}
} // namespace

IBPromisedFileStaging::IBPromisedFileStaging() : m_dir(stagingTemplate()) {}

bool IBPromisedFileStaging::isAcceptablePromisedName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> IBPromisedFileStaging::filePathForName(const QString &name) const
{
    if (!isValid() || !isAcceptablePromisedName(name))
        return std::nullopt;
    return m_dir.filePath(name);
}

QList<QUrl> IBPromisedFileStaging::urlsForPromisedNames(const QStringList &names) const
{
    QList<QUrl> urls;
    const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
    for (const QString &name : names) {
        const std::optional<QString> path = filePathForName(name);
        if (!path) {
            ZVLogger::warning(QStringLiteral("refused promised file name \"%1\"").arg(name));
            continue;
        }
        const QFileInfo info(*path);
        // A link that leads out of the folder is refused like a hostile name.
        if (!info.exists() || info.isSymLink() || QFileInfo(info.canonicalFilePath()).path() != folder) {
            ZVLogger::warning(QStringLiteral("promised file \"%1\" is not in the drag folder").arg(name));
            continue;
        }
        urls << QUrl::fromLocalFile(info.absoluteFilePath());
    }
    return urls;
}
