// The play list's walk: which song comes next or before under each repeat
// mode, with shuffle on and off, from each place in the list; the shuffle
// bot's sequences from a fixed random source; and the rule that stops a list
// of songs that end again and again within 10 s, on a driven clock.

#include "media/ZVAudioPlayerListModel.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// A song made here has only its path set. Its play count stays at 0 and no start time is given, so
// the walk tests run clear of the ten-second rule.
ZVAudioPlayerSongPtr songAt(const QString &path)
{
    auto song = std::make_shared<ZVAudioPlayerSongModel>();
    song->setPath(path);
    return song;
}

// Paths are numbered from 0, so position and file name agree: items().at(2) is /Music/2.mp3. Tests
// that never shuffle leave the random source null.
std::shared_ptr<ZVAudioPlayerListModel> listOf(int count, ZVShuffleBot::RandomSource random = nullptr)
{
    auto list = std::make_shared<ZVAudioPlayerListModel>(std::move(random));
    for (int i = 0; i < count; ++i)
        list->addItem(songAt(QStringLiteral("/Music/%1.mp3").arg(i)));
    return list;
}

// A fixed sequence of "random" values, repeated.
ZVShuffleBot::RandomSource sequence(QList<quint32> values)
{
    // The position lives behind a shared pointer, so every copy of the returned callable advances
    // the same counter. Two bots that must each start at the first value need two separate calls
    // of this function.
    auto position = std::make_shared<qsizetype>(0);
    // The counter only grows and the remainder folds it back: with {1, 0, 2, 1} the fifth call has
    // 4 % 4 = 0 and gives 1 again. The list must hold at least one value, or the remainder would
    // divide by zero.
    return [values, position] { return values.at((*position)++ % values.size()); };
}

// One row of the unshuffled walk. Without shuffle the answer is fully determined, so a row can
// name the exact position expected.
struct WalkCase
{
    const char *name;
    // 0 ends at the edges of the list, 1 wraps round and 2 stays on the same song.
    qint64 repeat;
    bool next;
    int from;     // position of the current song in a list of four
    int expected; // position answered; -1: none
};

class MusicPlayListWalkTest : public ::testing::TestWithParam<WalkCase>
{
};

} // namespace

TEST_P(MusicPlayListWalkTest, InOrderTheNeighbourOrNoneAtTheEnds)
{
    const WalkCase c = GetParam();
    auto list = listOf(4);
    list->setRepeatMode(c.repeat);
    list->setShuffle(false);
    // Both the question and the check index this one copy, so the comparison is between the same
    // song objects and not merely between equal paths.
    const QList<ZVAudioPlayerSongPtr> items = list->items();
    const ZVAudioPlayerSongPtr answer =
        c.next ? list->nextForCurrent(items.at(c.from)) : list->prevForCurrent(items.at(c.from));
    // No song is a null pointer, which needs its own branch because -1 can't be used as an index.
    if (c.expected < 0)
        EXPECT_FALSE(answer);
    else
        EXPECT_EQ(answer, items.at(c.expected));
}

// The edges tell the modes apart. From position 3, next gives nothing under mode 0, position 0
// under mode 1 and position 3 itself under mode 2; going back from position 0 mirrors this.
INSTANTIATE_TEST_SUITE_P(
    RepeatAndPosition, MusicPlayListWalkTest,
    ::testing::Values(WalkCase{"NoneNextFromFirst", 0, true, 0, 1}, WalkCase{"NoneNextFromMiddle", 0, true, 2, 3},
                      WalkCase{"NoneNextFromLast", 0, true, 3, -1}, WalkCase{"NonePrevFromFirst", 0, false, 0, -1},
                      WalkCase{"NonePrevFromMiddle", 0, false, 2, 1}, WalkCase{"NonePrevFromLast", 0, false, 3, 2},
                      WalkCase{"AllNextFromFirst", 1, true, 0, 1}, WalkCase{"AllNextFromLastWraps", 1, true, 3, 0},
                      WalkCase{"AllPrevFromFirstWraps", 1, false, 0, 3}, WalkCase{"AllPrevFromLast", 1, false, 3, 2},
                      WalkCase{"OneNextFromMiddle", 2, true, 1, 1}, WalkCase{"OneNextFromLast", 2, true, 3, 3},
                      WalkCase{"OnePrevFromFirst", 2, false, 0, 0}, WalkCase{"OnePrevFromMiddle", 2, false, 2, 2}),
    testsupport::CaseName());

