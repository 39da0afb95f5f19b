// Kit contexts and handles: input values, pushed outputs and the compute that
// evaluates a handle's graphs into texels. After callbacks 5 and 6 are set
// every byte a handle holds comes from them.
#include "platform/procedural/ProceduralEvaluate.h"
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralKitFaults.h"
#include "platform/procedural/ProceduralLinkedBlock.h"
#include "platform/procedural/ProceduralPackage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Turns a linked block into texels: a context holds the caller's callbacks, and a handle holds one
// block's input values, the outputs waiting to be computed and their finished texels. The caller
// pushes inputs and output UIDs, then runs the compute, which evaluates the nodes behind each
// pushed output into float buffers, quantizes them and keeps the texels until they are taken or
// dropped. A handle allocates and frees through its context, so the context must outlive it, which
// the count of handles enforces. Handle state is changed without locks, so calls on one handle
// must not overlap between threads.
struct ProceduralKitContext
{
    void* userData = nullptr;
    ProceduralKitOutputCompletedFn outputCompleted = nullptr;
    ProceduralKitBudgetExceededFn budgetExceeded = nullptr;
    ProceduralKitMallocFn malloc = nullptr;
    ProceduralKitFreeFn free = nullptr;
    ProceduralKitInputImageLockFn imageLock = nullptr;
    ProceduralKitInputImageUnlockFn imageUnlock = nullptr;
    // Live handles; while this is above 0 the context can't be released and its memory callbacks
    // can't be changed.
    std::atomic<int> handles {0};
};

// One output's texels from the last compute (null once taken or finished).
struct KitOutputState
{
    // One allocation for all levels, owned by the handle while non-null. The sizes below keep
    // their values when the texels are taken or freed.
    uint8_t* pixels;
    uint32_t width, height, levels;
};

namespace
{

std::atomic<ProceduralKitComputeHookFn> g_ComputeHook {nullptr};
std::atomic<void*> g_ComputeHookData {nullptr};

// Takes memory from the caller's malloc or, without one, from the standard library. KitFree looks
// only at the free callback, so the two must be set or cleared as a pair, or a block would go back
// to an allocator it didn't come from.
void* KitAlloc(ProceduralKitContext* context, size_t size, size_t alignment = 16)
{
    // An allocator may answer a request for 0 bytes with null, which the callers here would take
    // for running out of memory.
    if (size == 0)
        size = 1;
    if (context->malloc)
        return context->malloc(context->userData, size, alignment);
    // aligned_alloc expects a multiple of the alignment, so the size is rounded up: 20 bytes at
    // alignment 16 become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void KitFree(ProceduralKitContext* context, void* pointer)
{
    // Cleanup paths pass pointers that may still be null, and the caller's free need not accept
    // that.
    if (pointer == nullptr)
        return;
    if (context->free)
        context->free(context->userData, pointer);
    else
        std::free(pointer);
}

// Gives the block reader the context's allocator, so that what it allocates for a view can later
// go back through KitFree.
void* KitBlockAlloc(void* user, size_t bytes)
{
    return KitAlloc(static_cast<ProceduralKitContext*>(user), bytes);
}
} // namespace

struct ProceduralKitHandle
{
    ProceduralKitContext* context;
    ProceduralLinkedBlock::View view;
    void* work; // one block: the arrays below
    uint32_t visibleCount;
    uint32_t* visible; // listed input -> block input
    float (*values)[4]; // per block input
    ProceduralKitImageRecord** images; // per block input: the record pushed
    char** names; // per block input: its identifier, terminated
    uint32_t* pushed; // output indexes to compute
    uint32_t pushedCount;
    KitOutputState* outputs;
    uint32_t processorMask;
    uint32_t budget;
};

// The context itself comes from new, since memory callbacks can only be set on a context that
// already exists. The caller's pointer is nulled before the fault point and the version check, so
// those failures leave null behind.
int32_t ProceduralKitContextCreate(ProceduralKitContext** context, uint32_t version, uint32_t options, void* userData)
{
    if (context == nullptr)
        return kProceduralKitInvalidArgument;
    *context = nullptr;
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpContextCreate);
    if (version != kProceduralKitContextVersion || options != 0)
        return kProceduralKitUnsupportedVersion;
    *context = new ProceduralKitContext;
    (*context)->userData = userData;
    return kProceduralKitOK;
}

int32_t ProceduralKitContextRelease(ProceduralKitContext* context)
{
    if (context == nullptr || context->handles.load() != 0)
        return kProceduralKitInvalidArgument;
    delete context;
    return kProceduralKitOK;
}

