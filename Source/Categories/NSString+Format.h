#pragma once
// The texts the user sees for durations, byte sizes, transfer speeds, month
// names and ordinal day numbers, and the check of a name the user typed for a
// file or album. Numbers are always written with the C locale ("1.5", never
// "1,5"); month names come from the localization tables. Pure functions; any
// thread.

#include <QDateTime>
#include <QString>

namespace NSStringFormat {

// "0:00", "1:05", "1:00:05", "10:00:00"; fractions of a second are dropped.
QString formatFromInterval(double seconds);
QString formatAudioDuration(double seconds);
// As formatFromInterval, but a duration up to one second shows milliseconds:
// 0.5 gives "0:00.500".
QString formatVideoDuration(double seconds);
// Reads "m:s" or "h:m:s" (seconds may carry a fraction); anything else is 0.
double timeFromString(const QString &text);
// "09:05:03 PM 2018-03-05" in the local time zone (platform::LocalZone).
QString formatDate(const QDateTime &date);

// "999.0 bytes", "1.5 KB", "1.0 MB"; units step by 1000.
QString formatFromByteSize(qint64 byteCount);
// "999 bytes", "2 KB", "2.50 GB": whole numbers up to MB, two decimals above.
QString formatFromByteSpeedSize(qint64 byteCount);
// "998 Byte/s", "1.50 KB/s", "2.50 MB/s".
QString formatFromByteSpeed(qint64 bytesPerSecond);
// As formatFromByteSpeed, but the scaled value is rounded up to a whole number.
QString formatFromFuzzyByteSpeed(qint64 bytesPerSecond);

// The localized month name of 1 to 12; empty for any other number.
QString formatMonth(quint64 month);
// "1st", "2nd", "11th", "21st" in English; in a language with its own month
// names, the localized "number_th" text, a space and the number.
QString formatOrdinalNumber(quint64 number);

// False when the text begins with "." or holds one of / \ ? % * | " < >.
bool isValidFileNameString(const QString &text);

} // namespace NSStringFormat
