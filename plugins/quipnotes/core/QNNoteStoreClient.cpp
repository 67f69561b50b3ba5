/*
 * Gives the plug-in its access to the notes the helper stores: it encodes records, sends named
 * requests over one connection made on first use, and decodes the answers. Record calls wait for
 * the reply up to a time limit; list, count and search calls return at once and update the views
 * later. Replies and helper callbacks arrive on the connection thread, so work on the views is
 * passed on to the main thread. The chosen list item is remembered, so that a change from the
 * cloud can load the same list again.
 */
#include "core/QNNoteStoreClient.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "core/NSXPCConnection+LoginItem.h"
#include "core/QNHelperChannel.h"
#include "core/QNRecordCoder.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QUuid>
#include <QVariant>
#include <cstdio>

namespace {

// Printed where the system console would show it.
void printToConsole(const QString &line)
{
    // The text is an argument and not the format, so a percent sign in it is printed as it stands.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// One flag for the whole process, shared by all clients.
std::atomic<bool> &firstCountsReported()
{
    static std::atomic<bool> reported{false};
    return reported;
}

// A record inserted without an identity gets one here, so that the request
// can be sent again after a lost connection without storing it twice.
void giveIdentity(ZVBaseModel &record)
{
    // An identity that is already there is kept; replacing it would make a repeated insert look
    // like a new record.
    if (record.local_uuid().isEmpty())
        record.setLocal_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Tries the record as a note first and as an attachment second. The answer is null when neither
// decoding succeeds.
std::shared_ptr<QObject> decodeCloudRecord(const QCborValue &value)
{
    if (auto note = QNRecordCoder::decode<QuipnoteModel>(value))
        return note;
    return QNRecordCoder::decode<QNAttachModel>(value);
}

} // namespace

// Only registers for the notifications; the connection is left to the first call that needs it.
QNNoteStoreClient::QNNoteStoreClient(QNNoteStoreViews *views, QObject *parent) : QObject(parent), m_views(views)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVCloudSyncQuipnotesSwitchChanged, nullptr,
                       [this](const platform::Notification &n) { syncSwitchChanged(n.userInfo); });
    center.addObserver(this, ZVLoginSuccess, nullptr, [this](const platform::Notification &) { userLogin(); });
    center.addObserver(this, ZVLogoutSuccess, nullptr, [this](const platform::Notification &) { userLogout(); });
}

QNNoteStoreClient::QNNoteStoreClient(QNNoteStoreViews *views, QNHelperConnection::Endpoint endpoint, QObject *parent)
    : QNNoteStoreClient(views, parent)
{
    // Set in time although the other constructor has run, since that one makes no connection. With
    // an endpoint given, the login-item bundle is not looked up.
    m_endpoint = std::move(endpoint);
}

QNNoteStoreClient::~QNNoteStoreClient()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    std::shared_ptr<QNHelperConnection> connection;
    {
        // The pointer is moved out under the lock, but closing happens after its release: close()
        // waits for the connection thread, and a handler there that asked for connection() would
        // wait for this lock.
        QMutexLocker lock(&m_connectionMutex);
        connection = std::move(m_connection);
    }
    // No reply or callback runs after this, even while another thread still
    // holds the connection for a moment.
    if (connection)
        connection->close();
}

// Translates a list item into its query. Items 1 to 9 are known, others give null. Item 1 filters
// by state 1 alone, 2 to 6 add a colour, 7 asks for scheduled and 8 for completed notes, and 9
// replaces the state by 2.
QNConditionModelPtr QNNoteStoreClient::conditionModelForIdentifier(qint64 identifier)
{
    if (identifier < 1 || identifier > 9)
        return {};
    auto condition = std::make_shared<QNConditionModel>();
    condition->state = 1;
    condition->hasCompletdCondi = false;
    // Indexed by the item itself, so the first two entries only fill the places of 0 and 1: item 2
    // gives colour 4, item 3 gives 1 and item 6 gives 5.
    static const qint64 colors[] = {0, 0, 4, 1, 2, 3, 5};
    if (identifier >= 2 && identifier <= 6)
        condition->color = colors[identifier];
    else if (identifier == 7)
        condition->isScheduled = true;
    else if (identifier == 8)
        condition->hasCompletdCondi = condition->isCompleted = true;
    else if (identifier == 9)
        condition->state = 2;
    return condition;
}

