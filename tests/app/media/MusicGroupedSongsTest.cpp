// The pieces of the artists and genres tabs on their own, offscreen: which
// drops the genres' songs take, the counts text of the bar, the album
// header's title and hover button, and the song cell's speaker images.

#include "media/ZVArtistSongCells.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVGenresView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One dropped path with the answers expected of the view. validated and imported are kept apart
// because they belong to two calls that can disagree: a song dropped on a row fails validation,
// yet acceptDrop, which is not told about the row, still imports it.
struct DropCase
{
    const char *name;
    const char *path;
    bool onRow;
    bool validated;
    bool imported;
};

class GenresDropTest : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(GenresDropTest, OnlyAudioFilesDroppedBetweenRowsAreImported)
{
    const DropCase &c = GetParam();
    ZVGenresView view(QRectF(0, 0, 800, 500));
    QMimeData data;
    // The test creates no file at this path, so the songs have to be accepted without the test
    // putting anything on disk.
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(c.path))});
    EXPECT_EQ(view.validateDrop(&data, c.onRow), c.validated);
    // Declared ahead of owner so that it is destroyed after it, since the observer's callback
    // writes to this list by reference.
    QVariantList imported;
    QObject owner;
    // The observer has to be in place before acceptDrop, and the list is checked straight after
    // that call, so the notification must arrive while acceptDrop is still running.
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, ZVImportSongNotification, nullptr, [&](const platform::Notification &note) {
            // The songs sit two maps deep, under "object" inside "object". A missing key yields an
            // empty list, so a refused drop and a notification without songs both count as 0.
            imported = note.userInfo.value(QStringLiteral("object")).toMap().value(QStringLiteral("object")).toList();
        });
    EXPECT_EQ(view.acceptDrop(&data), c.imported);
    EXPECT_EQ(imported.size(), c.imported ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Drops, GenresDropTest,
                         ::testing::Values(DropCase{"a song between rows", "/tmp/a.mp3", false, true, true},
                                           DropCase{"a song on a row", "/tmp/a.mp3", true, false, true},
                                           DropCase{"a text file", "/tmp/notes.txt", false, false, false},
                                           DropCase{"capital extension", "/tmp/B.FLAC", false, true, true},
                                           DropCase{"a folder", "/tmp/Music", false, false, false}),
                         testsupport::CaseName());

TEST(GroupedSongsNavbar, TheCountsSayOneOrTheNumberWithThePlural)
{
    // The expected text is built from the same localized strings the bar looks up, so the check
    // holds in any language.
    const QString one = ZVSongsNavbar::countsText(1, 1);
    EXPECT_EQ(one, QStringLiteral("( %1  %2 )")
                       .arg(platform::L(QStringLiteral("1_album")), platform::L(QStringLiteral("1_song"))));
    // Two different numbers show that albums and songs are both filled in. Their order in the text
    // is not checked here.
    const QString many = ZVSongsNavbar::countsText(2, 5);
    EXPECT_TRUE(many.contains(QStringLiteral("2"))) << many.toStdString();
    EXPECT_TRUE(many.contains(QStringLiteral("5"))) << many.toStdString();
    EXPECT_EQ(ZVSongsNavbar::countsText(0, 0),
              QStringLiteral("( %1  %2 )")
                  .arg(platform::L(QStringLiteral("N_albums")).replace(QStringLiteral("%ld"), QStringLiteral("0")),
                       platform::L(QStringLiteral("N_songs")).replace(QStringLiteral("%ld"), QStringLiteral("0"))))
        << "none takes the plural";
}

