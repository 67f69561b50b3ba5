// The photo page's context menu: the page's items added to the base's menu,
// what each opening shows, what each validation enables, the move submenu,
// the toolbar's enabling and the page's open, open-with, export and delete.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "sync/ZVSyncItem.h"

#include "Categories/NSString+Path.h"
#include "UsageStatistics/FRLog.h"
#include "Views/ZVAlert.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>

namespace {

// A null model, or a model without a file, yields a null string, so callers can pass
// m_pmodelOpenedAlbum or a selected item without checking it first.
QString uniPathOf(const ZVViewModelPtr &model)
{
    const ZVFilePtr file = model ? model->zvfile() : ZVFilePtr();
    return file ? file->uniPath() : QString();
}

// The context menu, the delete check and the toolbar share this test, so they agree on which path
// counts as the bin.
bool isGarbagePath(const QString &uniPath)
{
    return NSStringPath::isSamePath(uniPath, ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
}

// The starred, self-taken, panorama and recycle-bin albums: photos are not moved out of them.
bool isSpecialAlbumPath(const QString &uniPath)
{
    for (const QString &special :
         {ZVImageAlbumVirtualAlbum::starAlbumUniPath(), ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath(),
          ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath(), ZVImageAlbumVirtualAlbum::garbageAlbumUniPath()})
        if (NSStringPath::isSamePath(uniPath, special))
            return true;
    return false;
}

// Looks only at the menu's own top-level actions. Entries inside the move submenu also carry
// MenuTagMove, but they are not found from the parent menu.
QAction *firstItemWithTag(QMenu *menu, int tag)
{
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && ZVRightViewController::menuItemTag(item) == tag)
            return item;
    return nullptr;
}

// The item after `item` in the menu, or null when it is the last.
QAction *itemAfter(QMenu *menu, QAction *item)
{
    const QList<QAction *> items = menu->actions();
    const qsizetype index = items.indexOf(item);
    return index >= 0 && index + 1 < items.size() ? items.at(index + 1) : nullptr;
}

// An index of 0 (first item) and of -1 (not in the menu) both give null, so a caller can't tell
// those cases apart.
QAction *itemBefore(QMenu *menu, QAction *item)
{
    const QList<QAction *> items = menu->actions();
    const qsizetype index = items.indexOf(item);
    return index > 0 ? items.at(index - 1) : nullptr;
}

// Puts `item` right after `anchor` (at the end when the anchor is last).
void placeAfter(QMenu *menu, QAction *anchor, QAction *item)
{
    // The item is taken out before the anchor's neighbour is looked up. Otherwise, when the item
    // already follows the anchor, itemAfter would return the item itself as the insertion point. A
    // null neighbour makes insertAction append.
    menu->removeAction(item);
    menu->insertAction(itemAfter(menu, anchor), item);
}

QAction *insertSeparatorAfter(QMenu *menu, QAction *anchor)
{
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(itemAfter(menu, anchor), separator);
    return separator;
}

// An item at the very top has no predecessor and still gets a separator. An existing one is
// reused, so repeated calls on each opening don't pile up separators.
void ensureSeparatorBefore(QMenu *menu, QAction *item)
{
    QAction *before = itemBefore(menu, item);
    if (before && before->isSeparator())
        return;
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(item, separator);
}

void ensureSeparatorAfter(QMenu *menu, QAction *item)
{
    QAction *after = itemAfter(menu, item);
    if (!after || !after->isSeparator())
        insertSeparatorAfter(menu, item);
}

// Places a new item after the separator that follows the first item of
// `anchorTag`, inserting that separator when missing; an absent or last
// anchor leaves the item where it was made (at the end).
void placeAfterAnchorSeparator(QMenu *menu, int anchorTag, QAction *item)
{
    QAction *anchor = firstItemWithTag(menu, anchorTag);
    QAction *next = anchor ? itemAfter(menu, anchor) : nullptr;
    // A new item is appended first, so when the anchor was last, its neighbour is now the item
    // itself and nothing has to move.
    if (!next || next == item)
        return;
    // With OpenWith, Export and a new item T at the end, a separator goes in after OpenWith and T
    // moves behind it, giving OpenWith, separator, T, Export.
    if (!next->isSeparator())
        next = insertSeparatorAfter(menu, anchor);
    placeAfter(menu, next, item);
}

// Without a shared reporter the event is dropped silently, so the menu actions work the same with
// or without logging.
void logMenuEvent(const QString &subTag, const QVariant &data = QVariant())
{
    if (FRLog *log = FRLog::sharedReporter())
        log->logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), subTag, data, QString(), 1, 1);
}

} // namespace

