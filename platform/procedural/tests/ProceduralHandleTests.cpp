// Handles: memory only through callbacks 5 and 6, the budget callback, the
// 88-byte resource record, pushes refused, texels taken or borrowed, output
// callbacks on the computing thread and the compute hook.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// Takes handles through create, push, compute, fetch, finish and release on small linked packages,
// checking result codes, texels and memory counts. Checker builds the shared graph: output 100 is
// a checker whose first colour and tile count come from inputs 1 and 2, and output 200 is a
// gradient. Budget and Completed are the user data of their contexts; each holds a Memory, so its
// malloc and free adapters can count blocks while the other callbacks record events. The compute
// hook is set without a context, so its test puts it in and takes it out again.
Package Checker(float log2 = 3)
{
    Package p;
    // Sizes are base-2 logarithms, so the default 3 gives 8 × 8 texels.
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, log2, log2);
    p.AddInput("colorA", 2, kProceduralKitFloat4, 1, 0, 0, 1);
    p.AddInput("tiles", 3, kProceduralKitInteger, 2);
    const uint32_t n = p.AddNode(kNodeChecker);
    // Parameter 0 follows input 1, colorA, and parameter 2 below follows input 2, tiles. Parameter
    // 1 stays a constant blue, so a pushed colour changes one of the two checker colours.
    p.BindParam(n, 0, 1);
    p.SetParam(n, 1, 0, 0, 1, 1);
    p.BindParam(n, 2, 2);
    p.AddOutput(100, n);
    const uint32_t g = p.AddNode(kNodeGradient);
    p.SetParam(g, 1, 1, 1, 1, 1);
    p.AddOutput(200, g);
    return p;
}

// One context has one user pointer for its callbacks, so the block counts and the budget script
// live together here. A raiseTo of 0 lifts the limit.
struct Budget
{
    Memory memory;
    int calls = 0;
    uint32_t raiseTo = 0;
    int raisesLeft = 0;
};
void* BudgetMalloc(void* user, size_t size, size_t alignment)
{
    return CountingMalloc(&static_cast<Budget*>(user)->memory, size, alignment);
}
void BudgetFree(void* user, void* p)
{
    CountingFree(&static_cast<Budget*>(user)->memory, p);
}
// Runs inside Compute, so the kit has to accept SetResources on a handle that is computing. The
// counter drops on each call, even when nothing is raised, and going below zero does no harm.
void RaiseBudget(void* user, ProceduralKitHandle* handle)
{
    Budget* budget = static_cast<Budget*>(user);
    ++budget->calls;
    if (budget->raisesLeft-- > 0)
    {
        ProceduralKitResources record {};
        record.memoryBudget = budget->raiseTo;
        EXPECT_EQ(ProceduralKitHandleSetResources(handle, &record), 0);
    }
}

// The worker thread fills this and the test thread reads it after the join, so it needs no lock.
struct Completed
{
    Memory memory;
    std::vector<uint32_t> uids;
    std::vector<std::thread::id> threads;
    std::vector<void*> taken;
};
// Turns the output index into a uid, then takes the texels by that uid. Taking passes ownership to
// the test, which frees the pointers kept in taken. A failed ASSERT here leaves only the callback,
// not the test.
void OnCompleted(void* user, ProceduralKitHandle* handle, uint32_t outputIndex)
{
    Completed* completed = static_cast<Completed*>(user);
    ProceduralKitOutputDesc desc {};
    ASSERT_EQ(ProceduralKitHandleGetOutputDesc(handle, outputIndex, &desc), 0);
    completed->uids.push_back(desc.uid);
    completed->threads.push_back(std::this_thread::get_id());
    ProceduralKitTextureRecord record {};
    ASSERT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByUID, desc.uid, kProceduralKitTextureTake, &record), 0);
    completed->taken.push_back(record.pixels);
}
void* CompletedMalloc(void* user, size_t size, size_t alignment)
{
    return CountingMalloc(&static_cast<Completed*>(user)->memory, size, alignment);
}
void CompletedFree(void* user, void* p)
{
    CountingFree(&static_cast<Completed*>(user)->memory, p);
}
} // namespace

