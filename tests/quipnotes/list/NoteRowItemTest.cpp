// The row model's texts and tests on a fixed clock, in UTC and in a zone far
// from it: due-time texts, overdue, and the scheduled, trash and completed
// headers follow the user's local day.
#include "Categories/NSString+Format.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "views/QNRightTableViewCellItem.h"

#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// One time zone to run the fixture in. The name becomes part of the test's name, where gtest
// allows letters, digits and underscores; tz is the value for the TZ variable and may contain a
// slash.
struct Zone
{
    const char *name;
    const char *tz;
};

// Runs each TEST_P once per zone with the clock held at one local moment. Zone and clock belong to
// the whole process, so TearDown puts both back for the tests that follow.
class NoteRowItemTest : public ::testing::TestWithParam<Zone>
{
protected:
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset and for an empty variable; this flag
        // keeps the two apart for TearDown.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", GetParam().tz);
        // Makes the C library read TZ again. It has to come before local() below, which turns
        // local times into moments using the zone in force.
        tzset();
        // A Wednesday at 10:00 local time.
        const QDateTime now = local(2026, 12, 16, 10, 0);
        // The lambda holds a copy of the time, since it is called long after SetUp has returned.
        platform::Clock::setOverride([now] { return now; });
    }
    void TearDown() override
    {
        platform::Clock::setOverride({});
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }

    // The hour defaults to noon, well away from either midnight.
    static QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }
    static double secs(const QDateTime &date) { return double(date.toSecsSinceEpoch()); }
    // A time of 0 means that the date is not set.
    static QNRightTableViewCellItemPtr item(double due, double reminder = 0)
    {
        auto row = std::make_shared<QNRightTableViewCellItem>();
        row->quipnote()->setDue_time(due);
        row->quipnote()->setReminder_time(reminder);
        return row;
    }

private:
    QByteArray m_oldTz;
    bool m_hadTz = false;
};

TEST_P(NoteRowItemTest, DueTextsOverdueAndScheduledHeadersFollowTheLocalDay)
{
    // The weekday's name depends on the system's language, so the expected text is built from the
    // same locale.
    const QString weekday = QLocale::system().toString(local(2026, 12, 21, 9, 0), QStringLiteral("dddd"));
    struct Case
    {
        const char *what;
        // Built in the test body, after SetUp has set the zone, so the times are local to the zone
        // under test.
        QNRightTableViewCellItemPtr row;
        // Days are counted by the calendar and not in spans of 24 hours: 14 December 23:00 is 35
        // hours before now, yet reads \"2Days ago\". The hour appears in the text when there is a
        // reminder.
        QString text;
        // Without a reminder a note is due for the whole day: 08:00 today is not overdue at 10:00.
        // With a reminder at 07:55 it is.
        bool overdue;
        // The reminder goes before the due date here: due on the 17th with a reminder on the 16th
        // is grouped under Today. Overdue notes are grouped under Today as well.
        QString header;
    } cases[] = {
        {"no date at all", item(0), QString(), false, QString()},
        {"due yesterday noon, all day", item(secs(local(2026, 12, 15, 12))), QStringLiteral("1Days ago"), true,
         QStringLiteral("Today")},
        {"due the day before yesterday late", item(secs(local(2026, 12, 14, 23))), QStringLiteral("2Days ago"), true,
         QStringLiteral("Today")},
        {"due this afternoon with a reminder",
         item(secs(local(2026, 12, 16, 14, 30)), secs(local(2026, 12, 16, 14, 30))), QStringLiteral("Today 14:30"),
         false, QStringLiteral("Today")},
        {"due early today, all day", item(secs(local(2026, 12, 16, 8))), QStringLiteral("Today"), false,
         QStringLiteral("Today")},
        {"due early today with a passed reminder", item(secs(local(2026, 12, 16, 8)), secs(local(2026, 12, 16, 7, 55))),
         QStringLiteral("Today 08:00"), true, QStringLiteral("Today")},
        {"due tomorrow, all day", item(secs(local(2026, 12, 17, 9))), QStringLiteral("Tomorrow"), false,
         QStringLiteral("Tomorrow")},
        {"a passed reminder decides over a later due date",
         item(secs(local(2026, 12, 17, 9)), secs(local(2026, 12, 16, 9))), QStringLiteral("Tomorrow 09:00"), true,
         QStringLiteral("Today")},
        {"due next Monday with a reminder", item(secs(local(2026, 12, 21, 9)), secs(local(2026, 12, 21, 9))),
         weekday + QStringLiteral(" 09:00"), false, QStringLiteral("12-21")},
        {"due in ten days", item(secs(local(2026, 12, 26, 9)), secs(local(2026, 12, 26, 9))), QStringLiteral("12-26"),
         false, QStringLiteral("12-26")},
        {"due next year", item(secs(local(2027, 2, 3, 9))), QStringLiteral("2027-2-3"), false, QStringLiteral("2-3")},
        {"a reminder without a due date is grouped by the reminder", item(0, secs(local(2026, 12, 18, 9))), QString(),
         false, QStringLiteral("12-18")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.row->strDueTime(), c.text) << c.what;
        EXPECT_EQ(c.row->isOverdue(), c.overdue) << c.what;
        EXPECT_EQ(c.row->scheduleTimeHeaderName(), c.header) << c.what;
    }
    EXPECT_FALSE(item(0)->hasRemindOrDueTime());
    // Five seconds after the epoch is enough: any reminder other than 0 counts, even without a due
    // date.
    EXPECT_TRUE(item(0, 5)->hasRemindOrDueTime());
}

