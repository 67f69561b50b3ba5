// Sorting an album and splitting it into week and month sections: the four
// orders (ties kept, never a broken order), which items take part under each
// date rule, the section titles in English and Chinese across month and year
// ends, Monday-based weeks across the turn of the year, and "Today" and
// "Yesterday" judged by the local calendar in a zone far from UTC.

#include "app/photos/PhotoAlbumTestSupport.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using namespace photoalbumtest;

// Kiribati's Line Islands: UTC+14 all year, so a local morning is the
// previous day in UTC.
const char *const FarZone = "Pacific/Kiritimati";

// The group types as used here: 0 makes no sections, 1 makes weeks and 2 makes months. The models
// get no client, so the tests work on the file models alone.
ZVPhotoAlbumViewModelPtr cameraAlbum(qint64 groupType)
{
    auto file = std::make_shared<ZVImageAlbum>(CameraPath);
    file->setUniPath(CameraUni);
    return ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(file, nullptr, groupType);
}

// The titles in section order, so a list compared with it checks both the wording and the order of
// the sections.
QStringList labels(const ZVPhotoAlbumViewModel &album)
{
    QStringList out;
    for (qint64 section = 0; section < album.sectionNumber(); ++section)
        out << album.titleLabelForSection(section);
    return out;
}

// An album without grouping has no group list at all, which is read here as an empty list of
// sections.
QList<QStringList> sections(const ZVPhotoAlbumViewModel &album)
{
    QList<QStringList> out;
    for (const ZVPhotoTimeGroupModelPtr &group : album.grouplist().value_or(ZVPhotoTimeGroupModelList()))
        out << names(group->list());
    return out;
}

// Pins the local zone, the language and "now" for one test.
class PhotoAlbumTimeGroupTest : public ::testing::Test
{
protected:
    // The old TZ is read before useZone overwrites it. "Now" is not set here: each test calls
    // setNow itself, as the titles depend on it.
    void SetUp() override
    {
        m_tz = qgetenv("TZ");
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        useZone(FarZone);
        platform::Localization::setLanguage(QStringLiteral("en"));
    }
    // The clock, the language and the zone are global to the process, so each is put back or a
    // later test would run with these values. A TZ that was not set is removed again, since an
    // empty TZ is not the same as none.
    void TearDown() override
    {
        platform::Clock::setOverride({});
        platform::Localization::setLanguage(QString());
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Changing the variable is not enough: tzset makes the C library read it again.
    static void useZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Makes a time of the zone in force, so call it after the zone is set. In the far zone,
    // local(2026, 3, 20, 15) is 01:00 UTC of the same day, and any local time before 14:00 lies on
    // the previous day in UTC.
    static QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    }
    // The time is captured by value and stands still, so however long a test runs, "Today" does
    // not move.
    static void setNow(const QDateTime &now)
    {
        platform::Clock::setOverride([now] { return now; });
    }

private:
    QByteArray m_tz;
    // Needed beside m_tz, because qgetenv gives an empty array both for an empty variable and for
    // one that is not set.
    bool m_hadTz = false;
};

// ------------------------------------------------------------ sorting

