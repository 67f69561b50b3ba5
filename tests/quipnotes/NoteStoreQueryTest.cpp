// The helper's note store on a real SQLite file: list conditions, counts,
// order, identities and the attachment files it may touch.
#include "core/QNNoteStoreClient.h"
#include "core/QNRecordCoder.h"
#include "quipnoteshelper/QNHelperStore.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Filled by position in braces, so the order of the fields is part of its use: {"purple reminder",
// 5, 1, false, 0, 2000} sets the reminder and leaves the due time at 0. Reordering the fields
// would silently change the test notes.
struct NoteSpec
{
    QString text;
    qint64 color = 4;
    // State 1 is an ordinary note and state 2 one in the trash.
    qint64 state = 1;
    bool completed = false;
    // Zero means that no time is set, here and for the reminder, and keeps the note out of the
    // scheduled list.
    double due = 0;
    double reminder = 0;
};

class NoteStoreFixture
{
public:
    // The store gets its database file and the shared folder as two separate paths, so that a test
    // can put files beside the shared folder and still inside the temporary one.
    NoteStoreFixture() : store(dir.filePath(QStringLiteral("quipnotes.db")), dir.filePath(QStringLiteral("shared")))
    {
        QDir().mkpath(dir.filePath(QStringLiteral("shared")));
    }

    // Inserts a note and hands back the version read from the store, so that tests can compare
    // against values the store has set, such as the order.
    QuipnoteModelPtr add(const NoteSpec &spec)
    {
        auto note = std::make_shared<QuipnoteModel>();
        note->setText(spec.text);
        note->setColor_tag(spec.color);
        note->setState(spec.state);
        note->setIs_completed(spec.completed);
        note->setDue_time(spec.due);
        note->setReminder_time(spec.reminder);
        const auto [ok, row] = store.insertQuipnote(*note);
        // The function returns a value, so the ASSERT macros, which return nothing, cannot be used
        // here.
        EXPECT_TRUE(ok);
        note->setAutoincrement_id(row);
        // Falls back to the local note when the row cannot be read back, so callers can use the
        // result without a null check.
        return store.storedNote(*note) ? store.storedNote(*note) : note;
    }

    // Keeps the order the store returns, so comparing the result checks the sorting too.
    QStringList texts(const QNConditionModelPtr &condition)
    {
        QStringList result;
        for (const QuipnoteModelPtr &note : store.selectQuipnotesWithCondition(condition.get()))
            result << note->text();
        return result;
    }

    // The notes a global search for the text finds.
    QStringList search(const QString &text)
    {
        auto condition = std::make_shared<QNConditionModel>();
        condition->contain_str = text;
        // Marks the condition as a search over all notes, so neither the state nor the colour of a
        // note narrows the result.
        condition->isGlobalSearch = true;
        return texts(condition);
    }

    // Declared before the store, whose constructor arguments are built from it, and destroyed
    // after it, so the folder outlives the open database.
    testsupport::TempDir dir;
    QNHelperStore store;
};

// The notes every list case queries, newest (highest order) last here.
void addListNotes(NoteStoreFixture &f)
{
    f.add({QStringLiteral("blue plain"), 4});
    f.add({QStringLiteral("red plain"), 1});
    // A completed note with colour tag 2, which has to show in the yellow list and in the
    // completed list.
    f.add({QStringLiteral("yellow done"), 2, 1, true});
    f.add({QStringLiteral("green dated"), 3, 1, false, 1000});
    // Has a reminder but no due time, while the green note has a due time but no reminder.
    // Together they show that either one is enough for the scheduled list.
    f.add({QStringLiteral("purple reminder"), 5, 1, false, 0, 2000});
    // Shares colour tag 4 with "blue plain" but is in the trash, so it must not turn up in the
    // blue list.
    f.add({QStringLiteral("blue trashed"), 4, 2});
}

struct ListCase
{
    const char *name;
    // The number of the left item, which is not the colour tag: item 2 selects tag 4, item 3 tag
    // 1, item 4 tag 2, item 5 tag 3 and item 6 tag 5.
    qint64 identifier;
    QStringList texts;
};

class NoteListConditionTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(NoteListConditionTest, EachLeftListShowsItsNotesNewestFirst)
{
    NoteStoreFixture f;
    addListNotes(f);
    EXPECT_EQ(f.texts(QNNoteStoreClient::conditionModelForIdentifier(GetParam().identifier)), GetParam().texts);
}