// Follows the block counts through a complete life of a handle and ends with allocations equal to
// frees.
TEST(ProceduralHandle, EveryBlockComesFromTheMemoryCallbacks)
{
    const Linked linked = LinkPackage(Checker(), kProceduralKitPixelRGBA8, 0);
    {
        Context kit;
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        const int afterCreate = kit.memory.allocations;
        EXPECT_GT(afterCreate, 0);
        const int32_t tiles[4] = {4, 0, 0, 0};
        // Index 2 is tiles, and 4 replaces its default of 2. The array has four elements although
        // this kind uses one.
        ASSERT_EQ(ProceduralKitHandlePushInput(handle, 0, 2, kProceduralKitInteger, tiles), 0);
        // Two outputs are computed but one is taken, so the handle must free the other's texels
        // for the live count below to be 1.
        ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 2), 0);
        ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
        ProceduralKitTextureRecord record {};
        ASSERT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, kProceduralKitTextureTake, &record), 0);
        EXPECT_EQ(kit.memory.live.count(record.pixels), 1u) << "texels handed out are callback memory";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record.pixels) % 16, 0u);
        // 8 × 8 halves to 4, 2 and 1, which makes four levels.
        EXPECT_EQ(record.mipCount, 4);
        ASSERT_EQ(ProceduralKitHandleFinish(handle), 0);
        ASSERT_EQ(ProceduralKitHandleRelease(handle), 0);
        EXPECT_GT(kit.memory.allocations, afterCreate);
        // Only the taken texels remain; the caller frees them as callback 6 would.
        EXPECT_EQ(kit.memory.live.size(), 1u);
        CountingFree(&kit.memory, record.pixels);
        // The context is still open, so this also requires that it hold no counted block of its
        // own.
        EXPECT_EQ(kit.memory.allocations, kit.memory.frees);
    }
}

// Moves the point of failure one allocation further each round, so it falls first within creation
// and then within compute.
TEST(ProceduralHandle, AFailedAllocationFailsTheCallWithoutLeaking)
{
    const Linked linked = LinkPackage(Checker());
    for (size_t failAfter = 0; failAfter < 8; ++failAfter)
    {
        Context kit;
        kit.memory.failAfter = failAfter;
        ProceduralKitHandle* handle = nullptr;
        const int32_t created = ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle);
        if (created != 0)
        {
            EXPECT_EQ(created, kProceduralKitOutOfMemory) << failAfter;
            EXPECT_EQ(handle, nullptr);
            // A failed creation leaves no handle, so there is nothing to push to or release.
            continue;
        }
        ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 1), 0);
        const int32_t computed = ProceduralKitHandleCompute(handle);
        ProceduralKitTextureRecord record {};
        const int32_t got = ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, kProceduralKitTextureBorrow, &record);
        // Compares both ways: a failed compute must yield no texels, and a successful one must
        // yield them.
        EXPECT_EQ(computed == 0, got == 0) << "texels exactly when the compute succeeded (" << failAfter << ")";
        if (computed != 0)
        {
            EXPECT_EQ(computed, kProceduralKitOutOfMemory);
        }
        // Released without Finish, so a successful round leaves borrowed texels for the handle to
        // free.
        ProceduralKitHandleRelease(handle);
    }
}

