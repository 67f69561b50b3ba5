// Deleting items of a simulated phone, with the confirmation and the sheet.

#include "app/content/TransferTestSupport.h"

#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Deletes items of a simulated phone through the page and compares what is left in the phone's
// folder with what the user was told by alerts, sheet, sounds and messages. The fixtures fill
// page.selection. Tests then go through deleteAction, which asks first and so needs an alert
// answer queued beforehand, or through the callback forms, which start without that question.
// Where the phone holds deletions back, the test must release them in step with the sheet, since
// their timing decides whether the sheet appears and whether a stop finds anything left to stop.
class DeleteTransfer : public PageOnPhone
{
protected:
    // With holdDeletions the phone keeps each deletion waiting until allowDeletions or
    // allowAllDeletions releases it. Tests on the plain fixture never release any, so the default
    // has to stay false.
    explicit DeleteTransfer(bool holdDeletions = false) : PageOnPhone(Phone::Options{false, holdDeletions}) {}

    // n files "Trash/item<i>.txt" as the page's selection.
    void selectItems(int n)
    {
        // The names count from 0 to n - 1, so two items are item0.txt and item1.txt. itemsLeft
        // rebuilds the same names; a change to the pattern has to be made in both places.
        for (int i = 0; i < n; ++i)
            page.selection << modelFor(phone.write(QStringLiteral("Trash/item%1.txt").arg(i), "x"), phone.client());
    }

    int itemsLeft() const
    {
        // Counts the files themselves and not what the page reports. The range comes from
        // page.selection, so the selection must still hold the items when this is called; an
        // emptied selection would give 0 whatever is on the phone.
        int left = 0;
        for (int i = 0; i < page.selection.size(); ++i)
            left += QFileInfo::exists(phone.local(QStringLiteral("Trash/item%1.txt").arg(i))) ? 1 : 0;
        return left;
    }
};

// Each deletion waits until the test lets it go, as over a slow link, so the
// test decides whether the progress sheet's delay passes mid-deletion.
class SlowDeleteTransfer : public DeleteTransfer
{
protected:
    // TEST_F constructs its fixture without arguments, so held deletions need a class of their own
    // and not a parameter in the test.
    SlowDeleteTransfer() : DeleteTransfer(true) {}
};

} // namespace

// Six items is the smallest number that gets a sheet; FiveItemsNeverShowTheSheet covers the other
// side of that limit.
TEST_F(SlowDeleteTransfer, SixItemsAreConfirmedAndDeletedWithTheSheet)
{
    selectItems(6);
    int diskNotices = 0;
    QObject observer;
    // Registered before the deletion starts, so that a notice posted at any point of it is
    // counted. One is expected for the whole deletion, not one per item.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("updateDiskspaceInfoNotification"), nullptr,
        [&](const platform::Notification &) { ++diskNotices; });
    env.prompter.queueAlertAnswer(0); // Delete
    page.deleteAction();
    // Lets a single item go and holds the other five, so the deletion has begun but cannot end
    // before the sheet's delay has passed.
    phone.allowDeletions(1);
    // The sheet has to be up before the rest is released. Released earlier, all six could be gone
    // within the delay and no sheet would come.
    ASSERT_TRUE(testsupport::waitFor([&] { return !status.begins().isEmpty(); }, 10000));
    phone.allowAllDeletions();
    ASSERT_TRUE(testsupport::waitFor([&] { return !page.deleteDone.isEmpty(); }, 20000));

    // value(0) gives an empty request if no alert was asked, so the comparisons below fail with a
    // message where an index into an empty list would be out of range.
    const platform::AlertRequest confirmation = env.otherAlerts().value(0);
    EXPECT_EQ(confirmation.title, QStringLiteral("Delete the 6 selected items?"));
    EXPECT_EQ(confirmation.informative, QStringLiteral("Deleted items cannot be restored."));
    EXPECT_EQ(confirmation.buttons, QStringList({QStringLiteral("Delete"), QStringLiteral("Cancel")}));

    EXPECT_EQ(itemsLeft(), 0);
    EXPECT_FALSE(page.deleteDone.first());
    const QList<RecordingStatus::Begin> begins = status.begins();
    ASSERT_EQ(begins.size(), 1);
    EXPECT_EQ(begins[0].title, QStringLiteral("Deleting..."));
    // The sheet may come later than this on a slow machine but not earlier; the five-item test
    // holds its deletions past the same 1250.
    EXPECT_GE(begins[0].atMs, 1250);
    // The counter starts when the sheet appears and never passes the total.
    const QList<RecordingStatus::Update> updates = status.updates();
    ASSERT_FALSE(updates.isEmpty());
    // Together with the strict comparison below, starting at 0 means that a first update of 0
    // fails, and so does the same value reported twice.
    double previous = 0;
    for (const RecordingStatus::Update &update : updates) {
        EXPECT_TRUE(update.title.isNull());
        EXPECT_GT(update.value, previous);
        EXPECT_LE(update.value, 100.0);
        previous = update.value;
    }
    // The product is simply 100: the first update must come before the deletion is complete. A
    // counter at one of six items would read about 16.7.
    EXPECT_LT(updates.first().value, 100.0 * 6 / 6);
    EXPECT_EQ(status.ends(), 1);
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("empty_trash")}));
    EXPECT_EQ(page.deleteDoneMessages, QList<quint64>({6}));
    EXPECT_EQ(page.reloads, 1);
    EXPECT_EQ(diskNotices, 1);
    // The spinner is switched on once and off once, so nothing keeps turning after the end.
    EXPECT_EQ(status.spins(), QList<bool>({true, false}));
}

