/*
 * Measures three storage categories of a phone one after another and hands them back in a single
 * answer. measureWithClient() makes a new Run the current one; then the photo library, the song
 * library and the download folders are read in that order, each step started from the callback of
 * the one before. The steps share the Run, whose set of counted paths makes a file count only in
 * the first category that lists it. A run that is still the latest ends in finish(), which clears
 * it and calls the completion.
 */
#include "home/TDDeviceStorageMeter.h"

#include "Utils/ZVLogger.h"
#include "home/TDDeviceView.h"
#include "platform/Dispatch.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QSet>

struct TDDeviceStorageMeter::Run
{
    // Turns null when the client is destroyed between two steps, so later steps test it before
    // use.
    QPointer<ZVDeviceClient> client;
    Completion completion;
    QString root;
    // Paths already counted by a library, so the download walk skips them.
    QSet<QString> counted;
    Measurement measurement;
    QList<ZVFilePtr> pendingFolders;
    // Kept in bytes so that rounding up happens once: three files of 100 bytes give 1 KiB, not 3.
    qint64 downloadBytes = 0;
};

namespace {

// Sums the files of a listing that lie on internal storage and were not
// counted yet; records their paths.
qint64 bytesOnStorage(const ZVFileList &files, const QString &root, QSet<QString> &counted)
{
    qint64 bytes = 0;
    for (const ZVFilePtr &file : files) {
        if (!file || file->isDirectory() || !file->path().startsWith(root) || counted.contains(file->path()))
            continue;
        // Recording at once also makes a path that appears twice in one listing count once. A file
        // with a negative size is recorded but adds nothing.
        counted.insert(file->path());
        bytes += std::max<qint64>(0, file->size());
    }
    return bytes;
}

} // namespace

// The size of one library's files on internal storage in KiB, or not known
// when the library could not be read.
static qint64 librarySize(const ZVFileListMap &library, const platform::Error &error, const QString &key,
                          const QString &what, const QString &root, QSet<QString> &counted)
{
    // A failed library records no paths, so those of its files that lie below the download folder
    // are counted as downloads later.
    if (error) {
        ZVLogger::warning(QStringLiteral("Measuring the %1 failed: %2").arg(what, error.description()));
        return TDDeviceView::SizeNotKnown;
    }
    return TDDeviceStorageMeter::kibibytesForBytes(bytesOnStorage(library.value(key), root, counted));
}

TDDeviceStorageMeter::TDDeviceStorageMeter(QObject *parent) : QObject(parent) {}

TDDeviceStorageMeter::~TDDeviceStorageMeter() = default;

qint64 TDDeviceStorageMeter::kibibytesForBytes(qint64 bytes)
{
    // 1 byte gives 1, 1024 give 1 and 1025 give 2; zero and negative counts give 0.
    return bytes <= 0 ? 0 : (bytes + 1023) / 1024;
}

void TDDeviceStorageMeter::measureWithClient(ZVDeviceClient *client, Completion completion)
{
    auto run = std::make_shared<Run>();
    run->client = client;
    run->completion = std::move(completion);
    // Set before the first request, so that its answer passes isLatest(); an older run's pending
    // answers fail that test from here on.
    m_run = run;
    const ZVDirectoryFilePtr root = client ? client->rootDir() : nullptr;
    if (!root) {
        run->measurement = {TDDeviceView::SizeNotKnown, TDDeviceView::SizeNotKnown, TDDeviceView::SizeNotKnown};
        // Still answers later, never from inside this call.
        platform::Dispatch::main(
            [this, run] {
                if (isLatest(run))
                    finish(run);
            },
            this);
        return;
    }
    run->root = root->path();
    // The closing slash keeps siblings out of the prefix test: without it, a root of /a/0 would
    // also match /a/01/x.
    if (!run->root.endsWith(QLatin1Char('/')))
        run->root += QLatin1Char('/');
    client->fetchPhotoLibraryWithCallback(
        {this, [this, run](const ZVFileListMap &library, const platform::Error &error) {
             if (!isLatest(run))
                 return;
             run->measurement.picVideoSize = librarySize(library, error, QStringLiteral("photos"),
                                                         QStringLiteral("photos"), run->root, run->counted);
             measureAudio(run);
         }});
}

void TDDeviceStorageMeter::measureAudio(const std::shared_ptr<Run> &run)
{
    // The photo size already measured is kept; only the two remaining categories become not known.
    if (!run->client) {
        run->measurement.audioSize = TDDeviceView::SizeNotKnown;
        run->measurement.downloadSize = TDDeviceView::SizeNotKnown;
        finish(run);
        return;
    }
    run->client->fetchAudioLibraryWithCallback(
        {this, [this, run](const ZVFileListMap &library, const platform::Error &error) {
             if (!isLatest(run))
                 return;
             run->measurement.audioSize =
                 librarySize(library, error, QStringLiteral("songs"), QStringLiteral("songs"), run->root, run->counted);
             const ZVDirectoryFilePtr downloads = run->client ? run->client->downloadDir() : nullptr;
             if (!downloads) {
                 run->measurement.downloadSize = TDDeviceView::SizeNotKnown;
                 finish(run);
                 return;
             }
             run->pendingFolders.append(downloads);
             walkDownloads(run);
         }});
}

void TDDeviceStorageMeter::walkDownloads(const std::shared_ptr<Run> &run)
{
    if (!run->client) {
        run->measurement.downloadSize = TDDeviceView::SizeNotKnown;
        finish(run);
        return;
    }
    if (run->pendingFolders.isEmpty()) {
        run->measurement.downloadSize = kibibytesForBytes(run->downloadBytes);
        finish(run);
        return;
    }
    const ZVFilePtr folder = run->pendingFolders.takeFirst();
    run->client->filesInDirectoryCallback(
        folder,
        {this, [this, run](const ZVFileList &files, const platform::Error &error) {
             if (!isLatest(run))
                 return;
             // One unreadable folder makes the whole category not known, as a partial sum would
             // look like a full one.
             if (error) {
                 ZVLogger::warning(QStringLiteral("Measuring the downloads failed: %1").arg(error.description()));
                 run->measurement.downloadSize = TDDeviceView::SizeNotKnown;
                 finish(run);
                 return;
             }
             for (const ZVFilePtr &file : files) {
                 if (file && file->isDirectory())
                     run->pendingFolders.append(file);
             }
             run->downloadBytes += bytesOnStorage(files, run->root, run->counted);
             walkDownloads(run);
         }});
}

void TDDeviceStorageMeter::finish(const std::shared_ptr<Run> &run)
{
    // Cleared before the completion runs, because the completion may start a new measurement;
    // clearing afterwards would drop that new run. The caller's own reference keeps this one
    // alive.
    m_run.reset();
    if (run->completion)
        run->completion(run->measurement);
}
