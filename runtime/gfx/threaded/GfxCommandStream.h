// The framing of the graphics command stream, shared by the client that
// writes it and the worker that reads it: every field starts at a multiple of
// 4 (address fields at a multiple of their own 8-byte size on this host), a
// field of several words is one piece that never straddles the ring's end,
// data blocks go inline or in 4096-byte chunks, and read-backs reply in band.
// Both sides make the same accesses in the same order, so they wrap together.
#pragma once

#include "runtime/jobs/StreamQueue.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace GfxStream
{
const int kFieldAlignment = 4;
const int kChunkSize = 4096;
const int kReadBackMaximum = 0x4000;
const int32_t kReplyPending = -1;

inline int AlignUp4(int value)
{
    return (value + 3) & ~3;
}

template<class T>
constexpr int FieldAlignment()
{
    return alignof(T) > kFieldAlignment ? (int)alignof(T) : kFieldAlignment;
}

// A refused access (already reported by the queue) writes nothing.
template<class T>
inline void Write(StreamQueue& queue, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream fields are plain bytes");
    if (void* target = queue.GetWriteDataPointer(sizeof(T), FieldAlignment<T>()))
        memcpy(target, &value, sizeof(T));
}

// Several words reserved as one piece (a matrix, a colour, a 28-byte group).
inline void WriteBytes(StreamQueue& queue, const void* data, int size, int alignment = kFieldAlignment)
{
    if (void* target = queue.GetWriteDataPointer(size, alignment))
    {
        if (size > 0)
            memcpy(target, data, (size_t)size);
    }
}

// The place of a piece to be filled in by the caller; null when refused.
inline uint8_t* ReserveBytes(StreamQueue& queue, int size, int alignment = kFieldAlignment)
{
    return static_cast<uint8_t*>(queue.GetWriteDataPointer(size, alignment));
}

// A refused read gives a value-initialised T.
template<class T>
inline T Read(StreamQueue& queue)
{
    static_assert(std::is_trivially_copyable_v<T>, "stream fields are plain bytes");
    T value{};
    if (const void* source = queue.GetReadDataPointer(sizeof(T), FieldAlignment<T>()))
        memcpy(&value, source, sizeof(T));
    return value;
}

// Points into the stream: valid until the reader publishes its position.
inline const uint8_t* ReadBytes(StreamQueue& queue, int size, int alignment = kFieldAlignment)
{
    return static_cast<const uint8_t*>(queue.GetReadDataPointer(size, alignment));
}

// Data larger than half of the buffer streams through in chunks, except into a
// capture queue, whose recording must stay one contiguous buffer.
inline bool DataBlockIsChunked(const StreamQueue& queue, int size, bool inlineOnly)
{
    return !inlineOnly && size > queue.GetBufferSize() / 2;
}

inline void WriteDataBlock(StreamQueue& queue, const void* data, int size, bool inlineOnly)
{
    if (size < 0)
        size = 0;
    if (DataBlockIsChunked(queue, size, inlineOnly))
    {
        queue.WriteChunked(data, size, kFieldAlignment, kChunkSize);
        return;
    }
    queue.PublishWritePosition();
    if (uint8_t* target = ReserveBytes(queue, AlignUp4(size)))
    {
        if (size > 0 && data != nullptr)
            memcpy(target, data, (size_t)size);
    }
    queue.PublishWritePosition();
}

inline void WriteChunkedBlock(StreamQueue& queue, const void* data, int size)
{
    queue.WriteChunked(data, size < 0 ? 0 : size, kFieldAlignment, kChunkSize);
}

inline bool ReadChunkedBlock(StreamQueue& queue, void* destination, int size)
{
    return queue.ReadChunked(destination, size < 0 ? 0 : size, kFieldAlignment, kChunkSize);
}
} // namespace GfxStream
