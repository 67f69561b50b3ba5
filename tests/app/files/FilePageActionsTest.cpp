// What the user does on the file page, in the real window over a simulated
// phone: changes made on the phone show live with the selection kept; new
// folders and renames in both views end on disk; paste and drops import
// byte-equal files that the folder then selects, bracketed by one transfer
// begin and end; a drag out writes the files; a read-only SD card gives its
// alert; the menus offer what the selection allows; keys select by name.
#include "FilePageTestSupport.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "common/TDSettingsKeys.h"
#include "files/ZVFileItemView.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "zorviacore/ZVImageFile.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>

using namespace filepagetest;

namespace {

// Makes test content that differs on each run, so a byte-equal result can't come from a fixed or
// leftover file. The array starts uninitialized, and the loop gives each byte a value from 0 to
// 255.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Reads a whole file. A file that can't be opened gives an empty array, just as an empty file
// does, so the tests compare it with non-empty content; a missing file then fails the comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds what a file manager puts on the clipboard or into a drag: a list of local file URLs, in
// the order given. The caller owns the result. Tests that use the clipboard release it, because
// QClipboard takes ownership, while drop tests keep it and lend the raw pointer.
std::unique_ptr<QMimeData> fileList(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Adds to the shared fixture what the action tests read back: which notifications were posted,
// which names are selected, which alerts were asked, and how an import ended.
class FilePageActionsTest : public FilePageFixture
{
protected:
    int postedCount(const QString &name) const { return int(f.posted.count(name)); }
    QStringList selectedNames(ZVFileViewController *page) const { return names(page->selectedViewModelItems()); }
    // Searches all alerts asked so far, not just the last one, and accepts the text as title or as
    // informative text. Once an alert was asked this stays true, so a test that expects a second
    // alert must look for a different text.
    bool alerted(const QString &informative) const
    {
        for (const platform::AlertRequest &alert : f.prompter.askedAlerts())
            if (alert.informative == informative || alert.title == informative)
                return true;
        return false;
    }
    // Waits for the page's next drop or paste import to end; answers its phone paths.
    static std::optional<QStringList> waitForImport(ZVFileViewController *page, const std::function<void()> &start)
    {
        // No value means that the import never reported its end, while an empty list is a real
        // answer: an import that ended without bringing anything in.
        std::optional<QStringList> answer;
        // The connection lives only as long as this object. The lambda writes to a local variable,
        // so it must not be called after the function returns.
        QObject guard;
        QObject::connect(page, &ZVFileViewController::dropImportFinished, &guard,
                         [&](const QStringList &paths) { answer = paths; });
        // The action starts only after the signal is connected, so an import that ends within the
        // call itself is heard too.
        start();
        if (!testsupport::waitFor([&] { return answer.has_value(); }, 15000))
            return std::nullopt;
        return answer;
    }
};

// ---------------------------------------------------------------- live watching

TEST_F(FilePageActionsTest, ChangesOnThePhoneShowLiveAndKeepTheSelection)
{
    write(QStringLiteral("Documents/a.txt"));
    write(QStringLiteral("Documents/b.txt"));
    write(QStringLiteral("Documents/c.txt"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    // The first call replaces the selection with a.txt, and the second, with true, adds c.txt to
    // it. b.txt stays out, so the later checks can tell a kept selection from one that grew to
    // everything.
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("a.txt")), false);
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("c.txt")), true);
    ASSERT_EQ(selectedNames(page), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));

    // The file is written behind the page's back and nothing asks for a reload, so the entry can
    // appear only if the page follows changes on the phone.
    write(QStringLiteral("Documents/new.txt"));
    ASSERT_TRUE(testsupport::waitFor([&] { return entry(page, QStringLiteral("new.txt")) != nullptr; }, 10000));
    EXPECT_EQ(selectedNames(page), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));

    // One of the two selected entries deleted on the phone: the other stays selected.
    QFile::remove(local(QStringLiteral("Documents/c.txt")));
    ASSERT_TRUE(testsupport::waitFor([&] { return entry(page, QStringLiteral("c.txt")) == nullptr; }, 10000));
    EXPECT_EQ(selectedNames(page), QStringList{QStringLiteral("a.txt")});

    // The last entries leaving empty the folder on the page too.
    for (const char *name : {"a.txt", "b.txt", "new.txt"})
        QFile::remove(local(QStringLiteral("Documents/") + QLatin1String(name)));
    // b.txt and new.txt were never selected, so this also covers unselected entries leaving. The
    // folder itself still exists, and the page must go on showing it rather than leave it.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->items().isEmpty(); }, 10000));
    EXPECT_TRUE(showing(page, path(QStringLiteral("Documents"))));
}

