// Binary property lists: files the earlier writer (libplist) made read back
// value for value and are written again byte for byte, large lists keep
// every entry once references outgrow two bytes, and damaged or hostile
// files are refused with a parse error instead of crashing or looping.

#include "platform/PropertyList.h"
#include "support/CaseName.h"

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Written by libplist: a keyed-archive-like dictionary whose "$objects" are
// twenty dictionaries sharing their keys and their "$class" UID, and one
// entry of every other kind (integers of one, two, four and eight bytes, a
// negative one, a float-sized and a double real, a date with milliseconds,
// data, a text beyond Latin-1 with an emoji, a repeated text, an empty list,
// a four-byte UID).
const char *const EarlierFile =
    "YnBsaXN0MDDfEBABA0VHSUtNT1FTVVdYWlxdAgRGSEpMTlBSVFYCWVsOXlkkYXJjaGl2ZXJfEA9OU0tleWVkQXJjaGl2ZXJYJG9iamVjdHOvEBQF"
    "DA8SFRgbHiEkJyotMDM2OTw/QtMGCAoHCQtWJGNsYXNzgAFUcGF0aF8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAwMDAuSlBHVHNpemUQ"
    "ANMGCAoHDQ5fECMvUk9PVF9fRElSL0RDSU0vQ2FtZXJhL0lNR18wMDAxLkpQRxIAARFw0wYICgcQEV8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEv"
    "SU1HXzAwMDIuSlBHEgACIuDTBggKBxMUXxAjL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9JTUdfMDAwMy5KUEcSAAM0UNMGCAoHFhdfECMvUk9PVF9f"
    "RElSL0RDSU0vQ2FtZXJhL0lNR18wMDA0LkpQRxIABEXA0wYICgcZGl8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAwMDUuSlBHEgAFVzDT"
    "BggKBxwdXxAjL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9JTUdfMDAwNi5KUEcSAAZooNMGCAoHHyBfECMvUk9PVF9fRElSL0RDSU0vQ2FtZXJhL0lN"
    "R18wMDA3LkpQRxIAB3oQ0wYICgciI18QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAwMDguSlBHEgAIi4DTBggKByUmXxAjL1JPT1RfX0RJ"
    "Ui9EQ0lNL0NhbWVyYS9JTUdfMDAwOS5KUEcSAAmc8NMGCAoHKClfECMvUk9PVF9fRElSL0RDSU0vQ2FtZXJhL0lNR18wMDEwLkpQRxIACq5g0wYI"
    "CgcrLF8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAwMTEuSlBHEgALv9DTBggKBy4vXxAjL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9JTUdf"
    "MDAxMi5KUEcSAAzRQNMGCAoHMTJfECMvUk9PVF9fRElSL0RDSU0vQ2FtZXJhL0lNR18wMDEzLkpQRxIADeKw0wYICgc0NV8QIy9ST09UX19ESVIv"
    "RENJTS9DYW1lcmEvSU1HXzAwMTQuSlBHEgAO9CDTBggKBzc4XxAjL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9JTUdfMDAxNS5KUEcSABAFkNMGCAoH"
    "OjtfECMvUk9PVF9fRElSL0RDSU0vQ2FtZXJhL0lNR18wMDE2LkpQRxIAERcA0wYICgc9Pl8QIy9ST09UX19ESVIvRENJTS9DYW1lcmEvSU1HXzAw"
    "MTcuSlBHEgASKHDTBggKB0BBXxAjL1JPT1RfX0RJUi9EQ0lNL0NhbWVyYS9JTUdfMDAxOC5KUEcSABM54NMGCAoHQ0RfECMvUk9PVF9fRElSL0RD"
    "SU0vQ2FtZXJhL0lNR18wMDE5LkpQRxIAFEtQU2JpZxMAAAEAAAAAAFRib29sCVRkYXRhQwAB/1RkYXRlM0HAJvNShcKPVWVtcHR5oFNpbnQT////"
    "/////9ZSbm8IVHJlYWwiQCAAAFpyZWFsZG91YmxlIz+5mZmZmZmaVHNhbWVVc2hvcnQRASxUdGV4dGoAaADpAGwAbABvACBOLQAg2D3d/FN1MzJW"
    "dWlkYmlngwABEXAACAArADUARwBQAGcAbgB1AHcAfACiAKcAqQCwANYA2wDiAQgBDQEUAToBPwFGAWwBcQF4AZ4BowGqAdAB1QHcAgICBwIOAjQC"
    "OQJAAmYCawJyApgCnQKkAsoCzwLWAvwDAQMIAy4DMwM6A2ADZQNsA5IDlwOeA8QDyQPQA/YD+wQCBCgELQQ0BFoEXwRjBGwEcQRyBHcEewSABIkE"
    "jwSQBJQEnQSgBKEEpgSrBLYEvwTEBMoEzQTSBOcE6wTyAAAAAAAAAgEAAAAAAAAAXwAAAAAAAAAAAAAAAAAABPc=";

