// The pane's voice playback: one player for the whole list, at most one row
// playing, downloads of recordings that are not on this computer.
//
// A row plays in its expanded cell: its row model's `isAudioViewExpanded`
// says the voice player shows its playing form, and `playProgress` keeps the
// position, so a cell scrolled away and made again shows the same state.
// A pause always returns the player to its compact form; the next play
// starts at the beginning of the recording.

#include "views/QNRightView.h"

#include "Categories/NSApplication+Zorvia.h"
#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "attach/QNAttachmentRules.h"
#include "core/QNNoteStoreClient.h"
#include "platform/Dispatch.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightCollapseVoiceImageView.h"
#include "views/QNTableView.h"
#include "views/QNTextView.h"
#include "voice/QNAudioPlayView.h"
#include "voice/QNAudioPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

namespace {

// Value of `m_audioPlayingInType` while a row's expanded cell plays; 0 means that nothing plays.
// The delegate drops position updates under any other value.
constexpr qint32 kPlayingInExpandedRow = 1;

// The note cell a control of it lies in.
QNRightCellView *cellOfControl(QObject *control)
{
    // The climb starts at the control's parent, so a cell passed in itself is not matched. A null
    // control, or one outside any cell, gives null.
    for (QObject *object = control ? control->parent() : nullptr; object; object = object->parent()) {
        if (auto *cell = qobject_cast<QNRightCellView *>(object))
            return cell;
    }
    return nullptr;
}

// Null when there is no cell or its expanded container has not been made yet, so callers must test
// the result.
QNAudioPlayView *voicePlayerOfCell(QNRightCellView *cell)
{
    return cell && cell->expandContainer() ? cell->expandContainer()->audioView() : nullptr;
}

} // namespace

// The pane's answers to its player and to the cells' voice players.
class QNRightView::PlaybackDelegate : public QObject, public QNAudioPlayerDelegate, public QNAudioPlayViewDelegate
{
public:
    // The delegate is a QObject child of the pane and is deleted with it, which is why it keeps a
    // plain pointer back.
    explicit PlaybackDelegate(QNRightView *pane) : QObject(pane), m_pane(pane) {}

    void audioPlayerUpdatedPositionInAudioFile(QNAudioPlayer *, qint64 framePosition,
                                               const QNAudioFilePtr &audioFile) override
    {
        // A file without frames would make the division below meaningless, and positions arriving
        // after playback was stopped are ignored.
        if (!audioFile || audioFile->totalFrames() <= 0 || m_pane->m_audioPlayingInType != kPlayingInExpandedRow)
            return;
        // Frame 44100 of 176400 gives a progress of 0.25.
        const float progress = float(framePosition) / float(audioFile->totalFrames());
        const auto &items = m_pane->m_items;
        for (int row = 0; row < items.size(); ++row) {
            const auto item = itemOf(items.at(row));
            if (!item || !item->isAudioViewExpanded())
                continue;
            // The position goes into the row model first, even when the row is scrolled out of
            // view; the cell is updated only if it exists and still shows this item.
            item->setPlayProgress(progress);
            auto *cell = m_pane->cellAtRow(row);
            if (cell && cell->currentItem() == item && item->isExpanded()) {
                if (auto *playView = voicePlayerOfCell(cell))
                    playView->setProgress(progress);
            }
        }
    }

    void audioPlayerDidReachEndOfFile(QNAudioPlayer *) override
    {
        if (m_pane->m_audioPlayingInType == kPlayingInExpandedRow) {
            for (const auto &element : m_pane->items()) {
                const auto item = itemOf(element);
                if (item && item->isAudioViewExpanded()) {
                    // The flag is cleared before the refresh, because the cell is rebuilt from the
                    // model's state.
                    item->setIsAudioViewExpanded(false);
                    m_pane->refreshAudioViewOnCellWithItem(nullptr, item);
                }
            }
        }
        m_pane->m_audioPlayingInType = 0;
    }

