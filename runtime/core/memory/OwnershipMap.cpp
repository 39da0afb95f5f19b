// Node making and tear-down of the ownership map. Nodes are published with
// compare-and-swap and live until the map is destroyed, so lookups need no lock.
#include "runtime/core/memory/OwnershipMap.h"

#include "runtime/core/memory/LowLevelAllocator.h"

#include <new>

namespace
{
// Nodes come zero-filled from the layer below; a losing racer frees its copy.
template<class Node>
Node* GetOrCreate(std::atomic<Node*>& slot, size_t& newNodeBytes)
{
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the node's initial contents.
    Node* node = slot.load(std::memory_order_acquire);
    if (node)
        return node;
    void* memory = LowLevelAllocator::Calloc(1, sizeof(Node));
    if (!memory)
        return nullptr;
    Node* made = new (memory) Node();
    // A failed exchange loads the winner's node into node, which is returned below. The weak form
    // could fail spuriously with node still null, which callers would take for a failed
    // allocation.
    if (slot.compare_exchange_strong(node, made, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Only the winner adds its bytes, so a race never counts a node twice.
        newNodeBytes += sizeof(Node);
        return made;
    }
    made->~Node();
    LowLevelAllocator::Free(memory);
    return node;
}

// The destructor frees the node's children before its own memory goes, so one call on the root
// releases the whole tree.
template<class Node>
void DestroyNode(Node* node)
{
    if (!node)
        return;
    node->~Node();
    LowLevelAllocator::Free(node);
}

template<class Children>
void DestroyChildren(Children& children)
{
    for (auto& child : children)
        DestroyNode(child.load(std::memory_order_relaxed));
}
} // namespace

OwnershipMap::Level3::~Level3() { DestroyChildren(children); }
OwnershipMap::Level2::~Level2() { DestroyChildren(children); }
OwnershipMap::Root::~Root() { DestroyChildren(children); }

// No thread may still use the map, nor a Hint filled from it, whose leaf pointers dangle from here
// on.
OwnershipMap::~OwnershipMap()
{
    DestroyNode(m_Root.load(std::memory_order_relaxed));
}

// Address 0x40010 takes child 0 of the root and of level 2, child 1 of level 3, then cell 1. If a
// lower node fails, those above stay linked for later calls.
std::atomic<uint8_t>* OwnershipMap::MakeCell(uintptr_t address, size_t& newNodeBytes)
{
    // Index masks off the high bits, so without this test 1 << 48 would share address 0's cell.
    if (address >> kAddressBits)
        return nullptr;
    Root* root = GetOrCreate(m_Root, newNodeBytes);
    if (!root)
        return nullptr;
    Level2* level2 = GetOrCreate(root->children[Index(address, kRootShift, kRootBits)], newNodeBytes);
    if (!level2)
        return nullptr;
    Level3* level3 = GetOrCreate(level2->children[Index(address, kLevel2Shift, kLevel2Bits)], newNodeBytes);
    if (!level3)
        return nullptr;
    Leaf* leaf = GetOrCreate(level3->children[Index(address, kLevel3Shift, kLevel3Bits)], newNodeBytes);
    if (!leaf)
        return nullptr;
    return &leaf->cells[Index(address, kGranuleShift, kLeafBits)];
}
