/*
 * Keeps the badge counts of the sidebar rows current. A reload asks the client for a count, and
 * the answer passes through onMainThread, which drops it when the storage epoch has moved since
 * the asking. What gets through goes to applyCount, or to the file row's own lambdas, which set
 * the badge, log usage and, for a single-row refresh, save the number. Errors go to
 * reportCountError, which raises a fault flag and blanks rows; successes go to storageAnswered,
 * which clears the flag and schedules a full reload.
 */
#include "sidebar/ZVMasterSidebarBadges.h"

#include "Utils/ZVLogger.h"
#include "common/NSError+VTExtension.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "shell/TDUsage.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"

#include <QPointer>
#include <memory>

using Pointer = ZVMasterSidebarViewModel::Pointer;
using Sidebar = ZVMasterSidebarViewController;

namespace {

// What a device row counts: its saved-count key, its usage sub-tag (none for
// downloads) and the log line of a bulk count.
struct CountedRow
{
    QString url;
    QString countKey;
    QString subTag;
    QString loadedLine;
};

// Built on the first call and then kept for the life of the program, so the pointers that
// countedRow hands out into it stay valid. The list must not be changed once built.
const QList<CountedRow> &countedRows()
{
    static const QList<CountedRow> rows = {
        {Sidebar::SidebarPhonePicture, ZVMasterSidebarBadges::PhonePhotoBadgeKey, QStringLiteral("PICTURE_COUNTS"),
         QStringLiteral("photo count loaded")},
        {Sidebar::SidebarAudio, QStringLiteral("audioBadge"), QStringLiteral("AUDIO_COUNTS"),
         QStringLiteral("audio count loaded")},
        {Sidebar::SidebarVideo, QStringLiteral("videoBadge"), QStringLiteral("VIDEO_COUNTS"),
         QStringLiteral("video count loaded")},
        {Sidebar::SidebarDownload, QStringLiteral("downloadBadge"), QString(), QStringLiteral("download count loaded")},
        {Sidebar::SidebarFile, QStringLiteral("fileBadge"), QStringLiteral("FILE_COUNTS"),
         QStringLiteral("file count loaded")},
        {Sidebar::SidebarClipboard, QStringLiteral("clipboardBadge"), QStringLiteral("CLIPBOARD_COUNTS"),
         QStringLiteral("clipboard count loaded")},
    };
    return rows;
}

// Gives nullptr for a URL whose count does not come from the phone, such as the local pictures.
// reloadFileBadge uses the result for the file URL without a test, so that entry has to stay in
// the table.
const CountedRow *countedRow(const QString &url)
{
    for (const CountedRow &row : countedRows()) {
        if (row.url == url)
            return &row;
    }
    return nullptr;
}

} // namespace

ZVMasterSidebarBadges::ZVMasterSidebarBadges(ZVMasterSidebarViewController *owner) : m_owner(owner) {}

QString ZVMasterSidebarBadges::savedInfoKey(const QString &key) const
{
    const ZVGenericDevicePtr device = m_owner->client() ? m_owner->client()->device() : ZVGenericDevicePtr();
    // For serial number "A1" and key "audioBadge" this gives "dev_A1_audioBadge". The serial
    // number is read at each call, so a saved count belongs to the phone loaded at that moment.
    return QStringLiteral("dev_%1_%2").arg(device ? device->serialNumber() : QStringLiteral("(null)"), key);
}

QString ZVMasterSidebarBadges::savedInfoForKey(const QString &key) const
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(savedInfoKey(key));
    // A null string means that nothing was ever saved, which callers tell from a saved "0" with
    // isNull().
    return value.isValid() ? value.toString() : QString();
}

void ZVMasterSidebarBadges::saveInfoForKey(const QString &info, const QString &key)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(info, savedInfoKey(key));
    defaults.synchronize();
}

bool ZVMasterSidebarBadges::countsFromPhone() const
{
    return m_owner->client() && m_owner->client()->device() && m_owner->client()->device()->isOrvelloDevice() &&
           ZVMasterSidebarCellView::showsBadges();
}

