// Attachments in the notes page's real window (offscreen) with the real note
// helper: files dropped on a note or chosen in the open panel are attached,
// stored and shown in its strip; over the limits nothing is added; a tile
// opens (through the opener seam), previews, saves and saves again, and is
// deleted; a file that lives only in the cloud is downloaded with its
// spinner, or fails.
#include "NotePaneFixture.h"

#include "Categories/NSApplication+Zorvia.h"
#include "attach/ZVAttachmentProgressBar.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;
using namespace attachtest;

// PaneFixture stands beside the gtest base instead of deriving from it, which lets the cloud test
// below join the same page helpers to a different base.
class NotePaneAttachmentTest : public ::testing::Test, public PaneFixture
{
};

TEST_F(NotePaneAttachmentTest, FilesDroppedOnANoteAreCopiedStoredAndShownInItsStrip)
{
    openPage();
    const auto note = storeNote(QStringLiteral("Trip to Lisbon"));
    showList(1);
    const QString ticket = files.writeFile(QStringLiteral("ticket.pdf"), QByteArray(2048, 't'));
    const QString photo = files.writeFile(QStringLiteral("beach.jpg"), QByteArray(1024, 'j'));
    // The folder sits between the two files on purpose: skipping it must neither stop the drop nor
    // disturb the order, so the ticket is stored first and the photo second.
    dropFiles(0, {ticket, files.path(), photo});

    EXPECT_EQ(prompts.prompter.askedAlerts().size(), 0) << "a folder is only skipped, with a toast";
    const auto stored = storedAttachs(note);
    // Asserted and not just expected, because the lines below index into the list.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0)->name(), QStringLiteral("ticket.pdf"));
    // The type follows from the file's extension: 69 for .pdf here, 41 for .jpg, and 81 for .md in
    // the new note test.
    EXPECT_EQ(stored.at(0)->type(), 69);
    EXPECT_EQ(stored.at(1)->type(), 41);
    // Made absolute in the same way as the attachment's folder, so that the comparison does not
    // fail over two spellings of one path.
    const QString shared = QFileInfo(NSApplicationZorvia::applicationSharedFolder()).absoluteFilePath();
    for (const auto &attach : stored) {
        EXPECT_EQ(QFileInfo(attach->local_path()).absolutePath(), shared);
        EXPECT_TRUE(QFileInfo::exists(attach->local_path()));
    }
    EXPECT_TRUE(QFileInfo::exists(ticket)) << "the user's own file stays";

    // The collapsed bubble shows the clip; the opened note shows both tiles.
    EXPECT_FALSE(cell(0)->collapseContainer()->attachImageView()->isHidden());
    QNRightCellExpandView *editor = open(0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->attachmentView()->attachments().size(), 2);
    // Two tiles make 25 * 2 + 36 = 86, the same rule the layout tests check.
    EXPECT_EQ(editor->attachmentView()->width(), 25 * 2 + 36);
    ASSERT_TRUE(tile(editor->attachmentView(), 1));
    EXPECT_EQ(tile(editor->attachmentView(), 1)->toolTip(), QStringLiteral("beach.jpg"));

    // A drop on the open note adds to it as well.
    dropFiles(0, {files.writeFile(QStringLiteral("notes.txt"), "x")});
    EXPECT_EQ(storedAttachs(note).size(), 3);
    // The editor was opened before this drop, so the strip has to take in the new file without the
    // note being opened again.
    EXPECT_EQ(editor->attachmentView()->attachments().size(), 3);
}

