// Playing a phone's video in the preview window, through the real media
// module and GStreamer: with the MPEG-4 decoder the clip's pictures reach
// the window and the button offers Pause; without it the window says in
// words that no decoder for the file's format is installed, and offers Play
// again instead of pretending to play.

#include "app/video/VideoPageTestSupport.h"

#include "content/ZVQuickLookPanel.h"
#include "platform/Localization.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using videotest::Clip;
using videotest::VideoPageFixture;

namespace {

const QString ClipPath = QStringLiteral("Movies/Holiday.mp4");

class VideoPreviewPlaybackTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            ZVQuickLookPanel::sharedPreviewPanel()->orderOut();
    }

    // Space on the clip, until the window shows it fetched from the phone.
    static ZVQuickLookPanel *preview(VideoPageFixture &f)
    {
        f.selectTag(ZVVideoViewController::FolderAll);
        f.grid()->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Space);
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        if (!testsupport::waitFor([&] { return panel->isVisible() && !panel->mediaPath().isEmpty(); }, 20000))
            return nullptr;
        return panel;
    }

    static QPushButton *playButton(ZVQuickLookPanel *panel)
    {
        return panel->findChild<QPushButton *>(QStringLiteral("playButton"));
    }
};

TEST_F(VideoPreviewPlaybackTest, WithItsDecoderTheClipPlaysItsPicturesInTheWindow)
{
    VideoPageFixture f({{ClipPath, 6, 1}});
    ZVQuickLookPanel *panel = preview(f);
    ASSERT_NE(panel, nullptr);
    QPushButton *play = playButton(panel);
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    ZVMediaPlayback *player = panel->mediaPlayer();
    ASSERT_NE(player, nullptr) << "the media module is built beside the tests";

    // Counted on the way to the window, which is handed each picture as before.
    int frames = 0;
    QImage last;
    const auto shown = player->frameChanged;
    player->frameChanged = [&](const QImage &frame) {
        ++frames;
        last = frame;
        shown(frame);
    };
    // The window and its player outlive the test: a picture still on its way
    // must not reach this test's counters once they are gone.
    const auto restore = qScopeGuard([player, shown] { player->frameChanged = shown; });
    ASSERT_TRUE(testsupport::waitFor([&] { return frames >= 2; }, 20000)) << panel->mediaMessage().toStdString();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(play->text(), platform::L(QStringLiteral("Pause")));
    EXPECT_TRUE(panel->mediaMessage().isEmpty());
    // The clip is one colour throughout.
    const QColor expected = QColor::fromHsv(int(qHash(ClipPath) % 360), 150, 200);
    const QColor seen = last.pixelColor(last.width() / 2, last.height() / 2);
    EXPECT_NEAR(seen.red(), expected.red(), 24);
    EXPECT_NEAR(seen.green(), expected.green(), 24);
    EXPECT_NEAR(seen.blue(), expected.blue(), 24);
}

TEST_F(VideoPreviewPlaybackTest, TheClipPlaysOnWhenThePageSelectsItAgain)
{
    // The phone reporting new videos rebuilds the grid and sets its selection
    // again; the window follows the selection half a second later. The clip
    // it already plays keeps its copy and its player.
    VideoPageFixture f({{ClipPath, 6, 1}});
    ZVQuickLookPanel *panel = preview(f);
    ASSERT_NE(panel, nullptr);
    const QString copy = panel->mediaPath();
    QPushButton *play = playButton(panel);
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    ZVMediaPlayback *player = panel->mediaPlayer();
    ASSERT_NE(player, nullptr);
    int frames = 0;
    const auto shown = player->frameChanged;
    player->frameChanged = [&](const QImage &frame) {
        ++frames;
        shown(frame);
    };
    const auto restore = qScopeGuard([player, shown] { player->frameChanged = shown; });
    ASSERT_TRUE(testsupport::waitFor([&] { return frames >= 1; }, 20000)) << panel->mediaMessage().toStdString();

    f.grid()->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
    f.page->doReloadQuicklook();
    EXPECT_EQ(panel->mediaPath(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(f.page->quickLookDownloadOperation(), nullptr);
    const int before = frames;
    ASSERT_TRUE(testsupport::waitFor([&] { return frames > before; }, 20000)) << panel->mediaMessage().toStdString();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(panel->mediaMessage().isEmpty());
}

TEST_F(VideoPreviewPlaybackTest, PicturesSlowToShowDoNotStopTheClip)
{
    // A busy window (the first picture of a process sets up the graphics,
    // a page is loading) takes longer over a picture than the back end's
    // streaming thread waits for it to be handed over: the clip plays on.
    VideoPageFixture f({{ClipPath, 6, 1}});
    ZVQuickLookPanel *panel = preview(f);
    ASSERT_NE(panel, nullptr);
    QPushButton *play = playButton(panel);
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    ZVMediaPlayback *player = panel->mediaPlayer();
    ASSERT_NE(player, nullptr);
    int frames = 0;
    const auto shown = player->frameChanged;
    player->frameChanged = [&](const QImage &frame) {
        ++frames;
        // Half a second of work over each picture.
        QDeadlineTimer busy(500);
        while (!busy.hasExpired()) {
        }
        shown(frame);
    };
    const auto restore = qScopeGuard([player, shown] { player->frameChanged = shown; });
    ASSERT_TRUE(testsupport::waitFor([&] { return frames >= 3 || !panel->mediaMessage().isEmpty(); }, 20000));
    EXPECT_TRUE(panel->mediaMessage().isEmpty()) << panel->mediaMessage().toStdString();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(play->text(), platform::L(QStringLiteral("Pause")));
}

TEST_F(VideoPreviewPlaybackTest, WithoutADecoderTheWindowSaysSoAndOffersPlayAgain)
{
    // GStreamer skips a decoder ranked NONE, as if it were not installed.
    // Read when GStreamer starts, which is in this test's own process.
    qputenv("GST_PLUGIN_FEATURE_RANK", "avdec_mpeg4:NONE");
    VideoPageFixture f({{ClipPath, 6, 1}});
    ZVQuickLookPanel *panel = preview(f);
    ASSERT_NE(panel, nullptr);
    QPushButton *play = playButton(panel);
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_NE(panel->mediaPlayer(), nullptr);

    const QString expected =
        platform::L(QStringLiteral("MediaNoDecoder")).replace(QStringLiteral("%@"), QStringLiteral("MPEG-4 video"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !panel->mediaMessage().isEmpty(); }, 20000));
    EXPECT_EQ(panel->mediaMessage(), expected);
    auto *message = panel->findChild<QLabel *>(QStringLiteral("mediaMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(panel->mediaPlayer()->isPlaying());
    EXPECT_EQ(play->text(), platform::L(QStringLiteral("Play")));

    // Another item clears the words; the same clip shown again starts clean.
    panel->refreshCurrentPreviewItem();
    EXPECT_TRUE(panel->mediaMessage().isEmpty());
    EXPECT_FALSE(message->isVisible());
}

} // namespace