ZVMasterSidebarBadges::CountAnswer ZVMasterSidebarBadges::onMainThread(CountAnswer answer)
{
    // Bound to this object, which goes with its controller: the answer comes on
    // the main thread, never after the controller has gone. A count read before
    // the storage went (or came back) says nothing of the storage now: applied,
    // it would show a count under a fault, or clear a fault that holds.
    const quint64 epoch = m_storageEpoch;
    return ZVDeviceClient::CountCallback(
        this, [this, epoch, answer = std::move(answer)](qint64 count, const platform::Error &error) {
            // A count asked in epoch 3 and answered in epoch 4 ends here without a call, so
            // whoever moves the epoch must also see to the loading state of the rows that were
            // waiting.
            if (epoch == m_storageEpoch)
                answer(count, error);
        });
}

void ZVMasterSidebarBadges::countForUrl(ZVDeviceClient *client, const QString &url, CountAnswer answer)
{
    // Wrapped before any request goes out, because the epoch is taken at this point and has to be
    // that of the asking, not of the answer.
    const CountAnswer deliver = onMainThread(std::move(answer));
    const auto libraryCount = [deliver](const QString &key) {
        // Turns a library listing into the size of the one list named by the key. On an error the
        // listing is not looked at and 0 goes along with the error.
        return [deliver, key](const ZVFileListMap &result, const platform::Error &error) {
            deliver(error ? 0 : result.value(key).size(), error);
        };
    };
    // The file row is absent because reloadFileBadge counts it over two storages. For it, or for
    // any other URL not named here, no request is made and the answer never runs.
    if (url == Sidebar::SidebarPhonePicture)
        client->fetchPhotoLibraryWithCallback(libraryCount(QStringLiteral("photos")));
    else if (url == Sidebar::SidebarAudio)
        client->fetchAudioLibraryWithCallback(libraryCount(QStringLiteral("songs")));
    else if (url == Sidebar::SidebarVideo)
        client->fetchVideoLibraryWithCallback(libraryCount(QStringLiteral("allVideos")));
    else if (url == Sidebar::SidebarDownload)
        client->countFilesInDownload(deliver);
    else if (url == Sidebar::SidebarClipboard)
        client->countClipboards(deliver);
}

void ZVMasterSidebarBadges::applyCount(const QString &url, qint64 count, const platform::Error &error, bool fromBulk)
{
    const CountedRow *counted = countedRow(url);
    const Pointer row = m_owner->entityForUrl(url);
    if (!counted || !row)
        return;
    // An answered count ends the loading state, except on the phone's photo row, which goes on
    // showing it while a photo sync runs.
    row->setLoading(url == Sidebar::SidebarPhonePicture ? m_owner->isPhotoSyncIng() : false);
    // The call also does the reporting, so the branch below for other errors has nothing left to
    // report.
    if (error && reportCountError(error, Storage::Internal)) {
        // Not known while the storage cannot be read; nothing is stored.
        row->setBadge(-1);
    } else if (error) {
        row->setBadge(0);
        // Of the failed counts only the download row's 0 is saved, and only for a single-row
        // refresh. The other rows keep their last good number in the defaults, and a later cached
        // reload shows that one.
        if (!fromBulk && url == Sidebar::SidebarDownload)
            saveInfoForKey(QStringLiteral("0"), counted->countKey);
    } else {
        // The clipboard is not read from the storage: its answer says nothing of it.
        if (url != Sidebar::SidebarClipboard)
            storageAnswered(Storage::Internal);
        if (fromBulk)
            ZVLogger::information(counted->loadedLine);
        row->setBadge(count);
        // Downloads have no sub-tag and so are not logged as usage.
        if (!counted->subTag.isEmpty())
            TDUsage::logTag(QStringLiteral("SIDEBAR_EVENT"), counted->subTag, QVariant(), count, 2);
        // Bulk counts are shown but not saved; the saved numbers come from single-row refreshes.
        if (!fromBulk)
            saveInfoForKey(QString::number(count), counted->countKey);
    }
    m_owner->reloadData();
}

void ZVMasterSidebarBadges::recordFileCount(qint64 count)
{
    TDUsage::logTag(QStringLiteral("SIDEBAR_EVENT"), QStringLiteral("FILE_COUNTS"), QVariant(), count, 2);
}

