// The file and Download pages in the real main window with its menu bar, over
// a simulated phone, as the user types: Ctrl+C exports the selection through
// Edit > Copy (enabled by the page's own validation), a rename field keeps
// Ctrl+C for its text, the page's view takes the keys as soon as the page is
// in front, and a protected folder offers nothing that would add to it.
#include "FilePageTestSupport.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVOutlineView.h"
#include "files/ZVDownloadViewController.h"
#include "platform/Localization.h"
#include "shell/TDMainMenu.h"
#include "support/CaseName.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using namespace filepagetest;

namespace {

class FilePageMenuBarTest : public FilePageFixture
{
protected:
    void SetUp() override
    {
        FilePageFixture::SetUp();
        menu = new TDMainMenu(f.delegate.get(), f.window);
        f.window->makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window->window()));
    }

    // The widget the user's keys go to.
    static QWidget *focus() { return QApplication::focusWidget(); }
    // Presses the keys where the user's focus is.
    static void press(const QKeySequence &keys)
    {
        const QKeyCombination key = keys[0];
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), key.key(), key.keyboardModifiers());
    }
    // Types one letter where the focus is, at a time of the key's own (ms).
    static void type(QChar letter, quint64 at)
    {
        ASSERT_NE(focus(), nullptr);
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A + (letter.toLower().unicode() - u'a'), Qt::NoModifier,
                        QString(letter));
        event.setTimestamp(at);
        QApplication::sendEvent(focus(), &event);
    }
    // Whether the keys go to the view (the grid or the list, or a part of it).
    static bool keysGoTo(QWidget *view) { return view && focus() && (focus() == view || view->isAncestorOf(focus())); }
    bool copyEnabled()
    {
        Q_EMIT menu->editMenu()->aboutToShow();
        const bool enabled = menu->action(QStringLiteral("menuCopy"))->isEnabled();
        Q_EMIT menu->editMenu()->aboutToHide();
        return enabled;
    }
    QList<platform::FilePanelRequest> exportPanels() const
    {
        QList<platform::FilePanelRequest> panels;
        for (const platform::FilePanelRequest &panel : f.prompter.askedFilePanels())
            if (panel.prompt == platform::L(QStringLiteral("Export")))
                panels << panel;
        return panels;
    }
    static QWidget *keyView(ZVFileViewController *page)
    {
        return page->isListStyle() ? static_cast<QWidget *>(page->listView()) : page->gridView();
    }

    QPointer<TDMainMenu> menu;
};

struct CopyCase
{
    const char *name;
    QString row;
    QString folder; // below internal storage, where the file lies
    bool list;
};

class FilePageCopyKeyTest : public FilePageMenuBarTest, public ::testing::WithParamInterface<CopyCase>
{
};

} // namespace

// Ctrl+C is the menu bar's Copy; on these pages it exports the selection as
// their own key table says, and does nothing without one.
TEST_P(FilePageCopyKeyTest, CtrlCExportsTheSelectionThroughEditCopy)
{
    const CopyCase &c = GetParam();
    const QByteArray bytes("the report, byte for byte");
    write(c.folder + QStringLiteral("/report.txt"), bytes);
    ZVFileViewController *page = nullptr;
    if (c.row == ZVSidebarRows::SidebarDownload) {
        page = open<ZVDownloadViewController>(c.row);
    } else {
        page = open(c.row);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(openFolder(page, c.folder, path(c.folder)));
    }
    ASSERT_NE(page, nullptr);
    page->setListStyle(c.list);
    QWidget *view = keyView(page);
    view->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return keysGoTo(view); }));

    // Nothing selected: Copy is off and the key asks nothing.
    EXPECT_FALSE(copyEnabled());
    press(QKeySequence::Copy);
    EXPECT_TRUE(exportPanels().isEmpty());

    page->selectItemByExtendingSelection(entry(page, QStringLiteral("report.txt")), false);
    ASSERT_EQ(names(page->selectedViewModelItems()), QStringList{QStringLiteral("report.txt")});
    EXPECT_TRUE(copyEnabled());
    // The menu's own title stays; only what it runs is the page's.
    EXPECT_EQ(menu->action(QStringLiteral("menuCopy"))->text(), platform::L(QStringLiteral("MenuItemCopy")));

    testsupport::TempDir mac;
    f.prompter.queueFilePanelAnswer({mac.path()});
    press(QKeySequence::Copy);
    ASSERT_EQ(exportPanels().size(), 1);
    const QString exported = mac.filePath(QStringLiteral("report.txt"));
    ASSERT_TRUE(testsupport::waitFor([&] { return testsupport::readFile(exported) == bytes; }, 15000));
    ASSERT_TRUE(testsupport::waitFor([&] { return !page->isImportingOrExporting(); }));
    // Choosing Edit > Copy does the same (the grid's selection went with the
    // reload that followed the export).
    page->selectItemByExtendingSelection(entry(page, QStringLiteral("report.txt")), false);
    testsupport::TempDir again;
    f.prompter.queueFilePanelAnswer({again.path()});
    EXPECT_TRUE(menu->performEditCommand(menu->action(QStringLiteral("menuCopy"))));
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return testsupport::readFile(again.filePath(QStringLiteral("report.txt"))) == bytes; }, 15000));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FilePageCopyKeyTest,
    ::testing::Values(CopyCase{"FilesGrid", ZVSidebarRows::SidebarFile, QStringLiteral("Documents"), false},
                      CopyCase{"FilesList", ZVSidebarRows::SidebarFile, QStringLiteral("Documents"), true},
                      CopyCase{"DownloadsGrid", ZVSidebarRows::SidebarDownload, QStringLiteral("Download"), false}),
    testsupport::CaseName());

