#include "sync/ZVSyncFileTexts.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <array>
#include <atomic>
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
//
// Every listing and record read packs and unpacks its files' texts on
// several threads at once, so only finding or adding a folder by its text
// takes the table's lock. A folder's text is read, and a block's reference
// counted or let go of, without it:
// - folders lie in chunks that never move and are never freed, so a number
//   names the same place for the life of the process;
// - a folder's text is written only while no block refers to it (before its
//   count is set above zero, with a release, or after it fell to zero), so
//   whoever holds a reference reads it as it stands;
// - a count is raised without the lock only from above zero; the one who
//   lets it fall to zero takes the lock to forget the folder, unless it was
//   taken again in between.
class PrefixTable
{
public:
    // The number acquire answers when the table can hold no more folders:
    // the block then keeps the folder itself.
    static constexpr quint32 NoFolder = UINT32_MAX;

    static PrefixTable &instance()
    {
        // Never destroyed: records held by singletons may be released after
        // static destructors have run.
        static PrefixTable *const table = new PrefixTable;
        return *table;
    }

    // The number of the folder, counting one more block that refers to it;
    // NoFolder when the table is full.
    quint32 acquire(QStringView prefix)
    {
        // Files are packed one after the other with the same few folders:
        // the folders this thread found last are tried first, without the
        // lock and without making a text.
        for (const quint32 id : t_recent) {
            if (id == NoFolder || !tryRetain(id))
                continue;
            if (entry(id).text == prefix)
                return id;
            release(id);
        }
        const quint32 id = acquireLocked(prefix);
        if (id != NoFolder) {
            t_recent[t_nextRecent] = id;
            t_nextRecent = (t_nextRecent + 1) % t_recent.size();
        }
        return id;
    }
    // For a block that already refers to the folder.
    void retain(quint32 id) { entry(id).refs.fetch_add(1, std::memory_order_relaxed); }
    void release(quint32 id)
    {
        Entry &e = entry(id);
        if (e.refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const QMutexLocker lock(&m_mutex);
        // Taken again by acquire since, or already forgotten by another
        // who let it fall to zero before.
        if (e.refs.load(std::memory_order_acquire) != 0 || e.text.isNull())
            return;
        m_ids.remove(e.text);
        e.text = QString();
        m_free.push_back(id);
    }
    // The folder's text, for a block that refers to it (and as long as it
    // does).
    QStringView text(quint32 id) { return entry(id).text; }

private:
    struct Entry
    {
        QString text;
        std::atomic<quint64> refs{0};
    };
    static constexpr quint32 ChunkBits = 10;
    static constexpr quint32 ChunkSize = 1u << ChunkBits;
    // Some sixteen million folders in use at once.
    static constexpr quint32 MaxChunks = 1u << 14;
    struct Chunk
    {
        std::array<Entry, ChunkSize> entries;
    };

    Entry &entry(quint32 id)
    {
        return m_chunks[id >> ChunkBits].load(std::memory_order_acquire)->entries[id & (ChunkSize - 1)];
    }

    // Counts one more reference unless none is left (the folder is being
    // forgotten, or is free).
    bool tryRetain(quint32 id)
    {
        std::atomic<quint64> &refs = entry(id).refs;
        quint64 seen = refs.load(std::memory_order_relaxed);
        while (seen > 0) {
            if (refs.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    quint32 acquireLocked(QStringView prefix)
    {
        const QMutexLocker lock(&m_mutex);
        const QString text = prefix.toString();
        const auto found = m_ids.constFind(text);
        if (found != m_ids.constEnd()) {
            // It may have just fallen to zero: its releaser, waiting for the
            // lock, then finds it taken again and keeps it.
            entry(found.value()).refs.fetch_add(1, std::memory_order_acq_rel);
            return found.value();
        }
        quint32 id = NoFolder;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
        } else if (m_used < MaxChunks * ChunkSize) {
            id = m_used++;
            if ((id & (ChunkSize - 1)) == 0)
                m_chunks[id >> ChunkBits].store(new Chunk, std::memory_order_release);
        } else {
            return NoFolder;
        }
        Entry &e = entry(id);
        e.text = text;
        e.refs.store(1, std::memory_order_release);
        m_ids.insert(text, id);
        return id;
    }

    QMutex m_mutex;
    QHash<QString, quint32> m_ids;
    std::array<std::atomic<Chunk *>, MaxChunks> m_chunks{};
    quint32 m_used = 0;
    std::vector<quint32> m_free;
    // The folders acquire found last on this thread (numbers that may since
    // name another folder or none: each is checked once retained).
    static thread_local std::array<quint32, 4> t_recent;
    static thread_local size_t t_nextRecent;
};

thread_local std::array<quint32, 4> PrefixTable::t_recent = {PrefixTable::NoFolder, PrefixTable::NoFolder,
                                                             PrefixTable::NoFolder, PrefixTable::NoFolder};
thread_local size_t PrefixTable::t_nextRecent = 0;

// The length of the folder part of a text (up to and with its last "/")
// worth interning; 0 when there is none.
qsizetype prefixLength(QStringView text)
{
    const qsizetype slash = text.lastIndexOf(u'/');
    return slash + 1 >= MinPrefix ? slash + 1 : 0;
}

// The most bytes a number takes as a varint.
constexpr int MaxVarintBytes = 10;

// Writes the number at out; answers where it ends.
quint8 *putVarint(quint8 *out, quint64 value)
{
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        *out++ = byte;
    } while (value);
    return out;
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

// Per ASCII character: its value as a hexadecimal digit, with UpperDigit
// or LowerDigit set for a letter; NoDigit for any other character.
constexpr quint8 NoDigit = 0xFF;
constexpr quint8 UpperDigit = 0x10;
constexpr quint8 LowerDigit = 0x20;
constexpr std::array<quint8, 128> HexDigits = [] {
    std::array<quint8, 128> digits{};
    digits.fill(NoDigit);
    for (int c = '0'; c <= '9'; ++c)
        digits[size_t(c)] = quint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        digits[size_t(c)] = quint8(c - 'A' + 10) | UpperDigit;
    for (int c = 'a'; c <= 'f'; ++c)
        digits[size_t(c)] = quint8(c - 'a' + 10) | LowerDigit;
    return digits;
}();

// 32 hexadecimal digits of one letter case as their 16 bytes; the kind, or
// KindNull when the text is no such hash.
quint8 packedHash(const QString &text, quint8 *bytes)
{
    if (text.size() != HashDigits)
        return KindNull;
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    quint8 seen = 0;
    for (qsizetype i = 0; i < HashBytes; ++i) {
        const char16_t highChar = chars[2 * i];
        const char16_t lowChar = chars[2 * i + 1];
        if (highChar >= 128 || lowChar >= 128)
            return KindNull;
        const quint8 high = HexDigits[highChar];
        const quint8 low = HexDigits[lowChar];
        if (high == NoDigit || low == NoDigit)
            return KindNull;
        seen |= high | low;
        bytes[i] = quint8((high & 0x0F) << 4 | (low & 0x0F));
    }
    if ((seen & UpperDigit) && (seen & LowerDigit))
        return KindNull;
    return seen & LowerDigit ? KindHexLower : KindHexUpper;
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

namespace {

// A slot's whole text: its folder, its plain part and its tail, the last
// `tail` characters of `first` (slot 0's text).
QString wholeText(quint8 kind, const quint8 *data, qsizetype bytes, quint32 prefix, const QString &first,
                  qsizetype tail)
{
    if (!isPrefixed(kind) && tail <= 0)
        return plainText(kind, data, bytes);
    const bool latin1 = (kind & KindMask) == KindLatin1 || (kind & KindMask) == KindLatin1Prefixed;
    const QStringView folder = isPrefixed(kind) ? PrefixTable::instance().text(prefix) : QStringView();
    const QStringView shared = tail > 0 ? QStringView(first).right(tail) : QStringView();
    // One allocation for the three parts.
    QString text;
    text.reserve(folder.size() + (latin1 ? bytes : bytes / 2) + shared.size());
    text += folder;
    if (latin1)
        text += QLatin1StringView(reinterpret_cast<const char *>(data), bytes);
    else
        text += plainText(kind, data, bytes);
    text += shared;
    // A text the block holds is never null, however short.
    return text.isNull() ? QString(QLatin1StringView("")) : text;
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

// A slot as the block holds it: its form, where its bytes start after the
// header and how many, its shared tail and its folder's number.
struct PlacedSlot
{
    quint8 kind = KindNull;
    qsizetype at = 0;
    qsizetype bytes = 0;
    qsizetype tail = 0;
    quint32 prefix = 0;
};

// Places the block's slots (at most MaxSlots of them) and answers the
// header's size.
qsizetype placeSlots(const quint8 *block, PlacedSlot *placed)
{
    qsizetype offset = 0;
    return walkHeader(block, [&](int i, quint8 kind, qsizetype bytes, qsizetype tail, quint32 prefix) {
        if (i < ZVSyncFileTexts::MaxSlots)
            placed[i] = {kind, offset, bytes, tail, prefix};
        offset += bytes;
    });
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
    // Slot 0 shares no tail.
    const qsizetype tail = slot != 0 ? s.tail : 0;
    return wholeText(s.kind, s.data, s.bytes, s.prefix, tail > 0 ? this->text(0) : QString(), tail);
}

QString ZVSyncFileTexts::textAfterLastSlash(int slot) const
{
    Slot s;
    if (!slotAt(slot, &s) || (s.kind & KindMask) == KindNull)
        return {};
    // A folder the block names ends with the last "/": what the block
    // keeps is the rest, unless a shared tail follows it.
    if (isPrefixed(s.kind) && (slot == 0 || s.tail <= 0))
        return plainText(s.kind, s.data, s.bytes);
    const QString whole = text(slot);
    return whole.mid(whole.lastIndexOf(u'/') + 1);
}

void ZVSyncFileTexts::texts(QString *out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = QString();
    if (!m_block)
        return;
    PlacedSlot found[MaxSlots];
    const quint8 *block = m_block.get();
    const qsizetype header = placeSlots(block, found);
    // Slot 0 comes first: the others' shared tails are taken from it.
    for (int i = 0; i < count && i < block[0]; ++i) {
        const PlacedSlot &f = found[i];
        if ((f.kind & KindMask) != KindNull)
            out[i] = wholeText(f.kind, block + header + f.at, f.bytes, f.prefix, out[0], i != 0 ? f.tail : 0);
    }
}

void ZVSyncFileTexts::appendDigestForm(QByteArray &out, int count) const
{
    const int slots = m_block ? std::min(count, int(m_block[0])) : 0;
    PlacedSlot found[MaxSlots];
    const quint8 *block = m_block.get();
    const qsizetype header = slots > 0 ? placeSlots(block, found) : 0;
    // Every part with its length, and a folder as its text (its number is
    // this process's own): the form reads back as one set of texts only.
    // Its size is known first, so the form is written in place: a digest
    // takes it for every file of a record.
    QStringView folders[MaxSlots];
    qsizetype size = 1;
    for (int i = 0; i < slots; ++i) {
        const PlacedSlot &f = found[i];
        size += 1;
        if ((f.kind & KindMask) == KindNull)
            continue;
        if (isPrefixed(f.kind)) {
            folders[i] = PrefixTable::instance().text(f.prefix);
            size += 8 + folders[i].size() * 2;
        }
        size += 8 + f.bytes + 8;
    }
    const qsizetype start = out.size();
    out.resize(start + size);
    char *at = out.data() + start;
    const auto put = [&at](const void *data, size_t bytes) {
        std::memcpy(at, data, bytes);
        at += bytes;
    };
    const auto putNumber = [&put](qint64 value) { put(&value, 8); };
    *at++ = char(slots);
    for (int i = 0; i < slots; ++i) {
        const PlacedSlot &f = found[i];
        *at++ = char(f.kind);
        if ((f.kind & KindMask) == KindNull)
            continue;
        if (isPrefixed(f.kind)) {
            putNumber(folders[i].size());
            put(folders[i].utf16(), size_t(folders[i].size()) * 2);
        }
        putNumber(f.bytes);
        put(block + header + f.at, size_t(f.bytes));
        // Slot 0 shares no tail.
        putNumber(i != 0 ? f.tail : 0);
    }
    Q_ASSERT(at == out.data() + out.size());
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
    // An empty text has no shared tail either: told before any text is
    // built.
    const bool emptyA = (a.kind & KindMask) == KindNull || (a.bytes == 0 && a.tail == 0 && !isPrefixed(a.kind));
    const bool emptyB = (b.kind & KindMask) == KindNull || (b.bytes == 0 && b.tail == 0 && !isPrefixed(b.kind));
    if (emptyA || emptyB)
        return emptyA && emptyB;
    if (a.tail > 0 || b.tail > 0)
        return text(slot) == other.text(slot);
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
    // The header and the data are put together on the stack (a record is
    // packed for every file of a listing or a stored record): the count,
    // the forms, and per slot at most three numbers of ten bytes each.
    quint8 header[1 + MaxSlots / 2 + MaxSlots * 3 * MaxVarintBytes];
    const int formBytes = (count + 1) / 2;
    header[0] = quint8(count);
    quint8 *const forms = header + 1;
    std::memset(forms, 0, MaxSlots / 2);
    quint8 *lengths = forms + formBytes;
    qsizetype dataBound = 0;
    for (int i = 0; i < count; ++i)
        dataBound += std::max<qsizetype>(HashBytes, texts[i].size() * 2);
    QVarLengthArray<quint8, 1024> data(dataBound);
    quint8 *out = data.data();
    const auto setForm = [forms](int i, quint8 form) { forms[i / 2] |= quint8(form << (i % 2 * 4)); };
    for (int i = 0; i < count; ++i) {
        const QString &text = texts[i];
        if (text.isNull())
            continue;
        const quint8 hashKind = packedHash(text, out);
        if (hashKind != KindNull) {
            setForm(i, hashKind);
            out += HashBytes;
            continue;
        }
        qsizetype prefix = prefixLength(text);
        if (prefix > 0) {
            const quint32 folder = PrefixTable::instance().acquire(QStringView(text).left(prefix));
            if (folder == PrefixTable::NoFolder)
                prefix = 0;
            else
                lengths = putVarint(lengths, folder);
        }
        qsizetype tail = 0;
        if (i > 0 && (sharingSlots & (1u << i)) && !texts[0].isNull()) {
            // Only the part after the folder can be shared.
            tail = std::min(commonTail(text, texts[0]), text.size() - prefix);
            if (tail < MinSharedTail)
                tail = 0;
        }
        const QStringView plain = QStringView(text).mid(prefix, text.size() - prefix - tail);
        const quint8 flag = tail > 0 ? SharedTailFlag : 0;
        if (fitsLatin1(plain)) {
            setForm(i, (prefix > 0 ? KindLatin1Prefixed : KindLatin1) | flag);
            lengths = putVarint(lengths, quint64(plain.size()));
            for (const QChar c : plain)
                *out++ = quint8(c.unicode());
        } else {
            setForm(i, (prefix > 0 ? KindUtf16Prefixed : KindUtf16) | flag);
            lengths = putVarint(lengths, quint64(plain.size()) * 2);
            std::memcpy(out, plain.utf16(), size_t(plain.size()) * 2);
            out += plain.size() * 2;
        }
        if (tail > 0)
            lengths = putVarint(lengths, quint64(tail));
    }
    const size_t headerSize = size_t(lengths - header);
    const size_t dataSize = size_t(out - data.data());
    auto block = std::make_unique_for_overwrite<quint8[]>(headerSize + dataSize);
    std::memcpy(block.get(), header, headerSize);
    if (dataSize > 0)
        std::memcpy(block.get() + headerSize, data.data(), dataSize);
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
