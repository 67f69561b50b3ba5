// The window's services for pages: the transfer progress sheet and its stop
// flag, sheet placement and the shared search-field editor, the in-window
// photo preview fed by its own download, and the audio-player bar.

#include "window/TDMasterWindowController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"
#include "content/ZVPageTransfer.h"
#include "content/ZVRightViewController.h"
#include "dialogs/ZVTaskProgressPanel.h"
#include "media/AudioPlayerHost.h"
#include "media/ZVAudioPlayerViewController.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "photos/data/ZVPhotoPreviewPhoneConfig.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "shell/AppDelegate.h"
#include "shell/ZVApplication.h"
#include "zorviacore/ZVAudioFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// ---------------------------------------------------------------------------
// Progress sheet
// ---------------------------------------------------------------------------

void TDMasterWindowController::updateSpinStatus(bool spinning)
{
    Q_UNUSED(spinning);
}

void TDMasterWindowController::updateStatusLabel(const QString &text)
{
    Q_UNUSED(text);
}

// Null when no progress sheet is up. The panel is deleted soon after its sheet ends, so callers
// should ask again rather than keep the pointer.
ZVTaskProgressPanel *TDMasterWindowController::progressPanel() const
{
    return m_progressPanel.data();
}

QWidget *TDMasterWindowController::attachedSheet() const
{
    return m_attachedSheet.data();
}

// Puts up the progress sheet for one transfer. While a panel exists a further call is ignored, so
// the first title and file name stay until endProgressPanel or cancelProgressPanelAction has taken
// the panel away.
void TDMasterWindowController::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    if (m_progressPanel)
        return;
    m_progressPanel = ZVTaskProgressPanel::panelWithDelegate(this, this);
    // A cancel leaves the flag set; unless it is cleared here, the new transfer would find itself
    // stopped at its start.
    m_stopProgressPanel = false;
    ZVTaskProgressPanel *panel = m_progressPanel;
    panel->setIndeterminate(true);
    // Progress is given on a scale of 0 to 100, and updateProgressPanelFileNameSpeedProgressValue
    // passes its value on without scaling it.
    panel->setMaxValue(100);
    panel->setDoubleValue(0);
    panel->setIndeterminate(false);
    panel->startAnimation();
    panel->speedField()->setText(QString());
    panel->speedField()->setToolTip(platform::L(QStringLiteral("TransferSpeedAndSize")));
    panel->titleField()->setText(title);
    panel->fileField()->setText(fileName);

    QDialog *sheet = panel->window();
    m_attachedSheet = sheet;
    // Begun through the application, which marks a sheet as up (the sidebar
    // takes no drops meanwhile) until the sheet ends.
    QPointer<TDMasterWindowController> self(this);
    ZVApplication::beginSheetModalForWindow(sheet, m_window, [self, sheet](int returnCode) {
        if (self)
            self->didEndSheetReturnCode(sheet, returnCode);
    });
    if (m_window) {
        // Placed as the window (or the page) asks, in bottom-left window terms.
        const qreal frameHeight = m_window->height();
        const QRectF proposed((m_window->width() - sheet->width()) / 2.0, frameHeight - sheet->height(), sheet->width(),
                              sheet->height());
        // The answer's y is the line the sheet's top edge hangs from, counted up from the window's
        // bottom. With a window 600 high and a title bar of 40, the default answer is 560, and 600
        // - 560 puts the sheet 40 below the window's top, just under the title bar.
        const QRectF placed = windowWillPositionSheetUsingRect(proposed);
        const QPointF topLeft(placed.x(), frameHeight - placed.y());
        sheet->move(m_window->mapToGlobal(topLeft.toPoint()));
    }
    sheet->raise();
}