TEST_F(FilePageMenuBarTest, ARenameFieldKeepsCtrlCForItsText)
{
    write(QStringLiteral("report.txt"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    const ZVViewModelPtr report = entry(page, QStringLiteral("report.txt"));
    page->selectItemByExtendingSelection(report, false);
    page->editTitleInIconView(report);
    ASSERT_TRUE(testsupport::waitFor([&] { return qobject_cast<QLineEdit *>(focus()) != nullptr; }));
    auto *field = qobject_cast<QLineEdit *>(focus());
    field->selectAll();
    QGuiApplication::clipboard()->clear();
    press(QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("report.txt"));
    EXPECT_TRUE(exportPanels().isEmpty());
    press(QKeySequence(Qt::Key_Escape));
}

struct NamingCase
{
    const char *name;
    bool list;
    bool rename;    // Rename of an existing entry, else File > New Folder
    QString before; // the entry renamed
    QString typed;
    QString after; // the entry's name once Return was pressed
};

class FilePageNamingKeysTest : public FilePageMenuBarTest, public ::testing::WithParamInterface<NamingCase>
{
};

// The name in the field is selected when it opens, so what the user types
// replaces it: all of a folder's name, a file's name up to its extension.
TEST_P(FilePageNamingKeysTest, TypingReplacesTheNameInTheField)
{
    const NamingCase &c = GetParam();
    if (c.rename && c.before.contains(QLatin1Char('.')))
        write(c.before);
    else if (c.rename)
        mkdir(c.before);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    page->setListStyle(c.list);
    keyView(page)->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return keysGoTo(keyView(page)); }));
    const auto editing = [] {
        return qobject_cast<QLineEdit *>(focus()) != nullptr || qobject_cast<QPlainTextEdit *>(focus()) != nullptr;
    };
    if (c.rename) {
        ASSERT_NE(entry(page, c.before), nullptr);
        page->selectItemByExtendingSelection(entry(page, c.before), false);
        page->renameMenuAction(nullptr);
    } else {
        press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    }
    ASSERT_TRUE(testsupport::waitFor(editing));
    QTest::keyClicks(focus(), c.typed);
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo::exists(local(c.after)); }))
        << entriesOf(storage).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(entriesOf(storage).filter(QStringLiteral("untitled")), QStringList());
    if (c.rename) {
        EXPECT_FALSE(QFileInfo::exists(local(c.before)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FilePageNamingKeysTest,
    ::testing::Values(
        NamingCase{"NewFolderGrid", false, false, {}, QStringLiteral("Trip 2026"), QStringLiteral("Trip 2026")},
        NamingCase{"NewFolderList", true, false, {}, QStringLiteral("Trip 2026"), QStringLiteral("Trip 2026")},
        NamingCase{"RenameFolderGrid", false, true, QStringLiteral("old"), QStringLiteral("new"),
                   QStringLiteral("new")},
        NamingCase{"RenameFileGrid", false, true, QStringLiteral("notes.txt"), QStringLiteral("plan"),
                   QStringLiteral("plan.txt")},
        NamingCase{"RenameFileList", true, true, QStringLiteral("notes.txt"), QStringLiteral("plan"),
                   QStringLiteral("plan.txt")}),
    testsupport::CaseName());

// Type-to-select works as soon as the page is in front, without a click
// into it first, also when the page comes back to the front.
TEST_F(FilePageMenuBarTest, ThePagesViewTakesTheKeysWhenItComesToTheFront)
{
    mkdir(QStringLiteral("alpha"));
    mkdir(QStringLiteral("bravo"));
    mkdir(QStringLiteral("charlie"));
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return keysGoTo(page->gridView()); }));
    type(u'c', 100000);
    EXPECT_EQ(names(page->selectedViewModelItems()), QStringList{QStringLiteral("charlie")});

    // Away to the Download page and back: the grid has the keys again.
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarDownload));
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarFile));
    ASSERT_EQ(f.window->currentViewController(), page);
    ASSERT_TRUE(testsupport::waitFor([&] { return keysGoTo(page->gridView()); }));
    type(u'b', 110000);
    EXPECT_EQ(names(page->selectedViewModelItems()), QStringList{QStringLiteral("bravo")});
}

