// Procedural packages and linked blocks from asset files: a push must refuse
// what does not fit; what it takes must link, make a handle and compute every
// output into exactly the texels its record describes, with every kit block
// from the memory callbacks and none left over. A broken rule aborts.
// Byte 0: bit 0 selects a package (then pushed, declared, linked) or a linked
// block (a handle straight from the bytes); bits 1-3 the image callback 9
// gives (format, or none); bits 4-7, when not 0, the one kit allocation
// (counted from 1) that callback 5 refuses.
#include "fuzz/FuzzProcess.h"

#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralLinkedBlock.h"
#include "platform/procedural/ProceduralPackage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Bookkeeping of the kit's memory for one fuzz input. FuzzKitMalloc and FuzzKitFree receive it as
// their user pointer, and the entry point inspects it once the context is gone.
struct FuzzKitMemory
{
    // Pointers handed out and not yet returned; it must be empty after the context is released.
    std::set<void*> live;
    // Set by a free of a pointer that is not live, and never cleared during a run.
    bool fault = false;
    int refuse = 0; // the allocation answered null (0 none)
    int count = 0;
};

void* FuzzKitMalloc(void* user, size_t size, size_t alignment)
{
    FuzzKitMemory* memory = static_cast<FuzzKitMemory*>(user);
    // The count goes up before the comparison, so the first allocation is number 1 and a refuse of
    // 0 matches none. With refuse 3, allocations 1 and 2 succeed, the third gets null and later
    // ones succeed again.
    if (++memory->count == memory->refuse)
        return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 32.
    void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p != nullptr)
        static_cast<FuzzKitMemory*>(user)->live.insert(p);
    return p;
}

void FuzzKitFree(void* user, void* p)
{
    FuzzKitMemory* memory = static_cast<FuzzKitMemory*>(user);
    // The erase gives 1 only for a live pointer. A second free, a pointer from elsewhere or null
    // gives 0 and sets the mark.
    if (memory->live.erase(p) != 1)
        memory->fault = true;
    std::free(p);
}

// A 3 × 2 image of up to 8 bytes a texel, in the format byte 0 chose.
uint8_t g_FuzzImage[3 * 2 * 8];
// Ranges from 0 to 7 and is set from byte 0 before the kit runs: 0 to 5 index kFormats in
// FuzzLockImage, 6 gives an image of width 0 and 7 one without pixels.
int g_FuzzImageVariant = 0;

void FuzzLockImage(void*, ProceduralKitHandle*, uint32_t, uint32_t, uint32_t, ProceduralKitImageRecord* record)
{
    // The order is part of the seed format: WriteFuzzSeeds picks 4 for RGB16 and 2 for L8, so
    // reordering the list changes what stored inputs test.
    static const uint8_t kFormats[] = {kProceduralKitPixelRGBA8, kProceduralKitPixelRGB8, kProceduralKitPixelL8,
                                       kProceduralKitPixelRGBA16, kProceduralKitPixelRGB16, kProceduralKitPixelDXT1};
    if (g_FuzzImageVariant < 6)
        record->texture = {g_FuzzImage, 3, 2, kFormats[g_FuzzImageVariant], 0, 1, 0};
    else if (g_FuzzImageVariant == 6)
        record->texture = {g_FuzzImage, 0, 2, kProceduralKitPixelRGBA8, 0, 1, 0};
    else
        record->texture = {nullptr, 3, 2, kProceduralKitPixelRGBA8, 0, 1, 0};
}

// Aborting makes the fuzzer keep the input as a crash, so this is only for broken rules; input
// that is merely refused must return normally.
[[noreturn]] void FuzzProceduralFault(const char* what)
{
    fprintf(stderr, "procedural package fault: %s\n", what);
    abort();
}

// Plain malloc, because ComputeEveryOutput gives view.inputs back with std::free; the two must
// change together.
void* FuzzViewAlloc(void*, size_t bytes)
{
    return std::malloc(bytes);
}

