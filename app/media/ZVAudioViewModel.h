#pragma once
// One song of the phone's music library as the music pages show it: a file
// model over a ZVAudioFile whose tags are read through to the phone object at
// every access, never copied. The songs table asks each song for the text of
// a column by key (case-insensitive); only the file kind is kept once read,
// because the table asks for it on every redraw. A song is playable when its
// extension is one the player can play; its play-list entry is made with the
// URL the phone serves it under. Main thread.

#include "content/ZVViewModel.h"
#include "media/ZVAudioPlayerSongModel.h"
#include "zorviacore/ZVAudioFile.h"

#include <QSet>
#include <QVariant>

class ZVAudioAlbumViewModel;

class ZVAudioViewModel : public ZVViewModel
{
public:
    static std::shared_ptr<ZVAudioViewModel> initWithAudioFileWithClient(const ZVFilePtr &file, ZVDeviceClient *client);
    ZVAudioViewModel();

    // Years outside this range and tracks above the last show as empty text.
    static constexpr qint64 FirstShownYear = 1860;
    static constexpr qint64 LastShownYear = 2050;
    static constexpr qint64 LastShownTrack = 511;

    ZVAudioFilePtr audioFile() const;
    QString title() const;
    QString menuItemName() const override { return title(); }
    QString artist() const;
    std::shared_ptr<ZVAlbum> album() const;
    double duration() const;
    qint64 year() const;
    qint64 bitRate() const;
    qint64 playCount() const;
    qint64 track() const;
    QString genre() const;
    QString mimetype() const;
    QString audioCodec() const;
    QString kind() const { return m_kind; }

    // The nine extensions the player plays, lower-case; built once per process.
    static const QSet<QString> &playableExtensions();
    bool isAudioPlayable() const;
    // The entry the player plays, or null when the song is not playable or
    // the phone cannot serve it. An absent title or artist becomes the
    // localised unknown text; an empty one stays empty.
    ZVAudioPlayerSongPtr getAudioPlayerSongModel(ZVDeviceClient *client) const;
    // The text of a table column (see the table in the .cpp); an invalid
    // QVariant for any other key.
    QVariant objectForKeyedSubscript(const QString &key);

private:
    QString m_kind;
};
using ZVAudioViewModelPtr = std::shared_ptr<ZVAudioViewModel>;
