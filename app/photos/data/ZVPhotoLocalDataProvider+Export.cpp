// Export out of the computer-side library: whole albums into folders of
// their names, single photos one after another on the main queue, and the
// conflict panel that asks what to do when a name is taken.

#include "photos/data/ZVPhotoLocalDataProvider.h"

#include "Categories/NSFileManager+UniquePath.h"
#include "Categories/NSImage+QuickLook.h"
#include "Categories/NSObject+LinkedHandler.h"
#include "Utils/ZVLogger.h"
#include "common/TDSettingsKeys.h"
#include "dialogs/ZVActionPanel.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// The description key goes into the user info only when there is text. The album export relies on
// this: it looks for the key to tell a plain general error from one that says what went wrong.
platform::Error exportError(qint64 code, const QString &description = {})
{
    QVariantMap userInfo;
    if (!description.isEmpty())
        userInfo.insert(platform::Error::LocalizedDescriptionKey, description);
    return platform::Error(ZVPhotoDataProviderErrorDomain, code, userInfo);
}

// Where a library photo lies: derived from its uniPath by the library's own
// mapping, never from a path the caller hands in.
QString librarySourcePath(const ZVFilePtr &photo)
{
    // The probe carries just the photo type and the uniPath, all that the mapping is given. Both
    // exports treat an empty result as a photo without a source and report it instead of copying.
    auto probe = std::make_shared<ZVSyncFile>();
    probe->setType(ZVSyncFile::TypePhoto);
    probe->setUniPath(photo->uniPath());
    return ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(probe);
}

// The conflict state of one export (an album, or a whole photo export).
struct ConflictState
{
    // Starts off and is only switched on, by the panel's checkbox; lastAction then holds the
    // answer it stands for.
    bool applyAll = false;
    qint64 lastAction = 0;
};

// A remembered "for all" answer, or else the panel's.
qint64 conflictAction(ZVPhotoLocalDataProvider *provider, ConflictState &state, qint64 count, const QString &photoPath)
{
    // An answer of 0 is not reused even with the box ticked, so the next taken name brings the
    // panel up again.
    if (state.applyAll && state.lastAction != 0 && state.lastAction != 4)
        return state.lastAction;
    // The count decides what the panel offers: one photo gets KeepBoth and no checkbox, two to
    // four get KeepBoth with the checkbox, five or more get Skip with the checkbox.
    state.lastAction = provider->showActionAlertPanelWithApplyAllVisableSkipButtonVisableFileLocalAbsPathApplyAll(
        count > 1, count > 4, photoPath, &state.applyAll);
    return state.lastAction;
}

// What an answered conflict did: the error to report (null when the photo
// was copied) and whether the answer was Stop.
struct CopyOutcome
{
    platform::Error error;
    bool stopped = false;
};

// Copies the source to the target, answering a taken name with the action.
// Only a file is ever removed for Replace: a folder of the user's at the
// target name is left alone and the Replace reported as failed.
CopyOutcome copyWithAction(const QString &source, const QString &target, qint64 action)
{
    // The callers have already looked at the target and pass 0 when it was free. If the name was
    // taken in the meantime, 0 lands in the default case and the photo fails with a general error.
    const QFileInfo existing(target);
    QString destination = target;
    // exists() follows a symbolic link and is false for a dangling one, so isSymLink() is needed
    // to see that the name is taken.
    if (existing.exists() || existing.isSymLink()) {
        switch (action) {
        case 1:
            // isDir() follows links too, so a link to a folder is left alone like the folder
            // itself. The old file has to go first because QFile::copy() refuses to write over an
            // existing one.
            if (existing.isDir() || !QFile::remove(target))
                return {exportError(ZVPhotoDataProviderErrorReplaceFailed,
                                    QStringLiteral("The existing item could not be removed.")),
                        false};
            break;
        case 2:
            // Keeping both leaves the existing item in place and sends the copy to another name
            // derived from the target.
            destination = NSFileManagerUniquePath::uniquePathWithAttemptPathRequireDirUnique(target, false);
            break;
        case 3:
            return {exportError(ZVPhotoDataProviderErrorStopped), true};
        case 5:
            return {exportError(ZVPhotoDataProviderErrorSkipped), false};
        default:
            return {exportError(ZVPhotoDataProviderErrorGeneral), false};
        }
    }
    QFile file(source);
    if (!file.copy(destination))
        return {exportError(ZVPhotoDataProviderErrorGeneral, file.errorString()), false};
    ZVLogger::debug(QStringLiteral("exported \"%1\" to \"%2\"").arg(source, destination));
    return {};
}

} // namespace

