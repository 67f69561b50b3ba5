// Export and save-as from a simulated phone into folders of this computer.

#include "app/content/TransferTestSupport.h"

#include "content/ZVTransferContext.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Exports files of a simulated phone into a temporary folder of the computer and checks the files
// written as well as the questions, sheet, sounds and messages on the way. Answers for alerts and
// file panels are queued before the export starts, because the prompter hands them out as the page
// asks. Exports run on after the call returns, so tests wait for a completion, often one that
// fills an ExportResult. A slowed transfer gives the sheet, a stop or a second request time to
// fall into a running export.
struct ExportResult
{
    bool done = false;
    platform::Error error;
    QStringList hostPaths;
    QStringList devicePaths;
};

ZVRightViewController::ExportCompletionExt recordInto(ExportResult &result)
{
    // Holds a reference to result, which must therefore outlive the export. The tests keep it as a
    // local variable and wait for done before they return.
    return [&result](const platform::Error &error, const QStringList &hostPaths, const QStringList &devicePaths) {
        result.done = true;
        result.error = error;
        result.hostPaths = hostPaths;
        result.devicePaths = devicePaths;
    };
}

using ExportTransfer = PageOnPhone;

} // namespace

TEST_F(ExportTransfer, ThreeFilesWithConflictsAnsweredReplaceForAllShowTheSheetAfterItsDelay)
{
    // Paced reads keep the export running past the sheet's delay.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 300000);
    // Each file gets a different pattern, so contents written under the wrong name would be
    // noticed. At 300000 bytes a second the three files take about three seconds, well past the
    // sheet's delay.
    const QByteArray bytes[] = {pattern(300000, 1), pattern(300000, 2), pattern(300000, 3)};
    const QString names[] = {QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")};
    for (int i = 0; i < 3; ++i)
        page.selection << modelFor(phone.write(QStringLiteral("Docs/") + names[i], bytes[i]), phone.client());
    // Only a.bin and b.bin conflict; c.bin is new. Two conflicts are needed to show that one
    // answer serves for both.
    computer.writeFile(QStringLiteral("a.bin"), "old a");
    computer.writeFile(QStringLiteral("b.bin"), "old b");
    // Index 0 is Replace and true ticks the check box. Only one answer is queued, as the second
    // conflict must not ask again.
    env.prompter.queueAlertAnswer(0, true); // Replace, Apply to All

    bool done = false;
    QStringList written;
    page.doExportCallback(QUrl::fromLocalFile(computer.path()),
                          [&](const platform::Error &error, const QStringList &paths) {
                              EXPECT_FALSE(error) << error.description().toStdString();
                              written = paths;
                              done = true;
                          });
    // The page is busy as soon as the call returns, before any file has been copied.
    EXPECT_TRUE(page.isImportingOrExporting());
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 30000));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(testsupport::readFile(computer.filePath(names[i])), bytes[i]) << i;
    // Compares the whole folder, so a leftover temporary file or a second copy beside a replaced
    // one would fail here.
    EXPECT_EQ(namesIn(computer.path()), QStringList({names[0], names[1], names[2]}));
    EXPECT_EQ(written.size(), 3);

    const QList<platform::AlertRequest> questions = env.conflictQuestions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].buttons,
              QStringList({QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Stop")}));
    EXPECT_EQ(questions[0].checkboxTitle, QStringLiteral("Apply to All"));
    EXPECT_TRUE(questions[0].informative.contains(QStringLiteral("\"a.bin\"")))
        << questions[0].informative.toStdString();

    const QList<RecordingStatus::Begin> begins = status.begins();
    ASSERT_FALSE(begins.isEmpty());
    EXPECT_GE(begins[0].atMs, 1250);
    // Which title the sheet opens with depends on how far the export has come when the delay ends,
    // so either one is accepted.
    EXPECT_TRUE(begins[0].title == QStringLiteral("Calculating the size of files...") ||
                begins[0].title == QStringLiteral("Exporting 3 files"))
        << begins[0].title.toStdString();
    EXPECT_EQ(status.ends(), 1);
    EXPECT_FALSE(status.sheetUp());
    // Updates may also come from the size calculation, so at least one must carry an export title
    // together with a value above 0.
    bool sawFileProgress = false;
    for (const RecordingStatus::Update &update : status.updates()) {
        EXPECT_LE(update.value, 100.0);
        if (update.title.startsWith(QStringLiteral("Exporting ")) && update.value > 0)
            sawFileProgress = true;
    }
    EXPECT_TRUE(sawFileProgress);
    EXPECT_EQ(status.spins(), QList<bool>({true, false}));
    EXPECT_FALSE(status.calledOffMainThread());

    // Funk goes with the conflict question and Tink with the finished export. The list is compared
    // in order, so the question has to come first.
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk"), QStringLiteral("Tink")}));
    EXPECT_EQ(page.exportDoneMessages, QList<quint64>({3}));
    EXPECT_FALSE(page.isImportingOrExporting());
}

TEST_F(ExportTransfer, StoppingASlowExportLeavesNoPartialFile)
{
    // Two million bytes at this speed take about ten seconds, so the sheet appears and the stop
    // arrives in the middle of the file.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 200000);
    const ZVFilePtr file = phone.write(QStringLiteral("Movies/long.bin"), pattern(2000000, 7));
    ExportResult result;
    page.doExportByFilesUrlCallbackExt({file}, QUrl::fromLocalFile(computer.path()), recordInto(result));
    // Waiting for the sheet makes sure that the export is under way, so the stop has a partly
    // written file to clear up.
    ASSERT_TRUE(testsupport::waitFor([&] { return !status.begins().isEmpty(); }, 10000));
    status.stopRequested = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return result.done; }, 10000));

    // Names the leftovers in the failure message, since a partial file may not bear the name of
    // the exported one.
    EXPECT_TRUE(namesIn(computer.path()).isEmpty()) << namesIn(computer.path()).join(u' ').toStdString();
    EXPECT_TRUE(result.hostPaths.isEmpty());
    EXPECT_TRUE(env.sounds.played().isEmpty());
    EXPECT_TRUE(page.exportDoneMessages.isEmpty());
    // A stopped export still reports its end once through exportDone, although it sends no message
    // of exported files.
    EXPECT_EQ(page.exportDone.size(), 1);
    EXPECT_EQ(status.ends(), 1);
    EXPECT_FALSE(page.isImportingOrExporting());
}