// A null function clears its slot. The function is stored under the type its index implies and
// must really have that signature, because calling through a different function type is undefined.
int32_t ProceduralKitContextSetCallback(ProceduralKitContext* context, int32_t index, ProceduralKitFunction function)
{
    if (context == nullptr)
        return kProceduralKitInvalidArgument;
    // Memory callbacks change only while no handle holds memory from the old ones.
    if ((index == kProceduralKitCallbackMalloc || index == kProceduralKitCallbackFree) && context->handles.load() != 0)
        return kProceduralKitInvalidState;
    switch (index)
    {
    case kProceduralKitCallbackOutputCompleted:
        context->outputCompleted = reinterpret_cast<ProceduralKitOutputCompletedFn>(function);
        return kProceduralKitOK;
    case kProceduralKitCallbackBudgetExceeded:
        context->budgetExceeded = reinterpret_cast<ProceduralKitBudgetExceededFn>(function);
        return kProceduralKitOK;
    case kProceduralKitCallbackMalloc:
        context->malloc = reinterpret_cast<ProceduralKitMallocFn>(function);
        return kProceduralKitOK;
    case kProceduralKitCallbackFree:
        context->free = reinterpret_cast<ProceduralKitFreeFn>(function);
        return kProceduralKitOK;
    case kProceduralKitCallbackInputImageLock:
        context->imageLock = reinterpret_cast<ProceduralKitInputImageLockFn>(function);
        return kProceduralKitOK;
    case kProceduralKitCallbackInputImageUnlock:
        context->imageUnlock = reinterpret_cast<ProceduralKitInputImageUnlockFn>(function);
        return kProceduralKitOK;
    default:
        return kProceduralKitInvalidArgument;
    }
}

void* ProceduralKitContextUserData(const ProceduralKitContext* context)
{
    return context ? context->userData : nullptr;
}

// Builds the view, the handle and one work block for all of the handle's arrays. Each failure
// frees what was obtained before it, and the context's count rises only at the very end, so a
// failed create never keeps the context from being released.
int32_t ProceduralKitHandleCreate(ProceduralKitContext* context, const void* linkedData, size_t size, uint32_t options,
                                  ProceduralKitHandle** handle)
{
    if (context == nullptr || linkedData == nullptr || handle == nullptr || options != 0)
        return kProceduralKitInvalidArgument;
    *handle = nullptr;
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpHandleCreate);
    // With no size given, the block's own header supplies it, so the caller must have at least
    // kHeaderSize readable bytes there.
    if (size == 0)
        size = ProceduralLinkedBlock::ClaimedSize(linkedData, ProceduralLinkedBlock::kHeaderSize);
    ProceduralLinkedBlock::View view;
    const int32_t read = ProceduralLinkedBlock::Read(linkedData, size, KitBlockAlloc, context, view);
    if (read != kProceduralKitOK)
    {
        // A failed read may already have allocated the inputs; if it hasn't, the pointer is
        // expected to be null and KitFree ignores it.
        KitFree(context, view.inputs);
        return read;
    }
    void* memory = KitAlloc(context, sizeof(ProceduralKitHandle));
    const size_t inputs = view.inputCount, outputs = view.outputCount;
    // Identifiers may share or overlap bytes of the block's strings, so each
    // terminated copy is counted on its own, not the string table's size.
    size_t nameBytes = 0;
    for (uint32_t i = 0; i < view.inputCount; ++i)
        nameBytes += size_t(view.inputs[i].record.nameLength) + 1;
    // This sum must cover every cursor step below; an array added there has to be counted here
    // too, or the names at the end would run past the block.
    const size_t workBytes = inputs * (sizeof(uint32_t) + sizeof(float[4]) + 2 * sizeof(void*)) + nameBytes +
                             outputs * (sizeof(uint32_t) + sizeof(KitOutputState)) + 16;
    void* work = memory ? KitAlloc(context, workBytes) : nullptr;
    if (work == nullptr)
    {
        // Either allocation may have failed; when the first did, memory is null and freeing it
        // does nothing.
        KitFree(context, memory);
        KitFree(context, view.inputs);
        return kProceduralKitOutOfMemory;
    }
    // Zeroing gives each output null pixels and 0 sizes, each input a null image, and each name
    // its terminator.
    std::memset(work, 0, workBytes);
    ProceduralKitHandle* h = new (memory) ProceduralKitHandle {};
    h->context = context;
    h->view = view;
    h->work = work;
    uint8_t* cursor = static_cast<uint8_t*>(work);
    // The arrays are laid out by falling alignment: float quads of 16 bytes, then pointers and
    // output states, then 32-bit indexes, then characters. No padding is needed between them that
    // way, whatever the counts are; putting the names earlier could leave the pointers misaligned.
    h->values = reinterpret_cast<float(*)[4]>(cursor);
    cursor += inputs * sizeof(float[4]);
    h->images = reinterpret_cast<ProceduralKitImageRecord**>(cursor);
    cursor += inputs * sizeof(void*);
    h->names = reinterpret_cast<char**>(cursor);
    cursor += inputs * sizeof(char*);
    h->outputs = reinterpret_cast<KitOutputState*>(cursor);
    cursor += outputs * sizeof(KitOutputState);
    h->visible = reinterpret_cast<uint32_t*>(cursor);
    cursor += inputs * sizeof(uint32_t);
    h->pushed = reinterpret_cast<uint32_t*>(cursor);
    cursor += outputs * sizeof(uint32_t);
    for (uint32_t i = 0; i < view.inputCount; ++i)
    {
        const ProceduralPackage::InputRecord& r = view.inputs[i].record;
        h->names[i] = reinterpret_cast<char*>(cursor);
        std::memcpy(cursor, view.strings + r.nameOffset, r.nameLength);
        cursor += r.nameLength + 1; // the work block was zeroed
    }
    for (uint32_t i = 0; i < view.inputCount; ++i)
    {
        const ProceduralLinkedBlock::Input& input = view.inputs[i];
        // Values start from the constant or the default, so a compute works even if the caller
        // pushes nothing.
        for (int c = 0; c < 4; ++c)
            h->values[i][c] = input.constant ? float(input.constantValue[c]) : input.record.defaultValue[c];
        // Constant inputs are hidden from the caller, so listed indexes and block indexes differ.
        // With three block inputs of which the second is constant, visible holds {0, 2}, and the
        // caller's index 1 means block input 2.
        if (!input.constant)
            h->visible[h->visibleCount++] = i;
    }
    h->processorMask = 0xFFFFFFFFu;
    h->budget = 0;
    // Counted only now that nothing can fail any more; the release of the handle takes it back.
    ++context->handles;
    *handle = h;
    return kProceduralKitOK;
}

