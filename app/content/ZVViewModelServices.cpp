/*
 * Holds the functions and the server address that the application installs, and passes the model's
 * calls on to them. All of it sits in one structure behind one mutex. Each getter copies what it
 * needs under the lock and calls the copy after releasing it, so an installed function may itself
 * use this class without a deadlock, and one replaced during a call stays alive until that call
 * ends.
 */
#include "content/ZVViewModelServices.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Services
{
    QMutex mutex;
    std::function<QVariantMap()> table;
    std::function<bool()> connection;
    ZVViewModelServices::DownloadFunction download;
    ZVViewModelServices::CancelFunction cancel;
    QUrl server;
};

const QUrl DefaultAppIconServer(QStringLiteral("https://appicon.orvello.com"));

// Created on first use, which C++ makes thread-safe for a local static.
Services &services()
{
    static Services instance;
    return instance;
}

} // namespace

QVariantMap ZVViewModelServices::appFolderTable()
{
    std::function<QVariantMap()> source;
    {
        QMutexLocker lock(&services().mutex);
        source = services().table;
    }
    return source ? source() : QVariantMap();
}

void ZVViewModelServices::setAppFolderTableSource(std::function<QVariantMap()> source)
{
    QMutexLocker lock(&services().mutex);
    services().table = std::move(source);
}

QVariantMap ZVViewModelServices::appFolderEntry(const QString &rootRelativePath)
{
    // Only a null key is turned away here; an empty one is looked up like any other. An unknown
    // key gives an invalid value, which toMap turns into an empty map.
    if (rootRelativePath.isNull())
        return {};
    return appFolderTable().value(rootRelativePath).toMap();
}

bool ZVViewModelServices::connectionOK()
{
    std::function<bool()> source;
    {
        QMutexLocker lock(&services().mutex);
        source = services().connection;
    }
    return source ? source() : false;
}

void ZVViewModelServices::setConnectionSource(std::function<bool()> source)
{
    QMutexLocker lock(&services().mutex);
    services().connection = std::move(source);
}

bool ZVViewModelServices::downloadImageWithUUIDCallback(const QUrl &url, const QString &uuid,
                                                        const DownloadCompletion &completion)
{
    DownloadFunction download;
    {
        QMutexLocker lock(&services().mutex);
        download = services().download;
    }
    if (!download)
        return false;
    // True says only that the downloader was called, not that the download succeeded. On false the
    // completion is never called, so the caller has to end its own waiting state.
    download(url, uuid, completion);
    return true;
}

void ZVViewModelServices::cancelDownloadImageWithUUID(const QString &uuid)
{
    CancelFunction cancel;
    {
        QMutexLocker lock(&services().mutex);
        cancel = services().cancel;
    }
    if (cancel)
        cancel(uuid);
}

void ZVViewModelServices::setImageDownloader(DownloadFunction download, CancelFunction cancel)
{
    // Both functions change under one lock, so no reader comes between the two assignments.
    QMutexLocker lock(&services().mutex);
    services().download = std::move(download);
    services().cancel = std::move(cancel);
}

QUrl ZVViewModelServices::appIconServer()
{
    QMutexLocker lock(&services().mutex);
    return services().server.isValid() ? services().server : DefaultAppIconServer;
}

void ZVViewModelServices::setAppIconServer(const QUrl &server)
{
    QMutexLocker lock(&services().mutex);
    services().server = server;
}

QUrl ZVViewModelServices::appIconURLForAppId(const QString &appId)
{
    QUrl url = appIconServer();
    // The id is one path segment whatever characters it holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(appId));
    QString path = url.path();
    // A server path of "/icons/" becomes "/icons", which avoids a double slash before "drawable".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The id "a/b" arrives here as "a%2Fb". TolerantMode keeps that escape, while DecodedMode
    // would encode the percent sign again.
    url.setPath(path + QStringLiteral("/drawable/%1/icon_provided_by_orvello.png").arg(segment), QUrl::TolerantMode);
    return url;
}

void ZVViewModelServices::reset()
{
    QMutexLocker lock(&services().mutex);
    services().table = nullptr;
    services().connection = nullptr;
    services().download = nullptr;
    services().cancel = nullptr;
    services().server = QUrl();
}
