// Import from this computer into folders of a simulated phone.

#include "app/content/TransferTestSupport.h"

#include "platform/UserDefaults.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Ticking the box in the large-file warning turns this user default on. WifiWarning also sets it
// beforehand to imitate a user who ticked the box earlier.
const QString kDoNotRemind = QStringLiteral("kHasSelectDoNotRemindWhenFileTooBig");
// This is 300 * 1024 * 1024 bytes. The limit itself still passes without a warning, and 314572801
// bytes is the smallest size that brings one.
constexpr qint64 kWarningLimit = 314572800;

// What a completion callback delivered. The count is kept apart from the data because a callback
// with no error and no paths would otherwise look like none at all. Tests wait for calls == 1, so
// a callback that had already come twice would fail the wait.
struct ImportResult
{
    int calls = 0;
    platform::Error error;
    QStringList paths;
};

// The returned callback holds a reference to the result, not a copy. The result must therefore
// outlive the import, which is why tests wait for the callback before the local variable goes out
// of scope. A later call overwrites the error and paths and raises the count.
ZVRightViewController::ImportCompletion recordInto(ImportResult &result)
{
    return [&result](const platform::Error &error, const QStringList &paths) {
        ++result.calls;
        result.error = error;
        result.paths = paths;
    };
}

// A file of the given size that takes no room: zeros with a marker at both ends.
QString writeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The size must be at least 8 bytes, or the two four-byte markers overlap.
    file.write("head");
    // Growing the file does not move the write position, which stays at 4 after "head". Without
    // the seek that follows, "tail" would land right behind "head" instead of at the end.
    file.resize(size);
    file.seek(size - 4);
    file.write("tail");
    return path;
}

// Fixture for imports into the phone's Download folder. A test prepares files on the computer,
// queues the answers to the questions it expects, starts the import through the page and waits for
// the callback or for the page's importDone record. Then it compares the phone's files, alerts,
// sounds and spinner with what should have happened.
class ImportTransfer : public PageOnPhone
{
protected:
    explicit ImportTransfer(const Phone::Options &options = {}) : PageOnPhone(options) {}

    void SetUp() override
    {
        PageOnPhone::SetUp();
        // Writing the marker file makes sure that Download exists on the phone. The file stays
        // there, so a listing of the folder counts it too.
        phone.write(QStringLiteral("Download/.keep"), "");
        // Imports that name no target folder go into page.directory. Tests that pass a model of
        // their own bypass it.
        page.directory = modelFor(phone.fileAt(QStringLiteral("Download")), phone.client());
    }
};

class WifiImportTransfer : public ImportTransfer
{
protected:
    // The first option selects Wi-Fi, as WarningCase::wifi does further down. Over USB the size
    // warning would not appear.
    WifiImportTransfer() : ImportTransfer(Phone::Options{true, false}) {}
};

} // namespace

TEST_F(WifiImportTransfer, ALargeFileOverWifiWarnsOnceAndArrivesWhole)
{
    // One byte above the limit, so the warning must come and the whole file must then really be
    // transferred.
    const QString big = writeSparseFile(computer.filePath(QStringLiteral("big.bin")), kWarningLimit + 1);
    env.prompter.queueAlertAnswer(0, true); // Continue over Wi-Fi, do not remind again
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(big)}, recordInto(result));
    // More than 300 MiB are copied here, hence the long timeout of 60 seconds.
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }, 60000));

    EXPECT_FALSE(result.error) << result.error.description().toStdString();
    EXPECT_EQ(result.paths, QStringList({big}));
    const QString copy = phone.local(QStringLiteral("Download/big.bin"));
    // The size is asserted before the content is read, since the position of the end marker is
    // worked out from it.
    ASSERT_EQ(QFileInfo(copy).size(), kWarningLimit + 1);
    QFile in(copy);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.read(4), QByteArray("head"));
    // The copy is 314572801 bytes long, so its last four bytes start at 314572797. Finding "tail"
    // there shows that the end was sent as well and that the file was not merely grown to the
    // right size.
    in.seek(kWarningLimit + 1 - 4);
    EXPECT_EQ(in.read(4), QByteArray("tail"));

    const QList<platform::AlertRequest> alerts = env.otherAlerts();
    // An assertion rather than an expectation, because the lines below index the first alert.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Connecting with the USB cable is recommended"));
    EXPECT_EQ(alerts[0].buttons, QStringList({QStringLiteral("Continue over Wi-Fi")}));
    EXPECT_EQ(alerts[0].checkboxTitle, QStringLiteral("Do not remind me again"));
    // The queued answer had the box ticked, and this is where that choice must be stored.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kDoNotRemind));
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Tink")}));
    EXPECT_EQ(page.importDoneMessages, QList<quint64>({1}));
    EXPECT_EQ(page.importDone, QList<QStringList>({{big}}));
    EXPECT_EQ(page.reloads, 1);
    // The spinner goes on once and off once, although a question interrupted the import.
    EXPECT_EQ(status.spins(), QList<bool>({true, false}));
}

