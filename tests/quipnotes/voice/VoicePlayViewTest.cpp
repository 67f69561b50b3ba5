// The voice player of an expanded note: its width by the recording's length,
// the icons it draws in each state, the played part of the waveform, seeking
// by a click on the waveform, the download indicator, and the waveform
// images made once per row and file.

#include "VoiceTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "voice/QNAudioPlayView.h"
#include "voice/QNAudioPlayer.h"
#include "voice/QNVoiceArtwork.h"
#include "voice/QNWaveImageView.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// What the note list does with a seek: frames = total × fraction.
class SeekingList : public QNAudioPlayViewDelegate
{
public:
    // Both values are kept because the seek test checks the fraction within a tolerance and the
    // frame exactly.
    void audioPlayViewDidSeekWithProgress(QNAudioPlayView *view, float progress) override
    {
        fractions.append(progress);
        // The cast drops the fractional part instead of rounding. In a recording of 32000 frames,
        // a progress of 97/195 gives about 15917.9, stored as 15917.
        frames.append(qint64(view->audioTotalFrame() * progress));
    }
    QList<float> fractions;
    QList<qint64> frames;
};

// Writes a mono test signal through the shared helper and returns its path. The factor 16000 has
// to match the rate writeWav uses when no spec is passed, or the widths below would be checked
// against a different duration. lround guards against a product such as 2.9 × 16000 landing just
// under 46400 and losing a frame.
QString recording(const testsupport::TempDir &dir, double seconds, const QString &name = QStringLiteral("voice.wav"))
{
    const QString path = dir.filePath(name);
    voicetest::writeWav(path, qint64(std::lround(seconds * 16000)));
    return path;
}

// An expanded control on a row's recording, laid out as the expanded cell does.
struct ExpandedControl
{
    // The order matters: the control starts at the compact 81, the refresh works out the expanded
    // width from the file, and only then can viewWidth() give the final size. That width may be
    // fractional, so it is rounded for the widget: 313.2 becomes 313. Passing the same item to
    // several controls makes them share its images, as one row of the list would.
    explicit ExpandedControl(const QString &path, float progress = 0,
                             QNAudioWaveImageItemPtr item = std::make_shared<QNAudioWaveImageItem>())
        : imageItem(std::move(item))
    {
        view.setEnable(true);
        view.resize(81, QNAudioPlayView::ControlHeight);
        view.refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
            QUrl::fromLocalFile(path), true, progress, imageItem, QNAudioPlayView::DownloadStateOnDisk);
        view.resize(int(std::lround(view.viewWidth())), QNAudioPlayView::ControlHeight);
    }
    // The wave view is tested first because a compact control, or one whose file is missing, has
    // none. Its image can still be null just after construction, so tests wait on this rather than
    // assert it at once.
    bool waveformDrawn() const { return view.waveView() && !view.waveView()->totalWaveView()->image().isNull(); }
    QNAudioWaveImageItemPtr imageItem;
    QNAudioPlayView view;
};

struct WidthCase
{
    // The seconds go into the written file and the width is what the expanded control must report,
    // before any rounding to whole pixels.
    const char *name;
    double seconds;
    double width;
};

class VoicePlayViewWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

// Checks the width by two routes, the laid-out view and the static function that needs only the
// URL, so that a list can size a row before a view exists and get the same answer. Then the same
// view is turned back to compact.
TEST_P(VoicePlayViewWidthTest, TheExpandedControlWidensWithTheRecordingAndTheCompactOneDoesNot)
{
    testsupport::TempDir dir;
    const QString path = recording(dir, GetParam().seconds);
    ExpandedControl control(path);
    EXPECT_NEAR(control.view.viewWidth(), GetParam().width, 1e-6);
    EXPECT_NEAR(QNAudioPlayView::viewWidthWithAudioUrlIsExpanded(QUrl::fromLocalFile(path), true), GetParam().width,
                1e-6);
    EXPECT_EQ(QNAudioPlayView::viewWidthWithAudioUrlIsExpanded(QUrl::fromLocalFile(path), false), 81);
    // The waveform starts after the play icon and fills the rest.
    ASSERT_TRUE(control.view.waveView());
    // Widget geometry is in whole pixels, so the rounded width is used here: for 2.9 seconds, 313
    // - 21 leaves a waveform 292 wide.
    EXPECT_EQ(control.view.waveView()->geometry(),
              QRect(21, 0, int(std::lround(GetParam().width)) - 21, QNAudioPlayView::ControlHeight));

    // The refresh alone must bring the widget back to 81, since nothing here resizes it, and must
    // also drop the wave view.
    control.view.refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
        QUrl::fromLocalFile(path), false, 0, control.imageItem, QNAudioPlayView::DownloadStateOnDisk);
    EXPECT_EQ(control.view.viewWidth(), 81);
    EXPECT_EQ(control.view.width(), 81);
    EXPECT_EQ(control.view.waveView(), nullptr);
}

