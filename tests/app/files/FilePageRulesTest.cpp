// The file page's rules that need no window: type-to-select timing on the
// keys' own time stamps and its matching of Chinese, mixed and Latin names
// by pinyin; the 254-byte filter of dropped paths; the illegal-name message;
// which phone files are refused to be opened as programs; the phone paths an
// import answers.
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "content/ZVRightViewController.h"
#include "files/ZVFileViewController.h"
#include "files/ZVTypeToSelect.h"
#include "platform/Localization.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- timing

struct Key
{
    // Time stamp in seconds, handed to addKey as it is, so the cases need no real waiting and only
    // the gaps between stamps matter.
    double at;
    // UTF-8 text of the key; an empty string is a key that types no characters.
    const char *text;
};

// A run of keys typed into a fresh ZVTypeToSelect, with the word expected at its end.
struct TimingCase
{
    const char *name;
    QList<Key> keys;
    const char *word; // the word after the last key
};

class TypeToSelectTimingTest : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(TypeToSelectTimingTest, KeysFormTheWordTheirGapsAllow)
{
    // New for each case, because the word, the last time stamp and the average gap carry over from
    // key to key.
    ZVTypeToSelect words;
    QString word;
    // addKey returns the word as it stands after that key; only the last answer is compared.
    for (const Key &key : GetParam().keys)
        word = words.addKey(key.at, QString::fromUtf8(key.text));
    EXPECT_EQ(word, QString::fromUtf8(GetParam().word));
}

// From the second key on the average is 0.5, and each joined key moves it to the middle between
// itself and the new gap. In the case with a, b, c and d, two gaps of 0.1 bring it to 0.3 and then
// 0.2, so the gap of 1.0 before d is over 0.6 and starts anew. In the case just under the limit,
// 1.4 is below 3 × 0.5 = 1.5, so b joins a.
INSTANTIATE_TEST_SUITE_P(
    Gaps, TypeToSelectTimingTest,
    ::testing::Values(
        // The average starts at 0: the first two keys never form one word.
        TimingCase{"FirstTwoKeysNeverJoin", {{100.0, "m"}, {100.1, "u"}}, "u"},
        TimingCase{"QuickKeysAfterAStartJoin", {{100.0, "x"}, {100.1, "m"}, {100.3, "u"}}, "mu"},
        TimingCase{"APauseOverTwoAndAHalfSecondsStartsAnew",
                   {{100.0, "x"}, {100.1, "d"}, {101.2, "d"}, {102.3, "d"}, {105.4, "o"}},
                   "o"},
        TimingCase{"AGapOverThreeTimesTheAverageStartsAnew",
                   {{100.0, "x"}, {100.1, "a"}, {100.2, "b"}, {100.3, "c"}, {101.3, "d"}},
                   "d"},
        TimingCase{"AGapJustUnderThreeTimesTheAverageJoins", {{100.0, "x"}, {100.1, "a"}, {101.5, "b"}}, "ab"},
        TimingCase{"AKeyWithoutCharactersEmptiesANewWord", {{100.0, "x"}, {100.1, "a"}, {104.0, ""}}, ""},
        TimingCase{"TheWordIsLowerCased", {{100.0, "x"}, {100.1, "M"}, {100.2, "U"}}, "mu"}),
    testsupport::CaseName());

TEST(TypeToSelectTimingTest, EachGapMovesTheAverageHalfWayTowardsIt)
{
    ZVTypeToSelect words;
    words.addKey(10.0, QStringLiteral("a"));
    words.addKey(10.2, QStringLiteral("b")); // a new word: the average starts at 0.5
    EXPECT_DOUBLE_EQ(words.averageKeyStrokeInterval(), 0.5);
    // The gap of 0.3 is below 3 × 0.5, so c joins b, and the average becomes (0.5 + 0.3) / 2 =
    // 0.4.
    words.addKey(10.5, QStringLiteral("c"));
    // 10.5 - 10.2 is not exact in binary, hence a tolerance here, while 0.5 and 10.5 can be
    // compared as they are.
    EXPECT_NEAR(words.averageKeyStrokeInterval(), 0.4, 1e-9);
    EXPECT_EQ(words.keydownsWords(), QStringLiteral("bc"));
    EXPECT_DOUBLE_EQ(words.lastKeyStrokeTime(), 10.5);
}

// ---------------------------------------------------------------- matching

struct MatchCase
{
    const char *name;
    const char *word;
    // The names in the order shown; when several match, the first one wins.
    QStringList names;
    // Index into names, or -1 when nothing matches and the selection is to stay.
    qsizetype expected;
};

class TypeToSelectMatchTest : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(TypeToSelectMatchTest, TheFirstMatchingNameIsChosen)
{
    const MatchCase &c = GetParam();
    // The real spelling function is passed in, so these cases cover the search and the pinyin
    // together.
    EXPECT_EQ(ZVTypeToSelect::indexOfMatch(QString::fromUtf8(c.word), c.names, &ZVTypeToSelect::spelling), c.expected);
}

