// Voice notes played in the note pane of the real window, through the player
// the pane owns (silent without a sound device, at the recording's pace):
// play and pause, play again from the start, another row, the end of the
// recording, seeking on the waveform, a row scrolled away and back, the voice
// icon of a collapsed note, and what list loads and row toggles do to a
// playing row.
#include "PlaybackTestSupport.h"

#include "support/CaseName.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTableView.h"
#include "views/QNTextView.h"
#include "voice/QNAudioPlayView.h"
#include "voice/QNAudioPlayer.h"
#include "voice/QNWaveImageView.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using playbacktest::Format;
using playbacktest::VoicePage;
using qntest::HelperWaitMs;

// Each test opens the page on notes of its own and plays them through the pane's single player.
// Checks are made on three levels that must agree: the player, the row model, and the player view
// of the row's cell.
class VoicePlaybackTest : public ::testing::Test
{
protected:
    // Opens the page on the notes given (text, seconds of voice; 0 for none).
    void openWith(const QList<std::pair<QString, double>> &notes, Format format = Format::Wav, int height = 700)
    {
        // The page comes first because the notes are stored through its client, and the list is
        // selected last so that it loads with all of them.
        voice.open(height);
        for (const auto &[text, seconds] : notes) {
            if (seconds > 0)
                voice.storeVoiceNote(text, seconds, format);
            else
                voice.storeTextNote(text);
        }
        voice.selectList(1);
    }
    // Expands the note with that text and answers its row.
    int expanded(const QString &text)
    {
        const int row = voice.rowOfText(text);
        // An ASSERT would not compile here, since gtest allows it only in functions that return
        // void. After a missing text the test runs on with row -1 and fails further down.
        EXPECT_GE(row, 0) << text.toStdString();
        voice.expandRow(row);
        return row;
    }
    QNRightView *pane() const { return voice.pane; }
    QNAudioPlayer *player() const { return voice.pane->player(); }

    VoicePage voice;
};

TEST_F(VoicePlaybackTest, AClickPlaysTheRecordingInTheWidenedPlayerAndTheNextClickPausesIt)
{
    openWith({{QStringLiteral("long voice"), 30}});
    const int row = expanded(QStringLiteral("long voice"));
    QNAudioPlayView *view = voice.playerAt(row);
    // 81 is the width of the compact player, which every row returns to when it stops playing.
    EXPECT_EQ(view->width(), 81);
    EXPECT_EQ(view->glyphImageName(), QStringLiteral("Quipnote展开的Quip_语音音频icon_normal")) << "on disk";

    voice.clickPlayButton(row);
    const auto item = voice.itemAt(row);
    EXPECT_TRUE(pane()->isPlayingVoice());
    EXPECT_EQ(pane()->audioPlayingInType(), 1);
    EXPECT_TRUE(item->isAudioViewExpanded());
    // The view is asked for again after the click instead of keeping the earlier pointer, since
    // the cell's contents may have changed with the row's form.
    view = voice.playerAt(row);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isAudioViewExpanded());
    // At 108 points a second 30 s would need 3240, so the width is held to its maximum of 374.
    EXPECT_EQ(view->width(), 374) << "30 s plays in the widest player";
    ASSERT_TRUE(view->waveView());
    EXPECT_EQ(player()->audioFile()->path(), item->voiceModel()->local_path());

    // The position reaches the row model and the shown player.
    ASSERT_TRUE(testsupport::waitFor([&] { return item->playProgress() > 0.01f; }));
    EXPECT_GT(voice.playerAt(row)->progress(), 0.0f);
    EXPECT_GT(voice.playerAt(row)->waveView()->indicatWaveView()->width(), 0);

    voice.clickPlayButton(row);
    EXPECT_FALSE(pane()->isPlayingVoice());
    EXPECT_EQ(pane()->audioPlayingInType(), 0);
    EXPECT_FALSE(item->isAudioViewExpanded());
    EXPECT_FALSE(voice.playerAt(row)->isAudioViewExpanded());
    EXPECT_EQ(voice.playerAt(row)->width(), 81);
    // The waveform exists only in the playing form, so a paused player has no wave view to click.
    EXPECT_FALSE(voice.playerAt(row)->waveView());
}

