// Pictures of the recording bubble and of the voice player in each state,
// written to build/screenshots/ for a person to look at; each test also
// checks that the picture shows what it should where it should.

#include "VoiceTestSupport.h"
#include "support/TestSupport.h"
#include "voice/QNAudioPlayView.h"
#include "voice/QNRecordBubbleView.h"
#include "voice/QNWaveImageView.h"

#include <QPalette>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A light backdrop like the note list's, for views that draw no background.
const QColor ListColor(0xf4, 0xf5, 0xf7);
// The blue of an expanded note, under its voice player.
const QColor NoteColor(0x4a, 0x90, 0xe2);

std::unique_ptr<QWidget> backdrop(QSize size, const QColor &color = ListColor)
{
    auto widget = std::make_unique<QWidget>();
    QPalette palette;
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->resize(size);
    return widget;
}

// A voice-like level: syllables that rise and fall.
float speechLevel(int buffer)
{
    return float(0.04 + 0.08 * std::fabs(std::sin(buffer * 0.37)) * (0.6 + 0.4 * std::sin(buffer * 0.05)));
}

bool hasBlue(const QImage &image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 180 && c.red() < 140)
                return true;
        }
    return false;
}

TEST(VoiceScreenshotTest, TheBubbleInItsCompactAndTallForms)
{
    for (bool tall : {false, true}) {
        auto back = backdrop(QSize(280, 645));
        auto *view = new QNRecordBubbleView(back.get());
        view->setGeometry(0, 0, 280, 645);
        back->show();
        view->showBubble();
        ASSERT_TRUE(testsupport::waitFor([&] { return !view->isAnimating(); }));
        std::vector<float> samples(512);
        for (int b = 0; b < 120; ++b) {
            std::fill(samples.begin(), samples.end(), speechLevel(b));
            view->updateBufferWithBufferSizeCurrentTime(samples.data(), quint32(samples.size()), 9.0);
        }
        if (tall)
            view->setText(QStringLiteral("Pick up the parcel at the post office before six, and call Anna about "
                                         "Saturday"));
        const QImage shot = back->grab(QRect(0, 345, 280, 300)).toImage();
        ASSERT_TRUE(shot.save(voicetest::screenshotPath(
            QString::fromLatin1(tall ? "voice-bubble-tall.png" : "voice-bubble-compact.png"))));
        // The bubble's blue is where its frame is, and not far beside it.
        const QRectF frame = view->bubbleFrameInView().translated(0, -345);
        EXPECT_TRUE(hasBlue(shot, frame.adjusted(10, 10, -10, -10).toRect()));
        EXPECT_FALSE(hasBlue(shot, QRect(0, 0, 8, 40)));
    }
}

TEST(VoiceScreenshotTest, TheVoicePlayerInEachState)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("voice.wav"));
    voicetest::writeWav(path, 16000 * 4, {}, [](qint64 frame, int rate) {
        return voicetest::tone(frame, rate) * std::fabs(std::sin(double(frame) / rate * 3.1));
    });
    struct State
    {
        const char *file;
        bool expanded;
        bool enable;
        quint64 download;
        float progress;
    };
    const State states[] = {
        {"voice-player-on-disk.png", false, true, 0, 0},        {"voice-player-disabled.png", false, false, 0, 0},
        {"voice-player-not-downloaded.png", false, true, 2, 0}, {"voice-player-downloading.png", false, true, 1, 0},
        {"voice-player-playing.png", true, true, 0, 0.4f},
    };
    for (const State &s : states) {
        const QColor color = s.expanded ? NoteColor : ListColor;
        auto back = backdrop(QSize(400, 40), color);
        auto *view = new QNAudioPlayView(back.get());
        view->setGeometry(10, 7, 81, 26);
        view->setEnable(s.enable);
        back->show();
        view->refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(
            QUrl::fromLocalFile(path), s.expanded, s.progress, std::make_shared<QNAudioWaveImageItem>(), s.download);
        if (s.download == QNAudioPlayView::DownloadStateDownloading)
            view->refreshDownloadState(s.download);
        if (s.expanded) {
            view->resize(int(std::lround(view->viewWidth())), 26);
            ASSERT_TRUE(testsupport::waitFor(
                [&] { return view->waveView() && !view->waveView()->totalWaveView()->image().isNull(); }));
            view->setProgress(s.progress);
        }
        const QImage shot = back->grab().toImage();
        ASSERT_TRUE(shot.save(voicetest::screenshotPath(QString::fromLatin1(s.file))));
        // The play or pause icon is drawn at (7, 6) in the control.
        bool iconDrawn = false;
        for (int y = 13; y < 27 && !iconDrawn; ++y)
            for (int x = 17; x < 31 && !iconDrawn; ++x)
                iconDrawn = std::abs(shot.pixelColor(x, y).lightness() - color.lightness()) > 40;
        EXPECT_TRUE(iconDrawn) << s.file;
    }
}

} // namespace
