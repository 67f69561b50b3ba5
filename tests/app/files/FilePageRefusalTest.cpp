// Changes the phone refuses, in the real window over a simulated phone whose
// storage is made read-only: a rename (in the list and in the grid) and a new
// folder, on internal storage and on the SD card. Each refusal is told in
// one alert whose heading names the entry and whose text says what the
// phone did and what to do; the phone keeps what it had.
#include "FilePageTestSupport.h"

#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "support/CaseName.h"

using namespace filepagetest;

namespace {

// Makes a change on a simulated phone that has just turned read-only and checks both the alert and
// what is left on disk. The parameter picks storage, folder and kind of change; the fixture turns
// it into a path on the computer and into navigation in the page. The order matters: the file is
// written, the page opened and the folder's entries noted while the phone is still writable, and
// then the fault is set and the change tried. The outcome is read once an alert has been asked
// for.
enum class Change { RenameInList, RenameInGrid, NewFolder };

struct RefusalCase
{
    const char *name;
    Change change;
    // Picks the root on both sides, disk and phone, and also which fault is set: "sdcard" or
    // "all".
    bool onSDCard;
    // Compared whole with the alert's title, as text is with its body, so a change of wording in
    // the page has to be repeated in the table below.
    QString heading;
    QString text;
    QString folder; // where the change is made, below the storage's root
};

// Shared by the three card cases: on the card the advice is the same for a rename and for a new
// folder.
const QString kSDCardText = QStringLiteral(
    "Tandemo cannot change files on the SD card: the phone does not allow it. Make the change on the phone itself "
    "instead.");

// FilePageFixture already derives from ::testing::Test, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class FilePageRefusalTest : public FilePageFixture, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    // The folder the change is made in, on the computer.
    QString folderOnDisk() const
    {
        // sdcard stays empty until the test body has put the card in, so a card case may call this
        // only after that.
        const QString root = GetParam().onSDCard ? sdcard : storage;
        return GetParam().folder.isEmpty() ? root : root + QLatin1Char('/') + GetParam().folder;
    }

    // Opens the page at the folder the case is about.
    ZVFileViewController *openAtFolder()
    {
        ZVFileViewController *page = open();
        if (page && GetParam().onSDCard) {
            // The tabs exist only once the page has noticed the card; until then folderButton() is
            // null and must not be used.
            if (!testsupport::waitFor([&] { return page->folderButton() != nullptr; }, 10000))
                return nullptr;
            // Segment 1 is the card. Selecting it and then calling the action with the button as
            // sender stands in for a click.
            page->folderButton()->setSelectedSegment(1);
            page->switchRootAction(page->folderButton());
            if (!testsupport::waitFor([&] { return showing(page, ZVPhoneFolder::SDCardPath); }))
                return nullptr;
        }
        // Passes on a failed open as null, and stops here when the case is about the root, which
        // is already shown.
        if (!page || GetParam().folder.isEmpty())
            return page;
        // This is the phone's own path, not the one on the computer. openFolder looks for a single
        // entry by name, so folder has to be one name directly below the root.
        const QString root = GetParam().onSDCard ? ZVPhoneFolder::SDCardPath : ZVPhoneFolder::InternalStoragePath;
        return openFolder(page, GetParam().folder, root + QLatin1Char('/') + GetParam().folder) ? page : nullptr;
    }

    void rename(ZVFileViewController *page, Change change)
    {
        const ZVViewModelPtr file = entry(page, QStringLiteral("file.txt"));
        // ASSERT_TRUE needs a function returning void and leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(file);
        if (change == Change::RenameInList) {
            page->setListStyle(true);
            ZVOutlineView *list = page->listView();
            // The list takes the new name through its edit callback for the "filename" column, so
            // no editor is opened here, unlike in the grid.
            page->outlineViewSetObjectValueForTableColumnByItem(
                list, QStringLiteral("renamed.txt"), list->tableColumnWithIdentifier(QStringLiteral("filename")),
                ZVFileViewController::listItemForModel(file));
            return;
        }
        renameInGrid(page, file, QStringLiteral("renamed.txt"));
    }

    QString sdcard;
};

} // namespace

