// The player bar on its own, offscreen: the time text, the switch images and
// the repeat cycle, seeking by press, drag and release (beyond the end too),
// the window-drag limit, the title's scrolling step by step, the volume
// control, and the state dictionaries of the host applied to the bar with
// the requests the bar sends back.

#include "common/TDSettingsKeys.h"
#include "media/ZVAudioPlayerView.h"
#include "media/ZVAudioPlayerViewController.h"
#include "media/ZVPlayButton.h"
#include "media/ZVPlayerTextField.h"
#include "media/ZVPlayerTitleField.h"
#include "media/ZVVolumeView.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Progress and duration are in seconds; the flag chooses the remaining time in place of the total.
struct TimeCase
{
    const char *name;
    double progress;
    double duration;
    bool left;
    const char *text;
};

class PlayerBarTimeTextTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(PlayerBarTimeTextTest, TheTimeTextShowsElapsedAndTotalOrRemaining)
{
    const TimeCase &c = GetParam();
    EXPECT_EQ(ZVAudioPlayerView::timeText(c.progress, c.duration, c.left), QString::fromUtf8(c.text));
}

// Remaining is duration less progress: 200 - 65 = 135, shown as -2:15. Hours appear only when
// needed, as 3723 = 3600 + 2 * 60 + 3 gives 1:02:03. Without a duration the elapsed 12 seconds are
// not shown either, only 0:00.
INSTANTIATE_TEST_SUITE_P(Times, PlayerBarTimeTextTest,
                         ::testing::Values(TimeCase{"total", 65, 200, false, "1:05 / 3:20"},
                                           TimeCase{"remaining", 65, 200, true, "1:05 / -2:15"},
                                           TimeCase{"no duration", 12, 0, false, "0:00"},
                                           TimeCase{"no duration remaining", 12, 0, true, "0:00"},
                                           TimeCase{"hours", 185, 3723, false, "3:05 / 1:02:03"},
                                           TimeCase{"start", 0, 59, true, "0:00 / -0:59"}),
                         testsupport::CaseName());

// A row ties a mode to the picture shown for it and to the mode that a click leads to.
struct SwitchCase
{
    const char *name;
    qint64 repeat;
    const char *repeatImage;
    qint64 next;
};

class PlayerBarSwitchTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(PlayerBarSwitchTest, TheRepeatSwitchShowsItsImageAndCyclesNoneAllOne)
{
    const SwitchCase &c = GetParam();
    EXPECT_EQ(ZVAudioPlayerView::repeatImageName(c.repeat), QString::fromUtf8(c.repeatImage));
    EXPECT_EQ(ZVAudioPlayerView::nextRepeat(c.repeat), c.next);
}

// A mode outside 0 to 2, such as 7, has no picture and leads to 0, so one click brings the cycle
// back to a known state.
INSTANTIATE_TEST_SUITE_P(Switches, PlayerBarSwitchTest,
                         ::testing::Values(SwitchCase{"none", 0, "audio_repeat_none", 1},
                                           SwitchCase{"all", 1, "audio_repeat_all", 2},
                                           SwitchCase{"one", 2, "audio_repeat_one", 0},
                                           SwitchCase{"unknown", 7, "", 0}),
                         testsupport::CaseName());

TEST(PlayerBarSwitchImages, TheShuffleSwitchShowsOnOrOff)
{
    EXPECT_EQ(ZVAudioPlayerView::shuffleImageName(true), QStringLiteral("audio_shuffle_on"));
    EXPECT_EQ(ZVAudioPlayerView::shuffleImageName(false), QStringLiteral("audio_shuffle_off"));
}

// The mouse position, the offset at which the window was gripped, and the window origin that must
// come out.
struct DragCase
{
    const char *name;
    QPoint mouse;
    QPoint offset;
    int windowHeight;
    QPoint origin;
};

class PlayerBarWindowDragTest : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(PlayerBarWindowDragTest, DraggingTheBarMovesTheWindowButKeepsTheBarOnScreen)
{
    const DragCase &c = GetParam();
    // The last argument, 67, is the height of the bar that must stay reachable.
    EXPECT_EQ(ZVAudioPlayerView::windowOriginForDrag(c.mouse, c.offset, 0, c.windowHeight, 67), c.origin);
}