TEST(SongSectionHeader, ALongTitleIsNarrowedToTheRoomAndMoreWhileHovered)
{
    ZVSongSectionHeaderView header(QRectF(0, 0, 400, 126));
    header.titleTextField()->setText(QString(200, QLatin1Char('W')));
    header.layoutParts();
    // The title starts at x 104 and keeps 24 free on the right, so a 400 wide header leaves 272.
    // Two hundred W's are far wider than that, which forces the narrowing.
    const double room = 400 - 104 - 24;
    EXPECT_EQ(header.frameOf(header.titleTextField()), QRectF(104, 77, room, 20));
    header.mouseEntered();
    // Hovering takes 29 from the title to make place for the button, 272 - 29 = 243. There is no
    // layoutParts call in between, so mouseEntered has to lay the parts out again itself.
    EXPECT_EQ(header.frameOf(header.titleTextField()).width(), room - 29);
    const QRectF button = header.frameOf(header.shuffleButton());
    // The button follows the narrowed title after a gap of 6, cut to a whole number: 104 + 243 + 6
    // = 353.
    EXPECT_EQ(button.x(), std::trunc(104 + room - 29 + 6));
    EXPECT_EQ(button.y(), 81);
    EXPECT_FALSE(header.shuffleButton()->isHidden());
    header.mouseExited();
    EXPECT_TRUE(header.shuffleButton()->isHidden());
    // Leaving gives the title its 272 back, so repeated hovering must not shrink it step by step.
    EXPECT_EQ(header.frameOf(header.titleTextField()).width(), room);
}

TEST(SongSectionHeader, AShortTitleKeepsItsWidthAndTheIconStartsAsThePlaceholder)
{
    ZVSongSectionHeaderView header(QRectF(0, 0, 600, 116));
    header.titleTextField()->setText(QStringLiteral("Live"));
    header.layoutParts();
    // The exact width depends on the font, so the check is a loose bound far below the 472
    // available in this 600 wide header.
    EXPECT_LT(header.frameOf(header.titleTextField()).width(), 100);
    EXPECT_TRUE(header.icon().isNull());
    EXPECT_EQ(header.frameOf(header.iconView()), QRectF(20, 29, 68, 68));
}

// The two flags combine into one image name: paused picks volumeNoneTemplate over
// volumeHighTemplate, and selected adds "_white" to either.
struct SpeakerCase
{
    const char *name;
    bool selected;
    bool paused;
    const char *image;
};

class SongCellSpeakerTest : public ::testing::TestWithParam<SpeakerCase>
{
};

TEST_P(SongCellSpeakerTest, TheSpeakerShowsWavesWhilePlayingAndTurnsWhiteWhenSelected)
{
    const SpeakerCase &c = GetParam();
    ZVArtistsSongCell cell(QRectF(0, 0, 500, 36));
    cell.setContentWithNumberTitleDuration(QStringLiteral("1"), QStringLiteral("Delta"), QStringLiteral("0:05"));
    // The case's paused flag is passed as it stands, and true is the value that leads to the
    // volumeNoneTemplate image.
    cell.setIsAudioPlaying(c.paused);
    cell.setSubViewsColorSelected(c.selected);
    EXPECT_EQ(cell.voiceImageName(), QString::fromUtf8(c.image));
}

INSTANTIATE_TEST_SUITE_P(Speakers, SongCellSpeakerTest,
                         ::testing::Values(SpeakerCase{"playing", false, false, "volumeHighTemplate"},
                                           SpeakerCase{"paused", false, true, "volumeNoneTemplate"},
                                           SpeakerCase{"playing selected", true, false, "volumeHighTemplate_white"},
                                           SpeakerCase{"paused selected", true, true, "volumeNoneTemplate_white"}),
                         testsupport::CaseName());

TEST(SongCell, TheTitleStartsAtSixtyAndTheSpeakerSitsBehindIt)
{
    ZVArtistsSongCell cell(QRectF(0, 0, 500, 36));
    cell.setContentWithNumberTitleDuration(QStringLiteral("3"), QStringLiteral("Echo"), QStringLiteral("0:04"));
    const QRectF title = cell.frameOf(cell.titleTextField());
    EXPECT_EQ(title.x(), 60);
    const QRectF speaker = cell.frameOf(cell.voiceImageView());
    // The speaker's place is measured from the title's right edge, so it moves with the text. A
    // title ending at 90.5 would put it at 96.
    EXPECT_EQ(speaker.x(), std::trunc(title.right() + 6));
    EXPECT_EQ(speaker.y(), 10);
    // The number's frame is taller than the 36 high cell but centred on it: -12 + 60 / 2 = 18,
    // half the cell's height.
    EXPECT_EQ(cell.frameOf(cell.numberTextField()), QRectF(10, -12, 30, 60));
}

} // namespace
