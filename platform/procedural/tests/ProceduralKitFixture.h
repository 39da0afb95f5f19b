// What the kit's tests share: a context whose memory callbacks count every
// block, and a link of packages into a handle in a few calls.
#pragma once

#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace ProceduralKitTest
{

// Counts what CountingMalloc and CountingFree do for one Context and keeps the set of blocks not
// yet given back. A test can read the counters, or set failAfter to make later allocations fail.
struct Memory
{
    // Counts answered requests; a refused one leaves it unchanged.
    int allocations = 0;
    int frees = 0;
    std::set<void*> live;
    size_t failAfter = SIZE_MAX; // allocations answered before null
};

inline void* CountingMalloc(void* user, size_t size, size_t alignment)
{
    Memory* memory = static_cast<Memory*>(user);
    // Tested before the count goes up: with failAfter at 2, two blocks are given and each later
    // request gets null, because the count then stays at 2.
    if (size_t(memory->allocations) >= memory->failAfter)
        return nullptr;
    ++memory->allocations;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 32.
    void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    memory->live.insert(p);
    return p;
}

inline void CountingFree(void* user, void* pointer)
{
    Memory* memory = static_cast<Memory*>(user);
    ++memory->frees;
    // erase returns 1 for a block still in the set and 0 for one already freed or never given, so
    // either mistake fails the test here.
    EXPECT_EQ(memory->live.erase(pointer), 1u) << "freed a block the callback did not give";
    std::free(pointer);
}

// A context with counting memory; `user` receives the other callbacks' data.
struct Context
{
    // The kit gets the address of this member as its user pointer, so a Context must not be copied
    // or moved while its kit context lives.
    Memory memory;
    ProceduralKitContext* context = nullptr;
    Context()
    {
        EXPECT_EQ(ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, &memory), kProceduralKitOK);
        ProceduralKitContextSetCallback(context, kProceduralKitCallbackMalloc, reinterpret_cast<ProceduralKitFunction>(&CountingMalloc));
        ProceduralKitContextSetCallback(context, kProceduralKitCallbackFree, reinterpret_cast<ProceduralKitFunction>(&CountingFree));
    }
    ~Context()
    {
        // Released before the set is checked, so that blocks the kit returns during the release do
        // not count as left over.
        EXPECT_EQ(ProceduralKitContextRelease(context), kProceduralKitOK);
        EXPECT_TRUE(memory.live.empty()) << memory.live.size() << " kit blocks left";
    }
};

// Makes channel c of a declared output come from channel c of package output `uid`. Tests change
// single entries of it to build mixed or invalid layouts.
inline ProceduralKitShuffleLayout IdentityLayout(uint32_t uid)
{
    ProceduralKitShuffleLayout layout {};
    for (int c = 0; c < 4; ++c)
        layout.entries[c] = {uid, c, {0, 0}};
    return layout;
}

// Links `package` with one declared output per package output (RGBA8 in
// channel order, `mips` levels, all selected) and copies the block.
struct Linked
{
    std::vector<uint8_t> block;
    std::vector<uint32_t> outputUIDs; // declared, in package output order
};
// outputUIDs[i] belongs to package.outputs[i]. The declared UIDs are the ones to pass to
// ComputeTexels.
inline Linked LinkPackage(const ProceduralPackage::Package& package, int32_t format = kProceduralKitPixelRGBA8,
                          int32_t mips = 1)
{
    Linked linked;
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralKitLinkerHandle* linker = nullptr;
    EXPECT_EQ(ProceduralKitLinkerContextCreate(&context, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr), 0);
    EXPECT_EQ(ProceduralKitLinkerHandleCreate(context, &linker), 0);
    const std::vector<uint8_t> bytes = package.Write();
    EXPECT_EQ(ProceduralKitLinkerPushAssembly(linker, bytes.data(), bytes.size()), 0);
    for (const ProceduralPackage::OutputRecord& output : package.outputs)
    {
        const ProceduralKitShuffleLayout layout = IdentityLayout(output.uid);
        uint32_t uid = 0;
        EXPECT_EQ(ProceduralKitLinkerDeclareOutput(linker, &layout, format, mips, kProceduralKitDeclareShuffle, &uid), 0);
        linked.outputUIDs.push_back(uid);
    }
    EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectClear, 0), 0);
    // Selects by the package's own UIDs, not by the declared ones; the declared outputs are made
    // from these.
    for (const ProceduralPackage::OutputRecord& output : package.outputs)
        EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectOutput, output.uid), 0);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(ProceduralKitLinkerLink(linker, &data, &size), 0);
    // Copied before the linker and its context are released, so the result does not rest on linker
    // memory.
    linked.block.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    ProceduralKitLinkerHandleRelease(linker);
    ProceduralKitLinkerContextRelease(context);
    return linked;
}

// Computes output `uid` of `handle` and returns its texels (all levels).
inline std::vector<uint8_t> ComputeTexels(ProceduralKitHandle* handle, uint32_t uid, ProceduralKitTextureRecord* out = nullptr)
{
    EXPECT_EQ(ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, &uid, 1), 0);
    EXPECT_EQ(ProceduralKitHandleCompute(handle), 0);
    ProceduralKitTextureRecord record {};
    // The pixels are borrowed, so they are copied out before ProceduralKitHandleFinish below. Null
    // pixels give an empty vector.
    EXPECT_EQ(ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByUID, uid, kProceduralKitTextureBorrow, &record), 0);
    std::vector<uint8_t> texels;
    if (record.pixels)
    {
        size_t bytes = 0;
        const size_t texel = record.pixelFormat == kProceduralKitPixelRGBA8 ? 4 : record.pixelFormat == kProceduralKitPixelRGB8 ? 3
                             : record.pixelFormat == kProceduralKitPixelL8 ? 1 : record.pixelFormat == kProceduralKitPixelRGBA16 ? 8 : 6;
        // Each level halves both sides but stops at 1: an 8 × 2 image with four levels has 16 + 4
        // + 2 + 1 = 23 texels, 92 bytes in RGBA8.
        for (uint32_t l = 0; l < record.mipCount; ++l)
            bytes += size_t(std::max(1, record.width >> l)) * std::max(1, record.height >> l) * texel;
        texels.assign(static_cast<uint8_t*>(record.pixels), static_cast<uint8_t*>(record.pixels) + bytes);
    }
    if (out)
        *out = record;
    ProceduralKitHandleFinish(handle);
    return texels;
}

// Index of the handle's input with that identifier (-1 when none).
inline int FindInput(const ProceduralKitHandle* handle, const char* identifier)
{
    // The loop ends when the kit refuses an index, which it does past the last input. The result
    // is a position for ProceduralKitHandlePushInput, not a UID.
    ProceduralKitInputDesc desc {};
    for (uint32_t i = 0; ProceduralKitHandleGetInputDesc(handle, i, &desc) == 0; ++i)
        if (std::strcmp(desc.identifier, identifier) == 0)
            return int(i);
    return -1;
}

} // namespace ProceduralKitTest
