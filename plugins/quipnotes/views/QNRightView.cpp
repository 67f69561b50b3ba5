/*
 * Runs the note list pane: it turns the notes of the selected list or of a search into rows,
 * serves them to the table as its delegate, and passes the user's changes on to the note store
 * client. The central state is m_items, which holds header names and note row items in table
 * order; table row numbers are indexes into it, so a change to it has to be followed by the
 * matching table insert, removal or reload. The identifier of the selected list decides grouping,
 * sorting, filtering and whether notes can be edited. Editors store their text when they lose
 * focus, so code that replaces rows takes the focus away first. Attachments arrive later from a
 * background load, after the rows are already on screen.
 */
#include "views/QNRightView.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "QNBundle.h"
#include "QNMainViewController.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "attach/QNAttachmentRules.h"
#include "core/QNNoteStoreClient.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "views/QNInputView.h"
#include "views/QNRecordButton.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellHeaderRowView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightNoneQuipsView.h"
#include "views/QNRightRowView.h"
#include "views/QNRightTimeHeaderCell.h"
#include "views/QNTableView.h"
#include "views/QNTrashBottomView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QScrollBar>
#include <QUuid>
#include <algorithm>

namespace {

const QString kHeaderRowViewId = QStringLiteral("QNRightCellHeaderRowView");
const QString kNoteRowViewId = QStringLiteral("QNRightRowView");
const QString kHeaderCellId = QStringLiteral("QNRightTimeHeaderCellIndentifier");
const QString kExpandCellId = QStringLiteral("QNRightExpandCellIndentifier");
const QString kCollapseCellId = QStringLiteral("QNRightCollapseCellIndentifier");
const QString kShowFinishedKey = QStringLiteral("QNShowFinishedQuips");

double nowSeconds()
{
    // Dividing as a double keeps the fraction: 1500 ms becomes 1.5. Note times set from this are
    // therefore seconds, not milliseconds.
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

// Rows of these lists sit under date headers: 7 by due time, 8 by completed time, 9 by deleted
// time. Headers take up row numbers there, so a note's position in a query result is not its row.
bool isGroupedList(qint64 identifier)
{
    return identifier == 7 || identifier == 8 || identifier == 9;
}

// The colour of a new note made in a list.
qint64 colorTagForNewNoteInList(qint64 identifier)
{
    // Lists 3 to 6 give their own colour and the rest fall back to 4. The steps are not even: list
    // 5 gives 3, but list 6 gives 5, because 4 is the default that lists such as 1, 2 and 7 use.
    switch (identifier) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 5;
    default:
        return 4;
    }
}

// One new row model per note, in order.
QList<QNRightTableViewCellItemPtr> rowItemsForNotes(const QList<QuipnoteModelPtr> &notes)
{
    QList<QNRightTableViewCellItemPtr> rowItems;
    rowItems.reserve(notes.size());
    for (const auto &note : notes) {
        // Null notes are dropped here, so the result can be shorter than the input, and the code
        // that takes these rows can use quipnote() without a null check.
        if (!note)
            continue;
        auto rowItem = std::make_shared<QNRightTableViewCellItem>();
        rowItem->setQuipnote(note);
        rowItems.append(rowItem);
    }
    return rowItems;
}

} // namespace

// The background attachment load: the client is reached under the mutex,
// and a cancelled load makes no further call.
struct QNRightView::AttachmentLoad
{
    // Held by the worker for the length of one store query and by cancelAttachmentLoads while it
    // cancels. Cancelling thus waits for a query under way, and afterwards the worker cannot reach
    // the client.
    QMutex mutex;
    // Borrowed from the main controller, and set to null on cancel so that no pointer outlives the
    // client's use here.
    QNNoteStoreClient *client = nullptr;
    bool cancelled = false;
};

// The child views come first because the later steps reach into them: disableRecordButton uses the
// input view, and refreshButtonsEnable uses both the empty-list view and the table.
QNRightView::QNRightView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNRightView"));
    // The pane has to be able to hold the focus itself: keyPressEvent needs it for Return, and
    // several methods call setFocus on the pane to end an open editor.
    setFocusPolicy(Qt::StrongFocus);

    m_tableView = new QNTableView(this);
    m_tableView->setDelegate(this);
    QPalette tablePalette = m_tableView->viewport()->palette();
    tablePalette.setColor(QPalette::Window, QColor::fromRgbF(0.98f, 0.98f, 0.98f));
    m_tableView->viewport()->setPalette(tablePalette);
    m_tableView->viewport()->setAutoFillBackground(true);
    connect(m_tableView, &QNTableView::boundsChanged, this, &QNRightView::scrollViewContentBoundsDidChange);
    connect(m_tableView, &QNTableView::frameChanged, this, &QNRightView::scrollViewContentFrameDidChange);

    m_tableRightMenu = new QMenu(this);

    m_inputView = new QNInputView(this);
    connect(m_inputView->addButton(), &QPushButton::clicked, this, [this] { addButtonAction(); });
    m_inputView->addButton()->setToolTip(QNLocalized(QStringLiteral("QNNewQuip")));

    m_trashBottomView = new QNTrashBottomView(this);
    m_trashBottomView->hide();

    m_noQuipsView = new QNRightNoneQuipsView(this);
    m_noQuipsView->hide();

    setUpCommands();
    setUpAttachments();
    setUpRecording();
    setUpPlayback();
    setUpNoteDrags();

    // A stored 2 hides finished notes and anything else shows them; navShowFinishedButtonDidClick
    // writes 1 or 2.
    m_isShowedAllFinished = platform::UserDefaults::standard().integerForKey(kShowFinishedKey) != 2;
    disableRecordButton();
    refreshButtonsEnable();

    auto &center = platform::NotificationCenter::defaultCenter();
    for (const QString &name : {QNNoteStoreClient::ZVLoginSuccess, QNNoteStoreClient::ZVLogoutSuccess,
                                QNNoteStoreClient::ZVCloudSyncQuipnotesSwitchChanged}) {
        center.addObserver(this, name, nullptr, [this](const platform::Notification &) {
            // The refresh touches widgets, so it is sent to the main thread whatever thread posts
            // the notification.
            platform::Dispatch::main([this] { cloudAcountInfoChanged(); }, this);
        });
    }
    resizeAllSubviews();
}

QNRightView::~QNRightView()
{
    // Nothing reports to the pane once it is going.
    endEditingAndLoads();
    // Set after the editors have ended, because rightExpandCellTextDidEndEditing returns at once
    // when this is true and the last text would not be stored. Reports that come later in the
    // teardown are then ignored.
    m_destroying = true;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The table is a child widget, so QWidget's destructor deletes it after this class's members
    // are gone. It must not still call the pane as its delegate by then.
    m_tableView->setDelegate(nullptr);
}

QNMainViewController *QNRightView::mainController() const
{
    return m_mainController;
}

void QNRightView::setMainController(QNMainViewController *controller)
{
    m_mainController = controller;
}

// The controller's text wins; the pane's own global search text counts when there is no controller
// or its text is empty. Clearing m_globalSearchText alone therefore does not end a search that the
// controller still reports.
QString QNRightView::searchText() const
{
    if (m_mainController) {
        const QString text = m_mainController->searchText();
        if (!text.isEmpty())
            return text;
    }
    return m_globalSearchText;
}

// ---- row list helpers ----

QNRightTableViewCellItemPtr QNRightView::itemOf(const QNRightRowElement &element)
{
    // A row element holds either a header's name or a note's row item. Headers come back as null,
    // which callers use to skip them.
    if (const auto *item = std::get_if<QNRightTableViewCellItemPtr>(&element))
        return *item;
    return nullptr;
}

QNRightTableViewCellItemPtr QNRightView::itemAtRow(int row) const
{
    if (row < 0 || row >= m_items.size())
        return nullptr;
    return itemOf(m_items.at(row));
}

int QNRightView::rowOfItem(const QNRightTableViewCellItemPtr &item) const
{
    // Without this check a null item would match the first header, since itemOf gives null for
    // headers too.
    if (!item)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        // Rows are matched by pointer, not by note id. A new row item made for the same note is
        // not found and gives -1.
        if (itemOf(m_items.at(i)) == item)
            return i;
    }
    return -1;
}

// Gives the neighbour whether it is a header or a note. An item that is not in the list and one in
// the first row both give nullopt.
std::optional<QNRightRowElement> QNRightView::elementAbove(const QNRightTableViewCellItemPtr &item) const
{
    const int row = rowOfItem(item);
    if (row <= 0)
        return std::nullopt;
    return m_items.at(row - 1);
}

std::optional<QNRightRowElement> QNRightView::elementBelow(const QNRightTableViewCellItemPtr &item) const
{
    const int row = rowOfItem(item);
    if (row < 0 || row + 1 >= m_items.size())
        return std::nullopt;
    return m_items.at(row + 1);
}

// Null can mean a header above, no row above, or an item not in the list. Code that must tell a
// header from the end of the list uses elementAbove instead.
QNRightTableViewCellItemPtr QNRightView::aboveOfItem(const QNRightTableViewCellItemPtr &item) const
{
    const auto above = elementAbove(item);
    return above ? itemOf(*above) : nullptr;
}

QNRightTableViewCellItemPtr QNRightView::belowOfItem(const QNRightTableViewCellItemPtr &item) const
{
    const auto below = elementBelow(item);
    return below ? itemOf(*below) : nullptr;
}

QNRightCellView *QNRightView::cellAtRow(int row) const
{
    // The cast gives null for a header's cell as well as for a row without a view, so callers
    // check the result before use.
    return qobject_cast<QNRightCellView *>(m_tableView->viewAtRow(row));
}

// ---- loading ----