// Whether the Wi-Fi warning comes: the import is stopped at a name conflict
// that follows the analysis, so nothing large is copied.
struct WarningCase
{
    const char *name;
    qint64 size;
    bool wifi;
    // The do-not-remind default is already on before the import starts.
    bool remembered;
    bool warns;
};

// This suite does not use the ImportTransfer fixture: the connection differs from case to case, so
// the test body builds the phone from its parameter.
class WifiWarning : public ::testing::TestWithParam<WarningCase>
{
};

TEST_P(WifiWarning, ComesOnlyForMoreThan300MiBOverWifiUntilSilenced)
{
    const WarningCase c = GetParam();
    // Declared first and so destroyed last: the phone, the temporary folder and the page are gone
    // before the environment is.
    Environment env;
    Phone phone(Phone::Options{c.wifi, false});
    testsupport::TempDir computer;
    TestPage page;
    page.setClient(phone.client());
    // A file of the same name on the phone forces the conflict question. It is also the proof at
    // the end that nothing was overwritten.
    phone.write(QStringLiteral("Download/big.bin"), "already there");
    page.directory = modelFor(phone.fileAt(QStringLiteral("Download")), phone.client());
    if (c.remembered)
        platform::UserDefaults::standard().setBoolForKey(true, kDoNotRemind);
    const QString big = writeSparseFile(computer.filePath(QStringLiteral("big.bin")), c.size);
    // The size warning comes before the conflict question, so its answer has to be queued first.
    // It is queued only where a warning is due. Otherwise the conflict would receive answer 0,
    // which means Replace, and the large file would be copied.
    if (c.warns)
        env.prompter.queueAlertAnswer(0, false);
    env.prompter.queueAlertAnswer(2); // Stop at the conflict
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(big)}, recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }, 20000));
    // Conflict questions are counted apart from other alerts, so this number covers the warning
    // alone.
    EXPECT_EQ(env.otherAlerts().size(), c.warns ? 1 : 0);
    EXPECT_EQ(env.conflictQuestions().size(), 1);
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/big.bin"))), QByteArray("already there"));
    // Without the check box the default stays as it was.
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(kDoNotRemind), c.remembered);
}

// The cases change one condition at a time: 314572800 bytes over Wi-Fi is silent, 314572801 warns,
// and the same 314572801 bytes are silent again over USB or once the reminder has been switched
// off.
INSTANTIATE_TEST_SUITE_P(Cases, WifiWarning,
                         ::testing::Values(WarningCase{"ExactlyTheLimit", kWarningLimit, true, false, false},
                                           WarningCase{"OneByteMore", kWarningLimit + 1, true, false, true},
                                           WarningCase{"OverUSB", kWarningLimit + 1, false, false, false},
                                           WarningCase{"Silenced", kWarningLimit + 1, true, true, false}),
                         testsupport::CaseName());

TEST_F(ImportTransfer, ImportActionUploadsTheChosenItemsIntoTheCurrentFolder)
{
    const QString a = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    const QString folder = computer.filePath(QStringLiteral("Folder"));
    computer.writeFile(QStringLiteral("Folder/inner.txt"), "inner");
    // The scripted file panel returns one file and one folder, so both kinds pass through the same
    // import.
    env.prompter.queueFilePanelAnswer({a, folder});
    page.importAction();
    // importAction takes no callback, so the end of the import is seen through the page's
    // importDone record.
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.importDone.isEmpty(); }));
    const platform::FilePanelRequest request = env.prompter.askedFilePanels().first();
    EXPECT_EQ(request.prompt, QStringLiteral("Import"));
    EXPECT_TRUE(request.allowsMultipleSelection);
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_TRUE(request.canChooseFiles);
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/a.txt"))), QByteArray("alpha"));
    // The folder arrives under its own name with its content below it, not flattened into
    // Download.
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/Folder/inner.txt"))), QByteArray("inner"));
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Tink")}));
}

