// The path search's two containers: a fixed pool of search nodes found by
// polygon reference through a small hash table, and the open list, a min-heap
// of node pointers ordered by total cost. Both allocate once, at init.
#pragma once

#include "runtime/navigation/core/NavMeshStatus.h"

#include <cstdint>

enum dtNodeFlags
{
    DT_NODE_OPEN = 1u << 30,
    DT_NODE_CLOSED = 1u << 31,
};
static const uint32_t DT_NODE_PARENT_MASK = (1u << 30) - 1;
static const uint16_t DT_NULL_IDX = 0xffff;

struct dtNode
{
    float pos[3];
    float cost;
    float total;
    uint32_t pidxAndFlags; // low 30 bits: parent index + 1 (0 none); bit 30 open; bit 31 closed
    dtPolyRef id;

    uint32_t pidx() const { return pidxAndFlags & DT_NODE_PARENT_MASK; }
    void setPidx(uint32_t p) { pidxAndFlags = (pidxAndFlags & ~DT_NODE_PARENT_MASK) | (p & DT_NODE_PARENT_MASK); }
    uint32_t flags() const { return pidxAndFlags & ~DT_NODE_PARENT_MASK; }
};

uint32_t dtHashRef(dtPolyRef a);

class dtNodePool
{
public:
    dtNodePool();
    ~dtNodePool();
    dtStatus init(int maxNodes, int hashSize);
    void destroy();
    void clear();
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id) const;

    uint32_t getNodeIdx(const dtNode* node) const { return node ? (uint32_t)(node - m_nodes) + 1 : 0; }
    dtNode* getNodeAtIdx(uint32_t idx) const { return idx ? &m_nodes[idx - 1] : nullptr; }
    int getMaxNodes() const { return m_maxNodes; }
    int getNodeCount() const { return m_nodeCount; }
    int getHashSize() const { return m_hashSize; }
    uint16_t getFirst(int bucket) const { return m_first[bucket]; }
    uint16_t getNext(int i) const { return m_next[i]; }

private:
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;
    dtNode* m_nodes;
    uint16_t* m_first;
    uint16_t* m_next;
    int m_maxNodes;
    int m_hashSize;
    int m_nodeCount;
};

class dtNodeQueue
{
public:
    dtNodeQueue();
    ~dtNodeQueue();
    // The pool's node count bounds the open nodes, so the list takes the
    // pool's capacity and does not check it again when a node comes in.
    dtStatus init(int capacity);
    void destroy();
    void clear() { m_size = 0; }
    dtNode* top() const { return m_heap[0]; }
    dtNode* pop()
    {
        dtNode* result = m_heap[0];
        m_size--;
        trickleDown(0, m_heap[m_size]);
        return result;
    }
    void push(dtNode* node)
    {
        m_size++;
        bubbleUp(m_size - 1, node);
    }
    // After a node's total went down.
    void modify(dtNode* node)
    {
        for (int i = 0; i < m_size; ++i)
            if (m_heap[i] == node)
            {
                bubbleUp(i, node);
                return;
            }
    }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    dtNode** heap() const { return m_heap; }
    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);

private:
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;
    dtNode** m_heap;
    int m_capacity;
    int m_size;
};

// The push-or-relax step of a Dijkstra-style search: opens a node for ref, or
// lowers the total of an open one; closed nodes and totals that are not
// strictly smaller change nothing. The tag lands in pos[0].
void pushOrRelaxNode(dtNodePool& pool, dtNodeQueue& open, dtPolyRef ref, float total, const dtNode* parent, int tag);
