/*
 * Lets tests wait by running the event loop instead of sleeping, and change the environment or the
 * clock for a scope only. The marker waits hand a flag to waitFor, and the application object must
 * exist because their markers run on it. Both clock types install an override in platform::Clock,
 * and their destructors put in an empty one rather than the previous one, so only one should live
 * at a time.
 */
#include "support/TestSupport.h"

#include "platform/Clock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <memory>

namespace testsupport {

QString homeDir()
{
    return qEnvironmentVariable("HOME");
}

namespace {
QList<std::function<void()>> &registeredResets()
{
    // Built on first use, so a static PerTestReset in another source file can register before
    // main, whatever order the files are initialised in.
    static QList<std::function<void()>> resets;
    return resets;
}
} // namespace

PerTestReset::PerTestReset(std::function<void()> reset)
{
    registeredResets().append(std::move(reset));
}

void resetSharedStateForNextTest()
{
    for (const std::function<void()> &reset : std::as_const(registeredResets()))
        reset();
}

TempDir::TempDir() : m_dir(homeDir() + QStringLiteral("/tmpdir-XXXXXX")) {}

QString TempDir::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void EnvironmentOverride::set(const char *name, const QString &value)
{
    // qgetenv gives an empty array for an unset variable and for an empty one, so wasSet keeps
    // them apart.
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, QFile::encodeName(value));
}

EnvironmentOverride::~EnvironmentOverride()
{
    // Newest first, so a name set twice ends with the value it had before the first set().
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Serve events until the next look; a worker may change the condition
        // without posting anything, so the loop is also woken by a short timer.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool runQueuedEvents(int timeoutMs)
{
    // Shared with the marker, which may still run after a timeout has ended this function.
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return waitFor([ran] { return *ran; }, timeoutMs);
}

bool waitBehindTimers(int intervalMs, int timeoutMs)
{
    auto fired = std::make_shared<bool>(false);
    // For 1000 ms the marker is due after 1000 + 50 + 20 = 1070 ms, behind a coarse timer that is
    // 5 % late at 1050 ms.
    QTimer::singleShot(intervalMs + intervalMs / 20 + 20, Qt::PreciseTimer, QCoreApplication::instance(),
                       [fired] { *fired = true; });
    return waitFor([fired] { return *fired; }, timeoutMs);
}

ClockShift::ClockShift(qint64 milliseconds)
{
    platform::Clock::setOverride([milliseconds] { return QDateTime::currentDateTime().addMSecs(milliseconds); });
}

ClockShift::~ClockShift()
{
    platform::Clock::setOverride({});
}

FrozenClock::FrozenClock() : m_now(std::make_shared<QDateTime>(QDateTime::currentDateTime()))
{
    // The lambda shares the QDateTime, so the next clock read sees advance() without a new
    // override.
    platform::Clock::setOverride([now = m_now] { return *now; });
}

FrozenClock::~FrozenClock()
{
    platform::Clock::setOverride({});
}

void FrozenClock::advance(qint64 milliseconds)
{
    *m_now = m_now->addMSecs(milliseconds);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString buildDir()
{
    return QStringLiteral(TANDEMO_BINARY_DIR);
}

QString binaryDir()
{
    return QStringLiteral(TANDEMO_BINARY_DIR "/bin");
}

QString sourceDir()
{
    return QStringLiteral(TANDEMO_SOURCE_DIR);
}

} // namespace testsupport