TEST_P(FilePageRefusalTest, OneAlertNamesTheEntryUnderAHeadingAndThePhoneKeepsWhatItHad)
{
    const RefusalCase &c = GetParam();
    ZVPhoneFolder phone(phonePath);
    if (c.onSDCard) {
        ASSERT_TRUE(phone.setSDCardPresent(true));
        sdcard = phone.sdcardPath();
    }
    ASSERT_TRUE(QDir().mkpath(folderOnDisk()));
    {
        // The inner block closes the file, so its bytes are written out before the page lists the
        // folder.
        QFile file(folderOnDisk() + QStringLiteral("/file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ZVFileViewController *page = openAtFolder();
    ASSERT_NE(page, nullptr);
    // Hidden entries and temporaries are included, so something half made by the refused change
    // would show up in the comparison.
    const QStringList before = entriesOf(folderOnDisk());
    ASSERT_TRUE(
        phone.setFault(QStringLiteral("readOnly"), c.onSDCard ? QStringLiteral("sdcard") : QStringLiteral("all")));

    if (c.change == Change::NewFolder)
        page->newfolderMenuAction(nullptr);
    else
        rename(page, c.change);

    ASSERT_TRUE(testsupport::waitFor([&] { return !f.prompter.askedAlerts().isEmpty(); }, 10000));
    const QList<platform::AlertRequest> alerts = f.prompter.askedAlerts();
    // One alert exactly: a second one for the same refusal fails here, and alerts[0] is not read
    // from an empty list.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, c.heading);
    EXPECT_EQ(alerts[0].informative, c.text);
    EXPECT_EQ(entriesOf(folderOnDisk()), before);
    EXPECT_EQ(testsupport::readFile(folderOnDisk() + QStringLiteral("/file.txt")), QByteArray("kept"));
    // The page is checked apart from the disk: it must still list the old name and not the one
    // that was typed.
    EXPECT_TRUE(entry(page, QStringLiteral("file.txt")));
}

// The last field is the folder, with {} for the root. In the nested case it keeps the plain space
// of "My Documents", since it is matched with the raw file name and used on disk, while the
// heading has no-break spaces and the separator of the path bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePageRefusalTest,
    ::testing::Values(
        RefusalCase{"RenameInTheListOnInternalStorage",
                    Change::RenameInList,
                    false,
                    QStringLiteral("The phone did not allow “file.txt” to be renamed to “renamed.txt”."),
                    QStringLiteral("It keeps its name. Rename it on the phone itself, or check there that its folder "
                                   "can be changed."),
                    {}},
        RefusalCase{"RenameInTheGridOnInternalStorage",
                    Change::RenameInGrid,
                    false,
                    QStringLiteral("The phone did not allow “file.txt” to be renamed to “renamed.txt”."),
                    QStringLiteral("It keeps its name. Rename it on the phone itself, or check there that its folder "
                                   "can be changed."),
                    {}},
        RefusalCase{"RenameInTheListOnTheSDCard",
                    Change::RenameInList,
                    true,
                    QStringLiteral("“file.txt” was not renamed on the SD card."),
                    kSDCardText,
                    {}},
        RefusalCase{"RenameInTheGridOnTheSDCard",
                    Change::RenameInGrid,
                    true,
                    QStringLiteral("“file.txt” was not renamed on the SD card."),
                    kSDCardText,
                    {}},
        // The folder is named as the path bar shows it, on one line.
        RefusalCase{"NewFolderOnInternalStorage",
                    Change::NewFolder,
                    false,
                    QStringLiteral("The phone did not allow the folder “untitled folder” to be created in "
                                   "“Internal\u00A0Storage”."),
                    QStringLiteral("Nothing was created. Check on the phone that this folder can be changed, or "
                                   "create the folder in another one."),
                    {}},
        RefusalCase{"NewFolderInAFolderOfInternalStorage", Change::NewFolder, false,
                    QStringLiteral("The phone did not allow the folder “untitled folder” to be created in "
                                   "“Internal\u00A0Storage\u00A0\u203A\u00A0My\u00A0Documents”."),
                    QStringLiteral("Nothing was created. Check on the phone that this folder can be changed, or "
                                   "create the folder in another one."),
                    QStringLiteral("My Documents")},
        RefusalCase{"NewFolderOnTheSDCard",
                    Change::NewFolder,
                    true,
                    QStringLiteral("The folder “untitled folder” was not created on the SD card."),
                    kSDCardText,
                    {}}),
    testsupport::CaseName());