// Null and empty strings differ here: a null title, file name or speed keeps the text already
// shown, an empty one blanks it. With no panel up the call does nothing, so late progress reports
// after a cancel are harmless.
void TDMasterWindowController::updateProgressPanelFileNameSpeedProgressValue(const QString &title,
                                                                             const QString &fileName,
                                                                             const QString &speed, double progressValue)
{
    ZVTaskProgressPanel *panel = m_progressPanel;
    if (!panel)
        return;
    // The size-and-speed tooltip stays only while there is a speed to explain; both an empty and a
    // null speed remove it, though the null one leaves the old text.
    if (!speed.isNull()) {
        panel->speedField()->setText(speed);
        if (speed.isEmpty())
            panel->speedField()->setToolTip(QString());
    } else {
        panel->speedField()->setToolTip(QString());
    }
    if (!title.isNull())
        panel->titleField()->setText(title);
    if (!fileName.isNull())
        panel->fileField()->setText(fileName);
    // Zero or less means that the amount done is not known yet, so the bar runs without a measure
    // until the first positive value.
    panel->setIndeterminate(progressValue <= 0);
    panel->setDoubleValue(progressValue);
}

void TDMasterWindowController::endSheet(QWidget *sheet, int returnCode)
{
    if (!sheet)
        return;
    // Forgotten before the end handler runs, so code called from there already finds no attached
    // sheet.
    if (sheet == m_attachedSheet)
        m_attachedSheet = nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(sheet)) {
        // Its end handler (didEndSheetReturnCode) runs as the dialog finishes.
        ZVApplication::endSheet(dialog, returnCode);
        return;
    }
    // A plain widget has no finish of its own to trigger the handler, so it is hidden and the
    // handler is called directly.
    sheet->hide();
    didEndSheetReturnCode(sheet, returnCode);
}

// Ends the progress panel's life once its sheet is done. Any other sheet passes through untouched,
// and so does a second call, because the panel pointer is null by then.
void TDMasterWindowController::didEndSheetReturnCode(QWidget *sheet, int returnCode)
{
    Q_UNUSED(returnCode);
    if (!m_progressPanel || sheet != m_progressPanel->window())
        return;
    sheet->close();
    // Deleted later, not at once: this runs while the sheet is still finishing, and
    // endProgressPanel and cancelProgressPanelAction hide the sheet after endSheet returns. The
    // pointer is cleared right away, so a new panel can be begun without waiting.
    m_progressPanel->deleteLater();
    m_progressPanel = nullptr;
}

void TDMasterWindowController::endProgressPanel()
{
    if (!m_progressPanel || !m_progressPanel->window())
        return;
    // The sheet is fetched before it is ended, because the end handler clears m_progressPanel and
    // the sheet could not be reached through it afterwards.
    QDialog *sheet = m_progressPanel->window();
    endSheet(sheet, 0);
    sheet->hide();
}

// Takes the sheet down and raises the stop flag, which a transfer has to poll through
// shouldStopProgressPanel; nothing is interrupted here. The flag outlives the panel and stays up
// until resetStopProgressPanel or the next beginProgressPanelFileName. Without a panel the flag is
// left as it was.
void TDMasterWindowController::cancelProgressPanelAction(QObject *sender)
{
    Q_UNUSED(sender);
    if (!m_progressPanel)
        return;
    if (QDialog *sheet = m_progressPanel->window()) {
        endSheet(sheet, 0);
        sheet->hide();
    }
    m_progressPanel = nullptr;
    m_stopProgressPanel = true;
}

void TDMasterWindowController::resetStopProgressPanel()
{
    m_stopProgressPanel = false;
}

bool TDMasterWindowController::shouldStopProgressPanel() const
{
    return m_stopProgressPanel;
}