TEST_F(FilePageActionsTest, OneRegistrationPerFolderAndNoneWithoutWatching)
{
    mkdir(QStringLiteral("Documents"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // A page that has just opened is already registered for the folder it shows.
    const QString first = page->registerDirectoryUUID();
    ASSERT_FALSE(first.isEmpty());
    // A reload of the same folder goes through the loading path again, and must not swap the
    // registration for a new one.
    page->reloadCurrentViewData();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->dataViewsHidden(); }));
    EXPECT_EQ(page->registerDirectoryUUID(), first) << "the same folder keeps its registration";
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    EXPECT_NE(page->registerDirectoryUUID(), first);
    // The comparison above would also hold for an empty id, so this makes sure that the new folder
    // really has a registration.
    EXPECT_FALSE(page->registerDirectoryUUID().isEmpty());

    // Clean-up ends the registration: a later change is not listed.
    page->cleanUp();
    EXPECT_TRUE(page->registerDirectoryUUID().isEmpty());
}

TEST_F(FilePageActionsTest, WithWatchingOffThePageNeverRegisters)
{
    // The setting goes off before the page opens, because opening already registers the first
    // folder.
    platform::UserDefaults::standard().setBoolForKey(false, TDSettingsKeys::UseWatchCommand);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->registerDirectoryUUID().isEmpty());
    // No folder may be remembered as watched either; an empty id alone would not show that.
    EXPECT_FALSE(page->lastWatchingDir().has_value());
}

// ---------------------------------------------------------------- new folder and rename

TEST_F(FilePageActionsTest, NewFolderTakesTheNextFreeUntitledNameAndOpensItForNaming)
{
    // The plain name is taken from the start, so numbering begins at 2: there is no "untitled
    // folder 1". The name is localized, so the test builds it the same way in whatever language it
    // runs.
    mkdir(platform::L(QStringLiteral("untitled folder")));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    const QString untitled = platform::L(QStringLiteral("untitled folder"));
    // The second round finds the folder of the first one still there and has to move on to 3.
    for (int number : {2, 3}) {
        page->newfolderMenuAction(nullptr);
        const QString name = QStringLiteral("%1 %2").arg(untitled).arg(number);
        ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(local(name)).isDir(); }, 10000)) << name.toStdString();
        // The rename editor is reached through a static getter, so the test looks at its parent to
        // learn which tile is being named. Until the editor is open on a tile that has an entry,
        // the condition is false and the wait goes on; an editor open on some other entry doesn't
        // count.
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                ZVFileNameEditor *editor = ZVFileItemView::renameEditor();
                auto *tile = editor ? qobject_cast<ZVFileItemView *>(editor->parentWidget()) : nullptr;
                return tile && tile->representedObject() && tile->representedObject()->rawfilename() == name;
            },
            10000))
            << "the new folder opens for naming";
        EXPECT_EQ(selectedNames(page), QStringList{name});
        // Closing the editor leaves the folder with its untitled name and lets the next round
        // start with no naming under way.
        page->cancelNameEditing();
    }
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
}

TEST_F(FilePageActionsTest, ARenameInTheGridEndsOnDiskAndSelectsTheRenamedEntry)
{
    // The content marks the file, so a new file created under the new name would not pass for a
    // renamed one.
    write(QStringLiteral("old.txt"), "keep me");
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    const ZVViewModelPtr file = entry(page, QStringLiteral("old.txt"));
    ASSERT_TRUE(file);
    renameInGrid(page, file, QStringLiteral("new.txt"));
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(local(QStringLiteral("new.txt"))); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("old.txt"))));
    EXPECT_EQ(contents(local(QStringLiteral("new.txt"))), QByteArray("keep me"));
    // The phone's report of the old name leaving fires the follow-up, which selects the renamed entry.
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->hasRenameFileCallback(); }, 10000));
    // The selection is polled on its own, since it need not be in place at the moment the callback
    // is cleared.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return selectedNames(page) == QStringList{QStringLiteral("new.txt")}; }, 10000));
}

