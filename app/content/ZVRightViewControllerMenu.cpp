// The context menu of the page base and the validation of its commands and
// toolbar buttons.

#include "content/ZVRightViewController.h"

#include "content/ZVDesktopEntry.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/Localization.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <exception>

namespace {

// Menu items carry their command as dynamic properties: the name of a member of the page under
// this key and a number under the next. triggerMenuItem, validatePageMenuItem and
// prepareContextMenu read them back, so an item made elsewhere takes part once it has the same two
// properties.
const char *const kActionProperty = "zvAction";
const char *const kTagProperty = "zvTag";
const QString kStarredAlbumPath = QStringLiteral("/storage/emulated/0/Pictures/__starred_album__");

// One local file among the clipboard's URLs is enough. A clipboard holding only a web address has
// URLs too, but gives false, so Paste stays disabled for it.
bool clipboardHasFilePaths()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

QByteArray ZVRightViewController::menuItemAction(const QAction *item)
{
    return item ? item->property(kActionProperty).toByteArray() : QByteArray();
}

// An item without a tag gives -1 and not 0, because 0 is a real tag, the one of the Open item, and
// prepareContextMenu would otherwise retitle untagged items as Open.
int ZVRightViewController::menuItemTag(const QAction *item)
{
    const QVariant tag = item ? item->property(kTagProperty) : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

void ZVRightViewController::setMenuItemAction(QAction *item, const QByteArray &action)
{
    item->setProperty(kActionProperty, action);
}

void ZVRightViewController::setMenuItemTag(QAction *item, int tag)
{
    item->setProperty(kTagProperty, tag);
}

QAction *ZVRightViewController::addMenuItemWithTitleActionTag(QMenu *menu, const QString &title,
                                                              const QByteArray &action, int tag)
{
    QAction *item = menu->addAction(title);
    setMenuItemAction(item, action);
    setMenuItemTag(item, tag);
    // The page is the context object of the connection, so Qt drops it when the page is destroyed
    // and the lambda is not run on a dead page.
    connect(item, &QAction::triggered, this, [this, item] { triggerMenuItem(item); });
    return item;
}

// Calls the member by its name, so the action must name a slot or Q_INVOKABLE that takes one
// QObject*. A name that does not resolve is only logged. The direct connection makes the command
// run to its end before this returns, while the item passed as sender still exists.
void ZVRightViewController::triggerMenuItem(QAction *item)
{
    const QByteArray action = menuItemAction(item);
    if (action.isEmpty())
        return;
    if (!QMetaObject::invokeMethod(this, action.constData(), Qt::DirectConnection, Q_ARG(QObject *, item)))
        ZVLogger::warning(QStringLiteral("%1 does not answer %2")
                              .arg(QLatin1String(metaObject()->className()), QString::fromLatin1(action)));
}

namespace {

// Looks up the signature that triggerMenuItem would call: the action "copy" is searched as
// "copy(QObject*)". A member of that name with other parameters does not count.
bool hasInvokable(const QObject *object, const QByteArray &action)
{
    return !action.isEmpty() &&
           object->metaObject()->indexOfMethod(
               QMetaObject::normalizedSignature(QByteArray(action + "(QObject*)")).constData()) >= 0;
}

// What Ctrl+C does on a page without a copy of its own: a page with an
// export of its own (the file, photo, video and music pages) copies the
// selection to this computer with it, as its key tables say; other pages
// take no Ctrl+C. So Edit > Copy, which holds the key, runs that command.
QByteArray copyKeyCommand(const QObject *page)
{
    const QByteArray exportCommand("exportMenuAction");
    const QMetaObject &base = ZVRightViewController::staticMetaObject;
    const int own = page->metaObject()->indexOfMethod("exportMenuAction(QObject*)");
    // Method indexes run from the base class up, and indexOfMethod searches the most derived class
    // first. If the page base ended at 40 methods, its own member would have an index below 40,
    // and one declared again by a subclass 40 or more. So this tells a page's own export from the
    // inherited one.
    return own >= base.methodCount() ? exportCommand : QByteArray();
}

// The member an Edit command runs on the page: its own, else for Copy its
// Ctrl+C command; empty when it takes none.
QByteArray editCommandMember(const QObject *page, const QByteArray &action)
{
    if (hasInvokable(page, action))
        return action;
    if (action == "copy")
        return copyKeyCommand(page);
    return {};
}

} // namespace

// Tells whether the page takes the command at all, whatever is selected. Whether it can run at
// this moment is for validateMenuItem to decide.
bool ZVRightViewController::answersMenuItemAction(const QByteArray &action) const
{
    return !editCommandMember(this, action).isEmpty();
}

// Runs an Edit command on the page and returns false when the page does not take it or validation
// refuses it now. The item is validated under its own action, but the member called may be
// another: for Copy on a page without a copy member it is exportMenuAction.
bool ZVRightViewController::performEditCommand(QAction *item)
{
    if (!answersMenuItemAction(menuItemAction(item)) || !validateMenuItem(item))
        return false;
    const QByteArray member = editCommandMember(this, menuItemAction(item));
    return QMetaObject::invokeMethod(this, member.constData(), Qt::DirectConnection, Q_ARG(QObject *, item));
}

// Builds the menu on the first call and returns the same one afterwards. What depends on the
// selection is therefore not settled here but each time the menu is about to show.
QMenu *ZVRightViewController::rightClickMenu()
{
    if (m_rightClickMenu)
        return m_rightClickMenu;
    auto *menu = new QMenu();
    menu->setTitle(QStringLiteral("rightClickMenu"));
    menu->setObjectName(QStringLiteral("rightClickMenu"));

    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("MenuOpen")), "openMenuAction", 0);
    // This item gets a tag but no action, as it only opens the submenu. The empty action also
    // keeps it out of the validation loop below, so only its visibility changes, in
    // prepareContextMenu.
    QAction *openWith = menu->addAction(platform::L(QStringLiteral("Open With")));
    setMenuItemTag(openWith, 1);
    auto *submenu = new QMenu(menu);
    submenu->setObjectName(QStringLiteral("openwithsubmenu"));
    openWith->setMenu(submenu);
    menu->addSeparator();
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("ExportTo")), "exportMenuAction", 2);
    menu->addSeparator();
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Get Info")), "getInfoMenuAction", 4);
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Favorite")), "favoriteMenuAction", 10)
        ->setVisible(false);
    menu->addSeparator();
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Delete")), "deleteMenuAction", 3);

    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The menu is prepared before its items are validated, because both set titles and
        // validation must have the last word: the export item gets the plain "ExportTo" first and
        // then the title that names the selection.
        menuWillOpen(menu);
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && !menuItemAction(item).isEmpty())
                item->setEnabled(validateMenuItem(item));
    });
    connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { menuWillOpen(submenu); });
    m_rightClickMenu = menu;
    return menu;
}

