#pragma once
// Localization tables: key -> text, the JSON files of "strings/<language>/" in
// the resources folder (one file per part of the system). The language follows the system locale (zh_CN, then zh,
// then en); a key missing from every table stands for itself.
// Also the locale's date forms Qt lacks, so dates read as the user expects.

#include <QLocale>
#include <QString>

namespace platform::Localization {

QString string(const QString &key);
// The text of the key for one thing when count is exactly 1, else of the key
// for several: "1 item", but "0 items" and "2 items".
QString stringForCount(qint64 count, const QString &oneKey, const QString &manyKey);
// Overrides the language ("en", "zh_CN" …); an empty text goes back to the system's.
void setLanguage(const QString &language);
QString language();
// Drops the loaded tables, so a changed resources folder is read again.
void reset();

// The locale's medium date pattern (month abbreviated, no weekday: "MMM d,
// yyyy" in American English, "d. MMM yyyy" in German, "yyyy年M月d日" in
// Chinese), made from its long form; Qt has only the short and long ones.
QString mediumDateFormat(const QLocale &locale = QLocale());

} // namespace platform::Localization

namespace platform {
// Short form used throughout: the localized text of a key.
inline QString L(const QString &key)
{
    return Localization::string(key);
}
} // namespace platform