// The origin is mouse less offset, with y held at 67 - windowHeight or more. For a height of 700
// the limit is -633: 17 - 650 just meets it, while 2 - 680 = -678 is pulled back to it. A height
// of 300 has its limit at -233, so 200 passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Drags, PlayerBarWindowDragTest,
    ::testing::Values(DragCase{"down and right", QPoint(500, 600), QPoint(100, 650), 700, QPoint(400, -50)},
                      DragCase{"at the limit", QPoint(500, 17), QPoint(100, 650), 700, QPoint(400, -633)},
                      DragCase{"beyond the limit", QPoint(500, 2), QPoint(100, 680), 700, QPoint(400, -633)},
                      DragCase{"low window", QPoint(10, 300), QPoint(10, 100), 300, QPoint(0, 200)}),
    testsupport::CaseName());

// The bar at its made size with a recording delegate.
class RecordingDelegate : public ZVAudioPlayerViewDelegate
{
public:
    // Each call is kept and not just the last, so a test can also show that a request was not sent
    // twice or too early.
    QList<double> seeks;
    QList<double> volumes;
    // All buttons write to one list, so the order between different buttons can be checked as
    // well.
    QStringList actions;
    void seekAction(double seconds) override { seeks << seconds; }
    void volumeChanged(double volume) override { volumes << volume; }
    void closeAction(QObject *) override { actions << QStringLiteral("close"); }
    void playAction(QObject *) override { actions << QStringLiteral("play"); }
    void prevAction(QObject *) override { actions << QStringLiteral("prev"); }
    void nextAction(QObject *) override { actions << QStringLiteral("next"); }
};

class PlayerBarViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A registered default is only a fallback: a value set by a test hides it, and removing
        // that value brings it back. Seeking needs this permission as well as the bar's own
        // seekable flag set below.
        platform::UserDefaults::standard().registerDefaults({{TDSettingsKeys::AudioPlayerAllowSeek, true}});
        bar = std::make_unique<ZVAudioPlayerView>(QRectF(0, 0, 1035, 67));
        bar->setDelegate(&delegate);
        bar->setSeekable(true);
        // With 200 seconds, half of the progress bar stands for 100.
        bar->setDuration(200);
        bar->show();
    }

    // A point on the progress bar at this many points from its left end.
    QPointF onBar(double x) const
    {
        // The distance is not limited to the bar's width, so tests can point far beyond either
        // end, as with 5000 or -300.
        const QRectF r = bar->progressBarRect();
        return QPointF(r.left() + x, r.center().y());
    }

    // Declared before the bar so that it is destroyed after it; the bar is given a plain pointer
    // to this object.
    RecordingDelegate delegate;
    std::unique_ptr<ZVAudioPlayerView> bar;
};

TEST_F(PlayerBarViewTest, TheBarLaysOutItsPartsAtTheirFrames)
{
    // These frames are in the bar's own coordinates, whose y runs from the bottom. Real mouse
    // events need them flipped first, as the speaker tests do.
    EXPECT_EQ(bar->frameOf(bar->repeatButton()), QRectF(15, 24, 20, 16));
    EXPECT_EQ(bar->frameOf(bar->prevButton()), QRectF(42, 5, 49, 53));
    EXPECT_EQ(bar->frameOf(bar->playButton()), QRectF(91, 5, 53, 53));
    EXPECT_EQ(bar->frameOf(bar->nextButton()), QRectF(144, 5, 49, 53));
    EXPECT_EQ(bar->frameOf(bar->shuffleButton()), QRectF(200, 26, 18, 12));
    EXPECT_EQ(bar->frameOf(bar->titleField()), QRectF(316, 37, 569, 16));
    EXPECT_EQ(bar->progressBarRect(), QRectF(316, 18, 659, 6));
    EXPECT_EQ(bar->frameOf(bar->closeButton()), QRectF(995, 0, 40, 67));
    // The time text keeps its right edge 58 points from the bar's right end.
    const QRectF time = bar->frameOf(bar->durationField());
    // The width of the text depends on the font, so only its right edge is fixed, and that within
    // a point.
    EXPECT_NEAR(time.right(), 1035 - 58, 1.0);

    // The extra 265 points go to the title, 569 + 265 = 834, and push the close button from 995 to
    // 1260. The close button also takes on the new height.
    bar->resize(1300, 80);
    EXPECT_EQ(bar->frameOf(bar->closeButton()), QRectF(1260, 0, 40, 80));
    EXPECT_EQ(bar->frameOf(bar->titleField()), QRectF(316, 37, 834, 16));
}

