/*
 * Reads the whole file, walks its lines while tracking whether the current group is the wanted
 * one, and unescapes each value it stores.
 */
#include "platform/DesktopEntryFile.h"

#include <QFile>

namespace platform::DesktopEntryFile {

QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        // Consuming the second character here keeps an escaped backslash from starting another
        // escape: two backslashes and an "s" give a backslash and "s", not a space. Unknown
        // escapes lose their backslash.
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

QHash<QString, QString> readDesktopEntryGroup(const QString &path)
{
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inEntry = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with an empty key.
        if (eq <= 0)
            continue;
        // Splits at the first "=", so "A=b=c" gives "b=c". Trimming comes before unescaping, so a
        // leading "\s" survives as a space; a repeated key keeps its last value.
        entry.insert(line.left(eq).trimmed(), unescapeValue(line.mid(eq + 1).trimmed()));
    }
    return entry;
}

} // namespace platform::DesktopEntryFile
