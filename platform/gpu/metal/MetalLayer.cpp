// The layer's objects, their storage, recording and validation. Execution is
// MetalExecutor.cpp's.
#include "platform/gpu/metal/MetalLayer.h"

#include "platform/gpu/metal/MetalExecutor.h"

#include "platform/gpu/metal/MetalShaderTranslator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
// Counts the live NSObjects, raised in the base constructor and lowered in the destructor. Relaxed
// order is enough because no other data is read on the strength of this number.
std::atomic<int> gLiveObjects{0};

// A function-local static is built at first use, so an error can be reported from another file's
// static initialiser before this file's own statics would have been set up.
std::mutex& ErrorMutex()
{
    static std::mutex mutex;
    return mutex;
}
// What has gone wrong since the last clear: the list (at most
// kMetalLayerErrorsKept), how many more there were, and the kinds reported.
struct LayerErrors
{
    // Holds full texts, repeats included, in the order they were reported. Once it is full, later
    // texts are only counted in dropped.
    std::vector<std::string> list;
    size_t dropped = 0;
    // Texts already reduced by ErrorKind(). A kind found here is not passed to the reporter again
    // until ClearMetalLayerErrors() empties the list.
    std::vector<std::string> kinds;
    MetalLayerErrorReporter reporter = nullptr;
};
// The reference is handed out without a lock: callers must hold ErrorMutex() for as long as they
// use it.
LayerErrors& Errors()
{
    static LayerErrors errors;
    return errors;
}
std::vector<std::string>& ErrorList() { return Errors().list; }

// An error's kind: its text with every run of digits one '#', so that the
// same fault at another index or size is the same kind.
std::string ErrorKind(const std::string& text)
{
    // A '#' is written only at the first digit of a run, which is a digit at the start of the text
    // or after a non-digit. "index 31 past 4" becomes "index # past #", and so does "index 7 past
    // 12".
    std::string kind;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit)
            kind += text[i];
        else if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')
            kind += '#';
    }
    return kind;
}

// Replaces a counted reference held in a slot. The new object is retained before the old one is
// released: if both are the same object and the slot holds its last reference, releasing first
// would delete it. Passing null just empties the slot, which is how the descriptor destructors use
// it.
template <typename T>
void Assign(T*& slot, T* object)
{
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

// Stands in for a class object looked up by name: alloc() makes a new T on each call. The name
// pointer is stored, not copied, so it has to outlive the object; classNamed() passes string
// literals.
template <typename T>
class LayerClass : public MTLClass
{
public:
    explicit LayerClass(const char* name) : m_Name(name) {}
    const char* name() const override { return m_Name; }
    NSObject* alloc() const override { return new T(); }

private:
    const char* m_Name;
};

} // namespace

NSObject::NSObject() { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }
NSObject::~NSObject() { gLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

NSObject* NSObject::retain()
{
    // Relaxed is sufficient for an increment: the caller already holds a reference, so the object
    // cannot disappear meanwhile, and nothing is read because of the new count.
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void NSObject::release()
{
    // fetch_sub returns the count from before the decrement, so 1 means this was the last
    // reference. The release half publishes this thread's writes and the acquire half makes those
    // of other owners visible to the thread that runs the destructor.
    int before = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1)
        delete this;
    else if (before <= 0)
        ReportMetalLayerError("release of an object already freed");
}

int NSObject::LiveObjectCount() { return gLiveObjects.load(std::memory_order_relaxed); }

// Looks a descriptor class up by its exact, case-sensitive name. The class objects are statics, so
// the pointer returned is shared and must not be freed. An unknown name gives null without an
// error being reported, which lets a caller probe for a class.
const MTLClass* NSBundle::classNamed(const char* name) const
{
    static const LayerClass<MTLDepthStencilDescriptor> depthStencil("MTLDepthStencilDescriptor");
    static const LayerClass<MTLStencilDescriptor> stencil("MTLStencilDescriptor");
    static const LayerClass<MTLRenderPipelineDescriptor> pipeline("MTLRenderPipelineDescriptor");
    static const LayerClass<MTLRenderPipelineColorAttachmentDescriptor> pipelineColor(
        "MTLRenderPipelineColorAttachmentDescriptor");
    static const LayerClass<MTLRenderPassDescriptor> pass("MTLRenderPassDescriptor");
    static const LayerClass<MTLRenderPassAttachmentDescriptor> attachment("MTLRenderPassAttachmentDescriptor");
    static const LayerClass<MTLRenderPassColorAttachmentDescriptor> color("MTLRenderPassColorAttachmentDescriptor");
    static const LayerClass<MTLRenderPassDepthAttachmentDescriptor> depth("MTLRenderPassDepthAttachmentDescriptor");
    static const LayerClass<MTLRenderPassStencilAttachmentDescriptor> stencilAttachment(
        "MTLRenderPassStencilAttachmentDescriptor");
    static const LayerClass<MTLSamplerDescriptor> sampler("MTLSamplerDescriptor");
    static const LayerClass<MTLVertexDescriptor> vertex("MTLVertexDescriptor");
    static const LayerClass<MTLVertexAttributeDescriptor> vertexAttribute("MTLVertexAttributeDescriptor");
    static const LayerClass<MTLVertexBufferLayoutDescriptor> vertexLayout("MTLVertexBufferLayoutDescriptor");
    static const LayerClass<MTLTextureDescriptor> texture("MTLTextureDescriptor");
    // A class declared above is found only if it is also listed here; a new descriptor type needs
    // both entries.
    static const MTLClass* const classes[] = {&depthStencil, &stencil, &pipeline, &pipelineColor, &pass,
                                              &attachment, &color, &depth, &stencilAttachment, &sampler,
                                              &vertex, &vertexAttribute, &vertexLayout, &texture};
    // strcmp must not be given a null pointer, so this test has to come before the loop.
    if (!name)
        return nullptr;
    for (const MTLClass* cls : classes)
        if (std::strcmp(cls->name(), name) == 0)
            return cls;
    return nullptr;
}

const NSBundle* MetalLayerFrameworkBundle()
{
    static const NSBundle bundle;
    return &bundle;
}

// The return value is copied while the lock is held, so the caller can walk its list while other
// threads go on reporting.
std::vector<std::string> MetalLayerErrors()
{
    std::lock_guard<std::mutex> lock(ErrorMutex());
    return ErrorList();
}

// Forgetting the kinds as well means that a fault already passed to the reporter is passed on
// again the next time it occurs. The reporter itself stays installed.
void ClearMetalLayerErrors()
{
    std::lock_guard<std::mutex> lock(ErrorMutex());
    Errors().list.clear();
    Errors().dropped = 0;
    Errors().kinds.clear();
}

size_t MetalLayerErrorsDropped()
{
    std::lock_guard<std::mutex> lock(ErrorMutex());
    return Errors().dropped;
}

void SetMetalLayerErrorReporter(MetalLayerErrorReporter reporter)
{
    std::lock_guard<std::mutex> lock(ErrorMutex());
    Errors().reporter = reporter;
}

// Stores the text, or counts it once the list is full, and calls the reporter the first time a
// kind of error is seen. With "index 5 past the array" followed by "index 9 past the array", both
// texts are listed but only the first reaches the reporter.
void ReportMetalLayerError(const std::string& text)
{
    // Stays null unless the kind is new, so this one pointer also records whether to call out
    // after the lock is released.
    MetalLayerErrorReporter reporter = nullptr;
    {
        std::lock_guard<std::mutex> lock(ErrorMutex());
        LayerErrors& errors = Errors();
        if (errors.list.size() < kMetalLayerErrorsKept)
            errors.list.push_back(text);
        else
            ++errors.dropped;
        // Kinds are few (one a check of the layer): a list searched in turn,
        // capped as well so that no text grows it without end.
        const std::string kind = ErrorKind(text);
        // When the list of kinds is full, a new kind is neither added nor reported. A kind met
        // while no reporter is installed is still noted, so a reporter installed later will not
        // hear of it until the errors are cleared.
        if (errors.kinds.size() < kMetalLayerErrorsKept &&
            std::find(errors.kinds.begin(), errors.kinds.end(), kind) == errors.kinds.end())
        {
            errors.kinds.push_back(kind);
            reporter = errors.reporter;
        }
    }
    // Outside the lock: the reporter may log, and a log receiver may reach
    // the layer again.
    if (reporter != nullptr)
        reporter(text.c_str());
}

// The one table of how each pixel format is stored; the size, region and copy code all derive from
// it. The values are block width and height in pixels, bytes a block, the least number of blocks
// counted along each axis, and whether the format is PVRTC. A format added here becomes acceptable
// to newTextureWithDescriptor().
MetalPixelFormatLayout MetalPixelFormatLayoutOf(MTLPixelFormat format)
{
    // Uncompressed formats are treated as blocks of one pixel, so the same arithmetic serves them
    // and the compressed ones.
    const auto pixels = [](uint32_t bytes) { return MetalPixelFormatLayout{1, 1, bytes, 1, false}; };
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatStencil8:
        return pixels(1);
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm:
        return pixels(2);
    case MTLPixelFormatR32Uint:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float:
    case MTLPixelFormatDepth32Float:
        return pixels(4);
    case MTLPixelFormatRG32Uint:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Float:
    case MTLPixelFormatDepth32Float_Stencil8:
        return pixels(8);
    case MTLPixelFormatRGBA32Uint:
    case MTLPixelFormatRGBA32Float:
        return pixels(16);
    case MTLPixelFormatPVRTC_RGB_2BPP:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP:
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
        // 8 x 4 pixels at 2 bits each make 64 bits, hence 8 bytes a block; the 4-bit case below
        // reaches the same 8 bytes with 4 x 4 pixels. The minimum of 2 makes even the smallest
        // level occupy 2 x 2 blocks.
        return {8, 4, 8, 2, true};
    case MTLPixelFormatPVRTC_RGB_4BPP:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
        return {4, 4, 8, 2, true};
    case MTLPixelFormatEAC_R11Unorm:
    case MTLPixelFormatEAC_R11Snorm:
    case MTLPixelFormatETC2_RGB8:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1:
    case MTLPixelFormatETC2_RGB8A1_sRGB:
        return {4, 4, 8, 1, false};
    case MTLPixelFormatEAC_RG11Unorm:
    case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8:
    case MTLPixelFormatEAC_RGBA8_sRGB:
        return {4, 4, 16, 1, false};
    default:
        // Formats not listed get the default layout. newTextureWithDescriptor() recognises them by
        // a blockBytes of 0 and makes no texture, so the divisions by block size are not reached
        // for them through a texture.
        return {};
    }
}

