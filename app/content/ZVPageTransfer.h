#pragma once
// One transfer of a content page between this computer and the phone:
// import, export and save-as, delete, or download-and-open (one subclass
// each). A page's command makes one, start() marks the page busy and hands
// the transfer's steps (analysis, conflict, progress, finish) to the device
// client, and the finish step frees the page, ends the progress sheet and
// answers the page's hooks and the caller's completion.
//
// Guarantees:
// - The transfer's result (error, stop, counts, paths) is reported exactly
//   once, after the page's own finishing steps, also when the page went
//   away while the transfer ran (the page's steps are then skipped, as are
//   the caller's completion and the page's hooks).
// - The steps that ask the user or touch the page run on the main thread;
//   progress and per-file steps run on the client's worker thread and touch
//   only the shared record (ZVTransferContext, under its lock) and the
//   page's status forwarders, which move to the main thread themselves.
// - The transfer lives as long as the device client holds one of its steps.

#include "content/ZVTransferContext.h"
#include "content/ZVViewModel.h"
#include "platform/Callback.h"
#include "platform/Error.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ZVDeviceClient;
class ZVRightViewController;

class ZVPageTransfer : public std::enable_shared_from_this<ZVPageTransfer>
{
public:
    struct Result
    {
        // Empty on success.
        platform::Error error;
        // The user stopped it (a stopped deletion also carries its own error).
        bool stopped = false;
        // Files uploaded (as the client counts them), files written, items
        // deleted, or files fetched to open.
        quint64 count = 0;
        // Computer paths uploaded or written; the phone paths written to (beside
        // each upload), exported from, or deleted.
        QStringList hostPaths;
        QStringList devicePaths;
    };
    using ResultCallback = platform::Callback<void(const Result &result)>;

    // When the progress sheet's delayed step may show the sheet.
    enum PanelRule {
        // Import and export: not after the user answered Stop.
        PanelUnlessStopped = 0,
        // Export's counting phase: as above, and only while no sheet is up.
        PanelWhileCounting = 1,
        // Delete and download-and-open: whenever the transfer still runs.
        PanelWhileRunning = 2,
    };

    virtual ~ZVPageTransfer() = default;
    ZVPageTransfer(const ZVPageTransfer &) = delete;
    ZVPageTransfer &operator=(const ZVPageTransfer &) = delete;

    // Where the one result goes; set before start() to be sure to see it.
    void setResultCallback(const ResultCallback &callback) { m_resultCallback = callback; }
    // Marks the page busy and starts; the page must not be running another.
    void start();
    bool isReported() const { return m_reported; }

    ZVRightViewController *page() const { return m_page.data(); }
    const std::shared_ptr<ZVTransferContext> &context() const { return m_context; }

    // The progress step shared by the kinds: once the sheet is up, shows the
    // done share, sizes and (after three seconds outside questions and
    // before 90 %) the speed; false once the user pressed Stop.
    static bool reportProgress(ZVRightViewController *page, ZVTransferContext &context, const QString &title,
                               const QString &fileName, quint64 bytesDone);

    // Texts and sounds shared with the page's own commands.
    static QString L(const char *key);
    // Fills the "%@" and "%d" places of a localized format, in order.
    static QString formatted(const char *key, const QStringList &arguments);
    // A text that tells how many files were copied whole before a stop: the
    // key's own for several, the key with ".One" for one, and with ".None"
    // for none, which says nothing of them. The arguments are the text's
    // other places; the count goes in before arguments[countAt].
    static QString formattedWithCopiedCount(const char *key, QStringList arguments, qsizetype countAt, quint64 copied);
    // Tells that phone files could not be copied into the application's
    // temporary folder to be opened or previewed, under the given heading:
    // a folder there that is not the user's own private one (a link, another
    // user's folder or a file in its place) is told with the text of
    // refusedKey, any other failure with the system's reason. folderError is
    // FolderMaker's error for the folder.
    static void showTemporaryCopyRefused(const QString &heading, const char *refusedKey,
                                         const platform::Error &folderError);
    // Plays the named sound when the user keeps sound effects on.
    static void playSound(const QString &name);
    // Tells the window that the phone's free space changed.
    static void postDiskspaceChanged();

protected:
    explicit ZVPageTransfer(ZVRightViewController *page);

    // Hands the steps to the client (never null).
    virtual void run(ZVDeviceClient *phone) = 0;
    // Ends a transfer that found no phone to talk to.
    virtual void failWithoutPhone(const platform::Error &error) = 0;

    // Frees the page (spinner off, not busy) and ends the sheet when it was shown.
    void releasePage();
    // Reports the result, once; later calls do nothing.
    void report(const Result &result);
    // Runs the page's finishing steps now when the page is still there
    // (bound to the page, so they are dropped once it has gone).
    void onPage(const std::function<void(ZVRightViewController *page)> &steps);
    // Schedules the delayed progress-sheet step (on the precise timer).
    void scheduleProgressPanel(const QString &title, const QString &fileName, PanelRule rule);
    // Asks the conflict question of this transfer with its own remembered
    // "Apply to All" answer; plays the conflict sound once per transfer.
    void askConflict(const QStringList &titles, const QList<qint32> &codes, bool withCheckbox, const QString &hostPath,
                     const QString &itemName, qint32 *answer);
    // Advises the cable for a large transfer over Wi-Fi, unless told not to.
    void warnAboutLargeWifiTransfer(quint64 totalBytes);
    // Reads the badges of the page's row and of the file row again.
    void reloadBadges();

    // A warning with an OK button; the message is its first line, left out
    // when empty.
    static void showWarning(const QString &informative, const QString &message = QString());
    static void showPlainMessage(const QString &message, const QString &title);
    static bool isPermissionError(const platform::Error &error);
    static bool isStorageUnavailable(const platform::Error &error);
    // "The storage of the phone is not available, <failure>", the one line
    // of the warning showStorageUnavailable() shows.
    static QString storageUnavailableText(const char *failure);
    static void showStorageUnavailable(const char *failure);
    // Whether a phone path lies on the SD card of the page's phone (in the
    // phone's case-insensitive path form).
    static bool isOnSDCard(ZVRightViewController *page, const QString &phonePath);
    // The last component of a phone or computer path, without trailing slashes.
    static QString nameOf(const QString &path);
    QStringList lockedHostPaths() const;
    QStringList lockedDevicePaths() const;
    // The file whose copy failed, where it was going, and how many files
    // were copied whole: what the user is told of a transfer cut short.
    struct Unfinished
    {
        QString file;
        QString target;
        qsizetype written = 0;
    };
    Unfinished lockedUnfinished() const;

    QPointer<ZVRightViewController> m_page;
    std::shared_ptr<ZVTransferContext> m_context;

private:
    ResultCallback m_resultCallback;
    bool m_reported = false;
};
