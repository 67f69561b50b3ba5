/*
 * Runs the clipboard page: lists the device's clipboard entries in groups and lets the user send,
 * copy, delete or clear them. Entries come from a direct read or a change report; both rebuild
 * m_contentGroups, sort it, derive the section order in m_groupKeys and reload the list, whose
 * callbacks look entries up by section and item index. Sending, deleting and clearing only ask the
 * device and leave the groups alone, so the rows change with the next report or read. The
 * constructor builds the views; setDeviceDone() then needs a client to register for changes and
 * start the first read.
 */
#include "media/clipboard/ZVClipboardController.h"

#include "content/ZVRightView.h"
#include "content/ZVWindowBottomStatusView.h"
#include "media/clipboard/ZVClipboardBottomView.h"
#include "media/clipboard/ZVClipboardItemView.h"
#include "media/clipboard/ZVClipboardScrollView.h"
#include "media/clipboard/ZVClipboardTextView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "common/ZVSidebarRows.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace {

const QString kItemViewIdentifier = QStringLiteral("__itemview__");
const QString kSectionViewIdentifier = QStringLiteral("__secitonview__");
const char *const kSectionTitleName = "sectionTitle";

QString itemWord(quint64 count)
{
    return platform::Localization::stringForCount(qint64(count), QStringLiteral("item"), QStringLiteral("items"));
}

} // namespace

// The grid's delegate: forwards to the page. A child of the page, so it
// outlives the page's views, which the page base deletes.
class ZVClipboardController::ListDelegate : public QObject, public IBCollectionViewDelegate
{
public:
    explicit ListDelegate(ZVClipboardController *page) : QObject(page), m_page(page) {}

    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override
    {
        return m_page->collectionViewItemViewWithIndexSet(view, indexSet);
    }
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section) override
    {
        return m_page->collectionViewSectionViewWithIndex(view, section);
    }
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override
    {
        return m_page->collectionViewSectionLayoutManagerSectionIndex(view, section);
    }
    void collectionViewSelectionDidChange(IBCollectionView *view) override
    {
        m_page->collectionViewSelectionDidChange(view);
    }
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override
    {
        return m_page->collectionViewMenuIndextSet(view, indexSet);
    }
    std::optional<bool> validateMenuItem(QAction *item) override { return m_page->validateMenuItem(item); }
    void delete_(QObject *sender) override { m_page->delete_(sender); }
    void copy(QObject *sender) override { m_page->copy(sender); }

private:
    ZVClipboardController *m_page;
};

ZVClipboardController::ZVClipboardController(QObject *parent) : ZVRightViewController(parent)
{
    // buildViews() hands this object to the list, so it has to exist before that call.
    m_listDelegate = new ListDelegate(this);
    m_changeReloadTimer.setSingleShot(true);
    m_changeReloadTimer.setInterval(ChangeReloadDelayMs);
    // The timer reads m_cachedClipItems when it fires, not when it is started, so it gets the last
    // list stored.
    connect(&m_changeReloadTimer, &QTimer::timeout, this, [this] { reloadClipboardViewWithItems(m_cachedClipItems); });
    buildViews();
}

ZVClipboardController::~ZVClipboardController()
{
    cleanUp();
    // The list asks this page and its layouts for everything: it goes first,
    // before the members it would ask are destroyed.
    if (m_clipboardView) {
        m_clipboardView->setDelegate(nullptr);
        m_clipboardView->setDataSource(nullptr);
        delete m_clipboardView;
    }
    // The menu is created without a parent, so the page has to delete it; a menu that was never
    // opened is null here, which delete accepts.
    delete m_clipboardItemMenu;
}

// Takes a frame in bottom-left coordinates and flips it with the page's height, so it fits direct
// children of view() only. With a page 600 high, a frame at y = 0 and 82 high gets its top at 518.
// The result goes stale when the page's height changes, which is why layoutSubView() sets the
// frames again.
void ZVClipboardController::setFrame(QWidget *widget, const QRectF &frame) const
{
    widget->setGeometry(platform::Geometry::flipped(frame, view()->height()).toRect());
}