// An attachment record points to its note by id, so a note that still has id 0 must be stored
// before its first file can be. The test follows that id from 0 to the stored note and on to the
// attachment's own reference.
TEST_F(NotePaneAttachmentTest, ANewNoteGetsStoredByItsFirstDroppedFile)
{
    openPage();
    pane->addButtonAction();
    // Waits for the cell as well as the item, since the row's view can come later than its model.
    ASSERT_TRUE(testsupport::waitFor([&] { return pane->items().size() == 1 && cell(0); }));
    ASSERT_EQ(item(0)->quipnote()->autoincrement_id(), 0) << "not stored before its first change";
    dropFiles(0, {files.writeFile(QStringLiteral("plan.md"), "# plan")});
    const qint64 id = item(0)->quipnote()->autoincrement_id();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(storedNote(id));
    const auto stored = storedAttachs(item(0)->quipnote());
    ASSERT_EQ(stored.size(), 1);
    // The attachment must carry the id the note has just been given, not the 0 it had when the
    // file was dropped.
    EXPECT_EQ(stored.first()->quipnote_aid(), id);
    EXPECT_EQ(stored.first()->type(), 81);
}

// A drop is taken or refused as a whole: with 15 files not even the first 14 are added. The three
// drops go to the same note, so the last one also shows that a refusal does not use up any of its
// places.
TEST_F(NotePaneAttachmentTest, FilesOverTheLimitsAreRefusedWithTheirAlertAndNothingIsAdded)
{
    openPage();
    const auto note = storeNote(QStringLiteral("Scans"));
    showList(1);
    QStringList many;
    for (int i = 0; i < 15; ++i)
        many << files.writeFile(QStringLiteral("scan%1.png").arg(i), "p");
    dropFiles(0, many);
    EXPECT_EQ(prompts.alertTitles(), QStringList{QStringLiteral("MaxAddAttachCountAlert")});

    const QString large = files.filePath(QStringLiteral("large.mp4"));
    {
        // The block closes the file before it is dropped. Resizing sets the length without writing
        // the content: 31457280 is 30 * 1024 * 1024, and one byte more is over the limit.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(31457280 + 1));
    }
    dropFiles(0, {large});
    EXPECT_EQ(prompts.alertTitles().last(), QStringLiteral("MaxAttachSizeAlert"));
    EXPECT_TRUE(storedAttachs(note).isEmpty());
    // The row's own model is checked beside the store, so a refused file cannot linger in the list
    // unsaved.
    EXPECT_TRUE(item(0)->commonAttachs().isEmpty());

    // Fourteen are fine.
    many.removeLast();
    dropFiles(0, many);
    EXPECT_EQ(storedAttachs(note).size(), 14);
    // Still the two alerts from the refused drops, so exactly fourteen files raise none.
    EXPECT_EQ(prompts.alertTitles().size(), 2);
}

TEST_F(NotePaneAttachmentTest, NothingIsDroppedIntoANoteInTheTrash)
{
    openPage();
    const auto note = showTrashWithNote(QStringLiteral("Old"));
    ASSERT_EQ(pane->items().size(), 2) << "a date header and the note";
    // Row 0 is the date header, so the note is row 1.
    dropFiles(1, {files.writeFile(QStringLiteral("a.txt"), "a")});
    EXPECT_TRUE(storedAttachs(note).isEmpty());
}

TEST_F(NotePaneAttachmentTest, ThePaperClipsPanelAddsTheChosenFilesAMomentLater)
{
    openPage();
    const auto note = storeNote(QStringLiteral("Receipts"));
    QNRightCellExpandView *editor = showAllAndOpen(0);
    ASSERT_TRUE(editor);
    // The answer is queued before the button is pressed, because the prompter replies from its
    // queue as soon as the panel is asked for.
    prompts.prompter.queueFilePanelAnswer(
        {files.writeFile(QStringLiteral("r1.txt"), "1"), files.writeFile(QStringLiteral("r2.txt"), "2")});
    editor->attachmentView()->buttonAction();
    ASSERT_EQ(prompts.prompter.askedFilePanels().size(), 1);
    const platform::FilePanelRequest asked = prompts.prompter.askedFilePanels().first();
    EXPECT_TRUE(asked.allowsMultipleSelection);
    EXPECT_FALSE(asked.canChooseDirectories);
    // Read right after the button action returns, before the event loop runs again; the wait below
    // then lets the files arrive.
    EXPECT_TRUE(storedAttachs(note).isEmpty()) << "the files come after the panel has gone";
    ASSERT_TRUE(testsupport::waitFor([&] { return storedAttachs(note).size() == 2; }));
    EXPECT_EQ(editor->attachmentView()->attachments().size(), 2);

    // A cancelled panel adds nothing.
    editor->attachmentView()->buttonAction();
    // No answer was queued this time, which the prompter treats as a cancelled panel. The count
    // proves that the panel was asked for again.
    EXPECT_EQ(prompts.prompter.askedFilePanels().size(), 2);
    EXPECT_EQ(storedAttachs(note).size(), 2);
}

