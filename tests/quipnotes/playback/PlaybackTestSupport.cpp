/*
 * Drives the notes page the way a user does: notes go in through the page's own client, rows are
 * found by their text, and clicks are mouse events at points worked out from the widgets. open()
 * sets the page and its pane, and the other VoicePage methods use one of the two, so it has to
 * come first. The tests store their notes next, select a list so that the pane holds them, and
 * only then look up a row to expand or click. Lookups answer null or -1 for what is not there,
 * whereas the clicking methods assert.
 */
#include "PlaybackTestSupport.h"

#include "../voice/VoiceTestSupport.h"
#include "Categories/NSApplication+Zorvia.h"
#include "attach/QNAttachmentRules.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightCollapseVoiceImageView.h"
#include "views/QNTableView.h"
#include "voice/QNAudioPlayView.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace playbacktest {

using qntest::HelperWaitMs;

QuipnoteModelPtr storeVoiceNote(QNNoteStoreClient &client, const QString &sharedFolder, const QString &text,
                                double seconds, Format format)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(text);
    note->setColor_tag(4);
    client.insertQuipnote(note);
    // The recorder's files: 16 kHz WAV, or its 8 kHz MP3 conversion.
    const testsupport::TempDir scratch;
    // The format decides both the extension and the sample count: 2 s makes 32000 samples as WAV,
    // 0.5 s makes 4000 as MP3.
    const bool mp3 = format == Format::Mp3;
    const QString recording = scratch.filePath(mp3 ? QStringLiteral("qn_1.mp3") : QStringLiteral("qn_1.wav"));
    if (mp3)
        voicetest::writeMp3(recording, qint64(std::lround(seconds * 8000)), 8000);
    else
        voicetest::writeWav(recording, qint64(std::lround(seconds * 16000)));
    const QNAttachModelPtr voice = QNAttachmentRules::recordForFile(recording, note);
    // The type is set before the record is stored, and the file is copied before insertAttach, so
    // the store is told of a recording that already has its type and its file.
    voice->setType(QNAttachmentRules::VoiceType);
    EXPECT_TRUE(QNAttachmentRules::copyAttachmentToQuipnoteSandbox(voice, note, sharedFolder));
    client.insertAttach(voice);
    EXPECT_GT(voice->autoincrement_id(), 0);
    return note;
}

// Cancels pending attachment loads while the pane still exists, then drops the raw pointer before
// the page goes. A page that was never opened leaves pane null, and the reset then does nothing.
VoicePage::~VoicePage()
{
    if (pane)
        pane->cancelAttachmentLoads();
    pane = nullptr;
    // Members are destroyed in reverse order and page is declared first, so without this reset it
    // would outlive m_recordings and m_reaper.
    page.reset();
}

void VoicePage::open(int height)
{
    page = std::make_unique<QNMainViewController>();
    pane = qntest::openNotesPage(*page, 1000, height);
    // A failed ASSERT only leaves this method; the test that called it runs on.
    ASSERT_TRUE(pane);
}

void VoicePage::selectList(qint64 identifier)
{
    qntest::selectNotesList(*page, identifier);
}

// Dereferences the page, so open() must have run. The tests call selectList() afterwards to bring
// the note into the pane.
QuipnoteModelPtr VoicePage::storeVoiceNote(const QString &text, double seconds, Format format)
{
    return playbacktest::storeVoiceNote(*page->client(), NSApplicationZorvia::applicationSharedFolder(), text, seconds,
                                        format);
}

QuipnoteModelPtr VoicePage::storeTextNote(const QString &text)
{
    auto note = std::make_shared<QuipnoteModel>();
    note->setText(text);
    note->setColor_tag(4);
    page->client()->insertQuipnote(note);
    return note;
}

QNRightTableViewCellItemPtr VoicePage::itemAt(int row) const
{
    return pane->itemAtRow(row);
}

// Compares the whole text and answers the first match, so notes in one test need different texts.
// Elements that carry no note item are skipped. The answer holds for the list as it is now; look
// it up again after a list load.
int VoicePage::rowOfText(const QString &text) const
{
    const auto items = pane->items();
    for (int row = 0; row < items.size(); ++row) {
        if (auto item = QNRightView::itemOf(items.at(row)); item && item->quipnote()->text() == text)
            return row;
    }
    return -1;
}

QNRightCellView *VoicePage::cellAt(int row) const
{
    return pane->cellAtRow(row);
}

// Null when the row has no cell, as when it is scrolled out of view, or when its expanded part or
// the player is hidden. isHidden() reports only an explicit hide, which is why expandRow() also
// waits for isVisible().
QNAudioPlayView *VoicePage::playerAt(int row) const
{
    auto *cell = cellAt(row);
    if (!cell || !cell->expandContainer() || cell->expandContainer()->isHidden())
        return nullptr;
    QNAudioPlayView *player = cell->expandContainer()->audioView();
    return player->isHidden() ? nullptr : player;
}

void VoicePage::expandRow(int row)
{
    QNTableView *table = pane->tableView();
    table->scrollRowToVisible(row);
    // rectOfRow() counts from the top of the table while the click needs viewport coordinates, so
    // the scroll offset is taken off: a row at 300, 40 high, with the view scrolled to 250 is
    // clicked at 300 - 250 + 20 = 70.
    const QRectF frame = table->rectOfRow(row);
    // On the bubble's text, left of the icons at its right end.
    const QPoint point(table->viewport()->width() / 3,
                       int(frame.top() - table->visibleRect().top() + frame.height() / 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_TRUE(itemAt(row) && itemAt(row)->isExpanded());
    if (itemAt(row)->hasVoice()) {
        ASSERT_TRUE(testsupport::waitFor([&] { return playerAt(row) && playerAt(row)->isVisible(); }));
    }
}

void VoicePage::clickPlayButton(int row)
{
    // Scrolls first, since a row out of view has no cell and so no player to click.
    pane->tableView()->scrollRowToVisible(row);
    QNAudioPlayView *player = playerAt(row);
    ASSERT_TRUE(player);
    QTest::mouseClick(player, Qt::LeftButton, Qt::NoModifier, QPoint(12, QNAudioPlayView::ControlHeight / 2));
}

// The row must be playing and in view, because a compact player has no wave view and nothing is
// scrolled here. On a wave 200 wide, 0.75 clicks at x = 150; a fraction of 1 would land at x =
// 200, just past the last pixel.
void VoicePage::clickWaveform(int row, double fraction)
{
    QNAudioPlayView *player = playerAt(row);
    ASSERT_TRUE(player && player->waveView());
    QWidget *wave = player->waveView();
    QTest::mouseClick(wave, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(std::lround(wave->width() * fraction)), wave->height() / 2));
}

void VoicePage::clickVoiceIcon(int row)
{
    pane->tableView()->scrollRowToVisible(row);
    auto *cell = cellAt(row);
    ASSERT_TRUE(cell);
    QWidget *icon = cell->collapseContainer()->voiceImageView();
    ASSERT_TRUE(icon->isVisible());
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, icon->rect().center());
}

// Counts row models rather than cells, so a playing row that is scrolled out of view is counted
// too.
int VoicePage::playingRows() const
{
    int rows = 0;
    for (const auto &element : pane->items()) {
        if (auto item = QNRightView::itemOf(element); item && item->isAudioViewExpanded())
            ++rows;
    }
    return rows;
}

} // namespace playbacktest