// The callback holds a plain pointer to this client; it stays valid because the destructor closes
// the connection before the client goes.
std::shared_ptr<QNHelperConnection> QNNoteStoreClient::makeConnection(QNHelperConnection::Endpoint endpoint)
{
    return std::make_shared<QNHelperConnection>(
        std::move(endpoint), [this](const QString &name, const QCborArray &args) { helperCallback(name, args); });
}

// Makes the connection once. The lock is held through the whole set-up, so a second thread that
// calls meanwhile waits and gets the same connection.
std::shared_ptr<QNHelperConnection> QNNoteStoreClient::connection()
{
    QMutexLocker lock(&m_connectionMutex);
    if (m_setUpDone)
        return m_connection;
    // Set before the attempt, so a failure is final for this client: later calls answer null
    // without reading the bundle again.
    m_setUpDone = true;
    std::optional<QNHelperConnection::Endpoint> endpoint = m_endpoint;
    if (!endpoint) {
        platform::Error error;
        endpoint =
            NSXPCConnectionLoginItem::initWithLoginItemNameError(QNHelperChannel::helperBundleFileName(), &error);
        if (!endpoint) {
            printToConsole(QStringLiteral("init quipnotes helper error!"));
            ZVLogger::error(QStringLiteral("The note helper cannot be used: %1").arg(error.description()));
            return {};
        }
    }
    m_connection = makeConnection(*endpoint);
    return m_connection;
}

// Only looks, and unlike connection() never begins the set-up.
bool QNNoteStoreClient::hasConnection()
{
    QMutexLocker lock(&m_connectionMutex);
    return m_connection != nullptr;
}

void QNNoteStoreClient::lazyInitXPCConnection()
{
    if (hasConnection())
        return;
    const QPointer<QNNoteStoreClient> self(this);
    // The set-up reads the bundle from disk, so it runs on a background queue; the first counts
    // are then asked for from the main thread.
    platform::Dispatch::global([this, self] {
        if (!self || !connection())
            return;
        platform::Dispatch::main(
            [this] {
                // didXPCConnected
                reloadLeftView();
            },
            this);
    });
}

// Sends a request and blocks until its reply was handled or the time is up; true means that
// onReply has run to its end. Callers let onReply write to their own local variables, so it must
// not run once this method has returned, which the mutex and the two flags ensure. Not for the
// connection thread: the reply is read there, so the wait could only time out.
bool QNNoteStoreClient::sendAndWait(const QString &name, const QString &op, const QCborArray &args,
                                    const std::function<void(const QCborArray &)> &onReply)
{
    struct Wait
    {
        // Shared by caller and handler through a shared pointer, since a late reply may come after
        // the caller has gone.
        QMutex mutex;
        QSemaphore replied;
        bool done = false;
        bool abandoned = false;
    };
    // Started before connection(), so that a first set-up counts against the same limit.
    const QDeadlineTimer deadline(WaitMilliseconds);
    const auto wait = std::make_shared<Wait>();
    if (const auto link = connection()) {
        link->send(op, args, [wait, onReply](const QCborArray &answer) {
            // Held while onReply runs: a caller whose time runs out just then waits below until
            // its variables are written.
            QMutexLocker lock(&wait->mutex);
            if (wait->abandoned)
                return; // the caller stopped waiting: a late reply changes nothing
            onReply(answer);
            wait->done = true;
            wait->replied.release();
        });
        // The result is not used, because a reply can still slip in between the time-out and the
        // lock below; the done flag decides.
        wait->replied.tryAcquire(1, int(qMax<qint64>(0, deadline.remainingTime())));
    }
    QMutexLocker lock(&wait->mutex);
    if (wait->done)
        return true;
    // Without a connection this point is reached at once, with no wait.
    wait->abandoned = true;
    ZVLogger::error(name + QStringLiteral(" 失败，请求超时"));
    return false;
}

