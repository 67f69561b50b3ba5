// Dragging notes: reordering within a list, drops on the left list's rows
// and the notes' text for other applications.

#include "views/QNRightView.h"

#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "core/QNNoteStoreClient.h"
#include "platform/NotificationCenter.h"
#include "views/QNCellDragging.h"
#include "views/QNLeftViewCells.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTableRowView.h"
#include "views/QNTableView.h"
#include "views/QNTextView.h"

#include <QApplication>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Both bounds count, so identifiers 2 and 6 are colour lists while 1 and 7 are not.
bool isColourList(qint64 identifier)
{
    return identifier >= 2 && identifier <= 6;
}

// The row list with the moved elements taken out and put back, in order,
// at `at` of the list as it was (so they land in that gap).
template <typename T>
QList<T> movedInto(const QList<T> &list, const QList<T> &moved, qsizetype at)
{
    // Moved elements leave empty slots instead of being erased, so `at` still means the same gap
    // when elements above it move. With [A, B, C, D], moved [B] and `at` 3, the slots are A,
    // empty, C, D; B goes in at 3 and the result is A, C, B, D. Erasing B first would have put it
    // after D.
    QList<std::optional<T>> slots;
    slots.reserve(list.size() + moved.size());
    for (const T &element : list)
        slots.append(moved.contains(element) ? std::nullopt : std::optional<T>(element));
    // A gap outside the list is pulled to its nearest end, because inserting past the end of a
    // QList is not allowed.
    at = std::clamp<qsizetype>(at, 0, slots.size());
    for (qsizetype i = 0; i < moved.size(); ++i)
        slots.insert(at + i, moved.at(i));
    QList<T> result;
    result.reserve(list.size());
    for (const auto &slot : std::as_const(slots)) {
        if (slot)
            result.append(*slot);
    }
    return result;
}

} // namespace

void QNRightView::setUpNoteDrags()
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kRightItemDidDropToLeftNoti, nullptr, [this](const platform::Notification &notification) {
            // The notification carries a pair: the dragged row numbers first, the left list's row
            // model second. Any other shape is ignored.
            const QVariantList object = notification.userInfo.value(QStringLiteral("object")).toList();
            if (object.size() != 2 || !object.at(1).canConvert<QNLeftOutlineViewCellItemPtr>())
                return;
            QList<int> rows;
            for (const QVariant &index : object.at(0).toList()) {
                bool ok = false;
                const int row = index.toInt(&ok);
                // One index that is not a number drops the whole notification, so part of a drag
                // is never applied.
                if (!ok)
                    return;
                rows.append(row);
            }
            rightDidDropToLeft(rows, object.at(1).value<QNLeftOutlineViewCellItemPtr>());
        });
}

// Keeps the rows that hold a note, each once and in ascending order: {5, 2, 2} becomes {2, 5} when
// both are notes. Callers compare the size of the result with that of the input to detect rows
// that are repeated or hold no note.
QList<int> QNRightView::noteRowsAmongIndexes(const QList<int> &rows) const
{
    QList<int> noteRows;
    for (int row : rows) {
        if (itemAtRow(row) && !noteRows.contains(row))
            noteRows.append(row);
    }
    std::sort(noteRows.begin(), noteRows.end());
    return noteRows;
}

QMimeData *QNRightView::tableViewWriteRowsWithIndexesToPasteboard(QNTableView *, const QList<int> &rows)
{
    const QList<int> noteRows = noteRowsAmongIndexes(rows);
    // With no note among the rows there is nothing to put on the pasteboard, and the null return
    // says so.
    if (noteRows.isEmpty())
        return nullptr;
    auto *data = new QMimeData();
    // Only the row numbers travel with the drag, not the notes. They are read back by
    // `rowIndexesFromMimeData` when a drop is validated, and they mean something only while the
    // list keeps its order.
    data->setData(kDropToSortTypeKey, QNLTableMainCell::dragDataForRowIndexes(noteRows));
    data->setText(combinedTextForQuipnotes(noteRows));
    return data;
}