// ---- Selection predicates ----

bool ZVPhotoViewController::selectedItemsContainsGarbage() const
{
    // The bin is itself an album, so a selection without albums can't contain it. Photos lying
    // inside the bin don't count here; preparePageMenu covers them through the opened album's
    // path.
    if (!selectedItemsContainsAlbum())
        return false;
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        if (isGarbagePath(uniPathOf(item)))
            return true;
    return false;
}

bool ZVPhotoViewController::selectedItemsContainsEmptyAlbum() const
{
    if (!selectedItemsContainsAlbum())
        return false;
    // One empty album is enough to answer true, even among filled ones. Items that are not photo
    // albums fail the cast and are skipped.
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item);
            album && album->itemlist().isEmpty())
            return true;
    return false;
}

bool ZVPhotoViewController::isPhotoSyncing() const
{
    return isPhotoSyncRunning();
}

// ---- Building ----

QMenu *ZVPhotoViewController::rightClickMenu()
{
    // The page's items are added on each call, and the tag checks in addPageMenuItems keep a menu
    // that already has them from getting a second set.
    QMenu *menu = ZVRightViewController::rightClickMenu();
    addPageMenuItems(menu);
    return menu;
}

// The title names the other side of the transfer: the phone's name while local data is shown, with
// "Phone" as fallback when no device or name is known, and the file manager otherwise. The name
// replaces %@ after localization, so a translation can put it anywhere in the sentence.
QString ZVPhotoViewController::transportMenuTitle() const
{
    QString name;
    if (isLocalDataProvider()) {
        ZVDeviceClient *device = const_cast<ZVPhotoViewController *>(this)->client();
        const ZVGenericDevicePtr phone = device ? device->device() : ZVGenericDevicePtr();
        name = phone ? phone->phoneName() : QString();
        if (name.isEmpty())
            name = platform::L(QStringLiteral("Phone"));
    } else {
        name = platform::L(QStringLiteral("Zorvia File Manager"));
    }
    return platform::L(QStringLiteral("TransportPhotoToPhone %@")).replace(QStringLiteral("%@"), name);
}

// Safe to repeat, since each item is made only when its tag is missing. The order matters because
// later items anchor on earlier ones. From Open, OpenWith, Export, Delete the result is Open,
// OpenWith, separator, Transport, Move, Export, separator, Rename, separator, Delete, Resume.
void ZVPhotoViewController::addPageMenuItems(QMenu *menu)
{
    if (QAction *transport = firstItemWithTag(menu, MenuTagTransport)) {
        ensureSeparatorBefore(menu, transport);
    } else {
        transport = addMenuItemWithTitleActionTag(menu, transportMenuTitle(), "syncMenuAction", MenuTagTransport);
        placeAfterAnchorSeparator(menu, MenuTagOpenWith, transport);
    }
    // Looked up again because the variable above lives only inside the if statement; by now the
    // item exists, whether found or just made, and Move is placed right after it.
    QAction *transport = firstItemWithTag(menu, MenuTagTransport);

    if (!firstItemWithTag(menu, MenuTagMove)) {
        const QString title = platform::L(QStringLiteral("Move to album"));
        auto *submenu = new QMenu(title, menu);
        submenu->setObjectName(QStringLiteral("movetoalbumsubmenu"));
        auto *move = new QAction(title, menu);
        move->setMenu(submenu);
        setMenuItemAction(move, "movePhotoActionWithMenuItem");
        setMenuItemTag(move, MenuTagMove);
        menu->insertAction(itemAfter(menu, transport), move);
        // The submenu's opening goes through menuWillOpen as well, which recognises it by
        // m_moveMenu and fills it at that moment, so it stays empty until first shown.
        connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { menuWillOpen(submenu); });
        m_moveMenu = submenu;
    }

    if (QAction *rename = firstItemWithTag(menu, MenuTagRename)) {
        ensureSeparatorBefore(menu, rename);
        ensureSeparatorAfter(menu, rename);
    } else {
        rename = addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("RenameAlbum")),
                                               "renameAlbumMenuAction", MenuTagRename);
        placeAfterAnchorSeparator(menu, MenuTagExport, rename);
        ensureSeparatorAfter(menu, rename);
    }

    if (!firstItemWithTag(menu, MenuTagResume)) {
        QAction *resume = addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Resume")), "resumeMenuAction",
                                                        MenuTagResume);
        // Without a Delete item, Resume stays at the end where it was made.
        if (QAction *remove = firstItemWithTag(menu, MenuTagDelete))
            placeAfter(menu, remove, resume);
    }
}

