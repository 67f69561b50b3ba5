/*
 * Moves values between a record's Qt properties and dictionaries, going by the meta-object rather
 * than by per-class code. Each class's property list is built once and kept in a locked
 * process-wide cache; reading, writing and dictionary building all walk that list. Incoming values
 * pass through initWithKeyValues or setValueForKey to writeProperty, which converts them to the
 * property's exact type, with Numeric as the common step for numbers. Outgoing values pass through
 * readProperty, where an invalid QVariant means absent, and then through jsonReady when JSON form
 * is asked for. The list of properties without a table column has a cache of its own.
 */
#include "ZVBaseModel/ZVBaseModel.h"

#include "Utils/ZVLogger.h"

#include <QDateTime>
#include <QLocale>
#include <QReadWriteLock>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// A plain number taken from any value form; text is parsed in the C locale.
struct Numeric
{
    // While this is false the other fields carry no meaning, so callers test it before they use a
    // number.
    bool ok = false;
    // Selects the field that holds the number: real when true, integer when false. Whole numbers
    // stay out of double, which cannot hold every integer above 2^53.
    bool isReal = false;
    qint64 integer = 0;
    double real = 0;
};

// Reads the raw bytes of an enumeration held in a variant, because its size and signedness are
// known only at run time. The signedness decides how small types widen: the byte 0xC8 gives 200
// for an unsigned enumeration and -56 for a signed one. A size other than 1, 2, 4 or 8 gives 0.
qint64 enumerationValue(const QVariant &v)
{
    const QMetaType type = v.metaType();
    const bool isUnsigned = type.flags().testFlag(QMetaType::IsUnsignedEnumeration);
    switch (type.sizeOf()) {
    case 1:
        return isUnsigned ? qint64(*static_cast<const quint8 *>(v.constData()))
                          : qint64(*static_cast<const qint8 *>(v.constData()));
    case 2:
        return isUnsigned ? qint64(*static_cast<const quint16 *>(v.constData()))
                          : qint64(*static_cast<const qint16 *>(v.constData()));
    case 4:
        return isUnsigned ? qint64(*static_cast<const quint32 *>(v.constData()))
                          : qint64(*static_cast<const qint32 *>(v.constData()));
    // At full width no widening takes place, so signed and unsigned share one read and the bit
    // pattern is kept.
    case 8:
        return *static_cast<const qint64 *>(v.constData());
    default:
        return 0;
    }
}

// Tries an integer first, then a real, then the words true, yes, false and no in any letter case.
// The order keeps long integers exact: "9007199254740993" would lose its last digit as a double.
// "12.5" fails the integer step and becomes the real 12.5, and " Yes " is trimmed and becomes the
// integer 1. Empty or other text leaves ok false.
Numeric numericFromText(const QString &text)
{
    Numeric n;
    const QString trimmed = text.trimmed();
    n.integer = trimmed.toLongLong(&n.ok);
    if (n.ok)
        return n;
    n.real = trimmed.toDouble(&n.ok); // QString::toDouble always reads the C locale
    n.isReal = n.ok;
    if (!n.ok && (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                  trimmed.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)) {
        n.ok = true;
        n.integer = 1;
    } else if (!n.ok && (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                         trimmed.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)) {
        // The integer is still 0 from the failed parse, which is the value wanted for false and
        // no.
        n.ok = true;
    }
    return n;
}

// Sorts a value by its type id first, then handles the kinds whose ids are given at run time:
// enumerations and number objects. What remains is asked for a double if Qt can convert it. A
// value with no numeric reading comes back with ok false.
Numeric numericOf(const QVariant &v)
{
    Numeric n;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        n.ok = true;
        n.integer = v.toLongLong();
        return n;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        n.ok = true;
        n.integer = static_cast<qint64>(v.toULongLong()); // bit pattern, read back unchanged
        return n;
    case QMetaType::Float:
    case QMetaType::Double:
        n.ok = n.isReal = true;
        n.real = v.toDouble();
        return n;
    case QMetaType::QString:
        return numericFromText(v.toString());
    case QMetaType::QByteArray:
        return numericFromText(QString::fromUtf8(v.toByteArray()));
    default:
        break;
    }
    if (v.metaType().flags().testFlag(QMetaType::IsEnumeration)) {
        n.ok = true;
        n.integer = enumerationValue(v);
        return n;
    }
    // An empty number object and a value of another type both unwrap to an invalid variant, so
    // validity decides whether to recurse. The recursion is one step deep, because unwrap gives
    // back a plain int, qint64, double or bool.
    const QVariant number = ZVNumberObject::unwrap(v);
    if (number.isValid())
        return numericOf(number);
    if (v.isValid() && v.canConvert<double>()) {
        n.real = v.toDouble(&n.ok);
        n.isReal = n.ok;
    }
    return n;
}

