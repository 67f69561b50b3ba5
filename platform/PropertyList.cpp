/*
 * Turns QVariant trees into property lists and back: XML through libplist's nodes, binary through
 * a Reader and a Writer that work straight on the bytes. fromData picks the path from the first
 * eight bytes and toData from the format asked for; both writers sort values with kindOf, so they
 * accept the same types. BinaryObjects keeps one Reader open and fetches single objects by index.
 * BinaryStreamWriter emits objects as they come: each gets a reference, Segments filled apart are
 * placed in reference order, and finish must come last, as it writes the offset table and the
 * trailer.
 */
#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <plist/plist.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::PropertyList {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateOffset = 978307200;

// What a value is stored as, for both writers.
enum class Kind { Uid, Dictionary, Hash, List, Text, Bool, Signed, Unsigned, Real, Date, Bytes, Other };

// The kind follows from the type the QVariant holds, not from its content: the text "5" stays
// Text. toNode and Writer::add both switch on the result, so a new kind needs a branch in each of
// them.
Kind kindOf(const QVariant &value)
{
    // Uid is a type of the program's own; its id is given at run time and so cannot be a case
    // label in the switch below.
    if (value.metaType() == QMetaType::fromType<Uid>())
        return Kind::Uid;
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return Kind::Dictionary;
    case QMetaType::QVariantHash:
        return Kind::Hash;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::List;
    case QMetaType::QString:
    case QMetaType::QUrl:
        return Kind::Text;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Kind::Signed;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return Kind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    // A null value of a type not named above, an invalid QVariant included, ends as Other, which
    // makes both writers refuse the whole tree.
    default:
        // Anything else that reads as a text is stored as one.
        return value.canConvert<QString>() && !value.isNull() ? Kind::Text : Kind::Other;
    }
}

// A hash's entries in key order, as a dictionary is written.
QVariantMap mapOfHash(const QVariant &value)
{
    // A QHash has no fixed order of iteration. Going through the sorted map makes equal hashes
    // come out as the same bytes.
    const QVariantHash hash = value.toHash();
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Whole seconds from the reference date (rounded down) and the microseconds
// after them.
struct DateParts
{
    // Negative for dates before the reference date; the microseconds still count forward from it.
    qint64 seconds = 0;
    // From 0 to 999000 in steps of 1000, since the date is taken in milliseconds.
    qint64 microseconds = 0;
};

DateParts datePartsOf(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch() - kReferenceDateOffset * 1000;
    // Integer division rounds toward zero, so negative counts are rounded down by hand: -1 ms
    // gives -((1 + 999) / 1000) = -1 second, and the next line -1 + 1000 = 999 ms, that is 999000
    // microseconds. An exact -1000 ms gives -1 and 0.
    const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return {sec, (ms - sec * 1000) * 1000};
}

// Builds the libplist tree for the XML form. A child belongs to its parent once added, so freeing
// the returned root frees everything. An unsupported value clears *ok wherever it sits in the
// tree; *ok is not set to true here, so the caller has to start with true.
plist_t toNode(const QVariant &value, bool *ok)
{
    switch (kindOf(value)) {
    case Kind::Uid:
        return plist_new_uid(value.value<Uid>().value);
    case Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = toNode(it.value(), ok);
            // A refused child is left out and the walk goes on. The result is then incomplete, but
            // *ok is already false and toData discards the tree.
            if (!child)
                continue;
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    case Kind::Hash:
        return toNode(mapOfHash(value), ok);
    case Kind::List: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            plist_t child = toNode(item, ok);
            if (child)
                plist_array_append_item(array, child);
        }
        return array;
    }
    case Kind::Text:
        return plist_new_string(value.toString().toUtf8().constData());
    case Kind::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case Kind::Signed:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case Kind::Unsigned:
        return plist_new_uint(value.toULongLong());
    case Kind::Real:
        return plist_new_real(value.toDouble());
    case Kind::Date: {
        const DateParts parts = datePartsOf(value.toDateTime());
        return plist_new_date(int32_t(parts.seconds), int32_t(parts.microseconds));
    }
    case Kind::Bytes: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case Kind::Other:
        break;
    }
    *ok = false;
    return nullptr;
}

// Copies a libplist tree into QVariants; the node stays the caller's to free. Keys, strings and
// data come out of libplist as separate allocations, so each is copied into a Qt type and then
// freed.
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
            // The end of the dictionary shows as a null child. The key is freed on this way out
            // too; freeing a null pointer does nothing.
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
        // The iterator walks the children once; asking for item i walks the
        // list from its head every time.
        QVariantList list;
        list.reserve(qsizetype(plist_array_get_size(node)));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            // Reset on each turn, so a child left over from the turn before cannot be taken for a
            // new one and the loop ends.
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            if (!child)
                break;
            list.append(fromNode(child));
        }
        free(it);
        return list;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char *text = nullptr;
        // Keys and strings have separate getters in libplist, though both become a QString here.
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
        // Rounds microseconds to the nearest millisecond instead of cutting them off: 122999 gives
        // (122999 + 500) / 1000 = 123, not 122. The seconds are widened to 64 bits before the
        // offset is added, as the sum times 1000 does not fit 32 bits.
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
    // A UID comes back as a plain qint64, as it does from the binary reader.
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return qint64(v);
    }
    // A node type without a case above becomes an invalid QVariant in the tree, not an error.
    default:
        return {};
    }
}

// A date as seconds from the reference date, with the milliseconds it holds,
// summed from whole seconds and the fraction as the files so far were.
double secondsFromDate(const QDateTime &date)
{
    // One millisecond before the reference date is split into -1 second and 999000 microseconds,
    // and the sum is about -0.001 again.
    const DateParts parts = datePartsOf(date);
    return double(parts.seconds) + double(parts.microseconds) / 1000000;
}

QDateTime dateFromSeconds(double seconds)
{
    // Rounded to the nearest millisecond, since most decimal fractions are not exact in a double:
    // -0.0010000000000000009 seconds must give -1 ms. The offset is added as an integer
    // afterwards, which keeps the large number out of the floating-point step.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + kReferenceDateOffset * 1000,
                                          QTimeZone::utc());
}

// Binary property lists ("bplist00") are read and written here rather than
// through libplist: its tree reaches the n-th child of an array by walking
// the list from the head and finds shared objects through a small fixed hash
// table, so a record of a million objects took minutes, and the tree itself
// held several copies of the data. Both directions here are linear, and the
// reader shares each string object between every place that refers to it.
//
// Layout: "bplist00", the objects, a table of their offsets, and a 32-byte
// trailer (offset size, reference size, object count, top object, table
// offset). Objects are written depth first, each container before its
// children and a dictionary's key before its value, with equal scalars
// stored once, as libplist wrote them, so earlier files and new ones share
// one form.

namespace binary {

constexpr qsizetype TrailerSize = 32;
// Levels of nesting the reader follows below the top object. object and decode call each other
// once per level, so this also bounds the stack a deeply nested file can use.
constexpr int MaxDepth = 512;

// Keeps a bare pointer to the bytes, so the QByteArray it was made from must outlive it unchanged.
// Except for read, which opens by itself, the methods that take an index need a successful open
// first: the offset size, object count and table position they check against come from the
// trailer.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size())
    {}

    // Whether the trailer describes objects that lie inside the data.
    bool open(QString *problem)
    {
        // Only the trailer is checked here. Damage inside the objects shows when they are decoded.
        if (readTrailer())
            return true;
        *problem = QStringLiteral("The binary property list's trailer is damaged.");
        return false;
    }

