// An append-only list of 32-bit values in a chain of blocks that double in
// size, so that appending never copies; Collapse makes one contiguous copy.
// Clear keeps the blocks for the next use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GrowableDwordList
{
public:
    void Append(uint32_t value)
    {
        if (m_Used == m_Capacity)
            NextBlock();
        m_Last[m_Used++] = value;
        ++m_Size;
    }
    size_t Size() const { return m_Size; }
    void Clear();
    // All values in one buffer owned by the list (an earlier collapse's buffer
    // is given up); null when the list is empty.
    const uint32_t* Collapse();

private:
    void NextBlock();

    static const size_t kFirstBlockValues = 4096 / sizeof(uint32_t);
    struct Block
    {
        std::unique_ptr<uint32_t[]> values;
        size_t capacity;
        size_t used;
    };
    std::vector<Block> m_Blocks;
    size_t m_Block = 0; // blocks before this one are full
    uint32_t* m_Last = nullptr;
    size_t m_Used = 0;
    size_t m_Capacity = 0;
    size_t m_Size = 0;
    std::vector<uint32_t> m_Collapsed;
};
