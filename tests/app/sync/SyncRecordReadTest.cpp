// A stored record read back file for file whatever shape its file objects
// take: fields missing, of another type, given twice or in another order,
// texts empty or beyond Latin-1, references that lead nowhere, keys that
// are no text. Each record is read as written (binary) and, where it can be
// one, as the same record in XML: both must give the same files.

#include "platform/PropertyList.h"
#include "support/CaseName.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using platform::PropertyList::BinaryStreamWriter;
using platform::PropertyList::Uid;

// A reference to a new object of the archive holding `object` (a text, a
// number), made where it is named.
struct Ref
{
    // May itself hold Refs, Dicts and lists; ArchiveBuilder::add resolves them in turn.
    QVariant object;
};

// A dictionary whose keys are written in the order given. A key that is
// no text is given as an integer key object.
struct Dict
{
    // A vector of pairs rather than a map, because a map would sort the keys and keep one entry of
    // a key given twice, and the cases depend on both order and repetition.
    std::vector<std::pair<QVariant, QVariant>> entries;
};

} // namespace

// The macro specialises a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed above and opened again below.
Q_DECLARE_METATYPE(Ref)
Q_DECLARE_METATYPE(Dict)

namespace {

// A Ref is a request, not an identity: the same Ref resolved at two places gives two separate
// objects with equal content.
QVariant ref(const QVariant &object)
{
    return QVariant::fromValue(Ref{object});
}
// A reference by number, passed on as it is without a check that the object exists. That lets a
// case point past the end with uid(9999), or at the "$null" object with uid(0).
QVariant uid(quint64 index)
{
    return QVariant::fromValue(Uid{index});
}
QVariant dict(std::vector<std::pair<QVariant, QVariant>> entries)
{
    return QVariant::fromValue(Dict{std::move(entries)});
}

// Builds a keyed archive's objects: each Ref becomes an object of its own.
class ArchiveBuilder
{
public:
    // Object 0 of a keyed archive is "$null", the target of references to nothing, so added
    // objects are numbered from 1.
    ArchiveBuilder() { m_objects.append(QStringLiteral("$null")); }

    // Appends the object and returns its index, the number that references to it carry. The place
    // is taken before the content is resolved, so a parent comes before the objects it refers to:
    // in a new builder the root gets 1, the class named in its first entry 2, and the next Ref 3.
    qint64 add(const QVariant &object)
    {
        m_objects.append(QVariant());
        const qint64 index = m_objects.size() - 1;
        // resolve() may append more objects and so move the list's storage. The right side of an
        // assignment is evaluated first since C++17, so m_objects[index] is looked up only after
        // that growth.
        m_objects[index] = resolve(object);
        return index;
    }

    // Returns the value with every Ref in it replaced by the Uid of a newly added object, going
    // depth first through dictionaries and lists. It calls add() and add() calls it, so a value
    // that contains Refs changes m_objects as a side effect.
    QVariant resolve(const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<Ref>())
            return uid(quint64(add(value.value<Ref>().object)));
        if (value.metaType() == QMetaType::fromType<Dict>()) {
            Dict resolved;
            // Keys are copied unresolved: they are written in place as texts or integers, so a Ref
            // must not be used as a key.
            for (const auto &[key, item] : value.value<Dict>().entries)
                resolved.entries.emplace_back(key, resolve(item));
            return QVariant::fromValue(resolved);
        }
        if (value.typeId() == QMetaType::QVariantList) {
            QVariantList items;
            for (const QVariant &item : value.toList())
                items.append(resolve(item));
            return items;
        }
        // Numbers, texts and Uids stay inside their container. This is how a case can put a text
        // such as "12" directly where a number or a reference is expected.
        return value;
    }