    void audioPlayViewDidSeekWithProgress(QNAudioPlayView *playView, float progress) override
    {
        QNAudioPlayer *player = m_pane->m_player;
        if (!player->audioFile() || !playView)
            return;
        // A release dragged past either end of the waveform seeks to that end.
        const float fraction = std::clamp(progress, 0.0f, 1.0f);
        // The release point is turned into a frame by the view's own total: 0.5 of 88200 frames
        // seeks to 44100, and a progress of 1.2 is first cut to 1.
        player->seekToFrame(qint64(playView->audioTotalFrame() * fraction));
    }

private:
    QNRightView *m_pane;
};

// Must run before anything that plays or stops voice, since most of those methods use `m_player`
// without a null check. The delegate is made first so that it can be handed to the player, and
// both are children of the pane.
void QNRightView::setUpPlayback()
{
    m_playbackDelegate = new PlaybackDelegate(this);
    m_player = new QNAudioPlayer(QNAudioPlayer::Output::Automatic, this);
    m_player->setShouldLoop(false);
    m_player->setDelegate(m_playbackDelegate);
}

// Also answers false before the player has been made.
bool QNRightView::isPlayingVoice() const
{
    return m_player && m_player->isPlaying();
}

// Pauses the sound only. The row's expanded flag and `m_audioPlayingInType` stay as they are,
// unlike in `stopPlayingAndCollapseAudioWaveView`.
void QNRightView::pauseVoicePlayer()
{
    if (isPlayingVoice())
        m_player->pause();
}

void QNRightView::stopPlayingAndCollapseAudioWaveView()
{
    m_player->pause();
    if (m_audioPlayingInType == kPlayingInExpandedRow) {
        for (const auto &element : std::as_const(m_items)) {
            const auto item = itemOf(element);
            if (item && item->isAudioViewExpanded()) {
                item->setIsAudioViewExpanded(false);
                refreshAudioViewOnCellWithItem(nullptr, item);
                // At most one row plays, so the search ends at the first one found.
                break;
            }
        }
    }
    m_audioPlayingInType = 0;
}

// Answers the voice icon of a collapsed note: the row is toggled open, selected, and its player
// started as if it had been clicked. Notes in list 9 are toggled with editing off.
void QNRightView::collapseAudioViewAction(QObject *sender)
{
    auto *cell = cellOfControl(sender);
    if (!cell)
        return;
    const auto item = cell->currentItem();
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    toggleRowEditing(row, leftIdentifier() != 9);
    m_tableView->selectRowIndexes({row}, false);
    // The cell is fetched again after the toggle, because the earlier pointer may no longer be the
    // row's view.
    if (auto *shown = cellAtRow(row)) {
        audioViewPlayAction(voicePlayerOfCell(shown));
        scrollToEntireVisible(shown);
    }
}