    qsizetype top() const { return m_top; }

    // The whole tree below the top object, each object read once however
    // many containers share it.
    std::optional<QVariant> read(QString *problem)
    {
        if (!open(problem))
            return std::nullopt;
        // readTrailer has held the count to what the offset table has room for, so a damaged count
        // cannot ask for more slots than the file has bytes.
        m_values.resize(m_count);
        m_state.assign(m_count, Unread);
        QVariant top;
        if (!object(m_top, 0, &top)) {
            *problem = m_problem;
            return std::nullopt;
        }
        return top;
    }

    // One object with everything below it, remembering only what this call
    // read: a caller walking a large file a piece at a time holds no tree.
    std::optional<QVariant> readOne(qsizetype index, QString *problem)
    {
        // Stays set from here on. object then keeps its notes in hash tables that grow with what
        // one call reads, not in vectors sized by the whole file.
        m_sparse = true;
        m_problem.clear();
        QVariant value;
        // A scalar has nothing below it that could be shared or refer back:
        // it is read without the memory of the walk.
        const qsizetype at = offsetOf(index);
        // An index out of range or with a bad offset gives -1 and falls through to object, which
        // reports the damage.
        if (at >= 0 && !isContainer(m_data[at])) {
            if (decode(at, 0, &value))
                return value;
            *problem = m_problem;
            return std::nullopt;
        }
        forgetSparse();
        const bool ok = object(index, 0, &value);
        // Run after a failure as well: an index left in m_sparseReading would make the next call
        // take a sound object for one that refers to itself.
        forgetSparse();
        if (!ok) {
            *problem = m_problem;
            return std::nullopt;
        }
        return value;
    }

    // Empties the memory of one readOne. Clearing a hash table costs its
    // whole bucket array, which one large object leaves large: cleared so
    // for each of 100,000 small objects after it, a walk turns quadratic.
    void forgetSparse()
    {
        // A table this small is cheap to clear and is kept for the next call. A larger one is
        // swapped with a fresh one, which gives its buckets back.
        constexpr std::size_t SmallBuckets = 64;
        if (m_sparseValues.bucket_count() > SmallBuckets)
            std::unordered_map<qsizetype, QVariant>().swap(m_sparseValues);
        else
            m_sparseValues.clear();
        if (m_sparseReading.bucket_count() > SmallBuckets)
            decltype(m_sparseReading)().swap(m_sparseReading);
        else
            m_sparseReading.clear();
    }

    // The number of the integer or UID object at index.
    std::optional<qint64> integer(qsizetype index)
    {
        // A damaged object and one of another type both give nullopt here. Damage also leaves a
        // text in m_problem, which readOne clears before it starts.
        const qsizetype at = offsetOf(index);
        qint64 value = 0;
        if (at < 0 || !integerAt(at, &value))
            return std::nullopt;
        return value;
    }

    // Where the eight bytes of the 8-byte real object at index start.
    std::optional<qsizetype> placeOfDouble(qsizetype index) const
    {
        // The marker and its eight bytes must end before the offset table. A real stored in four
        // bytes (marker 0x22) has no such place, and neither has a date, though its value is a
        // double too.
        const qsizetype at = offsetOf(index);
        if (at < 0 || at + 9 > m_table || m_data[at] != 0x23)
            return std::nullopt;
        return at + 1;
    }

    // The text of the string object at index.
    std::optional<QString> text(qsizetype index)
    {
        const qsizetype at = offsetOf(index);
        QString value;
        if (at < 0 || !textAt(at, &value))
            return std::nullopt;
        return value;
    }

    // The key and value references of the dictionary at index.
    bool dictionaryReferences(qsizetype index, std::vector<qint64> *keys, std::vector<qint64> *values)
    {
        qsizetype at = offsetOf(index);
        if (at < 0)
            return false;
        const uchar marker = m_data[at++];
        quint64 count = 0;
        // The two comparisons by division come before the multiplications, so a huge count from
        // the file cannot wrap round and pass as a small one. Arrays and other objects fail on the
        // marker test.
        if (marker >> 4 != 0xD || !length(marker, &at, &count) || count > quint64(m_table) / 2 ||
            count * 2 > quint64(m_table) / m_refSize || !fits(at, count * 2 * m_refSize))
            return false;
        keys->resize(size_t(count));
        values->resize(size_t(count));
        // The references lie in two blocks, all keys and then all values. With 3 entries and
        // 2-byte references the values start 6 bytes after the keys. The references are not
        // compared with the object count; offsetOf does that when one is used.
        const qsizetype valuesAt = at + qsizetype(count) * m_refSize;
        for (qsizetype i = 0; i < qsizetype(count); ++i) {
            (*keys)[size_t(i)] = qint64(number(at + i * m_refSize, m_refSize));
            (*values)[size_t(i)] = qint64(number(valuesAt + i * m_refSize, m_refSize));
        }
        return true;
    }

    // The references of the array at index, or of the dictionary at index
    // (its keys, then its values); nothing for any other object.
    std::optional<QList<qsizetype>> references(qsizetype index, bool *dictionary)
    {
        qsizetype at = offsetOf(index);
        if (at < 0)
            return std::nullopt;
        const uchar marker = m_data[at++];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xD)
            return std::nullopt;
        quint64 count = 0;
        QList<qsizetype> refs;
        // A dictionary stores two references per entry. Its count is held to half the table
        // position first, so that doubling it cannot overflow.
        if (!length(marker, &at, &count) || (type == 0xD && count > quint64(m_table) / 2) ||
            !readReferences(at, type == 0xD ? count * 2 : count, &refs))
            return std::nullopt;
        *dictionary = type == 0xD;
        return refs;
    }