TEST_F(PlayerBarViewTest, ASeekPressDragAndReleaseRequestsThePositionOfTheRelease)
{
    const double width = bar->progressBarRect().width();
    bar->pressAt(onBar(width / 4), QPoint());
    EXPECT_TRUE(bar->mouseDownInBar());
    // One press serves one purpose: a press that starts a seek must not drag the window too.
    EXPECT_FALSE(bar->canMoveWindow());
    bar->dragTo(onBar(width / 2), QPoint());
    // Half of the width is half of 200 seconds. The progress and the time text follow the mouse at
    // once, before the player has been asked for anything.
    EXPECT_DOUBLE_EQ(bar->progress(), 100);
    EXPECT_EQ(bar->shownTimeText(), QStringLiteral("1:40 / 3:20"));
    EXPECT_TRUE(delegate.seeks.isEmpty()) << "nothing is sent while dragging";
    bar->releaseAt(onBar(width / 2));
    // The count is asserted, not just expected, because reading the first entry of an empty list
    // would be invalid.
    ASSERT_EQ(delegate.seeks.size(), 1);
    EXPECT_DOUBLE_EQ(delegate.seeks.first(), 100);
    // The knob stays where it was released until the player catches up.
    EXPECT_TRUE(bar->waitForSeeking());
    EXPECT_TRUE(bar->mouseDownInBar());
    EXPECT_TRUE(bar->hasPendingClean());
    // The drawn width is cut to whole points: 659 / 2 = 329.5 becomes 329.
    EXPECT_DOUBLE_EQ(bar->playedWidthToDraw(), std::trunc(width / 2));
}

TEST_F(PlayerBarViewTest, ReleasingBeyondTheEndRequestsExactlyTheDuration)
{
    bar->pressAt(onBar(10), QPoint());
    // The position is held to the duration while dragging already, so the text never shows more
    // than the total.
    bar->dragTo(onBar(5000), QPoint());
    EXPECT_DOUBLE_EQ(bar->progress(), 200);
    bar->releaseAt(onBar(5000));
    ASSERT_EQ(delegate.seeks.size(), 1);
    EXPECT_DOUBLE_EQ(delegate.seeks.first(), 200);
}

TEST_F(PlayerBarViewTest, ReleasingBeforeTheStartRequestsZero)
{
    bar->pressAt(onBar(10), QPoint());
    // The release alone decides the position: there is no drag in between, and -300 is held to 0.
    bar->releaseAt(onBar(-300));
    ASSERT_EQ(delegate.seeks.size(), 1);
    EXPECT_DOUBLE_EQ(delegate.seeks.first(), 0);
}

TEST_F(PlayerBarViewTest, APressOnTheBarDoesNothingWhenSeekingIsNotAllowed)
{
    // The bar's own seekable flag is still on from the set-up, so this setting alone has to stop
    // the seek.
    platform::UserDefaults::standard().setBoolForKey(false, TDSettingsKeys::AudioPlayerAllowSeek);
    bar->pressAt(onBar(100), QPoint());
    EXPECT_FALSE(bar->mouseDownInBar());
    EXPECT_FALSE(bar->canMoveWindow()) << "the scrubbing area never drags the window";
    bar->releaseAt(onBar(100));
    EXPECT_TRUE(delegate.seeks.isEmpty());
    // The settings are shared between tests, so the value must go again for the registered one to
    // count. The checks above don't end the test when they fail, so this line is still reached.
    platform::UserDefaults::standard().removeObjectForKey(TDSettingsKeys::AudioPlayerAllowSeek);
}

TEST_F(PlayerBarViewTest, TheKnobGivesWayToTheProgressOnceItCatchesUpOrAfterTheDelay)
{
    const double width = bar->progressBarRect().width();
    bar->pressAt(onBar(width / 2), QPoint());
    bar->releaseAt(onBar(width / 2));
    // At 10 of 200 seconds the player is still far from the requested 100, so the knob keeps the
    // drawn width at the release point and doesn't jump back.
    bar->setProgress(10);
    // Starts as true so that the false below must have been written by the call.
    bool ended = true;
    EXPECT_DOUBLE_EQ(bar->playedWidthToDraw(&ended), std::trunc(width / 2));
    EXPECT_FALSE(ended);
    // The player has now reached the requested position, and the same query reports that the wait
    // is over.
    bar->setProgress(100);
    bar->playedWidthToDraw(&ended);
    EXPECT_TRUE(ended);
    // Without a catch-up the delayed clean-up ends the press.
    bar->setProgress(0);
    // Called directly in place of waiting for the delay. Afterwards the drawn width follows the
    // progress again, here 0.
    bar->cleanmouseDownWidth();
    EXPECT_FALSE(bar->mouseDownInBar());
    EXPECT_DOUBLE_EQ(bar->playedWidthToDraw(), 0);
}

