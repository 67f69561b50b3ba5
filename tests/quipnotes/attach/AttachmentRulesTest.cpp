// The rules of attaching files to a note: type codes, the limits and the
// order of the checks, the copy into the shared folder, the download write
// and its announcement, and the delete rule, on real files.
#include "AttachTestSupport.h"

#include "attach/QNAttachmentRules.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using namespace attachtest;
namespace rules = QNAttachmentRules;

// Mode 0600: the owner reads and writes, nobody else anything.
bool isPrivate(const QString &path)
{
    // Bits are tested by mask instead of comparing the whole value, because Qt can also report
    // separate bits for the current user. 0600 passes, 0644 fails on ReadGroup and 0700 fails on
    // ExeOwner.
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (permissions & others) == QFileDevice::Permissions() && (permissions & QFileDevice::ReadOwner) &&
           (permissions & QFileDevice::WriteOwner) && !(permissions & QFileDevice::ExeOwner);
}

// One row of the table: the path is only a string, no such file has to exist.
struct TypeCase
{
    const char *name;
    const char *path;
    qint64 code;
};

class AttachmentTypeCodeTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(AttachmentTypeCodeTest, TheExtensionGivesItsCode)
{
    EXPECT_EQ(rules::attachmentTypeWithPath(QString::fromUtf8(GetParam().path)), GetParam().code);
}

// Several extensions can share a code, as docx and dotm do with 60. Anything not recognised gives
// 0, and the match is exact: JPG and jpeg both give 0 while jpg gives 41.
INSTANTIATE_TEST_SUITE_P(Extensions, AttachmentTypeCodeTest,
                         ::testing::Values(TypeCase{"mp3", "/a/song.mp3", 3}, TypeCase{"mp4", "/a/clip.mp4", 21},
                                           TypeCase{"pdf", "/a/doc.pdf", 69}, TypeCase{"key", "/a/talk.key", 66},
                                           TypeCase{"pages", "/a/x.pages", 68}, TypeCase{"page", "/a/x.page", 68},
                                           TypeCase{"numbers", "/a/x.numbers", 67}, TypeCase{"docx", "/a/x.docx", 60},
                                           TypeCase{"dotm", "/a/x.dotm", 60}, TypeCase{"potx", "/a/x.potx", 73},
                                           TypeCase{"xltx", "/a/x.xltx", 76}, TypeCase{"rtf", "/a/x.rtf", 70},
                                           TypeCase{"txt", "/a/x.txt", 80}, TypeCase{"md", "/a/x.md", 81},
                                           TypeCase{"adoc", "/a/x.adoc", 82}, TypeCase{"jpg", "/a/x.jpg", 41},
                                           TypeCase{"png", "/a/x.png", 43}, TypeCase{"gif", "/a/x.gif", 44},
                                           TypeCase{"webp", "/a/x.webp", 46}, TypeCase{"capital JPG", "/a/x.JPG", 0},
                                           TypeCase{"jpeg", "/a/x.jpeg", 0}, TypeCase{"no extension", "/a/README", 0},
                                           TypeCase{"zip", "/a/x.zip", 0}),
                         testsupport::CaseName());

// commonCount and commonSize stand for what the note already holds; fileSizes are the bytes of
// each file in the new batch.
struct LimitCase
{
    const char *name;
    qint64 commonCount;
    qint64 commonSize;
    QList<qint64> fileSizes;
    rules::AdditionPlan::Refusal refusal;
};

class AttachmentLimitTest : public ::testing::TestWithParam<LimitCase>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(AttachmentLimitTest, TheBatchIsRefusedOnlyOverALimit)
{
    QStringList paths;
    // Real files are needed because planAddition is given paths only and has to find the sizes
    // itself.
    for (qsizetype i = 0; i < GetParam().fileSizes.size(); ++i)
        paths << dir.writeFile(QStringLiteral("f%1.bin").arg(i), QByteArray(GetParam().fileSizes.at(i), 'x'));
    const rules::AdditionPlan plan = rules::planAddition(GetParam().commonCount, GetParam().commonSize, paths);
    EXPECT_EQ(plan.refusal, GetParam().refusal);
    // A batch is taken whole or not at all: on a refusal even the files that would still have
    // fitted are left out.
    EXPECT_EQ(plan.accepted.size(), plan.refusal == rules::AdditionPlan::None ? paths.size() : 0);
}