// Tells the two menus apart by different means: the context menu by its pointer, the submenu by
// its localized title. A change to the "Open With" title has to be made wherever that key is used,
// or the submenu stays empty.
void ZVRightViewController::menuWillOpen(QMenu *menu)
{
    if (!menu)
        return;
    if (menu == m_rightClickMenu)
        prepareContextMenu(menu);
    else if (menu->title() == platform::L(QStringLiteral("Open With")))
        fillOpenWithMenu(menu);
}

// Returns the name of the first selected item that is not a folder and stops there. With a folder,
// a.txt and b.png selected it gives "a.txt" and onlyFolders false. An empty selection gives a null
// name and onlyFolders true, as if there were just folders.
QString ZVRightViewController::firstSelectedFileName(bool *onlyFolders) const
{
    bool folders = true;
    QString name;
    for (const ZVViewModelPtr &item : selectedViewModelItems()) {
        if (!item || item->isDir())
            continue;
        folders = false;
        if (name.isNull())
            name = item->rawfilename();
        break;
    }
    if (onlyFolders)
        *onlyFolders = folders;
    return name;
}

void ZVRightViewController::prepareContextMenu(QMenu *menu)
{
    bool onlyFolders = true;
    const QString fileName = firstSelectedFileName(&onlyFolders);
    const QList<QAction *> items = menu->actions();
    // The separators are shown again first, because the menu is reused and the last opening may
    // have hidden some of them.
    for (QAction *item : items)
        if (item->isSeparator())
            item->setVisible(true);

    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction *item = items.at(i);
        if (item->isSeparator())
            continue;
        const QByteArray action = menuItemAction(item);
        const int tag = menuItemTag(item);
        // An item is recognised by its action or its tag, so it is still found after validation
        // has changed its text.
        if (action == "openMenuAction" || tag == 0) {
            item->setText(platform::L(QStringLiteral("MenuOpen")));
        } else if (item->text() == platform::L(QStringLiteral("Open With")) || tag == 1) {
            item->setText(platform::L(QStringLiteral("Open With")));
            if (!onlyFolders) {
                if (QMenu *submenu = item->menu())
                    submenu->setTitle(platform::L(QStringLiteral("Open With")));
                QString defaultApp;
                const QStringList handlers =
                    NSApplicationZorvia::applicationsByFileNameDefaultAppPath(fileName, &defaultApp);
                // Applications are looked up for the first selected file alone. The item shows
                // when there is a handler or a default application for it.
                item->setVisible(!handlers.isEmpty() || !defaultApp.isEmpty());
            } else {
                item->setVisible(false);
                // The separator after a hidden "Open With" goes too, so that Open and the export
                // item stand together in one group.
                if (i + 1 < items.size() && items.at(i + 1)->isSeparator())
                    items.at(i + 1)->setVisible(false);
            }
        } else if (item->text() == QStringLiteral("Get Info") || tag == 4) {
            item->setText(platform::L(QStringLiteral("Get Info")));
            setMenuItemAction(item, "getInfoMenuAction");
            item->setVisible(shouldShowInfoMenuItem());
        } else if (action.startsWith("exportMenuAction") || tag == 2) {
            item->setText(platform::L(QStringLiteral("ExportTo")));
        } else if (action == "deleteMenuAction" || tag == 3) {
            item->setText(platform::L(QStringLiteral("Delete")));
        }
    }

    // A menu never begins with a separator.
    for (QAction *item : items) {
        if (!item->isVisible())
            continue;
        if (item->isSeparator())
            item->setVisible(false);
        break;
    }
}