TEST_F(ExportTransfer, AQuickExportNeverShowsTheSheet)
{
    const ZVFilePtr file = phone.write(QStringLiteral("note.txt"), "short");
    ExportResult result;
    page.doExportByFilesUrlCallbackExt({file}, QUrl::fromLocalFile(computer.path()), recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.done; }));
    // The completion gives the path as the phone knows it, not the place on this computer where
    // the simulated phone keeps the file.
    EXPECT_EQ(result.devicePaths, QStringList({Phone::phonePath(QStringLiteral("note.txt"))}));
    // The pending step must find the export finished.
    waitPastSheetDelay();
    EXPECT_TRUE(status.begins().isEmpty());
    // A sheet that never began must not be ended either.
    EXPECT_EQ(status.ends(), 0);
}

TEST_F(ExportTransfer, ABusyPageAnswersTheNextRequestWithABusyResult)
{
    // At this speed the 400000 bytes keep the page busy for about a second, enough for the two
    // requests that follow at once.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 400000);
    const ZVFilePtr slow = phone.write(QStringLiteral("a.bin"), pattern(400000, 1));
    const ZVFilePtr other = phone.write(QStringLiteral("b.bin"), "b");
    ExportResult first;
    ExportResult second;
    page.doExportByFilesUrlCallbackExt({slow}, QUrl::fromLocalFile(computer.path()), recordInto(first));
    page.doExportByFilesUrlCallbackExt({other}, QUrl::fromLocalFile(computer.path()), recordInto(second));
    // No wait here: the busy answer is given before the call returns. ASSERT stops the test
    // otherwise, as second.error would not have been filled in.
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.error.domain(), ZVRightViewController::TransferErrorDomain);
    EXPECT_EQ(second.error.code(), ZVRightViewController::TransferErrorBusy);

    // Exports and deletions share one busy state, so a deletion is turned away during an export
    // with the same code.
    platform::Error deleteError;
    bool deleteAnswered = false;
    page.doDeleteCallback({modelFor(other, phone.client())}, [&](const platform::Error &error) {
        deleteAnswered = true;
        deleteError = error;
    });
    EXPECT_TRUE(deleteAnswered);
    EXPECT_EQ(deleteError.code(), ZVRightViewController::TransferErrorBusy);

    // The refused requests must not disturb the running export: it ends without error, b.bin was
    // not copied, and b.bin is still on the phone.
    ASSERT_TRUE(testsupport::waitFor([&] { return first.done; }, 10000));
    EXPECT_FALSE(first.error);
    EXPECT_EQ(namesIn(computer.path()), QStringList({QStringLiteral("a.bin")}));
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("b.bin"))));
}