// Both limits are inclusive. 13 + 1 = 14 files pass, while 14 + 1 and 12 + 3 make 15 and are
// refused. 31457280 is 30 * 1024 * 1024: with 10 bytes left, 4 + 6 fills it exactly, and 5 + 6 =
// 11 is one byte too many. In the last row the limit is already used up, so a single byte is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Limits, AttachmentLimitTest,
    ::testing::Values(LimitCase{"thirteen and one more", 13, 0, {1}, rules::AdditionPlan::None},
                      LimitCase{"fourteen and one more", 14, 0, {1}, rules::AdditionPlan::TooMany},
                      LimitCase{"twelve and three more", 12, 0, {1, 1, 1}, rules::AdditionPlan::TooMany},
                      LimitCase{"exactly thirty MiB", 0, 31457280 - 10, {4, 6}, rules::AdditionPlan::None},
                      LimitCase{"one byte over", 0, 31457280 - 10, {5, 6}, rules::AdditionPlan::TooLarge},
                      LimitCase{"over with what is there", 2, 31457280, {1}, rules::AdditionPlan::TooLarge}),
    testsupport::CaseName());

TEST(AttachmentLimitScanTest, TheScanStopsAtTheFileThatCrossesTheLimit)
{
    testsupport::TempDir dir;
    // 20 bytes where only 10 are left, so this first path already crosses the limit.
    const QString big = dir.writeFile(QStringLiteral("big.bin"), QByteArray(20, 'x'));
    QDir().mkpath(dir.filePath(QStringLiteral("behind")));
    const rules::AdditionPlan plan =
        rules::planAddition(0, 31457280 - 10, {big, dir.filePath(QStringLiteral("behind"))});
    EXPECT_EQ(plan.refusal, rules::AdditionPlan::TooLarge);
    // Had the scan gone on, the folder would have been listed here.
    EXPECT_TRUE(plan.folders.isEmpty()) << "a folder behind the crossing file is not examined";
}

// The user's files and the shared folder are separate directories, so whatever turns up in shared
// was put there by the code under test.
class AddingAttachmentsTest : public ::testing::Test
{
protected:
    // Returns the full path of a new file in the source folder. The default content is 7 bytes
    // long, which matters to the size test below.
    QString file(const QString &name, const QByteArray &bytes = QByteArray("content"))
    {
        return source.writeFile(name, bytes);
    }

    testsupport::TempDir source;
    testsupport::TempDir shared;
    RecordingRow row;
    RecordingPane pane;
    PrompterScope prompts;
};

TEST_F(AddingAttachmentsTest, AFolderInTheMiddleIsSkippedWithOneToastAndTheOthersAreStored)
{
    // An id set beforehand marks the note as stored, so the attachments must carry 7 and no new
    // note is inserted.
    row.note->setAutoincrement_id(7);
    QDir().mkpath(source.filePath(QStringLiteral("folder")));
    // The folder stands between two files to show that it does not end the loop. b.JPG has an
    // extension without a type code and is still accepted, with type 0.
    const QStringList paths{file(QStringLiteral("a.pdf")), source.filePath(QStringLiteral("folder")),
                            file(QStringLiteral("b.JPG"))};
    const auto added = rules::addAttachments(paths, row, pane, shared.path());
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(pane.toasts, QStringList{QStringLiteral("UnableToAttachFileType")});
    // Shared pointers compare by address: the pane, the row and the result must hold the very same
    // records, in the same order.
    EXPECT_EQ(pane.inserted, added);
    EXPECT_EQ(row.list, added);
    EXPECT_EQ(added.at(0)->name(), QStringLiteral("a.pdf"));
    EXPECT_EQ(added.at(0)->type(), 69);
    EXPECT_EQ(added.at(1)->type(), 0);
    for (const QNAttachModelPtr &attach : added) {
        EXPECT_EQ(attach->quipnote_aid(), 7u);
        // fromString gives a null id for text that is not a UUID, so this checks the format.
        EXPECT_FALSE(QUuid::fromString(attach->local_uuid()).isNull());
        EXPECT_EQ(attach->local_uuid(), attach->local_uuid().toUpper());
        // The suffix keeps the case of the original name, so b.JPG is stored as its id followed by
        // .JPG.
        EXPECT_EQ(
            attach->local_path(),
            QStringLiteral("%1/%2.%3").arg(shared.path(), attach->local_uuid(), QFileInfo(attach->name()).suffix()));
        EXPECT_EQ(testsupport::readFile(attach->local_path()), QByteArray("content"));
    }
    EXPECT_TRUE(QFileInfo::exists(paths.first())) << "the user's own file stays";
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
}

