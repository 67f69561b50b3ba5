#pragma once
// The item counts shown as badges on the sidebar rows: counts asked of the
// phone, each remembered per phone in the standard defaults under
// "dev_<serial number>_<count key>" ("(null)" without a phone) so that a row
// can show the last count at once, and the counts of the Mac's photos and the
// voice notes, which others report. Counts are asked of the phone only for
// the maker's phones and only while "ShowLeftBadge" is on.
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
    // Remembers the voice-note count and shows it.
    void quipnoteCountDidChange(const QVariant &count);

    QString savedInfoForKey(const QString &key) const;
    void saveInfoForKey(const QString &info, const QString &key);
    // "dev_<serial number>_<key>" of the loaded phone.
    QString savedInfoKey(const QString &key) const;

private:
    using CountAnswer = std::function<void(qint64 count, const platform::Error &error)>;

    bool countsFromPhone() const;
    // The answer, run on the main thread while this object exists.
    CountAnswer onMainThread(CountAnswer answer);
    void recordFileCount(qint64 count);
    // Asks the client for the count of the row's content; the answer comes
    // on the main thread and is dropped when this object is gone.
    void countForUrl(ZVDeviceClient *client, const QString &url, CountAnswer answer);
    // Applies a count answer to the row of the URL.
    void applyCount(const QString &url, qint64 count, const platform::Error &error, bool fromBulk);
    void reloadFileBadge(bool fromBulk);

    ZVMasterSidebarViewController *m_owner;
};
