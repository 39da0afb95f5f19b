// Our own Metal layer: Linux has no Metal, so the objects the engine's Metal
// device talks to are kept here, one class a Metal object with one method a
// selector. Objects are reference counted (alloc/new gives a count of 1) and
// counted while alive, so tests can see leaks. Buffers and textures hold
// real bytes. Every command buffer keeps the list of what was encoded on it;
// misuse is recorded as a layer error instead of crashing, and tests assert
// there is none. A committed buffer runs on the layer's GPU thread, which
// translates it into OpenGL ES 3.0 calls on its own surfaceless context, so
// clears and draws have pixels that getBytes reads back.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NSObject
{
public:
    NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain();
    void release();
    int retainCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Objects of the layer alive right now, of every class.
    static int LiveObjectCount();

protected:
    virtual ~NSObject();

private:
    std::atomic<int> m_RefCount{1};
};

class NSString : public NSObject
{
public:
    explicit NSString(std::string text) : m_Text(std::move(text)) {}
    static NSString* stringWithUTF8String(const char* text) { return new NSString(text ? text : ""); }
    // printf-style; a new string (count 1) the caller releases.
    static NSString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    const char* UTF8String() const { return m_Text.c_str(); }
    const std::string& text() const { return m_Text; }

private:
    std::string m_Text;
};

class NSError : public NSObject
{
public:
    NSError(std::string description, std::string reason)
        : m_Description(std::move(description)), m_Reason(std::move(reason)) {}
    const std::string& localizedDescription() const { return m_Description; }
    const std::string& localizedFailureReason() const { return m_Reason; }

private:
    std::string m_Description;
    std::string m_Reason;
};

// A looked-up class: alloc makes an instance (count 1) whose init is the
// object itself.
class MTLClass
{
public:
    virtual ~MTLClass() = default;
    virtual const char* name() const = 0;
    virtual NSObject* alloc() const = 0;
};

// The framework bundle: classNamed: answers the descriptor classes the
// device creates by name, null for any other name.
class NSBundle
{
public:
    const MTLClass* classNamed(const char* name) const;
};
const NSBundle* MetalLayerFrameworkBundle();

// ---- Layer errors ------------------------------------------------------

// Misuse of the layer, in the order it happened (any thread): the first
// kMetalLayerErrorsKept since the last clear; the ones after them are only
// counted. The first error of each kind (its text with its numbers left
// out) also goes to the reporter, when one is set, on the thread that hit it.
constexpr size_t kMetalLayerErrorsKept = 256;
std::vector<std::string> MetalLayerErrors();
size_t MetalLayerErrorsDropped();
// Also forgets which kinds were reported.
void ClearMetalLayerErrors();
void ReportMetalLayerError(const std::string& text);
using MetalLayerErrorReporter = void (*)(const char* text);
// Null: none (the default).
void SetMetalLayerErrorReporter(MetalLayerErrorReporter reporter);

// ---- Enumerations (Metal's values) -------------------------------------

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
};
enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};
enum MTLLoadAction : uint32_t
{
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};
enum MTLStoreAction : uint32_t
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    MTLStoreActionMultisampleResolve = 2,
};
enum MTLCommandBufferStatus : uint32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusCompleted = 4,
};

enum MTLCompareFunction : uint32_t
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};
enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};
enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10,
};
enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};
enum MTLColorWriteMask : uint32_t
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskRed = 8,
    MTLColorWriteMaskGreen = 4,
    MTLColorWriteMaskBlue = 2,
    MTLColorWriteMaskAlpha = 1,
    MTLColorWriteMaskAll = 15,
};
enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};
enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};
enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};
enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};
enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};
// The vertex formats the layer reads (MTLVertexAttributeDescriptor's
// setFormat: takes these values).
enum MTLVertexFormat : uint32_t
{
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
};
enum MTLVertexStepFunction : uint32_t
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
    MTLVertexStepFunctionPerInstance = 2,
};
enum MTLSamplerMinMagFilter : uint32_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};
enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};
enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
    MTLSamplerAddressModeClampToZero = 4,
};
enum MTLFunctionType : uint32_t
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
};

// Argument reflection, as a pipeline made with reflection reports it
// (its vertex and fragment arguments); the layer gives it per function, so
// a program's parameter layout can be built before any pipeline exists.
enum MTLArgumentType : uint32_t
{
    MTLArgumentTypeBuffer = 0,
    MTLArgumentTypeTexture = 2,
    MTLArgumentTypeSampler = 3,
};
enum MTLDataType : uint32_t
{
    MTLDataTypeNone = 0,
    MTLDataTypeStruct = 1,
    MTLDataTypeFloat = 3, // Float2-4 follow
    MTLDataTypeFloat2x2 = 7, // then 2x3, 2x4, 3x2, 3x3, 3x4, 4x2, 4x3, 4x4 (15)
    MTLDataTypeFloat4x4 = 15,
    MTLDataTypeHalf = 16, // Half2-4 follow, then the half matrices 2x2 (20) to 4x4 (28)
    MTLDataTypeInt = 29,  // Int2-4 follow
    MTLDataTypeUInt = 33, // UInt2-4 follow
    MTLDataTypeBool = 53, // Bool2-4 follow
};
struct MTLStructMember
{
    std::string name;
    uint32_t offset;
    MTLDataType dataType;
    uint32_t arrayLength; // 0: not an array
};
struct MTLArgument
{
    std::string name;
    MTLArgumentType type;
    uint32_t index;
    uint32_t bufferDataSize;              // buffers
    std::vector<MTLStructMember> members; // a buffer's struct
    MTLTextureType textureType;           // textures
};

