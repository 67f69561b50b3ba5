// What the user does to the file page's entries through its menus: the item
// menu with Rename, the empty-area menu (New Folder, Paste, Sort By), opening
// on the computer, export, delete, Get Info and the page's side of the
// preview window. Every menu action records one "MENU_EVENT".
#include "files/ZVFileViewController.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVDesktopApplications.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "Views/ZVOutlineView.h"
#include "content/ZVQuickLookKeys.h"
#include "content/ZVQuickLookPanel.h"
#include "files/ZVFileItemView.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QTimer>

namespace {

// Marks the Rename item, so rightClickMenu and menuWillOpen can find it again by tag whatever its
// translated title is.
constexpr int kRenameTag = 5;

// Whether the phone file kind changes the phone's media library when deleted.
bool isMediaFile(const ZVFilePtr &file)
{
    // Casts to four file classes; a null file fails them all and counts as not media.
    return std::dynamic_pointer_cast<ZVImageFile>(file) || std::dynamic_pointer_cast<ZVVideoFile>(file) ||
           std::dynamic_pointer_cast<ZVAudioFile>(file) || std::dynamic_pointer_cast<ZVAlbum>(file);
}

} // namespace

// An empty map is sent as an invalid QVariant instead of an empty map, and without a shared
// reporter the event is dropped silently.
void ZVFileViewController::logMenuEvent(const QString &subTag, const QVariantMap &data)
{
    if (FRLog *log = FRLog::sharedReporter())
        log->logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), subTag,
                                              data.isEmpty() ? QVariant() : QVariant(data), QString(), 1, 1);
}

// ---------------------------------------------------------------- the two menus

QMenu *ZVFileViewController::rightClickMenu()
{
    QMenu *menu = ZVRightViewController::rightClickMenu();
    QList<QAction *> actions = menu->actions();
    QAction *rename = nullptr;
    for (QAction *item : std::as_const(actions))
        if (menuItemTag(item) == kRenameTag)
            rename = item;
    if (!rename) {
        // After Export, behind a separator of its own.
        qsizetype exportAt = 2;
        for (qsizetype i = 0; i < actions.size(); ++i)
            if (menuItemTag(actions.at(i)) == 2)
                exportAt = i;
        // value() gives null when Export is the last item, and insertAction with a null position
        // appends, so Rename then ends up at the bottom.
        QAction *before = actions.value(exportAt + 1);
        auto *separator = new QAction(menu);
        separator->setSeparator(true);
        // Separator and Rename are both inserted before the same item, so inserting the separator
        // first yields Export, separator, Rename, and then that item.
        menu->insertAction(before, separator);
        rename = new QAction(platform::L(QStringLiteral("Rename")), menu);
        setMenuItemAction(rename, "renameMenuAction");
        setMenuItemTag(rename, kRenameTag);
        connect(rename, &QAction::triggered, this, [this] { renameMenuAction(nullptr); });
        menu->insertAction(before, rename);
        return menu;
    }
    // From the second opening on, Rename stands between two separators.
    actions = menu->actions();
    const qsizetype at = actions.indexOf(rename);
    // Rename at the very top needs no separator above it, and an existing one is not doubled, so
    // repeated openings do not pile up separators.
    if (at > 0 && !actions.at(at - 1)->isSeparator()) {
        auto *separator = new QAction(menu);
        separator->setSeparator(true);
        menu->insertAction(rename, separator);
    }
    // Read again because the separator just inserted above has shifted Rename's position by one.
    actions = menu->actions();
    const qsizetype after = actions.indexOf(rename) + 1;
    if (after < actions.size() && !actions.at(after)->isSeparator()) {
        auto *separator = new QAction(menu);
        separator->setSeparator(true);
        menu->insertAction(actions.at(after), separator);
    }
    return menu;
}

void ZVFileViewController::menuWillOpen(QMenu *menu)
{
    ZVRightViewController::menuWillOpen(menu);
    // Other menus can come through here as well; only the item menu, known by its object name,
    // carries Rename.
    if (!menu || menu->objectName() != QLatin1String("rightClickMenu"))
        return;
    for (QAction *item : menu->actions())
        if (menuItemTag(item) == kRenameTag) {
            item->setText(platform::L(QStringLiteral("Rename")));
            // Enabled state is worked out at each opening from the base class's validation,
            // because the menu object is reused while the selection changes.
            item->setEnabled(ZVRightViewController::validateMenuItem(item));
        }
}

