#pragma once
// What the computer-side library tests share: real JPEGs (with an EXIF
// capture date when asked), photos written into the library's and the bin's
// folders as the sync devices lay them out, and the provider's asynchronous
// fetches awaited on the main loop.

#include "app/sync/SyncDeviceTestSupport.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "support/ExifJpeg.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFileMetaData.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace localphototest {

// A real JPEG of the size and colour; with a capture date ("yyyy:MM:dd
// HH:mm:ss", local time) written as its EXIF date.
inline QByteArray jpeg(int width, int height, const QColor &colour = QColor(200, 120, 40),
                       const QString &exifDate = QString())
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QByteArray bytes = testsupport::jpegBytes(image, 80);
    if (exifDate.isEmpty())
        return bytes;
    return testsupport::withExif(bytes,
                                 [&](Exiv2::ExifData &data) { data["Exif.Image.DateTime"] = exifDate.toStdString(); });
}

// Writes the bytes at a path relative to a photo folder ("ROOT__DIR/DCIM___
// Camera/a.jpg") and answers the absolute path.
inline QString putFile(const QString &photoDir, const QString &relativePath, const QByteArray &bytes)
{
    const QString path = photoDir + QLatin1Char('/') + relativePath;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    return path;
}

inline QString putLibraryFile(const QString &relativePath, const QByteArray &bytes)
{
    return putFile(ZVPhotoLocalDataProvider::libraryPhotoDirPath(), relativePath, bytes);
}

inline QString putBinFile(const QString &relativePath, const QByteArray &bytes)
{
    return putFile(ZVPhotoLocalDataProvider::garbagePhotoDirPath(), relativePath, bytes);
}

// Records written and read through a sync device, as the device tests do.
using syncdevicetest::record;
using syncdevicetest::writeMetaData;

inline ZVSyncDevice::MetaDataMap readRecords(ZVSyncDevice *device)
{
    return syncdevicetest::readMetaData(device).value_or(ZVSyncDevice::MetaDataMap());
}

// The library (or bin) result of one fetch, with where and how it came.
struct Fetched
{
    bool answered = false;
    bool onMainThread = false;
    ZVFileListMap library;
    platform::Error error;

    ZVPhotoDataProvider::LibraryCallback callback()
    {
        return [this](const ZVFileListMap &result, const platform::Error &e) {
            onMainThread = QThread::currentThread() == qApp->thread();
            library = result;
            error = e;
            answered = true;
        };
    }
    ZVFileList photos() const { return library.value(ZVPhotoLibraryPhotosKey); }
    ZVFileList albums() const { return library.value(ZVPhotoLibraryAlbumsKey); }
};

inline Fetched fetchLibrary(ZVPhotoLocalDataProvider &provider, bool ignoreCache = true)
{
    Fetched fetched;
    provider.fetchPhotoLibraryWithIgnoreCacheCallback(ignoreCache, fetched.callback());
    EXPECT_TRUE(testsupport::waitFor([&] { return fetched.answered; }));
    return fetched;
}

inline Fetched fetchBin(ZVPhotoLocalDataProvider &provider, bool ignoreCache = true)
{
    Fetched fetched;
    provider.fetchGarbagePhotoLibraryWithIgnoreCacheCallback(ignoreCache, fetched.callback());
    EXPECT_TRUE(testsupport::waitFor([&] { return fetched.answered; }));
    return fetched;
}

inline std::shared_ptr<ZVImageFile> photoWithUniPath(const ZVFileList &files, const QString &uniPath)
{
    for (const ZVFilePtr &file : files) {
        if (file && file->uniPath() == uniPath)
            return std::dynamic_pointer_cast<ZVImageFile>(file);
    }
    return nullptr;
}

inline std::shared_ptr<ZVImageAlbum> albumWithUniPath(const ZVFileList &albums, const QString &uniPath)
{
    for (const ZVFilePtr &album : albums) {
        if (album && album->uniPath() == uniPath)
            return std::dynamic_pointer_cast<ZVImageAlbum>(album);
    }
    return nullptr;
}

inline QStringList childNames(const ZVFilePtr &album)
{
    QStringList names;
    if (album) {
        for (const ZVFilePtr &child : album->children())
            names << child->name();
    }
    names.sort();
    return names;
}

} // namespace localphototest
