#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <plist/plist.h>

namespace platform::PropertyList {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateOffset = 978307200;

plist_t toNode(const QVariant &value, bool *ok)
{
    if (value.metaType() == QMetaType::fromType<Uid>())
        return plist_new_uid(value.value<Uid>().value);
    const int type = value.typeId();
    switch (type) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = toNode(it.value(), ok);
            if (!child)
                continue;
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return toNode(map, ok);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            plist_t child = toNode(item, ok);
            if (child)
                plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QString:
    case QMetaType::QUrl:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const qint64 ms = dt.toMSecsSinceEpoch() - kReferenceDateOffset * 1000;
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const qint64 usec = (ms - sec * 1000) * 1000;
        return plist_new_date(int32_t(sec), int32_t(usec));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    default:
        if (value.canConvert<QString>() && !value.isNull())
            return plist_new_string(value.toString().toUtf8().constData());
        *ok = false;
        return nullptr;
    }
}

QVariant fromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        char *key = nullptr;
        plist_t child = nullptr;
        for (;;) {
            plist_dict_next_item(node, it, &key, &child);
            if (!child) {
                free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), fromNode(child));
            free(key);
            key = nullptr;
        }
        free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(fromNode(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char *text = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY)
            plist_get_key_val(node, &text);
        else
            plist_get_string_val(node, &text);
        QString result = QString::fromUtf8(text ? text : "");
        free(text);
        return result;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (qint64(sec) + kReferenceDateOffset) * 1000 + (usec >= 0 ? usec + 500 : usec - 500) / 1000;
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray result(bytes, qsizetype(length));
        free(bytes);
        return result;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return qint64(v);
    }
    default:
        return {};
    }
}

void setError(Error *error, qint64 code, const QString &text)
{
    if (error)
        *error = Error::withDescription(ErrorDomain, code, text);
}

} // namespace

std::optional<QVariant> fromData(const QByteArray &data, Error *error)
{
    if (data.isEmpty()) {
        setError(error, ParseError, QStringLiteral("The property list is empty."));
        return std::nullopt;
    }
    plist_t root = nullptr;
    if (data.startsWith("bplist00"))
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        setError(error, ParseError, QStringLiteral("The data is not a valid property list."));
        return std::nullopt;
    }
    QVariant value = fromNode(root);
    plist_free(root);
    return value;
}

QByteArray toData(const QVariant &value, Format format, Error *error)
{
    bool ok = true;
    plist_t root = toNode(value, &ok);
    if (!root || !ok) {
        if (root)
            plist_free(root);
        setError(error, UnsupportedValue, QStringLiteral("The value holds a type a property list cannot store."));
        return {};
    }
    char *out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root, &out, &length);
    else
        plist_to_xml(root, &out, &length);
    QByteArray result(out, qsizetype(length));
    free(out);
    plist_free(root);
    return result;
}

std::optional<QVariant> readFile(const QString &path, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Error(ErrorDomain, ReadError,
                           {{Error::LocalizedDescriptionKey, file.errorString()}, {Error::FilePathKey, path}});
        return std::nullopt;
    }
    return fromData(file.readAll(), error);
}

bool writeFile(const QVariant &value, const QString &path, Format format, Error *error)
{
    const QByteArray data = toData(value, format, error);
    if (data.isEmpty())
        return false;
    Error failure;
    if (!AtomicFile::write(path, data, &failure)) {
        if (error)
            *error = Error(ErrorDomain, WriteError,
                           {{Error::LocalizedDescriptionKey, failure.localizedDescription()},
                            {Error::FilePathKey, path},
                            {Error::UnderlyingErrorKey, QVariant::fromValue(failure)}});
        return false;
    }
    return true;
}

} // namespace platform::PropertyList
