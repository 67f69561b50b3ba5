// The page's exports. On the album list the selected albums (those with
// photos) are exported, each into a folder of its name; in an album the
// selected photos. The phone page downloads through the page base, or, for
// whole albums, through its own album download with a delayed progress
// panel, a conflict question and sounds; the computer page hands the work to
// the library's provider. What an export could not do is told to the user.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSImage+QuickLook.h"
#include "Categories/NSString+Format.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "common/NSError+VTExtension.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageTransfer.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

namespace {

// The computer-side exports start this long after the request, once the
// panel that asked for the folder is gone.
constexpr int kLocalExportDelayMSecs = 300;
// The album download's progress panel never opens sooner than this.
constexpr int kMinimumPanelDelayMSecs = 1250;

QString formatted(const char *key, const QStringList &arguments)
{
    return ZVPageTransfer::formatted(key, arguments);
}

} // namespace

// The state of one album download, shared by its callbacks (which come on the
// main thread and, for progress, on the client's worker).
struct ZVPhotoViewController::AlbumDownloadRun
{
    // Guards photoCount, totalBytes, panelShown and finished while the download runs. The
    // analysis, the delayed panel, the progress and the finish callback take it before they touch
    // these fields, because progress runs on another thread.
    QMutex lock;
    // Has to be started before the request goes out, since the elapsed time of a QElapsedTimer
    // that was not started is undefined.
    QElapsedTimer started;
    // The count the client's analysis reports, 1 until then. It picks the panel's wording: below 2
    // the title stays empty, and at exactly 1 the file's name is shown.
    quint64 photoCount = 1;
    // Kept at 1 or more because progress divides by it; an analysis of 0 bytes is stored as 1.
    quint64 totalBytes = 1;
    bool panelShown = false;
    // Set by finish, so that a panel whose delay runs out after the download has ended is not
    // opened any more.
    bool finished = false;
    // The answer given with "Apply to All", or -1 while there is none. Once set, later conflicts
    // take it without asking.
    qint64 rememberedAction = -1;
    qint64 lastAction = -1;
    bool soundPlayed = false;
    // Sum of the children of the album files, taken before the download starts, unlike photoCount,
    // which the client reports. Above 1 it gives the conflict question its "Apply to All" box.
    qint64 photos = 0;
};

// Returns the folder for an album directly below destination, or an empty string when there can be
// none. With destination "/out" the name "a/b" gives "/out/a_b", and ".." gives "/out/Album".
QString ZVPhotoViewController::albumFolderPathInDestination(const QString &destination, const QString &albumName)
{
    // One component made of the album's name: separators and NULs become
    // "_", and a name of dots only is no folder of its own.
    QString component = albumName;
    component.replace(QLatin1Char('/'), QLatin1Char('_'));
    component.replace(QLatin1Char('\\'), QLatin1Char('_'));
    component.replace(QChar(0), QLatin1Char('_'));
    // Trimming comes before the test for empty and dotted names, so that " .. " is caught as well.
    component = component.trimmed();
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        component = QStringLiteral("Album");
    const QString root = QDir::cleanPath(destination);
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + component);
    // A last check on the finished path: its parent must be the destination itself, or the album
    // gets no path at all. An empty destination ends here too.
    if (root.isEmpty() || QFileInfo(folder).dir().absolutePath() != QFileInfo(root).absoluteFilePath())
        return {};
    return folder;
}

