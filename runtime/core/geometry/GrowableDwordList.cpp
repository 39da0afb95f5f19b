/*
 * Handles the moments when appending leaves a block, starts over or needs one flat array. While a
 * block is current its fill lives in m_Used; the block's own count is written only when NextBlock
 * leaves it or Collapse runs. After Clear, appending walks the kept blocks again before
 * allocating.
 */
#include "runtime/core/geometry/GrowableDwordList.h"

#include <cstring>

void GrowableDwordList::NextBlock()
{
    // Null means new or cleared: block 0 is taken without stepping past it.
    if (m_Last != nullptr)
    {
        m_Blocks[m_Block].used = m_Used;
        ++m_Block;
    }
    if (m_Block == m_Blocks.size())
    {
        const size_t capacity = m_Blocks.empty() ? kFirstBlockValues : m_Blocks.back().capacity * 2;
        m_Blocks.push_back(Block{std::unique_ptr<uint32_t[]>(new uint32_t[capacity]), capacity, 0});
    }
    m_Last = m_Blocks[m_Block].values.get();
    m_Capacity = m_Blocks[m_Block].capacity;
    m_Used = 0;
}

void GrowableDwordList::Clear()
{
    m_Block = 0;
    m_Last = nullptr;
    m_Used = 0;
    m_Capacity = 0;
    m_Size = 0;
}

const uint32_t* GrowableDwordList::Collapse()
{
    if (m_Size == 0)
        return nullptr;
    m_Blocks[m_Block].used = m_Used;
    m_Collapsed.resize(m_Size);
    uint32_t* out = m_Collapsed.data();
    // Later blocks may hold stale counts from a longer use, so the copy stops at the current one.
    for (size_t block = 0; block <= m_Block; ++block)
    {
        std::memcpy(out, m_Blocks[block].values.get(), m_Blocks[block].used * sizeof(uint32_t));
        out += m_Blocks[block].used;
    }
    return m_Collapsed.data();
}