TEST(ProceduralHandle, TheBudgetCallbackFiresWhileAComputeNeedsMore)
{
    // An 8 × 8 checker reads one node: 8 × 8 × 16 work bytes plus 256 texel bytes = 1280.
    const Linked linked = LinkPackage(Checker());
    // The limit is inclusive: 1280 asks nothing and 1279 asks once. In "raised twice" the first
    // call lifts 100 to 1000, still under 1280, so the kit asks again. The second call sets 1000
    // once more, which raises nothing, and the kit stops asking and computes. The last row leaves
    // 1 in place, so it stops after one call.
    const struct
    {
        const char* name;
        uint32_t budget;
        uint32_t raiseTo;
        int raises;
        int calls;
    } cases[] = {
        {"no limit", 0, 0, 0, 0},
        {"enough", 1280, 0, 0, 0},
        {"one byte short, raised to no limit", 1279, 0, 1, 1},
        {"raised twice", 100, 1000, 2, 2},
        {"not raised: one call, then the compute goes on", 1, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        // Declared before the context because the callbacks receive its address until the context
        // is released.
        Budget budget;
        budget.raiseTo = c.raiseTo;
        budget.raisesLeft = c.raises;
        ProceduralKitContext* context = nullptr;
        ASSERT_EQ(ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, &budget), 0);
        // The cast hides the signature from the compiler, so the function must match what the kit
        // calls for that callback number.
        ProceduralKitContextSetCallback(context, kProceduralKitCallbackMalloc, reinterpret_cast<ProceduralKitFunction>(&BudgetMalloc));
        ProceduralKitContextSetCallback(context, kProceduralKitCallbackFree, reinterpret_cast<ProceduralKitFunction>(&BudgetFree));
        ProceduralKitContextSetCallback(context, kProceduralKitCallbackBudgetExceeded, reinterpret_cast<ProceduralKitFunction>(&RaiseBudget));
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        ProceduralKitResources record {};
        record.memoryBudget = c.budget;
        ASSERT_EQ(ProceduralKitHandleSetResources(handle, &record), 0);
        ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, linked.outputUIDs.data(), 1), 0);
        // Succeeds in every row, even with the budget still too small: the budget triggers the
        // callback but does not refuse work.
        ASSERT_EQ(ProceduralKitHandleCompute(handle), 0) << c.name;
        EXPECT_EQ(budget.calls, c.calls) << c.name;
        ProceduralKitTextureRecord texture {};
        EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, 0, &texture), 0) << c.name;
        // A compute with nothing pushed (the engine's way to apply a budget) asks nothing.
        ASSERT_EQ(ProceduralKitHandleFinish(handle), 0);
        ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
        EXPECT_EQ(budget.calls, c.calls) << c.name;
        ProceduralKitHandleRelease(handle);
        ASSERT_EQ(ProceduralKitContextRelease(context), 0);
        EXPECT_TRUE(budget.memory.live.empty());
    }
}

