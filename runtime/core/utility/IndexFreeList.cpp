// Free list of small integer IDs.
#include "runtime/core/utility/IndexFreeList.h"

// Reuses the most recently freed ID first, and grows the array when the chain reaches its end.
IndexFreeList::IndexFreeList()
    : m_FirstFree(1)
{
    m_Next.push_back(2);
}

int IndexFreeList::Allocate()
{
    // The first call appends 2 at index 1 and returns 1.
    if (m_FirstFree == (int)m_Next.size())
        m_Next.push_back(m_FirstFree + 1);
    int id = m_FirstFree;
    m_FirstFree = m_Next[id];
    return id;
}

void IndexFreeList::Free(int id)
{
    if (id <= 0 || id >= (int)m_Next.size())
        return;
    m_Next[id] = m_FirstFree;
    m_FirstFree = id;
}