TEST_F(ExportTransfer, ASelectedFolderCarriesTheFilesDirectlyInsideIt)
{
    phone.write(QStringLiteral("Docs/in.txt"), "inside");
    phone.write(QStringLiteral("Docs/Deep/deeper.txt"), "deeper");
    // The selection holds Docs, a file directly in it, one a level deeper and one outside. Docs
    // brings in.txt along, so that file is dropped from the list. It does not bring
    // Deep/deeper.txt, which is therefore exported by itself.
    page.selection = {modelFor(phone.fileAt(QStringLiteral("Docs")), phone.client()),
                      modelFor(phone.fileAt(QStringLiteral("Docs/in.txt")), phone.client()),
                      modelFor(phone.fileAt(QStringLiteral("Docs/Deep/deeper.txt")), phone.client()),
                      modelFor(phone.write(QStringLiteral("Other/out.txt"), "outside"), phone.client())};
    bool done = false;
    page.doExportCallback(QUrl::fromLocalFile(computer.path()), [&](const platform::Error &error, const QStringList &) {
        EXPECT_FALSE(error) << error.description().toStdString();
        done = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    // No conflict: the file inside the folder was not exported a second time.
    EXPECT_TRUE(env.conflictQuestions().isEmpty());
    // Only the top level is listed: in.txt must not appear beside Docs, whereas deeper.txt must.
    EXPECT_EQ(namesIn(computer.path()),
              QStringList({QStringLiteral("Docs"), QStringLiteral("deeper.txt"), QStringLiteral("out.txt")}));
    EXPECT_EQ(testsupport::readFile(computer.filePath(QStringLiteral("Docs/in.txt"))), QByteArray("inside"));
}

TEST_F(ExportTransfer, SaveAsWritesTheOneItemUnderTheChosenName)
{
    page.selection = {modelFor(phone.write(QStringLiteral("DCIM/photo.jpg"), "jpeg bytes"), phone.client())};
    // The panel answers with a full path including the new name, and no file may appear under the
    // old name photo.jpg.
    env.prompter.queueFilePanelAnswer({computer.filePath(QStringLiteral("holiday.jpg"))});
    page.saveAsAction();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.exportDone.isEmpty(); }));
    EXPECT_EQ(env.prompter.askedFilePanels().first().suggestedName, QStringLiteral("photo.jpg"));
    EXPECT_EQ(namesIn(computer.path()), QStringList({QStringLiteral("holiday.jpg")}));
    EXPECT_EQ(testsupport::readFile(computer.filePath(QStringLiteral("holiday.jpg"))), QByteArray("jpeg bytes"));
}

TEST_F(ExportTransfer, SaveAsOfTwoItemsKeepsTheirNames)
{
    page.selection = {modelFor(phone.write(QStringLiteral("a.txt"), "a"), phone.client()),
                      modelFor(phone.write(QStringLiteral("b.txt"), "b"), phone.client())};
    // With two items the chosen path only supplies the folder. No renamed.txt is written, because
    // one name cannot serve for both.
    env.prompter.queueFilePanelAnswer({computer.filePath(QStringLiteral("renamed.txt"))});
    page.saveAsAction();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.exportDone.isEmpty(); }));
    EXPECT_EQ(namesIn(computer.path()), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(ExportTransfer, ExportActionAsksForOneFolder)
{
    page.selection = {modelFor(phone.write(QStringLiteral("a.txt"), "a"), phone.client())};
    env.prompter.queueFilePanelAnswer({computer.path()});
    page.exportAction();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.exportDone.isEmpty(); }));
    // The prompter keeps the requests it answered, so the panel's settings can be checked after
    // the export is over.
    const platform::FilePanelRequest request = env.prompter.askedFilePanels().first();
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_FALSE(request.allowsMultipleSelection);
    EXPECT_EQ(request.prompt, QStringLiteral("Export"));
    EXPECT_EQ(namesIn(computer.path()), QStringList({QStringLiteral("a.txt")}));
}

TEST_F(ExportTransfer, StorageUnavailableHasItsOwnAlert)
{
    const ZVFilePtr file = phone.write(QStringLiteral("a.txt"), "a");
    // Set after the file is written, so that the fault meets the export and not the preparation.
    phone.setFault(QStringLiteral("storageUnavailable"), true);
    ExportResult result;
    page.doExportByFilesUrlCallbackExt({file}, QUrl::fromLocalFile(computer.path()), recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.done; }));
    EXPECT_EQ(result.error.code(), 43);
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title,
              QStringLiteral("The storage of the phone is not available, the files could not be copied."));
    // The title says everything in this alert; there is no second text below it.
    EXPECT_TRUE(env.otherAlerts()[0].informative.isEmpty());
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
}

// The conflict question's second button and check box follow what is exported.
struct ConflictCase
{
    const char *name;
    int files;           // plain files exported (the first one conflicts)
    bool folderConflict; // export a folder that conflicts, as the first item
    QString secondButton;
    bool checkbox;
};

// Adds only the parameter; page, phone and computer come from the same fixture as the other
// exports.
class ExportConflictQuestion : public ExportTransfer, public ::testing::WithParamInterface<ConflictCase>
{
};