// Rows run in order on one handle and build on each other, so moving a row changes what the later
// ones expect.
TEST(ProceduralHandle, TheResourceRecordIsReadByItsBytes)
{
    static_assert(offsetof(ProceduralKitResources, processorUse) == 4);
    static_assert(offsetof(ProceduralKitResources, memoryBudget) == 68);
    const Linked linked = LinkPackage(Checker());
    Context kit;
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    struct RecordCase
    {
        const char* name;
        std::vector<std::pair<size_t, uint8_t>> bytes; // offset, value over a zeroed record
        int32_t result;
        uint32_t mask, budget; // after the call
    };
    // Byte 4 + n controls processor n: 9 sets its mask bit, 1 clears it and 0 leaves it. From a
    // full mask, 9, 1, 1, 1 clears bits 1 to 3 and gives 0xFFFFFFF1.
    std::vector<std::pair<size_t, uint8_t>> usageOneOfFour = {{4, 9}, {5, 1}, {6, 1}, {7, 1}};
    // Sets bits 0 and 1 and clears 2 and 3. Bytes 68 to 71 are the little-endian budget, so 4 in
    // the top byte is 0x04000000, or 64 MiB.
    std::vector<std::pair<size_t, uint8_t>> halfOfFour = {{4, 9}, {5, 9}, {6, 1}, {7, 1}, {68, 0x00}, {69, 0x00}, {70, 0x00}, {71, 0x04}};
    std::vector<std::pair<size_t, uint8_t>> all;
    // Bytes 4 to 35 cover the 32 processors, which brings back the bits cleared by the earlier
    // rows.
    for (size_t i = 0; i < 32; ++i)
        all.push_back({4 + i, 9});
    all.push_back({70, 0x01});
    // Refused rows repeat the mask and budget of the row before, which shows that a bad record
    // changes neither. In the last row byte 35 clears bit 31 while the zero bytes keep the other
    // bits; the zero budget is not skipped but stored as no limit.
    const std::vector<RecordCase> cases = {
        {"processor 0 of 4", usageOneOfFour, 0, 0xFFFFFFF1u, 0},
        {"processors 0 and 1 of 4, 64 MiB", halfOfFour, 0, 0xFFFFFFF3u, 64u << 20},
        {"all 32, 64 KiB", all, 0, 0xFFFFFFFFu, 0x10000},
        {"reserved byte 0 set", {{0, 1}}, kProceduralKitInvalidArgument, 0xFFFFFFFFu, 0x10000},
        {"reserved byte 40 set", {{40, 9}}, kProceduralKitInvalidArgument, 0xFFFFFFFFu, 0x10000},
        {"reserved byte 87 set", {{87, 1}}, kProceduralKitInvalidArgument, 0xFFFFFFFFu, 0x10000},
        {"processor byte 5", {{10, 5}}, kProceduralKitInvalidArgument, 0xFFFFFFFFu, 0x10000},
        {"zero bytes keep the mask", {{35, 1}}, 0, 0x7FFFFFFFu, 0},
    };
    for (const RecordCase& c : cases)
    {
        uint8_t bytes[88] = {};
        for (const auto& [offset, value] : c.bytes)
            bytes[offset] = value;
        // Copied as raw bytes, so the rows test the record's layout and not its field names.
        ProceduralKitResources record;
        std::memcpy(&record, bytes, sizeof(bytes));
        EXPECT_EQ(ProceduralKitHandleSetResources(handle, &record), c.result) << c.name;
        EXPECT_EQ(ProceduralKitHandleProcessorMask(handle), c.mask) << c.name;
        EXPECT_EQ(ProceduralKitHandleMemoryBudget(handle), c.budget) << c.name;
    }
    ProceduralKitHandleRelease(handle);
}

// Table rows share one handle, and the colour pushed by the first row has to survive the hints and
// refusals that follow it.
TEST(ProceduralHandle, PushesAreCheckedAgainstTheInputs)
{
    const Linked linked = LinkPackage(Checker());
    Context kit;
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    const float colour[4] = {0, 1, 0, 1};
    // Checker has inputs 0 to 2, so index 3 is the first one past the end. A hint may come without
    // a value, but its kind must still match.
    const struct
    {
        const char* name;
        uint32_t flags, index;
        int32_t kind;
        const void* value;
        int32_t result;
    } cases[] = {
        {"value", 0, 1, kProceduralKitFloat4, colour, 0},
        {"hint without value", kProceduralKitPushHint, 1, kProceduralKitFloat4, nullptr, 0},
        {"wrong kind", 0, 1, kProceduralKitFloat3, colour, kProceduralKitWrongKind},
        {"hint of the wrong kind", kProceduralKitPushHint, 1, kProceduralKitFloat, nullptr, kProceduralKitWrongKind},
        {"past the inputs", 0, 3, kProceduralKitFloat4, colour, kProceduralKitIndexOutOfRange},
        {"no value", 0, 1, kProceduralKitFloat4, nullptr, kProceduralKitInvalidArgument},
        {"unknown flags", 1, 1, kProceduralKitFloat4, colour, kProceduralKitInvalidArgument},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProceduralKitHandlePushInput(handle, c.flags, c.index, c.kind, c.value), c.result) << c.name;
    // One known uid and one unknown: the push is refused as a whole, so the known output must not
    // be queued either.
    const uint32_t unknown[2] = {linked.outputUIDs[0], 4242};
    EXPECT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, unknown, 2), kProceduralKitUnknownUID);
    EXPECT_EQ(ProceduralKitHandlePushOutputs(handle, 1, unknown, 1), kProceduralKitInvalidArgument);
    // A refused push computes nothing; hinted outputs are not computed.
    ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
    EXPECT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID | kProceduralKitPushHint, unknown, 1), 0);
    ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
    ProceduralKitTextureRecord record {};
    EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, 0, &record), kProceduralKitNotAvailable);
    // The hint did not change the value pushed before it.
    const std::vector<uint8_t> texels = ComputeTexels(handle, linked.outputUIDs[0]);
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), std::vector<uint8_t>({0, 255, 0, 255}));
    ProceduralKitHandleRelease(handle);
}

