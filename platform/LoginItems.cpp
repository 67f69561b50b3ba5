/*
 * Keeps login items as one ".desktop" file per program in the user's autostart folder. The files
 * are the only store: snapshot() parses them anew on each call, findItemWithProgram() searches
 * that result, and insertItem() and removeItem() touch just the file. Neither of the two emits
 * changed() itself; the signal comes from the file watcher, which the constructor starts and which
 * renews its list of paths after each event.
 */
#include "platform/LoginItems.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopEntryFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// Exec values are quoted as the desktop entry format asks: inside double
// quotes, backslash before '"', '`', '$' and '\'.
QString quoteExecArgument(const QString &argument)
{
    // The path /opt/a$b becomes "/opt/a\$b", with the quotes as part of the result. Quotes are
    // added even when nothing needs them, so a path with spaces stays one argument.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Undoes quoteExecArgument() for the first argument. An unquoted value ends at its first space; a
// quoted one ends at the first quote without a backslash before it, or at the end of the text if
// none closes it.
QString firstExecWord(const QString &exec)
{
    const QString text = exec.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1Char('"')))
        return text.section(QLatin1Char(' '), 0, 0);
    QString word;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // word. A backslash that ends the text has nothing to escape and is kept.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            word += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            break;
        word += c;
    }
    return word;
}

bool sameProgram(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // canonicalFilePath() is empty for a file that does not exist. Without the check for empty,
    // two different missing programs would count as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

LoginItems::LoginItems(QObject *parent) : QObject(parent)
{
    // The watches are renewed before the signal goes out, so a further change made by a receiver
    // is already being followed.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch();
        Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        rewatch();
        Q_EMIT changed();
    });
    rewatch();
}

QString LoginItems::autostartDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

void LoginItems::rewatch()
{
    const QString folder = autostartDirectory();
    // The watcher cannot follow a path that does not exist, so the folder is made first, even when
    // the user has no login items.
    QDir().mkpath(folder);
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // The folder watch reports entries that come and go; an edit inside an entry needs a watch on
    // the file itself. Those are dropped and added afresh because the watcher stops following a
    // file once it is removed or renamed, as happens when a new version is moved over it.
    const QStringList watched = m_watcher.files();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    const QStringList entries = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString &entry : entries)
        m_watcher.addPath(folder + QLatin1Char('/') + entry);
}

QList<LoginItem> LoginItems::snapshot() const
{
    QList<LoginItem> items;
    const QDir folder(autostartDirectory());
    const QStringList entries = folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = folder.filePath(entry);
        const QHash<QString, QString> values = DesktopEntryFile::readDesktopEntryGroup(path);
        if (values.isEmpty())
            continue;
        LoginItem item;
        item.entryPath = path;
        item.programPath = firstExecWord(values.value(QStringLiteral("Exec")));
        item.name = values.value(QStringLiteral("Name"));
        item.hidden = values.value(QStringLiteral("NoDisplay")) == QStringLiteral("true");
        // "Hidden" switches the entry off and leaves it out of the list, while "NoDisplay" above
        // only sets the item's hidden flag. Either counts only when its value is exactly "true".
        const bool turnedOff = values.value(QStringLiteral("Hidden")) == QStringLiteral("true");
        if (!turnedOff && !item.programPath.isEmpty())
            items.append(item);
    }
    return items;
}

std::optional<LoginItem> LoginItems::findItemWithProgram(const QString &programPath) const
{
    if (programPath.isEmpty())
        return std::nullopt;
    for (const LoginItem &item : snapshot()) {
        if (sameProgram(item.programPath, programPath))
            return item;
    }
    return std::nullopt;
}

bool LoginItems::insertItem(const QString &programPath, const QString &name, bool hidden, Error *error)
{
    const QString folder = autostartDirectory();
    QDir().mkpath(folder);
    // One entry per program file, so copies of the program in different
    // folders keep entries of their own.
    const QByteArray digest = QCryptographicHash::hash(programPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    const QString entryPath = folder + QLatin1Char('/') + QFileInfo(programPath).completeBaseName() + QLatin1Char('-') +
                              QString::fromLatin1(digest) + QStringLiteral(".desktop");
    // The path /opt/a$b is written as Exec="/opt/a\\$b": quoting puts one backslash before the
    // dollar sign, and the string escape doubles it.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + name + QLatin1Char('\n');
    // The quoted argument is then escaped once more as a string value.
    text += QStringLiteral("Exec=") +
            quoteExecArgument(programPath).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('\n');
    text +=
        QStringLiteral("NoDisplay=") + (hidden ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    Error failure;
    if (!AtomicFile::write(entryPath, text.toUtf8(), &failure)) {
        // The code is 642 whatever went wrong; the actual cause travels as the underlying error.
        if (error)
            *error = Error(QStringLiteral("NSCocoaErrorDomain"), 642,
                           {{QStringLiteral("NSLocalizedDescription"), failure.localizedDescription()},
                            {QStringLiteral("NSFilePath"), entryPath},
                            {Error::UnderlyingErrorKey, QVariant::fromValue(failure)}});
        return false;
    }
    return true;
}

bool LoginItems::removeItem(const LoginItem &item, Error *error)
{
    // An entry that is already gone counts as removed, so a stale item from an earlier snapshot()
    // is no failure.
    if (!QFile::exists(item.entryPath) || QFile::remove(item.entryPath))
        return true;
    if (error)
        *error = Error(QStringLiteral("NSCocoaErrorDomain"), 513,
                       {{QStringLiteral("NSLocalizedDescription"),
                         QStringLiteral("Could not remove the login item %1").arg(item.entryPath)},
                        {QStringLiteral("NSFilePath"), item.entryPath}});
    return false;
}

} // namespace platform