QImage QNRightView::tableViewDragImageForRowsWithIndexes(QNTableView *tableView, const QList<int> &rows,
                                                         const QPoint &viewportPoint, QPoint *hotSpot)
{
    if (auto *textView = qobject_cast<QNTextView *>(QApplication::focusWidget()))
        QNRightCellExpandView::clearTypingStringForTextView(textView);
    const QList<int> noteRows = noteRowsAmongIndexes(rows);
    if (noteRows.isEmpty())
        return QImage();
    const double width = tableView->viewport()->width();
    // The grabbed point in the cell under the pointer.
    const int pointerRow =
        tableView->rowAtPoint(QPointF(viewportPoint.x(), viewportPoint.y() + tableView->visibleRect().top()));
    QWidget *grabbed = tableView->viewAtRow(pointerRow);
    // With no cell under the pointer the grab point falls back to the middle of the width at y 0,
    // with a cell height of 0. In the stacked image below, that puts the hot spot at half the
    // bubble's height.
    const QPoint inCell = grabbed ? grabbed->mapFrom(tableView->viewport(), viewportPoint) : QPoint(int(width / 2), 0);
    const QSize cellSize = grabbed ? grabbed->size() : QSize(int(width), 0);

    const int row = noteRows.first();
    const QNRightTableViewCellItemPtr item = itemAtRow(row);
    // Laid out as if shown, never on screen.
    QNRightCellView cell;
    cell.setAttribute(Qt::WA_DontShowOnScreen);
    cell.resize(int(width), 20);
    cell.show();
    QImage image;
    QPoint spot;
    // A single expanded note is drawn as its whole expanded cell with a shadow. A collapsed note,
    // or several notes together, is drawn as the first note's collapsed bubble, with the number of
    // dragged notes passed along for the image.
    if (item->isExpanded() && noteRows.size() == 1) {
        cell.setRow(row);
        QNRightCellExpandView *expand = cell.ensureExpandContainer();
        // The cell is drawn without neighbours, which matches the two null items passed to the
        // height calculation below.
        expand->setIsAboveRowViewExpanded(false);
        expand->setIsBelowRowViewExpanded(false);
        cell.setContentWithItemEditable(item, false);
        expand->configFinishStateOnDraggingImage();
        const double height =
            QNRightCellView::heightWithItemRowTableWidthAboveItemBelowItem(item, row, width, nullptr, nullptr);
        // The height is rounded up so that a fractional last pixel row is not cut off the picture.
        cell.resize(int(width), int(std::ceil(height)));
        expand->bgView()->setIsSelected(true);
        image = QNCellDragging::shadowDraggingImage(cell.draggingCaptureImage());
        spot = QPoint(QNCellDragging::kShadowCellX, QNCellDragging::kShadowCellY) + inCell;
    } else {
        // The item is the live model of a row in the list, and this branch collapses it for the
        // drawing. Its two flags are saved here and put back at the end of the branch; an early
        // return in between would leave the row's model collapsed.
        const bool expanded = item->isExpanded();
        const bool audioExpanded = item->isAudioViewExpanded();
        item->setIsExpanded(false);
        cell.setContentWithItemEditable(item, false);
        cell.collapseContainer()->configFinishStateOnDraggingImage();
        // The cell and the height calculation are given the same row number, 1, rather than the
        // note's real row.
        cell.setRow(1);
        const double height = QNRightCellView::heightWithItemRow(item, 1);
        cell.resize(int(width), int(std::ceil(height)));
        const QRectF bubble = cell.collapseContainer()->bgView()->bgRect();
        image = QNCellDragging::draggingImageWithColorTagCount(cell.draggingCaptureImage(),
                                                               item->quipnote()->color_tag(), noteRows.size());
        // Across the bubble where it was grabbed; down by the grabbed point's
        // distance from the middle of its cell.
        const double y = bubble.height() / 2 + inCell.y() - cellSize.height() / 2.0;
        // For a bubble starting at x 12 and 40 high in a cell 60 high, a grab at (30, 45) gives x
        // 30 - 12 = 18 and y 20 + 45 - 30 = 35. Both are clamped to the bubble, so a grab beside
        // it holds its edge, and then shifted to where the bubble lies in the stacked image.
        spot = QPoint(QNCellDragging::kStackBubbleX + int(std::clamp(inCell.x() - bubble.left(), 0.0, bubble.width())),
                      QNCellDragging::kStackBubbleY + int(std::clamp(y, 0.0, bubble.height())));
        item->setIsExpanded(expanded);
        item->setIsAudioViewExpanded(audioExpanded);
    }
    if (hotSpot)
        *hotSpot = spot;
    return image;
}

// Makes the selection equal to the dragged notes and raises `m_draggingNotes`. Both kinds of drop
// check that flag, so without it reordering and drops on the left list are refused.
void QNRightView::tableViewDraggingSessionWillBeginAtPointForRowIndexes(QNTableView *tableView, const QPoint &,
                                                                        const QList<int> &rows)
{
    // The commands act on what is dragged; the press ends without a click.
    tableView->deselectAll();
    tableView->selectRowIndexes(noteRowsAmongIndexes(rows), false);
    tableView->setDidBeginDrag(true);
    setFocus(Qt::OtherFocusReason);
    m_draggingNotes = true;
}

