#pragma once
// A file taking part in a photo sync: where it is (its uniform path, under
// "/ROOT__DIR/" or "/SDCARD__DIR/", and its real path), what it is (checksum,
// size, dates), how it changed (2 add, 3 delete, 4 modify, 5 metadata,
// 6 file and metadata) and its metadata. A value record.

#include "sync/ZVSyncFileMetaData.h"
#include "zorviacore/ZVFile.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ZVDeviceClient;

class ZVSyncFile
{
public:
    // The sync file of a phone file: its uniform path (the file's own when it
    // has one, else its path rebased on the client's storage roots), paths,
    // checksum, size, dates and the metadata of its extra data. A path outside
    // the phone's storage gives an empty uniform path.
    static ZVSyncFile transformFromFileClient(const ZVFilePtr &file, ZVDeviceClient *client);

    QString uniPath() const { return m_uniPath; }
    void setUniPath(const QString &uniPath) { m_uniPath = uniPath; }
    QString path() const { return m_path; }
    QString checksum() const { return m_checksum; }
    qint64 size() const { return m_size; }
    QDateTime createdDate() const { return m_createdDate; }
    QDateTime modifiedDate() const { return m_modifiedDate; }
    int changedType() const { return m_changedType; }
    void setChangedType(int type) { m_changedType = type; }
    const std::optional<ZVSyncFileMetaData> &metaData() const { return m_metaData; }
    void setMetaData(const std::optional<ZVSyncFileMetaData> &metaData) { m_metaData = metaData; }

private:
    QString m_uniPath;
    QString m_path;
    QString m_checksum;
    qint64 m_size = 0;
    QDateTime m_createdDate;
    QDateTime m_modifiedDate;
    int m_changedType = 0;
    std::optional<ZVSyncFileMetaData> m_metaData;
};