// Gives the whole part of a number: 2.7 becomes 2 and -2.7 becomes -2. NaN, infinities and
// magnitudes from 9.2e18 up give 0, since casting a double outside the qint64 range is undefined
// in C++; the limit lies just under the maximum of about 9.22e18.
qint64 integerOf(const Numeric &n)
{
    if (!n.isReal)
        return n.integer;
    if (!std::isfinite(n.real) || std::fabs(n.real) >= 9.2e18)
        return 0;
    return static_cast<qint64>(n.real); // truncation toward zero
}

// Builds the variant with the property's own metatype, so the later write needs no further
// conversion. The cast to T keeps the low bits of a value that does not fit: 300 for an unsigned
// char becomes 44.
template <typename T>
QVariant integerVariant(QMetaType type, const Numeric &n)
{
    const T value = static_cast<T>(integerOf(n));
    return QVariant(type, &value);
}

// An integer source is converted straight to T here and does not pass through the real field,
// which is 0 in that case.
template <typename T>
QVariant realVariant(QMetaType type, const Numeric &n)
{
    const T value = n.isReal ? static_cast<T>(n.real) : static_cast<T>(n.integer);
    return QVariant(type, &value);
}

// Turns a Numeric into a variant of exactly the given plain type. A type that is neither a listed
// number nor an enumeration gives an invalid variant, which writeProperty reports as a failed
// conversion.
QVariant plainVariant(QMetaType type, const Numeric &n)
{
    switch (type.id()) {
    case QMetaType::Bool: {
        // A real is compared with zero before any truncation, so 0.5 counts as true; going through
        // integerOf would make it false.
        const bool value = n.isReal ? n.real != 0 : n.integer != 0;
        return QVariant(type, &value);
    }
    case QMetaType::Char:
        return integerVariant<char>(type, n);
    case QMetaType::SChar:
        return integerVariant<signed char>(type, n);
    case QMetaType::UChar:
        return integerVariant<unsigned char>(type, n);
    case QMetaType::Short:
        return integerVariant<short>(type, n);
    case QMetaType::UShort:
        return integerVariant<unsigned short>(type, n);
    case QMetaType::Int:
        return integerVariant<int>(type, n);
    case QMetaType::UInt:
        return integerVariant<unsigned int>(type, n);
    case QMetaType::Long:
        return integerVariant<long>(type, n);
    case QMetaType::ULong:
        return integerVariant<unsigned long>(type, n);
    case QMetaType::LongLong:
        return integerVariant<qint64>(type, n);
    case QMetaType::ULongLong:
        return integerVariant<quint64>(type, n);
    case QMetaType::Float:
        return realVariant<float>(type, n);
    case QMetaType::Double:
        return realVariant<double>(type, n);
    default:
        break;
    }
    if (type.flags().testFlag(QMetaType::IsEnumeration)) {
        // The variant is created with the enumeration's metatype and then filled through its
        // storage, as the C++ type is not known here. On a little-endian machine the first bytes
        // of the integer are its low ones, so a one-byte enumeration with the value 3 receives the
        // byte 03. The smaller of both sizes bounds the copy.
        const qint64 value = integerOf(n);
        QVariant result(type);
        std::memcpy(result.data(), &value, std::min<size_t>(sizeof value, size_t(type.sizeOf())));
        return result;
    }
    return {};
}

// The shortest form is the least number of digits that reads back as the same double, so 0.1 is
// written as "0.1" without trailing noise.
QString textOfNumber(const Numeric &n)
{
    return n.isReal ? QString::number(n.real, 'g', QLocale::FloatingPointShortest) : QString::number(n.integer);
}

// Dates made from stored seconds are in UTC: the same instant as a local
// time, without a time-zone lookup per value.
QDateTime dateFromSeconds(double seconds)
{
    // Rounds to the nearest millisecond, so a product that lands just under a whole number in
    // binary does not lose a millisecond. 1.5 seconds gives 1500.
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000.0), Qt::UTC);
}