private:
    enum State : uchar { Unread, Reading, Done };

    // Where the object at index starts; -1 when there is no such object or
    // its offset lies outside the objects.
    qsizetype offsetOf(qsizetype index) const
    {
        if (index < 0 || index >= m_count)
            return -1;
        // readTrailer has made sure the whole offset table lies before the trailer, so any index
        // below m_count can be read. An offset below 8 would point into the "bplist00" header.
        const quint64 offset = number(m_table + index * m_offsetSize, m_offsetSize);
        return offset < 8 || offset >= quint64(m_table) ? -1 : qsizetype(offset);
    }

    static bool isContainer(uchar marker)
    {
        // 0xA is an array, 0xC a set and 0xD a dictionary: the types whose content is references
        // to other objects.
        const int type = marker >> 4;
        return type == 0xA || type == 0xC || type == 0xD;
    }

    // An integer or UID object at `at`; false (without a problem noted) for
    // any other object, and false with one when it is damaged.
    bool integerAt(qsizetype at, qint64 *out)
    {
        const uchar marker = m_data[at];
        const int nibble = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x1: {
            // 1, 2 and 4 bytes hold unsigned numbers, 8 a signed one; 16 are
            // written for numbers beyond the signed range, whose low half is
            // the number.
            if (nibble > 4 || !fits(at, quint64(1) << nibble))
                return damaged();
            // The low nibble is the power of two of the size. 0x10 0xFF is 255, while eight bytes
            // of 0xFF after 0x13 are -1, because all 64 bits go into the qint64 as they are. For
            // 16 bytes the first 8 are skipped.
            const int bytes = 1 << nibble;
            *out = qint64(number(at + (bytes == 16 ? 8 : 0), bytes == 16 ? 8 : bytes));
            return true;
        }
        case 0x8:
            // A UID's low nibble is its size less one: 0x80 0x2A is one byte, 42. More than eight
            // bytes would not fit the result and is refused.
            if (!fits(at, quint64(nibble) + 1) || nibble > 7)
                return damaged();
            *out = qint64(number(at, nibble + 1));
            return true;
        default:
            return false;
        }
    }

    // A string object (ASCII or UTF-16) at `at`, as integerAt.
    bool textAt(qsizetype at, QString *out)
    {
        const uchar marker = m_data[at];
        ++at;
        quint64 count = 0;
        switch (marker >> 4) {
        case 0x5:
            // ASCII bytes are valid UTF-8, so this reads them unchanged; a byte above 0x7F is
            // taken as part of a UTF-8 sequence.
            if (!length(marker, &at, &count) || !fits(at, count))
                return damaged();
            *out = QString::fromUtf8(reinterpret_cast<const char *>(m_data + at), qsizetype(count));
            return true;
        case 0x6: {
            // The count is in 16-bit units, not bytes. Holding it to the table position first
            // keeps count * 2 from overflowing.
            if (!length(marker, &at, &count) || count > quint64(m_table) || !fits(at, count * 2))
                return damaged();
            // Room is made once without filling it, as the loop writes each unit. The units go
            // through qFromBigEndian because an object can start at an odd address and the file's
            // byte order is fixed.
            QString text(qsizetype(count), Qt::Uninitialized);
            if (count > 0) {
                char16_t *chars = reinterpret_cast<char16_t *>(text.data());
                for (qsizetype i = 0; i < qsizetype(count); ++i)
                    chars[i] = qFromBigEndian<quint16>(m_data + at + 2 * i);
            }
            *out = std::move(text);
            return true;
        }
        default:
            return false;
        }
    }

    quint64 number(qsizetype at, int bytes) const
    {
        // Big-endian, and at most eight bytes fit the result. There is no bounds check here: the
        // callers make sure beforehand that the bytes lie inside the data.
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

    bool readTrailer()
    {
        // The smallest size accepted for a look is the 8-byte header plus the 32-byte trailer. A
        // list holding just true takes 42 bytes: the header, one object byte at 8, the table at 9
        // with one offset byte, and the trailer from 10.
        if (m_size < 8 + TrailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
            return false;
        const qsizetype trailer = m_size - TrailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        const quint64 count = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        const quint64 table = number(trailer + 24, 8);
        // The rest of the reader relies on these limits. Sizes of 1 to 8 fit number(), the table
        // starts after the header and before the trailer, and dividing the space left by the
        // offset size proves the whole table fits without a product that could overflow.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 || top >= count ||
            table < 8 || table >= quint64(trailer) || count > (quint64(trailer) - table) / m_offsetSize)
            return false;
        m_count = qsizetype(count);
        m_top = qsizetype(top);
        m_table = qsizetype(table);
        return true;
    }

    bool fail(const QString &problem)
    {
        // The first problem is kept. Callers further up report a general one on the way out, and
        // it must not replace the cause found deeper down.
        if (m_problem.isEmpty())
            m_problem = problem;
        return false;
    }

    bool damaged() { return fail(QStringLiteral("The binary property list is damaged.")); }

    // The objects end where the offset table starts.
    bool fits(qsizetype at, quint64 bytes) const { return at <= m_table && bytes <= quint64(m_table - at); }

    // A length in the marker's low nibble, or after it as an integer object
    // when the nibble is 0xF. `at` moves past it.
    bool length(uchar marker, qsizetype *at, quint64 *result)
    {
        // For a text of 20 characters the marker is 0x5F, followed by 0x10 0x14: the nibble is 15,
        // the integer takes one byte, the result is 20 and `at` moves on by 2.
        const int nibble = marker & 0x0F;
        if (nibble != 0x0F) {
            *result = quint64(nibble);
            return true;
        }
        if (!fits(*at, 1))
            return damaged();
        const uchar intMarker = m_data[*at];
        // Only integer objects of 1, 2, 4 or 8 bytes can hold a length; the 16-byte form is
        // refused.
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            return damaged();
        const int bytes = 1 << (intMarker & 0x0F);
        if (!fits(*at + 1, quint64(bytes)))
            return damaged();
        *result = number(*at + 1, bytes);
        *at += 1 + bytes;
        return true;
    }

    // Finds the object by its index, guards against cycles and repeated work, and leaves the bytes
    // to decode, which calls back here for each child with depth + 1. On failure *out is not to be
    // used and the problem has been noted.
    bool object(qsizetype index, int depth, QVariant *out)
    {
        if (index < 0 || index >= m_count)
            return damaged();
        if (m_sparse) {
            const qsizetype at = offsetOf(index);
            // In sparse mode scalars are decoded anew each time instead of being remembered, so
            // the hash tables hold containers only. A bad offset (-1) goes on to the check further
            // down, which refuses it.
            if (at >= 0 && !isContainer(m_data[at])) {
                if (depth > MaxDepth)
                    return fail(QStringLiteral("The binary property list refers to itself."));
                return decode(at, depth, out);
            }
            const auto done = m_sparseValues.find(index);
            if (done != m_sparseValues.end()) {
                *out = done->second;
                return true;
            }
            // The index is marked before its children are read. Meeting the mark again while it
            // stands means the object lies below itself; a container merely shared by two parents
            // was found in m_sparseValues above, and its mark is gone.
            if (!m_sparseReading.insert(index).second || depth > MaxDepth)
                return fail(QStringLiteral("The binary property list refers to itself."));
        } else {
            if (m_state[index] == Done) {
                *out = m_values[index];
                return true;
            }
            // Reading at this point means one of the object's own descendants names it. Without
            // the mark such a file would recurse until the depth bound stopped it.
            if (m_state[index] == Reading || depth > MaxDepth)
                return fail(QStringLiteral("The binary property list refers to itself."));
            m_state[index] = Reading;
        }
        const quint64 offset = number(m_table + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= quint64(m_table))
            return damaged();
        QVariant value;
        if (!decode(qsizetype(offset), depth, &value))
            return false;
        // Stored once the object is complete, so later references get the finished value. Qt's
        // containers share their data, so such a copy does not duplicate the content.
        if (m_sparse) {
            m_sparseReading.erase(index);
            m_sparseValues.emplace(index, value);
        } else {
            m_values[index] = value;
            m_state[index] = Done;
        }
        *out = std::move(value);
        return true;
    }

    bool readReferences(qsizetype at, quint64 count, QList<qsizetype> *refs)
    {
        // The count is compared by division first, so the product cannot overflow, and the list
        // below is sized only after the references are known to lie inside the data.
        if (count > quint64(m_table) / m_refSize || !fits(at, count * m_refSize))
            return damaged();
        refs->resize(qsizetype(count));
        for (qsizetype i = 0; i < qsizetype(count); ++i)
            (*refs)[i] = qsizetype(number(at + i * m_refSize, m_refSize));
        return true;
    }

    // Decodes the object whose marker is at `at`, which the caller has checked to lie among the
    // objects. The high nibble of the marker gives the type, the low one a size, a count or, for
    // type 0, the value itself. Integers and UIDs come out as qint64, and both widths of real as
    // double.
    bool decode(qsizetype at, int depth, QVariant *out)
    {
        const uchar marker = m_data[at];
        const int nibble = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                *out = marker == 0x09;
                return true;
            }
            if (marker == 0x00) {
                *out = QVariant();
                return true;
            }
            return damaged();
        case 0x1:
        case 0x8: {
            // `at` has already moved past the marker, while integerAt and textAt read the marker
            // themselves; hence the at - 1 here and for strings.
            qint64 number = 0;
            if (!integerAt(at - 1, &number))
                return false;
            *out = number;
            return true;
        }
        case 0x2: {
            // The low nibble is the power of two of the size: 2 is a four-byte float, 3 an
            // eight-byte double. Other sizes are refused.
            if ((nibble != 2 && nibble != 3) || !fits(at, quint64(1) << nibble))
                return damaged();
            *out = nibble == 2 ? double(qFromBigEndian<float>(m_data + at)) : qFromBigEndian<double>(m_data + at);
            return true;
        }
        case 0x3: {
            // Dates have one form, marker 0x33 and a big-endian double of seconds from the
            // reference date.
            if (marker != 0x33 || !fits(at, 8))
                return damaged();
            *out = dateFromSeconds(qFromBigEndian<double>(m_data + at));
            return true;
        }
        case 0x4: {
            quint64 count = 0;
            if (!length(marker, &at, &count) || !fits(at, count))
                return damaged();
            *out = QByteArray(reinterpret_cast<const char *>(m_data + at), qsizetype(count));
            return true;
        }
        case 0x5:
        case 0x6: {
            QString text;
            if (!textAt(at - 1, &text))
                return false;
            *out = std::move(text);
            return true;
        }
        // A set is read like an array, so it comes out as a QVariantList in stored order.
        case 0xA:
        case 0xC: {
            quint64 count = 0;
            QList<qsizetype> refs;
            if (!length(marker, &at, &count) || !readReferences(at, count, &refs))
                return damaged();
            QVariantList list;
            list.reserve(refs.size());
            for (qsizetype ref : refs) {
                QVariant item;
                // One unreadable child fails the whole list; no partial value is returned.
                if (!object(ref, depth + 1, &item))
                    return false;
                list.append(std::move(item));
            }
            *out = list;
            return true;
        }
        case 0xD: {
            quint64 count = 0;
            QList<qsizetype> refs;
            if (!length(marker, &at, &count) || count > quint64(m_table) / 2 || !readReferences(at, count * 2, &refs))
                return damaged();
            // The result is sorted by key, so the order in the file is lost, and of two equal keys
            // the later entry wins. dictionaryEntries keeps both the order and repeated keys.
            QVariantMap map;
            for (qsizetype i = 0; i < qsizetype(count); ++i) {
                QVariant key;
                QVariant value;
                // The key of entry i is reference i and its value reference i + count: with 3
                // entries, entry 0 uses references 0 and 3.
                if (!object(refs[i], depth + 1, &key) || !object(refs[i + qsizetype(count)], depth + 1, &value))
                    return false;
                if (key.typeId() != QMetaType::QString)
                    return fail(QStringLiteral("A key of the binary property list is not a text."));
                map.insert(key.toString(), std::move(value));
            }
            *out = map;
            return true;
        }
        default:
            return damaged();
        }
    }

    const uchar *m_data;
    qsizetype m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    // These three come from the trailer and stay 0 until readTrailer has accepted it as a whole.
    qsizetype m_count = 0;
    qsizetype m_top = 0;
    qsizetype m_table = 0;
    // Used by read: the finished value and the State of each object, by index.
    std::vector<QVariant> m_values;
    std::vector<uchar> m_state;
    bool m_sparse = false;
    // Used by readOne in place of the two vectors: containers already finished, and those being
    // read at the moment.
    std::unordered_map<qsizetype, QVariant> m_sparseValues;
    std::unordered_set<qsizetype> m_sparseReading;
    QString m_problem;
};

} // namespace binary

