/*
 * Keeps one process-wide table of class descriptions behind a mutex; registering and looking up
 * both go through registry(), and a lookup hands out a copy.
 */
#include "pluginhost/TDClassRegistry.h"

#include <QHash>
#include <QMutex>

namespace TDClassRegistry {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, TDPluginClass> classes;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

QStringList registerClasses(const QList<TDPluginClass> &classes)
{
    QStringList names;
    QMutexLocker lock(&registry().mutex);
    for (const TDPluginClass &cls : classes) {
        if (cls.name.isEmpty())
            continue;
        // A name already known is still answered, although the entry registered first stays in the
        // table.
        names.append(cls.name);
        if (!registry().classes.contains(cls.name))
            registry().classes.insert(cls.name, cls);
    }
    return names;
}

std::optional<TDPluginClass> classNamed(const QString &name)
{
    QMutexLocker lock(&registry().mutex);
    const auto it = registry().classes.constFind(name);
    if (it == registry().classes.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace TDClassRegistry