TEST_F(SlowDeleteTransfer, FiveItemsNeverShowTheSheet)
{
    // One item fewer than the sheet needs. Everything else is arranged as for a slow deletion, so
    // only the count can keep the sheet away.
    selectItems(5);
    bool done = false;
    page.doDeleteCallback(page.selection, [&](const platform::Error &error) {
        EXPECT_FALSE(error);
        done = true;
    });
    // Held past the moment a sheet would come for six items or more.
    ASSERT_TRUE(testsupport::waitBehindTimers(1250));
    // Released only after the wait. Five unheld deletions could end before the delay, and the
    // missing sheet would then say nothing about the number of items.
    phone.allowAllDeletions();
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 20000));
    EXPECT_EQ(itemsLeft(), 0);
    EXPECT_TRUE(status.begins().isEmpty());
}

TEST_F(SlowDeleteTransfer, AStoppedDeletionSaysHowManyWentAndIsNoSuccess)
{
    selectItems(8);
    platform::Error result;
    bool done = false;
    page.doDeleteCallback(page.selection, [&](const platform::Error &error) {
        result = error;
        done = true;
    });
    // One deletion goes through so that the count of deleted items is above 0 when the stop
    // arrives.
    phone.allowDeletions(1);
    ASSERT_TRUE(testsupport::waitFor([&] { return !status.begins().isEmpty(); }, 10000));
    // Set while the other deletions are still held. If they were released first, all eight might
    // be gone before the page saw the request.
    status.stopRequested = true;
    phone.allowAllDeletions();
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }, 10000));

    // How many items go before the stop takes effect depends on timing, so the number is taken
    // from the files left. Any value from 1 to 7 is accepted, and the error and the text must then
    // name that same number.
    const int deleted = 8 - itemsLeft();
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, 8);
    EXPECT_EQ(result.domain(), ZVRightViewController::TransferErrorDomain);
    EXPECT_EQ(result.code(), ZVRightViewController::TransferErrorStopped);
    EXPECT_EQ(result.userInfo().value(QStringLiteral("deletedCount")).toInt(), deleted);
    EXPECT_EQ(result.userInfo().value(QStringLiteral("totalCount")).toInt(), 8);
    // With two items gone this reads "Deleting stopped: 2 of 8 items were deleted." The error and
    // the sheet's label must both carry it, and no other label may be set.
    const QString text = QStringLiteral("Deleting stopped: %1 of 8 items were deleted.").arg(deleted);
    EXPECT_EQ(result.localizedDescription(), text);
    EXPECT_EQ(status.labels(), QStringList({text}));
    // A stop asked for by the user counts neither as success nor as failure: no sound, no message
    // of deleted items and no alert.
    EXPECT_TRUE(env.sounds.played().isEmpty());
    EXPECT_TRUE(page.deleteDoneMessages.isEmpty());
    EXPECT_TRUE(env.otherAlerts().isEmpty());
}

