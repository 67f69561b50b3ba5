#pragma once
// The root of every record that is stored in a SQLite table through
// ZVDBModelConvertor or handed to another process by property name. It gives
// each record its two identity properties (`autoincrement_id`, the row id, and
// `local_uuid`, the stable identity), the conversion to and from dictionaries,
// and the class-level list of properties that get no table column.
//
// How a record class declares itself:
//
//     class ZVAccountModel : public ZVBaseModel
//     {
//         Q_OBJECT
//         Q_PROPERTY(QString accountID MEMBER m_accountID)
//         Q_PROPERTY(std::optional<qint64> vipLevel MEMBER m_vipLevel)
//         Q_PROPERTY(QDateTime loginDate READ loginDate WRITE setLoginDate)
//         Q_PROPERTY(QByteArray avatar MEMBER m_avatar)
//         Q_PROPERTY(bool autoLogin MEMBER m_autoLogin)
//         Q_CLASSINFO("dbtable_ignoredPropertyNames", "avatar")
//     public:
//         Q_INVOKABLE explicit ZVAccountModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}
//         ...
//     };
//
// - Q_OBJECT is required: the class's QMetaObject is its "class object". The
//   table of the class is named after it, so record classes live in the global
//   namespace.
// - A Q_INVOKABLE default constructor lets the mapper make records of a class
//   it only knows by its QMetaObject (ZVBaseModel::newModel).
// - Every Q_PROPERTY needs a way to write it (MEMBER or WRITE). The property
//   types and their column types are listed in ZVPropertyTypeConst.h: QString
//   for text, std::optional<int|qint64|double|bool> for number objects,
//   QByteArray for data, QDateTime for dates, and the plain numbers. A null
//   QString/QByteArray, an invalid QDateTime, std::nullopt, a null object
//   pointer and an empty list or map are "absent".
// - Q_CLASSINFO("dbtable_ignoredPropertyNames", "a,b") names properties that
//   get no column and are never written; a subclass inherits its parent's
//   list unless it declares its own.
// - A record stored through a separate entity record declares
//       static std::shared_ptr<Self> modelWithEntityConvertor(const std::shared_ptr<Entity> &, ZVDBModelConvertor *);
//   and its entity class
//       static std::shared_ptr<Entity> entityWithModel(const std::shared_ptr<Self> &);
//   The base versions only report the missing override.
//
// Properties are enumerated with the record's own class first, in declaration
// order, then each superclass up to ZVBaseModel, so `autoincrement_id` and
// `local_uuid` come last. Records are shared values (std::shared_ptr) without
// a QObject parent; a record is used by one thread at a time.

#include "ZVBaseModel/ZVPropertyTypeConst.h"

#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class ZVDBModelConvertor;

class ZVBaseModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 autoincrement_id READ autoincrement_id WRITE setAutoincrement_id)
    Q_PROPERTY(QString local_uuid READ local_uuid WRITE setLocal_uuid)

public:
    // One enumerated property of a record class.
    struct Property
    {
        QString name;
        QMetaProperty metaProperty;
        ZVPropertyType type;
    };

    Q_INVOKABLE explicit ZVBaseModel(QObject *parent = nullptr);
    ~ZVBaseModel() override;

    qint64 autoincrement_id() const { return m_autoincrementId; }
    void setAutoincrement_id(qint64 value) { m_autoincrementId = value; }
    QString local_uuid() const { return m_localUuid; }
    void setLocal_uuid(const QString &value) { m_localUuid = value; }

    // True for ZVBaseModel and every class derived from it.
    static bool isModelClass(const QMetaObject *cls);
    // A new record of the class with its default values; null when the class is
    // not a record class or has no Q_INVOKABLE default constructor.
    static std::shared_ptr<ZVBaseModel> newModel(const QMetaObject *cls);
    template <typename T>
    static std::shared_ptr<T> modelWithKeyValues(const QVariantMap &keyValues)
    {
        auto model = std::make_shared<T>();
        model->initWithKeyValues(keyValues);
        return model;
    }

    // The properties of the class, own class first, ZVBaseModel's last. The list
    // is made once per class and lives as long as the process.
    static const QList<Property> &enumerateProperties(const QMetaObject *cls);
    const QList<Property> &properties() const { return enumerateProperties(metaObject()); }
    static const Property *propertyNamed(const QMetaObject *cls, const QString &name);

    // Assigns every property whose name (or keyFromPropertyName) is a key of the
    // dictionary, converting the value to the property's type; other entries
    // are passed over. Text given for a data property is read as Base64 (the
    // form toJsonDict writes), a number for a date as seconds since 1970.
    ZVBaseModel &initWithKeyValues(const QVariantMap &keyValues);

    // Key-based reading: the value in its dictionary form (below), or an invalid
    // QVariant when it is absent or the key names no property.
    QVariant valueForKey(const QString &key) const;
    // Key-based assignment; a key that names no property goes to
    // setValueForUndefinedKey.
    void setValueForKey(const QVariant &value, const QString &key);
    // Ignores the key; logs every key but "description", "debugDescription" and
    // "hash" at DEBUG level.
    virtual void setValueForUndefinedKey(const QVariant &value, const QString &key);

    // The value of one property in dictionary form: text, data and dates as
    // they are, number objects and plain values as plain numbers (enumerations
    // as integers); an invalid QVariant for an absent value.
    QVariant readProperty(const Property &property) const;
    // Converts the value to the property's type and writes it; an invalid
    // QVariant makes an object property absent and a plain value 0. Answers
    // false when the value cannot be converted (the property is then unchanged).
    bool writeProperty(const Property &property, const QVariant &value);

    // name → value of every enumerated property with a present value; values
    // are not converted (dates stay dates, data stays data).
    QVariantMap toDictionary() const { return toDictionaryIgnoredKeys({}); }
    QVariantMap toDictionaryWithKeys(const QStringList &keys) const;
    QVariantMap toDictionaryIgnoredKeys(const QStringList &keys) const;

    // The same in JSON-ready form (QJsonObject::fromVariantMap gives the JSON):
    // dates as seconds since 1970, data as Base64 text, records held by a
    // property as nested dictionaries. Keys follow keyFromPropertyName.
    QVariantMap toJsonDict() const { return toJsonDictIgnoredKeys({}); }
    QVariantMap toJsonDictWithKeys(const QStringList &keys) const;
    QVariantMap toJsonDictIgnoredKeys(const QStringList &keys) const;

    // The dictionary key of a property for the JSON-ready forms and
    // initWithKeyValues; a null QString (the base's answer) keeps the name.
    virtual QString keyFromPropertyName(const QString &propertyName) const;

    // Names of the properties that get no table column (Q_CLASSINFO above).
    static QStringList dbtable_ignoredPropertyNames(const QMetaObject *cls);
    QStringList dbtable_ignoredPropertyNames() const { return dbtable_ignoredPropertyNames(metaObject()); }

    // Entity hooks; see the class comment. The base versions report the
    // missing override at CRITICAL level and answer null.
    static std::shared_ptr<ZVBaseModel> modelWithEntityConvertor(const std::shared_ptr<ZVBaseModel> &entity,
                                                                 ZVDBModelConvertor *convertor);
    static std::shared_ptr<ZVBaseModel> entityWithModel(const std::shared_ptr<ZVBaseModel> &model);

private:
    QVariantMap dictionary(const QStringList &keys, bool keep, bool jsonReady) const;

    qint64 m_autoincrementId = 0;
    QString m_localUuid;
};
