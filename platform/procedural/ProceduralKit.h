// The procedural-material kit layer: packages (our own format, see
// ProceduralPackage.h and README.md) are pushed to a linker, which shuffles
// their outputs into the channel layouts and formats the engine asks for and
// links them into one block of linked data; a handle made from that block
// takes input values and a list of outputs and computes real texels on the
// caller's thread, handing each finished output back through callback 2.
//
// Every allocation a context makes after callbacks 5 and 6 are registered
// (handles, their work buffers, the texels handed out) goes through those two
// callbacks; the linker keeps its own memory and hands out the linked block
// until its handle is released (callers copy it).
//
// C-style on purpose: the engine reaches it only through this header, so a
// different implementation could sit behind it.
#pragma once

#include <cstddef>
#include <cstdint>

struct ProceduralKitContext;
struct ProceduralKitHandle;
struct ProceduralKitLinkerContext;
struct ProceduralKitLinkerHandle;

// Error codes; every call answers one (0 on success).
enum ProceduralKitError : int32_t
{
    kProceduralKitOK = 0,
    kProceduralKitInvalidArgument = 1, // null pointer, unknown flag or mode, bad record bytes
    kProceduralKitUnsupportedVersion = 2, // context or linker version/target not ours
    kProceduralKitOutOfMemory = 3, // callback 5 (or the linker's memory) answered null
    kProceduralKitMalformedData = 4, // a package or linked block failed its bounds checks
    kProceduralKitIndexOutOfRange = 5, // input or output index past the list
    kProceduralKitUnknownUID = 6, // no input or output has that UID
    kProceduralKitWrongKind = 7, // pushed value kind differs from the input's
    kProceduralKitUnsupportedFormat = 8, // compressed format code (no compressor here)
    kProceduralKitNotAvailable = 9, // output not computed (or already taken)
    kProceduralKitInvalidState = 10, // e.g. declaring after the link
};

enum : uint32_t
{
    kProceduralKitContextVersion = 0x10003, // the only context version the layer makes
    kProceduralKitLinkerVersion = 0x10001, // the only linker version
    kProceduralKitLinkerTarget = 19, // the only linker target platform
};

// Callback indexes and their signatures (registered as ProceduralKitFunction,
// cast back to these). Every callback gets the user data its context was
// created with.
enum : int32_t
{
    kProceduralKitCallbackOutputCompleted = 2,
    kProceduralKitCallbackBudgetExceeded = 3,
    kProceduralKitLinkerCallbackUIDChanged = 4, // on a linker context
    kProceduralKitCallbackMalloc = 5,
    kProceduralKitCallbackFree = 6,
    kProceduralKitCallbackInputImageLock = 9,
    kProceduralKitCallbackInputImageUnlock = 10,
};
typedef void (*ProceduralKitFunction)();
struct ProceduralKitImageRecord;
// 2: an output of the compute in progress is ready; `outputIndex` is its
// position in the handle's output list (ProceduralKitHandleGetOutputDesc).
typedef void (*ProceduralKitOutputCompletedFn)(void* userData, ProceduralKitHandle* handle, uint32_t outputIndex);
// 3: the compute needs more memory than the handle's budget; the callback may
// raise it (ProceduralKitHandleSetResources). Called again while the need
// still exceeds a budget that changed; the compute then runs in any case.
typedef void (*ProceduralKitBudgetExceededFn)(void* userData, ProceduralKitHandle* handle);
// 4: the linker gave an input (kind 1) or output (kind 0) a new UID, because
// an assembly pushed earlier in the same link already uses the old one.
typedef void (*ProceduralKitUIDChangedFn)(void* userData, int32_t kind, uint32_t oldUID, uint32_t newUID);
// 5 and 6: the kit's memory. Alignment is a power of two (at least 16).
typedef void* (*ProceduralKitMallocFn)(void* userData, size_t size, size_t alignment);
typedef void (*ProceduralKitFreeFn)(void* userData, void* pointer);
// 9: an image-sample node needs the image input at `inputIndex` (the handle's
// input position). The kit has written the wanted size and format into
// `record` (the record pushed as that input's value, or a kit-owned one when
// none was pushed); the callback fills record->texture. `jobIndex` and
// `reserved` are 0.
typedef void (*ProceduralKitInputImageLockFn)(void* userData, ProceduralKitHandle* handle, uint32_t jobIndex,
                                              uint32_t inputIndex, uint32_t reserved, ProceduralKitImageRecord* record);