TEST_F(PlayerBarViewTest, ADurationOfZeroDrawsNoPlayedPart)
{
    // The played share is progress by duration, so 30 seconds of 0 would divide by zero; the bar
    // has to answer with a width of 0.
    bar->setDuration(0);
    bar->setProgress(30);
    EXPECT_DOUBLE_EQ(bar->playedWidthToDraw(), 0);
    EXPECT_EQ(bar->shownTimeText(), QStringLiteral("0:00"));
}

TEST_F(PlayerBarViewTest, ClickingTheTimeTextSwitchesToTheRemainingTimeAndRemembersIt)
{
    bar->setProgress(65);
    // Read and not assumed, since the choice is kept in the settings and an earlier test or run
    // may have left either value.
    const bool before = bar->showLeftDuration();
    const QPointF time = bar->frameOf(bar->durationField()).center();
    bar->pressAt(time, QPoint());
    bar->releaseAt(time);
    EXPECT_NE(bar->showLeftDuration(), before);
    EXPECT_EQ(platform::UserDefaults::standard().boolForKey(TDSettingsKeys::AudioPlayerShowLeftDuration),
              bar->showLeftDuration());
    // Both outcomes are spelled out because the starting side isn't fixed; 200 - 65 = 135 gives
    // the 2:15.
    EXPECT_EQ(bar->shownTimeText(),
              bar->showLeftDuration() ? QStringLiteral("1:05 / -2:15") : QStringLiteral("1:05 / 3:20"));
}

TEST_F(PlayerBarViewTest, RepeatClicksPostOneNotificationEachWithTheNextMode)
{
    QList<qint64> posted;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, QStringLiteral("AudioPlayerRepeatChangeNotification"), nullptr,
        [&](const platform::Notification &note) {
            // The new mode travels inside the user info under this key.
            posted << note.userInfo.value(QStringLiteral("object")).toLongLong();
        });
    // The observer is already listening here, so the exact list checked below also shows that
    // setting the mode from code posts nothing; only clicks do.
    bar->setRepeat(0);
    const QPointF repeat = bar->frameOf(bar->repeatButton()).center();
    for (int i = 0; i < 3; ++i) {
        bar->pressAt(repeat, QPoint());
        bar->releaseAt(repeat);
    }
    // Each click starts from the mode left by the one before, and the third closes the circle back
    // to 0.
    EXPECT_EQ(posted, (QList<qint64>{1, 2, 0}));
    EXPECT_EQ(bar->shownRepeatImageName(), QStringLiteral("audio_repeat_none"));
}

TEST_F(PlayerBarViewTest, AShuffleClickFlipsTheSwitchAndPostsIt)
{
    QList<bool> posted;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, QStringLiteral("AudioPlayerShuffleChangeNotification"), nullptr,
        [&](const platform::Notification &note) { posted << note.userInfo.value(QStringLiteral("object")).toBool(); });
    const QPointF shuffle = bar->frameOf(bar->shuffleButton()).center();
    bar->pressAt(shuffle, QPoint());
    bar->releaseAt(shuffle);
    // Exactly one entry shows both that the switch began as off and that press and release
    // together count as a single click.
    EXPECT_EQ(posted, QList<bool>{true});
    EXPECT_EQ(bar->shownShuffleImageName(), QStringLiteral("audio_shuffle_on"));
}

TEST_F(PlayerBarViewTest, APressOnAnEmptyPartArmsTheWindowDrag)
{
    // The point lies above the progress bar, which ends at y 24, and above the title, which ends
    // at y 53, so no part claims the press.
    bar->pressAt(QPointF(600, 60), QPoint(600, 60));
    EXPECT_TRUE(bar->canMoveWindow());
    bar->releaseAt(QPointF(600, 60));
    // The release has to disarm the drag, or later mouse moves would pull the window along.
    EXPECT_FALSE(bar->canMoveWindow());
}