// Fills the submenu anew at each opening, since the applications depend on the file selected.
// Clearing also deletes the old items, which the menu owns. With no file selected it stays empty.
void ZVRightViewController::fillOpenWithMenu(QMenu *menu)
{
    menu->clear();
    bool onlyFolders = true;
    const QString fileName = firstSelectedFileName(&onlyFolders);
    if (fileName.isEmpty())
        return;
    QString defaultApp;
    const QStringList handlers = NSApplicationZorvia::applicationsByFileNameDefaultAppPath(fileName, &defaultApp);

    auto addEntry = [this, menu](const QString &entryPath) {
        // An application entry that throws is logged and left out, so one bad entry does not cost
        // the user the rest of the list.
        try {
            const ZVDesktopEntry entry(entryPath);
            if (!entry.isValid() || entry.name().isEmpty())
                return false;
            QAction *item = addMenuItemWithTitleActionTag(menu, entry.name(), "openwithMenuAction", -1);
            const QIcon icon = entry.icon();
            if (!icon.isNull())
                item->setIcon(QIcon(icon.pixmap(16, 16)));
            // The entries share one action and the tag -1, so the path kept here is what tells one
            // application from another.
            item->setData(entryPath);
            return true;
        } catch (const std::exception &exception) {
            ZVLogger::warning(QString::fromUtf8(exception.what()));
            return false;
        }
    };
    // The default application comes first, and the separator follows only if its entry could be
    // added. The loop then passes over it, so it is not listed twice.
    if (!defaultApp.isEmpty() && addEntry(defaultApp))
        menu->addSeparator();
    for (const QString &handler : handlers)
        if (handler != defaultApp)
            addEntry(handler);
}

bool ZVRightViewController::anySystemFile(const ZVViewModelList &items)
{
    ZVDeviceClient *device = client();
    if (!device)
        return false;
    for (const ZVViewModelPtr &item : items)
        if (item && item->zvfile() && device->isSystemFileWithFile(item->zvfile()))
            return true;
    return false;
}

// Three items give the text "3 items" in place of the "%@" of the localized title; a single item
// gives its name. The later checks win: the name from the path, then the item's own menu name,
// then the starred album's localized title.
QString ZVRightViewController::exportMenuTitle(const ZVViewModelList &items) const
{
    if (items.isEmpty())
        return {};
    if (items.size() >= 2) {
        const QString count = QStringLiteral("%1 %2").arg(items.size()).arg(platform::L(QStringLiteral("items")));
        return platform::L(QStringLiteral("MenuExport_Items")).replace(QStringLiteral("%@"), count);
    }
    const ZVViewModelPtr &item = items.first();
    QString name = QFileInfo(item->path()).fileName();
    // A path with a trailing slash has an empty file name, so "/sdcard/DCIM/" is cut to
    // "/sdcard/DCIM" to get "DCIM".
    if (item->path().endsWith(QLatin1Char('/')))
        name = QFileInfo(item->path().chopped(1)).fileName();
    if (const QString own = item->menuItemName(); !own.isEmpty())
        name = own;
    if (item->path() == kStarredAlbumPath)
        name = platform::L(QStringLiteral("PhotoAlbumStarred"));
    return platform::L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), name);
}

