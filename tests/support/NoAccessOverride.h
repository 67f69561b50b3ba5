#pragma once
// Folders that cannot be read, also for root. Tests run as root on CI, and
// root reads a folder of mode 000 all the same: its capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH pass over the permission bits.
// While a NoAccessOverride lives, every thread of the process works without
// them (each thread's capabilities are its own, so each is asked by a signal
// to drop them; threads started meanwhile inherit the dropped set), and root
// meets the permission bits like any owner: its own files stay readable, a
// folder of mode 000 does not. Without root nothing needs to change.
// Header only, so every test program can use it.

#include <QDir>
#include <QSet>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace noaccessoverride {

// The threads that have applied the change, by id, written from the signal
// handler (lock-free atomics only).
constexpr int MaxAnswers = 8192;

inline std::atomic<pid_t> *answers()
{
    static std::atomic<pid_t> answered[MaxAnswers];
    return answered;
}

inline std::atomic<int> &answerCount()
{
    static std::atomic<int> count{0};
    return count;
}

inline std::atomic<bool> &raising()
{
    static std::atomic<bool> raise{false};
    return raise;
}

// Drops or raises the two capabilities in the calling thread's effective set
// (raising takes only what the permitted set still holds).
inline void applyToCallingThread(bool raise)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    const __u32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (raise)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    ::syscall(SYS_capset, &header, data);
}

inline void onSignal(int)
{
    applyToCallingThread(raising().load());
    const int slot = answerCount().fetch_add(1);
    if (slot < MaxAnswers)
        answers()[slot].store(pid_t(::syscall(SYS_gettid)));
}

inline int signalNumber()
{
    return SIGRTMIN + 7;
}

inline QSet<pid_t> threadsNow()
{
    QSet<pid_t> tids;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const pid_t tid = pid_t(task.toInt()); tid > 0)
            tids.insert(tid);
    return tids;
}

// Every thread of the process, the calling one too; false when some thread
// that is still there did not answer within seconds.
inline bool applyToAllThreads(bool raise)
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber(), &action, nullptr);
    raising() = raise;
    answerCount() = 0;
    applyToCallingThread(raise);
    const pid_t self = pid_t(::syscall(SYS_gettid));
    // Until a look finds no thread that was not asked yet: a thread started
    // by one not yet asked keeps the old set, and the program starts
    // short-lived threads from its workers all the time. A thread asked
    // that ends before it answers needs nothing more.
    QSet<pid_t> asked;
    for (int round = 0; round < 20; ++round) {
        bool anyNew = false;
        for (const pid_t tid : threadsNow()) {
            if (tid == self || asked.contains(tid))
                continue;
            anyNew = true;
            asked.insert(tid);
            ::syscall(SYS_tgkill, ::getpid(), tid, signalNumber());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            QSet<pid_t> answered;
            const int count = std::min(answerCount().load(), MaxAnswers);
            for (int i = 0; i < count; ++i)
                answered.insert(answers()[i].load());
            bool waiting = false;
            for (const pid_t tid : threadsNow())
                waiting = waiting || (tid != self && asked.contains(tid) && !answered.contains(tid));
            if (!waiting)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            sched_yield();
        }
        if (!anyNew && round > 0)
            return true;
    }
    return false;
}

} // namespace noaccessoverride

class NoAccessOverride
{
public:
    NoAccessOverride()
    {
        if (::geteuid() == 0)
            m_applied = noaccessoverride::applyToAllThreads(false);
    }
    ~NoAccessOverride()
    {
        if (::geteuid() == 0)
            noaccessoverride::applyToAllThreads(true);
    }
    NoAccessOverride(const NoAccessOverride &) = delete;
    NoAccessOverride &operator=(const NoAccessOverride &) = delete;

    // Whether every thread answered (always true without root).
    bool applied() const { return ::geteuid() != 0 || m_applied; }

private:
    bool m_applied = false;
};

} // namespace testsupport
