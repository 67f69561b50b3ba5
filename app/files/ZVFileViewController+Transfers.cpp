// Files between the computer and the phone by drag, drop and paste on the
// file page: drops on the grid (a folder tile takes the drop itself, and
// springs open after 1.34 s), on the list (a folder row or the background),
// on the empty-folder view, the Paste command, and tiles or rows dragged out
// into a folder of the computer.
//
// Imports started here are bracketed by ZVFileTransferBegin and exactly one
// ZVFileTransferEnd, whatever road the import takes (refused as busy, stopped
// before it began, or outliving the page), and answer the phone paths they
// uploaded, which the re-listed folder selects. Nothing is dropped into a
// protected system folder.
#include "files/ZVFileViewController.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBPromisedFileStaging.h"
#include "Views/IBCollectionView/IBPromisedFilesMimeData.h"
#include "Views/ZVAlert.h"
#include "Views/ZVOutlineView.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageDragOut.h"
#include "content/ZVPageTransfer.h"
#include "files/ZVFileItemView.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "window/TDMasterWindowController.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Counted from the moment a folder tile is first highlighted. Further moves over the same tile do
// not start the count again.
constexpr int kSpringOpenMs = 1340;
// The longest computer path a drop passes on, in UTF-8 bytes.
constexpr qsizetype kMaxDroppedPathBytes = 254;

// Turns each path into a URL without a length check. Paste and drops on the list use this, while
// drops on the grid and the empty view go through urlsWithinPathLimit.
QList<QUrl> fileUrls(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// Posts ZVFileTransferEnd once: when the import answers, or, should it never
// answer, when the last holder of its completion lets go.
class TransferBracket
{
public:
    // Begin is posted on the calling thread as soon as the object exists, so it must be created
    // before the import is started. The import's callback then holds it through a shared pointer.
    TransferBracket() { platform::NotificationCenter::defaultCenter().post(ZVFileTransferBegin); }
    ~TransferBracket() { end(); }
    TransferBracket(const TransferBracket &) = delete;
    TransferBracket &operator=(const TransferBracket &) = delete;
    // The flag is set before posting, so a second call, the destructor's included, posts nothing.
    // An answer on another thread hands the notification over to the main thread.
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (platform::Dispatch::isMainThread())
            platform::NotificationCenter::defaultCenter().post(ZVFileTransferEnd);
        else
            platform::Dispatch::main([] { platform::NotificationCenter::defaultCenter().post(ZVFileTransferEnd); });
    }

private:
    bool m_ended = false;
};

} // namespace

// ---------------------------------------------------------------- the import shared by drops and paste

bool ZVFileViewController::isProtectedDropTarget(const ZVViewModelPtr &folder)
{
    // Without a device, a folder or its file the answer is false, meaning not protected. Callers
    // that need a target must therefore test for a null folder themselves.
    ZVDeviceClient *device = client();
    if (!device || !folder || !folder->zvfile() || !device->isSystemFileWithFile(folder->zvfile()))
        return false;
    // The storage roots are kept from deletion and renaming, yet take files.
    for (const ZVDirectoryFilePtr &root : {device->rootDir(), device->sdcardRootDir()})
        if (root && NSStringPath::isSamePath(root->path(), folder->path()))
            return false;
    return true;
}

// The whole path is measured, not just the file name: 254 bytes are kept, 255 are left out and
// counted. The order of the kept paths is unchanged, and skipped may be null when the count is not
// wanted.
QList<QUrl> ZVFileViewController::urlsWithinPathLimit(const QStringList &paths, qsizetype *skipped)
{
    QList<QUrl> kept;
    qsizetype left = 0;
    for (const QString &path : paths) {
        if (path.toUtf8().size() <= kMaxDroppedPathBytes)
            kept.append(QUrl::fromLocalFile(path));
        else
            ++left;
    }
    if (skipped)
        *skipped = left;
    return kept;
}

