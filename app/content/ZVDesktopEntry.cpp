#include "content/ZVDesktopEntry.h"

#include "platform/Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Escapes of string values: "\s", "\n", "\t", "\r", "\\".
QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += n;
    }
    return out;
}

bool isFileCode(const QString &word)
{
    return word == QStringLiteral("%f") || word == QStringLiteral("%F") || word == QStringLiteral("%u") ||
           word == QStringLiteral("%U");
}

// Field codes inside a longer word: "%%" is a percent sign, the others go.
QString expandInlineCodes(const QString &word, const QString &name, const QString &path)
{
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (c != QLatin1Char('%') || i + 1 >= word.size()) {
            out += c;
            continue;
        }
        const QChar code = word.at(++i);
        if (code == QLatin1Char('%'))
            out += QLatin1Char('%');
        else if (code == QLatin1Char('c'))
            out += name;
        else if (code == QLatin1Char('k'))
            out += path;
    }
    return out;
}

} // namespace

ZVDesktopEntry::ZVDesktopEntry(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    bool inEntry = false;
    QString exec;
    QString type;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Name"))
            m_name = unescapeValue(value);
        else if (key == QStringLiteral("Icon"))
            m_iconName = unescapeValue(value);
        else if (key == QStringLiteral("Exec"))
            exec = unescapeValue(value);
        else if (key == QStringLiteral("Type"))
            type = value;
    }
    if (type == QStringLiteral("Application"))
        m_exec = exec;
    if (m_name.isEmpty())
        m_name = QFileInfo(path).completeBaseName();
}

QIcon ZVDesktopEntry::icon() const
{
    if (m_iconName.isEmpty())
        return {};
    if (QFileInfo(m_iconName).isAbsolute())
        return QIcon(m_iconName);
    return QIcon::fromTheme(m_iconName);
}

QStringList ZVDesktopEntry::splitExec(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return {};
    if (inWord)
        words.append(word);
    return words;
}

QList<QStringList> ZVDesktopEntry::commandLinesForFiles(const QStringList &filePaths) const
{
    const QStringList words = splitExec(m_exec);
    if (words.isEmpty())
        return {};
    QString fileCode;
    for (const QString &word : words) {
        if (isFileCode(word)) {
            fileCode = word;
            break;
        }
    }
    const bool onePerCommand = fileCode == QStringLiteral("%f") || fileCode == QStringLiteral("%u");
    const bool asUrls = fileCode == QStringLiteral("%u") || fileCode == QStringLiteral("%U");
    auto argument = [asUrls](const QString &path) {
        return asUrls ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) : path;
    };
    auto build = [&](const QStringList &files) {
        QStringList command;
        bool placed = false;
        for (const QString &word : words) {
            if (isFileCode(word)) {
                if (!placed)
                    for (const QString &file : files)
                        command.append(argument(file));
                placed = true;
            } else if (word == QStringLiteral("%i")) {
                if (!m_iconName.isEmpty())
                    command << QStringLiteral("--icon") << m_iconName;
            } else {
                const QString expanded = expandInlineCodes(word, m_name, m_path);
                if (!expanded.isEmpty() || !word.contains(QLatin1Char('%')))
                    command.append(expanded);
            }
        }
        // An entry without a file code still gets the files at the end.
        if (!placed)
            command.append(files);
        return command;
    };
    QList<QStringList> commands;
    if (onePerCommand && !filePaths.isEmpty()) {
        for (const QString &file : filePaths)
            commands.append(build({file}));
    } else {
        commands.append(build(filePaths));
    }
    return commands;
}

bool ZVDesktopEntry::launchWithFiles(const QStringList &filePaths, platform::Error *error) const
{
    const QList<QStringList> commands = commandLinesForFiles(filePaths);
    if (commands.isEmpty()) {
        if (error)
            *error = platform::Error(QStringLiteral("ZVDesktopEntry"), 1,
                                     {{QStringLiteral("NSLocalizedDescription"),
                                       QStringLiteral("The application entry %1 has no usable command").arg(m_path)}});
        return false;
    }
    bool started = true;
    for (const QStringList &command : commands) {
        QString program = command.first();
        if (!QFileInfo(program).isAbsolute())
            program = QStandardPaths::findExecutable(program);
        if (program.isEmpty()) {
            if (error)
                *error = platform::Error(QStringLiteral("ZVDesktopEntry"), 2,
                                         {{QStringLiteral("NSLocalizedDescription"),
                                           QStringLiteral("%1 cannot be found").arg(command.first())}});
            started = false;
            continue;
        }
        if (!platform::Workspace::launchApplication(program, command.mid(1), nullptr, error))
            started = false;
    }
    return started;
}