// Bytes a pixel, or 0 where a pixel has no size of its own because the format is stored in larger
// blocks. copyFromTexture() relies on that 0 to turn block formats away.
uint32_t MetalPixelFormatBytes(MTLPixelFormat format)
{
    const MetalPixelFormatLayout layout = MetalPixelFormatLayoutOf(format);
    return layout.blockWidth == 1 && layout.blockHeight == 1 ? layout.blockBytes : 0;
}

bool MetalPixelFormatIsDepthOrStencil(MTLPixelFormat format)
{
    return format == MTLPixelFormatDepth32Float || format == MTLPixelFormatStencil8 ||
           format == MTLPixelFormatDepth32Float_Stencil8;
}

bool MetalPixelFormatIsCompressed(MTLPixelFormat format)
{
    return MetalPixelFormatLayoutOf(format).blockWidth > 1;
}

// Rounds the width up to whole blocks, then applies the format's minimum. ETC2_RGB8 at width 10
// gives (10 + 3) / 4 = 3 blocks, 24 bytes; PVRTC 4BPP at width 4 gives 1 block, raised to 2, so 16
// bytes.
uint64_t MetalPixelFormatRowBytes(MTLPixelFormat format, uint32_t width)
{
    const MetalPixelFormatLayout layout = MetalPixelFormatLayoutOf(format);
    // Widened before the addition, so a width near the top of 32 bits cannot wrap round to a small
    // block count.
    const uint64_t blocks = (uint64_t(width) + layout.blockWidth - 1) / layout.blockWidth;
    return std::max<uint64_t>(blocks, layout.minBlocks) * layout.blockBytes;
}

// Bytes of one two-dimensional image; callers multiply by the depth for 3D levels. A PVRTC 4BPP
// image of 4 x 4 counts 2 rows of 16 bytes, 32 in all, although one block would cover its pixels.
uint64_t MetalPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height)
{
    const MetalPixelFormatLayout layout = MetalPixelFormatLayoutOf(format);
    const uint64_t rows = (uint64_t(height) + layout.blockHeight - 1) / layout.blockHeight;
    return std::max<uint64_t>(rows, layout.minBlocks) * MetalPixelFormatRowBytes(format, width);
}

// ---- Textures ------------------------------------------------------------

MTLTextureDescriptor* MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormat format, uint32_t width,
                                                                               uint32_t height, bool mipmapped)
{
    MTLTextureDescriptor* desc = new MTLTextureDescriptor();
    desc->m_Format = format;
    desc->m_Width = width;
    desc->m_Height = height;
    uint32_t levels = 1;
    // Counts the halvings of the longer side down to 1. For 10 x 4 the sizes are 10, 5, 2 and 1,
    // so 4 levels. A size of 0 leaves 1 level here and is refused when the texture is made.
    if (mipmapped)
        for (uint32_t size = std::max(width, height); size > 1; size >>= 1)
            ++levels;
    desc->m_MipCount = levels;
    return desc;
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& desc)
    : m_Type(desc.textureType()), m_Format(desc.pixelFormat()), m_Width(desc.width()), m_Height(desc.height()),
      m_Depth(desc.textureType() == MTLTextureType3D ? desc.depth() : 1), m_MipCount(desc.mipmapLevelCount()),
      m_SampleCount(desc.sampleCount())
{
    // The sample count overrides the descriptor's type. This has to happen before sliceCount() is
    // used below, so that the slices are counted for the final type.
    if (m_SampleCount > 1)
        m_Type = MTLTextureType2DMultisample;
    // One byte vector for each pair of slice and level. A multisampled texture gets the vectors
    // too, but they stay empty, which is why CheckRegion() refuses it before any copy.
    m_Levels.resize(size_t(sliceCount()) * m_MipCount);
    // A multisampled texture has no storage of its own: only its resolve
    // target is read.
    if (m_SampleCount > 1)
        return;
    // Each level is sized for all its depth layers and filled with zeros, so reading a texture
    // that was never written gives zeros. The constructor checks no sizes or formats itself: its
    // callers must have done that.
    for (uint32_t slice = 0; slice < sliceCount(); ++slice)
        for (uint32_t level = 0; level < m_MipCount; ++level)
            LevelBytes(level, slice)
                .assign(size_t(MetalPixelFormatImageBytes(m_Format, LevelWidth(level), LevelHeight(level))) *
                            LevelDepth(level),
                        0);
}

MTLTexture::~MTLTexture()
{
    // The last reference may be dropped on any thread, while the GL object belongs to the GPU
    // thread's context, so the mirror is handed over instead of being deleted here.
    if (m_Mirror)
        MetalExecutorForgetMirror(m_Mirror);
}

// Decides whether a copy stays inside the storage and reports the first fault it finds.
// CopyRegion() does no checking of its own, so both public copy methods must pass here first. A
// width or height of 0 can be accepted, but a depth of 0 is refused.
bool MTLTexture::CheckRegion(const char* selector, MTLRegion region, uint32_t level, uint32_t slice,
                             uint32_t bytesPerRow) const
{
    const char* fault = nullptr;
    const MetalPixelFormatLayout layout = MetalPixelFormatLayoutOf(m_Format);
    if (m_SampleCount > 1)
        fault = "a multisampled texture";
    else if (level >= m_MipCount || slice >= sliceCount())
        fault = "a level or slice the texture does not have";
    else
    {
        // Reached only once level and slice are known to exist. The sums are made in 64 bits
        // because an origin of 4294967295 plus a width of 2 would otherwise wrap to 1 and look as
        // if it fitted.
        const uint64_t w = LevelWidth(level), h = LevelHeight(level), d = LevelDepth(level);
        const uint64_t right = uint64_t(region.origin.x) + region.size.width;
        const uint64_t bottom = uint64_t(region.origin.y) + region.size.height;
        if (right > w || bottom > h || uint64_t(region.origin.z) + region.size.depth > d || region.size.depth == 0)
            fault = "a region outside the texture";
        else if (layout.pvrtc && (region.origin.x != 0 || region.origin.y != 0 || right != w || bottom != h))
            fault = "a PVRTC region that is not the whole level";
        else if (layout.pvrtc && bytesPerRow != 0)
            fault = "a PVRTC row pitch other than 0";
        else if (region.origin.x % layout.blockWidth != 0 || region.origin.y % layout.blockHeight != 0 ||
                 (right % layout.blockWidth != 0 && right != w) || (bottom % layout.blockHeight != 0 && bottom != h))
            fault = "a region off the format's block edges";
        else if (!layout.pvrtc && region.size.width != 0 &&
                 uint64_t(bytesPerRow) < MetalPixelFormatRowBytes(m_Format, region.size.width))
            fault = "a row pitch shorter than the region's rows";
    }
    if (fault)
        ReportMetalLayerError(std::string(selector) + ": " + fault);
    return fault == nullptr;
}