TEST_F(VoicePlaybackTest, PlayingAgainAfterAPauseStartsAtTheBeginning)
{
    openWith({{QStringLiteral("long voice"), 30}});
    const int row = expanded(QStringLiteral("long voice"));
    const auto item = voice.itemAt(row);
    voice.clickPlayButton(row);
    // Past the first few reports, well into the recording.
    ASSERT_TRUE(testsupport::waitFor([&] { return player()->frameIndex() > 16000 / 4; }));
    // Read before the pause, to compare with the progress after the restart.
    const float reached = item->playProgress();
    voice.clickPlayButton(row);
    ASSERT_FALSE(pane()->isPlayingVoice());

    voice.clickPlayButton(row);
    EXPECT_TRUE(pane()->isPlayingVoice());
    // Checked straight after the click: a resumed playback would already stand beyond 4000 frames.
    EXPECT_LT(player()->frameIndex(), 16000 / 4) << "the file was opened anew";
    EXPECT_LT(item->playProgress(), reached) << "the played part does not start where the last play stopped";
}

TEST_F(VoicePlaybackTest, PlayingAnotherRowPausesTheFirstAndReturnsItToTheCompactPlayer)
{
    openWith({{QStringLiteral("first voice"), 30}, {QStringLiteral("second voice"), 2}});
    // Both notes are expanded before anything plays, because opening a note stops the playback.
    const int first = expanded(QStringLiteral("first voice"));
    const int second = expanded(QStringLiteral("second voice"));
    voice.clickPlayButton(first);
    ASSERT_TRUE(voice.itemAt(first)->isAudioViewExpanded());

    voice.clickPlayButton(second);
    EXPECT_FALSE(voice.itemAt(first)->isAudioViewExpanded());
    EXPECT_EQ(voice.playerAt(first)->width(), 81);
    EXPECT_TRUE(voice.itemAt(second)->isAudioViewExpanded());
    // This recording is short enough to be drawn to scale, 2 x 108 = 216, between the narrowest
    // player of 108 and the widest of 374.
    EXPECT_EQ(voice.playerAt(second)->width(), 216) << "2 s: 108 points a second";
    EXPECT_EQ(voice.playingRows(), 1);
    EXPECT_TRUE(pane()->isPlayingVoice());
    // There is one player for all rows, so starting the second row must also have changed its
    // file.
    EXPECT_EQ(player()->audioFile()->path(), voice.itemAt(second)->voiceModel()->local_path());
}

TEST_F(VoicePlaybackTest, TheEndOfTheRecordingReturnsThePlayerToItsCompactForm)
{
    openWith({{QStringLiteral("short voice"), 0.5}}, Format::Mp3);
    const int row = expanded(QStringLiteral("short voice"));
    const auto item = voice.itemAt(row);
    voice.clickPlayButton(row);
    ASSERT_TRUE(item->isAudioViewExpanded());
    // Half a second would come to 54 points, so the width is raised to the minimum of 108.
    EXPECT_EQ(voice.playerAt(row)->width(), 108) << "half a second plays in the narrowest player";

    ASSERT_TRUE(testsupport::waitFor([&] { return !item->isAudioViewExpanded(); }, HelperWaitMs));
    // The progress stays at the end after the player has gone back to its compact form; it is not
    // reset when playback stops.
    EXPECT_FLOAT_EQ(item->playProgress(), 1.0f) << "the last report is the file's end";
    EXPECT_FALSE(pane()->isPlayingVoice());
    EXPECT_EQ(pane()->audioPlayingInType(), 0);
    EXPECT_EQ(voice.playerAt(row)->width(), 81);
    EXPECT_FALSE(voice.playerAt(row)->isAudioViewExpanded());
}

TEST_F(VoicePlaybackTest, AClickOnTheWaveformSeeksThePlayingRecording)
{
    openWith({{QStringLiteral("long voice"), 30}});
    const int row = expanded(QStringLiteral("long voice"));
    const auto item = voice.itemAt(row);
    voice.clickPlayButton(row);
    ASSERT_TRUE(item->isAudioViewExpanded());
    // 30 s at 16 kHz make 480000 frames, so the click at 0.75 aims at frame 360000.
    const qint64 total = player()->totalFrames();

    voice.clickWaveform(row, 0.75);
    EXPECT_TRUE(pane()->isPlayingVoice()) << "a seek keeps playing";
    EXPECT_TRUE(item->isAudioViewExpanded());
    // The bound of 0.7, here frame 336000, leaves room for the click falling on a whole pixel.
    // There is no upper bound, as the recording plays on after the seek.
    EXPECT_GE(player()->frameIndex(), qint64(total * 0.7));
    EXPECT_GE(item->playProgress(), 0.7f);
    EXPECT_GE(voice.playerAt(row)->progress(), 0.7f);
}

