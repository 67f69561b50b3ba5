#pragma once
// Bytes a long-lived table keeps, copied into large blocks of its own.
//
// A table that outlives a sync run but is filled while the run makes its
// files (a cache of what was read of each photo, keyed by its path) would
// otherwise hold each key in a small heap block of its own, scattered among
// the run's files: once the run lets go of them, those few live blocks keep
// whole pages from going back to the system. Blocks are 256 KiB, large
// enough to be mapped on their own (platform::Memory), so they never share a
// page with anything else.
//
// Nothing kept is ever moved or freed on its own: the bytes stay valid until
// clear() or the blocks go. A table that drops entries counts their bytes
// with forget() and, once most of what it holds is forgotten, copies what
// stands into new blocks. Not thread safe: the table's own lock guards it.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace platform {

class ByteBlocks
{
public:
    static constexpr qsizetype BlockBytes = 256 * 1024;

    // Room for bytes, which stays where it is (a longer run of bytes than a
    // block gets a block of its own size).
    char *reserve(qsizetype bytes);
    // A copy of the bytes; the array points into the blocks and holds no
    // heap block of its own.
    QByteArray keep(QByteArrayView bytes);
    // The bytes of an entry the table dropped.
    void forget(qsizetype bytes);
    // Whether most of what the blocks hold was forgotten, and enough of it
    // to be worth copying the rest anew.
    bool isMostlyForgotten() const;
    void clear();

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr; // where the next bytes go in the last block
    char *m_blockEnd = nullptr;
    qsizetype m_keptBytes = 0;
    qsizetype m_forgottenBytes = 0;
};

} // namespace platform
