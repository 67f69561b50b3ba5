// The preview window's player when a video fails to start: a failure before
// the first picture (GStreamer's video output can fail the first start of a
// process with "Internal data stream error") is tried once more and the user
// sees the video play; a second failure, or one after pictures were shown,
// is told in words.

#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewPanel.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the shared preview panel against a scripted player and checks what the user ends up seeing.
// The fixture's factory hands the panel a ScriptedPlayback, and the test keeps a raw pointer to
// count its starts. A click on the play button makes the panel call play(), whose outcome comes
// back through the callbacks from the event loop, so the test has to wait before it looks at
// picture, message and button. Each case states how the player fails and how many starts that may
// cost.
const QString StreamError = QStringLiteral("This file can't be played: Internal data stream error.");

// A player that behaves as the media back end does, one event-loop turn
// after each start: it fails the first `failures` starts of the file before
// any picture (stopping, then reporting), and otherwise plays pictures, of
// which it may fail after the first.
class ScriptedPlayback : public ZVMediaPlayback
{
public:
    struct Script
    {
        int failures = 0;
        bool failAfterFirstPicture = false;
    };
    explicit ScriptedPlayback(Script script) : m_script(script) {}

    void setSourceFile(const QString &path) override { m_path = path; }
    QString sourceFile() const override { return m_path; }
    void play() override
    {
        ++starts;
        m_playing = true;
        if (playingChanged)
            playingChanged(true);
        // The outcome is settled at the start, before anything is posted, so a later play() cannot
        // change it. The count drops on each start: with failures = 1 the first start sees 1 and
        // fails, the second sees 0 and plays.
        const bool fails = m_script.failures-- > 0;
        QMetaObject::invokeMethod(
            qApp,
            [this, fails] {
                if (fails) {
                    fail();
                    return;
                }
                QImage picture(32, 24, QImage::Format_RGB32);
                picture.fill(Qt::green);
                if (frameChanged)
                    frameChanged(picture);
                if (m_script.failAfterFirstPicture)
                    fail();
            },
            Qt::QueuedConnection);
    }
    void pause() override { stop(); }
    void stop() override
    {
        m_playing = false;
        if (playingChanged)
            playingChanged(false);
    }
    bool isPlaying() const override { return m_playing; }

    int starts = 0;

private:
    void fail()
    {
        // Stops before reporting, because the listener may call play() from within failed().
        // Stopping afterwards would mark that new start as not playing.
        stop();
        if (failed)
            failed(StreamError);
    }

    Script m_script;
    QString m_path;
    bool m_playing = false;
};

class OneItem : public ZVQuickLookPreviewItem
{
public:
    explicit OneItem(QString path) : m_path(std::move(path)) {}
    QString previewItemTitle() const override { return QStringLiteral("Holiday.mp4"); }
    QUrl previewItemURL() const override { return QUrl::fromLocalFile(m_path); }

private:
    QString m_path;
};

class OneVideo : public ZVQuickLookPreviewPanelController
{
public:
    explicit OneVideo(ZVQuickLookPreviewItemPtr item) : m_item(std::move(item)) {}
    bool acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *) override { return true; }
    void beginPreviewPanelControl(ZVQuickLookPreviewPanel *) override {}
    void endPreviewPanelControl(ZVQuickLookPreviewPanel *) override {}
    qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *) override { return 1; }
    ZVQuickLookPreviewItemPtr previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *, qint64) override
    {
        return m_item;
    }

private:
    ZVQuickLookPreviewItemPtr m_item;
};

