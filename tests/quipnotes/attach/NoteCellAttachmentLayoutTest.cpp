// Where the note cells put the attachment strip, the reminder chip and the
// voice player, how tall an expanded row is when the player needs a line of
// its own, where the one-line bubble puts its chip and icons, which part a
// click lands on, and the chip's "DueTimeClear" item.
#include "attach/QNAttachmentView.h"
#include "attach/QNReminderTimeView.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightCollapseVoiceImageView.h"
#include "voice/QNAudioPlayView.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// No local path is set, so the layout tests work on records with no file behind them.
QNAttachModelPtr attachment(qint64 type, const QString &name)
{
    auto attach = std::make_shared<QNAttachModel>();
    attach->setType(type);
    attach->setName(name);
    attach->setSize(10);
    return attach;
}

// A row model with a voice recording or not, some files and a due date or not.
QNRightTableViewCellItemPtr rowItem(bool voice, int files, bool dated, bool audioExpanded = false)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(QStringLiteral("Buy paint for the kitchen"));
    // A nonzero id, because a note that has not been stored yet carries 0.
    note->setAutoincrement_id(7);
    // Seconds since the epoch, counted from now so that the date still lies ahead whenever the
    // test runs: 3 * 86400 is 259200 seconds, or three days.
    if (dated)
        note->setDue_time(double(QDateTime::currentSecsSinceEpoch() + 3 * 86400));
    auto item = std::make_shared<QNRightTableViewCellItem>();
    item->setQuipnote(note);
    QList<QNAttachModelPtr> attachs;
    // The recording goes in as type 1 beside the files of type 80, yet it gets no tile: with a
    // voice and no files the strip is expected at its empty width of 26.
    if (voice)
        attachs.append(attachment(1, QStringLiteral("qn_1.mp3")));
    for (int i = 0; i < files; ++i)
        attachs.append(attachment(80, QStringLiteral("file%1.txt").arg(i)));
    item->setAttachs(attachs);
    item->setIsAudioViewExpanded(audioExpanded);
    return item;
}

// One row to lay out and the answer expected for it. The table width serves both the height
// calculation and the cell itself, so the two are judged on the same measure.
struct LineCase
{
    const char *name;
    bool voice;
    bool audioExpanded;
    // May go beyond 14, the number of tiles the strip shows; the width check caps it there.
    int files;
    bool dated;
    int tableWidth;
    // True adds 36 to the row height and puts the player under the strip; false keeps it on the
    // strip's own line.
    bool secondLine;
};

class ExpandedRowLineTest : public ::testing::TestWithParam<LineCase>
{
};

// Each case is checked twice, through the static height function, which needs no view, and through
// the frames of a real cell. The two must agree about the second line, or the row would be too
// short or too tall for what is laid out in it.
TEST_P(ExpandedRowLineTest, ThePlayerTakesASecondLineOnlyWhenItCannotSitBetweenStripAndChip)
{
    const LineCase &c = GetParam();
    const auto item = rowItem(c.voice, c.files, c.dated, c.audioExpanded);
    item->setIsExpanded(true);
    const double width = c.tableWidth;
    // The 83 equals the 53 to the left of the strip plus the 30 to the right of the chip, so a 500
    // wide table leaves 417 for the text. The fixed parts below add up to 119, or 155 with the
    // second line.
    const double textHeight = std::floor(QNRightCellExpandView::heightForText(item->quipnote()->text(), width - 83));
    // Row 0 alone: top 21, bottom 7.
    EXPECT_EQ(QNRightCellExpandView::heightWithItemRowTableWidthAboveItemBelowItem(item, 0, width, nullptr, nullptr),
              textHeight + (c.secondLine ? 36 : 0) + 21 + 7 + 91);

    QWidget window;
    // The window is the parent, so it deletes the cell when the test ends.
    auto *cell = new QNRightCellView(&window);
    cell->setRow(0);
    cell->resize(c.tableWidth, 200);
    cell->setContentWithItemEditable(item, true);
    QNRightCellExpandView *expand = cell->expandContainer();
    ASSERT_TRUE(expand);
    // The player as the note shows it: open or compact, its file not here.
    expand->audioView()->refreshViewWithURLIsAudioViewExpandedProgressImageItemDownloadState(QUrl(), c.audioExpanded, 0,
                                                                                             nullptr, 2);
    // The layout is run again after the player's state and visibility are set, so that the frames
    // read below belong to this case and not to what the cell held before.
    expand->audioView()->setVisible(c.voice);
    expand->layoutSubviews();

    const QRect separator = expand->lineView()->geometry();
    const QRect strip = expand->attachmentView()->geometry();
    EXPECT_EQ(strip, QRect(53, separator.y() + 1 + 10, int(expand->attachmentView()->viewWidth()), 26));
    // An empty strip is 26 wide, three files give 25 * 3 + 36 = 111, and both 14 and 20 files give
    // 386.
    EXPECT_EQ(strip.width(), c.files == 0 ? 26 : 25 * std::min(c.files, 14) + 36);
    const QRect chip = expand->reminderTimeView()->geometry();
    EXPECT_EQ(chip,
              QRect(c.tableWidth - chip.width() - 30, strip.y(), int(expand->reminderTimeView()->viewWidth()), 26));
    if (c.voice) {
        const QRect player = expand->audioView()->geometry();
        // QRect::bottom() is y + height - 1, hence the + 1. With a strip 26 high the player starts
        // 26 + 10 = 36 below the strip's top, the same 36 that the row height gains.
        if (c.secondLine)
            EXPECT_EQ(player.topLeft(), QPoint(53, strip.bottom() + 1 + 10)) << "under the strip";
        else
            EXPECT_EQ(player.topLeft(), QPoint(strip.right() + 1 + 10, strip.y())) << "beside the strip";
        EXPECT_EQ(player.width(), int(expand->audioView()->viewWidth()));
    }
}

