/*
 * Holds the steps that the page's kinds of transfer share. start() marks the page busy and passes
 * control to the subclass's run(), or to failWithoutPhone() when there is no client. A subclass
 * ends with releasePage(), then onPage() for the page's own steps, then report(). Worker and main
 * thread meet in the context record: its lock guards the flags by which the delayed sheet step,
 * the progress step and the ending agree on whether a sheet is up. The remaining functions ask the
 * user, build texts or examine errors and paths.
 */
#include "content/ZVPageTransfer.h"

#include "Categories/NSString+Format.h"
#include "Views/ZVAlert.h"
#include "common/TDSettingsKeys.h"
#include "common/ZVSidebarRows.h"
#include "content/ZVRightViewController.h"
#include "dialogs/ZVActionPanel.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>

namespace {

const QString kUseSoundEffect = TDSettingsKeys::UseSoundEffect;
const QString kShowProgressPanelDelay = TDSettingsKeys::ShowProgressPanelDelay;
const QString kDoNotRemindWhenFileTooBig = QStringLiteral("kHasSelectDoNotRemindWhenFileTooBig");
const QString kUpdateDiskspaceInfoNotification = QStringLiteral("updateDiskspaceInfoNotification");
// Larger transfers over Wi-Fi get the advice to use the cable.
constexpr quint64 kWifiWarningBytes = 314572800;

} // namespace

// The page is held by a guarded pointer that turns null when the page is destroyed, so each use
// tests page() first. The context is shared because the delayed sheet step may outlive the
// transfer.
ZVPageTransfer::ZVPageTransfer(ZVRightViewController *page)
    : m_page(page), m_context(std::make_shared<ZVTransferContext>())
{}

void ZVPageTransfer::start()
{
    ZVRightViewController *owner = page();
    if (!owner)
        return;
    // The busy marks are set before the client is looked up, so the failure path can undo them
    // through releasePage() like any other ending. The page keeps only a weak reference and does
    // not prolong the transfer's life.
    owner->m_isImportingOrExporting = true;
    owner->m_runningTransfer = weak_from_this();
    owner->updateSpinStatus(true);
    ZVDeviceClient *phone = owner->client();
    if (!phone) {
        failWithoutPhone(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected));
        return;
    }
    run(phone);
}

void ZVPageTransfer::releasePage()
{
    if (ZVRightViewController *owner = page()) {
        owner->updateSpinStatus(false);
        owner->m_isImportingOrExporting = false;
        owner->m_runningTransfer.reset();
    }
    // Setting finished under the lock settles the race with the delayed sheet step: either that
    // step has already set panelShown and the sheet is ended here, or it finds finished set and
    // shows nothing.
    QMutexLocker locker(&m_context->lock);
    m_context->finished = true;
    if (m_context->panelShown && page())
        page()->endProgressPanel();
}

void ZVPageTransfer::report(const Result &result)
{
    if (m_reported)
        return;
    // The flag is set before the callback runs, so a callback that leads back into report() cannot
    // deliver a second result.
    m_reported = true;
    if (m_resultCallback)
        m_resultCallback(result);
}

void ZVPageTransfer::onPage(const std::function<void(ZVRightViewController *page)> &steps)
{
    ZVRightViewController *owner = page();
    platform::Callback<void()>(owner, [owner, steps] { steps(owner); })();
}

// Returns a copy taken under the lock, so the caller can walk the list while per-file steps still
// add to the original.
QStringList ZVPageTransfer::lockedHostPaths() const
{
    QMutexLocker locker(&m_context->lock);
    return m_context->hostPaths;
}

QStringList ZVPageTransfer::lockedDevicePaths() const
{
    QMutexLocker locker(&m_context->lock);
    return m_context->devicePaths;
}

ZVPageTransfer::Unfinished ZVPageTransfer::lockedUnfinished() const
{
    // File, target and count are read under one lock, so they describe the same moment.
    QMutexLocker locker(&m_context->lock);
    return {m_context->unfinishedFile, m_context->unfinishedTarget, m_context->hostPaths.size()};
}

