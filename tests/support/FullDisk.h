#pragma once
// A full disk without special machines or privileges: code runs in a child
// process whose file-size limit (RLIMIT_FSIZE) is small and which ignores
// SIGXFSZ, so each write past the limit fails (EFBIG) the way a write to a
// full disk fails (ENOSPC), through the same calls and the same buffering.
// Header only, so every test program can use it.

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// In the calling process (a child): files may not grow past limitBytes, and a
// write that would fails instead of killing the process.
inline void applyFileSizeLimit(qint64 limitBytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(limitBytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs body in a forked child that may not make any file larger than
// limitBytes; answers body's result (0 to 255), or -1 when the child did not
// end by itself. The child has none of the test process's other threads, so
// a body that waits for one would hang: an alarm ends it after a minute. It
// leaves through _exit, so nothing of the test process is torn down twice.
inline int runWithFileSizeLimit(qint64 limitBytes, const std::function<int()> &body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        applyFileSizeLimit(limitBytes);
        ::alarm(60);
        const int result = body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result);
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same limit for a program the test starts: set before it is executed,
// inherited by it.
inline void limitFileSize(QProcess *process, qint64 limitBytes)
{
    process->setChildProcessModifier([limitBytes] { applyFileSizeLimit(limitBytes); });
}

// Temporaries of an atomic save of path left in its folder.
inline QStringList temporariesBeside(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({platform::AtomicFile::temporaryNamePrefix(info.fileName()) + QLatin1Char('*')},
                   QDir::Files | QDir::Hidden);
}

} // namespace testsupport
