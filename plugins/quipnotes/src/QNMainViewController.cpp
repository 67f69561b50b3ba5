/*
 * Builds the notes page and passes events between its views and the note store client. User
 * actions arrive from the navigation bar, the left list and the host, and go on to the client or
 * the right pane; the client answers through the leftView, rightView and syncButton methods, which
 * update the widgets. The page remembers the selected left item so that it can be queried again
 * when the host shows or hides the page. Construction runs from views to client and destruction
 * ends the client before the views, because the client calls into them.
 */
#include "QNMainViewController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "QNBundle.h"
#include "QNMainBaseView.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "attach/QNQuickLookPanelPreview.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "views/QNLeftView.h"
#include "views/QNRightNoneQuipsView.h"
#include "views/QNRightView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>

namespace {

// One remembered search text for every notes page of the process.
QString &rememberedSearchText()
{
    // A page writes this when its search text changes to something non-empty and reads it when its
    // search timer fires. Emptying a search field leaves it as it was.
    static QString text;
    return text;
}

} // namespace

QNMainViewController::QNMainViewController(QObject *delegate, std::optional<QNHelperConnection::Endpoint> endpoint)
    : m_delegate(delegate)
{
    setupLogger(QCoreApplication::arguments());
    m_savedDeleteMenuitemMask = NoSavedMask;

    m_view = new QNMainBaseView();
    m_view->setViewController(this);
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Created without a parent, because the host takes it separately through toolbarView(); the
    // destructor deletes it apart from the root view. It has to exist before connectRightView(),
    // whose handlers update it.
    m_navView = new QNNavView();
    m_navView->setDelegate(this);

    m_splitView = new QNMainSplitView();
    m_splitView->setDelegate(this);
    layout->addWidget(m_splitView);

    m_leftView = new QNLeftView();
    m_leftView->setGeometry(0, 0, LeftWidth, m_splitView->height());
    m_leftView->setMainController(this);
    m_rightView = new QNRightView();
    m_rightView->setGeometry(LeftWidth, 0, m_splitView->width() - LeftWidth, m_splitView->height());
    m_rightView->setMainController(this);
    // Connected before the panes are added and loaded, so signals raised from then on already
    // reach the bar.
    connectRightView();
    m_splitView->addPane(m_leftView);
    m_splitView->addPane(m_rightView);
    m_leftView->reloadWithModel(nullptr);

    m_previewPanel = new QNQuickLookPanelPreview(this);
    // The shared panel is one slot for the process, so the page built last holds it.
    QNAttachmentPreviewPanel::setShared(m_previewPanel);

    // Single shot, and restarted by each non-empty change of the text, so a query goes out only
    // after a pause in typing.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(SearchDelayMSecs);
    connect(&m_searchTimer, &QTimer::timeout, this, &QNMainViewController::runDelayedSearch);

    // The client follows the host's login, logout and sync-switch notices itself.
    m_client = endpoint ? std::make_unique<QNNoteStoreClient>(static_cast<QNNoteStoreViews *>(this), *endpoint)
                        : std::make_unique<QNNoteStoreClient>(static_cast<QNNoteStoreViews *>(this));
    // Comes last along with the first reachability check, since both can lead to the panes and the
    // bar, which must exist by then.
    m_client->lazyInitXPCConnection();
    reachabilityChanged(0);

    if (delegate) {
        ZVLogger::debug(QStringLiteral("QNMainViewController begin init"));
        setupLogger(QCoreApplication::arguments());
    }
}

QNMainViewController::~QNMainViewController()
{
    // Done while the client and the views still exist, as ending an edit may need them.
    if (m_rightView)
        m_rightView->endEditingAndLoads();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared only if the slot still holds this page's panel; a page built later may have put its
    // own there.
    if (QNAttachmentPreviewPanel::shared() == m_previewPanel)
        QNAttachmentPreviewPanel::setShared(nullptr);
    delete m_previewPanel;
    // The client calls back into this page until it is gone.
    m_client.reset();
    // Cuts the way back first, so a parent change of the view no longer calls menu methods on a
    // controller that is being destroyed.
    if (m_view)
        m_view->setViewController(nullptr);
    delete m_view;
    delete m_navView;
}