struct MTLOrigin { uint32_t x, y, z; };
struct MTLSize { uint32_t width, height, depth; };
struct MTLRegion { MTLOrigin origin; MTLSize size; };
inline MTLRegion MTLRegionMake2D(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}
struct MTLClearColor { double red, green, blue, alpha; };
struct MTLViewport { double originX, originY, width, height, znear, zfar; };
struct MTLScissorRect { uint32_t x, y, width, height; };

// How a format lays out its storage: blocks of blockWidth x blockHeight
// pixels (1 x 1 for uncompressed formats) of blockBytes each. PVRTC levels
// are at least minBlocks blocks each way and are only ever moved whole.
struct MetalPixelFormatLayout
{
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
    uint32_t blockBytes = 0; // 0: a format the layer does not keep
    uint32_t minBlocks = 1;
    bool pvrtc = false;
};
MetalPixelFormatLayout MetalPixelFormatLayoutOf(MTLPixelFormat format);
// Bytes a pixel of an uncompressed format takes in storage; 0 for block
// formats and formats the layer does not keep.
uint32_t MetalPixelFormatBytes(MTLPixelFormat format);
bool MetalPixelFormatIsDepthOrStencil(MTLPixelFormat format);
bool MetalPixelFormatIsCompressed(MTLPixelFormat format);
// Bytes of one row of blocks, and of a whole image, of the given size.
uint64_t MetalPixelFormatRowBytes(MTLPixelFormat format, uint32_t width);
uint64_t MetalPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height);

// ---- Resources ---------------------------------------------------------

class MTLBuffer : public NSObject
{
public:
    explicit MTLBuffer(size_t length) : m_Bytes(length, 0) {}
    void* contents() { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    const std::string& label() const { return m_Label; }

private:
    std::vector<uint8_t> m_Bytes;
    std::string m_Label;
};

class MTLTextureDescriptor : public NSObject
{
public:
    static MTLTextureDescriptor* texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint32_t width,
                                                                     uint32_t height, bool mipmapped);
    void setTextureType(MTLTextureType type) { m_Type = type; }
    void setPixelFormat(MTLPixelFormat format) { m_Format = format; }
    void setWidth(uint32_t width) { m_Width = width; }
    void setHeight(uint32_t height) { m_Height = height; }
    void setDepth(uint32_t depth) { m_Depth = depth; }
    void setMipmapLevelCount(uint32_t count) { m_MipCount = count; }
    void setSampleCount(uint32_t count) { m_SampleCount = count; }
    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    uint32_t width() const { return m_Width; }
    uint32_t height() const { return m_Height; }
    uint32_t depth() const { return m_Depth; }
    uint32_t mipmapLevelCount() const { return m_MipCount; }
    uint32_t sampleCount() const { return m_SampleCount; }

private:
    MTLTextureType m_Type = MTLTextureType2D;
    MTLPixelFormat m_Format = MTLPixelFormatRGBA8Unorm;
    uint32_t m_Width = 1;
    uint32_t m_Height = 1;
    uint32_t m_Depth = 1;
    uint32_t m_MipCount = 1;
    uint32_t m_SampleCount = 1;
};

class MetalGpuMirror;

class MTLTexture : public NSObject
{
public:
    MTLTexture(const MTLTextureDescriptor& desc);

    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    uint32_t width() const { return m_Width; }
    uint32_t height() const { return m_Height; }
    // Depth of level 0 (1 unless the texture is 3D).
    uint32_t depth() const { return m_Depth; }
    uint32_t mipmapLevelCount() const { return m_MipCount; }
    uint32_t sampleCount() const { return m_SampleCount; }
    uint32_t sliceCount() const { return m_Type == MTLTextureTypeCube ? 6 : 1; }
    uint32_t LevelWidth(uint32_t level) const { return level < 32 ? std::max(1u, m_Width >> level) : 1u; }
    uint32_t LevelHeight(uint32_t level) const { return level < 32 ? std::max(1u, m_Height >> level) : 1u; }
    uint32_t LevelDepth(uint32_t level) const { return level < 32 ? std::max(1u, m_Depth >> level) : 1u; }
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    const std::string& label() const { return m_Label; }

    // Region outside the level, an unknown level or slice, a short row pitch
    // or a multisampled texture: a layer error and nothing copied. Block
    // formats take regions on block edges (or reaching the level's edge) and
    // rows of blocks; PVRTC takes only a whole level with bytesPerRow 0. A
    // region deeper than 1 (3D) takes images of its rows one after another.
    void replaceRegion(MTLRegion region, uint32_t level, uint32_t slice, const void* bytes, uint32_t bytesPerRow);
    void replaceRegion(MTLRegion region, uint32_t level, const void* bytes, uint32_t bytesPerRow)
    {
        replaceRegion(region, level, 0, bytes, bytesPerRow);
    }
    void getBytes(void* bytes, uint32_t bytesPerRow, MTLRegion region, uint32_t level, uint32_t slice = 0) const;

