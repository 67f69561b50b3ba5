#pragma once
// One side of a photo sync: the Mac photo library or the connected phone. A
// side has an identifier once it knows which library or phone it stands for.

#include <QObject>
#include <QString>

class ZVSyncDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString deviceUUID() const { return m_deviceUUID; }
    void setDeviceUUID(const QString &uuid) { m_deviceUUID = uuid; }

    // First component of a uniform path for the phone's internal storage
    // ("/ROOT__DIR/") and for its SD card ("/SDCARD__DIR/").
    static QString mockRootFoldername() { return QStringLiteral("ROOT__DIR"); }
    static QString mockSDCardFoldername() { return QStringLiteral("SDCARD__DIR"); }
    static QString mockRootDirPath() { return QStringLiteral("/%1/").arg(mockRootFoldername()); }
    static QString mockSDCardDirPath() { return QStringLiteral("/%1/").arg(mockSDCardFoldername()); }

private:
    QString m_deviceUUID;
};
