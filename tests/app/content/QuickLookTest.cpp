// The preview window of the pages: a phone file is fetched into its own
// folder in the temporary folder and shown by what it holds; closing the
// window deletes the copy; local copies are opened with an application
// started with an argument list.

#include "app/content/ContentTestSupport.h"
#include "app/content/PageTestSupport.h"
#include "app/support/LoadedLibraries.h"

#include "Categories/NSApplication+Zorvia.h"
#include "content/ZVQuickLookPanel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using pagedouble::TestPage;

namespace {

// Drives a test page against a test phone and checks what the preview window shows and what lies
// on disk. The preview tests write a phone file, wrap it in a model and hand it to
// quickLookPreviewItemReload; refusals and reused copies are checked as soon as that call returns,
// while fetched content is waited for. The panel and the progress bar are shared by the whole
// process, so TearDown hides the panel before the next test meets it. Alerts go to a scripted
// prompter, where tests read the wording. The last tests skip the panel and open local files with
// applications from a private database.
class QuickLook : public ::testing::Test
{
protected:
    // The page uses the same phone client as the models built by model(), and the prompter is
    // installed before a test body runs, so an alert is recorded for the test to read.
    void SetUp() override
    {
        page.setClient(phone.client());
        platform::Prompter::setCurrent(&prompter);
    }
    // Runs while page, phone and prompter still exist: the panel may still name the page as its
    // controller, and the current prompter is a bare pointer to a member about to be destroyed.
    // Asking whether the panel exists first means a test that never previewed anything has nothing
    // to close.
    void TearDown() override
    {
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            panel()->orderOut();
        platform::Prompter::setCurrent(nullptr);
    }

    ZVViewModelPtr model(const ZVFilePtr &file) { return ZVViewModel::initWithZVFileWithClient(file, phone.client()); }
    // Takes arbitrary bytes and a name with any extension; the sound and PDF tests use it as well.
    ZVViewModelPtr textFile(const QString &relative, const QByteArray &bytes)
    {
        return model(phone.write(relative, bytes));
    }
    ZVQuickLookPanel *panel() { return ZVQuickLookPanel::sharedPreviewPanel(); }
    // Waits for the kind to appear and answers false if it never does. It returns at once when the
    // panel already shows that kind, so after a switch between two text files it proves nothing
    // about the second; such a test must wait for the text itself.
    bool shows(ZVQuickLookPanel::PreviewKind kind)
    {
        return testsupport::waitFor([&] { return panel()->previewKind() == kind; });
    }

    // The order of these members matters: they are built downwards and destroyed upwards. The
    // environment is redirected before the phone and page are built and restored after they are
    // gone, and the page goes before the phone whose client it uses.
    pagetest::ApplicationDatabase applications;
    platform::ScriptedPrompter prompter;
    contenttest::Phone phone;
    TestPage page;
};

TEST_F(QuickLook, AnImageIsFetchedIntoItsOwnFolderAndShown)
{
    // The picture is 64 wide, so the red half covers x = 0 to 31 and the pixel read below, (5,
    // 24), lies well inside it. The colour is compared with near because JPEG does not keep exact
    // values.
    const ZVViewModelPtr item = model(phone.writeJpeg(QStringLiteral("DCIM/Camera/photo.jpg"),
                                                      contenttest::halves(QSize(64, 48), Qt::red, Qt::blue)));
    page.quickLookPreviewItemReload(item, false);

    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->controller(), &page);
    EXPECT_EQ(page.quicklookItem(), item);
    QProgressBar *bar = ZVRightViewController::quickLookProgressBar();
    EXPECT_EQ(bar->parentWidget(), panel()->contentView());
    // Read before any wait, so this is the state the user sees while the copy is still on its way.
    EXPECT_EQ(panel()->previewKind(), ZVQuickLookPanel::PreviewKind::Placeholder);

    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Image));
    EXPECT_EQ(panel()->previewImage().size(), QSize(64, 48));
    EXPECT_TRUE(contenttest::near(panel()->previewImage().pixel(5, 24), Qt::red));
    const QString copy = item->cachedURL().toLocalFile();
    EXPECT_EQ(copy, ZVRightViewController::previewDownloadPathForItem(item));
    EXPECT_EQ(panel()->previewedFilePath(), copy);
    EXPECT_TRUE(copy.startsWith(NSApplicationZorvia::applicationTemporaryFolder() + QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("photo.jpg"));
    // The copy carries the phone file's modification date.
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), item->modifiedDate().toSecsSinceEpoch());
    // The bar is taken out of the window when the fetch is over but not deleted, so the pointer
    // held here stays usable. This can come slightly after the image appears, hence the wait.
    EXPECT_TRUE(testsupport::waitFor([&] { return bar->parentWidget() == nullptr; }));
    EXPECT_EQ(page.quickLookDownloadOperation(), nullptr);
}