// Counts internal storage and, if there is one, the SD card into a single badge. The bulk way asks
// them one after the other and saves nothing; the refresh asks both together and saves the sum.
void ZVMasterSidebarBadges::reloadFileBadge(bool fromBulk)
{
    // Held weakly because the bulk way uses the client again after the first answer, when it may
    // be gone.
    QPointer<ZVDeviceClient> client = m_owner->client();
    if (!client)
        return;
    const bool hasSDCard = client->sdcardRootDir() != nullptr;
    const QString countKey = countedRow(Sidebar::SidebarFile)->countKey;

    if (fromBulk) {
        // The SD card is counted once internal storage has answered.
        client->countFilesInRoot(onMainThread([this, client, hasSDCard](qint64 n, const platform::Error &error) {
            const Pointer row = m_owner->entityForUrl(Sidebar::SidebarFile);
            if (!row)
                return;
            // The count ends here with internal storage alone when that failed, when there is no
            // card, or when the client has gone in the meantime.
            if (error || !hasSDCard || !client) {
                if (error)
                    row->setBadge(reportCountError(error, Storage::Internal) ? -1 : 0);
                else {
                    storageAnswered(Storage::Internal);
                    ZVLogger::information(QStringLiteral("file count loaded"));
                    row->setBadge(n);
                }
                row->setLoading(false);
                if (!error)
                    recordFileCount(n);
                m_owner->reloadData();
                return;
            }
            // Must come before the card is asked: it may move the epoch, and the card's answer
            // would be dropped if onMainThread had taken the old one.
            storageAnswered(Storage::Internal);
            client->countFilesInSDCardRoot(onMainThread([this, n](qint64 m, const platform::Error &sdError) {
                const Pointer row = m_owner->entityForUrl(Sidebar::SidebarFile);
                if (!row)
                    return;
                row->setLoading(false);
                if (sdError) {
                    ZVLogger::information(QStringLiteral("sdcard count load failed"));
                    reportCountError(sdError, Storage::SDCard);
                    // A failed card does not spoil the internal count, which is shown alone.
                    row->setBadge(n);
                } else {
                    storageAnswered(Storage::SDCard);
                    ZVLogger::information(QStringLiteral("file and sdcard count loaded"));
                    // With 120 items in internal storage and 30 on the card the badge is 150.
                    row->setBadge(n + m);
                }
                // Reads back what was just set, so the log gets n or n + m, whichever is shown.
                recordFileCount(row->badge());
                m_owner->reloadData();
            }));
        }));
        return;
    }

    // A refresh asks both storages at once; whichever answers last completes the sum.
    struct Counters
    {
        // -1 stands for "not answered", since 0 is a valid count of an empty storage.
        qint64 internal = -1;
        qint64 sdcard = -1;
    };
    // Shared by both answers, which arrive after this method has returned.
    auto counters = std::make_shared<Counters>();
    const auto answer = [this, counters, hasSDCard, countKey](bool internal, qint64 count,
                                                              const platform::Error &error) {
        const Pointer row = m_owner->entityForUrl(Sidebar::SidebarFile);
        if (!row)
            return;
        row->setLoading(false);
        if (error) {
            const bool storageFault = reportCountError(error, internal ? Storage::Internal : Storage::SDCard);
            // An SD-card error keeps the internal count or the earlier badge.
            if (internal)
                row->setBadge(storageFault ? -1 : 0);
        } else {
            // If this ends an internal fault the epoch moves, and a card answer still on its way
            // is dropped. The sum then stays open here, and the scheduled reload fills the badge.
            storageAnswered(internal ? Storage::Internal : Storage::SDCard);
            (internal ? counters->internal : counters->sdcard) = count;
            const qint64 other = internal ? counters->sdcard : counters->internal;
            // With a card, the first answer finds the other count at -1 and changes no badge. If
            // 120 comes first and 30 second, the second one writes 150. A storage that failed
            // leaves its counter at -1, so no partial sum is shown as a total or saved. Without a
            // card the internal count is the total at once.
            if (!hasSDCard || other >= 0) {
                const qint64 total = hasSDCard ? counters->internal + counters->sdcard : count;
                row->setBadge(total);
                saveInfoForKey(QString::number(total), countKey);
                recordFileCount(total);
            }
        }
        m_owner->reloadData();
    };
    client->countFilesInRoot(
        onMainThread([answer](qint64 n, const platform::Error &error) { answer(true, n, error); }));
    if (hasSDCard)
        client->countFilesInSDCardRoot(
            onMainThread([answer](qint64 m, const platform::Error &error) { answer(false, m, error); }));
}