// Gives the place of a sheet in bottom-left window terms. The current page decides if it can;
// otherwise the sheet hangs from the lower edge of the title bar, and without a window the
// proposal comes back unchanged.
QRectF TDMasterWindowController::windowWillPositionSheetUsingRect(const QRectF &rect) const
{
    if (QObject *page = currentViewController()) {
        // The page is asked by method name, so it needs no common base class, but the method must
        // be a slot or invokable and take exactly one QRectF. A change of its name or signature
        // makes the page fall back to the default place without any error.
        if (page->metaObject()->indexOfMethod("windowWillPositionSheetUsingRect(QRectF)") >= 0) {
            QRectF answer;
            QMetaObject::invokeMethod(page, "windowWillPositionSheetUsingRect", Qt::DirectConnection,
                                      Q_RETURN_ARG(QRectF, answer), Q_ARG(QRectF, rect));
            return answer;
        }
    }
    if (!m_window)
        return rect;
    QRectF placed = rect;
    // Only y changes; width, height and x stay as proposed.
    placed.moveTop(m_window->height() - m_window->titleBarHeight());
    return placed;
}

// Search fields share a single editor object, so its state belongs to whichever field is being
// edited. Any other object gets null.
QObject *TDMasterWindowController::windowWillReturnFieldEditorToObject(QObject *object) const
{
    if (!qobject_cast<ZVSearchField *>(object))
        return nullptr;
    ZVSearchFieldEditor *editor = ZVSearchFieldEditor::sharedEditor();
    editor->setFieldEditor(true);
    return editor;
}

// ---------------------------------------------------------------------------
// In-window preview
// ---------------------------------------------------------------------------

ZVPhotoPreviewController *TDMasterWindowController::photoPreviewController() const
{
    return m_photoPreviewController.data();
}

QString TDMasterWindowController::previewTitleForItemInItems(const ZVViewModelPtr &item, const ZVViewModelList &items)
{
    const qsizetype index = items.indexOf(item);
    // An item that is not in the list has no position, so only the count is shown. Among 12 items
    // the third gives "3 / 12", an unlisted one "12".
    if (index < 0)
        return QStringLiteral("%1").arg(items.size());
    return QStringLiteral("%1 / %2").arg(index + 1).arg(items.size());
}