// Copies in either direction: with intoStorage the caller's bytes are read, otherwise they are
// written. Expects a region that CheckRegion() has accepted. The mutex is held for the whole copy,
// so another copy of this texture cannot interleave with it.
void MTLTexture::CopyRegion(MTLRegion region, uint32_t level, uint32_t slice, uint8_t* bytes, uint32_t bytesPerRow,
                            bool intoStorage)
{
    // An empty region moves nothing: its row of one block (the least a row
    // is counted as) could lie past the storage at the texture's far edge.
    if (region.size.width == 0 || region.size.height == 0)
        return;
    std::lock_guard<std::mutex> lock(m_StorageMutex);
    std::vector<uint8_t>& storage = LevelBytes(level, slice);
    const MetalPixelFormatLayout layout = MetalPixelFormatLayoutOf(m_Format);
    const uint32_t w = LevelWidth(level), h = LevelHeight(level);
    if (layout.pvrtc)
    {
        // Whole levels only (checked): PVRTC blocks are not laid out in rows.
        const size_t image = size_t(MetalPixelFormatImageBytes(m_Format, w, h));
        for (uint32_t z = 0; z < region.size.depth; ++z)
        {
            uint8_t* stored = storage.data() + (region.origin.z + z) * image;
            uint8_t* given = bytes + size_t(z) * image;
            intoStorage ? std::memcpy(stored, given, image) : std::memcpy(given, stored, image);
        }
        return;
    }
    const size_t levelRow = size_t(MetalPixelFormatRowBytes(m_Format, w));
    const size_t levelImage = size_t(MetalPixelFormatImageBytes(m_Format, w, h));
    const size_t rowBytes = size_t(MetalPixelFormatRowBytes(m_Format, region.size.width));
    // Counts rows of blocks, not of pixels: a region 10 pixels high in a format of 4-pixel blocks
    // has 3 rows.
    const uint32_t rows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    // For a 3D region the caller's next layer begins straight after the last row of this one, each
    // row taking the full pitch.
    const size_t imageBytes = size_t(rows) * bytesPerRow;
    // Byte offset of the region's first block within one layer. In an RGBA8 level 8 pixels wide, a
    // row is 32 bytes, so a region at (2, 3) starts at 3 * 32 + 2 * 4 = 104.
    const size_t first = size_t(region.origin.y / layout.blockHeight) * levelRow +
                         size_t(region.origin.x / layout.blockWidth) * layout.blockBytes;
    for (uint32_t z = 0; z < region.size.depth; ++z)
        for (uint32_t row = 0; row < rows; ++row)
        {
            // Storage advances by the level's own row and layer sizes, the caller's memory by the
            // given pitch. Only rowBytes are moved, so padding at the end of the caller's rows is
            // neither read nor overwritten.
            uint8_t* stored = storage.data() + (region.origin.z + z) * levelImage + first + row * levelRow;
            uint8_t* given = bytes + z * imageBytes + size_t(row) * bytesPerRow;
            intoStorage ? std::memcpy(stored, given, rowBytes) : std::memcpy(given, stored, rowBytes);
        }
}

void MTLTexture::replaceRegion(MTLRegion region, uint32_t level, uint32_t slice, const void* bytes,
                               uint32_t bytesPerRow)
{
    // A null pointer is turned away silently, since the test stops before CheckRegion(); a bad
    // region is reported. Either way the texture is left unchanged.
    if (!bytes || !CheckRegion("replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:", region, level, slice,
                               bytesPerRow))
        return;
    // The cast only satisfies the parameter shared by both directions: with true as the last
    // argument the caller's memory is read and not written.
    CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, true);
    // Set only after the bytes are in place, and left as it was by a refused call.
    m_StorageChanged = true;
}

void MTLTexture::getBytes(void* bytes, uint32_t bytesPerRow, MTLRegion region, uint32_t level,
                          uint32_t slice) const
{
    if (!bytes || !CheckRegion("getBytes:bytesPerRow:fromRegion:mipmapLevel:", region, level, slice, bytesPerRow))
        return;
    // Dropping const is acceptable because with false the storage is only read; the copy still
    // needs the mutex, which locking modifies.
    const_cast<MTLTexture*>(this)->CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow,
                                              false);
}

// ---- Vertex descriptors --------------------------------------------------------

namespace
{
// An entry of one of Metal's descriptor arrays, made on first access.
template <typename T, size_t N>
T* ArrayEntry(T* (&entries)[N], uint32_t index, const char* array)
{
    if (index >= N)
    {
        ReportMetalLayerError(std::string(array) + ": index " + std::to_string(index) + " past the array");
        return nullptr;
    }
    if (!entries[index])
        entries[index] = new T();
    return entries[index];
}
} // namespace

MTLVertexAttributeDescriptor* MTLVertexDescriptor::attribute(uint32_t index)
{
    return ArrayEntry(m_Attributes, index, "attributes");
}

MTLVertexBufferLayoutDescriptor* MTLVertexDescriptor::layout(uint32_t index)
{
    return ArrayEntry(m_Layouts, index, "layouts");
}

// Entries that were never accessed are still null, which Assign() accepts; the others give up the
// reference the array held.
MTLVertexDescriptor::~MTLVertexDescriptor()
{
    for (MTLVertexAttributeDescriptor*& attribute : m_Attributes)
        Assign(attribute, static_cast<MTLVertexAttributeDescriptor*>(nullptr));
    for (MTLVertexBufferLayoutDescriptor*& layout : m_Layouts)
        Assign(layout, static_cast<MTLVertexBufferLayoutDescriptor*>(nullptr));
}

// ---- Pass descriptors ----------------------------------------------------------

void MTLRenderPassAttachmentDescriptor::setTexture(MTLTexture* texture) { Assign(m_Texture, texture); }
// Takes its own reference, so the caller may release the texture while the descriptor still names
// it. Null removes the resolve target.
void MTLRenderPassAttachmentDescriptor::setResolveTexture(MTLTexture* texture) { Assign(m_Resolve, texture); }

MTLRenderPassAttachmentDescriptor::~MTLRenderPassAttachmentDescriptor()
{
    Assign(m_Texture, static_cast<MTLTexture*>(nullptr));
    Assign(m_Resolve, static_cast<MTLTexture*>(nullptr));
}

MTLRenderPassColorAttachmentDescriptor* MTLRenderPassDescriptor::colorAttachment(uint32_t index)
{
    return ArrayEntry(m_Colors, index, "colorAttachments");
}

// Replaces a whole entry and shares the caller's object, so later changes to that object show
// through this descriptor. Null empties the slot, and the next colorAttachment() for it makes a
// fresh entry.
void MTLRenderPassDescriptor::setColorAttachment(MTLRenderPassColorAttachmentDescriptor* attachment, uint32_t index)
{
    if (index >= kMaxColorAttachments)
    {
        ReportMetalLayerError("colorAttachments setObject:atIndexedSubscript: index " + std::to_string(index) +
                              " past the four attachments");
        return;
    }
    Assign(m_Colors[index], attachment);
}

// Made on first access, even if the caller only reads it. An entry that never gets a texture adds
// no depth target to a pass, because renderCommandEncoderWithDescriptor() passes over it.
MTLRenderPassDepthAttachmentDescriptor* MTLRenderPassDescriptor::depthAttachment()
{
    if (!m_Depth)
        m_Depth = new MTLRenderPassDepthAttachmentDescriptor();
    return m_Depth;
}

