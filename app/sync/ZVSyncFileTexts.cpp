#include "sync/ZVSyncFileTexts.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <cstring>
#include <vector>

namespace {

enum Kind : quint8 {
    KindNull = 0,
    KindLatin1 = 1,
    KindUtf16 = 2,
    KindHexUpper = 3,
    KindHexLower = 4,
    // The same, after an interned folder prefix.
    KindLatin1Prefixed = 5,
    KindUtf16Prefixed = 6,
};
// A slot's form is one nibble: the kind and the shared-tail flag.
constexpr quint8 KindMask = 0x07;
constexpr quint8 SharedTailFlag = 0x08;
constexpr qsizetype HashBytes = 16;
constexpr qsizetype HashDigits = 32;
// A shorter common tail saves less than its own length field costs.
constexpr qsizetype MinSharedTail = 8;
// A shorter folder is kept in the block rather than interned.
constexpr qsizetype MinPrefix = 8;

bool isPrefixed(quint8 kind)
{
    const quint8 k = kind & KindMask;
    return k == KindLatin1Prefixed || k == KindUtf16Prefixed;
}

// The folders that paths begin with ("…/DCIM___Camera/"), each held once for
// the whole process however many records name it: a library's hundreds of
// thousands of paths lie in a few hundred folders. A folder is kept while a
// block refers to it and forgotten with the last one; its number may then be
// given to another folder. Blocks of any thread use it at once.
class PrefixTable
{
public:
    static PrefixTable &instance()
    {
        // Never destroyed: records held by singletons may be released after
        // static destructors have run.
        static PrefixTable *const table = new PrefixTable;
        return *table;
    }

    // The number of the folder, counting one more block that refers to it.
    quint32 acquire(QStringView prefix)
    {
        const QMutexLocker lock(&m_mutex);
        const QString text = prefix.toString();
        const auto found = m_ids.constFind(text);
        if (found != m_ids.constEnd()) {
            ++m_entries[found.value()].refs;
            return found.value();
        }
        quint32 id;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
            m_entries[id] = Entry{text, 1};
        } else {
            id = quint32(m_entries.size());
            m_entries.push_back(Entry{text, 1});
        }
        m_ids.insert(text, id);
        return id;
    }
    void retain(quint32 id)
    {
        const QMutexLocker lock(&m_mutex);
        ++m_entries[id].refs;
    }
    void release(quint32 id)
    {
        const QMutexLocker lock(&m_mutex);
        Entry &entry = m_entries[id];
        if (--entry.refs > 0)
            return;
        m_ids.remove(entry.text);
        entry.text = QString();
        m_free.push_back(id);
    }
    QString text(quint32 id)
    {
        const QMutexLocker lock(&m_mutex);
        return m_entries[id].text;
    }

private:
    struct Entry
    {
        QString text;
        quint64 refs = 0;
    };
    QMutex m_mutex;
    QHash<QString, quint32> m_ids;
    std::vector<Entry> m_entries;
    std::vector<quint32> m_free;
};

// The length of the folder part of a text (up to and with its last "/")
// worth interning; 0 when there is none.
qsizetype prefixLength(QStringView text)
{
    const qsizetype slash = text.lastIndexOf(u'/');
    return slash + 1 >= MinPrefix ? slash + 1 : 0;
}

