#pragma once
// Turning a list into a dictionary keyed by a property of each element, or by
// the elements themselves. Keys are the text form of the key value (a number
// as its decimal digits); a later element with an equal key replaces an
// earlier one. An element without a usable key is a caller error: it raises
// std::invalid_argument and no dictionary is made.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace NSArrayTransferDict {

// The assertion text of an element that cannot serve as a key.
extern const QString TransferDictAssertionDescription;

// For a dictionary element its entry under key; for an object or gadget its
// property of that name.
QVariantMap transferDictWithKey(const QVariantList &list, const QString &key);
QVariantMap transferDictUsingElementAsKeyWithDefaultValue(const QVariantList &list, const QVariant &value);

} // namespace NSArrayTransferDict
