#pragma once
// What the jobs of one device client share: the device, the transport that
// reaches its phone, the operations still running and whether the client has
// ended. Every job first asks precheck(), so a phone that has gone or a client
// that has quit fails the same way whichever job is asked. Jobs run on the
// framework's worker pool through run(); the session outlives the client
// while a job still holds it. Scans of the phone's libraries run through
// runScan(): they stop at the next item once the client ends, and end()
// returns only after every scan has stopped, so none runs on past a quit.

#include "platform/Error.h"
#include "zorviacore/ZVDeviceTransport.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVOperation.h"
#include "zorviacore/ZVTransfer.h"

#include <QMutex>
#include <QVariantMap>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>

class ZVDeviceSession : public std::enable_shared_from_this<ZVDeviceSession>
{
public:
    explicit ZVDeviceSession(ZVGenericDevicePtr device);

    const ZVGenericDevicePtr &device() const { return m_device; }
    // Null when the device reaches no phone; then every job fails at precheck.
    const std::shared_ptr<ZVDeviceTransport> &transport() const { return m_transport; }
    bool isQuitting() const { return m_quitting; }

    // Null when a job may go on: the client is not quitting, the phone
    // answers and (when given) the storage holding path can be used.
    platform::Error precheck(const QString &path = {});
    // A new operation handle, cancelled at once when the client has quit.
    ZVOperationPtr track();
    // Reads the phone's information and records it on the device.
    QVariantMap readInfo(platform::Error *error);
    // The computer the photo sync speaks for: the one the last sync listing
    // named, else this computer (ZVGenericDevice::getMacUUID).
    QString photoSyncComputer() const;
    void setPhotoSyncComputer(const QString &computer);
    // Marks the client as ended, cancels its running operations and waits
    // until every scan it started has stopped.
    void end();

    // Where an answer goes: queued to the main thread, or given on the worker.
    enum class Delivery { MainThread, WorkerThread };

    // Runs one request of the phone on a worker and answers (value, error)
    // once: checks the link (and the storage of path) first, then asks the
    // transport; a failed request answers the value's empty form.
    template <typename Value, typename Callback>
    void answer(const QString &path, Delivery delivery,
                std::function<Value(ZVDeviceTransport &, platform::Error *)> work, Callback callback);

    // Runs a scan of the phone on a worker; cancelled answers true once the
    // client has ended, and the scan is expected to ask it for every item.
    void runScan(std::function<void(const std::function<bool()> &cancelled)> scan);

    // Runs the task on the framework's worker threads.
    static void run(std::function<void()> task);
    static bool waitForIdle(int timeoutMs);

private:
    ZVGenericDevicePtr m_device;
    std::shared_ptr<ZVDeviceTransport> m_transport;
    std::atomic<bool> m_quitting{false};
    QMutex m_mutex;
    QList<std::weak_ptr<ZVOperation>> m_operations;
    // Scans handed to the workers and not yet returned (queued ones included).
    int m_scans = 0;
    QWaitCondition m_scansDone;
    mutable QMutex m_computerMutex;
    QString m_photoSyncComputer;
};

template <typename Value, typename Callback>
void ZVDeviceSession::answer(const QString &path, Delivery delivery,
                             std::function<Value(ZVDeviceTransport &, platform::Error *)> work, Callback callback)
{
    std::shared_ptr<ZVDeviceSession> self = shared_from_this();
    run([self, path, delivery, work, callback] {
        platform::Error error = self->precheck(path);
        Value value{};
        if (!error)
            value = work(*self->transport(), &error);
        if (error)
            value = Value{};
        auto reply = [callback, value, error] { callback(value, error); };
        if (delivery == Delivery::MainThread)
            ZVTransfer::deliverOnMain(reply);
        else
            reply();
    });
}