namespace {

// A row for the shuffled walk holds no expected position, since that would tie the test to one
// permutation. It says only whether there is an answer.
struct ShuffleCase
{
    const char *name;
    qint64 repeat;
    bool next;
    // The place in the list as added, not in the shuffled order.
    int from;
    bool answersNone;
};

class MusicPlayListShuffleWalkTest : public ::testing::TestWithParam<ShuffleCase>
{
};

} // namespace

TEST_P(MusicPlayListShuffleWalkTest, ShuffledWalkAnswersASongOfTheListOrNoneWhereRepeatEnds)
{
    const ShuffleCase c = GetParam();
    // The fixed source makes a failure repeatable; the checks below don't depend on which song
    // these values pick.
    auto list = listOf(4, sequence({7, 3, 11, 2, 5}));
    list->setRepeatMode(c.repeat);
    list->setShuffle(true);
    const QList<ZVAudioPlayerSongPtr> items = list->items();
    const ZVAudioPlayerSongPtr current = items.at(c.from);
    const ZVAudioPlayerSongPtr answer = c.next ? list->nextForCurrent(current) : list->prevForCurrent(current);
    // A null answer must leave here, because everything after it needs a song.
    if (c.answersNone) {
        EXPECT_FALSE(answer);
        return;
    }
    ASSERT_TRUE(answer);
    // Repeat one overrides shuffle and must give back the current song itself. In the other modes
    // any song of the list will do, the current one included.
    if (c.repeat == ZVAudioPlayerListModel::RepeatOne)
        EXPECT_EQ(answer, current);
    else
        EXPECT_TRUE(items.contains(answer));
}

// Under mode 0 the two directions differ: next from the last song still gives one when shuffled,
// while going back from the first gives none.
INSTANTIATE_TEST_SUITE_P(RepeatAndPosition, MusicPlayListShuffleWalkTest,
                         ::testing::Values(ShuffleCase{"NoneNextFromLastGoesOn", 0, true, 3, false},
                                           ShuffleCase{"NonePrevFromFirstEnds", 0, false, 0, true},
                                           ShuffleCase{"NonePrevFromMiddle", 0, false, 2, false},
                                           ShuffleCase{"AllNextFromLast", 1, true, 3, false},
                                           ShuffleCase{"AllPrevFromFirst", 1, false, 0, false},
                                           ShuffleCase{"OneNextKeepsTheSong", 2, true, 1, false},
                                           ShuffleCase{"OnePrevKeepsTheSong", 2, false, 0, false}),
                         testsupport::CaseName());

// With a single song the first is also the last, so wrapping leads back to the same object and not
// wrapping leads nowhere.
TEST(MusicPlayListTest, OneSongUnderRepeatAllComesAgainAndUnderRepeatNoneEnds)
{
    auto list = listOf(1);
    const ZVAudioPlayerSongPtr only = list->firstItem();
    list->setRepeatMode(ZVAudioPlayerListModel::RepeatAll);
    EXPECT_EQ(list->nextForCurrent(only), only);
    list->setRepeatMode(ZVAudioPlayerListModel::RepeatNone);
    EXPECT_FALSE(list->nextForCurrent(only));
}

TEST(MusicPlayListTest, ASongNotInTheListIsFoundByPathOrTakenAsTheLast)
{
    auto list = listOf(5);
    list->setRepeatMode(ZVAudioPlayerListModel::RepeatAll);
    const QList<ZVAudioPlayerSongPtr> items = list->items();
    // This is a new object with the path of position 2, so comparing pointers alone would miss it.
    // The match by path leads on to position 3.
    EXPECT_EQ(list->nextForCurrent(songAt(items.at(2)->path())), items.at(3));
    // An unknown path counts as position 4, the last of five, and next wraps to 0.
    EXPECT_EQ(list->nextForCurrent(songAt(QStringLiteral("/Music/elsewhere.mp3"))), items.at(0));
    // Going back from an unknown song also gives position 0, not position 3, so the two directions
    // can't be assumed to mirror each other here.
    EXPECT_EQ(list->prevForCurrent(songAt(QStringLiteral("/Music/elsewhere.mp3"))), items.at(0));
    // An empty list has nothing to answer with, even under a song that belongs to another list.
    EXPECT_FALSE(std::make_shared<ZVAudioPlayerListModel>()->nextForCurrent(items.at(0)));
}