    // For the GPU thread: the stored bytes of one level and slice (top row
    // first, a 3D level's images one after another), and whether they
    // changed since the mirror last took them.
    std::vector<uint8_t>& LevelBytes(uint32_t level, uint32_t slice) { return m_Levels[slice * m_MipCount + level]; }
    std::atomic<bool>& StorageChanged() { return m_StorageChanged; }
    MetalGpuMirror* Mirror() { return m_Mirror; }
    void SetMirror(MetalGpuMirror* mirror) { m_Mirror = mirror; }
    // Storage is read by getBytes on one thread while the GPU thread writes
    // it back at an encoder end.
    std::mutex& StorageMutex() const { return m_StorageMutex; }

protected:
    ~MTLTexture() override;

private:
    bool CheckRegion(const char* selector, MTLRegion region, uint32_t level, uint32_t slice, uint32_t bytesPerRow) const;
    // Moves the region's rows of blocks between the storage and the bytes.
    void CopyRegion(MTLRegion region, uint32_t level, uint32_t slice, uint8_t* bytes, uint32_t bytesPerRow,
                    bool intoStorage);

    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Depth;
    uint32_t m_MipCount;
    uint32_t m_SampleCount;
    std::vector<std::vector<uint8_t>> m_Levels;
    std::atomic<bool> m_StorageChanged{true};
    MetalGpuMirror* m_Mirror = nullptr;
    mutable std::mutex m_StorageMutex;
    std::string m_Label;
};

// ---- Vertex descriptors ------------------------------------------------

class MTLVertexAttributeDescriptor : public NSObject
{
public:
    void setFormat(uint32_t format) { m_Format = format; }
    void setOffset(uint32_t offset) { m_Offset = offset; }
    void setBufferIndex(uint32_t index) { m_BufferIndex = index; }
    uint32_t format() const { return m_Format; }
    uint32_t offset() const { return m_Offset; }
    uint32_t bufferIndex() const { return m_BufferIndex; }

private:
    uint32_t m_Format = 0; // MTLVertexFormatInvalid: the attribute is unused
    uint32_t m_Offset = 0;
    uint32_t m_BufferIndex = 0;
};

class MTLVertexBufferLayoutDescriptor : public NSObject
{
public:
    void setStride(uint32_t stride) { m_Stride = stride; }
    // 0 constant (every vertex reads the same value), 1 per vertex.
    void setStepFunction(uint32_t function) { m_StepFunction = function; }
    void setStepRate(uint32_t rate) { m_StepRate = rate; }
    uint32_t stride() const { return m_Stride; }
    uint32_t stepFunction() const { return m_StepFunction; }
    uint32_t stepRate() const { return m_StepRate; }

private:
    uint32_t m_Stride = 0;
    uint32_t m_StepFunction = 1;
    uint32_t m_StepRate = 1;
};

class MTLVertexDescriptor : public NSObject
{
public:
    static constexpr uint32_t kMaxAttributes = 31;
    static constexpr uint32_t kMaxLayouts = 31;
    // Made on first access, as Metal's arrays are; an index past the array
    // is a layer error and null.
    MTLVertexAttributeDescriptor* attribute(uint32_t index);
    MTLVertexBufferLayoutDescriptor* layout(uint32_t index);
    const MTLVertexAttributeDescriptor* AttributeIfAny(uint32_t index) const
    {
        return index < kMaxAttributes ? m_Attributes[index] : nullptr;
    }
    const MTLVertexBufferLayoutDescriptor* LayoutIfAny(uint32_t index) const
    {
        return index < kMaxLayouts ? m_Layouts[index] : nullptr;
    }

protected:
    ~MTLVertexDescriptor() override;

private:
    MTLVertexAttributeDescriptor* m_Attributes[kMaxAttributes] = {};
    MTLVertexBufferLayoutDescriptor* m_Layouts[kMaxLayouts] = {};
};

// ---- Libraries and functions -------------------------------------------

struct MetalShaderFunction; // the translation of one function (MetalShaderTranslator.h)

class MTLFunction : public NSObject
{
public:
    explicit MTLFunction(std::shared_ptr<const MetalShaderFunction> translated);
    const char* name() const;
    MTLFunctionType functionType() const;
    // Its constant buffers (with their struct members), textures and
    // samplers, by index.
    std::vector<MTLArgument> arguments() const;
    // For the layer: what the function became in OpenGL ES.
    const MetalShaderFunction& Translated() const { return *m_Translated; }

private:
    std::shared_ptr<const MetalShaderFunction> m_Translated;
};

class MTLLibrary : public NSObject
{
public:
    explicit MTLLibrary(std::vector<std::shared_ptr<const MetalShaderFunction>> functions)
        : m_Functions(std::move(functions)) {}
    // A new function (count 1), or null when the library has no entry point
    // of that name.
    MTLFunction* newFunctionWithName(const NSString* name) const;
    std::vector<std::string> functionNames() const;

private:
    std::vector<std::shared_ptr<const MetalShaderFunction>> m_Functions;
};

// ---- Render pipeline states ---------------------------------------------

