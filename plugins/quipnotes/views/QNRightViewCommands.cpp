// The pane's commands: the context menu, the menu items of the host and
// their validation, copying, sharing, deleting, restoring, emptying the
// trash, the message alert and the clean-up of leftover recordings.

#include "views/QNRightView.h"

#include "QNBundle.h"
#include "QNMainViewController.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVAlert.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "attach/QNReminderTimeView.h"
#include "core/QNNoteStoreClient.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "views/QNInputView.h"
#include "views/QNLeftView.h"
#include "views/QNNavView.h"
#include "views/QNRecordButton.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTableView.h"
#include "views/QNTrashBottomView.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMutex>
#include <QSet>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kShowFinishedKey = QStringLiteral("QNShowFinishedQuips");
// The plug-in's bundle identifier names its private temporary folder.
const QString kPluginBundleIdentifier = QStringLiteral("com.orvello.tandemo.quipnotes");
// The one sharing service offered here.
const QString kEmailService = QStringLiteral("email");
// The menu builder tags its action with this dynamic property and sharingServicePickerAction reads
// it back, so both ends must use the same name.
constexpr const char *kSharingServiceProperty = "QNSharingService";

// One slot for the whole process, shared by every view: setUrlOpener fills it and openUrl asks it
// first. While the function is empty, openUrl falls back to the desktop's own handler.
std::function<bool(const QUrl &)> &urlOpenerSlot()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

// Recordings being written in this process, by their path without extension.
QMutex &recordingsMutex()
{
    static QMutex mutex;
    return mutex;
}

// The set has no lock of its own. Hold recordingsMutex around each use, because the clean-up is
// handed to a global dispatch while recordings are registered through setRecordingUnderWay.
QSet<QString> &recordingsUnderWay()
{
    static QSet<QString> paths;
    return paths;
}

// Builds the key under which a recording is registered. Just the last suffix goes, so
// /tmp/a/rec.1.wav and /tmp/a/rec.1.mp3 both give /tmp/a/rec.1, and registering the wav protects
// an mp3 of the same name too. The path is made absolute but links in it are not resolved, so both
// sides must reach the folder by the same route.
QString withoutSuffix(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
}

} // namespace

// Wires the footer's button by method name, so renaming trashBottomViewClearButtonAction means
// changing the string here as well. The button starts disabled and then follows
// expandButtonEnabledChanged.
void QNRightView::setUpCommands()
{
    m_tableRightMenu->setObjectName(QStringLiteral("QNTableRightMenu"));
    if (QNTrashBottomView *footer = trashFooter()) {
        footer->clearButton()->setTarget(this);
        footer->clearButton()->setAction("trashBottomViewClearButtonAction");
        footer->clearButton()->setEnabled(false);
        connect(this, &QNRightView::expandButtonEnabledChanged, footer->clearButton(), &QWidget::setEnabled);
    }
    tempfolderAudioCleanup();
}

// Gives null when the footer is not set or is of another class, so callers must test the result.
QNTrashBottomView *QNRightView::trashFooter() const
{
    return qobject_cast<QNTrashBottomView *>(m_trashBottomView);
}

// ---- the alert ----

void QNRightView::showMessageWithTitle(const QString &message, const QString &title)
{
    showMessageWithTitleWithSuppressKey(message, title, QString());
}

// With a key, the alert can be silenced for good: the key "Sync" is stored as
// "SuppressAlert_Sync", and once that default is true the method returns before showing anything.
// With an empty key there is no checkbox and no stored choice, which is how showMessageWithTitle
// gets an alert that appears on every call.
void QNRightView::showMessageWithTitleWithSuppressKey(const QString &message, const QString &title, const QString &key)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString suppressKey = QStringLiteral("SuppressAlert_%1").arg(key);
    if (!key.isEmpty() && defaults.boolForKey(suppressKey))
        return;
    // The window is brought forward before the modal alert starts, and just when it is already
    // visible, so a hidden window is not forced open by a message.
    if (QWidget *shown = window(); shown && shown->isVisible()) {
        shown->raise();
        shown->activateWindow();
    }
    ZVAlert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.addButtonWithTitle(QNLocalized(QStringLiteral("OK_1")));
    if (!key.isEmpty())
        alert.addCheckboxButton(QNLocalized(QStringLiteral("DoNotShowThisMessageAgain")));
    alert.runModal();
    // The checkbox can be read only after runModal returns, when the user has made the choice. The
    // default is written out at once with synchronize.
    if (!key.isEmpty() && alert.checkboxButton() && alert.checkboxButton()->isChecked()) {
        defaults.setBoolForKey(true, suppressKey);
        defaults.synchronize();
    }
}