// One name typed into the list and what must follow. renamedTo is tested with isNull and alertKey
// with isEmpty. A row with neither expects an unchanged file and no alert, as for a name made only
// of spaces.
struct ListRenameCase
{
    const char *name;
    QString typed;
    QString renamedTo; // the name on disk afterwards, null when unchanged
    QString alertKey;  // the alert's localized text key, empty for none
    // True when the alert's text holds the placeholder %@, which the test then fills with the
    // typed name after trimming it. For "a/b" the expected text names a/b.
    bool alertFilledWithName = false;
};

// Takes only the parameter interface, because FilePageActionsTest already is a gtest Test.
// TestWithParam would bring in a second Test base.
class FilePageListRenameTest : public FilePageActionsTest, public ::testing::WithParamInterface<ListRenameCase>
{
};

TEST_P(FilePageListRenameTest, TheListChecksANameBeforeThePhoneRenames)
{
    const ListRenameCase &c = GetParam();
    write(QStringLiteral("file.txt"));
    write(QStringLiteral("other.txt"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    page->setListStyle(true);
    const ZVViewModelPtr file = entry(page, QStringLiteral("file.txt"));
    ASSERT_TRUE(file);
    ZVOutlineView *list = page->listView();
    // The entry must have a row in the list before its name can be edited there.
    ASSERT_GE(list->rowForItem(ZVFileViewController::listItemForModel(file)), 0);
    // Hands the typed text to the page through the outline's set-value method, so the page's
    // checks run on exactly this string, including spaces and the line break, with no key events
    // in between.
    page->outlineViewSetObjectValueForTableColumnByItem(list, c.typed,
                                                        list->tableColumnWithIdentifier(QStringLiteral("filename")),
                                                        ZVFileViewController::listItemForModel(file));
    // A null renamedTo means that the old file must still be there. Otherwise the new name must
    // appear and the old one must be gone, which rules out a copy.
    if (!c.renamedTo.isNull()) {
        ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(local(c.renamedTo)); }, 10000));
        EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("file.txt"))));
    } else {
        EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("file.txt"))));
    }
    if (!c.alertKey.isEmpty()) {
        const QString expected = c.alertFilledWithName
                                     ? platform::L(c.alertKey).replace(QStringLiteral("%@"), c.typed.trimmed())
                                     : platform::L(c.alertKey);
        EXPECT_TRUE(alerted(expected)) << expected.toStdString();
        // Under a heading: no alert opens with an empty line.
        ASSERT_EQ(f.prompter.askedAlerts().size(), 1);
        EXPECT_FALSE(f.prompter.askedAlerts().first().title.isEmpty());
    } else {
        EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
    }
    // Nothing is left after trimming, so there is no name to check and no alert to give; the page
    // must put the user back into the editor instead. An edited row of 0 or more means that a row
    // is being edited.
    if (c.typed.trimmed().isEmpty()) {
        EXPECT_TRUE(testsupport::waitFor([&] { return list->editedRow() >= 0; })) << "the editor opens again";
    }
}

// The long name has only 100 characters, but U+6587 takes three bytes in UTF-8, so it is 300
// bytes: the length has to be counted in bytes. The last two rows show that the clash test is
// exact. other.txt is refused, while OTHER.txt differs in case and goes through to the disk. Rows
// without the last value expect an alert text with no name in it, or no alert at all.
INSTANTIATE_TEST_SUITE_P(
    Names, FilePageListRenameTest,
    ::testing::Values(
        ListRenameCase{"ANewName", QStringLiteral("renamed.txt"), QStringLiteral("renamed.txt"), QString()},
        ListRenameCase{"SpacesAroundAreTrimmed", QStringLiteral("  trimmed.txt \n"), QStringLiteral("trimmed.txt"),
                       QString()},
        ListRenameCase{"OnlySpacesReopenTheEditor", QStringLiteral("   "), QString(), QString()},
        ListRenameCase{"ALeadingDot", QStringLiteral(".hidden"), QString(),
                       QStringLiteral("FileNameCannotHasDotPrefix")},
        ListRenameCase{"ASlash", QStringLiteral("a/b"), QString(), QStringLiteral("IllegalFileName"), true},
        ListRenameCase{"AnAsterisk", QStringLiteral("a*b"), QString(), QStringLiteral("IllegalFileName"), true},
        ListRenameCase{"ThreeHundredBytes", QString(100, QChar(0x6587)), QString(),
                       QStringLiteral("FilenameIsTooLong")},
        ListRenameCase{"AnotherEntrysExactName", QStringLiteral("other.txt"), QString(),
                       QStringLiteral("ThisFileNameExist"), true},
        ListRenameCase{"AnotherEntrysNameInAnotherCase", QStringLiteral("OTHER.txt"), QStringLiteral("OTHER.txt"),
                       QString()}),
    testsupport::CaseName());

