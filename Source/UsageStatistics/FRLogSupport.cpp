#include "UsageStatistics/FRLogSupport.h"

#include "Categories/NSObject+Description.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace FRLogSupport {

namespace {

bool isJsonRepresentable(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    switch (NSObjectDescription::kindOf(value)) {
    case Kind::Null:
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::UnsignedInteger:
    case Kind::Text:
        return true;
    case Kind::Real:
        return std::isfinite(value.toDouble());
    case Kind::List: {
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), isJsonRepresentable);
    }
    case Kind::Dictionary: {
        const QVariantMap map = value.toMap();
        return std::all_of(map.cbegin(), map.cend(), isJsonRepresentable);
    }
    default:
        return false;
    }
}

} // namespace

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

QDateTime now()
{
    return platform::Clock::now();
}

double absoluteNow()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

qint64 secondsSince1970()
{
    const qint64 msecs = platform::Clock::currentMSecsSinceEpoch();
    return msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
}

QString dayTextOf(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

std::optional<qint64> secondsSince(const QVariant &value)
{
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime().secsTo(now());
}

bool isNumber(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    const Kind kind = NSObjectDescription::kindOf(value);
    return kind == Kind::Integer || kind == Kind::UnsignedInteger || kind == Kind::Real || kind == Kind::Boolean;
}

qint64 integerOf(const QVariant &number)
{
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float) {
        const double value = number.toDouble();
        return std::isfinite(value) ? static_cast<qint64>(value) : 0;
    }
    return number.toLongLong();
}

std::optional<QByteArray> compactJson(const QVariant &value)
{
    using Kind = NSObjectDescription::ValueKind;
    const Kind kind = NSObjectDescription::kindOf(value);
    if ((kind != Kind::Dictionary && kind != Kind::List) || !isJsonRepresentable(value))
        return std::nullopt;
    const QJsonDocument document = kind == Kind::Dictionary
                                       ? QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                       : QJsonDocument(QJsonArray::fromVariantList(value.toList()));
    return document.toJson(QJsonDocument::Compact);
}

QVariantMap readTable(const QString &path)
{
    const std::optional<QVariant> table = platform::PropertyList::readFile(path);
    if (!table || table->typeId() != QMetaType::QVariantMap)
        return {};
    return table->toMap();
}

QVariantList readList(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    return platform::PropertyList::readFile(path).value_or(QVariant()).toList();
}

void trimToLimit(QVariantList *list, qsizetype limit)
{
    if (list->size() > limit)
        list->erase(list->begin(), list->begin() + (list->size() - limit));
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    return platform::AtomicFile::write(path, bytes);
}

ZVSafeHTTPFetch::Request statisticsRequest(const QUrl &url, const QByteArray &method, const QByteArray &body)
{
    ZVSafeHTTPFetch::Request request;
    request.url = url;
    request.method = method;
    request.body = body;
    request.allowLoopbackHttp = true;
    return request;
}

QString describe(const QVariant &value)
{
    return NSObjectDescription::description(value);
}

} // namespace FRLogSupport