void ZVPageTransfer::scheduleProgressPanel(const QString &title, const QString &fileName, PanelRule rule)
{
    // The setting is in seconds and can only lengthen the wait: 0 still gives 1.25 s, or 1250 ms,
    // and 2 gives 2000 ms.
    const double delay = std::max(1.25, platform::UserDefaults::standard().doubleForKey(kShowProgressPanelDelay));
    // The step captures the context, not the transfer, so a waiting timer does not keep a finished
    // transfer alive but can still read its finished flag.
    auto step = [context = m_context, title, fileName, rule](ZVRightViewController *page) {
        // The lock is held from the checks until panelShown is set; otherwise the transfer could
        // end in between and leave a sheet that nobody closes.
        QMutexLocker locker(&context->lock);
        bool show = !context->finished;
        if (rule != PanelWhileRunning)
            show = show && context->lastAnswer != ZVConflictAnswerStop;
        if (rule == PanelWhileCounting)
            show = show && !context->panelShown;
        if (!show)
            return;
        page->beginProgressPanelFileName(title, fileName);
        context->panelShown = true;
    };
    // A precise timer: a coarse one may fire up to 5 % early. The step is
    // dropped when the page has gone by then.
    auto schedule = [page = m_page, milliseconds = int(delay * 1000), step] {
        if (!page)
            return;
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, page.data(), [page, step] { step(page.data()); });
    };
    // The timer has to be started on the main thread, whose event loop fires it; a call from a
    // worker is posted there first. The page may vanish on the way, hence the second check in
    // schedule.
    if (platform::Dispatch::isMainThread())
        schedule();
    else
        platform::Dispatch::main(schedule);
}

bool ZVPageTransfer::reportProgress(ZVRightViewController *page, ZVTransferContext &context, const QString &title,
                                    const QString &fileName, quint64 bytesDone)
{
    QMutexLocker locker(&context.lock);
    // True means carry on. Without a sheet there is nothing to update and no Stop button to read.
    if (!context.panelShown)
        return true;
    if (context.totalBytes == 0)
        context.totalBytes = 1;
    const double elapsed = context.secondsSinceStart();
    const double done = double(bytesDone) / double(context.totalBytes);
    const QString sizes =
        QStringLiteral("%1/%2").arg(NSStringFormat::formatFromByteSpeedSize(qint64(bytesDone)),
                                    NSStringFormat::formatFromByteSpeedSize(qint64(context.totalBytes)));
    QString text = sizes;
    // Time spent in questions does not count towards the three seconds: at 10 s with 8 s of
    // dialogs only sizes are shown, at 12 s the speed joins them if less than 90 % is done. Once
    // shown it stays to the end, so the text does not flicker near 90 %.
    if (context.speedShown || (elapsed - context.dialogTime > 3.0 && done < 0.9)) {
        context.speedShown = true;
        // The average runs over the whole elapsed time, without taking off dialogTime: 6000000
        // bytes after 12 s give 500000 per second. Zero elapsed time gives zero instead of a
        // division by zero.
        const qint64 speed = elapsed > 0 ? qint64(double(bytesDone) / elapsed) : 0;
        text = QStringLiteral("%1   %2").arg(NSStringFormat::formatFromFuzzyByteSpeed(speed), sizes);
    }
    page->updateProgressPanelFileNameSpeedProgressValue(title, fileName, text, done * 100.0);
    return !page->shouldStopProgressPanel();
}