// One seek and where it should end. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct SeekCase
{
    const char *name;
    float fraction;
    double expectedShare; // of the recording's frames
};

// Takes openWith() and expanded() from the playback fixture and adds the parameter that GetParam()
// reads.
class VoiceSeekTest : public VoicePlaybackTest, public ::testing::WithParamInterface<SeekCase>
{
};

TEST_P(VoiceSeekTest, ASeekFractionOutsideTheWaveformIsHeldToItsEnds)
{
    openWith({{QStringLiteral("long voice"), 30}});
    const int row = expanded(QStringLiteral("long voice"));
    voice.clickPlayButton(row);
    ASSERT_TRUE(pane()->isPlayingVoice());
    // The player is paused directly and not by its button, whose second click would take away the
    // wave view needed below.
    player()->pause(); // the position stays where the seek puts it
    QNAudioPlayView *view = voice.playerAt(row);
    // The view's handler is called directly, because a click on the waveform cannot produce a
    // fraction below 0 or above 1. With 480000 frames, -0.5 must give frame 0, 0.5 frame 240000
    // and 1.5 frame 480000.
    view->playWaveViewDidSeekWithValue(view->waveView(), GetParam().fraction);
    EXPECT_EQ(player()->frameIndex(), qint64(player()->totalFrames() * GetParam().expectedShare));
}

INSTANTIATE_TEST_SUITE_P(Fractions, VoiceSeekTest,
                         ::testing::Values(SeekCase{"BeforeTheStart", -0.5f, 0.0}, SeekCase{"Half", 0.5f, 0.5},
                                           SeekCase{"PastTheEnd", 1.5f, 1.0}),
                         testsupport::CaseName());

TEST_F(VoicePlaybackTest, ARowScrolledAwayAndBackShowsTheProgressItKeptMeanwhile)
{
    // The list shows the newest note first, so the voice note is stored last to land in row 0. The
    // 25 text notes and the low window of 500 give the table enough rows to scroll it out of view.
    QList<std::pair<QString, double>> notes;
    for (int i = 0; i < 25; ++i)
        notes.append({QStringLiteral("text %1").arg(i), 0});
    notes.append({QStringLiteral("voice on top"), 30});
    openWith(notes, Format::Wav, 500);
    const int row = expanded(QStringLiteral("voice on top"));
    ASSERT_EQ(row, 0) << "the newest note comes first";
    const auto item = voice.itemAt(row);
    voice.clickPlayButton(row);
    ASSERT_TRUE(item->isAudioViewExpanded());

    QNTableView *table = pane()->tableView();
    table->scrollRowToVisible(table->numberOfRows() - 1);
    // Once the cell is gone, a growing progress can only come from the row model, so the value to
    // compare with is read after this wait.
    ASSERT_TRUE(testsupport::waitFor([&] { return !voice.cellAt(row); })) << "the row has no cell out of view";
    const float before = item->playProgress();
    ASSERT_TRUE(testsupport::waitFor([&] { return item->playProgress() > before + 0.01f; }))
        << "the row model follows the player while out of view";

    table->scrollRowToVisible(row);
    ASSERT_TRUE(testsupport::waitFor([&] { return voice.playerAt(row) != nullptr; }));
    // The player shown after scrolling back has to take its form, width and progress from the row
    // model, which kept them while no cell was there.
    QNAudioPlayView *view = voice.playerAt(row);
    EXPECT_TRUE(view->isAudioViewExpanded());
    EXPECT_EQ(view->width(), 374);
    EXPECT_GT(view->progress(), before);
    EXPECT_TRUE(pane()->isPlayingVoice());
}