class MTLRenderPipelineColorAttachmentDescriptor : public NSObject
{
public:
    void setPixelFormat(MTLPixelFormat format) { m_Format = format; }
    void setBlendingEnabled(bool enabled) { m_Blending = enabled; }
    void setRgbBlendOperation(MTLBlendOperation operation) { m_RgbOperation = operation; }
    void setAlphaBlendOperation(MTLBlendOperation operation) { m_AlphaOperation = operation; }
    void setSourceRGBBlendFactor(MTLBlendFactor factor) { m_SourceRgb = factor; }
    void setSourceAlphaBlendFactor(MTLBlendFactor factor) { m_SourceAlpha = factor; }
    void setDestinationRGBBlendFactor(MTLBlendFactor factor) { m_DestinationRgb = factor; }
    void setDestinationAlphaBlendFactor(MTLBlendFactor factor) { m_DestinationAlpha = factor; }
    void setWriteMask(uint32_t mask) { m_WriteMask = mask; } // MTLColorWriteMask bits
    MTLPixelFormat pixelFormat() const { return m_Format; }
    bool isBlendingEnabled() const { return m_Blending; }
    MTLBlendOperation rgbBlendOperation() const { return m_RgbOperation; }
    MTLBlendOperation alphaBlendOperation() const { return m_AlphaOperation; }
    MTLBlendFactor sourceRGBBlendFactor() const { return m_SourceRgb; }
    MTLBlendFactor sourceAlphaBlendFactor() const { return m_SourceAlpha; }
    MTLBlendFactor destinationRGBBlendFactor() const { return m_DestinationRgb; }
    MTLBlendFactor destinationAlphaBlendFactor() const { return m_DestinationAlpha; }
    uint32_t writeMask() const { return m_WriteMask; }

private:
    MTLPixelFormat m_Format = MTLPixelFormatInvalid;
    bool m_Blending = false;
    MTLBlendOperation m_RgbOperation = MTLBlendOperationAdd;
    MTLBlendOperation m_AlphaOperation = MTLBlendOperationAdd;
    MTLBlendFactor m_SourceRgb = MTLBlendFactorOne;
    MTLBlendFactor m_SourceAlpha = MTLBlendFactorOne;
    MTLBlendFactor m_DestinationRgb = MTLBlendFactorZero;
    MTLBlendFactor m_DestinationAlpha = MTLBlendFactorZero;
    uint32_t m_WriteMask = MTLColorWriteMaskAll;
};

class MTLRenderPipelineColorAttachmentDescriptorArray : public NSObject
{
public:
    static constexpr uint32_t kCount = 4;
    // Made on first access, as Metal's array does; an index past the four
    // is a layer error and null.
    MTLRenderPipelineColorAttachmentDescriptor* objectAtIndexedSubscript(uint32_t index);
    void setObject(MTLRenderPipelineColorAttachmentDescriptor* attachment, uint32_t index); // setObject:atIndexedSubscript:
    const MTLRenderPipelineColorAttachmentDescriptor* ObjectIfAny(uint32_t index) const
    {
        return index < kCount ? m_Attachments[index] : nullptr;
    }

protected:
    ~MTLRenderPipelineColorAttachmentDescriptorArray() override;

private:
    MTLRenderPipelineColorAttachmentDescriptor* m_Attachments[kCount] = {};
};

class MTLRenderPipelineDescriptor : public NSObject
{
public:
    MTLRenderPipelineDescriptor();
    MTLRenderPipelineColorAttachmentDescriptorArray* colorAttachments() const { return m_Colors; }
    void setVertexFunction(MTLFunction* function);
    void setFragmentFunction(MTLFunction* function);
    void setVertexDescriptor(MTLVertexDescriptor* descriptor);
    void setDepthAttachmentPixelFormat(MTLPixelFormat format) { m_Depth = format; }
    void setStencilAttachmentPixelFormat(MTLPixelFormat format) { m_Stencil = format; }
    void setSampleCount(uint32_t count) { m_SampleCount = count; }
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    MTLFunction* vertexFunction() const { return m_VertexFunction; }
    MTLFunction* fragmentFunction() const { return m_FragmentFunction; }
    MTLVertexDescriptor* vertexDescriptor() const { return m_VertexDescriptor; }
    MTLPixelFormat depthAttachmentPixelFormat() const { return m_Depth; }
    MTLPixelFormat stencilAttachmentPixelFormat() const { return m_Stencil; }
    uint32_t sampleCount() const { return m_SampleCount; }
    const std::string& label() const { return m_Label; }

protected:
    ~MTLRenderPipelineDescriptor() override;

private:
    MTLRenderPipelineColorAttachmentDescriptorArray* m_Colors;
    MTLFunction* m_VertexFunction = nullptr;
    MTLFunction* m_FragmentFunction = nullptr;
    MTLVertexDescriptor* m_VertexDescriptor = nullptr;
    MTLPixelFormat m_Depth = MTLPixelFormatInvalid;
    MTLPixelFormat m_Stencil = MTLPixelFormatInvalid;
    uint32_t m_SampleCount = 1;
    std::string m_Label;
};

struct MetalPipelineProgram; // the linked GL program and what a draw binds (MetalExecutor.cpp)

// What a draw uses of a pipeline, fixed at creation.
struct MetalPipelineBlend
{
    MTLPixelFormat format = MTLPixelFormatInvalid;
    bool blending = false;
    MTLBlendOperation rgbOperation = MTLBlendOperationAdd;
    MTLBlendOperation alphaOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceRgb = MTLBlendFactorOne;
    MTLBlendFactor sourceAlpha = MTLBlendFactorOne;
    MTLBlendFactor destinationRgb = MTLBlendFactorZero;
    MTLBlendFactor destinationAlpha = MTLBlendFactorZero;
    uint32_t writeMask = MTLColorWriteMaskAll;
};
struct MetalPipelineAttribute
{
    uint32_t location = 0;
    uint32_t components = 4; // what the function reads
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
    uint32_t stride = 0;
    MTLVertexStepFunction step = MTLVertexStepFunctionPerVertex;
};

class MTLRenderPipelineState : public NSObject
{
public:
    const std::string& label() const { return m_Label; }