// Shows one photo in the right pane in place of the page: the page's view and toolbar are taken
// out, the preview is laid in, and the photo is fetched to the temporary folder and revealed when
// the download finishes. Stepping to a neighbour comes through here again with the same preview
// controller. Albums and folders are ignored.
void TDMasterWindowController::inAppPreviewItemWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    if (!item || item->isAlbum() || item->isDir())
        return;
    // A photo page shows and drives its own preview: it is the preview's
    // delegate, so star, rotation, moves and deletes reach its library.
    if (auto *photos = qobject_cast<ZVPhotoViewController *>(currentViewController())) {
        photos->inAppPreviewItemWithTitle(item, title);
        return;
    }
    // The previous, next and delete actions start from this item, so it has to change with each
    // photo shown.
    m_inappPreviewItem = item;

    QRectF fromRect;
    if (auto *page = qobject_cast<ZVRightViewController *>(currentViewController())) {
        // Measured while the page is still in the window, since the item has no place on screen
        // once the page is removed. An item out of view leaves fromRect empty.
        const QRectF screenRect = page->screenRectForItem(item);
        if (QWidget *view = page->view(); view && !screenRect.isEmpty())
            fromRect = QRectF(view->mapFromGlobal(screenRect.topLeft().toPoint()), screenRect.size());
        page->removeFromWindow();
    }
    removeAllSubviews(m_rightBaseView);

    if (!m_photoPreviewController) {
        // The window previews phone files: no star, rotate or move.
        m_photoPreviewController = new ZVPhotoPreviewController(std::make_shared<ZVPhotoPreviewPhoneConfig>(), this);
        m_photoPreviewController->setDelegate(this);
        m_photoPreviewController->setPageHost(this);
    }
    ZVPhotoPreviewController *preview = m_photoPreviewController;
    // The controller may still carry the progress of the photo shown before.
    preview->setProgress(0);
    preview->showInSuperviewFromRectWithViewModel(m_rightBaseView, fromRect, item);
    placePreviewNavbar(preview);
    preview->setTitle(title);
    preview->resetNavbar();
    if (auto *page = qobject_cast<ZVRightViewController *>(currentViewController())) {
        const ZVViewModelPtr previous = page->previousItemBefore(item);
        const ZVViewModelPtr next = page->nextItemAfter(item);
        // A neighbour equal to the item itself counts as none, so the button is disabled at the
        // end of the list.
        preview->navBarPrevButton()->setEnabled(previous && previous != item);
        preview->navBarNextButton()->setEnabled(next && next != item);
    }
    preview->startLoadingAnimation();

    const QString rawName = item->rawfilename();
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    const QString localPath = QDir(folder).filePath(rawName);
    // Set before the download starts, because its callbacks compare this name with their own.
    // After a step from a.jpg to b.jpg, the callbacks of a.jpg find b.jpg here and leave the
    // preview alone.
    m_previewShared->setName(rawName);
    if (!m_client || !item->zvfile())
        return;
    // The temporary folder is gone after an eject; it is made again, private,
    // and a link or another user's folder in its place is never written to.
    if (const int code = platform::FolderMaker::makePrivateFolder(folder)) {
        ZVLogger::error(
            QStringLiteral("preview of %1 cannot be fetched: %2 is not the user's own folder").arg(rawName, folder));
        // No download will start, so no finish callback will end the loading state; it is ended
        // here before the message is shown.
        preview->setProgress(1.0);
        preview->stopLoadingAnimation();
        preview->showBrokenImage();
        // The broken picture alone would not say that the photo is fine on the phone.
        ZVPageTransfer::showTemporaryCopyRefused(ZVPageTransfer::formatted("PreviewFailed", {rawName}),
                                                 "PreviewFolderRefused",
                                                 platform::FolderMaker::posixError(code, folder));
        return;
    }

    // State of one download, held jointly by its callbacks so that it lasts as long as any of
    // them, even when the window is gone. The mutex guards both the total and the list of written
    // paths.
    struct Download
    {
        QMutex mutex;
        // Kept at 1 or more, here and when the real total arrives, because the progress callback
        // divides by it.
        quint64 totalBytes = 1;
        QStringList written;
    };
    auto download = std::make_shared<Download>();
    std::shared_ptr<PreviewShared> shared = m_previewShared;
    QPointer<TDMasterWindowController> self(this);
    const auto stillShown = [shared, rawName] { return shared->name() == rawName; };

    // The operation is kept in a member while the download runs and dropped by the finish
    // callback. A file of the same name already in the temporary folder is replaced without
    // asking.
    m_photoPreviewDownloadOperation =
        m_client
            ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {item->zvfile()}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
                [self, download, stillShown](quint64, quint64 totalBytes) {
                    {
                        QMutexLocker lock(&download->mutex);
                        download->totalBytes = std::max<quint64>(totalBytes, 1);
                    }
                    if (self && stillShown() && self->m_photoPreviewController)
                        self->m_photoPreviewController->setProgress(0);
                },
                [self](const ZVFilePtr &, const QString &, qint32 *answer) {
                    *answer = self ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
                },
                [](const QString &) {},
                [self, download, stillShown, rawName](const ZVFilePtr &file, quint64, quint64, quint64 bytesDone) {
                    // Answers false once the window is gone, another photo is shown or the file is
                    // not the one previewed; only a matching file moves the bar.
                    if (!self || !stillShown() || !file || QFileInfo(file->path()).fileName() != rawName)
                        return false;
                    double ratio = 0;
                    {
                        QMutexLocker lock(&download->mutex);
                        // The preview counts from 0 to 1, unlike the progress sheet: 512000 of
                        // 2048000 bytes give 0.25.
                        ratio = double(bytesDone) / double(download->totalBytes);
                    }
                    // The preview is touched on the main thread only from here. Both checks are
                    // made again there, since the user may have stepped on or closed the preview
                    // before the posted call runs.
                    platform::Dispatch::main([self, ratio, stillShown] {
                        if (self && stillShown() && self->m_photoPreviewController)
                            self->m_photoPreviewController->setProgress(ratio);
                    });
                    return true;
                },
                [download](const QString &hostPath, bool) {
                    QMutexLocker lock(&download->mutex);
                    download->written << hostPath;
                },
                [self, download, stillShown, item, localPath](const platform::Error &error, bool stopped) {
                    // Handled before the window is looked at, so the files of a stopped download
                    // are removed even when the window has closed or shows another photo.
                    if (stopped) {
                        QMutexLocker lock(&download->mutex);
                        for (const QString &path : std::as_const(download->written))
                            QFile::remove(path);
                        return;
                    }
                    // A late finish of an earlier photo must leave here, before the reset below,
                    // or it would drop the operation that belongs to the photo now shown.
                    if (!self || !stillShown())
                        return;
                    ZVPhotoPreviewController *preview = self->m_photoPreviewController;
                    self->m_photoPreviewDownloadOperation.reset();
                    if (!preview)
                        return;
                    preview->setProgress(1.0);
                    preview->stopLoadingAnimation();
                    if (error) {
                        preview->showBrokenImage();
                        return;
                    }
                    const QUrl url = QUrl::fromLocalFile(localPath);
                    item->setCachedURL(url);
                    QFile file(localPath);
                    // Setting a file time needs an open file, and ReadWrite opens it without
                    // cutting its content. If the file cannot be opened or the phone gave no valid
                    // date, the copy keeps the time it has and is shown all the same.
                    if (file.open(QIODevice::ReadWrite) && item->modifiedDate().isValid())
                        file.setFileTime(item->modifiedDate(), QFileDevice::FileModificationTime);
                    preview->revealImage(url);
                });
}

