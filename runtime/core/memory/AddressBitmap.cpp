// Four-level ownership table: address bits 35-47 index the root, 24-34 the
// second level, 13-23 the third, and a leaf's 16 words hold one bit per granule
// of bits 4-12.
#include "runtime/core/memory/AddressBitmap.h"

#include "runtime/core/memory/LowLevelAllocator.h"

#include <new>

namespace
{
// Marks 16-byte granules by walking a tree from the root to a bitmap leaf. Setting a bit creates
// absent nodes on the way down, while lookups and clears follow existing ones and treat a gap as
// unmarked. Linked nodes stay until the table's destructor, so pointers read without a lock remain
// valid, but destruction must not overlap other calls.
const int kGranuleShift = 4;
const int kLeafBits = 9;    // bits 4-12
const int kLevel3Bits = 11; // bits 13-23
const int kLevel2Bits = 11; // bits 24-34
const int kRootBits = AddressBitmap::kAddressBits - kGranuleShift - kLeafBits - kLevel3Bits - kLevel2Bits;

const int kLevel3Shift = kGranuleShift + kLeafBits;
const int kLevel2Shift = kLevel3Shift + kLevel3Bits;
const int kRootShift = kLevel2Shift + kLevel2Bits;

// Address 0x12345678 gives root 0, second level 18, third level 418 and granule 359, which is bit
// 7 of leaf word 11.
inline size_t Index(uintptr_t address, int shift, int bits) { return (address >> shift) & ((uintptr_t(1) << bits) - 1); }

// Nodes come zero-filled from the layer below; a losing racer frees its copy.
template<class Node>
Node* GetOrCreate(std::atomic<Node*>& slot, size_t& newNodeBytes)
{
    Node* node = slot.load(std::memory_order_acquire);
    if (node)
        return node;
    void* memory = LowLevelAllocator::Calloc(1, sizeof(Node));
    if (!memory)
        return nullptr;
    Node* made = new (memory) Node();
    // Release ordering makes the zeroed node visible before its pointer. On failure the exchange
    // puts the winner's pointer into node, which is returned below. Only the winner adds to
    // newNodeBytes, so racing threads count a node once.
    if (slot.compare_exchange_strong(node, made, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        newNodeBytes += sizeof(Node);
        return made;
    }
    made->~Node();
    LowLevelAllocator::Free(memory);
    return node;
}

// The destructor runs before the memory is freed because it reads the child pointers stored there.
template<class Node>
void DestroyNode(Node* node)
{
    if (!node)
        return;
    node->~Node();
    LowLevelAllocator::Free(node);
}
} // namespace

struct AddressBitmap::Leaf
{
    std::atomic<uint32_t> words[1 << (kLeafBits - 5)];
};
struct AddressBitmap::Level3
{
    std::atomic<Leaf*> children[1 << kLevel3Bits];
    ~Level3()
    {
        for (auto& child : children)
            DestroyNode(child.load(std::memory_order_relaxed));
    }
};
struct AddressBitmap::Level2
{
    std::atomic<Level3*> children[1 << kLevel2Bits];
    ~Level2()
    {
        for (auto& child : children)
            DestroyNode(child.load(std::memory_order_relaxed));
    }
};
struct AddressBitmap::Root
{
    std::atomic<Level2*> children[1 << kRootBits];
    ~Root()
    {
        for (auto& child : children)
            DestroyNode(child.load(std::memory_order_relaxed));
    }
};

AddressBitmap::~AddressBitmap()
{
    DestroyNode(m_Root.load(std::memory_order_relaxed));
}

// Setting a marked granule again changes nothing. If a lower node cannot be made, the upper ones
// stay linked and counted, ready for a later call.
bool AddressBitmap::Set(const void* pointer, size_t& newNodeBytes)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    // Index masks off the high bits, so without this check address 1 << 48 would alias address 0.
    if (address >> kAddressBits)
        return false;
    Root* root = GetOrCreate(m_Root, newNodeBytes);
    if (!root)
        return false;
    Level2* level2 = GetOrCreate(root->children[Index(address, kRootShift, kRootBits)], newNodeBytes);
    if (!level2)
        return false;
    Level3* level3 = GetOrCreate(level2->children[Index(address, kLevel2Shift, kLevel2Bits)], newNodeBytes);
    if (!level3)
        return false;
    Leaf* leaf = GetOrCreate(level3->children[Index(address, kLevel3Shift, kLevel3Bits)], newNodeBytes);
    if (!leaf)
        return false;
    size_t granule = Index(address, kGranuleShift, kLeafBits);
    leaf->words[granule >> 5].fetch_or(1u << (granule & 31), std::memory_order_relaxed);
    return true;
}

AddressBitmap::Leaf* AddressBitmap::FindLeaf(uintptr_t address) const
{
    if (address >> kAddressBits)
        return nullptr;
    Root* root = m_Root.load(std::memory_order_acquire);
    if (!root)
        return nullptr;
    Level2* level2 = root->children[Index(address, kRootShift, kRootBits)].load(std::memory_order_acquire);
    if (!level2)
        return nullptr;
    Level3* level3 = level2->children[Index(address, kLevel2Shift, kLevel2Bits)].load(std::memory_order_acquire);
    if (!level3)
        return nullptr;
    return level3->children[Index(address, kLevel3Shift, kLevel3Bits)].load(std::memory_order_acquire);
}

void AddressBitmap::Clear(const void* pointer)
{
    TestAndClear(pointer);
}

// The old word decides the answer, so of two threads clearing the same set bit just one gets true.
// A word of 0x90 with bit 0x80 returns true and becomes 0x10; a second call returns false.
bool AddressBitmap::TestAndClear(const void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    Leaf* leaf = FindLeaf(address);
    if (!leaf)
        return false;
    size_t granule = Index(address, kGranuleShift, kLeafBits);
    uint32_t bit = 1u << (granule & 31);
    return (leaf->words[granule >> 5].fetch_and(~bit, std::memory_order_relaxed) & bit) != 0;
}

// The answer is a snapshot that another thread may outdate at once; TestAndClear checks and claims
// a bit in one step.
bool AddressBitmap::Test(const void* pointer) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    Leaf* leaf = FindLeaf(address);
    if (!leaf)
        return false;
    size_t granule = Index(address, kGranuleShift, kLeafBits);
    return (leaf->words[granule >> 5].load(std::memory_order_relaxed) >> (granule & 31)) & 1;
}