TEST_F(QuickLook, ATextFileIsShownAsText)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("Documents/notes.txt"), "hello from the phone\n");
    page.quickLookPreviewItemReload(item, false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    EXPECT_EQ(panel()->previewText(), QStringLiteral("hello from the phone\n"));
}

TEST_F(QuickLook, ASoundIsShownWithAPlayer)
{
    // Three letters and 64 zero bytes: enough to be taken for a sound. The test checks which
    // player and source are set up, not that anything is heard.
    const ZVViewModelPtr item = textFile(QStringLiteral("Music/voice.mp3"), QByteArray("ID3") + QByteArray(64, '\0'));
    page.quickLookPreviewItemReload(item, false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Media));
    EXPECT_EQ(panel()->mediaPath(), item->cachedURL().toLocalFile());
    // The media back end, and the library behind it, is loaded only when the user plays.
    EXPECT_EQ(panel()->mediaPlayer(), nullptr);
    // Looks at the whole process, so it holds only as long as nothing run earlier in the same
    // process has loaded the library.
    EXPECT_FALSE(apptest::processHasLoaded(QStringLiteral("libQt6Multimedia")));
    panel()->togglePlayback();
    ASSERT_NE(panel()->mediaPlayer(), nullptr);
    EXPECT_EQ(panel()->mediaPlayer()->sourceFile(), item->cachedURL().toLocalFile());
    EXPECT_TRUE(apptest::processHasLoaded(QStringLiteral("TandemoMediaPlayback.so")));
    EXPECT_TRUE(apptest::processHasLoaded(QStringLiteral("libQt6Multimedia")));
    panel()->orderOut();
}

TEST_F(QuickLook, AFileThatIsNotFetchedIsShownAsItsIconAndFacts)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("Documents/report.pdf"), "%PDF-1.4");
    page.quickLookPreviewItemReload(item, false);
    // No wait is needed: a download that starts is already set on the page when the reload call
    // returns, as the test that moves on during a download relies on.
    EXPECT_EQ(page.quickLookDownloadOperation(), nullptr);
    EXPECT_EQ(panel()->previewKind(), ZVQuickLookPanel::PreviewKind::Placeholder);
    EXPECT_TRUE(panel()->detailsText().startsWith(QStringLiteral("report.pdf\n")));
    EXPECT_FALSE(item->cachedURL().isValid());
}

TEST_F(QuickLook, EscapeClosesTheWindowAndEndsThePagesControl)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("notes.txt"), "esc");
    page.quickLookPreviewItemReload(item, false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    QTest::keyClick(panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(panel()->controller(), nullptr);
    EXPECT_EQ(page.quicklookItem(), nullptr);
}

TEST_F(QuickLook, AFileFetchedBeforeIsShownWithoutANewDownload)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("notes.txt"), "once");
    page.quickLookPreviewItemReload(item, false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    // The text can appear before the page lets go of its operation. Without this wait the null
    // check after the second preview could meet the first download instead of proving that no new
    // one began.
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.quickLookDownloadOperation(); }));

    // The phone's file now differs from the copy, so a second fetch would betray itself by its
    // text. The old text is expected without a wait, since a copy already held is shown within the
    // call.
    phone.write(QStringLiteral("notes.txt"), "changed on the phone");
    page.quickLookPreviewItemReload(item, false);
    EXPECT_EQ(page.quickLookDownloadOperation(), nullptr);
    EXPECT_EQ(ZVRightViewController::quickLookProgressBar()->parentWidget(), nullptr);
    EXPECT_EQ(panel()->previewText(), QStringLiteral("once"));
}