// Drops untaken texels and the list of pushed outputs but keeps the input values, so the handle
// can be used again. It may be called from the output callback, where the emptied list also ends
// the running compute's loop.
int32_t ProceduralKitHandleFinish(ProceduralKitHandle* handle)
{
    if (handle == nullptr)
        return kProceduralKitInvalidArgument;
    for (uint32_t o = 0; o < handle->view.outputCount; ++o)
    {
        KitFree(handle->context, handle->outputs[o].pixels);
        handle->outputs[o].pixels = nullptr;
    }
    handle->pushedCount = 0;
    return kProceduralKitOK;
}

int32_t ProceduralKitHandleRelease(ProceduralKitHandle* handle)
{
    if (handle == nullptr)
        return kProceduralKitInvalidArgument;
    // The texels are separate allocations that only the output states in the work block point to,
    // so they must go before that block does.
    ProceduralKitHandleFinish(handle);
    ProceduralKitContext* context = handle->context;
    KitFree(context, handle->view.inputs);
    KitFree(context, handle->work);
    handle->~ProceduralKitHandle();
    KitFree(context, handle);
    // The count drops last, after the final use of the context's free callback; dropping it
    // earlier would let the context be released or its callbacks changed while they are still
    // needed.
    --context->handles;
    return kProceduralKitOK;
}

ProceduralKitContext* ProceduralKitHandleContext(const ProceduralKitHandle* handle)
{
    return handle ? handle->context : nullptr;
}

uint32_t ProceduralKitHandleInputCount(const ProceduralKitHandle* handle)
{
    return handle ? handle->visibleCount : 0;
}

uint32_t ProceduralKitHandleOutputCount(const ProceduralKitHandle* handle)
{
    return handle ? handle->view.outputCount : 0;
}

// Fills the description from the block's record, so the default is the declared one and not a
// value pushed since. The identifier points into the handle's work block and is valid only until
// the handle is released.
int32_t ProceduralKitHandleGetInputDesc(const ProceduralKitHandle* handle, uint32_t index, ProceduralKitInputDesc* desc)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpGetInputDesc);
    if (handle == nullptr || desc == nullptr)
        return kProceduralKitInvalidArgument;
    if (index >= handle->visibleCount)
        return kProceduralKitIndexOutOfRange;
    const ProceduralLinkedBlock::Input& input = handle->view.inputs[handle->visible[index]];
    desc->uid = input.record.uid;
    desc->kind = input.record.kind;
    for (int c = 0; c < 4; ++c)
        desc->defaultValue[c] = input.record.defaultValue[c];
    desc->identifier = handle->names[handle->visible[index]];
    return kProceduralKitOK;
}

int32_t ProceduralKitHandleGetOutputDesc(const ProceduralKitHandle* handle, uint32_t index, ProceduralKitOutputDesc* desc)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpGetOutputDesc);
    if (handle == nullptr || desc == nullptr)
        return kProceduralKitInvalidArgument;
    if (index >= handle->view.outputCount)
        return kProceduralKitIndexOutOfRange;
    const ProceduralLinkedBlock::Output& output = handle->view.outputs[index];
    desc->uid = output.uid;
    desc->format = output.format;
    desc->mipCount = output.mipCount;
    // The size comes from the last successful compute of this output and is 0 before the first,
    // since the pixel size depends on input values and is worked out only then.
    desc->width = handle->outputs[index].width;
    desc->height = handle->outputs[index].height;
    return kProceduralKitOK;
}