TEST_F(ImportTransfer, APastedOrDroppedListOfFilesIsImported)
{
    const QString a = computer.writeFile(QStringLiteral("pasted.txt"), "pasted");
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    // Plain text holds no files. The return value tells the caller that nothing was taken.
    EXPECT_FALSE(page.importFilesFromPasteboard(&text));

    QMimeData files;
    // A web address is mixed in with the local file. The list is still accepted, but importDone
    // must name the local file alone.
    files.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.com/x.txt"))});
    EXPECT_TRUE(page.importFilesFromPasteboard(&files));
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.importDone.isEmpty(); }));
    EXPECT_EQ(page.importDone.first(), QStringList({a}));
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/pasted.txt"))), QByteArray("pasted"));
}

// The /ROOT__DIR prefix stands for the phone's internal storage. "/ROOT__DIR/Pictures" puts the
// file at Pictures/a.txt, while "/ROOT__DIR/" with nothing after the slash puts it at the top as
// a.txt.
TEST_F(ImportTransfer, UniformFolderPathsAreRebasedOntoThePhonesStorage)
{
    const QString a = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    const struct
    {
        QString uniform;
        QString local;
    } cases[] = {{QStringLiteral("/ROOT__DIR/Pictures"), QStringLiteral("Pictures/a.txt")},
                 {QStringLiteral("/ROOT__DIR/"), QStringLiteral("a.txt")}};
    for (const auto &c : cases) {
        auto model = modelFor(std::make_shared<ZVDirectoryFile>(c.uniform), phone.client());
        ImportResult result;
        page.doImportToDirCallback({QUrl::fromLocalFile(a)}, model, recordInto(result));
        // Both rounds use the same page, and a page that is still importing answers a new import
        // with a busy error. The first import must therefore be over before the second starts.
        ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; })) << c.uniform.toStdString();
        EXPECT_FALSE(result.error) << result.error.description().toStdString();
        EXPECT_EQ(testsupport::readFile(phone.local(c.local)), QByteArray("alpha")) << c.uniform.toStdString();
    }
}

struct AppBundleCase
{
    const char *name;
    bool folder;
    int answer; // -1: no alert expected
    bool uploads;
};

// Adds the case parameter to the ImportTransfer fixture, so these cases share its phone, page and
// Download folder.
class AppBundleImport : public ImportTransfer, public ::testing::WithParamInterface<AppBundleCase>
{
};

TEST_P(AppBundleImport, FoldersNamedAppAreQuestioned)
{
    const AppBundleCase c = GetParam();
    QString item;
    if (c.folder) {
        // The upper-case extension shows that the check ignores case. Writing a file inside
        // Tool.APP is what makes it a folder.
        computer.writeFile(QStringLiteral("Tool.APP/Contents/Info.plist"), "plist");
        item = computer.filePath(QStringLiteral("Tool.APP"));
    } else {
        // The name alone does not bring the question: a plain file called Tool.app is uploaded
        // without one.
        item = computer.writeFile(QStringLiteral("Tool.app"), "not a bundle");
    }
    if (c.answer >= 0)
        env.prompter.queueAlertAnswer(c.answer);
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(item)}, recordInto(result));
    // The stopped case is not waited for. Its callback must already have come when
    // doImportCallback returns, which the count further down checks.
    if (c.uploads) {
        ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    }
    const QList<platform::AlertRequest> alerts = env.otherAlerts();
    ASSERT_EQ(alerts.size(), c.answer >= 0 ? 1 : 0);
    if (c.answer >= 0) {
        // The order of the buttons gives the answers their meaning: 0 is Stop and 1 is Continue.
        EXPECT_EQ(alerts[0].buttons, QStringList({QStringLiteral("Stop"), QStringLiteral("Continue")}));
    }
    EXPECT_EQ(QFileInfo::exists(phone.local(QStringLiteral("Download/") + QFileInfo(item).fileName())), c.uploads);
    if (!c.uploads) {
        // Stopped before anything started: no spinner, and the caller hears
        // its one answer, stopped, with nothing uploaded.
        EXPECT_TRUE(status.spins().isEmpty());
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.error.code(), ZVRightViewController::TransferErrorStopped);
        EXPECT_TRUE(result.paths.isEmpty());
        // After the stop the page must not count as busy, or later imports would be turned away.
        EXPECT_FALSE(page.isImportingOrExporting());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppBundleImport,
                         ::testing::Values(AppBundleCase{"BundleStopped", true, 0, false},
                                           AppBundleCase{"BundleContinued", true, 1, true},
                                           AppBundleCase{"PlainFile", false, -1, true}),
                         testsupport::CaseName());