// Joins the errors into one message with a line per entry. An empty map, or one holding nothing
// but skipped items, shows no message, so a completion can pass its result on without testing it.
void ZVPhotoViewController::reportExportErrors(const ZVPhotoLocalDataProvider::ExportErrors &errors)
{
    QStringList lines;
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it) {
        // Skipping was the user's own answer.
        if (it.value().code() == ZVPhotoDataProviderErrorSkipped)
            continue;
        QString reason;
        switch (it.value().code()) {
        case ZVPhotoDataProviderErrorStopped:
            reason = platform::L(QStringLiteral("PhotoExportStopped"));
            break;
        case ZVPhotoDataProviderErrorReplaceFailed:
            reason = platform::L(QStringLiteral("PhotoExportReplaceFailed"));
            break;
        default:
            reason = it.value().description();
            break;
        }
        // Both texts go into a single arg call, which fills the places in one pass. With two
        // chained calls the "%2" in a key such as "50%2.jpg" would be taken for a place to fill.
        lines << QStringLiteral("%1: %2").arg(it.key(), reason);
    }
    if (lines.isEmpty())
        return;
    showMessageWithTitle(lines.join(QLatin1Char('\n')), platform::L(QStringLiteral("PhotoExportNotComplete")));
}

void ZVPhotoViewController::exportAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.prompt = platform::L(QStringLiteral("Export"));
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    // The page may be destroyed while the panel is open, so the guard is tested before a member is
    // used again. An empty list means that no folder was chosen.
    QPointer<ZVPhotoViewController> self(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!self || chosen.isEmpty())
        return;
    doExportCallback(QUrl::fromLocalFile(chosen.first()), [](const platform::Error &, const QStringList &) {});
}

void ZVPhotoViewController::saveAsAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    const ZVViewModelPtr item = selection.value(0);
    if (!item)
        return;
    // The name offered comes from the file's uniPath; the model's own path steps in when there is
    // no file or the result is empty.
    QString name = item->zvfile() ? NSStringZVPath::lastPathComponent(item->zvfile()->uniPath()) : QString();
    if (name.isEmpty())
        name = NSStringZVPath::lastPathComponent(item->path());
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Save;
    request.suggestedName = name;
    QPointer<ZVPhotoViewController> self(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!self || chosen.isEmpty())
        return;
    // The export takes folder and name apart: "/out/a.jpg" becomes the folder "/out" and the new
    // name "a.jpg".
    const QFileInfo target(chosen.first());
    doExportNewFilenameCallback(QUrl::fromLocalFile(target.absolutePath()), target.fileName(),
                                [](const platform::Error &, const QStringList &) {});
}

void ZVPhotoViewController::doExportCallback(const QUrl &destination, const ExportCompletion &callback)
{
    exportSelection(destination, QString(), false, callback);
}

void ZVPhotoViewController::doExportNewFilenameCallback(const QUrl &destination, const QString &newFilename,
                                                        const ExportCompletion &callback)
{
    exportSelection(destination, newFilename, true, callback);
}

