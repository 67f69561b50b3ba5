/*
 * Keeps a permutation of list positions and a cursor to the slot handed out next. The next and
 * previous calls share both, and each rebuilds the permutation first when the caller's total
 * differs from its size. A total of zero or less gives -1 and leaves the state as it was.
 */
#include "media/ZVShuffleBot.h"

#include <QRandomGenerator>
#include <utility>

ZVShuffleBot::ZVShuffleBot() : ZVShuffleBot(nullptr) {}

ZVShuffleBot::ZVShuffleBot(RandomSource random) : m_random(std::move(random)) {}

quint32 ZVShuffleBot::random() const
{
    return m_random ? m_random() : QRandomGenerator::system()->generate();
}

void ZVShuffleBot::resetShuffleListWithFirstIndex(qint64 total, qint64 firstIndex)
{
    Q_UNUSED(firstIndex);
    if (total < 0)
        total = 0;
    if (m_indexArray.size() != total) {
        m_indexArray.clear();
        m_indexArray.reserve(total);
        for (qint64 i = 0; i < total; ++i)
            m_indexArray.append(i);
    }
    for (qint64 i = total - 1; i >= 1; --i) {
        const qint64 j = qint64(random() % quint32(i + 1));
        m_indexArray.swapItemsAt(i, j);
    }
    m_index = 0;
    m_playedAllAlready = false;
}

qint64 ZVShuffleBot::nxtRandomIndexWithTotalNumber(qint64 total)
{
    if (total <= 0)
        return -1;
    if (m_indexArray.size() != total)
        resetShuffleListWithFirstIndex(total);
    if (m_index >= m_indexArray.size()) {
        m_playedAllAlready = true;
        m_index = 0;
    }
    if (m_playedAllAlready) {
        // The reset clears m_playedAllAlready, so a short list runs through its new order without
        // swaps until the cursor passes the end again.
        if (total < 4) {
            resetShuffleListWithFirstIndex(total);
        } else {
            // The step ahead is 1 to total / 2: with ten songs, m_index 8 and a remainder of 3,
            // the target is 12 % 10 = 2.
            const qint64 target = (qint64(random() % quint32(total / 2)) + m_index + 1) % total;
            if (target != m_index)
                m_indexArray.swapItemsAt(m_index, target);
        }
    }
    return m_indexArray.at(m_index++);
}

qint64 ZVShuffleBot::preRandomIndexWithTotalNumber(qint64 total)
{
    if (total <= 0)
        return -1;
    if (m_indexArray.size() != total)
        resetShuffleListWithFirstIndex(total);
    if (m_index <= 0)
        m_index = total - 1;
    else
        --m_index;
    return m_indexArray.at(m_index);
}