    // For the layer.
    MetalPipelineBlend colors[MTLRenderPipelineColorAttachmentDescriptorArray::kCount];
    MTLPixelFormat depthFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilFormat = MTLPixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::vector<MetalPipelineAttribute> attributes;
    MTLFunction* vertexFunction = nullptr; // retained
    MTLFunction* fragmentFunction = nullptr; // retained
    MetalPipelineProgram* program = nullptr; // owned; its GL objects are freed on the GPU thread

private:
    friend class MTLDevice;
    explicit MTLRenderPipelineState(std::string label) : m_Label(std::move(label)) {}
    ~MTLRenderPipelineState() override;
    std::string m_Label;
};

// ---- Depth-stencil states -------------------------------------------------

class MTLStencilDescriptor : public NSObject
{
public:
    void setStencilCompareFunction(MTLCompareFunction function) { m_Compare = function; }
    void setStencilFailureOperation(MTLStencilOperation operation) { m_StencilFail = operation; }
    void setDepthFailureOperation(MTLStencilOperation operation) { m_DepthFail = operation; }
    void setDepthStencilPassOperation(MTLStencilOperation operation) { m_Pass = operation; }
    void setReadMask(uint32_t mask) { m_ReadMask = mask; }
    void setWriteMask(uint32_t mask) { m_WriteMask = mask; }
    MTLCompareFunction stencilCompareFunction() const { return m_Compare; }
    MTLStencilOperation stencilFailureOperation() const { return m_StencilFail; }
    MTLStencilOperation depthFailureOperation() const { return m_DepthFail; }
    MTLStencilOperation depthStencilPassOperation() const { return m_Pass; }
    uint32_t readMask() const { return m_ReadMask; }
    uint32_t writeMask() const { return m_WriteMask; }

private:
    MTLCompareFunction m_Compare = MTLCompareFunctionAlways;
    MTLStencilOperation m_StencilFail = MTLStencilOperationKeep;
    MTLStencilOperation m_DepthFail = MTLStencilOperationKeep;
    MTLStencilOperation m_Pass = MTLStencilOperationKeep;
    uint32_t m_ReadMask = 0xFFFFFFFF;
    uint32_t m_WriteMask = 0xFFFFFFFF;
};

class MTLDepthStencilDescriptor : public NSObject
{
public:
    void setDepthCompareFunction(MTLCompareFunction function) { m_Compare = function; }
    void setDepthWriteEnabled(bool enabled) { m_Write = enabled; }
    // Null allowed: that face's stencil test passes and writes nothing.
    void setFrontFaceStencil(MTLStencilDescriptor* descriptor);
    void setBackFaceStencil(MTLStencilDescriptor* descriptor);
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    MTLCompareFunction depthCompareFunction() const { return m_Compare; }
    bool isDepthWriteEnabled() const { return m_Write; }
    MTLStencilDescriptor* frontFaceStencil() const { return m_Front; }
    MTLStencilDescriptor* backFaceStencil() const { return m_Back; }
    const std::string& label() const { return m_Label; }

protected:
    ~MTLDepthStencilDescriptor() override;

private:
    MTLCompareFunction m_Compare = MTLCompareFunctionAlways;
    bool m_Write = false;
    MTLStencilDescriptor* m_Front = nullptr;
    MTLStencilDescriptor* m_Back = nullptr;
    std::string m_Label;
};

// One face as a draw applies it.
struct MetalStencilFace
{
    bool enabled = false;
    MTLCompareFunction compare = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFail = MTLStencilOperationKeep;
    MTLStencilOperation depthFail = MTLStencilOperationKeep;
    MTLStencilOperation pass = MTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

class MTLDepthStencilState : public NSObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& desc);
    const std::string& label() const { return m_Label; }

    MTLCompareFunction depthCompare;
    bool depthWrite;
    MetalStencilFace front;
    MetalStencilFace back;

private:
    std::string m_Label;
};

// ---- Samplers -------------------------------------------------------------

class MTLSamplerDescriptor : public NSObject
{
public:
    void setMinFilter(MTLSamplerMinMagFilter filter) { minFilter = filter; }
    void setMagFilter(MTLSamplerMinMagFilter filter) { magFilter = filter; }
    void setMipFilter(MTLSamplerMipFilter filter) { mipFilter = filter; }
    void setSAddressMode(MTLSamplerAddressMode mode) { sAddress = mode; }
    void setTAddressMode(MTLSamplerAddressMode mode) { tAddress = mode; }
    void setRAddressMode(MTLSamplerAddressMode mode) { rAddress = mode; }
    void setMaxAnisotropy(uint32_t anisotropy) { maxAnisotropy = anisotropy; }
    void setLodMinClamp(float lod) { lodMinClamp = lod; }
    void setLodMaxClamp(float lod) { lodMaxClamp = lod; }
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    const std::string& label() const { return m_Label; }

    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    MTLSamplerAddressMode sAddress = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddress = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddress = MTLSamplerAddressModeClampToEdge;
    uint32_t maxAnisotropy = 1;
    float lodMinClamp = 0.0f;
    float lodMaxClamp = 1000.0f;

private:
    std::string m_Label;
};

class MTLSamplerState : public NSObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& desc);
    MTLSamplerMinMagFilter minFilter, magFilter;
    MTLSamplerMipFilter mipFilter;
    MTLSamplerAddressMode sAddress, tAddress, rAddress;
    uint32_t maxAnisotropy;
    float lodMinClamp, lodMaxClamp;
    std::string label;
};

// ---- Render pass descriptors -------------------------------------------