// Built afresh for each request, so the Paste title, the Sort By check mark and the presence of
// both match the moment. It has no parent and deletes itself on closing; callers must not keep the
// pointer beyond that.
QMenu *ZVFileViewController::clickEmptyMenu()
{
    auto *menu = new QMenu();
    menu->setObjectName(QStringLiteral("clickEmptyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("NewFolder")), "newfolderMenuAction", -1);
    const QStringList paths = getAllFilePathsFromPastebord();
    if (!paths.isEmpty()) {
        // One path gives the plain "Paste" title; with three, the "%@" in the "Paste More" text is
        // replaced by 3. With no paths on the pasteboard the item is left out altogether.
        const QString title = paths.size() == 1 ? platform::L(QStringLiteral("Paste"))
                                                : platform::L(QStringLiteral("Paste More"))
                                                      .replace(QStringLiteral("%@"), QString::number(paths.size()));
        addMenuItemWithTitleActionTag(menu, title, "paste", -1);
    }
    // Sort By is offered for the icon grid only; the list is sorted by clicking its column
    // headers.
    if (!isListStyle()) {
        menu->addSeparator();
        QMenu *sortBy = menu->addMenu(platform::L(QStringLiteral("SortBy")));
        sortBy->setObjectName(QStringLiteral("sortBySubmenu"));
        const struct
        {
            const char *key;
            int tag;
        } keys[] = {{"SortByName", 1},
                    {"SortByKind", 2},
                    {"SortByModifiedDate", 5},
                    {"SortByCreatedDate", 4},
                    {"SortBySize", 3}};
        // The tags are sort flags compared with m_sortFlag, not positions, which is why they run
        // 1, 2, 5, 4, 3. If the flag is 5, "SortByModifiedDate" is ticked.
        for (const auto &key : keys) {
            QAction *item = addMenuItemWithTitleActionTag(sortBy, platform::L(QString::fromLatin1(key.key)),
                                                          "sortByAction", key.tag);
            item->setCheckable(true);
            item->setChecked(key.tag == m_sortFlag);
        }
    }
    return menu;
}

// Can only narrow the base class's answer: an item it refuses stays refused, and New Folder and
// Paste are also refused if the current directory is a protected drop target. Other actions are
// unaffected by that check.
bool ZVFileViewController::validatePageMenuItem(QAction *item)
{
    const QByteArray action = menuItemAction(item);
    const bool adds = action == "newfolderMenuAction" || action == "paste";
    const bool answer = ZVRightViewController::validatePageMenuItem(item);
    return answer && !(adds && isProtectedDropTarget(m_currentDirectory));
}

QMenu *ZVFileViewController::emptyAreaMenu()
{
    // A system folder (Android and what it holds) takes nothing new, so its
    // empty area offers nothing: no New Folder, no Paste. The storage roots
    // count as system files yet take new items, and keep the menu.
    if (isProtectedDropTarget(m_currentDirectory))
        return nullptr;
    return clickEmptyMenu();
}

QMenu *ZVFileViewController::collectionViewMenu(IBCollectionView *)
{
    return emptyAreaMenu();
}

// The optional holds a value even when emptyAreaMenu returns null, so "no menu here" is a given
// answer and differs from std::nullopt.
std::optional<QMenu *> ZVFileViewController::emptyViewMenuForEvent(ZVEmptyView *, QMouseEvent *)
{
    return emptyAreaMenu();
}

// A missing outline or event gives std::nullopt, a click below the rows gives the empty-area menu,
// and a click on a row gives the item menu.
std::optional<QMenu *> ZVFileViewController::outlineViewMenuForEvent(ZVOutlineView *outline, QContextMenuEvent *event)
{
    if (!outline || !event)
        return std::nullopt;
    // The event carries a screen position, whereas indexAt expects viewport coordinates, so it is
    // mapped first; otherwise the wrong row would be found.
    const QModelIndex index = outline->indexAt(outline->viewport()->mapFromGlobal(event->globalPos()));
    if (!index.isValid())
        return emptyAreaMenu();
    const int row = outline->rowOfIndex(index);
    // The menu's actions work on the selection, so an unselected row is selected before the menu
    // opens. A row already selected is left alone, which keeps a selection of several entries
    // intact.
    if (!outline->selectionModel()->isRowSelected(index.row(), index.parent()))
        outline->selectRow(row);
    return rightClickMenu();
}

// ---------------------------------------------------------------- open

void ZVFileViewController::openMenuAction(QObject *)
{
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    ZVViewModelList files;
    ZVViewModelList folders;
    for (const ZVViewModelPtr &entry : selected)
        (entry->isDir() ? folders : files).append(entry);
    if (!files.isEmpty()) {
        logMenuEvent(QStringLiteral("File openMenuAction openitem"));
        downloadAndOpenItems(files);
    }
    if (!folders.isEmpty()) {
        logMenuEvent(QStringLiteral("File openMenuAction opendir"));
        doubleClickItemSaveToHistoryStack(folders.first(), true);
    }
}

// The application comes from the menu item's data. A sender that is not a QAction, or one without
// data, gives an empty identifier, logged as "nil". Folders are dropped, and with no file left
// nothing is logged or downloaded.
void ZVFileViewController::openwithMenuAction(QObject *sender)
{
    const auto *item = qobject_cast<QAction *>(sender);
    const QString application = item ? item->data().toString() : QString();
    ZVViewModelList files;
    for (const ZVViewModelPtr &entry : selectedViewModelItems())
        if (!entry->isDir())
            files.append(entry);
    if (files.isEmpty())
        return;
    logMenuEvent(QStringLiteral("File openwithMenuAction"),
                 {{QStringLiteral("with"), application.isEmpty() ? QStringLiteral("nil") : application}});
    downloadAndOpenItemsWithApplicationBundleIdentifier(files, application);
}

bool ZVFileViewController::isRunnableFile(const QString &localPath)
{
    return ZVDesktopApplications::isRunnableFile(localPath);
}

// Runs after the download, as the step before the base class opens the files. The urls are split
// in two: refused names are reported in a single message, and the remaining documents still go to
// the base class, so one refused file does not hold back the others.
void ZVFileViewController::openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                                             const QString &bundleIdentifier)
{
    // A phone file is opened as a document only: what would run as a program
    // (a desktop entry, a script, an executable) is never handed to a handler.
    QList<QUrl> documents;
    QStringList refused;
    for (const QUrl &url : urls) {
        if (isRunnableFile(url.toLocalFile()))
            refused << QFileInfo(url.toLocalFile()).fileName();
        else
            documents << url;
    }
    if (!refused.isEmpty()) {
        ZVLogger::warning(QStringLiteral("not opening runnable phone files: %1").arg(refused.join(QLatin1Char(','))));
        showMessageWithTitle(platform::L(QStringLiteral("File.OpenRefusedRunnable"))
                                 .replace(QStringLiteral("%@"), refused.join(QStringLiteral(", "))),
                             platform::L(QStringLiteral("Alert")));
    }
    // The base class is not called with an empty list, which happens when each of the files was
    // refused.
    if (!documents.isEmpty())
        ZVRightViewController::openDownloadedUrlsWithApplicationBundleIdentifier(documents, bundleIdentifier);
}

// ---------------------------------------------------------------- export and delete

void ZVFileViewController::exportMenuAction(QObject *)
{
    logMenuEvent(QStringLiteral("File exportMenuAction"));
    ZVRightViewController::exportAction(this);
}

void ZVFileViewController::deleteMenuAction(QObject *)
{
    logMenuEvent(QStringLiteral("File deleteMenuAction"));
    deleteAction(nullptr);
}

// Name editing is cancelled before the base class takes over, so no editor stays open on an entry
// that is about to be deleted. deleteMenuAction ends up here as well, after logging.
void ZVFileViewController::deleteAction(QObject *sender)
{
    cancelNameEditing();
    ZVRightViewController::deleteAction(sender);
}

// Turns a request into the files to delete and a flag telling whether the media library needs
// updating. Callers pass either view models or files, leaving the other list empty. Null entries
// and system files are skipped; without a device client the system check does not take place.
ZVFileViewController::DeletePlan ZVFileViewController::deletePlanForItems(const ZVViewModelList &items,
                                                                          const ZVFileList &files)
{
    DeletePlan plan;
    ZVDeviceClient *device = client();
    for (const ZVFilePtr &file : files) {
        if (!file || (device && device->isSystemFileWithFile(file)))
            continue;
        plan.files.append(file);
        // The flag is only ever raised: once one file counts as media, later ones cannot lower it
        // again.
        plan.needUpdateMediaLibrary = plan.needUpdateMediaLibrary || isMediaFile(file);
    }
    for (const ZVViewModelPtr &entry : items) {
        if (!entry || (device && device->isSystemFileWithFilePath(entry->path())))
            continue;
        // An album is replaced by the files it holds, so an album with four children adds four
        // files and not itself. It asks for a library update even when it has no file object.
        if (entry->isAlbum()) {
            if (entry->zvfile())
                plan.files.append(entry->zvfile()->children());
            plan.needUpdateMediaLibrary = true;
            continue;
        }
        if (!entry->zvfile())
            continue;
        plan.files.append(entry->zvfile());
        // A folder counts like media here because its contents are not examined and may include
        // pictures, videos or audio.
        plan.needUpdateMediaLibrary =
            plan.needUpdateMediaLibrary || entry->isImage() || entry->isVideo() || entry->isAudio() || entry->isDir();
    }
    return plan;
}

void ZVFileViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    const DeletePlan plan = deletePlanForItems(items, {});
    // The plan can hold files that were not among the items, such as an album's children, so new
    // view models are made from the plan instead of passing the items on.
    ZVViewModelList entries;
    for (const ZVFilePtr &file : plan.files)
        entries.append(ZVViewModel::initWithZVFileWithClient(file, client()));
    doDeleteNeedUpdateMediaLibraryCallback(entries, plan.needUpdateMediaLibrary, callback);
}

