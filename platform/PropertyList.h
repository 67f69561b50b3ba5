#pragma once
// Property lists (XML and binary) through libplist, mapped to QVariant:
// dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, bool <-> bool, date <-> QDateTime (UTC),
// data <-> QByteArray, Uid -> UID (read back as an integer). Files are written
// through AtomicFile: a failed write leaves the earlier file as it was.

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

namespace PropertyList {

enum class Format { Xml, Binary };

// A reference to another object of a keyed archive, written as a property-list
// UID. Read back, a UID is an integer like any other.
struct Uid
{
    quint64 value = 0;
};

inline const QString ErrorDomain = QStringLiteral("PropertyListErrorDomain");
enum ErrorCode { ReadError = 256, ParseError = 3840, WriteError = 512, UnsupportedValue = 3851 };

// Parses XML or binary property list data (detected from its content).
std::optional<QVariant> fromData(const QByteArray &data, Error *error = nullptr);
// Serialises a value; an empty array on a value that cannot be represented.
QByteArray toData(const QVariant &value, Format format = Format::Xml, Error *error = nullptr);

// A binary property list whose objects are read when asked for, so a large
// file is walked a piece at a time instead of held as one tree. One thread
// at a time.
class BinaryObjects
{
public:
    // Nothing, with a parse error, unless the data is a binary property list
    // whose trailer is sound.
    static std::optional<BinaryObjects> fromData(const QByteArray &data, Error *error = nullptr);

    qint64 top() const;
    // The object at index with everything below it; nothing when it is
    // damaged or there is no such object.
    std::optional<QVariant> value(qint64 index);
    // The keys of the dictionary at index, each with the index of its value;
    // nothing when it is no dictionary or a key is no text.
    std::optional<QList<QPair<QString, qint64>>> dictionaryEntries(qint64 index);
    // The indexes of the items of the array at index; nothing when it is no
    // array.
    std::optional<QList<qint64>> arrayItems(qint64 index);

    // Single objects read straight from the bytes, for a caller that walks
    // many small objects of one file and would otherwise build a QVariant
    // (and a dictionary's QString keys) for each.
    //
    // The number of an integer or UID object (a UID reads as an integer, as
    // value() has it); nothing for any other object or a damaged one.
    std::optional<qint64> integer(qint64 index) const;
    // The text of a string object; nothing for any other object or a damaged
    // one.
    std::optional<QString> text(qint64 index) const;
    // The indexes of the keys and of the values of the dictionary at index,
    // the keys not read; false when it is no dictionary or damaged.
    bool dictionaryReferences(qint64 index, std::vector<qint64> *keys, std::vector<qint64> *values) const;
    // Where in the data the eight bytes of a real object of eight bytes lie
    // (big-endian, after its marker), for a caller that writes a copy of the
    // data with that number changed; nothing for any other object.
    std::optional<qint64> placeOfDouble(qint64 index) const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};

// Writes a binary property list object by object, straight into its bytes,
// which go to the sink a piece at a time: for values too large to build as
// one tree first (a sync record of a hundred thousand photos). Each object
// gets its reference when it is written or reserved; a container names
// references of objects written before or after it. Nothing is merged:
// an object stored once is one the caller refers to twice. One thread at a
// time.
class BinaryStreamWriter
{
public:
    // Takes the bytes in order; answers false to stop the writing.
    using Sink = std::function<bool(QByteArrayView)>;

    // objectBound: the most objects that will be written. It sets the width
    // of every reference, so an object beyond it is refused.
    BinaryStreamWriter(quint64 objectBound, Sink sink);
    ~BinaryStreamWriter();
    BinaryStreamWriter(const BinaryStreamWriter &) = delete;
    BinaryStreamWriter &operator=(const BinaryStreamWriter &) = delete;

    // A reference for a container written later with arrayAt/dictionaryAt.
    quint64 reserve();
    quint64 string(QStringView text);
    quint64 integer(qint64 value);
    quint64 real(double value);
    quint64 uid(quint64 value);
    quint64 array(std::span<const quint64> items);
    quint64 dictionary(std::span<const quint64> keys, std::span<const quint64> values);
    void arrayAt(quint64 reserved, std::span<const quint64> items);
    void dictionaryAt(quint64 reserved, std::span<const quint64> keys, std::span<const quint64> values);

    // A run of objects written apart, on any thread, for the writer to
    // place later in the order they were made: its references count from
    // the one it was made at, which must be the writer's next reference
    // when it is placed. Its objects are written as the writer would write
    // them, byte for byte; it refers to any reference below the bound.
    class Segment
    {
    public:
        // writer: whose bound sets the width of references (only read).
        Segment(const BinaryStreamWriter &writer, quint64 firstReference);
        Segment(Segment &&) noexcept;
        Segment &operator=(Segment &&) noexcept;
        ~Segment();

        quint64 string(QStringView text);
        quint64 integer(qint64 value);
        quint64 uid(quint64 value);
        quint64 dictionary(std::span<const quint64> keys, std::span<const quint64> values);
        // The reference the next object gets.
        quint64 nextReference() const;
        // Empties it to be made again from firstReference, keeping its room.
        void restartAt(quint64 firstReference);

    private:
        friend class BinaryStreamWriter;
        struct Data;
        std::unique_ptr<Data> d;
    };

    // The reference the next object gets.
    quint64 nextReference() const;
    // Writes the segment's objects here, as if written one by one now, and
    // empties it; a segment made at another reference than the next fails
    // the writing.
    void place(Segment &segment);

    // Writes the table of offsets and the trailer with top as the top
    // object. False when the sink stopped the writing, more objects came
    // than the bound allows, a reference named no object, or a reserved one
    // was never written: the bytes handed over are then no property list.
    bool finish(quint64 top);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

std::optional<QVariant> readFile(const QString &path, Error *error = nullptr);
bool writeFile(const QVariant &value, const QString &path, Format format = Format::Xml, Error *error = nullptr);

} // namespace PropertyList
} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyList::Uid)