// In the 600 wide table fourteen tiles end at 53 + 386 = 439, so a player beside them would start
// at 449, with the chip's right edge at 570. The last two cases differ in width alone: three tiles
// end at 164, and the chip's right edge moves from 370 to 870, which makes room for the open
// player.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExpandedRowLineTest,
    ::testing::Values(LineCase{"WithoutVoiceThereIsOneLine", false, false, 14, true, 500, false},
                      LineCase{"ACompactPlayerFitsBesideAnEmptyStrip", true, false, 0, false, 600, false},
                      LineCase{"ACompactPlayerBesideFourteenTilesMovesDown", true, false, 14, false, 600, true},
                      LineCase{"TwentyFilesShowFourteenTilesAndPushThePlayerDown", true, false, 20, true, 600, true},
                      LineCase{"AnOpenPlayerBesideAStripAndADateMovesDown", true, true, 3, true, 400, true},
                      LineCase{"AnOpenPlayerInAWideTableStaysBeside", true, true, 3, true, 900, false}),
    testsupport::CaseName());

TEST(CollapsedBubbleLayoutTest, TheChipSitsAtTheRightThenTheVoiceAndAttachmentIconsAndTheTextEndsBeforeThem)
{
    QWidget window;
    window.resize(600, 58);
    auto *cell = new QNRightCellView(&window);
    // A row other than the first has 7 above the bubble instead of 21, which the inner height
    // below counts on.
    cell->setRow(3);
    cell->resize(600, 58);
    window.show();
    cell->setContentWithItemEditable(rowItem(true, 2, true), true);
    QNRightCellCollapseView *bubble = cell->collapseContainer();
    QNReminderTimeView *chip = bubble->reminderTimeView();
    ASSERT_FALSE(chip->isHidden());
    EXPECT_TRUE(chip->isInCollapsedCell());
    const int inner = 58 - 7 - 7;
    const int chipWidth = int(chip->viewWidth());
    // The chip is centred in the bubble: (44 - 22) / 2 + 7 puts its top at 18, and its right edge
    // lies at 573.
    EXPECT_EQ(chip->geometry(), QRect(600 - 27 - chipWidth, (inner - 22) / 2 + 7, chipWidth, 22));
    const QRect voice = bubble->voiceImageView()->geometry();
    // Positions run from right to left: 10 of space and an 18 wide icon, then 3 and another 18, so
    // the clip starts 49 before the chip.
    EXPECT_EQ(voice.x(), chip->x() - 10 - 18);
    const QRect clip = bubble->attachImageView()->geometry();
    EXPECT_FALSE(bubble->attachImageView()->isHidden());
    EXPECT_EQ(clip.x(), voice.x() - 3 - 18);
    EXPECT_EQ(bubble->rightViewLeftX(), clip.x());

    // Without a date the chip leaves and the icons move to the right edge.
    cell->setContentWithItemEditable(rowItem(false, 0, false), true);
    // The same cell is filled a second time, so this also shows that nothing of the dated note
    // with files is left behind.
    EXPECT_TRUE(chip->isHidden());
    EXPECT_TRUE(bubble->attachImageView()->isHidden());
    EXPECT_EQ(bubble->rightViewLeftX(), 600 - 30);
}