// 10: the kit has finished reading that image.
typedef void (*ProceduralKitInputImageUnlockFn)(void* userData, ProceduralKitHandle* handle, uint32_t inputIndex,
                                                ProceduralKitImageRecord* record);

// Pixel formats of texture records (kit numbers).
enum : uint8_t
{
    kProceduralKitPixelRGBA8 = 0,
    kProceduralKitPixelDXT1 = 1, // compressed: never produced
    kProceduralKitPixelPVRTC4 = 7, // compressed: never produced
    kProceduralKitPixelRGB8 = 8,
    kProceduralKitPixelDXT3 = 9, // compressed: never produced
    kProceduralKitPixelPVRTC2 = 11, // compressed: never produced
    kProceduralKitPixelL8 = 12, // one 8-bit channel
    kProceduralKitPixelRGBA16 = 16, // little-endian 16-bit channels
    kProceduralKitPixelDXT5 = 17, // compressed: never produced
    kProceduralKitPixelRGB16 = 24,
};

// One texture as exchanged with the kit: generated outputs (pixels are kit
// memory from callback 5, every mip level one after the other, largest first)
// and image inputs (pixels are the caller's, row 0 first).
struct ProceduralKitTextureRecord
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t channelOrder; // 0: channels in the order the format names them
    uint8_t mipCount; // 0 means a full chain
    uint8_t pad;
};
static_assert(sizeof(ProceduralKitTextureRecord) == 8 + sizeof(void*), "texture record layout");

// The record of an image input: the texture the caller provides, then the
// image the kit wants (written by the kit before callback 9).
struct ProceduralKitImageRecord
{
    ProceduralKitTextureRecord texture;
    int32_t wantedWidth;
    int32_t wantedHeight;
    uint8_t wantedFormat;
    uint8_t wantedMipCount;
    uint8_t pad[6];
};

// The resource record of a handle (88 bytes; every byte not named is 0).
struct ProceduralKitResources
{
    uint8_t reserved0[4];
    uint8_t processorUse[32]; // per processor index: 9 use, 1 do not use, 0 leave as it is
    uint8_t reserved1[32];
    uint32_t memoryBudget; // bytes; 0 no limit
    uint8_t reserved2[16];
};
static_assert(sizeof(ProceduralKitResources) == 88, "resource record layout");
enum : uint8_t
{
    kProceduralKitProcessorUsed = 9,
    kProceduralKitProcessorUnused = 1,
};

// Input value kinds (a package's inputs use 0-5 and 8-10).
enum : int32_t
{
    kProceduralKitFloat = 0,
    kProceduralKitFloat2 = 1,
    kProceduralKitFloat3 = 2,
    kProceduralKitFloat4 = 3,
    kProceduralKitInteger = 4,
    kProceduralKitImage = 5,
    kProceduralKitInteger2 = 8,
    kProceduralKitInteger3 = 9,
    kProceduralKitInteger4 = 10,
};

struct ProceduralKitInputDesc
{
    uint32_t uid; // first word, as the engine reads it
    int32_t kind;
    const char* identifier; // the handle's memory, zero-terminated, valid while the handle lives
    float defaultValue[4]; // integer kinds hold whole numbers
};

struct ProceduralKitOutputDesc
{
    uint32_t uid; // first word: the linked output UID
    int32_t format; // output format code (pixel format of its texels)
    int32_t mipCount; // as declared; 0 full chain
    uint32_t width; // of the last compute, 0 before
    uint32_t height;
};

// ---- Context -------------------------------------------------------------
// `version` must be kProceduralKitContextVersion and `options` 0.
int32_t ProceduralKitContextCreate(ProceduralKitContext** context, uint32_t version, uint32_t options, void* userData);
int32_t ProceduralKitContextRelease(ProceduralKitContext* context); // every handle must be released first
int32_t ProceduralKitContextSetCallback(ProceduralKitContext* context, int32_t index, ProceduralKitFunction function);
void* ProceduralKitContextUserData(const ProceduralKitContext* context);

