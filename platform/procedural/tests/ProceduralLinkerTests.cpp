// The linker: versions, renamed UIDs of a package pushed twice, constant
// inputs, selection, links of inputs alone, and handles from kept blocks.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// A 4 × 4 checker (the size input holds log2 values, 2 and 2) with two cells each way. Parameter 0
// is bound to input index 2, which is colorA with UID 3, so texel (0, 0) is red by default. The
// input UIDs 1 to 3 and output UID 100 are what the tests below expect by number.
Package SizedChecker()
{
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 2, 2);
    p.AddInput("$randomseed", 2, kProceduralKitInteger, 3);
    p.AddInput("colorA", 3, kProceduralKitFloat4, 1, 0, 0, 1);
    const uint32_t n = p.AddNode(kNodeChecker);
    p.BindParam(n, 0, 2);
    p.SetParam(n, 1, 0, 0, 1, 1);
    p.SetParam(n, 2, 2, 2);
    p.AddOutput(100, n);
    return p;
}

struct Renames
{
    // Holds kind, old UID and new UID in the order the linker reported them. The tests index into
    // it, so that order is part of what they check.
    std::vector<std::tuple<int32_t, uint32_t, uint32_t>> calls;
};
// Registered through a reinterpret_cast, so the compiler does not check this signature against the
// kit's. `user` is the pointer given when the linker context was created and is used as a Renames
// without a null test.
void RecordRename(void* user, int32_t kind, uint32_t from, uint32_t to)
{
    static_cast<Renames*>(user)->calls.emplace_back(kind, from, to);
}

// Owns a linker context and one handle for the length of a scope, with RecordRename installed.
struct Linker
{
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralKitLinkerHandle* handle = nullptr;
    // Pass a Renames when the test pushes packages whose UIDs clash, since RecordRename writes
    // through this pointer. The default null suits tests that cause no rename.
    explicit Linker(void* user = nullptr)
    {
        EXPECT_EQ(ProceduralKitLinkerContextCreate(&context, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, user), 0);
        // Set before anything can be pushed, so the first rename is already recorded.
        ProceduralKitLinkerContextSetCallback(context, kProceduralKitLinkerCallbackUIDChanged, reinterpret_cast<ProceduralKitFunction>(&RecordRename));
        EXPECT_EQ(ProceduralKitLinkerHandleCreate(context, &handle), 0);
    }
    ~Linker()
    {
        // The handle was made from the context and so goes first; the context must then release
        // with result 0.
        ProceduralKitLinkerHandleRelease(handle);
        EXPECT_EQ(ProceduralKitLinkerContextRelease(context), 0);
    }
    // Returns the linker's code instead of checking it, so that a test can also expect a refused
    // push.
    int32_t Push(const Package& p)
    {
        const std::vector<uint8_t> bytes = p.Write();
        return ProceduralKitLinkerPushAssembly(handle, bytes.data(), bytes.size());
    }
    // Copies the block, so the caller's bytes do not depend on the linker afterwards. A failed
    // link is reported here, not returned.
    std::vector<uint8_t> Link()
    {
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(ProceduralKitLinkerLink(handle, &data, &size), 0);
        return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
};
} // namespace

TEST(ProceduralLinker, OnlyItsOwnVersionsAndTargetAreAccepted)
{
    // The first row is the accepted pair; each other row changes just one of the two numbers, so a
    // refusal can be put down to that number.
    const struct
    {
        uint32_t version, target;
        int32_t result;
    } cases[] = {{0x10001, 19, kProceduralKitOK}, {0x10002, 19, kProceduralKitUnsupportedVersion}, {0x10001, 18, kProceduralKitUnsupportedVersion}};
    for (const auto& c : cases)
    {
        ProceduralKitLinkerContext* context = nullptr;
        EXPECT_EQ(ProceduralKitLinkerContextCreate(&context, c.version, c.target, nullptr), c.result);
        // A refused creation must leave the pointer null, not hand back a half-made context.
        EXPECT_EQ(context != nullptr, c.result == 0);
        if (context)
            ProceduralKitLinkerContextRelease(context);
    }
    ProceduralKitContext* kit = nullptr;
    EXPECT_EQ(ProceduralKitContextCreate(&kit, 0x10002, 0, nullptr), kProceduralKitUnsupportedVersion);
    EXPECT_EQ(ProceduralKitContextCreate(&kit, 0x10003, 1, nullptr), kProceduralKitUnsupportedVersion);
    // Checked after both refusals: neither may have written to the pointer.
    EXPECT_EQ(kit, nullptr);
}

