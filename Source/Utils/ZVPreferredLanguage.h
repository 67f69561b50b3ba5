#pragma once
// The user's preferred languages, first one first, as pages that pick a
// picture or a placement by language ask for them: "is the first preferred
// language Simplified Chinese?". Read from the system locale's UI languages
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); tests set a list of their own.
// Main thread for the setter; the readers are cheap and stateless.

#include <QStringList>

class ZVPreferredLanguage
{
public:
    // BCP 47 tags, first preferred first ("zh-Hans-CN", "en-US", ...).
    static QStringList preferredLanguages();
    // Replaces the system's list until called with an empty list.
    static void setPreferredLanguages(const QStringList &languages);

    // Whether the first preferred language begins with "zh-Hans". A locale
    // written without a script counts by its region as the system would
    // write it: zh_CN and zh_SG are Simplified, zh_TW and zh_HK are not.
    static bool firstIsSimplifiedChinese();
    static bool isSimplifiedChinese(const QString &language);
};
