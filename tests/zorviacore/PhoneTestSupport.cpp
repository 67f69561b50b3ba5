/*
 * Makes the test phone's photos, switches on its sync monitor and logs callbacks with the thread
 * they ran on. The log is two lists, names and main-thread flags, that grow together under one
 * mutex, so one index in both describes one call.
 */
#include "PhoneTestSupport.h"

#include "platform/Dispatch.h"
#include "zorviacore/ZVDemoPhone.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <atomic>

namespace zvtest {

TestPhone::TestPhone(const QVariantMap &identity, bool sdcard)
    : SimulatedPhone(Options{QStringLiteral("TESTSERIAL1"), identity, sdcard, false, 0})
{}

QString TestPhone::writePhoto(const QString &relative, const QSize &size, const QDateTime &taken) const
{
    const QString path = local(relative);
    ZVDemoPhone::writePhoto(path, size, taken, QColor(0x336699));
    return path;
}

bool TestPhone::enableSyncMonitor() const
{
    // Shared with the callback, which may still come after the wait has given up and this function
    // has returned. 0 means no answer yet, 1 success and -1 refusal, so a timeout and a refusal
    // both give false.
    auto answer = std::make_shared<std::atomic<int>>(0);
    client().updateSyncMonitorSettingWithEnabledCallback(
        true, [answer](bool success, const platform::Error &) { *answer = success ? 1 : -1; });
    return testsupport::waitFor([&] { return *answer != 0; }) && *answer == 1;
}

void Recorder::note(const QString &event)
{
    QMutexLocker lock(&m_mutex);
    m_events << event;
    m_onMain << platform::Dispatch::isMainThread();
}

QStringList Recorder::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

int Recorder::count(const QString &event) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_events.count(event));
}

bool Recorder::allOnMain(const QString &event) const
{
    // The lock is left to everyOn(): the mutex is not recursive, and taking it here too would
    // deadlock.
    return everyOn(event, true);
}

bool Recorder::noneOnMain(const QString &event) const
{
    return everyOn(event, false);
}

bool Recorder::everyOn(const QString &event, bool mainThread) const
{
    QMutexLocker lock(&m_mutex);
    // Stays false for an event that was never noted, so both allOnMain() and noneOnMain() fail
    // when the callback never came.
    bool any = false;
    for (int i = 0; i < m_events.size(); ++i) {
        if (m_events.at(i) != event)
            continue;
        any = true;
        if (m_onMain.at(i) != mainThread)
            return false;
    }
    return any;
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorted, the list can be compared with a fixed one.
    files.sort();
    return files;
}

} // namespace zvtest
