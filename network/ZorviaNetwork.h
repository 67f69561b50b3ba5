#pragma once
// The cloud request framework: request classes of the maker's cloud account
// service, their common headers, and the shared network agent.

namespace zorvianetwork {
const char *libraryVersion();
}
