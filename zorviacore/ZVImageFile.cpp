/*
 * Builds the compact JSON text for a photo's attributes, such as
 * {"orientation":90,"star":true,"updateTime":5}; QJsonObject keeps its keys sorted, so the order
 * written in the code does not matter.
 */
#include "zorviacore/ZVImageFile.h"

#include <QJsonDocument>
#include <QJsonObject>

QString ZVImageFile::imageFileExtDataWithStarredOrientationUpdateTime(bool starred, qint64 orientation,
                                                                      qint64 updateTime)
{
    const QJsonObject object{{QStringLiteral("star"), starred},
                             {QStringLiteral("orientation"), orientation},
                             {QStringLiteral("updateTime"), updateTime}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
