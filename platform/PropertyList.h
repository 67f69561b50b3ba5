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
#include <memory>
#include <optional>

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

private:
    struct Data;
    std::shared_ptr<Data> d;
};

std::optional<QVariant> readFile(const QString &path, Error *error = nullptr);
bool writeFile(const QVariant &value, const QString &path, Format format = Format::Xml, Error *error = nullptr);

} // namespace PropertyList
} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyList::Uid)