// ---- Opening ----

void ZVPhotoViewController::menuWillOpen(QMenu *menu)
{
    if (!menu)
        return;
    // The move submenu is handled before the base class is called and returns at once, so the
    // base's opening step never runs for it. The title comparison also catches a move submenu that
    // is not the one stored in m_moveMenu.
    if (menu == m_moveMenu || menu->title() == platform::L(QStringLiteral("Move to album"))) {
        fillMoveMenu(menu);
        return;
    }
    ZVRightViewController::menuWillOpen(menu);
    // Asks the base for the menu directly, because this class's own rightClickMenu would add the
    // page items again just for a comparison. Other menus get the base handling only.
    if (menu == ZVRightViewController::rightClickMenu())
        preparePageMenu(menu);
}

// Runs after the base's opening step, so the visibility set here has the last word for the tags in
// the switch; items with other tags keep what they had. Visibility depends on where the user is
// and what is selected, while enabling is left to validatePageMenuItem.
void ZVPhotoViewController::preparePageMenu(QMenu *menu)
{
    addPageMenuItems(menu);
    const QString openedPath = uniPathOf(m_pmodelOpenedAlbum);
    const bool inBin = m_pmodelOpenedAlbum && isGarbagePath(openedPath);
    const bool albumList = selectedItemsContainsAlbum();
    const bool holdsGarbage = selectedItemsContainsGarbage();
    // One special album in the selection is enough to hide Move for the whole selection.
    bool selectionHasSpecialAlbum = false;
    if (albumList)
        for (const ZVViewModelPtr &item : selectedViewModelItems())
            selectionHasSpecialAlbum = selectionHasSpecialAlbum || isSpecialAlbumPath(uniPathOf(item));
    ZVDeviceClient *device = client();

    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        switch (menuItemTag(item)) {
        case MenuTagOpen:
            item->setVisible(!inBin);
            break;
        case MenuTagOpenWith:
            item->setVisible(!albumList && !inBin);
            break;
        case MenuTagExport:
            item->setVisible(!inBin && !(albumList && holdsGarbage));
            break;
        case MenuTagGetInfo:
            item->setVisible(!albumList && !inBin && isLocalDataProvider());
            break;
        case MenuTagTransport:
            item->setVisible(m_config->isRightMenuSyncItemVisable() && device && !isEnableAutoSync() && !inBin &&
                             !holdsGarbage);
            // The title is rebuilt on each opening because the data provider and the phone's name
            // can differ from when the item was made.
            if (item->isVisible())
                item->setText(transportMenuTitle());
            break;
        // The reverse of most items here: Resume appears only while the bin is open, where Open,
        // Export, Move and the others are hidden.
        case MenuTagResume:
            item->setVisible(m_config->isRightMenuResumeItemVisable() && inBin);
            break;
        case MenuTagRename:
            item->setVisible(m_config->isRightMenuRenameItemVisable() && albumList && !inBin &&
                             !selectedItemsContainsVirtualAlbum());
            break;
        // Both ends are checked: neither the selected albums nor the album being viewed may be
        // special. The opened path is compared only when an album is open, since it is null
        // otherwise.
        case MenuTagMove:
            item->setVisible(m_config->isRightMenuMovePhotoItemVisable() && !inBin && !selectionHasSpecialAlbum &&
                             !(m_pmodelOpenedAlbum && isSpecialAlbumPath(openedPath)));
            break;
        case MenuTagFavorite: {
            const bool phoneWithoutStars =
                isPhoneDataProvider() && !ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(device);
            // The bin is recognised with or without the trailing "/", as everywhere on the page.
            item->setVisible(m_config->isRightMenuStarItemVisable() && !phoneWithoutStars && !inBin && !albumList);
            // Title and action switch together on the first selected photo's star. When it is
            // starred the item reads UnFavorite and runs unFavoriteMenuAction, even if other
            // selected photos have no star.
            const bool starred = firstSelectedPhotoIsStarred();
            item->setText(platform::L(starred ? QStringLiteral("UnFavorite") : QStringLiteral("Favorite")));
            setMenuItemAction(item, starred ? "unFavoriteMenuAction" : "favoriteMenuAction");
            break;
        }
        default:
            break;
        }
    }

    if (QAction *transport = firstItemWithTag(menu, MenuTagTransport)) {
        if (QAction *before = itemBefore(menu, transport); before && before->isSeparator()) {
            // Any one of the three conditions keeps the separator. It does not follow the
            // Transport item's own visibility.
            const bool shown = currentAlbumModel() || m_config->isRightMenuSyncItemVisable()
                                   ? true
                                   : m_config->isRightMenuResumeItemVisable();
            before->setVisible(shown);
        }
    }
    // The separator after Rename hides along with it, so that two separators don't end up next to
    // each other when Rename is hidden.
    if (QAction *rename = firstItemWithTag(menu, MenuTagRename))
        if (QAction *after = itemAfter(menu, rename); after && after->isSeparator())
            after->setVisible(rename->isVisible());
}