// Computes every output of `handle` (made from `block`) at a small size and
// checks each record. Outputs of a graph without a size input (256 × 256) or
// with a constant large one are left out: too slow to fuzz, not unsafe.
void ComputeEveryOutput(ProceduralKitHandle* handle, const void* block, size_t blockSize)
{
    ProceduralLinkedBlock::View view;
    const int32_t read = ProceduralLinkedBlock::Read(block, blockSize, &FuzzViewAlloc, nullptr, view);
    if (read != kProceduralKitOK)
    {
        std::free(view.inputs);
        FuzzProceduralFault("a block that made a handle does not read");
    }
    // Marks the graphs whose size is known to be small; only their outputs are pushed below. A
    // graph without a size input keeps false.
    std::vector<bool> small(view.graphCount, false);
    for (uint32_t g = 0; g < view.graphCount; ++g)
    {
        const uint32_t s = view.graphSizeInputs[g];
        if (s == ProceduralPackage::kNoIndex)
            continue;
        const ProceduralLinkedBlock::Input& input = view.inputs[s];
        // A constant size cannot be replaced by a push, so the graph is taken only if both stored
        // values are at most 5.
        if (input.constant)
        {
            small[g] = input.constantValue[0] <= 5 && input.constantValue[1] <= 5;
            continue;
        }
        // The handle numbers only the inputs that are not constant, so the index to push is the
        // count of such inputs before s. With input 0 constant, input 1 open and s = 2, the index
        // is 1.
        uint32_t listed = 0;
        for (uint32_t i = 0; i < s; ++i)
            listed += view.inputs[i].constant ? 0 : 1;
        const int32_t size[4] = {3, 2, 0, 0};
        // A refused push leaves the graph at a size not known to be small, so its outputs are then
        // left out.
        small[g] = ProceduralKitHandlePushInput(handle, 0, listed, kProceduralKitInteger2, size) == 0;
    }
    // Remembers which outputs were asked for, since the check after the compute may excuse a
    // missing texture only for the others.
    std::vector<bool> pushed(ProceduralKitHandleOutputCount(handle), false);
    for (uint32_t o = 0; o < ProceduralKitHandleOutputCount(handle); ++o)
    {
        ProceduralKitOutputDesc out {};
        if (ProceduralKitHandleGetOutputDesc(handle, o, &out) != 0)
            FuzzProceduralFault("an output index below the count has no description");
        pushed[o] = small[view.outputs[o].graph];
        if (pushed[o])
            ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, &out.uid, 1);
    }
    // The loop above was the last use of the view; nothing below may read it.
    std::free(view.inputs);
    // Only memory may run out (a hidden constant size in a block of many nodes).
    const int32_t computed = ProceduralKitHandleCompute(handle);
    if (computed != kProceduralKitOK && computed != kProceduralKitOutOfMemory)
        FuzzProceduralFault("a compute of a sound handle failed");
    for (uint32_t o = 0; o < ProceduralKitHandleOutputCount(handle); ++o)
    {
        ProceduralKitTextureRecord record {};
        const int32_t got = ProceduralKitHandleGetOutputTexture(handle, kProceduralKitLookupByIndex, o, kProceduralKitTextureBorrow, &record);
        // Missing texels are accepted in two cases only: the compute ran out of memory, or the
        // output was never pushed. An output that was not pushed but still has a texture goes
        // through the same checks as the rest.
        if (got == kProceduralKitNotAvailable && (computed == kProceduralKitOutOfMemory || !pushed[o]))
            continue;
        if (got != 0)
            FuzzProceduralFault("a computed output has no texels");
        if (record.pixels == nullptr || record.width == 0 || record.height == 0 || record.mipCount == 0)
            FuzzProceduralFault("an output record describes no image");
        // Touch every byte the record claims (the sanitizer checks the range).
        size_t texel = 4;
        // Bytes per texel; the 4 set before covers RGBA8, and a new output format of another size
        // needs its own case here or the range read below is wrong.
        switch (record.pixelFormat)
        {
        case kProceduralKitPixelRGB8: texel = 3; break;
        case kProceduralKitPixelL8: texel = 1; break;
        case kProceduralKitPixelRGBA16: texel = 8; break;
        case kProceduralKitPixelRGB16: texel = 6; break;
        default: break;
        }
        size_t bytes = 0;
        // Levels are summed as lying one after another, each side halving but never below 1. An 8
        // × 4 L8 record with 4 levels gives 32 + 8 + 2 + 1 = 43 bytes.
        for (uint32_t l = 0; l < record.mipCount; ++l)
            bytes += size_t(std::max(1, record.width >> l)) * std::max(1, record.height >> l) * texel;
        // Volatile keeps the compiler from dropping reads whose sum nobody uses.
        volatile uint8_t sum = 0;
        for (size_t b = 0; b < bytes; ++b)
            sum = uint8_t(sum + static_cast<const uint8_t*>(record.pixels)[b]);
    }
    ProceduralKitHandleFinish(handle);
}