// Between one and three seconds the width is 108 per second, so 2.9 seconds gives 313.2. Shorter
// recordings are held at 108. From three seconds on the width is 374, which is more than 3 × 108 =
// 324, so the cases at 2.9 and 3.0 pin down the jump.
INSTANTIATE_TEST_SUITE_P(Durations, VoicePlayViewWidthTest,
                         ::testing::Values(WidthCase{"half a second", 0.5, 108}, WidthCase{"one second", 1.0, 108},
                                           WidthCase{"two seconds", 2.0, 216}, WidthCase{"2.9 seconds", 2.9, 313.2},
                                           WidthCase{"three seconds", 3.0, 374},
                                           WidthCase{"twenty seconds", 20.0, 374}),
                         testsupport::CaseName());

// A missing file must not stop the control from expanding: it takes the smallest expanded width,
// 108, and shows the pause icon, but has no wave view and a length of zero frames. Code that uses
// waveView() therefore has to check for null even when the control is expanded.
TEST(VoicePlayViewTest, AnExpandedControlWithoutItsFileLogsAndMakesNoWaveform)
{
    testsupport::TempDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.mp3"));
    EXPECT_EQ(QNAudioPlayView::viewWidthWithAudioUrlIsExpanded(QUrl::fromLocalFile(missing), true), 108);
    ExpandedControl control(missing);
    EXPECT_TRUE(control.view.isAudioViewExpanded());
    EXPECT_EQ(control.view.playIconImageName(), QNVoiceArtwork::PauseImage);
    EXPECT_EQ(control.view.waveView(), nullptr);
    EXPECT_EQ(control.view.audioTotalFrame(), 0.0f);
}

// One state of the control and the two images it should choose. An empty glyph means that nothing
// is drawn beside the play icon. The download state is passed as the raw number: 0 on disk, 1
// downloading, 2 not downloaded.
struct GlyphCase
{
    const char *name;
    bool expanded;
    bool enable;
    quint64 downloadState;
    QString playIcon;
    QString glyph;
};

class VoicePlayViewGlyphTest : public ::testing::TestWithParam<GlyphCase>
{
};

// The file exists in every case, so the icons depend on the flags passed in and not on what is on
// disk.
TEST_P(VoicePlayViewGlyphTest, TheControlDrawsTheIconsOfItsState)
{
    const GlyphCase &c = GetParam();
    testsupport::TempDir dir;
    const QString path = recording(dir, 1.0);
    QNAudioPlayView view;
    view.setEnable(c.enable);
    view.resize(81, 26);
    view.refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
        QUrl::fromLocalFile(path), c.expanded, 0, std::make_shared<QNAudioWaveImageItem>(), c.downloadState);
    EXPECT_EQ(view.playIconImageName(), c.playIcon);
    EXPECT_EQ(view.glyphImageName(), c.glyph);
    // The two glyphs differ in width and so in place, but both are 14 high and centred in the
    // 26-high control: (26 - 14) / 2 = 6.
    if (c.glyph == QNVoiceArtwork::NotDownloadedImage) {
        EXPECT_EQ(view.glyphRect(), QRectF(37, 6, 14, 14));
    } else if (!c.glyph.isEmpty()) {
        EXPECT_EQ(view.glyphRect(), QRectF(30, 6, 34, 14));
    }
    // Every icon drawn has its image.
    EXPECT_FALSE(QNVoiceArtwork::image(c.playIcon).isNull());
    if (!c.glyph.isEmpty()) {
        EXPECT_FALSE(QNVoiceArtwork::image(c.glyph).isNull());
    }
}