TEST_F(FilePageActionsTest, AReadOnlySDCardGivesItsAlertForANewFolder)
{
    // A second handle on the same simulated phone. The card and its fault are set before the page
    // opens, so the page meets them from the start.
    ZVPhoneFolder phone(phonePath);
    phone.setSDCardPresent(true);
    ASSERT_TRUE(phone.setFault(QStringLiteral("readOnly"), QStringLiteral("sdcard")));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // The button that switches between the storages may come after the page itself, so the test
    // waits for it before using it.
    ASSERT_TRUE(testsupport::waitFor([&] { return page->folderButton() != nullptr; }, 10000));
    // Setting the segment from code is followed by an explicit call of the action, which together
    // stand for a click on the SD card's segment.
    page->folderButton()->setSelectedSegment(1);
    page->switchRootAction(page->folderButton());
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::SDCardPath); }));
    page->newfolderMenuAction(nullptr);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return alerted(platform::L(QStringLiteral("SD Card Permission Alert"))); }, 10000));
    // The alert alone would not prove that nothing happened, so the card's root is checked for
    // folders too.
    EXPECT_TRUE(QDir(phone.sdcardPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// ---------------------------------------------------------------- paste and drops

TEST_F(FilePageActionsTest, PasteImportsByteEqualFilesThatTheFolderSelects)
{
    mkdir(QStringLiteral("Documents"));
    testsupport::TempDir mac;
    // Two files of different size and content, so files that were cut short or swapped would show
    // up in the comparisons below.
    const QByteArray first = randomBytes(70000);
    const QByteArray second = randomBytes(1234);
    const QString a = mac.writeFile(QStringLiteral("a.bin"), first);
    const QString b = mac.writeFile(QStringLiteral("b.bin"), second);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    QGuiApplication::clipboard()->setMimeData(fileList({a, b}).release());

    const auto imported = waitForImport(page, [&] { page->paste(nullptr); });
    ASSERT_TRUE(imported.has_value());
    // The answer lists paths on the phone, in the order in which the files stood on the clipboard.
    EXPECT_EQ(*imported,
              (QStringList{path(QStringLiteral("Documents/a.bin")), path(QStringLiteral("Documents/b.bin"))}));
    EXPECT_EQ(contents(local(QStringLiteral("Documents/a.bin"))), first);
    EXPECT_EQ(contents(local(QStringLiteral("Documents/b.bin"))), second);
    // The import's end signal doesn't promise that the folder has already been listed again, so
    // the selection is polled.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            return selectedNames(page) == QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin")};
        },
        10000));
    // Two files, yet one begin and one end: the pair brackets the whole import, not each file.
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferBegin")), 1);
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferEnd")), 1);
}

TEST_F(FilePageActionsTest, KeptBothTheFolderSelectsTheNewNamesThePhoneGave)
{
    // Both names about to be pasted exist already, one as a file and one as a folder, and the
    // folder holds a photo that the pasted folder lacks.
    write(QStringLiteral("Documents/report.txt"), QByteArrayLiteral("phone's own"));
    write(QStringLiteral("Documents/Trip/old.jpg"), QByteArrayLiteral("phone's photo"));
    testsupport::TempDir mac;
    const QByteArray bytes = randomBytes(4000);
    const QString report = mac.writeFile(QStringLiteral("report.txt"), bytes);
    mac.writeFile(QStringLiteral("Trip/new.jpg"), QByteArrayLiteral("computer's photo"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(openFolder(page, QStringLiteral("Documents"), path(QStringLiteral("Documents"))));
    QGuiApplication::clipboard()->setMimeData(fileList({report, mac.filePath(QStringLiteral("Trip"))}).release());
    // Queued before the paste, since the question comes up during the import. There are two
    // clashes but one answer, because it applies to all.
    f.prompter.queueAlertAnswer(1, true); // Keep Both, Apply to All

    const auto imported = waitForImport(page, [&] { page->paste(nullptr); });
    ASSERT_TRUE(imported.has_value());
    // For a file the number goes before the extension, and for a folder after the name. Two items
    // were pasted but three paths come back, since the file inside the folder is listed as well.
    EXPECT_EQ(*imported,
              (QStringList{path(QStringLiteral("Documents/report (1).txt")), path(QStringLiteral("Documents/Trip (1)")),
                           path(QStringLiteral("Documents/Trip (1)/new.jpg"))}));
    // Keeping both must leave the phone's own file and folder as they were; the new photo goes to
    // Trip (1) and is not merged into Trip.
    EXPECT_EQ(contents(local(QStringLiteral("Documents/report.txt"))), QByteArrayLiteral("phone's own"));
    EXPECT_EQ(contents(local(QStringLiteral("Documents/report (1).txt"))), bytes);
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("Documents/Trip/old.jpg"))));
    // Only the two new top-level entries can be selected, as new.jpg lies one folder deeper. The
    // names come in the page's order, with the folder first, not in the order of the import.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            return selectedNames(page) == QStringList{QStringLiteral("Trip (1)"), QStringLiteral("report (1).txt")};
        },
        10000))
        << selectedNames(page).join(QLatin1Char(',')).toStdString();
}