void ZVClipboardController::buildViews()
{
    QWidget *root = view();
    const double W = root->width();
    const double H = root->height();

    // Top bar: the title under the Delete button, the Delete button shown, the Clear button.
    navbarView()->setHasPathView(false);
    // Giving a widget a new parent hides it in Qt, hence the show() that follows.
    toolbarTitle()->setParent(navbarView());
    toolbarTitle()->show();
    deleteButton()->raise();
    setToolbarTitleString(platform::L(QStringLiteral("Clipboard")));
    deleteButton()->setHidden(false);
    deleteButton()->setEnabled(false);

    m_btnClear = new ZVButton(navbarView());
    m_btnClear->setObjectName(QStringLiteral("btnClear"));
    m_btnClear->resize(40, 27);
    m_btnClear->setTitle(platform::L(QStringLiteral("Clear")));
    m_btnClear->setFullImageButton(true);
    m_btnClear->setImage(NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册回收站_清除icon_normal")));
    m_btnClear->setAlternateImage(
        NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_相册回收站_清除icon_pressed")));
    m_btnClear->setImagePosition(1);
    m_btnClear->setTarget(this);
    // The slot is named by a string, so renaming clearAllAction() needs the same change here.
    m_btnClear->setAction("clearAllAction");
    // Stays disabled until a reload finds entries and hideEmptyDataView() enables it.
    m_btnClear->setEnabled(false);

    // The list.
    m_clipboardView = new IBCollectionView(root);
    m_clipboardView->setObjectName(QStringLiteral("clipboardView"));
    setFrame(m_clipboardView, QRectF(0, 82, W, H - 82));
    m_clipboardView->setFixedSectionHeaderView(true);
    m_clipboardView->setDelegate(m_listDelegate);
    m_clipboardView->setDataSource(this);
    m_clipboardView->registerClassForViewReuseIdentifier<IBCollectionSectionView>(kSectionViewIdentifier);
    m_clipboardView->registerClassForViewReuseIdentifier<IBCollectionItemView>(kItemViewIdentifier);

    // The input box and its editor.
    m_bottomScrollView = new ZVClipboardScrollView(root);
    setFrame(m_bottomScrollView, QRectF(20, 20, W - 110, 42));
    m_txtEditorView = new ZVClipboardTextView();
    m_txtEditorView->setPlaceholderText(platform::L(QStringLiteral("Clipboard.Enter")));
    m_txtEditorView->setFont(NSFontTypography::zorviaLargeFont());
    m_bottomScrollView->setDocumentView(m_txtEditorView);
    // The input's height follows its text, so each edit moves the input, its background and the
    // list's lower edge.
    connect(m_txtEditorView, &QPlainTextEdit::textChanged, this, [this] { layoutSubView(); });

    m_btnSend = new ZVButton(root);
    m_btnSend->setObjectName(QStringLiteral("btnSend"));
    setFrame(m_btnSend, QRectF(W - 80, 18, 60, 48));
    m_btnSend->setImage(NSImageFinderImage::imageNamed(QStringLiteral("send")));
    m_btnSend->setBlue(true);
    m_btnSend->setTarget(this);
    m_btnSend->setAction("sendAction");

    m_bottomView = new ZVClipboardBottomView(root);
    setFrame(m_bottomView, QRectF(0, 0, W, 82));

    // Back to front: the input area's background, the Send button, the input, the list.
    m_bottomView->lower();
    m_btnSend->raise();
    m_bottomScrollView->raise();
    m_clipboardView->raise();
    layoutSubView();
    // The new parent hides this view as well; it is then raised above the views stacked before it.
    bottomStatusView()->setParent(root);
    bottomStatusView()->show();
    bottomStatusView()->raise();
    layoutSubView();

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVClipboardItemExpanedNotification, nullptr,
                       [this](const platform::Notification &) { onItemExpanded(); });
    // The note can come from an editor elsewhere, so sendTextboard() compares its object with this
    // page's own editor.
    center.addObserver(this, ZVSendClipboardText, nullptr,
                       [this](const platform::Notification &note) { sendTextboard(note.object); });
    if (auto *rightView = qobject_cast<ZVRightView *>(root))
        connect(rightView, &ZVRightView::resized, this, [this] { onPageFrameChanged(); });
}

// ---------------------------------------------------------------- layout

void ZVClipboardController::layoutSubView()
{
    ZVRightViewController::layoutSubView();
    // The page's own frames are left alone until these five views exist; the editor's textChanged
    // signal, for one, is connected before the Send button is made.
    if (!m_clipboardView || !m_bottomScrollView || !m_txtEditorView || !m_btnSend || !m_bottomView)
        return;
    const double W = view()->width();
    const double H = view()->height();
    const double S = bottomStatusView()->height();
    // The text's height plus the inset above and below it; the frames under this line build on T
    // and on the status view's height S.
    const double T = m_txtEditorView->textMaxHeight() + 2 * ZVClipboardTextView::VerticalInset;

    setFrame(m_bottomScrollView, QRectF(20, S + 20, W - 110, T));
    setFrame(m_bottomView, QRectF(0, 0, W, S + T + 40));
    // The list gets what is left above the input area. With H = 600, S = 22 and T = 42 the input
    // area takes 104 points, and the list starts there with a height of 600 - 82 - 22 = 496.
    const QRectF listArea(0, S + T + 40, W, H - (T + 40) - S);
    ZVEmptyView *empty = emptyDataView();
    // An empty view attached to the page takes the list's place. The list then keeps its old frame
    // until a layout runs without the empty view, so a layout must follow its removal.
    if (empty && empty->parentWidget() == view())
        setFrame(empty, listArea);
    else
        setFrame(m_clipboardView, listArea);
    setFrame(m_btnSend, QRectF(W - 80, S + 18, 60, 48));
    layoutClearButton();

    m_bottomScrollView->update();
    m_btnSend->update();
    if (m_btnClear)
        m_btnClear->update();
    deleteButton()->update();
    navbarView()->update();
}

void ZVClipboardController::layoutClearButton()
{
    if (!m_btnClear)
        return;
    // The button lives in the navigation bar, so its frame is flipped with the bar's height;
    // setFrame() would use the page's height and misplace it.
    const double barHeight = navbarView()->height();
    const QRectF frame(double(navbarView()->leftMargin()), double(navbarView()->bottomButtonY()), m_btnClear->width(),
                       25);
    m_btnClear->setGeometry(platform::Geometry::flipped(frame, barHeight).toRect());
}

void ZVClipboardController::onPageFrameChanged()
{
    // The entries are themselves the layout items that onListViewLayoutItemDataItemIndex() hands
    // out, so they are marked before updateLayout() for the pass to find the flag set.
    for (const QList<ZVClipboardViewModelPtr> &group : std::as_const(m_contentGroups))
        for (const ZVClipboardViewModelPtr &entry : group)
            entry->setBNeedRefresh(true);
    if (m_clipboardView)
        m_clipboardView->updateLayout();
    layoutSubView();
}

void ZVClipboardController::onItemExpanded()
{
    // Unlike a page resize, this runs the layout without marking the entries for refresh.
    if (m_clipboardView)
        m_clipboardView->updateLayout();
}

// ---------------------------------------------------------------- start and reloads

void ZVClipboardController::setDeviceDone()
{
    ZVDeviceClient *device = client();
    if (!device)
        return;
    // A flag left over from a post that never got its reply would make sendAction() return early
    // from then on.
    m_isPostingClipboard = false;
    // Registered before the read starts, so a change reported while the read is under way still
    // reaches the timer.
    device->registerClipboardChangeWithBlock(ZVDeviceClient::ClipboardChangeBlock(
        this, [this](const QList<ZVClipboardPtr> &entries) { clipboardDidChange(entries); }));
    reloadCurrentViewData();
}

void ZVClipboardController::clipboardDidChange(const QList<ZVClipboardPtr> &entries)
{
    // A newer report replaces a waiting one: a burst ends in one reload, with the last list.
    m_cachedClipItems = entries;
    // Starting a running timer begins its delay again, so reports that keep coming closer together
    // than the delay keep putting the reload off.
    m_changeReloadTimer.start();
}

// Asks the device for the list and rebuilds the page when the reply comes. Unlike
// reloadClipboardViewWithItems(), it does not set the scroll position.
void ZVClipboardController::reloadCurrentViewData()
{
    ZVDeviceClient *device = client();
    if (!device)
        return;
    device->getClipboardWithCallback(
        ZVDeviceClient::ClipboardsCallback(this, [this](const QList<ZVClipboardPtr> &entries, const platform::Error &) {
            // A failed read shows what came with it: no list is the empty state.
            clearAllContentAndSortGroup();
            for (const ZVClipboardPtr &record : entries)
                addClipboardItem(record);
            sortClipboardItemsByGroupsAndReloadClipboardView();
            afterReload(entries);
        }));
}

void ZVClipboardController::reloadClipboardViewWithItems(const QList<ZVClipboardPtr> &entries)
{
    // Read before the rebuild, since the reload may move the list.
    const QPointF offset = m_clipboardView ? m_clipboardView->scrollOffsetPoint() : QPointF();
    clearAllContentAndSortGroup();
    for (const ZVClipboardPtr &record : entries)
        addClipboardItem(record);
    sortClipboardItemsByGroupsAndReloadClipboardView();
    const ZVClipboardPtr first = entries.value(0);
    if (m_clipboardView) {
        // The same first timestamp as at the last reload means nothing new arrived at the head of
        // the list, so the reader's place is kept; otherwise the list goes to the top. This has to
        // run before afterReload(), which replaces m_lastClipboard with the new first record.
        if (m_lastClipboard && first && m_lastClipboard->mstimestamp() == first->mstimestamp())
            m_clipboardView->scrollToOffsetPoint(offset);
        else
            m_clipboardView->scrollToOffsetPoint(QPointF(0, 0));
    }
    afterReload(entries);
}

void ZVClipboardController::afterReload(const QList<ZVClipboardPtr> &entries)
{
    ++m_reloadCount;
    // An empty list stores a null pointer here, so the next report that reloads the page scrolls
    // to the top.
    m_lastClipboard = entries.value(0);
    layoutSubView();
    updateStatusLabel();
    if (ZVPageHost *host = mainWindowController())
        host->reloadBadgeForUrlAnimationUseCacheReloadParent(ZVSidebarRows::SidebarClipboard, false, false, false);
}

void ZVClipboardController::clearAllContentAndSortGroup()
{
    // m_groupKeys keeps its old keys until the sort step rebuilds it; in between, itemsByIndex()
    // finds no group for them and gives empty lists.
    m_contentGroups.clear();
    m_totalItems = 0;
}

void ZVClipboardController::addClipboardItem(const ZVClipboardPtr &record)
{
    // A null record is neither shown nor counted, so m_totalItems equals the number of entries in
    // the groups.
    if (!record)
        return;
    ++m_totalItems;
    auto entry = std::make_shared<ZVClipboardViewModel>(record);
    // The lookup creates the group on first use, so no group is ever empty. Entries go in at the
    // front, and the later stable sort keeps that order for equal timestamps: A then B with the
    // same time ends up as B, A.
    QList<ZVClipboardViewModelPtr> &group = m_contentGroups[entry->groupKey()];
    if (group.isEmpty())
        group.append(entry);
    else
        group.insert(0, entry);
}

void ZVClipboardController::sortClipboardItemsByGroupsAndReloadClipboardView()
{
    for (QList<ZVClipboardViewModelPtr> &group : m_contentGroups)
        std::stable_sort(group.begin(), group.end(),
                         [](const ZVClipboardViewModelPtr &a, const ZVClipboardViewModelPtr &b) {
                             // Larger timestamps come first, so each group runs from its newest
                             // entry to its oldest.
                             return a->createMSTimestamp() > b->createMSTimestamp();
                         });
    m_groupKeys.clear();
    const QStringList keys = ZVClipboardViewModel::groupKeys();
    // Sections run in the reverse order of groupKeys(), leaving out groups without entries: keys
    // a, b, c with entries in a and c give the sections c, a.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        if (m_contentGroups.contains(*it))
            m_groupKeys.append(*it);

    if (!m_contentGroups.isEmpty()) {
        for (const QList<ZVClipboardViewModelPtr> &group : std::as_const(m_contentGroups))
            for (const ZVClipboardViewModelPtr &entry : group)
                entry->setBNeedRefresh(true);
        if (m_clipboardView)
            m_clipboardView->reloadData();
        hideEmptyDataView();
    } else {
        // Reloaded although it is about to be hidden, so that it asks for its sections again and
        // is told there are none.
        if (m_clipboardView)
            m_clipboardView->reloadData();
        showEmptyDataView();
    }
}

// ---------------------------------------------------------------- empty state and buttons

void ZVClipboardController::showEmptyDataView()
{
    showEmptyDataViewShowPathView(false);
    // The image and texts are set after the base class call, which is what brings the empty view
    // up.
    if (ZVEmptyView *empty = emptyDataView()) {
        empty->setImage(NSImageFinderImage::imageNamed(QStringLiteral("empty_clipboard")));
        empty->setTitle(platform::L(QStringLiteral("Clipboard Empty")));
        empty->setSubTitle(platform::L(QStringLiteral("Clipboard item will be displayed here")));
        empty->raise();
        empty->update();
    }
    if (m_clipboardView)
        m_clipboardView->hide();
    deleteButton()->setEnabled(false);
    if (m_btnClear)
        m_btnClear->setEnabled(false);
    // Comes last, so that it finds the empty view attached and gives it the list's area.
    layoutSubView();
}

void ZVClipboardController::hideEmptyDataView()
{
    // The base class goes first, so that the layout at the end no longer finds the empty view and
    // frames the list instead.
    ZVRightViewController::hideEmptyDataView();
    if (m_clipboardView)
        m_clipboardView->show();
    // Delete is not enabled along with Clear: it needs a selection and is set in
    // validationButtons().
    if (m_btnClear)
        m_btnClear->setEnabled(true);
    layoutSubView();
}

void ZVClipboardController::validationButtons()
{
    // Delete depends on the selection, while Clear acts on the whole clipboard and needs just one
    // group with entries.
    const bool anySelected = m_clipboardView && !m_clipboardView->selectedItemIndexSets().isEmpty();
    deleteButton()->setEnabled(anySelected);
    deleteButton()->setToolTip(QString());
    if (m_btnClear)
        m_btnClear->setEnabled(!m_contentGroups.isEmpty());
}

QString ZVClipboardController::statusText() const
{
    // Held at zero before the cast, because a negative count would turn into a huge unsigned
    // number.
    const quint64 total = quint64(std::max<qint32>(0, m_totalItems));
    const quint64 selected = m_clipboardView ? quint64(m_clipboardView->selectedItemIndexSets().size()) : 0;
    // With untranslated texts and 2 of 5 entries selected this reads "Selected 2 items (Total 5
    // items)". The two-argument call fills %3 and %4 together, so the calls must stay in this
    // order.
    if (selected > 0)
        return QStringLiteral("%1 %2 %3 (%4 %5 %6)")
            .arg(platform::L(QStringLiteral("Selected")))
            .arg(selected)
            .arg(itemWord(selected), platform::L(QStringLiteral("Total")))
            .arg(total)
            .arg(itemWord(total));
    return QStringLiteral("%1 %2").arg(total).arg(itemWord(total));
}

void ZVClipboardController::updateStatusLabel()
{
    // A widget that is its own window has not been placed in the main window, so there is no
    // status line to write to yet.
    if (!view() || view()->window() == view())
        return;
    ZVRightViewController::updateStatusLabel(statusText());
}

void ZVClipboardController::cleanUp()
{
    // Stopped first, so a waiting report cannot rebuild a page that is being taken down; the
    // buttons then lose their target for the same reason.
    m_changeReloadTimer.stop();
    if (m_btnSend)
        m_btnSend->setTarget(nullptr);
    if (m_btnClear)
        m_btnClear->setTarget(nullptr);
    ZVRightViewController::cleanUp();
}

// ---------------------------------------------------------------- sending

void ZVClipboardController::sendTextboard(QObject *textView)
{
    // The null test matters because the editor pointer may be null too, and two nulls would
    // compare equal.
    if (textView && textView == m_txtEditorView)
        sendAction(textView);
}

void ZVClipboardController::sendAction(QObject *)
{
    if (!m_txtEditorView)
        return;
    const QString text = m_txtEditorView->toPlainText();
    const QString trimmed = text.trimmed();
    // The limit holds for the text that goes to the phone: the text as typed.
    if (text.size() > MaxSendLength) {
        ZVAlert alert;
        alert.setMessageText(platform::L(QStringLiteral("Alert")));
        alert.setInformativeText(platform::L(QStringLiteral("The string length can not exceed 20000.")));
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        alert.runModal();
        return;
    }
    // The trimmed copy serves this test alone; the record carries the text with its outer spaces
    // and line breaks.
    if (trimmed.isEmpty())
        return;
    auto record = std::make_shared<ZVClipboard>();
    record->setStringContent(text);
    record->setMstimestamp(platform::Clock::currentMSecsSinceEpoch());
    // One post at a time: a second press during a post is dropped without a message, and the typed
    // text stays in the editor.
    if (m_isPostingClipboard)
        return;
    ZVDeviceClient *device = client();
    if (!device)
        return;
    // Set after the client test, since without a client no callback would come to clear it.
    m_isPostingClipboard = true;
    QPointer<ZVClipboardController> self(this);
    device->postClipboardWithCallback(record, [self, context = this](bool success, const platform::Error &error) {
        if (!success) {
            if (error)
                ZVLogger::error(
                    QStringLiteral("post clipboard failed with error: %1").arg(error.localizedDescription()));
            else
                ZVLogger::error(QStringLiteral("post clipboard failed without error"));
        }
        platform::Dispatch::main(
            [self, success] {
                // The page may be destroyed before this block runs; the QPointer then reads null.
                if (!self)
                    return;
                // The editor is emptied on success alone, so a text that failed to go out can be
                // sent again.
                if (success && self->m_txtEditorView) {
                    self->m_txtEditorView->clear();
                    self->layoutSubView();
                }
                // Cleared on failure as well, or one failed post would block all later ones.
                self->m_isPostingClipboard = false;
            },
            context);
    });
}

// ---------------------------------------------------------------- delete, clear, copy

QList<ZVClipboardViewModelPtr> ZVClipboardController::itemsByIndex(qint64 section) const
{
    // A section out of range gives an empty list, which lets the callers check just the item index
    // against its size.
    if (section < 0 || section >= m_groupKeys.size())
        return {};
    return m_contentGroups.value(m_groupKeys.at(section));
}

QList<ZVClipboardPtr> ZVClipboardController::selectedZVClipboardItems() const
{
    QList<ZVClipboardPtr> records;
    if (!m_clipboardView)
        return records;
    for (const IBSectionIndexSet &pair : m_clipboardView->selectedItemIndexSets()) {
        const QList<ZVClipboardViewModelPtr> items = itemsByIndex(pair.sectionIndex());
        // The selection holds positions, not entries, so a pair that points past the end of its
        // group is skipped.
        if (pair.itemIndex() >= 0 && pair.itemIndex() < items.size())
            records.append(items.at(pair.itemIndex())->zvclipboard());
    }
    return records;
}

void ZVClipboardController::deleteAction(QObject *)
{
    const QList<ZVClipboardPtr> records = selectedZVClipboardItems();
    // With nothing selected there is no request and no alert. A single entry is deleted without a
    // question; two or more ask first.
    if (records.isEmpty())
        return;
    if (records.size() >= 2) {
        ZVAlert alert;
        alert.setAlertStyle(ZVAlert::WarningAlertStyle);
        alert.addButtonWithTitle(platform::L(QStringLiteral("Delete")));
        alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
        // The number is put in after translation, so each translation can place %d where its
        // grammar needs it.
        alert.setMessageText(platform::L(QStringLiteral("Delete selected %d files?"))
                                 .replace(QStringLiteral("%d"), QString::number(records.size())));
        alert.setInformativeText(platform::L(
            QStringLiteral("The contents of the phone's clipboard can't be recovered once they have been deleted!")));
        // Delete was added first and so is the first button; swapping the two addButtonWithTitle()
        // calls would make Cancel delete.
        if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
            return;
    }
    // The reply is not used: the rows stay until a report or a read brings the new list.
    if (ZVDeviceClient *device = client())
        device->deleteClipboardsWithCallback(records, [](bool, const platform::Error &) {});
}

void ZVClipboardController::deleteMenuAction(QObject *sender)
{
    // deleteCommand() and delete_() come through here as well, so they are logged under the same
    // menu tag.
    FRLog::sharedReporter()->logTagSubTagDataActionNumberType(
        QStringLiteral("MENU_EVENT"), QStringLiteral("Clipboard deleteMenuAction"), QVariant(), QString(), 1, 1);
    deleteAction(sender);
}

void ZVClipboardController::deleteCommand(QObject *sender)
{
    deleteMenuAction(sender);
}

void ZVClipboardController::delete_(QObject *sender)
{
    deleteMenuAction(sender);
}

void ZVClipboardController::clearAllAction(QObject *)
{
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.addButtonWithTitle(platform::L(QStringLiteral("Clear")));
    alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
    alert.setMessageText(platform::L(QStringLiteral("Clear Clipboard?")));
    alert.setInformativeText(platform::L(
        QStringLiteral("The contents of the phone's clipboard can't be recovered once they have been cleared!")));
    // Clear counts as the first button because it was added first; any other answer leaves the
    // phone's clipboard as it is.
    if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
        return;
    if (ZVDeviceClient *device = client())
        device->clearClipboardWithCallback([](bool, const platform::Error &) {});
}

void ZVClipboardController::menuItemCopyAction(QObject *)
{
    if (!m_clipboardView)
        return;
    const QList<IBSectionIndexSet> selected = m_clipboardView->selectedItemIndexSets();
    if (selected.isEmpty())
        return;
    // Copies the first selected entry even when several are selected; the context menu hides Copy
    // in that case.
    const IBSectionIndexSet pair = selected.first();
    const QList<ZVClipboardViewModelPtr> items = itemsByIndex(pair.sectionIndex());
    if (pair.itemIndex() < 0 || pair.itemIndex() >= items.size())
        return;
    const ZVClipboardPtr record = items.at(pair.itemIndex())->zvclipboard();
    if (record)
        QGuiApplication::clipboard()->setText(record->stringContent());
}

void ZVClipboardController::copy(QObject *sender)
{
    menuItemCopyAction(sender);
}

QMenu *ZVClipboardController::clipboardItemMenu()
{
    // Built on first use and then kept; the tags given below are how the later checks tell Copy
    // from Delete.
    if (m_clipboardItemMenu)
        return m_clipboardItemMenu;
    auto *menu = new QMenu();
    menu->setObjectName(QStringLiteral("clipboardItemMenu"));
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Copy")), "menuItemCopyAction", CopyMenuTag);
    addMenuItemWithTitleActionTag(menu, platform::L(QStringLiteral("Delete")), "deleteMenuAction", DeleteMenuTag);
    m_clipboardItemMenu = menu;
    return menu;
}

QMenu *ZVClipboardController::collectionViewMenuIndextSet(IBCollectionView *, const IBSectionIndexSet &)
{
    QMenu *menu = clipboardItemMenu();
    const qsizetype selected = m_clipboardView ? m_clipboardView->selectedItemIndexSets().size() : 0;
    for (QAction *item : menu->actions()) {
        // Copy handles one entry, so it disappears for a larger selection instead of being greyed
        // out. Visibility is set on each opening because the menu is reused.
        if (menuItemTag(item) == CopyMenuTag)
            item->setVisible(selected <= 1);
        item->setEnabled(validateMenuItem(item));
    }
    return menu;
}

bool ZVClipboardController::validateMenuItem(QAction *item)
{
    const QByteArray action = menuItemAction(item);
    const qsizetype selected = m_clipboardView ? m_clipboardView->selectedItemIndexSets().size() : 0;
    // With no selection or several entries a "copy" action is not refused here: it goes on to the
    // tag test and then to the base class.
    if (action == "copy" && selected == 1)
        return true;
    if (action == "deleteCommand")
        return selected > 0;
    const int tag = menuItemTag(item);
    // The context menu's two items are enabled whatever the selection; for Copy,
    // collectionViewMenuIndextSet() adjusts the visibility instead.
    if (tag == CopyMenuTag || tag == DeleteMenuTag)
        return true;
    return ZVRightViewController::validateMenuItem(item);
}

// ---------------------------------------------------------------- grid

std::optional<quint64> ZVClipboardController::collectionViewSectionCount(IBCollectionView *)
{
    // Sections are counted here from the groups but looked up through m_groupKeys. The two sizes
    // agree after the sort step, provided groupKeys() lists each key that groupKey() returns.
    return quint64(m_contentGroups.size());
}

quint64 ZVClipboardController::collectionViewItemCountSectionIndex(IBCollectionView *, qint64 section)
{
    return quint64(itemsByIndex(section).size());
}

IBCollectionSectionView *ZVClipboardController::collectionViewSectionViewWithIndex(IBCollectionView *view,
                                                                                   qint64 section)
{
    auto *sectionView =
        qobject_cast<IBCollectionSectionView *>(view->dequeueReusableViewWithIdentifier(kSectionViewIdentifier));
    QLabel *title = sectionView ? sectionView->findChild<QLabel *>(QLatin1String(kSectionTitleName)) : nullptr;
    // The registered class is the plain section view, so a view may come back without the title
    // label; it is then replaced by one built here.
    if (!sectionView || !title) {
        delete sectionView;
        sectionView = new IBCollectionSectionView();
        sectionView->setReuseIdentifier(kSectionViewIdentifier);
        auto *header = new QWidget();
        header->resize(100, 20);
        title = new QLabel(header);
        title->setObjectName(QLatin1String(kSectionTitleName));
        // The frame is flipped within the 20-point header: the top lands at 20 + 1 - 16 = 5.
        title->setGeometry(platform::Geometry::flipped(QRectF(20, -1, 100, 16), header->height()).toRect());
        title->setFont(NSFontTypography::zorviaSmallControlFont());
        title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(NSColorTandemoTheme::TDCellTextLightColor().name()));
        title->setProperty("tag", 100);
        sectionView->setHeaderView(header);
        sectionView->setHasHeader(true);
    }
    const QString key = m_groupKeys.value(section);
    title->setText(platform::L(key));
    // A reused label still has the width of its previous title.
    title->adjustSize();
    return sectionView;
}