// Declared ahead of its body because isEmptyOverNull below already calls it.
template <typename T>
const T &held(const QVariant &v);

// True when an empty text or data value is about to replace a null one.
template <typename Current>
bool isEmptyOverNull(const ZVBaseModel::Property &property, const QVariant &value, const Current &current)
{
    // The present value comes as a callable and is the last operand, so the property is read only
    // when the new value is empty without being null.
    if (property.type == ZVPropertyType::TextObject)
        return held<QString>(value).isEmpty() && !held<QString>(value).isNull() && held<QString>(current()).isNull();
    if (property.type == ZVPropertyType::DataObject)
        return held<QByteArray>(value).isEmpty() && !held<QByteArray>(value).isNull() &&
               held<QByteArray>(current()).isNull();
    return false;
}

// An invalid variant and one that holds nullptr both count as null. A null QString does not: it is
// a typed value and takes the normal path for text.
bool isNullMarker(const QVariant &v)
{
    return !v.isValid() || v.metaType().id() == QMetaType::Nullptr;
}

// Gives the stored object without a copy or a conversion. The variant must hold exactly a T, which
// nothing here checks, so callers look at the type first. The reference lasts no longer than the
// variant and its present content.
template <typename T>
const T &held(const QVariant &v)
{
    return *static_cast<const T *>(v.constData());
}

// Converts dates, data and records, and goes down into lists and maps so that such values are
// converted at any depth. Types without a case of their own, such as numbers, text and string
// lists, are returned as they are.
QVariant jsonReady(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        // Dividing by a double keeps the milliseconds as a fraction: 1500 ms becomes 1.5.
        // writeProperty reads that number back as the same instant.
        return held<QDateTime>(value).toMSecsSinceEpoch() / 1000.0;
    case QMetaType::QByteArray:
        return QString::fromLatin1(held<QByteArray>(value).toBase64());
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &item : held<QVariantList>(value))
            list.append(jsonReady(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap &source = held<QVariantMap>(value);
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), jsonReady(it.value()));
        return map;
    }
    default:
        break;
    }
    // A nested record goes through its own toJsonDict, so its own key renaming applies. A null
    // pointer or an object that is not a record fails the cast and is returned unchanged.
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        if (const auto *model = qobject_cast<const ZVBaseModel *>(held<QObject *>(value)))
            return model->toJsonDict();
    }
    return value;
}

// Entries are added but never removed or replaced. References to a list can therefore be used
// after the lock is released.
struct PropertyCache
{
    QReadWriteLock lock;
    std::unordered_map<const QMetaObject *, std::unique_ptr<QList<ZVBaseModel::Property>>> lists;
};

// A function-local static is created on first use, and C++ guarantees that threads arriving
// together create it once.
PropertyCache &propertyCache()
{
    static PropertyCache cache;
    return cache;
}

} // namespace

ZVBaseModel::ZVBaseModel(QObject *parent) : QObject(parent) {}

ZVBaseModel::~ZVBaseModel() = default;

// A null class answers false, so newModel and enumerateProperties need no null test of their own.
bool ZVBaseModel::isModelClass(const QMetaObject *cls)
{
    return cls && cls->inherits(&ZVBaseModel::staticMetaObject);
}

std::shared_ptr<ZVBaseModel> ZVBaseModel::newModel(const QMetaObject *cls)
{
    if (!isModelClass(cls))
        return nullptr;
    QObject *object = cls->newInstance();
    auto *model = qobject_cast<ZVBaseModel *>(object);
    if (!model) {
        // When the class has no invokable constructor, object is null and this does nothing. It
        // matters when an object was made but is not a record.
        delete object;
        ZVLogger::error(
            QStringLiteral("%1 has no Q_INVOKABLE default constructor").arg(QLatin1String(cls->className())));
        return nullptr;
    }
    // From here the shared pointer owns the record. It deletes through the base type, which the
    // virtual destructor allows.
    return std::shared_ptr<ZVBaseModel>(model);
}

