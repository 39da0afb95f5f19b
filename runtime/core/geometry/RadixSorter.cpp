// Least-significant-byte-first radix sort over the current rank order.
#include "runtime/core/geometry/RadixSorter.h"

#include <cstring>
#include <numeric>

namespace
{
// One pass for each byte of a 32-bit key, lowest byte first.
const int kPasses = 4;
const int kBuckets = 256;
} // namespace

const uint32_t* RadixSorter::Sort(const int32_t* keys, uint32_t count, bool isSigned)
{
    // Ranks kept from a sort of another count would index past these keys, so
    // any change of count starts from the identity.
    if (!m_Kept || count != m_Count || m_Ranks.size() < count)
    {
        // Both arrays grow together and never shrink, so either can take the other's place in the
        // swap below.
        if (m_Ranks.size() < count)
        {
            m_Ranks.resize(count);
            m_Scratch.resize(count);
        }
        std::iota(m_Ranks.begin(), m_Ranks.begin() + count, 0u);
        m_Count = count;
        m_Kept = true;
    }
    if (count == 0)
        return nullptr;

    uint32_t histograms[kPasses][kBuckets];
    std::memset(histograms, 0, sizeof(histograms));
    bool sorted = true;
    const uint32_t* ranks = m_Ranks.data();
    int32_t previous = keys[ranks[0]];
    // One read of the keys fills the histograms of all four passes, which stay valid because
    // reordering does not change the counts. It also tests whether the kept ranks already give
    // sorted keys, in which case they are returned as they are.
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t key = keys[ranks[i]];
        if (sorted && (isSigned ? key < previous : (uint32_t)key < (uint32_t)previous))
            sorted = false;
        previous = key;
        const uint32_t bits = (uint32_t)key;
        ++histograms[0][bits & 0xFF];
        ++histograms[1][(bits >> 8) & 0xFF];
        ++histograms[2][(bits >> 16) & 0xFF];
        ++histograms[3][bits >> 24];
    }
    if (sorted)
        return m_Ranks.data();

    for (int pass = 0; pass < kPasses; ++pass)
    {
        const uint32_t* histogram = histograms[pass];
        const uint32_t firstBucket = ((uint32_t)keys[m_Ranks[0]] >> (pass * 8)) & 0xFF;
        // All keys share this byte, so the pass would move nothing.
        if (histogram[firstBucket] == count)
            continue;

        uint32_t offsets[kBuckets];
        if (isSigned && pass == kPasses - 1)
        {
            // Negative keys (top byte 128-255) come first.
            uint32_t next = 0;
            // For keys 3 and -1 the top bytes are 0 and 255: bucket 255 starts at 0 and bucket 0
            // at 1, so -1 lands first.
            for (int bucket = 128; bucket < kBuckets; ++bucket)
                offsets[bucket] = next, next += histogram[bucket];
            for (int bucket = 0; bucket < 128; ++bucket)
                offsets[bucket] = next, next += histogram[bucket];
        }
        else
        {
            uint32_t next = 0;
            for (int bucket = 0; bucket < kBuckets; ++bucket)
                offsets[bucket] = next, next += histogram[bucket];
        }
        const int shift = pass * 8;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            // Taking the ranks in their current order keeps keys with equal bytes in the order of
            // the earlier passes; without that, each pass would undo the last.
            m_Scratch[offsets[((uint32_t)keys[rank] >> shift) & 0xFF]++] = rank;
        }
        m_Ranks.swap(m_Scratch);
    }
    // The ranks belong to the sorter, and a later Sort may overwrite them.
    return m_Ranks.data();
}
