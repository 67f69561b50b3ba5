#pragma once
// A sync pairing of two sides and a file type (1 = photos). Two items with the
// same pair and type have the same identifier.

#include <QPointer>
#include <QString>

class ZVSyncDevice;

class ZVSyncItem
{
public:
    static ZVSyncItem itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, int fileType);

    ZVSyncDevice *device1() const { return m_device1; }
    ZVSyncDevice *device2() const { return m_device2; }
    int fileType() const { return m_fileType; }
    // "<class of side 1>-<class of side 2>-<file type>".
    QString itemIdentifier() const;

private:
    QPointer<ZVSyncDevice> m_device1;
    QPointer<ZVSyncDevice> m_device2;
    int m_fileType = 0;
};