TEST_F(NotePaneAttachmentTest, ATileOpensPreviewsSavesSavesAgainAndIsDeleted)
{
    openPage();
    const auto note = storeNote(QStringLiteral("Lease"));
    showList(1);
    dropFiles(0, {files.writeFile(QStringLiteral("lease.txt"), "the lease")});
    QNRightCellExpandView *editor = open(0);
    ASSERT_TRUE(editor);
    QNAttachmentView *strip = editor->attachmentView();
    ASSERT_EQ(strip->attachments().size(), 1);
    // Copied out now, because the record is gone from the strip by the time the file's removal is
    // checked at the end.
    const QString copy = strip->attachments().first()->local_path();

    const auto first = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 0);
    strip->collectionViewDidDoubleClickItemView(strip->collectionView(), first);
    EXPECT_EQ(opened, QStringList{copy}) << "opened with the desktop's default program";

    // Open, save and delete act on the selected tile, so the selection made here carries through
    // the rest of the test.
    select(strip, 0);
    strip->oepnFile();
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.shownPath, copy);
    strip->oepnFile();
    EXPECT_FALSE(panel.visible) << "Quick Look toggles";

    testsupport::TempDir folder;
    prompts.prompter.queueFilePanelAnswer({folder.path()});
    strip->saveTo();
    // The saved file takes the attachment's name, not the file name of the copy in the shared
    // folder.
    EXPECT_EQ(testsupport::readFile(folder.filePath(QStringLiteral("lease.txt"))), QByteArray("the lease"));
    prompts.prompter.queueFilePanelAnswer({folder.path()});
    strip->saveTo();
    // One alert in the whole list, so the first save went through without any; the second met the
    // file the first had left in the same folder.
    EXPECT_EQ(prompts.alertTitles(), QStringList{QStringLiteral("FileExistsAlert")}) << "saving again never overwrites";

    prompts.prompter.queueAlertAnswer(0); // "Delete"
    strip->deleteFile();
    EXPECT_TRUE(prompts.alertTitles().last().contains(QStringLiteral("lease.txt")));
    // The strip and the store are empty as soon as the call returns, while the file itself goes
    // later, which is why the last check has to wait.
    EXPECT_TRUE(strip->attachments().isEmpty());
    EXPECT_TRUE(storedAttachs(note).isEmpty());
    ASSERT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(copy); }, HelperWaitMs))
        << "the helper deletes the file with its record";
}

// A note attached on another computer, so its file lives only in the cloud here.
class CloudAttachmentTest : public qntest::TwoComputers, public PaneFixture
{
protected:
    CloudAttachmentTest() : qntest::TwoComputers(QStringLiteral("user-8")) {}
    DownloadFinishRecorder downloads;
    // Refers to the list inside the recorder, so it must be declared after it: members are
    // initialised in the order of their declaration.
    QList<QVariantMap> &finished = downloads.finished;
};