TEST_F(VoicePlaybackTest, TheVoiceIconOfACollapsedNoteOpensItSelectsItAloneAndPlays)
{
    openWith({{QStringLiteral("other"), 0}, {QStringLiteral("voice note"), 30}});
    const int other = voice.rowOfText(QStringLiteral("other"));
    const int row = voice.rowOfText(QStringLiteral("voice note"));
    // Another row is selected first, so that the check below shows the icon's click replacing the
    // selection and not adding to it.
    pane()->tableView()->selectRowIndexes({other}, false);

    voice.clickVoiceIcon(row);
    const auto item = voice.itemAt(row);
    EXPECT_TRUE(item->isExpanded());
    EXPECT_EQ(pane()->tableView()->selectedRowIndexes(), QList<int>{row});
    EXPECT_TRUE(item->isAudioViewExpanded());
    EXPECT_TRUE(pane()->isPlayingVoice());
    ASSERT_TRUE(voice.playerAt(row));
    EXPECT_TRUE(voice.playerAt(row)->isAudioViewExpanded());
    // Editing may begin later than the click, unlike the playback checked above, so it is waited
    // for.
    ASSERT_TRUE(testsupport::waitFor([&] { return voice.cellAt(row)->expandContainer()->isEditing(); }))
        << "the note opens for editing outside the trash";
}

TEST_F(VoicePlaybackTest, AListLoadWhilePlayingPausesAndTheNewRowsStartCompact)
{
    openWith({{QStringLiteral("long voice"), 30}});
    const int row = expanded(QStringLiteral("long voice"));
    voice.clickPlayButton(row);
    ASSERT_TRUE(pane()->isPlayingVoice());

    // Loads the same list again, which replaces the playing row's item with a new one.
    voice.selectList(1);
    EXPECT_FALSE(pane()->isPlayingVoice());
    EXPECT_EQ(voice.playingRows(), 0);
    // A list load only pauses, so the type keeps the 1 it got from the start. A click on the pause
    // button, the end of the file and the opening of a note all bring it back to 0.
    EXPECT_EQ(pane()->audioPlayingInType(), 1) << "only a stop or a start changes the type";
    // The next play of the reloaded row starts as usual.
    const int again = expanded(QStringLiteral("long voice"));
    voice.clickPlayButton(again);
    EXPECT_TRUE(pane()->isPlayingVoice());
    EXPECT_EQ(voice.playingRows(), 1);
}

TEST_F(VoicePlaybackTest, OpeningOrClosingAnyNoteStopsThePlayback)
{
    openWith({{QStringLiteral("long voice"), 30}, {QStringLiteral("plain"), 0}});
    const int row = expanded(QStringLiteral("long voice"));
    voice.clickPlayButton(row);
    ASSERT_TRUE(pane()->isPlayingVoice());

    // Opening a note without any voice is enough to stop the other row. Both stay expanded, so the
    // first row still has a player whose width can be checked.
    voice.expandRow(voice.rowOfText(QStringLiteral("plain")));
    EXPECT_FALSE(pane()->isPlayingVoice());
    EXPECT_EQ(voice.playingRows(), 0);
    EXPECT_EQ(pane()->audioPlayingInType(), 0);
    EXPECT_EQ(voice.playerAt(row)->width(), 81);
}

TEST_F(VoicePlaybackTest, ARecordingThatCannotBeReadLeavesThePlayerCompact)
{
    openWith({{QStringLiteral("broken voice"), 2}});
    const int row = voice.rowOfText(QStringLiteral("broken voice"));
    const QString path = voice.itemAt(row)->voiceModel()->local_path();
    QFile file(path);
    // The file is emptied but stays in place, so the player finds it on disk and the click tries
    // to play it instead of fetching it. This is done before the row is expanded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a recording");
    // Closing writes the buffered bytes out, so the click below meets the broken content.
    file.close();
    voice.expandRow(row);

    voice.clickPlayButton(row);
    // The failed start must leave nothing behind: no playing form, no wide player, and the type
    // still at 0.
    EXPECT_FALSE(pane()->isPlayingVoice());
    EXPECT_FALSE(voice.itemAt(row)->isAudioViewExpanded());
    EXPECT_EQ(voice.playerAt(row)->width(), 81);
    EXPECT_EQ(pane()->audioPlayingInType(), 0);
}

} // namespace