class MTLRenderPassAttachmentDescriptor : public NSObject
{
public:
    void setTexture(MTLTexture* texture);
    void setResolveTexture(MTLTexture* texture);
    void setLevel(uint32_t level) { m_Level = level; }
    void setSlice(uint32_t slice) { m_Slice = slice; }
    void setLoadAction(MTLLoadAction action) { m_Load = action; }
    void setStoreAction(MTLStoreAction action) { m_Store = action; }
    MTLTexture* texture() const { return m_Texture; }
    MTLTexture* resolveTexture() const { return m_Resolve; }
    uint32_t level() const { return m_Level; }
    uint32_t slice() const { return m_Slice; }
    MTLLoadAction loadAction() const { return m_Load; }
    MTLStoreAction storeAction() const { return m_Store; }

protected:
    ~MTLRenderPassAttachmentDescriptor() override;

private:
    MTLTexture* m_Texture = nullptr;
    MTLTexture* m_Resolve = nullptr;
    uint32_t m_Level = 0;
    uint32_t m_Slice = 0;
    MTLLoadAction m_Load = MTLLoadActionDontCare;
    MTLStoreAction m_Store = MTLStoreActionDontCare;
};

class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    void setClearColor(MTLClearColor color) { m_Clear = color; }
    MTLClearColor clearColor() const { return m_Clear; }

private:
    MTLClearColor m_Clear{0, 0, 0, 1};
};

class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    void setClearDepth(double depth) { m_Clear = depth; }
    double clearDepth() const { return m_Clear; }

private:
    double m_Clear = 1.0;
};

class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    void setClearStencil(uint32_t stencil) { m_Clear = stencil; }
    uint32_t clearStencil() const { return m_Clear; }

private:
    uint32_t m_Clear = 0;
};

class MTLRenderPassDescriptor : public NSObject
{
public:
    static constexpr int kMaxColorAttachments = 4;
    // The indexed colour attachment (made on first access, as Metal's array
    // does); an index past the four gives a layer error and null.
    MTLRenderPassColorAttachmentDescriptor* colorAttachment(uint32_t index);
    void setColorAttachment(MTLRenderPassColorAttachmentDescriptor* attachment, uint32_t index);
    MTLRenderPassDepthAttachmentDescriptor* depthAttachment();
    MTLRenderPassStencilAttachmentDescriptor* stencilAttachment();
    void setDepthAttachment(MTLRenderPassDepthAttachmentDescriptor* attachment);
    void setStencilAttachment(MTLRenderPassStencilAttachmentDescriptor* attachment);

    // Without making any.
    MTLRenderPassColorAttachmentDescriptor* ColorAttachmentIfAny(int index) const { return m_Colors[index]; }
    MTLRenderPassDepthAttachmentDescriptor* DepthAttachmentIfAny() const { return m_Depth; }
    MTLRenderPassStencilAttachmentDescriptor* StencilAttachmentIfAny() const { return m_Stencil; }

protected:
    ~MTLRenderPassDescriptor() override;

private:
    MTLRenderPassColorAttachmentDescriptor* m_Colors[kMaxColorAttachments] = {};
    MTLRenderPassDepthAttachmentDescriptor* m_Depth = nullptr;
    MTLRenderPassStencilAttachmentDescriptor* m_Stencil = nullptr;
};

// ---- Commands ----------------------------------------------------------

class MTLCommandBuffer;
class MTLDevice;