struct RetryCase
{
    const char *name;
    ScriptedPlayback::Script script;
    bool plays;
    // Starts expected on one and the same player, the first one included, so 2 means exactly one
    // retry.
    int starts;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RetryCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuickLookMediaRetryTest : public ::testing::TestWithParam<RetryCase>
{
protected:
    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("Holiday.mp4"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The scripted player stores the path and never opens the file, so 64 zero bytes are
        // enough.
        file.write(QByteArray(64, '\0'));
        file.close();
        controller = std::make_unique<OneVideo>(std::make_shared<OneItem>(path));
        ZVQuickLookPreviewPanel::setMediaPlaybackFactory([this]() -> std::unique_ptr<ZVMediaPlayback> {
            auto made = std::make_unique<ScriptedPlayback>(GetParam().script);
            // Ownership goes to the caller with the return; this pointer only observes and is
            // valid as long as the panel keeps the player. A further call would replace it with a
            // player whose count begins at 0.
            player = made.get();
            return made;
        });
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed and no panel was asked for, hence the check. The
        // panel goes before the fixture's controller, and the next case gets a fresh one.
        if (ZVQuickLookPreviewPanel::sharedPreviewPanelExists())
            delete ZVQuickLookPreviewPanel::sharedPreviewPanel();
        // The factory captures this fixture, so it must not outlive it.
        ZVQuickLookPreviewPanel::setMediaPlaybackFactory({});
    }

    testsupport::TempDir dir;
    std::unique_ptr<OneVideo> controller;
    ScriptedPlayback *player = nullptr;
};

TEST_P(QuickLookMediaRetryTest, PlayShowsTheVideoOrSaysWhyNot)
{
    const RetryCase &c = GetParam();
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    panel->setPreviewController(controller.get());
    panel->makeKeyAndOrderFront();
    ASSERT_EQ(panel->previewKind(), ZVQuickLookPreviewPanel::PreviewKind::Media);
    auto *play = panel->findChild<QPushButton *>(QStringLiteral("playButton"));
    auto *frame = panel->findChild<QLabel *>(QStringLiteral("videoFrame"));
    auto *message = panel->findChild<QLabel *>(QStringLiteral("mediaMessage"));
    ASSERT_TRUE(play && frame && message);

    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_NE(player, nullptr);
    if (c.plays) {
        // Both conditions are needed: the start is counted inside play(), while its picture
        // arrives an event-loop turn later.
        ASSERT_TRUE(testsupport::waitFor([&] { return player->starts == c.starts && !frame->pixmap().isNull(); }));
        EXPECT_EQ(frame->pixmap().toImage().pixelColor(16, 12), QColor(Qt::green));
        EXPECT_TRUE(player->isPlaying());
        EXPECT_EQ(play->text(), platform::L(QStringLiteral("Pause")));
        EXPECT_TRUE(panel->mediaMessage().isEmpty());
        EXPECT_FALSE(message->isVisible());
    } else {
        ASSERT_TRUE(testsupport::waitFor([&] { return !panel->mediaMessage().isEmpty(); }));
        EXPECT_EQ(panel->mediaMessage(), StreamError);
        EXPECT_TRUE(message->isVisible());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(play->text(), platform::L(QStringLiteral("Play")));
    }
    // Nothing more is started behind the user's back.
    QCoreApplication::processEvents();
    // A second pass delivers what the first one may have posted, such as the outcome of one start
    // too many.
    QCoreApplication::processEvents();
    EXPECT_EQ(player->starts, c.starts);
    EXPECT_EQ(player->sourceFile(), panel->mediaPath());
}

// Traced for EveryStartFails: failures goes from 99 to 98 to 97, so the panel gives up after two
// starts although the script would go on failing. In FailsAfterAPicture the picture comes first
// and the failure follows in the same turn, so the count stays at 1.
INSTANTIATE_TEST_SUITE_P(Starts, QuickLookMediaRetryTest,
                         ::testing::Values(RetryCase{"PlaysAtOnce", {0, false}, true, 1},
                                           RetryCase{"FirstStartFailsBeforeAPicture", {1, false}, true, 2},
                                           RetryCase{"EveryStartFails", {99, false}, false, 2},
                                           RetryCase{"FailsAfterAPicture", {0, true}, false, 1}),
                         testsupport::CaseName());

} // namespace