TEST(CollapsedBubbleLayoutTest, InTheTrashTheChipIsShownDisabled)
{
    QWidget window;
    auto *cell = new QNRightCellView(&window);
    cell->resize(600, 65);
    cell->setContentWithItemEditable(rowItem(false, 0, true), false);
    QNReminderTimeView *chip = cell->collapseContainer()->reminderTimeView();
    // isHidden() reads the widget's own flag, so it gives an answer even though this window is
    // never shown; isVisible() would be false here.
    EXPECT_FALSE(chip->isHidden());
    EXPECT_FALSE(chip->enable());
    EXPECT_FALSE(chip->strTime().isEmpty());
}

// Records what the expanded note reports.
class RecordingExpandDelegate : public QObject, public QNRightCellViewDelegete, public QNRightCellExpandViewDelegate
{
public:
    void rightExpandCellDidDeleteRemindDate(QNRightCellView *cell) override { cleared.append(cell); }
    // A list and not a flag, so that a report sent twice would show up in the comparison.
    QList<QNRightCellView *> cleared;
};

class ExpandedNoteHitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cell = new QNRightCellView(&window);
        cell->setDelegate(&delegate);
        cell->setRow(1);
        cell->resize(640, 220);
        item = rowItem(true, 3, true);
        item->setIsExpanded(true);
        cell->setContentWithItemEditable(item, true);
        expand = cell->expandContainer();
        expand->audioView()->show();
        // Hit testing goes by the frames, so the layout has to follow the showing of the player.
        expand->layoutSubviews();
    }
    QWidget window;
    RecordingExpandDelegate delegate;
    QNRightCellView *cell = nullptr;
    QNRightCellExpandView *expand = nullptr;
    QNRightTableViewCellItemPtr item;
};

TEST_F(ExpandedNoteHitTest, ClicksOnTheStripTheChipAndThePlayerReachThem)
{
    EXPECT_EQ(cell->hitTest(expand->attachmentView()->geometry().center()), expand->attachmentView());
    EXPECT_EQ(cell->hitTest(expand->reminderTimeView()->geometry().center()), expand->reminderTimeView());
    EXPECT_EQ(cell->hitTest(expand->audioView()->geometry().center()), expand->audioView());
    expand->audioView()->hide();
    // Hiding a widget leaves its geometry as it was, so this probes the very point that reached
    // the player above.
    EXPECT_NE(cell->hitTest(expand->audioView()->geometry().center()), expand->audioView())
        << "a hidden player takes no click";
}

TEST_F(ExpandedNoteHitTest, DueTimeClearIsOfferedForADatedNoteAndReportsToTheList)
{
    EXPECT_EQ(expand->deleteDateAction()->text(), QStringLiteral("DueTimeClear"));
    EXPECT_TRUE(expand->validateDeleteDate());
    expand->deleteDateAction()->trigger();
    // Exactly one report, carrying the cell itself, so the list can tell which row is meant.
    EXPECT_EQ(delegate.cleared, QList<QNRightCellView *>{cell});

    auto undated = rowItem(false, 0, false);
    undated->setIsExpanded(true);
    cell->setContentWithItemEditable(undated, true);
    EXPECT_FALSE(expand->validateDeleteDate()) << "nothing to clear";
    EXPECT_FALSE(expand->reminderTimeView()->isHidden()) << "the chip stays, to give the note a date";
    // Without a date the chip shrinks to a square, as wide as it is high.
    EXPECT_EQ(expand->reminderTimeView()->width(), 26);

    item->setIsExpanded(true);
    // The dated item comes back, this time not editable, so the refusal below stems from the
    // disabled chip and not from a missing date.
    cell->setContentWithItemEditable(item, false);
    EXPECT_FALSE(expand->validateDeleteDate()) << "a disabled chip (the trash) clears nothing";
    EXPECT_FALSE(expand->attachmentView()->enable());
}

} // namespace