// Disabling changes both images of a compact control, but an expanded one keeps the ordinary pause
// icon. While downloading there is no glyph, because the turning indicator takes its place.
INSTANTIATE_TEST_SUITE_P(
    States, VoicePlayViewGlyphTest,
    ::testing::Values(GlyphCase{"on disk", false, true, 0, QNVoiceArtwork::PlayImage, QNVoiceArtwork::AudioImage},
                      GlyphCase{"on disk disabled", false, false, 0, QNVoiceArtwork::PlayDisabledImage,
                                QNVoiceArtwork::AudioDisabledImage},
                      GlyphCase{"downloading", false, true, 1, QNVoiceArtwork::PlayImage, QString()},
                      GlyphCase{"not downloaded", false, true, 2, QNVoiceArtwork::PlayImage,
                                QNVoiceArtwork::NotDownloadedImage},
                      GlyphCase{"playing", true, true, 0, QNVoiceArtwork::PauseImage, QString()},
                      GlyphCase{"playing disabled", true, false, 0, QNVoiceArtwork::PauseImage, QString()}),
    testsupport::CaseName());

struct ProgressCase
{
    const char *name;
    float progress;
};

class VoicePlayViewProgressTest : public ::testing::TestWithParam<ProgressCase>
{
};

// Progress is set only after the waveform has been drawn. The played part is a second view laid
// over the grey one and narrowed to the share played, so only its width changes.
TEST_P(VoicePlayViewProgressTest, ThePlayedPartCoversThatShareOfTheWaveform)
{
    testsupport::TempDir dir;
    ExpandedControl control(recording(dir, 2.0));
    ASSERT_TRUE(testsupport::waitFor([&] { return control.waveformDrawn(); }));
    control.view.setProgress(GetParam().progress);
    QNWaveImageView *played = control.view.waveView()->indicatWaveView();
    const double total = played->totalFrame().width();
    EXPECT_EQ(total, 216 - 21);
    // The width is rounded up, so a started pixel counts as played: a tenth of 195 is 19.5 and
    // gives 20. The float nearest to one third is slightly above it, so that case gives 66 and not
    // 65. The expectation must use the same float for the two to agree.
    EXPECT_EQ(played->width(), int(std::ceil(GetParam().progress * total)));
    // The grey waveform stays whole underneath.
    EXPECT_EQ(control.view.waveView()->totalWaveView()->width(), 216 - 21);
}

INSTANTIATE_TEST_SUITE_P(Progress, VoicePlayViewProgressTest,
                         ::testing::Values(ProgressCase{"nothing played", 0.0f}, ProgressCase{"a tenth", 0.1f},
                                           ProgressCase{"a third", 1.0f / 3}, ProgressCase{"half", 0.5f},
                                           ProgressCase{"all", 1.0f}),
                         testsupport::CaseName());

// A release position and the share of the recording it should stand for, which is x / 195 held
// between 0 and 1.
struct SeekCase
{
    const char *name;
    int x; // in the waveform; -1 and past the width are releases after a drag
    double fraction;
};

class VoicePlayViewSeekTest : public ::testing::TestWithParam<SeekCase>
{
};

