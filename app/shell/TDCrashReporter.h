#pragma once
// The crash reporters. Both write straight to standard output (not through
// the logger, which may be what failed).
//
// - The exception reporter runs for an exception that nothing caught: it
//   writes the exception and the call stack, then the process aborts as it
//   would have.
// - The signal reporter writes the signal number and the call stack once per
//   signal. Hang-up, interrupt and terminate then ask the application to quit
//   cleanly (the quit steps run on the main thread); quit and the two user
//   signals leave the process running; a fault (abort, segmentation fault, bad
//   system call, trap) restores the default action and raises the signal
//   again, so the report is written once and the process ends as the system
//   ends it.

#include <QObject>
#include <functional>

namespace TDCrashReporter {

void installExceptionReporter();
// quitRequested runs on the thread of `context` (the main thread) after a
// hang-up, interrupt or terminate.
void installSignalReporter(QObject *context, std::function<void(int signal)> quitRequested);

// The signals reported, in the order they are installed.
const int *reportedSignals(int *count);

} // namespace TDCrashReporter