namespace binary {

// Sizes are limited to 1, 2, 4 and 8 because an integer's marker can express just those. 255 takes
// one byte and 256 takes two.
int neededBytes(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

// The encoders write through a pointer into room already made; the append
// forms below make the room and call them.
void putNumber(uchar *&out, quint64 value, int bytes)
{
    // Highest byte first. A value wider than `bytes` loses its upper bytes, so the width must come
    // from neededBytes or a known bound.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        *out++ = uchar(value >> shift);
}

// An integer object: its marker, then its value in 1, 2, 4 or 8 bytes.
qsizetype integerSize(quint64 value)
{
    return 1 + neededBytes(value);
}

void putInteger(uchar *&out, quint64 value)
{
    // 300 becomes 0x11 0x01 0x2C. A negative number arrives here as a large unsigned one and so
    // takes eight bytes, the one size a reader takes as signed.
    const int bytes = neededBytes(value);
    *out++ = uchar(0x10 | (bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3));
    putNumber(out, value, bytes);
}

// A marker whose low nibble holds a count below 15, else 0xF and the count
// as an integer object after it.
qsizetype markerSize(quint64 count)
{
    // 14 items fit the marker alone, one byte. 15 need three: the marker with nibble 0xF, then
    // 0x10 0x0F. This must agree with putMarker, as the room is made from it before anything is
    // written.
    return count < 15 ? 1 : 1 + integerSize(count);
}

void putMarker(uchar *&out, uchar type, quint64 count)
{
    if (count < 15) {
        *out++ = uchar(type | uchar(count));
        return;
    }
    *out++ = uchar(type | 0x0F);
    putInteger(out, count);
}

// Room for `bytes` more at the end of `data`, to be written through the
// pointer: a record writes millions of small objects, and appending them a
// byte at a time was most of the time it took.
uchar *extend(QByteArray *data, qsizetype bytes)
{
    // Kept as a position, since resize may move the buffer. The returned pointer holds until
    // `data` grows again, and the new bytes have no defined content until the caller has written
    // each one.
    const qsizetype at = data->size();
    data->resize(at + bytes);
    return reinterpret_cast<uchar *>(data->data()) + at;
}

void appendNumber(QByteArray *out, quint64 value, int bytes)
{
    uchar *at = extend(out, bytes);
    putNumber(at, value, bytes);
}

void appendInteger(QByteArray *out, quint64 value)
{
    uchar *at = extend(out, integerSize(value));
    putInteger(at, value);
}

void appendMarker(QByteArray *out, uchar type, quint64 count)
{
    uchar *at = extend(out, markerSize(count));
    putMarker(at, type, count);
}

void appendDouble(QByteArray *out, double value)
{
    quint64 bits = 0;
    // Copied as bits, so the number is written exactly and in big-endian order whatever the
    // machine's own order is.
    std::memcpy(&bits, &value, sizeof bits);
    appendNumber(out, bits, 8);
}

// Four bytes when a float holds the number exactly, else eight.
void appendReal(QByteArray *out, double value)
{
    const float single = float(value);
    // 0.5 survives the trip through float and takes 5 bytes with its marker; 0.1 does not and
    // takes 9. A NaN is unequal to itself and so takes the long form.
    if (double(single) == value) {
        quint32 bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        out->append(char(0x22));
        appendNumber(out, bits, 4);
        return;
    }
    out->append(char(0x23));
    appendDouble(out, value);
}

// Collects a whole tree before any output, because the width of references and offsets depends on
// the final number of objects and bytes. add is called for the top value, then finish with the
// index it gave. After add has failed the writer holds half-built containers and is to be dropped.
class Writer
{
public:
    // Stores the value with everything below it and gives its object index. It fails when the tree
    // holds a value of kind Other.
    bool add(const QVariant &value, quint32 *index)
    {
        switch (kindOf(value)) {
        case Kind::Uid: {
            const quint64 uid = value.value<Uid>().value;
            const int bytes = neededBytes(uid);
            return scalar(index, [&](QByteArray *out) {
                // The low nibble is the size less one, unlike an integer's, where it is a power of
                // two.
                out->append(char(0x80 | (bytes - 1)));
                appendNumber(out, uid, bytes);
            });
        }
        case Kind::Dictionary:
            return dictionary(value.toMap(), index);
        case Kind::Hash:
            return dictionary(mapOfHash(value), index);
        case Kind::List:
            return array(value.toList(), index);
        case Kind::Text:
            return string(value.toString(), index);
        case Kind::Bool:
            return scalar(index, [&](QByteArray *out) { out->append(char(value.toBool() ? 0x09 : 0x08)); });
        case Kind::Signed:
            return scalar(index, [&](QByteArray *out) { appendInteger(out, quint64(value.toLongLong())); });
        case Kind::Unsigned:
            return scalar(index, [&](QByteArray *out) { appendInteger(out, value.toULongLong()); });
        case Kind::Real:
            return scalar(index, [&](QByteArray *out) { appendReal(out, value.toDouble()); });
        case Kind::Date:
            return scalar(index, [&](QByteArray *out) {
                out->append(char(0x33));
                appendDouble(out, secondsFromDate(value.toDateTime()));
            });
        case Kind::Bytes: {
            const QByteArray bytes = value.toByteArray();
            return scalar(index, [&](QByteArray *out) {
                appendMarker(out, 0x40, quint64(bytes.size()));
                out->append(bytes);
            });
        }
        case Kind::Other:
            break;
        }
        return false;
    }

    QByteArray finish(quint32 top) const
    {
        const quint64 count = m_objects.size();
        // Taken from the count, so 256 objects already get two-byte references although the
        // greatest index is 255. The trailer states the width, so a reader need not know this
        // rule.
        const int refSize = neededBytes(count);
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        quint64 offset = 8;
        for (const Entry &entry : m_objects) {
            offsets.push_back(offset);
            if (entry.container) {
                const quint64 items = entry.type == 0xD0 ? entry.length / 2 : entry.length;
                // Has to match the bytes written in the second loop exactly, or every later offset
                // is wrong. A dictionary of 20 entries with 2-byte references takes 1 + 2 + 40 * 2
                // = 83 bytes: marker, count as an integer object, references.
                offset += 1 + (items < 15 ? 0 : 1 + quint64(neededBytes(items))) + entry.length * quint64(refSize);
            } else {
                offset += entry.length;
            }
        }
        const quint64 table = offset;
        // The table's own position is larger than any object's offset, so a width that holds it
        // holds them all.
        const int offsetSize = neededBytes(table);
        QByteArray out;
        out.reserve(qsizetype(table + count * quint64(offsetSize) + TrailerSize));
        out.append("bplist00", 8);
        for (const Entry &entry : m_objects) {
            if (!entry.container) {
                out.append(m_scalars.constData() + entry.start, qsizetype(entry.length));
                continue;
            }
            // entry.length counts references, and a dictionary has two per entry, while the marker
            // gives the number of entries.
            appendMarker(&out, entry.type, entry.type == 0xD0 ? entry.length / 2 : entry.length);
            for (quint64 i = 0; i < entry.length; ++i)
                appendNumber(&out, m_refs[entry.start + i], refSize);
        }
        for (quint64 at : offsets)
            appendNumber(&out, at, offsetSize);
        // The trailer, 32 bytes in all: six zero bytes, the two widths, then three numbers of
        // eight bytes each, as readTrailer expects them.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        appendNumber(&out, count, 8);
        appendNumber(&out, top, 8);
        appendNumber(&out, table, 8);
        return out;
    }

private:
    struct Entry
    {
        // Tells which of the two stores start and length refer to: bytes for a scalar, numbers of
        // references for a container.
        bool container = false;
        uchar type = 0;
        // A scalar's bytes in m_scalars, or a container's references in
        // m_refs (a dictionary's keys, then its values).
        quint64 start = 0;
        quint64 length = 0;
    };

    // Equal scalars are stored once: the set finds an earlier object with
    // the same encoded bytes.
    struct ScalarHash
    {
        // The set holds indices alone and looks the bytes up through this pointer, so a Writer
        // must stay where it was constructed.
        const Writer *writer;
        size_t operator()(quint32 index) const { return qHash(writer->bytesOf(index)); }
    };
    struct ScalarEqual
    {
        const Writer *writer;
        bool operator()(quint32 a, quint32 b) const { return writer->bytesOf(a) == writer->bytesOf(b); }
    };

    // For scalars only. The view is valid until m_scalars grows.
    QByteArrayView bytesOf(quint32 index) const
    {
        const Entry &entry = m_objects[index];
        return QByteArrayView(m_scalars.constData() + entry.start, qsizetype(entry.length));
    }

    template <typename Encode>
    bool scalar(quint32 *index, Encode encode)
    {
        // The object is encoded at the end of m_scalars first and compared afterwards, so no
        // separate buffer is needed. It must be in m_objects before the insert, because hashing an
        // index reads its entry there.
        const qsizetype start = m_scalars.size();
        encode(&m_scalars);
        const quint32 candidate = quint32(m_objects.size());
        m_objects.push_back({false, 0, quint64(start), quint64(m_scalars.size() - start)});
        const auto [it, added] = m_unique.insert(candidate);
        // An equal object exists already, so the new entry and its bytes are taken back and *it is
        // the earlier index. The marker is part of the bytes compared, so the integer 1 and true
        // stay apart.
        if (!added) {
            m_objects.pop_back();
            m_scalars.truncate(start);
        }
        *index = *it;
        return true;
    }

    bool string(const QString &text, quint32 *index)
    {
        // One character outside ASCII puts the whole text in the two-byte form: "é" is 0x61 0x00
        // 0xE9. The count is in UTF-16 units, so a character stored as a surrogate pair counts as
        // two.
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        return scalar(index, [&](QByteArray *out) {
            appendMarker(out, ascii ? 0x50 : 0x60, quint64(text.size()));
            if (ascii) {
                out->append(text.toLatin1());
                return;
            }
            for (QChar c : text)
                appendNumber(out, c.unicode(), 2);
        });
    }

    quint32 container(uchar type)
    {
        // The entry is added empty to claim its index before the children get theirs, which puts a
        // container before its children.
        m_objects.push_back({true, type, 0, 0});
        return quint32(m_objects.size() - 1);
    }

    void setReferences(quint32 index, const std::vector<quint32> &refs)
    {
        // Called once all children are stored: nested containers append to m_refs as well, and a
        // container's references have to lie in one unbroken run.
        m_objects[index].start = m_refs.size();
        m_objects[index].length = refs.size();
        m_refs.insert(m_refs.end(), refs.begin(), refs.end());
    }

    bool array(const QVariantList &list, quint32 *index)
    {
        *index = container(0xA0);
        // A vector of its own for each level, with its final size from the start, so the pointers
        // passed down to add stay valid.
        std::vector<quint32> refs(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!add(list.at(i), &refs[size_t(i)]))
                return false;
        setReferences(*index, refs);
        return true;
    }

    bool dictionary(const QVariantMap &map, quint32 *index)
    {
        *index = container(0xD0);
        const size_t count = size_t(map.size());
        // Keys in the first half and values in the second, the order used in the file. With 3
        // entries, entry 1 fills places 1 and 4.
        std::vector<quint32> refs(2 * count);
        size_t i = 0;
        for (auto it = map.cbegin(); it != map.cend(); ++it, ++i)
            if (!string(it.key(), &refs[i]) || !add(it.value(), &refs[count + i]))
                return false;
        setReferences(*index, refs);
        return true;
    }

    QByteArray m_scalars;
    std::vector<Entry> m_objects;
    std::vector<quint32> m_refs;
    // Indices of the scalars stored so far. Containers are not entered, so two equal arrays are
    // written twice.
    std::unordered_set<quint32, ScalarHash, ScalarEqual> m_unique{64, ScalarHash{this}, ScalarEqual{this}};
};

} // namespace binary

// Callers may pass a null error when the reason does not interest them.
void setError(Error *error, qint64 code, const QString &text)
{
    if (error)
        *error = Error::withDescription(ErrorDomain, code, text);
}

} // namespace