// One click handler for three cases: a playing row stops, a row with its file on disk starts after
// any other row is stopped, and a row without a file starts a download. Clicks during a download
// are ignored.
void QNRightView::audioViewPlayAction(QObject *sender)
{
    if (auto *textView = qobject_cast<QNTextView *>(QApplication::focusWidget()))
        QNRightCellExpandView::clearTypingStringForTextView(textView);
    auto *cell = cellOfControl(sender);
    const auto item = cell ? cell->currentItem() : nullptr;
    const int row = rowOfItem(item);
    if (!item || row < 0 || !item->isExpanded())
        return;
    const auto voice = item->voiceModel();
    if (!voice || isDownloadingVoiceOfItem(item))
        return;
    const QString localPath = voice->local_path();
    // The expanded flag marks this row as the playing one, so a second click pauses it and returns
    // it to the compact form.
    if (!localPath.isEmpty() && item->isAudioViewExpanded()) {
        m_player->pause();
        item->setIsAudioViewExpanded(false);
        refreshAudioViewOnCellWithItem(cell, item);
        m_audioPlayingInType = 0;
        return;
    }
    if (isPlayingVoice()) {
        stopPlayingAndCollapseAudioWaveView();
        // Stopping the other row refreshes the table, so this row's cell is looked up again before
        // use.
        cell = cellAtRow(row);
    }
    if (!localPath.isEmpty() && QFileInfo(localPath).isFile()) {
        // The row model changes only after playback has started, so a file that cannot be opened
        // leaves the row compact.
        if (!startPlayingWithURLWithPlayingInType(QUrl::fromLocalFile(localPath), kPlayingInExpandedRow))
            return;
        item->setPlayProgress(0);
        item->setIsAudioViewExpanded(true);
        refreshAudioViewOnCellWithItem(cell, item);
        return;
    }
    // Not on this computer (no path, or its file is gone): fetch it; the next click plays.
    if (auto *playView = voicePlayerOfCell(cell))
        playView->refreshDownloadState(QNAudioPlayView::DownloadStateDownloading);
    // Remembered now, because a successful download fills in the record's path before the callback
    // runs.
    const bool hadNoPath = localPath.isEmpty();
    // The download can outlive the pane; the guarded pointer turns null when the pane is
    // destroyed.
    QPointer<QNRightView> self(this);
    p_downloadVoiceWithItemFinishBlock(item, [self, voice, hadNoPath](bool written) {
        if (!self)
            return;
        // The store learns only a path that names a written file.
        if (written && hadNoPath && self->m_mainController && self->m_mainController->client())
            self->m_mainController->client()->updateQNAttachLocalPathWithReply(voice, {});
        // The rows showing this recording now (a list load may have made new ones meanwhile).
        for (const auto &element : self->items()) {
            const auto shown = itemOf(element);
            const auto shownVoice = shown ? shown->voiceModel() : nullptr;
            // This refresh also runs after a failed download, since the row must leave its
            // downloading state.
            if (shownVoice && shownVoice->local_uuid() == voice->local_uuid())
                self->refreshAudioViewOnCellWithItem(nullptr, shown);
        }
    });
}

bool QNRightView::startPlayingWithURLWithPlayingInType(const QUrl &url, qint32 type)
{
    // Set before `play`, because position updates are dropped unless the type already says that an
    // expanded row is playing.
    m_audioPlayingInType = type;
    if (m_player->isPlaying())
        m_player->pause();
    QString why;
    const QNAudioFilePtr file = QNAudioFile::openWithPath(url.toLocalFile(), &why);
    if (!file) {
        // Nothing to play: the row keeps its compact player.
        ZVLogger::error(QStringLiteral("voice recording cannot be played: %1").arg(why));
        m_player->setAudioFile(nullptr);
        m_audioPlayingInType = 0;
        return false;
    }
    m_player->setAudioFile(file);
    m_player->play();
    return true;
}