// The bytes come straight from the fuzzer, so a refusal is a normal result here, unlike in
// FuzzLinkPackage, where the linker made the block.
void FuzzMakeHandle(ProceduralKitContext* context, const void* block, size_t size)
{
    ProceduralKitHandle* handle = nullptr;
    if (ProceduralKitHandleCreate(context, block, size, 0, &handle) != 0)
        return;
    ComputeEveryOutput(handle, block, size);
    ProceduralKitHandleRelease(handle);
}

// The memory callbacks are set on the context and not on the linker, so a refused allocation can
// strike the handle but does not excuse a failed declare or link.
void FuzzLinkPackage(ProceduralKitContext* context, const uint8_t* data, size_t size)
{
    ProceduralKitLinkerContext* linkerContext = nullptr;
    ProceduralKitLinkerHandle* linker = nullptr;
    ProceduralKitLinkerContextCreate(&linkerContext, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr);
    ProceduralKitLinkerHandleCreate(linkerContext, &linker);
    const int32_t pushed = ProceduralKitLinkerPushAssembly(linker, data, size);
    ProceduralPackage::Package package;
    const bool readable = ProceduralPackage::Read(data, size, package);
    // The verdicts must match both ways: a push that takes what the reader refuses is as much a
    // fault as one that refuses what it reads.
    if ((pushed == 0) != readable)
        FuzzProceduralFault("the push and the reader disagree");
    if (readable)
    {
        // Each output once as it is and once in alpha, red, green, blue order
        // with its alpha remapped, in a format from its UID.
        static const int32_t kFormats[] = {kProceduralKitPixelRGBA8, kProceduralKitPixelRGB8, kProceduralKitPixelL8,
                                           kProceduralKitPixelRGBA16, kProceduralKitPixelRGB16};
        for (const ProceduralPackage::OutputRecord& output : package.outputs)
        {
            ProceduralKitShuffleLayout layout {};
            for (int c = 0; c < 4; ++c)
                layout.entries[c] = {output.uid, c, {0, 1}};
            uint32_t uid = 0;
            // The UID spreads the outputs over the formats: UID 202 takes 202 % 5 = 2, which is
            // L8, and 202 % 3 = 1 for the next argument.
            if (ProceduralKitLinkerDeclareOutput(linker, &layout, kFormats[output.uid % 5], int32_t(output.uid % 3), 2, &uid) != 0)
                FuzzProceduralFault("declaring a package output failed");
            // Entries 0 and 3 trade channels while 1 and 2 keep theirs, so the channels become 3,
            // 1, 2, 0.
            layout.entries[0].channel = 3;
            layout.entries[3].channel = 0;
            layout.remap = 1;
            if (ProceduralKitLinkerDeclareOutput(linker, &layout, kProceduralKitPixelRGBA8, 1, 2, &uid) != 0)
                FuzzProceduralFault("declaring a shuffled output failed");
            ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectOutput, output.uid);
        }
        const void* block = nullptr;
        size_t blockSize = 0;
        // The block is not freed here, so it must be used up before the linker handle is released
        // at the end.
        if (ProceduralKitLinkerLink(linker, &block, &blockSize) != 0)
            FuzzProceduralFault("a pushed package did not link");
        ProceduralKitHandle* handle = nullptr;
        const int32_t created = ProceduralKitHandleCreate(context, block, blockSize, 0, &handle);
        // Running out of memory is allowed because byte 0 may have made FuzzKitMalloc refuse an
        // allocation.
        if (created != 0 && created != kProceduralKitOutOfMemory)
            FuzzProceduralFault("a linked block made no handle");
        if (created == 0)
        {
            ComputeEveryOutput(handle, block, blockSize);
            ProceduralKitHandleRelease(handle);
        }
    }
    // A refused package comes here too; the handle goes before the context it was made from.
    ProceduralKitLinkerHandleRelease(linker);
    ProceduralKitLinkerContextRelease(linkerContext);
}

