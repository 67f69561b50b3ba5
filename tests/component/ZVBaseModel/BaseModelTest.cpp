// Records: identity properties, property order, dictionaries, key-value
// assignment and the entity hooks.

#include "component/ZVDBModelConvertor/StorageTestRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Checks how records describe themselves through their meta-object and how values travel between
// properties, variant maps and JSON. Property listing comes first, because its order and its
// stopping point decide which names the other operations see. Later tests fill records from maps,
// write them out again and compare dictionaries, which covers many typed properties at once. Small
// subclasses override single hooks to show key renaming and the handling of unknown keys. This
// helper reduces the listed properties to their names, keeping their order.
QStringList propertyNames(const QMetaObject *cls)
{
    QStringList names;
    for (const ZVBaseModel::Property &p : ZVBaseModel::enumerateProperties(cls))
        names.append(p.name);
    return names;
}

TEST(BaseModelIdentityTest, FreshRecordHasRowIdZeroAndNoIdentity)
{
    StorageAllTypesRecord record;
    // Row id 0 and a null identity mark a record that has not been given either. In the dictionary
    // the two differ: the number is written even when 0, the null string is left out.
    EXPECT_EQ(record.autoincrement_id(), 0);
    EXPECT_TRUE(record.local_uuid().isNull());
    const QVariantMap dict = record.toDictionary();
    EXPECT_EQ(dict.value(QStringLiteral("autoincrement_id")), QVariant(qint64(0)));
    EXPECT_FALSE(dict.contains(QStringLiteral("local_uuid")));
    // Absent objects leave no entry, plain values always have one.
    EXPECT_FALSE(dict.contains(QStringLiteral("title")));
    EXPECT_FALSE(dict.contains(QStringLiteral("count")));
    EXPECT_FALSE(dict.contains(QStringLiteral("payload")));
    EXPECT_FALSE(dict.contains(QStringLiteral("modified")));
    EXPECT_EQ(dict.value(QStringLiteral("starred")), QVariant(false));
}

TEST(BaseModelPropertyOrderTest, OwnClassFirstBaseLast)
{
    const QStringList names = propertyNames(&StorageDerivedRecord::staticMetaObject);
    // Stops the test on a short list, since the index expressions below need enough entries to be
    // in range.
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.first(), QStringLiteral("note"));
    EXPECT_EQ(names.at(1), QStringLiteral("title"));
    // The two identity properties come from the base class and close the list even for a derived
    // record; an otherwise empty record has just these two.
    EXPECT_EQ(names.at(names.size() - 2), QStringLiteral("autoincrement_id"));
    EXPECT_EQ(names.last(), QStringLiteral("local_uuid"));
    EXPECT_FALSE(names.contains(QStringLiteral("objectName"))); // stops at the record base
    EXPECT_EQ(propertyNames(&StorageEmptyRecord::staticMetaObject),
              (QStringList{QStringLiteral("autoincrement_id"), QStringLiteral("local_uuid")}));
    // A class outside the record hierarchy gives an empty list, so a caller can pass a foreign
    // meta-object and get no names.
    EXPECT_TRUE(propertyNames(&StorageNotARecord::staticMetaObject).isEmpty());
}

TEST(BaseModelDictionaryTest, KeysSelectAndIgnoreProperties)
{
    StorageAllTypesRecord record;
    record.setLocal_uuid(QStringLiteral("U-1"));
    record.title = QStringLiteral("t");
    record.modified = QDateTime::fromMSecsSinceEpoch(1500);
    // The length is given explicitly because the data starts with a zero byte, at which the
    // constructor would otherwise stop.
    record.payload = QByteArray("\x00\x01", 2);

    // Asking for a name the record does not have adds no entry, not even an empty one.
    const QVariantMap only = record.toDictionaryWithKeys({QStringLiteral("title"), QStringLiteral("nothing")});
    EXPECT_EQ(only, (QVariantMap{{QStringLiteral("title"), QStringLiteral("t")}}));
    // An empty key list selects nothing; it does not mean "all properties".
    EXPECT_TRUE(record.toDictionaryWithKeys({}).isEmpty());

    const QVariantMap all = record.toDictionaryIgnoredKeys({QStringLiteral("title")});
    EXPECT_FALSE(all.contains(QStringLiteral("title")));
    EXPECT_EQ(all.value(QStringLiteral("local_uuid")), QVariant(QStringLiteral("U-1")));
    EXPECT_EQ(all.value(QStringLiteral("autoincrement_id")), QVariant(qint64(0)));
    // Values keep their types: dates stay dates, data stays data.
    EXPECT_EQ(all.value(QStringLiteral("modified")).metaType().id(), QMetaType::QDateTime);
    EXPECT_EQ(all.value(QStringLiteral("payload")), QVariant(QByteArray("\x00\x01", 2)));
}