TEST_F(AddingAttachmentsTest, TheFirstFileStoresANoteNeverStoredAndCarriesItsNewId)
{
    const auto added = rules::addAttachments({file(QStringLiteral("one.txt")), file(QStringLiteral("two.txt"))}, row,
                                             pane, shared.path());
    ASSERT_EQ(added.size(), 2);
    // The note has to be stored before the first attachment, which needs its id. The second file
    // finds the id in place, so insertQuipnote appears once for two files, and the refresh comes
    // once at the end, not per file.
    EXPECT_EQ(pane.calls,
              (QStringList{QStringLiteral("insertQuipnote"), QStringLiteral("reloadLeftView"),
                           QStringLiteral("insertAttach"), QStringLiteral("insertAttach"), QStringLiteral("refresh")}));
    // The same id on both records shows that the second file joined the note stored for the first.
    EXPECT_EQ(added.at(0)->quipnote_aid(), 41u);
    EXPECT_EQ(added.at(1)->quipnote_aid(), 41u);
}

TEST_F(AddingAttachmentsTest, AFileWithoutExtensionIsStoredUnderItsIdFollowedByADot)
{
    row.note->setAutoincrement_id(3);
    const auto added = rules::addAttachments({file(QStringLiteral("README"))}, row, pane, shared.path());
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->name(), QStringLiteral("README"));
    // Id and extension are joined with a dot even when the extension is empty, so the dot stays at
    // the end. Code that rebuilds this path has to keep it.
    EXPECT_TRUE(added.first()->local_path().endsWith(added.first()->local_uuid() + QLatin1Char('.')));
}

TEST_F(AddingAttachmentsTest, OverALimitNothingIsAddedAndTheAlertSaysWhich)
{
    row.note->setAutoincrement_id(3);
    // Fourteen records that count fill the note, so one more file would make 15. The voice record
    // added after them has type 1, which the limits leave out.
    for (int i = 0; i < 14; ++i) {
        auto existing = std::make_shared<QNAttachModel>();
        existing->setType(80);
        row.list << existing;
    }
    auto voice = std::make_shared<QNAttachModel>();
    voice->setType(1);
    row.list << voice;
    EXPECT_TRUE(rules::addAttachments({file(QStringLiteral("x.txt"))}, row, pane, shared.path()).isEmpty());
    EXPECT_EQ(prompts.alertTitles(), QStringList{QStringLiteral("MaxAddAttachCountAlert")});

    // With only the voice left, the counted number and size are both 0. Its 62914560 bytes would
    // break the size limit by themselves if they were counted.
    row.list = {voice};
    voice->setSize(31457280 * 2); // the voice does not count
    EXPECT_EQ(rules::addAttachments({file(QStringLiteral("y.txt"))}, row, pane, shared.path()).size(), 1);
    // This file alone is exactly at the limit and would fit in an empty note. The 7 bytes of
    // y.txt, now in the row, push the total over it.
    EXPECT_EQ(
        rules::addAttachments({file(QStringLiteral("z.bin"), QByteArray(31457280, 'z'))}, row, pane, shared.path())
            .size(),
        0);
    EXPECT_EQ(prompts.alertTitles().last(), QStringLiteral("MaxAttachSizeAlert"));
    // The refusal comes before any copying, so neither x.txt nor z.bin leaves anything in the
    // shared folder.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files).size(), 1) << "only y.txt was copied";
}