QWidget *QNMainViewController::view()
{
    return m_view;
}

QWidget *QNMainViewController::toolbarView()
{
    return m_navView;
}

QNRightView *QNMainViewController::rightView() const
{
    return m_rightView;
}

QNRightNoneQuipsView *QNMainViewController::noneQuipsView() const
{
    return m_rightView ? m_rightView->noQuipsView() : nullptr;
}

QString QNMainViewController::searchText() const
{
    return m_navView && m_navView->searchField() ? m_navView->searchField()->text() : QString();
}

void QNMainViewController::leftViewDoSelectItem(const QNLeftOutlineViewCellItemPtr &item)
{
    // Passes an empty function as the reply, for callers that do not need an answer.
    leftViewDoSelectItemWithReply(item, {});
}

void QNMainViewController::leftViewDoSelectItemWithReply(const QNLeftOutlineViewCellItemPtr &item,
                                                         std::function<void(bool)> reply)
{
    // Without an item the call ends here: the earlier selection stays and the reply is not called.
    if (!item)
        return;
    // Kept for the two master window hooks, which select it again. The client gets just the
    // identifier, and rightViewReloadWithModelsAndLeftSelectedItem() turns an identifier back into
    // an item.
    m_selectedLeftItem = item;
    m_client->leftViewDoSelectItemWithReply(item->identifier(), std::move(reply));
}

// ---------------------------------------------------------------------------
// Logger

QString QNMainViewController::logLevelFromArguments(const QStringList &arguments)
{
    // The first argument that starts with "-ll=" decides, and later ones are not looked at.
    // "-ll=debug" is upper-cased and matches DEBUG by its ending; "-ll=info" matches none of the
    // full names and falls back to ERROR.
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1String("-ll=")))
            continue;
        const QString upper = argument.toUpper();
        for (const char *level : {"DEBUG", "INFORMATION", "WARNING", "ERROR", "CRITICAL"})
            if (upper.endsWith(QLatin1String(level)))
                return QString::fromLatin1(level);
        return QStringLiteral("ERROR");
    }
    return QStringLiteral("ERROR");
}

void QNMainViewController::setupLogger(const QStringList &arguments)
{
    const QString folder = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs");
    // The folder is created before the logger is pointed at it.
    NSFileManagerVTExtension::lazyCreateFolder(folder);
    ZVLogger::setMaximumLogFileCount(10);
    const QString level = logLevelFromArguments(arguments);
    std::fprintf(stderr, "loglevel: %s\n", qPrintable(level));
    ZVLogger::setMinimumLogLevel(level);
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("Quipnote"), folder);
}

// ---------------------------------------------------------------------------
// Host hooks

void QNMainViewController::reachabilityChanged(int)
{
    // The int argument is ignored: the host's application delegate is asked for the current state
    // instead. When there is no delegate, it lacks the method or the call fails, the buttons stay
    // as they are.
    QObject *application = TDHostServices::applicationDelegate();
    if (!application || application->metaObject()->indexOfMethod("connectionOK()") < 0)
        return;
    bool reachable = false;
    // A direct call is needed because the return value is read right after it; a queued call could
    // not supply one.
    if (!QMetaObject::invokeMethod(application, "connectionOK", Qt::DirectConnection, Q_RETURN_ARG(bool, reachable)))
        return;
    if (reachable)
        m_rightView->enableRecordButton();
    else
        m_rightView->disableRecordButton();
    m_navView->syncButton()->setEnabled(reachable);
}

void QNMainViewController::masterWindowControllerScheduleChildViewWillDisappear(QObject *)
{
    // Runs the selected item's query again on leaving the page, as the hook below does on return.
    // Before a first selection neither does anything.
    if (m_selectedLeftItem)
        leftViewDoSelectItem(m_selectedLeftItem);
}

void QNMainViewController::masterWindowControllerScheduleChildViewDidAppear(QObject *)
{
    if (m_selectedLeftItem)
        leftViewDoSelectItem(m_selectedLeftItem);
}

// ---------------------------------------------------------------------------
// Navigation bar

void QNMainViewController::navViewExpandButtonDidClick(QNNavView *navView)
{
    m_rightView->navExpandButtonDidClick(navView);
}

