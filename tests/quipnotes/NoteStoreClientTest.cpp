// The note-store client against the real helper it starts from the build's
// login-items folder, and against a fake helper that stays silent.
#include "QuipnotesTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "core/NSXPCConnection+LoginItem.h"
#include "core/QNGroupModel.h"
#include "core/QNRecordCoder.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;

// The id stays unset here. The tests read an autoincrement_id of 0 as "not stored" and a value
// above 0 as a row the helper has written. Colour tag 4 keeps a note out of list 3, which selects
// tag 1.
QuipnoteModelPtr newNote(const QString &text, qint64 color = 4)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(text);
    note->setColor_tag(color);
    return note;
}

// Keeps the order of the list, so comparing the result with a QStringList checks the sorting as
// well as the content.
QStringList textsOf(const QList<QuipnoteModelPtr> &notes)
{
    QStringList texts;
    for (const auto &note : notes)
        texts << note->text();
    return texts;
}

// A client that found the built helper as a login item; the helper it
// starts is ended with the test.
class ClientWithHelper
{
public:
    // Passing false leaves the client unconnected, for a test that wants to watch the set-up
    // itself. The client gets a pointer to views, so views has to be built before it.
    explicit ClientWithHelper(bool started = true) : client(&views), reaper(QNHelperChannel::socketPath())
    {
        if (started) {
            // EXPECT is used because the ASSERT macros return from the function and cannot be used
            // in a constructor. A failed start is therefore recorded while the test body still
            // runs.
            EXPECT_TRUE(qntest::startHelperThrough(client, views));
        }
    }
    // Declared before the client so that it is destroyed after it; the client holds a pointer to
    // this object for its whole life.
    qntest::RecordingViews views;
    QNNoteStoreClient client;
    // Declared last and so destroyed first, while the client and its views still exist.
    qntest::HelperReaper reaper;
};