// ---- selection ----

QList<QNRightTableViewCellItemPtr> QNRightView::selectedNoteItems() const
{
    // The rows are sorted so that callers get the notes from top to bottom, whatever order the
    // table reports them in. Rows without a note item are skipped, so the result can be shorter
    // than the selection.
    QList<int> rows = m_tableView->selectedRowIndexes();
    std::sort(rows.begin(), rows.end());
    QList<QNRightTableViewCellItemPtr> selected;
    for (int row : std::as_const(rows)) {
        if (auto rowItem = itemAtRow(row))
            selected.append(rowItem);
    }
    return selected;
}

// True as soon as one selected note is finished, and false for an empty selection. With three
// notes selected and one finished, the menu therefore offers to mark them as uncompleted.
bool QNRightView::currentQuipnoteIsFinished() const
{
    const auto selected = selectedNoteItems();
    return std::any_of(selected.begin(), selected.end(),
                       [](const auto &rowItem) { return rowItem->quipnote()->is_completed(); });
}

// Looks through all rows of the list, not the selection; headers have no item and are passed over.
bool QNRightView::containsFinishedQuipnote() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const QNRightRowElement &element) {
        auto rowItem = itemOf(element);
        return rowItem && rowItem->quipnote()->is_completed();
    });
}

QString QNRightView::combinedTextForQuipnotes(const QList<int> &rows) const
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops neighbouring duplicates only, so the sort must come first: rows 4, 2, 4
    // become 2, 4, 4 and then 2, 4.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QString combined;
    for (int row : std::as_const(sorted)) {
        const auto rowItem = itemAtRow(row);
        if (!rowItem)
            continue;
        const QString text = rowItem->quipnote()->text();
        // Leading empty texts add no separator, but later ones do: "", "a", "", "b" gives "a",
        // four line breaks, then "b".
        if (combined.isEmpty())
            combined = text;
        else
            combined = QStringLiteral("%1\n\n%2").arg(combined, text);
    }
    return combined;
}

// ---- new notes ----

void QNRightView::menuNewTextQuipAction(QObject *)
{
    // When the input view is hidden, the left list goes to its default row first, so that the
    // click is handled with that row already chosen. isHidden is true for a view hidden on its own
    // account, not for one whose parent merely isn't showing, so a closed window alone does not
    // change the row.
    if (m_inputView->isHidden() && m_mainController && m_mainController->leftView())
        m_mainController->leftView()->selectDefaultRow();
    m_inputView->addButton()->click();
}

void QNRightView::menuNewAudioQuipAction(QObject *)
{
    if (m_inputView->isHidden() && m_mainController && m_mainController->leftView())
        m_mainController->leftView()->selectDefaultRow();
    // Clicking the real button keeps the menu and the pane on one path, and a disabled button
    // ignores the click.
    m_inputView->recordButton()->click();
}

void QNRightView::newfolderMenuAction(QObject *sender)
{
    menuNewAudioQuipAction(sender);
}

// ---- finished state ----

void QNRightView::performMarkButtonOrFinish(const QNRightTableViewCellItemPtr &item, bool finish)
{
    // An item that is no longer in the list is dropped without a message.
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    QNRightCellView *cell = cellAtRow(row);
    // A row may have no cell at the moment. Then there is no button to press, and the change goes
    // directly to makeFinishWithItemCellFinish with a null cell.
    if (!cell) {
        makeFinishWithItemCellFinish(item, nullptr, finish);
        return;
    }
    // The mark button is told nothing about the wanted state, so a note already in that state must
    // not reach it. In a mixed selection this leaves the notes that already match as they are.
    if (item->quipnote()->is_completed() == finish)
        return;
    // The cell's own mark button draws the new state and reports back.
    QNRightCellContainerView *container = nullptr;
    // The cell has one container for each of its two forms, and the press has to go to the one
    // that matches the item's present form.
    if (item->isExpanded())
        container = cell->expandContainer();
    else
        container = cell->collapseContainer();
    if (container)
        container->markButtonAction(nullptr);
    else
        makeFinishWithItemCellFinish(item, cell, finish);
}