// Reads either form. On failure it returns nullopt and sets the error if there is one; on success
// the error is left as it was.
std::optional<QVariant> fromData(const QByteArray &data, Error *error)
{
    if (data.isEmpty()) {
        setError(error, ParseError, QStringLiteral("The property list is empty."));
        return std::nullopt;
    }
    if (data.startsWith("bplist00")) {
        QString problem;
        // The reader looks into `data` just during this call. Texts and byte arrays are copied out
        // of it, so the value does not depend on `data` afterwards.
        std::optional<QVariant> value = binary::Reader(data).read(&problem);
        if (!value)
            setError(error, ParseError, problem);
        return value;
    }
    // What does not start as a binary list is given to libplist as XML. root stays null when it
    // cannot be parsed, which is how failure is recognised.
    plist_t root = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        setError(error, ParseError, QStringLiteral("The data is not a valid property list."));
        return std::nullopt;
    }
    QVariant value = fromNode(root);
    plist_free(root);
    return value;
}

// An empty array means failure, with the reason in `error`; writeFile relies on this.
QByteArray toData(const QVariant &value, Format format, Error *error)
{
    if (format == Format::Binary) {
        binary::Writer writer;
        quint32 top = 0;
        if (!writer.add(value, &top)) {
            setError(error, UnsupportedValue, QStringLiteral("The value holds a type a property list cannot store."));
            return {};
        }
        return writer.finish(top);
    }
    bool ok = true;
    plist_t root = toNode(value, &ok);
    // An unsupported value deep in the tree leaves a root with ok false, and one at the top leaves
    // no root at all. In the first case the partial tree still has to be freed.
    if (!root || !ok) {
        if (root)
            plist_free(root);
        setError(error, UnsupportedValue, QStringLiteral("The value holds a type a property list cannot store."));
        return {};
    }
    char *out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &out, &length);
    QByteArray result(out, qsizetype(length));
    free(out);
    plist_free(root);
    return result;
}

