#pragma once
// Property lists (XML and binary) through libplist, mapped to QVariant:
// dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, bool <-> bool, date <-> QDateTime (UTC),
// data <-> QByteArray, Uid -> UID (read back as an integer). Files are written
// through AtomicFile: a failed write leaves the earlier file as it was.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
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

std::optional<QVariant> readFile(const QString &path, Error *error = nullptr);
bool writeFile(const QVariant &value, const QString &path, Format format = Format::Xml, Error *error = nullptr);

} // namespace PropertyList
} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyList::Uid)
