#pragma once
// Record classes the storage tests store. Their tables are named after them.

#include "ZVBaseModel/ZVBaseModel.h"

#include <QDateTime>
#include <QStringList>

// One property of every storable kind, and one that gets no column.
class StorageAllTypesRecord : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(std::optional<qint64> count MEMBER count)
    Q_PROPERTY(std::optional<double> ratio MEMBER ratio)
    Q_PROPERTY(std::optional<int> smallCount MEMBER smallCount)
    Q_PROPERTY(std::optional<bool> flag MEMBER flag)
    Q_PROPERTY(QByteArray payload MEMBER payload)
    Q_PROPERTY(QDateTime modified MEMBER modified)
    Q_PROPERTY(bool starred MEMBER starred)
    Q_PROPERTY(char grade MEMBER grade)
    Q_PROPERTY(short shortValue MEMBER shortValue)
    Q_PROPERTY(ushort ushortValue MEMBER ushortValue)
    Q_PROPERTY(int intValue MEMBER intValue)
    Q_PROPERTY(uint uintValue MEMBER uintValue)
    Q_PROPERTY(long longValue MEMBER longValue)
    Q_PROPERTY(qint64 int64Value MEMBER int64Value)
    Q_PROPERTY(quint64 uint64Value MEMBER uint64Value)
    Q_PROPERTY(float floatValue MEMBER floatValue)
    Q_PROPERTY(double doubleValue MEMBER doubleValue)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_CLASSINFO("dbtable_ignoredPropertyNames", "tags")
public:
    Q_INVOKABLE explicit StorageAllTypesRecord(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    QString title;
    std::optional<qint64> count;
    std::optional<double> ratio;
    std::optional<int> smallCount;
    std::optional<bool> flag;
    QByteArray payload;
    QDateTime modified;
    bool starred = false;
    char grade = 0;
    short shortValue = 0;
    ushort ushortValue = 0;
    int intValue = 0;
    uint uintValue = 0;
    long longValue = 0;
    qint64 int64Value = 0;
    quint64 uint64Value = 0;
    float floatValue = 0;
    double doubleValue = 0;
    QStringList tags;
};

// A record class derived from another record class: its own property comes
// first, then the parent's, then the base's.
class StorageDerivedRecord : public StorageAllTypesRecord
{
    Q_OBJECT
    Q_PROPERTY(QString note MEMBER note)
public:
    Q_INVOKABLE explicit StorageDerivedRecord(QObject *parent = nullptr) : StorageAllTypesRecord(parent) {}
    QString note;
};

// A record with a list property it does not ignore: the list gets no column.
class StorageListRecord : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariantList items MEMBER items)
    Q_PROPERTY(qint64 size MEMBER size)
public:
    Q_INVOKABLE explicit StorageListRecord(QObject *parent = nullptr) : ZVBaseModel(parent) {}
    QString name;
    QVariantList items;
    qint64 size = 0;
};

// A record class with no property of its own.
class StorageEmptyRecord : public ZVBaseModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit StorageEmptyRecord(QObject *parent = nullptr) : ZVBaseModel(parent) {}
};

// Only the record class named "VKModel" may be updated by another column.
class VKModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString vkey MEMBER vkey)
    Q_PROPERTY(QString text MEMBER text)
public:
    Q_INVOKABLE explicit VKModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}
    QString vkey;
    QString text;
};

// Not a record class.
class StorageNotARecord : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
public:
    Q_INVOKABLE explicit StorageNotARecord(QObject *parent = nullptr) : QObject(parent) {}
    QString name;
};