// List 1 leaves out the trashed note but keeps the completed one. The trashed blue note appears in
// list 9 alone, although list 2 selects its colour.
INSTANTIATE_TEST_SUITE_P(Lists, NoteListConditionTest,
                         ::testing::Values(ListCase{"all",
                                                    1,
                                                    {QStringLiteral("purple reminder"), QStringLiteral("green dated"),
                                                     QStringLiteral("yellow done"), QStringLiteral("red plain"),
                                                     QStringLiteral("blue plain")}},
                                           ListCase{"blue", 2, {QStringLiteral("blue plain")}},
                                           ListCase{"red", 3, {QStringLiteral("red plain")}},
                                           ListCase{"yellow", 4, {QStringLiteral("yellow done")}},
                                           ListCase{"green", 5, {QStringLiteral("green dated")}},
                                           ListCase{"purple", 6, {QStringLiteral("purple reminder")}},
                                           ListCase{"scheduled by date or reminder",
                                                    7,
                                                    {QStringLiteral("purple reminder"), QStringLiteral("green dated")}},
                                           ListCase{"completed", 8, {QStringLiteral("yellow done")}},
                                           ListCase{"trash", 9, {QStringLiteral("blue trashed")}}),
                         testsupport::CaseName());

TEST(NoteListConditionEdgeTest, ConditionsOfTheLeftItemsAreBuiltAsTheListsNeedThem)
{
    const auto completed = QNNoteStoreClient::conditionModelForIdentifier(8);
    EXPECT_EQ(completed->state, 1);
    // This flag says whether isCompleted counts at all. Without it, a false isCompleted could not
    // be told from "completed or not, both are wanted".
    EXPECT_TRUE(completed->hasCompletdCondi);
    EXPECT_TRUE(completed->isCompleted);
    const auto trash = QNNoteStoreClient::conditionModelForIdentifier(9);
    EXPECT_EQ(trash->state, 2);
    // The trash shows completed and open notes alike, so it sets no condition on completion.
    EXPECT_FALSE(trash->hasCompletdCondi);
    // The colour tags used by the lists run from 1 to 5, so 0 is free to mean any colour.
    EXPECT_EQ(trash->color, 0);
    // The known items are 1 to 9. The numbers just outside that range give a null condition, which
    // callers have to expect.
    EXPECT_FALSE(QNNoteStoreClient::conditionModelForIdentifier(10));
    EXPECT_FALSE(QNNoteStoreClient::conditionModelForIdentifier(0));
}

TEST(NoteListConditionEdgeTest, NoConditionAnswersAnEmptyList)
{
    NoteStoreFixture f;
    addListNotes(f);
    // A null condition selects nothing; it does not mean "no restriction".
    EXPECT_TRUE(f.store.selectQuipnotesWithCondition(nullptr).isEmpty());
}

struct SearchCase
{
    const char *name;
    QString text;
    QStringList found;
};

class NoteSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(NoteSearchTest, SearchFindsThePlainTextInAnyStateOrColour)
{
    NoteStoreFixture f;
    f.add({QStringLiteral("Sale: 50% off")});
    // Would match "50%" if the percent sign worked as a wildcard, so its absence from the result
    // shows that the sign is taken literally.
    f.add({QStringLiteral("Sale 500 off"), 1});
    // In the trash and with another colour, but still expected in the results, since a search
    // looks past both.
    f.add({QStringLiteral("file_name.txt"), 2, 2});
    // The counterpart for the underscore: as a single-character wildcard, "e_n" would also match
    // the "exn" in this text.
    f.add({QStringLiteral("filexname"), 3});
    f.add({QStringLiteral("it's O'Brien"), 5});
    EXPECT_EQ(f.search(GetParam().text), GetParam().found);
}