MTLRenderPassStencilAttachmentDescriptor* MTLRenderPassDescriptor::stencilAttachment()
{
    if (!m_Stencil)
        m_Stencil = new MTLRenderPassStencilAttachmentDescriptor();
    return m_Stencil;
}

void MTLRenderPassDescriptor::setDepthAttachment(MTLRenderPassDepthAttachmentDescriptor* attachment)
{
    Assign(m_Depth, attachment);
}

void MTLRenderPassDescriptor::setStencilAttachment(MTLRenderPassStencilAttachmentDescriptor* attachment)
{
    Assign(m_Stencil, attachment);
}

// Gives up one reference to each attachment. An attachment that the caller also retained lives on
// with its textures.
MTLRenderPassDescriptor::~MTLRenderPassDescriptor()
{
    for (MTLRenderPassColorAttachmentDescriptor*& color : m_Colors)
        Assign(color, static_cast<MTLRenderPassColorAttachmentDescriptor*>(nullptr));
    Assign(m_Depth, static_cast<MTLRenderPassDepthAttachmentDescriptor*>(nullptr));
    Assign(m_Stencil, static_cast<MTLRenderPassStencilAttachmentDescriptor*>(nullptr));
}

// ---- Encoders --------------------------------------------------------------

MTLCommandEncoder::MTLCommandEncoder(MTLCommandBuffer* buffer) : m_Buffer(buffer) { m_Buffer->retain(); }

// Balances the constructor's retain. It runs after the derived destructor, so the buffer is still
// alive while that one ends the encoding.
MTLCommandEncoder::~MTLCommandEncoder() { m_Buffer->release(); }

// Ending here keeps the recording balanced: without it a BeginRenderPass would have no
// EndRenderPass. It must be done in the derived destructor, because by the time the base
// destructor runs, OnEnd() would no longer reach this class.
MTLRenderCommandEncoder::~MTLRenderCommandEncoder()
{
    if (m_Ended)
        return;
    ReportMetalLayerError("a render encoder freed before endEncoding");
    endEncoding();
}

MTLBlitCommandEncoder::~MTLBlitCommandEncoder()
{
    if (m_Ended)
        return;
    ReportMetalLayerError("a blit encoder freed before endEncoding");
    endEncoding();
}

// The gate at the head of the recording methods: after endEncoding() a call is reported and must
// record nothing, as the buffer may already be committed or have another encoder.
bool MTLCommandEncoder::CheckOpen(const char* selector) const
{
    if (m_Ended)
        ReportMetalLayerError(std::string(selector) + " after endEncoding");
    return !m_Ended;
}

// A second call is reported and changes nothing, so the end of a pass is recorded once. OnEnd()
// comes before EncoderEnded() so that the closing command is in the list before the buffer hears
// that the encoder is finished.
void MTLCommandEncoder::endEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    m_Ended = true;
    OnEnd();
    m_Buffer->EncoderEnded();
}

// Records directly without CheckOpen(), which would refuse since m_Ended is already set. The pass
// index lets the end be matched to its entry in the buffer's passes.
void MTLRenderCommandEncoder::OnEnd()
{
    MetalCommand command{MetalCommandKind::EndRenderPass};
    command.pass = m_Pass;
    m_Buffer->Record(command);
}

void MTLRenderCommandEncoder::setViewport(MTLViewport viewport)
{
    if (!CheckOpen("setViewport:"))
        return;
    MetalCommand command{MetalCommandKind::SetViewport};
    command.viewport = viewport;
    m_Buffer->Record(command);
}

void MTLRenderCommandEncoder::setScissorRect(MTLScissorRect rect)
{
    if (!CheckOpen("setScissorRect:"))
        return;
    // The pass size is that of the chosen mip level, not of the whole texture. In a pass 100 wide,
    // x = 60 with width 50 reaches 110 and is refused; the rectangle set before then stays in
    // force.
    const MetalRecordedPass& pass = m_Buffer->Passes()[m_Pass];
    if (uint64_t(rect.x) + rect.width > pass.width || uint64_t(rect.y) + rect.height > pass.height)
    {
        ReportMetalLayerError("setScissorRect: a rectangle outside the pass's targets");
        return;
    }
    MetalCommand command{MetalCommandKind::SetScissorRect};
    command.scissor = rect;
    m_Buffer->Record(command);
}

namespace
{
// A null buffer passes whatever its offset, as that is how a slot is unbound. For a buffer of 256
// bytes, offset 255 is the last one accepted.
bool CheckBufferBinding(const char* selector, MTLBuffer* buffer, uint32_t offset, uint32_t index)
{
    const char* fault = nullptr;
    if (index >= 31)
        fault = "a buffer index past 30";
    else if (buffer && offset >= buffer->length())
        fault = "an offset past the buffer";
    if (fault)
        ReportMetalLayerError(std::string(selector) + ": " + fault);
    return fault == nullptr;
}
} // namespace

// Shared by the vertex and fragment setters, with kind choosing the stage. The buffer is retained
// for the recorded command and released by the command buffer's destructor, so the caller may let
// go of it before the GPU thread runs.
void MTLRenderCommandEncoder::RecordBuffer(MetalCommandKind kind, const char* selector, MTLBuffer* buffer,
                                           uint32_t offset, uint32_t index)
{
    if (!CheckOpen(selector) || !CheckBufferBinding(selector, buffer, offset, index))
        return;
    MetalCommand command{kind};
    command.buffer = buffer;
    if (buffer)
        buffer->retain();
    command.offset = offset;
    command.index = index;
    // Besides the command, the bytes left after the offset are remembered for CheckDraw(): 256
    // bytes bound at offset 64 leave 192. An unbound slot counts 0, and anything longer than 32
    // bits can hold is clamped to the maximum instead of wrapping.
    m_Buffer->Record(command);
    (kind == MetalCommandKind::SetVertexBuffer ? m_VertexLengths : m_FragmentLengths)[index] =
        buffer ? uint32_t(std::min<size_t>(buffer->length() - offset, UINT32_MAX)) : 0;
}

void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index)
{
    RecordBuffer(MetalCommandKind::SetVertexBuffer, "setVertexBuffer:offset:atIndex:", buffer, offset, index);
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, uint32_t offset, uint32_t index)
{
    RecordBuffer(MetalCommandKind::SetFragmentBuffer, "setFragmentBuffer:offset:atIndex:", buffer, offset, index);
}

// Copies the bytes into the command buffer at once, so the caller may reuse its memory as soon as
// this returns. The 4096-byte limit is Metal's own for inline data. A refused call leaves the
// slot's earlier binding and remembered length alone.
void MTLRenderCommandEncoder::RecordBytes(MetalCommandKind kind, const char* selector, const void* bytes,
                                          uint32_t length, uint32_t index)
{
    if (!CheckOpen(selector))
        return;
    if (index >= kBufferSlots || !bytes || length == 0 || length > 4096)
    {
        ReportMetalLayerError(std::string(selector) + ": no bytes, more than 4096, or an index past 30");
        return;
    }
    MetalCommand command{kind};
    // An offset is stored instead of a pointer because the byte store can move as it grows. For
    // this kind of command, value carries the length.
    command.offset = m_Buffer->AppendBytes(bytes, length);
    command.value = length;
    command.index = index;
    m_Buffer->Record(command);
    (kind == MetalCommandKind::SetVertexBytes ? m_VertexLengths : m_FragmentLengths)[index] = length;
}

void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, uint32_t length, uint32_t index)
{
    RecordBytes(MetalCommandKind::SetVertexBytes, "setVertexBytes:length:atIndex:", bytes, length, index);
}

void MTLRenderCommandEncoder::setFragmentBytes(const void* bytes, uint32_t length, uint32_t index)
{
    RecordBytes(MetalCommandKind::SetFragmentBytes, "setFragmentBytes:length:atIndex:", bytes, length, index);
}