void QNRightView::tableViewDraggingSessionEndedAtPointOperation(QNTableView *tableView, const QPoint &, int)
{
    m_draggingNotes = false;
    // The selection is read before any reload, so that it can be set again afterwards.
    const QList<int> selected = tableView->selectedRowIndexes();
    const auto visible = tableView->rowsInRect(tableView->visibleRect());
    if (visible.second == 0) {
        reloadTableView();
        tableView->selectRowIndexes(selected, false);
        return;
    }
    // Only a selection of exactly the first row gets this check. Its row view must exist and be a
    // child of the viewport; if it is merely hidden, it is shown again without a reload.
    if (selected == QList<int>{0}) {
        QNTableRowView *rowView = tableView->rowViewAtRow(0);
        ZVLogger::debug(QStringLiteral("rowView : %1, rowView's superview : %2, rowView is hidden : %3")
                            .arg(QString::number(quintptr(rowView), 16), rowView && rowView->parentWidget()
                                                                             ? rowView->parentWidget()->objectName()
                                                                             : QStringLiteral("(null)"))
                            .arg(rowView ? int(rowView->isHidden()) : 0));
        if (rowView && rowView->parentWidget() == tableView->viewport()) {
            if (rowView->isHidden())
                rowView->show();
        } else {
            // The first row lost its view during the drag: the table makes it again.
            reloadTableView();
            tableView->selectRowIndexes(selected, false);
        }
    }
}

// Returns the move action when the rows may be dropped in the gap above `row`, and 0 to refuse. It
// changes nothing, so it can be asked repeatedly during a drag.
int QNRightView::tableViewValidateDropProposedRow(QNTableView *tableView, const QMimeData *data, QObject *source,
                                                  int row)
{
    // Only rows of this table, dragged now, are moved; text from elsewhere is not a note.
    if (source != tableView || !m_draggingNotes || row < 0 || row > m_items.size())
        return 0;
    // These four lists, and search results, do not take a manual order.
    const qint64 list = leftIdentifier();
    if (list == 7 || list == 8 || list == 9 || list == 0 || searching())
        return 0;
    // The payload must parse, must not be empty, and must name only distinct note rows. Equal
    // sizes prove the last part, since the filter drops repeats and rows without a note.
    const std::optional<QList<int>> indexes = QNLTableMainCell::rowIndexesFromMimeData(data);
    if (!indexes || noteRowsAmongIndexes(*indexes).size() != indexes->size() || indexes->isEmpty())
        return 0;
    // When every row is selected, no row is left to move the others past.
    if (tableView->selectedRowIndexes().size() >= tableView->numberOfRows())
        return 0;
    return int(Qt::MoveAction);
}

bool QNRightView::tableViewAcceptDropRow(QNTableView *tableView, const QMimeData *data, QObject *source, int row)
{
    // The same test runs again at the drop. It also guarantees that the row numbers parse, so the
    // optional dereferenced next has a value.
    if (tableViewValidateDropProposedRow(tableView, data, source, row) == 0)
        return false;
    const QList<int> rows = noteRowsAmongIndexes(*QNLTableMainCell::rowIndexesFromMimeData(data));
    QList<QNRightTableViewCellItemPtr> moved;
    QList<QuipnoteModelPtr> notes;
    QList<QNRightRowElement> movedElements;
    for (int index : rows) {
        // The items are collected before the lists change, because the row numbers lose their
        // meaning once `m_items` is rearranged.
        moved.append(itemAtRow(index));
        notes.append(moved.last()->quipnote());
        movedElements.append(moved.last());
    }
    // The note the moved ones follow: the nearest row above the gap that is
    // not itself moved (the store places the notes after it).
    QNRightTableViewCellItemPtr above;
    for (int r = row - 1; r >= 0 && !above; --r) {
        const auto candidate = itemAtRow(r);
        if (candidate && !moved.contains(candidate))
            above = candidate;
    }
    // The gap is a position among the shown rows, so it is translated for `m_allQuips` through the
    // note above it. Dropping B and E of A, B, C, D, E at gap 3 finds C above, gives index 3, and
    // yields A, C, B, E, D. With no unmoved note above, the moved ones go to the front.
    const qsizetype fullIndex = above ? m_allQuips.indexOf(above) + 1 : 0;
    m_items = movedInto(m_items, movedElements, row);
    m_allQuips = movedInto(m_allQuips, moved, fullIndex);

    reloadTableView();
    QList<int> newRows;
    for (const auto &item : std::as_const(moved))
        newRows.append(rowOfItem(item));
    tableView->selectRowIndexes(newRows, true);
    // The lists are already rearranged here, with or without a client. A null second argument
    // tells the store that no note precedes the moved ones.
    if (QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr)
        client->changeOrderOfQuipnotesToQuipnote(notes, above ? above->quipnote() : QuipnoteModelPtr());
    return true;
}