// Checks the kind against the block before reading the value, because the kind decides how many
// components are read through the untyped pointer and whether they are integers or floats.
int32_t ProceduralKitHandlePushInput(ProceduralKitHandle* handle, uint32_t flags, uint32_t inputIndex, int32_t kind,
                                     const void* value)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpPushInput);
    if (handle == nullptr || (flags != 0 && flags != kProceduralKitPushHint))
        return kProceduralKitInvalidArgument;
    if (inputIndex >= handle->visibleCount)
        return kProceduralKitIndexOutOfRange;
    const uint32_t i = handle->visible[inputIndex];
    const int32_t inputKind = handle->view.inputs[i].record.kind;
    if (kind != inputKind)
        return kProceduralKitWrongKind;
    // Hints return before the null check, so a hint may come without a value, though its index and
    // kind must still be right.
    if (flags == kProceduralKitPushHint)
        return kProceduralKitOK; // hints only tell what may change next; nothing is kept ahead here
    if (value == nullptr)
        return kProceduralKitInvalidArgument;
    if (kind == kProceduralKitImage)
    {
        // Only the pointer is kept, and the compute writes the wanted size and format into the
        // record. The caller must therefore keep the record alive and writable for as long as a
        // compute may sample this input.
        handle->images[i] = const_cast<ProceduralKitImageRecord*>(static_cast<const ProceduralKitImageRecord*>(value));
        return kProceduralKitOK;
    }
    const int n = ProceduralPackage::ComponentCount(kind);
    // Every kind from kProceduralKitInteger2 upward counts as integer here, so the order of the
    // kind constants matters.
    const bool integer = kind == kProceduralKitInteger || kind >= kProceduralKitInteger2;
    // Values are held as floats whatever their kind, so integers beyond 2^24 may be rounded.
    // Components past the kind's count keep what they had.
    for (int c = 0; c < n; ++c)
        handle->values[i][c] = integer ? float(static_cast<const int32_t*>(value)[c]) : static_cast<const float*>(value)[c];
    return kProceduralKitOK;
}

// Works in two passes: the first looks up every UID, the second adds to the list. One unknown UID
// thus refuses the whole call and leaves the list as it was.
int32_t ProceduralKitHandlePushOutputs(ProceduralKitHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpPushOutputs);
    if (handle == nullptr || (flags != kProceduralKitOutputsByUID && flags != (kProceduralKitOutputsByUID | kProceduralKitPushHint)) ||
        (uids == nullptr && count != 0))
        return kProceduralKitInvalidArgument;
    const ProceduralLinkedBlock::View& view = handle->view;
    for (uint32_t k = 0; k < count; ++k)
    {
        bool found = false;
        for (uint32_t o = 0; o < view.outputCount && !found; ++o)
            found = view.outputs[o].uid == uids[k];
        if (!found)
            return kProceduralKitUnknownUID;
    }
    if (flags & kProceduralKitPushHint)
        return kProceduralKitOK;
    for (uint32_t k = 0; k < count; ++k)
    {
        uint32_t o = 0;
        // Needs no bound, since the first pass proved that each UID exists.
        while (view.outputs[o].uid != uids[k])
            ++o;
        bool already = false;
        for (uint32_t p = 0; p < handle->pushedCount; ++p)
            already = already || handle->pushed[p] == o;
        // Skipping duplicates is what keeps the list within its array, which has room for exactly
        // one entry per output.
        if (!already)
            handle->pushed[handle->pushedCount++] = o;
    }
    return kProceduralKitOK;
}