bool ZVRightViewController::validateMenuItem(QAction *item)
{
    return validatePageMenuItem(item);
}

// Decides whether an item is enabled and, on the way, sets the titles and tooltips of some. It is
// called with the item's action already set and reads the selection once, so all the rules below
// judge the same items.
bool ZVRightViewController::validatePageMenuItem(QAction *item)
{
    const QByteArray action = menuItemAction(item);
    const ZVViewModelList selected = selectedViewModelItems();

    // The common rule: a command needs a selection, and deleting is refused with a tooltip when a
    // system file is among the items. Without a selection only an item titled "NewFolder" stays
    // enabled, so callers that change the title must do it before they ask this rule.
    auto ruleA = [&]() {
        if (!selected.isEmpty()) {
            if (action == "deleteMenuAction" || action == "deleteCommand") {
                item->setToolTip(QString());
                if (anySystemFile(selected)) {
                    item->setToolTip(platform::L(QStringLiteral("YouCanNotDeleteSystemFile")));
                    return false;
                }
            }
            return true;
        }
        return item->text() == platform::L(QStringLiteral("NewFolder"));
    };

    // These three are enabled whatever the selection is, even when it is empty.
    if (action == "toggleColumn" || action == "getInfoMenuAction" || action == "selectAll")
        return true;
    if (action == "deleteMenuAction") {
        item->setText(platform::L(QStringLiteral("MenuDelete")));
        return ruleA();
    }
    if (action == "openMenuAction") {
        item->setText(platform::L(QStringLiteral("MenuOpen")));
        return selected.size() <= 1 && ruleA();
    }
    if (action == "exportMenuAction") {
        item->setText(exportMenuTitle(selected));
        return ruleA();
    }
    if (action == "newfolderMenuAction") {
        item->setText(platform::L(QStringLiteral("NewFolder")));
        return implementsNewfolderMenuAction();
    }
    if (action == "paste")
        return clipboardHasFilePaths();
    if (action == "importAction") {
        const ZVViewModelPtr folder = currentDirectory();
        ZVDeviceClient *device = client();
        // Import depends on the folder shown and not on the selection. It is refused only when
        // that folder is known to be a system one; with no device or no folder it stays enabled.
        return !(device && folder && folder->zvfile() && device->isSystemFileWithFile(folder->zvfile()));
    }
    if (action == "renameMenuAction")
        return selected.size() == 1 && selected.first() && selected.first()->canEditName();
    if (action == "copy") {
        // Copy runs the page's Ctrl+C command and is enabled as that command
        // is; a stand-in keeps the item's own title, which validation of an
        // export would change.
        const QByteArray command = copyKeyCommand(this);
        if (command.isEmpty())
            return false;
        // This does not loop: copyKeyCommand gives either nothing or exportMenuAction, so the
        // second validation takes the export branch and not this one again.
        QAction standIn(item->text());
        setMenuItemAction(&standIn, command);
        return validateMenuItem(&standIn);
    }
    return ruleA();
}

// Keeps the delete button in step with the same system file rule that the menu uses. The tooltip
// is cleared in the other two cases, or the refusal of an earlier selection would stay on the
// button.
void ZVRightViewController::validationButtons()
{
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty()) {
        m_deleteButton->setEnabled(false);
        m_deleteButton->setToolTip(QString());
    } else if (anySystemFile(selected)) {
        m_deleteButton->setEnabled(false);
        m_deleteButton->setToolTip(platform::L(QStringLiteral("YouCanNotDeleteSystemFile")));
    } else {
        m_deleteButton->setEnabled(true);
        m_deleteButton->setToolTip(QString());
    }
    const ZVViewModelPtr folder = currentDirectory();
    ZVDeviceClient *device = client();
    // Checked last because it overrides the above: inside a system folder the button is off even
    // when the selected items themselves could be deleted.
    if (device && folder && folder->zvfile() && device->isSystemFileWithFile(folder->zvfile()))
        m_deleteButton->setEnabled(false);
    updateStatusLabel();
}

bool ZVRightViewController::implementsNewfolderMenuAction() const
{
    return metaObject()->indexOfMethod("newfolderMenuAction(QObject*)") >= 0;
}

// Previews just the first selected item, however many there are. A folder or an album in that
// place shows nothing, as quickLookPreviewItemReload turns it down.
void ZVRightViewController::quickAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selected = selectedViewModelItems();
    if (!selected.isEmpty())
        quickLookPreviewItemReload(selected.first(), false);
}
