// The write cursor of the binary write pass: holds one writable block at a
// time, stores small values inline and crosses block ends in its slow path.
#pragma once

#include "runtime/transfer/CacheWriterBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class StreamWriteCursor
{
public:
    StreamWriteCursor();
    ~StreamWriteCursor();
    StreamWriteCursor(const StreamWriteCursor&) = delete;
    StreamWriteCursor& operator=(const StreamWriteCursor&) = delete;

    void Begin(CacheWriterBase& writer);
    // Lets go of the block, sets the writer's length to the position reached
    // and returns the writer's success.
    bool Finish();

    void SeekTo(size_t position);
    size_t Position() const { return m_BlockIndex * m_BlockSize + (size_t)(m_Current - m_BlockBegin); }

    // A value of up to a few bytes: stored inline when it ends strictly
    // inside the block, so the cursor never rests on a full block.
    template<class T>
    void Write(const T& value)
    {
        if (m_BlockEnd - m_Current > (ptrdiff_t)sizeof(T))
        {
            memcpy(m_Current, &value, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }
    void WriteByte(uint8_t value)
    {
        if (m_Current < m_BlockEnd)
            *m_Current++ = value;
        else
            WriteSlow(&value, 1);
    }
    void WriteBytes(const void* bytes, size_t n);
    void WriteSlow(const void* bytes, size_t n);
    void AlignTo4();

private:
    void AcquireBlockOf(size_t position);

    uint8_t* m_Current;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    size_t m_BlockIndex;
    CacheWriterBase* m_Writer;
    size_t m_BlockSize;
    bool m_HoldsBlock;
};