// The preview's bar takes the page toolbar's place in the title bar, inside
// a holder of the toolbar's frame (the bar fills whatever holds it), as is:
// the page toolbar's restyling of text fields is not for it.
void TDMasterWindowController::placePreviewNavbar(ZVPhotoPreviewController *preview)
{
    if (!m_window || !preview || !preview->navbarView())
        return;
    QWidget *titleBar = m_window->titleBarView();
    // Clears out the page toolbar, or on a step to another photo the holder from the time before,
    // which is then put back and used again.
    removeAllSubviews(titleBar);
    if (!m_previewBarHolder)
        m_previewBarHolder = new QWidget();
    m_previewBarHolder->setObjectName(QStringLiteral("ZVPhotoPreviewBarHolder"));
    m_previewBarHolder->setParent(titleBar);
    const qreal barHeight = m_window->titleBarHeight();
    // The frame begins one pixel up and is one pixel lower than the title bar, so a bar of 40
    // gives a holder 39 high. It is turned over within the bar's height before the widget gets it.
    const QRectF frame(ToolbarOriginX, 1, titleBar->width() - ToolbarOriginX, barHeight - 1);
    m_previewBarHolder->setGeometry(platform::Geometry::flipped(frame, barHeight).toRect());
    preview->navbarView()->setParent(m_previewBarHolder);
    preview->navbarView()->show();
    m_previewBarHolder->show();
    // Comes last, since the bar takes its size from the holder, which must have its frame and its
    // parent by now.
    preview->layoutSubView();
}

