// MurmurHash2A and MurmurHash64A. Words are read little-endian with memcpy,
// so buffers need no alignment.
#include "runtime/core/utility/MurmurHash.h"

#include <cstring>

// Hashes a buffer word by word, folds in the leftover bytes, then scrambles the state so that its
// high bits also affect the low ones. MurmurHash2A sends each word, the tail and the length
// through MurmurMix32, while MurmurHash64A puts the length into its starting state and mixes in
// its own loop.
static inline void MurmurMix32(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5bd1e995;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    for (; remaining >= 4; remaining -= 4, bytes += 4)
    {
        uint32_t k;
        memcpy(&k, bytes, 4);
        MurmurMix32(h, k);
    }

    uint32_t tail = 0;
    // The cases fall through to gather the leftover bytes: 01 02 03 gives the tail 0x030201.
    switch (remaining)
    {
        case 3: tail ^= (uint32_t)bytes[2] << 16; [[fallthrough]];
        case 2: tail ^= (uint32_t)bytes[1] << 8; [[fallthrough]];
        case 1: tail ^= bytes[0];
    }
    // Runs even when no bytes are left: a zero tail still multiplies h, so skipping it would
    // change the hash.
    MurmurMix32(h, tail);
    // The length separates buffers whose tails look alike, such as "a" and "a" followed by a zero
    // byte.
    MurmurMix32(h, (uint32_t)length);

    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t h = seed ^ ((uint64_t)length * m);

    size_t remaining = length;
    for (; remaining >= 8; remaining -= 8, bytes += 8)
    {
        uint64_t k;
        memcpy(&k, bytes, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // With no bytes left no case matches, and the extra multiplication is skipped too.
    switch (remaining)
    {
        case 7: h ^= (uint64_t)bytes[6] << 48; [[fallthrough]];
        case 6: h ^= (uint64_t)bytes[5] << 40; [[fallthrough]];
        case 5: h ^= (uint64_t)bytes[4] << 32; [[fallthrough]];
        case 4: h ^= (uint64_t)bytes[3] << 24; [[fallthrough]];
        case 3: h ^= (uint64_t)bytes[2] << 16; [[fallthrough]];
        case 2: h ^= (uint64_t)bytes[1] << 8; [[fallthrough]];
        case 1:
            h ^= (uint64_t)bytes[0];
            h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