void QNRightView::menuMakeFinish(QObject *)
{
    const auto selected = selectedNoteItems();
    // In the trash, finishing a note also takes it out: its state goes from 2 to 1 along with the
    // completed flag. The change goes straight to the notes and the client, not through the cells'
    // mark buttons.
    if (leftIdentifier() == 9) {
        QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
        for (const auto &rowItem : selected) {
            const auto note = rowItem->quipnote();
            note->setIs_completed(true);
            note->setState(1);
            // A note without a positive id is changed in memory but not sent to the client.
            if (client && note->autoincrement_id() > 0)
                client->updateQuipnote(note);
        }
        // The left list is reloaded once after the loop, when all notes have been updated, and not
        // once for each note.
        if (client)
            client->reloadLeftView();
        reloadTableViewVisibleRect();
        return;
    }
    for (const auto &rowItem : selected)
        performMarkButtonOrFinish(rowItem, true);
}

void QNRightView::menuMakeUnfinish(QObject *sender)
{
    // Only the finished list (8) needs its own handling, since a note that is no longer finished
    // has to leave it. Elsewhere the note keeps its row and menuMakeUnfinish1 changes the mark.
    if (leftIdentifier() != 8) {
        menuMakeUnfinish1(sender);
        return;
    }
    // The selection is taken before anything changes, because the same items are then handed over
    // for removal from the list.
    const auto selected = selectedNoteItems();
    for (const auto &rowItem : selected) {
        rowItem->quipnote()->setIs_completed(false);
        rowItem->quipnote()->setState(1);
    }
    removeQuipItemsActionTypeNeedReload(selected, 5, true);
}

void QNRightView::menuMakeUnfinish1(QObject *)
{
    for (const auto &rowItem : selectedNoteItems())
        performMarkButtonOrFinish(rowItem, false);
}

// ---- reminder and attachments ----

void QNRightView::menuAddRemindTime(QObject *)
{
    const int row = m_tableView->selectedRow();
    const auto rowItem = itemAtRow(row);
    if (!rowItem)
        return;
    QNRightCellView *cell = cellAtRow(row);
    // rowsInRect gives a first row and a count, so the test is half-open: first 10 and count 5
    // cover rows 10 to 14.
    const auto [first, count] = m_tableView->rowsInRect(m_tableView->visibleRect());
    const bool visible = row >= first && row < first + count;
    // The table stands in as the view to attach to when the row has no cell or lies outside the
    // visible part. For a row in view this stays null and the anchor carries the position.
    QWidget *attachView = (!cell || !visible) ? static_cast<QWidget *>(m_tableView) : nullptr;
    QWidget *anchor = nullptr;
    if (cell && rowItem->isExpanded() && cell->expandContainer())
        anchor = cell->expandContainer()->reminderTimeView();
    else if (cell)
        anchor = cell->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    showDatePickerWithViewAttachViewIsMenuClick(anchor, attachView, true);
}