void ZVFileViewController::startDropImport(const QList<QUrl> &urls, const ZVViewModelPtr &dir, bool reloadAfterImport)
{
    auto bracket = std::make_shared<TransferBracket>();
    QPointer<ZVFileViewController> self(this);
    // Raised before the import starts, because doImportDoneWithFiles reads this count to tell a
    // drop or paste from other imports. The callback lowers it again.
    ++m_dropImportsRunning;
    doImportToDirPhonePathsCallback(
        urls, dir, [self, bracket, reloadAfterImport](const platform::Error &, const QStringList &phonePaths) {
            // Ended before the page is tested, so that the end is announced even if the page was
            // closed while the files were on their way.
            bracket->end();
            if (!self)
                return;
            --self->m_dropImportsRunning;
            // The paths that arrived are selected by the reload. A drop into a folder tile passes
            // false here, since the folder on show has gained nothing.
            if (reloadAfterImport)
                self->reloadCurrentViewDataWithSelectedFilePath(phonePaths);
            // Emitted whatever the error was, since the error is not looked at here. Listeners
            // judge by the paths they receive.
            Q_EMIT self->dropImportFinished(phonePaths);
        });
}

bool ZVFileViewController::importFilesFromPasteboardToDirReloadAfterImport(const QMimeData *pasteboard,
                                                                           const ZVViewModelPtr &dir,
                                                                           bool reloadAfterImport)
{
    const QStringList paths = localFilePathsOfPasteboard(pasteboard);
    if (paths.isEmpty() || !dir)
        return false;
    // Nothing goes into a protected folder of the phone.
    if (isProtectedDropTarget(dir))
        return false;
    // With three paths of which one has 300 bytes, urls holds 2 and skipped is 1, so the user is
    // asked whether to go on with the two. With all three too long there is nothing to ask, and
    // one alert ends the import.
    qsizetype skipped = 0;
    const QList<QUrl> urls = urlsWithinPathLimit(paths, &skipped);
    if (skipped > 0) {
        ZVAlert alert;
        alert.setAlertStyle(ZVAlert::WarningAlertStyle);
        // OK must be added before Cancel, because the answer below is compared with the first
        // button. Cancel joins only when some files can still be sent.
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        if (urls.isEmpty()) {
            alert.setMessageText(platform::L(QStringLiteral("Transfer.FileNameTooLong")));
            alert.runModal();
            return false;
        }
        alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
        alert.setMessageText(platform::L(QStringLiteral("Transfer.PartsOfFilesTooLongName")));
        if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
            return false;
    }
    startDropImport(urls, dir, reloadAfterImport);
    // True means that the import has been started, not that it has finished. False lets the drop
    // be refused.
    return true;
}

void ZVFileViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    // While a drop or paste is running, the base class's finishing step is skipped, because that
    // import's own callback takes care of the reload. Only the change of disk space is announced.
    if (m_dropImportsRunning > 0) {
        ZVPageTransfer::postDiskspaceChanged();
        return;
    }
    ZVRightViewController::doImportDoneWithFiles(error, hostPaths);
}

void ZVFileViewController::paste(QObject *)
{
    const QStringList paths = getAllFilePathsFromPastebord();
    // A copy of the current folder is taken, so the files go where the user pasted even if the
    // page moves to another folder during the import.
    const ZVViewModelPtr dir = m_currentDirectory;
    if (paths.isEmpty() || !dir || isProtectedDropTarget(dir))
        return;
    // The phone paths come back through startDropImport and are selected once the folder has been
    // listed again.
    startDropImport(fileUrls(paths), dir, true);
}

// ---------------------------------------------------------------- the grid

void ZVFileViewController::clearDropHighlight()
{
    if (m_lastDropItemView)
        m_lastDropItemView->setDropOn(false);
    m_lastDropItemView = nullptr;
    // A timer left running would open the folder after the pointer had moved on. Both fields are
    // emptied, so calling this again does no harm.
    if (m_dropDelayTimer) {
        m_dropDelayTimer->stop();
        m_dropDelayTimer->deleteLater();
    }
    m_dropDelayTimer = nullptr;
}

std::optional<Qt::DropAction> ZVFileViewController::collectionViewDraggingEntered(IBCollectionView *, QDropEvent *info)
{
    const bool protectedFolder = isProtectedDropTarget(m_currentDirectory);
    // The verdict is stored here and reused by each later move until the drag leaves. It depends
    // on the current folder, so over a protected one its folder tiles take nothing either.
    m_dropOperation = !protectedFolder && info && info->mimeData() && info->mimeData()->hasUrls() ? 1 : 0;
    return m_dropOperation ? Qt::CopyAction : Qt::IgnoreAction;
}

