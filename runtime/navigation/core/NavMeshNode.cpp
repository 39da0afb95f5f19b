// Node pool and open list of the path search.
#include "runtime/navigation/core/NavMeshNode.h"

#include "runtime/navigation/core/NavMeshAlloc.h"

#include <cstring>

// Keeps the nodes of a path search in one fixed array and orders the open ones in a binary heap. A
// polygon reference is hashed to a bucket, whose chain of 16-bit indices leads to its node, so a
// polygon has at most one node per search. The heap holds bare pointers into that array, which
// does not move until destroy or another init, so pool and heap have to be cleared together.
// pushOrRelaxNode ties the two: it finds or takes a node, then pushes it or moves it up.
uint32_t dtHashRef(dtPolyRef a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

dtNodePool::dtNodePool() : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(0), m_hashSize(0), m_nodeCount(0) {}

dtNodePool::~dtNodePool() { destroy(); }

dtStatus dtNodePool::init(int maxNodes, int hashSize)
{
    destroy();
    // Indices and chain links are 16-bit, with 0xFFFF as the end mark.
    if (maxNodes <= 0 || maxNodes >= DT_NULL_IDX || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    // The largest accepted pool has 65534 nodes, so no index can equal the end mark. The
    // power-of-two rule lets hashSize - 1 act as a mask: with 32 buckets, hash 69 & 31 gives
    // bucket 5.
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * (size_t)maxNodes));
    m_next = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * (size_t)maxNodes));
    m_first = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * (size_t)hashSize));
    if (!m_nodes || !m_next || !m_first)
    {
        destroy();
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    m_maxNodes = maxNodes;
    m_hashSize = hashSize;
    memset(m_first, 0xff, sizeof(uint16_t) * (size_t)hashSize);
    memset(m_next, 0xff, sizeof(uint16_t) * (size_t)maxNodes);
    m_nodeCount = 0;
    return DT_SUCCESS;
}

void dtNodePool::destroy()
{
    dtFree(m_nodes);
    dtFree(m_next);
    dtFree(m_first);
    m_nodes = nullptr;
    m_next = nullptr;
    m_first = nullptr;
    m_maxNodes = m_hashSize = m_nodeCount = 0;
}

void dtNodePool::clear()
{
    // Only the bucket heads need resetting. Old entries in m_next are unreachable and are
    // overwritten when getNode hands the index out again.
    if (m_first)
        memset(m_first, 0xff, sizeof(uint16_t) * (size_t)m_hashSize);
    m_nodeCount = 0;
}

dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    if (m_first == nullptr)
        return nullptr;
    for (uint16_t i = m_first[dtHashRef(id) & (uint32_t)(m_hashSize - 1)]; i != DT_NULL_IDX; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    return nullptr;
}

dtNode* dtNodePool::getNode(dtPolyRef id)
{
    if (m_first == nullptr)
        return nullptr;
    const uint32_t bucket = dtHashRef(id) & (uint32_t)(m_hashSize - 1);
    for (uint16_t i = m_first[bucket]; i != DT_NULL_IDX; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    // A new node starts with no flags, which tells the search it was never opened. Its pos is not
    // set here.
    const uint16_t i = (uint16_t)m_nodeCount++;
    dtNode* node = &m_nodes[i];
    node->pidxAndFlags = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    // The old head must be saved as the successor before the bucket points to the new node, or the
    // rest of the chain is lost.
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

dtNodeQueue::dtNodeQueue() : m_heap(nullptr), m_capacity(0), m_size(0) {}

dtNodeQueue::~dtNodeQueue() { destroy(); }

dtStatus dtNodeQueue::init(int capacity)
{
    destroy();
    m_heap = static_cast<dtNode**>(dtAlloc(sizeof(dtNode*) * (size_t)(capacity + 1)));
    if (m_heap == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_capacity = capacity;
    m_size = 0;
    return DT_SUCCESS;
}

void dtNodeQueue::destroy()
{
    dtFree(m_heap);
    m_heap = nullptr;
    m_capacity = m_size = 0;
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    // Moves a hole upwards and writes the node once at the end. At the root, (0 - 1) / 2 is 0, so
    // the i > 0 test is what ends the loop.
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent]->total > node->total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = node;
}

void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    // The hole sinks to a leaf along the smaller children without looking at the node's total;
    // bubbleUp then lifts the node to its place.
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child]->total > m_heap[child + 1]->total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, node);
}

void pushOrRelaxNode(dtNodePool& pool, dtNodeQueue& open, dtPolyRef ref, float total, const dtNode* parent, int tag)
{
    if (dtNode* node = pool.findNode(ref))
    {
        if ((node->pidxAndFlags & DT_NODE_CLOSED) || node->total <= total)
            return;
        node->total = total;
        node->setPidx(pool.getNodeIdx(parent));
        node->pos[0] = (float)tag;
        open.modify(node);
        return;
    }
    dtNode* node = pool.getNode(ref);
    if (node == nullptr)
        return;
    node->total = total;
    node->pos[0] = (float)tag;
    // The link stores index + 1, so a null parent becomes 0.
    node->pidxAndFlags = pool.getNodeIdx(parent) | DT_NODE_OPEN;
    open.push(node);
}
