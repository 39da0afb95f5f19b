// The header word that precedes every block of the two heaps: (size << 1) |
// padded, and, when padding was inserted, the pad length in the 32-bit word
// before it. The word is pointer-sized so that blocks past 2 GB keep their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace HeapBlockHeader
{
typedef size_t Word;

// Extra bytes a heap asks the layer below for, beyond size + alignment; raw
// blocks need only be 4-byte aligned.
const size_t kSlack = sizeof(Word) - 1;

inline size_t PadFor(const void* raw, size_t alignment)
{
    return (0 - reinterpret_cast<uintptr_t>(raw) - sizeof(Word)) & (alignment - 1);
}

// Writes the header into a raw block and returns the user block.
inline void* Place(void* raw, size_t size, size_t alignment)
{
    char* base = static_cast<char*>(raw);
    size_t pad = PadFor(raw, alignment);
    Word header = (Word(size) << 1) | (pad != 0 ? 1 : 0);
    memcpy(base + pad, &header, sizeof(header));
    if (pad != 0)
    {
        uint32_t pad32 = uint32_t(pad);
        memcpy(base + pad - sizeof(pad32), &pad32, sizeof(pad32));
    }
    return base + pad + sizeof(Word);
}

inline Word HeaderOf(const void* user)
{
    Word header;
    memcpy(&header, static_cast<const char*>(user) - sizeof(Word), sizeof(header));
    return header;
}

inline size_t SizeOf(const void* user) { return HeaderOf(user) >> 1; }

// A block that a heap keeps in a thread cache carries the size field of all
// ones, which no live block can have; it keeps its pad.
const Word kCachedSize = ~Word(0) >> 1;
inline bool IsCached(const void* user) { return (HeaderOf(user) >> 1) == kCachedSize; }
inline void MarkCached(void* user)
{
    Word header = (kCachedSize << 1) | (HeaderOf(user) & 1);
    memcpy(static_cast<char*>(user) - sizeof(Word), &header, sizeof(header));
}

// Gives a placed block a new size, keeping its pad.
inline void SetSize(void* user, size_t size)
{
    Word header = (Word(size) << 1) | (HeaderOf(user) & 1);
    memcpy(static_cast<char*>(user) - sizeof(Word), &header, sizeof(header));
}

inline size_t PadOf(const void* user)
{
    if ((HeaderOf(user) & 1) == 0)
        return 0;
    uint32_t pad32;
    memcpy(&pad32, static_cast<const char*>(user) - sizeof(Word) - sizeof(pad32), sizeof(pad32));
    return pad32;
}

inline void* RawOf(void* user) { return static_cast<char*>(user) - PadOf(user) - sizeof(Word); }

// After the layer below moved a block, slides the user bytes to where the new
// raw address puts them.
inline void* Reseat(void* newRaw, size_t oldPad, size_t oldSize, size_t newSize, size_t alignment)
{
    char* base = static_cast<char*>(newRaw);
    size_t newPad = PadFor(newRaw, alignment);
    if (newPad != oldPad)
        memmove(base + newPad + sizeof(Word), base + oldPad + sizeof(Word), oldSize < newSize ? oldSize : newSize);
    return Place(newRaw, newSize, alignment);
}
} // namespace HeapBlockHeader