TEST(BaseModelKeyValuesTest, InitWithKeyValuesAssignsAndConverts)
{
    // The values deliberately differ in type from the properties: text "12" becomes the integer
    // 12, integer 2 the double 2.0, and "AAE=" is base64 for the bytes 00 01. A date given as a
    // number counts seconds since the epoch, so 86400.5 becomes 86400500 ms. The unknown key is
    // passed over without disturbing the others.
    StorageAllTypesRecord record;
    record.initWithKeyValues({{QStringLiteral("local_uuid"), QStringLiteral("ID-7")},
                              {QStringLiteral("autoincrement_id"), 42},
                              {QStringLiteral("title"), QStringLiteral("hello")},
                              {QStringLiteral("count"), QStringLiteral("12")},
                              {QStringLiteral("ratio"), 2},
                              {QStringLiteral("intValue"), QStringLiteral("-3")},
                              {QStringLiteral("modified"), 86400.5},
                              {QStringLiteral("payload"), QStringLiteral("AAE=")},
                              {QStringLiteral("unknownKey"), 1}});
    EXPECT_EQ(record.local_uuid(), QStringLiteral("ID-7"));
    EXPECT_EQ(record.autoincrement_id(), 42);
    EXPECT_EQ(record.title, QStringLiteral("hello"));
    EXPECT_EQ(record.count, std::optional<qint64>(12));
    EXPECT_EQ(record.ratio, std::optional<double>(2.0));
    EXPECT_EQ(record.intValue, -3);
    EXPECT_EQ(record.modified, QDateTime::fromMSecsSinceEpoch(86400500));
    EXPECT_EQ(record.payload, QByteArray("\x00\x01", 2));
}

TEST(BaseModelKeyValuesTest, JsonDictionaryRoundTrips)
{
    StorageAllTypesRecord record;
    record.setLocal_uuid(QStringLiteral("J-1"));
    record.title = QStringLiteral("ünï");
    record.count = 5;
    record.flag = true;
    // These bytes are not valid UTF-8 and contain a zero, so they survive the trip only if the
    // data is encoded for JSON and not written as plain text.
    record.payload = QByteArray("\xff\x00z", 3);
    // Ends in 123 ms, so a conversion that dropped fractions of a second would show up in the
    // comparison.
    record.modified = QDateTime::fromMSecsSinceEpoch(1234567890123);
    record.doubleValue = 0.1;
    record.tags = {QStringLiteral("a"), QStringLiteral("b")};

    const QVariantMap json = record.toJsonDict();
    // Everything in it is JSON: it survives a trip through the JSON text.
    const QVariantMap parsed =
        QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(json)).toJson()).object().toVariantMap();
    StorageAllTypesRecord copy;
    copy.initWithKeyValues(parsed);
    // JSON has no date or byte type, so the copy can match only if assignment turns the JSON forms
    // back into the original types. Comparing dictionaries checks values and absent entries
    // together.
    EXPECT_EQ(copy.toDictionary(), record.toDictionary());

    EXPECT_EQ(record.toJsonDictWithKeys({QStringLiteral("count")}).keys(), QStringList{QStringLiteral("count")});
    EXPECT_FALSE(record.toJsonDictIgnoredKeys({QStringLiteral("tags")}).contains(QStringLiteral("tags")));
}

// Maps the property title to the external key "name" and answers with a null string for other
// properties.
class RenamingRecord : public StorageAllTypesRecord
{
public:
    QString keyFromPropertyName(const QString &name) const override
    {
        return name == QLatin1String("title") ? QStringLiteral("name") : QString();
    }
};

TEST(BaseModelKeyValuesTest, RenamedKeysAreUsedBothWays)
{
    RenamingRecord record;
    record.title = QStringLiteral("x");
    // On the way out the new key replaces the property name instead of being added beside it; on
    // the way in the same mapping leads "name" back to title.
    EXPECT_EQ(record.toJsonDict().value(QStringLiteral("name")), QVariant(QStringLiteral("x")));
    EXPECT_FALSE(record.toJsonDict().contains(QStringLiteral("title")));
    RenamingRecord other;
    other.initWithKeyValues({{QStringLiteral("name"), QStringLiteral("y")}});
    EXPECT_EQ(other.title, QStringLiteral("y"));
}

