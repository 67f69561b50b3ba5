#pragma once
// What the resets of shared state between tests (PerTestReset) have in
// common.

#include <QString>

namespace platform {
class UserDefaults;
}

namespace testsupport {

// Removes everything inside the folder; the folder stays, and a link in it
// is removed, never followed.
void emptyFolder(const QString &path);
// Removes every key of the settings store.
void emptySettings(platform::UserDefaults &store);

} // namespace testsupport