// Looks the class up under the read lock, builds a missing list with no lock held, then stores it
// under the write lock. Two threads may build the same list at once; the first one stored is kept
// and the other is dropped.
const QList<ZVBaseModel::Property> &ZVBaseModel::enumerateProperties(const QMetaObject *cls)
{
    // The function returns a reference, so even the empty answer needs an object that outlives the
    // call.
    static const QList<Property> none;
    if (!isModelClass(cls))
        return none;
    PropertyCache &cache = propertyCache();
    {
        QReadLocker read(&cache.lock);
        const auto found = cache.lists.find(cls);
        if (found != cache.lists.end())
            return *found->second;
    }
    auto list = std::make_unique<QList<Property>>();
    QStringList seen;
    // propertyOffset is the index of the first property a class declares itself, so each round
    // adds one level and inherited properties are not taken twice.
    for (const QMetaObject *mo = cls; mo; mo = mo->superClass()) {
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            const QString name = QString::fromLatin1(p.name());
            if (seen.contains(name))
                continue; // a redeclaration in a subclass shadows the parent's
            seen.append(name);
            list->append(Property{name, p, ZVPropertyTypeOf(p.metaType())});
        }
        // Stops after ZVBaseModel's own properties, which keeps QObject's objectName out of
        // dictionaries and tables.
        if (mo == &ZVBaseModel::staticMetaObject)
            break;
    }
    QWriteLocker write(&cache.lock);
    auto &slot = cache.lists[cls];
    // Filled only when still empty: another thread may have stored its list since the read lock
    // was released, and callers may already hold references into it.
    if (!slot)
        slot = std::move(list);
    return *slot;
}

// Compares names exactly, letter case included. The pointer leads into the cached list, so it
// stays valid; a class that is not a record class has an empty list and gives null.
const ZVBaseModel::Property *ZVBaseModel::propertyNamed(const QMetaObject *cls, const QString &name)
{
    for (const Property &p : enumerateProperties(cls))
        if (p.name == name)
            return &p;
    return nullptr;
}

// Brings the various empty states to one form, the invalid variant, by which dictionary leaves a
// property out. Null counts as absent but empty does not: a null QString is left out, while "" is
// a present value. Plain numbers have no absent state, so 0 is returned as 0.
QVariant ZVBaseModel::readProperty(const Property &property) const
{
    const QVariant v = property.metaProperty.read(this);
    switch (property.type) {
    case ZVPropertyType::TextObject:
        return held<QString>(v).isNull() ? QVariant() : v;
    case ZVPropertyType::DataObject:
        return held<QByteArray>(v).isNull() ? QVariant() : v;
    case ZVPropertyType::DateObject:
        return held<QDateTime>(v).isValid() ? v : QVariant();
    case ZVPropertyType::NumberObject:
        return ZVNumberObject::unwrap(v);
    case ZVPropertyType::Id:
        return v;
    default:
        break;
    }
    // Enumerations leave as qint64, so receivers need not know the enumeration type. writeProperty
    // accepts the integer back.
    if (property.metaProperty.metaType().flags().testFlag(QMetaType::IsEnumeration))
        return enumerationValue(v);
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject) && !held<QObject *>(v))
        return {};
    // Lists and maps have no null state: an empty one is an absent value.
    switch (v.metaType().id()) {
    case QMetaType::QVariantList:
        return held<QVariantList>(v).isEmpty() ? QVariant() : v;
    case QMetaType::QStringList:
        return held<QStringList>(v).isEmpty() ? QVariant() : v;
    case QMetaType::QVariantMap:
        return held<QVariantMap>(v).isEmpty() ? QVariant() : v;
    case QMetaType::QVariantHash:
        return held<QVariantHash>(v).isEmpty() ? QVariant() : v;
    default:
        return v;
    }
}

