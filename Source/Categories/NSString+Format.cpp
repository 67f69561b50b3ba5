/*
 * Turns durations, sizes, speeds, dates and day numbers into display text, reads durations back,
 * and checks typed file names. Numeric texts with units or colons go through cFormat(), which
 * switches the calling thread to the C locale for the length of one call. Sizes and speeds are
 * first scaled to a value and a unit index, by scaledSize() in double or scaledSpeed() in float,
 * and the index then picks the label and sometimes the precision. Month names and ordinals depend
 * on the localization tables instead.
 */
#include "Categories/NSString+Format.h"

#include "platform/LocalZone.h"
#include "platform/Localization.h"

#include <QLocale>
#include <QStringList>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace NSStringFormat {

namespace {

// Scanning with the C library under the C locale, whatever the process's
// locale says about the decimal point. The setting is per thread.
class CLocaleScope
{
public:
    // When newlocale() fails the thread's locale is left as it was, and the destructor then has
    // nothing to undo.
    CLocaleScope() : m_locale(::newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
    {
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~CLocaleScope()
    {
        // The earlier locale must be back in place before the free, since a locale still in use by
        // a thread may not be freed.
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    // A copy would restore the locale and free the same handle a second time.
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

// printf under the C locale: the C library rounds exact halves to even
// ("%4.0f" of 2.5 is "2"), which the texts have always shown.
QString cFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));
QString cFormat(const char *format, ...)
{
    const CLocaleScope cLocale;
    std::array<char, 128> buffer{};
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    if (length < 0)
        return QString();
    // vsnprintf() returns the length the full text would have had, so the count is capped at the
    // 127 characters the buffer can hold.
    return QString::fromUtf8(buffer.data(), std::min<int>(length, static_cast<int>(buffer.size()) - 1));
}

const std::array<const char *, 5> SizeUnits = {"bytes", "KB", "MB", "GB", "TB"};

struct ScaledSize
{
    double value;
    size_t unit;
};

// The step up happens only above 1000: 1000 stays 1000 bytes, while 1500 becomes 1.5 with unit 1
// (KB). Negative counts are never scaled.
ScaledSize scaledSize(qint64 byteCount)
{
    double value = static_cast<double>(byteCount);
    size_t unit = 0;
    // Past the last unit the value keeps its TB figure.
    while (value > 1000 && unit + 1 < SizeUnits.size()) {
        value /= 1000;
        ++unit;
    }
    return {value, unit};
}

} // namespace

// 3905 seconds splits into h 1, m 5, s 5 and gives "1:05:05". Hours are not wrapped into days, and
// trimming drops the pad that %2lu puts before a single digit.
QString formatFromInterval(double seconds)
{
    // Negative or undefined durations show as zero.
    const unsigned long t =
        (std::isfinite(seconds) && seconds > 0) ? static_cast<unsigned long>(std::min(seconds, 1.8e19)) : 0UL;
    const unsigned long h = t / 3600;
    const unsigned long m = (t / 60) % 60;
    const unsigned long s = t % 60;
    const QString text = h > 0 ? cFormat("%2lu:%02lu:%02lu", h, m, s) : cFormat("%2lu:%02lu", m, s);
    return text.trimmed();
}

QString formatAudioDuration(double seconds)
{
    return formatFromInterval(seconds);
}

QString formatVideoDuration(double seconds)
{
    // Written as a negation so that NaN also takes this branch.
    if (!(seconds > 0))
        return QStringLiteral("0:00");
    // The value prints its own leading digit after "0:0", which works only up to 1: exactly 1
    // gives "0:01.000", while 1.5 goes on to give "0:01".
    if (seconds <= 1)
        return cFormat("0:0%.3f", seconds);
    return formatFromInterval(seconds);
}

double timeFromString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    int hours = 0;
    int minutes = 0;
    float secs = 0;
    // Without this scope, %f would expect the decimal sign of the process's locale and could stop
    // at the point in "2.5".
    const CLocaleScope cLocale;
    // The number of colons selects the form. Fields that sscanf() cannot read keep their zero, so
    // "1:" gives 60 and "1:02:03.5" gives 3600 + 120 + 3.5 = 3723.5.
    switch (text.count(QLatin1Char(':'))) {
    case 1:
        std::sscanf(bytes.constData(), "%d:%f", &minutes, &secs);
        break;
    case 2:
        std::sscanf(bytes.constData(), "%d:%d:%f", &hours, &minutes, &secs);
        break;
    default:
        break;
    }
    return hours * 3600.0 + minutes * 60.0 + static_cast<double>(secs);
}

QString formatDate(const QDateTime &date)
{
    // The AM/PM text comes from the default QLocale, unlike the numbers formatted by cFormat().
    return QLocale().toString(platform::LocalZone::toLocal(date), QStringLiteral("hh:mm:ss AP yyyy-MM-dd"));
}

QString formatFromByteSize(qint64 byteCount)
{
    const ScaledSize size = scaledSize(byteCount);
    return cFormat("%4.1f %s", size.value, SizeUnits[size.unit]).trimmed();
}

QString formatFromByteSpeedSize(qint64 byteCount)
{
    const ScaledSize size = scaledSize(byteCount);
    // Unit indexes 0 to 2 are bytes, KB and MB. Halves round to even here, so 1500 and 2500 bytes
    // both read "2 KB".
    const char *format = size.unit <= 2 ? "%4.0f %s" : "%4.2f %s";
    return cFormat(format, size.value, SizeUnits[size.unit]).trimmed();
}

namespace {

// The speed scaled to KB, MB or GB in single precision, as both speed texts
// count it; unit 0 means bytes.
struct ScaledSpeed
{
    float value;
    int unit;
};

ScaledSpeed scaledSpeed(qint64 bytesPerSecond)
{
    // The limit is 999, not 1000: 998 stays in bytes, while 999 becomes 0.999 KB and prints as
    // "1.00 KB/s". The same limit applies to KB and MB; GB has no upper bound.
    if (bytesPerSecond < 999)
        return {static_cast<float>(bytesPerSecond), 0};
    float x = static_cast<float>(bytesPerSecond) / 1000.0f;
    if (x < 999)
        return {x, 1};
    x /= 1000.0f;
    if (x < 999)
        return {x, 2};
    return {x / 1000.0f, 3};
}

const std::array<const char *, 4> SpeedUnits = {"Byte/s", "KB/s", "MB/s", "GB/s"};

} // namespace

QString formatFromByteSpeed(qint64 bytesPerSecond)
{
    const ScaledSpeed speed = scaledSpeed(bytesPerSecond);
    if (speed.unit == 0)
        return cFormat("%lld Byte/s", static_cast<long long>(bytesPerSecond));
    return cFormat("%.2f %s", static_cast<double>(speed.value), SpeedUnits[speed.unit]);
}

QString formatFromFuzzyByteSpeed(qint64 bytesPerSecond)
{
    const ScaledSpeed speed = scaledSpeed(bytesPerSecond);
    if (speed.unit == 0)
        return cFormat("%lld Byte/s", static_cast<long long>(bytesPerSecond));
    // Rounding up means 1001 bytes per second, scaled to 1.001, reads "2 KB/s".
    return cFormat("%.0f %s", static_cast<double>(std::ceil(speed.value)), SpeedUnits[speed.unit]);
}

QString formatMonth(quint64 month)
{
    static const std::array<const char *, 12> MonthKeys = {"January",   "February", "March",    "April",
                                                           "May",       "June",     "July",     "August",
                                                           "September", "October",  "November", "December"};
    // The range check must precede the lookup, as month - 1 would wrap around for 0.
    if (month < 1 || month > 12)
        return QString();
    return platform::L(QString::fromLatin1(MonthKeys[month - 1]));
}

QString formatOrdinalNumber(quint64 number)
{
    const QString january = QStringLiteral("January");
    // A "January" that translates to itself is taken as the sign of English, so a table that
    // leaves this key untranslated also gets English suffixes.
    if (platform::L(january) != january)
        return platform::L(QStringLiteral("number_th")) + QLatin1Char(' ') + QString::number(number);
    const QString digits = QString::number(number);
    QString suffix = QStringLiteral("th");
    // The teens are tested before the last digit, otherwise 112 would end in "nd" instead of "th".
    if (digits.endsWith(QLatin1String("11")) || digits.endsWith(QLatin1String("12")) ||
        digits.endsWith(QLatin1String("13")))
        suffix = QStringLiteral("th");
    else if (digits.endsWith(QLatin1Char('1')))
        suffix = QStringLiteral("st");
    else if (digits.endsWith(QLatin1Char('2')))
        suffix = QStringLiteral("nd");
    else if (digits.endsWith(QLatin1Char('3')))
        suffix = QStringLiteral("rd");
    return digits + suffix;
}

// Empty text passes. The leading-dot test also refuses "." and "..".
bool isValidFileNameString(const QString &text)
{
    if (text.startsWith(QLatin1Char('.')))
        return false;
    static const QString forbidden = QStringLiteral("/\\?%*|\"<>");
    for (const QChar c : text) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

} // namespace NSStringFormat