// Numbers are padded to four digits and grow beyond that: 7 gives IMG_0007.JPG, 12345 gives
// IMG_12345.JPG.
QString imagePath(int i)
{
    return QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
}

// The value of EarlierFile; with `asWritten` its UIDs are UIDs, else the
// integers they read back as.
QVariantMap earlierValue(bool asWritten)
{
    // A Uid is written as its own kind of object but read back as a plain integer, so one expected
    // value cannot serve both directions.
    const auto uid = [asWritten](quint64 value) {
        return asWritten ? QVariant::fromValue(PropertyList::Uid{value}) : QVariant(qint64(value));
    };
    QVariantList objects;
    // The sizes run from 0 to 19 * 70000 = 1330000, so the list holds integers of different
    // widths.
    for (int i = 0; i < 20; ++i)
        objects.append(QVariantMap{{QStringLiteral("$class"), uid(1)},
                                   {QStringLiteral("path"), imagePath(i)},
                                   {QStringLiteral("size"), qint64(i) * 70000}});
    // QVariantMap keeps its keys sorted, which fixes the order they are written in. "$archiver"
    // and "$objects" come first, and a test below relies on "$objects" being the second entry.
    return {{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$objects"), objects},
            {QStringLiteral("big"), qint64(1) << 40},
            {QStringLiteral("bool"), true},
            {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
            {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1520283429045, QTimeZone::utc())},
            {QStringLiteral("empty"), QVariantList()},
            {QStringLiteral("int"), qint64(-42)},
            {QStringLiteral("no"), false},
            {QStringLiteral("real"), 2.5},
            {QStringLiteral("realdouble"), 0.1},
            {QStringLiteral("same"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("short"), qint64(300)},
            {QStringLiteral("text"), QStringLiteral("h\u00e9llo \u4e2d \U0001F5FC")},
            {QStringLiteral("u32"), qint64(70000)},
            {QStringLiteral("uidbig"), uid(70000)}};
}

// A binary property list of the given objects (each its encoded bytes, with
// one-byte references), object 0 on top, with two-byte offsets.
QByteArray bplist(const QList<QByteArray> &objects, const std::function<void(QByteArray &)> &damage = {})
{
    // For a list of two bytes and a number of two bytes the layout is: header at 0, objects at 8
    // and 10, offset table at 12, trailer at 16, 48 bytes in all. The damage functions below count
    // back from the end of this layout.
    QByteArray out("bplist00");
    QList<int> offsets;
    for (const QByteArray &object : objects) {
        offsets.append(int(out.size()));
        out.append(object);
    }
    const int table = int(out.size());
    // High byte first, so offset 8 becomes 00 08; this holds as long as the objects end below
    // 65,536.
    for (int offset : offsets)
        out.append(char(offset >> 8)).append(char(offset & 0xFF));
    // Byte 6 is the size of an offset, byte 7 the size of a reference, and the object count ends
    // at byte 15. The top object's number, ending at byte 23, stays 0, and the table's position
    // ends at byte 31. The count is put into a single byte, so at most 255 objects can be
    // described.
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xFF);
    out.append(trailer);
    // Runs once the file is complete, so it can change any byte without a later step writing over
    // it.
    if (damage)
        damage(out);
    return out;
}

} // namespace

