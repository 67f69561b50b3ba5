#pragma once
// The one way the foundation writes a value into a text or a log line: a
// number as its decimal digits, a text as itself, a missing value as
// "(null)", lists and dictionaries in the bracketed multi-line layout. File
// identity hashes are computed over these texts, so the layout of numbers and
// texts must never change.

#include <QString>
#include <QVariant>

namespace NSObjectDescription {

// The broad kind of a value, as texts, keys and JSON tell values apart.
enum class ValueKind { Null, Boolean, Integer, UnsignedInteger, Real, Text, List, Dictionary, Date, Bytes, Other };
ValueKind kindOf(const QVariant &value);

// The description of one value: "(null)" for an invalid or null value, "1"/"0"
// for a boolean, decimal digits for integers, the shortest round-trip form
// for a floating-point number, the text itself for a string.
QString description(const QVariant &value);

} // namespace NSObjectDescription