// An empty optional means that there was no condition, no reply in time or no readable list. An
// empty list means that the helper answered and found nothing.
std::optional<QList<QuipnoteModelPtr>> QNNoteStoreClient::quipnotesByCondition(const QNConditionModelPtr &condition)
{
    if (!condition)
        return std::nullopt;
    std::optional<QList<QuipnoteModelPtr>> notes;
    sendAndWait(QStringLiteral("quipnotesByCondition"), QStringLiteral("selectQuipnotesWithCondition:withReply:"),
                {QNRecordCoder::encode(condition)},
                [&](const QCborArray &answer) { notes = QNRecordCoder::decodeList<QuipnoteModel>(answer.at(0)); });
    return notes;
}

// Changes the caller's record: state and identity are set before encoding, so the helper gets
// them, and the row id is filled in from the answer.
void QNNoteStoreClient::insertQuipnote(const QuipnoteModelPtr &note)
{
    if (!note)
        return;
    note->setState(1);
    giveIdentity(*note);
    // After a time-out the id stays as it was, although the helper may still store the note; the
    // identity is then what ties the two together.
    sendAndWait(QStringLiteral("insertQuipnote"), QStringLiteral("insertQuipnote:withReply:"),
                {QNRecordCoder::encode(note)},
                [&](const QCborArray &answer) { note->setAutoincrement_id(answer.at(1).toInteger()); });
}

// The answer's content is ignored and nothing is returned, so a caller learns of a time-out only
// through the log.
void QNNoteStoreClient::updateQuipnote(const QuipnoteModelPtr &note)
{
    if (!note)
        return;
    sendAndWait(QStringLiteral("updateQuipnote"), QStringLiteral("updateQuipnote:withReply:"),
                {QNRecordCoder::encode(note)}, [](const QCborArray &) {});
}

void QNNoteStoreClient::removeQuipnote(const QuipnoteModelPtr &note)
{
    if (!note)
        return;
    sendAndWait(QStringLiteral("removeQuipnote"), QStringLiteral("removeQuipnote:withReply:"),
                {QNRecordCoder::encode(note)}, [](const QCborArray &) {});
}

void QNNoteStoreClient::insertAttach(const QNAttachModelPtr &attach)
{
    if (!attach)
        return;
    // Must come before encoding, or the identity would be missing from the frame that may be sent
    // again.
    giveIdentity(*attach);
    sendAndWait(QStringLiteral("insertAttach"), QStringLiteral("insertQNAttach:withReply:"),
                {QNRecordCoder::encode(attach)},
                [&](const QCborArray &answer) { attach->setAutoincrement_id(answer.at(1).toInteger()); });
}

void QNNoteStoreClient::removeAttach(const QNAttachModelPtr &attach)
{
    if (!attach)
        return;
    sendAndWait(QStringLiteral("removeAttach"), QStringLiteral("removeQNAttach:withReply:"),
                {QNRecordCoder::encode(attach)}, [](const QCborArray &) {});
}

// Like the note query, keeps an empty list apart from no answer.
std::optional<QList<QNAttachModelPtr>> QNNoteStoreClient::attachsForQuipnote(const QuipnoteModelPtr &note)
{
    if (!note)
        return std::nullopt;
    std::optional<QList<QNAttachModelPtr>> attachs;
    sendAndWait(QStringLiteral("attachsForQuipnote"), QStringLiteral("selectQNAttachsForQuipnote:withReply:"),
                {QNRecordCoder::encode(note)},
                [&](const QCborArray &answer) { attachs = QNRecordCoder::decodeList<QNAttachModel>(answer.at(0)); });
    return attachs;
}

// Asks for fresh counts and returns at once. The answer is decoded on the connection thread and
// shown on the main thread; one that cannot be decoded leaves the shown counts as they are.
void QNNoteStoreClient::reloadLeftView()
{
    const auto link = connection();
    if (!link)
        return;
    link->send(QStringLiteral("countQuipnotesWithReply:"), {}, [this](const QCborArray &answer) {
        const QNCountModelPtr counts = QNRecordCoder::decode<QNCountModel>(answer.at(0));
        if (!counts)
            return;
        platform::Dispatch::main(
            [this, counts] {
                if (m_views)
                    m_views->leftViewReloadWithModel(counts);
                // Posted with or without views, so other listeners get the total too.
                platform::NotificationCenter::defaultCenter().post(QuipnotesCountChangedNotification, nullptr,
                                                                   {{QStringLiteral("object"), counts->count}});
                // exchange() sets the flag and returns its former value in one step, so only the
                // first counts in the process are logged.
                if (!firstCountsReported().exchange(true) && m_views)
                    m_views->addLogEvent(counts);
            },
            this);
    });
}

