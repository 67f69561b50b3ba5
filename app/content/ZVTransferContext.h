#pragma once
// What one running transfer of a content page (import, export, delete,
// download-and-open) shares between its handlers and its delayed
// progress-sheet steps. The device client calls some handlers on the main
// thread and others on the transfer's worker thread, so every field is read
// and written under `lock`. The lock also orders the show, update and end of
// the progress sheet: a sheet is never shown after the finish step marked the
// transfer finished. It is never held while a question is on screen.
//
// A record lives as long as the last handler or pending step holding it.

#include "zorviacore/ZVFile.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class ZVTransferContext
{
public:
    using Clock = std::chrono::steady_clock;

    // Seconds since the transfer started.
    double secondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - startTime).count(); }

    QMutex lock;
    bool finished = false;
    // The delayed step has shown the progress sheet.
    bool panelShown = false;
    // The latest conflict answer; 3 (Stop) keeps the sheet from appearing.
    qint64 lastAnswer = -1;
    // The answer given with "Apply to All"; −1 when none.
    qint64 rememberedAnswer = -1;
    // Import only: the caller's remembered answer, shared between its calls.
    std::shared_ptr<qint64> sharedRememberedAnswer;
    // The conflict sound of this transfer has been played.
    bool soundPlayed = false;
    Clock::time_point startTime = Clock::now();
    // Seconds spent in conflict questions.
    double dialogTime = 0;
    quint64 totalBytes = 1;
    qint64 totalCount = 1;
    // The progress text has switched to speed and size.
    bool speedShown = false;
    // The name the pre-transfer handler reported last.
    QString currentFile;
    // The file whose copy failed last (its phone path on export), and where
    // it was to go; nothing of it is kept.
    QString unfinishedFile;
    QString unfinishedTarget;
    // The phone left while the transfer ran: a stop that follows is the
    // phone's doing, not the user's.
    bool phoneLeft = false;

    // Results: computer paths uploaded or written (and those already seen),
    // and the phone paths they were written to (import) or came from (export).
    QStringList hostPaths;
    QSet<QString> seenHostPaths;
    QStringList devicePaths;

    // A progress-sheet step of the counting phase (export) or of the first
    // item (download-and-open) has been scheduled; later ones would change
    // nothing, as the first decides the sheet.
    bool countingStepScheduled = false;

    // Export: the number of items exported and whether that is one folder.
    qint64 exportItemCount = 0;
    bool singleFolder = false;

    // Delete: items counted while the sheet is shown (for its percentage),
    // every item reported deleted, and whether the user stopped it.
    quint64 reportedWhileShown = 0;
    QStringList deletedPaths;
    bool stopRequested = false;

    // Download-and-open: the items still to download (each into its own
    // folder), the ones downloaded, and the bytes of earlier items.
    ZVFileList pendingFiles;
    ZVFileList downloadedFiles;
    quint64 bytesOfEarlierItems = 0;
    ZVFilePtr currentItem;
    quint64 currentItemBytes = 0;
    // Set by a stop or an error of one item: the rest is not started.
    bool stopped = false;
};