TEST_F(PhotoAlbumTimeGroupTest, EachSortTypeOrdersItemsAndChildrenByItsValue)
{
    // The values are chosen so that the four sorts give four different orders. Added: b 3 March, c
    // 2 March, a 1 March, clip 1 February. Trashed: a 500, clip 300, b 100, c none. Only the clip
    // has a duration.
    setNow(local(2026, 3, 20));
    const auto album = cameraAlbum(0);
    auto a = photo(QStringLiteral("a.jpg"), local(2026, 3, 1));
    a->setDateTaken(local(2026, 1, 9).toMSecsSinceEpoch());
    a->setDateTrashed(500);
    auto b = photo(QStringLiteral("b.jpg"), local(2026, 3, 3));
    // b has no taken date, so the taken sort falls back on its created date, 3 March, and puts it
    // between c (10 March) and the clip (1 February).
    b->setDateTrashed(100);
    auto c = photo(QStringLiteral("c.jpg"), local(2026, 3, 2));
    c->setDateTaken(local(2026, 3, 10).toMSecsSinceEpoch());
    auto clip = std::make_shared<ZVVideoFile>(CameraPath + QStringLiteral("/v.mp4"));
    clip->setUniPath(CameraUni + QStringLiteral("v.mp4"));
    clip->setCreatedDate(local(2026, 2, 1));
    clip->setDuration(30);
    clip->setDateTrashed(300);
    album->setItems({model(a), model(b), model(c), model(clip)});

    struct Case
    {
        // A pointer to the member function, so one loop can run all four sorts. The photos tie at
        // no duration in the second row and keep the added order b, c, a.
        void (ZVPhotoAlbumViewModel::*sort)();
        qint64 sortType;
        Texts order;
    } cases[] = {
        {&ZVPhotoAlbumViewModel::sortByAddedDate, 0, {"b.jpg", "c.jpg", "a.jpg", "v.mp4"}},
        {&ZVPhotoAlbumViewModel::sortByDuration, 1, {"v.mp4", "b.jpg", "c.jpg", "a.jpg"}},
        // a was taken in January though added in March.
        {&ZVPhotoAlbumViewModel::sortByTakenDate, 2, {"c.jpg", "b.jpg", "v.mp4", "a.jpg"}},
        {&ZVPhotoAlbumViewModel::sortByTrashedDate, 3, {"a.jpg", "v.mp4", "b.jpg", "c.jpg"}},
    };
    for (const Case &c : cases) {
        // Start from the added order each time, so every case sorts for itself.
        album->sortByAddedDate();
        (album.get()->*c.sort)();
        // Each sort method also records its type, which later calls of sortItems and setItems go
        // by.
        EXPECT_EQ(album->sortType(), c.sortType);
        EXPECT_EQ(names(album->itemlist()), c.order.list) << c.sortType;
        QStringList children;
        // The album's file model holds the same photos as children, and a sort must bring both
        // lists into the same order.
        for (const ZVFilePtr &child : album->zvfile()->children())
            children << child->name();
        EXPECT_EQ(children, c.order.list) << c.sortType;
    }
    // setSortType alone does not sort; sortItems applies it.
    album->setSortType(2);
    // The loop ended with the trashed order, where a is first. It is still first after the type
    // was changed, and c takes its place once sortItems has run.
    EXPECT_EQ(names(album->itemlist()).first(), QStringLiteral("a.jpg"));
    album->sortItems();
    EXPECT_EQ(names(album->itemlist()).first(), QStringLiteral("c.jpg"));
}

TEST_F(PhotoAlbumTimeGroupTest, PhotosTakenInTheSameSecondKeepTheirOrder)
{
    setNow(local(2026, 3, 20));
    const auto album = cameraAlbum(0);
    // 8:00 local as milliseconds. The two photos are 100 and 500 ms past it, so they differ in
    // milliseconds but not in the second, which is what the taken sort compares.
    const qint64 second = local(2026, 3, 10, 8).toMSecsSinceEpoch();
    auto early = photo(QStringLiteral("early.jpg"), local(2026, 3, 1));
    early->setDateTaken(second + 100);
    auto late = photo(QStringLiteral("late.jpg"), local(2026, 3, 2));
    late->setDateTaken(second + 500);
    // Listed early first, then late: equal under the taken sort, so they stay.
    album->setItems({model(early), model(late)});
    album->sortByTakenDate();
    // The first setItems ran with the added type and put late (2 March) ahead of early (1 March);
    // the taken sort finds a tie and keeps that.
    EXPECT_EQ(names(album->itemlist()), S({"late.jpg", "early.jpg"})) << "sorted by added first";
    // This half tells seconds from milliseconds: a comparison by milliseconds would put late
    // first, whatever order was given.
    album->setItems({model(early), model(late)});
    album->sortByTakenDate();
    // setItems sorted by taken already (sortType 2): the order given stays.
    EXPECT_EQ(names(album->itemlist()), S({"early.jpg", "late.jpg"}));
}