// Two questions choose the way: is the album list shown or an album, and does the provider belong
// to the computer or the phone. The callback travels with the phone branches, while the library
// branches report through reportExportErrors. On the album list newFilename and saveAs have no
// effect.
void ZVPhotoViewController::exportSelection(const QUrl &destination, const QString &newFilename, bool saveAs,
                                            const ExportCompletion &callback)
{
    if (destination.isEmpty())
        return;
    const ZVViewModelList selection = selectedViewModelItems();
    auto *library = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider);
    auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider);
    QPointer<ZVPhotoViewController> self(this);

    if (isShowingAlbumList()) {
        ZVPhotoAlbumViewModelList albums;
        QList<std::shared_ptr<ZVViewModel>> albumItems;
        for (const ZVViewModelPtr &item : selection)
            if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item))
                if (!album->childrenViewModels().isEmpty()) {
                    albums << album;
                    albumItems << album;
                }
        if (albums.isEmpty())
            return;
        if (library) {
            QPointer<ZVPhotoLocalDataProvider> provider(library);
            // Page and provider are tested again after the delay, since either can go away in
            // between. The albums are held by shared pointers and stay alive.
            platform::Dispatch::after(
                kLocalExportDelayMSecs,
                [self, provider, albumItems, destination] {
                    if (!self || !provider)
                        return;
                    provider->exportWithLocalAlbumsToURLCompletion(
                        albumItems, destination, [self](const ZVPhotoLocalDataProvider::ExportErrors &errors) {
                            if (self)
                                self->reportExportErrors(errors);
                        });
                },
                this);
        } else if (phone) {
            // The busy test is made in downloadAlbumsToUrlCallback, so it looks at the page's
            // state when the block runs and not when it is handed over.
            phone->exportRemoteFilesUsingBlock(
                [this, albums, destination, callback] { downloadAlbumsToUrlCallback(albums, destination, callback); });
        }
        return;
    }

    if (selection.isEmpty() || isImportingOrExporting())
        return;
    ZVFileList files;
    for (const ZVViewModelPtr &item : selection)
        if (item && item->zvfile())
            files << item->zvfile();
    if (files.isEmpty())
        return;
    logUsage(QStringLiteral("ZVPhotoViewController"), QStringLiteral("export"));
    ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();

    if (library) {
        // Raised before the delay, so that the export counts as running during the wait too. A
        // save-as leaves the flag alone, here and at the end.
        if (!saveAs)
            flags->setIsHandlingLocalExport(true);
        ZVLogger::debug(QStringLiteral("weakSelf.isHandlingExport AAAA === %1").arg(flags->isHandlingLocalExport()));
        QPointer<ZVPhotoLocalDataProvider> provider(library);
        // No context object is given, unlike for the albums above: this block must run even when
        // the page is gone, because the flag raised before it is cleared from here.
        platform::Dispatch::after(kLocalExportDelayMSecs, [self, provider, files, destination, newFilename, saveAs] {
            // Has to test saveAs just as the start did, or a finished save-as would lower the flag
            // of a plain export still under way. The flag goes down before the page is tested and
            // so does not depend on it.
            const auto done = [self, saveAs](const ZVPhotoLocalDataProvider::ExportErrors &errors) {
                if (!saveAs)
                    ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalExport(false);
                if (self)
                    self->reportExportErrors(errors);
            };
            // A page or provider gone before the start ends the export's run state too.
            if (!self || !provider) {
                done({});
                return;
            }
            provider->exportWithLocalFilesToURLNewFilenameCompletion(files, destination, newFilename, done);
        });
        return;
    }
    if (!phone)
        return;
    if (saveAs) {
        // The qualified call goes straight to the base class's download, whatever overrides exist.
        phone->exportRemoteFilesUsingBlock([this, files, destination, newFilename, callback] {
            ZVRightViewController::doExportByFilesUrlNewFilenameCallback(files, destination, newFilename, callback);
        });
        return;
    }
    flags->setIsHandlingPhoneExport(true);
    phone->exportRemoteFilesUsingBlock([this, files, destination, callback] {
        ZVRightViewController::doExportByFilesUrlCallback(
            files, destination, [callback](const platform::Error &error, const QStringList &paths) {
                ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();
                ZVLogger::debug(
                    QStringLiteral("weakSelf.isHandlingExport BBBB === %1").arg(flags->isHandlingPhoneExport()));
                // Lowered before the callback, so that code run from there finds the phone export
                // ended.
                flags->setIsHandlingPhoneExport(false);
                if (callback)
                    callback(error, paths);
            });
    });
}

void ZVPhotoViewController::showExportDoneMessage(quint64 itemCount)
{
    (void)itemCount;
}