// What a BinaryObjects works on: the file's bytes, the reader over them and the keys met so far.
struct BinaryObjects::Data
{
    // `bytes` is declared before `reader` and so is initialised first; the reader takes its
    // pointer from the member, not from the parameter. Keeping the bytes here keeps that pointer
    // valid.
    explicit Data(QByteArray data) : bytes(std::move(data)), reader(bytes) {}
    QByteArray bytes;
    binary::Reader reader;
    // Dictionary keys by object: a file of many alike dictionaries names
    // the same few key objects in every one of them. Kept to a few, so
    // dictionaries whose keys are all different hold nothing here.
    static constexpr qsizetype KeptKeys = 1024;
    // Maps a key object's index to its text.
    QHash<qsizetype, QString> keys;
};

std::optional<BinaryObjects> BinaryObjects::fromData(const QByteArray &data, Error *error)
{
    auto d = std::make_shared<Data>(data);
    QString problem;
    // When the header does not match, open is not called and `problem` stays empty, which selects
    // the message below. A non-empty problem comes from the trailer check.
    if (!data.startsWith("bplist00") || !d->reader.open(&problem)) {
        setError(error, ParseError,
                 problem.isEmpty() ? QStringLiteral("The data is not a binary property list.") : problem);
        return std::nullopt;
    }
    BinaryObjects objects;
    objects.d = std::move(d);
    return objects;
}

qint64 BinaryObjects::top() const
{
    return d->reader.top();
}

// The reason for a failure is not passed on. A stored null gives an optional that holds an invalid
// QVariant, which is not the same as nullopt.
std::optional<QVariant> BinaryObjects::value(qint64 index)
{
    QString problem;
    return d->reader.readOne(qsizetype(index), &problem);
}

// Gives each entry's key as text and its value as an object index, leaving the values undecoded.
// Entries keep the order of the file, and a repeated key appears as often as it is stored.
std::optional<QList<QPair<QString, qint64>>> BinaryObjects::dictionaryEntries(qint64 index)
{
    bool dictionary = false;
    const std::optional<QList<qsizetype>> refs = d->reader.references(qsizetype(index), &dictionary);
    if (!refs || !dictionary)
        return std::nullopt;
    const qsizetype count = refs->size() / 2;
    QList<QPair<QString, qint64>> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype keyIndex = refs->at(i);
        const auto kept = d->keys.constFind(keyIndex);
        // The same key object in many dictionaries is decoded once and its text shared from then
        // on.
        if (kept != d->keys.constEnd()) {
            entries.append({kept.value(), qint64(refs->at(count + i))});
            continue;
        }
        const std::optional<QVariant> key = value(keyIndex);
        if (!key || key->typeId() != QMetaType::QString)
            return std::nullopt;
        // Past the limit a key is still decoded and returned, just not remembered; keys already
        // kept stay.
        if (d->keys.size() < Data::KeptKeys)
            d->keys.insert(keyIndex, key->toString());
        entries.append({key->toString(), qint64(refs->at(count + i))});
    }
    return entries;
}

std::optional<QList<qint64>> BinaryObjects::arrayItems(qint64 index)
{
    bool dictionary = false;
    const std::optional<QList<qsizetype>> refs = d->reader.references(qsizetype(index), &dictionary);
    // A dictionary also has references, its keys and values in one list, so it has to be turned
    // away explicitly.
    if (!refs || dictionary)
        return std::nullopt;
    // The indices are as stored. One that names no object is found out when it is passed to value
    // or another lookup, which then gives nothing.
    return QList<qint64>(refs->cbegin(), refs->cend());
}

std::optional<qint64> BinaryObjects::integer(qint64 index) const
{
    return d->reader.integer(qsizetype(index));
}

std::optional<QString> BinaryObjects::text(qint64 index) const
{
    return d->reader.text(qsizetype(index));
}

// Fills two vectors the caller owns and can reuse from one dictionary to the next; keys come as
// references, not texts. On false their content has no meaning.
bool BinaryObjects::dictionaryReferences(qint64 index, std::vector<qint64> *keys, std::vector<qint64> *values) const
{
    return d->reader.dictionaryReferences(qsizetype(index), keys, values);
}

// The position counts from the start of the data given to fromData.
std::optional<qint64> BinaryObjects::placeOfDouble(qint64 index) const
{
    return d->reader.placeOfDouble(qsizetype(index));
}

