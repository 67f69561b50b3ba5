// The texts of a sync file are kept packed (one byte per character where
// they allow it, identity hashes as bytes, a path's folder held once for all
// records, a path's tail shared with the uniPath): whatever is set comes back
// exactly, null and letter case included, whatever else of the file changes
// and whatever happens to other records naming the same folder; a uniPath's
// name is read without its folder; and sameness of checksums follows the
// texts.

#include "sync/ZVSyncFile.h"

#include "support/CaseName.h"

#include <QHash>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const QString UniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_20200101_000001.jpg");

struct TextCase
{
    const char *name;
    QString text;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

class SyncFileTexts : public ::testing::TestWithParam<TextCase>
{
};

// Every text setter of a file, with its getter.
struct Field
{
    const char *name;
    void (ZVSyncFile::*set)(const QString &);
    QString (ZVSyncFile::*get)() const;
};

const Field Fields[] = {
    {"uniPath", &ZVSyncFile::setUniPath, &ZVSyncFile::uniPath},
    {"localAbsPath", &ZVSyncFile::setLocalAbsPath, &ZVSyncFile::localAbsPath},
    {"remoteAbsPath", &ZVSyncFile::setRemoteAbsPath, &ZVSyncFile::remoteAbsPath},
    {"checksum", &ZVSyncFile::setChecksum, &ZVSyncFile::checksum},
    {"prefixMD5", &ZVSyncFile::setPrefixMD5, &ZVSyncFile::prefixMD5},
    {"local_uuid", &ZVSyncFile::setLocal_uuid, &ZVSyncFile::local_uuid},
};

void expectExactly(const QString &got, const QString &want, const char *field)
{
    EXPECT_EQ(got, want) << field;
    EXPECT_EQ(got.isNull(), want.isNull()) << field;
}

TEST_P(SyncFileTexts, EveryTextFieldGivesBackExactlyWhatWasSetWhileTheOthersChange)
{
    const QString text = GetParam().text;
    for (const Field &field : Fields) {
        ZVSyncFile file;
        file.setUniPath(UniPath);
        file.setLocalAbsPath(QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_20200101_000001.jpg"));
        file.setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_20200101_000001.jpg"));
        file.setChecksum(QStringLiteral("0CC175B9C0F1B6A831C399E269772661"));
        (file.*field.set)(text);
        expectExactly((file.*field.get)(), text, field.name);
        // Changing the uniPath (which the paths may share their tail with)
        // and the other texts leaves this one as it was.
        for (const Field &other : Fields) {
            if (&other != &field)
                (file.*other.set)(QStringLiteral("/ROOT__DIR/Pictures/other name é ✓.png"));
        }
        expectExactly((file.*field.get)(), text, field.name);
        // Copies and archives keep it as well.
        if (field.set != &ZVSyncFile::setLocal_uuid) {
            expectExactly((file.deepCopy().get()->*field.get)(), text, field.name);
            expectExactly((ZVSyncFile::initWithCoder(file.encodeWithCoder()).get()->*field.get)(), text, field.name);
        }
    }
}

TEST_P(SyncFileTexts, TheUniPathsNameIsWhatFollowsItsLastSlashWhateverTheOtherTextsShare)
{
    const QString text = GetParam().text;
    const QString name = text.isNull() ? QString() : text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    ZVSyncFile alone;
    alone.setUniPath(text);
    EXPECT_EQ(alone.uniPathName(), name);
    // A library path that ends like the uniPath keeps only its head.
    ZVSyncFile listed;
    listed.setTexts(text, QStringLiteral("/home/u/Photo/ROOT__DIR/DCIM___Camera/") + name,
                    QStringLiteral("0CC175B9C0F1B6A831C399E269772661"), QString());
    EXPECT_EQ(listed.uniPathName(), name);
    EXPECT_EQ(listed.uniPath(), text);
}

const TextCase TextCases[] = {
    {"null", QString()},
    {"empty", QStringLiteral("")},
    {"latin1 path", QStringLiteral("/ROOT__DIR/DCIM/Camera/Été.jpg")},
    {"wide path", QStringLiteral("/SDCARD__DIR/Pictures/東京 🗼.jpg")},
    {"lone surrogate", QString(QChar(0xd800)) + QStringLiteral("x")},
    {"upper hash", QStringLiteral("0CC175B9C0F1B6A831C399E269772661")},
    {"lower hash", QStringLiteral("0cc175b9c0f1b6a831c399e269772661")},
    {"mixed case hash", QStringLiteral("0Cc175B9C0F1B6A831C399E269772661")},
    {"digits only hash", QStringLiteral("01234567890123456789012345678901")},
    {"hash one short", QStringLiteral("0CC175B9C0F1B6A831C399E26977266")},
    {"not hex", QStringLiteral("0CC175B9C0F1B6A831C399E26977266G")},
    {"the uniPath itself", UniPath},
    {"ends like the uniPath", QStringLiteral("/x") + UniPath},
    {"wide head, same tail", QStringLiteral("/库/Photo/DCIM___Camera/IMG_20200101_000001.jpg")},
    {"a tail of the uniPath", UniPath.right(12)},
    {"the uniPath's folder", QStringLiteral("/ROOT__DIR/DCIM/Camera/")},
    {"a name after a wide folder", QStringLiteral("/相册/Pictures/photo.jpg")},
    {"a wide name after a plain folder", QStringLiteral("/ROOT__DIR/DCIM/照片.jpg")},
    {"a short folder", QStringLiteral("/a/b.jpg")},
};

INSTANTIATE_TEST_SUITE_P(Texts, SyncFileTexts, ::testing::ValuesIn(TextCases), testsupport::CaseName());

TEST(SyncFileTextsSameness, ChecksumsAreTheSameOnlyForTheSameNonEmptyText)
{
    struct Case
    {
        const char *name;
        QString a;
        QString b;
        bool same;
    } const cases[] = {
        {"equal upper hashes", QStringLiteral("0CC175B9C0F1B6A831C399E269772661"),
         QStringLiteral("0CC175B9C0F1B6A831C399E269772661"), true},
        {"one hash in two letter cases", QStringLiteral("0CC175B9C0F1B6A831C399E269772661"),
         QStringLiteral("0cc175b9c0f1b6a831c399e269772661"), false},
        {"hashes one digit apart", QStringLiteral("0CC175B9C0F1B6A831C399E269772661"),
         QStringLiteral("0CC175B9C0F1B6A831C399E269772662"), false},
        {"equal short texts", QStringLiteral("abc"), QStringLiteral("abc"), true},
        {"equal wide texts", QStringLiteral("é✓"), QStringLiteral("é✓"), true},
        {"a text and its prefix", QStringLiteral("abcd"), QStringLiteral("abc"), false},
        {"empty and empty", QStringLiteral(""), QStringLiteral(""), false},
        {"null and null", QString(), QString(), false},
        {"a text and empty", QStringLiteral("abc"), QStringLiteral(""), false},
        {"one path", QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"),
         true},
        {"one name in two folders", QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"),
         QStringLiteral("/ROOT__DIR/DCIM/Screenshots/a.jpg"), false},
        {"two names in one folder", QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"),
         QStringLiteral("/ROOT__DIR/DCIM/Camera/b.jpg"), false},
        {"a folder and a file in it", QStringLiteral("/ROOT__DIR/DCIM/Camera/"),
         QStringLiteral("/ROOT__DIR/DCIM/Camera/a"), false},
    };
    for (const Case &c : cases) {
        auto a = std::make_shared<ZVSyncFile>();
        auto b = std::make_shared<ZVSyncFile>();
        // Different uniPaths, so nothing the two share could stand in for
        // the checksum.
        a->setUniPath(QStringLiteral("/ROOT__DIR/a/") + c.a);
        b->setUniPath(QStringLiteral("/ROOT__DIR/b/") + c.b);
        a->setChecksum(c.a);
        b->setChecksum(c.b);
        EXPECT_EQ(ZVSyncFile::isSameWithEitherOther(a, b), c.same) << c.name;
        EXPECT_EQ(ZVSyncFile::isSameWithEitherOther(b, a), c.same) << c.name;
        EXPECT_EQ(a->isEqual(b.get()), c.same) << c.name;
    }
}

// A record is stored as a copy of the one it was read from only when a
// digest of every stored field is unchanged; the digest is taken over a
// packed form of each file. Any change of a stored field changes the form,
// a change of a field the record does not keep does not, and a folder's
// number given to another folder is no longer the same form.
TEST(SyncFileTextsDigestForm, EveryStoredTextAndNumberTellsFilesApart)
{
    const auto formOf = [](const ZVSyncFile &file) {
        QByteArray form;
        file.appendArchivedDigestForm(form);
        return form;
    };
    const auto baseFile = [] {
        ZVSyncFile file;
        file.setTexts(UniPath, QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_20200101_000001.jpg"),
                      QStringLiteral("0CC175B9C0F1B6A831C399E269772661"),
                      QStringLiteral("92EB5FFEE6AE2FEC3AD71C777531578F"));
        file.setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_20200101_000001.jpg"));
        file.setType(1);
        file.setSize(1234);
        return file;
    };
    const QByteArray base = formOf(baseFile());
    EXPECT_EQ(formOf(baseFile()), base) << "the same fields give the same form";

    ZVSyncFile withUuid = baseFile();
    withUuid.setLocal_uuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(formOf(withUuid), base) << "the uuid is not stored";

    // Each stored text set to each text of the table: every text of one
    // field gives a form of its own.
    for (const Field &field : Fields) {
        if (field.set == &ZVSyncFile::setLocal_uuid)
            continue;
        QHash<QByteArray, QString> seen;
        for (const TextCase &c : TextCases) {
            ZVSyncFile file = baseFile();
            (file.*field.set)(c.text);
            const QByteArray form = formOf(file);
            const bool sameAsBase =
                (baseFile().*field.get)() == c.text && c.text.isNull() == (baseFile().*field.get)().isNull();
            EXPECT_EQ(form == base, sameAsBase) << field.name << " set to " << c.name;
            EXPECT_FALSE(seen.contains(form))
                << field.name << ": " << c.name << " and " << qPrintable(seen.value(form));
            seen.insert(form, QString::fromLatin1(c.name));
        }
    }
    const std::pair<const char *, void (ZVSyncFile::*)(qint64)> numbers[] = {
        {"type", &ZVSyncFile::setType}, {"size", &ZVSyncFile::setSize}, {"changedType", &ZVSyncFile::setChangedType}};
    for (const auto &[name, set] : numbers) {
        ZVSyncFile file = baseFile();
        (file.*set)(7);
        EXPECT_NE(formOf(file), base) << name;
    }

    // A file of a folder no other record names; once it is gone, its
    // folder's number may be given to another folder.
    QByteArray gone;
    {
        ZVSyncFile file;
        file.setUniPath(QStringLiteral("/ROOT__DIR/Only Here Once/IMG_1.jpg"));
        gone = formOf(file);
    }
    ZVSyncFile other;
    other.setUniPath(QStringLiteral("/ROOT__DIR/Another Folder/IMG_1.jpg"));
    EXPECT_NE(formOf(other), gone);
}

// Records naming one folder share it; each keeps its own text exactly while
// the others are changed, copied, moved and dropped, and after the folder
// was forgotten and another took its place.
TEST(SyncFileTextsFolders, EveryRecordKeepsItsTextWhileOthersInTheSameFolderComeAndGo)
{
    const QString folder = QStringLiteral("/ROOT__DIR/DCIM/Camera/");
    const auto pathOf = [&](int i) -> QString { return folder + QStringLiteral("IMG_%1.jpg").arg(i); };
    std::vector<ZVSyncFilePtr> files;
    for (int i = 0; i < 50; ++i) {
        auto file = std::make_shared<ZVSyncFile>();
        file->setUniPath(pathOf(i));
        file->setLocalAbsPath(QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_%1.jpg").arg(i));
        files.push_back(file);
    }
    const ZVSyncFilePtr keeper = files[7]->deepCopy();
    ZVSyncFile moved = std::move(*files[8]);
    ZVSyncFile assigned;
    assigned = *files[9];
    files.clear();
    const auto expectPaths = [&](const ZVSyncFile &file, int i, const char *what) {
        EXPECT_EQ(file.uniPath(), pathOf(i)) << what;
        EXPECT_EQ(file.localAbsPath(), QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_%1.jpg").arg(i)) << what;
    };
    expectPaths(*keeper, 7, "copy");
    expectPaths(moved, 8, "moved");
    expectPaths(assigned, 9, "assigned");

    // Every record of the folder gone, then other folders made: the
    // survivors of an unrelated folder are untouched, a new record of the
    // first folder reads right.
    auto other = std::make_shared<ZVSyncFile>();
    other->setUniPath(QStringLiteral("/SDCARD__DIR/Pictures/Saved/x.png"));
    for (ZVSyncFile *file : {keeper.get(), &moved, &assigned})
        file->setUniPath(QStringLiteral("/ROOT__DIR/elsewhere.jpg"));
    for (int i = 0; i < 20; ++i) {
        ZVSyncFile churn;
        churn.setUniPath(QStringLiteral("/ROOT__DIR/Folder %1/name.jpg").arg(i));
        EXPECT_EQ(churn.uniPath(), QStringLiteral("/ROOT__DIR/Folder %1/name.jpg").arg(i));
    }
    ZVSyncFile again;
    again.setUniPath(pathOf(3));
    EXPECT_EQ(again.uniPath(), pathOf(3));
    EXPECT_EQ(other->uniPath(), QStringLiteral("/SDCARD__DIR/Pictures/Saved/x.png"));
    EXPECT_EQ(keeper->localAbsPath(), QStringLiteral("/lib/Photo/ROOT__DIR/DCIM___Camera/IMG_7.jpg"));
}

// Scans fill records on worker threads while the plan reads others: records
// of shared folders made, copied and dropped on several threads at once all
// read back what was set.
TEST(SyncFileTextsFolders, RecordsOfSharedFoldersAreMadeAndDroppedOnSeveralThreadsAtOnce)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    std::vector<int> wrong(Threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([t, &wrong] {
            std::vector<ZVSyncFilePtr> kept;
            for (int i = 0; i < Rounds; ++i) {
                // Eight folders shared by every thread, one of its own, and
                // passing ones no record outlives for long, whose numbers
                // are given to other folders while other threads look them
                // up.
                const QString folder = i % 3 == 0   ? QStringLiteral("/ROOT__DIR/Own %1/").arg(t)
                                       : i % 3 == 1 ? QStringLiteral("/ROOT__DIR/Passing %1/").arg(i % 97)
                                                    : QStringLiteral("/ROOT__DIR/Shared %1/").arg(i % 8);
                const QString path = folder + QStringLiteral("IMG_%1_%2.jpg").arg(t).arg(i);
                auto file = std::make_shared<ZVSyncFile>();
                file->setUniPath(path);
                file->setRemoteAbsPath(QStringLiteral("/storage/emulated/0/") + path.mid(11));
                const ZVSyncFilePtr copy = file->deepCopy();
                if (copy->uniPath() != path ||
                    copy->remoteAbsPath() != QStringLiteral("/storage/emulated/0/") + path.mid(11))
                    ++wrong[t];
                if (i % 5 == 0 && i % 3 != 1)
                    kept.push_back(copy);
                if (kept.size() > 50)
                    kept.erase(kept.begin());
            }
            for (const ZVSyncFilePtr &file : kept)
                if (!file->uniPath().contains(QStringLiteral("IMG_%1_").arg(t)))
                    ++wrong[t];
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