namespace
{
// Reads texel (x, y) of an image record into RGBA floats.
void ReadImageTexel(const ProceduralKitTextureRecord& t, uint32_t x, uint32_t y, float out[4])
{
    const uint8_t* p = static_cast<const uint8_t*>(t.pixels);
    // Rows are taken as tightly packed, and only the first level is read.
    const size_t index = size_t(y) * t.width + x;
    auto wide = [&](size_t offset) {
        uint16_t v;
        // Copied bytewise because a 16-bit sample may sit at an address not aligned for uint16_t.
        // In RGBA16, channel 1 of texel 2 starts at byte 2 * 8 + 2 = 18.
        std::memcpy(&v, p + offset, 2);
        return float(v) / 65535.0f;
    };
    switch (t.pixelFormat)
    {
    case kProceduralKitPixelRGBA8:
        for (int c = 0; c < 4; ++c)
            out[c] = float(p[index * 4 + c]) / 255.0f;
        return;
    case kProceduralKitPixelRGB8:
        for (int c = 0; c < 3; ++c)
            out[c] = float(p[index * 3 + c]) / 255.0f;
        out[3] = 1.0f;
        return;
    case kProceduralKitPixelL8:
        // A single-channel image lands in alpha, with black colour; a graph that wants it as grey
        // has to route channel 3 itself.
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = float(p[index]) / 255.0f;
        return;
    case kProceduralKitPixelRGBA16:
        for (int c = 0; c < 4; ++c)
            out[c] = wide(index * 8 + 2 * c);
        return;
    case kProceduralKitPixelRGB16:
        for (int c = 0; c < 3; ++c)
            out[c] = wide(index * 6 + 2 * c);
        out[3] = 1.0f;
        return;
    default:
        out[0] = out[1] = out[2] = out[3] = 0.0f;
    }
}

bool IsReadableImage(const ProceduralKitTextureRecord& t)
{
    return t.pixels != nullptr && t.width != 0 && t.height != 0 &&
           ProceduralLinkedBlock::IsProducedFormat(t.pixelFormat);
}

// The most work memory and texels one output's compute may take.
const uint64_t kMaxComputeBytes = uint64_t(1) << 31;

uint32_t SizeLog2(float v)
{
    // Written as a negated comparison so that NaN is caught along with negative values. The upper
    // clamp comes before the cast because converting a float too large for uint32_t is undefined.
    // Fractions are cut: 8.7 gives 8, a side of 256 texels.
    if (!(v >= 0.0f))
        return 0;
    return v >= float(ProceduralPackage::kMaxOutputSizeLog2) ? ProceduralPackage::kMaxOutputSizeLog2 : uint32_t(v);
}

// Evaluates node `n` of `handle` into `out` (w × h RGBA floats), its sources
// already in `buffers`.
void EvaluateNode(ProceduralKitHandle* handle, uint32_t n, float* const* buffers, float* out, uint32_t w, uint32_t h)
{
    using namespace ProceduralPackage;
    const NodeRecord& node = handle->view.nodes[n].record;
    float p[4][4];
    for (int k = 0; k < 4; ++k)
    {
        const ParamRecord& param = node.params[k];
        // A bound parameter reads the input's current value at each evaluation, so pushed values
        // take effect at the next compute without rebuilding anything.
        for (int c = 0; c < 4; ++c)
            p[k][c] = param.binding == kNoIndex ? param.value[c] : handle->values[param.binding][c];
    }
    const size_t texels = size_t(w) * h;
    switch (node.type)
    {
    case kNodeConstant:
        for (size_t t = 0; t < texels; ++t)
            std::memcpy(out + 4 * t, p[0], sizeof(p[0]));
        return;
    case kNodeChecker:
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                std::memcpy(out + 4 * (size_t(y) * w + x), ProceduralEvaluate::CheckerIsA(x, y, w, h, p[2][0], p[2][1]) ? p[0] : p[1],
                            sizeof(p[0]));
        return;
    case kNodeGradient:
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                // The ramp is sampled at texel centres, so it never quite reaches either end
                // colour: at a width of 4, t is 0.125, 0.375, 0.625 and 0.875. A third parameter
                // of 0.5 or more makes it run down the rows instead.
                const float t = p[2][0] >= 0.5f ? (float(y) + 0.5f) / float(h) : (float(x) + 0.5f) / float(w);
                for (int c = 0; c < 4; ++c)
                    out[4 * (size_t(y) * w + x) + c] = p[0][c] + (p[1][c] - p[0][c]) * t;
            }
        return;
    case kNodeValueNoise:
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const float v = ProceduralEvaluate::ValueNoise(x, y, w, h, p[0][0], p[1][0], p[2][0]);
                float* o = out + 4 * (size_t(y) * w + x);
                o[0] = o[1] = o[2] = v;
                o[3] = 1.0f;
            }
        return;
    case kNodeBlend:
    {
        const float* a = buffers[node.source[0]];
        const float* b = buffers[node.source[1]];
        const float mode = p[1][0];
        const float t = p[0][0];
        for (size_t i = 0; i < texels * 4; ++i)
        {
            // The mode is a float, so it is matched by ranges around 1 (multiply) and 2 (add);
            // anything else, NaN included, mixes a towards b by t. Results aren't clamped here,
            // and later nodes may see values above 1.
            if (mode >= 0.5f && mode < 1.5f)
                out[i] = a[i] * b[i];
            else if (mode >= 1.5f && mode < 2.5f)
                out[i] = a[i] + b[i];
            else
                out[i] = a[i] + (b[i] - a[i]) * t;
        }
        return;
    }
    case kNodeChannel:
    {
        const float* a = buffers[node.source[0]];
        for (size_t t = 0; t < texels; ++t)
            for (int c = 0; c < 4; ++c)
            {
                // Each output channel picks its own source: 0 up to 4 copies that channel of a, 5
                // up to 6 gives 1, and anything else gives 0. Picks of {0, 0, 0, 5} spread red
                // over the colour with an opaque alpha.
                const float pick = p[0][c];
                float v = 0.0f;
                if (pick >= 0.0f && pick < 4.0f)
                    v = a[4 * t + int(pick)];
                else if (pick >= 5.0f && pick < 6.0f)
                    v = 1.0f;
                out[4 * t + c] = v;
            }
        return;
    }
    case kNodeImageSample:
    {
        ProceduralKitContext* context = handle->context;
        const uint32_t input = node.params[0].binding;
        ProceduralKitImageRecord local {};
        // With no image pushed, an empty local record stands in, so the lock callback is still
        // asked and may fill it.
        ProceduralKitImageRecord* record = handle->images[input] ? handle->images[input] : &local;
        record->wantedWidth = int32_t(w);
        record->wantedHeight = int32_t(h);
        record->wantedFormat = kProceduralKitPixelRGBA8;
        record->wantedMipCount = 1;
        // Callbacks know inputs by listed index, so the block index is mapped back by searching
        // the visible list.
        uint32_t listed = 0;
        while (listed < handle->visibleCount && handle->visible[listed] != input)
            ++listed;
        if (context->imageLock)
            context->imageLock(context->userData, handle, 0, listed, 0, record);
        // Read after the lock, because the callback may have filled in the texture or changed it.
        const ProceduralKitTextureRecord image = record->texture;
        const bool readable = context->imageLock && IsReadableImage(image);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                float* o = out + 4 * (size_t(y) * w + x);
                // Nearest sampling, with the product in 64 bits so it can't overflow. For an image
                // 4 wide and an output 8 wide, x = 5 reads column 5 * 4 / 8 = 2; since x stays
                // below w, the column stays below the image's width.
                if (readable)
                    ReadImageTexel(image, uint32_t(uint64_t(x) * image.width / w), uint32_t(uint64_t(y) * image.height / h), o);
                else
                    o[0] = o[1] = o[2] = o[3] = 0.0f;
            }
        // Comes after the last texel read, since the pixels may be gone once the image is
        // unlocked. It runs even when the image wasn't readable.
        if (context->imageUnlock)
            context->imageUnlock(context->userData, handle, listed, record);
        return;
    }
    default:
        return;
    }
}

