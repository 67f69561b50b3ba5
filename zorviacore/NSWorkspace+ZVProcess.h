#pragma once
// The running processes, as the shell needs them to stop helper programs: one
// map per process with "processName" (text) and "processID" (integer).

#include <QVariantList>

namespace NSWorkspaceZVProcess {

QVariantList getBSDProcessList();

} // namespace NSWorkspaceZVProcess