TEST_F(AddingAttachmentsTest, AFileThatCannotBeCopiedIsSkippedAndTheRestGoOn)
{
    row.note->setAutoincrement_id(3);
    // A link whose file has gone cannot be read.
    const QString unreadable = source.filePath(QStringLiteral("gone.txt"));
    // QFile::link takes the target first and the link second; the target was never created, so the
    // link leads nowhere.
    ASSERT_TRUE(QFile::link(source.filePath(QStringLiteral("missing.txt")), unreadable));
    const auto added = rules::addAttachments({unreadable, file(QStringLiteral("fine.txt"))}, row, pane, shared.path());
    // A failed copy leaves no record behind, neither in the result nor in the row, and does not
    // stop the loop.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->name(), QStringLiteral("fine.txt"));
    EXPECT_EQ(row.list, added);
}

// A refresh is left out only when the row is collapsed and already had attachments. The row in the
// earlier test was empty at first and did get one.
TEST_F(AddingAttachmentsTest, ACollapsedRowThatHadAttachmentsIsNotRefreshed)
{
    row.note->setAutoincrement_id(3);
    auto existing = std::make_shared<QNAttachModel>();
    existing->setType(80);
    row.list << existing;
    rules::addAttachments({file(QStringLiteral("x.txt"))}, row, pane, shared.path());
    EXPECT_FALSE(pane.calls.contains(QStringLiteral("refresh")));
    // With the same row expanded, the next addition refreshes. The calls list is not cleared in
    // between, which is fine because the check before it found no refresh.
    row.expanded = true;
    rules::addAttachments({file(QStringLiteral("y.txt"))}, row, pane, shared.path());
    EXPECT_TRUE(pane.calls.contains(QStringLiteral("refresh")));
}

struct UnsafeNameCase
{
    const char *name;
    const char *uuid;
    const char *extension;
};

class AttachmentFileNameSafetyTest : public ::testing::TestWithParam<UnsafeNameCase>
{
};

