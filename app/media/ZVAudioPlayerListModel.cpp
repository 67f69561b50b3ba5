/*
 * Holds the play list and picks the song after or before the current one from the repeat mode, the
 * shuffle flag and the songs' positions. Both walks settle the empty list, the end without repeat
 * and repeat one first, then ask the shuffle bot or step by position. The forward walk also stops
 * at a song that keeps ending right after its start. Both use the same shuffle bot, so its state
 * is shared between the two directions.
 */
#include "media/ZVAudioPlayerListModel.h"

#include "media/AudioPlayerHost.h"
#include "platform/Clock.h"

#include <utility>

ZVAudioPlayerListModel::ZVAudioPlayerListModel() : ZVAudioPlayerListModel(nullptr) {}

ZVAudioPlayerListModel::ZVAudioPlayerListModel(ZVShuffleBot::RandomSource random) : m_shuffleBot(std::move(random))
{
    // Without a host the defaults of the members stand.
    if (const AudioPlayerHost *host = AudioPlayerHost::sharedHost()) {
        m_shuffle = host->audioShuffle();
        m_repeatMode = host->audioRepeat();
    }
}

quint64 ZVAudioPlayerListModel::numberOfItems() const
{
    return quint64(m_items.size());
}

void ZVAudioPlayerListModel::addItem(const ZVAudioPlayerSongPtr &song)
{
    if (!song)
        return;
    QMutexLocker lock(&m_lock);
    m_items.append(song);
}

ZVAudioPlayerSongPtr ZVAudioPlayerListModel::firstItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.first();
}

ZVAudioPlayerSongPtr ZVAudioPlayerListModel::lastItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.last();
}

QList<ZVAudioPlayerSongPtr> ZVAudioPlayerListModel::items() const
{
    QMutexLocker lock(&m_lock);
    return m_items;
}

qint64 ZVAudioPlayerListModel::containItemWithPath(const QString &path) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i)->path() == path)
            return i;
    return -1;
}

void ZVAudioPlayerListModel::removeItemWithPath(const QString &path)
{
    QMutexLocker lock(&m_lock);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->path() == path) {
            m_items.removeAt(i);
            return;
        }
    }
}

ZVAudioPlayerSongPtr ZVAudioPlayerListModel::nextForCurrent(const ZVAudioPlayerSongPtr &current)
{
    const qsizetype count = m_items.size();
    if (count == 0)
        return nullptr;
    // Under shuffle the last position isn't the end of the walk, so only the plain order stops
    // here.
    if (m_repeatMode == RepeatNone && !m_shuffle && current == m_items.last())
        return nullptr;
    if (m_repeatMode == RepeatOne)
        return current;
    // A song with a count of 2 asked to play 4 s ago gives 4000 < 10000 and stops the walk; at 10
    // s or with a count of 1 it goes on. Repeat one has returned above and isn't held back.
    if (current && current->playedCount() > 1 && current->lastPlayingTime().isValid() &&
        current->lastPlayingTime().msecsTo(platform::Clock::now()) < RecentlyStartedSeconds * 1000)
        return nullptr;
    if (m_shuffle) {
        qint64 k = m_shuffleBot.nxtRandomIndexWithTotalNumber(count);
        // An index outside the list falls back to the first song, so at() stays in range.
        if (k < 0 || k >= count)
            k = 0;
        return m_items.at(k);
    }
    qsizetype position = current ? m_items.indexOf(current) : -1;
    // Entries are compared as objects first; the path then finds a song whose object was made
    // anew.
    if (position < 0 && current) {
        for (qsizetype i = 0; i < count; ++i) {
            if (m_items.at(i)->path() == current->path()) {
                position = i;
                break;
            }
        }
    }
    // A null or unknown song is treated as the last, so the walk starts at the top: of 5 songs the
    // position becomes 4, and 4 >= 4 gives the first.
    if (position < 0)
        position = count - 1;
    return position >= count - 1 ? m_items.first() : m_items.at(position + 1);
}

ZVAudioPlayerSongPtr ZVAudioPlayerListModel::prevForCurrent(const ZVAudioPlayerSongPtr &current)
{
    const qsizetype count = m_items.size();
    if (count == 0)
        return nullptr;
    // This end also applies under shuffle, unlike the one in nextForCurrent().
    if (m_repeatMode == RepeatNone && current == m_items.first())
        return nullptr;
    if (m_repeatMode == RepeatOne)
        return current;
    if (m_shuffle) {
        qint64 k = m_shuffleBot.preRandomIndexWithTotalNumber(count);
        if (k < 0 || k >= count)
            k = 0;
        return m_items.at(k);
    }
    const qsizetype position = current ? m_items.indexOf(current) : -1;
    // Here only the object counts, not the path; an unknown song leads to the first one.
    if (position < 0)
        return m_items.first();
    // Not reached under repeat none, which has returned above for the first song.
    if (position == 0)
        return m_items.last();
    return m_items.at(position - 1);
}

QString ZVAudioPlayerListModel::description() const
{
    QMutexLocker lock(&m_lock);
    const AudioPlayerHost *host = AudioPlayerHost::sharedHost();
    const ZVAudioPlayerSongPtr playing = host ? host->playingAudioItem() : nullptr;
    QString text = QStringLiteral("\nPlaylist 0x%1\n").arg(quintptr(this), 0, 16);
    text += QStringLiteral("%1 songs\n").arg(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Compared as objects, so a song that is in the list twice is marked on both lines.
        const ZVAudioPlayerSongPtr &song = m_items.at(i);
        text += QStringLiteral("%1%2. played:%3 %4\n")
                    .arg(song == playing ? QStringLiteral("  >") : QStringLiteral("   "))
                    .arg(i + 1, 3, 10, QLatin1Char('0'))
                    .arg(song->playedCount())
                    .arg(song->path());
    }
    return text;
}
