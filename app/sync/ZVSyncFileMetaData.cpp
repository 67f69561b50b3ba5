#include "sync/ZVSyncFileMetaData.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<ZVSyncFileMetaData> ZVSyncFileMetaData::metaDataWithExtData(const QString &extData)
{
    if (extData.trimmed().isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(extData.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString star = QStringLiteral("star");
    const QString orientation = QStringLiteral("orientation");
    const QString updateTime = QStringLiteral("updateTime");
    if (!object.contains(star) && !object.contains(orientation) && !object.contains(updateTime))
        return std::nullopt;
    ZVSyncFileMetaData meta;
    meta.setStar(object.value(star).toVariant().toInt() != 0);
    meta.setOrientation(object.value(orientation).toVariant().toInt());
    meta.setUpdateTime(object.value(updateTime).toVariant().toLongLong());
    return meta;
}