// Computes one output in full: its size, the nodes it needs, a memory check, evaluation,
// quantizing and mips. The output state changes only at the end, so a failure on the way leaves it
// as it was. The marks and buffers arrays are scratch space with one entry per node, reused
// between outputs.
int32_t ComputeOutput(ProceduralKitHandle* handle, uint32_t index, uint8_t* marks, float** buffers)
{
    ProceduralKitContext* context = handle->context;
    const ProceduralLinkedBlock::View& view = handle->view;
    const ProceduralLinkedBlock::Output& output = view.outputs[index];
    const uint32_t sizeInput = view.graphSizeInputs[output.graph];
    uint32_t lw = ProceduralPackage::kDefaultOutputSizeLog2, lh = lw;
    if (sizeInput != ProceduralPackage::kNoIndex)
    {
        // The input holds log2 sizes, so values of 9 and 8 give 512 × 256 texels.
        lw = SizeLog2(handle->values[sizeInput][0]);
        lh = SizeLog2(handle->values[sizeInput][1]);
    }
    const uint32_t w = 1u << lw, h = 1u << lh;
    const uint32_t full = ProceduralEvaluate::FullChain(w, h);
    // A mip count of 0 asks for the full chain, and a larger count than the size allows is cut to
    // it.
    const uint32_t levels = output.mipCount == 0 ? full : std::min<uint32_t>(uint32_t(output.mipCount), full);
    const uint32_t texelBytes = ProceduralLinkedBlock::TexelBytes(output.format);
    const size_t outputBytes = ProceduralEvaluate::ChainBytes(w, h, levels, texelBytes);

    // The nodes this output reads: sources are earlier nodes, so one pass
    // from the top marks them all.
    std::memset(marks, 0, view.nodeCount);
    uint32_t top = 0;
    for (const ProceduralLinkedBlock::Entry& entry : output.entries)
    {
        marks[entry.node] = 1;
        top = std::max(top, entry.node);
    }
    size_t marked = 0;
    // Testing n before lowering it lets the unsigned counter reach node 0 without wrapping. If an
    // output reads node 5 and that reads node 2, node 5 marks 2 before the loop gets there, while
    // 3 and 4 stay unmarked and cost nothing.
    for (uint32_t n = top + 1; n-- > 0;)
    {
        if (!marks[n])
            continue;
        ++marked;
        const ProceduralPackage::NodeRecord& node = view.nodes[n].record;
        for (uint32_t s = 0; s < ProceduralPackage::NodeSourceCount(node.type); ++s)
            marks[node.source[s]] = 1;
    }
    const size_t nodeBytes = size_t(w) * h * 4 * sizeof(float);
    // Every marked node keeps its own buffer until the output is done. At 512 × 256 a buffer takes
    // 512 * 256 * 16 bytes, or 2 MiB, so 1024 marked nodes plus the output already exceed the
    // limit.
    const uint64_t need = uint64_t(marked) * nodeBytes + outputBytes;
    // A package's graph and size come from asset bytes: a deep graph at the
    // largest size would ask for tens of gigabytes (and overflow a 32-bit
    // size_t), so such a compute fails before anything is asked for.
    if (need > kMaxComputeBytes)
        return kProceduralKitOutOfMemory;
    // The budget is advice, not a limit. The callback may set a new one and is asked again while
    // that is still too small; once it leaves the budget unchanged, the loop ends and the compute
    // goes ahead anyway. A budget of 0 never asks.
    while (context->budgetExceeded && handle->budget != 0 && need > handle->budget)
    {
        const uint32_t before = handle->budget;
        context->budgetExceeded(context->userData, handle);
        if (handle->budget == before)
            break;
    }

    float* work = static_cast<float*>(KitAlloc(context, marked * nodeBytes));
    uint8_t* pixels = work ? static_cast<uint8_t*>(KitAlloc(context, outputBytes)) : nullptr;
    if (pixels == nullptr)
    {
        KitFree(context, work);
        return kProceduralKitOutOfMemory;
    }
    size_t slot = 0;
    for (uint32_t n = 0; n <= top; ++n)
    {
        buffers[n] = nullptr;
        if (!marks[n])
            continue;
        // Buffers are handed out by slot, not by node index, because only marked nodes have room
        // in the work block. Going upward means a node's sources are filled before it is
        // evaluated.
        buffers[n] = work + slot * (nodeBytes / sizeof(float));
        ++slot;
        EvaluateNode(handle, n, buffers, buffers[n], w, h);
    }

    const uint32_t channels = texelBytes == 1 ? 1 : (texelBytes == 3 || texelBytes == 6 ? 3 : 4);
    const bool wide = output.format == kProceduralKitPixelRGBA16 || output.format == kProceduralKitPixelRGB16;
    for (size_t t = 0; t < size_t(w) * h; ++t)
        for (uint32_t c = 0; c < channels; ++c)
        {
            const ProceduralLinkedBlock::Entry& entry = output.entries[c];
            float v = buffers[entry.node][4 * t + uint32_t(entry.channel)];
            if (output.remap)
                v = entry.values[1] + (entry.values[0] - entry.values[1]) * v;
            if (wide)
            {
                const uint16_t q = ProceduralEvaluate::Quantize16(v);
                // In RGB16, channel 1 of texel 3 goes to byte 3 * 6 + 2 = 20; copying bytes avoids
                // relying on the alignment.
                std::memcpy(pixels + t * texelBytes + 2 * c, &q, 2);
            }
            else
                pixels[t * texelBytes + c] = ProceduralEvaluate::Quantize8(v);
        }
    ProceduralEvaluate::BuildMips(pixels, w, h, levels, channels, wide);
    KitFree(context, work);

    KitOutputState& state = handle->outputs[index];
    KitFree(context, state.pixels);
    state = {pixels, w, h, levels};
    return kProceduralKitOK;
}
} // namespace

