#pragma once
// The outcome of moving one file of the Mac library into another album
// folder: the file before the move, the file as it lies after it (none when
// the move failed) and whether it succeeded.

#include <memory>

class ZVSyncFile;
using ZVSyncFilePtr = std::shared_ptr<ZVSyncFile>;

class ZVSyncFileMoveResult
{
public:
    bool isSuccess() const { return m_isSuccess; }
    void setIsSuccess(bool success) { m_isSuccess = success; }
    ZVSyncFilePtr srcSyncFile() const { return m_srcSyncFile; }
    void setSrcSyncFile(const ZVSyncFilePtr &file) { m_srcSyncFile = file; }
    ZVSyncFilePtr dstSyncFile() const { return m_dstSyncFile; }
    void setDstSyncFile(const ZVSyncFilePtr &file) { m_dstSyncFile = file; }

private:
    bool m_isSuccess = false;
    ZVSyncFilePtr m_srcSyncFile;
    ZVSyncFilePtr m_dstSyncFile;
};
using ZVSyncFileMoveResultPtr = std::shared_ptr<ZVSyncFileMoveResult>;
