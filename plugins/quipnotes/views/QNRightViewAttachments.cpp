// The pane's attachments and reminders: adding files to a note, opening,
// previewing, saving, downloading and deleting them, and the reminder picker.
//
// The attachment rules, the strip and the picker know the pane only through
// their small interfaces; one handler object answers them for the pane, so
// the cells' strips and the picker hold a QObject that goes with the pane.

#include "views/QNRightView.h"

#include "QNBundle.h"
#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "attach/QNAttachmentRules.h"
#include "attach/QNAttachmentView.h"
#include "attach/QNReminderPicker.h"
#include "attach/QNReminderTimeView.h"
#include "core/QNNoteStoreClient.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "views/QNInputView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTableView.h"

#include <QPointer>
#include <QTimer>

namespace {

// A note row as the attachment rules see it.
class RowAdapter : public QNAttachmentRow
{
public:
    // The adapter refers to the row model itself, so attachments that the rules set or add appear
    // at once in the model behind the pane's row.
    explicit RowAdapter(QNRightTableViewCellItemPtr item) : m_item(std::move(item)) {}
    QuipnoteModelPtr quipnote() const override { return m_item->quipnote(); }
    QList<QNAttachModelPtr> attachs() const override { return m_item->attachs(); }
    void setAttachs(const QList<QNAttachModelPtr> &attachs) override { m_item->setAttachs(attachs); }
    void addAttach(const QNAttachModelPtr &attach) override { m_item->addAttach(attach); }
    bool isExpanded() const override { return m_item->isExpanded(); }
    const QNRightTableViewCellItemPtr &item() const { return m_item; }

private:
    QNRightTableViewCellItemPtr m_item;
};

// The note cell a view lies in: its grandparent, else its parent.
QNRightCellView *noteCellOf(QWidget *view)
{
    // Tries the grandparent first because a strip or chip sits in a face and the face sits in the
    // cell. A view with no parent, or one outside a note cell, gives null, and callers then leave
    // the notes alone.
    if (!view)
        return nullptr;
    QWidget *parent = view->parentWidget();
    if (auto *cell = qobject_cast<QNRightCellView *>(parent ? parent->parentWidget() : nullptr))
        return cell;
    // Reached when the view is a direct child of the cell, as a whole face is when it serves as
    // the picker's anchor.
    return qobject_cast<QNRightCellView *>(parent);
}

// The face showing the item (in the given cell, else in its row's visible
// cell; none is made), once the row's height has been noted again.
QNRightCellContainerView *shownFace(QNRightView *pane, QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    // The row is negative when the item is no longer listed. No height is noted then, and without
    // a given cell the result is null.
    const int row = pane->rowOfItem(item);
    if (!cell)
        cell = row >= 0 ? pane->cellAtRow(row) : nullptr;
    // Done before the cell is checked, so a row scrolled out of sight, which has no cell to
    // refresh, still gets its height measured anew.
    if (row >= 0)
        pane->tableView()->noteHeightOfRowsWithIndexesChanged({row}, 0);
    // A cell can show another note by now. Comparing the row models keeps one note's attachments
    // or reminder from being reloaded into another note's cell.
    if (!cell || cell->currentItem() != item)
        return nullptr;
    if (item->isExpanded())
        return cell->expandContainer();
    return cell->collapseContainer();
}

} // namespace

// Answers the strips and the reminder picker on behalf of the pane. It keeps no note list of its
// own: rows, selection and store client are read from the pane at each call, so they stay right
// after a reload.
class QNRightView::AttachmentHandler : public QObject, public QNAttachmentViewDelegate, public QNReminderPickerDelegate
{
public:
    explicit AttachmentHandler(QNRightView *pane) : QObject(pane), m_pane(pane), m_picker(this) {}

    QNNoteStoreClient *client() const
    {
        // Looked up at each use because the page controller may go before the pane. The result is
        // then null, which the store calls in this class check for.
        return m_pane->m_mainController ? m_pane->m_mainController->client() : nullptr;
    }

    // What the rules ask of the pane, for one cell's note.
    class PaneAdapter : public QNAttachmentPane
    {
    public:
        // Made on the stack for one call into the rules. The cell is held weakly, so if it is
        // destroyed during that call, the refresh gets null and looks for the row's visible cell
        // instead.
        PaneAdapter(QNRightView *pane, QNRightCellView *cell) : m_pane(pane), m_cell(cell) {}
        void insertQuipnote(const QuipnoteModelPtr &note) override
        {
            if (auto *client = m_pane->m_attachmentHandler->client())
                client->insertQuipnote(note);
        }
        void reloadLeftView() override
        {
            if (auto *client = m_pane->m_attachmentHandler->client())
                client->reloadLeftView();
        }
        void insertAttach(const QNAttachModelPtr &attach) override
        {
            if (auto *client = m_pane->m_attachmentHandler->client())
                client->insertAttach(attach);
        }
        void removeAttach(const QNAttachModelPtr &attach) override
        {
            if (auto *client = m_pane->m_attachmentHandler->client())
                client->removeAttach(attach);
        }
        void showToast(const QString &key) override
        {
            // The bottom margin lifts the toast above the input view: with an input view 60 high,
            // it stands 75 from the bottom.
            ZVProgressHUD::showHUDAddedToWithMsgBottomMarginAnimated(m_pane, QNLocalized(key),
                                                                     m_pane->m_inputView->height() + 15, true);
        }
        void refreshAttachmentView(QNAttachmentRow &row) override
        {
            // The cast holds only while each call that passes a PaneAdapter to the rules also
            // passes a RowAdapter. Any other kind of row here would be undefined behaviour.
            m_pane->refreshAttachmentViewOnCellWithItem(m_cell, static_cast<RowAdapter &>(row).item());
        }