TEST_F(FilePageActionsTest, ADropOnAFolderTileImportsIntoThatFolderAndLeavesTheFolderShown)
{
    mkdir(QStringLiteral("Inbox"));
    testsupport::TempDir mac;
    const QByteArray bytes = randomBytes(5000);
    const QString dropped = mac.writeFile(QStringLiteral("letter.bin"), bytes);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // The tile's index is looked up by path, and the check keeps a missing folder from being
    // passed on as a negative index.
    const qint64 inbox = page->indexOfViewModelForPath(path(QStringLiteral("Inbox")));
    ASSERT_GE(inbox, 0);
    const auto data = fileList({dropped});
    // The event only keeps a pointer to the MIME data, so data has to stay alive until the import
    // is over. The folder dropped on is told to the page by the index set, section 0 and the
    // tile's index.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    const auto imported = waitForImport(page, [&] {
        // The page must accept the drop with an explicit true; an empty optional would fail as
        // well.
        EXPECT_EQ(
            page->collectionViewPerformDragOperationWithIndexSet(page->gridView(), &drop, IBSectionIndexSet(0, inbox)),
            std::optional<bool>(true));
    });
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(contents(local(QStringLiteral("Inbox/letter.bin"))), bytes);
    // Importing into a folder is not opening it: the page still shows the storage's root, although
    // the files went to Inbox.
    EXPECT_TRUE(showing(page, ZVPhoneFolder::InternalStoragePath));
    EXPECT_EQ(page->lastDropItemView(), nullptr) << "no tile stays highlighted";
    // Compares the two counts with each other, so each transfer that began must also have ended by
    // now.
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferBegin")), postedCount(QStringLiteral("ZVFileTransferEnd")));
}

TEST_F(FilePageActionsTest, TooLongDroppedPathsAreLeftOutAfterTheUserAgrees)
{
    testsupport::TempDir mac;
    const QString shortA = mac.writeFile(QStringLiteral("a.bin"), "a");
    const QString shortB = mac.writeFile(QStringLiteral("b.bin"), "b");
    // A path over 254 bytes, in folders of legal length.
    QString relative;
    // Each turn adds a folder name of 60 bytes and a slash, 61 in all, until base and folders
    // together reach 300. No single name is too long, only the path as a whole.
    while (mac.path().toUtf8().size() + relative.toUtf8().size() < 300)
        relative += QString(60, QLatin1Char('d')) + QLatin1Char('/');
    const QString longPath = mac.writeFile(relative + QStringLiteral("long.bin"), "l");
    ASSERT_GT(longPath.toUtf8().size(), 254);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // The long path stands between the two short ones, so leaving it out must not also cost the
    // files before or after it.
    const auto mixed = fileList({shortA, longPath, shortB});

    // Cancel: nothing is imported and the drop is refused.
    f.prompter.queueAlertAnswer(1);
    // Button 1 cancels. The call returns false at once, so no end signal is awaited here.
    EXPECT_FALSE(page->importFilesFromPasteboardToDirReloadAfterImport(mixed.get(), page->currentDirectory(), true));
    EXPECT_TRUE(alerted(platform::L(QStringLiteral("Transfer.PartsOfFilesTooLongName"))));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("a.bin"))));

    // OK: the two short ones are imported.
    f.prompter.queueAlertAnswer(0);
    // Button 0 agrees. The same data is used again, so only the answer makes the difference.
    const auto imported = waitForImport(page, [&] {
        EXPECT_TRUE(page->importFilesFromPasteboardToDirReloadAfterImport(mixed.get(), page->currentDirectory(), true));
    });
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->size(), 2);
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("a.bin"))));
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("b.bin"))));
    // The long file must not turn up under its bare name in the target folder either.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("long.bin"))));

    // Only too-long paths: its own alert, nothing imported.
    const auto tooLong = fileList({longPath});
    EXPECT_FALSE(page->importFilesFromPasteboardToDirReloadAfterImport(tooLong.get(), page->currentDirectory(), true));
    EXPECT_TRUE(alerted(platform::L(QStringLiteral("Transfer.FileNameTooLong"))));
    // Of the three calls only the accepted one began a transfer. The cancelled and the refused one
    // must not post a begin, nor an end without one.
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferBegin")), 1);
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferEnd")), 1);
}

