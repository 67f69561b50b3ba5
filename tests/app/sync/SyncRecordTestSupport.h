#pragma once
// Helpers for the tests of the sync item, errors and pre-processes: a record
// written into the item's real track folder as the session stores it, a phone
// bound to the shared phone device with its identity read, and text lists.

#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace syncrecordtest {

// A list of texts from plain literals.
inline QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// A session holding only what a stored record holds, with the times set.
class RecordSession : public ZVSyncSession
{
public:
    RecordSession(const QDateTime &start, const QDateTime &end)
    {
        m_startTime = start;
        m_endTime = end;
    }
};

inline ZVSyncFilePtr file(const QString &uniPath, const QString &checksum = QStringLiteral("00FF"))
{
    auto made = std::make_shared<ZVSyncFile>();
    made->setUniPath(uniPath);
    made->setType(1);
    made->setSize(1234);
    made->setChecksum(checksum);
    return made;
}

// The record's bytes, as the track writer stores them.
inline QByteArray recordBytes(const QDateTime &start, const QDateTime &end, const ZVSyncFileList &computerFiles,
                              const ZVSyncFileList &phoneFiles)
{
    RecordSession session(start, end);
    for (const ZVSyncFilePtr &f : computerFiles)
        session.filesDict1AfterSync()->insert(ZVSyncFile::lowerUniPathForUniPath(f->uniPath()), f);
    for (const ZVSyncFilePtr &f : phoneFiles)
        session.filesDict2AfterSync()->insert(ZVSyncFile::lowerUniPathForUniPath(f->uniPath()), f);
    return session.archivedData();
}

// Writes bytes as "<name>.db" in the item's track folder (made when missing)
// and answers the file's path.
inline QString writeRecordFile(const ZVSyncItemPtr &item, const QString &name, const QByteArray &bytes)
{
    const QString folder = ZVSynchManager::trackDirPathWithItem(item);
    EXPECT_FALSE(folder.isEmpty());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".db"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

inline QString writeRecord(const ZVSyncItemPtr &item, const QDateTime &start, const QDateTime &end = {},
                           const ZVSyncFileList &computerFiles = {}, const ZVSyncFileList &phoneFiles = {})
{
    return writeRecordFile(item, QString::number(start.toSecsSinceEpoch()),
                           recordBytes(start, end, computerFiles, phoneFiles));
}

// A simulated phone bound to the shared phone device, its identity read so
// that the phone device answers its id; unbound again when it goes.
class BoundPhone
{
public:
    explicit BoundPhone(const testsupport::SimulatedPhoneOptions &options = {}) : m_phone(options)
    {
        ZVSyncPhoneDevice::sharedInstance()->setClient(m_phone.client());
        m_phone.client()->updateDeviceInfoWithCallback([](const QVariantMap &, const platform::Error &) {});
        EXPECT_TRUE(testsupport::waitFor([] { return !ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty(); }));
    }
    ~BoundPhone() { ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr); }
    BoundPhone(const BoundPhone &) = delete;
    BoundPhone &operator=(const BoundPhone &) = delete;

    testsupport::SimulatedPhone &phone() { return m_phone; }

private:
    testsupport::SimulatedPhone m_phone;
};

inline ZVSyncItemPtr photoItem()
{
    return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                           ZVSyncPhoneDevice::sharedInstance(), 1);
}

} // namespace syncrecordtest