QList<QuipnoteModelPtr> QNRightView::endEditingKeepingEdits(const QList<QuipnoteModelPtr> &notes)
{
    // The query of a new list may have left before an open editor stored its
    // text: the edited note itself stands in for its older copy.
    m_lastStoredNote.reset();
    // Taking the focus away ends the editor. If its text had changed,
    // rightExpandCellTextDidEndEditing stores the note and leaves it in m_lastStoredNote, which is
    // read right after this.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const QuipnoteModelPtr edited = m_lastStoredNote;
    m_lastStoredNote.reset();
    // Either nothing was stored or the note has no store id to match by, so the given list stands
    // as it is.
    if (!edited || edited->autoincrement_id() <= 0)
        return notes;
    QList<QuipnoteModelPtr> latest = notes;
    // The edited note is swapped in place, so order and length stay the same. With ids 4, 9, 12
    // and an edit of 9, the second entry is replaced; an edited note that is not in the list is
    // not added.
    for (auto &note : latest) {
        if (note && note->autoincrement_id() == edited->autoincrement_id())
            note = edited;
    }
    return latest;
}

void QNRightView::reloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &givenNotes,
                                                      const QNLeftOutlineViewCellItemPtr &item)
{
    // No recording outlives the list it started in.
    if (recordButtonIsRecording())
        stopRecordAction();
    // Done while the old rows and the old list item are still in place, because ending an editor
    // reports back through its cell and may store the note.
    const QList<QuipnoteModelPtr> notes = endEditingKeepingEdits(givenNotes);
    m_currentQuipnotes = notes;
    m_showingSearchResults = false;
    m_searchedNotes.clear();
    pauseVoicePlayer();
    m_leftItem = item;
    m_navTitle = item ? item->title() : QString();
    Q_EMIT navTitleChanged(m_navTitle);
    m_expandQuipsArray.clear();
    // Must be emptied before the grouping below: resortRowItemsAndGroupByDate fills it only when
    // it is empty, and the previous list's rows would otherwise stay in it.
    m_allQuips.clear();
    bool noFinished = true;
    const qint64 identifier = leftIdentifier();
    // These lists keep the order of the query. Finished notes hidden from the rows stay in
    // m_allQuips: for A, B (finished), C with finished notes hidden, m_allQuips holds three items
    // and m_items holds A and C.
    if (identifier >= 1 && identifier <= 6) {
        QList<QNRightRowElement> rows;
        m_allQuips = rowItemsForNotes(notes);
        for (const auto &rowItem : std::as_const(m_allQuips)) {
            if (rowItem->quipnote()->is_completed()) {
                noFinished = false;
                if (!m_isShowedAllFinished)
                    continue;
            }
            rows.append(rowItem);
        }
        m_items = rows;
        reloadTableView();
    } else if (identifier == 7) {
        // Counted from the notes rather than the rows, since grouping leaves finished notes out
        // while they are hidden and the button must still be there to bring them back.
        noFinished = std::none_of(notes.begin(), notes.end(), [](const auto &n) { return n && n->is_completed(); });
        m_items = resortItemsAndGroupByDate(notes);
        reloadTableView();
    } else if (identifier == 8 || identifier == 9) {
        m_items = resortItemsAndGroupByDate(notes);
        reloadTableView();
    }
    m_tableView->scrollToBeginning();
    // With false no new query is asked for, because the rows have just been set; this just clears
    // the search text and asks for the field to be cleared.
    clearSearchFieldReloadBlock(false, {});
    refreshButtonsEnable();
    resizeAllSubviews();
    // The expand-all choice carries over from the list before. Its call also refills
    // m_expandQuipsArray, which was emptied above.
    if (m_isExpandedAll)
        expandOrCollapseAllQuips(true);
    // Lists 8 and 9 do not filter by the finished state, so the button has no use there.
    hiddenShowFinishedButton(noFinished || identifier == 8 || identifier == 9);
    // Comes last because the load takes its jobs from m_items as it stands now. The rows appear
    // first and get their attachments when the load ends.
    reloadAttachs();
}

// Shows search results as a plain list without headers. Empty text ends the search and rebuilds
// the selected list from the notes kept when the search began, with the changes made since.
void QNRightView::reloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &givenNotes, const QString &text)
{
    const QList<QuipnoteModelPtr> notes = endEditingKeepingEdits(givenNotes);
    pauseVoicePlayer();
    // Has to run before m_items is replaced, because it reads the notes out of the result rows now
    // shown.
    rememberSearchedRows();
    if (text.isEmpty()) {
        m_globalSearchText.clear();
        // The kept notes are worked out before the call begins. The called method empties
        // m_searchedNotes, which they depend on.
        reloadWithModelsAndLeftSelectedItem(keptNotesWithSearchChanges(), m_leftItem);
        return;
    }
    m_globalSearchText = text;
    // Taken when a search begins and not for a further search text, as the rows would then be
    // earlier search results instead of the list's notes.
    if (!m_showingSearchResults)
        m_currentQuipnotes = notesOfShownList();
    m_showingSearchResults = true;
    // Each stored result is noted by id, so that a copy changed during the search can replace the
    // one kept from before it.
    for (const auto &note : notes) {
        if (note && note->autoincrement_id() > 0)
            m_searchedNotes.insert(note->autoincrement_id(), note);
    }
    m_allQuips.clear();
    m_expandQuipsArray.clear();
    hiddenShowFinishedButton(true);
    m_navTitle = QNLocalized(QStringLiteral("SearchResult"));
    Q_EMIT navTitleChanged(m_navTitle);
    QList<QNRightRowElement> rows;
    for (const auto &rowItem : rowItemsForNotes(notes))
        rows.append(rowItem);
    m_items = rows;
    reloadTableView();
    m_tableView->scrollToBeginning();
    reloadAttachs();
}

// Plain lists have no header names and get an empty string. In a grouped list an empty name makes
// resortRowItemsAndGroupByDate leave the row out.
QString QNRightView::headerNameForItem(const QNRightTableViewCellItemPtr &item) const
{
    switch (leftIdentifier()) {
    case 9:
        return item->trashTimeHeaderName();
    case 7:
        return item->scheduleTimeHeaderName();
    case 8:
        return item->completedTimeHeaderName();
    default:
        return {};
    }
}

// Used to order the groups, not the rows: the first row put into a group gives the group its date.
// Plain lists give an invalid date, which the ordering counts as 0.
QDateTime QNRightView::groupDateForItem(const QNRightTableViewCellItemPtr &item) const
{
    const auto note = item->quipnote();
    switch (leftIdentifier()) {
    case 7:
        // A reminder without a due date is grouped by its reminder time.
        return QNRightTableViewCellItem::dateFromTime(note->due_time() != 0 ? note->due_time() : note->reminder_time());
    case 8:
        return QNRightTableViewCellItem::dateFromTime(note->completed_time());
    case 9:
        return QNRightTableViewCellItem::dateFromTime(note->deleted_time());
    default:
        return {};
    }
}

QList<QNRightRowElement> QNRightView::resortItemsAndGroupByDate(const QList<QuipnoteModelPtr> &notes)
{
    return resortRowItemsAndGroupByDate(rowItemsForNotes(notes));
}

// Strips the headers but keeps the same row item objects, so their expanded state, their
// attachments and their entries in m_expandQuipsArray survive a regroup. The overload taking notes
// makes new items.
QList<QNRightRowElement> QNRightView::resortItemsAndGroupByDate(const QList<QNRightRowElement> &rows)
{
    QList<QNRightTableViewCellItemPtr> rowItems;
    for (const auto &element : rows) {
        if (auto rowItem = itemOf(element))
            rowItems.append(rowItem);
    }
    return resortRowItemsAndGroupByDate(rowItems);
}