void ZVPageTransfer::askConflict(const QStringList &titles, const QList<qint32> &codes, bool withCheckbox,
                                 const QString &hostPath, const QString &itemName, qint32 *answer)
{
    bool playSoundNow = false;
    {
        QMutexLocker locker(&m_context->lock);
        // The flag is tested and set under the lock, but the sound and the panel come after it is
        // released, because worker steps need the same lock while the user thinks.
        if (!m_context->soundPlayed && platform::UserDefaults::standard().boolForKey(kUseSoundEffect)) {
            m_context->soundPlayed = true;
            playSoundNow = true;
        }
    }
    if (playSoundNow)
        playSound(QStringLiteral("Funk"));
    const auto asked = ZVTransferContext::Clock::now();
    bool applyToAll = false;
    ZVRightViewController *owner = page();
    // The page may have gone while the sound played: answer Stop.
    const qint64 result = owner ? owner->runConflictPanel(titles, withCheckbox, hostPath, itemName, &applyToAll)
                                : qint64(ZVActionPanel::NSAlertThirdButtonReturn);
    // Buttons map to codes by position, so titles and codes must have the same order. With
    // Replace, Keep Both, Stop the third button gives index 2 and thus Stop. A result outside the
    // list leaves *answer as the caller set it.
    const qint64 index = result - ZVActionPanel::NSAlertFirstButtonReturn;
    if (index >= 0 && index < codes.size())
        *answer = codes.at(index);
    QMutexLocker locker(&m_context->lock);
    // The waiting time is added up over all questions, and reportProgress() takes it off before
    // deciding on the speed.
    m_context->dialogTime += std::chrono::duration<double>(ZVTransferContext::Clock::now() - asked).count();
    // The delayed sheet step reads this answer, so a sheet does not come up after a Stop unless
    // its rule is PanelWhileRunning.
    m_context->lastAnswer = *answer;
    if (applyToAll) {
        m_context->rememberedAnswer = *answer;
        // The shared answer exists only when the caller passed one; it carries the choice into
        // later transfers, while rememberedAnswer serves this one.
        if (m_context->sharedRememberedAnswer)
            *m_context->sharedRememberedAnswer = *answer;
    }
}

void ZVPageTransfer::warnAboutLargeWifiTransfer(quint64 totalBytes)
{
    // The limit itself still passes: 314572800 bytes, which is 300 MiB, brings no advice, one byte
    // more does.
    if (totalBytes <= kWifiWarningBytes)
        return;
    auto &defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(kDoNotRemindWhenFileTooBig))
        return;
    // Without a page, a client or a device the connection kind is unknown, and no advice is given.
    ZVDeviceClient *phone = page() ? page()->client() : nullptr;
    if (!phone || !phone->device() || phone->device()->transferType() != ZVGenericDevice::TransferTypeWifi)
        return;
    ZVAlert alert;
    alert.setMessageText(L("It is recommended to use the usb cable to connect"));
    alert.addButtonWithTitle(L("Continue To Use Wifi"));
    alert.addCheckboxButton(L("Do not remind again"));
    alert.setInformativeText(L("The file size is too big"));
    // The alert blocks until it is closed and has a single button, so it only advises; the
    // transfer goes on either way. The checkbox is read afterwards and its choice is stored for
    // later transfers.
    alert.runModal();
    if (alert.checkboxButton() && alert.checkboxButton()->isChecked())
        defaults.setBoolForKey(true, kDoNotRemindWhenFileTooBig);
}

void ZVPageTransfer::reloadBadges()
{
    ZVRightViewController *owner = page();
    ZVPageHost *window = owner ? owner->mainWindowController() : nullptr;
    if (!window)
        return;
    window->reloadBadgeForUrlAnimationUseCacheReloadParent(owner->sidebarUrl(), false, false, false);
    // The file row is read again as well unless it is the page's own row, which would reload it
    // twice.
    if (owner->sidebarUrl() != ZVSidebarRows::SidebarFile)
        window->reloadBadgeForUrlAnimationUseCacheReloadParent(ZVSidebarRows::SidebarFile, false, false, true);
}

// ---- texts, sounds and messages ----

QString ZVPageTransfer::L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// countAt must lie between 0 and the number of arguments. For a key K with arguments a, b and
// countAt 1, three copied files fill K with a, 3, b; one file uses K.One and none uses K.None,
// both with just a, b.
QString ZVPageTransfer::formattedWithCopiedCount(const char *key, QStringList arguments, qsizetype countAt,
                                                 quint64 copied)
{
    if (copied > 1) {
        arguments.insert(countAt, QString::number(copied));
        return formatted(key, arguments);
    }
    const QByteArray form = QByteArray(key) + (copied == 1 ? ".One" : ".None");
    return formatted(form.constData(), arguments);
}