std::optional<Qt::DropAction>
ZVFileViewController::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *,
                                                                const std::optional<IBSectionIndexSet> &indexSet)
{
    ZVFileItemView *tile =
        indexSet && view ? qobject_cast<ZVFileItemView *>(view->itemViewWithIndexSet(indexSet)) : nullptr;
    const ZVViewModelPtr entry = tile ? tile->representedObject() : nullptr;
    ZVDeviceClient *device = client();
    // A folder opens by itself only if it is not a system folder and the drag was accepted on
    // entering. Over a file, the background or a system folder, highlight and timer are removed.
    const bool openableFolder =
        entry && entry->isDir() && !(device && device->isSystemFileWithFile(entry->zvfile())) && m_dropOperation;
    if (!openableFolder) {
        clearDropHighlight();
        m_sendSwitchRequest = false;
    } else if (tile != m_lastDropItemView) {
        // The previous folder is cleared before the new tile is stored, since clearing also
        // empties m_lastDropItemView and stops the old timer.
        clearDropHighlight();
        m_lastDropItemView = tile;
        tile->setDropOn(true);
        m_sendSwitchRequest = false;
    }
    // The flag keeps one timer for each stay on a tile. The first move over A starts it, further
    // moves over A find the flag set, and a move to B resets the flag and starts a new one.
    if (!m_sendSwitchRequest && m_lastDropItemView) {
        m_sendSwitchRequest = true;
        ZVLogger::debug(QStringLiteral("send request"));
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // A weak pointer, because the grid may drop or refill its tiles during the wait. A tile
        // that is gone or shows no entry is ignored when the timer fires.
        QPointer<ZVFileItemView> target = m_lastDropItemView;
        connect(timer, &QTimer::timeout, this, [this, timer, target] {
            // The field is emptied only if it still refers to this timer. That keeps
            // clearDropHighlight, which may run while the folder opens, from handling a timer
            // already on its way to deletion.
            if (m_dropDelayTimer == timer)
                m_dropDelayTimer = nullptr;
            timer->deleteLater();
            if (!target || !target->representedObject())
                return;
            ZVLogger::debug(QStringLiteral("click = %1").arg(target->representedObject()->path()));
            doubleClickItemSaveToHistoryStack(target->representedObject(), true);
        });
        m_dropDelayTimer = timer;
        timer->start(kSpringOpenMs);
    }
    // The answer does not depend on the tile: a drop on a file or on the background is also
    // accepted and goes into the current folder.
    return m_dropOperation ? Qt::CopyAction : Qt::IgnoreAction;
}

void ZVFileViewController::collectionViewDraggingExited(IBCollectionView *, QDragLeaveEvent *)
{
    // Everything is refused until the next entry sets the verdict again. The raised flag holds
    // back new timers until a folder tile is reached afresh.
    m_dropOperation = 0;
    m_sendSwitchRequest = true;
    clearDropHighlight();
}

std::optional<bool>
ZVFileViewController::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                     const std::optional<IBSectionIndexSet> &indexSet)
{
    // Done before the import, which may show an alert and wait. A timer still running could
    // otherwise open the folder while the question is on screen.
    m_sendSwitchRequest = true;
    clearDropHighlight();
    if (!info)
        return false;
    auto *tile = indexSet && view ? qobject_cast<ZVFileItemView *>(view->itemViewWithIndexSet(indexSet)) : nullptr;
    const ZVViewModelPtr entry = tile ? tile->representedObject() : nullptr;
    // A folder tile takes the files itself and the view stays as it is. Any other place means the
    // current folder, which is then listed again to show what arrived.
    if (entry && entry->isDir())
        return importFilesFromPasteboardToDirReloadAfterImport(info->mimeData(), entry, false);
    return importFilesFromPasteboardToDirReloadAfterImport(info->mimeData(), m_currentDirectory, true);
}

std::optional<QStringList> ZVFileViewController::collectionViewDragPromisedFilesOfTypes(IBCollectionView *)
{
    return QStringList{QStringLiteral("text/uri-list"), QStringLiteral("application/octet-stream")};
}

