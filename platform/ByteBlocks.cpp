/*
 * Hands out room by advancing a pointer through the newest block, and counts bytes handed out and
 * forgotten to tell when a fresh copy pays.
 */
#include "platform/ByteBlocks.h"

#include <algorithm>
#include <cstring>

namespace platform {

char *ByteBlocks::reserve(qsizetype bytes)
{
    bytes = std::max<qsizetype>(bytes, 0);
    // Of three runs of 100,000 bytes the third finds only 62,144 left, so it opens a new block and
    // that tail stays unused.
    if (!m_next || m_blockEnd - m_next < bytes) {
        const qsizetype size = std::max(bytes, BlockBytes);
        m_blocks.push_back(std::make_unique<char[]>(size_t(size)));
        m_next = m_blocks.back().get();
        m_blockEnd = m_next + size;
    }
    char *at = m_next;
    m_next += bytes;
    m_keptBytes += bytes;
    return at;
}

QByteArray ByteBlocks::keep(QByteArrayView bytes)
{
    char *at = reserve(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
    return QByteArray::fromRawData(at, bytes.size());
}

void ByteBlocks::forget(qsizetype bytes)
{
    m_forgottenBytes += std::max<qsizetype>(bytes, 0);
}

bool ByteBlocks::isMostlyForgotten() const
{
    // The kept count still includes forgotten bytes: with 300,000 forgotten, this holds up to
    // 600,000 kept.
    return m_forgottenBytes >= BlockBytes && 2 * m_forgottenBytes >= m_keptBytes;
}

void ByteBlocks::clear()
{
    m_blocks.clear();
    m_next = m_blockEnd = nullptr;
    m_keptBytes = m_forgottenBytes = 0;
}

} // namespace platform