TEST_F(PlayerBarViewTest, AClickOnTheSpeakerOpensTheVolumeControlWhoseChangesReachTheDelegate)
{
    // Set before the control opens, so that the control can be seen to take over the bar's value.
    bar->setVolume(40);
    // A real click, where the user sees the speaker: it must not reach the close button.
    const QRectF speaker = platform::Geometry::flipped(bar->speakerAreaRect(), bar->height());
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, speaker.center().toPoint());
    EXPECT_TRUE(delegate.actions.isEmpty()) << delegate.actions.join(QLatin1Char(',')).toStdString();
    // The view and its popover exist for certain only after the click, so both are asserted before
    // they are used.
    ASSERT_NE(bar->volumeView(), nullptr);
    ASSERT_NE(bar->popover(), nullptr);
    EXPECT_TRUE(bar->popover()->isVisible());
    EXPECT_DOUBLE_EQ(bar->volumeView()->volume(), 40);
    EXPECT_FALSE(bar->speakerAreaRect().intersects(bar->frameOf(bar->closeButton())));

    const QRectF level = bar->volumeView()->barRect();
    // Three quarters of the level bar's width stand for 75.
    bar->volumeView()->pressAt(QPointF(level.left() + level.width() * 3 / 4, level.center().y()));
    bar->volumeView()->release();
    // One entry only: the press reports the change, and the release adds nothing.
    EXPECT_EQ(delegate.volumes, (QList<double>{75}));
}

// The bar runs along the bottom of the main window to its right edge, where
// the speaker is: the volume control opens above it, wholly inside the window.
TEST(PlayerBarInWindow, TheVolumeControlOpensWhollyInsideTheWindow)
{
    QWidget window;
    window.resize(1100, 600);
    window.move(40, 40);
    // Declared after the window so that it is destroyed first. As a child it then leaves its
    // parent in time, and the window doesn't delete an object on the stack.
    ZVAudioPlayerView bar(QRectF(0, 0, 1035, 67), &window);
    // Puts the bar at x 65 and y 533, flush with the right and bottom edges, where a popup has the
    // least room to open.
    bar.setGeometry(1100 - 1035, 600 - 67, 1035, 67);
    window.show();
    // Screen positions are dependable only once the window is really shown, and everything below
    // compares screen positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRectF speaker = platform::Geometry::flipped(bar.speakerAreaRect(), bar.height());
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, speaker.center().toPoint());
    ASSERT_NE(bar.popover(), nullptr);
    ASSERT_TRUE(bar.popover()->isVisible());
    // The popup's geometry can be compared with the window's directly, as both are in screen
    // coordinates.
    const QRect popup = bar.popover()->geometry();
    EXPECT_TRUE(window.geometry().contains(popup))
        << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height();
    // Still above the speaker, near it.
    const QPoint speakerTop = bar.mapToGlobal(QPoint(int(speaker.center().x()), int(speaker.top())));
    // QRect's bottom is the last row inside, one less than top plus height. The added 1 makes the
    // popup end exactly where the speaker begins.
    EXPECT_EQ(popup.bottom() + 1, speakerTop.y());
    // The popup may be shifted left to stay inside the window, but must still span the middle of
    // the speaker.
    EXPECT_LE(popup.left(), speakerTop.x());
    EXPECT_GE(popup.right(), speakerTop.x());
}

TEST_F(PlayerBarViewTest, TheButtonsReachTheDelegate)
{
    bar->playButton()->click();
    bar->prevButton()->click();
    bar->nextButton()->click();
    bar->closeButton()->click();
    EXPECT_EQ(delegate.actions, (QStringList{QStringLiteral("play"), QStringLiteral("prev"), QStringLiteral("next"),
                                             QStringLiteral("close")}));
}

// ---- The title field ----

TEST(PlayerTitleField, ATitleThatFitsNeverScrolls)
{
    ZVPlayerTitleField field(QRectF(0, 0, 569, 16));
    field.setTitleArtist(QStringLiteral("Short"), QStringLiteral("Band"));
    // Entering with the mouse starts the scrolling only if the text is wider than the field, here
    // 569 points.
    field.mouseEntered();
    EXPECT_FALSE(field.isScrolling());
    EXPECT_EQ(field.text(), QStringLiteral("Short Band"));
}

