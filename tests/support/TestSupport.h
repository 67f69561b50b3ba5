#pragma once
// Shared test helpers. Every test program runs each test in its own process
// with a fresh temporary HOME (XDG folders and TMPDIR inside it) and a
// QApplication on the offscreen platform.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testsupport {

// The temporary home of this test process.
QString homeDir();

// A program whose tests share process-wide state (shared managers, settings,
// the application's folders) registers how to put it back as a new process
// has it, with one static PerTestReset; every registered reset runs before
// each test, so a test's result does not depend on which tests ran before it
// in the same process.
struct PerTestReset
{
    explicit PerTestReset(std::function<void()> reset);
};
// Runs the registered resets (TestMain calls it as each test starts).
void resetSharedStateForNextTest();

// A fresh folder below the temporary home; removed with the object.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file (creating parent folders) and answers its path.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
};

// Sets environment variables for the scope and puts the old values back.
class EnvironmentOverride
{
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;
    ~EnvironmentOverride();
    void set(const char *name, const QString &value);

private:
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// Processes events until the condition holds or the time runs out.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

// A test that checks that something did NOT happen must first know that it
// had its chance to happen; waiting a fixed time only guesses that, and on a
// loaded machine the guess passes falsely. These wait for a marker sent down
// the same path behind the thing being watched.

// Runs everything already queued for the main thread: posts a marker behind
// it and processes events until the marker has run.
bool runQueuedEvents(int timeoutMs = 5000);

// Starts a timer of the interval and processes events until it has fired;
// every timer of at most that interval started before it has fired by then
// (coarse timers may be late by 5 %, so the marker allows for that).
bool waitBehindTimers(int intervalMs, int timeoutMs = 30000);

// Moves the injectable clock ahead for the scope; it keeps running, so code
// that measures spans of time still sees them pass.
class ClockShift
{
public:
    explicit ClockShift(qint64 milliseconds);
    ClockShift(const ClockShift &) = delete;
    ClockShift &operator=(const ClockShift &) = delete;
    ~ClockShift();
};

// Stops the injectable clock for the scope at the moment it is made; only
// advance() moves it. For guards measured from a start whose set-up may take
// any time on a loaded machine.
class FrozenClock
{
public:
    FrozenClock();
    FrozenClock(const FrozenClock &) = delete;
    FrozenClock &operator=(const FrozenClock &) = delete;
    ~FrozenClock();
    void advance(qint64 milliseconds);

private:
    std::shared_ptr<QDateTime> m_now;
};

QByteArray readFile(const QString &path);

// The build folder, and the folder of the built programs in it (build/bin).
QString buildDir();
QString binaryDir();
QString sourceDir();

} // namespace testsupport