TEST_F(PhotoAlbumTimeGroupTest, ManyTiesAndMissingDatesGiveAConsistentOrder)
{
    setNow(local(2026, 3, 20));
    const auto album = cameraAlbum(1);
    // A fixed seed, so each run sorts the same 3000 photos and a failure can be repeated.
    QRandomGenerator random(42);
    ZVViewModelList items;
    for (int i = 0; i < 3000; ++i) {
        // A handful of dates, many ties, and some photos with no date at all.
        const int day = int(random.bounded(6));
        auto file = photo(QStringLiteral("p%1.jpg").arg(i), day == 0 ? QDateTime() : local(2026, 3, day, 10));
        items << model(file);
    }
    album->setItems(items);
    ASSERT_EQ(album->totalItemNumber(), 3000);
    const ZVViewModelList sorted = album->itemlist();
    bool undatedSeen = false;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QDateTime date = sorted.at(i)->createdDate();
        if (!date.isValid()) {
            undatedSeen = true;
            continue;
        }
        // Undated photos go to the end: after the first of them no dated one may follow.
        EXPECT_FALSE(undatedSeen) << "a dated photo after an undated one at " << i;
        if (i > 0 && sorted.at(i - 1)->createdDate().isValid()) {
            // Equal dates are allowed next to each other, hence not strictly greater.
            EXPECT_GE(sorted.at(i - 1)->createdDate(), date);
        }
    }
    // Undated photos belong to no week.
    qint64 grouped = 0;
    // The album is grouped by week, so the group list has a value. 1 March 2026 is a Sunday and 2
    // March a Monday, so the dated photos fall into two weeks.
    for (const ZVPhotoTimeGroupModelPtr &group : *album->grouplist())
        grouped += group->itemNumber();
    qint64 dated = 0;
    for (const ZVViewModelPtr &item : sorted)
        dated += item->createdDate().isValid() ? 1 : 0;
    EXPECT_EQ(grouped, dated);
}

// ------------------------------------------------------------ date rules

TEST_F(PhotoAlbumTimeGroupTest, TakenRuleUsesTheCreatedDateWhenNoneWasTakenAndLeavesVideosOut)
{
    // The sort in use also decides which date files an item into a section, so the same three
    // items give different months under the two sorts below.
    setNow(local(2026, 3, 20));
    const auto album = cameraAlbum(2);
    auto noTaken = photo(QStringLiteral("a.jpg"), local(2026, 2, 5));
    auto taken = photo(QStringLiteral("b.jpg"), local(2026, 3, 5));
    taken->setDateTaken(local(2025, 12, 24).toMSecsSinceEpoch());
    auto clip = std::make_shared<ZVVideoFile>(CameraPath + QStringLiteral("/v.mp4"));
    clip->setCreatedDate(local(2026, 3, 1));
    album->setItems({model(noTaken), model(taken), model(clip)});
    album->sortByTakenDate();
    // The video is still an item of the album: it is left out of the sections, not removed.
    EXPECT_EQ(album->totalItemNumber(), 3);
    // a has no taken date and goes by its created one, 5 February. b was added in March but taken
    // on 24 December 2025, so it opens a section of the previous year.
    EXPECT_EQ(labels(*album), S({"February", "December 2025"}));
    EXPECT_EQ(sections(*album), (QList<QStringList>{S({"a.jpg"}), S({"b.jpg"})}));

    // The added rule takes the video and files b by when it was added.
    album->sortByAddedDate();
    EXPECT_EQ(labels(*album), S({"March", "February"}));
    // With the added date b (5 March) and the clip (1 March) share a month, and within it the
    // newer comes first.
    EXPECT_EQ(sections(*album), (QList<QStringList>{S({"b.jpg", "v.mp4"}), S({"a.jpg"})}));
}

// ------------------------------------------------------------ month titles

struct MonthCase
{
    const char *language;
    Texts labels;
};

class MonthTitleTest : public PhotoAlbumTimeGroupTest, public ::testing::WithParamInterface<MonthCase>
{
};