// A single key is compared with the first character of the name itself: "m" passes over "Music"
// and takes "movies", and "y" does not find 音乐 although its spelling is "yinle". Longer words are
// compared with the spelling, which is lower case and has no spaces, so "mu" finds "Music" and
// "wendangbackup" finds "文档 Backup".
INSTANTIATE_TEST_SUITE_P(
    Names, TypeToSelectMatchTest,
    ::testing::Values(
        MatchCase{"TwoLettersFindALatinName", "mu", {QStringLiteral("Alarms"), QStringLiteral("Music")}, 1},
        MatchCase{
            "OneKeyComparesTheFirstCharacterExactly", "m", {QStringLiteral("Music"), QStringLiteral("movies")}, 1},
        MatchCase{"OneKeyNeverMatchesACapital", "m", {QStringLiteral("Music")}, -1},
        MatchCase{"ADigitMatchesByItself", "2", {QStringLiteral("a"), QStringLiteral("2024")}, 1},
        MatchCase{"PinyinFindsAChineseName", "yin", {QStringLiteral("文档"), QStringLiteral("音乐")}, 1},
        MatchCase{"ThePinyinOfSeveralCharactersRunsTogether", "yinle", {QStringLiteral("音乐")}, 0},
        MatchCase{"OneKeyNeverMatchesAChineseName", "y", {QStringLiteral("音乐")}, -1},
        MatchCase{"AMixedNameKeepsItsLatinLetters",
                  "wendangbackup",
                  {QStringLiteral("音乐"), QStringLiteral("文档 Backup")},
                  1},
        MatchCase{"NoMatchLeavesTheSelection", "zz", {QStringLiteral("Music"), QStringLiteral("音乐")}, -1}),
    testsupport::CaseName());

TEST(TypeToSelectSpellingTest, ChineseIsSpeltInPinyinWithoutSpacesInLowerCase)
{
    // The spaces between syllables go, and so do those of the name itself, as in "My 照片 2". Other
    // characters stay, such as the dot in "report.pdf".
    EXPECT_EQ(ZVTypeToSelect::spelling(QStringLiteral("音乐文件夹")), QStringLiteral("yinlewenjianjia"));
    EXPECT_EQ(ZVTypeToSelect::spelling(QStringLiteral("My 照片 2")), QStringLiteral("myzhaopian2"));
    EXPECT_EQ(ZVTypeToSelect::spelling(QStringLiteral("Report.PDF")), QStringLiteral("report.pdf"));
}

// ---------------------------------------------------------------- dropped paths

struct PathCase
{
    const char *name;
    QString path;
    bool kept;
};

class DroppedPathLimitTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(DroppedPathLimitTest, PathsOf255Utf8BytesOrMoreAreLeftOut)
{
    // Starts at -1, a count that cannot occur, so the 0 expected for a kept path proves that the
    // function wrote it.
    qsizetype skipped = -1;
    const QList<QUrl> kept = ZVFileViewController::urlsWithinPathLimit({GetParam().path}, &skipped);
    EXPECT_EQ(kept.size(), GetParam().kept ? 1 : 0);
    EXPECT_EQ(skipped, GetParam().kept ? 0 : 1);
}

// The limit counts UTF-8 bytes, not characters. The slash and 253 letters make 254 bytes and pass;
// one letter more makes 255 and is left out. U+6587 takes three bytes, so 84 of them and the slash
// make 253 bytes and pass.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DroppedPathLimitTest,
    ::testing::Values(PathCase{"Exactly254Bytes", QLatin1Char('/') + QString(253, QLatin1Char('a')), true},
                      PathCase{"Exactly255Bytes", QLatin1Char('/') + QString(254, QLatin1Char('a')), false},
                      // 85 three-byte characters and the slash: 256 bytes in 86 characters.
                      PathCase{"EightyFiveChineseCharacters", QLatin1Char('/') + QString(85, QChar(0x6587)), false},
                      PathCase{"EightyFourChineseCharacters", QLatin1Char('/') + QString(84, QChar(0x6587)), true}),
    testsupport::CaseName());

// ---------------------------------------------------------------- names

TEST(FileNameRulesTest, TheIllegalNameMessageIsFilledOnceAndKeepsAPercentOfTheName)
{
    // The name holds the same %@ mark as the message's own placeholder, so filling the text a
    // second time would replace part of the name.
    const QString message = ZVFileViewController::illegalFileNameMessage(QStringLiteral("50%@off"));
    EXPECT_TRUE(message.contains(QStringLiteral("\"50%@off\""))) << message.toStdString();
    // The one mark left is the name's. Two would mean that the placeholder was not filled, none
    // that the name was changed.
    EXPECT_EQ(message.count(QStringLiteral("%@")), 1) << "the name's own %@ stays as typed";
}