// Attaches to one row, the table's selected row. The strip of attachments is scrolled into view
// first if it is showing, and then the attachment view is opened from the cell.
void QNRightView::menuAddAttachments(QObject *)
{
    const int row = m_tableView->selectedRow();
    if (!itemAtRow(row))
        return;
    QNRightCellView *cell = cellAtRow(row);
    // Scrolling to the row can bring its cell into being, so the cell is asked for a second time
    // before giving up.
    if (!cell) {
        m_tableView->scrollRowToVisible(row);
        cell = cellAtRow(row);
    }
    if (!cell)
        return;
    QWidget *strip = cell->expandContainer()
                         ? cell->expandContainer()->findChild<QWidget *>(QStringLiteral("QNAttachmentView"))
                         : nullptr;
    if (strip && strip->isVisible()) {
        const QRectF visible = m_tableView->visibleRect();
        // mapTo gives a position inside the viewport, while visibleRect and rectOfRow count from
        // the top of the whole list. Adding visible.top() converts it: a strip at 40 in a viewport
        // scrolled to 500 lies at 540.
        const QPoint topLeft = strip->mapTo(m_tableView->viewport(), QPoint(0, 0));
        const QRectF frame(topLeft.x(), topLeft.y() + visible.top(), strip->width(), strip->height());
        if (!visible.contains(frame)) {
            if (!cell->parentWidget())
                return;
            // Scrolls when the strip lies wholly above the view or its bottom edge is below it. A
            // strip cut off just at its top stays where it is.
            if (visible.top() > frame.bottom() || frame.bottom() > visible.bottom()) {
                const QRectF rowFrame = m_tableView->rectOfRow(row);
                QRectF target = rowFrame;
                // A row taller than the view shows its bottom, where the strip is.
                if (rowFrame.height() > visible.height())
                    target = visible.translated(0, rowFrame.bottom() - visible.bottom());
                m_tableView->scrollRectToVisible(target);
            }
        }
    }
    attachmentViewOpenAction(cell->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---- copy, delete, restore, select ----

void QNRightView::copy(QObject *)
{
    const QString text = combinedTextForQuipnotes(m_tableView->selectedRowIndexes());
    // Plain text only, as the one type on the clipboard.
    QGuiApplication::clipboard()->setText(text);
}

// Works in two stages. Outside the trash the notes get state 2 and leave the list without a
// question; in the trash (9) the user must confirm, and the removal is passed on with action type
// 2 in place of 1.
void QNRightView::deleteCommand(QObject *)
{
    const auto selected = selectedNoteItems();
    if (selected.isEmpty())
        return;
    if (leftIdentifier() == 9) {
        ZVAlert alert;
        // The translated text holds a C-style "%ld", which QString::arg does not know, so the
        // count is put in by plain replacement.
        alert.setMessageText(QNLocalized(QStringLiteral("ConfirmToDeleteQuipsForeverAlert"))
                                 .replace(QStringLiteral("%ld"), QString::number(selected.size())));
        alert.addButtonWithTitle(QNLocalized(QStringLiteral("DeleteForEver")));
        // The order of the buttons matters: Cancel is added second, so its return value is the
        // first button's plus one, and the test below depends on that.
        alert.addButtonWithTitle(QNLocalized(QStringLiteral("Cancel")));
        // Cancel leaves the notes exactly as they were.
        if (alert.runModal() == ZVAlert::NSAlertFirstButtonReturn + 1)
            return;
        for (const auto &rowItem : selected)
            rowItem->quipnote()->setState(2);
        removeQuipItemsActionTypeNeedReload(selected, 2, true);
        return;
    }
    for (const auto &rowItem : selected)
        rowItem->quipnote()->setState(2);
    removeQuipItemsActionTypeNeedReload(selected, 1, true);
}

void QNRightView::deleteForEver(QObject *sender)
{
    deleteCommand(sender);
}

// Sets state 1 before the rows are removed, so the notes handed on already carry their restored
// state.
void QNRightView::menuRetore(QObject *)
{
    const auto selected = selectedNoteItems();
    for (const auto &rowItem : selected)
        rowItem->quipnote()->setState(1);
    removeQuipItemsActionTypeNeedReload(selected, 3, true);
}

void QNRightView::selectAll(QObject *)
{
    // Headers take up row numbers too, so the rows are picked one by one and not selected as a
    // single range.
    QList<int> rows;
    for (int row = 0; row < m_items.size(); ++row) {
        if (!isHeader(m_items.at(row)))
            rows.append(row);
    }
    m_tableView->selectRowIndexes(rows, false);
}

void QNRightView::deselectAll()
{
    m_tableView->deselectAll();
}

// ---- sharing ----

void QNRightView::menuShareTo(QObject *) {}

// Passing an empty function brings back the desktop's handler. The setting holds for all views in
// the process.
void QNRightView::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpenerSlot() = std::move(opener);
}

bool QNRightView::openUrl(const QUrl &url)
{
    if (const auto &opener = urlOpenerSlot())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

// The parent owns the menu, and the selector must name an invokable method of the target that
// takes one QObject pointer; it receives the chosen action.
QMenu *QNRightView::menuForSharingItemsWithTargetSelectorServiceDelegate(const QStringList &items, QObject *target,
                                                                         const QByteArray &selector, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setTitle(QStringLiteral("SharingMenu"));
    // E-mail is the one service that can share texts here; it takes any list.
    Q_UNUSED(items);
    QAction *email =
        menu->addAction(QIcon::fromTheme(QStringLiteral("mail-send")), QNLocalized(QStringLiteral("ShareByEmail")));
    email->setProperty(kSharingServiceProperty, kEmailService);
    // The target may be destroyed while the menu still exists. The guarded pointer then turns the
    // click into nothing.
    QPointer<QObject> receiver(target);
    QObject::connect(email, &QAction::triggered, email, [receiver, selector, email] {
        if (receiver)
            QMetaObject::invokeMethod(receiver, selector.constData(), Qt::DirectConnection,
                                      Q_ARG(QObject *, static_cast<QObject *>(email)));
    });
    return menu;
}

void QNRightView::sharingServicePickerAction(QObject *sender)
{
    // The service is read from the sender's property, so a call with no sender, or from an object
    // without the tag, ends here.
    const QString service = sender ? sender->property(kSharingServiceProperty).toString() : QString();
    if (service != kEmailService)
        return;
    // The texts go as the message's body, every character escaped, so no text
    // can add a recipient or another field to the link.
    const QString body = m_serviceSharingItems.join(QStringLiteral("\n\n"));
    // The notes "a&b" and "c" become mailto:?body=a%26b%0A%0Ac: the ampersand is escaped and the
    // blank line between the notes turns into two %0A. Since the link is already encoded, it is
    // parsed with fromEncoded and not encoded a second time.
    const QByteArray link = "mailto:?body=" + QUrl::toPercentEncoding(body);
    if (!openUrl(QUrl::fromEncoded(link, QUrl::StrictMode)))
        ZVLogger::error(QStringLiteral("no mail program could open the shared texts"));
}

// ---- the context menu ----

void QNRightView::addContextMenuItem(QMenu *menu, const QString &titleKey, const QByteArray &action,
                                     const QKeySequence &keys)
{
    QAction *item = menu->addAction(QNLocalized(titleKey));
    // The method name is stored on the item because validateMenuItem decides by that name, not by
    // the title. It has to be set before the item is validated.
    TDHostServices::setMenuItemAction(item, action);
    if (!keys.isEmpty()) {
        item->setShortcut(keys);
        // The keys are shown; the host's items of the same keys act on them.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setShortcutVisibleInContextMenu(true);
    }
    QPointer<QNRightView> self(this);
    // The item is validated again on the click, since the selection or the recording may have
    // changed after the menu was filled. The action is called by name, so it must be an invokable
    // method taking a QObject pointer.
    connect(item, &QAction::triggered, this, [self, item, action] {
        if (self && self->validateMenuItem(item))
            QMetaObject::invokeMethod(self, action.constData(), Qt::DirectConnection,
                                      Q_ARG(QObject *, static_cast<QObject *>(item)));
    });
}

// Fills the menu afresh for the current selection at each opening. The usual entries are built
// first; in the finished list and the trash they are thrown away for a short menu, unless a search
// is running, when the usual one stays.
void QNRightView::menuWillOpen(QMenu *menu)
{
    if (!menu)
        return;
    // actions() returns a list of its own, so taking entries out of the menu does not disturb the
    // loop. Deletion waits for the event loop, which spares an action that is still in use.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    const QKeySequence finishKeys(Qt::CTRL | Qt::Key_Period);
    const QKeySequence unfinishKeys(Qt::CTRL | Qt::ALT | Qt::Key_Period);
    const QKeySequence deleteKeys(Qt::Key_Backspace);
    // With nothing selected this is false, so the entry for completing is added and the validation
    // at the end greys it out.
    if (currentQuipnoteIsFinished())
        addContextMenuItem(menu, QStringLiteral("MarkAsUncompleted"), "menuMakeUnfinish1", unfinishKeys);
    else
        addContextMenuItem(menu, QStringLiteral("MarkAsCompleted"), "menuMakeFinish", finishKeys);
    addContextMenuItem(menu, QStringLiteral("SetReminder"), "menuAddRemindTime", QKeySequence(Qt::CTRL | Qt::Key_S));
    menu->addSeparator();
    addContextMenuItem(menu, QStringLiteral("AddAttachments"), "menuAddAttachments", {});
    menu->addSeparator();
    addContextMenuItem(menu, QStringLiteral("CopyTextContent"), "copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    addContextMenuItem(menu, QStringLiteral("Delete"), "deleteCommand", deleteKeys);
    menu->addSeparator();
    // The texts are collected now, at opening, and sharingServicePickerAction sends this list
    // later. What is shared is therefore the selection as it was when the menu opened.
    m_serviceSharingItems.clear();
    for (const auto &rowItem : selectedNoteItems())
        m_serviceSharingItems.append(rowItem->quipnote()->text());
    addContextMenuItem(menu, QStringLiteral("ShareTo"), "menuShareTo", {});
    // The share entry was added just above, so it is the last one; any entry put between these
    // lines would get the submenu instead. With a submenu attached, menuShareTo itself has nothing
    // to do.
    QAction *share = menu->actions().constLast();
    QMenu *sharing = menuForSharingItemsWithTargetSelectorServiceDelegate(m_serviceSharingItems, this,
                                                                          "sharingServicePickerAction", menu);
    share->setMenu(sharing);

    // This must agree with validateMenuItem, which lets the usual actions through in lists 8 and 9
    // just while searching.
    if (!searching()) {
        const qint64 identifier = leftIdentifier();
        if (identifier == 9 || identifier == 8) {
            for (QAction *old : menu->actions()) {
                menu->removeAction(old);
                old->deleteLater();
            }
            if (identifier == 9) {
                addContextMenuItem(menu, QStringLiteral("Restore"), "menuRetore", {});
                addContextMenuItem(menu, QStringLiteral("DeleteForEver"), "deleteForEver", {});
            } else {
                // Uses menuMakeUnfinish, which takes the notes out of the finished list, where the
                // usual menu has menuMakeUnfinish1.
                addContextMenuItem(menu, QStringLiteral("MarkAsUncompleted"), "menuMakeUnfinish", unfinishKeys);
                addContextMenuItem(menu, QStringLiteral("Delete"), "deleteCommand", deleteKeys);
            }
        }
    }
    // Runs last so that it covers whichever set of entries remained. Separators carry no action
    // and are left out.
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item));
    }
}