// Filters the rows, sorts them, collects them into groups by header name, sorts the groups, then
// flattens each into its name followed by its rows. A group is made together with its first row,
// so there are no empty headers. Both sorts are stable: rows with equal times keep the order they
// came in.
QList<QNRightRowElement> QNRightView::resortRowItemsAndGroupByDate(const QList<QNRightTableViewCellItemPtr> &rowItems)
{
    const qint64 identifier = leftIdentifier();
    // A search shows finished notes whatever the setting, and lists 8 and 9 ignore the setting.
    const bool hideFinished = identifier != 8 && identifier != 9 && !m_isShowedAllFinished && !searching();
    QList<QNRightTableViewCellItemPtr> shown;
    shown.reserve(rowItems.size());
    for (const auto &rowItem : rowItems) {
        if (!(hideFinished && rowItem->quipnote()->is_completed()))
            shown.append(rowItem);
    }
    // Takes the unfiltered rows, and just when nothing is there yet. A regroup passes in the shown
    // rows alone, and overwriting here would lose the finished notes that are hidden.
    if (m_allQuips.isEmpty())
        m_allQuips = rowItems;

    // In list 7 a note with a reminder but no due time has the key 0, so it comes before the rows
    // of its group that have a due time.
    auto key = [identifier](const QNRightTableViewCellItemPtr &rowItem) {
        const auto note = rowItem->quipnote();
        switch (identifier) {
        case 9:
            return note->deleted_time();
        case 7:
            return note->due_time();
        case 8:
            return note->completed_time();
        default:
            return 0.0;
        }
    };
    // The scheduled list runs from the earliest time to the latest; lists 8 and 9 show the latest
    // first.
    if (identifier == 7)
        std::stable_sort(shown.begin(), shown.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
    else if (identifier == 8 || identifier == 9)
        std::stable_sort(shown.begin(), shown.end(), [&](const auto &a, const auto &b) { return key(a) > key(b); });

    struct Group
    {
        QString name;
        QDateTime date;
        QList<QNRightTableViewCellItemPtr> rows;
    };
    QList<Group> groups;
    // Maps a header name to its position in groups. The positions hold because groups is just
    // appended to until this loop ends; the sorting comes after it.
    QHash<QString, int> groupIndex;
    for (const auto &rowItem : std::as_const(shown)) {
        const QString name = headerNameForItem(rowItem);
        // A row without a header name has no group to go into, so it is logged and is missing from
        // the returned list.
        if (name.isEmpty()) {
            ZVLogger::error(QStringLiteral("错误：itemHeaderTimeName 为空."));
            continue;
        }
        auto it = groupIndex.constFind(name);
        if (it == groupIndex.constEnd()) {
            groupIndex.insert(name, int(groups.size()));
            groups.append({name, groupDateForItem(rowItem), {rowItem}});
        } else {
            groups[*it].rows.append(rowItem);
        }
    }
    // Overdue notes sit in "Today" whatever their date: that group comes first in the scheduled list.
    const QString today = QNLocalized(QStringLiteral("Today"));
    // A group without a valid date counts as 0. That puts it behind the dated groups in lists 8
    // and 9, which run from high to low, and right after today's group in list 7.
    auto groupKey = [&](const Group &g) -> qint64 {
        if (identifier == 7 && g.name == today)
            return std::numeric_limits<qint64>::min();
        return g.date.isValid() ? g.date.toMSecsSinceEpoch() : 0;
    };
    if (identifier == 7)
        std::stable_sort(groups.begin(), groups.end(),
                         [&](const Group &a, const Group &b) { return groupKey(a) < groupKey(b); });
    else
        std::stable_sort(groups.begin(), groups.end(),
                         [&](const Group &a, const Group &b) { return groupKey(a) > groupKey(b); });
    QList<QNRightRowElement> result;
    // One slot per shown row and one per header: five rows in two groups make seven elements.
    result.reserve(shown.size() + groups.size());
    for (const Group &group : std::as_const(groups)) {
        result.append(group.name);
        for (const auto &rowItem : group.rows)
            result.append(rowItem);
    }
    return result;
}

// ---- refreshing ----

void QNRightView::reloadTableView()
{
    // Goes first because it may show the table and give it its size, which should be settled
    // before the rows are loaded.
    refreshButtonsEnable();
    m_tableView->reloadData();
}

void QNRightView::reloadTableViewVisibleRect()
{
    const int rows = m_tableView->numberOfRows();
    const auto [first, length] = m_tableView->rowsInRect(m_tableView->visibleRect());
    // Also covers the empty table: with no rows, first is at least 0 and the limit is -1.
    if (first > rows - 1)
        return;
    // Rows around the visible ones are refreshed as well, half of the padding above and the rest
    // below. With first 30, length 12 and a padding of 20, the window starts at 20 and spans 32
    // rows, 20 to 51. Near the top the start stops at 0 but the count stays length plus padding,
    // and the end is capped by the number of rows.
    const int pad = m_isExpandedAll ? 100 : 20;
    const int half = pad / 2;
    const int start = first < half ? 0 : first - half;
    const int count = std::min(rows - start, length + pad);
    QList<int> window;
    for (int row = start; row < start + count; ++row)
        window.append(row);
    m_tableView->reloadDataForRowIndexes(window);
    m_tableView->noteHeightOfRowsWithIndexesChanged(window);
}

void QNRightView::endEditingAndLoads()
{
    // An editor still open ends, and stores its text, while the pane and the client are whole.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    cancelAttachmentLoads();
}

// Returns once a query in progress has ended, because the worker holds the mutex during it. The
// load object stays in m_attachmentLoad: its final step still runs on the main thread, clears
// m_isLoadingAttachs and emits attachmentsLoaded, unless a newer load has taken its place.
void QNRightView::cancelAttachmentLoads()
{
    if (!m_attachmentLoad)
        return;
    QMutexLocker lock(&m_attachmentLoad->mutex);
    m_attachmentLoad->cancelled = true;
    m_attachmentLoad->client = nullptr;
}

void QNRightView::reloadAttachs()
{
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    if (!client)
        return;
    cancelAttachmentLoads();
    auto load = std::make_shared<AttachmentLoad>();
    load->client = client;
    // The pointer also identifies the load: the final step compares it with the load it belongs
    // to, so results of a replaced load are thrown away.
    m_attachmentLoad = load;
    m_isLoadingAttachs = true;
    // The worker reads copies of the notes' identities only; the rows are
    // changed back on the main thread.
    struct Job
    {
        QNRightTableViewCellItemPtr item;
        QuipnoteModelPtr identity;
    };
    QList<Job> jobs;
    for (const auto &element : std::as_const(m_items)) {
        if (auto rowItem = itemOf(element)) {
            auto identity = std::make_shared<QuipnoteModel>();
            identity->setAutoincrement_id(rowItem->quipnote()->autoincrement_id());
            identity->setLocal_uuid(rowItem->quipnote()->local_uuid());
            jobs.append({rowItem, identity});
        }
    }
    // The pane may be gone by the time the load ends. The pointer is tested on the main thread,
    // where widgets are destroyed.
    QPointer<QNRightView> self(this);
    platform::Dispatch::global([self, load, jobs] {
        QList<std::pair<QNRightTableViewCellItemPtr, QList<QNAttachModelPtr>>> results;
        for (const Job &job : jobs) {
            // Locked for one note at a time, so a cancel on the main thread waits for a single
            // query at most and not for the whole list.
            QMutexLocker lock(&load->mutex);
            if (load->cancelled || !load->client)
                break;
            // A note without a store id has no attachments in the store to ask for.
            if (job.identity->autoincrement_id() <= 0)
                continue;
            // A query without a result leaves the row's present attachments alone, while an empty
            // result clears them.
            if (const auto attachs = load->client->attachsForQuipnote(job.identity))
                results.append({job.item, *attachs});
        }
        platform::Dispatch::main(
            [self, load, results] {
                // A replaced load leaves the loading flag and the signal to the newer one, which
                // is still running or has its own final step to come.
                if (!self || self->m_attachmentLoad != load)
                    return;
                for (const auto &[rowItem, attachs] : results)
                    rowItem->setAttachs(attachs);
                // Cleared before the signal goes out: removeEmptyQuipnotes runs again from
                // attachmentsLoaded and would go on waiting if the flag were still set.
                self->m_isLoadingAttachs = false;
                // A cancelled load still hands over what it had read, but does not redraw the
                // rows.
                if (!load->cancelled)
                    self->reloadTableViewVisibleRect();
                Q_EMIT self->attachmentsLoaded();
            },
            self.data());
    });
}

// With relative set the rows directly above and below are refreshed too, since an expanded row's
// height and edges depend on its neighbours. Row 5 refreshes 4, 5 and 6; row 0 refreshes 0 and 1.
// An item that is no longer in the list is ignored.
void QNRightView::reloadCellWithItemRelativeAnimation(const QNRightTableViewCellItemPtr &item, bool relative,
                                                      bool animation)
{
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    try {
        QList<int> rows;
        if (relative && row > 0)
            rows.append(row - 1);
        rows.append(row);
        if (relative && row + 1 < m_items.size())
            rows.append(row + 1);
        // Heights first, so the views asked for next get the new row frames.
        m_tableView->noteHeightOfRowsWithIndexesChanged(rows, animation ? QNTableView::AnimatedHeightMs : 0);
        m_tableView->reloadDataForRowIndexes(rows);
        m_tableView->viewport()->update();
    } catch (const std::exception &error) {
        ZVLogger::debug(QStringLiteral("cell刷新错误 %1").arg(QString::fromUtf8(error.what())));
    }
}

// The element must already be in m_items at this row, because the table gets its row count,
// heights and views from there.
void QNRightView::insertQuipAtRow(int row)
{
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexes({row});
    m_tableView->endUpdates();
}

// The indexes are the rows' places before the removal, although m_items has already lost them.
void QNRightView::removeQuipsAtRowIndexes(const QList<int> &rows)
{
    m_tableView->beginUpdates();
    m_tableView->removeRowsAtIndexes(rows);
    m_tableView->endUpdates();
}

void QNRightView::scrollToEntireVisible(QWidget *cellView)
{
    const int row = m_tableView->rowForView(cellView);
    if (row < 0)
        return;
    const QRectF frame = m_tableView->rectOfRow(row);
    const QRectF visible = m_tableView->visibleRect();
    if (visible.contains(frame))
        return;
    // A row taller than the view cannot fit, so its top part is shown: for a row of 800 in a view
    // of 500, the first 500 are scrolled to.
    if (frame.height() > visible.height())
        m_tableView->scrollRectToVisible(QRectF(frame.left(), frame.top(), frame.width(), visible.height()));
    else
        m_tableView->scrollRectToVisible(frame);
}

// ---- removals ----

bool QNRightView::deleteAttachmentFileInSharedFolder(const QNAttachModelPtr &attach) const
{
    // True means that no file is left to delete, which includes a null attachment, an empty path
    // and a file already gone. False means the file was refused or could not be removed.
    const QString path = attach ? attach->local_path() : QString();
    if (path.isEmpty())
        return true;
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    // Canonical paths have links and ".." resolved, so the comparison below is between the real
    // places of the folder and the file.
    const QString shared = QFileInfo(NSApplicationZorvia::applicationSharedFolder()).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    // The added slash keeps a sibling folder such as "shared2" from passing as "shared". An empty
    // folder path has to be refused by itself, since the prefix would then be a bare slash and
    // match any absolute path.
    if (shared.isEmpty() || !canonical.startsWith(shared + QLatin1Char('/'))) {
        ZVLogger::error(QStringLiteral("附件删除失败--%1 is outside the shared folder").arg(path));
        return false;
    }
    QFile victim(canonical);
    if (!victim.remove()) {
        ZVLogger::error(QStringLiteral("附件删除失败--%1").arg(victim.errorString()));
        return false;
    }
    return true;
}

// Takes rows off the list and carries out the store work that goes with the action. Types 1, 3 and
// 6 update the note and drop it from m_allQuips, 4 and 5 just update it, and 2 removes it from the
// store with its attachment files. Other types, such as the 0 and 7 used in this class, just take
// the row away. Callers change the note first, because the update stores it as it stands.
void QNRightView::removeQuipItemsActionTypeNeedReload(const QList<QNRightTableViewCellItemPtr> &rows, int actionType,
                                                      bool needReload)
{
    if (rows.isEmpty())
        return;
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    const qsizetype n = rows.size();
    const qsizetype m = m_items.size();
    // The table needs row numbers from before the removal, but m_items shrinks during the loop.
    // When rows 2 and 4 go, the second already sits at 3 in m_items, while the snapshot still
    // gives 4.
    const QList<QNRightRowElement> snapshot = m_items;
    auto snapshotIndex = [&snapshot](const QNRightRowElement &element) -> int {
        for (int i = 0; i < snapshot.size(); ++i) {
            if (snapshot.at(i) == element)
                return i;
        }
        return -1;
    };
    QList<int> removedRows;
    QList<QNRightTableViewCellItemPtr> neighbours;
    for (const auto &rowItem : rows) {
        if (!rowItem)
            continue;
        // Neighbours are read from the shrinking list on purpose. With a header at 0, notes at 1
        // and 2 and a header at 3, removing both notes goes like this: the first still has a note
        // below it, so the header stays; the second sees a header on both sides, and header 0 goes
        // with it.
        const auto above = elementAbove(rowItem);
        const auto below = elementBelow(rowItem);
        const int index = snapshotIndex(rowItem);
        if (index >= 0 && !removedRows.contains(index))
            removedRows.append(index);
        const auto note = rowItem->quipnote();
        // During a search a deleted note is marked with null, so that keptNotesWithSearchChanges
        // leaves it out when the list comes back.
        if (m_showingSearchResults && note->autoincrement_id() > 0)
            m_searchedNotes.insert(note->autoincrement_id(), actionType == 2 ? nullptr : note);
        switch (actionType) {
        case 1:
        case 3:
        case 6:
            m_allQuips.removeAll(rowItem);
            if (client && note->autoincrement_id() > 0)
                client->updateQuipnote(note);
            break;
        case 4:
        case 5:
            if (client && note->autoincrement_id() > 0)
                client->updateQuipnote(note);
            break;
        case 2:
            m_allQuips.removeAll(rowItem);
            // A note never stored has nothing in the store to remove.
            if (client && note->autoincrement_id() > 0)
                client->removeQuipnote(note);
            for (const auto &attach : rowItem->attachs())
                deleteAttachmentFileInSharedFolder(attach);
            break;
        default:
            break;
        }
        const int current = rowOfItem(rowItem);
        if (current >= 0)
            m_items.removeAt(current);
        if (n != m && (above || below)) {
            const bool aboveIsHeader = above && isHeader(*above);
            const bool belowIsHeaderOrNone = !below || isHeader(*below);
            if (aboveIsHeader && belowIsHeaderOrNone) {
                const int headerRow = int(m_items.indexOf(*above));
                if (headerRow >= 0) {
                    const int headerIndex = snapshotIndex(*above);
                    m_items.removeAt(headerRow);
                    if (headerIndex >= 0 && !removedRows.contains(headerIndex))
                        removedRows.append(headerIndex);
                }
            } else if (!aboveIsHeader && needReload && !(below && isHeader(*below))) {
                // Collects the remaining neighbours that need a redraw: expanded ones, whose look
                // depends on the rows beside them, and those in first place, because the row
                // number also goes into a row's height and cell. Rows that are themselves being
                // removed are passed over.
                const auto aboveItem = above ? itemOf(*above) : nullptr;
                const auto belowItem = below ? itemOf(*below) : nullptr;
                if (aboveItem && !rows.contains(aboveItem) && !neighbours.contains(aboveItem) &&
                    (index == 1 || aboveItem->isExpanded()))
                    neighbours.append(aboveItem);
                if (belowItem && !rows.contains(belowItem) && !neighbours.contains(belowItem) &&
                    (belowItem->isExpanded() || rowOfItem(belowItem) == 0))
                    neighbours.append(belowItem);
            }
        }
    }
    // Removed rows must leave this list too: resetExpandButtonStateWithItem compares its size with
    // that of m_items to tell whether everything is expanded.
    m_expandQuipsArray.erase(std::remove_if(m_expandQuipsArray.begin(), m_expandQuipsArray.end(),
                                            [&rows](const auto &e) { return rows.contains(e); }),
                             m_expandQuipsArray.end());
    // Equal counts are taken to mean that the whole list goes, and a plain reload is enough. In a
    // grouped list the headers make m larger, so emptying it takes the other branch.
    if (n == m) {
        m_tableView->reloadData();
        if (m_isShowedAllFinished && !m_showFinishedButtonHidden)
            hiddenShowFinishedButton(true);
    } else {
        removeQuipsAtRowIndexes(removedRows);
        // Done after the table has dropped its rows, because the neighbours are looked up by their
        // new places in m_items.
        for (const auto &neighbour : std::as_const(neighbours))
            reloadCellWithItemRelativeAnimation(neighbour, false, false);
        const bool anyFinished = std::any_of(m_items.begin(), m_items.end(), [](const QNRightRowElement &e) {
            auto rowItem = itemOf(e);
            return rowItem && rowItem->quipnote()->is_completed();
        });
        // Looked at while finished notes are shown; while they are hidden, m_items cannot tell
        // whether there are some.
        if (m_isShowedAllFinished && !m_showFinishedButtonHidden && !anyFinished)
            hiddenShowFinishedButton(true);
    }
    if (client)
        client->reloadLeftView();
    refreshButtonsEnable();
}

void QNRightView::removeEmptyQuipnotes()
{
    if (m_isLoadingAttachs) {
        // Never while a load may still fill the rows: try again once it has ended.
        QPointer<QNRightView> self(this);
        // The handler has to know its own connection, which exists only once connect returns,
        // hence the shared holder. Disconnecting first makes it run once; if the retry must wait
        // again, it sets up a new one.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &QNRightView::attachmentsLoaded, this, [self, connection] {
            QObject::disconnect(*connection);
            if (self)
                self->removeEmptyQuipnotes();
        });
        return;
    }
    QList<QNRightTableViewCellItemPtr> empty;
    for (const auto &element : std::as_const(m_items)) {
        auto rowItem = itemOf(element);
        // Collapsed rows are left alone; toggleRowEditing deals with an empty note when its row
        // collapses.
        if (rowItem && rowItem->isExpanded() && rowItem->isEmpty())
            empty.append(rowItem);
    }
    removeQuipItemsActionTypeNeedReload(empty, 2, false);
}

