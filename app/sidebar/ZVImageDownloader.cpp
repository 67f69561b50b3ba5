/*
 * Runs picture downloads on one network thread and checks that the received bytes decode before
 * passing them on. download() refuses bad input at once, otherwise wraps the request in an
 * operation, registers it and queues it. Two events free a slot, the end of an operation and a
 * cancel, and both refill it from the queue. The table and the two lists change only under
 * m_syncqueue, while cancelling, starting and calling back happen after it is released.
 */
#include "sidebar/ZVImageDownloader.h"

#include "Utils/ZVLogger.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <algorithm>

namespace {

const QStringList kWebSchemes{QStringLiteral("http"), QStringLiteral("https")};
const QStringList kSecureSchemes{QStringLiteral("https")};

// Only bytes that really make a picture are handed on; decoding honours Qt's
// allocation limit, so a small file claiming huge dimensions is refused too.
bool isImageData(const QByteArray &data)
{
    // Decoding serves only as a test here: the caller gets the original bytes, not this QImage.
    if (data.isEmpty())
        return false;
    QImage image;
    return image.loadFromData(data) && image.width() > 0 && image.height() > 0;
}

} // namespace

ZVImageDownloader::ZVImageDownloader()
{
    initAll();
}

ZVImageDownloader::~ZVImageDownloader()
{
    stop();
}

void ZVImageDownloader::stop()
{
    // An operation replaced in the table is still in m_executing or m_waiting, so all three
    // containers are collected. Emptying them under the lock leaves operationDidEnd nothing to
    // start if a download ends meanwhile.
    QList<OperationPointer> all;
    {
        QMutexLocker lock(&m_syncqueue);
        all = m_operationDict.values();
        all.append(m_executing);
        all.append(QList<OperationPointer>(m_waiting.begin(), m_waiting.end()));
        m_operationDict.clear();
        m_executing.clear();
        m_waiting.clear();
    }
    // Cancelling happens without the lock, because QMutex is not recursive and a path back into
    // operationDidEnd would deadlock.
    for (const OperationPointer &operation : all)
        operation->cancel();
    m_downloadThread.quit();
    m_downloadThread.wait();
}

ZVImageDownloader &ZVImageDownloader::sharedInstance()
{
    static ZVImageDownloader downloader;
    // The shared downloader outlives the application object; its thread
    // must not go on handling events once that object is gone.
    static const bool stopsWithTheApplication = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { sharedInstance().stop(); });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return downloader;
}

void ZVImageDownloader::initAll()
{
    m_operationDict.reserve(100);
    // Created without a parent, since Qt does not move an object that has one to another thread.
    // The finished signal deletes it, so its destruction belongs to the end of the thread.
    m_downloadQueue = new QNetworkAccessManager;
    m_downloadQueue->moveToThread(&m_downloadThread);
    QObject::connect(&m_downloadThread, &QThread::finished, m_downloadQueue, &QObject::deleteLater);
    m_downloadThread.setObjectName(QStringLiteral("ZVImageDownloader"));
    m_downloadThread.start();
}

void ZVImageDownloader::downloadImageWithUUIDCallback(const QVariant &object, const QString &uuid, Callback callback)
{
    download(object, uuid, std::move(callback), kWebSchemes);
}

void ZVImageDownloader::downloadSecureImageWithUUIDCallback(const QVariant &object, const QString &uuid,
                                                            Callback callback)
{
    download(object, uuid, std::move(callback), kSecureSchemes);
}

