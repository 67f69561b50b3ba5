#pragma once
// How note records cross the connection to the note helper: each record is a
// CBOR map {"class": its class name, "properties": {name: value}} holding
// every declared property under its own name (the base record's two
// included). Decoding makes records only of the seven note record classes,
// and only of the class the receiver asks for; anything else (another class
// name, a property of the wrong type, a map that is no record) decodes to
// nothing, so a peer cannot make this process build objects it did not
// expect. Errors travel as {"domain", "code", "description"}. Stateless; any
// thread.

#include "platform/Error.h"

#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QObject>
#include <memory>

namespace QNRecordCoder {

// The class names the coder makes records of.
QStringList allowedClassNames();

QCborValue encodeRecord(const QObject *record);
// A record of exactly that class, or null.
std::shared_ptr<QObject> decodeRecordOfClass(const QCborValue &value, const QMetaObject *cls);

template <typename T>
QCborValue encode(const std::shared_ptr<T> &record)
{
    return record ? encodeRecord(record.get()) : QCborValue(QCborValue::Null);
}

template <typename T>
std::shared_ptr<T> decode(const QCborValue &value)
{
    return std::static_pointer_cast<T>(decodeRecordOfClass(value, &T::staticMetaObject));
}

template <typename T>
QCborValue encodeList(const QList<std::shared_ptr<T>> &records)
{
    QCborArray array;
    for (const auto &record : records)
        array.append(encodeRecord(record.get()));
    return array;
}

// The records of the list; nothing at all when one element is not a record
// of the class (a peer that sends one bad element is not trusted with the rest).
template <typename T>
std::optional<QList<std::shared_ptr<T>>> decodeList(const QCborValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<std::shared_ptr<T>> records;
    for (const QCborValue &element : value.toArray()) {
        auto record = decode<T>(element);
        if (!record)
            return std::nullopt;
        records.append(record);
    }
    return records;
}

// A field-by-field copy through the coder's property list.
template <typename T>
std::shared_ptr<T> copy(const T &record)
{
    return decode<T>(encodeRecord(&record));
}

QCborValue encodeError(const platform::Error &error);
platform::Error decodeError(const QCborValue &value);

} // namespace QNRecordCoder
