// Before each notes test: the note-store helper a test before started is
// ended, and the notes, settings and folders it and the plug-in left are
// removed, so that tests run together in one process (in any order) see what
// each sees alone. A helper left running would serve the next test the notes
// of the one before from its open database.

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "QuipnotesTestSupport.h"
#include "platform/UserDefaults.h"
#include "support/StateReset.h"

#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

void resetNotesState()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Waited on the main loop: a worker may be waiting for the main thread.
    testsupport::waitFor([pool] { return pool->waitForDone(0); }, 30000);
    testsupport::runQueuedEvents();
    qntest::killHelper(QNHelperChannel::socketPath());

    testsupport::emptySettings(platform::UserDefaults::standard());
    testsupport::emptySettings(NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults());
    testsupport::emptyFolder(NSApplicationZorvia::applicationSupportFolder());
    // The usage log keeps its folder for the process.
    QDir().mkpath(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs"));
    testsupport::emptyFolder(NSApplicationZorvia::applicationSharedFolder());
    // The helper's cloud when a test names none.
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QuipnotesCloud"))
        .removeRecursively();
}

const testsupport::PerTestReset notesStateReset(resetNotesState);

} // namespace