TEST(ProceduralLinker, APackagePushedTwiceGetsNewUIDsThroughTheCallback)
{
    // Declared before the linker, which holds its address, so it is destroyed after it.
    Renames renames;
    Context kit;
    {
        Linker linker(&renames);
        ASSERT_EQ(linker.Push(SizedChecker()), 0);
        // The first push meets no UID in use and keeps its own, 1 to 3 and 100.
        EXPECT_TRUE(renames.calls.empty());
        ASSERT_EQ(linker.Push(SizedChecker()), 0);
        // Outputs first (kind 0), then the three inputs (kind 1), each to a UID no one uses.
        ASSERT_EQ(renames.calls.size(), 4u);
        // Old UIDs are grouped by kind to check their order; new ones go into a set, so four
        // entries in it prove that no two renames share a UID.
        std::map<int32_t, std::vector<uint32_t>> from;
        std::set<uint32_t> to;
        for (const auto& [kind, old, renamed] : renames.calls)
        {
            from[kind].push_back(old);
            // 100 is the largest UID the first copy uses, and the new ones are expected above it.
            EXPECT_TRUE(renamed > 100) << "renamed to " << renamed;
            to.insert(renamed);
        }
        EXPECT_EQ(to.size(), 4u);
        EXPECT_EQ(from[0], std::vector<uint32_t>({100}));
        EXPECT_EQ(from[1], std::vector<uint32_t>({1, 2, 3}));
        // The output was reported first, so calls[0] holds its new UID and calls[1] to calls[3]
        // hold those of the inputs.
        const uint32_t secondOutput = std::get<2>(renames.calls[0]);
        uint32_t first = 0, second = 0;
        const ProceduralKitShuffleLayout a = IdentityLayout(100), b = IdentityLayout(secondOutput);
        ASSERT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &a, 0, 1, 2, &first), 0);
        ASSERT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &b, 0, 1, 2, &second), 0);
        EXPECT_NE(first, second);
        // Declared outputs draw on the same UIDs as the renames, so they must not repeat one of
        // those.
        EXPECT_FALSE(to.count(first) || to.count(second));
        // An output mixing the two assemblies is refused.
        ProceduralKitShuffleLayout mixed = a;
        // Only the last channel moves to the second copy; one foreign entry is enough for a
        // refusal.
        mixed.entries[3].uid = secondOutput;
        uint32_t unused = 0;
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &mixed, 0, 1, 2, &unused), kProceduralKitInvalidArgument);
        ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, 100), 0);
        ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, secondOutput), 0);
        const std::vector<uint8_t> block = linker.Link();

        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
        // Three inputs from each copy: equal identifiers such as "colorA" are not merged.
        EXPECT_EQ(ProceduralKitHandleInputCount(handle), 6u);
        std::vector<uint32_t> inputUIDs;
        ProceduralKitInputDesc desc {};
        for (uint32_t j = 0; ProceduralKitHandleGetInputDesc(handle, j, &desc) == 0; ++j)
            inputUIDs.push_back(desc.uid);
        // The first copy's inputs come first with their own UIDs. The second copy's follow at 3 to
        // 5 in the order they were reported, hence the offset of 1 into the calls below.
        EXPECT_EQ(std::vector<uint32_t>(inputUIDs.begin(), inputUIDs.begin() + 3), std::vector<uint32_t>({1, 2, 3}));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(inputUIDs[3 + k], std::get<2>(renames.calls[1 + k]));
        // The two declared outputs plus the two selected package outputs.
        ASSERT_EQ(ProceduralKitHandleOutputCount(handle), 4u);
        ProceduralKitOutputDesc out {};
        ASSERT_EQ(ProceduralKitHandleGetOutputDesc(handle, 0, &out), 0);
        // Declared outputs stand before the selected package outputs, in the order they were
        // declared.
        EXPECT_EQ(out.uid, first);
        ASSERT_EQ(ProceduralKitHandleGetOutputDesc(handle, 1, &out), 0);
        EXPECT_EQ(out.uid, second);
        // The second copy's colour input drives only its own output.
        const float green[4] = {0, 1, 0, 1};
        // Index 5 is the second copy's colorA: three inputs of the first copy, then position 2
        // within the second.
        ASSERT_EQ(ProceduralKitHandlePushInput(handle, 0, 5, kProceduralKitFloat4, green), 0);
        // The outputs are computed in two separate runs, so the green pushed once must still hold
        // in the second. Texel (0, 0) lies in a colorA cell, red by default in the first copy and
        // green in the second.
        const std::vector<uint8_t> a0 = ComputeTexels(handle, first), b0 = ComputeTexels(handle, second);
        EXPECT_EQ(std::vector<uint8_t>(a0.begin(), a0.begin() + 4), std::vector<uint8_t>({255, 0, 0, 255}));
        EXPECT_EQ(std::vector<uint8_t>(b0.begin(), b0.begin() + 4), std::vector<uint8_t>({0, 255, 0, 255}));
        ProceduralKitHandleRelease(handle);
    }
}