struct IllegalCase
{
    const char *name;
    // The bare name as typed, without a folder; a slash in it is therefore part of the name and
    // refused.
    QString text;
    bool illegal;
};

class IllegalFileNameTest : public ::testing::TestWithParam<IllegalCase>
{
};

TEST_P(IllegalFileNameTest, TheCharactersNoPhoneNameMayHoldAreRefused)
{
    EXPECT_EQ(ZVFileViewController::isIllegalFileName(GetParam().text), GetParam().illegal);
}

// An empty name is refused too, as are line breaks and tabs. The Chinese name and the one with a
// space and a dot show that characters outside ASCII and ordinary punctuation are allowed.
INSTANTIATE_TEST_SUITE_P(
    Names, IllegalFileNameTest,
    ::testing::Values(
        IllegalCase{"Empty", QString(), true}, IllegalCase{"Slash", QStringLiteral("a/b"), true},
        IllegalCase{"Backslash", QStringLiteral("a\\b"), true}, IllegalCase{"QuestionMark", QStringLiteral("a?"), true},
        IllegalCase{"Percent", QStringLiteral("50%"), true}, IllegalCase{"Asterisk", QStringLiteral("*"), true},
        IllegalCase{"Bar", QStringLiteral("a|b"), true}, IllegalCase{"Quote", QStringLiteral("\"a\""), true},
        IllegalCase{"Angles", QStringLiteral("<a>"), true}, IllegalCase{"LineBreak", QStringLiteral("a\nb"), true},
        IllegalCase{"Tab", QStringLiteral("a\tb"), true}, IllegalCase{"Plain", QStringLiteral("Report 2.txt"), false},
        IllegalCase{"Chinese", QStringLiteral("报告"), false}),
    testsupport::CaseName());

// ---------------------------------------------------------------- opening

struct RunnableCase
{
    const char *name;
    const char *fileName;
    // Written to the file as it is, because the answer depends on the content as well as on the
    // name.
    QByteArray content;
    bool executableBit;
    bool runnable;
};

class RunnableFileTest : public ::testing::TestWithParam<RunnableCase>
{
};

TEST_P(RunnableFileTest, OnlyDocumentsAreHandedToAnApplication)
{
    const RunnableCase &c = GetParam();
    testsupport::TempDir folder;
    const QString path = folder.writeFile(QString::fromLatin1(c.fileName), c.content);
    // Adds the owner's execute bit to the permissions already there, so the file stays readable
    // for the check of its content.
    if (c.executableBit)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    EXPECT_EQ(ZVFileViewController::isRunnableFile(path), c.runnable);
}

// One sign is enough. "notes.txt" appears twice and only its "#!" line makes it runnable, so a
// harmless ending does not help; "tool" holds plain data and is runnable for its execute bit
// alone.
INSTANTIATE_TEST_SUITE_P(
    Files, RunnableFileTest,
    ::testing::Values(RunnableCase{"DesktopEntry", "evil.desktop", "[Desktop Entry]\nExec=rm -rf ~\n", false, true},
                      RunnableCase{"ShellScript", "run.sh", "#!/bin/sh\necho hi\n", false, true},
                      RunnableCase{"ScriptNamedAsText", "notes.txt", "#!/bin/sh\necho hi\n", false, true},
                      RunnableCase{"ExecutableBit", "tool", "data", true, true},
                      RunnableCase{"PlainText", "notes.txt", "hello", false, false},
                      RunnableCase{"Picture", "photo.png", QByteArray::fromHex("89504e470d0a1a0a"), false, false}),
    testsupport::CaseName());

// ---------------------------------------------------------------- import answers

TEST(ImportPhonePathsTest, UploadsAnswerTheirPhonePathsEachOnce)
{
    // One file and one folder, as a user would pick them; the folder's content appears only in the
    // list of files passed below.
    const QList<QUrl> uploads{QUrl::fromLocalFile(QStringLiteral("/home/u/a.txt")),
                              QUrl::fromLocalFile(QStringLiteral("/home/u/Album"))};
    // a.txt comes in three times, once as an upload and twice in the list, and must come out once.
    const QStringList phone = ZVRightViewController::phonePathsOfUploads(
        uploads, QStringLiteral("/storage/emulated/0/Documents/"),
        {QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/Album/1.jpg"), QStringLiteral("/home/u/Album/2.jpg"),
         QStringLiteral("/home/u/a.txt")});
    // A local path keeps its part from the picked entry on: /home/u/Album/1.jpg becomes
    // Album/1.jpg below the target folder. The folder itself is answered too, ahead of its files.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(phone, (QStringList{QStringLiteral("/storage/emulated/0/Documents/a.txt"),
                                  QStringLiteral("/storage/emulated/0/Documents/Album"),
                                  QStringLiteral("/storage/emulated/0/Documents/Album/1.jpg"),
                                  QStringLiteral("/storage/emulated/0/Documents/Album/2.jpg")}));
}

} // namespace
