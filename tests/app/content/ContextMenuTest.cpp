// The context menu every page shares: its items, how they are re-titled and
// shown for the selection, the Open With list from the desktop's
// applications, and which commands and toolbar buttons are enabled.

#include "app/content/ContentTestSupport.h"
#include "app/content/PageTestSupport.h"

#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioViewModel.h"
#include "platform/Localization.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

using pagedouble::TestPage;
namespace {

QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// Lets expected lists be written as plain literals and compared with a QStringList in one check.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

class ContextMenu : public ::testing::Test
{
protected:
    // The file is really written to the phone, so the model carries the phone's own record instead
    // of an invented one.
    ZVViewModelPtr model(const QString &relative, const QByteArray &bytes = "data")
    {
        return ZVViewModel::initWithZVFileWithClient(phone.write(relative, bytes), phone.client());
    }
    ZVViewModelPtr folder(const QString &relative)
    {
        // Writing a file inside it is what brings the folder into being; the model is then made
        // for the folder, not for the file.
        phone.write(relative + QStringLiteral("/inside.txt"), "x");
        return ZVViewModel::initWithZVFileWithClient(phone.fileAt(relative), phone.client());
    }
    // The shown items, separators as "-", as the menu draws them: next to
    // each other, separators collapse into one.
    QStringList shownItems()
    {
        QStringList shown;
        for (QAction *item : page.rightClickMenu()->actions()) {
            // Hidden items are skipped before separators are compared. When Get Info and Favorite
            // are both hidden, the separators around them become neighbours and count as one "-".
            if (!item->isVisible())
                continue;
            const QString text = item->isSeparator() ? QStringLiteral("-") : item->text();
            if (text == QStringLiteral("-") && !shown.isEmpty() && shown.last() == text)
                continue;
            shown.append(text);
        }
        return shown;
    }
    QAction *itemWithTag(int tag)
    {
        // Separators are left out so that they cannot be mistaken for an item by their tag. A tag
        // not in the menu gives nullptr.
        for (QAction *item : page.rightClickMenu()->actions())
            if (!item->isSeparator() && ZVRightViewController::menuItemTag(item) == tag)
                return item;
        return nullptr;
    }
    // Runs the update that precedes opening without putting a menu on the screen.
    void open() { page.menuWillOpen(page.rightClickMenu()); }

    // Declared before the page, so the test's applications are in place when the page is created
    // and outlast it. The phone likewise outlives the page that uses its client.
    pagetest::ApplicationDatabase applications;
    contenttest::Phone phone;
    TestPage page;