// One attachment of a recorded pass, as the encoder saw it at creation (the
// descriptor may change afterwards without changing the pass).
struct MetalRecordedAttachment
{
    MTLTexture* texture = nullptr; // retained by the command buffer
    MTLTexture* resolveTexture = nullptr;
    uint32_t level = 0;
    uint32_t slice = 0;
    MTLLoadAction load = MTLLoadActionDontCare;
    MTLStoreAction store = MTLStoreActionDontCare;
    MTLClearColor clearColor{0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

enum class MetalCommandKind : uint8_t
{
    BeginRenderPass,
    SetViewport,
    SetScissorRect,
    SetVertexBuffer,
    SetFragmentBuffer,
    SetVertexBytes,
    SetFragmentBytes,
    SetVertexTexture,
    SetFragmentTexture,
    SetVertexSamplerState,
    SetFragmentSamplerState,
    SetRenderPipelineState,
    SetDepthStencilState,
    SetStencilReferenceValue,
    SetCullMode,
    SetFrontFacingWinding,
    SetDepthBias,
    SetTriangleFillMode,
    DrawPrimitives,
    DrawIndexedPrimitives,
    EndRenderPass,
    GenerateMipmaps,
    CopyTexture,
    PresentDrawable,
};

// One entry of a command buffer's list. Only the members of its kind count.
struct MetalCommand
{
    MetalCommandKind kind;
    int pass = -1; // BeginRenderPass/EndRenderPass: index into the buffer's passes
    MTLViewport viewport{};
    MTLScissorRect scissor{};
    MTLBuffer* buffer = nullptr; // retained by the command buffer (also the index buffer of a draw)
    uint32_t offset = 0; // buffer offset; SetVertexBytes/SetFragmentBytes: offset into Bytes()
    uint32_t index = 0;
    MTLTexture* texture = nullptr; // GenerateMipmaps, Set*Texture, CopyTexture's source, PresentDrawable; retained
    NSObject* state = nullptr; // pipeline, depth-stencil or sampler state; retained
    uint32_t value = 0; // the reference, mode, winding, primitive type or byte length
    uint32_t start = 0; // vertex start; index type of an indexed draw
    uint32_t count = 0; // vertex or index count
    float bias = 0.0f, slopeScale = 0.0f, clamp = 0.0f;
    // CopyTexture: the destination (retained through `state`), the source
    // region in `scissor` and the destination origin here.
    uint32_t destinationX = 0, destinationY = 0;
};

struct MetalRecordedPass
{
    MetalRecordedAttachment colors[MTLRenderPassDescriptor::kMaxColorAttachments];
    MetalRecordedAttachment depth;
    MetalRecordedAttachment stencil;
    uint32_t width = 0;
    uint32_t height = 0;
};

class MTLCommandEncoder : public NSObject
{
public:
    void endEncoding();
    bool Ended() const { return m_Ended; }

protected:
    // The encoder keeps its buffer alive; freeing it before endEncoding is a
    // layer error that ends it.
    explicit MTLCommandEncoder(MTLCommandBuffer* buffer);
    ~MTLCommandEncoder() override;
    // False (with a layer error naming the selector) once ended.
    bool CheckOpen(const char* selector) const;
    virtual void OnEnd() {}
    MTLCommandBuffer* m_Buffer;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder final : public MTLCommandEncoder
{
public:
    void setViewport(MTLViewport viewport);
    void setScissorRect(MTLScissorRect rect);
    // An offset at or past the buffer's length is a layer error.
    void setVertexBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void setFragmentBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    // Copies the bytes (at most 4096) into the command buffer.
    void setVertexBytes(const void* bytes, uint32_t length, uint32_t index);
    void setFragmentBytes(const void* bytes, uint32_t length, uint32_t index);
    // Texture and sampler indices 0-15.
    void setVertexTexture(MTLTexture* texture, uint32_t index);
    void setFragmentTexture(MTLTexture* texture, uint32_t index);
    void setVertexSamplerState(MTLSamplerState* sampler, uint32_t index);
    void setFragmentSamplerState(MTLSamplerState* sampler, uint32_t index);
    void setRenderPipelineState(MTLRenderPipelineState* pipeline);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(MTLWinding winding);
    void setDepthBias(float depthBias, float slopeScale, float clamp); // setDepthBias:slopeScale:clamp:
    void setTriangleFillMode(MTLTriangleFillMode mode);
    // A draw without a pipeline, with a constant or vertex buffer the
    // pipeline reads left unbound or too short, with a pipeline whose
    // formats differ from the pass's, or in fill mode Lines (OpenGL ES has
    // no line fill) is a layer error and is not recorded.
    void drawPrimitives(MTLPrimitiveType primitiveType, uint32_t vertexStart, uint32_t vertexCount);
    // drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:
    void drawIndexedPrimitives(MTLPrimitiveType primitiveType, uint32_t indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, uint32_t indexBufferOffset);

private:
    friend class MTLCommandBuffer;
    static constexpr uint32_t kBufferSlots = 31;
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, int pass) : MTLCommandEncoder(buffer), m_Pass(pass) {}
    static void* operator new(size_t size);
    static void operator delete(void* block);
    ~MTLRenderCommandEncoder() override;
    void RecordBuffer(MetalCommandKind kind, const char* selector, MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void RecordBytes(MetalCommandKind kind, const char* selector, const void* bytes, uint32_t length, uint32_t index);
    void RecordState(MetalCommandKind kind, const char* selector, NSObject* state, MTLTexture* texture,
                     uint32_t index);
    bool CheckDraw(const char* selector);
    void OnEnd() override;
    int m_Pass;
    // What the checks of a draw need; the executor replays the commands.
    MTLRenderPipelineState* m_Pipeline = nullptr; // not retained: the recorded command holds it
    MTLTriangleFillMode m_FillMode = MTLTriangleFillModeFill;
    uint32_t m_VertexLengths[kBufferSlots] = {}; // bytes readable from the bound offset; 0 unbound
    uint32_t m_FragmentLengths[kBufferSlots] = {};
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    void generateMipmapsForTexture(MTLTexture* texture);
    // copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:
    // destinationSlice:destinationLevel:destinationOrigin: for single-sampled
    // colour textures of one format, level 0 and slice 0 (what the device
    // copies); anything else, or a region outside either texture, is a
    // layer error and copies nothing.
    void copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, uint32_t destinationSlice,
                         uint32_t destinationLevel, MTLOrigin destinationOrigin);

private:
    friend class MTLCommandBuffer;
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    ~MTLBlitCommandEncoder() override;
};

class CAMetalDrawable;

class MTLCommandBuffer final : public NSObject
{
public:
    using CompletedHandler = std::function<void(MTLCommandBuffer*)>;

    // Freed buffers and render encoders, and their command lists, are kept
    // for reuse, so a steady frame loop records without heap allocations.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Null (with a layer error) while another encoder of this buffer is
    // open, after commit, or when the descriptor has no attachment with a
    // texture or its attachments differ in size.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    void addCompletedHandler(CompletedHandler handler);
    // presentDrawable: when the buffer has executed up to here, the
    // drawable's texture goes to the presented-frame writer
    // (platform/gpu/PngFrameWriter.h) when a frame folder is set.
    void presentDrawable(CAMetalDrawable* drawable);
    // Hands the buffer to the GPU thread; the handlers run there after it
    // executed. A second commit, or one with an open encoder, is a layer
    // error (an open encoder is ended first so its pass still runs).
    void commit();
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const { return m_Status.load(); }
    void setLabel(const NSString* label) { m_Label = label ? label->text() : std::string(); }
    const std::string& label() const { return m_Label; }

    // The recorded commands and passes (read them after the encoders end).
    const std::vector<MetalCommand>& Commands() const { return m_Commands; }
    const std::vector<MetalRecordedPass>& Passes() const { return m_Passes; }
    // The bytes of setVertexBytes/setFragmentBytes commands.
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    uint32_t AppendBytes(const void* bytes, uint32_t length);

    // For encoders and the GPU thread.
    void Record(const MetalCommand& command);
    void EncoderEnded() { m_OpenEncoder = nullptr; }
    // Runs the completed handlers and marks the buffer completed (after the
    // GPU thread executed it, or in its place once that thread is stopped).
    void Complete();

protected:
    ~MTLCommandBuffer() override;

private:
    friend class MTLCommandQueue;
    MTLCommandBuffer();
    bool CanEncode(const char* selector) const;

    std::vector<MetalCommand> m_Commands;
    std::vector<MetalRecordedPass> m_Passes;
    std::vector<uint8_t> m_Bytes;
    std::vector<CompletedHandler> m_Handlers;
    MTLCommandEncoder* m_OpenEncoder = nullptr;
    std::atomic<MTLCommandBufferStatus> m_Status{MTLCommandBufferStatusNotEnqueued};
    std::mutex m_WaitMutex;
    std::string m_Label;
};

class MTLCommandQueue : public NSObject
{
public:
    // A new buffer (count 1) that the caller releases.
    MTLCommandBuffer* commandBuffer();
};

class MTLDevice : public NSObject
{
public:
    const char* name() const { return "Qorta Metal layer on OpenGL ES 3.0"; }
    MTLCommandQueue* newCommandQueue() { return new MTLCommandQueue(); }
    MTLBuffer* newBufferWithLength(size_t length, uint32_t options);
    MTLBuffer* newBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    // Null (with a layer error) for a zero size or one past 8192, a format the layer does not
    // keep, a sample count other than 1, 2 or 4, or more levels than the
    // size has.
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    // newLibraryWithSource:options:error: translates the layer's subset of
    // Metal source (MetalShaderTranslator.h) into OpenGL ES 3.00 shaders and
    // has the GPU thread compile them. Anything outside the subset, or a
    // translation Mesa refuses, gives null and an error whose failure
    // reason starts "line N: ". Options are ignored.
    MTLLibrary* newLibraryWithSource(const NSString* source, NSObject* options, NSError** error);
    // newRenderPipelineStateWithDescriptor:error: links the two functions on
    // the GPU thread. Null with an error when a function is missing or of
    // the wrong kind, the fragment function reads a value the vertex
    // function does not write, an attribute the vertex function reads has
    // no vertex format, or the link fails.
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                  NSError** error);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
};

// ---- Core Animation --------------------------------------------------------

class CAMetalLayer;

// A drawable of a CAMetalLayer: a BGRA8 texture of the layer's drawable
// size, held by the drawable.
class CAMetalDrawable : public NSObject
{
public:
    MTLTexture* texture() const { return m_Texture; }
    CAMetalLayer* layer() const { return m_Layer; }

private:
    friend class CAMetalLayer;
    CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture) : m_Layer(layer), m_Texture(texture) {}
    ~CAMetalDrawable() override;
    CAMetalLayer* m_Layer; // not retained: the layer outlives what it hands out in a frame
    MTLTexture* m_Texture; // owned
};