// Records a binding of a texture or of a state object; callers fill one and pass null for the
// other. Null in both is recorded as well, which unbinds the slot. The references taken here are
// released by the command buffer's destructor.
void MTLRenderCommandEncoder::RecordState(MetalCommandKind kind, const char* selector, NSObject* state,
                                          MTLTexture* texture, uint32_t index)
{
    if (!CheckOpen(selector))
        return;
    // Matters for textures and samplers only; the pipeline and depth-stencil setters pass 0.
    if (index >= 16)
    {
        ReportMetalLayerError(std::string(selector) + ": an index past 15");
        return;
    }
    MetalCommand command{kind};
    command.state = state;
    if (state)
        state->retain();
    command.texture = texture;
    if (texture)
        texture->retain();
    command.index = index;
    m_Buffer->Record(command);
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, uint32_t index)
{
    RecordState(MetalCommandKind::SetVertexTexture, "setVertexTexture:atIndex:", nullptr, texture, index);
}
void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, uint32_t index)
{
    RecordState(MetalCommandKind::SetFragmentTexture, "setFragmentTexture:atIndex:", nullptr, texture, index);
}
void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    RecordState(MetalCommandKind::SetVertexSamplerState, "setVertexSamplerState:atIndex:", sampler, nullptr, index);
}
void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, uint32_t index)
{
    RecordState(MetalCommandKind::SetFragmentSamplerState, "setFragmentSamplerState:atIndex:", sampler, nullptr,
                index);
}
void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* pipeline)
{
    RecordState(MetalCommandKind::SetRenderPipelineState, "setRenderPipelineState:", pipeline, nullptr, 0);
    // RecordState() returns nothing, so its one possible refusal, an ended encoder, is tested
    // again. The plain pointer stays valid without a retain of its own: the recorded command holds
    // the pipeline, and this encoder holds the command buffer.
    if (!m_Ended)
        m_Pipeline = pipeline;
}
void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    RecordState(MetalCommandKind::SetDepthStencilState, "setDepthStencilState:", state, nullptr, 0);
}

namespace
{
// For state that fits in a single number; the kind tells the reader of the command what value
// means.
MetalCommand ValueCommand(MetalCommandKind kind, uint32_t value)
{
    MetalCommand command{kind};
    command.value = value;
    return command;
}
} // namespace

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (CheckOpen("setStencilReferenceValue:"))
        m_Buffer->Record(ValueCommand(MetalCommandKind::SetStencilReferenceValue, value));
}
void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    if (CheckOpen("setCullMode:"))
        m_Buffer->Record(ValueCommand(MetalCommandKind::SetCullMode, mode));
}
void MTLRenderCommandEncoder::setFrontFacingWinding(MTLWinding winding)
{
    if (CheckOpen("setFrontFacingWinding:"))
        m_Buffer->Record(ValueCommand(MetalCommandKind::SetFrontFacingWinding, winding));
}
void MTLRenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    if (!CheckOpen("setDepthBias:slopeScale:clamp:"))
        return;
    MetalCommand command{MetalCommandKind::SetDepthBias};
    command.bias = depthBias;
    command.slopeScale = slopeScale;
    command.clamp = clamp;
    m_Buffer->Record(command);
}
void MTLRenderCommandEncoder::setTriangleFillMode(MTLTriangleFillMode mode)
{
    if (!CheckOpen("setTriangleFillMode:"))
        return;
    // Kept beside the recorded command so that CheckDraw() can refuse draws in line mode. Setting
    // the mode back to fill lets later draws through again.
    m_FillMode = mode;
    m_Buffer->Record(ValueCommand(MetalCommandKind::SetTriangleFillMode, mode));
}

// Holds a draw against everything bound so far and refuses it at recording time, when the selector
// and reason can still be named. A refusal drops that one draw only: the encoder stays open and
// its bindings stay as they were.
bool MTLRenderCommandEncoder::CheckDraw(const char* selector)
{
    if (!CheckOpen(selector))
        return false;
    // Always returns false, so a check can report and leave in one statement.
    auto refuse = [selector](const std::string& why) {
        ReportMetalLayerError(std::string(selector) + " " + why + ": the draw is skipped");
        return false;
    };
    // Must come first, as the checks below read through the pipeline.
    if (!m_Pipeline)
        return refuse("without a render pipeline state");
    if (m_FillMode != MTLTriangleFillModeFill)
        return refuse("in fill mode Lines, which OpenGL ES cannot draw");
    const MetalRecordedPass& pass = m_Buffer->Passes()[m_Pass];
    // All four slots are compared, empty ones as the invalid format. A pipeline that expects a
    // colour format in a slot the pass leaves empty is therefore refused, as is a pass with a
    // target the pipeline does not name.
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLTexture* texture = pass.colors[i].texture;
        const MTLPixelFormat format = texture ? texture->pixelFormat() : MTLPixelFormatInvalid;
        if (m_Pipeline->colors[i].format != format)
            return refuse("with a pipeline whose colour format " + std::to_string(i) + " is not the pass's");
        if (texture && texture->sampleCount() != m_Pipeline->sampleCount)
            return refuse("with a pipeline whose sample count is not the pass's");
    }
    const MTLPixelFormat depth = pass.depth.texture ? pass.depth.texture->pixelFormat() : MTLPixelFormatInvalid;
    const MTLPixelFormat stencil =
        pass.stencil.texture ? pass.stencil.texture->pixelFormat() : MTLPixelFormatInvalid;
    if (m_Pipeline->depthFormat != depth || m_Pipeline->stencilFormat != stencil)
        return refuse("with a pipeline whose depth or stencil format is not the pass's");
    // Each constant buffer the translated function reads must have at least its full size left
    // after the offset. If the function needs 64 bytes, 192 remaining bytes pass and 48 do not.
    // The slot bound is tested first so that the lengths are never indexed out of range.
    for (const MetalShaderBuffer& buffer : m_Pipeline->vertexFunction->Translated().buffers)
        if (buffer.index >= kBufferSlots || m_VertexLengths[buffer.index] < buffer.size)
            return refuse("with vertex buffer " + std::to_string(buffer.index) + " unbound or shorter than its " +
                          std::to_string(buffer.size) + " constant bytes");
    for (const MetalShaderBuffer& buffer : m_Pipeline->fragmentFunction->Translated().buffers)
        if (buffer.index >= kBufferSlots || m_FragmentLengths[buffer.index] < buffer.size)
            return refuse("with fragment buffer " + std::to_string(buffer.index) + " unbound or shorter than its " +
                          std::to_string(buffer.size) + " constant bytes");
    // Vertex data has no fixed size to compare with, so this asks only that something is bound in
    // the attribute's slot.
    for (const MetalPipelineAttribute& attribute : m_Pipeline->attributes)
        if (attribute.bufferIndex >= kBufferSlots || m_VertexLengths[attribute.bufferIndex] == 0)
            return refuse("with the buffer of vertex attribute " + std::to_string(attribute.location) + " unbound");
    return true;
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType primitiveType, uint32_t vertexStart,
                                             uint32_t vertexCount)
{
    if (!CheckDraw("drawPrimitives:vertexStart:vertexCount:"))
        return;
    // Relies on the triangle strip being the highest of the accepted primitive values.
    if (primitiveType > MTLPrimitiveTypeTriangleStrip)
    {
        ReportMetalLayerError("drawPrimitives:vertexStart:vertexCount: an unknown primitive type");
        return;
    }
    MetalCommand command{MetalCommandKind::DrawPrimitives};
    // The general-purpose fields are reused by kind: here value is the primitive type, and start
    // and count are the range of vertices.
    command.value = primitiveType;
    command.start = vertexStart;
    command.count = vertexCount;
    m_Buffer->Record(command);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType primitiveType, uint32_t indexCount,
                                                    MTLIndexType indexType, MTLBuffer* indexBuffer,
                                                    uint32_t indexBufferOffset)
{
    const char* selector = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:";
    if (!CheckDraw(selector))
        return;
    // An unknown index type is given 2 here, which does no harm because the test that follows
    // refuses it by its value.
    const uint64_t indexBytes = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    // Checks that every index lies inside the buffer and that the offset is a multiple of the
    // index size. Six 16-bit indices at offset 4 end at byte 16, so a buffer of 16 bytes is just
    // long enough. The end is worked out in 64 bits so that a large count cannot wrap.
    if (primitiveType > MTLPrimitiveTypeTriangleStrip || indexType > MTLIndexTypeUInt32 || !indexBuffer ||
        indexBufferOffset % indexBytes != 0 ||
        uint64_t(indexBufferOffset) + indexBytes * indexCount > indexBuffer->length())
    {
        ReportMetalLayerError(std::string(selector) +
                              " an unknown type, no index buffer, or indices past its end: the draw is skipped");
        return;
    }
    // In this kind of command start holds the index type, not a first vertex, and offset is the
    // byte position of the first index.
    MetalCommand command{MetalCommandKind::DrawIndexedPrimitives};
    command.value = primitiveType;
    command.start = indexType;
    command.count = indexCount;
    command.buffer = indexBuffer;
    indexBuffer->retain();
    command.offset = indexBufferOffset;
    m_Buffer->Record(command);
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    if (!CheckOpen("generateMipmapsForTexture:"))
        return;
    // Block formats are neither rendered nor filtered into levels, and the
    // layer makes the levels of 2D and cube textures only.
    if (!texture || texture->sampleCount() > 1 || MetalPixelFormatIsDepthOrStencil(texture->pixelFormat()) ||
        MetalPixelFormatIsCompressed(texture->pixelFormat()) || texture->textureType() == MTLTextureType3D)
    {
        ReportMetalLayerError("generateMipmapsForTexture: a texture that has no colour mipmaps to make");
        return;
    }
    MetalCommand command{MetalCommandKind::GenerateMipmaps};
    command.texture = texture;
    // Keeps the texture alive until the command buffer is destroyed, even if the caller releases
    // it right after recording.
    texture->retain();
    m_Buffer->Record(command);
}