// Puts the selector in front of the payload, matching how LLVMFuzzerTestOneInput splits its input
// into data[0] and the rest.
std::string FuzzSeedBytes(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::string seed(1, char(selector));
    seed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return seed;
}
} // namespace

void WriteFuzzSeeds()
{
    using namespace ProceduralPackage;
    Package checker;
    checker.AddInput("$outputsize", 1, kProceduralKitInteger2, 5, 5);
    const uint32_t colour = checker.AddInput("colorA", 2, kProceduralKitFloat4, 1, 0, 0, 1);
    const uint32_t node = checker.AddNode(kNodeChecker);
    checker.BindParam(node, 0, colour);
    checker.SetParam(node, 1, 0, 0, 1, 1);
    checker.SetParam(node, 2, 4, 4);
    checker.AddOutput(100, node);
    FuzzSeeds::Add("checker", FuzzSeedBytes(0, checker.Write()));

    Package every;
    every.AddInput("$outputsize", 1, kProceduralKitInteger2, 4, 3);
    const uint32_t seed = every.AddInput("$randomseed", 2, kProceduralKitInteger, 9);
    const uint32_t time = every.AddInput("$time", 3, kProceduralKitFloat, 0.5f);
    const uint32_t image = every.AddInput("detail", 4, kProceduralKitImage);
    // No node binds this input, so the package also covers one that feeds nothing.
    every.AddInput("unused", 5, kProceduralKitInteger4, 1, 2, 3, 4);
    const uint32_t constant = every.AddNode(kNodeConstant);
    every.SetParam(constant, 0, 0.2f, 0.4f, 0.6f, 0.8f);
    const uint32_t gradient = every.AddNode(kNodeGradient);
    every.SetParam(gradient, 1, 1, 1, 1, 1);
    every.SetParam(gradient, 2, 1);
    const uint32_t noise = every.AddNode(kNodeValueNoise);
    every.SetParam(noise, 0, 3);
    every.BindParam(noise, 1, seed);
    every.BindParam(noise, 2, time);
    const uint32_t sample = every.AddNode(kNodeImageSample);
    every.BindParam(sample, 0, image);
    // The nodes form a chain: noise and sample feed mix, mix and gradient feed multiply, and
    // multiply feeds channel. A node must be added before its users, which need its index.
    const uint32_t mix = every.AddNode(kNodeBlend, noise, sample);
    every.SetParam(mix, 0, 0.5f);
    const uint32_t multiply = every.AddNode(kNodeBlend, mix, gradient);
    every.SetParam(multiply, 1, 1);
    const uint32_t channel = every.AddNode(kNodeChannel, multiply);
    every.SetParam(channel, 0, 3, 2, 1, 5);
    every.AddOutput(200, constant);
    every.AddOutput(201, channel);
    // Output 202 taps the chain midway, so mix is both an output and the source of another node.
    every.AddOutput(202, mix);
    FuzzSeeds::Add("every-node", FuzzSeedBytes(0, every.Write()));
    // The same with a 16-bit image, an L8 image, and the third allocation refused.
    FuzzSeeds::Add("every-node-rgb16-image", FuzzSeedBytes(4 << 1, every.Write()));
    // 2 << 1 is 4: bit 0 stays clear for a package and the image variant is 2, L8.
    FuzzSeeds::Add("every-node-l8-image", FuzzSeedBytes(2 << 1, every.Write()));
    // 3 << 4 is 48: still a package, with image variant 0 (RGBA8) and refuse 3.
    FuzzSeeds::Add("every-node-third-allocation-refused", FuzzSeedBytes(3 << 4, every.Write()));

    // A linked block of the second package, for the handle's own reader.
    ProceduralKitLinkerContext* linkerContext = nullptr;
    ProceduralKitLinkerHandle* linker = nullptr;
    ProceduralKitLinkerContextCreate(&linkerContext, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr);
    ProceduralKitLinkerHandleCreate(linkerContext, &linker);
    const std::vector<uint8_t> bytes = every.Write();
    ProceduralKitLinkerPushAssembly(linker, bytes.data(), bytes.size());
    // Output 202 is left undeclared and unselected, so the link covers only part of the package.
    for (uint32_t uid : {200u, 201u})
    {
        ProceduralKitShuffleLayout layout {};
        for (int c = 0; c < 4; ++c)
            layout.entries[c] = {uid, 3 - c, {1, 0}};
        // UID 200 gets 0 and 201 gets 1, giving one output without a remap and one with it.
        layout.remap = uid & 1;
        uint32_t declared = 0;
        ProceduralKitLinkerDeclareOutput(linker, &layout, kProceduralKitPixelRGBA8, 0, 2, &declared);
        ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectOutput, uid);
    }
    const int32_t fixed[4] = {7, 0, 0, 0};
    // Gives the block a constant input beside open ones, the case where ComputeEveryOutput has to
    // skip constants when it counts.
    ProceduralKitLinkerSetConstantInput(linker, 2, fixed);
    const void* block = nullptr;
    size_t blockSize = 0;
    ProceduralKitLinkerLink(linker, &block, &blockSize);
    // Copied because the block belongs to the linker, which is released below.
    const std::vector<uint8_t> linked(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + blockSize);
    FuzzSeeds::Add("linked-block", FuzzSeedBytes(1, linked));
    // The shift binds before the or, so this is 15: bit 0 selects a linked block and variant 7 the
    // image without pixels.
    FuzzSeeds::Add("linked-block-image-without-pixels", FuzzSeedBytes(1 | 7 << 1, linked));
    // The selector is 33: a linked block, image variant 0 and refuse 2.
    FuzzSeeds::Add("linked-block-second-allocation-refused", FuzzSeedBytes(1 | 2 << 4, linked));
    ProceduralKitLinkerHandleRelease(linker);
    ProceduralKitLinkerContextRelease(linkerContext);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Refilled for each input so that a run depends on its own bytes only. The values wrap at 256:
    // byte 15 is 255 and byte 16 is 272 - 256 = 16.
    for (size_t i = 0; i < sizeof(g_FuzzImage); ++i)
        g_FuzzImage[i] = uint8_t(i * 17);
    g_FuzzImageVariant = (data[0] >> 1) & 7;
    // A fresh record per input restarts the allocation count, so a saved input refuses the same
    // allocation when replayed. It must outlive the context, which holds its address.
    FuzzKitMemory memory;
    memory.refuse = data[0] >> 4;
    ProceduralKitContext* context = nullptr;
    // No callback is set yet, so allocations made while creating the context are neither counted
    // nor refused, and a failure here is a fault.
    if (ProceduralKitContextCreate(&context, kProceduralKitContextVersion, 0, &memory) != 0)
        FuzzProceduralFault("no context");
    // Both memory callbacks must be in place before a handle is made, or a pointer could reach
    // FuzzKitFree that FuzzKitMalloc never recorded.
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackMalloc, reinterpret_cast<ProceduralKitFunction>(&FuzzKitMalloc));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackFree, reinterpret_cast<ProceduralKitFunction>(&FuzzKitFree));
    ProceduralKitContextSetCallback(context, kProceduralKitCallbackInputImageLock, reinterpret_cast<ProceduralKitFunction>(&FuzzLockImage));
    // The bytes are copied so that a read past them is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) == 0)
        FuzzLinkPackage(context, bytes.data(), bytes.size());
    else
        FuzzMakeHandle(context, bytes.data(), bytes.size());
    // Both paths above release their handle first; a result other than 0 means one is still
    // attached to the context.
    if (ProceduralKitContextRelease(context) != 0)
        FuzzProceduralFault("a handle outlived its input");
    // Checked only after the release, so memory the context holds until then does not count as
    // left over.
    if (memory.fault || !memory.live.empty())
        FuzzProceduralFault("kit memory freed twice or left allocated");
    return 0;
}