// The view's Metal layer. The settings the shell makes are kept so a test
// can read them; the layer itself only sizes its drawables.
class CAMetalLayer : public NSObject
{
public:
    CAMetalLayer() = default;
    void setDevice(MTLDevice* device);
    MTLDevice* device() const { return m_Device; }
    void setPixelFormat(MTLPixelFormat format) { m_PixelFormat = format; }
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setFramebufferOnly(bool only) { m_FramebufferOnly = only; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setPresentsWithTransaction(bool with) { m_PresentsWithTransaction = with; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setDrawsAsynchronously(bool async) { m_DrawsAsynchronously = async; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    // The background colour (red, green, blue, alpha in the device RGB space).
    void setBackgroundColor(double red, double green, double blue, double alpha);
    const double* backgroundColor() const { return m_Background; }
    // Bounds in points and the contents scale; drawables are bounds x scale
    // pixels, truncated.
    void setBounds(double width, double height);
    void setContentsScale(double scale) { m_Scale = scale; }
    double contentsScale() const { return m_Scale; }
    uint32_t drawableWidth() const;
    uint32_t drawableHeight() const;
    // A new drawable (count 1, the caller releases it) with a BGRA8 texture
    // of the drawable size; null when either side is 0 (or past 8192).
    CAMetalDrawable* nextDrawable();

protected:
    ~CAMetalLayer() override;

private:
    MTLDevice* m_Device = nullptr; // retained
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    double m_Background[4] = {0, 0, 0, 0};
    double m_Width = 0, m_Height = 0, m_Scale = 1;
};

// The process's device (retained by the caller that keeps it).
MTLDevice* MTLCreateSystemDefaultDevice();

// Waits until every buffer committed so far has executed and its handlers
// have run; for tests and shutdown. From a completion handler it is a layer
// error and returns at once.
void MetalLayerWaitIdle();
// Runs every buffer committed so far, then ends the GPU thread and its
// context for good (the GL objects behind textures and pipelines go with
// it): later commits complete unexecuted with a layer error, later shader
// checks and links fail. A host stops the layer before it tears down; a
// process that exits without doing so stops it in its exit handlers, ahead
// of the GL driver's own teardown. From a completion handler it is a layer
// error and returns at once.
void MetalLayerStopGpuThread();