// The state one photo export carries from step to step. The blocks of the handlers share it, so it
// outlives the call that started the export, while the provider is held weakly and looked up again
// before each step.
struct ZVPhotoLocalDataProvider::ExportRun
{
    QPointer<ZVPhotoLocalDataProvider> provider;
    ZVFileList files;
    QString folder;
    // Empty means that each photo keeps the last component of its uniPath as its name.
    QString newFilename;
    ExportCompletion completion;
    QString key;
    ConflictState conflicts;
    bool stop = false;
    ExportErrors errors;
};

// Null unless a conflict panel is up: the pointer is set just before the panel runs and cleared
// after it closes. The caller does not own the panel.
ZVActionPanel *ZVPhotoLocalDataProvider::actionAlertPanel() const
{
    return m_actionAlertPanel.data();
}

// Works through the albums in one go, without the step chain of the photo export, and calls the
// completion before it returns. The errors are keyed by album name or by the photo's last uniPath
// component.
void ZVPhotoLocalDataProvider::exportWithLocalAlbumsToURLCompletion(const QList<std::shared_ptr<ZVViewModel>> &albums,
                                                                    const QUrl &url, ExportCompletion completion)
{
    ExportErrors errors;
    const QString chosen = url.toLocalFile();
    for (const std::shared_ptr<ZVViewModel> &item : albums) {
        const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item);
        if (!album || !album->zvfile())
            continue;
        const QString albumName = album->displayname();
        // The album's name becomes one folder inside the chosen one, never a
        // path that could lead elsewhere.
        if (!NSStringZVPath::isSafeFileName(albumName) || chosen.isEmpty()) {
            errors.insert(albumName, exportError(ZVPhotoDataProviderErrorGeneral,
                                                 QStringLiteral("The album's name is no folder name.")));
            continue;
        }
        const QString folder = QDir(chosen).filePath(albumName);
        // mkpath() also succeeds when the folder is already there. Exporting an album twice, or
        // two albums of one name, therefore fills the same folder, and taken file names go to the
        // conflict panel.
        if (!QDir().mkpath(folder)) {
            errors.insert(albumName, exportError(ZVPhotoDataProviderErrorGeneral,
                                                 QStringLiteral("The folder \"%1\" could not be made.").arg(folder)));
            continue;
        }
        // Filtered before the copying starts, because the size of this list chooses the panel's
        // buttons; folders and the album mark file must not count.
        ZVFileList photos;
        for (const ZVFilePtr &child : album->zvfile()->children()) {
            if (child && !child->isDirectory() && !child->isAlbumMarkFile())
                photos.append(child);
        }
        // Created anew for each album, so a "for all" answer given in one album does not reach
        // into the next.
        ConflictState conflicts;
        for (const ZVFilePtr &photo : photos) {
            // The name is looked for in three places: the photo's own name, the end of its
            // uniPath, then the file name of the source.
            QString name = photo->name();
            if (name.isEmpty())
                name = NSStringZVPath::lastPathComponent(photo->uniPath());
            const QString source = librarySourcePath(photo);
            if (name.isEmpty())
                name = QFileInfo(source).fileName();
            const QString photoKey = NSStringZVPath::lastPathComponent(photo->uniPath());
            if (source.isEmpty() || !NSStringZVPath::isSafeFileName(name)) {
                errors.insert(albumName, exportError(ZVPhotoDataProviderErrorGeneral));
                continue;
            }
            const QString target = QDir(folder).filePath(name);
            const QFileInfo existing(target);
            // The photo's localAbsPath() only feeds the panel's icon and text; the copy itself
            // reads from the mapped source.
            const qint64 action = existing.exists() || existing.isSymLink()
                                      ? conflictAction(this, conflicts, photos.size(), photo->localAbsPath())
                                      : 0;
            const CopyOutcome outcome = copyWithAction(source, target, action);
            if (outcome.error) {
                // A general error without a description is filed under the album. Anything else,
                // such as a skipped photo or a failed Replace, is filed under the photo.
                const bool byAlbum = outcome.error.code() == ZVPhotoDataProviderErrorGeneral &&
                                     !outcome.error.userInfo().contains(platform::Error::LocalizedDescriptionKey);
                errors.insert(byAlbum ? albumName : photoKey, outcome.error);
            }
        }
    }
    // Lets the first conflict panel of the next export play its sound again.
    m_alertPanelDidPlaySound = false;
    if (completion)
        completion(errors);
}