// Undoes what inAppPreviewItemWithTitle did: the preview and its bar go, then the current page's
// view, toolbar and keyboard focus return.
void TDMasterWindowController::photoPreviewControllerClosed(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerClosed=%1").arg(quintptr(preview), 0, 16));
    if (preview == m_photoPreviewController) {
        // The title bar is emptied only if the holder is still in it; otherwise something else has
        // taken its place and must stay.
        if (m_window && m_previewBarHolder && m_previewBarHolder->parentWidget() == m_window->titleBarView())
            removeAllSubviews(m_window->titleBarView());
        // The bar goes with its preview; the holder with the bar.
        delete m_previewBarHolder;
        // The preview is the one reporting its own closing, so it has to outlive this call.
        m_photoPreviewController->deleteLater();
        m_photoPreviewController = nullptr;
    }
    m_inappPreviewItem.reset();
    // With the name cleared, a download still running no longer matches, and its callbacks do not
    // reach for a preview that is gone.
    m_previewShared->setName({});
    showPageView(viewOfPage(m_currentViewController));
    if (QWidget *toolbar = toolbarViewOfPage(m_currentViewController))
        placeToolbarView(toolbar);
    if (auto *page = qobject_cast<ZVRightViewController *>(currentViewController())) {
        if (QWidget *responder = page->firstResponder())
            responder->setFocus();
    }
}

// Steps from the item last shown, in the page's own order. If the current page is not a
// ZVRightViewController, or nothing is previewed, the photo stays as it is.
void TDMasterWindowController::photoPreviewControllerPreviousAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerPreviousAction=%1").arg(quintptr(preview), 0, 16));
    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    if (page && m_inappPreviewItem)
        showPreviewItemOfPage(page->previousItemBefore(m_inappPreviewItem), page);
}

void TDMasterWindowController::photoPreviewControllerNextAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerNextAction=%1").arg(quintptr(preview), 0, 16));
    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    if (page && m_inappPreviewItem)
        showPreviewItemOfPage(page->nextItemAfter(m_inappPreviewItem), page);
}

void TDMasterWindowController::showPreviewItemOfPage(const ZVViewModelPtr &item, ZVRightViewController *page)
{
    if (!item || !page)
        return;
    // The page's selection follows the preview, so after closing the user finds the photo last
    // looked at selected.
    page->selectItem(item);
    inAppPreviewItemWithTitle(item, previewTitleForItemInItems(item, page->allViewModelItems()));
}

void TDMasterWindowController::photoPreviewControllerDeleteAction(ZVPhotoPreviewController *preview)
{
    ZVLogger::debug(QStringLiteral("photoPreviewControllerDeleteAction=%1").arg(quintptr(preview), 0, 16));
    // A copy of the pointer keeps the item alive and fixed through the question to the user and
    // the deletion, whatever happens to the member meanwhile.
    const ZVViewModelPtr item = m_inappPreviewItem;
    if (!item)
        return;
    ZVLogger::debug(QStringLiteral("delete"));
    if (!ZVPhotoPreviewController::confirmDeletingPreviewedPhoto())
        return;

    auto *page = qobject_cast<ZVRightViewController *>(currentViewController());
    // Chosen before the deletion, while the item still has a place in the list. Deleting the
    // second photo leads to the first; deleting the first leaves no neighbour, and the preview is
    // closed instead.
    ZVViewModelPtr neighbour = page ? page->previousItemBefore(item) : ZVViewModelPtr();
    if (neighbour == item)
        neighbour.reset();
    item->cleanupThumbnail(m_client);
    if (!page)
        return;
    QPointer<TDMasterWindowController> self(this);
    QPointer<ZVRightViewController> pagePointer(page);
    page->doDeleteCallback({item}, [self, pagePointer, neighbour](const platform::Error &) {
        if (!self)
            return;
        if (neighbour && pagePointer) {
            // The page may have been closed while the deletion ran, which is why it is held by a
            // guarded pointer and tested before this step.
            self->showPreviewItemOfPage(neighbour, pagePointer);
        } else if (self->m_photoPreviewController) {
            self->m_photoPreviewController->closeAction();
        }
    });
}

// ---------------------------------------------------------------------------
// Audio-player bar
// ---------------------------------------------------------------------------

ZVAudioPlayerViewController *TDMasterWindowController::audioPlayerViewController() const
{
    return m_audioPlayerViewController.data();
}