// Computes the pushed outputs in order and then empties the list, so outputs that failed must be
// pushed again. One failure doesn't stop the others; the result is the last error met.
int32_t ProceduralKitHandleCompute(ProceduralKitHandle* handle)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpCompute);
    if (handle == nullptr)
        return kProceduralKitInvalidArgument;
    if (handle->pushedCount == 0)
        return kProceduralKitOK;
    // Runs before any texels are dropped or input values read, and not at all when nothing is
    // pushed.
    if (ProceduralKitComputeHookFn hook = g_ComputeHook.load())
        hook(g_ComputeHookData.load(), handle);
    ProceduralKitContext* context = handle->context;
    // Texels of an earlier compute left untaken must not pass for this one's
    // when it fails.
    for (uint32_t k = 0; k < handle->pushedCount; ++k)
    {
        KitOutputState& state = handle->outputs[handle->pushed[k]];
        KitFree(context, state.pixels);
        state.pixels = nullptr;
    }
    const uint32_t nodes = handle->view.nodeCount;
    uint8_t* marks = static_cast<uint8_t*>(KitAlloc(context, nodes));
    float** buffers = marks ? static_cast<float**>(KitAlloc(context, size_t(nodes) * sizeof(float*))) : nullptr;
    if (buffers == nullptr)
    {
        // This return leaves the pushed list in place, so the compute can be tried again without
        // pushing.
        KitFree(context, marks);
        return kProceduralKitOutOfMemory;
    }
    int32_t result = kProceduralKitOK;
    // The list is taken first: callback 2 may push or finish.
    const uint32_t count = handle->pushedCount;
    // Checking the live count as well stops the loop when a callback finishes the handle, which
    // sets it to 0; the saved count keeps outputs pushed meanwhile out of this run.
    for (uint32_t k = 0; k < count && k < handle->pushedCount; ++k)
    {
        const uint32_t index = handle->pushed[k];
        const int32_t computed = ComputeOutput(handle, index, marks, buffers);
        if (computed != kProceduralKitOK)
        {
            result = computed;
            continue;
        }
        if (context->outputCompleted)
            context->outputCompleted(context->userData, handle, index);
    }
    KitFree(context, buffers);
    KitFree(context, marks);
    handle->pushedCount = 0;
    return result;
}