void appendVarint(QByteArray &out, quint64 value)
{
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

quint64 readVarint(const quint8 *&p)
{
    quint64 value = 0;
    int shift = 0;
    quint8 byte = 0;
    do {
        byte = *p++;
        value |= quint64(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    return value;
}

int hexValue(char16_t c, bool &upper, bool &lower)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F') {
        upper = true;
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        lower = true;
        return c - u'a' + 10;
    }
    return -1;
}

// 32 hexadecimal digits of one letter case as their 16 bytes; the kind, or
// KindNull when the text is no such hash.
quint8 packedHash(const QString &text, quint8 *bytes)
{
    if (text.size() != HashDigits)
        return KindNull;
    bool upper = false;
    bool lower = false;
    for (qsizetype i = 0; i < HashBytes; ++i) {
        const int high = hexValue(text.at(2 * i).unicode(), upper, lower);
        const int low = hexValue(text.at(2 * i + 1).unicode(), upper, lower);
        if (high < 0 || low < 0)
            return KindNull;
        bytes[i] = quint8(high << 4 | low);
    }
    if (upper && lower)
        return KindNull;
    return lower ? KindHexLower : KindHexUpper;
}

QString unpackedHash(const quint8 *bytes, bool lower)
{
    const char *digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    QString text(HashDigits, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < HashBytes; ++i) {
        out[2 * i] = QLatin1Char(digits[bytes[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(digits[bytes[i] & 0x0f]);
    }
    return text;
}

bool fitsLatin1(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

qsizetype commonTail(const QString &a, const QString &b)
{
    qsizetype n = 0;
    const qsizetype most = std::min(a.size(), b.size());
    while (n < most && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

// The plain part of a slot (without its shared tail) as text.
QString plainText(quint8 kind, const quint8 *data, qsizetype bytes)
{
    switch (kind & KindMask) {
    case KindLatin1:
    case KindLatin1Prefixed:
        // A non-null pointer keeps an empty text non-null.
        return bytes == 0 ? QString(QLatin1StringView(""))
                          : QString::fromLatin1(reinterpret_cast<const char *>(data), bytes);
    case KindUtf16:
    case KindUtf16Prefixed: {
        QString text(bytes / 2, Qt::Uninitialized);
        std::memcpy(text.data(), data, size_t(bytes / 2) * 2);
        return text;
    }
    case KindHexUpper:
        return unpackedHash(data, false);
    case KindHexLower:
        return unpackedHash(data, true);
    default:
        return {};
    }
}

} // namespace

struct ZVSyncFileTexts::Slot
{
    quint8 kind = KindNull;
    const quint8 *data = nullptr;
    qsizetype bytes = 0;
    qsizetype tail = 0;
    quint32 prefix = 0;
};

namespace {

// Walks the block's header (the slot count, the slots' forms two to a byte,
// then per slot its folder's number, its length and its shared tail, each
// where its form has one); calls visit(index, kind, bytes, tail, prefix) per
// slot and answers the header's size.
template <typename Visit>
qsizetype walkHeader(const quint8 *block, Visit visit)
{
    const int count = block[0];
    const quint8 *forms = block + 1;
    const quint8 *p = forms + (count + 1) / 2;
    for (int i = 0; i < count; ++i) {
        const quint8 kind = (forms[i / 2] >> (i % 2 * 4)) & 0x0f;
        qsizetype bytes = 0;
        const quint32 prefix = isPrefixed(kind) ? quint32(readVarint(p)) : 0;
        switch (kind & KindMask) {
        case KindLatin1:
        case KindUtf16:
        case KindLatin1Prefixed:
        case KindUtf16Prefixed:
            bytes = qsizetype(readVarint(p));
            break;
        case KindHexUpper:
        case KindHexLower:
            bytes = HashBytes;
            break;
        default:
            break;
        }
        const qsizetype tail = kind & SharedTailFlag ? qsizetype(readVarint(p)) : 0;
        visit(i, kind, bytes, tail, prefix);
    }
    return p - block;
}

qsizetype blockSize(const quint8 *block)
{
    qsizetype data = 0;
    const qsizetype header =
        walkHeader(block, [&](int, quint8, qsizetype bytes, qsizetype, quint32) { data += bytes; });
    return header + data;
}

// Counts one more (or one less) reference to each folder the block names.
void retainPrefixes(const quint8 *block)
{
    walkHeader(block, [](int, quint8 kind, qsizetype, qsizetype, quint32 prefix) {
        if (isPrefixed(kind))
            PrefixTable::instance().retain(prefix);
    });
}
void releasePrefixes(const quint8 *block)
{
    walkHeader(block, [](int, quint8 kind, qsizetype, qsizetype, quint32 prefix) {
        if (isPrefixed(kind))
            PrefixTable::instance().release(prefix);
    });
}

} // namespace

ZVSyncFileTexts::ZVSyncFileTexts(const ZVSyncFileTexts &other)
{
    *this = other;
}

ZVSyncFileTexts &ZVSyncFileTexts::operator=(const ZVSyncFileTexts &other)
{
    if (this == &other)
        return *this;
    if (!other.m_block) {
        replaceBlock(nullptr);
        return *this;
    }
    const qsizetype size = blockSize(other.m_block.get());
    auto copy = std::make_unique_for_overwrite<quint8[]>(size_t(size));
    std::memcpy(copy.get(), other.m_block.get(), size_t(size));
    retainPrefixes(copy.get());
    replaceBlock(std::move(copy));
    return *this;
}

ZVSyncFileTexts::ZVSyncFileTexts(ZVSyncFileTexts &&other) noexcept : m_block(std::move(other.m_block)) {}

ZVSyncFileTexts &ZVSyncFileTexts::operator=(ZVSyncFileTexts &&other) noexcept
{
    if (this != &other)
        replaceBlock(std::move(other.m_block));
    return *this;
}

ZVSyncFileTexts::~ZVSyncFileTexts()
{
    replaceBlock(nullptr);
}

void ZVSyncFileTexts::replaceBlock(std::unique_ptr<quint8[]> block)
{
    if (m_block)
        releasePrefixes(m_block.get());
    m_block = std::move(block);
}

bool ZVSyncFileTexts::slotAt(int index, Slot *slot) const
{
    *slot = Slot();
    if (!m_block || index < 0)
        return false;
    bool found = false;
    qsizetype offset = 0;
    const qsizetype header =
        walkHeader(m_block.get(), [&](int i, quint8 kind, qsizetype bytes, qsizetype tail, quint32 prefix) {
            if (i < index)
                offset += bytes;
            else if (i == index) {
                found = true;
                slot->kind = kind;
                slot->bytes = bytes;
                slot->tail = tail;
                slot->prefix = prefix;
            }
        });
    if (found)
        slot->data = m_block.get() + header + offset;
    return found;
}

QString ZVSyncFileTexts::text(int slot) const
{
    Slot s;
    if (!slotAt(slot, &s) || (s.kind & KindMask) == KindNull)
        return {};
    QString text = plainText(s.kind, s.data, s.bytes);
    if (isPrefixed(s.kind))
        text.prepend(PrefixTable::instance().text(s.prefix));
    if (s.tail > 0 && slot != 0)
        text += this->text(0).right(s.tail);
    return text;
}

bool ZVSyncFileTexts::isEmpty(int slot) const
{
    Slot s;
    if (!slotAt(slot, &s))
        return true;
    return (s.kind & KindMask) == KindNull || (s.bytes == 0 && s.tail == 0 && !isPrefixed(s.kind));
}

bool ZVSyncFileTexts::sameText(int slot, const ZVSyncFileTexts &other) const
{
    Slot a;
    Slot b;
    slotAt(slot, &a);
    other.slotAt(slot, &b);
    if (a.tail > 0 || b.tail > 0)
        return text(slot) == other.text(slot);
    const bool emptyA = (a.kind & KindMask) == KindNull || (a.bytes == 0 && !isPrefixed(a.kind));
    const bool emptyB = (b.kind & KindMask) == KindNull || (b.bytes == 0 && !isPrefixed(b.kind));
    if (emptyA || emptyB)
        return emptyA && emptyB;
    // Every text has one packed form, and one folder one number while both
    // blocks name it, so other forms are other texts.
    return a.kind == b.kind && a.prefix == b.prefix && a.bytes == b.bytes &&
           std::memcmp(a.data, b.data, size_t(a.bytes)) == 0;
}

void ZVSyncFileTexts::setTexts(const QString *texts, int count, unsigned sharingSlots)
{
    Q_ASSERT(count >= 0 && count <= MaxSlots);
    // Null slots at the end are not kept at all.
    while (count > 0 && texts[count - 1].isNull())
        --count;
    if (count == 0) {
        replaceBlock(nullptr);
        return;
    }
    QByteArray forms((count + 1) / 2, '\0');
    QByteArray lengths;
    QByteArray data;
    const auto setForm = [&forms](int i, quint8 form) {
        forms[i / 2] = char(quint8(forms[i / 2]) | form << (i % 2 * 4));
    };
    for (int i = 0; i < count; ++i) {
        const QString &text = texts[i];
        if (text.isNull())
            continue;
        quint8 hash[HashBytes];
        const quint8 hashKind = packedHash(text, hash);
        if (hashKind != KindNull) {
            setForm(i, hashKind);
            data.append(reinterpret_cast<const char *>(hash), HashBytes);
            continue;
        }
        const qsizetype prefix = prefixLength(text);
        qsizetype tail = 0;
        if (i > 0 && (sharingSlots & (1u << i)) && !texts[0].isNull()) {
            // Only the part after the folder can be shared.
            tail = std::min(commonTail(text, texts[0]), text.size() - prefix);
            if (tail < MinSharedTail)
                tail = 0;
        }
        const QStringView plain = QStringView(text).mid(prefix, text.size() - prefix - tail);
        const quint8 flag = tail > 0 ? SharedTailFlag : 0;
        if (prefix > 0)
            appendVarint(lengths, PrefixTable::instance().acquire(QStringView(text).left(prefix)));
        if (fitsLatin1(plain)) {
            setForm(i, (prefix > 0 ? KindLatin1Prefixed : KindLatin1) | flag);
            appendVarint(lengths, quint64(plain.size()));
            for (const QChar c : plain)
                data.append(char(c.unicode()));
        } else {
            setForm(i, (prefix > 0 ? KindUtf16Prefixed : KindUtf16) | flag);
            appendVarint(lengths, quint64(plain.size()) * 2);
            data.append(reinterpret_cast<const char *>(plain.utf16()), plain.size() * 2);
        }
        if (tail > 0)
            appendVarint(lengths, quint64(tail));
    }
    const QByteArray header = char(count) + forms + lengths;
    auto block = std::make_unique_for_overwrite<quint8[]>(size_t(header.size() + data.size()));
    std::memcpy(block.get(), header.constData(), size_t(header.size()));
    if (!data.isEmpty())
        std::memcpy(block.get() + header.size(), data.constData(), size_t(data.size()));
    // The new block counts its folders before the old one lets go of them,
    // so a folder both name is never forgotten in between.
    replaceBlock(std::move(block));
}

void ZVSyncFileTexts::setText(int slot, const QString &text, int count, unsigned sharingSlots)
{
    Q_ASSERT(slot >= 0 && slot < count);
    QString texts[MaxSlots];
    for (int i = 0; i < count; ++i)
        texts[i] = i == slot ? text : this->text(i);
    setTexts(texts, count, sharingSlots);
}
