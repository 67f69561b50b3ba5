/*
 * Builds a module's path from the program's folder, loads it and looks up one symbol, reporting
 * either failure through the same null result.
 */
#include "common/ZVLazyModule.h"

#include <QCoreApplication>
#include <QLibrary>

QString ZVLazyModule::modulePath(const QString &moduleName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tandemo/modules/") + moduleName +
           QStringLiteral(".so");
}

void *ZVLazyModule::resolve(const QString &moduleName, const char *symbol, QString *error)
{
    QLibrary module(modulePath(moduleName));
    // Set before loading so that a later unload cannot invalidate the returned pointer.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    void *function = module.load() ? reinterpret_cast<void *>(module.resolve(symbol)) : nullptr;
    // On success the caller's error text is left as it was.
    if (!function && error)
        *error = module.errorString();
    return function;
}