// ---- Command buffers -------------------------------------------------------

bool MTLCommandBuffer::CanEncode(const char* selector) const
{
    const char* fault = nullptr;
    if (m_Status.load() != MTLCommandBufferStatusNotEnqueued)
        fault = "a command buffer already committed";
    else if (m_OpenEncoder)
        fault = "another encoder still open";
    if (fault)
        ReportMetalLayerError(std::string(selector) + ": " + fault);
    return fault == nullptr;
}

// Takes no references itself: whoever fills in a buffer, texture or state must have retained it,
// because the destructor releases whatever each command holds.
void MTLCommandBuffer::Record(const MetalCommand& command) { m_Commands.push_back(command); }

// Turns the descriptor into a recorded pass of its own, so the caller may change or release the
// descriptor afterwards. All checks are made before any reference is taken or command recorded, so
// a refused descriptor returns null and leaves the buffer as it was.
MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor)
{
    static const char* const kSelector = "renderCommandEncoderWithDescriptor:";
    if (!CanEncode(kSelector))
        return nullptr;
    if (!descriptor)
    {
        ReportMetalLayerError(std::string(kSelector) + ": no descriptor");
        return nullptr;
    }
    MetalRecordedPass pass;
    bool any = false, sizesAgree = true, fits = true;
    // Copies one attachment and folds its size and validity into the flags. A missing attachment,
    // or one without a texture, is skipped and leaves its slot empty.
    auto take = [&](const MTLRenderPassAttachmentDescriptor* from, MetalRecordedAttachment& to) {
        if (!from || !from->texture())
            return;
        MTLTexture* texture = from->texture();
        to.texture = texture;
        to.resolveTexture = from->resolveTexture();
        to.level = from->level();
        to.slice = from->slice();
        to.load = from->loadAction();
        to.store = from->storeAction();
        // Metal renders to no block format; the layer renders to no 3D texture.
        if (to.level >= texture->mipmapLevelCount() || to.slice >= texture->sliceCount() ||
            MetalPixelFormatIsCompressed(texture->pixelFormat()) || texture->textureType() == MTLTextureType3D)
            fits = false;
        // Size of the level being rendered, never below 1: a 1024 x 512 texture at level 2 gives
        // 256 x 128, and one of 16 x 1 gives 4 x 1.
        const uint32_t w = std::max(1u, texture->width() >> to.level), h = std::max(1u, texture->height() >> to.level);
        // The first attachment found sets the pass size and the later ones are compared with it,
        // which is why any is set only after this test.
        if (any && (w != pass.width || h != pass.height))
            sizesAgree = false;
        pass.width = w;
        pass.height = h;
        any = true;
    };
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* color = descriptor->ColorAttachmentIfAny(i);
        take(color, pass.colors[i]);
        if (color && color->texture())
        {
            pass.colors[i].clearColor = color->clearColor();
            // Only the colour slots need this test; the depth and stencil attachments go through
            // take() alone.
            if (MetalPixelFormatIsDepthOrStencil(color->texture()->pixelFormat()))
                fits = false;
        }
    }
    take(descriptor->DepthAttachmentIfAny(), pass.depth);
    if (descriptor->DepthAttachmentIfAny())
        pass.depth.clearDepth = descriptor->DepthAttachmentIfAny()->clearDepth();
    take(descriptor->StencilAttachmentIfAny(), pass.stencil);
    if (descriptor->StencilAttachmentIfAny())
        pass.stencil.clearStencil = descriptor->StencilAttachmentIfAny()->clearStencil();
    const char* fault = nullptr;
    if (!any)
        fault = "no attachment with a texture";
    else if (!sizesAgree)
        fault = "attachments of different sizes";
    else if (!fits)
        fault = "an attachment naming a level, slice or format its texture cannot render";
    // Applies only where the store action asks for a resolve. A fault found here replaces an
    // earlier one, so a refused descriptor gives a single report.
    for (const MetalRecordedAttachment* a : {&pass.colors[0], &pass.colors[1], &pass.colors[2], &pass.colors[3]})
        if (a->texture && a->store == MTLStoreActionMultisampleResolve &&
            (!a->resolveTexture || a->texture->sampleCount() < 2 || a->resolveTexture->sampleCount() != 1 ||
             a->resolveTexture->width() != a->texture->width() || a->resolveTexture->height() != a->texture->height()))
            fault = "a multisample resolve without a single-sampled resolve texture of the same size";
    if (fault)
    {
        ReportMetalLayerError(std::string(kSelector) + ": " + fault);
        return nullptr;
    }
    // Every accepted attachment slot takes its own references. A texture used for both depth and
    // stencil is retained twice, and the destructor walks the same six slots to release it twice.
    for (MetalRecordedAttachment* a :
         {&pass.colors[0], &pass.colors[1], &pass.colors[2], &pass.colors[3], &pass.depth, &pass.stencil})
    {
        if (a->texture)
            a->texture->retain();
        if (a->resolveTexture)
            a->resolveTexture->retain();
    }
    // The pass must be stored before its begin command is recorded, as its index is taken from the
    // list's size: the first pass gets 0. Encoders keep the index because a pointer into the list
    // would go stale when the list grows.
    m_Passes.push_back(pass);
    MetalCommand command{MetalCommandKind::BeginRenderPass};
    command.pass = int(m_Passes.size()) - 1;
    Record(command);
    MTLRenderCommandEncoder* encoder = new MTLRenderCommandEncoder(this, command.pass);
    // A plain pointer without a retain, so the buffer does not keep the encoder alive. An encoder
    // freed early ends itself in its destructor, which notifies the buffer through EncoderEnded().
    m_OpenEncoder = encoder;
    return encoder;
}

// Unlike a render encoder, this records nothing at the start: blit commands stand in the list on
// their own, outside any pass.
MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    if (!CanEncode("blitCommandEncoder"))
        return nullptr;
    MTLBlitCommandEncoder* encoder = new MTLBlitCommandEncoder(this);
    m_OpenEncoder = encoder;
    return encoder;
}

void MTLCommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    // After commit the GPU thread may be going through the handlers, so adding one then could
    // disturb that list.
    if (m_Status.load() != MTLCommandBufferStatusNotEnqueued)
    {
        ReportMetalLayerError("addCompletedHandler: on a committed command buffer");
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void MTLCommandBuffer::commit()
{
    if (m_Status.load() != MTLCommandBufferStatusNotEnqueued)
    {
        ReportMetalLayerError("commit: a command buffer committed twice");
        return;
    }
    if (m_OpenEncoder)
    {
        ReportMetalLayerError("commit: an encoder still open");
        // Ended while the buffer still counts as not committed, so the closing EndRenderPass gets
        // into the list before the GPU thread can see it.
        m_OpenEncoder->endEncoding();
    }
    // The status has to change before the buffer is queued. In the other order the GPU thread
    // could finish first, and this store would then overwrite the completed status and leave
    // waiters waiting.
    m_Status = MTLCommandBufferStatusCommitted;
    MetalExecutorQueue(this);
}

// Runs the handlers in the order they were added and only then marks the buffer completed, so a
// thread returning from waitUntilCompleted() knows that they have run. For the same reason a
// handler cannot wait for its own buffer: the status is not yet completed and the wait is refused.
void MTLCommandBuffer::Complete()
{
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        for (CompletedHandler& handler : m_Handlers)
            handler(this);
        // Destroys the handlers and whatever they captured now, without waiting for the last
        // reference to the buffer to go.
        m_Handlers.clear();
        m_Status = MTLCommandBufferStatusCompleted;
    }
    // Wakes threads blocked in the atomic wait, which need this call as well as the changed value.
    m_Status.notify_all();
}