namespace {

// The bytes of single objects, as the writer and a segment both write them.
void encodeString(QByteArray *piece, QStringView text)
{
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const quint64 count = quint64(text.size());
    // Room for marker and text is made in one step, so the loops below must write exactly that
    // many bytes: 5 ASCII characters take 1 + 5, and 5 others 1 + 10.
    uchar *out = binary::extend(piece, binary::markerSize(count) + text.size() * (ascii ? 1 : 2));
    binary::putMarker(out, ascii ? 0x50 : 0x60, count);
    // One loop per form, so the common one is a plain narrowing copy.
    if (ascii) {
        for (const QChar c : text)
            *out++ = uchar(c.unicode());
    } else {
        for (const QChar c : text) {
            *out++ = uchar(c.unicode() >> 8);
            *out++ = uchar(c.unicode() & 0xFF);
        }
    }
}

void encodeInteger(QByteArray *piece, qint64 value)
{
    // 5 takes two bytes, 0x10 0x05; -1 takes nine, as its unsigned form needs all eight.
    uchar *out = binary::extend(piece, binary::integerSize(quint64(value)));
    binary::putInteger(out, quint64(value));
}

void encodeUid(QByteArray *piece, quint64 value)
{
    // 300 becomes 0x81 0x01 0x2C: two bytes, so the low nibble is 1.
    const int bytes = binary::neededBytes(value);
    uchar *out = binary::extend(piece, 1 + bytes);
    *out++ = uchar(0x80 | (bytes - 1));
    binary::putNumber(out, value, bytes);
}

// The references a container names; what it names is checked against the
// bound, and the greatest kept for the check at the end.
struct References
{
    // References must be below this. It is fixed before the first container is written, because
    // refSize follows from it.
    quint64 bound = 1;
    int refSize = 1;
    // Containers may name objects that are not written yet, so whether a reference names a real
    // one can be told only when the number of objects is final.
    quint64 greatestNamed = 0;
    bool failed = false;

    void put(uchar *&out, std::span<const quint64> items)
    {
        // Big-endian, refSize bytes each: a record's containers hold
        // millions of references.
        for (const quint64 item : items) {
            // The item is still written, cut to refSize, so the bytes match the room made for
            // them; the flag spoils the whole output anyway.
            if (item >= bound)
                failed = true;
            greatestNamed = std::max(greatestNamed, item);
            binary::putNumber(out, item, refSize);
        }
    }

    void container(QByteArray *piece, uchar type, std::span<const quint64> keys, std::span<const quint64> values)
    {
        // Entries for a dictionary, items for an array, whose keys are empty. Callers see to it
        // that both spans of a dictionary have the same length, or set a failure flag.
        const quint64 count = quint64(type == 0xD0 ? keys.size() : values.size());
        uchar *out =
            binary::extend(piece, binary::markerSize(count) + qsizetype(keys.size() + values.size()) * refSize);
        binary::putMarker(out, type, count);
        put(out, keys);
        put(out, values);
    }
};

} // namespace

struct BinaryStreamWriter::Data
{
    // Bytes wait here until a piece is large enough to hand on.
    static constexpr qsizetype PieceSize = 1 << 20;

    // Takes each finished run of bytes in file order and returns false to fail the writing.
    Sink sink;
    quint64 bound = 0;
    int refSize = 1;
    QByteArray piece;
    // Bytes that have left `piece`. Together with its size they give the position in the file.
    quint64 handedOn = 0;
    // Each object's offset; 0 for one reserved and not yet written (no
    // object can start inside the 8-byte header).
    std::vector<quint64> offsets;
    // The references containers named (the greatest is checked at the end
    // to name an object).
    References named;
    // Once set it stays set. The methods go on returning references, so a caller may check just
    // the result of finish.
    bool failed = false;

    quint64 position() const { return handedOn + quint64(piece.size()); }

    uchar *extend(qsizetype bytes) { return binary::extend(&piece, bytes); }

    void handOn()
    {
        if (piece.isEmpty())
            return;
        // The view points into the buffer that is refilled next, so the sink has to use or copy
        // the bytes before it returns. After a failure it is not called again, though the
        // positions keep counting.
        if (!failed && !sink(QByteArrayView(piece)))
            failed = true;
        handedOn += quint64(piece.size());
        // Emptied, not released: the next piece fills the same buffer
        // instead of growing a new one from nothing.
        piece.truncate(0);
    }

    void handOnWhenFull()
    {
        if (piece.size() >= PieceSize)
            handOn();
    }

    // A new reference; the object beyond the bound fails the writing.
    quint64 newReference()
    {
        // More objects than the bound would need references wider than the refSize already used.
        if (offsets.size() >= bound)
            failed = true;
        offsets.push_back(0);
        return offsets.size() - 1;
    }

    void startObject(quint64 reference)
    {
        // Catches a reference that was not given out and a second object under the same one.
        // Offset 0 can mean "not written" because the header puts the first object at 8.
        if (reference >= offsets.size() || offsets[reference] != 0) {
            failed = true;
            return;
        }
        offsets[reference] = position();
    }

    // The offset is taken before the bytes are appended, as position() is the end of what has been
    // written so far.
    void container(quint64 reference, uchar type, std::span<const quint64> keys, std::span<const quint64> values)
    {
        startObject(reference);
        named.container(&piece, type, keys, values);
        if (named.failed)
            failed = true;
        handOnWhenFull();
    }
};

// A run of objects built apart from the writer, with references that count on from `first` and
// offsets relative to its own start. place turns both into the file's.
struct BinaryStreamWriter::Segment::Data
{
    quint64 first = 0;
    QByteArray bytes;
    // Each object's offset from the segment's start.
    std::vector<quint64> offsets;
    References named;

    quint64 startObject()
    {
        // Must come before the object's bytes are appended. With first = 100 and three objects
        // stored, the fourth gets 100 + 4 - 1 = 103.
        offsets.push_back(quint64(bytes.size()));
        return first + offsets.size() - 1;
    }
};

BinaryStreamWriter::Segment::Segment(const BinaryStreamWriter &writer, quint64 firstReference)
    : d(std::make_unique<Data>())
{
    // Bound and width are copied from the writer, since the segment's bytes go into the file
    // unchanged and their references must have the same width. After this the segment does not
    // look at the writer again.
    d->first = firstReference;
    d->named.bound = writer.d->bound;
    d->named.refSize = writer.d->refSize;
}

// Defaulted here, where Data is a complete type, which destroying it requires.
BinaryStreamWriter::Segment::Segment(Segment &&) noexcept = default;
BinaryStreamWriter::Segment &BinaryStreamWriter::Segment::operator=(Segment &&) noexcept = default;
BinaryStreamWriter::Segment::~Segment() = default;

// Each call stores a new object. Equal values are not merged as Writer merges them, so a caller
// wanting one shared text has to reuse its reference.
quint64 BinaryStreamWriter::Segment::string(QStringView text)
{
    const quint64 reference = d->startObject();
    encodeString(&d->bytes, text);
    return reference;
}

quint64 BinaryStreamWriter::Segment::integer(qint64 value)
{
    const quint64 reference = d->startObject();
    encodeInteger(&d->bytes, value);
    return reference;
}

quint64 BinaryStreamWriter::Segment::uid(quint64 value)
{
    const quint64 reference = d->startObject();
    encodeUid(&d->bytes, value);
    return reference;
}

quint64 BinaryStreamWriter::Segment::dictionary(std::span<const quint64> keys, std::span<const quint64> values)
{
    const quint64 reference = d->startObject();
    // Keys without values, or the reverse, mark the segment as failed, and place passes that on to
    // the writer. Taking the smaller size keeps first() within the span.
    if (keys.size() != values.size())
        d->named.failed = true;
    d->named.container(&d->bytes, 0xD0, keys, values.first(std::min(keys.size(), values.size())));
    return reference;
}

// The reference the next object will get, so it can be named before it is written.
quint64 BinaryStreamWriter::Segment::nextReference() const
{
    return d->first + d->offsets.size();
}

void BinaryStreamWriter::Segment::restartAt(quint64 firstReference)
{
    // Keeps bound and refSize, and the buffer of `bytes` for the next filling. References given
    // out before the restart no longer belong to this segment.
    d->first = firstReference;
    d->bytes.truncate(0);
    d->offsets.clear();
    d->named.greatestNamed = 0;
    d->named.failed = false;
}