// Presses at a fixed point and releases at the case's point, so the result shows that the release
// decides the seek. One press and release must give exactly one seek.
TEST_P(VoicePlayViewSeekTest, AClickOnTheWaveformSeeksToThatFrameHeldToTheRecording)
{
    testsupport::TempDir dir;
    // Two seconds: 32000 frames; the waveform is 216 - 21 = 195 wide.
    ExpandedControl control(recording(dir, 2.0));
    SeekingList list;
    control.view.setDelegate(&list);
    // The wave view lies inside the control, so this spy shows that a click on it does not also
    // count as a click on the button, which would start or stop playing.
    QSignalSpy clicks(&control.view, &QNAudioPlayView::actionTriggered);
    QWidget *wave = control.view.waveView();
    ASSERT_TRUE(wave);
    const QPoint at(GetParam().x, 13);
    // The press must land inside the wave view for the drag to belong to it. At x = 100 it would
    // seek to about 0.51, which none of the cases expects.
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(100, 13));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, at);
    ASSERT_EQ(list.fractions.size(), 1);
    EXPECT_NEAR(list.fractions[0], GetParam().fraction, 1e-6);
    // Repeats the delegate's float arithmetic, since a product in double could fall on the other
    // side of a whole frame after truncation. For a fifth, 0.2 × 32000 gives frame 6400.
    EXPECT_EQ(list.frames[0], qint64(32000.0f * float(GetParam().fraction)));
    EXPECT_EQ(clicks.count(), 0);

    // The player goes there.
    QNAudioPlayer player(QNAudioPlayer::Output::Silent);
    // The player takes the file object the control already opened, so the frame count behind the
    // fraction and the player's limit come from the same recording.
    player.setAudioFile(control.view.audioFile());
    player.seekToFrame(list.frames[0]);
    EXPECT_EQ(player.frameIndex(), list.frames[0]);
}

INSTANTIATE_TEST_SUITE_P(Positions, VoicePlayViewSeekTest,
                         ::testing::Values(SeekCase{"before the start", -30, 0.0}, SeekCase{"the start", 0, 0.0},
                                           SeekCase{"a fifth", 39, 39.0 / 195}, SeekCase{"the middle", 97, 97.0 / 195},
                                           SeekCase{"the end", 195, 1.0}, SeekCase{"past the end", 260, 1.0}),
                         testsupport::CaseName());

// A new control is disabled until setEnable(true), so the first click must be ignored without any
// further setup.
TEST(VoicePlayViewTest, AClickOnTheButtonIsSentOnceAndADisabledControlTakesNone)
{
    QNAudioPlayView view;
    view.resize(81, 26);
    QSignalSpy clicks(&view, &QNAudioPlayView::actionTriggered);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_EQ(clicks.count(), 0);

    view.setEnable(true);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_TRUE(view.mouseDownOnButton());
    // The release is at a slightly different point from the press. Anywhere inside the control
    // still completes the click.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(12, 14));
    EXPECT_FALSE(view.mouseDownOnButton());
    ASSERT_EQ(clicks.count(), 1);
    // The signal carries the control itself, so one receiver can serve many rows and tell which
    // was clicked.
    EXPECT_EQ(clicks[0][0].value<QNAudioPlayView *>(), &view);

    // A release outside the control sends nothing.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 13));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 13));
    EXPECT_EQ(clicks.count(), 1);
}

// Walks one view through the download states with refreshDownloadState alone, without a file or a
// full refresh. The indicator and the glyph exclude each other: whenever one shows, the other must
// be gone.
TEST(VoicePlayViewTest, TheDownloadIndicatorTurnsOnlyWhileDownloading)
{
    QNAudioPlayView view;
    view.setEnable(true);
    view.resize(81, 26);
    view.show();
    view.refreshDownloadState(QNAudioPlayView::DownloadStateDownloading);
    EXPECT_TRUE(view.isDownloadAnimating());
    // This is the same rectangle as the not-downloaded glyph, so the indicator appears exactly
    // where that glyph was.
    EXPECT_EQ(view.loadingImgView()->geometry(), QRect(37, 6, 14, 14));
    EXPECT_TRUE(view.glyphImageName().isEmpty());

    view.refreshDownloadState(QNAudioPlayView::DownloadStateOnDisk);
    EXPECT_FALSE(view.isDownloadAnimating());
    EXPECT_EQ(view.glyphImageName(), QNVoiceArtwork::AudioImage);

    // A download that wrote nothing leaves the not-downloaded glyph.
    view.refreshDownloadState(QNAudioPlayView::DownloadStateDownloading);
    view.refreshDownloadState(QNAudioPlayView::DownloadStateNotDownloaded);
    EXPECT_FALSE(view.isDownloadAnimating());
    EXPECT_EQ(view.glyphImageName(), QNVoiceArtwork::NotDownloadedImage);
}