void ZVPhotoLocalDataProvider::exportWithLocalFilesToURLCompletion(const ZVFileList &files, const QUrl &url,
                                                                   ExportCompletion completion)
{
    exportWithLocalFilesToURLNewFilenameCompletion(files, url, QString(), std::move(completion));
}

void ZVPhotoLocalDataProvider::exportWithLocalFilesToURLNewFilenameCompletion(const ZVFileList &files, const QUrl &url,
                                                                              const QString &newFilename,
                                                                              ExportCompletion completion)
{
    auto run = std::make_shared<ExportRun>();
    run->provider = this;
    run->files = files;
    run->folder = url.toLocalFile();
    run->newFilename = newFilename;
    run->completion = std::move(completion);
    // A fresh key for each run keeps the handler chains of two exports apart.
    run->key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (files.isEmpty()) {
        // No chain has been registered yet, so the run is closed directly and the completion still
        // gets its empty error list.
        finishExport(run, 0);
        return;
    }
    // One step per photo, each starting the next through the main queue so
    // the run loop gets a turn between photos.
    using namespace NSObjectLinkedHandler;
    for (qint64 i = 0; i < files.size(); ++i) {
        const Handler handler = linkedHandler();
        // The block holds the run but not the provider. If the provider is gone, the chain is
        // taken out under its key and no further step is started from here.
        setActionBlock(handler.get(), [run, i](const Handler &step) {
            if (ZVPhotoLocalDataProvider *provider = run->provider)
                provider->exportStep(run, i, NSObjectLinkedHandler::next(step.get()));
            else
                removeFirstLinkedHandlerForKey(run->key);
        });
        // The first handler must be registered under the key before the others, since they find
        // the end of the chain through that key.
        if (i == 0)
            setFirstLinkedHandlerForKey(handler, run->key);
        else
            appendLinkedHandler(lastLinkedHandlerForKey(run->key).get(), handler);
    }
    // Started only once the whole chain is linked, so that each step can find its successor.
    runLinkedHandler(firstLinkedHandlerForKey(run->key));
}

// Handles one photo and then either queues the next step or finishes the run. A null photo is
// passed over without an error or a progress update.
void ZVPhotoLocalDataProvider::exportStep(const std::shared_ptr<ExportRun> &run, qint64 index,
                                          const std::shared_ptr<QObject> &next)
{
    // Looked at before any work, so a stop requested during one step takes effect before the next
    // photo is copied.
    if (run->stop) {
        finishExport(run, index);
        return;
    }
    const qint64 count = run->files.size();
    const ZVFilePtr photo = run->files.at(index);
    if (photo) {
        QString name = NSStringZVPath::lastPathComponent(photo->uniPath());
        if (!run->newFilename.isEmpty()) {
            // The new name keeps the photo's extension: for IMG_1.jpg, "beach" becomes "beach.jpg"
            // and "beach.jpg" stays as it is. The comparison is case-sensitive, so "beach.JPG"
            // becomes "beach.JPG.jpg". Without a dot the extension is empty and the new name is
            // used unchanged.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString extension = dot >= 0 ? name.mid(dot) : QString();
            name = run->newFilename.endsWith(extension) ? run->newFilename : run->newFilename + extension;
        }
        const QString source = librarySourcePath(photo);
        const QString sourceName = QFileInfo(source).fileName();
        const QString errorKey =
            photo->name().isEmpty() ? NSStringZVPath::lastPathComponent(photo->uniPath()) : photo->name();
        if (source.isEmpty() || !NSStringZVPath::isSafeFileName(name) || run->folder.isEmpty()) {
            run->errors.insert(errorKey,
                               exportError(ZVPhotoDataProviderErrorGeneral,
                                           QStringLiteral("The photo has no place to be copied from or to.")));
        } else {
            const QString target = QDir(run->folder).filePath(name);
            const QFileInfo existing(target);
            const qint64 action = existing.exists() || existing.isSymLink()
                                      ? conflictAction(this, run->conflicts, count, photo->localAbsPath())
                                      : 0;
            const CopyOutcome outcome = copyWithAction(source, target, action);
            if (outcome.error)
                run->errors.insert(errorKey, outcome.error);
        }

        const QString title = platform::L(QStringLiteral("Exporting %@")).replace(QStringLiteral("%@"), sourceName);
        // The index counts from zero: the third of four photos shows "2/4" and 50 percent.
        const QString speed = QStringLiteral("%1/%2").arg(index).arg(count);
        showProgressThenAskStop(this, title, sourceName, speed, double(index) / double(count) * 100.0,
                                [run] { run->stop = true; });
    }
    // A null next marks the last photo. Otherwise the next step is queued rather than called, with
    // this provider as the context.
    if (next) {
        platform::Dispatch::main([next] { NSObjectLinkedHandler::runLinkedHandler(next); }, this);
        return;
    }
    finishExport(run, index);
}