void QNMainViewController::navViewShowFinishedButtonDidClick(QNNavView *navView)
{
    m_rightView->navShowFinishedButtonDidClick(navView);
}

void QNMainViewController::navViewSearchTextDidChange(QNNavView *, QLineEdit *searchField)
{
    // Stopped before the text is looked at, so emptying the field also cancels a search still
    // waiting. Typing "a", "ab", "abc" within the delay restarts the timer twice and leads to one
    // query, for "abc".
    m_searchTimer.stop();
    const QString text = searchField ? searchField->text() : QString();
    if (!text.isEmpty()) {
        rememberedSearchText() = text;
        m_searchTimer.start();
        return;
    }
    // The list comes back from what was kept at its load: no new query.
    m_rightView->reloadWithModelsAndGlobalSearchStr({}, {});
}

void QNMainViewController::runDelayedSearch()
{
    // Takes the text at the time the timer fires, not the one that started it. The signal goes out
    // before the query, so listeners know of the search before results can come.
    const QString text = rememberedSearchText();
    if (text.isEmpty())
        return;
    Q_EMIT globalSearchStarted(text);
    m_client->globalSearchWithText(text);
}

void QNMainViewController::navViewSyncButtonDidClick(QNNavView *)
{
    const platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    // Both conditions are needed for a sync: a stored user id and a sync state above 0.
    if (!shared.stringForKey(QStringLiteral("ZVCloudUserID")).isEmpty() &&
        shared.integerForKey(QStringLiteral("ZVCloudSyncQuipnotesState")) > 0) {
        m_client->startSync();
        return;
    }
    // Logged out, or note sync switched off: the host opens its cloud login page.
    platform::NotificationCenter::defaultCenter().post(ZVCloudJumpToLogin);
}

// ---------------------------------------------------------------------------
// Split view

void QNMainViewController::splitViewResizeSubviewsWithOldSize(QNMainSplitView *splitView, const QSize &)
{
    // The split view gets its delegate before the panes are created, so a resize can come while
    // they are still null.
    if (!m_leftView || !m_rightView)
        return;
    const int height = int(float(splitView->height()));
    // The left pane starts one pixel outside the view and is one pixel wider to make up for it.
    // With a LeftWidth of 200, a divider of 1 and a split view of 1000, it covers -1 to 199; the
    // right pane starts at 201 and is 1000 - 201 - 1 + 1 = 799 wide, which ends it at the view's
    // edge.
    m_leftView->setGeometry(-1, 0, LeftWidth + 1, height);
    const int leftWidth = m_leftView->width();
    const int rightWidth = int(float(splitView->width() - leftWidth - QNMainSplitView::dividerThickness())) + 1;
    m_rightView->setGeometry(leftWidth, 0, rightWidth, height);
}

qreal QNMainViewController::splitViewConstrainCoordinateOfSubviewAt(qreal splitWidth, int dividerIndex)
{
    // The result depends on the total width and the index alone, so the first divider stays at
    // LeftWidth however the window is sized.
    return dividerIndex == 0 ? LeftWidth : splitWidth - LeftWidth;
}

// ---------------------------------------------------------------------------
// Usage events

QVariantMap QNMainViewController::setupInfoForCounts(const QNCountModel &c)
{
    // The same map is sent as the usage event and stored for the next comparison, so renaming a
    // key here takes that count out of the comparison with maps stored earlier.
    return {
        {QStringLiteral("quip_num"), c.count},
        {QStringLiteral("rem_num"), c.blue_count},
        {QStringLiteral("imp_num"), c.red_count},
        {QStringLiteral("todo_num"), c.yellow_count},
        {QStringLiteral("tosend_num"), c.green_count},
        {QStringLiteral("insp_num"), c.purple_count},
        {QStringLiteral("set_rem"), c.scheduled_count},
        {QStringLiteral("set_time_rem"), c.reminder_count},
        {QStringLiteral("done_num"), c.completed_count},
        {QStringLiteral("recycle_num"), c.trash_count},
        {QStringLiteral("add_quip_num"), c.hasatt_count},
    };
}

