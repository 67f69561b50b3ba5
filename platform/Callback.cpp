#include "platform/Callback.h"

#include <memory>

namespace platform::detail {

QObject *threadAnchor()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        return application;
    // Made on first use in this thread, so it lives in it; destroyed when the
    // thread ends, after which queued calls to it are dropped.
    thread_local std::unique_ptr<QObject> anchor(new QObject);
    return anchor.get();
}

} // namespace platform::detail