void ZVFileViewController::doDeleteFilesCallback(const ZVFileList &files, const Completion &callback)
{
    const DeletePlan plan = deletePlanForItems({}, files);
    ZVViewModelList entries;
    for (const ZVFilePtr &file : plan.files)
        entries.append(ZVViewModel::initWithZVFileWithClient(file, client()));
    // An empty plan is passed on too instead of being dropped here, so the callback goes the same
    // way whether or not anything is left to delete.
    doDeleteNeedUpdateMediaLibraryCallback(entries, plan.needUpdateMediaLibrary, callback);
}

// ---------------------------------------------------------------- new folder, rename

void ZVFileViewController::newfolderMenuAction(QObject *)
{
    logMenuEvent(QStringLiteral("File newfolderMenuAction"));
    createFolder(m_currentDirectory);
}

// Works on the view in use and starts only with exactly one selected entry whose name can be
// edited. The event is logged inside that check, so a refused rename leaves no record.
void ZVFileViewController::renameMenuAction(QObject *)
{
    if (!isListStyle()) {
        const ZVViewModelList selected = selectedItemsFromGridview();
        if (selected.size() == 1 && selected.first()->canEditName()) {
            logMenuEvent(QStringLiteral("File renameMenuAction editTitleInIconView"));
            editTitleInIconView(selected.first());
        }
        return;
    }
    const ZVViewModelList selected = selectedItemsFromListview();
    if (selected.size() == 1 && selected.first()->canEditName()) {
        logMenuEvent(QStringLiteral("File renameMenuAction editTitleInListView"));
        editTitleInListView(selected.first());
    }
}