TEST(PlayerTitleField, ALongTitleWaitsTwentyStepsThenMovesAndLoopsWithAGap)
{
    ZVPlayerTitleField field(QRectF(0, 0, 60, 16));
    field.setTitleArtist(QStringLiteral("A rather long title that cannot fit"), QStringLiteral("Somebody"));
    // Text width depends on the font, so the test first makes sure that the title really is too
    // long; otherwise nothing below would move.
    ASSERT_GT(field.textWidth(), 60);
    field.mouseEntered();
    ASSERT_TRUE(field.isScrolling());
    EXPECT_EQ(field.delayCount(), 20);
    // The steps are called by hand, without waiting for a timer. The first 20 only use up the
    // delay, and the 21st makes the first move of one point.
    for (int i = 0; i < 20; ++i)
        field.scrollStep();
    EXPECT_EQ(field.xOffset(), 0) << "0.88 s of waiting";
    field.scrollStep();
    EXPECT_EQ(field.xOffset(), -1);
    // Held while the button is down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the field already counts as held when the next step is made.
    QCoreApplication::sendEvent(&field, &press);
    field.scrollStep();
    EXPECT_EQ(field.xOffset(), -1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &release);
    // Once the whole text has gone by, it comes back in after the gap.
    for (int i = 0; i < 5000 && field.xOffset() <= 0; ++i)
        field.scrollStep();
    // The offset runs down to the left and turns positive only when the text starts over at the
    // right. The loop's limit of 5000 steps turns a text that never returns into a failed check
    // and not an endless run.
    EXPECT_EQ(field.xOffset(), ZVPlayerTitleField::Gap);
    // Leaving stops the movement and puts the text back to its start, so it doesn't rest half
    // scrolled.
    field.mouseExited();
    EXPECT_FALSE(field.isScrolling());
    EXPECT_EQ(field.xOffset(), 0);
}

TEST(PlayerTitleField, ScrollingMovesAboutTwentyTwoPointsASecond)
{
    ZVPlayerTitleField field(QRectF(0, 0, 40, 16));
    field.setTitleArtist(QStringLiteral("A title far too long for forty points"), QString());
    field.mouseEntered();
    // One second of steps after the wait.
    const int steps = int(1.0 / ZVPlayerTitleField::Speed);
    for (int i = 0; i < ZVPlayerTitleField::DelaySteps + steps; ++i)
        field.scrollStep();
    // At one point a step the offset is -22, which lies within the 1.0 allowed around 22.7.
    EXPECT_NEAR(-field.xOffset(), 22.7, 1.0);
}

TEST(PlayerTitleField, AnEmptyTitleAndArtistShowNothing)
{
    ZVPlayerTitleField field(QRectF(0, 0, 100, 16));
    field.setTitleArtist(QString(), QString());
    // With both parts empty the joining space is left out too.
    EXPECT_TRUE(field.text().isEmpty());
    field.setTitleArtist(QStringLiteral("X"), QString());
    // With only the artist missing the joining space stays, so the text ends in a blank.
    EXPECT_EQ(field.text(), QStringLiteral("X "));
}

// ---- The volume control ----

class RecordingVolume : public ZVVolumeViewDelegate
{
public:
    // Repeated values are kept, so a test sees each report even if the volume did not change.
    QList<double> values;
    void volumeViewValueChanged(double volume) override { values << volume; }
};

TEST(PlayerVolumeView, PressesAndDragsOnTheBarSetTheVolumeWithinZeroAndHundred)
{
    ZVVolumeView view(QRectF(0, 0, 110, 20));
    RecordingVolume delegate;
    view.setDelegate(&delegate);
    const QRectF bar = view.barRect();
    // The bar covers x 20 to 90 and y 4 to 12 of the view; the positions used below are measured
    // against this.
    EXPECT_EQ(bar, QRectF(20, 4, 70, 8));
    view.pressAt(QPointF(bar.left(), 8));
    view.release();
    view.pressAt(QPointF(bar.right(), 8));
    view.dragTo(QPointF(500, 8));
    view.dragTo(QPointF(-50, 8));
    view.release();
    // Each press and drag reports once and the releases not at all. The drag to 500 is held to 100
    // and reported again although the value was 100 already; the one to -50 is held to 0.
    EXPECT_EQ(delegate.values, (QList<double>{0, 100, 100, 0}));
}