// Reads the attachments at once on the calling thread, unlike reloadAttachs, so it suits a single
// note and not a whole list.
QNRightTableViewCellItemPtr QNRightView::createRightItemWithIdealQuip(const QuipnoteModelPtr &note)
{
    auto rowItem = std::make_shared<QNRightTableViewCellItem>();
    rowItem->setQuipnote(note);
    if (QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr) {
        if (note && note->autoincrement_id() > 0) {
            if (const auto attachs = client->attachsForQuipnote(note))
                rowItem->setAttachs(*attachs);
        }
    }
    return rowItem;
}

// Answers 0 when the note does not belong to the shown list, 1 when it belongs to a plain list and
// 3 when it belongs to one grouped by date. The finished state is tested first, so a finished note
// counts for list 8 alone, whatever its state value.
int QNRightView::isNeedReloadDataWithQuipnote(const QuipnoteModelPtr &note) const
{
    if (!note)
        return 0;
    const qint64 identifier = leftIdentifier();
    if (note->is_completed())
        return identifier == 8 ? 3 : 0;
    if (note->state() == 2)
        return identifier == 9 ? 3 : 0;
    if (identifier == 1)
        return 1;
    if (identifier == 7)
        return note->due_time() > 0 || note->reminder_time() > 0 ? 3 : 0;
    return m_leftItem && note->color_tag() == m_leftItem->colorTag() ? 1 : 0;
}

bool QNRightView::noteMatchesShownList(const QuipnoteModelPtr &note) const
{
    // The same test as the note store's query of the list.
    const qint64 identifier = leftIdentifier();
    // State 2 goes with list 9 and state 1 with the others. A note that got state 2 during a
    // search fails this test for the list it came from and does not come back with it.
    if (note->state() != (identifier == 9 ? 2 : 1))
        return false;
    if (identifier >= 2 && identifier <= 6)
        return note->color_tag() == QNLeftOutlineViewCellItem::colorTagForIdentifier(identifier);
    if (identifier == 7)
        return note->due_time() > 0 || note->reminder_time() > 0;
    if (identifier == 8)
        return note->is_completed();
    return true;
}

// The rows' notes may have changed since the search query, so their present copies replace the
// remembered ones. Notes deleted meanwhile are no longer in m_items, and their null marks stay.
void QNRightView::rememberSearchedRows()
{
    if (!m_showingSearchResults)
        return;
    for (const auto &element : std::as_const(m_items)) {
        if (const auto rowItem = itemOf(element); rowItem && rowItem->quipnote()->autoincrement_id() > 0)
            m_searchedNotes.insert(rowItem->quipnote()->autoincrement_id(), rowItem->quipnote());
    }
}

QList<QuipnoteModelPtr> QNRightView::notesOfShownList() const
{
    // The plain lists keep their hidden finished notes beside the rows; the
    // grouped ones have every note among their rows.
    QList<QuipnoteModelPtr> notes;
    const qint64 identifier = leftIdentifier();
    if (identifier >= 1 && identifier <= 6) {
        for (const auto &rowItem : m_allQuips) {
            if (rowItem && rowItem->quipnote())
                notes.append(rowItem->quipnote());
        }
        return notes;
    }
    for (const auto &element : m_items) {
        if (const auto rowItem = itemOf(element); rowItem && rowItem->quipnote())
            notes.append(rowItem->quipnote());
    }
    return notes;
}

QList<QuipnoteModelPtr> QNRightView::keptNotesWithSearchChanges()
{
    // The list comes back without a new query, so what was changed while the
    // search was shown must not come back as the copy kept from before it:
    // an edit made there would otherwise show undone, and be stored undone
    // by the next change of that note.
    QList<QuipnoteModelPtr> notes;
    for (const auto &kept : std::as_const(m_currentQuipnotes)) {
        if (!kept)
            continue;
        const auto searched = m_searchedNotes.constFind(kept->autoincrement_id());
        // Three cases: a note the search did not touch keeps its old copy, one seen there uses the
        // newer copy, and a deleted one is null and falls out below. Walking the kept notes keeps
        // their order, and notes known from the search alone are not added.
        const QuipnoteModelPtr latest = searched == m_searchedNotes.constEnd() ? kept : *searched;
        if (latest && noteMatchesShownList(latest))
            notes.append(latest);
    }
    m_searchedNotes.clear();
    m_showingSearchResults = false;
    return notes;
}

