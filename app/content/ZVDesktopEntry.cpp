/*
 * Reads an application's entry once and turns its Exec line into argument lists that can be
 * started directly. The constructor keeps the Exec text, splitExec cuts it into words,
 * commandLinesForFiles puts files, icon and name in place of the field codes, and launchWithFiles
 * starts the resulting commands. Splitting comes before substitution, so blanks or quotes in a
 * file name cannot move the word boundaries. An empty list of commands means that the entry cannot
 * be used.
 */
#include "content/ZVDesktopEntry.h"

#include "platform/DesktopEntryFile.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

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
        // A lone "%" at the end of the word is kept as it stands.
        if (c != QLatin1Char('%') || i + 1 >= word.size()) {
            out += c;
            continue;
        }
        // Codes not handled below vanish with their percent sign: for an entry named Files,
        // "--title=%c" becomes "--title=Files", while "x%dy" becomes "xy".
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
    const QHash<QString, QString> entry = platform::DesktopEntryFile::readDesktopEntryGroup(path);
    m_name = entry.value(QStringLiteral("Name"));
    m_iconName = entry.value(QStringLiteral("Icon"));
    // For another type m_exec stays empty, which is what makes isValid() false.
    if (entry.value(QStringLiteral("Type")) == QStringLiteral("Application"))
        m_exec = entry.value(QStringLiteral("Exec"));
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
    // Tells an empty word from no word: a quoted "" gives an empty argument, while two blanks in a
    // row give nothing.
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
    // An unclosed quote spoils the whole line; the empty answer ends as error 1 in
    // launchWithFiles.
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
    // The first word that is exactly a file code decides for the whole line: %f or %u means one
    // command per file, %u or %U means URLs instead of paths.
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
                // Only the first file code receives the files; later ones are dropped, so a file
                // is not passed twice.
                if (!placed)
                    for (const QString &file : files)
                        command.append(argument(file));
                placed = true;
            } else if (word == QStringLiteral("%i")) {
                if (!m_iconName.isEmpty())
                    command << QStringLiteral("--icon") << m_iconName;
            } else {
                const QString expanded = expandInlineCodes(word, m_name, m_path);
                // A word whose codes left nothing behind is omitted, but an argument written as ""
                // has no percent sign and is kept.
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
    // Three files give three commands for %f, and one command with three arguments for %F. Without
    // files, both give one command that opens none.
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
    // One failure does not end the loop: the remaining commands are still tried, and the result is
    // false if one of them failed. The failures share one error object, so a later one can
    // overwrite an earlier one.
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
