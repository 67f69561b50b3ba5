/*
 * Serves note requests from local clients over a socket and runs the cloud sync for them. Two
 * threads share the work: the service's own thread owns the sockets, the client list and the
 * syncing flag, while a database thread runs the store and cloud work one piece at a time, in the
 * order it was posted. A request travels from readFrom through handle to onDatabase, and its
 * answer is posted back to be sent. Sync results and download progress come back the same way but
 * go to every connected client. start must succeed before requests can be served, and the
 * destructor stops the thread before it frees what the thread uses.
 */
#include "quipnoteshelper/QNHelperService.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "core/QNGroupModel.h"
#include "core/QNRecordCoder.h"
#include "core/QNTagModel.h"
#include "network/ZVNetworkUtil.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "quipnoteshelper/QNHelperCloud.h"
#include "quipnoteshelper/QNHelperStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString ErrorDomain = QStringLiteral("QuipnotesHelper");

// Each value becomes one element, so args({list}) gives an array that holds the list as its single
// element, not the list's own elements.
QCborArray args(std::initializer_list<QCborValue> values)
{
    return QCborArray(values);
}

// The helper's own settings, separate from the shared app group's. The sync switch is kept here.
platform::UserDefaults &helperDefaults()
{
    return platform::UserDefaults::suite(QNHelperChannel::helperIdentifier());
}

template <typename Record>
QCborValue encodeRecords(const QList<std::shared_ptr<Record>> &records)
{
    return QNRecordCoder::encodeList(records);
}

} // namespace

QNHelperService::Options QNHelperService::defaultOptions()
{
    Options options;
    options.socketPath = QNHelperChannel::socketPath();
    options.sharedFolder = NSApplicationZorvia::applicationSharedFolder();
    // Built from the shared folder, so that has to be set first.
    options.databasePath = options.sharedFolder + QStringLiteral("/QuipnotesHelper/quipnotes.db");
    options.cloudRoot = QNHelperCloud::defaultCloudRoot();
    return options;
}

// Only wires things up; the lock, the database and the socket wait for start.
QNHelperService::QNHelperService(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &QNHelperService::acceptConnections);
    m_idleTimer.setSingleShot(true);
    // Ends the program when no client is connected and no sync runs. During a sync it starts again
    // with the same interval and looks later. With a client connected it does nothing, as that
    // client's disconnect starts the timer again.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_clients.isEmpty() && !m_syncing)
            QCoreApplication::quit();
        else if (m_clients.isEmpty())
            m_idleTimer.start();
    });
}

// Begins the idle countdown, or begins it afresh if it is already running. An interval of 0 or
// less means the helper does not exit for being idle.
void QNHelperService::noteIdle()
{
    if (m_options.idleExitMilliseconds > 0 && m_clients.isEmpty())
        m_idleTimer.start(m_options.idleExitMilliseconds);
}