// ---- validation ----

bool QNRightView::validateMenuItem(QAction *item)
{
    if (!item)
        return false;
    const QByteArray action = TDHostServices::menuItemAction(item);
    ZVLogger::debug(QStringLiteral("%1 %2  menuItem.keyEquivalent=%3")
                        .arg(item->text(), QString::fromLatin1(action), item->shortcut().toString()));
    const qint64 identifier = leftIdentifier();
    const bool doneOrTrash = identifier == 8 || identifier == 9;
    const int rows = m_tableView->numberOfRows();
    const int selected = int(m_tableView->selectedRowIndexes().size());
    if (action == "selectAll" && rows > 0)
        return true;
    // Besides the answer, this sets the item's title to start or stop according to the recording
    // state, so the title is right even when the item ends up disabled.
    if (action == "newfolderMenuAction" || action == "menuNewAudioQuipAction") {
        item->setText(QNLocalized(recordButtonIsRecording() ? QStringLiteral("NewAudioQuipnoteStopRecording")
                                                            : QStringLiteral("NewAudioQuipnote")));
        return !doneOrTrash && m_inputView->recordButton()->isEnabled();
    }
    if (action == "menuNewTextQuipAction")
        return !doneOrTrash;
    // In the ordinary lists, finishing needs a selection with no finished note, while the opposite
    // needs one finished note. With two open notes and one finished, only the marking as
    // uncompleted is enabled. Attachments need exactly one note.
    if (identifier >= 1 && identifier <= 7) {
        if (action == "menuMakeFinish")
            return selected > 0 && !currentQuipnoteIsFinished();
        if (action == "menuMakeUnfinish" || action == "menuMakeUnfinish1")
            return currentQuipnoteIsFinished();
        if (action == "deleteCommand" || action == "menuAddRemindTime" || action == "copy")
            return selected > 0;
        if (action == "menuAddAttachments")
            return selected == 1;
        return true;
    }
    // In the finished list just these two actions work by themselves; the rest need a running
    // search as well as a selection, matching the menus that menuWillOpen builds.
    if (identifier == 8) {
        if (action == "menuMakeUnfinish" || action == "deleteCommand")
            return selected > 0;
        return searching() && selected > 0;
    }
    if (identifier == 9) {
        if (action == "menuRetore" || action == "deleteForEver")
            return selected > 0;
        return searching() && selected > 0;
    }
    return true;
}