TEST(ProceduralLinker, ConstantInputsAreFixedAndLeaveTheInputList)
{
    Context kit;
    Linker linker;
    ASSERT_EQ(linker.Push(SizedChecker()), 0);
    // Used as log2 sizes this gives 2 × 8 texels, unlike the package's default of 4 × 4, so the
    // fixed value can be told from the default.
    const int32_t size[4] = {1, 3, 0, 0};
    ASSERT_EQ(ProceduralKitLinkerSetConstantInput(linker.handle, 1, size), 0);
    // No node reads the seed, so this call shows only in the input count.
    ASSERT_EQ(ProceduralKitLinkerSetConstantInput(linker.handle, 2, size), 0);
    EXPECT_EQ(ProceduralKitLinkerSetConstantInput(linker.handle, 77, size), kProceduralKitUnknownUID);
    uint32_t uid = 0;
    const ProceduralKitShuffleLayout layout = IdentityLayout(100);
    ASSERT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &layout, 0, 1, 2, &uid), 0);
    ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, 100), 0);
    const std::vector<uint8_t> block = linker.Link();
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
    ASSERT_EQ(ProceduralKitHandleInputCount(handle), 1u);
    EXPECT_EQ(FindInput(handle, "$outputsize"), -1);
    // colorA moves from index 2 to 0 once the two inputs before it are fixed, so input indices
    // must be looked up in the linked handle.
    EXPECT_EQ(FindInput(handle, "colorA"), 0);
    ProceduralKitTextureRecord record {};
    // The texels are dropped; the record alone tells whether the fixed size was used.
    ComputeTexels(handle, uid, &record);
    EXPECT_EQ(record.width, 2);
    EXPECT_EQ(record.height, 8);
    ProceduralKitHandleRelease(handle);
}