TEST_F(CloudAttachmentTest, AFileOnlyInTheCloudIsDownloadedWithItsSpinnerOrFails)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("Contract"));
    note->setColor_tag(4);
    // Must come before the attachment is built, since storing the note gives it the id that the
    // attachment refers to.
    secondClient->insertQuipnote(note);
    auto attach = std::make_shared<QNAttachModel>();
    attach->setQuipnote_aid(note->autoincrement_id());
    attach->setName(QStringLiteral("contract.txt"));
    attach->setType(80);
    attach->setLocal_uuid(QStringLiteral("5B0C1D2E-3F40-4152-8364-758697A8B9C0"));
    attach->setLocal_path(second.sharedFolder() + QStringLiteral("/5B0C1D2E-3F40-4152-8364-758697A8B9C0.txt"));
    // Opening a file for writing does not create its folder, so the folder is made first.
    QDir().mkpath(second.sharedFolder());
    {
        // Closed at the end of the block, so the content is on disk before the record is stored
        // and the sync reads it.
        QFile file(attach->local_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("signed");
    }
    secondClient->insertAttach(attach);
    // The order matters: the second computer has to send its note up before the first can fetch
    // it.
    sync(*secondClient, secondViews);
    sync(firstClient, firstViews);

    openPage();
    showList(1);
    ASSERT_EQ(pane->items().size(), 1);
    // One more record whose file the cloud never had.
    auto lost = std::make_shared<QNAttachModel>();
    // Takes the id from the page's own item, since the note was given its id here separately from
    // the one on the second computer.
    lost->setQuipnote_aid(item(0)->quipnote()->autoincrement_id());
    lost->setName(QStringLiteral("lost.txt"));
    lost->setType(80);
    lost->setLocal_uuid(QStringLiteral("8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B"));
    lost->setUri(QStringLiteral("no/such/file"));
    // Goes straight into the store, behind the page's back, so it has to happen before the note is
    // opened and its strip filled.
    page->client()->insertAttach(lost);
    QNRightCellExpandView *editor = showAllAndOpen(0);
    ASSERT_TRUE(editor);
    QNAttachmentView *strip = editor->attachmentView();
    ASSERT_EQ(strip->attachments().size(), 2);
    ASSERT_TRUE(strip->attachments().at(0)->local_path().isEmpty() ||
                !QFileInfo::exists(strip->attachments().at(0)->local_path()));

    // The order of the two records is not assumed. With exactly two of them, 1 - good is the lost
    // one.
    const int good = strip->attachments().at(0)->name() == QStringLiteral("contract.txt") ? 0 : 1;
    const auto goodIndex = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, good);
    strip->collectionViewDidClickItemView(strip->collectionView(), goodIndex);
    ASSERT_TRUE(tile(strip, good));
    // Checked straight after the click, before the wait below lets the download finish and stop
    // the spinner.
    EXPECT_TRUE(tile(strip, good)->progressBar()->isLoading()) << "the tile spins while it downloads";
    ASSERT_TRUE(testsupport::waitFor([&] { return finished.size() == 1; }, HelperWaitMs));
    EXPECT_EQ(finished.first().value(QStringLiteral("status")).toString(), QStringLiteral("SUCCESS"));
    const QString arrived = finished.first().value(QStringLiteral("localPath")).toString();
    // Compares the content as well as the status, so an empty or partial file reported as a
    // success would still fail.
    EXPECT_EQ(testsupport::readFile(arrived), QByteArray("signed"));
    EXPECT_EQ(QFileInfo(arrived).absolutePath(),
              QFileInfo(NSApplicationZorvia::applicationSharedFolder()).absoluteFilePath());
    EXPECT_FALSE(tile(strip, good)->progressBar()->isLoading());
    EXPECT_TRUE(tile(strip, good)->isDownSuccess());

    const auto badIndex = IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 1 - good);
    strip->collectionViewDidClickItemView(strip->collectionView(), badIndex);
    // The recorder keeps adding to one list, so the second download is finished when it holds two
    // entries.
    ASSERT_TRUE(testsupport::waitFor([&] { return finished.size() == 2; }, HelperWaitMs));
    EXPECT_EQ(finished.last().value(QStringLiteral("status")).toString(), QStringLiteral("FAIL"));
    // The list holds this one title, so the earlier successful download raised no alert.
    EXPECT_EQ(prompts.alertTitles(), QStringList{QStringLiteral("AttachmentDownload_Failed")});
    EXPECT_FALSE(tile(strip, 1 - good)->progressBar()->isLoading());
    EXPECT_FALSE(tile(strip, 1 - good)->isDownSuccess()) << "the tile carries the failure mark";
    EXPECT_TRUE(opened.isEmpty()) << "a click downloads only; nothing is opened";
}

} // namespace