// An empty path is how sharedFilePath refuses. Callers have to check for it before they open or
// write anything.
TEST_P(AttachmentFileNameSafetyTest, AnIdOrExtensionThatIsNotPlainNamesNoFile)
{
    testsupport::TempDir shared;
    EXPECT_TRUE(rules::sharedFilePath(shared.path(), QString::fromUtf8(GetParam().uuid),
                                      QString::fromUtf8(GetParam().extension))
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, AttachmentFileNameSafetyTest,
    ::testing::Values(UnsafeNameCase{"parent folder id", "../../etc/passwd", "txt"},
                      UnsafeNameCase{"not a uuid", "photo", "jpg"}, UnsafeNameCase{"empty id", "", "jpg"},
                      UnsafeNameCase{"slash in extension", "8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B", "x/../../y"},
                      UnsafeNameCase{"dots in extension", "8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B", "tar.gz"},
                      UnsafeNameCase{"space in extension", "8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B", "t t"}),
    testsupport::CaseName());

class DownloadWriteTest : public ::testing::Test
{
protected:
    // The id is fixed so that the tests can spell out the resulting path, and can put something in
    // its way beforehand. No local path is set.
    QNAttachModelPtr record(const QString &name)
    {
        auto attach = std::make_shared<QNAttachModel>();
        attach->setLocal_uuid(QStringLiteral("8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B"));
        attach->setName(name);
        return attach;
    }
    testsupport::TempDir shared;
};

TEST_F(DownloadWriteTest, DownloadedBytesAreWrittenPrivatelyUnderTheIdAndTheNamesExtension)
{
    const auto attach = record(QStringLiteral("holiday.png"));
    // The third argument tells whether the download ended in an error. The file name is built from
    // the record's id and the png of holiday.png; the word holiday is not used.
    const QVariantMap info = rules::writeDownloadedAttachment(attach, QByteArray("png bytes"), false, shared.path());
    const QString expected = shared.path() + QStringLiteral("/8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B.png");
    EXPECT_EQ(info.value(QStringLiteral("status")).toString(), QStringLiteral("SUCCESS"));
    EXPECT_EQ(info.value(QStringLiteral("localPath")).toString(), expected);
    EXPECT_EQ(info.value(QStringLiteral("localID")).toString(), attach->local_uuid());
    EXPECT_EQ(testsupport::readFile(expected), QByteArray("png bytes"));
    EXPECT_TRUE(isPrivate(expected)) << "mode 0600";
    EXPECT_TRUE(attach->local_path().isEmpty()) << "the record changes on the main thread, not here";
}

TEST_F(DownloadWriteTest, NoBytesAnErrorOrAFailedWriteIsAFailure)
{
    const auto attach = record(QStringLiteral("a.txt"));
    // Without an error flag, empty data still counts as a failed download.
    EXPECT_EQ(
        rules::writeDownloadedAttachment(attach, QByteArray(), false, shared.path()).value(QStringLiteral("status")),
        QStringLiteral("FAIL"));
    // The other way round: bytes did arrive, but the error flag wins.
    EXPECT_EQ(
        rules::writeDownloadedAttachment(attach, QByteArray("x"), true, shared.path()).value(QStringLiteral("status")),
        QStringLiteral("FAIL"));
    // A folder in the way of the file: the bytes cannot be written.
    ASSERT_TRUE(QDir().mkpath(shared.path() + QStringLiteral("/8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B.txt")));
    // The directory sits at the exact path that the id and the extension of a.txt give, so both
    // earlier checks pass and only the write can fail.
    const QVariantMap info = rules::writeDownloadedAttachment(attach, QByteArray("x"), false, shared.path());
    EXPECT_EQ(info.value(QStringLiteral("status")).toString(), QStringLiteral("FAIL"));
    EXPECT_FALSE(info.contains(QStringLiteral("localPath")));
}

TEST_F(DownloadWriteTest, APlantedNameOrIdWritesNothingOutsideTheSharedFolder)
{
    testsupport::TempDir outside;
    // A name lends only its extension: the file still lands in the shared folder.
    auto attach = record(QStringLiteral("../../") + outside.path() + QStringLiteral("/p.txt"));
    const QVariantMap info = rules::writeDownloadedAttachment(attach, QByteArray("x"), false, shared.path());
    // The folder parts of the name are dropped and just txt is used, so this write succeeds,
    // inside the shared folder.
    EXPECT_EQ(QFileInfo(info.value(QStringLiteral("localPath")).toString()).path(), shared.path());
    attach = record(QStringLiteral("fine.txt"));
    // An id with path parts in it. Joined to the shared folder it would climb out and, when both
    // temporary folders have the same parent, end up in outside. Here the write must fail as a
    // whole, since no plain file name can be made from the id.
    attach->setLocal_uuid(QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/p"));
    EXPECT_EQ(
        rules::writeDownloadedAttachment(attach, QByteArray("x"), false, shared.path()).value(QStringLiteral("status")),
        QStringLiteral("FAIL"));
    // Covers both writes above: neither the planted name nor the planted id put a file here.
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(DownloadWriteTest, ALinkPlantedInTheSharedFolderIsNotWrittenThrough)
{
    testsupport::TempDir outside;
    const QString target = outside.writeFile(QStringLiteral("victim.txt"), QByteArray("keep"));
    const auto attach = record(QStringLiteral("n.txt"));
    // The link sits exactly where the download would be written. Opening that path in the ordinary
    // way would follow it and replace the content of victim.txt.
    ASSERT_TRUE(QFile::link(target, shared.path() + QStringLiteral("/8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B.txt")));
    // The link makes the download fail; it is not followed, and the target below keeps its bytes.
    EXPECT_EQ(
        rules::writeDownloadedAttachment(attach, QByteArray("x"), false, shared.path()).value(QStringLiteral("status")),
        QStringLiteral("FAIL"));
    EXPECT_EQ(testsupport::readFile(target), QByteArray("keep"));
}

TEST(DownloadAnnouncementTest, AnnouncementFromAnotherThreadArrivesOnTheMainThreadWithItsDictionary)
{
    QObject owner;
    QVariantMap received;
    bool onMain = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, rules::DownloadFinishNotification, nullptr, [&](const platform::Notification &notification) {
            onMain = platform::Dispatch::isMainThread();
            // The dictionary that was posted travels under the key "object" inside userInfo, not
            // as userInfo itself.
            received = notification.userInfo.value(QStringLiteral("object")).toMap();
        });
    // QThread::create hands the thread to the caller, so the unique_ptr deletes it at the end of
    // the test, after wait has seen it finish.
    std::unique_ptr<QThread> thread(QThread::create([] {
        rules::postDownLoadActionNotification(
            {{QStringLiteral("localID"), QStringLiteral("L")}, {QStringLiteral("status"), QStringLiteral("FAIL")}});
    }));
    thread->start();
    // The poster does not wait for the main thread, which is not running events yet.
    ASSERT_TRUE(thread->wait(20000));
    // The thread is done but the observer has not run: delivery is queued until the main thread
    // handles events, which the next waitFor does.
    EXPECT_TRUE(received.isEmpty());
    ASSERT_TRUE(testsupport::waitFor([&] { return !received.isEmpty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(received.value(QStringLiteral("localID")).toString(), QStringLiteral("L"));
    EXPECT_EQ(received.value(QStringLiteral("status")).toString(), QStringLiteral("FAIL"));
}

TEST(DeletingAttachmentsTest, OnlyAnExpandedRowLosesTheRecordsAndTheStoreIsTold)
{
    RecordingRow row;
    RecordingPane pane;
    auto keep = std::make_shared<QNAttachModel>();
    auto gone = std::make_shared<QNAttachModel>();
    row.list = {keep, gone};
    // The row has not been expanded yet, so this call returns without touching the list or the
    // pane.
    rules::deleteAttachments({gone}, row, pane);
    EXPECT_EQ(row.list.size(), 2) << "a collapsed row changes nothing";
    EXPECT_TRUE(pane.calls.isEmpty());
    row.expanded = true;
    rules::deleteAttachments({gone}, row, pane);
    EXPECT_EQ(row.list, QList<QNAttachModelPtr>{keep});
    // The row is refreshed first and the store is told afterwards; the test fixes this order.
    EXPECT_EQ(pane.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("removeAttach")}));
    EXPECT_EQ(pane.removed, QList<QNAttachModelPtr>{gone});
}

struct SaveNameCase
{
    const char *name;
    const char *given;
    const char *saved;
};

class SaveNameTest : public ::testing::TestWithParam<SaveNameCase>
{
};

// The given name may come from another computer, so it must not choose a folder when the file is
// saved.
TEST_P(SaveNameTest, OnlyTheLastComponentOfTheNameIsUsed)
{
    EXPECT_EQ(rules::safeSaveName(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().saved));
}

// Both kinds of slash separate components, so ..\..\x.txt gives x.txt. A leading dot is kept, as
// in .bashrc. Where the last component is only dots, or there is none, the result is empty and the
// caller has no name to save under.
INSTANTIATE_TEST_SUITE_P(Names, SaveNameTest,
                         ::testing::Values(SaveNameCase{"plain", "photo.jpg", "photo.jpg"},
                                           SaveNameCase{"parent path", "../../.bashrc", ".bashrc"},
                                           SaveNameCase{"absolute", "/etc/passwd", "passwd"},
                                           SaveNameCase{"backslashes", "..\\..\\x.txt", "x.txt"},
                                           SaveNameCase{"dot", ".", ""}, SaveNameCase{"dot dot", "a/..", ""},
                                           SaveNameCase{"empty", "", ""}),
                         testsupport::CaseName());

TEST(OpeningAttachmentsTest, ProgramsAndDesktopEntriesAreNeverHandedToTheOpener)
{
    testsupport::TempDir dir;
    const QString document = dir.writeFile(QStringLiteral("notes.txt"), QByteArray("hello"));
    // The extension is harmless, so this one can be refused only by looking into the content.
    const QString entry =
        dir.writeFile(QStringLiteral("notes2.txt"), QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n"));
    const QString desktop = dir.writeFile(QStringLiteral("run.desktop"), QByteArray("[Desktop Entry]\n"));
    const QString script = dir.writeFile(QStringLiteral("tool.sh"), QByteArray("#!/bin/sh\necho hi\n"));
    const QString program = dir.writeFile(QStringLiteral("prog"), QByteArray("data"));
    // The content is plain data and there is no extension, so the execute bit is the only reason
    // to refuse it. The old permissions are kept in the mask, which leaves the file readable.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    EXPECT_TRUE(rules::mayOpenWithDefaultApplication(document));
    EXPECT_FALSE(rules::mayOpenWithDefaultApplication(entry)) << "a desktop entry named as text";
    EXPECT_FALSE(rules::mayOpenWithDefaultApplication(desktop));
    EXPECT_FALSE(rules::mayOpenWithDefaultApplication(script));
    EXPECT_FALSE(rules::mayOpenWithDefaultApplication(program));
}

} // namespace