// The common end of a run, reached when there are no photos, after a stop and after the last
// photo. It hides the progress panel before the completion is called, and the check on count
// avoids a division by zero for an empty run.
void ZVPhotoLocalDataProvider::finishExport(const std::shared_ptr<ExportRun> &run, qint64 index)
{
    m_alertPanelDidPlaySound = false;
    NSObjectLinkedHandler::removeFirstLinkedHandlerForKey(run->key);
    const qint64 count = run->files.size();
    if (ZVPhotoDataProviderDelegate *delegate = this->delegate())
        delegate->dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
            this, false, platform::L(QStringLiteral("Exporting %@")).replace(QStringLiteral("%@"), QString()),
            QString(), QStringLiteral("%1/%2").arg(index).arg(count),
            count > 0 ? double(index) / double(count) * 100.0 : 0.0);
    if (run->completion)
        run->completion(run->errors);
}

qint64 ZVPhotoLocalDataProvider::showActionAlertPanelWithApplyAllVisableSkipButtonVisableFileLocalAbsPathApplyAll(
    bool applyAllVisible, bool skipButtonVisible, const QString &fileLocalAbsPath, bool *applyAll)
{
    // The sound plays for the first panel of an export only; the flag is reset when the export
    // ends.
    if (platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseSoundEffect) && !m_alertPanelDidPlaySound) {
        m_alertPanelDidPlaySound = true;
        platform::SoundSink::current().play(QStringLiteral("Funk"));
    }
    auto panel = std::make_unique<ZVActionPanel>();
    m_actionAlertPanel = panel.get();
    panel->setAlertStyle(0);
    // The order of the buttons matters, because the answer below is read by position: first,
    // second, third.
    panel->addButtonWithTitle(platform::L(QStringLiteral("Replace")));
    panel->addButtonWithTitle(platform::L(skipButtonVisible ? QStringLiteral("Skip") : QStringLiteral("KeepBoth")));
    panel->addButtonWithTitle(platform::L(QStringLiteral("Stop")));
    if (applyAllVisible)
        panel->addCheckboxButton(platform::L(QStringLiteral("Apply to All")));
    panel->setIcon(NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(fileLocalAbsPath, QSizeF(64, 64), true));
    panel->setInformativeText(platform::L(QStringLiteral("Item %@ already exist. Do you want to repalce it?"))
                                  .replace(QStringLiteral("%@"), QFileInfo(fileLocalAbsPath).fileName()));
    const qint64 answer = panel->runModal();
    // Stays 0 when the answer matches none of the three buttons, which copyWithAction() turns into
    // a general error.
    qint64 action = 0;
    if (answer == ZVActionPanel::NSAlertFirstButtonReturn)
        action = 1;
    else if (answer == ZVActionPanel::NSAlertSecondButtonReturn)
        action = skipButtonVisible ? 5 : 2;
    else if (answer == ZVActionPanel::NSAlertThirdButtonReturn)
        action = 3;
    // Without the checkbox, or with it unticked, the caller's value is left untouched.
    if (panel->checkboxButton() && panel->checkboxButton()->isChecked() && applyAll)
        *applyAll = true;
    panel->hide();
    panel->close();
    panel.reset();
    m_actionAlertPanel = nullptr;
    return action;
}