// Hits come newest first, like the lists, so "Sale 500 off" stands before the older "Sale: 50%
// off".
INSTANTIATE_TEST_SUITE_P(
    Texts, NoteSearchTest,
    ::testing::Values(SearchCase{"percent is a percent", QStringLiteral("50%"), {QStringLiteral("Sale: 50% off")}},
                      SearchCase{
                          "underscore is an underscore", QStringLiteral("e_n"), {QStringLiteral("file_name.txt")}},
                      SearchCase{"letter case is ignored",
                                 QStringLiteral("sALE"),
                                 {QStringLiteral("Sale 500 off"), QStringLiteral("Sale: 50% off")}},
                      SearchCase{"quotes stay text", QStringLiteral("O'Brien"), {QStringLiteral("it's O'Brien")}},
                      SearchCase{"nothing matches", QStringLiteral("zzz"), {}}),
    testsupport::CaseName());

// Letter case is set aside in every script, not only for ASCII; accents
// still count, and a letter typed as base and combining mark matches its
// precomposed form.
class NoteSearchFoldingTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(NoteSearchFoldingTest, SearchIgnoresLetterCaseInEveryScript)
{
    NoteStoreFixture f;
    // Full case folding turns the sharp s into "ss", so a search for "STRASSE" matches.
    // Lower-casing each character by itself would leave the two different.
    f.add({QStringLiteral("Treffen in der Straße")});
    // Ends in a capital sigma, while the search word ends in the final form of the small letter.
    // Both have to fold to the same sigma.
    f.add({QStringLiteral("ΝΈΟΣ ΔΡΌΜΟΣ")});
    f.add({QStringLiteral("Привет, Мир")});
    f.add({QStringLiteral("Crème Brûlée bestellen")});
    f.add({QStringLiteral("明天下午三点开会")});
    // Written with full width letters, whose lower case forms are full width too. Finding them
    // with a plain "app" takes a width folding on top of the case folding.
    f.add({QStringLiteral("ＡＰＰ更新")});
    EXPECT_EQ(f.search(GetParam().text), GetParam().found);
}

// The letter E followed by U+0300 has to be composed or decomposed to the same form as the stored
// letter with its accent. The search for "creme" finds nothing, which guards against simply
// dropping the accents.
INSTANTIATE_TEST_SUITE_P(
    Scripts, NoteSearchFoldingTest,
    ::testing::Values(
        SearchCase{
            "German capitals find sharp s", QStringLiteral("STRASSE"), {QStringLiteral("Treffen in der Straße")}},
        SearchCase{
            "German lower case finds the note", QStringLiteral("treffen"), {QStringLiteral("Treffen in der Straße")}},
        SearchCase{"Greek with final sigma finds capitals", QStringLiteral("δρόμος"), {QStringLiteral("ΝΈΟΣ ΔΡΌΜΟΣ")}},
        SearchCase{"Cyrillic capitals find mixed case", QStringLiteral("МИР"), {QStringLiteral("Привет, Мир")}},
        SearchCase{"Cyrillic lower case finds capitals", QStringLiteral("привет"), {QStringLiteral("Привет, Мир")}},
        SearchCase{"accented capitals find accented letters",
                   QStringLiteral("BRÛLÉE"),
                   {QStringLiteral("Crème Brûlée bestellen")}},
        SearchCase{"a combining accent finds the precomposed letter",
                   QStringLiteral("CRE\u0300ME"),
                   {QStringLiteral("Crème Brûlée bestellen")}},
        SearchCase{"accents still count", QStringLiteral("creme"), {}},
        SearchCase{"Chinese finds its words", QStringLiteral("三点"), {QStringLiteral("明天下午三点开会")}},
        SearchCase{"full width letters find plain ones", QStringLiteral("app"), {QStringLiteral("ＡＰＰ更新")}}),
    testsupport::CaseName());

TEST(NoteCountTest, CountsFollowTheListsWithTrashAttachmentsAndRemindersApart)
{
    NoteStoreFixture f;
    addListNotes(f);
    const QuipnoteModelPtr withFile = f.add({QStringLiteral("with file"), 4});
    QNAttachModel attach;
    attach.setQuipnote_aid(quint64(withFile->autoincrement_id()));
    // The attachment has no path, only the row id of its note. That is enough to be stored and to
    // be counted.
    ASSERT_TRUE(f.store.insertQNAttach(attach).first);

    const QNCountModelPtr counts = f.store.countQuipnotes();
    // Five of the list notes are outside the trash, and the one with the file makes six. Blue is
    // "blue plain" and "with file", so 2, without the trashed one.
    EXPECT_EQ(counts->count, 6);
    EXPECT_EQ(counts->blue_count, 2);
    EXPECT_EQ(counts->red_count, 1);
    EXPECT_EQ(counts->yellow_count, 1);
    EXPECT_EQ(counts->green_count, 1);
    EXPECT_EQ(counts->purple_count, 1);
    // Scheduled counts the due date and the reminder together, while reminder_count below takes
    // only the note with a reminder.
    EXPECT_EQ(counts->scheduled_count, 2);
    EXPECT_EQ(counts->completed_count, 1);
    EXPECT_EQ(counts->trash_count, 1);
    EXPECT_EQ(counts->hasatt_count, 1);
    EXPECT_EQ(counts->reminder_count, 1);
}

