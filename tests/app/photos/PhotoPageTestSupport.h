#pragma once
// What the photo page tests share: a provider of either source whose library
// fetches wait until the test answers them (from any thread, even after the
// page that asked is gone), library results of albums of real file objects,
// and readers of what the page shows.

#include "photos/browser/ZVPhotoViewController.h"
#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <memory>

namespace photopagetest {

// The fetches a scripted provider was asked for; outlives the provider, so a
// test can answer a fetch after the page (and its provider) went away.
struct Fetches
{
    QMutex mutex;
    QList<ZVPhotoDataProvider::LibraryCallback> pending;
    int count = 0;

    ZVPhotoDataProvider::LibraryCallback takeLast()
    {
        QMutexLocker lock(&mutex);
        return pending.isEmpty() ? ZVPhotoDataProvider::LibraryCallback() : pending.takeLast();
    }
    int asked()
    {
        QMutexLocker lock(&mutex);
        return count;
    }
};

// A provider of the source Base whose library fetches wait for the test.
template <class Base>
class ScriptedProvider : public Base
{
public:
    explicit ScriptedProvider(std::shared_ptr<Fetches> fetches) : m_fetches(std::move(fetches)) {}
    void fetchPhotoLibraryWithIgnoreCacheCallback(bool ignoreCache,
                                                  ZVPhotoDataProvider::LibraryCallback callback) override
    {
        (void)ignoreCache;
        QMutexLocker lock(&m_fetches->mutex);
        ++m_fetches->count;
        m_fetches->pending.append(std::move(callback));
    }

private:
    std::shared_ptr<Fetches> m_fetches;
};

// A photo of an album: uniPath and phone path below the album's, dated.
inline ZVFilePtr photo(const QString &albumUniPath, const QString &name, const QDateTime &created)
{
    const QString base = albumUniPath.endsWith(QLatin1Char('/')) ? albumUniPath.chopped(1) : albumUniPath;
    auto file =
        std::make_shared<ZVImageFile>(QStringLiteral("/storage/emulated/0") + base.mid(10) + QLatin1Char('/') + name);
    file->setUniPath(base + QLatin1Char('/') + name);
    file->setSize(1000);
    file->setCreatedDate(created);
    return file;
}

// An album of `count` photos a day apart, the newest on `newest`.
inline ZVImageAlbumPtr album(const QString &name, const QString &uniPath, int count, qint64 albumId = 0,
                             const QDateTime &newest = QDateTime(QDate(2026, 3, 31), QTime(12, 0)))
{
    const QString phonePath = QStringLiteral("/storage/emulated/0") + uniPath.mid(10);
    auto file = std::make_shared<ZVImageAlbum>(phonePath.endsWith(QLatin1Char('/')) ? phonePath.chopped(1) : phonePath);
    file->setName(name);
    file->setUniPath(uniPath);
    file->setAlbumId(albumId);
    ZVFileList children;
    for (int i = 0; i < count; ++i)
        children << photo(uniPath, QStringLiteral("%1-%2.jpg").arg(name).arg(i), newest.addDays(-i));
    file->setChildren(children);
    return file;
}

// The library result of the albums: every child also listed in "photos".
inline ZVFileListMap library(const QList<ZVImageAlbumPtr> &albums)
{
    ZVFileList photos;
    ZVFileList albumFiles;
    for (const ZVImageAlbumPtr &a : albums) {
        photos += a->children();
        albumFiles << a;
    }
    return {{ZVPhotoLibraryPhotosKey, photos}, {ZVPhotoLibraryAlbumsKey, albumFiles}};
}

inline QString statusText(const ZVPhotoViewController &page)
{
    ZVPhotoStatusView *strip = page.statusView();
    return strip && strip->mainView() && strip->mainView()->statusLabel()
               ? strip->mainView()->statusLabel()->stringValue()
               : QString();
}

inline QStringList albumNames(const ZVPhotoAlbumsViewModelPtr &albums)
{
    QStringList names;
    if (albums)
        for (const ZVPhotoAlbumViewModelPtr &a : albums->itemlist())
            names << a->displayname();
    return names;
}

} // namespace photopagetest