TEST(ProceduralLinker, SelectionAndLinkRules)
{
    Context kit;
    {
        Linker linker;
        ASSERT_EQ(linker.Push(SizedChecker()), 0);
        // Mode 1 selects a package output by UID and mode 2 clears the selection. Mode 2 takes 0
        // as its UID, so 100 is refused there, and 7 is no mode. An unknown UID has a result code
        // of its own, apart from bad arguments.
        EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, 555), kProceduralKitUnknownUID);
        EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 2, 100), kProceduralKitInvalidArgument);
        EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 7, 100), kProceduralKitInvalidArgument);
        ProceduralKitShuffleLayout unknown = IdentityLayout(555);
        uint32_t uid = 0;
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &unknown, 0, 1, 2, &uid), kProceduralKitUnknownUID);
        ProceduralKitShuffleLayout badChannel = IdentityLayout(100);
        // Channels run from 0 to 3, so 4 is the first value out of range.
        badChannel.entries[2].channel = 4;
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &badChannel, 0, 1, 2, &uid), kProceduralKitInvalidArgument);
        const ProceduralKitShuffleLayout layout = IdentityLayout(100);
        // The same layout is accepted elsewhere with mode 2 and one level; here the mode is wrong,
        // then the level count is negative.
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &layout, 0, 1, 1, &uid), kProceduralKitInvalidArgument);
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &layout, 0, -1, 2, &uid), kProceduralKitInvalidArgument);
        // Nothing selected: the inputs alone, for reading their UIDs.
        const std::vector<uint8_t> block = linker.Link();
        // Linking closes the handle to further packages. `block` is a copy and is used after this
        // refusal.
        EXPECT_EQ(linker.Push(SizedChecker()), kProceduralKitInvalidState);
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
        EXPECT_EQ(ProceduralKitHandleInputCount(handle), 3u);
        // Also shows that the refused declarations above left nothing behind.
        EXPECT_EQ(ProceduralKitHandleOutputCount(handle), 0u);
        ProceduralKitInputDesc desc {};
        ASSERT_EQ(ProceduralKitHandleGetInputDesc(handle, 2, &desc), 0);
        EXPECT_EQ(desc.uid, 3u);
        EXPECT_EQ(desc.kind, kProceduralKitFloat4);
        EXPECT_STREQ(desc.identifier, "colorA");
        EXPECT_EQ(desc.defaultValue[0], 1.0f);
        // One past the last of three inputs; FindInput relies on this refusal to end its loop.
        EXPECT_EQ(ProceduralKitHandleGetInputDesc(handle, 3, &desc), kProceduralKitIndexOutOfRange);
        // A kept block makes a handle without its size: the header gives it.
        ProceduralKitHandle* kept = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), 0, 0, &kept), 0);
        EXPECT_EQ(ProceduralKitHandleInputCount(kept), 3u);
        ProceduralKitHandleRelease(kept);
        ProceduralKitHandleRelease(handle);
    }
    {
        // A cleared selection links nothing that was selected before.
        Linker linker;
        ASSERT_EQ(linker.Push(SizedChecker()), 0);
        uint32_t uid = 0;
        const ProceduralKitShuffleLayout layout = IdentityLayout(100);
        ASSERT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &layout, 0, 1, 2, &uid), 0);
        ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, 100), 0);
        // The selection is cleared after the output was declared, which is the order that shows
        // whether a declaration alone reaches the block.
        ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 2, 0), 0);
        const std::vector<uint8_t> block = linker.Link();
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
        // Zero counts the declared output too: with package output 100 no longer selected, it is
        // not linked either.
        EXPECT_EQ(ProceduralKitHandleOutputCount(handle), 0u);
        ProceduralKitHandleRelease(handle);
    }
}

TEST(ProceduralLinker, NewUIDsWrapPastTheLargestAndNeverTakeZeroOrAUsedOne)
{
    // Input 2, outputs 0xFFFFFFFF and 1: renamed in that order to 3, 4, 5
    // (reported outputs first), and the declared output gets 6.
    Package p;
    // With UIDs 1, 2 and 0xFFFFFFFF taken, the number after the largest wraps to 0, which is not
    // given out; 1 and 2 are in use, so 3 is the first free one.
    p.AddInput("$outputsize", 2, kProceduralKitInteger2, 1, 1);
    const uint32_t n = p.AddNode(kNodeConstant);
    p.AddOutput(0xFFFFFFFFu, n);
    p.AddOutput(1, n);
    Renames renames;
    Context kit;
    Linker linker(&renames);
    ASSERT_EQ(linker.Push(p), 0);
    ASSERT_EQ(linker.Push(p), 0);
    ASSERT_EQ(renames.calls.size(), 3u);
    // The calls come in a different order from the numbering: the input took 3 before the outputs
    // took 4 and 5, yet it is reported last.
    EXPECT_EQ(renames.calls[0], std::make_tuple(0, 0xFFFFFFFFu, 4u));
    EXPECT_EQ(renames.calls[1], std::make_tuple(0, 1u, 5u));
    EXPECT_EQ(renames.calls[2], std::make_tuple(1, 2u, 3u));
    uint32_t uid = 0;
    const ProceduralKitShuffleLayout layout = IdentityLayout(0xFFFFFFFFu);
    ASSERT_EQ(ProceduralKitLinkerDeclareOutput(linker.handle, &layout, 0, 1, 2, &uid), 0);
    EXPECT_EQ(uid, 6u);
    ASSERT_EQ(ProceduralKitLinkerSelectOutputs(linker.handle, 1, 0xFFFFFFFFu), 0);
    const std::vector<uint8_t> block = linker.Link();
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, block.data(), block.size(), 0, &handle), 0);
    // Of the four package outputs now in the linker only one is selected; the declared output
    // makes two.
    EXPECT_EQ(ProceduralKitHandleOutputCount(handle), 2u);
    ProceduralKitHandleRelease(handle);
}
