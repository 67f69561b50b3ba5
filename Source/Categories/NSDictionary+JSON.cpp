/*
 * Turns a dictionary into JSON in two passes: a recursive check of the whole tree, then the
 * conversion by Qt. Nothing is converted until the check has passed, so a single bad value deep
 * inside replaces the entire output.
 */
#include "Categories/NSDictionary+JSON.h"

#include "Categories/NSObject+Description.h"
#include "Utils/ZVLogger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace NSDictionaryJSON {

namespace {

// Checks what the JSON writer would otherwise turn silently into null: only
// texts, numbers, booleans, null, lists and dictionaries are written.
bool isRepresentable(const QVariant &value, QString *problem)
{
    using NSObjectDescription::ValueKind;
    // Recurses into each element and stops at the first failure, so problem describes only that
    // one; an empty container passes.
    const auto allRepresentable = [problem](const auto &values) {
        return std::all_of(values.cbegin(), values.cend(),
                           [problem](const QVariant &item) { return isRepresentable(item, problem); });
    };
    switch (NSObjectDescription::kindOf(value)) {
    case ValueKind::Null:
    case ValueKind::Boolean:
    case ValueKind::Integer:
    case ValueKind::UnsignedInteger:
    case ValueKind::Text:
        return true;
    case ValueKind::Real:
        // JSON has no notation for NaN or the infinities.
        if (std::isfinite(value.toDouble()))
            return true;
        *problem = QStringLiteral("Invalid number value (%1) in JSON write").arg(value.toDouble());
        return false;
    case ValueKind::List:
        return allRepresentable(value.toList());
    case ValueKind::Dictionary:
        return allRepresentable(value.toMap());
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
        // An empty dictionary also gives this text, so only the log line tells the two cases
        // apart.
        return QStringLiteral("{}");
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact));
}

} // namespace NSDictionaryJSON