// Each case fills converted with a value of the property's type or leaves it invalid, and the
// shared end decides whether to write. The answer is false when no conversion was found or when Qt
// refuses the write.
bool ZVBaseModel::writeProperty(const Property &property, const QVariant &value)
{
    const QMetaType type = property.metaProperty.metaType();
    QVariant converted;
    switch (property.type) {
    // Text and data are taken before any numeric reading, so "007" stays "007" and is not
    // shortened to "7". Real numbers and integers use textOfNumber, which does not depend on the
    // user's locale.
    case ZVPropertyType::TextObject:
        // A variant made from the type alone is valid and holds a default value, here a null
        // QString. It passes the validity test below and so clears the property.
        if (isNullMarker(value))
            converted = QVariant(type);
        else if (value.metaType().id() == QMetaType::QString)
            converted = value;
        else if (value.metaType().id() == QMetaType::QByteArray)
            converted = QString::fromUtf8(held<QByteArray>(value));
        else if (value.metaType().id() == QMetaType::QDateTime)
            converted = held<QDateTime>(value).toString(Qt::ISODateWithMs);
        else if (const Numeric n = numericOf(value); n.ok)
            converted = textOfNumber(n);
        else if (value.canConvert<QString>())
            converted = value.toString();
        break;
    case ZVPropertyType::DataObject:
        if (isNullMarker(value))
            converted = QVariant(type);
        else if (value.metaType().id() == QMetaType::QByteArray)
            converted = value;
        else if (value.metaType().id() == QMetaType::QString)
            converted = held<QString>(value).toUtf8();
        break;
    // Numbers are tried before ISO text, so text made of digits is read as seconds: "86400" is one
    // day after the epoch. Text that is neither leaves converted invalid, and the old date stays.
    case ZVPropertyType::DateObject:
        if (isNullMarker(value)) {
            converted = QVariant(type);
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            converted = value;
        } else if (const Numeric n = numericOf(value); n.ok) {
            converted = dateFromSeconds(n.isReal ? n.real : double(n.integer));
        } else if (value.metaType().id() == QMetaType::QString) {
            const QDateTime date = QDateTime::fromString(held<QString>(value), Qt::ISODateWithMs);
            if (date.isValid())
                converted = date;
        }
        break;
    case ZVPropertyType::NumberObject:
        // Both null forms are handed on as an invalid variant, which wrap turns into an empty
        // number object.
        converted = ZVNumberObject::wrap(type, isNullMarker(value) ? QVariant() : value);
        break;
    case ZVPropertyType::Id:
        converted = value;
        break;
    default:
        // Enumerations come this way too, since ZVPropertyTypeOf gives them the integer kind of
        // their size; plainVariant recognises them by the metatype.
        if (ZVPropertyTypeIsNumerical(property.type)) {
            // Numeric{true} has ok set and an integer of 0, so null becomes 0 or false in a plain
            // property, which has no empty state.
            Numeric n = isNullMarker(value) ? Numeric{true} : numericOf(value);
            if (n.ok)
                converted = plainVariant(type, n);
        } else if (isNullMarker(value)) {
            converted = QVariant(type);
        } else if (value.metaType() == type) {
            converted = value;
        } else {
            // convert changes the variant in place, so it works on a copy of the caller's value.
            QVariant copy = value;
            if (copy.convert(type))
                converted = copy;
        }
        break;
    }
    // For the Id kind an invalid variant is a legitimate value, because the property is itself a
    // QVariant; for the others it means that no conversion was found.
    if (!converted.isValid() && property.type != ZVPropertyType::Id)
        return false;
    if (isEmptyOverNull(property, converted, [&] { return property.metaProperty.read(this); })) {
        // QString and QByteArray compare a null value equal to an empty one, so
        // a MEMBER property (or a setter that skips equal values) would keep the
        // null: step through a different value so the empty one is stored.
        const QVariant step =
            property.type == ZVPropertyType::TextObject ? QVariant(QStringLiteral(" ")) : QVariant(QByteArray(" "));
        // A property with a WRITE function thus has its setter called twice, first with a single
        // space and then with the empty value.
        property.metaProperty.write(this, step);
    }
    return property.metaProperty.write(this, converted);
}