void ZVMasterSidebarBadges::reloadBadge()
{
    if (!countsFromPhone())
        return;
    ZVLogger::information(QStringLiteral("prepare reload badge"));
    QStringList urls = {Sidebar::SidebarPhonePicture, Sidebar::SidebarAudio, Sidebar::SidebarVideo,
                        Sidebar::SidebarDownload, Sidebar::SidebarFile};
    if (m_owner->hasClipboard())
        urls.append(Sidebar::SidebarClipboard);
    for (const QString &url : urls) {
        // A row missing from the sidebar is still counted; applyCount then finds no row and drops
        // the number.
        if (const Pointer row = m_owner->entityForUrl(url)) {
            row->setProgress(-1);
            row->setLoading(true);
        }
        if (url == Sidebar::SidebarFile)
            reloadFileBadge(true);
        else
            countForUrl(m_owner->client(), url, [this, url](qint64 count, const platform::Error &error) {
                applyCount(url, count, error, true);
            });
    }
    m_owner->reloadData();
}

// Refreshes one row. Local pictures and voice notes are served first, from saved numbers, because
// they need no phone; their URLs are not in the counted table, so they leave at the lookup further
// down. Phone rows take the saved count if allowed and present, and otherwise ask the phone.
void ZVMasterSidebarBadges::reloadBadgeForUrl(const QString &url, bool animation, bool useCache)
{
    const Pointer row = m_owner->entityForUrl(url);
    if (url == Sidebar::SidebarLocalPicture && row) {
        const QString saved = savedInfoForKey(LocalPhotoBadgeKey);
        // A saved "0" is a valid cached count; only a null string means there is none.
        const bool cached = useCache && !saved.isNull();
        // Without the cache the library is counted again; until that answers
        // the row keeps the count it shows (a refused import changed nothing).
        if (cached)
            row->setBadge(saved.toLongLong());
        row->setProgress(-1);
        row->setLoading(animation);
        m_owner->reloadData();
        if (!cached)
            recountLocalPhotos();
    } else if (url == Sidebar::SidebarQuipnotes && row) {
        row->setProgress(-1);
        // With nothing saved the null string converts to 0, so the row shows 0 rather than a blank
        // badge.
        row->setBadge(savedInfoForKey(QuipnotesBadgeKey).toLongLong());
        row->setLoading(animation);
        m_owner->reloadData();
    }
    if (!countsFromPhone())
        return;
    if (animation && row) {
        row->setLoading(true);
        m_owner->reloadData();
    }
    const CountedRow *counted = countedRow(url);
    if (!counted)
        return;
    const QString saved = savedInfoForKey(counted->countKey);
    // A cached count ends the refresh here and the phone is not asked.
    if (useCache && !saved.isNull()) {
        if (row) {
            row->setBadge(saved.toLongLong());
            row->setLoading(url == Sidebar::SidebarPhonePicture ? m_owner->isPhotoSyncIng() : false);
            m_owner->reloadData();
        }
        return;
    }
    if (url == Sidebar::SidebarFile) {
        reloadFileBadge(false);
        return;
    }
    countForUrl(m_owner->client(), url,
                [this, url](qint64 count, const platform::Error &error) { applyCount(url, count, error, false); });
}

bool ZVMasterSidebarBadges::isStorageFault(const platform::Error &error)
{
    // The code alone is not enough, as another error domain may use the same number for something
    // else.
    return error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::StorageUnavailable;
}