TEST(PropertyListBinary, AFileTheEarlierWriterMadeReadsBackValueForValue)
{
    Error error;
    const std::optional<QVariant> read = PropertyList::fromData(QByteArray::fromBase64(EarlierFile), &error);
    ASSERT_TRUE(read.has_value()) << error.description().toStdString();
    const QVariantMap expected = earlierValue(false);
    const QVariantMap map = read->toMap();
    // Compared first and fatally, so that a missing or extra key is reported as such before the
    // values are looked at one by one.
    ASSERT_EQ(map.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(map.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(PropertyListBinary, WritesTheBytesTheEarlierWriterWrote)
{
    const QByteArray written = PropertyList::toData(earlierValue(true), PropertyList::Format::Binary);
    // Equal bytes ask for more than equal values: objects must be shared, numbered and sized as in
    // the earlier file. Here the UIDs have to be passed as UIDs, since plain integers would be
    // encoded differently.
    EXPECT_EQ(written.toBase64(), QByteArray(EarlierFile));
}

// Past 65,535 objects references take four bytes; every entry, shared text
// and number still reads back where it was.
TEST(PropertyListBinary, AListBeyondTwoByteReferencesRoundTripsEntryForEntry)
{
    QVariantList files;
    // Each entry brings a dictionary, a path and a size of its own, so there are more than 120,000
    // objects, well past the 65,535 that two bytes can name.
    constexpr int Count = 40000;
    for (int i = 0; i < Count; ++i)
        files.append(QVariantMap{{QStringLiteral("path"), imagePath(i)},
                                 {QStringLiteral("kind"), QStringLiteral("photo")},
                                 {QStringLiteral("size"), qint64(i) * 3}});
    const QVariantMap value{{QStringLiteral("files"), files}, {QStringLiteral("count"), Count}};
    const QByteArray data = PropertyList::toData(value, PropertyList::Format::Binary);
    ASSERT_FALSE(data.isEmpty());
    // The trailer is the last 32 bytes, and its byte 7 holds the reference size.
    EXPECT_EQ(uchar(data.at(data.size() - 32 + 7)), 4) << "reference size in the trailer";
    const std::optional<QVariant> read = PropertyList::fromData(data);
    ASSERT_TRUE(read.has_value());
    const QVariantList back = read->toMap().value(QStringLiteral("files")).toList();
    ASSERT_EQ(back.size(), Count);
    // The samples lie at both ends and around the steps in number width: 255 and 256 for one byte,
    // and 21845 because three objects per entry make 21845 * 3 = 65,535, the largest two-byte
    // number.
    for (int i : {0, 1, 255, 256, 21845, 21846, Count - 1}) {
        const QVariantMap entry = back.at(i).toMap();
        EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), imagePath(i));
        EXPECT_EQ(entry.value(QStringLiteral("kind")).toString(), QStringLiteral("photo"));
        EXPECT_EQ(entry.value(QStringLiteral("size")).toLongLong(), qint64(i) * 3);
    }
    EXPECT_EQ(read->toMap().value(QStringLiteral("count")).toLongLong(), Count);
}

// Object 0 names keys 1 and 2 and then value 3 twice; object 3 is a list holding object 4. Meeting
// object 3 a second time is no loop, so the guard that refuses lists holding themselves must not
// refuse this.
TEST(PropertyListBinary, AnObjectTwoContainersShareReadsBackInBoth)
{
    // A dictionary whose two values are the same list of one text.
    const QByteArray data = bplist({QByteArray("\xD2\x01\x02\x03\x03", 5), QByteArray("Qa"), QByteArray("Qb"),
                                    QByteArray("\xA1\x04", 2), QByteArray("Vshared")});
    const std::optional<QVariant> read = PropertyList::fromData(data);
    ASSERT_TRUE(read.has_value());
    const QVariantList shared{QStringLiteral("shared")};
    EXPECT_EQ(read->toMap(), (QVariantMap{{QStringLiteral("a"), shared}, {QStringLiteral("b"), shared}}));
}

// ---- Written object by object ----

// Collects what a stream writer hands on, and in how many pieces.
struct Collected
{
    QByteArray bytes;
    int pieces = 0;
    // The returned function keeps a pointer to this object, so a Collected must outlive the writer
    // it is given to. That is why the tests below declare it outside the writer's block.
    PropertyList::BinaryStreamWriter::Sink sink()
    {
        return [this](QByteArrayView piece) {
            bytes.append(piece);
            ++pieces;
            // True tells the writer to go on; a sink that answers false makes the whole writing
            // fail.
            return true;
        };
    }
};

TEST(PropertyListStreamWriter, ObjectsWrittenInAnyOrderReadBackAsOneTree)
{
    Collected out;
    const QString big(3 << 20, QLatin1Char('p'));
    {
        // The bound has to cover every object: two reserved, five mixed items, 66000 integers and
        // two keys make 66009.
        PropertyList::BinaryStreamWriter writer(70000, out.sink());
        // The top dictionary is reserved first and written last; its list
        // names items written before and after it.
        const quint64 top = writer.reserve();
        // Reserving gives the list a number before its items exist, so the items can be written
        // first and the list filled in later with arrayAt.
        const quint64 list = writer.reserve();
        std::vector<quint64> items;
        items.push_back(writer.string(QStringLiteral("Été")));
        items.push_back(writer.integer(-42));
        items.push_back(writer.real(0.5));
        items.push_back(writer.uid(300));
        items.push_back(writer.string(big));
        for (int i = 0; i < 66000; ++i)
            items.push_back(writer.integer(i));
        writer.arrayAt(list, items);
        const std::array<quint64, 2> keys = {writer.string(QStringLiteral("list")),
                                             writer.string(QStringLiteral("again"))};
        // The first text is named again here, so one object is reached both through the list and
        // directly from the top.
        const std::array<quint64, 2> values = {list, items.front()};
        writer.dictionaryAt(top, keys, values);
        // finish is told which object is the top, as here it is neither the last one numbered nor
        // the last one made known by its position.
        ASSERT_TRUE(writer.finish(top));
    }
    // The three-megabyte text alone is enough to show whether bytes are passed on in parts; a
    // single piece would mean that the output had been gathered in memory.
    EXPECT_GE(out.pieces, 2) << "the bytes were held whole";

    const std::optional<QVariant> read = PropertyList::fromData(out.bytes);
    ASSERT_TRUE(read.has_value());
    const QVariantMap map = read->toMap();
    EXPECT_EQ(map.value(QStringLiteral("again")).toString(), QStringLiteral("Été"));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    // Five mixed items and 66000 integers; the last integer, 65999, is therefore at index 66004.
    ASSERT_EQ(list.size(), 66005);
    EXPECT_EQ(list.at(0).toString(), QStringLiteral("Été"));
    EXPECT_EQ(list.at(1).toLongLong(), -42);
    EXPECT_EQ(list.at(2).toDouble(), 0.5);
    EXPECT_EQ(list.at(3).toLongLong(), 300);
    EXPECT_EQ(list.at(4).toString(), big);
    EXPECT_EQ(list.at(66004).toLongLong(), 65999);
}

// Objects made in segments apart (one of them larger than a piece, one
// referring to objects of the others) and placed in order are the bytes of
// the same objects written one by one.
TEST(PropertyListStreamWriter, SegmentsPlacedInOrderWriteTheBytesOfObjectsWrittenOneByOne)
{
    const QString big(3 << 20, QLatin1Char('q'));
    // The parameters are generic so that the same calls can go to one writer passed three times or
    // to three segments. The first part makes 303 objects, the second 2 and the third 3, which
    // gives the starting numbers used below.
    const auto writeInto = [&big](auto &first, auto &second, auto &third) {
        std::vector<quint64> items;
        items.push_back(first.string(QStringLiteral("Été à Paris")));
        items.push_back(first.integer(-7));
        items.push_back(first.uid(70000));
        for (int i = 0; i < 300; ++i)
            items.push_back(first.integer(i * 1000));
        items.push_back(second.string(big));
        items.push_back(second.uid(3));
        const std::array<quint64, 2> keys = {third.string(QStringLiteral("a")), third.string(QStringLiteral("b"))};
        // At this point the last item is the second part's UID, so the dictionary in the third
        // part refers to objects of both other parts. It must be read before the dictionary itself
        // is added to the items.
        const std::array<quint64, 2> values = {items.front(), items.back()};
        items.push_back(third.dictionary(keys, values));
        return items;
    };
    Collected oneByOne;
    {
        PropertyList::BinaryStreamWriter writer(1000, oneByOne.sink());
        const std::vector<quint64> items = writeInto(writer, writer, writer);
        // The list is written after the 308 objects of the three parts and takes number 308, in
        // this writing and in the one by segments.
        ASSERT_TRUE(writer.finish(writer.array(items)));
    }
    Collected placed;
    {
        PropertyList::BinaryStreamWriter writer(1000, placed.sink());
        using Segment = PropertyList::BinaryStreamWriter::Segment;
        // Each segment starts where the ones before it end, as a caller that
        // counted them would make them.
        Segment first(writer, 0);
        // The first segment holds a text, an integer, a UID and 300 integers, 303 objects numbered
        // 0 to 302. The second adds two, so the third starts at 305.
        Segment second(writer, 303);
        Segment third(writer, 305);
        const std::vector<quint64> items = writeInto(first, second, third);
        EXPECT_EQ(first.nextReference(), 303u);
        EXPECT_EQ(third.nextReference(), 308u);
        // Placing must follow the starting numbers: a segment is accepted only where the writer's
        // next number equals the one it was made for.
        writer.place(first);
        writer.place(second);
        writer.place(third);
        // Placing moves the writer's own numbering past the segments, so the list written next
        // cannot reuse one of their numbers.
        EXPECT_EQ(writer.nextReference(), 308u);
        ASSERT_TRUE(writer.finish(writer.array(items)));
    }
    EXPECT_EQ(placed.bytes, oneByOne.bytes);
    const std::optional<QVariant> read = PropertyList::fromData(placed.bytes);
    ASSERT_TRUE(read.has_value());
    // Items 0 to 302 come from the first segment, so the large text of the second is at 303.
    EXPECT_EQ(read->toList().at(303).toString(), big);
}

// One way of misusing a stream writer. The function receives a new writer bounded to four objects
// and returns what finish answered.
struct StreamFaultCase
{
    const char *name;
    std::function<bool(PropertyList::BinaryStreamWriter &)> write;
};

class PropertyListStreamFault : public ::testing::TestWithParam<StreamFaultCase>
{
};

// A writing that went wrong answers false, and what it handed on is no
// property list a reader would take.
TEST_P(PropertyListStreamFault, IsReportedAndLeavesNoReadableList)
{
    Collected out;
    // Starts as true so that the false expected below can only come from the case itself.
    bool finished = true;
    {
        PropertyList::BinaryStreamWriter writer(4, out.sink());
        finished = GetParam().write(writer);
    }
    EXPECT_FALSE(finished);
    // Read after the writer has been destroyed, so bytes handed on as late as its destruction
    // would be included.
    EXPECT_FALSE(PropertyList::fromData(out.bytes).has_value());
}

INSTANTIATE_TEST_SUITE_P(Faults, PropertyListStreamFault,
                         ::testing::Values(StreamFaultCase{"MoreObjectsThanTheBound",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               std::vector<quint64> items;
                                                               // Four integers fill the bound, and the list around
                                                               // them is the fifth object.
                                                               for (int i = 0; i < 4; ++i)
                                                                   items.push_back(writer.integer(i));
                                                               return writer.finish(writer.array(items));
                                                           }},
                                           StreamFaultCase{"AReservedObjectNeverWritten",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               // The list names a number that was given out, but no
                                                               // object was ever written for it.
                                                               const std::array<quint64, 1> items = {writer.reserve()};
                                                               return writer.finish(writer.array(items));
                                                           }},
                                           StreamFaultCase{"AReferenceToNoObject",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               // The list itself becomes object 0 and is the only
                                                               // one, so 2 names nothing.
                                                               const std::array<quint64, 1> items = {2};
                                                               return writer.finish(writer.array(items));
                                                           }},
                                           StreamFaultCase{"AnObjectWrittenTwice",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               // The list is complete once array returns, so
                                                               // writing to its number again must be refused
                                                               // instead of replacing it.
                                                               const quint64 list = writer.array({});
                                                               writer.arrayAt(list, {});
                                                               return writer.finish(list);
                                                           }},
                                           StreamFaultCase{"ASegmentPlacedWhereItWasNotMade",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               // Made to start at 1 while the writer has written
                                                               // nothing and stands at 0, so the references made in
                                                               // the segment would name the wrong objects.
                                                               PropertyList::BinaryStreamWriter::Segment segment(writer,
                                                                                                                 1);
                                                               const quint64 text = segment.string(u"late");
                                                               writer.place(segment);
                                                               return writer.finish(text);
                                                           }},
                                           StreamFaultCase{"ATopThatIsNoObject",
                                                           [](PropertyList::BinaryStreamWriter &writer) {
                                                               writer.integer(1);
                                                               // The single integer is object 0, so there is no
                                                               // object 3 to put on top.
                                                               return writer.finish(3);
                                                           }}),
                         testsupport::CaseName());