    void SetUp() override { page.setClient(phone.client()); }
};

TEST_F(ContextMenu, HoldsTheStandardItemsInOrder)
{
    QMenu *menu = page.rightClickMenu();
    // Asking twice must give the same menu, otherwise an item changed through one call would be
    // missing from the next.
    EXPECT_EQ(menu, page.rightClickMenu());
    EXPECT_EQ(menu->title(), QStringLiteral("rightClickMenu"));
    QStringList items;
    for (QAction *item : menu->actions())
        items.append(item->isSeparator() ? QStringLiteral("-")
                                         : QStringLiteral("%1:%2")
                                               .arg(ZVRightViewController::menuItemTag(item))
                                               .arg(QString::fromLatin1(ZVRightViewController::menuItemAction(item))));
    // The item with tag 1 has no action of its own, because it just opens its submenu.
    EXPECT_EQ(items, texts({"0:openMenuAction", "1:", "-", "2:exportMenuAction", "-", "4:getInfoMenuAction",
                            "10:favoriteMenuAction", "-", "3:deleteMenuAction"}));
    // The favorite item is part of the menu but starts hidden, before any selection has been
    // validated.
    EXPECT_FALSE(itemWithTag(10)->isVisible());
    ASSERT_NE(itemWithTag(1)->menu(), nullptr);
    EXPECT_EQ(itemWithTag(1)->menu()->objectName(), QStringLiteral("openwithsubmenu"));
    // This setting makes Qt draw neighbouring separators as one, which shownItems imitates.
    EXPECT_TRUE(page.rightClickMenu()->separatorsCollapsible());
}

TEST_F(ContextMenu, OnlyFoldersHideOpenWithAndTheSeparatorAfterIt)
{
    page.selection = {folder(QStringLiteral("Docs"))};
    open();
    // No separator follows Open here: it is hidden together with Open With. The "-" before Delete
    // stands for the two around the hidden Get Info and Favorite items.
    EXPECT_EQ(shownItems(), (QStringList{L("MenuOpen"), L("ExportTo"), QStringLiteral("-"), L("Delete")}));
}

TEST_F(ContextMenu, AFileNoApplicationOpensHidesOpenWithButKeepsTheSeparator)
{
    // The test registers no application, so nothing can claim this file type.
    page.selection = {model(QStringLiteral("blob.zzqq"))};
    open();
    EXPECT_EQ(shownItems(),
              (QStringList{L("MenuOpen"), QStringLiteral("-"), L("ExportTo"), QStringLiteral("-"), L("Delete")}));
}

TEST_F(ContextMenu, GetInfoIsShownOnlyWhenThePageOffersIt)
{
    page.selection = {model(QStringLiteral("blob.zzqq"))};
    page.showInfoItem = true;
    open();
    EXPECT_TRUE(shownItems().contains(L("Get Info")));
    // The page's answer changes between two openings of the same menu, so visibility has to be
    // worked out at every opening and also taken back.
    page.showInfoItem = false;
    open();
    EXPECT_FALSE(shownItems().contains(L("Get Info")));
}

TEST_F(ContextMenu, OpenWithListsTheDefaultApplicationFirstThenTheOthers)
{
    const QString viewer = applications.add(QStringLiteral("Viewer"), "text/plain;");
    const QString editor = applications.add(QStringLiteral("Editor"), "text/plain;");
    // Registered for another type, so it must be missing from the list below.
    applications.add(QStringLiteral("Player"), "audio/flac;");
    applications.setDefault("text/plain", QStringLiteral("Editor"));
    // The folder in the selection does not hide Open With, as long as a file is selected too.
    page.selection = {folder(QStringLiteral("Docs")), model(QStringLiteral("notes.txt"))};
    open();
    QAction *openWith = itemWithTag(1);
    ASSERT_TRUE(openWith->isVisible());

    QMenu *submenu = openWith->menu();
    EXPECT_EQ(submenu->title(), L("Open With"));
    // The submenu is filled by its own opening, not by that of the menu around it.
    page.menuWillOpen(submenu);
    QStringList entries;
    for (QAction *entry : submenu->actions())
        entries.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Editor"), QStringLiteral("-"), QStringLiteral("Viewer")}));
    // The entry carries the value that identifies its application, since the visible name alone
    // would not tell the page what to start.
    EXPECT_EQ(submenu->actions().first()->data().toString(), editor);

    // Rebuilt on every opening, and an entry sends the page its application.
    page.menuWillOpen(submenu);
    // Two applications and one separator make 3; appending to the old entries would give 6.
    EXPECT_EQ(submenu->actions().size(), 3);
    submenu->actions().last()->trigger();
    EXPECT_EQ(page.received, QStringList{QStringLiteral("openwith ") + viewer});
}

// The page double records a word for each action it receives, so the list checks both the target
// of each item and the order.
TEST_F(ContextMenu, ChoosingAnItemSendsItsActionToThePage)
{
    page.selection = {model(QStringLiteral("a.txt"))};
    itemWithTag(0)->trigger();
    itemWithTag(2)->trigger();
    itemWithTag(3)->trigger();
    EXPECT_EQ(page.received, texts({"open", "export", "deleteMenu"}));
}

TEST_F(ContextMenu, ShowingTheMenuValidatesItsItems)
{
    page.selection = {model(QStringLiteral("a.txt")), model(QStringLiteral("b.txt"))};
    QMenu *menu = page.rightClickMenu();
    // popup returns at once, whereas exec would block until the menu was closed. Nothing calls
    // menuWillOpen here, so the states below show that displaying the menu triggers the
    // validation.
    menu->popup(QPoint(10, 10));
    // Open is refused for two items, while Delete still works on them.
    EXPECT_FALSE(itemWithTag(0)->isEnabled());
    EXPECT_TRUE(itemWithTag(3)->isEnabled());
    // The "%@" placeholder is filled with a count and the word for items, here "2 " and the
    // translated "items".
    EXPECT_EQ(itemWithTag(2)->text(),
              L("MenuExport_Items").replace(QStringLiteral("%@"), QStringLiteral("2 ") + L("items")));
    menu->hide();
}

TEST_F(ContextMenu, ExportTitleNamesTheOneSelectedItem)
{
    QAction *exportItem = itemWithTag(2);
    page.selection = {model(QStringLiteral("DCIM/holiday.jpg"))};
    // Validation does two jobs: it answers whether the item is enabled and sets its title as a
    // side effect. The later calls in this test are made for the title alone.
    EXPECT_TRUE(page.validateMenuItem(exportItem));
    // The title uses the last part of the path, without the DCIM folder.
    EXPECT_EQ(exportItem->text(), L("MenuExport").replace(QStringLiteral("%@"), QStringLiteral("holiday.jpg")));

    // Now the model has a title besides its file, and the title must win over track01.mp3.
    auto song = ZVViewModel::create<pagetest::ZVAudioViewModel>(QStringLiteral("Blue Moon"));
    song->setZvfile(phone.write(QStringLiteral("Music/track01.mp3"), "id3"));
    page.selection = {song};
    page.validateMenuItem(exportItem);
    EXPECT_EQ(exportItem->text(), L("MenuExport").replace(QStringLiteral("%@"), QStringLiteral("Blue Moon")));

    auto starred = ZVViewModel::create();
    // This folder name is a marker, so the menu must show the translated album name instead of the
    // raw one.
    starred->setZvfile(ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/Pictures/__starred_album__")));
    page.selection = {starred};
    page.validateMenuItem(exportItem);
    EXPECT_EQ(exportItem->text(), L("MenuExport").replace(QStringLiteral("%@"), L("PhotoAlbumStarred")));

    page.selection = {};
    page.validateMenuItem(exportItem);
    // With nothing selected the title is emptied, so the previous item's name cannot linger.
    EXPECT_EQ(exportItem->text(), QString());
}

// The music page's own models: a song is named by its title, an album by
// its album name, not by the phone file behind them.
TEST_F(ContextMenu, ExportTitleNamesAMusicPageSongByItsTitleAndAnAlbumByItsName)
{
    QAction *exportItem = itemWithTag(2);
    auto file = std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/Music/track07.mp3"));
    file->setTitle(QStringLiteral("So What"));
    // The leading :: picks the application's own class rather than the test class of the same name
    // in pagetest.
    auto song = ZVViewModel::create<::ZVAudioViewModel>();
    song->setZvfile(file);
    page.selection = {song};
    page.validateMenuItem(exportItem);
    EXPECT_EQ(exportItem->text(), L("MenuExport").replace(QStringLiteral("%@"), QStringLiteral("So What")));

    auto albumFile = std::make_shared<ZVAudioAlbum>(QStringLiteral("/storage/emulated/0/Music/kob"));
    albumFile->setName(QStringLiteral("Kind of Blue"));
    // No client is needed to name an album, so null is passed.
    page.selection = {ZVAudioAlbumViewModel::initWithAlbumFileWithClient(albumFile, nullptr)};
    page.validateMenuItem(exportItem);
    EXPECT_EQ(exportItem->text(), L("MenuExport").replace(QStringLiteral("%@"), QStringLiteral("Kind of Blue")));
}

TEST_F(ContextMenu, NothingSelectedDisablesEveryCommandButNewFolder)
{
    page.selection = {};
    EXPECT_FALSE(page.validateMenuItem(itemWithTag(0)));
    EXPECT_FALSE(page.validateMenuItem(itemWithTag(2)));
    EXPECT_FALSE(page.validateMenuItem(itemWithTag(3)));

    QMenu extra;
    QAction *newFolder = page.addMenuItemWithTitleActionTag(&extra, L("NewFolder"), "createNewFolder", 6);
    // Creating a folder acts on no selected item, so it stays enabled where the other commands are
    // refused.
    EXPECT_TRUE(page.validateMenuItem(newFolder));
    // The Quick Look command is subject to the same rule as the standard ones and is refused
    // without a selection.
    QAction *quick = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("Quick Look"), "quickAction", 7);
    EXPECT_FALSE(page.validateMenuItem(quick));
}

TEST_F(ContextMenu, NewFolderIsEnabledInPagesThatOfferIt)
{
    QMenu extra;
    QAction *item = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("x"), "newfolderMenuAction", 6);
    EXPECT_FALSE(page.validateMenuItem(item));
    // The title is set even though the item was refused: "x" has become the translated text.
    EXPECT_EQ(item->text(), L("NewFolder"));

