/*
 * Puts a test's prompter and sound sink in force, sorts the alerts that were asked, joins a page
 * to its phone, and makes models and test bytes. The current prompter and sink are shared by the
 * whole program and point into the Environment, so only one Environment can be in force at a time.
 */
#include "app/content/TransferTestSupport.h"

#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace transfertest {

Environment::Environment()
{
    platform::Prompter::setCurrent(&prompter);
    platform::SoundSink::setCurrent(&sounds);
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBoolForKey(true, QStringLiteral("UseSoundEffect"));
    defaults.setDoubleForKey(1.05, QStringLiteral("ShowProgressPanelDelay"));
    defaults.removeObjectForKey(QStringLiteral("kHasSelectDoNotRemindWhenFileTooBig"));
}

Environment::~Environment()
{
    // The members are destroyed after this body, so the shared pointers must be cleared here or
    // they would dangle.
    platform::Prompter::setCurrent(nullptr);
    platform::SoundSink::setCurrent(nullptr);
}

QList<platform::AlertRequest> Environment::conflictQuestions() const
{
    QList<platform::AlertRequest> found;
    for (const platform::AlertRequest &request : prompter.askedAlerts())
        if (request.extra.value(QStringLiteral("panel")) == QStringLiteral("ZVActionPanel"))
            found << request;
    return found;
}

QList<platform::AlertRequest> Environment::otherAlerts() const
{
    QList<platform::AlertRequest> found;
    // The opposite test to conflictQuestions: an alert without a "panel" entry lands here, and
    // none is in both lists.
    for (const platform::AlertRequest &request : prompter.askedAlerts())
        if (request.extra.value(QStringLiteral("panel")) != QStringLiteral("ZVActionPanel"))
            found << request;
    return found;
}

void PageOnPhone::SetUp()
{
    page.setClient(phone.client());
    page.setZvUIStatusObj(&status);
}

void PageOnPhone::waitPastSheetDelay()
{
    bool past = false;
    // The constructor of Environment sets the delay to 1.05 seconds; 1600 ms leaves 550 ms to
    // spare. Raise both together.
    QTimer::singleShot(1600, [&] { past = true; });
    EXPECT_TRUE(testsupport::waitFor([&] { return past; }));
}

ZVViewModelPtr modelFor(const ZVFilePtr &file, ZVDeviceClient *client)
{
    return ZVViewModel::initWithZVFileWithClient(file, client);
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run.
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace transfertest