TEST(NoteStoreClientTest, NotesAndAttachmentsGoThroughTheHelperAndComeBack)
{
    ClientWithHelper c;
    QNNoteStoreClient &client = c.client;
    const auto first = newNote(QStringLiteral("first"), 1);
    // Starting from state 0 gives the check after the insert a meaning: the insert itself has to
    // raise the state to 1 on the caller's own object.
    first->setState(0);
    client.insertQuipnote(first);
    EXPECT_EQ(first->state(), 1);
    EXPECT_GT(first->autoincrement_id(), 0);
    const auto second = newNote(QStringLiteral("second"));
    client.insertQuipnote(second);
    // Row ids grow with each insert, which the later tests also use to tell an older note from a
    // newer one.
    EXPECT_GT(second->autoincrement_id(), first->autoincrement_id());

    const auto all = client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
    ASSERT_TRUE(all);
    // The newest note comes first, so the last element taken for editing below is "first", the one
    // with colour tag 1.
    EXPECT_EQ(textsOf(*all), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));

    // The page edits the notes its lists gave it.
    auto edited = QNRecordCoder::copy(*all->last());
    edited->setText(QStringLiteral("first, edited"));
    client.updateQuipnote(edited);
    // List 3 selects colour tag 1, so it holds only the edited note; "second" has the default tag
    // 4.
    const auto red = client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(3));
    ASSERT_TRUE(red);
    ASSERT_EQ(red->size(), 1);
    EXPECT_EQ(red->first()->text(), QStringLiteral("first, edited"));
    // Only the text was edited after the insert, so only bit 0x1 is set. The colour and state
    // given before the insert leave no bits in the stored mask.
    EXPECT_EQ(red->first()->modifiedMask(), 0x1u);

    const QString shared = NSApplicationZorvia::applicationSharedFolder();
    // The path has to lie in the shared folder, because the helper refuses attachments elsewhere,
    // and the file has to exist so that its deletion can be seen later.
    const QString file = shared + QStringLiteral("/Quipnotes/voice.mp3");
    // QFile creates the file but not its parent folders, so the open below would fail without
    // this.
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("mp3 bytes");
    // Closing flushes the buffered bytes, so the file is complete before another process is told
    // about it.
    out.close();
    auto attach = std::make_shared<QNAttachModel>();
    // The attachment is tied to its note by the row id, so the note must have been inserted first.
    // The id is signed in the note and unsigned here; it was checked to be above 0.
    attach->setQuipnote_aid(quint64(first->autoincrement_id()));
    attach->setType(1);
    attach->setLocal_path(file);
    client.insertAttach(attach);
    EXPECT_GT(attach->autoincrement_id(), 0);
    const auto attachs = client.attachsForQuipnote(first);
    // The result is an optional, so it has to hold a list before it is dereferenced. An empty
    // optional stands for no answer, which differs from an empty list.
    ASSERT_TRUE(attachs);
    ASSERT_EQ(attachs->size(), 1);
    EXPECT_EQ(attachs->first()->local_path(), file);

    // Being optional, it tells a reply of false apart from no reply at all; the wait below ends on
    // either answer and the value is checked afterwards.
    std::optional<bool> pathStored;
    // No file of this name is ever written. The helper accepts a path inside the shared folder
    // before the file is there.
    attach->setLocal_path(shared + QStringLiteral("/Quipnotes/voice-2.mp3"));
    client.updateQNAttachLocalPathWithReply(attach, [&](bool stored) { pathStored = stored; });
    ASSERT_TRUE(testsupport::waitFor([&] { return pathStored.has_value(); }, HelperWaitMs));
    EXPECT_TRUE(*pathStored);

    // The path goes back to the file that really exists, so that the removal has something to
    // delete.
    attach->setLocal_path(file);
    // This reply is not waited for. The removal is sent after the update on the same client, and
    // the test counts on the two taking effect in that order.
    client.updateQNAttachLocalPathWithReply(attach, [](bool) {});
    client.removeAttach(attach);
    EXPECT_TRUE(client.attachsForQuipnote(first)->isEmpty());
    EXPECT_FALSE(QFile::exists(file)) << "removing an attachment deletes its file";

    client.removeQuipnote(first);
    EXPECT_EQ(textsOf(*client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1))),
              QStringList{QStringLiteral("second")});
}

TEST(NoteStoreClientTest, AnAttachmentOutsideTheSharedFolderIsRefused)
{
    ClientWithHelper c;
    const auto note = newNote(QStringLiteral("n"));
    c.client.insertQuipnote(note);
    testsupport::TempDir outside;
    const QString secret = outside.writeFile(QStringLiteral("secret"), "keep");
    auto attach = std::make_shared<QNAttachModel>();
    attach->setQuipnote_aid(quint64(note->autoincrement_id()));
    // The path begins with the shared folder's own path and then climbs out of it with "..". A
    // comparison of the leading text alone would accept it, so the helper has to resolve the path
    // before judging it.
    attach->setLocal_path(NSApplicationZorvia::applicationSharedFolder() + QStringLiteral("/../../..") + secret);
    c.client.insertAttach(attach);
    // A refused insert leaves the id at 0, and the caller gets no other sign of the refusal from
    // this call.
    EXPECT_EQ(attach->autoincrement_id(), 0);
    EXPECT_TRUE(c.client.attachsForQuipnote(note)->isEmpty());
    EXPECT_TRUE(QFile::exists(secret));
}

