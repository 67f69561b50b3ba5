/*
 * Gives tests a blocking face on callback-style device calls: a helper starts the operation, waits
 * through testsupport::waitFor until the completion sets a flag, then returns what the completion
 * delivered. readMetaData, writeMetaData and moveFiles do this in one call, while Outcome splits
 * it so a test can hand over the blocks first and wait later. File type 1 is used throughout. A
 * timeout is recorded as a failed expectation, except in Outcome, whose caller must check wait().
 */
#pragma once
// Helpers for the sync device tests: real small JPEGs, photos put into a local
// device's folders, and the devices' asynchronous operations awaited on the
// main loop (every completion of a local device comes there).

#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileMoveResult.h"
#include "sync/ZVSyncLocalDevice.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace syncdevicetest {

// A real JPEG of the size and colour.
inline QByteArray jpegBytes(const QColor &colour, int width = 32, int height = 24)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size alone holds uninitialised pixels, so the fill also keeps the bytes
    // repeatable.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

inline ZVSyncFileMetaDataPtr record(const QString &uniPath, qint64 starred, quint64 rotation)
{
    auto metaData = std::make_shared<ZVSyncFileMetaData>();
    metaData->setUniPath(uniPath);
    metaData->setStarred(starred);
    metaData->setRotation(rotation);
    return metaData;
}

// Writes the bytes at the photo's place in the device and answers the photo
// as the library scan sees it.
inline ZVSyncFilePtr putPhoto(ZVSyncLocalDevice *device, const QString &uniPath, const QByteArray &bytes)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setType(1);
    // The place is derived from the file object, so its path and type are set first.
    const QString place = device->localAbsFilePathWithFile(file);
    if (place.isEmpty())
        return nullptr;
    QDir().mkpath(QFileInfo(place).absolutePath());
    QFile out(place);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return nullptr;
    // QFile buffers writes; closing puts all the bytes on disk before the photo is read back from
    // its path.
    out.close();
    return ZVSyncFile::localFileWithLocalAbsPath(place);
}

inline std::optional<ZVSyncDevice::MetaDataMap> readMetaData(ZVSyncDevice *device, const QString &uniPath = {})
{
    bool done = false;
    std::optional<ZVSyncDevice::MetaDataMap> result;
    const auto completion = [&](std::optional<ZVSyncDevice::MetaDataMap> answer) {
        EXPECT_TRUE(QThread::currentThread() == qApp->thread());
        result = std::move(answer);
        done = true;
    };
    // Only a null string, the default, asks for the whole type; an empty but non-null one takes
    // the single-path call.
    if (uniPath.isNull())
        device->getMetaDataWithFileTypeCompletion(1, completion);
    else
        device->getMetaDataWithFileTypeUniPathCompletion(1, uniPath, completion);
    // The ASSERT macros need a void function, so after a timeout this goes on and returns nullopt.
    EXPECT_TRUE(testsupport::waitFor([&] { return done; }));
    return result;
}

// After a timeout the answer is a default-constructed error.
inline platform::Error writeMetaData(ZVSyncDevice *device, const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    bool done = false;
    platform::Error result;
    device->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(1, metaDatas, false,
                                                                     [&](const platform::Error &error) {
                                                                         result = error;
                                                                         done = true;
                                                                     });
    EXPECT_TRUE(testsupport::waitFor([&] { return done; }));
    return result;
}

// The outcome of an operation with a success and a failure block.
struct Outcome
{
    // Nothing resets these flags, so each operation needs a fresh Outcome. Failure reads as done
    // without succeeded.
    bool done = false;
    bool succeeded = false;
    ZVSyncFilePtr file;
    QByteArray bytes;
    platform::Error error;

    // The blocks capture this, so the Outcome must stay alive and unmoved until one has run.
    ZVSyncDevice::FileSuccessBlock fileSuccess()
    {
        return [this](const ZVSyncFilePtr &answer) {
            file = answer;
            succeeded = done = true;
        };
    }
    ZVSyncDevice::DataSuccessBlock dataSuccess()
    {
        return [this](const QByteArray &answer) {
            bytes = answer;
            succeeded = done = true;
        };
    }
    ZVSyncDevice::FailureBlock failure()
    {
        return [this](const platform::Error &answer) {
            error = answer;
            done = true;
        };
    }
    // True means only that an answer came, even a failure.
    bool wait()
    {
        return testsupport::waitFor([this] { return done; });
    }
};

inline ZVSyncDevice::MoveResultMap moveFiles(ZVSyncDevice *device, const ZVSyncFileList &files, const QString &dir)
{
    bool done = false;
    ZVSyncDevice::MoveResultMap result;
    device->moveFilesWithFilesToDirPathCompletion(files, dir, [&](const ZVSyncDevice::MoveResultMap &answer) {
        result = answer;
        done = true;
    });
    // On a timeout the returned map is empty.
    EXPECT_TRUE(testsupport::waitFor([&] { return done; }));
    return result;
}

} // namespace syncdevicetest
