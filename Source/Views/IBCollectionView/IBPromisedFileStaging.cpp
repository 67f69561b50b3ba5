/*
 * Makes one temporary folder per drag and turns the names of files written there into file URLs.
 * The parent folder is checked first, and the drag folder is created only when that passes; either
 * failure leaves an errno in m_error and an object that is not valid, which createForDrag() turns
 * into an alert and a null result. Names are checked as text and then against the disk, so the
 * files must be written before their URLs are asked for.
 */
#include "Views/IBCollectionView/IBPromisedFileStaging.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

IBPromisedFileStaging::IBPromisedFileStaging()
{
    const QString base = NSApplicationZorvia::applicationTemporaryFolder();
    m_error = platform::FolderMaker::makePrivateFolder(base);
    if (m_error != 0) {
        ZVLogger::error(QStringLiteral("no drag folder: %1 is not the user's own private folder (%2)")
                            .arg(base, platform::FolderMaker::posixError(m_error, base).description()));
        // m_dir stays null here, which isValid() tests before it asks the folder itself.
        return;
    }
    // mkdtemp's folder: new, the user's own, mode 0700.
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/drag-XXXXXX"));
    if (!m_dir->isValid()) {
        // 0 means success to folderError(), so EIO stands in when errno holds nothing.
        m_error = errno ? errno : EIO;
        ZVLogger::error(QStringLiteral("no drag folder in %1: %2").arg(base, m_dir->errorString()));
    }
}

std::unique_ptr<IBPromisedFileStaging> IBPromisedFileStaging::createForDrag()
{
    auto staging = std::make_unique<IBPromisedFileStaging>();
    if (staging->isValid())
        return staging;
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.setMessageText(platform::L(QStringLiteral("DragOutFolderRefused.Heading")));
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.setInformativeText(platform::L(QStringLiteral("DragOutFolderRefused"))
                                 .replace(QStringLiteral("%@"), NSApplicationZorvia::applicationTemporaryFolder()));
    alert.runModal();
    return nullptr;
}

bool IBPromisedFileStaging::isAcceptablePromisedName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> IBPromisedFileStaging::filePathForName(const QString &name) const
{
    if (!isValid() || !isAcceptablePromisedName(name))
        return std::nullopt;
    return m_dir->filePath(name);
}

QList<QUrl> IBPromisedFileStaging::urlsForPromisedNames(const QStringList &names) const
{
    QList<QUrl> urls;
    // Both sides of the comparison below are canonical. If a parent of the folder is a link, a
    // plain path would differ from the file's resolved one and good files would be refused.
    const QString folder = QFileInfo(folderPath()).canonicalFilePath();
    for (const QString &name : names) {
        const std::optional<QString> path = filePathForName(name);
        if (!path) {
            ZVLogger::warning(QStringLiteral("refused promised file name \"%1\"").arg(name));
            continue;
        }
        // exists() follows links, so isSymLink() is tested as well; it refuses a link even when
        // its target lies inside the folder.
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