// True when a note in one of the colour lists 2 to 6 no longer has that list's colour. Callers act
// on it when rows are expanded or collapsed, so recolouring an open note does not pull it away at
// once.
bool QNRightView::colorTagDidChangedWithItem(const QNRightTableViewCellItemPtr &item) const
{
    const qint64 identifier = leftIdentifier();
    if (!item || identifier < 2 || identifier > 6)
        return false;
    return item->quipnote()->color_tag() != QNLeftOutlineViewCellItem::colorTagForIdentifier(identifier);
}

// Runs the block once the list is ready for use. Without an active search, or with reload false,
// that is immediately.
void QNRightView::clearSearchFieldReloadBlock(bool reload, std::function<void(bool)> block)
{
    if (!searchText().isEmpty()) {
        m_globalSearchText.clear();
        Q_EMIT searchFieldClearRequested();
        // The block is moved into the client's call here, so the return must follow; the call at
        // the end would otherwise use a moved-from function.
        if (reload && m_mainController && m_leftItem) {
            m_mainController->client()->leftViewDoSelectItemWithReply(m_leftItem->identifier(), std::move(block));
            return;
        }
    }
    if (block)
        block(true);
}

// ---- note-store changes ----

void QNRightView::updateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action)
{
    // The record is either a note or an attachment, and key is the id of the note concerned in
    // both cases. The action number is used for attachments of a shown note: 1 adds, 2 sets the
    // local path, 3 removes. For notes it is not looked at, since the query further down decides
    // what happens.
    const auto note = std::dynamic_pointer_cast<QuipnoteModel>(record);
    const auto attach = std::dynamic_pointer_cast<QNAttachModel>(record);
    qint64 key = 0;
    if (note)
        key = note->autoincrement_id();
    else if (attach)
        key = qint64(attach->quipnote_aid());
    QNRightTableViewCellItemPtr found;
    int row = -1;
    if (key > 0) {
        for (int i = 0; i < m_items.size(); ++i) {
            auto rowItem = itemOf(m_items.at(i));
            if (rowItem && rowItem->quipnote()->autoincrement_id() == key) {
                found = rowItem;
                row = i;
                break;
            }
        }
    }
    if (attach && found) {
        switch (action) {
        case 1:
            found->addAttach(attach);
            reloadCellWithItemRelativeAnimation(found, false, false);
            break;
        case 2:
            for (const auto &own : found->attachs()) {
                if (own->autoincrement_id() == attach->autoincrement_id())
                    own->setLocal_path(attach->local_path());
            }
            break;
        case 3:
            for (const auto &own : found->attachs()) {
                if (own->autoincrement_id() == attach->autoincrement_id())
                    found->removeAttach(own);
            }
            reloadCellWithItemRelativeAnimation(found, false, false);
            break;
        default:
            break;
        }
        return;
    }
    // Without a store id the note cannot be found in a query result, so there is nothing to
    // compare.
    if (key <= 0 || !m_leftItem || !m_mainController)
        return;
    // The fresh query of the selected list decides where the note belongs now.
    const auto fresh = m_mainController->client()->quipnotesByCondition(
        QNNoteStoreClient::conditionModelForIdentifier(leftIdentifier()));
    QuipnoteModelPtr freshNote;
    int position = -1;
    if (fresh) {
        for (int i = 0; i < fresh->size(); ++i) {
            if (fresh->at(i) && fresh->at(i)->autoincrement_id() == key) {
                freshNote = fresh->at(i);
                position = i;
                break;
            }
        }
    }
    // A search hides the list, but it comes back when the search is cleared.
    if (fresh && m_showingSearchResults)
        m_currentQuipnotes = *fresh;
    const bool grouped = isGroupedList(leftIdentifier());
    // A note with a row that is still in the list keeps its row item, and with it the expanded
    // state and attachments, and just gets the new model. A note that has left the list loses its
    // row through action 0, which writes nothing about it to the store. A note new to the list
    // gets a row unless a search is shown.
    if (found && freshNote) {
        found->setQuipnote(freshNote);
        if (grouped && !searching()) {
            // Rows of a grouped list count headers too: regroup rather than move.
            regroupKeepingSelection();
        } else if (position == row || searching()) {
            reloadCellWithItemRelativeAnimation(found, false, false);
        } else {
            m_items.removeAt(row);
            // The position comes from the query, and m_items may be shorter, so it is capped to
            // avoid inserting past the end: position 7 with five rows left puts the item last.
            m_items.insert(std::min<qsizetype>(position, m_items.size()), found);
            m_tableView->reloadData();
        }
    } else if (found) {
        removeQuipItemsActionTypeNeedReload({found}, 0, true);
    } else if (freshNote && !searching()) {
        if (grouped) {
            QList<QNRightTableViewCellItemPtr> rowItems;
            QHash<qint64, QNRightTableViewCellItemPtr> shownById;
            for (const auto &element : std::as_const(m_items)) {
                if (auto rowItem = itemOf(element))
                    shownById.insert(rowItem->quipnote()->autoincrement_id(), rowItem);
            }
            for (const auto &freshOne : *fresh) {
                // Rows already shown keep their state (expanded, attachments).
                auto rowItem = shownById.value(freshOne->autoincrement_id());
                // A note in the query without a row, such as a hidden finished one, needs a new
                // item. Attachments are read here for the changed note alone.
                if (!rowItem) {
                    rowItem = std::make_shared<QNRightTableViewCellItem>();
                    if (freshOne->autoincrement_id() == key)
                        rowItem = createRightItemWithIdealQuip(freshOne);
                }
                rowItem->setQuipnote(freshOne);
                rowItems.append(rowItem);
            }
            // Emptied so that the grouping below fills it again with all the rows of the fresh
            // query, hidden ones included.
            m_allQuips.clear();
            m_items = resortRowItemsAndGroupByDate(rowItems);
            m_tableView->reloadData();
        } else {
            auto rowItem = createRightItemWithIdealQuip(freshNote);
            const int at = int(std::min<qsizetype>(position, m_items.size()));
            m_items.insert(at, rowItem);
            m_allQuips.append(rowItem);
            insertQuipAtRow(at);
            reloadCellWithItemRelativeAnimation(rowItem, true, false);
        }
    }
    refreshButtonsEnable();
}

void QNRightView::regroupKeepingSelection()
{
    // The items are remembered instead of their row numbers, because regrouping moves rows. An
    // item that ends up without a row just loses its selection.
    QList<QNRightTableViewCellItemPtr> selected;
    for (int row : m_tableView->selectedRowIndexes()) {
        if (auto rowItem = itemAtRow(row))
            selected.append(rowItem);
    }
    m_items = resortItemsAndGroupByDate(m_items);
    m_tableView->reloadData();
    QList<int> reselect;
    for (const auto &rowItem : std::as_const(selected)) {
        const int row = rowOfItem(rowItem);
        if (row >= 0)
            reselect.append(row);
    }
    // The old selection is made of row numbers, which may now point at other notes, so it is
    // dropped before the new rows are selected.
    m_tableView->deselectAll();
    m_tableView->selectRowIndexes(reselect, true);
}

// ---- new notes ----

void QNRightView::addButtonAction()
{
    setFocus(Qt::OtherFocusReason);
    // Must follow setFocus: both focusInEvent and the end of an open editor switch the button on
    // again. It then stays off until an editor ends or the pane gets the focus, which holds back a
    // second new note.
    m_inputView->addButton()->setEnabled(false);
    QPointer<QNRightView> self(this);
    // When a search is shown, the selected list is loaded again before the block runs, so the new
    // note goes into that list and not among the search results.
    clearSearchFieldReloadBlock(true, [self](bool) {
        if (self)
            self->addQuipnoteWithMp3WihDuration(QString(), QString(), 0);
    });
}

void QNRightView::addQuipnoteWithMp3WihDuration(const QString &text, const QString &mp3Path, double duration)
{
    addQuipnoteWithMp3WihDurationWithLeftIdentifier(text, mp3Path, duration, leftIdentifier());
}

void QNRightView::addQuipnoteWithMp3WihDurationWithLeftIdentifier(const QString &text, const QString &mp3Path,
                                                                  double duration, qint64 identifier)
{
    auto note = std::make_shared<QuipnoteModel>();
    const double now = nowSeconds();
    note->setCreated_time(now);
    note->setModified_time(now);
    note->setLocal_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    note->setIs_completed(false);
    note->setText(text);
    note->setColor_tag(colorTagForNewNoteInList(identifier));
    // List 7 holds notes with a due or reminder time, so a note made there needs one to belong; it
    // is due from the moment it is made.
    if (identifier == 7)
        note->setDue_time(now);
    auto rowItem = std::make_shared<QNRightTableViewCellItem>();
    rowItem->setQuipnote(note);
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    if (client)
        client->reloadLeftView();
    // Just a note with a recording is stored right here. A typed note keeps an id of 0 or less
    // until its editor ends with changed text, when rightExpandCellTextDidEndEditing inserts it.
    if (!mp3Path.isEmpty() && QFileInfo::exists(mp3Path) && client) {
        client->insertQuipnote(note);
        // The stored note is counted at once (the recount above came first).
        client->reloadLeftView();
        // The recording becomes the note's voice attachment: copied into the
        // shared folder, then the given file goes. When the copy fails the
        // note stays without voice and the file stays where it was.
        QNAttachModelPtr voice = QNAttachmentRules::recordForFile(mp3Path, note);
        voice->setType(QNAttachmentRules::VoiceType);
        if (QNAttachmentRules::copyAttachmentToQuipnoteSandbox(voice, note)) {
            rowItem->addAttach(voice);
            client->insertAttach(voice);
            QFile::remove(mp3Path);
        }
    }
    m_allQuips.insert(0, rowItem);
    const bool otherList = !mp3Path.isEmpty() && m_startRecordingLeftIdentifier != leftIdentifier();
    if (!otherList) {
        int row = 0;
        m_tableView->beginUpdates();
        if (leftIdentifier() == 7) {
            // The new note goes directly below today's header. With that header at row 3 the note
            // gets row 4; without one the header is added at 0 and the note gets row 1.
            const QString today = QNLocalized(QStringLiteral("Today"));
            int headerRow = -1;
            for (int i = 0; i < m_items.size(); ++i) {
                if (isHeader(m_items.at(i)) && std::get<QString>(m_items.at(i)) == today) {
                    headerRow = i;
                    break;
                }
            }
            if (headerRow >= 0) {
                row = headerRow + 1;
            } else {
                m_items.insert(0, today);
                insertQuipAtRow(0);
                row = 1;
            }
        }
        m_items.insert(row, rowItem);
        insertQuipAtRow(row);
        m_tableView->endUpdates();
        // Scrolled to first, because the editor is started on the row's cell, which
        // toggleRowEditing looks up by row.
        m_tableView->scrollRowToVisible(row);
        toggleRowEditing(row, true);
    }
    refreshButtonsEnable();
    if (FRLog *log = FRLog::sharedReporter()) {
        // A recording whose copy failed leaves no voice on the row and is logged as add_type 2,
        // like a typed note.
        log->logEventEventData(QStringLiteral("A420003"), {{QStringLiteral("add_type"), rowItem->hasVoice() ? 1 : 2},
                                                           {QStringLiteral("speech_time"), duration},
                                                           {QStringLiteral("quick_type"), 2}});
    }
}