bool ZVPhotoViewController::firstSelectedPhotoIsStarred() const
{
    return isFirstItemStar();
}

// Rebuilt from scratch on each opening, so the list follows the current destination albums and the
// enabled state follows the current selection.
void ZVPhotoViewController::fillMoveMenu(QMenu *menu)
{
    menu->clear();
    for (const ZVViewModelPtr &album : moveDestinationAlbums()) {
        QAction *item =
            addMenuItemWithTitleActionTag(menu, album->displayname(), "movePhotoActionWithMenuItem", MenuTagMove);
        // The album must be attached before validation, because validatePageMenuItem reads the
        // destination from the item's data.
        item->setData(QVariant::fromValue(album));
        item->setEnabled(validatePageMenuItem(item));
    }
}

// ---- Validation ----

bool ZVPhotoViewController::validatePageMenuItem(QAction *item)
{
    // The base is asked for every item, but its answer counts only for actions not handled below
    // and for a paste without file paths. The choice is made by action name rather than by tag,
    // and some branches also change the item, such as clearing a tooltip or setting the export
    // title.
    const bool baseAnswer = ZVRightViewController::validatePageMenuItem(item);
    const QByteArray action = menuItemAction(item);
    const ZVViewModelList selected = selectedViewModelItems();
    const bool syncing = isPhotoSyncing();

    if (action == "deleteMenuAction" || action == "deleteCommand") {
        item->setToolTip(QString());
        // Nothing selected, nothing to delete.
        return !selected.isEmpty() && !syncing && !selectedItemsContainsGarbage();
    }
    if (action == "importAction")
        return !syncing;
    if (action == "openwithMenuAction")
        return selected.size() == 1 && !syncing;
    if (action == "paste") {
        const QStringList paths = getAllFilePathsFromPastebord();
        if (paths.isEmpty())
            return baseAnswer;
        QVariantList entries;
        for (const QString &path : paths)
            entries.append(path);
        // Paste is enabled only if at least one image turns up among the clipboard's paths.
        return !syncing && !findAllImages(entries).isEmpty();
    }
    if (action == "exportMenuAction") {
        item->setText(exportMenuItemTitle(selected));
        return !syncing && !selectedItemsContainsEmptyAlbum();
    }
    if (action == "syncMenuAction")
        return !syncing && !selectedItemsContainsGarbage();
    if (action == "renameAlbumMenuAction")
        return selected.size() == 1 && !syncing;
    // Info is not blocked by a running sync, unlike the delete, export, move and favorite
    // branches.
    if (action == "getInfoMenuAction")
        return !selectedItemsContainsAlbum() && selected.size() == 1;
    if (action == "resumeMenuAction")
        return !syncing;
    if (action == "movePhotoActionWithMenuItem") {
        if (syncing || selectedItemsContainsEmptyAlbum())
            return false;
        // The same action serves the parent Move item and each destination. The parent is given no
        // album data, so the cast yields null, the folder check is skipped and the item stays
        // enabled.
        const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item->data().value<ZVViewModelPtr>());
        const ZVFilePtr albumFile = album ? album->zvfile() : ZVFilePtr();
        if (albumFile && !albumFile->localAbsPath().isEmpty()) {
            // A photo already in the destination has nowhere to go.
            const QString albumPath = albumFile->uniPath();
            // One photo already inside the destination disables it for the whole selection: with
            // three photos chosen and one of them in that album, the entry is off.
            for (const ZVViewModelPtr &chosen : selected)
                if (NSStringPath::isPathInFolder(uniPathOf(chosen), albumPath))
                    return false;
        }
        return true;
    }
    if (action == "favoriteMenuAction" || action == "unFavoriteMenuAction")
        return !syncing && !selectedItemsContainsEmptyAlbum();
    return baseAnswer;
}