    // The binary property list of the archive whose root is `root`.
    QByteArray bytes(qint64 root) const
    {
        QByteArray out;
        BinaryStreamWriter writer(4096, [&out](QByteArrayView piece) {
            out.append(piece);
            return true;
        });
        QVariantList objects = m_objects;
        // The "$objects" array keeps the order of m_objects, because the references count
        // positions in it. The root is named by its index, the value add() returned for it.
        const QVariant top = dict({{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                                   {QStringLiteral("$objects"), objects},
                                   {QStringLiteral("$top"), dict({{QStringLiteral("root"), uid(quint64(root))}})},
                                   {QStringLiteral("$version"), qint64(100000)}});
        // write() returns the number of the outermost dictionary, which finish() needs as the top
        // object, so everything else is written before finish() runs.
        EXPECT_TRUE(writer.finish(write(writer, top)));
        return out;
    }

private:
    // Writes a value and returns the number the writer gave it. Containers are written after their
    // contents, since array() and dictionary() take the numbers of items already written. The
    // value must have been resolved: there is no branch for a Ref, which would fall through to the
    // last line and become the integer 0.
    static quint64 write(BinaryStreamWriter &writer, const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<Uid>())
            return writer.uid(value.value<Uid>().value);
        if (value.metaType() == QMetaType::fromType<Dict>()) {
            std::vector<quint64> keys;
            std::vector<quint64> values;
            for (const auto &[key, item] : value.value<Dict>().entries) {
                // A key that is no text becomes an integer object, which lets a record hold a
                // dictionary key that a property list should not have. keys and values stay
                // parallel: the entry at one position in each makes a pair.
                keys.push_back(key.typeId() == QMetaType::QString ? writer.string(key.toString())
                                                                  : writer.integer(key.toLongLong()));
                values.push_back(write(writer, item));
            }
            return writer.dictionary(keys, values);
        }
        if (value.typeId() == QMetaType::QVariantList) {
            std::vector<quint64> items;
            for (const QVariant &item : value.toList())
                items.push_back(write(writer, item));
            return writer.array(items);
        }
        // Reals need their own branch: through the integer line below, the 2.0 that a case gives
        // for "type" would become a valid 2 and no longer test a field of the wrong type.
        if (value.typeId() == QMetaType::Double)
            return writer.real(value.toDouble());
        if (value.typeId() == QMetaType::QString)
            return writer.string(value.toString());
        return writer.integer(value.toLongLong());
    }

    // The position in this list is the object's reference number, so objects are only appended,
    // never removed or moved.
    QVariantList m_objects;
};

// Describes a class as keyed archives do, with its own name first in "$classes" and its base after
// it. Each use adds a class object of its own rather than sharing one.
QVariant classNamed(const QString &name)
{
    return ref(dict({{QStringLiteral("$classes"), QVariantList{name, QStringLiteral("NSObject")}},
                     {QStringLiteral("$classname"), name}}));
}

// What a file read back must hold; no file at all when there is none.
using Want = std::optional<ZVSyncFile::ArchivedFields>;

// One file object and what must come of it. The entries include "$class", since some cases leave
// it out or make it wrong.
struct Case
{
    const char *name;
    // The file object's entries, in the order written.
    std::vector<std::pair<QVariant, QVariant>> entries;
    // std::nullopt means that the side must not contain the key at all; an entry with a null file
    // would not do.
    Want want;
    // False where XML cannot say the same: its dictionary keeps one entry
    // of a key given twice.
    bool sameInXml = true;
};

const QString Path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG");
const QString Hash = QStringLiteral("0CC175B9C0F1B6A831C399E269772661");
// Both the key written into the record and the one looked up afterwards. Files are found under the
// key stored beside them, not one made from uniPath: the case with the Paris photo stores that
// other path under this same key.
const QString Key = QStringLiteral("/root__dir/dcim/camera/img_0001.jpg");

QVariant fileClass()
{
    return classNamed(QStringLiteral("ZVSyncFile"));
}