// ---- showing finished notes, expand-all images ----

void QNRightView::showOrHiddenFinishedQuips()
{
    // The selection goes first, because it is kept by row number and the rows are about to move.
    deselectAll();
    const qint64 identifier = leftIdentifier();
    if (m_isShowedAllFinished) {
        ZVHUDOverlay::hideHUDForViewAnimated(this, true);
        // Lists 7, 8 and 9 are grouped by date with headers, so they go through the sorting again.
        // The others are a flat copy of m_allQuips, and when that is empty the present rows stay
        // untouched.
        if (identifier == 7 || identifier == 8 || identifier == 9) {
            m_items = resortRowItemsAndGroupByDate(m_allQuips);
        } else {
            if (m_allQuips.isEmpty())
                return;
            QList<QNRightRowElement> rows;
            for (const auto &rowItem : std::as_const(m_allQuips))
                rows.append(rowItem);
            m_items = rows;
        }
        reloadTableView();
        return;
    }
    // The finished notes are gathered in a list of their own first, so that the removal does not
    // change m_items in the middle of the loop.
    QList<QNRightTableViewCellItemPtr> finished;
    for (const auto &element : std::as_const(m_items)) {
        auto rowItem = itemOf(element);
        if (rowItem && rowItem->quipnote()->is_completed())
            finished.append(rowItem);
    }
    removeQuipItemsActionTypeNeedReload(finished, 7, true);
    ZVProgressHUD::showHUDAddedToWithMsgBottomMarginAnimated(this, QNLocalized(QStringLiteral("FinishedQuipsBeHidden")),
                                                             m_inputView->height() + 15, true);
}

