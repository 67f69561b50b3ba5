#pragma once
// What the playback tests share: the notes page in a real window (offscreen)
// on the note helper of this process's home, voice notes stored through the
// client as a recording makes them (a WAV or MP3 copied into the shared
// folder under its record's uuid), and the clicks a user makes on a note's
// voice player and on a collapsed note's voice icon.

#include "../QuipnotesTestSupport.h"
#include "QNMainViewController.h"
#include "views/QNRightView.h"

#include <QPoint>
#include <memory>

class QNAudioPlayView;
class QNRightCellView;

namespace playbacktest {

enum class Format { Wav, Mp3 };

// Stores a note with a voice recording of that length through the client,
// its file copied into the shared folder as a recording's is; answers the note.
QuipnoteModelPtr storeVoiceNote(QNNoteStoreClient &client, const QString &sharedFolder, const QString &text,
                                double seconds, Format format = Format::Wav);

class VoicePage
{
public:
    VoicePage() = default;
    VoicePage(const VoicePage &) = delete;
    VoicePage &operator=(const VoicePage &) = delete;
    ~VoicePage();

    // Opens the page and waits for the All list.
    void open(int height = 700);
    // Asks the page for a list and waits until the pane shows it with its attachments.
    void selectList(qint64 identifier);

    // Stores a note with a voice recording of that length; answers the note.
    QuipnoteModelPtr storeVoiceNote(const QString &text, double seconds, Format format = Format::Wav);
    QuipnoteModelPtr storeTextNote(const QString &text);

    QNRightTableViewCellItemPtr itemAt(int row) const;
    int rowOfText(const QString &text) const;
    // Opens a collapsed row by a click on it (the editor starts) and waits for
    // its voice player when it has a recording.
    void expandRow(int row);
    QNRightCellView *cellAt(int row) const;
    // The shown voice player of the row, or none.
    QNAudioPlayView *playerAt(int row) const;
    // A click on the player's play or pause icon (left of the waveform).
    void clickPlayButton(int row);
    // A click on the waveform at that fraction of its width.
    void clickWaveform(int row, double fraction);
    // A click on the collapsed row's voice icon.
    void clickVoiceIcon(int row);
    // The rows whose player shows its playing form.
    int playingRows() const;

    std::unique_ptr<QNMainViewController> page;
    QNRightView *pane = nullptr;

private:
    qntest::HelperReaper m_reaper{QNHelperChannel::socketPath()};
    testsupport::TempDir m_recordings;
};

} // namespace playbacktest