TEST(PlayerVolumeView, APressOutsideTheBarChangesNothingButADragIntoItDoes)
{
    ZVVolumeView view(QRectF(0, 0, 110, 20));
    RecordingVolume delegate;
    view.setDelegate(&delegate);
    // Setting the volume from code isn't reported back, as the empty list below shows. This keeps
    // the host's own updates from returning as requests.
    view.setVolume(40);
    view.pressAt(QPointF(5, 18));
    EXPECT_TRUE(delegate.values.isEmpty());
    // The earlier press missed the bar but still began a drag. At x 55 the share is (55 - 20) / 70
    // = 0.5, so 50 is reported.
    view.dragTo(QPointF(55, 8));
    ASSERT_EQ(delegate.values.size(), 1);
    EXPECT_DOUBLE_EQ(delegate.values.first(), 50);
}

// ---- The controller ----

class PlayerBarControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One observer takes all five requests into a single list, so a test can check their order
        // and number by index.
        for (const char *name :
             {"AudioPlayerSeekNotification", "AudioPlayPauseNotification", "AudioPlayPreviousNotification",
              "AudioPlayNextNotification", "AudioPlayerVolumeChangeNotification"})
            platform::NotificationCenter::defaultCenter().addObserver(
                &owner, QString::fromLatin1(name), nullptr, [this](const platform::Notification &note) {
                    // The payload is kept as a plain variant because its form differs: a map for
                    // most requests, a bare number for the volume.
                    posted.append({note.name, note.userInfo.value(QStringLiteral("object"))});
                });
        controller.setSerialNumber(QStringLiteral("SERIAL-1"));
    }

    QObject owner;
    QList<std::pair<QString, QVariant>> posted;
    ZVAudioPlayerViewController controller;
};