void QNNoteStoreClient::leftViewDoSelectItem(qint64 identifier)
{
    leftViewDoSelectItemWithReply(identifier, {});
}

// Loads the notes of a list item into the right view. The reply runs on the main thread after the
// views were updated; without a connection or an answer it does not run.
void QNNoteStoreClient::leftViewDoSelectItemWithReply(qint64 identifier, std::function<void(bool)> reply)
{
    if (m_views)
        m_views->rightViewMakeFirstResponder();
    // Remembered before sending, because cloud callbacks reload whatever item is chosen at that
    // time.
    m_selectedLeftItem = identifier;
    if (const auto link = connection()) {
        link->send(QStringLiteral("selectQuipnotesWithCondition:withReply:"),
                   {QNRecordCoder::encode(conditionModelForIdentifier(identifier))},
                   [this, identifier, reply = std::move(reply)](const QCborArray &answer) {
                       // An answer that cannot be decoded becomes an empty list, so the view is
                       // cleared and does not keep the notes of another item.
                       const QList<QuipnoteModelPtr> notes =
                           QNRecordCoder::decodeList<QuipnoteModel>(answer.at(0)).value_or(QList<QuipnoteModelPtr>());
                       platform::Dispatch::main(
                           [this, notes, identifier, reply] {
                               if (m_views)
                                   m_views->rightViewReloadWithModelsAndLeftSelectedItem(notes, identifier);
                               if (reply)
                                   reply(true);
                           },
                           this);
                   });
    }
    // Logged when the item is chosen, whether or not the helper can be reached.
    if (FRLog *log = FRLog::sharedReporter())
        log->logEventEventData(QStringLiteral("A420004"), {{QStringLiteral("func"), identifier}});
}

void QNNoteStoreClient::globalSearchWithText(const QString &text)
{
    m_searching = true;
    globalSearchWithReply(text, [this](bool) { m_searching = false; });
}

// Searches with the state and colour left at 0, so neither narrows the result. The text travels
// with the answer, so the view can tell which search the notes belong to.
void QNNoteStoreClient::globalSearchWithReply(const QString &text, std::function<void(bool)> reply)
{
    const auto link = connection();
    if (!link)
        return;
    auto condition = std::make_shared<QNConditionModel>();
    condition->contain_str = text;
    condition->isGlobalSearch = true;
    link->send(QStringLiteral("selectQuipnotesWithCondition:withReply:"), {QNRecordCoder::encode(condition)},
               [this, text, reply = std::move(reply)](const QCborArray &answer) {
                   const QList<QuipnoteModelPtr> notes =
                       QNRecordCoder::decodeList<QuipnoteModel>(answer.at(0)).value_or(QList<QuipnoteModelPtr>());
                   platform::Dispatch::main(
                       [this, notes, text] {
                           if (m_views)
                               m_views->rightViewReloadWithModelsAndGlobalSearchStr(notes, text);
                       },
                       this);
                   // Called on the connection thread without waiting for the view, unlike the
                   // reply to a list selection.
                   if (reply)
                       reply(true);
               });
}

// Sent without a handler, so the helper answers nothing and the caller is not told how it went.
void QNNoteStoreClient::changeOrderOfQuipnotesToQuipnote(const QList<QuipnoteModelPtr> &notes,
                                                         const QuipnoteModelPtr &target)
{
    if (const auto link = connection())
        link->send(QStringLiteral("updateOrderOfQuipnotes:toQuipnote:"),
                   {QNRecordCoder::encodeList(notes), QNRecordCoder::encode(target)});
}

// The reply runs on the main thread with the helper's verdict; with no attachment or no connection
// it is dropped unused.
void QNNoteStoreClient::updateQNAttachLocalPathWithReply(const QNAttachModelPtr &attach,
                                                         std::function<void(bool)> reply)
{
    const auto link = connection();
    if (!link || !attach)
        return;
    link->send(QStringLiteral("updateQNAttachLocalPath:withReply:"), {QNRecordCoder::encode(attach)},
               [this, reply = std::move(reply)](const QCborArray &answer) {
                   const bool stored = answer.at(0).toBool();
                   platform::Dispatch::main(
                       [reply, stored] {
                           if (reply)
                               reply(stored);
                       },
                       this);
               });
}