namespace {

// The names contain Chinese characters, so they must be decoded as UTF-8 to find the right
// picture.
QImage navImage(const char *name)
{
    return QNBundle::image(QString::fromUtf8(name), 1.0).toImage();
}

} // namespace

// The button changes its picture with m_isExpandedAll, so this has to be called after that flag
// changes. Without a controller, navigation bar or button it does nothing.
void QNRightView::configExpandButtonImage()
{
    QNNavView *nav = m_mainController ? m_mainController->navView() : nullptr;
    ZVButton *button = nav ? nav->expandButton() : nullptr;
    if (!button)
        return;
    if (m_isExpandedAll) {
        button->setImage(navImage("Quipnote_收起Quipbtn_normal"));
        button->setAlternateImage(navImage("Quipnote_收起Quipbtn_pressed"));
        // An empty image clears the disabled picture left over from the other state.
        button->setDisableImage(QImage());
    } else {
        button->setImage(navImage("Quipnote_展开Quipbtn_normal"));
        button->setAlternateImage(navImage("Quipnote_展开Quipbtn_pressed"));
        button->setDisableImage(navImage("Quipnote_展开Quipbtn_disabled"));
    }
    button->update();
}

// Works like configExpandButtonImage, but follows m_isShowedAllFinished; in the hidden state the
// normal picture also serves as the disabled one.
void QNRightView::configShowFinishedButtonImage()
{
    QNNavView *nav = m_mainController ? m_mainController->navView() : nullptr;
    ZVButton *button = nav ? nav->showFinishedButton() : nullptr;
    if (!button)
        return;
    if (m_isShowedAllFinished) {
        button->setImage(navImage("Quipnote_显示已完成的Quipbutton_normal"));
        button->setAlternateImage(navImage("Quipnote_显示已完成的Quipbutton_pressed"));
        button->setDisableImage(navImage("Quipnote_显示已完成的Quipbutton_disabled"));
    } else {
        button->setImage(navImage("Quipnote_隐藏已完成的Quipbutton_normal"));
        button->setAlternateImage(navImage("Quipnote_隐藏已完成的Quipbutton_pressed"));
        button->setDisableImage(navImage("Quipnote_隐藏已完成的Quipbutton_normal"));
    }
    button->update();
}

// ---- empty trash ----

void QNRightView::trashBottomViewClearButtonAction(QObject *)
{
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.setMessageText(QNLocalized(QStringLiteral("Empty the trash?")));
    alert.setInformativeText(QNLocalized(QStringLiteral("ConfirmToClearTrashAlert")));
    alert.addButtonWithTitle(QNLocalized(QStringLiteral("OK")));
    alert.addButtonWithTitle(QNLocalized(QStringLiteral("Cancel")));
    // The left list is asked again after the alert closes, so nothing is deleted unless the trash
    // is the list chosen at that moment.
    if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn || leftIdentifier() != 9)
        return;
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    // Only notes in the trash go: search results shown here may hold others.
    QList<QNRightRowElement> kept;
    // Rows to keep are copied to a new list, so m_items stays unchanged while it is walked.
    // Headers are kept for now, as it is not yet known whether notes remain beside them.
    for (const auto &element : std::as_const(m_items)) {
        auto rowItem = itemOf(element);
        if (!rowItem) {
            kept.append(element);
            continue;
        }
        const auto note = rowItem->quipnote();
        if (note->state() != 2) {
            kept.append(element);
            continue;
        }
        // A note without a positive id is not sent to the client, but its row goes all the same.
        if (client && note->autoincrement_id() > 0)
            client->removeQuipnote(note);
        // The note must leave these lists as well as the rows; otherwise a later rebuild from
        // m_allQuips would bring it back.
        m_allQuips.removeAll(rowItem);
        m_expandQuipsArray.removeAll(rowItem);
    }
    if (client)
        client->reloadLeftView();
    // If headers are all that is left, the list is emptied, so no date stands over nothing.
    const bool anyNote = std::any_of(kept.begin(), kept.end(), [](const auto &e) { return !isHeader(e); });
    m_items = anyNote ? kept : QList<QNRightRowElement>{};
    reloadTableView();
}

// ---- leftover recordings ----

