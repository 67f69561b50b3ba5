/*
 * Splits both version texts at the dots, parses each pair of components into a number and a
 * suffix, and lets the first pair that differs decide the order.
 */
#include "zorviacore/ZVStandardVersionComparator.h"

#include <QStringList>

namespace {
struct Component
{
    qint64 number = 0;
    QString suffix;
};

Component parse(const QString &text)
{
    Component c;
    int i = 0;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    // Gives 0 when no digit leads the text or the number overflows qint64; "v2" becomes number 0
    // with suffix "v2".
    c.number = text.left(i).toLongLong();
    c.suffix = text.mid(i);
    return c;
}
} // namespace

const ZVStandardVersionComparator &ZVStandardVersionComparator::defaultComparator()
{
    static const ZVStandardVersionComparator comparator;
    return comparator;
}

ZVStandardVersionComparator::Ordering
ZVStandardVersionComparator::compareVersionToVersion(const QString &versionA, const QString &versionB) const
{
    const QStringList a = versionA.trimmed().split(QLatin1Char('.'));
    const QStringList b = versionB.trimmed().split(QLatin1Char('.'));
    const int count = std::max(a.size(), b.size());
    for (int i = 0; i < count; ++i) {
        const Component ca = parse(i < a.size() ? a.at(i) : QString());
        const Component cb = parse(i < b.size() ? b.at(i) : QString());
        // The number outranks the suffix, so "2-beta" still comes after "1".
        if (ca.number != cb.number)
            return ca.number < cb.number ? OrderedAscending : OrderedDescending;
        if (ca.suffix != cb.suffix) {
            // "1-beta" comes before "1"; two suffixes compare as text.
            if (ca.suffix.isEmpty())
                return OrderedDescending;
            if (cb.suffix.isEmpty())
                return OrderedAscending;
            // Digits inside a suffix compare as characters, not numbers: "-rc10" sorts before
            // "-rc2".
            return ca.suffix < cb.suffix ? OrderedAscending : OrderedDescending;
        }
    }
    return OrderedSame;
}