// True only while the bar sits in the window's content view. A controller whose bar was never
// placed there, or was taken out, does not count.
bool TDMasterWindowController::hasAudioUI() const
{
    return m_window && m_audioPlayerViewController && m_audioPlayerViewController->view() &&
           m_audioPlayerViewController->view()->parentWidget() == m_window->contentView();
}

// Passes a player state to the bar, making the bar on the first one. After closeAudioPlayerAction
// the next state builds a fresh bar.
void TDMasterWindowController::updateAudioPlayer(const QVariantMap &state)
{
    // Held for the whole update, so that closeAudioPlayerAction on another thread cannot take the
    // controller away between its making and its use.
    QMutexLocker lock(&m_audioPlayerUILock);
    if (!m_audioPlayerViewController) {
        m_audioPlayerViewController = new ZVAudioPlayerViewController(this);
        m_audioPlayerViewController->setMainViewController(this);
        m_audioPlayerViewController->setSerialNumber(serialNumber());
        if (m_window) {
            QWidget *bar = m_audioPlayerViewController->view();
            bar->setParent(m_window->contentView());
            bar->show();
        }
        // Needed only when the bar is new, to give it its room in the window; later states change
        // its content alone.
        updateViewLayout();
    }
    m_audioPlayerViewController->updatePlayer(state);
}

void TDMasterWindowController::closeAudioPlayerAction(QObject *sender)
{
    Q_UNUSED(sender);
    // Gives up instead of waiting when the lock is taken, for instance by an update on another
    // thread; the bar then stays and the close has to be asked for again.
    if (!m_audioPlayerUILock.tryLock())
        return;
    // A standard exception from the steps below is logged and swallowed, so the unlock at the end
    // is still reached.
    try {
        if (m_audioPlayerViewController) {
            if (QWidget *bar = m_audioPlayerViewController->view()) {
                bar->hide();
                bar->setParent(nullptr);
            }
            auto *delegate = qobject_cast<AppDelegate *>(parent());
            // The host hangs on the AppDelegate that is this controller's parent; with another
            // parent there is no host to tell, and only the bar is taken down.
            if (AudioPlayerHost *host = delegate ? delegate->audioPlayerHost() : nullptr)
                host->closeAudioPlayer(this);
            m_audioPlayerViewController->setMainViewController(nullptr);
            m_audioPlayerViewController->setSerialNumber(QString());
            m_audioPlayerViewController->deleteLater();
            // Cleared before the layout is redone, so hasAudioUI is already false and the bar's
            // room can be given back.
            m_audioPlayerViewController = nullptr;
        }
        updateViewLayout();
        platform::NotificationCenter::defaultCenter().post(AudioPlayActionNotification);
    } catch (const std::exception &e) {
        ZVLogger::error(QStringLiteral("closeAudioPlayerAction exception:%1").arg(QString::fromUtf8(e.what())));
    }
    m_audioPlayerUILock.unlock();
}

// Answers for this window's bar: without one it is false, even if the host has a paused player. A
// missing host also gives false.
bool TDMasterWindowController::isAudioPlayerPaused() const
{
    if (!m_audioPlayerViewController)
        return false;
    auto *delegate = qobject_cast<AppDelegate *>(parent());
    AudioPlayerHost *host = delegate ? delegate->audioPlayerHost() : nullptr;
    return host && host->audioPlayerStatus() == QStringLiteral("paused");
}

QUrl TDMasterWindowController::downloadAudioFileToLocalPath(const QString &phonePath, const QString &localPath)
{
    if (!m_client)
        return {};
    // A file object made for this call alone, carrying just the phone path the client needs to
    // find the audio. With no client the result is an empty URL, which callers must check for.
    auto file = std::make_shared<ZVAudioFile>();
    file->setPath(phonePath);
    return m_client->downloadAudioPlayUrlToLocalPath(file, localPath);
}
