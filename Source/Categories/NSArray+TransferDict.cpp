/*
 * Builds maps whose keys are the text of a value taken from each element or of the element itself.
 * Both builders pass that value through keyText, which throws for a kind that cannot be a key; the
 * map under construction is local, so the caller gets a complete map or none.
 */
#include "Categories/NSArray+TransferDict.h"

#include "Categories/NSObject+Description.h"

#include <QMetaProperty>
#include <QObject>

#include <stdexcept>

namespace NSArrayTransferDict {

const QString TransferDictAssertionDescription =
    QStringLiteral("array transfer dict assert failure\uFF0C not conforms <NSCopying> protocol");

namespace {

// Tries map, hash, QObject pointer and gadget in turn; a missing entry or property gives an
// invalid QVariant instead of an error.
QVariant valueForKey(const QVariant &element, const QString &key)
{
    if (element.typeId() == QMetaType::QVariantMap)
        return element.toMap().value(key);
    if (element.typeId() == QMetaType::QVariantHash)
        return element.toHash().value(key);
    const QByteArray name = key.toUtf8();
    // property() also finds dynamic properties, which the gadget branch below cannot have.
    if (element.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject *object = element.value<QObject *>();
        return object ? object->property(name.constData()) : QVariant();
    }
    if (const QMetaObject *meta = element.metaType().metaObject()) {
        const int index = meta->indexOfProperty(name.constData());
        if (index >= 0)
            return meta->property(index).readOnGadget(element.constData());
    }
    return {};
}

// Texts and numbers serve as keys; anything else cannot.
QString keyText(const QVariant &keyValue)
{
    using NSObjectDescription::ValueKind;
    // Distinct values can share a text: the integer 1 and the string "1" both become the key "1".
    switch (NSObjectDescription::kindOf(keyValue)) {
    case ValueKind::Text:
    case ValueKind::Boolean:
    case ValueKind::Integer:
    case ValueKind::UnsignedInteger:
    case ValueKind::Real:
        return NSObjectDescription::description(keyValue);
    default:
        throw std::invalid_argument(TransferDictAssertionDescription.toStdString());
    }
}

} // namespace

QVariantMap transferDictWithKey(const QVariantList &list, const QString &key)
{
    QVariantMap dictionary;
    // insert replaces, so of two elements with key value 7 the later one stays under "7".
    for (const QVariant &element : list)
        dictionary.insert(keyText(valueForKey(element, key)), element);
    return dictionary;
}

QVariantMap transferDictUsingElementAsKeyWithDefaultValue(const QVariantList &list, const QVariant &value)
{
    QVariantMap dictionary;
    // The value is checked only when there is an element to store it for; an empty list gives an
    // empty map whatever the value.
    if (!list.isEmpty() && !value.isValid())
        throw std::invalid_argument(TransferDictAssertionDescription.toStdString());
    for (const QVariant &element : list)
        dictionary.insert(keyText(element), value);
    return dictionary;
}

} // namespace NSArrayTransferDict