    private:
        QNRightView *m_pane;
        QPointer<QNRightCellView> m_cell;
    };

    // QNAttachmentViewDelegate
    void attachmentViewOpenAction(QNAttachmentView *view) override { m_pane->attachmentViewOpenAction(view); }
    void attachmentViewDidDeleteAttachments(QNAttachmentView *view, const QList<QNAttachModelPtr> &deleted) override
    {
        QNRightCellView *cell = noteCellOf(view);
        if (!cell || !cell->currentItem())
            return;
        RowAdapter row(cell->currentItem());
        PaneAdapter pane(m_pane, cell);
        QNAttachmentRules::deleteAttachments(deleted, row, pane);
    }

    // QNReminderPickerDelegate
    QList<QuipnoteModelPtr> reminderPickerNotes(bool isMenuClick) override
    {
        QList<QuipnoteModelPtr> notes;
        // A menu command covers the whole selection, and header rows drop out because they have no
        // row model. A chip click covers just the note of the chip's cell, whatever is selected.
        if (isMenuClick) {
            for (int row : m_pane->m_tableView->selectedRowIndexes()) {
                if (auto item = m_pane->itemAtRow(row))
                    notes.append(item->quipnote());
            }
        } else if (m_reminderCell && m_reminderCell->currentItem()) {
            notes.append(m_reminderCell->currentItem()->quipnote());
        }
        return notes;
    }
    // During a search this is false even with list 9 chosen on the left, since the rows shown are
    // then search results and not that list.
    bool reminderPickerRemovesRestoredRows() override { return m_pane->leftIdentifier() == 9 && !m_pane->searching(); }
    void refreshReminderViewForNote(const QuipnoteModelPtr &note) override
    {
        if (auto item = itemOfNote(note))
            m_pane->refreshReminderViewOnCellWithItem(nullptr, item);
    }
    void updateQuipnote(const QuipnoteModelPtr &note) override
    {
        QNNoteStoreClient *store = client();
        if (!store)
            return;
        // A new note not stored yet is stored with its date rather than lost.
        if (note->autoincrement_id() > 0)
            store->updateQuipnote(note);
        else
            store->insertQuipnote(note);
    }
    void removeRestoredNotes(const QList<QuipnoteModelPtr> &notes) override
    {
        // The rows are gathered first and removed in one call, because removing changes the list
        // that itemOfNote walks. Type 6 stores each note and drops it from the list; a note
        // without a row is passed over.
        QList<QNRightTableViewCellItemPtr> rows;
        for (const auto &note : notes) {
            if (auto item = itemOfNote(note))
                rows.append(item);
        }
        m_pane->removeQuipItemsActionTypeNeedReload(rows, 6, true);
    }
    void reloadLeftView() override
    {
        if (auto *store = client())
            store->reloadLeftView();
    }

    QNRightTableViewCellItemPtr itemOfNote(const QuipnoteModelPtr &note) const
    {
        for (const auto &element : std::as_const(m_pane->m_items)) {
            // Notes are matched by pointer, not by row id, so another object for the same stored
            // note is not found. Headers give a null item and are skipped.
            if (auto item = itemOf(element); item && item->quipnote() == note)
                return item;
        }
        return nullptr;
    }

    QNRightView *m_pane;
    QNReminderPicker m_picker;
    // The cell whose chip opened the picker; its note is the one a pick writes.
    QPointer<QNRightCellView> m_reminderCell;
};

void QNRightView::setUpAttachments()
{
    // Must run before a face is wired or a picker is opened, as those methods use the handler
    // without a null check. The pane owns it as its QObject parent.
    m_attachmentHandler = new AttachmentHandler(this);
}

void QNRightView::setUpAttachmentsOnCellFace(QNRightCellContainerView *face)
{
    if (!face)
        return;
    // The actions are stored in views of the cells, so they hold the pane weakly and do nothing
    // once it is gone.
    QPointer<QNRightView> self(this);
    if (auto *expand = qobject_cast<QNRightCellExpandView *>(face)) {
        expand->attachmentView()->setDelegate(m_attachmentHandler);
        expand->attachmentView()->setDownloadTarget(this, [self](const QNAttachModelPtr &attach) {
            if (self)
                self->downloadAttachment(attach);
        });
        expand->reminderTimeView()->setAction(this, [self](QNReminderTimeView *chip) {
            if (self)
                self->reminderViewAction(chip);
        });
    } else {
        // A collapsed face gets no strip wiring here, and its chip leads to a different action,
        // which opens the note before the picker.
        face->reminderTimeView()->setAction(this, [self](QNReminderTimeView *chip) {
            if (self)
                self->collapseReminderViewAction(chip);
        });
    }
}