// ---------------------------------------------------------------- Get Info

void ZVFileViewController::getInfoMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("File getInfoMenuAction"));
    getInfoAction(sender);
}

// Describes the first selected entry only. The popover is made and filled first, then an anchor is
// sought in the visible view; without an anchor, popover or window nothing is displayed. Images
// wait for their EXIF data before being shown.
void ZVFileViewController::getInfoAction(QObject *)
{
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty())
        return;
    const ZVViewModelPtr entry = selected.first();
    getInfoPopover(entry);
    addInfoGeneral(entry);
    // Where the popover points: the right edge of the entry's cell or tile.
    QWidget *anchor = nullptr;
    QRect rect;
    if (isListStyle() && m_listView) {
        const int row = m_listView->rowForItem(listItemForModel(entry));
        if (row >= 0) {
            anchor = m_listView->viewport();
            rect = m_listView->visualRect(m_listView->indexOfRow(row));
        }
    } else if (m_gridView) {
        const qint64 index = items().indexOf(entry);
        // An entry without a tile in the grid at this moment gives no anchor, and the popover is
        // then not displayed.
        if (QWidget *tile = index >= 0 ? m_gridView->itemViewWithIndexSet(IBSectionIndexSet(0, index)) : nullptr) {
            anchor = tile;
            rect = tile->rect();
        }
    }
    ZVArrowPopover *shown = popover();
    QWidget *window = view() ? view()->window() : nullptr;
    if (!anchor || !shown || !window)
        return;
    // Taken to screen coordinates here because cell and tile have different parent widgets; the
    // lambda below turns the point into window coordinates and flips it against the window's
    // height for the popover.
    const QPoint global = anchor->mapToGlobal(QPoint(rect.right(), rect.center().y()));
    const auto show = [shown, window, global] {
        shown->displayPopoverInWindowAtPoint(
            window, platform::Geometry::flipped(QPointF(window->mapFromGlobal(global)), window->height()));
    };
    // The EXIF request needs an image, a device client and a file object; when one of them is
    // missing the general information is shown right away.
    if (!entry->isImage() || !client() || !entry->zvfile()) {
        show();
        return;
    }
    QPointer<ZVArrowPopover> guarded(shown);
    client()->exifForFileWithCallback(
        entry->zvfile(), ZVDeviceClient::ExifCallback(
                             this, [this, guarded, show](const QVariantMap &exif, const platform::Error &error) {
                                 // Another Get Info may have replaced or closed the popover while
                                 // the request ran; then the late answer must not add its rows to
                                 // the newer one.
                                 if (!guarded || guarded != popover())
                                     return;
                                 if (error.isNull() && !exif.isEmpty())
                                     addInfoExif(exif);
                                 // Shown on failure and on empty EXIF data too, just without the
                                 // extra rows.
                                 show();
                             }));
}

