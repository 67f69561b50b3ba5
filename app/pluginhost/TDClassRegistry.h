#pragma once
// The classes known to the process by name: the application's own and those
// of every plug-in library loaded. Looking a class up by name answers the
// class registered first under it. Thread-safe.

#include "pluginapi/TDPluginClass.h"

#include <QStringList>
#include <optional>

namespace TDClassRegistry {

// Registers each class not known yet; answers the names of the classes given.
QStringList registerClasses(const QList<TDPluginClass> &classes);
std::optional<TDPluginClass> classNamed(const QString &name);

} // namespace TDClassRegistry
