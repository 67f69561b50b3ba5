#pragma once
// The compact JSON text of a dictionary.

#include <QString>
#include <QVariantMap>

namespace NSDictionaryJSON {

// Compact JSON (no line breaks or indentation). A dictionary holding a value
// JSON cannot represent (a date, bytes, an object, a non-finite number …)
// gives "{}" after one ERROR line naming the offending value.
QString jsonString(const QVariantMap &dictionary);

} // namespace NSDictionaryJSON