// The order matters. Work on the database thread uses the store and the cloud through raw
// pointers, so the thread must have ended before they go. The cloud goes before the store it
// refers to, and the lock is released last, so no other helper can start while this one still has
// the database.
QNHelperService::~QNHelperService()
{
    m_server.close();
    if (m_databaseContext) {
        QMetaObject::invokeMethod(m_databaseContext, &QObject::deleteLater, Qt::QueuedConnection);
        m_databaseThread.quit();
        m_databaseThread.wait();
    }
    m_cloud.reset();
    m_store.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// Takes the lock before it touches the database or the socket, so a second helper stops here
// without disturbing the first. On failure the reason goes to why, if given, and the destructor
// clears up what was already started.
bool QNHelperService::start(QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QByteArray lock = QFile::encodeName(QNHelperChannel::lockPath(m_options.socketPath));
    // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps programs
    // started from here from inheriting the descriptor and with it the lock.
    m_lockFd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return fail(QStringLiteral("the lock file cannot be opened"));
    // Does not wait for the lock. The kernel drops it when its holder dies, so a lock file left
    // behind does not block a new start.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0)
        return fail(QStringLiteral("another helper runs"));
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, because a shorter id would leave digits of a longer one behind: 99 written
    // over 12345 would be followed by a line with 45. A failure only earns a warning, since the
    // lock and not the id keeps other helpers out.
    if (::ftruncate(m_lockFd, 0) != 0 || ::pwrite(m_lockFd, pid.constData(), size_t(pid.size()), 0) < 0)
        ZVLogger::warning(QStringLiteral("The helper's process id could not be written"));

    m_store = std::make_unique<QNHelperStore>(m_options.databasePath, m_options.sharedFolder, false);
    m_cloud = std::make_unique<QNHelperCloud>(*m_store, m_options.cloudRoot);

    m_databaseThread.setObjectName(QStringLiteral("QuipnotesHelper database"));
    // Has no parent, because Qt does not move an object with a parent to another thread. Calls
    // posted to it run on the database thread.
    m_databaseContext = new QObject();
    m_databaseContext->moveToThread(&m_databaseThread);
    m_databaseThread.start();
    // The database opens on its thread as the first of its work, so clients
    // can connect (and queue requests behind it) while it opens.
    QNHelperStore *store = m_store.get();
    QMetaObject::invokeMethod(
        m_databaseContext,
        [store] {
            if (!store->open()) {
                ZVLogger::critical(QStringLiteral("The note database cannot be opened; QuipnotesHelper ends"));
                // Posted to the main thread's event loop, because exit has no effect before that
                // loop runs, and the open may fail earlier than that.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);

    // The lock is ours, so a socket file left there belongs to a helper that died.
    QLocalServer::removeServer(m_options.socketPath);
    if (!m_server.listen(m_options.socketPath))
        return fail(m_server.errorString());
    // Counts from the start, so a helper that no client ever reaches also ends.
    noteIdle();
    return true;
}

void QNHelperService::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Checked before the socket joins the client list, so a refused peer gets no broadcasts
        // and its bytes are not read.
        if (!QNHelperChannel::peerIsSameUser(socket->socketDescriptor())) {
            ZVLogger::warning(QStringLiteral("A connection from another user is refused"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_clients.append(socket);
        m_idleTimer.stop();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Forgets the client and its unread bytes, then restarts the idle countdown if it was the
        // last one. Answers still being worked out for it are dropped in send.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_clients.removeAll(socket);
            m_buffers.remove(socket);
            socket->deleteLater();
            noteIdle();
        });
    }
}

// Bytes arrive in arbitrary pieces, so each client has a buffer: one read may complete several
// messages or none, and the remainder waits for the next. Messages ahead of a malformed one are
// still handled before the connection ends.
void QNHelperService::readFrom(QLocalSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    QCborMap message;
    bool broken = false;
    const QPointer<QLocalSocket> guard(socket);
    while (QNHelperChannel::takeMessage(&buffer, &message, &broken))
        handle(guard, message);
    if (broken) {
        ZVLogger::warning(QStringLiteral("A client sent a malformed message; its connection ends"));
        socket->abort();
    }
}

// The client may have left while its request was worked on; the pointer is then null or the socket
// no longer connected, and the message is dropped.
void QNHelperService::send(const QPointer<QLocalSocket> &socket, const QCborMap &message)
{
    if (socket && socket->state() == QLocalSocket::ConnectedState)
        socket->write(QNHelperChannel::frame(message));
}

void QNHelperService::broadcast(const QCborMap &message)
{
    // Framed once, and the same bytes go to each client.
    const QByteArray bytes = QNHelperChannel::frame(message);
    for (const QPointer<QLocalSocket> &socket : std::as_const(m_clients))
        if (socket && socket->state() == QLocalSocket::ConnectedState)
            socket->write(bytes);
}

// Sockets may be used only on the thread they belong to, so work on the database thread sends
// through here. The message is captured by value, as the caller has moved on by the time it goes
// out.
void QNHelperService::broadcastFromAnyThread(const QCborMap &message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { broadcast(message); }, Qt::QueuedConnection);
}

// Runs work on the database thread and sends its result as the reply to id. Requests are answered
// in the order they were posted, and those that arrive during a sync wait until it is done. The
// work runs after the caller has returned, so it must capture by value.
void QNHelperService::onDatabase(const QPointer<QLocalSocket> &socket, qint64 id, std::function<QCborArray()> work)
{
    QMetaObject::invokeMethod(
        m_databaseContext,
        [this, socket, id, work = std::move(work)] {
            const QCborArray answer = work();
            // Id 0 means that nobody waits for an answer, so the work's result is dropped.
            if (id == 0)
                return;
            QMetaObject::invokeMethod(
                this, [this, socket, id, answer] { send(socket, QNHelperChannel::reply(id, answer)); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void QNHelperService::handle(const QPointer<QLocalSocket> &socket, const QCborMap &message)
{
    const QString op = message.value(QStringLiteral("op")).toString();
    const qint64 id = message.value(QStringLiteral("id")).toInteger();
    const QCborArray in = message.value(QStringLiteral("args")).toArray();
    QNHelperStore *store = m_store.get();
    // An index beyond the end gives an undefined value, so a request without arguments gets as far
    // as decoding.
    const QCborValue first = in.at(0);

    // Decodes the first argument as a note on the database thread and hands it to body. If it
    // cannot be decoded, body is not called and the answer is false and 0.
    auto noteOp = [&](auto body) {
        onDatabase(socket, id, [first, store, body] {
            const QuipnoteModelPtr note = QNRecordCoder::decode<QuipnoteModel>(first);
            return note ? body(*store, *note) : args({false, 0});
        });
    };
    auto attachOp = [&](auto body) {
        onDatabase(socket, id, [first, store, body] {
            const QNAttachModelPtr attach = QNRecordCoder::decode<QNAttachModel>(first);
            return attach ? body(*store, *attach) : args({false, 0});
        });
    };
    // Handles the four operations of one record class and tells whether op was one of them, so the
    // calls can stand as conditions at the end of the chain below. The names are passed in because
    // groups and tags use different ones.
    auto recordOps = [&](const QMetaObject *cls, const QString &insert, const QString &update, const QString &remove,
                         const QString &select) {
        if (op == select) {
            onDatabase(socket, id, [store, cls] {
                QCborArray list;
                for (const auto &record : store->selectRecords(cls))
                    list.append(QNRecordCoder::encodeRecord(record.get()));
                return args({list});
            });
            return true;
        }
        if (op != insert && op != update && op != remove)
            return false;
        onDatabase(socket, id, [store, cls, first, op, insert, update] {
            // The class comes from the operation and not from the message.
            const auto record = std::static_pointer_cast<ZVBaseModel>(QNRecordCoder::decodeRecordOfClass(first, cls));
            if (!record)
                return args({false, 0});
            // An insert answers with two values, success and row; update and remove answer with
            // success alone.
            if (op == insert) {
                const auto [ok, row] = store->insertRecord(*record);
                return args({ok, row});
            }
            return args({op == update ? store->updateRecord(*record) : store->removeRecord(*record)});
        });
        return true;
    };

    if (op == QLatin1String("countQuipnotesWithReply:")) {
        onDatabase(socket, id, [store] { return args({QNRecordCoder::encode(store->countQuipnotes())}); });
    } else if (op == QLatin1String("insertQuipnote:withReply:")) {
        noteOp([](QNHelperStore &s, const QuipnoteModel &note) {
            const auto [ok, row] = s.insertQuipnote(note);
            return args({ok, row});
        });
    } else if (op == QLatin1String("updateQuipnote:withReply:")) {
        noteOp([](QNHelperStore &s, const QuipnoteModel &note) { return args({s.updateQuipnote(note)}); });
    } else if (op == QLatin1String("removeQuipnote:withReply:")) {
        noteOp([](QNHelperStore &s, const QuipnoteModel &note) { return args({s.removeQuipnote(note)}); });
    } else if (op == QLatin1String("selectQuipnotesWithCondition:withReply:")) {
        onDatabase(socket, id, [store, first] {
            const QNConditionModelPtr condition = QNRecordCoder::decode<QNConditionModel>(first);
            return args({encodeRecords(store->selectQuipnotesWithCondition(condition.get()))});
        });
    } else if (op == QLatin1String("updateOrderOfQuipnotes:toQuipnote:")) {
        const QCborValue target = in.at(1);
        // Posted with id 0, so no reply is sent whatever id the message has.
        onDatabase(socket, 0, [store, first, target] {
            const auto notes = QNRecordCoder::decodeList<QuipnoteModel>(first);
            if (notes)
                store->updateOrderOfQuipnotesToQuipnote(*notes, QNRecordCoder::decode<QuipnoteModel>(target));
            return QCborArray();
        });
    } else if (op == QLatin1String("insertQNAttach:withReply:")) {
        attachOp([](QNHelperStore &s, const QNAttachModel &attach) {
            const auto [ok, row] = s.insertQNAttach(attach);
            return args({ok, row});
        });
    } else if (op == QLatin1String("removeQNAttach:withReply:")) {
        attachOp([](QNHelperStore &s, const QNAttachModel &attach) { return args({s.removeQNAttach(attach)}); });
    } else if (op == QLatin1String("updateQNAttachLocalPath:withReply:")) {
        attachOp(
            [](QNHelperStore &s, const QNAttachModel &attach) { return args({s.updateQNAttachLocalPath(attach)}); });
    } else if (op == QLatin1String("selectQNAttachsForQuipnote:withReply:")) {
        noteOp([](QNHelperStore &s, const QuipnoteModel &note) {
            return args({encodeRecords(s.selectQNAttachsForQuipnote(note))});
        });
    } else if (op == QLatin1String("downloadQNAttachment:withReply:")) {
        QNHelperCloud *cloud = m_cloud.get();
        // Progress goes to every client, not just the one that asked, and carries the encoded
        // attachment so that each can tell what it belongs to. Progress and reply are posted to
        // the same thread in order, so the reply comes after the last progress.
        onDatabase(socket, id, [this, cloud, first] {
            const QNAttachModelPtr attach = QNRecordCoder::decode<QNAttachModel>(first);
            platform::Error error;
            std::optional<QByteArray> data;
            if (!attach) {
                error = platform::Error::withDescription(ErrorDomain, EINVAL, QStringLiteral("No attachment given."));
            } else {
                const QString user =
                    NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().stringForKey(
                        QStringLiteral("ZVCloudUserID"));
                const QCborValue encoded = QNRecordCoder::encode(attach);
                data = cloud->downloadAttachment(
                    user, *attach,
                    [this, encoded](double fraction) {
                        broadcastFromAnyThread(QNHelperChannel::callback(
                            QStringLiteral("updateDownloadProgress:forAttachment:"), args({fraction, encoded})));
                    },
                    &error);
            }
            // Null stands for failure, while an attachment of zero bytes is sent as an empty byte
            // string, so the two can be told apart.
            return args({data ? QCborValue(*data) : QCborValue(QCborValue::Null), QNRecordCoder::encodeError(error)});
        });
    } else if (op == QLatin1String("startSyncWithReply:")) {
        // The reply tells whether a sync may run, not how it ended; clients learn the end from the
        // syncStateDidChange: callback.
        send(socket, QNHelperChannel::reply(id, args({QNRecordCoder::encodeError(startSync())})));
    } else if (op == QLatin1String("setSyncSwitch:withReply:")) {
        const bool on = first.toBool();
        // Stored before startSync is called, because syncAllowed reads the switch. Turning it off
        // keeps later syncs from starting but does not stop one that is running.
        helperDefaults().setBoolForKey(on, SyncSwitchKey);
        send(socket, QNHelperChannel::reply(id, args({QCborValue(QCborValue::Null)})));
        if (on)
            startSync();
    } else if (op == QLatin1String("recognizeVoice:withReply:")) {
        send(socket,
             QNHelperChannel::reply(
                 id, args({QCborValue(QCborValue::Null),
                           QNRecordCoder::encodeError(platform::Error::withDescription(
                               ErrorDomain, ENOTSUP, QStringLiteral("Voice recognition is not supported.")))})));
    } else if (recordOps(&QNGroupModel::staticMetaObject, QStringLiteral("insertQNGroup:withReply:"),
                         QStringLiteral("updateQNGroup:withReply:"), QStringLiteral("removeQNGroup:withReply:"),
                         QStringLiteral("selectGroupsWithReply:")) ||
               recordOps(&QNTagModel::staticMetaObject, QStringLiteral("insertTag:withReply:"),
                         QStringLiteral("updateTag:withReply:"), QStringLiteral("removeTag:withReply:"),
                         QStringLiteral("selectTagsWithReply:"))) {
    } else {
        // The name comes from the client and may be long, so the log gets at most 80 characters.
        // The empty reply keeps a caller with an id from waiting.
        ZVLogger::warning(QStringLiteral("An unknown request is refused: %1").arg(op.left(80)));
        if (id != 0)
            send(socket, QNHelperChannel::reply(id, QCborArray()));
    }
}

// Needs a signed-in user id, the shared sync state and the helper's own switch, all three at once.
bool QNHelperService::syncAllowed() const
{
    platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
    const QVariant state = shared.objectForKey(QStringLiteral("ZVCloudSyncQuipnotesState"));
    // The state may be stored as a boolean or as a number, and a number counts as on only above
    // zero: 2 is on, 0 and -1 are off. A missing value reads as 0, so it is off.
    const bool stateOn = state.typeId() == QMetaType::Bool ? state.toBool() : state.toLongLong() > 0;
    return !shared.stringForKey(QStringLiteral("ZVCloudUserID")).isEmpty() && stateOn &&
           helperDefaults().boolForKey(SyncSwitchKey);
}

// Starts a sync and returns at once. An empty error means that one was started or is already
// running; EPERM means that sync is off.
platform::Error QNHelperService::startSync()
{
    if (!syncAllowed())
        return platform::Error::withDescription(ErrorDomain, EPERM, QStringLiteral("Note sync is off."));
    // A second request during a sync joins the one that runs instead of queuing another. The flag
    // is read and changed on the service's thread only, so it needs no lock.
    if (m_syncing)
        return {};
    m_syncing = true;
    broadcast(QNHelperChannel::callback(QStringLiteral("syncStateDidChange:"), args({1})));
    QNHelperCloud *cloud = m_cloud.get();
    QMetaObject::invokeMethod(
        m_databaseContext,
        [this, cloud] {
            platform::UserDefaults &shared = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
            const QString user = shared.stringForKey(QStringLiteral("ZVCloudUserID"));
            QNHelperCloud::Outcome outcome;
            // Without an access token the cloud is left untouched, but the count of synced notes
            // is still refreshed so the stored figures fit the database.
            if (ZVNetworkUtil::fetchUserDefaultsAccessToken().value_or(QString()).isEmpty()) {
                outcome.errorCode = NoAccessTokenErrorCode;
                outcome.syncedCount = m_store->db().rowCountOfTableWithCondition(&QuipnoteModel::staticMetaObject,
                                                                                 {QStringLiteral("sync_id != 0")});
            } else {
                outcome = cloud->syncAccount(user);
            }
            // Milliseconds become seconds with a fraction, so 1500 is stored as 1.5. Time, count
            // and error code are stored after failed runs too, and before the clients hear that
            // the sync ended, so they can read the new values then.
            shared.setDoubleForKey(double(platform::Clock::now().toMSecsSinceEpoch()) / 1000.0,
                                   QStringLiteral("ZVCloudSyncQuipnoteTime"));
            shared.setIntegerForKey(outcome.syncedCount, QStringLiteral("ZVCloudSyncQuipnoteCount"));
            shared.setIntegerForKey(outcome.errorCode, QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
            ZVLogger::information(QStringLiteral("Note sync ended: %1 changes from the cloud, error code %2")
                                      .arg(outcome.changes.size())
                                      .arg(outcome.errorCode));
            QMetaObject::invokeMethod(
                this,
                [this, outcome] {
                    // Single changes go first, then the notices about order and batch, and the end
                    // state last, so a client has received every change by the time it hears that
                    // the sync is over.
                    for (const QNHelperCloud::Change &change : outcome.changes)
                        broadcast(QNHelperChannel::callback(
                            QStringLiteral("updatedDBModelFromCloud:withAction:"),
                            args({QNRecordCoder::encodeRecord(change.record.get()), change.action})));
                    if (outcome.orderChanged)
                        broadcast(QNHelperChannel::callback(QStringLiteral("quipnotesOrderDidChangeByCloud"), {}));
                    if (!outcome.changes.isEmpty())
                        broadcast(QNHelperChannel::callback(QStringLiteral("quipnotesDidBatchSyncFromCloud"), {}));
                    broadcast(QNHelperChannel::callback(QStringLiteral("syncStateDidChange:"), args({2})));
                    // Cleared only after the last broadcast; from here on a new sync may start and
                    // the idle timer may end the helper.
                    m_syncing = false;
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return {};
}
