#include "zorviacore/ZVDeviceSession.h"

#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QMutexLocker>
#include <QThreadPool>

using platform::Error;

namespace {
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
}

void ZVDeviceSession::run(std::function<void()> task)
{
    workers().start(std::move(task));
}

bool ZVDeviceSession::waitForIdle(int timeoutMs)
{
    return workers().waitForDone(timeoutMs);
}
