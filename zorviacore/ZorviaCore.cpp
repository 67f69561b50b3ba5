/*
 * Supplies the framework version as a string literal callers must not free.
 */
#include "zorviacore/ZorviaCore.h"

namespace zorvia {
const char *frameworkVersion()
{
    return "1.0";
}
} // namespace zorvia
