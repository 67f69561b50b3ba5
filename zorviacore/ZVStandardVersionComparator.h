#pragma once
// Orders version texts such as "3.1", "3.1.0" and "3.10.2-beta": numeric
// components compared as numbers, missing components counted as 0, so "3.1"
// and "3.1.0" are the same; a text suffix sorts before the plain number.

#include <QString>

class ZVStandardVersionComparator
{
public:
    enum Ordering { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

    static const ZVStandardVersionComparator &defaultComparator();
    // Ascending when versionA comes before versionB.
    Ordering compareVersionToVersion(const QString &versionA, const QString &versionB) const;
};
