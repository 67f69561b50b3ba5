/*
 * Turns an identifier and a list of file URLs into started programs. With an identifier,
 * openUrlsWithIdentifier finds the entry, commandsForEntryFiles reads and splits its Exec value
 * and fills in the files, and each command is launched in turn; without one, the desktop's default
 * handler opens each file. Two layers of escaping are undone in order, first that of the entry's
 * strings and then that of the Exec quoting. Files are inserted only after the splitting, so their
 * names are not parsed again.
 */
#include "content/ZVDesktopEntryLauncher.h"

#include "Utils/ZVLogger.h"
#include "platform/Workspace.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The value of a key in the [Desktop Entry] group, with the string escapes
// of the desktop entry format undone.
QString desktopEntryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    // The "=" belongs to the prefix, so looking for "Exec" does not match a localized key such as
    // "Exec[de]".
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another group header switches this off again, so the Exec line of a "[Desktop Action
            // …]" group is not picked up.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(prefix))
            continue;
        const QString raw = line.mid(prefix.size());
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
                value += c;
                continue;
            }
            // An unknown escape keeps its backslash, because splitExec may still need it: a
            // backslash before a double quote reaches it unchanged. Four backslashes within quotes
            // become two here and one in the final argument.
            const QChar next = raw.at(++i);
            if (next == QLatin1Char('s'))
                value += QLatin1Char(' ');
            else if (next == QLatin1Char('n'))
                value += QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                value += QLatin1Char('\t');
            else if (next == QLatin1Char('r'))
                value += QLatin1Char('\r');
            else if (next == QLatin1Char('\\'))
                value += QLatin1Char('\\');
            else
                value += QLatin1Char('\\') + next;
        }
        return value;
    }
    return {};
}

// Splits an Exec value into arguments: blanks separate them, double quotes
// group them, and inside quotes a backslash escapes the next character.
QStringList splitExec(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Set by a quote as well as by a character, so that "" yields an empty argument while repeated
    // blanks yield none.
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            started = true;
        } else if (c.isSpace()) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments << current;
    return arguments;
}

// Replaces the single-item field codes inside one argument; the other codes
// (icon, name, location and the deprecated ones) are dropped.
QString expandArgument(const QString &argument, const QString &file, const QString &url)
{
    // The result is one argument whatever the file name holds: "--open=%f" with "/tmp/a b" gives
    // "--open=/tmp/a b".
    QString result;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != QLatin1Char('%') || i + 1 >= argument.size()) {
            result += c;
            continue;
        }
        const QChar code = argument.at(++i);
        if (code == QLatin1Char('%'))
            result += QLatin1Char('%');
        else if (code == QLatin1Char('f'))
            result += file;
        else if (code == QLatin1Char('u'))
            result += url;
    }
    return result;
}

} // namespace

QString ZVDesktopEntryLauncher::desktopEntryPathForIdentifier(const QString &identifier)
{
    if (identifier.isEmpty())
        return {};
    // A slash marks a path, which must name an existing file and is not looked up in the
    // applications folders.
    if (identifier.contains(QLatin1Char('/')))
        return QFileInfo(identifier).isFile() ? identifier : QString();
    // Both "org.gnome.TextEditor" and "org.gnome.TextEditor.desktop" lead to the same file name.
    const QString name =
        identifier.endsWith(QLatin1String(".desktop")) ? identifier : identifier + QLatin1String(".desktop");
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
}

QList<QStringList> ZVDesktopEntryLauncher::commandsForEntryFiles(const QString &desktopEntryPath,
                                                                 const QList<QUrl> &files)
{
    const QStringList exec = splitExec(desktopEntryValue(desktopEntryPath, QStringLiteral("Exec")));
    if (exec.isEmpty())
        return {};
    // Both lists are filled in step, so one index gives the path and the URL of the same file.
    QStringList paths;
    QStringList urls;
    for (const QUrl &file : files) {
        paths << file.toLocalFile();
        urls << file.toString(QUrl::FullyEncoded);
    }
    // A single-file code also counts inside a longer argument such as "--open=%f", whereas the
    // list codes must be the whole argument because they expand to several.
    const auto takesOne = [](const QString &argument) {
        return argument.contains(QLatin1String("%f")) || argument.contains(QLatin1String("%u"));
    };
    const auto takesAll = [](const QString &argument) {
        return argument == QLatin1String("%F") || argument == QLatin1String("%U");
    };
    const bool single = std::any_of(exec.begin(), exec.end(), takesOne);
    const bool list = std::any_of(exec.begin(), exec.end(), takesAll);

    const auto build = [&](const QString &file, const QString &url) {
        QStringList command;
        for (const QString &argument : exec) {
            // The list codes come first because they add one argument per file. Other bare
            // two-character codes, such as %i or %c, are then left out entirely; passing them to
            // expandArgument would leave an empty argument.
            if (argument == QLatin1String("%F"))
                command << paths;
            else if (argument == QLatin1String("%U"))
                command << urls;
            else if (argument.size() == 2 && argument.startsWith(QLatin1Char('%')) && argument != QLatin1String("%%") &&
                     !takesOne(argument))
                continue; // a field code this launch has no value for
            else
                command << expandArgument(argument, file, url);
        }
        // An entry without a file code still receives the files, as plain paths at the end.
        if (!single && !list)
            command << paths;
        return command;
    };
    QList<QStringList> commands;
    // A list code takes precedence over a single-file one. For two files, "app %f" gives two
    // commands, while "app %F" and a plain "app" give one command with both paths.
    if (single && !list) {
        for (qsizetype i = 0; i < paths.size(); ++i)
            commands << build(paths.at(i), urls.at(i));
    } else {
        commands << build(QString(), QString());
    }
    return commands;
}

bool ZVDesktopEntryLauncher::openUrlsWithIdentifier(const QList<QUrl> &files, const QString &identifier,
                                                    platform::Error *error)
{
    if (identifier.isEmpty()) {
        bool ok = true;
        for (const QUrl &file : files)
            ok = QDesktopServices::openUrl(file) && ok;
        return ok;
    }
    // An entry that is not found gives an empty path; its Exec value then reads as empty, and the
    // check for no commands below handles this case too.
    const QString entry = desktopEntryPathForIdentifier(identifier);
    const QList<QStringList> commands = commandsForEntryFiles(entry, files);
    if (commands.isEmpty()) {
        ZVLogger::warning(QStringLiteral("no application to start for %1").arg(identifier));
        return false;
    }
    for (const QStringList &command : commands) {
        // The path search applies to names that are not absolute. When it finds nothing, the name
        // from the entry is passed on as written.
        const QString program =
            QFileInfo(command.first()).isAbsolute() ? command.first() : QStandardPaths::findExecutable(command.first());
        // The first failure ends the loop, and applications already started for earlier files keep
        // running.
        if (!platform::Workspace::launchApplication(program.isEmpty() ? command.first() : program, command.mid(1),
                                                    nullptr, error))
            return false;
    }
    return true;
}
