#pragma once
// What a code path loaded into the test process: whether a shared object
// whose file name holds the text is mapped (read from /proc/self/maps).

#include <QFile>
#include <QString>

namespace apptest {

inline bool processHasLoaded(const QString &libraryName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromLatin1(maps.readAll()).contains(libraryName);
}

} // namespace apptest