QString QNRightView::recordingsTemporaryFolder()
{
    // Made again when it went (the system may empty its temporary folder),
    // through the one private-folder check: a folder of the user's own left
    // open to others is closed to the user first; a link, a file or another
    // user's folder of that name is never written to: a private folder beside
    // it is made instead, once per process.
    static QMutex mutex;
    static QString substitute;
    QMutexLocker lock(&mutex);
    // Once a substitute has been made it is tried first, so later calls in this process get the
    // same folder, made again if it has gone. The mutex covers the whole method, so two threads
    // cannot each make one.
    if (!substitute.isEmpty() && platform::FolderMaker::makePrivateFolder(substitute) == 0)
        return substitute;
    const QString path = QDir::tempPath() + QLatin1Char('/') + kPluginBundleIdentifier;
    const int refused = platform::FolderMaker::makePrivateFolder(path);
    if (refused == 0)
        return path;
    // The check returns 0 or an error number. EPERM and ENOTDIR are the two that lead to a
    // substitute folder; other errors are logged and the usual path is given back.
    if (refused != EPERM && refused != ENOTDIR) {
        ZVLogger::error(
            QStringLiteral("recordings folder %1: %2").arg(path, QString::fromLocal8Bit(strerror(refused))));
        return path;
    }
    // mkdtemp replaces the six X in place and creates the folder for the user alone, so the
    // pattern must be a writable buffer and holds the real name afterwards.
    QByteArray pattern = QFile::encodeName(path) + "-XXXXXX";
    if (::mkdtemp(pattern.data())) {
        substitute = QFile::decodeName(pattern);
        ZVLogger::error(QStringLiteral("%1 is not the user's own private folder; using %2").arg(path, substitute));
        return substitute;
    }
    ZVLogger::error(QStringLiteral("recordings folder %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    return path;
}

// Must be called with true before the clean-up can meet the file, and with false when the
// recording ends. The wav path stands for all files that differ from it in the last suffix only,
// and one call with false removes the entry however often it was added.
void QNRightView::setRecordingUnderWay(const QString &wavPath, bool underWay)
{
    QMutexLocker lock(&recordingsMutex());
    if (underWay)
        recordingsUnderWay().insert(withoutSuffix(wavPath));
    else
        recordingsUnderWay().remove(withoutSuffix(wavPath));
}

void QNRightView::tempfolderAudioCleanup()
{
    // The clean-up runs once for each view, however often it is asked for. The function handed
    // over captures nothing of the view, so the view may be gone before it runs.
    if (m_cleanupStarted)
        return;
    m_cleanupStarted = true;
    platform::Dispatch::global([] { tempfolderAudioCleanupInFolder(recordingsTemporaryFolder()); });
}

// Deletes leftover wav and mp3 files below the folder and returns the paths that were really
// removed. A file stays if it is registered as being recorded, was changed after the start, is a
// link, or has a name beginning with a dot. A missing folder gives an empty list.
QStringList QNRightView::tempfolderAudioCleanupInFolder(const QString &folder)
{
    QStringList removed;
    try {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return removed;
        // A recording that starts during the walk is newer than this.
        const QDateTime started = QDateTime::currentDateTimeUtc();
        // The paths are collected before anything is deleted, so the iterator does not walk
        // folders that are changing under it.
        QStringList collected;
        QDirIterator walk(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            const QFileInfo info = walk.fileInfo();
            if (!info.isFile() || info.isSymLink())
                continue;
            const QString suffix = info.suffix();
            // The comparison respects case, so a file ending in .WAV is left alone.
            if (suffix != QLatin1String("wav") && suffix != QLatin1String("mp3"))
                continue;
            if (info.fileName().startsWith(QLatin1Char('.')))
                continue;
            collected.append(info.filePath());
        }
        for (const QString &path : std::as_const(collected)) {
            {
                // The lock is taken afresh for each file and released before the disk work, so a
                // recording that wants to register does not wait for the whole clean-up.
                QMutexLocker lock(&recordingsMutex());
                if (recordingsUnderWay().contains(withoutSuffix(path)))
                    continue;
            }
            // The file is looked at again here, because it may have changed since the walk. With a
            // start at 10:00:00, a file written at 10:00:01 is kept and one from 09:59 goes.
            const QFileInfo info(path);
            if (info.isSymLink() || info.lastModified().toUTC() > started)
                continue;
            if (QFile::remove(path))
                removed.append(path);
        }
    } catch (const std::exception &error) {
        ZVLogger::debug(QStringLiteral("e:%1").arg(QString::fromUtf8(error.what())));
    }
    return removed;
}
