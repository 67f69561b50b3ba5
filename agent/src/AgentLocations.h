#pragma once
// Where the agent finds what it needs: its own resources, the application
// program (installed beside the agent) and the application's resources, and
// the lock that keeps one agent per user.

#include <QString>

namespace tdagent::AgentLocations {

// The application's file name; it is installed in the agent's own folder.
inline const QString ApplicationProgramName = QStringLiteral("Tandemo");

QString agentResourcesDirectory();
QString applicationProgramPath();
QString applicationResourcesDirectory();
// The single-instance lock in the user's runtime folder.
QString instanceLockPath();

// Whether a process of this user runs the program at `path`.
bool isProgramRunning(const QString &path);

} // namespace tdagent::AgentLocations