TEST_F(FilePageActionsTest, AnImportStoppedBeforeItBeganStillEndsItsTransfer)
{
    testsupport::TempDir mac;
    // A folder whose name ends in .app with Contents/Info.plist inside is how an application
    // bundle looks on disk, which is what brings up the question.
    mac.writeFile(QStringLiteral("Tool.app/Contents/Info.plist"), "plist");
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // The application bundle question answered "Stop" (its first button).
    f.prompter.queueAlertAnswer(0);
    const auto data = fileList({mac.filePath(QStringLiteral("Tool.app"))});
    const auto imported = waitForImport(page, [&] {
        // The call still returns true, because the import was accepted and is stopped only by the
        // answer to the question. That is why the end signal must come in this case too.
        EXPECT_TRUE(page->importFilesFromPasteboardToDirReloadAfterImport(data.get(), page->currentDirectory(), true));
    });
    ASSERT_TRUE(imported.has_value());
    // The empty list shows that the import ended without files; a missing value would have meant
    // that it never reported back.
    EXPECT_TRUE(imported->isEmpty());
    // A listener that turns something on at begin and off at end relies on the pair, even when
    // nothing was copied.
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferBegin")), 1);
    EXPECT_EQ(postedCount(QStringLiteral("ZVFileTransferEnd")), 1);
}

TEST_F(FilePageActionsTest, ADragOutWritesTheFilesAndAFileWithItsFolderGoesOnce)
{
    write(QStringLiteral("Album/inside.txt"), "inside");
    write(QStringLiteral("top.txt"), "top");
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    page->setListStyle(true);
    const ZVViewModelPtr album = entry(page, QStringLiteral("Album"));
    const ZVViewModelPtr top = entry(page, QStringLiteral("top.txt"));
    ASSERT_TRUE(album && top);
    // This entry is made from its path, because the page shows the root and the file lies one
    // level down in Album.
    const ZVViewModelPtr inside = ZVViewModel::initWithZVFileWithClient(
        ZVFile::fileWithPath(path(QStringLiteral("Album/inside.txt"))), page->client());
    testsupport::TempDir mac;
    // Album already contains inside.txt, so the list names that file twice, once through its
    // folder. The file must be written only as part of Album.
    const QStringList written = page->writeItemsToFolder({album, inside, top}, mac.path());
    // Compared as sets, so the order of the written names doesn't matter. They are the names at
    // the top of the target folder, which is why inside.txt is not among them.
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()),
              (QSet<QString>{QStringLiteral("Album"), QStringLiteral("top.txt")}));
    EXPECT_EQ(contents(mac.filePath(QStringLiteral("Album/inside.txt"))), QByteArray("inside"));
    EXPECT_EQ(contents(mac.filePath(QStringLiteral("top.txt"))), QByteArray("top"));
    // A separate copy beside the folder would mean that the entry was written a second time.
    EXPECT_FALSE(QFileInfo::exists(mac.filePath(QStringLiteral("inside.txt"))));
}

// ---------------------------------------------------------------- menus and delete