// Goes through the properties, not the dictionary. A renamed property is looked up under its new
// key alone: if keyFromPropertyName gives "id" for accountID, an entry named "accountID" is not
// used for it.
ZVBaseModel &ZVBaseModel::initWithKeyValues(const QVariantMap &keyValues)
{
    for (const Property &p : properties()) {
        const QString renamed = keyFromPropertyName(p.name);
        const auto found = keyValues.constFind(renamed.isNull() ? p.name : renamed);
        // A missing or invalid entry leaves the present value alone. An entry holding nullptr is
        // valid, so it goes on to writeProperty and clears the property.
        if (found == keyValues.cend() || !found->isValid())
            continue;
        QVariant value = *found;
        // Decoded here because writeProperty would store the text itself as UTF-8 bytes. "aGk="
        // becomes the two bytes "hi"; text that is not proper Base64 is skipped and the old data
        // stays.
        if (p.type == ZVPropertyType::DataObject && value.metaType().id() == QMetaType::QString) {
            auto decoded = QByteArray::fromBase64Encoding(held<QString>(value).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                continue;
            value = decoded.decoded;
        }
        writeProperty(p, value);
    }
    return *this;
}

// Looks up the property's own name; renaming through keyFromPropertyName plays no part here or in
// setValueForKey.
QVariant ZVBaseModel::valueForKey(const QString &key) const
{
    const Property *p = propertyNamed(metaObject(), key);
    return p ? readProperty(*p) : QVariant();
}

void ZVBaseModel::setValueForKey(const QVariant &value, const QString &key)
{
    if (const Property *p = propertyNamed(metaObject(), key))
        writeProperty(*p, value);
    else
        setValueForUndefinedKey(value, key);
}

void ZVBaseModel::setValueForUndefinedKey(const QVariant &value, const QString &key)
{
    Q_UNUSED(value)
    if (key == QLatin1String("description") || key == QLatin1String("debugDescription") || key == QLatin1String("hash"))
        return;
    ZVLogger::debug(QStringLiteral("Model Error:未定义的属性赋值操作, key=%1").arg(key));
}

// Serves all four public forms. The filter compares membership with keep: with keys {a}, keep true
// takes a alone, and keep false takes everything but a. An empty list with keep false therefore
// gives all present properties. The filter uses property names even when the output keys are
// renamed.
QVariantMap ZVBaseModel::dictionary(const QStringList &keys, bool keep, bool jsonReadyForm) const
{
    QVariantMap result;
    for (const Property &p : properties()) {
        if (keys.contains(p.name) != keep)
            continue;
        const QVariant value = readProperty(p);
        if (!value.isValid())
            continue;
        if (!jsonReadyForm) {
            result.insert(p.name, value);
            continue;
        }
        const QString renamed = keyFromPropertyName(p.name);
        result.insert(renamed.isNull() ? p.name : renamed, jsonReady(value));
    }
    return result;
}

QVariantMap ZVBaseModel::toDictionaryWithKeys(const QStringList &keys) const
{
    return dictionary(keys, true, false);
}

QVariantMap ZVBaseModel::toDictionaryIgnoredKeys(const QStringList &keys) const
{
    return dictionary(keys, false, false);
}

QVariantMap ZVBaseModel::toJsonDictWithKeys(const QStringList &keys) const
{
    return dictionary(keys, true, true);
}

QVariantMap ZVBaseModel::toJsonDictIgnoredKeys(const QStringList &keys) const
{
    return dictionary(keys, false, true);
}

// Callers test for null, not for empty, so an override that returns "" would file the property
// under an empty key.
QString ZVBaseModel::keyFromPropertyName(const QString &propertyName) const
{
    Q_UNUSED(propertyName)
    return {};
}

// Returns a copy of the list, so no reference into the map leaves the lock.
QStringList ZVBaseModel::dbtable_ignoredPropertyNames(const QMetaObject *cls)
{
    if (!cls)
        return {};
    // Read once per class: the mapper asks for every record it writes.
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject *, QStringList> known;
    {
        QReadLocker read(&lock);
        const auto found = known.find(cls);
        if (found != known.end())
            return found->second;
    }
    QStringList names;
    // indexOfClassInfo also searches the superclasses and finds the nearest entry, so a subclass's
    // own list replaces its parent's and is not added to it.
    const int index = cls->indexOfClassInfo("dbtable_ignoredPropertyNames");
    if (index >= 0) {
        names = QString::fromUtf8(cls->classInfo(index).value()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &name : names)
            name = name.trimmed();
    }
    QWriteLocker write(&lock);
    // emplace keeps an entry that another thread stored meanwhile; both were read from the same
    // class info, so they are equal.
    known.emplace(cls, names);
    return names;
}

// Static, so a subclass hides this function instead of overriding it; the class through which it
// is called decides which version runs.
std::shared_ptr<ZVBaseModel> ZVBaseModel::modelWithEntityConvertor(const std::shared_ptr<ZVBaseModel> &entity,
                                                                   ZVDBModelConvertor *convertor)
{
    Q_UNUSED(entity)
    Q_UNUSED(convertor)
    ZVLogger::critical(QStringLiteral("由子类实现modelWithEntity:方法"));
    return nullptr;
}

std::shared_ptr<ZVBaseModel> ZVBaseModel::entityWithModel(const std::shared_ptr<ZVBaseModel> &model)
{
    Q_UNUSED(model)
    ZVLogger::critical(QStringLiteral("由子类实现entityWithModel:方法"));
    return nullptr;
}
