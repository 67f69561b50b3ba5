/*
 * Finds the desktop entries that open a MIME type, and separately judges whether a file would run
 * as a program. Each handler query builds a fresh Database: the data folders are scanned for
 * entries, then the association files are parsed in precedence order. The query then walks the
 * type and its ancestors over that snapshot, collects desktop file ids and turns them into paths
 * with pathOf(), where an empty path means the id cannot be used. No database is kept between
 * calls.
 */
#include "Utils/ZVDesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

// The "[Group]" / "Key=Value" files of freedesktop.org (desktop entries and
// mimeapps.list). Localised keys ("Name[de]") are kept as they stand and
// simply never asked for.
KeyFile readKeyFile(const QString &path)
{
    KeyFile result;
    QFile file(path);
    // A file that cannot be opened gives the same empty result as one without groups, so callers
    // need no separate error path.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without a key and lines before the first group header are dropped. The cut is at
        // the first "=", so "Exec=view --mode=full" keeps "view --mode=full" as its value. A key
        // repeated within a group takes the later value.
        if (equals > 0 && !group.isEmpty())
            result[group].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return result;
}

// Skipping empty parts absorbs the usual closing semicolon: "a.desktop;b.desktop;" gives two ids,
// not three.
QStringList listValue(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// An unset variable and an empty one both take the fallback; with an empty fallback the list is
// empty.
QStringList pathList(const char *variable, const QString &fallback)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// The data folders in precedence order, the user's own first.
QStringList dataFolders()
{
    return QStringList{dataHome()} + pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The association files in precedence order.
QStringList mimeappsLists()
{
    QStringList names;
    // "One:Two" gives "one-mimeapps.list" and "two-mimeapps.list", which are tried before the
    // plain name.
    for (const QString &desktop : pathList("XDG_CURRENT_DESKTOP", QString()))
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    QStringList folders = QStringList{configHome()} + pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString &data : dataFolders())
        folders.append(data + QStringLiteral("/applications"));

    QStringList files;
    // The folder is the outer loop, so the plain list in a higher folder still outranks a
    // desktop-specific list in a lower one.
    for (const QString &folder : folders) {
        for (const QString &name : names)
            files.append(folder + QLatin1Char('/') + name);
        // The older name of the defaults file, still shipped by some systems.
        if (folder.endsWith(QStringLiteral("/applications")))
            files.append(folder + QStringLiteral("/defaults.list"));
    }
    return files;
}

// An entry counts only if it is an application, is not marked hidden, has a way to be started (a
// command or D-Bus activation) and, where it names a TryExec program, that program can be found.
bool isUsableEntry(const Group &entry)
{
    if (entry.value(QStringLiteral("Type")) != QStringLiteral("Application"))
        return false;
    if (entry.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return false;
    if (entry.value(QStringLiteral("Exec")).isEmpty() &&
        entry.value(QStringLiteral("DBusActivatable")) != QStringLiteral("true"))
        return false;
    const QString tryExec = entry.value(QStringLiteral("TryExec"));
    if (tryExec.isEmpty())
        return true;
    // An absolute TryExec is tested in place; a bare program name is searched for in the
    // executable path.
    if (QDir::isAbsolutePath(tryExec))
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

// The snapshot one query works on. An id whose path is empty has been claimed by an unusable
// entry, which is different from an id that is absent while the folders are being scanned.
struct Database
{
    // Desktop file id ("org.example.Viewer.desktop") → path, first folder wins.
    QHash<QString, QString> paths;
    // Canonical MIME type → ids declaring it, in folder order then by id.
    QHash<QString, QStringList> declared;
    // Parsed association files in precedence order; those that do not exist are left out.
    QList<KeyFile> associations;
};

Database readDatabase()
{
    Database db;
    const QMimeDatabase mimeDatabase;
    for (const QString &data : dataFolders()) {
        const QString folder = data + QStringLiteral("/applications");
        QStringList found;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        // The iterator promises no order, so sorting keeps the handler order the same from call to
        // call. It also settles clashes within a folder: "a-b.desktop" and "a/b.desktop" share the
        // id "a-b.desktop", and the first wins because "-" sorts before "/".
        found.sort();
        for (const QString &path : found) {
            // Entries in subfolders are named with "-" for each "/".
            const QString id = path.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (db.paths.contains(id))
                continue;
            db.paths.insert(id, path); // a hidden entry still hides lower ones
            const KeyFile file = readKeyFile(path);
            const Group entry = file.value(QStringLiteral("Desktop Entry"));
            if (!isUsableEntry(entry)) {
                // The path is blanked but the key stays, so contains() goes on rejecting copies in
                // lower folders while pathOf() reports the id as unusable.
                db.paths[id].clear();
                continue;
            }
            for (const QString &listed : listValue(entry.value(QStringLiteral("MimeType")))) {
                // Aliases are stored under the canonical name, which lets the handler query look
                // up declared types by that name alone. A name the MIME database does not know is
                // kept as written.
                const QMimeType type = mimeDatabase.mimeTypeForName(listed);
                db.declared[type.isValid() ? type.name() : listed].append(id);
            }
        }
    }
    for (const QString &path : mimeappsLists())
        if (QFileInfo::exists(path))
            db.associations.append(readKeyFile(path));
    return db;
}

// Gives an empty text both for an unknown id and for one whose entry was unusable, so callers need
// a single test.
QString pathOf(const Database &db, const QString &id)
{
    return db.paths.value(id);
}

// The type and its aliases, as entries and association files may name either.
QStringList namesOf(const QMimeType &type)
{
    return QStringList{type.name()} + type.aliases();
}

// Nearest first: a C source type gives itself, then text/plain. The octet-stream ancestor is
// skipped, but a query for octet-stream itself still keeps it as the first element.
QStringList typeAndParents(const QMimeType &type)
{
    QStringList result{type.name()};
    for (const QString &parent : type.allAncestors())
        if (parent != QStringLiteral("application/octet-stream") && !result.contains(parent))
            result.append(parent);
    return result;
}

// The type is the outer loop, so a default for the exact type in the lowest file beats a parent's
// default in the user's own file. Ids that lead to no usable entry are passed over and the search
// goes on.
QString defaultPath(const Database &db, const QMimeType &type)
{
    const QMimeDatabase mimeDatabase;
    for (const QString &typeName : typeAndParents(type)) {
        const QStringList names = namesOf(mimeDatabase.mimeTypeForName(typeName));
        for (const KeyFile &file : db.associations) {
            const Group defaults = file.value(QStringLiteral("Default Applications"));
            for (const QString &name : names)
                for (const QString &id : listValue(defaults.value(name)))
                    if (const QString path = pathOf(db, id); !path.isEmpty())
                        return path;
        }
    }
    return {};
}

} // namespace

QStringList ZVDesktopApplications::handlerPathsForType(const QMimeType &type)
{
    if (!type.isValid())
        return {};
    const Database db = readDatabase();
    const QMimeDatabase mimeDatabase;
    QStringList ids;
    QStringList removed;
    // For each type, associations added by the files come before the entries that declare it, and
    // the whole group comes before the next ancestor's.
    for (const QString &typeName : typeAndParents(type)) {
        const QStringList names = namesOf(mimeDatabase.mimeTypeForName(typeName));
        for (const KeyFile &file : db.associations) {
            for (const QString &name : names) {
                ids += listValue(file.value(QStringLiteral("Added Associations")).value(name));
                removed += listValue(file.value(QStringLiteral("Removed Associations")).value(name));
            }
        }
        ids += db.declared.value(typeName);
    }
    QStringList paths;
    // The default goes in first and is not compared with the removed ids.
    const QString defaultApp = defaultPath(db, type);
    if (!defaultApp.isEmpty())
        paths.append(defaultApp);
    for (const QString &id : ids) {
        const QString path = pathOf(db, id);
        // An id may have been collected several times, through an alias, a parent or several
        // files; its first position stands.
        if (!path.isEmpty() && !removed.contains(id) && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

QString ZVDesktopApplications::defaultHandlerPathForType(const QMimeType &type)
{
    if (!type.isValid())
        return {};
    return defaultPath(readDatabase(), type);
}

bool ZVDesktopApplications::isRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    // The isFile() test matters because folders normally carry the execute permission too.
    if (info.isFile() && info.isExecutable())
        return true;
    static const QMimeDatabase database;
    // Name and content are judged separately, so a match by either one is enough.
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    for (const char *runnable :
         {"application/x-desktop", "application/x-executable", "application/x-sharedlib",
          "application/x-pie-executable", "application/x-shellscript", "application/x-ms-dos-executable",
          "application/x-msdownload", "text/x-python", "text/x-python3", "application/x-perl", "application/x-ruby",
          "application/x-php", "application/x-java-archive", "application/vnd.appimage"}) {
        // inherits() holds for the type itself as well as for types derived from it, so the list
        // need not name each variant.
        if (byName.inherits(QString::fromLatin1(runnable)) || byContent.inherits(QString::fromLatin1(runnable)))
            return true;
    }
    return false;
}
