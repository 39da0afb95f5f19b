// Hostile inputs to handles: linked blocks whose identifiers share string
// bytes, graphs too large to compute, and a failed compute after one whose
// texels were left untaken.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralLinkedBlock.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// Gives handles input that strains their memory arithmetic and expects either correct results or a
// plain error code. One test writes a linked block by hand instead of linking a package, one asks
// for gigabytes of work memory, and one makes memory run out between two computes. Watched is the
// user data for the oversized graph: its callbacks note the largest request and the number of
// budget calls, and pass the blocks on to the counting allocator.
struct Watched
{
    Memory memory;
    size_t largest = 0;
    int budgetCalls = 0;
};
void* WatchedMalloc(void* user, size_t size, size_t alignment)
{
    Watched* watched = static_cast<Watched*>(user);
    // Noted before the allocation is tried, so a request that fails still counts towards the
    // largest.
    watched->largest = std::max(watched->largest, size);
    return CountingMalloc(&watched->memory, size, alignment);
}
void WatchedFree(void* user, void* p)
{
    CountingFree(&static_cast<Watched*>(user)->memory, p);
}
void WatchedBudget(void* user, ProceduralKitHandle*)
{
    ++static_cast<Watched*>(user)->budgetCalls;
}
} // namespace

// The copies come to 32 × 255 + 32 × 254 = 16288 characters, before terminators, from a table of
// 255. Sizing the handle's storage by the table would overrun it.
TEST(ProceduralHostile, IdentifiersSharingStringBytesEachGetTheirOwnCopy)
{
    // Every input names the same 255 bytes: the copies need far more than the string table.
    ProceduralLinkedBlock::Model model;
    model.graphSizeInputs.push_back(kNoIndex);
    model.strings.assign(kMaxIdentifier, 'n');
    for (uint32_t i = 0; i < 64; ++i)
    {
        ProceduralLinkedBlock::Input input {};
        // Even inputs use offset 0 with length 255 and odd ones offset 1 with length 254, so both
        // kinds end exactly at the end of the table.
        input.record.nameOffset = i % 2;
        input.record.nameLength = kMaxIdentifier - i % 2;
        input.record.uid = 10 + i;
        input.record.kind = kProceduralKitFloat;
        model.inputs.push_back(input);
    }
    const std::vector<uint8_t> block = model.Write();
    Context kit;
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
    ASSERT_EQ(ProceduralKitHandleInputCount(handle), 64u);
    for (uint32_t i = 0; i < 64; ++i)
    {
        ProceduralKitInputDesc desc {};
        ASSERT_EQ(ProceduralKitHandleGetInputDesc(handle, i, &desc), 0);
        // Reads up to the terminator, so a copy without its own, or one overwritten by a
        // neighbour, gives the wrong length.
        EXPECT_EQ(std::string(desc.identifier), std::string(kMaxIdentifier - i % 2, 'n')) << i;
    }
    ProceduralKitHandleRelease(handle);
}

// The total is 2560 MiB. Compute has to work that out and refuse before it calls either the budget
// callback or malloc.
TEST(ProceduralHostile, AGraphTooLargeToComputeFailsBeforeAskingForMemory)
{
    // 2048 × 2048 texels read through 40 nodes would need 40 × 64 MiB of work memory.
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 11, 11);
    uint32_t node = p.AddNode(kNodeConstant);
    p.SetParam(node, 0, 0.5f, 0.5f, 0.5f, 1);
    // Each node reads the one before it, so the single output depends on all 40 and none can be
    // skipped.
    for (int i = 0; i < 39; ++i)
    {
        node = p.AddNode(kNodeChannel, node);
        p.SetParam(node, 0, 0, 1, 2, 3);
    }
    p.AddOutput(100, node);
    const Linked linked = LinkPackage(p);
    Watched watched;
    ProceduralKitContext* context = nullptr;
    ASSERT_EQ(ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, &watched), 0);
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackMalloc, reinterpret_cast<ProceduralKitFunction>(&WatchedMalloc));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackFree, reinterpret_cast<ProceduralKitFunction>(&WatchedFree));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackBudgetExceeded, reinterpret_cast<ProceduralKitFunction>(&WatchedBudget));
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    ProceduralKitResources record {};
    // Far below what this graph needs, so a kit that looked at the budget first would make a
    // budget call and fail the zero count below.
    record.memoryBudget = 1024;
    ASSERT_EQ(ProceduralKitHandleSetResources(handle, &record), 0);
    ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 1), 0);
    EXPECT_EQ(ProceduralKitHandleCompute(handle), kProceduralKitOutOfMemory);
    // The handle's own small blocks pass under 1 MiB, while the work memory of a single node, 64
    // MiB, would not.
    EXPECT_LT(watched.largest, size_t(1) << 20) << "no work memory was asked for";
    EXPECT_EQ(watched.budgetCalls, 0);
    ProceduralKitTextureRecord texture {};
    EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, kProceduralKitTextureBorrow, &texture),
              kProceduralKitNotAvailable);
    ProceduralKitHandleRelease(handle);
    ASSERT_EQ(ProceduralKitContextRelease(context), 0);
    EXPECT_TRUE(watched.memory.live.empty());
}

// Checks that a failed compute also drops the result it was meant to replace, so a caller cannot
// mistake old texels for new ones.
TEST(ProceduralHostile, AFailedComputeLeavesNoTexelsOfAnEarlierOne)
{
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 2, 2);
    const uint32_t node = p.AddNode(kNodeConstant);
    p.SetParam(node, 0, 1, 0, 0, 1);
    p.AddOutput(100, node);
    const Linked linked = LinkPackage(p);
    Context kit;
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 1), 0);
    ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
    // Left borrowed (not finished); the next compute's memory runs out.
    kit.memory.failAfter = size_t(kit.memory.allocations);
    // Must still succeed, so pushing outputs may not allocate; the failure belongs to Compute.
    ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 1), 0);
    EXPECT_EQ(ProceduralKitHandleCompute(handle), kProceduralKitOutOfMemory);
    ProceduralKitTextureRecord texture {};
    EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, kProceduralKitTextureBorrow, &texture),
              kProceduralKitNotAvailable);
    ProceduralKitHandleRelease(handle);
}
