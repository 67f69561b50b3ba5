#include "shell/TDCrashReporter.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace TDCrashReporter {

namespace {

int g_quitPipe[2] = {-1, -1};

void writeText(const char *text)
{
    const size_t length = std::strlen(text);
    size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(STDOUT_FILENO, text + written, length - written);
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

void writeCallStack()
{
    void *frames[128];
    const int count = backtrace(frames, 128);
    writeText("callStackSymbols:\n");
    backtrace_symbols_fd(frames, count, STDOUT_FILENO);
    writeText("\n");
}

bool isQuitSignal(int signal)
{
    return signal == SIGHUP || signal == SIGINT || signal == SIGTERM;
}

bool isFaultSignal(int signal)
{
    return signal == SIGABRT || signal == SIGSEGV || signal == SIGSYS || signal == SIGTRAP;
}

void signalReporter(int signal)
{
    const int savedErrno = errno;
    writeText("\n\n--------------Zorvia Signal Handler------------\n");
    char line[32];
    const int n = std::snprintf(line, sizeof line, "signal:%d\n", signal);
    if (n > 0)
        writeText(line);
    if (isQuitSignal(signal) && g_quitPipe[1] >= 0) {
        // Walking the stack is not safe inside a handler that may interrupt
        // the loader or the allocator (it can deadlock), and a quit signal
        // leaves the process running: the main loop writes the stack and the
        // closing line when it picks the signal up.
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t ignored = ::write(g_quitPipe[1], &byte, 1);
        errno = savedErrno;
        return;
    }
    writeCallStack();
    writeText("--------------Zorvia Signal Handler------------");
    if (isFaultSignal(signal)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = savedErrno;
}

void exceptionReporter()
{
    writeText("\n\n-------Zorvia Uncaught Exception Handler--------\n");
    writeText("exception:\n");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            writeText(typeid(e).name());
            writeText(": ");
            writeText(e.what());
        } catch (...) {
            writeText("(an exception of unknown type)");
        }
    } else {
        writeText("(no exception)");
    }
    writeText("\n");
    writeCallStack();
    writeText("-------Zorvia Uncaught Exception Handler--------\n\n");
    std::abort();
}

} // namespace

const int *reportedSignals(int *count)
{
    static const int list[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGABRT, SIGKILL, SIGTERM,
                               SIGSTOP, SIGUSR1, SIGUSR2, SIGSEGV, SIGSYS,  SIGTRAP};
    *count = int(sizeof list / sizeof list[0]);
    return list;
}

void installExceptionReporter()
{
    std::set_terminate(exceptionReporter);
}

void installSignalReporter(QObject *context, std::function<void(int signal)> quitRequested)
{
    if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto *notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [quitRequested] {
            unsigned char byte = 0;
            while (::read(g_quitPipe[0], &byte, 1) == 1) {
                writeCallStack();
                writeText("--------------Zorvia Signal Handler------------");
                if (quitRequested)
                    quitRequested(byte);
            }
        });
    }
    // The first stack walk loads the unwinder, which allocates: do it now,
    // so the walk in a fault handler needs no allocation.
    void *warmUp[1];
    backtrace(warmUp, 1);
    int count = 0;
    const int *list = reportedSignals(&count);
    for (int i = 0; i < count; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = signalReporter;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // The system refuses kill and stop; that refusal is expected.
        ::sigaction(list[i], &action, nullptr);
    }
}

} // namespace TDCrashReporter