TEST(NoteStoreClientTest, ListsSearchesCountsAndOrderReachTheViews)
{
    // The helper is not started in the constructor, so that the first counts seen here are the
    // ones lazyInitXPCConnection brings.
    ClientWithHelper c(false);
    qntest::RecordingViews &views = c.views;
    QNNoteStoreClient &client = c.client;
    QVariant badge;
    // The number for the badge travels in the notification's userInfo under the key "object". The
    // callback writes to a local variable, which is compared with the note count further down.
    platform::NotificationCenter::defaultCenter().addObserver(
        &client, QNNoteStoreClient::QuipnotesCountChangedNotification, nullptr,
        [&](const platform::Notification &n) { badge = n.userInfo.value(QStringLiteral("object")); });

    // Set-up finds the helper and then shows the first counts.
    client.lazyInitXPCConnection();
    ASSERT_TRUE(testsupport::waitFor([&] { return !views.counts.isEmpty(); }, HelperWaitMs));
    EXPECT_EQ(views.counts.last()->count, 0);
    EXPECT_EQ(views.loggedCounts.size(), 1) << "the first counts of the process are logged";

    const auto a = newNote(QStringLiteral("alpha 100%"));
    const auto b = newNote(QStringLiteral("beta"), 1);
    const auto d = newNote(QStringLiteral("delta"));
    for (const auto &note : {a, b, d})
        client.insertQuipnote(note);
    client.reloadLeftView();
    // Set-up gave the first counts and this reload gives the second. The three inserts are not
    // expected to send counts of their own.
    ASSERT_TRUE(testsupport::waitFor([&] { return views.counts.size() == 2; }, HelperWaitMs));
    EXPECT_EQ(views.counts.last()->count, 3);
    // Only "beta" has colour tag 1; the other two have the default tag 4, so the total is 3 and
    // the red count 1.
    EXPECT_EQ(views.counts.last()->red_count, 1);
    EXPECT_EQ(badge.toLongLong(), 3);
    EXPECT_EQ(views.loggedCounts.size(), 1) << "and only those";

    bool selected = false;
    client.leftViewDoSelectItemWithReply(3, [&](bool ok) { selected = ok; });
    // The selection changes at once, before the helper has answered, so this is checked ahead of
    // the wait. The list itself reaches the views only with the reply.
    EXPECT_EQ(client.selectedLeftItem(), 3);
    ASSERT_TRUE(testsupport::waitFor([&] { return selected; }, HelperWaitMs));
    EXPECT_EQ(views.listedItems.last(), 3);
    EXPECT_EQ(textsOf(views.listed.last()), QStringList{QStringLiteral("beta")});
    EXPECT_EQ(views.focusRequests, 1);

    // Identifier 10 has no condition model, yet the views still get a list for it, an empty one,
    // instead of keeping the notes of list 3 on screen.
    client.leftViewDoSelectItem(10);
    ASSERT_TRUE(testsupport::waitFor([&] { return views.listedItems.last() == 10; }, HelperWaitMs));
    EXPECT_TRUE(views.listed.last().isEmpty()) << "an unknown list shows nothing";

    client.globalSearchWithText(QStringLiteral("100%"));
    // Both conditions are needed: a result has to reach the views, and the client has to leave its
    // searching state.
    ASSERT_TRUE(testsupport::waitFor([&] { return !views.found.isEmpty() && !client.searching(); }, HelperWaitMs));
    // The percent sign is matched as plain text. As an SQL wildcard it would stand for any run of
    // characters.
    EXPECT_EQ(textsOf(views.found.last()), QStringList{QStringLiteral("alpha 100%")});
    EXPECT_EQ(views.searchTexts.last(), QStringLiteral("100%"));

    // Before the move the list reads delta, beta, alpha. Moving delta to just below alpha gives
    // beta, alpha, delta.
    client.changeOrderOfQuipnotesToQuipnote({d}, a);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // The move offers no reply to wait for, so the list is queried again on each round. A
            // query that got no answer gives an empty optional and counts as "not yet".
            const auto all = client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
            return all && textsOf(*all) == QStringList{QStringLiteral("beta"), QStringLiteral("alpha 100%"),
                                                       QStringLiteral("delta")};
        },
        HelperWaitMs));
}