// ---- rows ----

void QNRightView::toggleRowEditing(int row, bool editing)
{
    // Flips the row between expanded and collapsed; editing tells just whether an editor should
    // open with it. A collapse can remove the row (empty or recoloured) or move it (regrouping),
    // so callers hold on to the row item and ask for its row again afterwards.
    auto rowItem = itemAtRow(row);
    if (!rowItem)
        return;
    if (isPlayingVoice())
        stopPlayingAndCollapseAudioWaveView();
    try {
        rowItem->setIsExpanded(!rowItem->isExpanded());
        rowItem->setEditOnload(editing);
        if (!rowItem->isExpanded()) {
            // A new note left empty is dropped; a note recoloured away from its colour list leaves it.
            if (rowItem->isEmpty()) {
                resetExpandButtonStateWithItem(rowItem);
                removeQuipItemsActionTypeNeedReload({rowItem}, 2, true);
                return;
            }
            if (colorTagDidChangedWithItem(rowItem) && !searching()) {
                resetExpandButtonStateWithItem(rowItem);
                removeQuipItemsActionTypeNeedReload({rowItem}, 0, true);
                return;
            }
        }
        if (!rowItem->isExpanded() && !searching() && isGroupedList(leftIdentifier())) {
            // The cell shows the collapsed face first, so an editor ends (and saves) before the regroup.
            reloadCellWithItemRelativeAnimation(rowItem, false, false);
            regroupKeepingSelection();
        } else {
            // The neighbours are refreshed too, since an expanded cell is told whether the rows
            // above and below it are expanded.
            reloadCellWithItemRelativeAnimation(rowItem, true, false);
            if (rowItem->isExpanded() && rowItem->editOnload()) {
                // Cleared before the delayed start below, so that a later reload of the row does
                // not open the editor again.
                rowItem->setEditOnload(false);
                QPointer<QNRightView> self(this);
                // Held weakly so that the timer does not keep a removed row alive. After the 50 ms
                // the row is looked up anew, as the list may have changed, and the editor starts
                // just if the row is still expanded.
                std::weak_ptr<QNRightTableViewCellItem> weakItem = rowItem;
                platform::Dispatch::after(
                    50,
                    [self, weakItem] {
                        auto shown = weakItem.lock();
                        if (!self || !shown)
                            return;
                        auto *cell = self->cellAtRow(self->rowOfItem(shown));
                        if (cell && cell->expandContainer() && shown->isExpanded()) {
                            cell->expandContainer()->beginEditTextView();
                            self->scrollToEntireVisible(cell);
                        }
                    },
                    this);
            }
        }
        resetExpandButtonStateWithItem(rowItem);
    } catch (const std::exception &error) {
        ZVLogger::debug(QStringLiteral("exception=%1").arg(QString::fromUtf8(error.what())));
    }
}

void QNRightView::resetExpandButtonStateWithItem(const QNRightTableViewCellItemPtr &item)
{
    if (item->isExpanded() && !m_expandQuipsArray.contains(item))
        m_expandQuipsArray.append(item);
    else if (!item->isExpanded())
        m_expandQuipsArray.removeAll(item);
    // The flag changes at the two ends alone. In a plain list of three rows, expanding the third
    // turns it on and collapsing the last open one turns it off; with one or two open it keeps its
    // value.
    if (m_expandQuipsArray.isEmpty())
        m_isExpandedAll = false;
    else if (m_expandQuipsArray.size() == m_items.size())
        m_isExpandedAll = true;
}

void QNRightView::expandOrCollapseAllQuips(bool expand)
{
    // Takes the focus from an open editor, so its text is in before the rows are tested for being
    // empty.
    setFocus(Qt::OtherFocusReason);
    m_isExpandedAll = expand;
    configExpandButtonImage();
    m_expandQuipsArray.clear();
    if (!expand && isPlayingVoice())
        pauseVoicePlayer();
    QList<QNRightTableViewCellItemPtr> empty;
    QList<QNRightTableViewCellItemPtr> recoloured;
    for (const auto &element : std::as_const(m_items)) {
        if (auto rowItem = itemOf(element)) {
            rowItem->setIsExpanded(expand);
            // Expanding many rows at once must not open an editor in them.
            rowItem->setEditOnload(false);
            if (expand)
                m_expandQuipsArray.append(rowItem);
            // The rows to remove are collected first, because removing them changes m_items, which
            // this loop is walking through.
            if (rowItem->isEmpty())
                empty.append(rowItem);
            else if (colorTagDidChangedWithItem(rowItem))
                recoloured.append(rowItem);
        }
    }
    // Notes never stored and still empty go; notes recoloured away from a colour list leave it.
    removeQuipItemsActionTypeNeedReload(empty, 2, false);
    removeQuipItemsActionTypeNeedReload(recoloured, 0, true);
    // Regrouped on collapse and not on expand, so that rows do not move while they are open.
    if (!expand && !searching() && isGroupedList(leftIdentifier()))
        m_items = resortItemsAndGroupByDate(m_items);
    reloadTableView();
}

void QNRightView::navExpandButtonDidClick(QNNavView *)
{
    expandOrCollapseAllQuips(!m_isExpandedAll);
    if (FRLog *log = FRLog::sharedReporter())
        log->logEventEventData(QStringLiteral("A420005"), {{QStringLiteral("type"), m_isExpandedAll ? 1 : 0}});
}

void QNRightView::navShowFinishedButtonDidClick(QNNavView *)
{
    m_isShowedAllFinished = !m_isShowedAllFinished;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setIntegerForKey(m_isShowedAllFinished ? 1 : 2, kShowFinishedKey);
    defaults.synchronize();
    // Moving the focus ends an open editor before its row might be hidden.
    setFocus(Qt::OtherFocusReason);
    configShowFinishedButtonImage();
    showOrHiddenFinishedQuips();
}

void QNRightView::makeFinishWithItemCellFinish(const QNRightTableViewCellItemPtr &item, QNRightCellView *, bool finish)
{
    // A repeated call with the same state stops here, which also keeps the first completion time
    // from being overwritten.
    if (!item || item->quipnote()->is_completed() == finish)
        return;
    const auto note = item->quipnote();
    note->setIs_completed(finish);
    note->setCompleted_time(finish ? nowSeconds() : 0);
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    const qint64 identifier = leftIdentifier();
    // In list 8 a note set back to unfinished no longer belongs, so its row goes. Action 1 stores
    // the note during the removal, which is why there is no separate update in that case.
    if (identifier == 8 && !searching()) {
        note->setState(1);
        if (!finish) {
            removeQuipItemsActionTypeNeedReload({item}, 1, true);
        } else {
            if (client && note->autoincrement_id() > 0)
                client->updateQuipnote(note);
            reloadCellWithItemRelativeAnimation(item, false, false);
        }
    } else {
        if (client && note->autoincrement_id() > 0)
            client->updateQuipnote(note);
        if (finish) {
            hiddenShowFinishedButton(identifier == 8 || identifier == 9);
            // The note has been stored just above, so action 7 merely takes the row away. It stays
            // in m_allQuips, from which a plain list can show it again later.
            if (!m_isShowedAllFinished && !searching())
                removeQuipItemsActionTypeNeedReload({item}, 7, true);
            else
                reloadCellWithItemRelativeAnimation(item, false, false);
        } else {
            // Asks about the whole list, because this may have been the last finished note.
            hiddenShowFinishedButton(!containsFinishedQuipnote());
            reloadCellWithItemRelativeAnimation(item, false, false);
        }
    }
    if (client)
        client->reloadLeftView();
    refreshButtonsEnable();
}