TEST(PropertyListStreamWriter, ASinkThatStopsTakingBytesFailsTheWriting)
{
    int offered = 0;
    // Refuses the first piece and accepts later ones, so finish has to remember the failure and
    // cannot go by the last answer alone.
    PropertyList::BinaryStreamWriter writer(10, [&offered](QByteArrayView) { return ++offered > 1; });
    // Two megabytes of text, large enough that a writer passing on its output in parts may meet
    // the refusal well before finish.
    const quint64 text = writer.string(QString(2 << 20, QLatin1Char('x')));
    EXPECT_FALSE(writer.finish(text));
}

// A file that must be refused, with the name its test case is listed under.
struct DamagedCase
{
    const char *name;
    QByteArray data;
};

class PropertyListDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(PropertyListDamaged, IsAParseErrorNotACrash)
{
    // A new Error for each case, so the domain and code checked below were set by this read.
    Error error;
    EXPECT_FALSE(PropertyList::fromData(GetParam().data, &error).has_value());
    EXPECT_EQ(error.domain(), PropertyList::ErrorDomain);
    EXPECT_EQ(error.code(), PropertyList::ParseError);
}

namespace {

// Builds `depth` lists, each holding the next, around a single integer. It contains no loop, so
// only a limit on depth can refuse it, and a reader that called itself for every level without
// such a limit could run out of stack.
QByteArray deeplyNested(int depth)
{
    // Each list holds the next; two-byte references.
    QByteArray out("bplist00");
    QList<int> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.append(int(out.size()));
        // List i names object i + 1 in two bytes, high byte first, so depth must stay within
        // 65,535.
        out.append(char(0xA1)).append(char((i + 1) >> 8)).append(char((i + 1) & 0xFF));
    }
    offsets.append(int(out.size()));
    // The innermost object is the integer 0, which closes the chain with a valid value.
    out.append(char(0x10)).append(char(0));
    const int table = int(out.size());
    for (int offset : offsets)
        out.append(char(offset >> 16)).append(char((offset >> 8) & 0xFF)).append(char(offset & 0xFF));
    // As in bplist, but with offsets of three bytes and references of two. For a depth of 20000
    // the count is 20001 and the table starts at 8 + 3 * 20000 + 2 = 60010.
    QByteArray trailer(32, '\0');
    trailer[6] = 3;
    trailer[7] = 2;
    trailer[14] = char(offsets.size() >> 8);
    trailer[15] = char(offsets.size() & 0xFF);
    trailer[29] = char(table >> 16);
    trailer[30] = char((table >> 8) & 0xFF);
    trailer[31] = char(table & 0xFF);
    return out + trailer;
}