std::optional<QStringList>
ZVFileViewController::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *,
                                                                             const QUrl &destination)
{
    // A drop on an application cannot be told apart on the desktop (the drag
    // always offers a folder of its own); the check stays for a target that
    // names the platform's temporary items.
    if (destination.toLocalFile().contains(QStringLiteral("Library/Caches/TemporaryItems"))) {
        // The sound depends on the user's setting, the message does not. The empty list returned
        // afterwards says that no file was written.
        if (platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseSoundEffect))
            ZVPageTransfer::playSound(QStringLiteral("Funk"));
        showMessageWithTitle(platform::L(QStringLiteral("DoesNotSupportDropToApplicaiton")),
                             platform::L(QStringLiteral("Alert")));
        return QStringList();
    }
    // What is written is the grid's selection at this moment, which may be more than the tile the
    // drag began on.
    return writeItemsToFolder(selectedItemsFromGridview(), destination.toLocalFile());
}

QStringList ZVFileViewController::writeItemsToFolder(const ZVViewModelList &items, const QString &folder)
{
    // Shared by tiles dragged from the grid and rows dragged from the list, so both export in the
    // same way. The result is handed back to the drag that asked for the files.
    return ZVPageDragOut::fetchFilesIntoFolder(client(), exportFilesForItems(items, true), folder);
}

// ---------------------------------------------------------------- the empty-folder view

std::optional<quint64> ZVFileViewController::emptyViewDraggingEntered(ZVEmptyView *, QDropEvent *)
{
    // Entering and moving get the same answer for every drag. Protected folders and long paths are
    // dealt with at the drop itself, so a drag accepted here can still be refused.
    return 1;
}

std::optional<quint64> ZVFileViewController::emptyViewDraggingUpdated(ZVEmptyView *, QDropEvent *)
{
    return 1;
}

std::optional<bool> ZVFileViewController::emptyViewPerformDragOperation(ZVEmptyView *, QDropEvent *event)
{
    return importFilesFromPasteboardToDirReloadAfterImport(event ? event->mimeData() : nullptr, m_currentDirectory,
                                                           true);
}

// ---------------------------------------------------------------- the list

Qt::DropAction ZVFileViewController::outlineViewValidateDrop(const QMimeData *data, bool fromThisList,
                                                             const ZVViewModelPtr &item)
{
    // Space below the rows has no item and stands for the current folder. The same rule applies in
    // outlineViewAcceptDrop, so what is checked here is what is used there.
    const ZVViewModelPtr target = item ? item : m_currentDirectory;
    const bool protectedTarget = isProtectedDropTarget(target);
    if (fromThisList || (item && !item->isDir()) || protectedTarget || !data || !data->hasUrls()) {
        // Set for every refusal, also when the drag did not start in this list, so it cannot be
        // read as proof of where the drag came from.
        m_dragFromListView = true;
        ZVLogger::debug(QStringLiteral("outlineView validateDrop NSDragOperationNone"));
        return Qt::IgnoreAction;
    }
    m_dragFromListView = false;
    return Qt::CopyAction;
}