// Checks the titles and the grouping together at the turn of the year, where the local calendar
// and UTC disagree about both the month and the year.
TEST_P(MonthTitleTest, MonthsOfThisYearLeaveTheYearOutAndOlderOnesShowIt)
{
    platform::Localization::setLanguage(QString::fromLatin1(GetParam().language));
    // Half past midnight on New Year's Day, when it is still 10:30 on 31 December 2025 in UTC.
    // Judged by UTC, December 2025 would be this year's month and lose its year.
    setNow(local(2026, 1, 1, 0, 30));
    const auto album = cameraAlbum(2);
    // Each photo lies close to a month's edge. In UTC jan.jpg would fall on 31 December and
    // dec2.jpg on 30 November, so grouping by UTC would put both into the month before.
    album->setItems({model(photo(QStringLiteral("jan.jpg"), local(2026, 1, 1, 0, 10))),
                     model(photo(QStringLiteral("dec.jpg"), local(2025, 12, 31, 23, 50))),
                     model(photo(QStringLiteral("dec2.jpg"), local(2025, 12, 1, 0, 5))),
                     model(photo(QStringLiteral("nov.jpg"), local(2025, 11, 30, 23, 59)))});
    EXPECT_EQ(labels(*album), GetParam().labels.list);
    EXPECT_EQ(sections(*album), (QList<QStringList>{S({"jan.jpg"}), S({"dec.jpg", "dec2.jpg"}), S({"nov.jpg"})}));
    const ZVPhotoTimeGroupModelPtr december = album->grouplist()->at(1);
    // The key is the year and the month number, so the Decembers of two years stay apart.
    EXPECT_EQ(december->hashKey(), QStringLiteral("2025_12"));
    // Month groups leave year() at 0; the year in the title does not come from there.
    EXPECT_EQ(december->year(), 0);
}

// The dates are the same in both rows, so the language changes the wording and not the grouping.
INSTANTIATE_TEST_SUITE_P(Languages, MonthTitleTest,
                         ::testing::Values(MonthCase{"en", {"January", "December 2025", "November 2025"}},
                                           MonthCase{"zh_CN", {"1月", "2025年12月", "2025年11月"}}),
                         testsupport::CaseName());

// ------------------------------------------------------------ week titles

// Local days and times: the dates are made when the test runs, after the
// zone is pinned.
struct LocalTime
{
    QDate day;
    QTime time;
    // Must not be called before the fixture has set the zone: the table rows are built before
    // SetUp runs and hold only day and time.
    QDateTime date() const { return QDateTime(day, time, Qt::LocalTime); }
};

// Labels and sizes run in step: entry i of both describes section i, the newest week first.
struct WeekCase
{
    const char *name;
    const char *language;
    LocalTime now;
    QList<LocalTime> photos; // newest first
    Texts labels;
    QList<int> sizes;
};

class WeekTitleTest : public PhotoAlbumTimeGroupTest, public ::testing::WithParamInterface<WeekCase>
{
};

// A title names the latest day first and then the earliest, and a group whose photos share one day
// shows that day once.
TEST_P(WeekTitleTest, TitlesNameTheLatestAndEarliestDay)
{
    const WeekCase &c = GetParam();
    platform::Localization::setLanguage(QString::fromLatin1(c.language));
    setNow(c.now.date());
    const auto album = cameraAlbum(1);
    ZVViewModelList items;
    // Each photo is named by its place in the row. The names play no part in the result; the dates
    // alone decide the groups.
    for (qsizetype i = 0; i < c.photos.size(); ++i)
        items << model(photo(QStringLiteral("p%1.jpg").arg(i), c.photos.at(i).date()));
    album->setItems(items);
    EXPECT_EQ(labels(*album), c.labels.list);
    QList<int> sizes;
    for (const ZVPhotoTimeGroupModelPtr &group : *album->grouplist())
        sizes << int(group->itemNumber());
    // The sizes show where the weeks were split, which the titles alone do not: a photo in the
    // middle of a week appears in no title.
    EXPECT_EQ(sizes, c.sizes);
}