TEST_F(ImportTransfer, AnApplyToAllAnswerCarriesOverToTheNextCallOfTheSameSelection)
{
    phone.write(QStringLiteral("Download/one.txt"), "old one");
    phone.write(QStringLiteral("Download/two.txt"), "old two");
    const QString one = computer.writeFile(QStringLiteral("one.txt"), "new one");
    const QString two = computer.writeFile(QStringLiteral("two.txt"), "new two");
    // Shared between the two calls. It starts with the value for "no answer yet", and the first
    // call writes the user's choice into it for the second to read.
    auto remembered = std::make_shared<qint64>(ZVRightViewController::NoConflictAnswer);
    env.prompter.queueAlertAnswer(0, true); // Replace, Apply to All

    ImportResult first;
    // Each call passes one file, but the total of 2 describes the whole selection. That total, not
    // the length of the list, decides whether the check box is offered.
    page.doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        {QUrl::fromLocalFile(one)}, page.directory, 2, remembered, false, recordInto(first));
    ASSERT_TRUE(testsupport::waitFor([&] { return first.calls == 1; }));
    // The stored value is not the button index: Replace was answered as 0 and is remembered as 1.
    EXPECT_EQ(*remembered, 1);
    ImportResult second;
    page.doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        {QUrl::fromLocalFile(two)}, page.directory, 2, remembered, false, recordInto(second));
    ASSERT_TRUE(testsupport::waitFor([&] { return second.calls == 1; }));

    const QList<platform::AlertRequest> questions = env.conflictQuestions();
    // Both files have a conflict, yet one question is asked. The second call took its answer from
    // the remembered value.
    ASSERT_EQ(questions.size(), 1);
    // One file per call, but two in the selection: "Apply to All" is offered.
    EXPECT_EQ(questions[0].checkboxTitle, QStringLiteral("Apply to All"));
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/one.txt"))), QByteArray("new one"));
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/two.txt"))), QByteArray("new two"));
}

TEST_F(ImportTransfer, OneFileAloneIsNotOfferedApplyToAllAndKeepBothKeepsBoth)
{
    phone.write(QStringLiteral("Download/one.txt"), "old one");
    const QString one = computer.writeFile(QStringLiteral("one.txt"), "new one");
    env.prompter.queueAlertAnswer(1); // Keep Both
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(one)}, recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    const QList<platform::AlertRequest> questions = env.conflictQuestions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].checkboxTitle.isEmpty());
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Download/one.txt"))), QByteArray("old one"));
    // The old file keeps its name and content, so the new one must have arrived under another
    // name.
    EXPECT_EQ(namesIn(phone.local(QStringLiteral("Download"))).size(), 3); // .keep, one.txt and the new copy
}

TEST_F(ImportTransfer, AStoppedImportStillEndsButPlaysNoSound)
{
    phone.write(QStringLiteral("Download/one.txt"), "old one");
    const QString one = computer.writeFile(QStringLiteral("one.txt"), "new one");
    env.prompter.queueAlertAnswer(2); // Stop
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(one)}, recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    // Stopping at a conflict ends the import without an error and with an empty list. Stopping at
    // the app folder question differs: it reports TransferErrorStopped.
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.paths.isEmpty());
    // The page is still told that the import has ended, but it shows no message about imported
    // items.
    EXPECT_EQ(page.importDone.size(), 1);
    EXPECT_TRUE(page.importDoneMessages.isEmpty());
    // Only the conflict question's own sound.
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
}

TEST_F(ImportTransfer, SoundsFollowTheSetting)
{
    // Set before the import starts. With the setting on, a successful import plays "Tink", so an
    // empty list shows that the setting was respected.
    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("UseSoundEffect"));
    const QString a = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(a)}, recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    EXPECT_TRUE(env.sounds.played().isEmpty());
}

TEST_F(ImportTransfer, UnavailableStorageIsReportedWithItsOwnAlert)
{
    // The fault is in place before the import, so the phone reports the error while the import is
    // running.
    phone.setFault(QStringLiteral("storageUnavailable"), true);
    const QString a = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    ImportResult result;
    page.doImportCallback({QUrl::fromLocalFile(a)}, recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    EXPECT_EQ(result.error.code(), 43);
    // One line, the alert's first: no empty line above it.
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title,
              QStringLiteral("The storage of the phone is not available, the files could not be copied."));
    EXPECT_TRUE(env.otherAlerts()[0].informative.isEmpty());
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
    // A failed import also reaches the page's importDone, just as a successful or stopped one
    // does.
    EXPECT_EQ(page.importDone.size(), 1);
}