TEST(NoteStoreClientTest, TwoClientsShareTheNotesAndBothHearTheHelper)
{
    qntest::logInto(QString(), QStringLiteral("user-1"), QStringLiteral("token"));
    testsupport::TempDir cloud;
    testsupport::EnvironmentOverride env;
    // Set before the first client starts the helper, because a process receives its environment
    // when it is launched and would not notice a later change.
    env.set("TANDEMO_QUIPNOTES_CLOUD_DIR", cloud.path());
    ClientWithHelper first;
    qntest::RecordingViews otherViews;
    // This client is not started explicitly; its first query below has to bring it to the helper
    // that the first client already runs.
    QNNoteStoreClient other(&otherViews);
    const auto note = newNote(QStringLiteral("from the first"));
    first.client.insertQuipnote(note);
    // The note was inserted through the first client only, so finding it here shows that both work
    // on the same store.
    const auto seen = other.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
    ASSERT_TRUE(seen);
    EXPECT_EQ(textsOf(*seen), QStringList{QStringLiteral("from the first")});

    QList<qint64> posted;
    // The sync state reaches the program in two ways, through the views and through this
    // notification, and both are checked.
    platform::NotificationCenter::defaultCenter().addObserver(
        &other, QNNoteStoreClient::ZVCloudSyncQuipnotesStateChanged, nullptr,
        [&](const platform::Notification &n) { posted << n.userInfo.value(QStringLiteral("state")).toLongLong(); });
    // Logging in turns the helper's sync switch on, which starts a sync.
    platform::NotificationCenter::defaultCenter().post(QNNoteStoreClient::ZVLoginSuccess);
    // The wait is for state 2 on both clients. State 1 comes before it, so once 2 has arrived the
    // first recorded state can be checked safely against 1.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return first.views.syncStates.contains(2) && otherViews.syncStates.contains(2); }, HelperWaitMs));
    EXPECT_EQ(first.views.syncStates.first(), 1);
    EXPECT_EQ(otherViews.syncStates.first(), 1);
    EXPECT_TRUE(posted.contains(1));
    EXPECT_TRUE(posted.contains(2));
}

TEST(NoteStoreClientTest, AKilledHelperIsReplacedAtTheNextRequestAndNoNoteIsLost)
{
    ClientWithHelper c;
    const auto before = newNote(QStringLiteral("before"));
    c.client.insertQuipnote(before);
    ASSERT_GT(before->autoincrement_id(), 0);
    // The process id is kept to prove later that a different process answers. It must be above 0,
    // or the comparison at the end would say nothing.
    const qint64 firstPid = qntest::runningHelperPid(QNHelperChannel::socketPath());
    ASSERT_GT(firstPid, 0);

    qntest::killHelper(QNHelperChannel::socketPath());
    // The next request starts a new helper, however long that takes here.
    c.client.reloadLeftView();
    ASSERT_TRUE(testsupport::waitFor([&] { return c.views.counts.size() >= 2; }, HelperWaitMs));
    // The one note written before the kill is still counted, so it had been stored durably by the
    // time its insert returned.
    EXPECT_EQ(c.views.counts.last()->count, 1);
    const auto after = newNote(QStringLiteral("after"));
    c.client.insertQuipnote(after);
    // The new helper goes on from the stored row ids; starting again from the beginning would give
    // two notes the same id.
    EXPECT_GT(after->autoincrement_id(), before->autoincrement_id());
    const qint64 secondPid = qntest::runningHelperPid(QNHelperChannel::socketPath());
    EXPECT_GT(secondPid, 0);
    EXPECT_NE(secondPid, firstPid);
    const auto all = c.client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
    ASSERT_TRUE(all);
    EXPECT_EQ(textsOf(*all), (QStringList{QStringLiteral("after"), QStringLiteral("before")}));
}

TEST(NoteStoreClientTest, AnInsertSentTwiceIsStoredOnce)
{
    ClientWithHelper c;
    const auto note = newNote(QStringLiteral("once"));
    // The local uuid is what identifies a note across repeated inserts, so it is fixed here and
    // carried over by the copies.
    note->setLocal_uuid(QStringLiteral("resent-note"));
    c.client.insertQuipnote(note);
    const qint64 row = note->autoincrement_id();
    c.client.insertQuipnote(QNRecordCoder::copy(*note));
    const auto again = QNRecordCoder::copy(*note);
    c.client.insertQuipnote(again);
    EXPECT_EQ(again->autoincrement_id(), row);
    // Three inserts were sent with one uuid, and the list still holds a single note.
    EXPECT_EQ(c.client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1))->size(), 1);
}