bool ZVFileViewController::outlineViewAcceptDrop(const QMimeData *data, const ZVViewModelPtr &item)
{
    ZVLogger::debug(QStringLiteral("outlineView acceptDrop"));
    const QStringList paths = localFilePathsOfPasteboard(data);
    // The target is worked out and checked again, because the drop is a separate event and the
    // earlier answer belonged to the last move.
    const ZVViewModelPtr target = item ? item : m_currentDirectory;
    // A drop that imports nothing (a file row, a protected folder) is refused.
    if (paths.isEmpty() || !target || !target->isDir() || isProtectedDropTarget(target))
        return false;
    // This road does not use startDropImport, since afterwards the target itself has to be listed,
    // and that may be a folder row instead of the current folder. The bracket and the count follow
    // the same order as there.
    auto bracket = std::make_shared<TransferBracket>();
    QPointer<ZVFileViewController> self(this);
    ++m_dropImportsRunning;
    doImportToDirPhonePathsCallback(
        fileUrls(paths), target, [self, bracket, target](const platform::Error &, const QStringList &phonePaths) {
            bracket->end();
            if (!self)
                return;
            --self->m_dropImportsRunning;
            self->updateSpinStatus(true);
            // Lists the folder that received the files even if it is not the one on show. Until
            // this answers, the spinner runs and nothing is selected.
            self->loadFilesInDirectoryWatchMakeIsCurrentDirectoryCallback(
                target, false, false,
                [self, target, phonePaths](const ZVFileList &children, const platform::Error &error) {
                    if (!self)
                        return;
                    self->updateSpinStatus(false);
                    if (!error.isNull()) {
                        ZVLogger::error(QStringLiteral("load File in Direcotry error %1").arg(error.description()));
                        return;
                    }
                    target->setZVFileChildren(children);
                    // The objects are compared first and the paths second, because the current
                    // folder may have been loaded anew during the upload and be another object for
                    // the same place.
                    if (target == self->m_currentDirectory ||
                        (self->m_currentDirectory &&
                         NSStringPath::isSamePath(target->path(), self->m_currentDirectory->path()))) {
                        // The current folder: show its new entries and select them.
                        self->setDirectoryContentSaveToHistoryStack(
                            self->m_currentDirectory, self->m_currentDirectory->childrenViewModels(), false);
                    } else {
                        self->reloadList();
                    }
                    ZVLogger::debug(QStringLiteral("uploadedFiles=%1").arg(phonePaths.join(QLatin1Char(','))));
                    if (self->m_listView) {
                        // The old selection goes first, then each uploaded path is added to the
                        // new one. A path without a row, for instance inside a folder that is not
                        // expanded, gives a negative row and is skipped.
                        self->m_listView->clearSelection();
                        for (const QString &path : phonePaths)
                            if (const int row = self->m_listView->rowForItem(path); row >= 0)
                                self->m_listView->selectRow(row, true);
                    }
                    // Sent after the listing and the selection, so listeners find the rows already
                    // in place.
                    Q_EMIT self->dropImportFinished(phonePaths);
                });
        });
    return true;
}

// The list's viewport: drops onto rows, rows dragged out, and a click on the
// name of the one selected row asking to rename it.
class ZVFileViewController::ListEvents : public QObject
{
public:
    // The page is also the QObject parent, so this object is destroyed along with it and the plain
    // m_page pointer does not outlive the page.
    explicit ListEvents(ZVFileViewController *page) : QObject(page), m_page(page) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        ZVOutlineView *list = m_page->m_listView;
        if (!list || watched != list->viewport())
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent, so one cast serves the two. The
            // row is looked up on each move, because the answer can change from one row to the
            // next.
            auto *drag = static_cast<QDropEvent *>(event);
            const Qt::DropAction action =
                m_page->outlineViewValidateDrop(drag->mimeData(), drag->source() == list || drag->source() == watched,
                                                itemAt(drag->position().toPoint()));
            if (action == Qt::IgnoreAction) {
                drag->ignore();
            } else {
                drag->setDropAction(action);
                drag->accept();
            }
            // Returning true keeps the event from the view, whose own drag handling would
            // otherwise answer as well.
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // A drag from another application has a null source and passes this test. Rows of this
            // list dropped back onto it are refused before anything is imported.
            const bool accepted = drop->source() != list && drop->source() != watched &&
                                  m_page->outlineViewAcceptDrop(drop->mimeData(), itemAt(drop->position().toPoint()));
            m_page->m_dragFromListView = false;
            if (accepted) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto *press = static_cast<QMouseEvent *>(event);
            m_pressPosition = press->position().toPoint();
            m_pressed = press->button() == Qt::LeftButton;
            // The filter sees the press before the list does, so the selection is still the one
            // from before this click. A first click on a row therefore only selects it, and a
            // later one on its name may rename it.
            const QModelIndex index = list->indexAt(m_pressPosition);
            // A press on the name of the row already selected alone may ask to rename it.
            m_renameCandidate = m_pressed && press->modifiers() == Qt::NoModifier && index.isValid() &&
                                index.column() == 0 && list->selectionModel()->selectedRows().size() == 1 &&
                                list->selectionModel()->isRowSelected(index.row(), index.parent());
            return false;
        }
        case QEvent::MouseButtonDblClick:
            // The events come as press, release, double click. The release has already started the
            // rename timer, so it must be stopped here or the editor would open on top of the
            // double click's action.
            m_renameCandidate = false;
            if (m_renameTimer)
                m_renameTimer->stop();
            return false;
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            // The distance is the sum of both directions: with a start distance of 10, a move of 6
            // across and 5 down makes 11 and starts the drag, 5 and 4 make 9 and do not.
            if (!m_pressed || !(move->buttons() & Qt::LeftButton) ||
                (move->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Cleared before the drag begins, so one press starts at most one drag, and its
            // release does not ask for a rename.
            m_pressed = false;
            m_renameCandidate = false;
            // The row under the original press counts, not the one the pointer has reached since.
            // If it is not selected, the move is left to the list.
            const QModelIndex index = list->indexAt(m_pressPosition);
            if (!index.isValid() || !list->selectionModel()->isRowSelected(index.row(), index.parent()))
                return false;
            startDragOut();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            m_pressed = false;
            if (!m_renameCandidate)
                return false;
            m_renameCandidate = false;
            const QVariant item = list->itemAtRow(list->rowOfIndex(list->indexAt(m_pressPosition)));
            // The timer is created at the first need and then reused for later clicks.
            if (!m_renameTimer) {
                m_renameTimer = new QTimer(this);
                m_renameTimer->setSingleShot(true);
            }
            // The earlier connection is removed first. Otherwise each click would add one more,
            // and a single timeout would also run the older ones with their old items.
            m_renameTimer->disconnect();
            connect(m_renameTimer, &QTimer::timeout, this, [this, item] {
                if (ZVOutlineView *outline = m_page->m_listView)
                    m_page->outlineViewShouldEditTableColumnItem(
                        outline, outline->tableColumnWithIdentifier(QStringLiteral("filename")), item);
            });
            // The wait lasts as long as a second click could still turn this into a double click,
            // which then stops the timer.
            m_renameTimer->start(QApplication::doubleClickInterval());
            return false;
        }
        default:
            return false;
        }
    }