IBCollectionItemView *ZVClipboardController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    auto *itemView = qobject_cast<ZVClipboardItemView *>(view->dequeueReusableViewWithIdentifier(kItemViewIdentifier));
    // Null when no reusable view of this class came back. The identifier set on the new view
    // matches the one asked for above.
    if (!itemView) {
        itemView = new ZVClipboardItemView();
        itemView->setReuseIdentifier(kItemViewIdentifier);
    }
    // An index outside the groups gives a null entry, so setClipboardData() has to accept one.
    itemView->setClipboardData(itemsByIndex(indexSet.sectionIndex()).value(indexSet.itemIndex()));
    return itemView;
}

IBSectionViewLayoutManager *ZVClipboardController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                                                  qint64 section)
{
    const QString key = QString::number(section);
    // Layouts are cached by section number, not by group key, and outlive a reload: section 0
    // keeps its layout even when another group moves there. The reference lets the assignment
    // below fill the cache.
    std::shared_ptr<IBSectionListViewLayoutManager> &layout = m_listViewLayoutManagers[key];
    if (!layout) {
        layout = ZVClipboardItemView::makeSectionLayout();
        layout->setDelegate(this);
    }
    layout->setSectionIndex(section);
    // Set on each request; the first section's header is 10 points taller than the others.
    layout->setSectionHeaderViewHeight(section == 0 ? 30 : 20);
    // The map keeps ownership; the list gets a plain pointer.
    return layout.get();
}

IBSectionListViewLayoutManager *ZVClipboardController::sectionLayout(qint64 section) const
{
    // Looks up without creating, so it gives null for a section whose layout was never requested.
    return m_listViewLayoutManagers.value(QString::number(section)).get();
}

IBSectionListViewLayoutItem *
ZVClipboardController::onListViewLayoutItemDataItemIndex(IBSectionListViewLayoutManager *layout, qint64 itemIndex)
{
    if (!layout)
        return nullptr;
    const QList<ZVClipboardViewModelPtr> items = itemsByIndex(layout->sectionIndex());
    // The plain pointer refers to an entry that the groups own. It becomes stale when they are
    // rebuilt, so each rebuild has to end in a reload of the list, as the sort step does.
    return itemIndex >= 0 && itemIndex < items.size() ? items.at(itemIndex).get() : nullptr;
}

void ZVClipboardController::collectionViewSelectionDidChange(IBCollectionView *)
{
    // A new selection changes both what Delete may act on and the selected count in the status
    // text.
    validationButtons();
    updateStatusLabel();
}
