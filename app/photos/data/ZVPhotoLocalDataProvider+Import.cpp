// Import into the computer-side library: the walk over the picked files and
// folders on a background queue, the per-file store with its conflict
// question, the progress reports, and the announcement of what arrived.

#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Categories/NSFileManager+MD5.h"
#include "Categories/NSFileManager+UniquePath.h"
#include "Utils/ZVLogger.h"
#include "content/ZVViewModel.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <atomic>

namespace {

// Finder's folder settings file. A folder walk passes over it without storing it, yet it was
// counted in the total, so it still takes a progress step once a file name is on show.
const QString kDSStore = QStringLiteral(".DS_Store");

// Runs the call on the main thread and waits for it: the page is asked
// there, never from the import's own queue.
void onMainAndWait(const std::function<void()> &call)
{
    // Waiting on the main thread for work queued to that same thread would never end, so a call
    // made there runs in place. In both branches the call has finished on return, which is why
    // callers may let it write to their locals by reference.
    if (platform::Dispatch::isMainThread())
        call();
    else
        platform::Dispatch::mainSync(call);
}

// The recursive listing of a picked folder, in a stable order: every file,
// subfolder and hidden entry, as the step count counts them.
QStringList recursiveListing(const QString &folder)
{
    // Used twice for each picked folder, once to count and once to import. Both passes need the
    // same filters, or the steps would no longer match the total.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    // QDirIterator promises no order. Sorting makes the order in which files are stored, and
    // conflict questions asked, the same from run to run.
    entries.sort();
    return entries;
}

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The target itself while no entry of its folder takes its name in any
// letter case; else the first free "<name> N<ext>" (N from 2, or from one past
// the name's own number). Photo sync tells photos apart by their names
// without letter case, so a name that differs from a neighbour's only in
// case would leave one of the two out of every sync.
QString caseFreeTarget(const QString &target)
{
    // For example, "Cat.jpg" beside "cat.JPG": the lower-cased name "cat.jpg" is taken, so the
    // search starts at "Cat 2.jpg", and goes on to "Cat 3.jpg" if "CAT 2.jpg" is there too.
    const QFileInfo info(target);
    QSet<QString> taken;
    for (const QString &entry :
         info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        taken.insert(entry.toLower());
    // Besides the lower-cased listing, the disk is asked directly. The isSymLink test catches a
    // dangling link, for which exists() is false although the name is in use.
    const auto isFree = [&taken](const QString &path) {
        const QFileInfo candidate(path);
        return !taken.contains(candidate.fileName().toLower()) && !candidate.exists() && !candidate.isSymLink();
    };
    if (isFree(target))
        return target;
    const QVariantMap parts = NSFileManagerUniquePath::pathInfoWithPath(target);
    const qint64 index = parts.value(NSFileManagerUniquePath::IndexKey).toLongLong();
    const QString base = parts.value(NSFileManagerUniquePath::OrigFilenameKey).toString();
    const QString extname = parts.value(NSFileManagerUniquePath::ExtnameKey).toString();
    // The loop has no upper bound, because the folder holds a finite number of names. The
    // extension brings its own dot, as none is added here.
    for (qint64 n = index == NSFileManagerUniquePath::NoIndex ? 2 : index + 1;; ++n) {
        const QString candidate = info.dir().filePath(base + QLatin1Char(' ') + QString::number(n) + extname);
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace

// The state of one import, shared by the background walk and the calls it makes on the main
// thread. The counters need no lock: they change on the main thread while the walk waits for that
// step to return. The provider is a QPointer because the page may be gone before the import ends.
struct ZVPhotoLocalDataProvider::ImportRun
{
    QPointer<ZVPhotoLocalDataProvider> provider;
    QList<QUrl> urls;
    QString toDirPath;
    ImportCallback callback;
    // Fixed by the first pass, before any file is stored. It counts what the listings hold,
    // subfolders included, and not just photos.
    qint64 total = 0;
    qint64 handled = 0;
    // The name last shown. A step without a name of its own repeats it, so the panel does not go
    // blank.
    QString currentName;
    // Set by the walk when the conflict answer is to stop, or by the progress completion, which
    // may run on another thread than the walk; hence atomic. It is read between files, so a copy
    // under way is finished first.
    std::atomic<bool> stop = false;
    ZVSyncFileList imported;
    // Files that were not imported although nobody chose to skip them.
    QStringList notImported;
};

// Returns at once; the result comes through the callback on the main thread, also for an empty
// list, so a caller meets the same order of events in either case. A null toDir leaves the
// destination path empty.
void ZVPhotoLocalDataProvider::importWithURLsToDirCallback(const QList<QUrl> &urls,
                                                           const std::shared_ptr<ZVViewModel> &toDir,
                                                           ImportCallback callback)
{
    if (urls.isEmpty()) {
        platform::Dispatch::main([callback] {
            if (callback)
                callback(ZVDeviceError::adbErrorWithCode(1), {});
        });
        return;
    }
    // Everything the walk reads is filled in before the run is handed to the queue. From then on
    // the shared pointers held by the closures keep it alive.
    auto run = std::make_shared<ImportRun>();
    run->provider = this;
    run->urls = urls;
    run->toDirPath = toDir ? toDir->path() : QString();
    run->callback = std::move(callback);
    platform::Dispatch::global([run] { runImport(run); });
}

// Counts first, then stores, then reports. Folders are flattened: just the file name goes into the
// destination, so "a/x.jpg" and "b/x.jpg" from one picked folder meet there, and the second raises
// the conflict question.
void ZVPhotoLocalDataProvider::runImport(const std::shared_ptr<ImportRun> &run)
{
    // The total has to be known before the first step, since every percentage divides by it. A
    // picked folder counts as its entries without itself; a file, or a path that does not exist,
    // counts as 1.
    for (const QUrl &url : run->urls) {
        const QFileInfo info(url.toLocalFile());
        run->total += info.isDir() ? recursiveListing(info.filePath()).size() : 1;
    }

    for (const QUrl &url : run->urls) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // A path that has vanished is reported and the walk goes on. Its step reuses the shown
        // name, so it is taken only when a file has been shown before.
        if (!info.exists()) {
            if (run->stop)
                break;
            run->notImported.append(path);
            if (!run->currentName.isEmpty())
                importProgressStep(run, QString(), false);
            continue;
        }
        if (run->stop)
            break;
        if (!info.isDir()) {
            // A file of exactly the minimum size is left out as well, and is reported with the
            // failures although no copy was tried.
            if (info.size() > ImportMinimumFileSize) {
                bool failed = false;
                bool stop = false;
                // The third argument is what remains, this file included: with a total of 5 and 2
                // steps done, the conflict question is told 3.
                const ZVFilePtr stored =
                    storeFileWithSrcURLToDirTotalFStop(run, url, run->total - run->handled, &stop, &failed);
                if (stop) {
                    run->stop = true;
                    break;
                }
                // A null result without the failed flag means the user chose to skip this file, so
                // it is not listed as a problem.
                if (!stored) {
                    if (failed)
                        run->notImported.append(path);
                    continue;
                }
                run->imported.append(importedRecord(stored, path));
            } else {
                run->notImported.append(path);
            }
            importProgressStep(run, info.fileName(), true);
            continue;
        }
        // This loop's breaks leave just the folder. The stop flag then ends the outer loop at the
        // next picked item.
        for (const QString &entry : recursiveListing(path)) {
            if (run->stop)
                break;
            const QFileInfo entryInfo(entry);
            if (entryInfo.fileName() == kDSStore) {
                if (!run->currentName.isEmpty())
                    importProgressStep(run, QString(), true);
                continue;
            }
            // Subfolders need no descent here, as the listing already holds their contents.
            if (entryInfo.isDir())
                continue;
            if (entryInfo.size() > ImportMinimumFileSize) {
                bool failed = false;
                bool stop = false;
                const ZVFilePtr stored = storeFileWithSrcURLToDirTotalFStop(run, QUrl::fromLocalFile(entry),
                                                                            run->total - run->handled, &stop, &failed);
                if (stop) {
                    run->stop = true;
                    break;
                }
                // A file that failed or that the user skipped is only that
                // file: the rest of the folder is still imported.
                if (stored)
                    run->imported.append(importedRecord(stored, entry));
                else if (failed)
                    run->notImported.append(entry);
            } else {
                run->notImported.append(entry);
            }
            importProgressStep(run, entryInfo.fileName(), true);
        }
    }

    // The closing report passes false where the steps pass true for visibility. The walk waits for
    // it, so the panel is updated before the results are announced.
    const double progress = run->total > 0 ? double(run->handled) / double(run->total) * 100.0 : 0.0;
    const QPointer<ZVPhotoLocalDataProvider> self = run->provider;
    onMainAndWait([self, progress] {
        ZVPhotoDataProviderDelegate *delegate = self ? self->delegate() : nullptr;
        if (delegate)
            delegate->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
                self, false, QString(), QString(), QString(), progress);
    });

    // The error stays empty when nothing was left out. Files not reached because of a stop are not
    // in the list, so stopping alone raises no error, and an error can come together with imported
    // files.
    platform::Error error;
    if (!run->notImported.isEmpty()) {
        ZVLogger::warning(QStringLiteral("import left out %1 file(s): %2")
                              .arg(run->notImported.size())
                              .arg(run->notImported.join(QStringLiteral(", "))));
        QVariantMap userInfo;
        userInfo.insert(platform::Error::LocalizedDescriptionKey,
                        QStringLiteral("%1 file(s) could not be imported.").arg(run->notImported.size()));
        userInfo.insert(ZVPhotoLocalDataProviderSkippedPathsKey, run->notImported);
        error = platform::Error(ZVPhotoDataProviderErrorDomain, ZVPhotoDataProviderErrorGeneral, userInfo);
    }

    // The order matters: the stores are filled before the notification goes out, so observers can
    // already find the new records, and the caller hears last. The callback runs even if the
    // provider is gone, while the steps that need the provider are left out.
    platform::Dispatch::main([self, run, error] {
        if (self) {
            // The stores are the page's model: changed on the main thread only.
            self->addFilesFromGarbage(run->imported, false);
            platform::NotificationCenter::defaultCenter().post(
                ZVPhotoLocalDataProviderImportSuccessNotification, self,
                {{ZVPhotoLocalDataProviderRelatedFilesUserInfoKey, QVariant::fromValue(run->imported)}});
            if (ZVPhotoDataProviderDelegate *delegate = self->delegate())
                delegate->dataProviderResetConflictAlertPanel(self);
        }
        if (run->callback)
            run->callback(error, run->imported);
    });
}

// Advances the run by one entry. With 8 entries and 1 handled, the panel gets "2/8" and 25
// percent. The new values are kept only if the delegate returns true, so without a delegate the
// count stands still.
void ZVPhotoLocalDataProvider::importProgressStep(const std::shared_ptr<ImportRun> &run, const QString &name,
                                                  bool withSpeed)
{
    const QPointer<ZVPhotoLocalDataProvider> self = run->provider;
    onMainAndWait([self, run, name, withSpeed] {
        const QString current = name.isEmpty() ? run->currentName : name;
        const qint64 handled = run->handled + 1;
        const QString speed = withSpeed ? QStringLiteral("%1/%2").arg(handled).arg(run->total) : QString();
        const double progress = run->total > 0 ? double(handled) / double(run->total) * 100.0 : 0.0;
        // The completion holds the run itself, so it may still set the stop flag after this step
        // has returned.
        const bool answered =
            showProgressThenAskStop(self, QString(), current, speed, progress, [run] { run->stop = true; });
        if (answered) {
            run->currentName = current;
            run->handled = handled;
        }
    });
}

// Shows the progress, and in the completion asks the delegate whether to stop. Returns false when
// there is no delegate to show it.
bool ZVPhotoLocalDataProvider::showProgressThenAskStop(const QPointer<ZVPhotoLocalDataProvider> &provider,
                                                       const QString &title, const QString &fileName,
                                                       const QString &speed, double progress,
                                                       std::function<void()> stopped)
{
    ZVPhotoDataProviderDelegate *delegate = provider ? provider->delegate() : nullptr;
    if (!delegate)
        return false;
    return delegate->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        provider, true, title, fileName, speed, progress, [provider, stopped = std::move(stopped)] {
            // Looked up again, because provider or delegate may have gone by the time the
            // completion runs. No answer counts as "go on".
            ZVPhotoDataProviderDelegate *asked = provider ? provider->delegate() : nullptr;
            if (asked && asked->dataProviderShouldStopExecProgressTask(provider).value_or(false))
                stopped();
        });
}

// Copies one file into the album and describes the copy. A null result has three meanings: *stop
// set ends the whole import, *failed set marks a file to report, and neither means the user
// skipped it. The caller must set *stop to false beforehand, as it is not reset here.
ZVFilePtr ZVPhotoLocalDataProvider::storeFileWithSrcURLToDirTotalFStop(const std::shared_ptr<ImportRun> &run,
                                                                       const QUrl &srcURL, qint64 totalF, bool *stop,
                                                                       bool *failed)
{
    const QString &toDirPath = run->toDirPath;
    *failed = false;
    const QString source = srcURL.toLocalFile();
    const QString fileName = QFileInfo(source).fileName();

    // The album folder and the target come from the destination uniPath by
    // the library's own mapping: an album path with ".", ".." or an empty
    // component, or a name that is no plain name, has no place.
    auto probe = std::make_shared<ZVSyncFile>();
    // Type and uniPath are set before the mapping is asked, since it works from this probe;
    // nothing is registered in the library for it.
    probe->setType(ZVSyncFile::TypePhoto);
    probe->setUniPath(withTrailingSlash(toDirPath) + fileName);
    const QString firstTarget = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(probe);
    if (firstTarget.isEmpty()) {
        ZVLogger::warning(
            QStringLiteral("import refused \"%1\" into \"%2\": no place in the library").arg(source, toDirPath));
        *failed = true;
        return nullptr;
    }
    // mkpath also succeeds when the folder is already there, so importing into an existing album
    // passes through here unchanged.
    const QString albumFolder = QFileInfo(firstTarget).absolutePath();
    if (!QDir().mkpath(albumFolder)) {
        *failed = true;
        return nullptr;
    }

    QString target = firstTarget;
    const QFileInfo existing(target);
    // A photo of the same name in another letter case is no question to ask:
    // the import keeps it and takes a free name.
    if (!existing.exists() && !existing.isSymLink())
        target = caseFreeTarget(target);
    // Still describes the first target, so a free name picked just above raises no question. A
    // folder holding the name skips the question too, and the copy then fails on the taken name.
    if (existing.exists() && !existing.isDir()) {
        // Stays 0 if the page is gone or gives no answer, which leads to the default case.
        qint64 action = 0;
        const QPointer<ZVPhotoLocalDataProvider> self = run->provider;
        onMainAndWait([self, totalF, source, &action] {
            if (ZVPhotoDataProviderDelegate *delegate = self ? self->delegate() : nullptr)
                delegate->dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(self, totalF,
                                                                                                      source, &action);
        });
        switch (action) {
        case 1:
            ZVLogger::debug(QStringLiteral("import replaces \"%1\"").arg(target));
            // QFile::copy does not overwrite, so the old photo must go first. If it cannot be
            // removed, the file counts as failed.
            if (!QFile::remove(target)) {
                *failed = true;
                return nullptr;
            }
            break;
        case 2:
            // The name is known to be taken here, so this yields a numbered one, such as "Cat
            // 2.jpg" for "Cat.jpg".
            target = caseFreeTarget(target);
            ZVLogger::debug(QStringLiteral("import keeps both: \"%1\"").arg(target));
            break;
        case 3:
            *stop = true;
            return nullptr;
        // Skipped by choice: both flags stay false, so the file does not show up in the error.
        case 5:
            return nullptr;
        default:
            // No answer: the copy under the taken name fails below.
            break;
        }
    }

    if (!QFile::copy(source, target)) {
        ZVLogger::warning(QStringLiteral("import failed to copy \"%1\" to \"%2\"").arg(source, target));
        *failed = true;
        return nullptr;
    }
    // Name, dates and size are read from the copy, as its name may differ from the source's after
    // a conflict. The uniPath has to carry that final name too, not the one the probe was given.
    const QFileInfo copied(target);
    auto file = std::make_shared<ZVImageFile>();
    file->setName(copied.fileName());
    file->setUniPath(withTrailingSlash(toDirPath) + copied.fileName());
    file->setLocalAbsPath(target);
    // Some file systems keep no creation time; the modification time then takes its place.
    file->setCreatedDate(copied.birthTime().isValid() ? copied.birthTime() : copied.lastModified());
    file->setModifiedDate(copied.lastModified());
    file->setSize(copied.size());
    file->setChecksum(NSFileManagerMD5::getMD5WithFilePath(target).value_or(QString()));
    return file;
}

// Turns a stored file into the record handed to the stores and the notification, marked as an
// added photo. Size, checksum and creation time are repeated in its metadata, the time as whole
// seconds since 1970.
ZVSyncFilePtr ZVPhotoLocalDataProvider::importedRecord(const ZVFilePtr &file, const QString &sourcePath)
{
    ZVSyncFilePtr record = ZVSyncFile::transformFromFile(file);
    record->setType(ZVSyncFile::TypePhoto);
    record->setChangedType(ZVSyncFile::ChangedAdded);
    auto metaData = std::make_shared<ZVSyncFileMetaData>();
    metaData->setUniPath(file->uniPath());
    metaData->setStarred(0);
    metaData->setRelatedFileSize(file->size());
    metaData->setRelatedFileChecksum(file->checksum());
    metaData->setRelatedFileCreateTime(double(file->createdDate().toSecsSinceEpoch()));
    record->setMetaData(metaData);
    // Read from the source file rather than the copy. Without readable image information the
    // record is given no taken date here.
    if (const std::optional<QVariantMap> info = ZVSyncFile::imageInfoWithPath(sourcePath))
        record->setTakenDate(info->value(QStringLiteral("takenDate")).toDateTime());
    return record;
}