// Blocks until the handlers have run and the status is completed. Returns at once if that has
// already happened, on the GPU thread too; a buffer never committed is reported, as nothing would
// ever wake the caller.
void MTLCommandBuffer::waitUntilCompleted()
{
    if (m_Status.load() == MTLCommandBufferStatusNotEnqueued)
    {
        ReportMetalLayerError("waitUntilCompleted on a command buffer never committed");
        return;
    }
    // Buffers run one after another on the GPU thread: a handler waiting for
    // a later one would wait for itself.
    if (m_Status.load() != MTLCommandBufferStatusCompleted && MetalOnLayerGpuThread())
    {
        ReportMetalLayerError("waitUntilCompleted from a completion handler on a buffer not yet run");
        return;
    }
    // The wait blocks only while the status still equals the value just read, so a change between
    // the load and the wait is not missed. The status is read again after each wake until it is
    // the completed one.
    for (MTLCommandBufferStatus status = m_Status.load(); status != MTLCommandBufferStatusCompleted;
         status = m_Status.load())
        m_Status.wait(status);
}

namespace
{
// Kept on the heap for the whole process: buffers freed by other static
// objects at exit still find it.
struct RecycledStorage
{
    // Upper bound for each of the lists below, so a burst of command buffers cannot leave an
    // unlimited amount of memory parked here.
    static constexpr size_t kKept = 16;
    std::mutex mutex;
    std::vector<void*> bufferBlocks;
    std::vector<void*> encoderBlocks;
    std::vector<std::vector<MetalCommand>> commands;
    std::vector<std::vector<MetalRecordedPass>> passes;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<std::vector<MTLCommandBuffer::CompletedHandler>> handlers;

