// The string tables the program ships: the user's locale picks the table,
// a Chinese locale gets the Chinese texts, and every key the Chinese table
// lacks falls back to its English text rather than to the bare key.

#include "platform/Localization.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Keys with a text in both tables, a key only the English table holds, and
// what each reads in either language.
struct ShippedText
{
    const char *key;
    const char *english;
    const char *chinese;
};
const ShippedText ShippedTexts[] = {
    {"无线网络断开", "Wi-Fi disconnected", "无线网络断开"},
    {"January", "January", "一月"},
    {"Back To Home", "Back to Home", "Back to Home"},
};

// The texts of the shipped tables as a fresh copy of this program reads them
// under the given locale, one "key=text" line each.
QStringList textsUnderLocale(const QString &locale)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.insert(QString::fromLatin1(name), locale);
    process.setProcessEnvironment(env);
    process.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=LocalizationChildProcess.DISABLED_PrintsTheShippedTextsOfTheSystemLanguage"),
         QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!process.waitForFinished(30000))
        return {};
    QStringList texts;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("text:")))
            texts.append(line.mid(5));
    }
    return texts;
}

QStringList expectedTexts(bool chinese)
{
    QStringList texts;
    for (const ShippedText &text : ShippedTexts)
        texts.append(QString::fromUtf8(text.key) + QLatin1Char('=') +
                     QString::fromUtf8(chinese ? text.chinese : text.english));
    return texts;
}

} // namespace

// Run by the tests below in a child process with a chosen locale; disabled,
// so the ordinary run neither runs it nor counts it as a test that passed.
TEST(LocalizationChildProcess, DISABLED_PrintsTheShippedTextsOfTheSystemLanguage)
{
    for (const ShippedText &text : ShippedTexts) {
        const QString key = QString::fromUtf8(text.key);
        const QByteArray line = "text:" + (key + QLatin1Char('=') + platform::L(key)).toUtf8() + '\n';
        fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
}

TEST(LocalizationTest, AChineseLocaleReadsTheChineseTableAndEnglishFillsItsGaps)
{
    EXPECT_EQ(textsUnderLocale(QStringLiteral("zh_CN.UTF-8")), expectedTexts(true));
}

TEST(LocalizationTest, OtherLocalesReadTheEnglishTable)
{
    for (const char *locale : {"en_US.UTF-8", "C", "de_DE.UTF-8"})
        EXPECT_EQ(textsUnderLocale(QString::fromLatin1(locale)), expectedTexts(false)) << locale;
}

TEST(LocalizationTest, ChoosingALanguageInTheProgramSwitchesTables)
{
    platform::Localization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(platform::L(QStringLiteral("无线网络断开")), QStringLiteral("无线网络断开"));
    EXPECT_EQ(platform::L(QStringLiteral("Back To Home")), QStringLiteral("Back to Home"));
    platform::Localization::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(platform::L(QStringLiteral("无线网络断开")), QStringLiteral("Wi-Fi disconnected"));
    platform::Localization::setLanguage(QString());
}

TEST(LocalizationTest, MediumDatesFollowTheLocale)
{
    const struct
    {
        const char *locale;
        const char *format;
        const char *date;
    } cases[] = {
        {"en_US", "MMM d, yyyy", "Mar 5, 2024"},
        {"de_DE", "d. MMM yyyy", "5. März 2024"},
        {"zh_CN", "yyyy年M月d日", "2024年3月5日"},
    };
    for (const auto &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString format = platform::Localization::mediumDateFormat(locale);
        EXPECT_EQ(format, QString::fromUtf8(c.format)) << c.locale;
        EXPECT_EQ(locale.toString(QDate(2024, 3, 5), format), QString::fromUtf8(c.date)) << c.locale;
    }
}