// Files that arrive while the Download page is away are counted in its status
// line once it is in front again: the count is what the page shows.
TEST_F(FilePageMenuBarTest, TheDownloadStatusCountsWhatArrivedWhileThePageWasAway)
{
    write(QStringLiteral("Download/first.txt"));
    auto *downloads = open<ZVDownloadViewController>(ZVSidebarRows::SidebarDownload);
    ASSERT_NE(downloads, nullptr);
    EXPECT_EQ(downloads->statusText(), QStringLiteral("1 item"));

    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarFile));
    write(QStringLiteral("Download/second.txt"));
    ASSERT_TRUE(testsupport::waitFor([&] { return downloads->items().size() == 2; }, 10000));

    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarDownload));
    ASSERT_EQ(f.window->currentViewController(), downloads);
    EXPECT_EQ(downloads->bottomStatusText(), QStringLiteral("2 items"));
}

// In Android and below nothing may be added: the empty area offers no menu in
// either style, and New Folder and Paste are off in the menu bar; the storage
// root, though a system folder itself, keeps them.
TEST_F(FilePageMenuBarTest, AProtectedFolderOffersNothingThatAddsToIt)
{
    write(QStringLiteral("Android/data/keep.db"));
    testsupport::TempDir mac;
    auto *clipboard = new QMimeData();
    clipboard->setUrls({QUrl::fromLocalFile(mac.writeFile(QStringLiteral("a.txt"), "a"))});
    QGuiApplication::clipboard()->setMimeData(clipboard);
    ZVFileViewController *page = open();
    ASSERT_NE(page, nullptr);
    QAction *newFolder = menu->action(QStringLiteral("menuNewFolder"));
    QAction *paste = menu->action(QStringLiteral("menuPaste"));
    const auto fileMenuOffers = [&](QAction *item) {
        Q_EMIT menu->fileMenu()->aboutToShow();
        Q_EMIT menu->editMenu()->aboutToShow();
        const bool enabled = item->isEnabled();
        Q_EMIT menu->editMenu()->aboutToHide();
        Q_EMIT menu->fileMenu()->aboutToHide();
        return enabled;
    };
    const auto emptyAreaMenu = [&]() -> QMenu * {
        if (page->isListStyle()) {
            QWidget *rows = page->listView()->viewport();
            const QPoint below(5, rows->height() - 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, below, rows->mapToGlobal(below));
            return page->outlineViewMenuForEvent(page->listView(), &event).value_or(nullptr);
        }
        return page->collectionViewMenu(page->gridView());
    };

    // The storage root.
    keyView(page)->setFocus();
    EXPECT_TRUE(fileMenuOffers(newFolder));
    EXPECT_TRUE(fileMenuOffers(paste));
    std::unique_ptr<QMenu> rootMenu(emptyAreaMenu());
    EXPECT_NE(rootMenu, nullptr);

    ASSERT_TRUE(openFolder(page, QStringLiteral("Android"), path(QStringLiteral("Android"))));
    for (const bool list : {false, true}) {
        page->setListStyle(list);
        keyView(page)->setFocus();
        EXPECT_EQ(emptyAreaMenu(), nullptr) << "list " << list;
        EXPECT_FALSE(fileMenuOffers(newFolder)) << "list " << list;
        EXPECT_FALSE(fileMenuOffers(paste)) << "list " << list;
        press(newFolder->shortcut());
        press(QKeySequence::Paste);
    }
    ASSERT_TRUE(openFolder(page, QStringLiteral("data"), path(QStringLiteral("Android/data"))));
    EXPECT_EQ(emptyAreaMenu(), nullptr);
    testsupport::runQueuedEvents();
    EXPECT_EQ(QDir(local(QStringLiteral("Android"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("data")});
    EXPECT_EQ(QDir(local(QStringLiteral("Android/data"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.db")});
}