TEST_P(ExportConflictQuestion, OffersWhatTheSelectionAllows)
{
    const ConflictCase c = GetParam();
    ZVFileList files;
    // The folder goes into the list before the files, so its conflict is the one asked about. It
    // conflicts because Album already exists on both sides.
    if (c.folderConflict) {
        phone.write(QStringLiteral("Album/x.txt"), "x");
        files << phone.fileAt(QStringLiteral("Album"));
        QDir().mkpath(computer.filePath(QStringLiteral("Album")));
    }
    for (int i = 0; i < c.files; ++i)
        files << phone.write(QStringLiteral("f%1.txt").arg(i), "new");
    // With a folder conflict f0.txt stays free on the computer, so each case has exactly one
    // conflict.
    if (!c.folderConflict)
        computer.writeFile(QStringLiteral("f0.txt"), "old");
    // Stop is the third button whatever the second one says, so index 2 works for the Keep Both
    // cases and the Skip cases alike.
    env.prompter.queueAlertAnswer(2); // Stop
    ExportResult result;
    page.doExportByFilesUrlCallbackExt(files, QUrl::fromLocalFile(computer.path()), recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.done; }));
    const QList<platform::AlertRequest> questions = env.conflictQuestions();
    ASSERT_EQ(questions.size(), 1);
    // value(1) gives an empty string if there are too few buttons, which fails the comparison
    // without reading past the end.
    EXPECT_EQ(questions[0].buttons.value(1), c.secondButton);
    EXPECT_EQ(!questions[0].checkboxTitle.isEmpty(), c.checkbox);
    // Stop: nothing more was asked and nothing was written over.
    if (!c.folderConflict) {
        EXPECT_EQ(testsupport::readFile(computer.filePath(QStringLiteral("f0.txt"))), QByteArray("old"));
    }
    // Only the sound of the question is heard. A Tink would mean that the page took the stopped
    // export for a finished one.
    EXPECT_TRUE(env.sounds.played() == QStringList({QStringLiteral("Funk")}));
}

// Up to four files the second button is Keep Both, and from five on it is Skip. A folder alone
// keeps Keep Both, but a folder with one file already gets Skip. The check box is missing only for
// a single file, where there is nothing else to apply the answer to.
INSTANTIATE_TEST_SUITE_P(Cases, ExportConflictQuestion,
                         ::testing::Values(ConflictCase{"OneFile", 1, false, QStringLiteral("Keep Both"), false},
                                           ConflictCase{"FourFiles", 4, false, QStringLiteral("Keep Both"), true},
                                           ConflictCase{"FiveFiles", 5, false, QStringLiteral("Skip"), true},
                                           ConflictCase{"OneFolder", 0, true, QStringLiteral("Keep Both"), true},
                                           ConflictCase{"FolderAndFile", 1, true, QStringLiteral("Skip"), true}),
                         testsupport::CaseName());

class WifiExportTransfer : public PageOnPhone
{
protected:
    // The first option puts the phone on Wi-Fi; the other fixtures leave it false and so see no
    // advice about the cable.
    WifiExportTransfer() : PageOnPhone(Phone::Options{true, false}) {}
};

TEST_F(WifiExportTransfer, ALargeExportOverWifiGetsTheSameAdvice)
{
    // A large phone file that takes no room; the export stops at its conflict.
    phone.write(QStringLiteral("Movies/big.bin"), "x");
    {
        // The braces close the file before the export looks at it, so its new size is in place by
        // then.
        QFile file(phone.local(QStringLiteral("Movies/big.bin")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // One byte more than 300 MiB, as 300 × 1024 × 1024 is 314572800.
        file.resize(314572801);
    }
    computer.writeFile(QStringLiteral("big.bin"), "mine");
    // Two answers, used in the order of the questions: the advice comes before the export starts,
    // the conflict once it reaches big.bin. Swapped, they would answer the wrong alerts.
    env.prompter.queueAlertAnswer(0, false); // Continue over Wi-Fi
    env.prompter.queueAlertAnswer(2);        // Stop at the conflict
    ExportResult result;
    page.doExportByFilesUrlCallbackExt({phone.fileAt(QStringLiteral("Movies/big.bin"))},
                                       QUrl::fromLocalFile(computer.path()), recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.done; }));
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title, QStringLiteral("Connecting with the USB cable is recommended"));
    EXPECT_EQ(env.conflictQuestions().size(), 1);
    // The computer's own file is untouched, so going on over Wi-Fi did not count as leave to
    // replace it.
    EXPECT_EQ(testsupport::readFile(computer.filePath(QStringLiteral("big.bin"))), QByteArray("mine"));
}
