/*
 * Returns a string literal, which callers must not free.
 */
#include "ZorviaNetwork.h"

namespace zorvianetwork {
const char *libraryVersion()
{
    return "1.0";
}
} // namespace zorvianetwork