TEST(MusicPlayListTest, PathsAreFoundAndRemovedFirstMatchFirst)
{
    auto list = std::make_shared<ZVAudioPlayerListModel>();
    EXPECT_EQ(list->containItemWithPath(QStringLiteral("/Music/a.mp3")), -1);
    const ZVAudioPlayerSongPtr a = songAt(QStringLiteral("/Music/a.mp3"));
    list->addItem(songAt(QStringLiteral("/Music/b.mp3")));
    list->addItem(a);
    // The same object goes in twice on purpose: duplicates are kept, while the null added next is
    // dropped, so four calls leave three items.
    list->addItem(a);
    list->addItem(nullptr);
    EXPECT_EQ(list->numberOfItems(), 3u);
    EXPECT_EQ(list->containItemWithPath(QStringLiteral("/Music/a.mp3")), 1);
    EXPECT_EQ(list->containItemWithPath(QStringLiteral("/music/A.mp3")), -1) << "paths compare exactly";
    // Only the first match goes. The second copy then moves from position 2 to 1, which is why the
    // lookup below still answers 1.
    list->removeItemWithPath(QStringLiteral("/Music/a.mp3"));
    EXPECT_EQ(list->numberOfItems(), 2u);
    EXPECT_EQ(list->containItemWithPath(QStringLiteral("/Music/a.mp3")), 1);
}

TEST(MusicPlayListTest, DescriptionNumbersTheSongsWithTheirPlayCounts)
{
    auto list = listOf(2);
    // The list hands out shared songs, so a count set through the returned copy shows up in the
    // list's own description.
    list->items().at(1)->setPlayedCount(3);
    const QString text = list->description();
    // The text goes on with an address that differs from run to run, so only the part before it is
    // compared.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\nPlaylist 0x"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 songs\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   001. played:0 /Music/0.mp3\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   002. played:3 /Music/1.mp3\n")));
}

namespace {

struct RecentCase
{
    const char *name;
    qint64 repeat;
    quint64 playedCount;
    qint64 secondsSinceStart;
    bool answersNone;
};

class MusicRecentlyStartedTest : public ::testing::TestWithParam<RecentCase>
{
};

} // namespace

TEST_P(MusicRecentlyStartedTest, ASongEndingAgainWithinTenSecondsHasNoNext)
{
    const RecentCase c = GetParam();
    // The clock must be frozen before the start time is read from it, or real time would creep
    // into the limit between 9 and 10 seconds.
    testsupport::FrozenClock clock;
    auto list = listOf(3);
    list->setRepeatMode(c.repeat);
    // The middle of three songs has a neighbour in every mode, so a null answer can come only from
    // the ten-second rule and not from the end of the list.
    const ZVAudioPlayerSongPtr song = list->items().at(1);
    song->setLastPlayingTime(platform::Clock::now());
    song->setPlayedCount(c.playedCount);
    // The clock counts in milliseconds, so a row's 9 seconds become 9000.
    clock.advance(c.secondsSinceStart * 1000);
    const ZVAudioPlayerSongPtr next = list->nextForCurrent(song);
    if (c.answersNone)
        EXPECT_FALSE(next);
    else
        EXPECT_TRUE(next);
}

// Both conditions must hold for the stop: a count of 2 does it at 4 and 9 seconds but not at
// exactly 10, and a count of 1 doesn't even after 1 second. Repeat one is exempt, even with a
// count of 5.
INSTANTIATE_TEST_SUITE_P(Clock, MusicRecentlyStartedTest,
                         ::testing::Values(RecentCase{"SecondEndAfterFourSeconds", 1, 2, 4, true},
                                           RecentCase{"SecondEndJustBeforeTenSeconds", 1, 2, 9, true},
                                           RecentCase{"SecondEndAfterTenSeconds", 1, 2, 10, false},
                                           RecentCase{"FirstEndAfterOneSecond", 1, 1, 1, false},
                                           RecentCase{"RepeatNoneSecondEndSoon", 0, 2, 4, true},
                                           RecentCase{"RepeatOneIsNeverStopped", 2, 5, 1, false}),
                         testsupport::CaseName());