// Returns true when the key has been used up and false to let it pass on. One selected row is
// opened or closed, while several are brought to the same state.
bool QNRightView::enterKeyDown(QKeyEvent *event)
{
    // Return ends a recording under way.
    if (recordButtonIsRecording()) {
        recordButtonAction(nullptr);
        return true;
    }
    // The keypad's Enter key carries its own modifier, which is masked out so that it works like
    // Return.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QList<int> selected = m_tableView->selectedRowIndexes();
    const bool inTrash = leftIdentifier() == 9;
    // An empty selection also comes this way: the loops find nothing and the key still counts as
    // handled.
    if (selected.size() != 1) {
        try {
            // One collapsed row is enough to make this an expand. With A open and B and C
            // collapsed, B and C are opened and A stays; the next press finds all three open and
            // closes them.
            bool flag = false;
            for (int row : selected) {
                auto rowItem = itemAtRow(row);
                if (rowItem && !rowItem->isExpanded())
                    flag = true;
            }
            // Collected as items before the first toggle, since each toggle may remove or move
            // rows and make the selected numbers wrong.
            QList<QNRightTableViewCellItemPtr> toggled;
            for (int row : selected) {
                auto rowItem = itemAtRow(row);
                if (rowItem && rowItem->isExpanded() != flag)
                    toggled.append(rowItem);
            }
            for (const auto &rowItem : std::as_const(toggled))
                toggleRowEditing(rowOfItem(rowItem), false);
            QList<int> reselect;
            for (int row : selected) {
                // The list may have become shorter, so row numbers past its end are dropped.
                if (row < m_items.size())
                    reselect.append(row);
            }
            m_tableView->selectRowIndexes(reselect, false);
        } catch (const std::exception &error) {
            ZVLogger::debug(QStringLiteral("exception=%1").arg(QString::fromUtf8(error.what())));
        }
        return true;
    }
    const int row = selected.first();
    auto *cell = cellAtRow(row);
    auto rowItem = itemAtRow(row);
    if (!cell || !rowItem)
        return false;
    // The open editor keeps the key from collapsing its row.
    if (rowItem->isExpanded() && cell->expandContainer() && cell->expandContainer()->isEditing())
        return true;
    // List 9 opens a note for reading, without starting an editor.
    toggleRowEditing(row, !inTrash);
    // The row is looked up again because collapsing can move it, or remove it and give -1.
    const int now = rowOfItem(rowItem);
    if (now >= 0) {
        m_tableView->selectRowIndexes({now}, false);
        if (auto *shown = cellAtRow(now))
            scrollToEntireVisible(shown);
    }
    return true;
}

// ---- the table's data source and delegate ----

int QNRightView::numberOfRowsInTableView(QNTableView *)
{
    return int(m_items.size());
}

double QNRightView::tableViewHeightOfRow(QNTableView *tableView, int row)
{
    if (row < 0 || row >= m_items.size())
        return 10;
    const QNRightRowElement &element = m_items.at(row);
    if (isHeader(element))
        return 36;
    const auto rowItem = itemOf(element);
    if (!rowItem)
        return 10;
    // A collapsed row's height depends on its item and row number. An expanded one also depends on
    // the table's width and on the neighbouring notes, so it has to be measured again when those
    // change.
    if (!rowItem->isExpanded())
        return QNRightCellView::heightWithItemRow(rowItem, row);
    const auto above = aboveOfItem(rowItem);
    const auto below = belowOfItem(rowItem);
    return QNRightCellView::heightWithItemRowTableWidthAboveItemBelowItem(rowItem, row, tableView->viewport()->width(),
                                                                          above, below);
}

QNTableRowView *QNRightView::tableViewRowViewForRow(QNTableView *tableView, int row)
{
    if (row < 0 || row >= m_items.size())
        return nullptr;
    const QNRightRowElement &element = m_items.at(row);
    if (isHeader(element)) {
        // The table hands back a spare view with this identifier if it has one. A new view is made
        // otherwise and tagged, so that it can be found the next time.
        auto *rowView = qobject_cast<QNRightCellHeaderRowView *>(tableView->makeViewWithIdentifier(kHeaderRowViewId));
        if (!rowView) {
            rowView = new QNRightCellHeaderRowView(tableView->viewport());
            rowView->resize(width(), 36);
            QNTableView::setReuseIdentifier(rowView, kHeaderRowViewId);
        }
        return rowView;
    }
    auto *rowView = qobject_cast<QNRightRowView *>(tableView->makeViewWithIdentifier(kNoteRowViewId));
    if (!rowView) {
        rowView = new QNRightRowView(tableView->viewport());
        rowView->resize(width(), 20);
        QNTableView::setReuseIdentifier(rowView, kNoteRowViewId);
    }
    // Set on reused views as well, since they still hold the item of the row they served before.
    rowView->setItem(itemOf(element));
    return rowView;
}

QWidget *QNRightView::tableViewViewForTableColumnRow(QNTableView *tableView, int row)
{
    if (row < 0 || row >= m_items.size())
        return nullptr;
    const QNRightRowElement &element = m_items.at(row);
    if (isHeader(element)) {
        auto *cell = qobject_cast<QNRightTimeHeaderCell *>(tableView->makeViewWithIdentifier(kHeaderCellId));
        if (!cell) {
            cell = new QNRightTimeHeaderCell();
            QNTableView::setReuseIdentifier(cell, kHeaderCellId);
        }
        cell->textField()->setText(std::get<QString>(element));
        return cell;
    }
    const auto rowItem = itemOf(element);
    const bool editable = leftIdentifier() != 9;
    // Expanded and collapsed cells are kept apart for reuse, so a row does not get a cell built
    // for the other state.
    const QString identifier = rowItem->isExpanded() ? kExpandCellId : kCollapseCellId;
    auto *cell = qobject_cast<QNRightCellView *>(tableView->makeViewWithIdentifier(identifier));
    if (cell && rowItem->isExpanded() && cell->currentItem() && cell->currentItem()->isAudioViewExpanded()) {
        // A cell whose voice player was open is not reused.
        cell->deleteLater();
        cell = nullptr;
    }
    if (!cell) {
        cell = new QNRightCellView();
        cell->resize(width(), 20);
        QNTableView::setReuseIdentifier(cell, identifier);
        cell->setDelegate(this);
    }
    cell->setRow(row);
    if (rowItem->isExpanded()) {
        auto *expand = cell->ensureExpandContainer();
        // The edge flags are set anew on each use, because a reused cell carries those of its
        // former neighbours. A header above or below counts as not expanded.
        const auto above = elementAbove(rowItem);
        const auto below = elementBelow(rowItem);
        expand->setIsAboveRowViewExpanded(above && itemOf(*above) && itemOf(*above)->isExpanded());
        expand->setIsBelowRowViewExpanded(below && itemOf(*below) && itemOf(*below)->isExpanded());
    }
    cell->setContentWithItemEditable(rowItem, editable);
    connectVoiceControlsOfCell(cell);
    cell->update();
    return cell;
}

bool QNRightView::tableViewShouldSelectRow(QNTableView *, int row)
{
    if (row < 0 || row >= m_items.size())
        return true;
    // Headers cannot be selected, which keeps the key and menu actions on notes.
    return !isHeader(m_items.at(row));
}

bool QNRightView::tableViewIsGroupRow(QNTableView *, int row)
{
    if (row < 0 || row >= m_items.size())
        return false;
    return isHeader(m_items.at(row));
}

void QNRightView::tableViewSelectionDidChange(QNTableView *tableView)
{
    QStringList rows;
    for (int row : tableView->selectedRowIndexes())
        rows << QString::number(row);
    ZVLogger::debug(rows.join(QLatin1Char(',')));
}

std::optional<QMenu *> QNRightView::tableViewMenuForEvent(QNTableView *tableView, QContextMenuEvent *)
{
    // This returns an optional that holds a null menu, which is different from an empty optional:
    // the question is answered, and the answer is no menu.
    if (tableView->selectedRowIndexes().isEmpty())
        return nullptr;
    // The menu is prepared anew on each opening, after the check that there is a selection.
    menuWillOpen(m_tableRightMenu);
    return m_tableRightMenu;
}

std::optional<bool> QNRightView::tableViewKeyDownEvent(QNTableView *, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return enterKeyDown(event);
    return false;
}

void QNRightView::tableViewDidClickCellView(QNTableView *, const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    auto rowItem = itemAtRow(row);
    if (!rowItem)
        return;
    if (rowItem->isExpanded()) {
        if (auto *cell = cellAtRow(row); cell && cell->expandContainer())
            cell->expandContainer()->beginEditTextView();
        return;
    }
    // The click may start an editor except in list 9. The row is looked up by item afterwards,
    // because opening it reloads cells.
    toggleRowEditing(row, leftIdentifier() != 9);
    if (auto *cell = cellAtRow(rowOfItem(rowItem)))
        scrollToEntireVisible(cell);
}

void QNRightView::tableViewDidClickCellViewEdge(QNTableView *tableView, const QList<int> &)
{
    tableView->setFocus(Qt::MouseFocusReason);
    tableView->deselectAll();
}

void QNRightView::collapseAllList()
{
    expandOrCollapseAllQuips(false);
}

// ---- the note cells ----

void QNRightView::rightCellViewWillFinishWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    makeFinishWithItemCellFinish(item, cell, true);
}

void QNRightView::rightCellViewWillUnFinishWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    makeFinishWithItemCellFinish(item, cell, false);
}

void QNRightView::rightCellViewDidDropAttachments(QNRightCellView *cell, const QList<QUrl> &files)
{
    if (leftIdentifier() == 9 || !cell)
        return;
    // Only files on this computer can be attached.
    QStringList paths;
    for (const QUrl &url : files) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (!paths.isEmpty())
        addAttachmentsAttachmentView(paths, cell->collapseContainer());
}

void QNRightView::rightExpandCellHeightDidChangedWithItem(QNRightCellView *cell,
                                                          const QNRightTableViewCellItemPtr &item)
{
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    // Comes before rectOfRow, so that the frame read next already has the new height.
    m_tableView->noteHeightOfRowsWithIndexesChanged({row});
    const QRectF frame = m_tableView->rectOfRow(row);
    const QRectF visible = m_tableView->visibleRect();
    const double bottom = frame.bottom();
    // Scrolls just when the row's bottom edge lies outside the view. While a note grows during
    // typing, this keeps its end in sight.
    if (!(visible.top() > bottom || bottom > visible.bottom()))
        return;
    QRectF target = frame;
    // A row taller than the view is lined up by its bottom: with 100 to 600 visible and a row from
    // 50 to 700, the view moves down by 100 to show 200 to 700.
    if (frame.height() > visible.height())
        target = visible.translated(0, frame.bottom() - visible.bottom());
    m_tableView->scrollRectToVisible(target);
    Q_UNUSED(cell);
}

void QNRightView::rightExpandCellTextDidEnterEditingState(QNRightCellView *cell)
{
    if (!cell || !cell->currentItem())
        return;
    // Kept for comparison when the editing ends, so that opening a note without changing it writes
    // nothing to the store.
    m_quipStartEditingText = cell->currentItem()->quipnote()->text();
    const int row = rowOfItem(cell->currentItem());
    if (row >= 0)
        m_tableView->selectRowIndexes({row}, false);
}