    pagedouble::FolderPage folderPage;
    QAction *offered = folderPage.addMenuItemWithTitleActionTag(&extra, QStringLiteral("x"), "newfolderMenuAction", 6);
    // The same action and tag are accepted here, so the difference lies in the page, not in the
    // item.
    EXPECT_TRUE(folderPage.validateMenuItem(offered));
    offered->trigger();
    EXPECT_EQ(folderPage.received, QStringList{QStringLiteral("newFolder")});
}

TEST_F(ContextMenu, ASystemFileDisablesDeleteInTheMenuAndTheToolbar)
{
    // One system file among the selected ones is enough to refuse the whole deletion.
    page.selection = {model(QStringLiteral("a.txt")), model(QStringLiteral("Android/data/app.db"))};
    QAction *deleteItem = itemWithTag(3);
    EXPECT_FALSE(page.validateMenuItem(deleteItem));
    EXPECT_EQ(deleteItem->text(), L("MenuDelete"));
    // The tool tip gives the reason for the refusal, and the toolbar button must show the same
    // one.
    EXPECT_EQ(deleteItem->toolTip(), L("YouCanNotDeleteSystemFile"));
    page.validationButtons();
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    EXPECT_EQ(page.deleteButton()->toolTip(), L("YouCanNotDeleteSystemFile"));

    page.selection = {model(QStringLiteral("a.txt"))};
    // The same item is validated again, so the earlier refusal and its tool tip both have to be
    // undone.
    EXPECT_TRUE(page.validateMenuItem(deleteItem));
    // An item without a tool tip of its own shows its title.
    EXPECT_EQ(deleteItem->toolTip(), deleteItem->text());
    page.validationButtons();
    EXPECT_TRUE(page.deleteButton()->isEnabled());

    page.selection = {};
    page.validationButtons();
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    // An empty selection disables the button without giving a reason, unlike a system file.
    EXPECT_EQ(page.deleteButton()->toolTip(), QString());
}