BinaryStreamWriter::BinaryStreamWriter(quint64 objectBound, Sink sink) : d(std::make_unique<Data>())
{
    d->sink = std::move(sink);
    // A bound of 0 is raised to 1, so that bound - 1 below does not wrap round.
    d->bound = std::max<quint64>(objectBound, 1);
    // The greatest possible reference is bound - 1: a bound of 256 gives one byte, 257 gives two.
    // The width is fixed now, as containers are handed on before the final count is known.
    d->refSize = binary::neededBytes(d->bound - 1);
    d->named.bound = d->bound;
    d->named.refSize = d->refSize;
    // Room for every object the bound allows, taken by the system only as
    // it is written: a record of millions of objects is not copied over and
    // over as it grows.
    d->offsets.reserve(size_t(std::min<quint64>(d->bound, quint64(1) << 26)));
    // A little more than one piece, since the size is checked after an object has been appended
    // and so runs past the limit.
    d->piece.reserve(Data::PieceSize + 4096);
    d->piece.append("bplist00", 8);
}

// Does not finish the list: bytes still waiting in the piece are dropped.
BinaryStreamWriter::~BinaryStreamWriter() = default;

// Gives out a reference for a container to be written later with arrayAt or dictionaryAt, so
// others can name it first. It has to be written exactly once: a second time fails at once, and a
// gap fails in finish.
quint64 BinaryStreamWriter::reserve()
{
    return d->newReference();
}

quint64 BinaryStreamWriter::string(QStringView text)
{
    const quint64 reference = d->newReference();
    d->startObject(reference);
    encodeString(&d->piece, text);
    d->handOnWhenFull();
    return reference;
}

quint64 BinaryStreamWriter::integer(qint64 value)
{
    // An integer does not hand on the piece itself; its few bytes wait for the next string,
    // container, segment or finish. The same holds for real and uid.
    const quint64 reference = d->newReference();
    d->startObject(reference);
    encodeInteger(&d->piece, value);
    return reference;
}

quint64 BinaryStreamWriter::real(double value)
{
    const quint64 reference = d->newReference();
    d->startObject(reference);
    binary::appendReal(&d->piece, value);
    return reference;
}

quint64 BinaryStreamWriter::uid(quint64 value)
{
    const quint64 reference = d->newReference();
    d->startObject(reference);
    encodeUid(&d->piece, value);
    return reference;
}

quint64 BinaryStreamWriter::array(std::span<const quint64> items)
{
    const quint64 reference = d->newReference();
    arrayAt(reference, items);
    return reference;
}

quint64 BinaryStreamWriter::dictionary(std::span<const quint64> keys, std::span<const quint64> values)
{
    const quint64 reference = d->newReference();
    dictionaryAt(reference, keys, values);
    return reference;
}

void BinaryStreamWriter::arrayAt(quint64 reserved, std::span<const quint64> items)
{
    // An array has no keys, so the first span is empty and the count comes from the items.
    d->container(reserved, 0xA0, {}, items);
}

void BinaryStreamWriter::dictionaryAt(quint64 reserved, std::span<const quint64> keys, std::span<const quint64> values)
{
    // A mismatch fails the writing as a whole; the shorter length just keeps first() within the
    // span.
    if (keys.size() != values.size())
        d->failed = true;
    d->container(reserved, 0xD0, keys, values.first(std::min(keys.size(), values.size())));
}

quint64 BinaryStreamWriter::nextReference() const
{
    return d->offsets.size();
}

void BinaryStreamWriter::place(Segment &segment)
{
    Segment::Data &placed = *segment.d;
    // The segment's objects already name each other by number, so it fits at one place only: if it
    // was begun at 100, the writer must have given out exactly 100 references. Several segments
    // must therefore be placed in the order of their references.
    if (placed.first != d->offsets.size() || d->offsets.size() + placed.offsets.size() > d->bound)
        d->failed = true;
    if (placed.named.failed)
        d->failed = true;
    // The segment's references join the check in finish; they may name objects outside it, even
    // later ones.
    d->named.greatestNamed = std::max(d->named.greatestNamed, placed.named.greatestNamed);
    // Taken before any bytes move, so a segment offset of 40 placed at 1000 becomes 1040. Handing
    // on the piece below does not change the position.
    const quint64 start = d->position();
    for (const quint64 offset : placed.offsets)
        d->offsets.push_back(start + offset);
    // A large segment goes to the sink as it is, not through the piece.
    if (placed.bytes.size() >= Data::PieceSize) {
        // What waits in the piece comes earlier in the file and has to reach the sink first.
        d->handOn();
        if (!d->failed && !d->sink(QByteArrayView(placed.bytes)))
            d->failed = true;
        d->handedOn += quint64(placed.bytes.size());
    } else {
        d->piece.append(placed.bytes);
        d->handOnWhenFull();
    }
    // Leaves the segment empty and ready to be filled for the place right after this one. If
    // others are to be placed before it again, it needs another restartAt.
    segment.restartAt(d->offsets.size());
}

bool BinaryStreamWriter::finish(quint64 top)
{
    // The checks that had to wait for the final count: the top object exists, no container names
    // an object past the last one, and no reserved reference was left unwritten.
    if (top >= d->offsets.size() || d->named.greatestNamed >= d->offsets.size() ||
        std::any_of(d->offsets.cbegin(), d->offsets.cend(), [](quint64 offset) { return offset == 0; }))
        d->failed = true;
    if (d->failed) {
        // A trailer no reader takes, so the bytes handed on are never read
        // as a list.
        d->piece.append(QByteArray(binary::TrailerSize, '\0'));
        d->handOn();
        return false;
    }
    // Read before the first offset is appended: this is where the table starts. Each object's
    // offset is smaller, so the width that holds it is enough for them all.
    const quint64 table = d->position();
    const int offsetSize = binary::neededBytes(table);
    // The table goes out in steps, so it need not be in memory a second time as bytes. With 4-byte
    // offsets one step is 65536 * 4 = 256 KiB.
    constexpr size_t OffsetsPerStep = 1 << 16;
    for (size_t from = 0; from < d->offsets.size(); from += OffsetsPerStep) {
        const size_t to = std::min(d->offsets.size(), from + OffsetsPerStep);
        uchar *out = d->extend(qsizetype(to - from) * offsetSize);
        for (size_t i = from; i < to; ++i)
            binary::putNumber(out, d->offsets[i], offsetSize);
        d->handOnWhenFull();
    }
    d->piece.append(QByteArray(6, '\0'));
    d->piece.append(char(offsetSize));
    d->piece.append(char(d->refSize));
    // The real number of objects, which may be smaller than the bound the reference width came
    // from.
    binary::appendNumber(&d->piece, d->offsets.size(), 8);
    binary::appendNumber(&d->piece, top, 8);
    binary::appendNumber(&d->piece, table, 8);
    d->handOn();
    // Handing on the last piece can still fail, so the flag is read after it.
    return !d->failed;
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
    // Errors from parsing come straight from fromData and do not carry the path; the open error
    // above does.
    return fromData(file.readAll(), error);
}

bool writeFile(const QVariant &value, const QString &path, Format format, Error *error)
{
    // The value is encoded in full before the file is touched, so one that cannot be stored leaves
    // the file as it was.
    const QByteArray data = toData(value, format, error);
    if (data.isEmpty())
        return false;
    Error failure;
    if (!AtomicFile::write(path, data, &failure)) {
        // The failure is wrapped in this module's own domain with the path added; the original
        // stays reachable as the underlying error.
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