// A copy the phone refuses is told: which file or folder, into which phone
// folder, and what to do; on the SD card the card's own warning, with the
// file as its first line. Nothing of the refused item is on the phone.
namespace {

// One refused import together with the exact texts the user must read. The title and the
// informative text are compared whole, so a change of wording in the page has to be repeated in
// the cases below.
struct ImportRefusalCase
{
    const char *name;
    const char *readOnly; // the phone's read-only fault
    bool sdcard;          // the import goes into the SD card's Documents folder
    bool folder;          // a folder is imported, else a file
    QString title;
    QString informative;
};

class RefusedImport : public ImportTransfer, public ::testing::WithParamInterface<ImportRefusalCase>
{
protected:
    // The other fixtures leave the third option at its default. It is switched on here because the
    // cases use the phone's SD card.
    RefusedImport() : ImportTransfer(Phone::Options{false, false, true}) {}
};

} // namespace

TEST_P(RefusedImport, TellsTheUserWhichItemDidNotArriveAndWhy)
{
    const ImportRefusalCase &c = GetParam();
    QString item = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    if (c.folder) {
        computer.writeFile(QStringLiteral("Folder/inner.txt"), "inner");
        // For a folder case the item is replaced. The file a.txt then stays on the computer and
        // takes no part in the import.
        item = computer.filePath(QStringLiteral("Folder"));
    }
    // Both Documents folders are filled before the read-only fault is set, so each target exists
    // and holds a known single file.
    phone.writeFile(QStringLiteral("Documents/.keep"), "");
    phone.writeSDCardFile(QStringLiteral("Documents/.keep"), "");
    const QString uniform =
        c.sdcard ? QStringLiteral("/SDCARD__DIR/Documents") : QStringLiteral("/ROOT__DIR/Documents");
    phone.setFault(QStringLiteral("readOnly"), QString::fromLatin1(c.readOnly));
    ImportResult result;
    page.doImportToDirCallback({QUrl::fromLocalFile(item)},
                               modelFor(std::make_shared<ZVDirectoryFile>(uniform), phone.client()),
                               recordInto(result));
    ASSERT_TRUE(testsupport::waitFor([&] { return result.calls == 1; }));
    EXPECT_EQ(result.error.code(), 13);
    EXPECT_TRUE(result.paths.isEmpty());
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title, c.title);
    EXPECT_EQ(env.otherAlerts()[0].informative, c.informative);
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
    const QString folder =
        c.sdcard ? phone.sdLocal(QStringLiteral("Documents")) : phone.local(QStringLiteral("Documents"));
    // The marker is all that is left: neither a partial file nor an empty "Folder" may remain
    // after the refusal.
    EXPECT_EQ(namesIn(folder), QStringList({QStringLiteral(".keep")}));
}

// The closing sentence shared by both internal storage cases. The SD card case has advice of its
// own.
const QString kRefusedAdvice =
    QStringLiteral("Check on the phone that this folder can be changed, or import into another folder.");

// The import targets /ROOT__DIR/Documents, but the message must show the path as the phone knows
// it, /storage/emulated/0/Documents. On internal storage the item is named in the informative
// text, on the SD card in the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImport,
    ::testing::Values(
        ImportRefusalCase{
            "FileOnInternalStorage", "all", false, false, QStringLiteral("The import stopped before it was finished."),
            QStringLiteral("The phone did not allow files to be written into “/storage/emulated/0/Documents”, "
                           "so “a.txt” was not copied. ") +
                kRefusedAdvice},
        ImportRefusalCase{
            "FolderOnInternalStorage", "all", false, true, QStringLiteral("The import stopped before it was finished."),
            QStringLiteral("The phone did not allow files to be written into “/storage/emulated/0/Documents”, "
                           "so “Folder” was not copied. ") +
                kRefusedAdvice},
        ImportRefusalCase{
            "FileOnTheSDCard", "sdcard", true, false, QStringLiteral("“a.txt” was not copied to the SD card."),
            QStringLiteral("Tandemo cannot change files on the SD card: the phone does not allow it. Make the "
                           "change on the phone itself instead.")}),
    testsupport::CaseName());

TEST_F(ImportTransfer, ABusyPageAnswersWithABusyResult)
{
    const QString a = computer.writeFile(QStringLiteral("a.txt"), "alpha");
    ImportResult first;
    ImportResult second;
    page.doImportCallback({QUrl::fromLocalFile(a)}, recordInto(first));
    // Started while the first import is still under way, as no events have been waited for in
    // between.
    page.doImportCallback({QUrl::fromLocalFile(a)}, recordInto(second));
    // Checked without waiting: the refusal has to arrive before the second call returns.
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.error.code(), ZVRightViewController::TransferErrorBusy);
    // The refused call must not disturb the running one, which still ends once and without an
    // error.
    ASSERT_TRUE(testsupport::waitFor([&] { return first.calls == 1; }));
    EXPECT_FALSE(first.error);
}
