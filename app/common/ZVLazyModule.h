#pragma once
// Finds an entry point of a module in lib/tandemo/modules beside the
// program's folder, loading the module the first time. Modules hold the parts
// that pull in large libraries (OpenCV, Qt Multimedia and the sound system),
// so that a start of the program loads none of them; the work that needs one
// asks for it here when it first runs. A module once loaded stays loaded.

#include <QString>

class ZVLazyModule
{
public:
    // The module's file, e.g. "TandemoFaceDetection" →
    // <program folder>/../lib/tandemo/modules/TandemoFaceDetection.so.
    static QString modulePath(const QString &moduleName);

    // The exported C function of that name, or null with the reason in error
    // (a missing module or entry point is logged by the caller, not here).
    static void *resolve(const QString &moduleName, const char *symbol, QString *error = nullptr);

    template <typename Function>
    static Function resolveFunction(const QString &moduleName, const char *symbol, QString *error = nullptr)
    {
        return reinterpret_cast<Function>(resolve(moduleName, symbol, error));
    }
};
