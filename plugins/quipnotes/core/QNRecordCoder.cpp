/*
 * Turns note records and errors into CBOR values and back by walking Qt's property metadata, so a
 * new property on a record class needs no code here if both type switches handle its type.
 * encodeRecord sends each property through encodeProperty; decodeRecordOfClass checks the map and
 * its class name, builds a default record and fills it through decodeProperty. The two switches
 * mirror each other, so a type added to one needs its counterpart in the other. The only shared
 * state is constant after its first use.
 */
#include "core/QNRecordCoder.h"

#include "core/QNAttachModel.h"
#include "core/QNConditionModel.h"
#include "core/QNCountModel.h"
#include "core/QNGroupModel.h"
#include "core/QNTagMappingModel.h"
#include "core/QNTagModel.h"
#include "core/QuipnoteModel.h"

#include <QCborMap>
#include <QMetaProperty>

namespace QNRecordCoder {

namespace {

const QString ClassKey = QStringLiteral("class");
const QString PropertiesKey = QStringLiteral("properties");

// Only decoding consults this list: a record of a class left out of it would still encode, but
// would come back as null.
const QList<const QMetaObject *> &allowedClasses()
{
    static const QList<const QMetaObject *> classes = {
        &QuipnoteModel::staticMetaObject,    &QNAttachModel::staticMetaObject, &QNCountModel::staticMetaObject,
        &QNConditionModel::staticMetaObject, &QNGroupModel::staticMetaObject,  &QNTagModel::staticMetaObject,
        &QNTagMappingModel::staticMetaObject};
    return classes;
}

// Undefined marks a type that has no form here; encodeRecord then leaves the property out of the
// map instead of sending a placeholder.
QCborValue encodeProperty(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    // With all 64 bits set the value goes out as -1, and the cast in decodeProperty restores the
    // same bits.
    case QMetaType::ULongLong:
        // Masks keep every bit: the unsigned value travels in a signed word.
        return QCborValue(qint64(value.toULongLong()));
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        // Null and empty strings stay distinct across the connection, which matters to code that
        // tests a text with isNull(), as QuipnoteModel's merging does.
        return value.toString().isNull() ? QCborValue(QCborValue::Null) : QCborValue(value.toString());
    case QMetaType::QByteArray:
        return value.toByteArray().isNull() ? QCborValue(QCborValue::Null) : QCborValue(value.toByteArray());
    default:
        return QCborValue(QCborValue::Undefined);
    }
}

// The property's value from its CBOR form; an invalid QVariant when the form
// does not fit the property's type.
std::optional<QVariant> decodeProperty(const QMetaProperty &property, const QCborValue &value)
{
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        if (value.isBool())
            return QVariant(value.toBool());
        return std::nullopt;
    case QMetaType::Int:
        if (value.isInteger())
            return QVariant(int(value.toInteger()));
        return std::nullopt;
    case QMetaType::LongLong:
        if (value.isInteger())
            return QVariant(qint64(value.toInteger()));
        return std::nullopt;
    case QMetaType::ULongLong:
        if (value.isInteger())
            return QVariant(quint64(value.toInteger()));
        return std::nullopt;
    case QMetaType::Double:
        // A whole number is accepted for a double as well, so an integer 5 arrives as 5.0; the
        // other types take only their own CBOR form, plus null for strings and byte arrays.
        if (value.isDouble() || value.isInteger())
            return QVariant(value.toDouble());
        return std::nullopt;
    case QMetaType::QString:
        if (value.isString())
            return QVariant(value.toString());
        if (value.isNull())
            return QVariant(QString());
        return std::nullopt;
    case QMetaType::QByteArray:
        if (value.isByteArray())
            return QVariant(value.toByteArray());
        if (value.isNull())
            return QVariant(QByteArray());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

QStringList allowedClassNames()
{
    QStringList names;
    for (const QMetaObject *cls : allowedClasses())
        names.append(QString::fromLatin1(cls->className()));
    return names;
}

QCborValue encodeRecord(const QObject *record)
{
    if (!record)
        return QCborValue(QCborValue::Null);
    const QMetaObject *cls = record->metaObject();
    QCborMap properties;
    // Starting after QObject's own properties skips objectName, while those inherited from the
    // record's base class are still included.
    for (int i = QObject::staticMetaObject.propertyCount(); i < cls->propertyCount(); ++i) {
        const QMetaProperty property = cls->property(i);
        const QCborValue value = encodeProperty(property.read(record));
        if (!value.isUndefined())
            properties.insert(QString::fromLatin1(property.name()), value);
    }
    QCborMap map;
    map.insert(ClassKey, QString::fromLatin1(cls->className()));
    map.insert(PropertiesKey, properties);
    return map;
}

std::shared_ptr<QObject> decodeRecordOfClass(const QCborValue &value, const QMetaObject *cls)
{
    // The class is matched by the address of its meta-object, before anything in the map is read.
    if (!value.isMap() || !allowedClasses().contains(cls))
        return {};
    const QCborMap map = value.toMap();
    if (map.value(ClassKey).toString() != QString::fromLatin1(cls->className()))
        return {};
    const QCborValue properties = map.value(PropertiesKey);
    if (!properties.isMap())
        return {};
    // newInstance() needs a Q_INVOKABLE constructor callable without arguments and gives null
    // otherwise. Properties missing from the map keep the values this constructor set.
    std::shared_ptr<QObject> record(cls->newInstance());
    if (!record)
        return {};
    const QCborMap values = properties.toMap();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int index = cls->indexOfProperty(it.key().toString().toLatin1().constData());
        // An unknown name gives index -1 and objectName lies below the limit too, so both are
        // skipped without failing the record.
        if (index < QObject::staticMetaObject.propertyCount())
            continue; // a field this side does not know
        const QMetaProperty property = cls->property(index);
        const std::optional<QVariant> decoded = decodeProperty(property, it.value());
        // One value that does not fit drops the whole record, so a caller never gets a half-filled
        // one.
        if (!decoded || !property.write(record.get(), *decoded))
            return {};
    }
    return record;
}

// A null error becomes CBOR null, which decodeError, finding no map, turns into a
// default-constructed error.
QCborValue encodeError(const platform::Error &error)
{
    if (error.isNull())
        return QCborValue(QCborValue::Null);
    QCborMap map;
    map.insert(QStringLiteral("domain"), error.domain());
    map.insert(QStringLiteral("code"), error.code());
    map.insert(QStringLiteral("description"), error.localizedDescription());
    return map;
}

platform::Error decodeError(const QCborValue &value)
{
    if (!value.isMap())
        return {};
    const QCborMap map = value.toMap();
    return platform::Error::withDescription(map.value(QStringLiteral("domain")).toString(),
                                            map.value(QStringLiteral("code")).toInteger(),
                                            map.value(QStringLiteral("description")).toString());
}

} // namespace QNRecordCoder
