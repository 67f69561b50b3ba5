#include "zorviacore/ZVDeviceSession.h"

#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThreadPool>

using platform::Error;

namespace {
// How long quitting waits at most for scans to stop.
constexpr qint64 ScanStopWaitMs = 30000;

// The framework's worker threads. Left alive at exit on purpose: a worker may
// be waiting for the main thread, which must not wait for it in turn.
QThreadPool &workers()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}
} // namespace

ZVDeviceSession::ZVDeviceSession(ZVGenericDevicePtr device) : m_device(std::move(device))
{
    if (m_device) {
        m_transport = m_device->transport();
        // A device the application described itself (from the USB agent's
        // arguments) reaches its phone through the phone directory.
        if (!m_transport)
            m_transport = ZVPhoneDirectory::sharedInstance().phoneWithSerialNumber(m_device->serialNumber());
    }
}

Error ZVDeviceSession::precheck(const QString &path)
{
    if (m_quitting)
        return ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
    if (!m_transport)
        return ZVDeviceError::errorWithCode(ZVDeviceError::SendFailure);
    Error error = m_transport->linkError();
    if (!error && !path.isEmpty())
        error = m_transport->storageError(path);
    return error;
}

ZVOperationPtr ZVDeviceSession::track()
{
    auto operation = std::make_shared<ZVOperation>();
    QMutexLocker lock(&m_mutex);
    m_operations.erase(std::remove_if(m_operations.begin(), m_operations.end(),
                                      [](const std::weak_ptr<ZVOperation> &op) { return op.expired(); }),
                       m_operations.end());
    m_operations.append(operation);
    if (m_quitting)
        operation->cancel();
    return operation;
}

QVariantMap ZVDeviceSession::readInfo(Error *error)
{
    *error = precheck();
    if (*error)
        return {};
    QVariantMap info = m_transport->readDeviceInfo(error);
    if (!*error)
        m_device->updateInfo(info);
    return info;
}

QString ZVDeviceSession::photoSyncComputer() const
{
    {
        QMutexLocker lock(&m_computerMutex);
        if (!m_photoSyncComputer.isEmpty())
            return m_photoSyncComputer;
    }
    return ZVGenericDevice::getMacUUID();
}

void ZVDeviceSession::setPhotoSyncComputer(const QString &computer)
{
    QMutexLocker lock(&m_computerMutex);
    m_photoSyncComputer = computer;
}

void ZVDeviceSession::end()
{
    m_quitting = true;
    QList<std::weak_ptr<ZVOperation>> operations;
    {
        QMutexLocker lock(&m_mutex);
        operations = m_operations;
    }
    for (const auto &weak : operations)
        if (auto operation = weak.lock())
            operation->cancel();
    // A scan stops at its next item, which takes moments. The bound only
    // matters when every worker is held by a job waiting for the main thread,
    // which cannot answer while it waits here.
    QElapsedTimer waited;
    waited.start();
    QMutexLocker lock(&m_mutex);
    while (m_scans > 0) {
        const qint64 left = ScanStopWaitMs - waited.elapsed();
        if (left <= 0 || !m_scansDone.wait(&m_mutex, QDeadlineTimer(left))) {
            qCWarning(lcZorvia) << "quitting while" << m_scans << "library scans still run";
            break;
        }
    }
}

void ZVDeviceSession::runScan(std::function<void(const std::function<bool()> &cancelled)> scan)
{
    std::shared_ptr<ZVDeviceSession> self = shared_from_this();
    {
        QMutexLocker lock(&m_mutex);
        ++m_scans;
    }
    run([self, scan = std::move(scan)] {
        // Counted down however the scan returns.
        const std::shared_ptr<void> done(nullptr, [&self](void *) {
            QMutexLocker lock(&self->m_mutex);
            --self->m_scans;
            self->m_scansDone.wakeAll();
        });
        scan([&self] { return self->m_quitting.load(); });
    });
}

void ZVDeviceSession::run(std::function<void()> task)
{
    workers().start(std::move(task));
}

bool ZVDeviceSession::waitForIdle(int timeoutMs)
{
    return workers().waitForDone(timeoutMs);
}