bool ZVMasterSidebarBadges::reportCountError(const platform::Error &error, Storage storage)
{
    if (!isStorageFault(error)) {
        // An ordinary error leaves both fault flags as they are, so it neither starts nor ends a
        // storage fault.
        NSErrorVTExtension::processError(error);
        return false;
    }
    ZVLogger::warning(QStringLiteral("The phone's storage cannot be read: %1").arg(error.description()));
    // Every count of a phone fails together when its storage goes: the user
    // hears of the fault once, not once per count.
    const bool alreadyKnown = storageUnavailable();
    // Entered only when internal storage changes from readable to unreadable. A repeated failure
    // does not blank the rows again, and a card fault leaves the other rows' counts alone.
    if (storage == Storage::Internal && !m_internalStorageFault) {
        // No count read from the storage holds any more, not only the one that failed.
        // Counts asked before the fault are not waited for: their answers are dropped.
        ++m_storageEpoch;
        for (const CountedRow &counted : countedRows()) {
            const Pointer row = m_owner->entityForUrl(counted.url);
            if (!row || counted.url == Sidebar::SidebarClipboard)
                continue;
            row->setBadge(-1);
            // The loading state has to end here, because the answers that would have ended it are
            // now dropped.
            row->setLoading(counted.url == Sidebar::SidebarPhonePicture ? m_owner->isPhotoSyncIng() : false);
        }
        m_owner->reloadData();
    }
    (storage == Storage::Internal ? m_internalStorageFault : m_sdcardStorageFault) = true;
    // Either flag silences the alert: a card fault that follows an internal one sets its own flag
    // but opens no second alert. The earlier state therefore had to be read before the flag was
    // set.
    if (alreadyKnown)
        return true;
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("SidebarStorageUnavailable"));
    alert.informative = platform::L(QStringLiteral("SidebarStorageUnavailableAdvice"));
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
    return true;
}

void ZVMasterSidebarBadges::storageAnswered(Storage storage)
{
    bool &fault = storage == Storage::Internal ? m_internalStorageFault : m_sdcardStorageFault;
    // The usual case: without a fault a success changes nothing, which also keeps the reload
    // scheduled below from scheduling another.
    if (!fault)
        return;
    // Cleared before the reload is scheduled, so that the successful answers of that reload find
    // no fault.
    fault = false;
    // Counts asked while it was unreadable are dropped: the round below asks every row again.
    if (storage == Storage::Internal)
        ++m_storageEpoch;
    ZVLogger::information(QStringLiteral("The phone's storage can be read again"));
    // The other rows lost their counts with the fault; they are counted again
    // once this answer has been applied.
    platform::Dispatch::main([this] { reloadBadge(); }, this);
}

void ZVMasterSidebarBadges::deviceInfoChanged()
{
    if (storageUnavailable())
        reloadBadge();
}

void ZVMasterSidebarBadges::forgetStorageFault()
{
    // Moved even when no fault is set, so that counts still on their way from the earlier phone
    // are not applied to the next one.
    ++m_storageEpoch;
    m_internalStorageFault = false;
    m_sdcardStorageFault = false;
}

void ZVMasterSidebarBadges::recountLocalPhotos()
{
    // Numbers the requests: if 7 and 8 are both running, the answer of 7 is dropped even when it
    // arrives last.
    const quint64 request = ++m_localPhotoCountRequest;
    // Read here on the main thread and passed by value, so the background work needs nothing from
    // this object.
    const QString photoDir = ZVPhotoLocalDataProvider::libraryPhotoDirPath();
    QPointer<ZVMasterSidebarBadges> self(this);
    platform::Dispatch::global([self, request, photoDir] {
        const qsizetype count = ZVPhotoLocalDataProvider::libraryPhotoCount(photoDir);
        // The weak pointer is read on the main thread only, where this object goes.
        platform::Dispatch::main([self, request, count] {
            if (!self || request != self->m_localPhotoCountRequest)
                return;
            // Saved before the row is looked up, so the number is kept even if the sidebar has no
            // such row now.
            self->saveInfoForKey(QString::number(count), LocalPhotoBadgeKey);
            if (const Pointer row = self->m_owner->entityForUrl(Sidebar::SidebarLocalPicture)) {
                row->setBadge(count);
                row->setLoading(false);
                self->m_owner->reloadData();
            }
        });
    });
}

void ZVMasterSidebarBadges::quipnoteCountDidChange(const QVariant &count)
{
    // Must be saved first, since the reload below takes the number from the defaults and not from
    // the argument.
    saveInfoForKey(count.toString(), QuipnotesBadgeKey);
    reloadBadgeForUrl(Sidebar::SidebarQuipnotes, false, true);
}