// Friday 20 March 2026 at 15:00 local is 01:00 in UTC; at 00:30 local it is
// still 19 March in UTC.
const QDate Friday(2026, 3, 20);

// Weeks run from Monday to Sunday. In the third row Sunday 15 March and Monday 9 March form one
// group of two, while Thursday 19 March is a group of its own. Wherever a day of an earlier year
// is named, its year is written out.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeekTitleTest,
    ::testing::Values(
        WeekCase{"one photo from just after local midnight is today (19 March in UTC)",
                 "en",
                 {Friday, QTime(15, 0)},
                 {{Friday, QTime(0, 10)}},
                 {"Today"},
                 {1}},
        WeekCase{"from Monday to today: today first, then Monday",
                 "en",
                 {Friday, QTime(0, 30)},
                 {{Friday, QTime(0, 10)}, {QDate(2026, 3, 18), QTime(9, 0)}, {QDate(2026, 3, 16), QTime(8, 0)}},
                 {"Today ~ Mar 16"},
                 {3}},
        WeekCase{
            "late yesterday evening is yesterday (today in UTC), and Sunday is another week",
            "zh_CN",
            {Friday, QTime(0, 30)},
            {{QDate(2026, 3, 19), QTime(23, 50)}, {QDate(2026, 3, 15), QTime(23, 0)}, {QDate(2026, 3, 9), QTime(7, 0)}},
            {"昨天", "3月15日 ~ 3月9日"},
            {1, 2}},
        WeekCase{"a single earlier photo of this year as the first group shows its year",
                 "en",
                 {Friday, QTime(12, 0)},
                 {{QDate(2026, 2, 11), QTime(12, 0)}},
                 {"Feb 11, 2026"},
                 {1}},
        WeekCase{"with two photos the first group leaves the year out; one day shows one date",
                 "en",
                 {Friday, QTime(12, 0)},
                 {{QDate(2026, 2, 11), QTime(15, 0)}, {QDate(2026, 2, 11), QTime(9, 0)}},
                 {"Feb 11"},
                 {2}},
        WeekCase{"the week from Monday 29 December to Friday 2 January is one group",
                 "en",
                 {QDate(2026, 1, 10), QTime(12, 0)},
                 {{QDate(2026, 1, 2), QTime(12, 0)},
                  {QDate(2025, 12, 29), QTime(12, 0)},
                  {QDate(2025, 12, 28), QTime(12, 0)}},
                 {"Jan 2 ~ Dec 29, 2025", "Dec 28, 2025"},
                 {2, 1}},
        WeekCase{"the same in Chinese; older weeks show their years",
                 "zh_CN",
                 {QDate(2026, 1, 10), QTime(12, 0)},
                 {{QDate(2026, 1, 2), QTime(12, 0)},
                  {QDate(2025, 12, 29), QTime(12, 0)},
                  {QDate(2025, 11, 30), QTime(12, 0)},
                  {QDate(2025, 11, 27), QTime(12, 0)}},
                 {"1月2日 ~ 2025年12月29日", "2025年11月30日 ~ 2025年11月27日"},
                 {2, 2}}),
    testsupport::CaseName());

// The photos lie in different calendar years but in one week, Monday 29 December 2025 to Sunday 4
// January 2026.
TEST_F(PhotoAlbumTimeGroupTest, WeekGroupsKeyByTheWeekYearAndKeepTheirDates)
{
    setNow(local(2026, 1, 10));
    const auto album = cameraAlbum(1);
    album->setItems({model(photo(QStringLiteral("fri.jpg"), local(2026, 1, 2, 18))),
                     model(photo(QStringLiteral("mon.jpg"), local(2025, 12, 29, 7)))});
    ASSERT_EQ(album->sectionNumber(), 1);
    const ZVPhotoTimeGroupModelPtr week = album->grouplist()->first();
    // The week counts as week 1 of 2026, so the key takes 2026 for the December photo too. With
    // the calendar year the week would be torn into two groups.
    EXPECT_EQ(week->hashKey(), QStringLiteral("2026_1"));
    // The year of the photo that opened the group.
    EXPECT_EQ(week->year(), 2026);
    // The first date is the earliest and the last the latest, although the newest photo is the
    // first in the group.
    EXPECT_EQ(week->firstDate(), local(2025, 12, 29, 7));
    EXPECT_EQ(week->lastDate(), local(2026, 1, 2, 18));
}