private:
    ZVViewModelPtr itemAt(const QPoint &point) const
    {
        ZVOutlineView *list = m_page->m_listView;
        const QModelIndex index = list->indexAt(point);
        // Null stands for a point without a row. The drop methods read it as the current folder.
        return index.isValid() ? m_page->modelForListItem(list->itemAtRow(list->rowOfIndex(index))) : nullptr;
    }

    void startDragOut()
    {
        const ZVViewModelList dragged = m_page->selectedItemsFromListview();
        if (dragged.isEmpty())
            return;
        // The new staging replaces the one from the previous drag and is kept as a member, because
        // the data below holds a plain pointer to it. Without one the drag is given up.
        m_staging = IBPromisedFileStaging::createForDrag();
        if (!m_staging) {
            m_page->m_dragFromListView = false;
            return;
        }
        QPointer<ZVFileViewController> page(m_page);
        auto *data = new IBPromisedFilesMimeData(
            m_staging.get(), {QStringLiteral("text/uri-list"), QStringLiteral("application/octet-stream")},
            [page, dragged](const QUrl &folder) {
                return page ? page->writeItemsToFolder(dragged, folder.toLocalFile()) : QStringList();
            });
        // The list is named as the source, which is how the drop handling recognises its own rows.
        // The drag takes ownership of the data, so neither is deleted here.
        auto *drag = new QDrag(m_page->m_listView);
        drag->setMimeData(data);
        // This call does not return until the drag is over, so the flag below is reset after the
        // drop and not while the rows are still moving.
        drag->exec(Qt::CopyAction);
        m_page->m_dragFromListView = false;
    }

    ZVFileViewController *m_page;
    // Kept from the press, so that later moves and the release refer to the place where the button
    // went down.
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_renameCandidate = false;
    QPointer<QTimer> m_renameTimer;
    std::unique_ptr<IBPromisedFileStaging> m_staging;
};

void ZVFileViewController::installListEvents()
{
    // May be called more than once: the filter is installed a single time, and not before the list
    // exists.
    if (!m_listView || m_listEvents)
        return;
    m_listEvents = new ListEvents(this);
    // The page runs the list's drags itself, through the viewport's events.
    m_listView->setDragDropMode(QAbstractItemView::NoDragDrop);
    // This must follow the line above, because that mode switches drops off. Without it the
    // viewport would receive no drag events for the filter to handle.
    m_listView->viewport()->setAcceptDrops(true);
    m_listView->viewport()->installEventFilter(m_listEvents);
}
