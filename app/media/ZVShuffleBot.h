#pragma once
// The shuffled order of a play list: hands out list positions from a random
// permutation. The first pass over the list is a plain permutation; after
// that each pick swaps in an entry from a random slot at most n/2 ahead of the
// cursor, which keeps recently played songs away from the next picks. A list
// of fewer than four songs gets a new permutation for each pass instead. A
// change of the list's size rebuilds and reshuffles the permutation.
//
// The random source (uniform over 32-bit values) can be replaced, so a test
// fixes the sequence. Used by its play list only, on the main thread.

#include <QList>
#include <functional>

class ZVShuffleBot
{
public:
    using RandomSource = std::function<quint32()>;

    // Uses the system's random generator.
    ZVShuffleBot();
    explicit ZVShuffleBot(RandomSource random);

    // Refills the permutation when its size differs from total, shuffles it
    // (Fisher–Yates), and starts a new pass. firstIndex is not used (-1).
    void resetShuffleListWithFirstIndex(qint64 total, qint64 firstIndex = -1);
    qint64 nxtRandomIndexWithTotalNumber(qint64 total);
    // Steps back one slot (wrapping to the end): right after a next pick it
    // gives that same position again.
    qint64 preRandomIndexWithTotalNumber(qint64 total);

    // What the test of a sequence looks at.
    QList<qint64> indexArray() const { return m_indexArray; }
    qint64 index() const { return m_index; }
    bool playedAllAlready() const { return m_playedAllAlready; }

private:
    quint32 random() const;

    RandomSource m_random;
    QList<qint64> m_indexArray;
    qint64 m_index = 0;
    bool m_playedAllAlready = false;
};
