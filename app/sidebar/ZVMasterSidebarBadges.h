#pragma once
// The item counts shown as badges on the sidebar rows: counts asked of the
// phone, each remembered per phone in the standard defaults under
// "dev_<serial number>_<count key>" ("(null)" without a phone) so that a row
// can show the last count at once, and the counts of the Mac's photos and the
// voice notes, which others report. Counts are asked of the phone only for
// the maker's phones and only while "ShowLeftBadge" is on.
//
// A phone whose storage cannot be read (code 43 of the device framework)
// fails every count at once: the user sees one alert for the fault, saying
// what to do, and the affected rows show no count rather than a false 0.
// The counts come back when the storage does: at the next count that
// succeeds, at the next change of the phone's information, or when the phone
// is loaded again.
//
// Belongs to its sidebar view controller alone and reads the phone and the
// rows through it. Answers of the phone come on the main thread and are
// dropped once this object (and so its controller) is gone.
//
// Main thread only.

#include "platform/Error.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class ZVMasterSidebarViewController;
class ZVDeviceClient;

class ZVMasterSidebarBadges : public QObject
{
    Q_OBJECT

public:
    // Count keys of the counts others report or that are kept apart from the phone's rows.
    static inline const QString LocalPhotoBadgeKey = QStringLiteral("localPhotoBadge");
    static inline const QString QuipnotesBadgeKey = QStringLiteral("kQuipSidebarBadgeKey");
    static inline const QString PhonePhotoBadgeKey = QStringLiteral("phonePhotoBadge");

    explicit ZVMasterSidebarBadges(ZVMasterSidebarViewController *owner);

    // Asks the phone for the count of every counted row.
    void reloadBadge();
    void reloadBadgeForUrl(const QString &url, bool animation, bool useCache);
    // Counts the photos of the library on the computer (off the main thread)
    // and shows and remembers the count: the count saved by the photo page
    // is only as recent as the page's last load, and the library changes
    // without the page (a sync, another run).
    void recountLocalPhotos();
    // Remembers the voice-note count and shows it.
    void quipnoteCountDidChange(const QVariant &count);
    // The phone's information changed: while its storage was unreadable, count again.
    void deviceInfoChanged();
    // A phone was loaded or removed: a storage fault of an earlier phone is forgotten.
    void forgetStorageFault();
    bool storageUnavailable() const { return m_internalStorageFault || m_sdcardStorageFault; }

    QString savedInfoForKey(const QString &key) const;
    void saveInfoForKey(const QString &info, const QString &key);
    // "dev_<serial number>_<key>" of the loaded phone.
    QString savedInfoKey(const QString &key) const;

private:
    using CountAnswer = std::function<void(qint64 count, const platform::Error &error)>;

    bool countsFromPhone() const;
    // The answer, run on the main thread while this object exists and while
    // the internal storage is in the state it was in when the count was asked.
    CountAnswer onMainThread(CountAnswer answer);
    void recordFileCount(qint64 count);
    // Asks the client for the count of the row's content; the answer comes
    // on the main thread and is dropped when this object is gone.
    void countForUrl(ZVDeviceClient *client, const QString &url, CountAnswer answer);
    // Applies a count answer to the row of the URL.
    void applyCount(const QString &url, qint64 count, const platform::Error &error, bool fromBulk);
    void reloadFileBadge(bool fromBulk);

    enum class Storage { Internal, SDCard };
    static bool isStorageFault(const platform::Error &error);
    // Reports a counting error: a storage fault once per fault, anything else
    // as every device error is reported. Answers whether it was a storage fault.
    bool reportCountError(const platform::Error &error, Storage storage);
    // A count of the storage succeeded: when it was unreadable, every row is counted again.
    void storageAnswered(Storage storage);

    ZVMasterSidebarViewController *m_owner;
    bool m_internalStorageFault = false;
    bool m_sdcardStorageFault = false;
    // Changes whenever the internal storage goes or comes back.
    quint64 m_storageEpoch = 0;
    // Only the last library count asked for is shown.
    quint64 m_localPhotoCountRequest = 0;
};