void QNRightView::rightExpandCellTextDidEndEditing(QNRightCellView *cell)
{
    if (m_destroying)
        return;
    // Stands before the checks below so that the add button comes back even when the cell has no
    // item or the text is unchanged.
    m_inputView->addButton()->setEnabled(true);
    if (!cell || !cell->currentItem())
        return;
    const auto note = cell->currentItem()->quipnote();
    // An unchanged text ends here. For a new note left empty this means that it is not inserted
    // into the store at all.
    if (note->text() == m_quipStartEditingText)
        return;
    // A second report for the same editing session now finds equal texts and does not store the
    // note twice.
    m_quipStartEditingText = note->text();
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    if (!client)
        return;
    // An id of 0 or less marks a note not stored yet. Inserting it adds a note, so the left view
    // is refreshed as well; a changed text needs just the update.
    if (note->autoincrement_id() <= 0) {
        client->insertQuipnote(note);
        client->reloadLeftView();
    } else {
        client->updateQuipnote(note);
    }
    // Lets endEditingKeepingEdits put this copy in place of the older one that a query may have
    // returned.
    m_lastStoredNote = note;
}

void QNRightView::rightExpandCellColorTypeDidChanged(QNRightCellView *cell, qint64 colorType)
{
    if (!cell || !cell->currentItem())
        return;
    const auto note = cell->currentItem()->quipnote();
    // The row stays where it is even if it no longer fits a colour list; toggleRowEditing removes
    // it on collapse.
    note->setColor_tag(colorType);
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    // A note not stored yet takes its colour with it when its text is stored.
    if (client && note->autoincrement_id() > 0) {
        client->updateQuipnote(note);
        client->reloadLeftView();
    }
}

void QNRightView::rightExpandCellDidDeleteRemindDate(QNRightCellView *cell)
{
    if (!cell || !cell->currentItem())
        return;
    const auto note = cell->currentItem()->quipnote();
    // Both times have to go, because either of them alone keeps a note in list 7.
    note->setDue_time(0);
    note->setReminder_time(0);
    if (QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr) {
        if (note->autoincrement_id() > 0)
            client->updateQuipnote(note);
        client->reloadLeftView();
    }
    reloadCellWithItemRelativeAnimation(cell->currentItem(), false, false);
}

void QNRightView::rightExpandCellCollapseAction(QNRightCellView *cell)
{
    const int row = cell ? rowOfItem(cell->currentItem()) : -1;
    if (row < 0)
        return;
    // Moves the focus out of the cell first, so an open editor stores its text before the collapse
    // tests whether the note is empty.
    m_tableView->setFocus(Qt::OtherFocusReason);
    // An empty or recoloured note leaves on collapse (toggleRowEditing removes it).
    const auto rowItem = cell->currentItem();
    toggleRowEditing(row, false);
    const int now = rowOfItem(rowItem);
    if (now >= 0) {
        if (auto *shown = cellAtRow(now))
            scrollToEntireVisible(shown);
    }
}

// ---- scrolling ----

void QNRightView::scrollViewContentFrameDidChange()
{
    // A hidden table has nothing to show, so the work is skipped.
    if (!m_tableView->isHidden())
        reloadTableViewVisibleRect();
}

void QNRightView::scrollViewContentBoundsDidChange()
{
    const QRectF visible = m_tableView->visibleRect();
    const auto rows = m_tableView->scrollRowsInRect(visible);
    // The first report has nothing to compare with and just becomes the starting point.
    if (!m_previousVisibleRect) {
        m_previousVisibleRect = visible;
        m_previousVisibleRows = rows;
        return;
    }
    const double dy = visible.top() - m_previousVisibleRect->top();
    // Both pairs are a first row and a count. From (0, 10) to (8, 10) the ranges overlap, as 8 is
    // below 10 and 0 is below 18. A jump to (40, 10) does not overlap, so the visible rows have to
    // be measured too.
    const bool overlap = rows.first < m_previousVisibleRows.first + m_previousVisibleRows.second &&
                         m_previousVisibleRows.first < rows.first + rows.second;
    QList<int> measure;
    if (!overlap) {
        for (int row = rows.first; row < rows.first + rows.second; ++row)
            measure.append(row);
    }
    // Scrolling up measures up to ten rows above the view ahead of time: first row 25 gives 15 to
    // 24, and first row 4 gives 0 to 3.
    if (dy < 0) {
        const int start = rows.first > 10 ? rows.first - 10 : 0;
        const int count = std::min(rows.first, 10);
        for (int row = start; row < start + count; ++row)
            measure.append(row);
    } else {
        const int start = rows.first + rows.second;
        // At the end of the list this can be 0 or less, and the loop then does nothing. A move
        // without a vertical change takes this branch too.
        const int count = std::min(m_tableView->numberOfRows() - start, 10);
        for (int row = start; row < start + count; ++row)
            measure.append(row);
    }
    m_tableView->noteHeightOfRowsWithIndexesChanged(measure);
    m_previousVisibleRect = visible;
    m_previousVisibleRows = rows;
}

// ---- layout and state ----

void QNRightView::resizeAllSubviews()
{
    const int w = width();
    const int h = height();
    const qint64 identifier = leftIdentifier();
    // isHidden tells what was set on the view itself, so it is right even before the pane is on
    // screen; isVisible would be false until then.
    const bool emptyShown = !m_noQuipsView->isHidden();
    if (!emptyShown) {
        // The table leaves room for the bar below it: 44 for the trash bar in list 9, 61 for the
        // input bar elsewhere, and none in list 8, which has no bar.
        if (identifier == 8)
            m_tableView->setGeometry(0, 0, w, h);
        else if (identifier == 9)
            m_tableView->setGeometry(0, 0, w, h - 44);
        else
            m_tableView->setGeometry(0, 0, w, h - 61);
    } else {
        m_noQuipsView->setGeometry(QNRightNoneQuipsView::frameInPane(size()));
    }
    m_inputView->setVisible(identifier != 8 && identifier != 9);
    m_inputView->setGeometry(0, h - 61, w, 61);
    m_trashBottomView->setVisible(identifier == 9);
    m_trashBottomView->setGeometry(0, h - 44, w, 44);
    m_tableView->setHidden(emptyShown);
}

void QNRightView::refreshButtonsEnable()
{
    const bool any = !m_items.isEmpty();
    // The signal goes out just when the state really changes, although this method runs after
    // nearly each change of the rows.
    if (m_expandButtonEnabled != any) {
        m_expandButtonEnabled = any;
        Q_EMIT expandButtonEnabledChanged(any);
    }
    hiddenNoQuipsView(any);
}

// The argument is true when there are rows. The table and the empty-list view are set to opposite
// states, so one of them is shown at a time.
void QNRightView::hiddenNoQuipsView(bool hide)
{
    const qint64 identifier = leftIdentifier();
    QString title = QNLocalized(QStringLiteral("QNNoneQuipsTitle"));
    if (identifier == 7)
        title = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_Schedule"));
    else if (identifier == 8)
        title = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_Complete"));
    else if (identifier == 9)
        title = QNLocalized(QStringLiteral("QNNoneQuipsSubTitle_Trash"));
    auto &group = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    const bool hasLogin = !group.stringForKey(QStringLiteral("ZVCloudUserID")).isEmpty();
    // The setting counts as on whether it reads as true or as a number above zero.
    const bool syncOn = group.boolForKey(QStringLiteral("ZVCloudSyncQuipnotesState")) ||
                        group.integerForKey(QStringLiteral("ZVCloudSyncQuipnotesState")) > 0;
    const bool search = searching();
    const bool wasHidden = m_noQuipsView->isHidden();
    // A search without results has its own message; otherwise the title fits the list, and the
    // login and sync states are handed over with it.
    if (search)
        m_noQuipsView->setNoSearchResultHidden(hide);
    else
        m_noQuipsView->setNoResultHiddenTitleHasLoginHasOpenSyncIsInAllQuips(hide, title, hasLogin, syncOn,
                                                                             identifier == 1);
    // Set before resizeAllSubviews, which reads this state to decide which of the two views gets a
    // frame.
    m_noQuipsView->setHidden(hide);
    m_tableView->setHidden(!hide);
    if (wasHidden != hide)
        resizeAllSubviews();
    else
        m_noQuipsView->setGeometry(QNRightNoneQuipsView::frameInPane(size()));
}

void QNRightView::hiddenShowFinishedButton(bool hide)
{
    if (!hide)
        configShowFinishedButtonImage();
    // Search results never hide or show finished notes.
    const bool hidden = hide || searching();
    // Kept beside the signal so that removals can test whether the button is already hidden.
    m_showFinishedButtonHidden = hidden;
    Q_EMIT showFinishedButtonHiddenChanged(hidden);
}

void QNRightView::cloudAcountInfoChanged()
{
    // The rows have not changed; running this again picks up the new login and sync states for the
    // empty-list view.
    hiddenNoQuipsView(!m_items.isEmpty());
}

void QNRightView::enableRecordButton()
{
    m_inputView->recordButton()->setToolTip(QNLocalized(QStringLiteral("PressToRecordAudio")));
    m_inputView->recordButton()->setEnabled(true);
}

void QNRightView::disableRecordButton()
{
    m_inputView->recordButton()->setToolTip(QNLocalized(QStringLiteral("Require Internet to Create Audio Quip")));
    m_inputView->recordButton()->setEnabled(false);
}

void QNRightView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xf5, 0xf5, 0xf5));
}

void QNRightView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeAllSubviews();
}

void QNRightView::keyPressEvent(QKeyEvent *event)
{
    // When enterKeyDown refuses the key, for example because a modifier is held, it goes on to
    // QWidget like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterKeyDown(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QNRightView::mousePressEvent(QMouseEvent *event)
{
    // A click on the pane's own area takes the focus from an open editor and so ends it.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void QNRightView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Switches the button back on after addButtonAction has turned it off, as soon as the pane has
    // the focus again.
    m_inputView->addButton()->setEnabled(true);
}