// Borrowed texels stay the handle's and are valid until the output is computed again, or the
// handle is finished or released. Taken texels belong to the caller, who must free them the way
// the context would: with its free callback or, without one, std::free.
int32_t ProceduralKitHandleGetOutputTexture(ProceduralKitHandle* handle, int32_t lookup, uint32_t key, int32_t mode,
                                            ProceduralKitTextureRecord* record)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpGetOutputTexture);
    if (handle == nullptr || record == nullptr || (mode != kProceduralKitTextureBorrow && mode != kProceduralKitTextureTake))
        return kProceduralKitInvalidArgument;
    uint32_t index = 0;
    if (lookup == kProceduralKitLookupByIndex)
    {
        if (key >= handle->view.outputCount)
            return kProceduralKitIndexOutOfRange;
        index = key;
    }
    else if (lookup == kProceduralKitLookupByUID)
    {
        while (index < handle->view.outputCount && handle->view.outputs[index].uid != key)
            ++index;
        if (index == handle->view.outputCount)
            return kProceduralKitUnknownUID;
    }
    else
        return kProceduralKitInvalidArgument;
    KitOutputState& state = handle->outputs[index];
    if (state.pixels == nullptr)
        return kProceduralKitNotAvailable;
    record->pixels = state.pixels;
    record->width = uint16_t(state.width);
    record->height = uint16_t(state.height);
    record->pixelFormat = uint8_t(handle->view.outputs[index].format);
    record->channelOrder = 0;
    record->mipCount = uint8_t(state.levels);
    record->pad = 0;
    // Forgetting the pointer hands over ownership; otherwise a later finish or compute would free
    // the caller's texels.
    if (mode == kProceduralKitTextureTake)
        state.pixels = nullptr;
    return kProceduralKitOK;
}

// Checks every field before changing anything, so a refused call leaves both mask and budget as
// they were.
int32_t ProceduralKitHandleSetResources(ProceduralKitHandle* handle, const ProceduralKitResources* resources)
{
    QORTA_PROCEDURAL_FAULT_POINT(kProceduralKitOpSetResources);
    if (handle == nullptr || resources == nullptr)
        return kProceduralKitInvalidArgument;
    uint8_t reserved = 0;
    for (uint8_t b : resources->reserved0)
        reserved |= b;
    for (uint8_t b : resources->reserved1)
        reserved |= b;
    for (uint8_t b : resources->reserved2)
        reserved |= b;
    if (reserved != 0)
        return kProceduralKitInvalidArgument;
    for (uint8_t b : resources->processorUse)
        if (b != 0 && b != kProceduralKitProcessorUsed && b != kProceduralKitProcessorUnused)
            return kProceduralKitInvalidArgument;
    // An entry of 0 leaves its processor's bit alone, so calls add up. Starting from a full mask,
    // marking only processor 2 unused gives 0xFFFFFFFB.
    for (int i = 0; i < 32; ++i)
    {
        if (resources->processorUse[i] == kProceduralKitProcessorUsed)
            handle->processorMask |= 1u << i;
        else if (resources->processorUse[i] == kProceduralKitProcessorUnused)
            handle->processorMask &= ~(1u << i);
    }
    handle->budget = resources->memoryBudget;
    return kProceduralKitOK;
}

uint32_t ProceduralKitHandleProcessorMask(const ProceduralKitHandle* handle)
{
    return handle ? handle->processorMask : 0;
}

uint32_t ProceduralKitHandleMemoryBudget(const ProceduralKitHandle* handle)
{
    return handle ? handle->budget : 0;
}

void ProceduralKitSetComputeHook(ProceduralKitComputeHookFn hook, void* hookData)
{
    // The data goes in before the hook, because the compute loads the hook first and would
    // otherwise be able to call a newly set hook without its data.
    g_ComputeHookData.store(hookData);
    g_ComputeHook.store(hook);
}