// Downloads whole albums in one client request whose callbacks share a run: the analysis learns
// the totals and plans the panel, the conflict callback answers for existing files, progress feeds
// the panel and can stop the download, and finish ends the busy state.
void ZVPhotoViewController::downloadAlbumsToUrlCallback(const ZVPhotoAlbumViewModelList &albums,
                                                        const QUrl &destination, const ExportCompletion &callback)
{
    if (isImportingOrExporting())
        return;
    ZVDeviceClient *phone = client();
    if (!phone)
        return;
    // Set after the early returns, so that none of them leaves the page busy; finish clears it.
    m_isImportingOrExporting = true;
    updateSpinStatus(true);
    auto run = std::make_shared<AlbumDownloadRun>();
    run->started.start();

    ZVFileList albumFiles;
    QList<QPair<QString, QString>> names; // album phone path → display name
    for (const ZVPhotoAlbumViewModelPtr &album : albums) {
        if (!album || !album->zvfile())
            continue;
        albumFiles << album->zvfile();
        names << qMakePair(album->zvfile()->path(), album->displayname());
        run->photos += album->zvfile()->children().size();
    }
    const QString root = destination.toLocalFile();
    QPointer<ZVPhotoViewController> self(this);

    // Finds the displayed name by the album's path and falls back to the file's own name. Without
    // an album the name is empty, and the folder becomes "Album".
    const auto destinationFor = [names, root](const ZVFilePtr &album) -> QString {
        const QString path = album ? album->path() : QString();
        QString name = album ? album->name() : QString();
        for (const auto &entry : names)
            if (entry.first == path) {
                name = entry.second;
                break;
            }
        return albumFolderPathInDestination(root, name);
    };
    const auto analysis = [self, run](quint64 count, quint64 totalBytes) {
        if (!self)
            return;
        {
            QMutexLocker locker(&run->lock);
            run->photoCount = count;
            run->totalBytes = totalBytes == 0 ? 1 : totalBytes;
        }
        // The setting is in seconds: 3 gives 3000 ms, while 0.5 gives 500 and is raised to 1250.
        // The wait counts from the analysis, not from the start of the run.
        const int delay = std::max(
            kMinimumPanelDelayMSecs,
            int(platform::UserDefaults::standard().doubleForKey(TDSettingsKeys::ShowProgressPanelDelay) * 1000.0));
        platform::Dispatch::after(
            delay,
            [self, run] {
                if (!self)
                    return;
                // Held from the test of finished until panelShown is set, so finish meets either
                // no panel or one it has to close.
                QMutexLocker locker(&run->lock);
                if (run->finished)
                    return;
                const QString title = run->photoCount < 2
                                          ? QString()
                                          : formatted("Exporting %d files", {QString::number(run->photoCount)});
                self->beginProgressPanelFileName(title, QString());
                run->panelShown = true;
            },
            self.data());
    };
    // Hands the answer back through the pointer. A vanished page stops the download; missing
    // arguments, or a question closed without one of the three buttons, leave *answer as the
    // client set it.
    const auto conflict = [self, run](const ZVFilePtr &file, const QString &hostPath, qint32 *answer) {
        if (!self) {
            if (answer)
                *answer = ZVConflictAnswerStop;
            return;
        }
        if (!file || hostPath.isEmpty() || !answer)
            return;
        if (run->rememberedAction != -1) {
            *answer = qint32(run->rememberedAction);
            return;
        }
        // The client asks on the main thread; the question is modal there.
        qint64 chosen = -1;
        bool applyAll = false;
        // Capturing by reference works because mainSync returns after the question is answered, so
        // chosen and applyAll outlive it.
        const auto ask = [&] {
            if (!run->soundPlayed && platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseSoundEffect)) {
                run->soundPlayed = true;
                ZVPageTransfer::playSound(QStringLiteral("Funk"));
            }
            ZVAlert alert;
            alert.setAlertStyle(ZVAlert::WarningAlertStyle);
            alert.addButtonWithTitle(platform::L(QStringLiteral("Replace")));
            alert.addButtonWithTitle(platform::L(QStringLiteral("KeepBoth")));
            alert.addButtonWithTitle(platform::L(QStringLiteral("Stop")));
            if (run->photos > 1)
                alert.addCheckboxButton(platform::L(QStringLiteral("Apply to All")));
            alert.setMessageText(formatted("Item %@ already exist. Do you want to repalce it?",
                                           {NSStringZVPath::lastPathComponent(file->path())}));
            // Buttons are numbered in the order they were added, so the order above and the
            // comparisons below have to change together.
            const qint64 result = alert.runModal();
            applyAll = alert.checkboxButton() && alert.checkboxButton()->isChecked();
            if (result == ZVAlert::NSAlertFirstButtonReturn)
                chosen = ZVConflictAnswerReplace;
            else if (result == ZVAlert::NSAlertFirstButtonReturn + 1)
                chosen = ZVConflictAnswerKeepBoth;
            else if (result == ZVAlert::NSAlertFirstButtonReturn + 2)
                chosen = ZVConflictAnswerStop;
        };
        platform::Dispatch::mainSync(ask);
        if (chosen == -1)
            return;
        *answer = qint32(chosen);
        run->lastAction = chosen;
        if (applyAll)
            run->rememberedAction = chosen;
    };
    // Returns whether the client should go on. Until the panel is open there is nothing to update
    // and no stop to ask for, so the answer is true.
    const auto progress = [self, run](const ZVFilePtr &file, quint64, quint64, quint64 bytesDone) -> bool {
        if (!self)
            return false;
        QMutexLocker locker(&run->lock);
        if (!run->panelShown)
            return true;
        if (run->totalBytes == 0)
            run->totalBytes = 1;
        const QString label = run->photoCount == 1 && file
                                  ? formatted("Exporting %@", {NSStringZVPath::lastPathComponent(file->path())})
                                  : QString();
        // The floor of one millisecond keeps the division away from zero. With 5,000,000 bytes
        // after 2 seconds the speed is 2,500,000 bytes per second, and with a total of 20,000,000
        // the bar stands at 25.
        const double seconds = std::max(0.001, double(run->started.elapsed()) / 1000.0);
        const QString speed = NSStringFormat::formatFromByteSpeed(qint64(double(bytesDone) / seconds));
        const QString size = QStringLiteral("%1   %2/%3")
                                 .arg(speed, NSStringFormat::formatFromByteSize(qint64(bytesDone)),
                                      NSStringFormat::formatFromByteSize(qint64(run->totalBytes)));
        self->updateProgressPanelFileNameSpeedProgressValue(label, label, size,
                                                            double(bytesDone) / double(run->totalBytes) * 100.0);
        return !self->shouldStopProgressPanel();
    };
    const auto finish = [self, run, callback](const platform::Error &error, bool stopped) {
        if (!self)
            return;
        // The busy state ends before the callback runs, so the callback finds the page free for
        // another export.
        self->m_isImportingOrExporting = false;
        self->updateSpinStatus(false);
        bool panelShown = false;
        quint64 count = 0;
        quint64 totalBytes = 1;
        {
            // The values are copied out so that the panel is closed and the sound played without
            // the lock, which progress takes as well.
            QMutexLocker locker(&run->lock);
            run->finished = true;
            panelShown = run->panelShown;
            count = run->photoCount;
            totalBytes = run->totalBytes;
        }
        if (panelShown)
            self->endProgressPanel();
        const double seconds = std::max(0.001, double(run->started.elapsed()) / 1000.0);
        ZVLogger::debug(QStringLiteral("%1  %2kb/s").arg(seconds).arg(qint64(double(totalBytes) / 1000.0 / seconds)));
        // A stopped download ends without a sound; otherwise the sound tells failure from success.
        if (!stopped) {
            if (error) {
                ZVPageTransfer::playSound(QStringLiteral("Funk"));
            } else {
                ZVPageTransfer::playSound(QStringLiteral("Tink"));
                self->showExportDoneMessage(count);
            }
        }
        if (callback)
            callback(error, {});
        if (error)
            NSErrorVTExtension::processError(error);
    };
    phone
        ->downloadAlbumsToHostPathWithDestinatePathCallbackWithAnalysisCallbackConflictCallbackProgressCallbackAndFinishCallback(
            albumFiles, destination, destinationFor, analysis, conflict, progress,
            platform::Callback<void(const platform::Error &, bool)>(this, finish));
}