TEST_F(QuickLook, AFolderIsNeverPreviewed)
{
    phone.write(QStringLiteral("Docs/inside.txt"), "x");
    page.quickLookPreviewItemReload(model(phone.fileAt(QStringLiteral("Docs"))), false);
    // Both outcomes are right: run alone, this test finds no panel at all; run after others, it
    // finds the one they left hidden.
    EXPECT_TRUE(!ZVQuickLookPanel::sharedPreviewPanelExists() || !panel()->isVisible());
    EXPECT_EQ(page.quicklookItem(), nullptr);
}

TEST_F(QuickLook, TwoPhoneFilesOfTheSameNameKeepTheirOwnCopies)
{
    const ZVViewModelPtr first = textFile(QStringLiteral("Download/readme.txt"), "first");
    const ZVViewModelPtr second = textFile(QStringLiteral("Documents/readme.txt"), "second");
    page.quickLookPreviewItemReload(first, false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    page.quickLookPreviewItemReload(second, false);
    // Waits for the text because the kind is already Text from the first file. Moving on keeps the
    // first copy, so both can be read below; had they shared one path, the first would now read
    // "second".
    ASSERT_TRUE(testsupport::waitFor([&] { return panel()->previewText() == QStringLiteral("second"); }));

    const QString firstCopy = first->cachedURL().toLocalFile();
    const QString secondCopy = second->cachedURL().toLocalFile();
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(testsupport::readFile(firstCopy), QByteArray("first"));
    EXPECT_EQ(testsupport::readFile(secondCopy), QByteArray("second"));
}

TEST_F(QuickLook, ANameThatIsNotAPlainFileNameIsNeverFetched)
{
    const ZVViewModelPtr item = ZVViewModel::create();
    // The path is set by hand, with no such file on the phone. Its last part is "..", which joined
    // to a folder would name the parent. The ordinary name below shows that an empty answer is not
    // given to everything.
    item->setZvfile(ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/..")));
    EXPECT_EQ(ZVRightViewController::previewDownloadPathForItem(item), QString());
    const ZVViewModelPtr plain = textFile(QStringLiteral("a.txt"), "a");
    EXPECT_FALSE(ZVRightViewController::previewDownloadPathForItem(plain).isEmpty());
}

TEST_F(QuickLook, ALinkPlantedWhereTheTemporaryFolderWasIsNeverWrittenTo)
{
    const QString temp = NSApplicationZorvia::applicationTemporaryFolder();
    // Removes the temporary folder, which has to be gone because QFile::link fails when something
    // already has the name. The path was taken beforehand.
    page.cleanUp();
    page.setClient(phone.client());
    testsupport::TempDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp));

    page.quickLookPreviewItemReload(textFile(QStringLiteral("notes.txt"), "private"), false);
    EXPECT_EQ(page.quickLookDownloadOperation(), nullptr);
    // The user is told what could not be previewed and why.
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts()[0].title, QStringLiteral("“notes.txt” could not be previewed."));
    EXPECT_EQ(prompter.askedAlerts()[0].informative,
              QStringLiteral("The temporary folder “%1” is not a private folder of yours (a link or another user's "
                             "folder stands in its place), so nothing was copied into it. Quit Tandemo and open it "
                             "again, then preview the file once more.")
                  .arg(temp));
    // Hidden entries are listed too, so a partial file with a leading dot would also be noticed.
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Removes the link itself, not the folder it leads to, so that later tests do not find it in
    // the temporary folder's place.
    QFile::remove(temp);
}

