#pragma once
// The stored form of a metadata record: one row of the table
// "ZVSyncFileMetaData" in a device's metaDatas.db. The record itself is a
// plain value (a plan holds hundreds of thousands), so the store maps it
// through this row class, whose properties are the table's columns in the
// order the table has always had them; the three related-file fields get no
// column. A row carries the record's values both ways unchanged, including
// the row id and stable identity.

#include "ZVBaseModel/ZVBaseModel.h"
#include "sync/ZVSyncFileMetaData.h"

class ZVSyncFileMetaDataRow : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString uniPath MEMBER m_uniPath)
    Q_PROPERTY(qint64 starred MEMBER m_starred)
    Q_PROPERTY(quint64 rotation MEMBER m_rotation)
    Q_PROPERTY(double updateTime MEMBER m_updateTime)
    Q_PROPERTY(double relatedFileCreateTime MEMBER m_relatedFileCreateTime)
    Q_PROPERTY(QString relatedFileChecksum MEMBER m_relatedFileChecksum)
    Q_PROPERTY(qint64 relatedFileSize MEMBER m_relatedFileSize)
    Q_PROPERTY(double relatedFileDelTime MEMBER m_relatedFileDelTime)
    Q_PROPERTY(double width MEMBER m_width)
    Q_PROPERTY(double height MEMBER m_height)
    Q_PROPERTY(double takenTime MEMBER m_takenTime)
    Q_CLASSINFO("dbtable_name", "ZVSyncFileMetaData")
    Q_CLASSINFO("dbtable_ignoredPropertyNames", "relatedFileChecksum,relatedFileSize,relatedFileCreateTime")

public:
    // The values of a new record (a column left NULL keeps them).
    Q_INVOKABLE explicit ZVSyncFileMetaDataRow(QObject *parent = nullptr);

    static std::shared_ptr<ZVSyncFileMetaDataRow> rowWithRecord(const ZVSyncFileMetaData &record);
    // A plain record with every value of the row.
    ZVSyncFileMetaDataPtr record() const;

private:
    QString m_uniPath;
    qint64 m_starred = ZVSyncFileMetaData::StarredUnset;
    quint64 m_rotation = ZVSyncFileMetaData::RotationUnset;
    double m_updateTime = 0;
    double m_relatedFileCreateTime = 0;
    QString m_relatedFileChecksum;
    qint64 m_relatedFileSize = 0;
    double m_relatedFileDelTime = 0;
    double m_width = 0;
    double m_height = 0;
    double m_takenTime = 0;
};
using ZVSyncFileMetaDataRowPtr = std::shared_ptr<ZVSyncFileMetaDataRow>;
