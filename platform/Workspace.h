#pragma once
// Starting other programs: always with an argument list (no shell), detached
// from this process so they outlive it.

#include "platform/Error.h"

#include <QString>
#include <QStringList>

namespace platform::Workspace {

// Starts the program detached; false (with the error) when it could not start.
bool launchApplication(const QString &programPath, const QStringList &arguments = {}, qint64 *pid = nullptr,
                       Error *error = nullptr);

// Runs the command (program and arguments) in the user's terminal emulator.
bool runInTerminal(const QStringList &command, Error *error = nullptr);

} // namespace platform::Workspace