void ZVImageDownloader::download(const QVariant &object, const QString &uuid, Callback callback,
                                 const QStringList &schemes)
{
    // The type is tested before the conversion, so a string holding a good address is refused as
    // well: QVariant would otherwise convert it silently.
    if (object.typeId() != QMetaType::QUrl || !object.toUrl().isValid()) {
        if (callback)
            callback(QUrl(), QString(), QByteArray());
        return;
    }
    const QUrl url = object.toUrl();
    // A valid QUrl may still lack a host, as "http:pic.png" does, and is refused here.
    if (!schemes.contains(url.scheme().toLower()) || url.host().isEmpty()) {
        ZVLogger::warning(QStringLiteral("refused to download %1").arg(url.toString()));
        if (callback)
            callback(url, uuid, QByteArray());
        return;
    }

    auto operation = std::make_shared<ZVImageDownloadOperation>(url, uuid, 0, nullptr);
    operation->setAllowedSchemes(schemes);
    // The callback keeps a plain pointer, because a shared one stored inside its own operation
    // would keep that operation alive for good.
    ZVImageDownloadOperation *identity = operation.get();
    operation->setCallback([this, identity, url, uuid, callback](const QByteArray &data, const platform::Error &error) {
        // The slot and the identifier are released before the picture is decoded and the caller is
        // told, so the callback can already reuse the same identifier.
        operationDidEnd(identity);
        if (error)
            ZVLogger::debug(QStringLiteral("%1: %2").arg(url.toString(), error.description()));
        if (callback)
            callback(url, uuid, isImageData(data) ? data : QByteArray());
    });

    QList<OperationPointer> startable;
    {
        QMutexLocker lock(&m_syncqueue);
        // Table and queue change under one lock, so a cancel from another thread sees both or
        // neither.
        m_operationDict.insert(uuid, operation);
        m_waiting.push_back(operation);
        startable = takeStartableOperations();
    }
    startOperations(startable);
}

void ZVImageDownloader::cancelDownloadImageWithUUID(const QString &uuid)
{
    OperationPointer operation;
    QList<OperationPointer> startable;
    {
        QMutexLocker lock(&m_syncqueue);
        operation = m_operationDict.take(uuid);
        if (!operation)
            return;
        // An operation sits in either the executing or the waiting list, so one of these two
        // removals finds nothing. Only the first kind frees a slot, which the next call fills.
        m_executing.removeOne(operation);
        std::erase(m_waiting, operation);
        startable = takeStartableOperations();
    }
    operation->cancel();
    startOperations(startable);
}

void ZVImageDownloader::operationDidEnd(const ZVImageDownloadOperation *operation)
{
    QList<OperationPointer> startable;
    {
        QMutexLocker lock(&m_syncqueue);
        m_executing.removeIf([operation](const OperationPointer &p) { return p.get() == operation; });
        const QString uuid = operation->uuid();
        const auto it = m_operationDict.constFind(uuid);
        // The entry may by now belong to a newer download under the same identifier, so it is
        // erased only if it is this very operation.
        if (it != m_operationDict.constEnd() && it.value().get() == operation)
            m_operationDict.erase(it);
        startable = takeStartableOperations();
    }
    startOperations(startable);
}

// The caller must hold m_syncqueue. With 14 executing and 3 waiting, one operation moves over, the
// limit of 15 is reached and 2 stay queued.
QList<ZVImageDownloader::OperationPointer> ZVImageDownloader::takeStartableOperations()
{
    QList<OperationPointer> startable;
    while (m_executing.size() < kMaximumConcurrentDownloads && !m_waiting.empty()) {
        OperationPointer next = m_waiting.front();
        m_waiting.pop_front();
        m_executing.append(next);
        startable.append(next);
    }
    return startable;
}

void ZVImageDownloader::startOperations(const QList<OperationPointer> &operations)
{
    for (const OperationPointer &operation : operations)
        operation->startOnDelegateQueue(m_downloadQueue);
}

// Counts identifiers, not requests: two running downloads under one identifier give 1 here and 2
// in executingCount().
qsizetype ZVImageDownloader::operationCount() const
{
    QMutexLocker lock(&m_syncqueue);
    return m_operationDict.size();
}

bool ZVImageDownloader::hasOperationWithUUID(const QString &uuid) const
{
    QMutexLocker lock(&m_syncqueue);
    return m_operationDict.contains(uuid);
}

int ZVImageDownloader::executingCount() const
{
    QMutexLocker lock(&m_syncqueue);
    return int(m_executing.size());
}