// The callback gets the bytes and the error on the connection thread. It must move to the main
// thread itself before touching a view, and while it runs no further reply is read.
void QNNoteStoreClient::downloadQNAttachmentWithCallBack(
    const QNAttachModelPtr &attach, std::function<void(const QByteArray &, const platform::Error &)> callBack)
{
    const auto link = connection();
    if (!link || !attach)
        return;
    link->send(QStringLiteral("downloadQNAttachment:withReply:"), {QNRecordCoder::encode(attach)},
               [callBack = std::move(callBack)](const QCborArray &answer) {
                   if (callBack)
                       callBack(answer.at(0).toByteArray(), QNRecordCoder::decodeError(answer.at(1)));
               });
}

void QNNoteStoreClient::startSync()
{
    // Despite the operation's name no reply is asked for; progress comes through the sync-state
    // callback.
    if (const auto link = connection())
        link->send(QStringLiteral("startSyncWithReply:"), {});
}

void QNNoteStoreClient::setSyncSwitch(bool on)
{
    // Sent from a background queue, as the connection set-up may still run.
    const QPointer<QNNoteStoreClient> self(this);
    platform::Dispatch::global([this, self, on] {
        if (!self)
            return;
        if (const auto link = connection())
            link->send(QStringLiteral("setSyncSwitch:withReply:"), {on});
    });
}

void QNNoteStoreClient::syncSwitchChanged(const QVariantMap &userInfo)
{
    // A notification without "state" reads as false and switches syncing off.
    setSyncSwitch(userInfo.value(QStringLiteral("state")).toBool());
}

void QNNoteStoreClient::userLogin()
{
    setSyncSwitch(true);
}

void QNNoteStoreClient::userLogout()
{
    setSyncSwitch(false);
}

// Handles what the helper reports unasked. Runs on the connection thread, so records are decoded
// here and the rest is queued to the main thread; names it does not know are ignored.
void QNNoteStoreClient::helperCallback(const QString &name, const QCborArray &args)
{
    if (name == QLatin1String("updatedDBModelFromCloud:withAction:")) {
        printToConsole(QStringLiteral("updatedDBModelFromCloud"));
        const std::shared_ptr<QObject> record = decodeCloudRecord(args.at(0));
        const int action = int(args.at(1).toInteger());
        if (!record)
            return;
        platform::Dispatch::main(
            [this, record, action] {
                // The counts are asked for again as well, since a record from the cloud may change
                // them.
                reloadLeftView();
                if (m_views)
                    m_views->rightViewUpdateModelFromCloudActionType(record, action);
            },
            this);
    } else if (name == QLatin1String("updateDownloadProgress:forAttachment:")) {
        printToConsole(QStringLiteral("downloadProgress"));
    } else if (name == QLatin1String("quipnotesOrderDidChangeByCloud")) {
        // Selecting the same item again fetches its notes in the new order. It reads the selection
        // on the main thread, so a choice made meanwhile is respected. It also has the other
        // effects of a selection, such as the focus and the usage event.
        platform::Dispatch::main([this] { leftViewDoSelectItem(m_selectedLeftItem); }, this);
    } else if (name == QLatin1String("quipnotesDidBatchSyncFromCloud")) {
        platform::Dispatch::main(
            [this] {
                ZVLogger::debug(QStringLiteral("quipnotesDidBatchSyncFromCloud"));
                // A batch can change both counts and contents, so both are loaded again.
                reloadLeftView();
                leftViewDoSelectItem(m_selectedLeftItem);
            },
            this);
    } else if (name == QLatin1String("syncStateDidChange:")) {
        const qint64 state = args.at(0).toInteger();
        platform::Dispatch::main(
            [this, state] {
                if (m_views) {
                    // State 1 is the running one; any other value stops the animation.
                    if (state == 1)
                        m_views->syncButtonStartAnimation();
                    else
                        m_views->syncButtonStopAnimation();
                }
                // Posted for each state, even when there are no views.
                platform::NotificationCenter::defaultCenter().post(ZVCloudSyncQuipnotesStateChanged, nullptr,
                                                                   {{QStringLiteral("state"), state}});
            },
            this);
    }
}