TEST_F(ContextMenu, ASystemFolderShownDisablesDeleteAndImport)
{
    page.directory = folder(QStringLiteral("Android"));
    // The selected file could be deleted by itself; here it is the folder being shown that forbids
    // it.
    page.selection = {model(QStringLiteral("a.txt"))};
    page.validationButtons();
    EXPECT_FALSE(page.deleteButton()->isEnabled());

    QMenu extra;
    QAction *import = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("Import"), "importAction", 8);
    EXPECT_FALSE(page.validateMenuItem(import));
    // Changing the folder is enough to allow the import again, because the folder is looked up at
    // each validation.
    page.directory = folder(QStringLiteral("Docs"));
    EXPECT_TRUE(page.validateMenuItem(import));
}

TEST_F(ContextMenu, RenamePasteAndCopyFollowTheirOwnRules)
{
    QMenu extra;
    QAction *rename = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("Rename"), "renameMenuAction", 5);
    QAction *paste = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("Paste"), "paste", 9);
    QAction *copy = page.addMenuItemWithTitleActionTag(&extra, QStringLiteral("Copy"), "copy", 11);

    page.selection = {model(QStringLiteral("a.txt"))};
    EXPECT_TRUE(page.validateMenuItem(rename));
    page.selection = {model(QStringLiteral("a.txt")), model(QStringLiteral("b.txt"))};
    // Renaming takes exactly one item, so the second selected file turns it off.
    EXPECT_FALSE(page.validateMenuItem(rename));
    EXPECT_FALSE(page.validateMenuItem(copy));

    QApplication::clipboard()->setText(QStringLiteral("just text"));
    // Pasting depends on what the clipboard holds. Plain text is refused, and a file URL is
    // accepted below with the selection unchanged.
    EXPECT_FALSE(page.validateMenuItem(paste));
    auto *data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(phone.local(QStringLiteral("a.txt")))});
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(page.validateMenuItem(paste));
}

} // namespace