// Three items put "3 items" into the plural text, with the word localized. A single item uses its
// display name, or the last component of its path when that name is empty.
QString ZVPhotoViewController::exportMenuItemTitle(const ZVViewModelList &items)
{
    if (items.isEmpty())
        return QStringLiteral("");
    if (items.size() >= 2) {
        const QString count = QStringLiteral("%1 %2").arg(items.size()).arg(platform::L(QStringLiteral("items")));
        return platform::L(QStringLiteral("MenuExport_Items")).replace(QStringLiteral("%@"), count);
    }
    QString name = items.first()->displayname();
    if (name.isEmpty())
        name = NSStringZVPath::lastPathComponent(uniPathOf(items.first()));
    return platform::L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), name);
}

void ZVPhotoViewController::validationButtons()
{
    const ZVViewModelList selected = selectedViewModelItems();
    // Starts from whether anything is selected and turns false at the first bin found, matching
    // the delete branch of validatePageMenuItem so the button and the menu item agree.
    bool canDelete = !selected.isEmpty();
    for (const ZVViewModelPtr &item : selected)
        canDelete = canDelete && !isGarbagePath(uniPathOf(item));
    const bool syncing = isPhotoSyncing();
    if (ZVButton *button = deleteButton()) {
        button->setEnabled(canDelete && !syncing);
        button->setToolTip(QString());
    }
    if (m_addAlbumButton)
        m_addAlbumButton->setEnabled(!syncing);
    if (m_clearButton)
        m_clearButton->setEnabled(!syncing);
    updateStatusLabel();
}

// ---- Actions ----

void ZVPhotoViewController::openMenuAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item is opened. The local copy of the pointer keeps the model alive
    // even if opening an album changes the selection.
    const ZVViewModelPtr item = selected.first();
    if (item->isAlbum()) {
        logMenuEvent(QStringLiteral("Photo openMenuAction openAlbum"));
        doubleClickItem(item);
        // The bin is opened first; the message follows only while a local deletion is still being
        // handled.
        if (isGarbagePath(uniPathOf(item)) && ZVPhotoHandlingFlag::shareInstance()->isHandlingLocalDel()) {
            ZVAlert alert;
            alert.setMessageText(platform::L(QStringLiteral("Loading garbage data")));
            alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
            alert.runModal();
        }
        return;
    }
    logMenuEvent(QStringLiteral("Photo exportMenuAction openPhoto"));
    inAppPreviewItemWithTitle(item, previewTitleForItem(item));
}

void ZVPhotoViewController::openwithMenuAction(QObject *sender)
{
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    if (selected.first()->isAlbum()) {
        logMenuEvent(QStringLiteral("Photo openwithMenuAction openAlbum"));
        doubleClickItem(selected.first());
        return;
    }
    // The chosen application comes from the menu item's data. A sender that isn't a QAction, or
    // carries no data, gives an empty identifier, which is logged as "nil" and still passed on.
    const auto *item = qobject_cast<QAction *>(sender);
    const QString application = item ? item->data().toString() : QString();
    logMenuEvent(QStringLiteral("Photo openwithMenuAction openPhoto"),
                 QVariantMap{{QStringLiteral("with"), application.isEmpty() ? QStringLiteral("nil") : application}});
    if (isLocalDataProvider()) {
        QList<QUrl> urls;
        // Items without a local path are left out and the rest still open; if none has one,
        // nothing is opened.
        for (const ZVViewModelPtr &chosen : selected)
            if (const ZVFilePtr file = chosen->zvfile(); file && !file->localAbsPath().isEmpty())
                urls.append(QUrl::fromLocalFile(file->localAbsPath()));
        if (!urls.isEmpty())
            openLocalUrlsWithApplicationBundleIdentifier(urls, application);
        return;
    }
    // Items that are not local have to be downloaded before an application can open them.
    downloadAndOpenItemsWithApplicationBundleIdentifier(selected, application);
}

void ZVPhotoViewController::exportMenuAction(QObject *sender)
{
    (void)sender;
    logMenuEvent(QStringLiteral("Photo exportMenuAction"));
    exportAction(this);
}

void ZVPhotoViewController::deleteMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("Photo deleteMenuAction"));
    deleteAction(sender);
}

// Gives the one-based position among the shown items: index 4 of 20 reads "5 / 20". An item that
// is not in the list gets the total alone, "20".
QString ZVPhotoViewController::previewTitleForItem(const ZVViewModelPtr &item) const
{
    const ZVViewModelList shown = allViewModelItems();
    const qsizetype position = shown.indexOf(item);
    return position >= 0 ? QStringLiteral("%1 / %2").arg(position + 1).arg(shown.size())
                         : QStringLiteral("%1").arg(shown.size());
}
