/*
 * Answers which languages the user prefers and whether the first is Simplified Chinese. The
 * readers go through preferredLanguages(), which returns the one process-wide override list when
 * it has entries and asks the system locale otherwise.
 */
#include "Utils/ZVPreferredLanguage.h"

#include <QLocale>

namespace {

QStringList &overrideList()
{
    static QStringList list;
    return list;
}

} // namespace

QStringList ZVPreferredLanguage::preferredLanguages()
{
    if (!overrideList().isEmpty())
        return overrideList();
    return QLocale::system().uiLanguages();
}

void ZVPreferredLanguage::setPreferredLanguages(const QStringList &languages)
{
    overrideList() = languages;
}

bool ZVPreferredLanguage::isSimplifiedChinese(const QString &language)
{
    QString tag = language;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    // A POSIX name may carry an encoding or modifier: zh_CN.UTF-8@pinyin.
    tag = tag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (tag.startsWith(QLatin1String("zh-Hans"), Qt::CaseInsensitive))
        return true;
    const QStringList parts = tag.split(QLatin1Char('-'));
    // Just a language and a region get past this point: "zh" alone and "zh-Hant-TW" both give
    // false. "zh_CN.UTF-8@pinyin" has become "zh-CN" by now, and its region CN leads to the
    // Simplified script.
    if (parts.size() != 2 || parts.at(0).compare(QLatin1String("zh"), Qt::CaseInsensitive) != 0)
        return false;
    // With no script, the region tells it, as the locale data does.
    return QLocale(QLatin1String("zh_") + parts.at(1).toUpper()).script() == QLocale::SimplifiedHanScript;
}

bool ZVPreferredLanguage::firstIsSimplifiedChinese()
{
    const QStringList languages = preferredLanguages();
    return !languages.isEmpty() && isSimplifiedChinese(languages.constFirst());
}
