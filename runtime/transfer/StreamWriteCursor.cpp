// Block handling of the write cursor.
#include "runtime/transfer/StreamWriteCursor.h"

#include <algorithm>

StreamWriteCursor::StreamWriteCursor()
    : m_Current(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_BlockIndex(0), m_Writer(nullptr),
      m_BlockSize(0), m_HoldsBlock(false)
{
}

StreamWriteCursor::~StreamWriteCursor()
{
    if (m_HoldsBlock)
        m_Writer->ReleaseBlock(m_BlockIndex);
}

void StreamWriteCursor::Begin(CacheWriterBase& writer)
{
    if (m_HoldsBlock)
        m_Writer->ReleaseBlock(m_BlockIndex);
    m_HoldsBlock = false;
    m_Writer = &writer;
    m_BlockSize = writer.BlockSize();
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    m_BlockIndex = 0;
    AcquireBlockOf(0);
}

void StreamWriteCursor::AcquireBlockOf(size_t position)
{
    if (m_Writer == nullptr || m_BlockSize == 0)
        return;
    size_t index = position / m_BlockSize;
    if (!m_HoldsBlock || index != m_BlockIndex)
    {
        if (m_HoldsBlock)
            m_Writer->ReleaseBlock(m_BlockIndex);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        m_Writer->AcquireBlock(index, &begin, &end);
        m_BlockIndex = index;
        m_HoldsBlock = true;
        m_BlockBegin = begin;
        m_BlockEnd = end;
    }
    m_Current = m_BlockBegin + (position - m_BlockIndex * m_BlockSize);
}

void StreamWriteCursor::SeekTo(size_t position)
{
    AcquireBlockOf(position);
}

void StreamWriteCursor::WriteSlow(const void* bytes, size_t n)
{
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    size_t position = Position();
    // Pieces never exceed one block, but a writer without blocks must not
    // leave this loop spinning.
    if (!m_HoldsBlock)
        return;
    size_t done = 0;
    while (done < n)
    {
        ptrdiff_t room = m_BlockEnd - m_Current;
        size_t fit = room > 0 ? std::min((size_t)room, n - done) : 0;
        if (fit > 0)
            memcpy(m_Current, source + done, fit);
        done += fit;
        m_Current += fit;
        if (done < n || m_Current == m_BlockEnd)
        {
            AcquireBlockOf(position + done);
            if (m_BlockEnd <= m_Current)
                return;
        }
    }
}

void StreamWriteCursor::WriteBytes(const void* bytes, size_t n)
{
    if (n == 0)
        return;
    if (m_BlockEnd - m_Current > (ptrdiff_t)n)
    {
        memcpy(m_Current, bytes, n);
        m_Current += n;
        return;
    }
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    while (n > 0)
    {
        size_t part = std::min(n, m_BlockSize > 0 ? m_BlockSize : n);
        WriteSlow(source, part);
        source += part;
        n -= part;
    }
}

void StreamWriteCursor::AlignTo4()
{
    while ((Position() & 3) != 0 && m_HoldsBlock)
        WriteByte(0);
}

bool StreamWriteCursor::Finish()
{
    if (m_Writer == nullptr)
        return false;
    size_t position = Position();
    if (m_HoldsBlock)
        m_Writer->ReleaseBlock(m_BlockIndex);
    m_HoldsBlock = false;
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    m_BlockIndex = position / std::max<size_t>(m_BlockSize, 1);
    bool success = m_Writer->SetLength(position);
    return success;
}