    // Reserving the full limit up front means that giving something back never has to grow these
    // outer lists. That matters because it happens in a destructor and in operator delete, where
    // an allocation failure could not be passed on.
    RecycledStorage()
    {
        bufferBlocks.reserve(kKept);
        encoderBlocks.reserve(kKept);
        commands.reserve(kKept);
        passes.reserve(kKept);
        bytes.reserve(kKept);
        handlers.reserve(kKept);
    }
};

// Never destroyed: the pointer is deliberately not freed.
RecycledStorage& Recycled()
{
    static RecycledStorage* storage = new RecycledStorage();
    return *storage;
}

// Reuses a returned block or allocates a new one, outside the lock. The list must be one of those
// in Recycled(), as that mutex guards no others. The size is used only for a fresh allocation, so
// each list has to stay with one class.
void* TakeBlock(std::vector<void*>& blocks, size_t size)
{
    {
        std::lock_guard<std::mutex> lock(Recycled().mutex);
        if (!blocks.empty())
        {
            void* block = blocks.back();
            blocks.pop_back();
            return block;
        }
    }
    return ::operator new(size);
}

void GiveBlock(std::vector<void*>& blocks, void* block)
{
    {
        std::lock_guard<std::mutex> lock(Recycled().mutex);
        // At the limit the block falls through and is freed after the lock has been dropped.
        if (blocks.size() < RecycledStorage::kKept)
        {
            blocks.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

// Gives an empty vector the capacity of an earlier one, so that recording need not grow it from
// nothing. With none in store the vector is left as it is and grows in the usual way.
template <typename T>
void TakeList(std::vector<std::vector<T>>& lists, std::vector<T>& list)
{
    std::lock_guard<std::mutex> lock(Recycled().mutex);
    if (!lists.empty())
    {
        list.swap(lists.back());
        lists.pop_back();
    }
}

template <typename T>
void GiveList(std::vector<std::vector<T>>& lists, std::vector<T>& list)
{
    // Cleared before the lock is taken, because destroying elements can run other code: a
    // handler's captures might release another command buffer, whose own recycling needs this same
    // non-recursive mutex.
    list.clear();
    std::lock_guard<std::mutex> lock(Recycled().mutex);
    // A vector without capacity has nothing worth reusing and would only take up one of the
    // places. One that does not fit in the store keeps its memory and frees it when its owner is
    // destroyed.
    if (lists.size() < RecycledStorage::kKept && list.capacity() > 0)
    {
        lists.emplace_back();
        lists.back().swap(list);
    }
}
} // namespace

// Releases each reference taken during recording, then recycles the lists. The order matters: the
// commands and passes hold plain pointers, so clearing their lists first would lose the references
// without releasing them.
MTLCommandBuffer::~MTLCommandBuffer()
{
    for (MetalCommand& command : m_Commands)
    {
        if (command.buffer)
            command.buffer->release();
        if (command.texture)
            command.texture->release();
        if (command.state)
            command.state->release();
    }
    for (MetalRecordedPass& pass : m_Passes)
        for (MetalRecordedAttachment* a :
             {&pass.colors[0], &pass.colors[1], &pass.colors[2], &pass.colors[3], &pass.depth, &pass.stencil})
        {
            if (a->texture)
                a->texture->release();
            if (a->resolveTexture)
                a->resolveTexture->release();
        }
    RecycledStorage& r = Recycled();
    GiveList(r.commands, m_Commands);
    GiveList(r.passes, m_Passes);
    GiveList(r.bytes, m_Bytes);
    GiveList(r.handlers, m_Handlers);
}

// Appends inline constants and returns where they start. With 20 bytes stored, the next block
// starts at (20 + 15) & ~15 = 32, and the 12 bytes between are zero; the first block starts at 0.
uint32_t MTLCommandBuffer::AppendBytes(const void* bytes, uint32_t length)
{
    // Kept 16-byte aligned so constants copied out of it stay aligned.
    const uint32_t offset = uint32_t((m_Bytes.size() + 15) & ~size_t(15));
    m_Bytes.resize(offset + length);
    std::memcpy(m_Bytes.data() + offset, bytes, length);
    return offset;
}


// Every block is the size of the class it was made for (neither class is
// derived from).
void* MTLCommandBuffer::operator new(size_t size) { return TakeBlock(Recycled().bufferBlocks, size); }
// Called after the destructor has finished, so the block put back is raw memory with no live
// object in it.
void MTLCommandBuffer::operator delete(void* block) { GiveBlock(Recycled().bufferBlocks, block); }
void* MTLRenderCommandEncoder::operator new(size_t size) { return TakeBlock(Recycled().encoderBlocks, size); }
void MTLRenderCommandEncoder::operator delete(void* block) { GiveBlock(Recycled().encoderBlocks, block); }

// Starts with lists taken from earlier buffers: GiveList() emptied them, so only their capacity
// carries over and no old command can be seen.
MTLCommandBuffer::MTLCommandBuffer()
{
    RecycledStorage& r = Recycled();
    TakeList(r.commands, m_Commands);
    TakeList(r.passes, m_Passes);
    TakeList(r.bytes, m_Bytes);
    TakeList(r.handlers, m_Handlers);
}

// Every call makes a separate buffer. The queue keeps no reference to it and no order among its
// buffers: the order is set by commit().
MTLCommandBuffer* MTLCommandQueue::commandBuffer() { return new MTLCommandBuffer(); }

// ---- Device ------------------------------------------------------------------

MTLBuffer* MTLDevice::newBufferWithLength(size_t length, uint32_t) { return new MTLBuffer(length); }

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, size_t length, uint32_t)
{
    MTLBuffer* buffer = new MTLBuffer(length);
    // With no bytes or a length of 0 nothing is copied, and the contents stay as the buffer's
    // constructor left them.
    if (bytes && length)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

// Holds a descriptor to the limits the layer accepts and returns null with one report at the first
// fault. The MTLTexture constructor trusts what it is given, so a descriptor from a caller has to
// come through here.
MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* desc)
{
    const char* fault = nullptr;
    uint32_t maxLevels = 1;
    if (desc)
        for (uint32_t size = std::max({desc->width(), desc->height(),
                                       desc->textureType() == MTLTextureType3D ? desc->depth() : 1u});
             size > 1; size >>= 1)
            ++maxLevels;
    // The null test must stay first, since every later branch reads the descriptor. The general
    // size test comes before the tighter 3D one, so a zero width or height is always named as a
    // size fault.
    if (!desc)
        fault = "no descriptor";
    else if (desc->width() == 0 || desc->height() == 0 || desc->width() > 8192 || desc->height() > 8192)
        fault = "a size of zero or past 8192";
    else if (desc->textureType() == MTLTextureType3D &&
             (desc->width() > 2048 || desc->height() > 2048 || desc->depth() == 0 || desc->depth() > 2048 ||
              desc->sampleCount() != 1 || MetalPixelFormatIsDepthOrStencil(desc->pixelFormat()) ||
              MetalPixelFormatIsCompressed(desc->pixelFormat())))
        fault = "a 3D texture of a size, sample count or format Metal does not make";
    else if (MetalPixelFormatLayoutOf(desc->pixelFormat()).blockBytes == 0)
        fault = "a pixel format the layer does not keep";
    else if (MetalPixelFormatIsCompressed(desc->pixelFormat()) && desc->sampleCount() != 1)
        fault = "a multisampled block-compressed texture";
    else if (desc->sampleCount() != 1 && desc->sampleCount() != 2 && desc->sampleCount() != 4)
        fault = "a sample count other than 1, 2 or 4";
    else if (desc->mipmapLevelCount() == 0 || desc->mipmapLevelCount() > maxLevels ||
             (desc->sampleCount() > 1 && desc->mipmapLevelCount() != 1))
        fault = "a level count the size does not have";
    else if (desc->textureType() == MTLTextureTypeCube && desc->width() != desc->height())
        fault = "a cube texture that is not square";
    if (fault)
    {
        ReportMetalLayerError(std::string("newTextureWithDescriptor: ") + fault);
        return nullptr;
    }
    return new MTLTexture(*desc);
}

MTLDevice* MTLCreateSystemDefaultDevice()
{
    static MTLDevice* device = new MTLDevice();
    // The static pointer keeps the original reference and each caller gets one more, so balanced
    // releases never destroy the shared device.
    device->retain();
    return device;
}

// ---- Blits and presents -----------------------------------------------------

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize sourceSize, MTLTexture* destination,
                                            uint32_t destinationSlice, uint32_t destinationLevel,
                                            MTLOrigin destinationOrigin)
{
    const char* selector = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:"
                           "destinationSlice:destinationLevel:destinationOrigin:";
    if (!CheckOpen(selector))
        return;
    // The branches build on one another: both textures must exist before they are read, and since
    // the formats must be equal, testing the source's format for depth or block storage covers the
    // destination too.
    const char* fault = nullptr;
    if (!source || !destination)
        fault = "a missing texture";
    else if (source->sampleCount() > 1 || destination->sampleCount() > 1 ||
             MetalPixelFormatIsDepthOrStencil(source->pixelFormat()) ||
             MetalPixelFormatBytes(source->pixelFormat()) == 0 || source->textureType() == MTLTextureType3D ||
             destination->textureType() == MTLTextureType3D)
        fault = "a texture that is not a single-sampled uncompressed colour texture";
    else if (source->pixelFormat() != destination->pixelFormat())
        fault = "textures of different pixel formats";
    else if (sourceSlice != 0 || sourceLevel != 0 || destinationSlice != 0 || destinationLevel != 0 ||
             sourceOrigin.z != 0 || destinationOrigin.z != 0 || sourceSize.depth != 1)
        fault = "a level, slice or depth other than 0";
    else if (uint64_t(sourceOrigin.x) + sourceSize.width > source->width() ||
             uint64_t(sourceOrigin.y) + sourceSize.height > source->height() ||
             uint64_t(destinationOrigin.x) + sourceSize.width > destination->width() ||
             uint64_t(destinationOrigin.y) + sourceSize.height > destination->height())
        fault = "a region outside a texture";
    if (fault)
    {
        ReportMetalLayerError(std::string(selector) + ": " + fault);
        return;
    }
    MetalCommand command{MetalCommandKind::CopyTexture};
    command.texture = source;
    source->retain();
    // A command has one texture field, so the destination travels in state; the destructor
    // releases both fields alike. Code reading a CopyTexture command must take state as a texture.
    command.state = destination;
    destination->retain();
    // The scissor field serves as the source rectangle here. Copying 64 x 64 pixels from (16, 0)
    // to (0, 32) stores {16, 0, 64, 64} with destination 0 and 32.
    command.scissor = MTLScissorRect{sourceOrigin.x, sourceOrigin.y, sourceSize.width, sourceSize.height};
    command.destinationX = destinationOrigin.x;
    command.destinationY = destinationOrigin.y;
    m_Buffer->Record(command);
}

// Recorded in the command list like everything else, so the present takes its place after the
// passes recorded before it. CanEncode() keeps it from landing inside a pass that is still open.
void MTLCommandBuffer::presentDrawable(CAMetalDrawable* drawable)
{
    if (!CanEncode("presentDrawable:"))
        return;
    if (!drawable || !drawable->texture())
    {
        ReportMetalLayerError("presentDrawable: without a drawable");
        return;
    }
    MetalCommand command{MetalCommandKind::PresentDrawable};
    // Only the texture is retained, not the drawable, so the drawable itself may be released
    // before the buffer runs.
    command.texture = drawable->texture();
    command.texture->retain();
    Record(command);
}

CAMetalDrawable::~CAMetalDrawable()
{
    // Gives up the reference that nextDrawable() handed over with the new texture.
    if (m_Texture)
        m_Texture->release();
}

CAMetalLayer::~CAMetalLayer()
{
    if (m_Device)
        m_Device->release();
}

void CAMetalLayer::setDevice(MTLDevice* device)
{
    // Retained before the old device is released, so that setting the same device again cannot
    // drop its last reference in between.
    if (device)
        device->retain();
    if (m_Device)
        m_Device->release();
    m_Device = device;
}

void CAMetalLayer::setBackgroundColor(double red, double green, double blue, double alpha)
{
    m_Background[0] = red;
    m_Background[1] = green;
    m_Background[2] = blue;
    m_Background[3] = alpha;
}

void CAMetalLayer::setBounds(double width, double height)
{
    m_Width = width;
    m_Height = height;
}

namespace
{
// Converts points to whole pixels, rounding down: 100.5 points at scale 1.5 are 150.75, so 150.
// The range is tested first because converting a double that does not fit in the integer is
// undefined; anything under one pixel or too large gives 0.
uint32_t LayerPixels(double points, double scale)
{
    const double pixels = points * scale;
    return pixels >= 1.0 && pixels < 4294967295.0 ? uint32_t(pixels) : 0; // NaN and negatives give 0
}
} // namespace

// Worked out anew on each call from the bounds and scale, so a change to either shows in the next
// drawable while those already handed out keep their size.
uint32_t CAMetalLayer::drawableWidth() const { return LayerPixels(m_Width, m_Scale); }
uint32_t CAMetalLayer::drawableHeight() const { return LayerPixels(m_Height, m_Scale); }

// Makes a new zero-filled BGRA8 texture of the layer's current size for every call; no drawable is
// reused. An empty or oversized layer gives null without a report, so callers must be ready to
// skip the frame.
CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    const uint32_t width = drawableWidth(), height = drawableHeight();
    // The texture is constructed directly, without newTextureWithDescriptor(), so its size limits
    // are applied here.
    if (width == 0 || height == 0 || width > 8192 || height > 8192)
        return nullptr;
    MTLTextureDescriptor* desc =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, width, height, false);
    MTLTexture* texture = new MTLTexture(*desc);
    // The texture has copied what it needs from the descriptor, which can go at once.
    desc->release();
    // The drawable takes over the new texture's reference, so there is no release here.
    return new CAMetalDrawable(this, texture);
}