TEST(NoteStoreHelperTest, UnusedOperationsAnswerAndVoiceRecognitionIsNotSupported)
{
    ClientWithHelper c;
    // A bare connection beside the client, because the test sends operations by name and looks at
    // the raw reply arrays.
    QNHelperConnection raw({QNHelperChannel::socketPath(), {}, {}}, {});
    // Each reply releases the semaphore once. Acquiring it blocks this thread without running its
    // event loop, so the replies have to be delivered on another thread; the semaphore also makes
    // their writes visible here.
    QSemaphore done;
    QCborArray recognized, inserted, groups;
    raw.send(QStringLiteral("recognizeVoice:withReply:"), {QByteArray("pcm")}, [&](const QCborArray &a) {
        recognized = a;
        done.release();
    });
    QNGroupModel group;
    group.name = QStringLiteral("Work");
    raw.send(QStringLiteral("insertQNGroup:withReply:"), {QNRecordCoder::encodeRecord(&group)},
             [&](const QCborArray &a) {
                 inserted = a;
                 done.release();
             });
    // Sent right after the insert without waiting for its reply. The list is expected to contain
    // the new group, so the helper has to handle requests in the order they were sent.
    raw.send(QStringLiteral("selectGroupsWithReply:"), {}, [&](const QCborArray &a) {
        groups = a;
        done.release();
    });
    // Three requests are open, so three permits are taken. On a timeout the assertion stops the
    // test before the arrays are read.
    ASSERT_TRUE(done.tryAcquire(3, HelperWaitMs));
    // The reply holds the result at index 0 and the error at index 1; an unsupported operation
    // answers with a null result and does not stay silent.
    EXPECT_TRUE(recognized.at(0).isNull());
    EXPECT_EQ(QNRecordCoder::decodeError(recognized.at(1)).localizedDescription(),
              QStringLiteral("Voice recognition is not supported."));
    EXPECT_TRUE(inserted.at(0).toBool());
    const auto list = QNRecordCoder::decodeList<QNGroupModel>(groups.at(0));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first()->name, QStringLiteral("Work"));

    // A record of a class the operation does not take is not decoded.
    QCborArray refused;
    // A group record is sent where a note is expected. The helper has to answer false, so that the
    // sender is not left waiting, and the query below checks that nothing was stored.
    raw.send(QStringLiteral("insertQuipnote:withReply:"), {QNRecordCoder::encodeRecord(&group)},
             [&](const QCborArray &a) {
                 refused = a;
                 done.release();
             });
    ASSERT_TRUE(done.tryAcquire(1, HelperWaitMs));
    EXPECT_FALSE(refused.at(0).toBool());
    EXPECT_EQ(c.client.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1))->size(), 0);
}

// ---- finding the helper ----

struct PlacementCase
{
    const char *name;
    QString bundleName;
    // A null array means that no Info.json is written at all, while "{}" writes one without any
    // keys. The two fail at different checks.
    QByteArray info;
    QString reason;
};

class HelperPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(HelperPlacementTest, AMisplacedHelperIsRefusedWithTheCheckThatFailed)
{
    testsupport::TempDir dir;
    // Tests for null and not for empty, since only the null array stands for a missing bundle.
    if (!GetParam().info.isNull())
        dir.writeFile(GetParam().bundleName + QStringLiteral("/Contents/Info.json"), GetParam().info);
    platform::Error error;
    EXPECT_FALSE(NSXPCConnectionLoginItem::initWithLoginItemURLError(dir.filePath(GetParam().bundleName), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSPOSIXErrorDomain"));
    // The domain and code are the same in all four cases, so the failure reason is what tells the
    // checks apart.
    EXPECT_EQ(error.code(), 22);
    EXPECT_EQ(error.localizedFailureReason(), GetParam().reason);
}

// Each case passes one check more than the case before it: the bundle loads, it has an identifier,
// the identifier matches the file name, and the program can be used. The last case names an
// executable that the test never writes.
INSTANTIATE_TEST_SUITE_P(Bundles, HelperPlacementTest,
                         ::testing::Values(PlacementCase{"missing", QStringLiteral("X.QuipnotesHelper.app"),
                                                         QByteArray(), QStringLiteral("failed to load bundle")},
                                           PlacementCase{"no identifier", QStringLiteral("X.QuipnotesHelper.app"),
                                                         QByteArray("{}"), QStringLiteral("bundle has no identifier")},
                                           PlacementCase{"misnamed", QStringLiteral("Other.app"),
                                                         QByteArray(R"({"CFBundleIdentifier": "X.QuipnotesHelper"})"),
                                                         QStringLiteral("bundle identifier does not match file name")},
                                           PlacementCase{"no program", QStringLiteral("X.QuipnotesHelper.app"),
                                                         QByteArray(R"({"CFBundleIdentifier": "X.QuipnotesHelper",
                                                   "CFBundleExecutable": "QuipnotesHelper"})"),
                                                         QStringLiteral("SMLoginItemSetEnabled() failed")}),
                         testsupport::CaseName());

TEST(HelperPlacementEdgeTest, TheMisnamedBundleSaysWhichIdentifierItExpected)
{
    testsupport::TempDir dir;
    dir.writeFile(QStringLiteral("Other.app/Contents/Info.json"), R"({"CFBundleIdentifier": "X.QuipnotesHelper"})");
    platform::Error error;
    NSXPCConnectionLoginItem::initWithLoginItemURLError(dir.filePath(QStringLiteral("Other.app")), &error);
    // The expected identifier is the bundle's file name without its ".app" ending, so "Other.app"
    // asks for "Other" while the file declares "X.QuipnotesHelper".
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("expected bundle identifier \"Other\" for login item \"%1\", got \"X.QuipnotesHelper\"")
                  .arg(dir.filePath(QStringLiteral("Other.app"))));
}

TEST(HelperPlacementEdgeTest, TheBuiltHelperIsFoundWhereTheLoginItemsLie)
{
    const auto endpoint = NSXPCConnectionLoginItem::initWithLoginItemURLError(qntest::helperBundle());
    ASSERT_TRUE(endpoint);
    // Both paths are made canonical first, so that a link or a ".." in one of them does not make
    // the same program look different.
    EXPECT_EQ(QFileInfo(endpoint->program).canonicalFilePath(), QFileInfo(qntest::helperProgram()).canonicalFilePath());
    EXPECT_EQ(endpoint->socketPath, QNHelperChannel::socketPath());
}

// ---- a helper that does not answer ----

struct TimeoutCase
{
    // Also the expected start of the log line, so it has to be spelled exactly as the client logs
    // the operation.
    const char *name;
    std::function<void(QNNoteStoreClient &)> call;
};

class SilentHelperTest : public ::testing::TestWithParam<TimeoutCase>
{
};