TEST(NoteOrderTest, ANewNoteGoesFirstAndAMoveGoesBelowItsTargetMarkingTheMovedOrders)
{
    NoteStoreFixture f;
    const auto a = f.add({QStringLiteral("a")});
    const auto b = f.add({QStringLiteral("b")});
    const auto c = f.add({QStringLiteral("c")});
    const auto d = f.add({QStringLiteral("d")});
    const auto all = QNNoteStoreClient::conditionModelForIdentifier(1);
    ASSERT_EQ(f.texts(all),
              (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

    // The list reads d, c, b, a. Putting a just below c gives d, c, a, b, so b moves down although
    // it was not named in the call.
    ASSERT_TRUE(f.store.updateOrderOfQuipnotesToQuipnote({a}, c));
    EXPECT_EQ(f.texts(all),
              (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // The changed order is recorded in the moved note's mask, and only where the place changed; a
    // blanket mark on the whole list would fail the check on d.
    EXPECT_TRUE(f.store.storedNote(*a)->modifiedMask() & QuipnoteModel::OrderChanged);
    EXPECT_FALSE(f.store.storedNote(*d)->modifiedMask() & QuipnoteModel::OrderChanged) << "d kept its place";

    ASSERT_TRUE(f.store.updateOrderOfQuipnotesToQuipnote({b}, nullptr));
    EXPECT_EQ(f.texts(all).first(), QStringLiteral("b")) << "without a target the notes go to the top";
}

TEST(NoteIdentityTest, InsertingAStoredIdentityAgainAnswersTheStoredRowAndAddsNothing)
{
    NoteStoreFixture f;
    QuipnoteModel note;
    note.setLocal_uuid(QStringLiteral("same-note"));
    note.setText(QStringLiteral("once"));
    note.setState(1);
    const auto first = f.store.insertQuipnote(note);
    // The same object goes in twice. The row comes back in the result and is not written into the
    // note, so the match has to be made by local_uuid.
    const auto second = f.store.insertQuipnote(note);
    // The repeat counts as a success and gives the first row again, so a sender that missed the
    // first answer can simply send it once more.
    EXPECT_TRUE(second.first);
    EXPECT_EQ(second.second, first.second);
    EXPECT_EQ(f.store.countQuipnotes()->count, 1);
}

TEST(NoteIdentityTest, AnUpdateLandsInTheStoredNoteThroughTheChangeMask)
{
    NoteStoreFixture f;
    const auto note = f.add({QStringLiteral("draft")});
    auto edited = QNRecordCoder::copy(*note);
    edited->setText(QStringLiteral("final"));
    edited->setColor_tag(1);
    // An order set through an ordinary update is not taken over; the stored value is checked
    // below. Moving notes is the task of updateOrderOfQuipnotesToQuipnote.
    edited->setGlobal_order(999);
    ASSERT_TRUE(f.store.updateQuipnote(*edited));
    const auto stored = f.store.storedNote(*note);
    EXPECT_EQ(stored->text(), QStringLiteral("final"));
    // Text, colour and order were set, one bit each, which makes 0x45 in all. The order's change
    // is marked even though its value is not stored.
    EXPECT_EQ(stored->modifiedMask(), quint64(0x1 | 0x4 | 0x40));
    EXPECT_EQ(stored->global_order(), note->global_order());
    QuipnoteModel unknown;
    unknown.setLocal_uuid(QStringLiteral("nobody"));
    // A note the store does not know is reported as false and not inserted instead.
    EXPECT_FALSE(f.store.updateQuipnote(unknown));
}

TEST(NoteAttachmentFileTest, RemovingANoteDeletesItsAttachmentsAndTheirFiles)
{
    NoteStoreFixture f;
    const auto note = f.add({QStringLiteral("voice")});
    const QString file = f.dir.writeFile(QStringLiteral("shared/Quipnotes/voice.mp3"), "mp3");
    QNAttachModel attach;
    attach.setQuipnote_aid(quint64(note->autoincrement_id()));
    attach.setLocal_path(file);
    attach.setType(1);
    ASSERT_TRUE(f.store.insertQNAttach(attach).first);
    ASSERT_EQ(f.store.selectQNAttachsForQuipnote(*note).size(), 1);

    // One call has to remove the note, its attachment rows and the files on disk. The three checks
    // below look at each of them.
    ASSERT_TRUE(f.store.removeQuipnote(*note));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(f.store.selectQNAttachsForQuipnote(*note).isEmpty());
    EXPECT_EQ(f.store.countQuipnotes()->count, 0);
}

struct PathCase
{
    const char *name;
    QString relative; // to the test folder
    bool accepted;
};

class NoteAttachmentPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(NoteAttachmentPathTest, OnlyPathsInsideTheSharedFolderAreStored)
{
    NoteStoreFixture f;
    const QString outside = f.dir.writeFile(QStringLiteral("outside/secret.txt"), "keep me");
    // Places a link inside the shared folder that leads to the folder beside it. Its target was
    // created by the write above.
    QFile::link(f.dir.filePath(QStringLiteral("outside")), f.dir.filePath(QStringLiteral("shared/link")));
    f.dir.writeFile(QStringLiteral("shared/a.png"), "png");
    QNAttachModel attach;
    // Joined as plain text, so that ".." and links reach the store unresolved.
    attach.setLocal_path(f.dir.path() + QLatin1Char('/') + GetParam().relative);
    const auto [stored, row] = f.store.insertQNAttach(attach);
    EXPECT_EQ(stored, GetParam().accepted);
    // A row above 0 is returned exactly when the path was accepted, so a refusal cannot leave a
    // usable id behind.
    EXPECT_EQ(row > 0, GetParam().accepted);
    if (!stored)
        return;
    // Whatever was stored, removing it never deletes a file outside.
    attach.setAutoincrement_id(row);
    ASSERT_TRUE(f.store.removeQNAttach(attach));
    EXPECT_TRUE(QFile::exists(outside));
}

// "shared/new" does not exist, so the check cannot depend on the file being there. "link out" has
// no ".." and looks harmless as text; only following the link shows that it leaves the folder.
INSTANTIATE_TEST_SUITE_P(Paths, NoteAttachmentPathTest,
                         ::testing::Values(PathCase{"inside", QStringLiteral("shared/a.png"), true},
                                           PathCase{"not yet written inside", QStringLiteral("shared/new/b.png"), true},
                                           PathCase{"dot dot out", QStringLiteral("shared/../outside/secret.txt"),
                                                    false},
                                           PathCase{"link out", QStringLiteral("shared/link/secret.txt"), false},
                                           PathCase{"outside", QStringLiteral("outside/secret.txt"), false}),
                         testsupport::CaseName());

TEST(NoteAttachmentPathUpdateTest, AnUpdatedPathMustStayInsideTheSharedFolderToo)
{
    NoteStoreFixture f;
    auto attach = std::make_shared<QNAttachModel>();
    attach->setLocal_uuid(QStringLiteral("att"));
    // An attachment without a path is accepted, as one whose file arrives later would be, so that
    // the update below is the first time a path is checked.
    ASSERT_TRUE(f.store.insertQNAttach(*attach).first);
    attach->setLocal_path(f.dir.filePath(QStringLiteral("shared/../../etc/passwd")));
    // The ".." steps lead out of the shared folder and even out of the test folder, so the update
    // has to be refused just as an insert would be.
    EXPECT_FALSE(f.store.updateQNAttachLocalPath(*attach));
    attach->setLocal_path(f.dir.filePath(QStringLiteral("shared/downloaded.jpg")));
    EXPECT_TRUE(f.store.updateQNAttachLocalPath(*attach));
    // Read back by uuid, to show that the accepted path was stored and not merely reported as
    // stored. The file itself does not exist.
    EXPECT_EQ(f.store.storedAttach(*attach)->local_path(), attach->local_path());
}

} // namespace