// Runs a menu command by name through Qt's meta-object system and returns false when this class
// has no such method, so that callers can do the work themselves. `deleteCommand`, for example, is
// looked up as `deleteCommand(QObject*)`. The call is direct, so the command has finished when
// this returns.
bool QNRightView::performMenuCommand(const char *name)
{
    const QByteArray signature = QByteArray(name) + "(QObject*)";
    if (metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(this, name, Qt::DirectConnection, Q_ARG(QObject *, nullptr));
}

void QNRightView::rightDidDropToLeft(const QList<int> &rows, const QNLeftOutlineViewCellItemPtr &target)
{
    if (!target || !m_draggingNotes)
        return;
    const qint64 shown = leftIdentifier();
    const qint64 to = target->identifier();
    // A drop on the list already shown does nothing, and list 1 takes notes only from list 9.
    if (to == shown || (to == 1 && shown != 9))
        return;
    // Every index must name a note row of this list.
    const QList<int> noteRows = noteRowsAmongIndexes(rows);
    if (noteRows.isEmpty() || noteRows.size() != rows.size())
        return;
    // An exception from the drop is logged here and does not travel back through the notification
    // centre.
    try {
        applyDropOnLeftRow(noteRows, to, target->colorTag());
    } catch (const std::exception &error) {
        ZVLogger::error(QStringLiteral("drop on the left list failed: %1").arg(QString::fromUtf8(error.what())));
    }
}

// Works in three steps: set each note's new state and colour and send it to the store, run the
// command that belongs to the target list, then bring the left list, the empty notes and the
// buttons up to date. The rows must all hold notes, since the items are used without a null check.
void QNRightView::applyDropOnLeftRow(const QList<int> &rows, qint64 to, qint64 targetColor)
{
    const qint64 shown = leftIdentifier();
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    QList<QNRightTableViewCellItemPtr> dropped;
    QList<QNRightTableViewCellItemPtr> empties;
    for (int row : rows) {
        const auto item = itemAtRow(row);
        const auto note = item->quipnote();
        if (to == 1 || to == 8) {
            note->setState(1);
        } else if (isColourList(to)) {
            note->setColor_tag(targetColor);
            note->setState(1);
        } else if (to == 9) {
            note->setState(2);
        }
        // Items are kept rather than row numbers, because the commands below may remove rows.
        // Empty notes are not sent to the store; they wait until the command has run.
        dropped.append(item);
        if (item->isEmpty())
            empties.append(item);
        else if (client)
            client->updateQuipnote(note);
    }
    // The commands act on the selected rows: the dragged ones.
    m_tableView->selectRowIndexes(rows, false);

    if ((to == 1 || isColourList(to)) && shown == 9) {
        // The pane's own menu command is preferred; the direct removal is the fallback for when it
        // cannot be invoked. The branches for lists 7, 8 and 9 follow the same pattern.
        if (!performMenuCommand("menuRetore"))
            removeQuipItemsActionTypeNeedReload(dropped, 3, true);
    } else if (isColourList(to)) {
        // A recoloured note leaves the pane only when the pane shows a colour list outside a
        // search. Elsewhere it stays, and its row is redrawn with the new colour.
        if (isColourList(shown) && !searching()) {
            removeQuipItemsActionTypeNeedReload(dropped, 6, true);
        } else {
            m_tableView->reloadDataForRowIndexes(rows);
        }
    } else if (to == 7) {
        if (!performMenuCommand("menuAddRemindTime")) {
            // The date picker attaches to the selected row's cell, or to the table when that row
            // has no cell.
            QNRightCellView *cell = cellAtRow(m_tableView->selectedRow());
            showDatePickerWithViewAttachViewIsMenuClick(cell, cell ? nullptr : m_tableView, true);
        }
    } else if (to == 8) {
        if (!performMenuCommand("menuMakeFinish")) {
            for (const auto &item : std::as_const(dropped)) {
                // Notes already completed are skipped. Each row is looked up afresh, since
                // finishing one note may shift the others.
                if (!item->quipnote()->is_completed())
                    makeFinishWithItemCellFinish(item, cellAtRow(rowOfItem(item)), true);
            }
        }
    } else if (to == 9) {
        if (!performMenuCommand("deleteCommand"))
            removeQuipItemsActionTypeNeedReload(dropped, 1, true);
    }

    if (client)
        client->reloadLeftView();
    QList<QNRightTableViewCellItemPtr> leftEmpty;
    for (const auto &item : std::as_const(empties)) {
        // An empty note that the command already took out has no row any more. Only those still
        // listed are removed here.
        if (rowOfItem(item) >= 0)
            leftEmpty.append(item);
    }
    if (!leftEmpty.isEmpty())
        removeQuipItemsActionTypeNeedReload(leftEmpty, 2, true);
    refreshButtonsEnable();
}