TEST(ProceduralHandle, EachOutputIsHandedBackOnTheComputingThreadBeforeComputeReturns)
{
    const Linked linked = LinkPackage(Checker());
    Completed completed;
    ProceduralKitContext* context = nullptr;
    ASSERT_EQ(ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, &completed), 0);
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackMalloc, reinterpret_cast<ProceduralKitFunction>(&CompletedMalloc));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackFree, reinterpret_cast<ProceduralKitFunction>(&CompletedFree));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackOutputCompleted, reinterpret_cast<ProceduralKitFunction>(&OnCompleted));
    std::thread::id worker;
    // Computes on a thread of its own, so a callback made from any other thread shows up as a
    // different id.
    std::thread([&] {
        worker = std::this_thread::get_id();
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        // The second uid is pushed twice but expected once, in the order of first pushing.
        const uint32_t order[3] = {linked.outputUIDs[1], linked.outputUIDs[0], linked.outputUIDs[1]};
        ASSERT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, order, 3), 0);
        ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
        // Checked straight after Compute, so the callbacks must have finished by then.
        EXPECT_EQ(completed.uids, std::vector<uint32_t>({linked.outputUIDs[1], linked.outputUIDs[0]}));
        ProceduralKitTextureRecord record {};
        EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, 0, 0, &record), kProceduralKitNotAvailable)
            << "taken texels are no longer the handle's";
        ProceduralKitHandleFinish(handle);
        ProceduralKitHandleRelease(handle);
    }).join();
    // Stops here if a callback is missing, since the loop below would pass on an empty list.
    ASSERT_EQ(completed.threads.size(), 2u);
    for (std::thread::id id : completed.threads)
        EXPECT_EQ(id, worker);
    // Taken texels outlive the handle and are the test's to free before the live count is checked.
    for (void* p : completed.taken)
        CompletedFree(&completed, p);
    EXPECT_TRUE(completed.memory.live.empty());
    EXPECT_EQ(ProceduralKitContextRelease(context), 0);
}

namespace
{
struct HookRecord
{
    std::atomic<int> calls {0};
    ProceduralKitHandle* handle = nullptr;
};
void CountCompute(void* data, ProceduralKitHandle* handle)
{
    HookRecord* record = static_cast<HookRecord*>(data);
    ++record->calls;
    record->handle = handle;
}
} // namespace

// Covers three computes: one with nothing pushed, which must skip the hook, one with an output,
// and one after the hook is removed.
TEST(ProceduralHandle, TheComputeHookRunsBeforeEveryComputeWithOutputs)
{
    const Linked linked = LinkPackage(Checker());
    Context kit;
    HookRecord hook;
    // The hook keeps the address of a local, so it has to be removed before that local goes away.
    ProceduralKitSetComputeHook(&CountCompute, &hook);
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    ASSERT_EQ(ProceduralKitHandleCompute(handle), 0);
    EXPECT_EQ(hook.calls.load(), 0);
    ComputeTexels(handle, linked.outputUIDs[0]);
    EXPECT_EQ(hook.calls.load(), 1);
    EXPECT_EQ(hook.handle, handle);
    ProceduralKitSetComputeHook(nullptr, nullptr);
    // The compute still runs, but the count stays at 1.
    ComputeTexels(handle, linked.outputUIDs[0]);
    EXPECT_EQ(hook.calls.load(), 1);
    ProceduralKitHandleRelease(handle);
    EXPECT_EQ(ProceduralKitContextRelease(nullptr), kProceduralKitInvalidArgument);
}
