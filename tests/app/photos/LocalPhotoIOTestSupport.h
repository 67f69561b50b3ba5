#pragma once
// Helpers for the tests of the library's import, export and delete: real
// JPEGs large enough to be imported, photos and albums put into the library
// the way its load sees them, a page double that records what the provider
// asks of it and answers conflicts from a script, and a recorder of the
// provider's announcements.

#include "../sync/SyncDeviceTestSupport.h"

#include "content/ZVViewModel.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>
#include <deque>

namespace localphotoio {

// A real JPEG of random pixels: well above the import's 10240-byte floor.
inline QByteArray largeJpeg(quint32 seed = 1)
{
    QImage image(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// The library's folder of an album uniPath ("/ROOT__DIR/DCIM/Camera/" →
// <library>/Photo/ROOT__DIR/DCIM___Camera).
inline QString libraryAlbumFolder(ZVSyncLocalDevice *device, const QString &albumUniPath)
{
    auto probe = std::make_shared<ZVSyncFile>();
    probe->setType(ZVSyncFile::TypePhoto);
    probe->setUniPath(albumUniPath + QStringLiteral("probe.jpg"));
    return QFileInfo(device->localAbsFilePathWithFile(probe)).absolutePath();
}

// A library photo as the library load hands it to the page.
inline ZVViewModelPtr photoItem(ZVSyncLocalDevice *device, const QString &uniPath, const QByteArray &bytes)
{
    const ZVSyncFilePtr placed = syncdevicetest::putPhoto(device, uniPath, bytes);
    if (!placed)
        return nullptr;
    auto file = std::make_shared<ZVImageFile>();
    file->setUniPath(uniPath);
    file->setPath(QString(QLatin1String("")));
    file->setLocalAbsPath(placed->localAbsPath());
    file->setName(QFileInfo(placed->localAbsPath()).fileName());
    file->setSize(placed->size());
    file->setCreatedDate(placed->createdDate());
    file->setModifiedDate(placed->modifiedDate());
    return ZVViewModel::initWithZVFileWithClient(file, nullptr);
}

// A library album over its folder, holding the items; `withMark` puts the
// album mark file into the folder.
inline ZVPhotoAlbumViewModelPtr albumItem(ZVSyncLocalDevice *device, const QString &albumUniPath,
                                          const ZVViewModelList &photos, bool withMark)
{
    const QString folder = libraryAlbumFolder(device, albumUniPath);
    QDir().mkpath(folder);
    if (withMark) {
        QFile mark(QDir(folder).filePath(ZVImageAlbum::albumMarkFilename()));
        mark.open(QIODevice::WriteOnly);
    }
    auto file = std::make_shared<ZVImageAlbum>();
    file->setUniPath(albumUniPath);
    file->setPath(QString(QLatin1String("")));
    file->setLocalAbsPath(folder);
    file->setName(QDir(folder).dirName().split(QStringLiteral("___")).last());
    ZVPhotoAlbumViewModelPtr album = ZVPhotoAlbumViewModel::initWithZVFileWithClient(file, nullptr);
    album->setItems(photos);
    return album;
}

// A folder model for an import destination.
inline ZVViewModelPtr destination(const QString &albumUniPath)
{
    auto album = std::make_shared<ZVImageAlbum>(albumUniPath);
    album->setAlbumId(-1);
    return ZVViewModel::initWithZVFileWithClient(album, nullptr);
}

// The page double: records every call and answers conflicts from a queue
// (an empty queue answers nothing, 0).
class RecordingDelegate : public QObject, public ZVPhotoDataProviderDelegate
{
public:
    struct Progress
    {
        bool visible = false;
        QString title;
        QString fileName;
        QString speed;
        double value = 0;
        bool withCompletion = false;
    };
    struct Conflict
    {
        qint64 total = 0;
        QString path;
    };

    std::deque<qint64> conflictAnswers;
    // Answers "stop" from this many progress reports on (negative: never).
    int stopAfterProgress = -1;
    QList<Progress> progress;
    QList<Conflict> conflicts;
    int resets = 0;
    bool calledOffMainThread = false;

    bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(ZVPhotoDataProvider *, bool visible,
                                                                                   const QString &title,
                                                                                   const QString &fileName,
                                                                                   const QString &speed,
                                                                                   double value) override
    {
        note();
        progress.append({visible, title, fileName, speed, value, false});
        return true;
    }
    bool dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        ZVPhotoDataProvider *, bool visible, const QString &title, const QString &fileName, const QString &speed,
        double value, std::function<void()> completion) override
    {
        note();
        progress.append({visible, title, fileName, speed, value, true});
        if (completion)
            completion();
        return true;
    }
    std::optional<bool> dataProviderShouldStopExecProgressTask(ZVPhotoDataProvider *) override
    {
        note();
        const qsizetype shown = std::count_if(progress.cbegin(), progress.cend(),
                                              [](const Progress &p) { return p.visible && p.withCompletion; });
        return stopAfterProgress >= 0 && shown >= stopAfterProgress;
    }
    bool dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(ZVPhotoDataProvider *,
                                                                                     qint64 total, const QString &path,
                                                                                     qint64 *action) override
    {
        note();
        conflicts.append({total, path});
        if (!conflictAnswers.empty()) {
            *action = conflictAnswers.front();
            conflictAnswers.pop_front();
        }
        return true;
    }
    void dataProviderResetConflictAlertPanel(ZVPhotoDataProvider *) override
    {
        note();
        ++resets;
    }

    QList<double> shownProgressValues() const
    {
        QList<double> values;
        for (const Progress &p : progress) {
            if (p.visible)
                values.append(p.value);
        }
        return values;
    }

private:
    void note()
    {
        if (QThread::currentThread() != qApp->thread())
            calledOffMainThread = true;
    }
};

// Records the provider's import and delete announcements.
class AnnouncementRecorder : public QObject
{
public:
    explicit AnnouncementRecorder(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, name, nullptr, [this](const platform::Notification &notification) {
                if (QThread::currentThread() != qApp->thread())
                    offMainThread = true;
                files.append(notification.userInfo.value(ZVPhotoLocalDataProviderRelatedFilesUserInfoKey)
                                 .value<ZVSyncFileList>());
            });
    }
    QList<ZVSyncFileList> files;
    bool offMainThread = false;
};

inline QStringList uniPathsOf(const ZVSyncFileList &files)
{
    QStringList paths;
    for (const ZVSyncFilePtr &file : files)
        paths.append(file ? file->uniPath() : QString());
    return paths;
}

} // namespace localphotoio