struct ConfirmationCase
{
    const char *name;
    int items;
    QString title;
    QString informative;
};

// The parameter comes through WithParamInterface because DeleteTransfer is already a test fixture;
// TestWithParam would add a second testing::Test base.
class DeleteConfirmation : public DeleteTransfer, public ::testing::WithParamInterface<ConfirmationCase>
{
};

TEST_P(DeleteConfirmation, CancelDeletesNothing)
{
    const ConfirmationCase c = GetParam();
    selectItems(c.items);
    // Answers are button indexes. Delete is 0 and Cancel is 1, in the order in which the
    // confirmation lists its buttons.
    env.prompter.queueAlertAnswer(1); // Cancel
    page.deleteAction();
    // Checked straight after deleteAction, without waiting: the question is asked and answered
    // before that call returns. ASSERT is needed because the next lines index the list.
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title, c.title);
    EXPECT_EQ(env.otherAlerts()[0].informative, c.informative);
    EXPECT_EQ(itemsLeft(), c.items);
    // A cancelled deletion must not leave the page busy, or later transfers would be turned away.
    EXPECT_FALSE(page.isImportingOrExporting());
    EXPECT_TRUE(status.spins().isEmpty());
}

// A single item is worded without a number, while from two on the title carries the count.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteConfirmation,
                         ::testing::Values(ConfirmationCase{"One", 1, QStringLiteral("Delete the selected item?"),
                                                            QStringLiteral("A deleted item cannot be restored.")},
                                           ConfirmationCase{"Two", 2, QStringLiteral("Delete the 2 selected items?"),
                                                            QStringLiteral("Deleted items cannot be restored.")}),
                         testsupport::CaseName());

// A deletion the phone refuses: told by the error's code, with the item the
// phone kept and what was deleted before it; the SD card keeps its own text.
namespace {

struct DeleteRefusalCase
{
    const char *name;
    QStringList items;    // "sd:" for the SD card, else internal storage, in the selection's order
    const char *readOnly; // the phone's read-only fault: "", "all" or "sdcard"
    QString title;
    QString informative;
    QStringList left; // the items still on the phone afterwards
};

// Built on PageOnPhone and not on DeleteTransfer, because the items here have paths of their own
// and itemsLeft knows only the Trash/item names.
class RefusedDelete : public PageOnPhone, public ::testing::WithParamInterface<DeleteRefusalCase>
{
protected:
    RefusedDelete() : PageOnPhone(Phone::Options{false, false, true}) {}

    // Cuts off the three characters of "sd:", so "sd:Documents/s.txt" gives "Documents/s.txt". It
    // does not check for the prefix; callers must do that first.
    static QString sdPath(const QString &item) { return item.mid(3); }
    bool exists(const QString &item) const
    {
        return QFileInfo::exists(item.startsWith(QStringLiteral("sd:")) ? phone.sdLocal(sdPath(item))
                                                                        : phone.local(item));
    }
};

} // namespace

// Shared by the cases on internal storage. AfterOneDeleted appends a sentence to it, which is why
// that sentence starts with a space.
const QString kStillThere =
    QStringLiteral("It is still on the phone. Delete it on the phone itself, or check there that its folder can be "
                   "changed.");

