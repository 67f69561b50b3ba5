#pragma once
// What a photo sync synchronises: a pair of sync devices and a file type. An
// item is a small value object every caller builds afresh; it keeps no
// settings of its own. Its identity for all bookkeeping is `itemID()`, made
// from the two devices' UUIDs in sorted order and the type's title, so an item
// and its swapped twin, and the two-way and one-way items of one pair, share
// one id (and so can never run at the same time). The per-item settings (start
// type, scopes, real-time flag) are read through the shared ZVSynchManager on
// every call.
//
// Kinds: ZVSyncEqualItem (a full two-way sync) and ZVSyncUnequalItem (a
// one-way push of changed files, ZVSyncUnequalItem.h). The manager refuses a
// plain ZVSyncItem. Items are shared (ZVSyncItemPtr) and used on the main
// thread; the dates, the master device and the changed files are read and
// written whole under a lock.

#include "sync/ZVSyncDevice.h"

#include <QDateTime>
#include <QMetaType>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ZVDeviceClient;
class ZVSyncItem;
using ZVSyncItemPtr = std::shared_ptr<ZVSyncItem>;

class ZVSyncItem : public std::enable_shared_from_this<ZVSyncItem>
{
public:
    enum class Kind { Base, Equal, Unequal };

    // `itemWithDevice1:device2:fileType:`; the devices are kept in the order
    // given. File type 1 photos, 2 audio, 3 video; any other value is allowed.
    static ZVSyncItemPtr itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, qint64 fileType);
    ZVSyncItem(ZVSyncDevice *device1, ZVSyncDevice *device2, qint64 fileType);
    virtual ~ZVSyncItem();
    ZVSyncItem(const ZVSyncItem &) = delete;
    ZVSyncItem &operator=(const ZVSyncItem &) = delete;

    virtual Kind kind() const { return Kind::Base; }

    ZVSyncDevice *device1() const { return m_device1; }
    ZVSyncDevice *device2() const { return m_device2; }
    qint64 fileType() const { return m_fileType; }

    // "<smaller UUID>::<larger UUID>::<type title>"; the UUID part is empty
    // while either device has no UUID (so "::Photo" with no phone bound).
    QString itemID() const;
    // Same devices in the same places (not sorted) and the same type; the kind
    // and the master device are not compared.
    bool isEqual(const ZVSyncItem *other) const;
    // "{itemID=%@, device1=%@, device2=%@, scopes=%@}".
    QString description() const;

    // Read through ZVSynchManager with this item.
    qint64 startType() const;
    bool isRealTimeSync() const;
    std::optional<QStringList> scopes() const;
    void updateScopesWithScopes(const QStringList &scopes);

    // Fills the two dates from the newest stored sync record (null dates when
    // there is none), then calls the callback with the item.
    void updateSyncTimeWithCompletion(std::function<void(const ZVSyncItemPtr &)> completion);
    QDateTime lastSyncStartTime() const;
    void setLastSyncStartTime(const QDateTime &time);
    QDateTime lastSyncEndTime() const;
    void setLastSyncEndTime(const QDateTime &time);

    // Set by the manager's suspend; the step groups stop at the next group.
    bool cancel() const { return m_cancel; }
    void setCancel(bool cancel) { m_cancel = cancel; }

protected:
    mutable QMutex m_lock;

private:
    QPointer<ZVSyncDevice> m_device1;
    QPointer<ZVSyncDevice> m_device2;
    qint64 m_fileType = 0;
    QDateTime m_lastSyncStartTime;
    QDateTime m_lastSyncEndTime;
    bool m_cancel = false;
};

class ZVSyncEqualItem : public ZVSyncItem
{
public:
    static std::shared_ptr<ZVSyncEqualItem> itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2,
                                                                           qint64 fileType);
    using ZVSyncItem::ZVSyncItem;
    Kind kind() const override { return Kind::Equal; }
};

// Whether the connected phone can sync photo metadata (star, rotation, update
// time): its app version, cut at the first "-", is at least "4.1.0", compared
// as numbers component by component ("10.0" is above "9.1", "4.1" equals
// "4.1.0"). An empty version, or one that does not start with a number, is
// false.
struct ZVDeviceClientSupportPhotoMetaData
{
    static bool supportPhotoMetaData(const ZVDeviceClient *client);
    static bool supportPhotoMetaDataWithVersion(const QString &orvelloVersion);
};

Q_DECLARE_METATYPE(ZVSyncItemPtr)