// The item's own folder is checked before the old copy in it is deleted: a
// link planted there never leads the deletion to a file of the same name.
TEST_F(QuickLook, ALinkPlantedAsTheItemsFolderNeverCostsAFileBehindIt)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("notes.txt"), "from the phone");
    const QString itemFolder = QFileInfo(ZVRightViewController::previewDownloadPathForItem(item)).absolutePath();
    // The parent must exist to hold the link, and any folder left from an earlier preview must go,
    // or the link could not be made.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(itemFolder).absolutePath()));
    QDir(itemFolder).removeRecursively();
    testsupport::TempDir elsewhere;
    // Bears the same name as the copy, so the copy's path now leads through the link to this very
    // file; deleting an "old copy" there would delete it.
    const QString mine = elsewhere.writeFile(QStringLiteral("notes.txt"), "the user's own notes");
    ASSERT_TRUE(QFile::link(elsewhere.path(), itemFolder));

    page.quickLookPreviewItemReload(item, false);
    EXPECT_EQ(page.quickLookDownloadOperation(), nullptr);
    EXPECT_EQ(testsupport::readFile(mine), QByteArray("the user's own notes"));
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts()[0].title, QStringLiteral("“notes.txt” could not be previewed."));
    QFile::remove(itemFolder);
}

TEST_F(QuickLook, AfterAnEjectTheTemporaryFolderIsMadeAgainPrivate)
{
    const QString temp = NSApplicationZorvia::applicationTemporaryFolder();
    page.cleanUp();
    ASSERT_FALSE(QFileInfo::exists(temp));
    page.setClient(phone.client());
    page.quickLookPreviewItemReload(textFile(QStringLiteral("notes.txt"), "again"), false);
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    // The result is 0 only if all three bits are clear: mode 0700 passes, while 0755 would leave
    // both read bits set.
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST_F(QuickLook, ClosingTheWindowDeletesTheCopyAndThePlaceholder)
{
    const ZVViewModelPtr item = textFile(QStringLiteral("notes.txt"), "bye");
    page.quickLookPreviewItemReload(item, false);
    // Both paths are kept as strings before the window closes, because closing ends the preview
    // they are read from. The deletions are then checked without a wait, so they must be done by
    // the time close() returns.
    const QString placeholder = item->previewItemURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(placeholder));
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    const QString copy = item->cachedURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(copy));

    panel()->close();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(placeholder));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
    EXPECT_EQ(page.quicklookItem(), nullptr);
    EXPECT_EQ(panel()->controller(), nullptr);
}