TEST(MusicShuffleBotTest, APassOverThreeSongsGivesEachOnceThenANewPermutation)
{
    ZVShuffleBot bot(sequence({1, 0, 2, 1}));
    QSet<qint64> firstPass;
    for (int i = 0; i < 3; ++i)
        firstPass.insert(bot.nxtRandomIndexWithTotalNumber(3));
    // Three picks can fill a set of three only if none came twice.
    EXPECT_EQ(firstPass, (QSet<qint64>{0, 1, 2}));
    EXPECT_FALSE(bot.playedAllAlready());
    const qint64 fourth = bot.nxtRandomIndexWithTotalNumber(3);
    EXPECT_FALSE(bot.playedAllAlready()) << "a small list starts a new pass";
    // The fourth pick is the first of the new pass, so the cursor stands at 1 and the song just
    // given lies in slot 0 of the new order.
    EXPECT_EQ(bot.index(), 1);
    EXPECT_EQ(bot.indexArray().at(0), fourth);
}

TEST(MusicShuffleBotTest, AfterTheFirstPassOverSixEachPickSwapsInAnEntryOneToThreeSlotsAhead)
{
    // With n = 6, t = (r % 3 + cursor + 1) % 6.
    ZVShuffleBot bot(sequence({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QSet<qint64> firstPass;
    for (int i = 0; i < 6; ++i)
        firstPass.insert(bot.nxtRandomIndexWithTotalNumber(6));
    EXPECT_EQ(firstPass.size(), 6);
    // Twelve picks take the cursor twice round the six slots, so the wrap at the end is covered
    // too.
    for (int pick = 0; pick < 12; ++pick) {
        // The order has to be copied before the pick, because the pick itself swaps entries.
        const QList<qint64> before = bot.indexArray();
        // After a full pass the cursor can stand at 6, one past the last slot; the next pick then
        // works from slot 0.
        const qint64 cursor = bot.index() >= 6 ? 0 : bot.index();
        const qint64 answer = bot.nxtRandomIndexWithTotalNumber(6);
        // From six songs on, the bot keeps going after a full pass and says so, unlike the list of
        // three, which starts afresh.
        EXPECT_TRUE(bot.playedAllAlready());
        const qsizetype from = before.indexOf(answer);
        // The doubled remainder keeps the distance positive. With r = 4 and the cursor at 5, the
        // entry comes from slot (1 + 5 + 1) % 6 = 1, and (1 - 5) % 6 = -4 becomes 2 slots ahead.
        const qint64 ahead = ((from - cursor) % 6 + 6) % 6;
        EXPECT_GE(ahead, 1) << "pick " << pick;
        EXPECT_LE(ahead, 3) << "pick " << pick;
    }
}

TEST(MusicShuffleBotTest, PreviousRightAfterNextGivesTheSameSongAndWrapsAtTheStart)
{
    ZVShuffleBot bot(sequence({3, 1, 4, 1, 5}));
    const qint64 first = bot.nxtRandomIndexWithTotalNumber(5);
    const qint64 second = bot.nxtRandomIndexWithTotalNumber(5);
    // Two picks leave the cursor at 2. Going back steps it down first and then reads, so it gives
    // slot 1, then slot 0, and then wraps to slot 4.
    EXPECT_EQ(bot.preRandomIndexWithTotalNumber(5), second);
    EXPECT_EQ(bot.preRandomIndexWithTotalNumber(5), first);
    EXPECT_EQ(bot.preRandomIndexWithTotalNumber(5), bot.indexArray().at(4)) << "wraps to the last slot";
}

TEST(MusicShuffleBotTest, TheSameSourceGivesTheSameSequenceAndASizeChangeReshuffles)
{
    // Each bot gets its own source, since a shared one would deal its values out alternately and
    // the two sequences would differ.
    ZVShuffleBot a(sequence({9, 4, 7, 1}));
    ZVShuffleBot b(sequence({9, 4, 7, 1}));
    QList<qint64> seqA, seqB;
    for (int i = 0; i < 10; ++i) {
        seqA << a.nxtRandomIndexWithTotalNumber(5);
        seqB << b.nxtRandomIndexWithTotalNumber(5);
    }
    EXPECT_EQ(seqA, seqB);
    // A new total throws the old order away: seven slots, one of them taken, and the mark for a
    // finished pass reset although two passes over five had gone before.
    a.nxtRandomIndexWithTotalNumber(7);
    EXPECT_EQ(a.indexArray().size(), 7);
    EXPECT_EQ(a.index(), 1);
    EXPECT_FALSE(a.playedAllAlready());
}
