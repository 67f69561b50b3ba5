#pragma once
// The notes page: the plug-in's principal page class. The host makes one and
// keeps it for the run. It builds the page once (root view, the split view
// with the 208-point left list and the note pane, the toolbar for the host's
// title bar), owns the note-store client (`client()`, the only way to the note
// helper), points the plug-in's own logger at "Quipnote", adds the page's
// commands to the host's File menu while the page is shown (and gives the
// host's items back exactly as they were when it goes), follows the network
// state, runs the search 0.2 s after the last edit, starts a sync or asks the
// host for the cloud login, and sends the page's usage events. Main thread.
//
// The note pane keeps its empty panel (`QNRightNoneQuipsView`) and tells the
// page what the bar shows; the page connects the two.

#include "QNMainBaseView.h"
#include "core/QNHelperConnection.h"
#include "core/QNNoteStoreClient.h"
#include "core/QNNoteStoreViews.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "views/QNLeftOutlineViewCellItem.h"
#include "views/QNLeftView.h"
#include "views/QNMainSplitView.h"
#include "views/QNNavView.h"
#include "views/QNRightNoneQuipsView.h"
#include "views/QNRightView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

class QNMainViewController : public QObject,
                             public TDMasterAppSidebarProtocol,
                             public QNNavViewDelegate,
                             public QNMainSplitViewDelegate,
                             private QNNoteStoreViews
{
    Q_OBJECT
public:
    static constexpr int LeftWidth = 208;
    static constexpr int SearchDelayMSecs = 200;
    // No Delete modifiers saved.
    static constexpr quint64 NoSavedMask = ~quint64(0);
    static inline const QString ZVCloudJumpToLogin = QStringLiteral("ZVCloudJumpToLogin");
    static inline const QString QuipSetupInfo = QStringLiteral("QuipSetupInfo");

    // delegate: the host's main window controller (kept, never read). With an
    // endpoint the note helper is reached there instead of as a login item.
    explicit QNMainViewController(QObject *delegate = nullptr,
                                  std::optional<QNHelperConnection::Endpoint> endpoint = std::nullopt);
    ~QNMainViewController() override;

    QWidget *view() override;
    QWidget *toolbarView() override;

    QNNoteStoreClient *client() const { return m_client.get(); }
    QNMainBaseView *baseView() const { return m_view; }
    QNMainSplitView *splitView() const { return m_splitView; }
    QNLeftView *leftView() const { return m_leftView; }
    QNRightView *rightView() const;
    QNNavView *navView() const { return m_navView; }
    // The note pane's empty panel.
    QNRightNoneQuipsView *noneQuipsView() const;
    // The text of the navigation bar's search field: a search is active
    // while it is not empty.
    QString searchText() const;
    QNLeftOutlineViewCellItemPtr selectedLeftItem() const { return m_selectedLeftItem; }
    bool searching() const { return m_client && m_client->searching(); }

    // Loads a list into the note pane (the left list's selection).
    void leftViewDoSelectItem(const QNLeftOutlineViewCellItemPtr &item);
    // The same, with a callback that gets YES once the list is shown.
    void leftViewDoSelectItemWithReply(const QNLeftOutlineViewCellItemPtr &item, std::function<void(bool)> reply);

    // ---- logger ----
    // The level the first "-ll=" argument names ("ERROR" without one, or
    // when it ends in no level name).
    static QString logLevelFromArguments(const QStringList &arguments);
    // The plug-in's logger writes "Quipnote" in the "logs" folder of the
    // application support folder, keeps 10 old files, at the level of the
    // arguments. Built into the module, the plug-in's logger is not the
    // application's: the application's log keeps its file and level.
    static void setupLogger(const QStringList &arguments);

    // ---- the host's menu ----
    // The submenu of the host's menu bar item 1 (its File menu), or null.
    QMenu *hostMenu() const;
    void addMainMenuItems();
    void removeMainMenuItems();
    // The page answers no menu item itself.
    Q_INVOKABLE bool validateMenuItem(QAction *item);

    // ---- host hooks ----
    Q_INVOKABLE void reachabilityChanged(int status);
    Q_INVOKABLE void masterWindowControllerScheduleChildViewWillDisappear(QObject *controller);
    Q_INVOKABLE void masterWindowControllerScheduleChildViewDidAppear(QObject *controller);

    // ---- navigation bar ----
    void navViewExpandButtonDidClick(QNNavView *navView) override;
    void navViewShowFinishedButtonDidClick(QNNavView *navView) override;
    void navViewSearchTextDidChange(QNNavView *navView, QLineEdit *searchField) override;
    void navViewSyncButtonDidClick(QNNavView *navView) override;

    // ---- split view ----
    void splitViewResizeSubviewsWithOldSize(QNMainSplitView *splitView, const QSize &oldSize) override;
    // The divider's limits: 208 for divider 0, the width minus 208 for any other.
    static qreal splitViewConstrainCoordinateOfSubviewAt(qreal splitWidth, int dividerIndex);

    // The counts as the "A420002" event and "QuipSetupInfo" hold them.
    static QVariantMap setupInfoForCounts(const QNCountModel &counts);
    // Whether counts differ from the stored "QuipSetupInfo" so that
    // "A420002" is due (a missing dictionary counts as different).
    static bool setupInfoDiffers(const QVariant &stored, const QNCountModel &counts);

Q_SIGNALS:
    // A delayed search began with this text.
    void globalSearchStarted(const QString &text);

private:
    void leftViewReloadWithModel(const QNCountModelPtr &counts) override;
    void addLogEvent(const QNCountModelPtr &counts) override;
    void rightViewReloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                                      qint64 leftItemIdentifier) override;
    void rightViewReloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes,
                                                     const QString &text) override;
    void rightViewUpdateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action) override;
    void rightViewMakeFirstResponder() override;
    void syncButtonStartAnimation() override;
    void syncButtonStopAnimation() override;

    void runDelayedSearch();
    void connectRightView();

    QPointer<QObject> m_delegate;
    QPointer<QNMainBaseView> m_view;
    QPointer<QNNavView> m_navView;
    QPointer<QNMainSplitView> m_splitView;
    QPointer<QNLeftView> m_leftView;
    QPointer<QNRightView> m_rightView;
    QNLeftOutlineViewCellItemPtr m_selectedLeftItem;
    std::unique_ptr<QNNoteStoreClient> m_client;
    // The attachments' previews go to the process's one preview window while the page lives.
    class QNQuickLookPanelPreview *m_previewPanel = nullptr;
    QTimer m_searchTimer;
    QString m_savedNewFolderMenuitemTitle;
    quint64 m_savedDeleteMenuitemMask = NoSavedMask;
    QPointer<QMenu> m_editedMenu;
};
