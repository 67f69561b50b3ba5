#include "UsageStatistics/FRLogSupport.h"

#include "Categories/NSObject+Description.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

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

namespace {

// Finds, piece by piece, where the items of an XML property list's root array
// lie, keeping the start of the newest `limit` of them. Text between tags
// holds no "<" (it is escaped), so the markup alone gives the structure.
class ListItemScanner
{
public:
    explicit ListItemScanner(qsizetype limit) : m_limit(limit) {}

    // Scans data, which begins at offset of the file. Answers how many bytes
    // of it are done with; the rest (an unfinished piece of markup) must be
    // given again with what follows.
    qsizetype scan(const QByteArray &data, qint64 offset)
    {
        qsizetype at = 0;
        while (!m_failed && !m_done) {
            const qsizetype open = data.indexOf('<', at);
            if (open < 0)
                return data.size();
            const qsizetype end = markupEnd(data, open);
            if (end < 0)
                return open;
            tag(QByteArrayView(data).sliced(open, end - open), offset + open, offset + end);
            at = end;
        }
        return data.size();
    }

    bool failed() const { return m_failed || (!m_done && m_depth != 0); }
    bool rootIsArray() const { return m_arrayContentStart >= 0; }
    qint64 arrayContentStart() const { return m_arrayContentStart; }
    const std::deque<qint64> &itemStarts() const { return m_starts; }
    qint64 itemsEnd() const { return m_itemsEnd; }
    qint64 itemCount() const { return m_count; }

private:
    // The offset just past the markup that opens at open, or -1 when data
    // ends first.
    static qsizetype markupEnd(const QByteArray &data, qsizetype open)
    {
        const QByteArrayView rest = QByteArrayView(data).sliced(open);
        // Too short yet to tell a comment or CDATA from another declaration.
        if (rest.size() < 9 && rest.startsWith("<!"))
            return -1;
        const auto endOf = [&](const char *closing) -> qsizetype {
            const qsizetype found = data.indexOf(closing, open + 2);
            return found < 0 ? -1 : found + qsizetype(std::strlen(closing));
        };
        if (rest.startsWith("<?"))
            return endOf("?>");
        if (rest.startsWith("<!--"))
            return endOf("-->");
        if (rest.startsWith("<![CDATA["))
            return endOf("]]>");
        const qsizetype close = data.indexOf('>', open);
        return close < 0 ? -1 : close + 1;
    }

    void tag(QByteArrayView markup, qint64 start, qint64 end)
    {
        if (markup.startsWith("<?") || markup.startsWith("<!"))
            return; // declarations, comments, CDATA text
        if (markup.startsWith("</")) {
            if (--m_depth < 0)
                m_failed = true;
            else if (m_depth == ItemDepth)
                m_itemsEnd = end;
            else if (m_depth == 0)
                m_done = true;
            return;
        }
        const bool empty = markup.endsWith("/>");
        if (m_depth == ItemDepth) {
            if (!rootIsArray()) {
                m_done = true; // the root is not a list: nothing to keep
                return;
            }
            m_starts.push_back(start);
            ++m_count;
            if (qsizetype(m_starts.size()) > m_limit)
                m_starts.pop_front();
            if (empty)
                m_itemsEnd = end;
        } else if (m_depth == RootDepth && !empty && markup.sliced(1, markup.size() - 2).trimmed() == "array") {
            m_arrayContentStart = end;
        }
        if (!empty)
            ++m_depth;
    }

    // Inside <plist> the root is met at depth 1, the root array's items at 2.
    static constexpr int RootDepth = 1;
    static constexpr int ItemDepth = 2;
    qsizetype m_limit;
    int m_depth = 0;
    bool m_failed = false;
    bool m_done = false;
    qint64 m_arrayContentStart = -1;
    qint64 m_itemsEnd = -1;
    qint64 m_count = 0;
    std::deque<qint64> m_starts;
};

QByteArray readRange(QFile &file, qint64 from, qint64 to)
{
    if (from < 0 || to < from || !file.seek(from))
        return {};
    return file.read(to - from);
}

} // namespace

NewestRecords readNewestRecords(const QString &path, qsizetype limit)
{
    NewestRecords result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    if (file.size() <= WholeReadLimitBytes) {
        // Read from the file already open: what was opened is what is parsed.
        result.records = platform::PropertyList::fromData(file.readAll()).value_or(QVariant()).toList();
        result.trimmed = result.records.size() > limit;
        trimToLimit(&result.records, limit);
        return result;
    }

    // Read in pieces; only an unfinished piece of markup is carried over,
    // and markup longer than a piece's worth is no property list of ours.
    constexpr qint64 PieceBytes = qint64(1) << 20;
    ListItemScanner scanner(limit);
    QByteArray data;
    qint64 dataOffset = 0;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(PieceBytes);
        if (piece.isEmpty())
            break;
        data += piece;
        const qsizetype used = scanner.scan(data, dataOffset);
        data.remove(0, used);
        dataOffset += used;
        if (data.size() > 4 * PieceBytes)
            return result;
    }
    if (scanner.failed() || !scanner.rootIsArray() || scanner.itemStarts().empty() ||
        scanner.arrayContentStart() > PieceBytes)
        return result;

    // The file's own opening (declaration, <plist>, <array>), the newest
    // items as they stand in the file, and the closing tags.
    QByteArray document = readRange(file, 0, scanner.arrayContentStart());
    document += readRange(file, scanner.itemStarts().front(), scanner.itemsEnd());
    document += "\n</array>\n</plist>\n";
    result.records = platform::PropertyList::fromData(document).value_or(QVariant()).toList();
    result.trimmed = scanner.itemCount() > limit;
    return result;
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
