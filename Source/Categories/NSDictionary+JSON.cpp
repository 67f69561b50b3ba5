#include "Categories/NSDictionary+JSON.h"

#include "Utils/ZVLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantHash>
#include <QVariantList>

#include <cmath>

namespace NSDictionaryJSON {

namespace {

// Checks what the JSON writer would otherwise turn silently into null: only
// texts, numbers, booleans, null, lists and dictionaries are written.
bool isRepresentable(const QVariant &value, QString *problem)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        if (std::isfinite(value.toDouble()))
            return true;
        *problem = QStringLiteral("Invalid number value (%1) in JSON write").arg(value.toDouble());
        return false;
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(),
                           [problem](const QVariant &item) { return isRepresentable(item, problem); });
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(),
                           [problem](const QVariant &item) { return isRepresentable(item, problem); });
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        return std::all_of(hash.cbegin(), hash.cend(),
                           [problem](const QVariant &item) { return isRepresentable(item, problem); });
    }
    default:
        *problem = QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
}

} // namespace

QString jsonString(const QVariantMap &dictionary)
{
    QString problem;
    if (!isRepresentable(QVariant(dictionary), &problem)) {
        ZVLogger::error(QStringLiteral("-[NSDictionary(JSON) jsonString] ") + problem);
        return QStringLiteral("{}");
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact));
}

} // namespace NSDictionaryJSON