// Half an hour either side of a local midnight falls in the months and weeks
// of the local calendar, also where the instants lie before 1970 in UTC (nine
// hours east of UTC, the local New Year's night of 1970 is still 1969 there).
TEST_F(PhotoAlbumTimeGroupTest, GroupsSplitAtTheLocalMidnightAlsoBefore1970)
{
    // Replaces the zone set by SetUp and has to come before the calls of local() below. TearDown
    // still restores the zone from before the test.
    useZone("Asia/Tokyo");
    setNow(local(2026, 1, 10));
    // Each case has a photo before and one after a local midnight, with the key expected for each
    // by month and by week. The table is local to the test, so its dates are made in the zone just
    // set.
    struct Case
    {
        const char *name;
        QDateTime before;
        QDateTime after;
        QString monthBefore;
        QString monthAfter;
        QString weekBefore;
        QString weekAfter;
    } const cases[] = {
        {"the end of January", local(2025, 1, 31, 23, 30), local(2025, 2, 1, 0, 30), QStringLiteral("2025_1"),
         QStringLiteral("2025_2"), QStringLiteral("2025_5"), QStringLiteral("2025_5")},
        {"the turn of 1970", local(1969, 12, 31, 23, 30), local(1970, 1, 1, 0, 30), QStringLiteral("1969_12"),
         QStringLiteral("1970_1"), QStringLiteral("1970_1"), QStringLiteral("1970_1")},
        {"a Sunday night", local(2025, 3, 2, 23, 30), local(2025, 3, 3, 0, 30), QStringLiteral("2025_3"),
         QStringLiteral("2025_3"), QStringLiteral("2025_9"), QStringLiteral("2025_10")},
    };
    for (const Case &c : cases) {
        // Both groupings run over each case, because a midnight can split one and not the other:
        // 31 January 2025 is a Friday, so the month changes while week 5 goes on.
        for (const qint64 groupType :
             {qint64(ZVPhotoAlbumViewModel::GroupMonth), qint64(ZVPhotoAlbumViewModel::GroupWeek)}) {
            const auto album = cameraAlbum(groupType);
            album->setItems({model(photo(QStringLiteral("after.jpg"), c.after)),
                             model(photo(QStringLiteral("before.jpg"), c.before))});
            const bool month = groupType == ZVPhotoAlbumViewModel::GroupMonth;
            const QString keyBefore = month ? c.monthBefore : c.weekBefore;
            const QString keyAfter = month ? c.monthAfter : c.weekAfter;
            QStringList keys;
            for (const ZVPhotoTimeGroupModelPtr &group : album->grouplist().value_or(ZVPhotoTimeGroupModelList()))
                keys << group->hashKey();
            // Equal keys mean one shared group. Otherwise the later photo's group comes first, as
            // the album is sorted newest first.
            const QStringList expected =
                keyBefore == keyAfter ? QStringList{keyAfter} : QStringList{keyAfter, keyBefore};
            EXPECT_EQ(keys, expected) << c.name << (month ? " by month" : " by week");
        }
    }
}

// The long clip is from June 2025 and the short one from March 2026. Sorted by duration the long
// one leads, so its month does too: sections follow the item order and are not put back into date
// order.
TEST_F(PhotoAlbumTimeGroupTest, DurationSortGivesGroupsInTheOrderOfTheirFirstItems)
{
    setNow(local(2026, 3, 20));
    const auto album = cameraAlbum(2);
    auto longOld = std::make_shared<ZVVideoFile>(CameraPath + QStringLiteral("/long.mp4"));
    longOld->setCreatedDate(local(2025, 6, 1));
    longOld->setDuration(100);
    auto shortNew = std::make_shared<ZVVideoFile>(CameraPath + QStringLiteral("/short.mp4"));
    shortNew->setCreatedDate(local(2026, 3, 1));
    shortNew->setDuration(5);
    album->setItems({model(shortNew), model(longOld)});
    album->sortByDuration();
    EXPECT_EQ(labels(*album), S({"June 2025", "March"}));
}