TEST_F(PlayerBarControllerTest, AStateDictionaryFillsTheBar)
{
    // A plain red picture can be recognised by one pixel even after it has been scaled or placed.
    QImage artwork(20, 20, QImage::Format_RGB32);
    artwork.fill(Qt::red);
    controller.updatePlayer({{QStringLiteral("status"), QStringLiteral("startplaying")},
                             {QStringLiteral("title"), QStringLiteral("Morning")},
                             {QStringLiteral("artist"), QStringLiteral("Band")},
                             {QStringLiteral("duration"), 215},
                             {QStringLiteral("repeat"), 2},
                             {QStringLiteral("shuffle"), true},
                             {QStringLiteral("artwork"), artwork}});
    ZVAudioPlayerView *bar = controller.playerView();
    EXPECT_EQ(controller.view()->size(), QSize(1035, 67));
    EXPECT_EQ(bar->titleField()->text(), QStringLiteral("Morning Band"));
    EXPECT_DOUBLE_EQ(bar->duration(), 215);
    // The dictionary holds no position, so a song that is just starting stands at 0.
    EXPECT_DOUBLE_EQ(bar->progress(), 0);
    EXPECT_EQ(bar->shownRepeatImageName(), QStringLiteral("audio_repeat_one"));
    EXPECT_EQ(bar->shownShuffleImageName(), QStringLiteral("audio_shuffle_on"));
    // While a song is only starting, the button still offers play. The pause picture comes with
    // the status "playing" below.
    EXPECT_EQ(controller.playButtonImageName(), QStringLiteral("audio_play"));
    EXPECT_EQ(bar->albumImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(bar->hideProgress());

    // This dictionary leaves out the artwork, so the red picture gives way to a placeholder and
    // the picture is not empty.
    controller.updatePlayer({{QStringLiteral("status"), QStringLiteral("playing")},
                             {QStringLiteral("title"), QStringLiteral("Morning")},
                             {QStringLiteral("artist"), QStringLiteral("Band")},
                             {QStringLiteral("duration"), 215},
                             {QStringLiteral("position"), 42},
                             {QStringLiteral("volume"), 30}});
    EXPECT_EQ(controller.playButtonImageName(), QStringLiteral("audio_pause"));
    EXPECT_DOUBLE_EQ(bar->progress(), 42);
    EXPECT_DOUBLE_EQ(bar->volume(), 30);
    // Here title and artist are joined by a dash, while the title field joins them with a space.
    EXPECT_TRUE(controller.displayedText().contains(QStringLiteral("Morning - Band")));
    EXPECT_FALSE(bar->albumImage().isNull()) << "the placeholder without artwork";
}

TEST_F(PlayerBarControllerTest, AStoppedStatusHidesTheProgressAndPictureButKeepsTheTitle)
{
    controller.updatePlayer({{QStringLiteral("status"), QStringLiteral("playing")},
                             {QStringLiteral("title"), QStringLiteral("Morning")},
                             {QStringLiteral("artist"), QStringLiteral("Band")},
                             {QStringLiteral("duration"), 215},
                             {QStringLiteral("position"), 42}});
    // Stopping follows a playing state with values for duration and position, so the test shows
    // that these are cleared and not just never set.
    controller.updatePlayer({{QStringLiteral("status"), QStringLiteral("stopped")},
                             {QStringLiteral("title"), QStringLiteral("Morning")},
                             {QStringLiteral("artist"), QStringLiteral("Band")}});
    ZVAudioPlayerView *bar = controller.playerView();
    EXPECT_TRUE(bar->hideProgress());
    // No picture at all, unlike a playing song without artwork, which gets the placeholder.
    EXPECT_TRUE(bar->albumImage().isNull());
    EXPECT_EQ(bar->shownTimeText(), QStringLiteral("0:00"));
    EXPECT_EQ(bar->titleField()->text(), QStringLiteral("Morning Band"));
}

TEST_F(PlayerBarControllerTest, WordsOnWhyNothingIsHeardShowUnderTheProgressUntilClearedOrLeftOut)
{
    const QString why = QStringLiteral("No sound output device was found: songs play silently.");
    // The same map is changed and sent again below, so only the message key differs between the
    // three updates.
    QVariantMap state{{QStringLiteral("status"), QStringLiteral("playing")},
                      {QStringLiteral("title"), QStringLiteral("Morning")},
                      {QStringLiteral("duration"), 215},
                      {QStringLiteral("position"), 42},
                      {QStringLiteral("message"), why}};
    controller.updatePlayer(state);
    ZVAudioPlayerView *bar = controller.playerView();
    EXPECT_EQ(bar->message(), why);
    // isHidden asks whether the field itself was hidden, so it works although the bar is never put
    // on screen; isVisible would be false either way.
    EXPECT_FALSE(bar->messageField()->isHidden());
    EXPECT_TRUE(controller.displayedText().contains(why));
    // The words are added to the time text and don't replace it: 42 of 215 seconds.
    EXPECT_TRUE(controller.displayedText().contains(QStringLiteral("0:42 / 3:35")));

    // A dictionary without the key leaves the words; an empty one clears them.
    state.remove(QStringLiteral("message"));
    controller.updatePlayer(state);
    EXPECT_EQ(bar->message(), why);
    state.insert(QStringLiteral("message"), QString());
    controller.updatePlayer(state);
    EXPECT_TRUE(bar->message().isEmpty());
    EXPECT_TRUE(bar->messageField()->isHidden());
}

TEST_F(PlayerBarControllerTest, EveryRequestIsTaggedWithTheSerialNumber)
{
    controller.seekAction(12.5);
    controller.playAction(nullptr);
    controller.prevAction(nullptr);
    controller.nextAction(nullptr);
    controller.volumeChanged(55);
    // The entries below are read by index in the order of the calls, so the number is asserted
    // first.
    ASSERT_EQ(posted.size(), 5);
    const QVariantMap seek = posted.at(0).second.toMap();
    EXPECT_DOUBLE_EQ(seek.value(QStringLiteral("seekposition")).toDouble(), 12.5);
    EXPECT_EQ(seek.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("SERIAL-1"));
    // The whole map is compared, so the play request carries the serial number and nothing else.
    EXPECT_EQ(posted.at(1).second.toMap(), (QVariantMap{{QStringLiteral("serialNumber"), QStringLiteral("SERIAL-1")}}));
    // Positions 2 and 3 are the steps back and forward. They carry a mark that the user asked for
    // them.
    for (int i : {2, 3}) {
        const QVariantMap step = posted.at(i).second.toMap();
        EXPECT_TRUE(step.value(QStringLiteral("isManual")).toBool());
        EXPECT_EQ(step.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("SERIAL-1"));
    }
    // The volume travels as a bare number and not as a map, so this one request has no place for a
    // serial number.
    EXPECT_DOUBLE_EQ(posted.at(4).second.toDouble(), 55);
}

TEST_F(PlayerBarControllerTest, WithoutASerialNumberTheRequestsCarryNone)
{
    controller.setSerialNumber(QString());
    controller.playAction(nullptr);
    ASSERT_EQ(posted.size(), 1);
    // The key is left out altogether and not sent with an empty value, so a receiver can test for
    // its presence.
    EXPECT_FALSE(posted.first().second.toMap().contains(QStringLiteral("serialNumber")));
}

} // namespace
