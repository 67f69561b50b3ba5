#pragma once
// The process-wide downloader of small pictures by URL (phone pictures, the
// icons of the phone's applications). A caller names each download with an
// identifier of its own so that it can cancel it, and gets back the raw bytes
// only when they decode as an image with a non-empty size.
//
// Guarantees:
// - At most kMaximumConcurrentDownloads requests run at once; the others wait
//   in the order they were asked for.
// - The callback runs once per download, on the downloader's network thread
//   (never the main thread): with the bytes, or with a null QByteArray when
//   the answer is not an image, is too large, failed or timed out. A request
//   that cannot be made (a URL with another scheme than http or https, or
//   than https for the secure form) is answered at once on the caller's
//   thread with a null QByteArray; an argument that is not a valid URL is
//   answered at once with a null URL, identifier and data.
// - A cancelled download never calls back. A cancel racing with a callback
//   that has already begun cannot stop it.
// - A download leaves the table of registered downloads when it finishes or
//   is cancelled. A second download under an identifier still in use
//   replaces the first in the table without stopping it.
// Every member may be called from any thread, also from inside a callback.

#include "sidebar/ZVImageDownloadOperation.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;

class ZVImageDownloader
{
public:
    using Callback = std::function<void(const QUrl &url, const QString &uuid, const QByteArray &data)>;

    static constexpr int kMaximumConcurrentDownloads = 15;

    ZVImageDownloader();
    // Cancels every registered download; none of them calls back afterwards.
    ~ZVImageDownloader();
    ZVImageDownloader(const ZVImageDownloader &) = delete;
    ZVImageDownloader &operator=(const ZVImageDownloader &) = delete;

    static ZVImageDownloader &sharedInstance();

    // object: a QUrl; anything else is refused at once (see above).
    void downloadImageWithUUIDCallback(const QVariant &object, const QString &uuid, Callback callback);
    // The same over TLS only: an http URL, or a redirect to one, is refused.
    void downloadSecureImageWithUUIDCallback(const QVariant &object, const QString &uuid, Callback callback);
    // Unknown identifiers are ignored.
    void cancelDownloadImageWithUUID(const QString &uuid);

    // Downloads registered and not yet finished or cancelled.
    qsizetype operationCount() const;
    bool hasOperationWithUUID(const QString &uuid) const;
    // Requests on the wire now.
    int executingCount() const;

private:
    using OperationPointer = std::shared_ptr<ZVImageDownloadOperation>;

    void initAll();
    // Cancels every download and ends the download thread.
    void stop();
    void download(const QVariant &object, const QString &uuid, Callback callback, const QStringList &schemes);
    void operationDidEnd(const ZVImageDownloadOperation *operation);
    // Takes waiting operations into the free slots; the caller starts them
    // outside the lock.
    QList<OperationPointer> takeStartableOperations();
    void startOperations(const QList<OperationPointer> &operations);

    QThread m_downloadThread;
    QNetworkAccessManager *m_downloadQueue = nullptr; // lives on m_downloadThread
    mutable QMutex m_syncqueue;                       // guards everything below
    QHash<QString, OperationPointer> m_operationDict;
    std::deque<OperationPointer> m_waiting;
    QList<OperationPointer> m_executing;
};