TEST_P(SilentHelperTest, AWaitingOperationGivesUpAfterThreeSecondsWithItsLine)
{
    testsupport::TempDir dir;
    const QString socket = dir.filePath(QStringLiteral("helper"));
    // The fake helper is given no handler, so requests sent to it get no answer and each call has
    // to run into its own time limit.
    qntest::FakeHelper silent(socket);
    qntest::LogCapture log;
    // The client is built without views here, so the operations must also work when there is
    // nothing to show their results.
    QNNoteStoreClient client(nullptr, QNHelperConnection::Endpoint{socket, {}, {}});
    QElapsedTimer timer;
    timer.start();
    GetParam().call(client);
    // A lower bound shows that the call really waited and did not fail at once, for instance on
    // connecting. The 100 ms leave room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), QNNoteStoreClient::WaitMilliseconds - 100);
    EXPECT_TRUE(log.text().contains(QString::fromUtf8(GetParam().name) + QStringLiteral(" 失败，请求超时")))
        << log.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SilentHelperTest,
    ::testing::Values(
        TimeoutCase{"quipnotesByCondition",
                    [](QNNoteStoreClient &c) {
                        // A timed-out query gives an empty optional, which callers can tell from a
                        // list without notes.
                        EXPECT_FALSE(c.quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1)));
                    }},
        TimeoutCase{"insertQuipnote",
                    [](QNNoteStoreClient &c) {
                        const auto note = newNote(QStringLiteral("x"));
                        c.insertQuipnote(note);
                        EXPECT_EQ(note->state(), 1);
                        // Without an answer there is no row, so the id keeps the value that means
                        // "not stored".
                        EXPECT_EQ(note->autoincrement_id(), 0);
                    }},
        TimeoutCase{"updateQuipnote", [](QNNoteStoreClient &c) { c.updateQuipnote(newNote(QStringLiteral("x"))); }},
        TimeoutCase{"removeQuipnote", [](QNNoteStoreClient &c) { c.removeQuipnote(newNote(QStringLiteral("x"))); }},
        TimeoutCase{"insertAttach",
                    [](QNNoteStoreClient &c) {
                        const auto attach = std::make_shared<QNAttachModel>();
                        c.insertAttach(attach);
                        EXPECT_EQ(attach->autoincrement_id(), 0);
                    }},
        TimeoutCase{"removeAttach", [](QNNoteStoreClient &c) { c.removeAttach(std::make_shared<QNAttachModel>()); }},
        TimeoutCase{"attachsForQuipnote",
                    [](QNNoteStoreClient &c) { EXPECT_FALSE(c.attachsForQuipnote(newNote(QStringLiteral("x")))); }}),
    testsupport::CaseName());

TEST(SilentHelperEdgeTest, AReplyAfterTheWaitChangesNothing)
{
    testsupport::TempDir dir;
    const QString socket = dir.filePath(QStringLiteral("helper"));
    qntest::FakeHelper late(socket);
    qntest::RecordingViews views;
    QNNoteStoreClient client(&views, QNHelperConnection::Endpoint{socket, {}, {}});
    const auto note = newNote(QStringLiteral("x"));
    client.insertQuipnote(note); // the fake helper cannot answer while the test waits
    ASSERT_EQ(note->autoincrement_id(), 0);

    // Now the insert is answered, and right behind it on the same socket the
    // counts: once the counts arrived, the late insert reply has been read.
    late.setHandler([&](QLocalSocket *s, const QCborMap &request) {
        // Requests other than the count get no answer at this point. That leaves the insert open
        // until the count request comes in.
        if (request.value(QStringLiteral("op")).toString() != QLatin1String("countQuipnotesWithReply:"))
            return;
        // Answers the insert under its own request id with success and row 42. Had the client
        // still applied the reply, the note's id would now be 42 instead of 0.
        qntest::FakeHelper::answer(s, late.requests.first().value(QStringLiteral("id")).toInteger(), {true, 42});
        qntest::FakeHelper::answer(s, request.value(QStringLiteral("id")).toInteger(),
                                   {QNRecordCoder::encode(std::make_shared<QNCountModel>())});
    });
    client.reloadLeftView();
    ASSERT_TRUE(testsupport::waitFor([&] { return !views.counts.isEmpty(); }, HelperWaitMs));
    // Confirms that the late answer above went to the insert; otherwise the unchanged id below
    // would prove nothing.
    EXPECT_EQ(late.requests.first().value(QStringLiteral("op")).toString(),
              QStringLiteral("insertQuipnote:withReply:"));
    EXPECT_EQ(note->autoincrement_id(), 0);
}

} // namespace
