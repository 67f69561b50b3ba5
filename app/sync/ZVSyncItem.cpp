#include "sync/ZVSyncItem.h"

#include "sync/ZVSyncDevice.h"

ZVSyncItem ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, int fileType)
{
    ZVSyncItem item;
    item.m_device1 = device1;
    item.m_device2 = device2;
    item.m_fileType = fileType;
    return item;
}

QString ZVSyncItem::itemIdentifier() const
{
    const auto className = [](ZVSyncDevice *device) {
        return device ? QString::fromLatin1(device->metaObject()->className()) : QString();
    };
    return QStringLiteral("%1-%2-%3").arg(className(m_device1), className(m_device2)).arg(m_fileType);
}