void QNRightView::attachmentViewOpenAction(QWidget *sender)
{
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = platform::L(QStringLiteral("Import"));
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.allowsMultipleSelection = true;
    const QStringList paths = platform::Prompter::current().runFilePanel(request);
    if (paths.isEmpty())
        return;
    QPointer<QWidget> view(sender);
    // The pane is the timer's context, so the call is dropped if the pane goes first. The view may
    // also vanish during the 400 ms, for instance when its cell is rebuilt, and then no files are
    // added.
    QTimer::singleShot(kAddAttachmentsDelayMs, this, [this, paths, view] {
        if (view)
            addAttachmentsAttachmentView(paths, view);
    });
}

void QNRightView::addAttachmentsAttachmentView(const QStringList &paths, QWidget *view)
{
    QNRightCellView *cell = noteCellOf(view);
    if (!cell || !cell->currentItem())
        return;
    // Both adapters end with this call, so the rules must not keep a reference to either of them.
    RowAdapter row(cell->currentItem());
    AttachmentHandler::PaneAdapter pane(this, cell);
    QNAttachmentRules::addAttachments(paths, row, pane);
}

void QNRightView::downloadAttachment(const QNAttachModelPtr &attach)
{
    if (!attach)
        return;
    QNAttachmentRules::downloadAttachment(attach, m_attachmentHandler->client());
}

void QNRightView::refreshAttachmentViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    if (QNRightCellContainerView *face = shownFace(this, cell, item))
        face->reloadAttachmentView();
}

void QNRightView::refreshReminderViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    if (QNRightCellContainerView *face = shownFace(this, cell, item)) {
        // Wires the face before its chip is reloaded, so a reminder that has just appeared already
        // answers clicks. This repeats at each refresh, so the wiring must bear being set again on
        // the same face.
        setUpAttachmentsOnCellFace(face);
        face->reloadReminderTimeView();
    }
}

void QNRightView::showDatePickerWithViewAttachViewIsMenuClick(QWidget *view, QWidget *attachView, bool isMenuClick)
{
    // One of the two views is enough. With only attachView there is no cell and the note passed on
    // is null; for a menu click the picker's notes then come from the selection.
    if (!view && !attachView)
        return;
    QNRightCellView *cell = noteCellOf(view);
    // Set before the picker opens, since reminderPickerNotes reads it for a chip click. A call
    // without a cell also clears the one left from the previous opening.
    m_attachmentHandler->m_reminderCell = cell;
    const QuipnoteModelPtr note = cell && cell->currentItem() ? cell->currentItem()->quipnote() : nullptr;
    m_attachmentHandler->m_picker.showDatePicker(view ? view : attachView, attachView, isMenuClick, note);
}

void QNRightView::reminderViewAction(QWidget *chip)
{
    // Applies only when the chip's direct parent is the expanded face; with any other parent just
    // the picker opens.
    if (auto *expand = qobject_cast<QNRightCellExpandView *>(chip ? chip->parentWidget() : nullptr))
        expand->stayEditTextView();
    showDatePickerWithViewAttachViewIsMenuClick(chip, nullptr, false);
}

void QNRightView::collapseReminderViewAction(QWidget *chip)
{
    QWidget *face = chip ? chip->parentWidget() : nullptr;
    auto *cell = qobject_cast<QNRightCellView *>(face ? face->parentWidget() : nullptr);
    if (!cell || !cell->currentItem())
        return;
    // Keeps hold of the row model, because the cell and the row number may both change when the
    // row is toggled below.
    const auto item = cell->currentItem();
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    toggleRowEditing(row, leftIdentifier() != 9);
    // The row is looked up again because toggling can shift rows, for instance when another open
    // note collapses or an empty one is removed.
    const int openedRow = rowOfItem(item);
    m_tableView->selectRowIndexes({openedRow}, false);
    QNRightCellView *opened = cellAtRow(openedRow);
    if (!opened)
        return;
    // Scrolling comes before the picker opens, so that its anchor is already in its final place.
    scrollToEntireVisible(opened);
    // A row taller than the view may have its chip out of sight: the popover then points at the note.
    QNRightCellExpandView *expand = opened->expandContainer();
    QWidget *anchor = expand ? static_cast<QWidget *>(expand->reminderTimeView()) : opened->collapseContainer();
    // Only a row strictly taller than the view changes the anchor: a row of 700 in a view of 500
    // anchors at the whole face, while one of 500 or less keeps the chip.
    if (expand && m_tableView->rectOfRow(openedRow).height() > m_tableView->visibleRect().height())
        anchor = expand;
    // Either anchor leads back to the opened cell through noteCellOf: the chip by its grandparent,
    // a face by its parent.
    showDatePickerWithViewAttachViewIsMenuClick(anchor, nullptr, false);
}