TEST_P(NoteRowItemTest, TrashAndCompletedHeadersNameTheLocalDayWeekAndMonth)
{
    // Makes a new row with nothing but the deletion time set, so the header can depend on that and
    // the clock alone.
    auto deleted = [](const QDateTime &when) {
        auto row = std::make_shared<QNRightTableViewCellItem>();
        row->quipnote()->setDeleted_time(secs(when));
        return row->trashTimeHeaderName();
    };
    EXPECT_EQ(deleted(local(2026, 12, 16, 0, 5)), QStringLiteral("Today"));
    // Ten minutes before the case above but across local midnight, so the header changes.
    EXPECT_EQ(deleted(local(2026, 12, 15, 23, 55)), QStringLiteral("Yesterday"));
    EXPECT_EQ(deleted(local(2026, 12, 13, 9)), QStringLiteral("Last7Days"));
    // Strictly later than the start of the day a week ago.
    EXPECT_EQ(deleted(local(2026, 12, 9, 0, 0)), QStringLiteral("PastMonth"));
    EXPECT_EQ(deleted(local(2026, 12, 9, 0, 1)), QStringLiteral("Last7Days"));
    EXPECT_EQ(deleted(local(2026, 12, 6, 9)), QStringLiteral("PastMonth"));
    // Twenty days back is already Earlier, although 6 December is PastMonth.
    EXPECT_EQ(deleted(local(2026, 11, 26, 9)), QStringLiteral("Earlier"));

    auto completed = [](const QDateTime &when) {
        auto row = std::make_shared<QNRightTableViewCellItem>();
        row->quipnote()->setCompleted_time(secs(when));
        return row->completedTimeHeaderName();
    };
    EXPECT_EQ(completed(local(2026, 12, 16, 0, 5)), QStringLiteral("Today"));
    EXPECT_EQ(completed(local(2026, 12, 15, 23, 55)), QStringLiteral("Yesterday"));
    EXPECT_EQ(completed(local(2026, 12, 12, 9)), QStringLiteral("Last7Days"));
    // Eight days back is past the week but still in December. Older days of the same year get the
    // month's name, and those of another year the full date.
    EXPECT_EQ(completed(local(2026, 12, 8, 9)), QStringLiteral("ThisMonth"));
    EXPECT_EQ(completed(local(2026, 3, 1, 9)), NSStringFormat::formatMonth(3));
    EXPECT_EQ(completed(local(2025, 12, 10, 9)), QStringLiteral("2025-12-10"));
}

// The far zones lie 14 hours ahead of UTC and 11 behind. In Pago Pago, 23:55 on the 15th is 10:55
// UTC on the 16th, the same UTC day as the fixed now, so grouping by UTC days would say Today
// where Yesterday is expected.
INSTANTIATE_TEST_SUITE_P(Zones, NoteRowItemTest,
                         ::testing::Values(Zone{"UTC", "UTC"}, Zone{"Kiritimati", "Pacific/Kiritimati"},
                                           Zone{"Pago_Pago", "Pacific/Pago_Pago"}),
                         testsupport::CaseName());

// A plain TEST without the fixture, as nothing in it depends on the clock or the zone.
TEST(NoteRowItemStateTest, EmptinessVoiceAndAttachmentsFollowTheRecords)
{
    QNRightTableViewCellItem row;
    EXPECT_TRUE(row.isEmpty()) << "a new note never stored, without text or attachment";
    auto image = std::make_shared<QNAttachModel>();
    image->setType(41);
    image->setSize(300);
    row.addAttach(image);
    EXPECT_FALSE(row.isEmpty()) << "an attachment makes a note worth keeping";
    row.removeAttach(image);
    // The attachment is gone again and there is no text, so the id alone keeps the row from being
    // empty.
    row.quipnote()->setAutoincrement_id(7);
    EXPECT_FALSE(row.isEmpty()) << "a stored note is never empty";

    auto firstVoice = std::make_shared<QNAttachModel>();
    firstVoice->setType(1);
    auto secondVoice = std::make_shared<QNAttachModel>();
    secondVoice->setType(1);
    auto pdf = std::make_shared<QNAttachModel>();
    pdf->setType(3);
    pdf->setSize(200);
    // Replaces the whole list. Voice records (type 1) are mixed with the others to show that the
    // first voice is picked and that the rest keep their order.
    row.setAttachs({image, firstVoice, pdf, secondVoice});
    EXPECT_EQ(row.voiceModel(), firstVoice);
    EXPECT_TRUE(row.hasVoice());
    EXPECT_EQ(row.commonAttachs(), (QList<QNAttachModelPtr>{image, pdf}));
    // 300 for the image and 200 for the pdf.
    EXPECT_EQ(row.commonAttachsSize(), 500);

    row.setIsExpanded(true);
    // Set while the row is expanded, so that the collapse on the next line is what resets it.
    row.setIsAudioViewExpanded(true);
    row.setIsExpanded(false);
    EXPECT_FALSE(row.isAudioViewExpanded()) << "collapsing a row closes its voice player";
}

} // namespace