// Notes the key and then calls the base class, so the test sees both that the hook ran and what
// the normal handling does to the record.
class CountingUndefinedKeys : public StorageAllTypesRecord
{
public:
    void setValueForUndefinedKey(const QVariant &value, const QString &key) override
    {
        undefined.append(key);
        StorageAllTypesRecord::setValueForUndefinedKey(value, key);
    }
    QStringList undefined;
};

TEST(BaseModelKeyValuesTest, UndefinedKeysChangeNothing)
{
    CountingUndefinedKeys record;
    record.title = QStringLiteral("kept");
    const QVariantMap before = record.toDictionary();
    // "hash" is treated just like a name that does not exist: both reach the hook, in call order,
    // and the dictionary stays equal to the one taken before.
    record.setValueForKey(QStringLiteral("x"), QStringLiteral("hash"));
    record.setValueForKey(QStringLiteral("x"), QStringLiteral("noSuchProperty"));
    EXPECT_EQ(record.undefined, (QStringList{QStringLiteral("hash"), QStringLiteral("noSuchProperty")}));
    EXPECT_EQ(record.toDictionary(), before);
    // initWithKeyValues passes such entries over without asking.
    record.initWithKeyValues({{QStringLiteral("other"), 1}});
    // Still the two keys from the direct calls: bulk assignment did not reach the hook for
    // "other".
    EXPECT_EQ(record.undefined.size(), 2);
}

TEST(BaseModelKeyValuesTest, SettingNoneMakesObjectsAbsentAndPlainValuesZero)
{
    StorageAllTypesRecord record;
    record.title = QStringLiteral("t");
    record.count = 3;
    record.intValue = 9;
    // An invalid QVariant stands for "no value". What it leaves depends on the property: a null
    // string for title, an empty optional for count, and 0 for intValue, which has no absent
    // state.
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("count"), QStringLiteral("intValue")})
        record.setValueForKey(QVariant(), key);
    EXPECT_TRUE(record.title.isNull());
    EXPECT_FALSE(record.count.has_value());
    EXPECT_EQ(record.intValue, 0);
}

TEST(BaseModelClassSettingsTest, IgnoredNamesAreInheritedFromTheClassInfo)
{
    EXPECT_EQ(ZVBaseModel::dbtable_ignoredPropertyNames(&StorageAllTypesRecord::staticMetaObject),
              QStringList{QStringLiteral("tags")});
    // The derived record gives the same list as its parent, while the record base itself ignores
    // nothing.
    EXPECT_EQ(ZVBaseModel::dbtable_ignoredPropertyNames(&StorageDerivedRecord::staticMetaObject),
              QStringList{QStringLiteral("tags")});
    EXPECT_TRUE(ZVBaseModel::dbtable_ignoredPropertyNames(&ZVBaseModel::staticMetaObject).isEmpty());
}

TEST(BaseModelEntityHooksTest, BaseHooksAnswerNoneWithoutEndingTheProgram)
{
    auto record = std::make_shared<StorageAllTypesRecord>();
    // Both base hooks answer with a null pointer for a valid record, so code that calls them on a
    // class without its own version has to check the result.
    EXPECT_EQ(ZVBaseModel::entityWithModel(record), nullptr);
    EXPECT_EQ(ZVBaseModel::modelWithEntityConvertor(record, nullptr), nullptr);
}

TEST(BaseModelFactoryTest, MakesRecordsFromTheirClass)
{
    const auto record = ZVBaseModel::newModel(&StorageDerivedRecord::staticMetaObject);
    // Guards the dereference below, because the factory can answer null, as it does for the class
    // that is not a record.
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->metaObject()->className(), "StorageDerivedRecord");
    EXPECT_EQ(ZVBaseModel::newModel(&StorageNotARecord::staticMetaObject), nullptr);
    // The template form returns the concrete type, so note can be read without a cast, and the
    // values are already assigned when it returns.
    EXPECT_EQ(
        ZVBaseModel::modelWithKeyValues<StorageDerivedRecord>({{QStringLiteral("note"), QStringLiteral("n")}})->note,
        QStringLiteral("n"));
}

} // namespace
