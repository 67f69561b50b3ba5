#pragma once
// The note helper: serves the note store to every connected plug-in over the
// helper's local socket (QNHelperChannel) and syncs the notes with the cloud.
//
// - One helper per user: the running helper holds the lock file beside the
//   socket (its process id inside); a second one finds it taken and ends.
// - Every connection is checked to come from the same user; requests decode
//   only the record classes each operation takes.
// - All storage and cloud work runs in order on one database thread; the
//   socket work, replies and callbacks on the main thread. Callbacks go to
//   every connected client.
// - A sync runs only while the app-group settings name a user
//   ("ZVCloudUserID"), note sync is on there ("ZVCloudSyncQuipnotesState")
//   and the helper's switch (setSyncSwitch) is on. It reports state 1, then
//   writes "ZVCloudSyncQuipnoteTime", "ZVCloudSyncQuipnoteCount" and
//   "ZVCloudSyncQuipnoteErrCode" (44 when no access token is stored) and
//   reports state 2. No user id, token or note text is logged.
// - Started as a login item, the program ends a while after its last client
//   left (the plug-in starts it again when it needs it).

#include "core/QNHelperChannel.h"
#include "platform/Error.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

class QNHelperStore;
class QNHelperCloud;

class QNHelperService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString socketPath;
        QString databasePath;
        QString sharedFolder;
        QString cloudRoot;
        // Ends the program this long after the last client left (0: never).
        int idleExitMilliseconds = 0;
    };
    // The socket of this user, the database and attachments in the app
    // group's shared folder, the cloud root of QNHelperCloud.
    static Options defaultOptions();

    static constexpr int LoginItemIdleExitMilliseconds = 60000;
    static inline const QString SyncSwitchKey = QStringLiteral("QuipnotesSyncSwitch");
    static constexpr qint64 NoAccessTokenErrorCode = 44;

    explicit QNHelperService(Options options, QObject *parent = nullptr);
    ~QNHelperService() override;

    // Takes the lock and listens. False (with the reason) when another helper
    // runs or the socket or database cannot be had.
    bool start(QString *why = nullptr);

private:
    void acceptConnections();
    void noteIdle();
    void readFrom(QLocalSocket *socket);
    void handle(const QPointer<QLocalSocket> &socket, const QCborMap &message);
    // Runs work on the database thread; its answer goes back to the socket.
    void onDatabase(const QPointer<QLocalSocket> &socket, qint64 id, std::function<QCborArray()> work);
    void send(const QPointer<QLocalSocket> &socket, const QCborMap &message);
    void broadcast(const QCborMap &message);
    void broadcastFromAnyThread(const QCborMap &message);
    // Starts a sync when it is allowed and none runs; the error says why not.
    platform::Error startSync();
    bool syncAllowed() const;

    Options m_options;
    int m_lockFd = -1;
    QLocalServer m_server;
    QList<QPointer<QLocalSocket>> m_clients;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QThread m_databaseThread;
    QObject *m_databaseContext = nullptr; // lives on the database thread
    std::unique_ptr<QNHelperStore> m_store;
    std::unique_ptr<QNHelperCloud> m_cloud;
    bool m_syncing = false;
    QTimer m_idleTimer;
};