// Works in a single pass, so a file name that itself contains "%@" is inserted as it is and never
// filled again. "%@ of %d" with a.txt and 3 gives "a.txt of 3"; with a.txt alone the "%d" stays in
// the text, and surplus arguments are ignored.
QString ZVPageTransfer::formatted(const char *key, const QStringList &arguments)
{
    const QString format = L(key);
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size() &&
            (format.at(i + 1) == QLatin1Char('@') || format.at(i + 1) == QLatin1Char('d')) && next < arguments.size()) {
            result += arguments.at(next++);
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

void ZVPageTransfer::playSound(const QString &name)
{
    // The setting is read at each call, so switching sounds off takes effect during a running
    // transfer.
    if (platform::UserDefaults::standard().boolForKey(kUseSoundEffect))
        platform::SoundSink::current().play(name);
}

void ZVPageTransfer::showWarning(const QString &informative, const QString &message)
{
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.setMessageText(message);
    alert.addButtonWithTitle(L("OK"));
    alert.setInformativeText(informative);
    alert.runModal();
}

// The order of the parameters differs from what the alert shows: title becomes the first line and
// message the smaller text below. The call returns once the user has closed the alert.
void ZVPageTransfer::showPlainMessage(const QString &message, const QString &title)
{
    ZVAlert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.addButtonWithTitle(L("OK"));
    alert.runModal();
}

void ZVPageTransfer::showTemporaryCopyRefused(const QString &heading, const char *refusedKey,
                                              const platform::Error &folderError)
{
    // The folder named to the user comes from the error itself, so folderError must carry its
    // path, as FolderMaker's errors do here.
    const QString folder = folderError.userInfo().value(platform::Error::FilePathKey).toString();
    // The private-folder check answers EPERM for a link or another user's
    // folder, ENOTDIR for a link that leads nowhere or a file.
    const bool notPrivate = folderError.code() == EPERM || folderError.code() == ENOTDIR;
    showWarning(notPrivate ? formatted(refusedKey, {folder})
                           : formatted("TemporaryCopyFailed", {folder, folderError.localizedDescription()}),
                heading);
}

bool ZVPageTransfer::isPermissionError(const platform::Error &error)
{
    // Permission failures are told by their code, whatever their text says.
    if (error.domain() == ZVDeviceError::Domain)
        return error.code() == ZVDeviceError::PermissionDenied;
    // The domain is compared before the code because the same number means different things in
    // different domains. An error from any other domain is not taken for a permission failure.
    if (error.domain() == QLatin1String("NSPOSIXErrorDomain"))
        return error.code() == EACCES || error.code() == EPERM;
    return false;
}

bool ZVPageTransfer::isStorageUnavailable(const platform::Error &error)
{
    return error.code() == ZVDeviceError::StorageUnavailable;
}

QString ZVPageTransfer::storageUnavailableText(const char *failure)
{
    return QStringLiteral("%1, %2").arg(L("Current storage device unavailable"), L(failure));
}

void ZVPageTransfer::showStorageUnavailable(const char *failure)
{
    // One sentence, shown as the alert's only line: an alert without a
    // message text would open with an empty line.
    showWarning(QString(), storageUnavailableText(failure));
}

bool ZVPageTransfer::isOnSDCard(ZVRightViewController *page, const QString &phonePath)
{
    ZVDeviceClient *phone = page ? page->client() : nullptr;
    const ZVDirectoryFilePtr sdcard = phone ? phone->sdcardRootDir() : nullptr;
    // No phone, no SD card root or an empty path on either side answers false before the prefix
    // comparison is reached.
    if (!sdcard || sdcard->path().isEmpty() || phonePath.isEmpty())
        return false;
    return NSStringZVPath::lowercaseStringWithSlash(phonePath).startsWith(
        NSStringZVPath::lowercaseStringWithSlash(sdcard->path()));
}

QString ZVPageTransfer::nameOf(const QString &path)
{
    QString trimmed = path;
    // Trailing slashes would leave an empty last component: "/sdcard/DCIM//" is cut to
    // "/sdcard/DCIM" and gives DCIM. The size check keeps a lone "/" from being cut to nothing.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return NSStringZVPath::lastPathComponent(trimmed);
}

void ZVPageTransfer::postDiskspaceChanged()
{
    // The notification is posted with its name alone, so a listener has to fetch the new figures
    // itself.
    platform::NotificationCenter::defaultCenter().post(kUpdateDiskspaceInfoNotification);
}