TEST_P(RefusedDelete, TellsWhichItemThePhoneKept)
{
    const DeleteRefusalCase &c = GetParam();
    for (const QString &item : c.items) {
        ZVFilePtr file;
        if (item.startsWith(QStringLiteral("sd:"))) {
            phone.writeSDCardFile(sdPath(item), "sd");
            platform::Error error;
            // The SD card file is looked up by its full path on the phone, while for internal
            // storage phone.write already returns the file.
            file = phone.transport()->fileAtPath(ZVPhoneFolder::SDCardPath + QLatin1Char('/') + sdPath(item), &error);
        } else {
            file = phone.write(item, "x");
        }
        ASSERT_TRUE(file) << item.toStdString();
        page.selection << modelFor(file, phone.client());
    }
    // An empty string means no fault; the refusal then comes from the item's own place under
    // Android/data. The fault is set only after all files are written, since a read-only phone
    // could refuse those writes too.
    if (*c.readOnly)
        phone.setFault(QStringLiteral("readOnly"), QString::fromLatin1(c.readOnly));
    platform::Error result;
    bool done = false;
    page.doDeleteCallback(page.selection, [&](const platform::Error &error) {
        result = error;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    EXPECT_EQ(result.code(), 13);
    ASSERT_EQ(env.otherAlerts().size(), 1);
    EXPECT_EQ(env.otherAlerts()[0].title, c.title);
    EXPECT_EQ(env.otherAlerts()[0].informative, c.informative);
    EXPECT_EQ(env.sounds.played(), QStringList({QStringLiteral("Funk")}));
    // Holds for AfterOneDeleted as well: one item did go, but a deletion that ends in a refusal
    // sends no message of success.
    EXPECT_TRUE(page.deleteDoneMessages.isEmpty());
    // Gathered in the selection's order, so it compares directly with c.left. In AfterOneDeleted
    // b.txt is gone, app.db was refused and c.txt, which comes after it, was left alone.
    QStringList left;
    for (const QString &item : c.items)
        if (exists(item))
            left << item;
    EXPECT_EQ(left, c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDelete,
    ::testing::Values(
        DeleteRefusalCase{"SystemFile",
                          {QStringLiteral("Android/data/app.db")},
                          "",
                          QStringLiteral("The phone did not allow “app.db” to be deleted."),
                          kStillThere,
                          {QStringLiteral("Android/data/app.db")}},
        DeleteRefusalCase{"ReadOnlyInternalStorage",
                          {QStringLiteral("Documents/a.txt")},
                          "all",
                          QStringLiteral("The phone did not allow “a.txt” to be deleted."),
                          kStillThere,
                          {QStringLiteral("Documents/a.txt")}},
        DeleteRefusalCase{"AfterOneDeleted",
                          {QStringLiteral("Documents/b.txt"), QStringLiteral("Android/data/app.db"),
                           QStringLiteral("Documents/c.txt")},
                          "",
                          QStringLiteral("The phone did not allow “app.db” to be deleted."),
                          kStillThere +
                              QStringLiteral(" Of the selected items, the one before it was deleted and the rest "
                                             "were left as they were."),
                          {QStringLiteral("Android/data/app.db"), QStringLiteral("Documents/c.txt")}},
        DeleteRefusalCase{
            "ReadOnlySDCard",
            {QStringLiteral("sd:Documents/s.txt")},
            "sdcard",
            QStringLiteral("“s.txt” was not deleted from the SD card."),
            QStringLiteral("Tandemo cannot change files on the SD card: the phone does not allow it. Make the "
                           "change on the phone itself instead."),
            {QStringLiteral("sd:Documents/s.txt")}}),
    testsupport::CaseName());

TEST_F(DeleteTransfer, ThePagesOwnCompletionSeesTheDeletionEnd)
{
    selectItems(2);
    // Starts as an error on purpose. The wait below ends when result holds no error, so an empty
    // one would end it before the deletion had answered.
    platform::Error result(QStringLiteral("x"), 1);
    page.doDeleteNeedUpdateMediaLibraryCallback(page.selection, false,
                                                [&](const platform::Error &error) { result = error; });
    ASSERT_TRUE(testsupport::waitFor([&] { return !result; }));
    EXPECT_EQ(itemsLeft(), 0);
    EXPECT_EQ(page.deleteDoneMessages, QList<quint64>({2}));
}
