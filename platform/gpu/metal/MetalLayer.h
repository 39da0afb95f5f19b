// Our own Metal layer: Linux has no Metal, so the objects the engine's Metal
// device talks to are kept here, one class a Metal object with one method a
// selector. Objects are reference counted (alloc/new gives a count of 1) and
// counted while alive, so tests can see leaks. Buffers and textures hold
// real bytes. Every command buffer keeps the list of what was encoded on it;
// misuse is recorded as a layer error instead of crashing, and tests assert
// there is none. A committed buffer runs on the layer's GPU thread, which
// translates it into OpenGL ES 3.0 calls on its own surfaceless context, so
// clears (and later draws) have pixels that getBytes reads back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

// Misuse of the layer, in the order it happened (any thread).
std::vector<std::string> MetalLayerErrors();
void ClearMetalLayerErrors();
void ReportMetalLayerError(const std::string& text);

// ---- Enumerations (Metal's values) -------------------------------------

enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
};
enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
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

// Bytes a pixel of the format takes in storage; 0 for formats the layer
// does not keep.
uint32_t MetalPixelFormatBytes(MTLPixelFormat format);
bool MetalPixelFormatIsDepthOrStencil(MTLPixelFormat format);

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
    void setMipmapLevelCount(uint32_t count) { m_MipCount = count; }
    void setSampleCount(uint32_t count) { m_SampleCount = count; }
    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    uint32_t width() const { return m_Width; }
    uint32_t height() const { return m_Height; }
    uint32_t mipmapLevelCount() const { return m_MipCount; }
    uint32_t sampleCount() const { return m_SampleCount; }

private:
    MTLTextureType m_Type = MTLTextureType2D;
    MTLPixelFormat m_Format = MTLPixelFormatRGBA8Unorm;
    uint32_t m_Width = 1;
    uint32_t m_Height = 1;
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
    uint32_t mipmapLevelCount() const { return m_MipCount; }
    uint32_t sampleCount() const { return m_SampleCount; }
    uint32_t sliceCount() const { return m_Type == MTLTextureTypeCube ? 6 : 1; }

    // Region outside the level, an unknown level or slice, a short row pitch
    // or a multisampled texture: a layer error and nothing copied.
    void replaceRegion(MTLRegion region, uint32_t level, uint32_t slice, const void* bytes, uint32_t bytesPerRow);
    void replaceRegion(MTLRegion region, uint32_t level, const void* bytes, uint32_t bytesPerRow)
    {
        replaceRegion(region, level, 0, bytes, bytesPerRow);
    }
    void getBytes(void* bytes, uint32_t bytesPerRow, MTLRegion region, uint32_t level, uint32_t slice = 0) const;

    // For the GPU thread: the stored bytes of one level and slice (top row
    // first), and whether they changed since the mirror last took them.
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

    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_MipCount;
    uint32_t m_SampleCount;
    std::vector<std::vector<uint8_t>> m_Levels;
    std::atomic<bool> m_StorageChanged{true};
    MetalGpuMirror* m_Mirror = nullptr;
    mutable std::mutex m_StorageMutex;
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
    EndRenderPass,
    GenerateMipmaps,
    PresentDrawable,
};

// One entry of a command buffer's list. Only the members of its kind count.
struct MetalCommand
{
    MetalCommandKind kind;
    int pass = -1; // BeginRenderPass/EndRenderPass: index into the buffer's passes
    MTLViewport viewport{};
    MTLScissorRect scissor{};
    MTLBuffer* buffer = nullptr; // retained by the command buffer
    uint32_t offset = 0;
    uint32_t index = 0;
    MTLTexture* texture = nullptr; // GenerateMipmaps, retained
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

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    void setViewport(MTLViewport viewport);
    void setScissorRect(MTLScissorRect rect);
    // An offset at or past the buffer's length is a layer error.
    void setVertexBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void setFragmentBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index);
    // No pipeline can be built here yet, so every draw is refused as a draw
    // without a pipeline (a layer error) and nothing is recorded.
    void drawPrimitives(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount);

private:
    friend class MTLCommandBuffer;
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, int pass) : MTLCommandEncoder(buffer), m_Pass(pass) {}
    ~MTLRenderCommandEncoder() override;
    void RecordBuffer(MetalCommandKind kind, const char* selector, MTLBuffer* buffer, uint32_t offset, uint32_t index);
    void OnEnd() override;
    int m_Pass;
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    void generateMipmapsForTexture(MTLTexture* texture);

private:
    friend class MTLCommandBuffer;
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer) {}
    ~MTLBlitCommandEncoder() override;
};

class MTLCommandBuffer : public NSObject
{
public:
    using CompletedHandler = std::function<void(MTLCommandBuffer*)>;

    // Null (with a layer error) while another encoder of this buffer is
    // open, after commit, or when the descriptor has no attachment with a
    // texture or its attachments differ in size.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    void addCompletedHandler(CompletedHandler handler);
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

    // For encoders and the GPU thread.
    void Record(const MetalCommand& command);
    void EncoderEnded() { m_OpenEncoder = nullptr; }
    void Execute();

protected:
    ~MTLCommandBuffer() override;

private:
    friend class MTLCommandQueue;
    MTLCommandBuffer() = default;
    bool CanEncode(const char* selector) const;

    std::vector<MetalCommand> m_Commands;
    std::vector<MetalRecordedPass> m_Passes;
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
    // The layer compiles no Metal source yet: every text fails, with an
    // error naming its first line, and no library is made.
    NSObject* newLibraryWithSource(const NSString* source, NSObject* options, NSError** error);
};

// The process's device (retained by the caller that keeps it).
MTLDevice* MTLCreateSystemDefaultDevice();

// Waits until every buffer committed so far has executed and its handlers
// have run; for tests and shutdown. From a completion handler it is a layer
// error and returns at once.
void MetalLayerWaitIdle();