// A valid file's objects: a list with one reference, to object 1, and the integer 5. The cases
// below each spoil one spot of it, so a refusal can be traced to that spot.
const QList<QByteArray> OneNumberInAList{QByteArray("\xA1\x01", 2), QByteArray("\x10\x05", 2)};

} // namespace

// In the 48 bytes of the one-number file, the last offset's low byte is at 15 and turns 10 into
// 127, past the end. Byte 46 moves the table to 32524, byte 39 makes object 9 the top of two, and
// byte 23 is the reference size. Byte 24 is the highest of the count, which becomes so large that
// doubling it for the offset size no longer fits a signed 64-bit number. The text and list cases
// claim lengths of 2,147,483,647 or more, where adding to a position can overflow as well.
INSTANTIATE_TEST_SUITE_P(
    Files, PropertyListDamaged,
    ::testing::Values(
        DamagedCase{"OnlyTheHeader", QByteArray("bplist00")},
        DamagedCase{"TrailerCutShort", bplist(OneNumberInAList).chopped(1)},
        DamagedCase{"ListHoldsItself", bplist({QByteArray("\xA1\x00", 2)})},
        DamagedCase{"TwoListsHoldEachOther", bplist({QByteArray("\xA1\x01", 2), QByteArray("\xA1\x00", 2)})},
        DamagedCase{"ReferenceBeyondTheObjects", bplist({QByteArray("\xA1\x07", 2), QByteArray("\x10\x05", 2)})},
        DamagedCase{"OffsetIntoTheTrailer",
                    bplist(OneNumberInAList, [](QByteArray &d) { d[d.size() - 32 - 1] = 0x7F; })},
        DamagedCase{"OffsetTableBeyondTheEnd", bplist(OneNumberInAList, [](QByteArray &d) { d[d.size() - 2] = 0x7F; })},
        DamagedCase{"TopObjectBeyondTheCount", bplist(OneNumberInAList, [](QByteArray &d) { d[d.size() - 9] = 9; })},
        DamagedCase{"ReferenceSizeZero", bplist(OneNumberInAList, [](QByteArray &d) { d[d.size() - 32 + 7] = 0; })},
        DamagedCase{"HugeObjectCount", bplist(OneNumberInAList, [](QByteArray &d) { d[d.size() - 32 + 8] = 0x7F; })},
        DamagedCase{"IntegerOfThirtyTwoBytes", bplist({QByteArray("\x15", 1).append(QByteArray(32, '\1'))})},
        DamagedCase{"TextLongerThanTheFile", bplist({QByteArray("\x5F\x12\x7F\xFF\xFF\xFF"
                                                                "abc",
                                                                9)})},
        DamagedCase{"UnicodeTextLongerThanTheFile",
                    bplist({QByteArray("\x6F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)})},
        DamagedCase{"ListLongerThanTheFile", bplist({QByteArray("\xAF\x12\x7F\xFF\xFF\xFF\x00", 7)})},
        DamagedCase{"KeyThatIsANumber", bplist({QByteArray("\xD1\x01\x01", 3), QByteArray("\x10\x05", 2)})},
        DamagedCase{"UnknownMarker", bplist({QByteArray("\x70", 1)})},
        DamagedCase{"NestedBeyondAnyRecord", deeplyNested(20000)}),
    testsupport::CaseName());

TEST(PropertyListBinary, EveryCutOfAFileIsRefusedNotMisread)
{
    const QByteArray whole = QByteArray::fromBase64(EarlierFile);
    // Stops one byte short of the whole file. With any cut the last 32 bytes are no longer the
    // real trailer, so sizes and positions are read from shifted bytes and have to be checked
    // before use.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        Error error;
        EXPECT_FALSE(PropertyList::fromData(whole.left(length), &error).has_value()) << length;
    }
}

// Read one object at a time, a file answers what the whole read answers.
TEST(PropertyListBinaryObjects, AnswersEachEntryAsTheWholeReadDoes)
{
    const QByteArray data = QByteArray::fromBase64(EarlierFile);
    std::optional<PropertyList::BinaryObjects> objects = PropertyList::BinaryObjects::fromData(data);
    ASSERT_TRUE(objects.has_value());
    // Gives each key with the number of its value's object; the values are not read until value is
    // asked for them.
    const auto entries = objects->dictionaryEntries(objects->top());
    ASSERT_TRUE(entries.has_value());
    const QVariantMap expected = earlierValue(false);
    QStringList keys;
    for (const auto &[key, place] : *entries) {
        keys.append(key);
        // The list is left out here because its items are fetched one at a time further down.
        if (key != QStringLiteral("$objects")) {
            EXPECT_EQ(objects->value(place), std::optional<QVariant>(expected.value(key))) << key.toStdString();
        }
    }
    // The entries come in file order, which equals the map's sorted order because the file was
    // written with sorted keys.
    EXPECT_EQ(keys, expected.keys());
    EXPECT_FALSE(objects->arrayItems(objects->top()).has_value()) << "the top is a dictionary, not an array";

    // "$objects" is the second key, after "$archiver"; the comparison of keys above is what
    // supports this index.
    const qint64 listPlace = entries->at(1).second;
    const auto items = objects->arrayItems(listPlace);
    ASSERT_TRUE(items.has_value());
    const QVariantList files = expected.value(QStringLiteral("$objects")).toList();
    ASSERT_EQ(items->size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(objects->value(items->at(i)), std::optional<QVariant>(files.at(i))) << i;
    // Numbers below the first object and beyond the last must give no value instead of reading
    // outside the offset table.
    EXPECT_FALSE(objects->value(-1).has_value());
    EXPECT_FALSE(objects->value(100000).has_value());
}

// The single-object reads (a number, a text, a dictionary's references)
// answer for every object what value() and dictionaryEntries() answer, and
// nothing for an object of another kind.
TEST(PropertyListBinaryObjects, SingleObjectReadsAnswerAsTheValueReadDoes)
{
    const QByteArray data = QByteArray::fromBase64(EarlierFile);
    std::optional<PropertyList::BinaryObjects> objects = PropertyList::BinaryObjects::fromData(data);
    ASSERT_TRUE(objects.has_value());
    int numbers = 0;
    int texts = 0;
    int dictionaries = 0;
    qint64 index = 0;
    // The number of objects is not asked for: the walk goes on until value has no answer, which
    // works because every object in this file can be read by itself.
    for (;; ++index) {
        const std::optional<QVariant> value = objects->value(index);
        if (!value)
            break;
        // UIDs count as numbers too, since value gives them back as plain integers; integer must
        // then answer for them as well.
        const bool isNumber = value->typeId() == QMetaType::LongLong;
        const bool isText = value->typeId() == QMetaType::QString;
        EXPECT_EQ(objects->integer(index), isNumber ? std::optional<qint64>(value->toLongLong()) : std::nullopt)
            << index;
        const std::optional<QString> text = objects->text(index);
        ASSERT_EQ(text.has_value(), isText) << index;
        if (isText) {
            EXPECT_EQ(*text, value->toString()) << index;
            // A null QString compares equal to an empty one, so the comparison above could not
            // tell them apart.
            EXPECT_FALSE(text->isNull()) << index;
        }
        // New vectors for each object, so the sizes compared below belong to this dictionary
        // alone.
        std::vector<qint64> keys;
        std::vector<qint64> values;
        const auto entries = objects->dictionaryEntries(index);
        ASSERT_EQ(objects->dictionaryReferences(index, &keys, &values), entries.has_value()) << index;
        if (entries) {
            ASSERT_EQ(qsizetype(keys.size()), entries->size());
            for (size_t i = 0; i < keys.size(); ++i) {
                // A key reference is the number of a text object, so reading that object must give
                // the key that dictionaryEntries gave. A value reference is compared as a number.
                EXPECT_EQ(objects->text(keys[i]), std::optional<QString>(entries->at(qsizetype(i)).first));
                EXPECT_EQ(values[i], entries->at(qsizetype(i)).second);
            }
        }
        numbers += isNumber;
        texts += isText;
        dictionaries += entries.has_value();
    }
    // Every kind was met, and the walk ended at the last object.
    EXPECT_GT(numbers, 0);
    EXPECT_GT(texts, 0);
    EXPECT_GT(dictionaries, 0);
    // `index` is now one past the last object, so the single-object reads must stop at the same
    // place as value did.
    EXPECT_FALSE(objects->integer(index).has_value());
    EXPECT_FALSE(objects->text(index).has_value());
    EXPECT_FALSE(objects->integer(-1).has_value());
}

TEST(PropertyListBinaryObjects, RefusesWhatTheWholeReadRefuses)
{
    Error error;
    // XML is a valid form for fromData, but this reader takes the binary form only.
    EXPECT_FALSE(PropertyList::BinaryObjects::fromData(QByteArray("<plist/>"), &error).has_value());
    EXPECT_EQ(error.code(), PropertyList::ParseError);
    EXPECT_FALSE(PropertyList::BinaryObjects::fromData(bplist(OneNumberInAList).chopped(1)).has_value());

    // A sound trailer over a list that holds itself: the list is refused,
    // and asking again gives the same answer.
    std::optional<PropertyList::BinaryObjects> loop =
        PropertyList::BinaryObjects::fromData(bplist({QByteArray("\xA1\x00", 2)}));
    // Opening succeeds although the list is broken, so a fault inside an object shows up only when
    // that object is asked for.
    ASSERT_TRUE(loop.has_value());
    EXPECT_FALSE(loop->value(0).has_value());
    EXPECT_FALSE(loop->value(0).has_value());
    EXPECT_FALSE(loop->dictionaryEntries(0).has_value());
    std::vector<qint64> keys;
    std::vector<qint64> values;
    EXPECT_FALSE(loop->dictionaryReferences(0, &keys, &values));
    EXPECT_FALSE(loop->integer(0).has_value());
    EXPECT_FALSE(loop->text(0).has_value());
    // A text longer than the bytes left, and a number cut short, are no
    // text and no number.
    std::optional<PropertyList::BinaryObjects> cut =
        PropertyList::BinaryObjects::fromData(bplist({QByteArray("\x5A"
                                                                 "abc",
                                                                 4),
                                                      QByteArray("\x13\x01", 2)}));
    // The objects start at 8 and 12 and the table at 14. The text claims ten characters from byte
    // 9, up to 19, and the number eight bytes from 13, up to 21. Both would still lie within the
    // 50 bytes of the file, so the limit has to be where the objects end, not where the file does.
    ASSERT_TRUE(cut.has_value());
    EXPECT_FALSE(cut->text(0).has_value());
    EXPECT_FALSE(cut->value(0).has_value());
    EXPECT_FALSE(cut->integer(1).has_value());
    EXPECT_FALSE(cut->value(1).has_value());
    // arrayItems reads one level and returns references without following them, so the looping
    // list can still name its item, which is object 0 itself.
    ASSERT_TRUE(loop->arrayItems(0).has_value());
    EXPECT_EQ(*loop->arrayItems(0), QList<qint64>{0});
}