TEST_F(QuickLook, MovingOnDuringADownloadStopsItAndLeavesNoPartOfIt)
{
    // 400000 bytes at 50000 a second take about eight seconds, so the big file is still arriving
    // when the small one is asked for.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 50000);
    const ZVViewModelPtr big = textFile(QStringLiteral("big.txt"), QByteArray(400000, 'b'));
    const ZVViewModelPtr small = textFile(QStringLiteral("small.txt"), "small");
    page.quickLookPreviewItemReload(big, false);
    const ZVOperationPtr first = page.quickLookDownloadOperation();
    ASSERT_NE(first, nullptr);
    const QString bigFolder = QFileInfo(ZVRightViewController::previewDownloadPathForItem(big)).absolutePath();
    // Waits until the bar has moved, so that the cancellation falls in the middle of the transfer
    // and there is a part to clean up.
    ASSERT_TRUE(testsupport::waitFor([&] { return ZVRightViewController::quickLookProgressBar()->value() > 1; }));

    page.quickLookPreviewItemReload(small, false);
    EXPECT_TRUE(first->isCancelled());
    ASSERT_TRUE(shows(ZVQuickLookPanel::PreviewKind::Text));
    EXPECT_EQ(panel()->previewText(), QStringLiteral("small"));
    // Cancelling only marks the operation; it ends later. The folder may be inspected only after
    // that, since until then the partial file could still be there.
    EXPECT_TRUE(testsupport::waitFor([&] { return first->isFinished(); }, 10000));
    EXPECT_TRUE(QDir(bigFolder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_FALSE(big->cachedURL().isValid());
}

TEST_F(QuickLook, ThePictureWhileOpeningIsTheCachedThumbnailElseTheIcon)
{
    const ZVViewModelPtr photo = model(
        phone.writeJpeg(QStringLiteral("DCIM/Camera/p.jpg"), contenttest::halves(QSize(32, 32), Qt::red, Qt::red)));
    const ZVViewModelPtr text = textFile(QStringLiteral("t.txt"), "t");
    QRectF contentRect(1, 2, 3, 4);
    // Equal cache keys mean the same image data, so this is the item's own icon and not merely one
    // that looks like it.
    EXPECT_EQ(page.previewPanelTransitionImageForPreviewItemContentRect(nullptr, photo, &contentRect).cacheKey(),
              photo->icon().cacheKey());

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    contenttest::halves(QSize(20, 20), Qt::green, Qt::green).save(&buffer, "JPEG");
    // The thumbnail is stored under serial number, path and modification date, the same three the
    // page can take from the photo; a different date would be a different entry.
    ASSERT_TRUE(ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
        jpeg, phone.serialNumber(), photo->path(), photo->modifiedDate()));
    const QImage thumbnail = page.previewPanelTransitionImageForPreviewItemContentRect(nullptr, photo, &contentRect);
    EXPECT_EQ(thumbnail.size(), QSize(20, 20));
    EXPECT_TRUE(contenttest::near(thumbnail.pixel(10, 10), Qt::green));
    EXPECT_EQ(contentRect, QRectF(1, 2, 3, 4));
    EXPECT_FALSE(page.previewPanelTransitionImageForPreviewItemContentRect(nullptr, text, &contentRect).isNull());
}

TEST_F(QuickLook, OpeningAFileNoApplicationTakesTellsTheUser)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("blob.zzqq"), "?");
    // An empty identifier leaves the choice to the file's type. The private database has no
    // entries in this test, so applications installed on the machine cannot take the file.
    page.openLocalUrlsWithApplicationBundleIdentifier({QUrl::fromLocalFile(file)}, QString());
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    const platform::AlertRequest asked = prompter.askedAlerts().first();
    EXPECT_TRUE(asked.title.contains(QStringLiteral("blob.zzqq")));
    EXPECT_EQ(asked.title, platform::L(QStringLiteral("No app set to open the document %@"))
                               .replace(QStringLiteral("%@"), QStringLiteral("blob.zzqq")));
    EXPECT_EQ(asked.buttons.size(), 1);
}

TEST_F(QuickLook, AnApplicationGetsTheFileAsOneArgumentNeverThroughAShell)
{
    testsupport::TempDir dir;
    // Writes each argument it receives on a line of its own into a file named after the script
    // plus ".out", so the number of lines shows how the name was passed.
    const QString script = dir.writeFile(QStringLiteral("viewer.sh"),
                                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = applications.add(QStringLiteral("Viewer"), "text/plain;", script.toUtf8() + " %F");
    // In a shell this name would split at the blanks and the semicolon, and "touch" would leave a
    // file called "pwned" in the working folder. Passed as one argument it comes back whole, as a
    // single line.
    const QString file = dir.writeFile(QStringLiteral("a b; touch pwned $(id).txt"), "text");

    page.openLocalUrlsWithApplicationBundleIdentifier({QUrl::fromLocalFile(file)}, entry);
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(script + QStringLiteral(".out")).size() > 0; }));
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(script + QStringLiteral(".out"))), file + QLatin1Char('\n'));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
}

} // namespace