// What makes the album a bin is its uniPath, not its path or its name.
TEST_F(PhotoAlbumTimeGroupTest, RecycleBinByWeekIsOneUntitledGroupAndByMonthOrdinaryMonths)
{
    setNow(local(2026, 3, 20));
    auto file = std::make_shared<ZVImageAlbum>(QStringLiteral("RecycleBin"));
    file->setUniPath(ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    const auto bin = ZVPhotoAlbumViewModel::initWithZVFileWithClientAndGroupType(file, nullptr, 1);
    bin->setItems({model(photo(QStringLiteral("a.jpg"), local(2026, 3, 1))),
                   model(photo(QStringLiteral("b.jpg"), local(2025, 3, 1))),
                   model(photo(QStringLiteral("c.jpg"), QDateTime()))});
    ASSERT_EQ(bin->sectionNumber(), 1);
    // All three are in the one group, photos a year apart and even the one without a date, which
    // an ordinary week grouping would leave out.
    EXPECT_EQ(bin->itemNumberForSection(0), 3);
    EXPECT_TRUE(bin->titleLabelForSection(0).isNull());
    EXPECT_TRUE(bin->grouplist()->first()->hashKey().isEmpty());

    // Changing the group type regroups at once, with no new call of setItems. As months the bin
    // behaves like another album, with the year shown for 2025.
    bin->setGroupType(2);
    EXPECT_EQ(labels(*bin), S({"March", "March 2025"}));
    bin->setGroupType(0);
    // Without grouping the list has no value, which differs from a list that is there but empty.
    EXPECT_FALSE(bin->grouplist().has_value());
    EXPECT_EQ(bin->sectionNumber(), 0);
}

// ------------------------------------------------------------ group searches

TEST_F(PhotoAlbumTimeGroupTest, GroupFindsAnItemByObjectOrByItsFileKey)
{
    // The group is filled by hand, without an album, so the searches are tested apart from sorting
    // and grouping.
    ZVPhotoTimeGroupModel group;
    const ZVViewModelPtr a = model(photo(QStringLiteral("a.jpg"), local(2026, 3, 1)));
    const ZVViewModelPtr b = model(photo(QStringLiteral("b.jpg"), local(2026, 3, 2)));
    group.addObject(a);
    group.addObject(b);
    EXPECT_EQ(group.itemNumber(), 2);
    EXPECT_EQ(group.objectAtIndex(1), b);
    EXPECT_EQ(group.indexOfObject(b), 1);
    // Another model of b: a photo is found by its uniPath even under another path.
    auto moved = photo(QStringLiteral("b.jpg"), local(2026, 3, 2));
    // Only the path changes, the uniPath stays that of b. indexOfObject still finds it at 1, while
    // containsObject goes by the path and does not.
    moved->setPath(QStringLiteral("/elsewhere/b.jpg"));
    EXPECT_EQ(group.indexOfObject(model(moved)), 1);
    EXPECT_FALSE(group.containsObject(model(moved)));
    // A newly made model with the path of a is enough: the search compares files, not pointers.
    EXPECT_TRUE(group.containsObject(model(photo(QStringLiteral("a.jpg"), local(2026, 3, 1)))));
    EXPECT_EQ(group.indexOfObject(model(photo(QStringLiteral("z.jpg"), local(2026, 3, 1)))),
              ZVPhotoTimeGroupModel::NotFound);
    // A slash at the end of the path makes no difference to the search.
    EXPECT_TRUE(group.containsFilepath(CameraPath + QStringLiteral("/a.jpg/")));
    EXPECT_FALSE(group.containsFilepath(CameraPath + QStringLiteral("/z.jpg")));
}

} // namespace