// Three controls in turn share one item, which carries the path and both images. The path decides
// whether the images are reused or made again.
TEST(VoicePlayViewTest, TheWaveformImagesAreMadeOnceAndReusedForTheSameRowAndFile)
{
    testsupport::TempDir dir;
    const QString path = recording(dir, 2.0);
    auto item = std::make_shared<QNAudioWaveImageItem>();
    QImage grey;
    {
        // The inner scope destroys this control before the next is built, so the next one can find
        // the images only in the item.
        ExpandedControl first(path, 0.25f, item);
        ASSERT_TRUE(testsupport::waitFor([&] { return first.waveformDrawn(); }));
        // Made fresh: drawn in the 64-pt plot centred on the 26-pt view.
        EXPECT_EQ(first.view.waveView()->totalWaveView()->totalFrame(), QRectF(0, -19, 195, 64));
        EXPECT_EQ(item->path(), path);
        grey = item->audioWaveImage();
        EXPECT_FALSE(grey.isNull());
        EXPECT_FALSE(item->audioIndicatWaveImage().isNull());
        EXPECT_EQ(first.view.waveView()->indicatWaveView()->width(), int(std::ceil(0.25 * 195)));
    }
    // Shown again: the kept images, at once, over the whole wave view.
    ExpandedControl again(path, 0.5f, item);
    // There is no waiting here on purpose: reused images must be in place when the constructor
    // returns, so that a row shown again does not flicker.
    ASSERT_TRUE(again.waveformDrawn());
    // A kept image is stretched over the wave view's own 195 × 26, while a fresh one was laid out
    // in the taller plot starting at -19, which is (26 - 64) / 2.
    EXPECT_EQ(again.view.waveView()->totalWaveView()->totalFrame(), QRectF(0, 0, 195, 26));
    EXPECT_EQ(again.view.waveView()->totalWaveView()->image(), grey);
    EXPECT_EQ(again.view.waveView()->indicatWaveView()->width(), int(std::ceil(0.5 * 195)));

    // Another file in the same row makes new images.
    const QString other = recording(dir, 1.5, QStringLiteral("other.wav"));
    ExpandedControl changed(other, 0, item);
    // Waits for the item's path and not for waveformDrawn(), because the item still holds the
    // first file's images when this control is made.
    ASSERT_TRUE(testsupport::waitFor([&] { return item->path() == other; }));
    // QImage compares contents, so this proves a new drawing and not just another handle on the
    // same one.
    EXPECT_NE(item->audioWaveImage(), grey);
}

TEST(VoicePlayViewTest, TheWaveformImageShowsTheRecordingsLoudPartsAndNotItsSilence)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("half.wav"));
    // The samples come from the function: the first 24000 of 48000 frames are zero and the rest
    // are a tone. The left half of the image should therefore be flat and the right half tall.
    voicetest::writeWav(path, 48000, {},
                        [](qint64 frame, int rate) { return frame < 24000 ? 0.0 : voicetest::tone(frame, rate); });
    ExpandedControl control(path);
    ASSERT_TRUE(testsupport::waitFor([&] { return control.waveformDrawn(); }));
    const QImage image = control.imageItem->audioWaveImage();
    const qreal ratio = image.devicePixelRatio();
    const double width = image.width() / ratio;
    // Counts the pixels in one column that are not fully transparent. The column is given in
    // points and multiplied by the device pixel ratio, so the test also holds on a high-density
    // screen. The rows returned are pixels, which is why the limits below are scaled too.
    auto opaqueRowsAt = [&](double x) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += qAlpha(image.pixel(int(x * ratio), y)) > 0 ? 1 : 0;
        return rows;
    };
    // Silence is a hairline at the middle; the loudest part reaches its peak.
    EXPECT_LE(opaqueRowsAt(width * 0.25), int(3 * ratio));
    // The columns at a quarter and at three quarters lie in the middle of the silence and of the
    // tone, away from the change between them. Two pixels are allowed for rounding at the top and
    // bottom.
    EXPECT_GE(opaqueRowsAt(width * 0.75), int(QNPlayWaveView::PlotHeight * QNPlayWaveView::PeakShare * ratio) - 2);
}

} // namespace