// ---- Handles -------------------------------------------------------------
// From a linked block (ProceduralKitLinkerLink). A size of 0 means the block's
// own header gives its size (for blocks the caller kept from a link). The
// handle keeps its own copy of what it needs.
int32_t ProceduralKitHandleCreate(ProceduralKitContext* context, const void* linkedData, size_t size, uint32_t options,
                                  ProceduralKitHandle** handle);
int32_t ProceduralKitHandleRelease(ProceduralKitHandle* handle);
ProceduralKitContext* ProceduralKitHandleContext(const ProceduralKitHandle* handle);
// Inputs fixed by the linker as constants are not listed.
int32_t ProceduralKitHandleGetInputDesc(const ProceduralKitHandle* handle, uint32_t index, ProceduralKitInputDesc* desc);
uint32_t ProceduralKitHandleInputCount(const ProceduralKitHandle* handle);
int32_t ProceduralKitHandleGetOutputDesc(const ProceduralKitHandle* handle, uint32_t index, ProceduralKitOutputDesc* desc);
uint32_t ProceduralKitHandleOutputCount(const ProceduralKitHandle* handle);

enum : uint32_t
{
    kProceduralKitPushHint = 2048, // flag: declare (input or outputs) as likely to change next; no value
    kProceduralKitOutputsByUID = 2, // flag of PushOutputs: `uids` are output UIDs
};
// Value: float[4] for kinds 0-3, int32_t[4] for kinds 4 and 8-10 (components
// past the kind's count are ignored), ProceduralKitImageRecord* for kind 5
// (kept by the handle and passed to callback 9). With kProceduralKitPushHint
// the value is not read (may be null).
int32_t ProceduralKitHandlePushInput(ProceduralKitHandle* handle, uint32_t flags, uint32_t inputIndex, int32_t kind,
                                     const void* value);
// Adds outputs to compute (flags 2) or to expect next (flags 2 | 2048, not
// computed). A UID the handle does not have refuses the whole push.
int32_t ProceduralKitHandlePushOutputs(ProceduralKitHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count);
// Computes every pushed output on the calling thread, calling callback 2 for
// each as it is done; nothing pushed is a success that computes nothing.
int32_t ProceduralKitHandleCompute(ProceduralKitHandle* handle);
// Ends the job: pushed outputs and hints are forgotten, texels not taken are freed.
int32_t ProceduralKitHandleFinish(ProceduralKitHandle* handle);

enum : int32_t
{
    kProceduralKitLookupByIndex = 1,
    kProceduralKitLookupByUID = 2,
    kProceduralKitTextureBorrow = 0, // pixels stay the handle's until Finish
    kProceduralKitTextureTake = 1, // pixels become the caller's (free them as callback 6 would)
};
int32_t ProceduralKitHandleGetOutputTexture(ProceduralKitHandle* handle, int32_t lookup, uint32_t key, int32_t mode,
                                            ProceduralKitTextureRecord* record);
// The 88-byte record; refused (nothing changes) when a reserved byte is not 0
// or a processor byte is not 0, 1 or 9.
int32_t ProceduralKitHandleSetResources(ProceduralKitHandle* handle, const ProceduralKitResources* resources);
uint32_t ProceduralKitHandleProcessorMask(const ProceduralKitHandle* handle); // bit i: processor i used
uint32_t ProceduralKitHandleMemoryBudget(const ProceduralKitHandle* handle);

// ---- Linker --------------------------------------------------------------
// `version` kProceduralKitLinkerVersion, `target` kProceduralKitLinkerTarget.
int32_t ProceduralKitLinkerContextCreate(ProceduralKitLinkerContext** context, uint32_t version, uint32_t target,
                                         void* userData);
int32_t ProceduralKitLinkerContextRelease(ProceduralKitLinkerContext* context);
int32_t ProceduralKitLinkerContextSetCallback(ProceduralKitLinkerContext* context, int32_t index,
                                              ProceduralKitFunction function);