TEST_F(FilePageActionsTest, TheItemMenuShowsRenameBetweenSeparatorsAndHidesGetInfo)
{
    write(QStringLiteral("a.txt"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("a.txt")), false);
    // The menu is asked for twice on purpose, while the checks use the pointer from the first
    // call. Asking again must leave that menu usable and not add its items a second time.
    QMenu *menu = page->rightClickMenu();
    page->rightClickMenu();
    // Visible and enabled states are read only after this call, as they would be when the menu
    // opens.
    page->menuWillOpen(menu);
    const QList<QAction *> actions = menu->actions();
    qsizetype rename = -1;
    // Items are found by tag, not by text or position. Tag 5 is Rename, as the text check below
    // confirms.
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (ZVRightViewController::menuItemTag(actions.at(i)) == 5)
            rename = i;
    // Greater than 0 and not just found, because the item before Rename is read next; the check
    // against the size guards the one after it.
    ASSERT_GT(rename, 0);
    EXPECT_EQ(actions.at(rename)->text(), platform::L(QStringLiteral("Rename")));
    EXPECT_TRUE(actions.at(rename)->isEnabled());
    EXPECT_TRUE(actions.at(rename - 1)->isSeparator());
    ASSERT_LT(rename + 1, actions.size());
    EXPECT_TRUE(actions.at(rename + 1)->isSeparator());
    // Tags 4 and 10 are checked wherever they occur. An item may be part of the menu, but it must
    // not be shown.
    for (QAction *item : actions) {
        if (ZVRightViewController::menuItemTag(item) == 4 || ZVRightViewController::menuItemTag(item) == 10) {
            EXPECT_FALSE(item->isVisible()) << item->text().toStdString();
        }
    }
}

TEST_F(FilePageActionsTest, TheEmptyAreaMenuOffersPasteBySizeAndSortByOnlyInIconStyle)
{
    testsupport::TempDir mac;
    const QString a = mac.writeFile(QStringLiteral("a.bin"), "a");
    const QString b = mac.writeFile(QStringLiteral("b.bin"), "b");
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // Collects the visible order of the texts and leaves out separators, so the lists below
    // compare items only.
    const auto titles = [](QMenu *menu) {
        QStringList list;
        for (QAction *item : menu->actions())
            if (!item->isSeparator())
                list << item->text();
        return list;
    };
    // The clipboard is shared by the whole process, so files left by an earlier test would
    // otherwise add a paste item here.
    QGuiApplication::clipboard()->clear();
    // Each call gives a new menu that the caller owns, so the unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<QMenu> bare(page->clickEmptyMenu());
    EXPECT_EQ(titles(bare.get()),
              (QStringList{platform::L(QStringLiteral("NewFolder")), platform::L(QStringLiteral("SortBy"))}));
    QMenu *sortBy = bare->findChild<QMenu *>(QStringLiteral("sortBySubmenu"));
    ASSERT_NE(sortBy, nullptr);
    // Exactly the item whose tag equals the page's sort flag carries the check mark; the others
    // must be unchecked.
    for (QAction *item : sortBy->actions())
        EXPECT_EQ(item->isChecked(), ZVRightViewController::menuItemTag(item) == page->sortFlag());

    QGuiApplication::clipboard()->setMimeData(fileList({a}).release());
    std::unique_ptr<QMenu> one(page->clickEmptyMenu());
    EXPECT_TRUE(titles(one.get()).contains(platform::L(QStringLiteral("Paste"))));
    QGuiApplication::clipboard()->setMimeData(fileList({a, b}).release());
    page->setListStyle(true);
    std::unique_ptr<QMenu> two(page->clickEmptyMenu());
    // Two files change the text to the one with a count, where %@ becomes 2. The page is in list
    // style now, so the sort submenu is gone from the same menu.
    EXPECT_EQ(
        titles(two.get()),
        (QStringList{platform::L(QStringLiteral("NewFolder")),
                     platform::L(QStringLiteral("Paste More")).replace(QStringLiteral("%@"), QStringLiteral("2"))}));
}