bool QNMainViewController::setupInfoDiffers(const QVariant &stored, const QNCountModel &counts)
{
    // Nothing stored yet, or something other than a map, counts as a difference, which makes the
    // first report go out.
    if (!stored.isValid() || stored.typeId() != QMetaType::QVariantMap)
        return true;
    const QVariantMap previous = stored.toMap();
    const QVariantMap current = setupInfoForCounts(counts);
    // Only keys present in both maps are compared, so a count that the stored map lacks is no
    // difference by itself. Values are compared as integers, so a 5 stored as text equals a 5
    // stored as a number.
    for (auto it = previous.begin(); it != previous.end(); ++it)
        if (current.contains(it.key()) && it.value().toLongLong() != current.value(it.key()).toLongLong())
            return true;
    return false;
}

void QNMainViewController::addLogEvent(const QNCountModelPtr &counts)
{
    static std::atomic<bool> reported{false};
    // The flag is shared by the pages of the process. Missing counts are tested first and so do
    // not use up the single chance; counts equal to the stored ones do.
    if (!counts || reported.exchange(true))
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!setupInfoDiffers(defaults.objectForKey(QuipSetupInfo), *counts))
        return;
    const QVariantMap info = setupInfoForCounts(*counts);
    if (FRLog *log = FRLog::sharedReporter())
        log->logEventEventData(QStringLiteral("A420002"), info);
    // Becomes the base for the comparison in the next run of the program.
    defaults.setObjectForKey(info, QuipSetupInfo);
    defaults.synchronize();
}

// ---------------------------------------------------------------------------
// What the note store makes the views do

void QNMainViewController::leftViewReloadWithModel(const QNCountModelPtr &counts)
{
    if (m_leftView)
        m_leftView->reloadWithModel(counts);
}

void QNMainViewController::rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                                        qint64 leftItemIdentifier)
{
    if (!m_rightView)
        return;
    // The store speaks in identifiers, so the list item is looked up here for the pane.
    m_rightView->reloadWithModelsAndLeftSelectedItem(notes,
                                                     QNLeftOutlineViewCellItem::itemWithIdentifier(leftItemIdentifier));
}

void QNMainViewController::rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes,
                                                                       const QString &text)
{
    if (!m_rightView)
        return;
    m_rightView->reloadWithModelsAndGlobalSearchStr(notes, text);
}

void QNMainViewController::rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action)
{
    if (m_rightView)
        m_rightView->updateModelFromCloudActionType(record, action);
}

void QNMainViewController::rightViewMakeFirstResponder()
{
    if (!m_rightView || !m_rightView->isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    // Focus is taken when no widget has it, or when it sits elsewhere in this window. It is left
    // alone inside the right pane, in the search field and in another window, so typing there is
    // not interrupted.
    if (!focus || (focus->window() == m_rightView->window() && !m_rightView->isAncestorOf(focus) &&
                   focus != static_cast<QWidget *>(m_navView->searchField())))
        m_rightView->setFocus(Qt::OtherFocusReason);
}

void QNMainViewController::syncButtonStartAnimation()
{
    m_navView->syncButtonStartAnimation();
}

void QNMainViewController::syncButtonStopAnimation()
{
    m_navView->syncButtonStopAnimation();
}

void QNMainViewController::connectRightView()
{
    // The pane decides what the bar and the empty panel show; the bar and the
    // panel are the page's.
    connect(m_rightView, &QNRightView::navTitleChanged, this, [this](const QString &title) {
        if (m_navView)
            m_navView->setTitle(title);
    });
    // These handlers use this object as their context, so the connections end with it, and they
    // test the bar and its button before use.
    connect(m_rightView, &QNRightView::expandButtonEnabledChanged, this, [this](bool enabled) {
        if (m_navView && m_navView->expandButton())
            m_navView->expandButton()->setEnabled(enabled);
    });
    connect(m_rightView, &QNRightView::showFinishedButtonHiddenChanged, this, [this](bool hidden) {
        if (m_navView && m_navView->showFinishedButton())
            m_navView->showFinishedButton()->setHidden(hidden);
    });
    connect(m_rightView, &QNRightView::searchFieldClearRequested, this, [this] {
        // Setting the text is not a user's edit, so it starts no search.
        if (m_navView && m_navView->searchField())
            m_navView->searchField()->setText(QString());
    });
}
