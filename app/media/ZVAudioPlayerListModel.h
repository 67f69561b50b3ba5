#pragma once
// The play list the audio-player host walks: songs in page order, the repeat
// mode (0 none, 1 all, 2 one) and the shuffle flag, and which song comes
// next or before under them. Shuffled order comes from the list's own
// ZVShuffleBot.
//
// Recently-started rule: under repeat none or all, a song that has been
// reported ended more than once and was asked to play less than 10 s ago has
// no next song, so a list of songs that end at once stops instead of cycling.
// "Now" is platform::Clock's, so tests drive it.
//
// A new list takes its repeat mode and shuffle flag from the running
// audio-player host (repeat all, no shuffle without one). Adding, removing
// and describing hold the list's lock; the walk itself takes none and is
// used on the main thread.

#include "media/ZVAudioPlayerSongModel.h"
#include "media/ZVShuffleBot.h"

#include <QList>
#include <QMutex>
#include <QString>

class ZVAudioPlayerListModel
{
public:
    ZVAudioPlayerListModel();
    // With the shuffle bot's random source given (tests).
    explicit ZVAudioPlayerListModel(ZVShuffleBot::RandomSource random);

    static constexpr qint64 RepeatNone = 0;
    static constexpr qint64 RepeatAll = 1;
    static constexpr qint64 RepeatOne = 2;
    static constexpr qint64 RecentlyStartedSeconds = 10;

    bool shuffle() const { return m_shuffle; }
    void setShuffle(bool shuffle) { m_shuffle = shuffle; }
    qint64 repeatMode() const { return m_repeatMode; }
    void setRepeatMode(qint64 mode) { m_repeatMode = mode; }

    quint64 numberOfItems() const;
    // A null song is ignored; a song may be added twice.
    void addItem(const ZVAudioPlayerSongPtr &song);
    ZVAudioPlayerSongPtr firstItem() const;
    ZVAudioPlayerSongPtr lastItem() const;
    QList<ZVAudioPlayerSongPtr> items() const;
    // Position of the first song with exactly this phone path; -1 when none.
    qint64 containItemWithPath(const QString &path) const;
    // Removes the first song with exactly this phone path.
    void removeItemWithPath(const QString &path);

    ZVAudioPlayerSongPtr nextForCurrent(const ZVAudioPlayerSongPtr &current);
    ZVAudioPlayerSongPtr prevForCurrent(const ZVAudioPlayerSongPtr &current);

    // "\nPlaylist 0x…\n", the count, then one numbered line per song with its
    // played count and path, the playing one marked ">".
    QString description() const;

    ZVShuffleBot &shuffleBot() { return m_shuffleBot; }

private:
    mutable QMutex m_lock;
    QList<ZVAudioPlayerSongPtr> m_items;
    bool m_shuffle = false;
    qint64 m_repeatMode = RepeatAll;
    ZVShuffleBot m_shuffleBot;
};
using ZVAudioPlayerListPtr = std::shared_ptr<ZVAudioPlayerListModel>;
