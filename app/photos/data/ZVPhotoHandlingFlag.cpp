/*
 * Keeps one set of transfer flags for the whole process, created on the first shareInstance()
 * call.
 */
#include "photos/data/ZVPhotoHandlingFlag.h"

ZVPhotoHandlingFlag *ZVPhotoHandlingFlag::shareInstance()
{
    static ZVPhotoHandlingFlag instance;
    return &instance;
}

bool ZVPhotoHandlingFlag::hasHandlingOperation() const
{
    return m_localDel || m_phoneDel || m_localExport || m_phoneExport || m_localImport || m_phoneImport;
}
