#pragma once
// What the transfer tests share: a simulated phone reached over USB or Wi-Fi
// (optionally with a slow deletion), the recording status object and test
// page of the page doubles, and scopes that install a scripted prompter and
// a recording sound sink.

#include "app/content/ContentTestSupport.h"
#include "app/support/PageDoubles.h"
#include "content/ZVRightViewController.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace transfertest {

using contenttest::Phone;
using pagedouble::RecordingStatus;
using pagedouble::TestPage;

// A scripted prompter and a recording sound sink for one test, with the
// sound effects on and the defaults the transfers read at their registered values.
class Environment
{
public:
    Environment();
    ~Environment();
    platform::ScriptedPrompter prompter;
    platform::RecordingSoundSink sounds;
    // The alerts of one kind: conflict questions are the action panel's.
    QList<platform::AlertRequest> conflictQuestions() const;
    QList<platform::AlertRequest> otherAlerts() const;
};

// A page on a phone, with its status object, in the test environment, and a
// folder of this computer to copy to or from.
class PageOnPhone : public ::testing::Test
{
protected:
    explicit PageOnPhone(const Phone::Options &options = {}) : phone(options) {}
    void SetUp() override;
    // Returns once the progress sheet's delay has surely passed.
    static void waitPastSheetDelay();

    Environment env;
    Phone phone;
    testsupport::TempDir computer;
    RecordingStatus status;
    TestPage page;
};

// A model of a phone item for a page.
ZVViewModelPtr modelFor(const ZVFilePtr &file, ZVDeviceClient *client);
// Bytes of a pattern that differs per seed.
QByteArray pattern(int size, int seed);
// The names in a folder (hidden ones included).
QStringList namesIn(const QString &folder);

} // namespace transfertest
