#include "runtime/core/geometry/GrowableDwordList.h"

#include <cstring>

void GrowableDwordList::AddBlock()
{
    if (!m_Blocks.empty())
        m_BlockSizes.back() = m_Used;
    const size_t values = m_Capacity == 0 ? kFirstBlockValues : m_Capacity * 2;
    m_Blocks.emplace_back(new uint32_t[values]);
    m_BlockSizes.push_back(0);
    m_Last = m_Blocks.back().get();
    m_Capacity = values;
    m_Used = 0;
}

const uint32_t* GrowableDwordList::Collapse()
{
    m_Collapsed.reset();
    if (m_Size == 0)
        return nullptr;
    m_BlockSizes.back() = m_Used;
    m_Collapsed.reset(new uint32_t[m_Size]);
    uint32_t* out = m_Collapsed.get();
    for (size_t block = 0; block < m_Blocks.size(); ++block)
    {
        std::memcpy(out, m_Blocks[block].get(), m_BlockSizes[block] * sizeof(uint32_t));
        out += m_BlockSizes[block];
    }
    return m_Collapsed.get();
}
