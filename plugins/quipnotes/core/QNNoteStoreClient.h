#pragma once
// The notes page's only way to the note helper: the client operations of
// the notes page controller (`QNMainViewController` holds one). It finds the
// helper as a login item (NSXPCConnectionLoginItem), connects to it, sends
// the page's requests and turns the helper's callbacks into view updates and
// notifications.
//
// Waiting operations (quipnotesByCondition … attachsForQuipnote) block the
// calling thread until the reply or WaitMilliseconds; on time-out they log
// "<operation> 失败，请求超时" at ERROR and answer nothing, and a reply that
// comes later changes nothing. The other operations return at once and
// answer on the main thread (downloads and the search callback on the
// connection thread, as the header of each says).
//
// A lost connection is made again at the next request, starting the helper
// when it is gone. When the helper cannot be found at all ("init quipnotes
// helper error!" on the console), the waiting operations log their time-out
// line at once and the others send nothing.
//
// The client observes "ZVCloudSyncQuipnotesSwitchChanged", "ZVLoginSuccess"
// and "ZVLogoutSuccess" and tells the helper's sync switch; it posts
// "QuipnotesCountChangedNotification" (user info "object": the count) and
// "ZVCloudSyncQuipnotesStateChanged" (user info "state"). Made and used on the
// main thread, except where a member says otherwise.

#include "core/QNAttachModel.h"
#include "core/QNConditionModel.h"
#include "core/QNCountModel.h"
#include "core/QNHelperConnection.h"
#include "core/QNNoteStoreViews.h"
#include "core/QuipnoteModel.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNNoteStoreClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int WaitMilliseconds = 3000;
    static inline const QString QuipnotesCountChangedNotification = QStringLiteral("QuipnotesCountChangedNotification");
    static inline const QString ZVCloudSyncQuipnotesStateChanged = QStringLiteral("ZVCloudSyncQuipnotesStateChanged");
    static inline const QString ZVCloudSyncQuipnotesSwitchChanged = QStringLiteral("ZVCloudSyncQuipnotesSwitchChanged");
    static inline const QString ZVLoginSuccess = QStringLiteral("ZVLoginSuccess");
    static inline const QString ZVLogoutSuccess = QStringLiteral("ZVLogoutSuccess");

    // views may be null; it must outlive the client. With an endpoint the
    // helper is reached there instead of through the login-items folder.
    explicit QNNoteStoreClient(QNNoteStoreViews *views, QObject *parent = nullptr);
    QNNoteStoreClient(QNNoteStoreViews *views, QNHelperConnection::Endpoint endpoint, QObject *parent = nullptr);
    ~QNNoteStoreClient() override;

    // The condition of a left-list item (1 all … 9 trash); null for any other.
    static QNConditionModelPtr conditionModelForIdentifier(qint64 identifier);

    // Finds the helper on a background queue and then reloads the counts.
    void lazyInitXPCConnection();
    // Whether the helper was found (the set-up ran and succeeded). Any thread.
    bool hasConnection();

    // ---- waiting operations (any thread) ----
    std::optional<QList<QuipnoteModelPtr>> quipnotesByCondition(const QNConditionModelPtr &condition);
    // Sets the note's state to 1 (and a new `local_uuid` when it has none);
    // the reply's row id goes into the note.
    void insertQuipnote(const QuipnoteModelPtr &note);
    void updateQuipnote(const QuipnoteModelPtr &note);
    void removeQuipnote(const QuipnoteModelPtr &note);
    // The reply's row id (and a new `local_uuid` when it had none) goes into
    // the attachment.
    void insertAttach(const QNAttachModelPtr &attach);
    void removeAttach(const QNAttachModelPtr &attach);
    std::optional<QList<QNAttachModelPtr>> attachsForQuipnote(const QuipnoteModelPtr &note);

    // ---- operations that return at once ----
    void reloadLeftView();
    void leftViewDoSelectItem(qint64 identifier);
    // reply (may be empty) gets YES on the main thread after the list is shown.
    void leftViewDoSelectItemWithReply(qint64 identifier, std::function<void(bool)> reply);
    void globalSearchWithText(const QString &text);
    // reply gets YES on the connection thread as soon as the notes came; the
    // list is shown on the main thread, possibly after it.
    void globalSearchWithReply(const QString &text, std::function<void(bool)> reply);
    void changeOrderOfQuipnotesToQuipnote(const QList<QuipnoteModelPtr> &notes, const QuipnoteModelPtr &target);
    // reply gets the helper's answer on the main thread.
    void updateQNAttachLocalPathWithReply(const QNAttachModelPtr &attach, std::function<void(bool)> reply);
    // callBack gets the bytes and the error on the connection thread.
    void downloadQNAttachmentWithCallBack(const QNAttachModelPtr &attach,
                                          std::function<void(const QByteArray &, const platform::Error &)> callBack);
    void startSync();

    // ---- the host's account notifications ----
    void syncSwitchChanged(const QVariantMap &userInfo);
    void userLogin();
    void userLogout();

    bool searching() const { return m_searching.load(); }
    qint64 selectedLeftItem() const { return m_selectedLeftItem; }

private:
    std::shared_ptr<QNHelperConnection> connection();
    std::shared_ptr<QNHelperConnection> makeConnection(QNHelperConnection::Endpoint endpoint);
    // Sends and waits; onReply runs (on the connection thread) only while the
    // caller still waits. False, after the time-out line, when no reply came.
    bool sendAndWait(const QString &name, const QString &op, const QCborArray &args,
                     const std::function<void(const QCborArray &)> &onReply);
    void helperCallback(const QString &name, const QCborArray &args);
    void setSyncSwitch(bool on);

    QNNoteStoreViews *m_views = nullptr;
    QMutex m_connectionMutex;
    bool m_setUpDone = false;
    std::shared_ptr<QNHelperConnection> m_connection;
    std::optional<QNHelperConnection::Endpoint> m_endpoint;
    std::atomic<bool> m_searching{false};
    qint64 m_selectedLeftItem = 0;
};