// Some results are not obvious. A reference in a number field gives its index, so changedType as
// uid(3) reads as 3, while the text "12" for size and the real 2.0 for type give 0. For a key
// given twice the last value of the right type counts: size 5 then 6 gives 6, but prefixMD5 "kept"
// followed by a number stays "kept". A reference to object 0 gives a null text, not "$null".
std::vector<Case> cases()
{
    // É, é and à fit in Latin-1 but the emoji does not, and it takes two UTF-16 units, so the text
    // cannot pass through a one-byte form unharmed.
    const QString paris = QStringLiteral("/SDCARD__DIR/Pictures/Été à Paris 🗼.jpg");
    const QString library = QStringLiteral("/home/u/Photo/ROOT__DIR/DCIM___Camera/IMG_0001.JPG");
    // The expected fields are given by position: uniPath, localAbsPath, remoteAbsPath, checksum,
    // prefixMD5, then type, size and changedType. Type comes before size, so 1, 9876543210, 4
    // means type 1, that size and changedType 4; swapping two numbers would still compile.
    return {
        {"EveryFieldInReverseKeyOrder",
         {{QStringLiteral("uniPath"), ref(Path)},
          {QStringLiteral("type"), qint64(1)},
          {QStringLiteral("size"), qint64(9876543210)},
          {QStringLiteral("remoteAbsPath"), ref(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_0001.JPG"))},
          {QStringLiteral("prefixMD5"), ref(Hash.toLower())},
          {QStringLiteral("localAbsPath"), ref(library)},
          {QStringLiteral("checksum"), ref(Hash)},
          {QStringLiteral("changedType"), qint64(4)},
          {QStringLiteral("$class"), fileClass()}},
         Want(ZVSyncFile::ArchivedFields{Path, library, QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_0001.JPG"),
                                         Hash, Hash.toLower(), 1, 9876543210, 4})},
        {"MissingFieldsAreNullTextsAndZero",
         {{QStringLiteral("$class"), fileClass()}, {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, {}, {}, {}, {}, 0, 0, 0})},
        {"EmptyTextsStayEmptyNotNull",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("localAbsPath"), ref(QStringLiteral(""))},
          {QStringLiteral("prefixMD5"), ref(QStringLiteral(""))},
          {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, QStringLiteral(""), {}, {}, QStringLiteral(""), 0, 0, 0})},
        {"NamesBeyondLatin1",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("remoteAbsPath"), ref(QStringLiteral("/storage/1234-ABCD/Pictures/Été à Paris 🗼.jpg"))},
          {QStringLiteral("uniPath"), ref(paris)}},
         Want(ZVSyncFile::ArchivedFields{
             paris, {}, QStringLiteral("/storage/1234-ABCD/Pictures/Été à Paris 🗼.jpg"), {}, {}, 0, 0, 0})},
        {"FieldsOfAnotherTypeAreLeftOut",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("checksum"), ref(2.5)},
          {QStringLiteral("changedType"), uid(3)},
          {QStringLiteral("size"), QStringLiteral("12")},
          {QStringLiteral("type"), 2.0},
          {QStringLiteral("localAbsPath"), ref(qint64(7))},
          {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, {}, {}, {}, {}, 0, 0, 3})},
        {"AKeyGivenTwiceTakesItsLastTextOrNumber",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("checksum"), ref(QStringLiteral("first"))},
          {QStringLiteral("checksum"), ref(Hash)},
          {QStringLiteral("prefixMD5"), ref(QStringLiteral("kept"))},
          {QStringLiteral("prefixMD5"), ref(qint64(5))},
          {QStringLiteral("size"), qint64(5)},
          {QStringLiteral("size"), qint64(6)},
          {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, {}, {}, Hash, QStringLiteral("kept"), 0, 6, 0}),
         false},
        {"AReferenceBeyondTheObjectsReadsAsNoText",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("checksum"), uid(9999)},
          {QStringLiteral("localAbsPath"), uid(0)},
          {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, {}, {}, {}, {}, 0, 0, 0})},
        {"KeysOfNoFieldAreIgnored",
         {{QStringLiteral("$class"), fileClass()},
          {QStringLiteral("extra"), ref(QStringLiteral("x"))},
          {QStringLiteral("UniPath"), ref(QStringLiteral("wrong case"))},
          {QStringLiteral("uniPath"), ref(Path)}},
         Want(ZVSyncFile::ArchivedFields{Path, {}, {}, {}, {}, 0, 0, 0})},
        {"AnotherClassIsNoFile",
         {{QStringLiteral("$class"), classNamed(QStringLiteral("ZVSyncFolder"))},
          {QStringLiteral("uniPath"), ref(Path)}},
         std::nullopt},
        {"NoClassIsNoFile", {{QStringLiteral("uniPath"), ref(Path)}}, std::nullopt},
        {"AClassReferenceBeyondTheObjectsIsNoFile",
         {{QStringLiteral("$class"), uid(9999)}, {QStringLiteral("uniPath"), ref(Path)}},
         std::nullopt},
    };
}

// A record whose first side holds the case's file under Key and a plain
// file after it; its second side holds only the plain file, first.
QByteArray recordWith(const std::vector<std::pair<QVariant, QVariant>> &entries, bool keyNotText = false)
{
    ArchiveBuilder archive;
    const QString plainKey = QStringLiteral("/root__dir/plain.jpg");
    // Used on both sides, where it resolves to two separate objects. Its size of 3 is what
    // expectRead looks for to see that a neighbouring odd file did not disturb it.
    const QVariant plain = ref(dict({{QStringLiteral("$class"), fileClass()},
                                     {QStringLiteral("uniPath"), ref(QStringLiteral("/ROOT__DIR/plain.jpg"))},
                                     {QStringLiteral("size"), qint64(3)}}));
    std::vector<std::pair<QVariant, QVariant>> fileEntries = entries;
    // The integer key goes last, after entries that would make a valid file by themselves, so a
    // reader that stops at the fields it knows would wrongly accept the file.
    if (keyNotText)
        fileEntries.emplace_back(qint64(42), ref(QStringLiteral("x")));
    const QVariant dictionaryClass = classNamed(QStringLiteral("NSMutableDictionary"));
    // Keys and objects are matched by position: Key belongs to the case's file and plainKey to the
    // plain one. The two lists must keep the same length and order.
    const QVariant side1 = ref(dict({{QStringLiteral("NS.keys"), QVariantList{ref(Key), ref(plainKey)}},
                                     {QStringLiteral("NS.objects"), QVariantList{ref(dict(fileEntries)), plain}},
                                     {QStringLiteral("$class"), dictionaryClass}}));
    const QVariant side2 = ref(dict({{QStringLiteral("NS.keys"), QVariantList{ref(plainKey)}},
                                     {QStringLiteral("NS.objects"), QVariantList{plain}},
                                     {QStringLiteral("$class"), dictionaryClass}}));
    // Both times refer to "$null", so the session has none; expectRead does not look at them.
    const qint64 root = archive.add(dict({{QStringLiteral("$class"), classNamed(QStringLiteral("ZVSyncSession"))},
                                          {QStringLiteral("endTime"), uid(0)},
                                          {QStringLiteral("filesDict1AfterSync"), side1},
                                          {QStringLiteral("filesDict2AfterSync"), side2},
                                          {QStringLiteral("startTime"), uid(0)}}));
    return archive.bytes(root);
}

