/*
 * Copies a metadata record field by field into a table row and back. rowWithRecord() and record()
 * have to list the same fields, because one left out of either would silently fall back to its
 * default. The none flag is not carried, so a record read back is always plain.
 */
#include "sync/ZVSyncFileMetaDataRow.h"

// Takes the time from a temporary record, so both classes share one source for the current time.
ZVSyncFileMetaDataRow::ZVSyncFileMetaDataRow(QObject *parent)
    : ZVBaseModel(parent), m_updateTime(ZVSyncFileMetaData().updateTime())
{}

ZVSyncFileMetaDataRowPtr ZVSyncFileMetaDataRow::rowWithRecord(const ZVSyncFileMetaData &record)
{
    auto row = std::make_shared<ZVSyncFileMetaDataRow>();
    row->m_uniPath = record.uniPath();
    row->m_starred = record.starred();
    row->m_rotation = record.rotation();
    row->m_updateTime = record.updateTime();
    row->m_relatedFileCreateTime = record.relatedFileCreateTime();
    row->m_relatedFileChecksum = record.relatedFileChecksum();
    row->m_relatedFileSize = record.relatedFileSize();
    row->m_relatedFileDelTime = record.relatedFileDelTime();
    row->m_width = record.width();
    row->m_height = record.height();
    row->m_takenTime = record.takenTime();
    // The row identity is not among this class's own members, so it goes through the inherited
    // accessors.
    row->setLocal_uuid(record.local_uuid());
    row->setAutoincrement_id(record.autoincrement_id());
    return row;
}

ZVSyncFileMetaDataPtr ZVSyncFileMetaDataRow::record() const
{
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(m_uniPath);
    record->setStarred(m_starred);
    record->setRotation(m_rotation);
    record->setUpdateTime(m_updateTime);
    record->setRelatedFileCreateTime(m_relatedFileCreateTime);
    record->setRelatedFileChecksum(m_relatedFileChecksum);
    record->setRelatedFileSize(m_relatedFileSize);
    record->setRelatedFileDelTime(m_relatedFileDelTime);
    record->setWidth(m_width);
    record->setHeight(m_height);
    record->setTakenTime(m_takenTime);
    record->setLocal_uuid(local_uuid());
    record->setAutoincrement_id(autoincrement_id());
    return record;
}