int32_t ProceduralKitLinkerHandleCreate(ProceduralKitLinkerContext* context, ProceduralKitLinkerHandle** handle);
int32_t ProceduralKitLinkerHandleRelease(ProceduralKitLinkerHandle* handle);
// Parses (bounds-checked) and adds a package; UIDs already used by an earlier
// assembly get new ones (callback 4).
int32_t ProceduralKitLinkerPushAssembly(ProceduralKitLinkerHandle* handle, const void* data, size_t size);

// One channel of a declared output: the byte (or 16-bit word) i of each texel
// is channel `channel` of output `uid`; with `remap` set on the layout the
// value v becomes values[1] + (values[0] - values[1]) * v.
struct ProceduralKitShuffleEntry
{
    uint32_t uid;
    int32_t channel; // 0 red, 1 green, 2 blue, 3 alpha
    float values[2];
};
struct ProceduralKitShuffleLayout
{
    ProceduralKitShuffleEntry entries[4];
    uint32_t remap; // 1 when the entries' values apply
};
enum : int32_t
{
    kProceduralKitDeclareShuffle = 2, // mode of DeclareOutput
    kProceduralKitSelectOutput = 1, // mode of SelectOutputs: add `uid`
    kProceduralKitSelectClear = 2, // mode of SelectOutputs: clear (uid 0)
};
// A new output made of the layout's channels in `formatCode` (a pixel format
// above; compressed codes answer kProceduralKitUnsupportedFormat) with
// `mipCount` levels (0 full chain); `newUID` receives its UID. All entries'
// outputs must be of one assembly.
int32_t ProceduralKitLinkerDeclareOutput(ProceduralKitLinkerHandle* handle, const ProceduralKitShuffleLayout* layout,
                                         int32_t formatCode, int32_t mipCount, int32_t mode, uint32_t* newUID);
// Fixes an input (by its UID after linking) to a value at link time; it is
// then not among the handle's inputs.
int32_t ProceduralKitLinkerSetConstantInput(ProceduralKitLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
// A declared output is linked when an output its entries name is selected;
// a selected package output is linked too (RGBA8, one level).
int32_t ProceduralKitLinkerSelectOutputs(ProceduralKitLinkerHandle* handle, int32_t mode, uint32_t uid);
// Nothing selected links the inputs alone (no outputs). The block stays the
// linker handle's until it is released; nothing can be pushed or declared after.
int32_t ProceduralKitLinkerLink(ProceduralKitLinkerHandle* handle, const void** linkedData, size_t* size);

// ---- Tests ---------------------------------------------------------------
// Called on the computing thread at the start of every compute that has
// outputs to compute (before any texel), for every context; null removes it.
typedef void (*ProceduralKitComputeHookFn)(void* hookData, ProceduralKitHandle* handle);
void ProceduralKitSetComputeHook(ProceduralKitComputeHookFn hook, void* hookData);

// Refusals on demand, so that callers' failure paths can be driven: before an
// operation does anything the hook is asked, and a non-zero answer is
// returned by the operation unchanged (nothing else happens). Process-wide;
// null removes it.
enum ProceduralKitOperation : int32_t
{
    kProceduralKitOpContextCreate,
    kProceduralKitOpHandleCreate,
    kProceduralKitOpGetInputDesc,
    kProceduralKitOpGetOutputDesc,
    kProceduralKitOpPushInput,
    kProceduralKitOpPushOutputs,
    kProceduralKitOpCompute,
    kProceduralKitOpGetOutputTexture,
    kProceduralKitOpSetResources,
    kProceduralKitOpLinkerContextCreate,
    kProceduralKitOpLinkerHandleCreate,
    kProceduralKitOpPushAssembly,
    kProceduralKitOpDeclareOutput,
    kProceduralKitOpSetConstantInput,
    kProceduralKitOpSelectOutputs,
    kProceduralKitOpLink,
};
typedef int32_t (*ProceduralKitFaultHookFn)(void* hookData, int32_t operation);
void ProceduralKitSetFaultHook(ProceduralKitFaultHookFn hook, void* hookData);