void expectText(const QString &got, const QString &want, const char *field)
{
    // Equal does not mean the same here: QString's == treats null and "" as equal, and the cases
    // for missing and for empty texts differ only in the isNull() check below.
    EXPECT_EQ(got, want) << field;
    EXPECT_EQ(got.isNull(), want.isNull()) << field;
}

// Checks the plain files first, so that a case whose own file is rightly left out still proves
// that the rest of the record was read.
void expectRead(const ZVSyncSessionPtr &session, const Want &want)
{
    ASSERT_TRUE(session);
    const ZVSyncFileMapRef side1 = session->filesDict1AfterSync();
    // The files beside the case's read as ever.
    ASSERT_TRUE(side1->contains(QStringLiteral("/root__dir/plain.jpg")));
    EXPECT_EQ(side1->value(QStringLiteral("/root__dir/plain.jpg"))->size(), 3);
    ASSERT_EQ(session->filesDict2AfterSync()->size(), 1);
    EXPECT_EQ(session->filesDict2AfterSync()->first()->uniPath(), QStringLiteral("/ROOT__DIR/plain.jpg"));
    // Works both ways: a file that should have been refused fails here just as a missing one does.
    // After it, a case without a wanted file has nothing more to compare.
    ASSERT_EQ(side1->contains(Key), want.has_value());
    if (!want)
        return;
    const ZVSyncFilePtr file = side1->value(Key);
    // contains() is also true for a key stored with a null file, so the pointer is checked before
    // its fields are read.
    ASSERT_TRUE(file);
    expectText(file->uniPath(), want->uniPath, "uniPath");
    expectText(file->localAbsPath(), want->localAbsPath, "localAbsPath");
    expectText(file->remoteAbsPath(), want->remoteAbsPath, "remoteAbsPath");
    expectText(file->checksum(), want->checksum, "checksum");
    expectText(file->prefixMD5(), want->prefixMD5, "prefixMD5");
    EXPECT_EQ(file->type(), want->type);
    EXPECT_EQ(file->size(), want->size);
    EXPECT_EQ(file->changedType(), want->changedType);
}

class SyncRecordRead : public testing::TestWithParam<Case>
{
};

TEST_P(SyncRecordRead, AFileReadsBackAsItsObjectSaysInBinaryAndInXml)
{
    const QByteArray binary = recordWith(GetParam().entries);
    expectRead(ZVSyncSession::sessionWithArchivedData(binary), GetParam().want);
    // A case that XML cannot express ends here, after its binary reading has been checked.
    if (!GetParam().sameInXml)
        return;
    // The XML is made from the binary record itself, not built a second time, so both readings
    // start from the same objects and must meet the same expectations.
    const std::optional<QVariant> tree = platform::PropertyList::fromData(binary);
    ASSERT_TRUE(tree);
    const QByteArray xml = platform::PropertyList::toData(*tree, platform::PropertyList::Format::Xml);
    // Makes sure that the second reading really gets XML; if toData() gave binary again, the test
    // would pass without trying the XML form.
    ASSERT_TRUE(xml.startsWith("<?xml"));
    expectRead(ZVSyncSession::sessionWithArchivedData(xml), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Files, SyncRecordRead, testing::ValuesIn(cases()), testsupport::CaseName());

// A property list's keys are texts: a file object with another key is no
// file, and the files beside it still read.
TEST(SyncRecordReadKeys, AFileWithAKeyThatIsNoTextIsLeftOut)
{
    // Without the extra key these are the entries of the case MissingFieldsAreNullTextsAndZero,
    // which does read as a file, so the integer key alone must be the reason for leaving it out.
    // Only binary is tried, because XML writes dictionary keys as text.
    const QByteArray binary =
        recordWith({{QStringLiteral("$class"), fileClass()}, {QStringLiteral("uniPath"), ref(Path)}}, true);
    expectRead(ZVSyncSession::sessionWithArchivedData(binary), std::nullopt);
}

} // namespace