// ---------------------------------------------------------------- Quick Look

QuickLookDownloadItemView *ZVFileViewController::quickLookDownloadItemViewForItem(const ZVViewModelPtr &item)
{
    const qint64 index = items().indexOf(item);
    if (index < 0 || !m_gridView)
        return nullptr;
    return qobject_cast<ZVFileItemView *>(m_gridView->itemViewWithIndexSet(IBSectionIndexSet(0, index)));
}

// Finds the entry's place on the screen for the preview, in whichever view is in use. An empty
// rectangle is returned if the entry is null or has no row or tile.
QRectF ZVFileViewController::screenRectForItem(const ZVViewModelPtr &item) const
{
    if (!item)
        return {};
    if (isListStyle() && m_listView) {
        const int row = m_listView->rowForItem(listItemForModel(item));
        if (row < 0)
            return {};
        QRect cell = m_listView->visualRect(m_listView->indexOfRow(row));
        // Only the leading 40 pixels of the row count, so a cell 300 wide still gives a rectangle
        // 40 wide, near the row's start rather than across its whole text.
        cell.setWidth(40);
        return QRectF(QRect(m_listView->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    }
    const qint64 index = items().indexOf(item);
    auto *tile = index >= 0 && m_gridView
                     ? qobject_cast<ZVFileItemView *>(m_gridView->itemViewWithIndexSet(IBSectionIndexSet(0, index)))
                     : nullptr;
    if (!tile)
        return {};
    const QRectF image = tile->imageRect();
    return QRectF(tile->mapToGlobal(image.topLeft()), image.size());
}

// Lets keys pressed in the preview panel act on the view behind it, then schedules a reload so the
// panel follows the selection. Returning false leaves an event that was not forwarded to the
// panel.
bool ZVFileViewController::previewPanelHandleEvent(ZVQuickLookPanel *, QEvent *event)
{
    QWidget *target = isListStyle() ? static_cast<QWidget *>(m_listView) : m_gridView;
    if (!ZVQuickLookKeys::forwardPanelKeyToView(event, target))
        return false;
    reloadQuicklook();
    return true;
}

void ZVFileViewController::reloadQuicklookIfShown()
{
    // Asked before the shared panel is fetched, so a selection change with no panel around ends
    // here.
    if (!ZVQuickLookPanel::sharedPreviewPanelExists())
        return;
    ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
    // The panel is shared; a visible one controlled by another object is not this page's to
    // reload.
    if (panel->isVisible() && panel->controller() == this)
        reloadQuicklook();
}

// Collects quick selection changes into one reload. Starting a running single-shot timer begins
// its 500 ms again, so changes at 0, 200 and 400 ms cause a single reload at about 900 ms.
void ZVFileViewController::reloadQuicklook()
{
    if (!m_quicklookTimer) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(500);
        connect(timer, &QTimer::timeout, this, [this] { doReloadQuicklook(); });
        m_quicklookTimer = timer;
    }
    m_quicklookTimer->start();
}

void ZVFileViewController::doReloadQuicklook()
{
    // The selection is read when the timer fires, not when the reload was requested, so the
    // preview shows the latest one. If nothing is selected by then, the panel keeps what it has.
    const ZVViewModelList selected = selectedViewModelItems();
    if (!selected.isEmpty())
        quickLookPreviewItemReload(selected.first(), true);
}