TEST_F(FilePageActionsTest, DeletingChangesTheMediaLibraryForMediaAndFoldersOnly)
{
    write(QStringLiteral("notes.txt"));
    write(QStringLiteral("photo.jpg"));
    mkdir(QStringLiteral("Folder"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // Plans the deletion of one listed entry, with no separate files. It only asks for the plan,
    // so the same entries can be used again below.
    const auto plan = [&](const char *name) {
        return page->deletePlanForItems({entry(page, QString::fromLatin1(name))}, {});
    };
    EXPECT_FALSE(plan("notes.txt").needUpdateMediaLibrary);
    EXPECT_TRUE(plan("photo.jpg").needUpdateMediaLibrary);
    EXPECT_TRUE(plan("Folder").needUpdateMediaLibrary);
    EXPECT_EQ(plan("notes.txt").files.size(), 1);
    // A phone file handed by the photo preview counts by its kind.
    const auto files = page->deletePlanForItems({}, {entry(page, QStringLiteral("photo.jpg"))->zvfile()});
    EXPECT_TRUE(files.needUpdateMediaLibrary);
    EXPECT_EQ(files.files.size(), 1);
}

TEST_F(FilePageActionsTest, ATilesDebugTextTellsWhetherTheThumbnailCacheHoldsItsPicture)
{
    write(QStringLiteral("Pictures/p.jpg"), "jpeg");
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // The entry is built by hand so that its modified date is fixed. The thumbnail is stored under
    // serial number, path and date, and all three must match for the tile to find it.
    auto file = std::make_shared<ZVImageFile>(path(QStringLiteral("Pictures/p.jpg")));
    file->setModifiedDate(QDateTime::fromSecsSinceEpoch(1700000000));
    const ZVViewModelPtr photo = ZVViewModel::initWithZVFileWithClient(file, page->client());
    ASSERT_TRUE(photo && photo->isImage());
    ZVFileItemView tile;
    tile.setRepresentedObject(photo);
    // Checked before anything is stored, so that the later YES can only come from the picture
    // added in between.
    EXPECT_TRUE(tile.debugQuickLookObject().contains(QStringLiteral("Has Thumbnail: NO\n")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The cache takes encoded bytes, so the picture is saved as a real JPEG into memory first.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    // Path and date are read from the entry itself, so the stored key is the one that the tile's
    // entry yields.
    ASSERT_TRUE(ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
        jpeg, kSerial, photo->path(), photo->modifiedDate()));
    EXPECT_TRUE(tile.debugQuickLookObject().contains(QStringLiteral("Has Thumbnail: YES\n")))
        << tile.debugQuickLookObject().toStdString();
}

// ---------------------------------------------------------------- keys

TEST_F(FilePageActionsTest, TypingThePinyinOfAChineseNameSelectsIt)
{
    mkdir(QStringLiteral("音乐"));
    mkdir(QStringLiteral("文档"));
    mkdir(QStringLiteral("Music"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    // Sends one key with a time stamp chosen by the test. The page can then see fast typing or a
    // pause without the test having to wait.
    const auto key = [&](int code, const QString &text, quint64 at) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        event.setTimestamp(at);
        page->collectionViewDidKeyDownEvent(page->gridView(), &event);
    };
    // 文档 is "wendang" in pinyin. The x comes first and fits none of the names, and it must not
    // keep the following "we" from finding the folder. The keys are 100 and 150 milliseconds
    // apart, so they count as one word.
    key(Qt::Key_X, QStringLiteral("x"), 100000);
    key(Qt::Key_W, QStringLiteral("w"), 100100);
    key(Qt::Key_E, QStringLiteral("e"), 100250);
    EXPECT_EQ(selectedNames(page), QStringList{QStringLiteral("文档")});
    // After a pause, "m" alone matches no capital M; "mu" finds Music.
    key(Qt::Key_M, QStringLiteral("m"), 104000);
    EXPECT_EQ(selectedNames(page), QStringList{QStringLiteral("文档")});
    // 200 milliseconds after the m, so the two keys are taken together as "mu".
    key(Qt::Key_U, QStringLiteral("u"), 104200);
    EXPECT_EQ(selectedNames(page), QStringList{QStringLiteral("Music")});
    // Another pause, of 3800 milliseconds. 音乐 is "yinyue", and "yi" is enough to find it.
    key(Qt::Key_Y, QStringLiteral("y"), 108000);
    key(Qt::Key_I, QStringLiteral("i"), 108100);
    EXPECT_EQ(selectedNames(page), QStringList{QStringLiteral("音乐")});
}

TEST_F(FilePageActionsTest, CtrlDownOpensTheSelectedFolderAndCtrlUpItsParent)
{
    write(QStringLiteral("Documents/a.txt"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("Documents")), false);
    // Shift is tried first, while the root is still shown, so an unwanted opening would change the
    // folder that the next check reads.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    page->collectionViewDidKeyDownEvent(page->gridView(), &shiftDown);
    EXPECT_TRUE(showing(page, ZVPhoneFolder::InternalStoragePath)) << "with Shift held nothing opens";
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    page->collectionViewDidKeyDownEvent(page->gridView(), &down);
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, path(QStringLiteral("Documents"))); }));
    // Nothing is selected by the test in the opened folder: going up depends on the folder shown,
    // while going down needed the selected one.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    page->collectionViewDidKeyDownEvent(page->gridView(), &up);
    ASSERT_TRUE(testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::InternalStoragePath); }));
}

} // namespace
