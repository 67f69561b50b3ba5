/*
 * Looks up interface texts in a chain of per-language tables and derives the locale's medium date
 * pattern. One mutex-guarded state holds the chosen language and its tables; string() fills them
 * on first use and searches from the most specific to English. setLanguage() and reset() only mark
 * the tables stale, so the files are read again at the next lookup, under the same lock.
 */
#include "platform/Localization.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace platform::Localization {

namespace {

struct State
{
    QMutex mutex;
    QString language;
    bool loaded = false;
    QList<QHash<QString, QString>> tables; // most specific first
};

State &state()
{
    static State s;
    return s;
}

// Files are read in name order, and a later one replaces a key that an earlier one set. A file
// that cannot be opened is skipped, one that holds no JSON object adds nothing, and a missing
// folder gives an empty table.
QHash<QString, QString> loadTable(const QString &language)
{
    // Every JSON file of the language's folder adds to its table, so each part
    // of the system keeps its own texts.
    QHash<QString, QString> table;
    const QDir folder(AppInfo::resourcePath(QStringLiteral("strings/") + language));
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

// The caller holds s.mutex.
void loadLocked(State &s)
{
    if (s.loaded)
        return;
    // With "zh_CN" the chain is zh_CN, zh, en. With "en_US" it is en_US, en: English is appended
    // only when it is not there yet.
    const QString lang = s.language.isEmpty() ? QLocale::system().name() : s.language;
    QStringList candidates{lang};
    if (lang.contains(QLatin1Char('_')))
        candidates.append(lang.section(QLatin1Char('_'), 0, 0));
    if (!candidates.contains(QStringLiteral("en")))
        candidates.append(QStringLiteral("en"));
    s.tables.clear();
    for (const QString &c : candidates)
        s.tables.append(loadTable(c));
    s.loaded = true;
}

} // namespace

QString string(const QString &key)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    loadLocked(s);
    for (const auto &table : s.tables) {
        auto it = table.constFind(key);
        if (it != table.constEnd())
            return *it;
    }
    return key;
}

QString stringForCount(qint64 count, const QString &oneKey, const QString &manyKey)
{
    return string(count == 1 ? oneKey : manyKey);
}

void setLanguage(const QString &language)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.language = language;
    s.loaded = false;
}

QString language()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.language.isEmpty() ? QLocale::system().name() : s.language;
}

void reset()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.loaded = false;
}

QString mediumDateFormat(const QLocale &locale)
{
    // The weekday (three or four "d") goes with the separators beside it,
    // and the month's full name becomes its abbreviation.
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*d{3,4}[,\\s]*"));
    // "dddd, MMMM d, yyyy" loses "dddd, " to a single space, then becomes " MMM d, yyyy"; the
    // final trim removes that space. The day's single "d" is too short to match.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QStringLiteral(" "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace platform::Localization
