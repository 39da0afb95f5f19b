// Radix sorting of 32-bit keys into ranks (the permutation that lists the keys
// in ascending order). A sort starts from the previous sort's ranks when the
// count is unchanged, so successive sorts on different keys make a stable
// multi-key sort whose last key is the most significant.
#pragma once

#include <cstdint>
#include <vector>

class RadixSorter
{
public:
    // The ranks, valid until the next sort; null for no keys.
    const uint32_t* Sort(const int32_t* keys, uint32_t count, bool isSigned);
    const uint32_t* Ranks() const { return m_Ranks.empty() ? nullptr : m_Ranks.data(); }
    // The next sort starts from the identity, as a new sorter's would.
    void Reset() { m_Kept = false; }

private:
    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Scratch;
    uint32_t m_Count = 0;
    bool m_Kept = false; // the ranks of m_Count keys are the next sort's start
};