// Fetches the recording and calls `finishBlock` once with whether a file was written. Without a
// recording or a client it reports false at once, before returning, and records no download.
void QNRightView::p_downloadVoiceWithItemFinishBlock(const QNRightTableViewCellItemPtr &item,
                                                     std::function<void(bool)> finishBlock)
{
    const auto voice = item ? item->voiceModel() : nullptr;
    QNNoteStoreClient *client = m_mainController ? m_mainController->client() : nullptr;
    if (!voice || !client) {
        if (finishBlock)
            finishBlock(false);
        return;
    }
    // Downloads are tracked by the recording's uuid rather than by its object, so a record
    // reloaded meanwhile still counts as downloading.
    m_voiceDownloads.append(voice->local_uuid());
    QPointer<QNRightView> self(this);
    const QString sharedFolder = NSApplicationZorvia::applicationSharedFolder();
    // Shared by success and failure. The record gets its path and the uuid leaves the list before
    // `finishBlock` runs, so a refresh made there sees the finished state. The block runs even if
    // the pane is gone.
    const auto finish = [self, voice, finishBlock](bool written, const QString &path) {
        if (written)
            voice->setLocal_path(path);
        if (self) {
            self->m_voiceDownloads.removeOne(voice->local_uuid());
            // A list load during the fetch made new records of the same recording.
            for (const auto &element : std::as_const(self->m_items)) {
                const auto row = itemOf(element);
                const auto rowVoice = row ? row->voiceModel() : nullptr;
                // The record that was downloaded already has its path; this catches other objects
                // with the same uuid.
                if (written && rowVoice && rowVoice != voice && rowVoice->local_uuid() == voice->local_uuid())
                    rowVoice->setLocal_path(path);
            }
        }
        if (finishBlock)
            finishBlock(written);
    };
    // The bytes arrive and are written on the connection's thread; the record
    // and the rows change on the main thread.
    client->downloadQNAttachmentWithCallBack(
        voice, [voice, sharedFolder, finish](const QByteArray &bytes, const platform::Error &error) {
            // An empty reply counts as a failure even when no error is reported.
            if (bytes.isEmpty() || !error.isNull()) {
                ZVLogger::error(QStringLiteral("语音下载失败 sync_id = %1").arg(voice->sync_id()));
                platform::Dispatch::main([finish] { finish(false, QString()); });
                return;
            }
            const QVariantMap info = QNAttachmentRules::writeDownloadedAttachment(voice, bytes, false, sharedFolder);
            // Receiving the bytes is not enough: the path is used only when the write itself
            // reports success.
            const bool written = info.value(QStringLiteral("status")) == QLatin1String("SUCCESS");
            const QString path = info.value(QStringLiteral("localPath")).toString();
            platform::Dispatch::main([finish, written, path] { finish(written, path); });
        });
}

bool QNRightView::isDownloadingVoiceOfItem(const QNRightTableViewCellItemPtr &item) const
{
    const auto voice = item ? item->voiceModel() : nullptr;
    return voice && m_voiceDownloads.contains(voice->local_uuid());
}

// Brings one row's player in line with its model. A null cell means the row's current one is
// looked up, and an item no longer in the list gets no height update.
void QNRightView::refreshAudioViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item)
{
    const int row = rowOfItem(item);
    if (!cell)
        cell = cellAtRow(row);
    if (row >= 0)
        m_tableView->noteHeightOfRowsWithIndexesChanged({row}, 0);
    // The cell may have been given another note since the caller obtained it, so its item is
    // compared before anything is redrawn.
    if (cell && cell->currentItem() == item && cell->expandContainer()) {
        cell->expandContainer()->reloadAudioView();
        // Applied after the reload, so that a download still under way stays visible in the
        // rebuilt player.
        if (isDownloadingVoiceOfItem(item))
            cell->expandContainer()->audioView()->refreshDownloadState(QNAudioPlayView::DownloadStateDownloading);
    }
}

// Connects the collapsed voice icon and, if the expanded container exists, its player. A cell
// whose container is made later needs another call.
void QNRightView::connectVoiceControlsOfCell(QNRightCellView *cell)
{
    if (!cell)
        return;
    ZVTargetAction &icon = cell->collapseContainer()->voiceImageView()->targetAction();
    icon.setTarget(this);
    // The action is found by this text, so it must match the method's name exactly.
    icon.setAction(QByteArrayLiteral("collapseAudioViewAction"));
    if (auto *playView = voicePlayerOfCell(cell)) {
        playView->setDelegate(m_playbackDelegate);
        // The unique connection keeps repeated calls for the same cell from firing the play action
        // twice per click, which would start a recording and pause it again.
        connect(playView, &QNAudioPlayView::actionTriggered, this, &QNRightView::audioViewPlayAction,
                Qt::UniqueConnection);
        if (isDownloadingVoiceOfItem(cell->currentItem()))
            playView->refreshDownloadState(QNAudioPlayView::DownloadStateDownloading);
    }
}
