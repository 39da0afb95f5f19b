// The Metal device's textures, surfaces and read-backs.
#include "runtime/gfx/metal/GfxDeviceMetal.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Undoes the reinterpret_cast in MakeColorSurface and MakeDepthSurface, so it is valid only for
// surfaces this device made. Null passes through as null, and callers test for it after the cast.
RenderSurfaceMetal* AsMetalSurfaceRecord(RenderSurfaceBase* surface)
{
    return reinterpret_cast<RenderSurfaceMetal*>(surface);
}

// Only the value 1 selects sRGB; every other colour space uploads as linear data.
bool IsSRGBColorSpaceMetal(int colorSpace)
{
    return colorSpace == 1;
}

constexpr uint8_t kPlaceholderPixel[4] = {0xFF, 0x80, 0x80, 0xFF}; // ARGB32: alpha 255, red 128, green 128, blue 255
} // namespace

// Bindings and state live in the encoder they were set on, so whatever the device remembers about
// them is worth nothing once another encoder is open. This compares the pass serial with the one
// the caches were filled under and forgets everything when they differ. It has to run before a
// cache is consulted, as BindTexture does.
void GfxDeviceMetal::SyncEncoderCaches()
{
    // State goes to an encoder, so one is opened for the installed targets.
    const MetalTargetSet& targets = GetMetalPassState().targets;
    // With neither a first colour target nor a depth target there is nothing to open a pass for,
    // and only the serial check below runs.
    if (targets.colors[0] != nullptr || targets.depth != nullptr)
        MetalEnsurePass();
    // Read after MetalEnsurePass, so that an encoder opened just above is noticed in this same
    // call.
    const uint32_t serial = MetalPassSerial();
    if (serial == m_EncoderSerial)
        return;
    m_EncoderSerial = serial;
    // -1 marks a unit whose binding is unknown, which makes the next BindTexture for a real
    // texture go through.
    for (auto& stage : m_BoundTextures)
        std::fill(std::begin(stage), std::end(stage), -1);
    for (int stream = 0; stream < 4; ++stream)
    {
        m_StreamBuffers[stream] = nullptr;
        m_StreamOffsets[stream] = -1;
    }
    // With no current pipeline and both dirty flags raised, the next draw has no reason to assume
    // that the new encoder already holds this state.
    m_CurrentPipeline = nullptr;
    m_DepthStencilDirty = 1;
    m_RasterDirty = 1;
}

void GfxDeviceMetal::BindTexture(int stage, int unit, int samplerUnit, int textureID, int, float)
{
    if (stage < 0 || stage >= kShaderStageCount || unit < 0 || unit >= 32)
        return;
    // Comes before the cache lookup: an entry left from an earlier encoder would match and the
    // bind would be skipped, leaving the new encoder without the texture.
    SyncEncoderCaches();
    if (m_BoundTextures[stage][unit] == textureID)
        return;
    // The cache records a texture only when the bind succeeded, so a failed bind is tried again on
    // the next call.
    if (MetalTextures::BindToStage(m_Samplers, stage, unit, samplerUnit, textureID))
        m_BoundTextures[stage][unit] = textureID;
}

void GfxDeviceMetal::ApplyTextureParams(int textureID, int, int filter, int wrap, int anisotropy, bool hasMipMaps,
                                        int)
{
    MetalTextures::SetSamplerParams(textureID, 0, filter, wrap, anisotropy, hasMipMaps);
}

void GfxDeviceMetal::AssignTextureName(int textureID, const char* name)
{
    // Only textures that exist take a name.
    MetalTextureEntry* entry = MetalTextures::Find(textureID);
    if (entry == nullptr || entry->texture == nullptr)
        return;
    NSString* label = NSString::stringWithUTF8String(name);
    entry->texture->setLabel(label);
    label->release();
}

RenderSurfaceBase* GfxDeviceMetal::MakeColorSurface(int textureID, int width, int height, int samples, int,
                                                    int colorFormat, int dimension, uint32_t createFlags)
{
    const MetalSurfaceDesc desc{width, height, samples, 0};
    return reinterpret_cast<RenderSurfaceBase*>(
        MetalMakeColorSurface(colorFormat, textureID, dimension, createFlags, desc));
}

RenderSurfaceBase* GfxDeviceMetal::MakeDepthSurface(int textureID, int width, int height, int samples, int dimension,
                                                    int depthFormat, uint32_t createFlags)
{
    const MetalSurfaceDesc desc{width, height, samples, 0};
    return reinterpret_cast<RenderSurfaceBase*>(
        MetalMakeDepthSurface(depthFormat, textureID, dimension, createFlags, desc));
}

// Null and back-buffer records are left alone. For other surfaces the order matters: the pass that
// may be using the record ends first, then the targets are forgotten, and only then is the record
// destroyed.
void GfxDeviceMetal::ReleaseSurface(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* record = AsMetalSurfaceRecord(surface);
    if (record == nullptr || record->backBuffer)
        return;
    // A surface still installed as a target must not be read after it is gone.
    MetalTargetSet& targets = GetMetalPassState().targets;
    if (std::find(std::begin(targets.colors), std::end(targets.colors), record) != std::end(targets.colors) ||
        targets.depth == record)
    {
        MetalEndPass();
        // Clears the whole target set, not just the matching slot, so the caller must install
        // targets again before drawing.
        targets = MetalTargetSet{};
    }
    MetalDestroySurface(record);
}

// The value returned is the address of a new texture entry, not the native texture that was passed
// in.
intptr_t GfxDeviceMetal::WrapNativeTexture(intptr_t nativeTexture)
{
    return reinterpret_cast<intptr_t>(MetalTextures::NewEntry(reinterpret_cast<MTLTexture*>(nativeTexture)));
}

void GfxDeviceMetal::RegisterNativeTexture(int textureID, intptr_t nativeTexture)
{
    BindNativeTextureToID(textureID, nativeTexture);
}

int GfxDeviceMetal::BindNativeTextureToID(int textureID, intptr_t nativeTexture)
{
    MetalTextures::BindNativeTexture(textureID, reinterpret_cast<MTLTexture*>(nativeTexture), 0);
    return 0;
}

void GfxDeviceMetal::UnbindNativeTextureFromID(int textureID)
{
    MetalTextures::ForgetTextureID(textureID);
}

void* GfxDeviceMetal::ReadNativeTexturePointer(int textureID)
{
    return MetalTextures::NativeTexture(textureID);
}

namespace
{
// Upload sizes come from files and the command stream: data that does not
// hold the first level is refused with the error, and levels past its end
// are dropped.
int LevelsTheDataHolds(int textureID, int width, int height, int depth, TextureFormat format, int mipCount,
                       int64_t available)
{
    // A negative count means that skipping levels already ran past the end of the data; it counts
    // as no level without asking LevelsWithin.
    const int levels = available < 0 ? 0
                                     : MetalTextures::LevelsWithin(width, height, depth, format, mipCount, available);
    if (levels == 0)
        LogStringFormat(kLogModeError, 0,
                        "Metal: texture %i: %lld bytes of data do not hold a %ix%ix%i level of format %i", textureID,
                        (long long)std::max<int64_t>(available, 0), width, height, depth, int(format));
    return levels;
}
} // namespace

// Drops top levels in two steps, first those the caller asked to skip, then those larger than the
// device allows, and uploads what the data still holds. If even the last level is too large, a
// single placeholder pixel is uploaded so that the texture ID still has contents.
void GfxDeviceMetal::TransferTexture2D(int textureID, int, const uint8_t* data, int dataSize, int width, int height,
                                       int format, int mipCount, uint32_t, int skipLevels, int, int colorSpace)
{
    if (width <= 0 || height <= 0 || mipCount < 1 || data == nullptr)
        return;
    const TextureFormat texFormat = TextureFormat(format);
    int64_t available = dataSize;
    // A level count from a file may exceed the bits of a size: such a skip
    // leaves nothing 8 wide, so it starts at most at 30 (counting down from
    // a count near 2^31 would stall the upload for seconds).
    int skip = std::min({std::max(skipLevels, 0), mipCount - 1, 30});
    const auto shifted = [](int size, int by) { return by < 31 ? size >> by : 0; };
    // Lowers the skip until the first level kept is at least 8 by 8. For a 64x16 texture and a
    // skip of 3, the candidates are 8x2, 16x4 and 32x8, so one level is skipped. A texture that is
    // small to begin with ends at a skip of 0.
    while (skip >= 1 && !(shifted(width, skip) >= 8 && shifted(height, skip) > 7))
        --skip;
    // Moves to the next level by changing data, available, width and height together. The pointer
    // advances only while the data lasts; after that, available stays negative and
    // LevelsTheDataHolds refuses the upload. Sizes stop at 1, as in any mip chain.
    const auto skipLevel = [&]() {
        const int bytes = ImageByteSizeForFormat(width, height, texFormat);
        available -= bytes;
        if (available >= 0)
            data += bytes;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    };
    for (int i = 0; i < skip; ++i)
        skipLevel();
    const int maxSize = GetGfxCaps().maxTextureSize;
    // Here skip goes on counting, because mipCount - skip below must be the number of levels left.
    // With a limit of 4096, a 16384 wide texture of 5 levels and no earlier skip drops two and
    // offers three. The last level is never dropped.
    while (skip < mipCount - 1 && (width > maxSize || height > maxSize))
    {
        skipLevel();
        ++skip;
    }
    if (width <= maxSize && height <= maxSize)
    {
        const int levels = LevelsTheDataHolds(textureID, width, height, 1, texFormat, mipCount - skip, available);
        if (levels > 0)
            MetalTextures::Upload2D(textureID, data, width, height, texFormat, levels,
                                    IsSRGBColorSpaceMetal(colorSpace));
    }
    else
        MetalTextures::Upload2D(textureID, kPlaceholderPixel, 1, 1, kTexFormatARGB32, 1, false);
}

void GfxDeviceMetal::TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int, int x, int y,
                                             int width, int height, int format, int colorSpace)
{
    // Checked before the upload because a region has just one level, which the data must hold
    // completely. The sizes are compared as 64-bit values.
    if (int64_t(ImageByteSizeForFormat(width, height, TextureFormat(format))) > int64_t(dataSize))
    {
        // Called for its error message; the level count it returns is not used.
        LevelsTheDataHolds(textureID, width, height, 1, TextureFormat(format), 1, dataSize);
        return;
    }
    MetalTextures::UploadRegion(textureID, data, x, y, width, height, TextureFormat(format),
                                IsSRGBColorSpaceMetal(colorSpace));
}

void GfxDeviceMetal::TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize,
                                         int faceWidth, int format, int mipCount, uint32_t, int colorSpace)
{
    if (faceWidth <= 0 || mipCount < 1 || data == nullptr || faceWidth > GetGfxCaps().maxCubeMapSize)
        return;
    // Six faces faceDataSize apart, each holding the levels it is read for.
    const int64_t lastFace = int64_t(std::max(faceDataSize, 0)) * 5;
    // The last face starts five strides in and may be cut short, so its remaining bytes limit the
    // level count of every face. With a stride of 1000 and 5600 bytes of data, only 600 are left
    // for it, and all six faces get just the levels that fit in 600. A negative result is refused
    // below.
    const int64_t faceBytes = std::min<int64_t>(faceDataSize, int64_t(dataSize) - lastFace);
    const int levels =
        LevelsTheDataHolds(textureID, faceWidth, faceWidth, 1, TextureFormat(format), mipCount, faceBytes);
    if (levels > 0)
        MetalTextures::UploadCube(textureID, data, faceDataSize, faceWidth, TextureFormat(format), levels,
                                  IsSRGBColorSpaceMetal(colorSpace));
}

void GfxDeviceMetal::TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height,
                                       int depth, int format, int mipCount, uint32_t)
{
    if (width <= 0 || height <= 0 || depth <= 0 || mipCount < 1 || data == nullptr)
        return;
    const int levels = LevelsTheDataHolds(textureID, width, height, depth, TextureFormat(format), mipCount, dataSize);
    if (levels > 0)
        MetalTextures::Upload3D(textureID, data, width, height, depth, TextureFormat(format), levels);
}

void GfxDeviceMetal::FreeDeviceTexture(int textureID)
{
    MetalTextures::Free(textureID);
    // IDs can be given out again. A stale entry would make BindTexture take a new texture with the
    // same ID for one already bound.
    for (auto& stage : m_BoundTextures)
        std::replace(std::begin(stage), std::end(stage), textureID, -1);
}

// ---- Read-back --------------------------------------------------------------------

bool GfxDeviceMetal::CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    MetalPassState& pass = GetMetalPassState();
    int cx = 0, cy = 0;
    // cx and cy receive the origin of the area actually read, which can differ from x and y when
    // the request reaches past the surface.
    PixelBufferView read = MetalReadSurfaceRegion(pass.backBufferColor, x, y, width, height, &cx, &cy);
    PixelBufferView destination;
    // Describes the caller's memory as tightly packed rows of four bytes per pixel; nothing is
    // allocated here, so rgba32 must hold width * height * 4 bytes.
    PixelBufferView::Set(destination, width, height, width * 4, kTexFormatRGBA32, rgba32);
    // Cleared before the copy, so pixels outside the surface, or all of them when nothing could be
    // read, come back as zero.
    std::memset(rgba32, 0, size_t(width) * size_t(height) * 4);
    if (read.data != nullptr)
    {
        PixelBufferView::FlipVertically(read);
        // Places the pixels where they belong in the request: if x is -10 and the read started at
        // 0, they land 10 columns in.
        PixelBufferView::BlitAtOffset(destination, cx - x, cy - y, read);
    }
    // The view returned by the read owns its pixels, and the caller frees them; deleting null is
    // harmless.
    delete[] read.data;
    MetalAcquireCommandBuffer();
    return true;
}

// Reads from the first colour target installed at the moment, not from the back buffer. True means
// there was a source and an image to write to, even if no pixels were copied.
bool GfxDeviceMetal::ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width,
                                           int height, int destinationX, int destinationY)
{
    MetalPassState& pass = GetMetalPassState();
    RenderSurfaceMetal* source = pass.targets.colors[0];
    if (source == nullptr || image.data == nullptr)
        return false;
    int cx = 0, cy = 0;
    PixelBufferView read = MetalReadSurfaceRegion(*source, sourceX, sourceY, width, height, &cx, &cy);
    if (read.data != nullptr)
    {
        PixelBufferView::FlipVertically(read);
        // The shift between requested and actual origin is added to the destination, so a clipped
        // read still lands on the right pixels.
        PixelBufferView::BlitAtOffset(image, destinationX + (cx - sourceX), destinationY + (cy - sourceY), read);
    }
    delete[] read.data;
    MetalAcquireCommandBuffer();
    InvalidateState();
    return true;
}

// Copies from the first colour target; the second surface argument is ignored. It acts only while
// a render encoder is open, and leaves the targets installed with no encoder, so the next draw
// opens a new pass on them.
void GfxDeviceMetal::CopyTargetIntoRenderTexture(RenderSurfaceBase* destination, RenderSurfaceBase*, int x, int y,
                                                 int width, int height)
{
    MetalPassState& pass = GetMetalPassState();
    RenderSurfaceMetal* target = AsMetalSurfaceRecord(destination);
    RenderSurfaceMetal* source = pass.targets.colors[0];
    if (pass.encoderState != kMetalEncoding || pass.encoder == nullptr || target == nullptr || source == nullptr)
        return;
    // The second texture is preferred as the source whenever the surface has one.
    MTLTexture* from = source->secondTexture != nullptr ? source->secondTexture : source->texture;
    MTLTexture* to = target->texture;
    // The encoder ends either way (the state says none is open afterwards),
    // so the targets must be loaded by the next pass.
    source->loadState = 0;
    // Drawing continues on these targets after the copy, so what has been drawn so far must be
    // kept for the next pass to load.
    source->storeNotNeeded = 0;
    if (pass.targets.depth != nullptr)
    {
        pass.targets.depth->loadState = 0;
        pass.targets.depth->storeNotNeeded = 0;
    }
    // A command buffer allows one open encoder at a time, so the render encoder must end before
    // the blit encoder is made.
    MetalEndEncoderKeepTargets();
    // A blit copies raw texels without conversion, hence the demand for equal pixel formats. When
    // they differ the copy is left out, but the state below is still reset.
    if (from != nullptr && to != nullptr && from->pixelFormat() == to->pixelFormat())
    {
        // Clipped to both textures (Metal would refuse a region past either).
        const int left = std::max(x, 0), top = std::max(y, 0);
        // The width is limited by the request, by what lies right of the start in the source, and
        // by the destination. A request of 100 from x 200 in a 256 wide source into a 128 wide
        // texture gives min(100, 56, 128), so 56 columns.
        const int w = std::min({width, int(from->width()) - left, int(to->width())});
        const int h = std::min({height, int(from->height()) - top, int(to->height())});
        if (w > 0 && h > 0 && pass.commandBuffer != nullptr)
            if (MTLBlitCommandEncoder* blit = pass.commandBuffer->blitCommandEncoder())
            {
                blit->copyFromTexture(from, 0, 0, MTLOrigin{uint32_t(left), uint32_t(top), 0},
                                      MTLSize{uint32_t(w), uint32_t(h), 1}, to, 0, 0, MTLOrigin{0, 0, 0});
                // Must come before any other encoder is opened on this command buffer.
                blit->endEncoding();
                blit->release();
            }
    }
    pass.encoderState = kMetalTargetsSet;
    InvalidateState();
}

// ---- Immediate mode ----------------------------------------------------------------

namespace
{
uint8_t ImmediateColorByte(float value)
{
    // Written as a negated comparison because every comparison with NaN is false; a plain value <
    // 0 would let NaN through to the conversion.
    if (!(value >= 0.0f))
        return 0; // below 0 or NaN
    if (value > 1.0f)
        return 255;
    // Adding a half rounds to nearest: 0.5 gives 127.5, then 128. The checks above keep the result
    // within a byte.
    return uint8_t(value * 255.0f + 0.5f);
}

// Immediate geometry is drawn in chunks of about this many vertices.
constexpr size_t kImmediateFlushCount = 2044;
} // namespace

// Clears the vertices and the colour flag but not m_ImmCurrent, so the last normal, colour and
// texture coordinates carry over into the new batch.
void GfxDeviceMetal::ImmModeBegin(int primitive)
{
    m_ImmPrimitive = primitive;
    m_ImmVertices.clear();
    m_ImmColorSet = 0;
}

void GfxDeviceMetal::ImmModeVertex(float x, float y, float z)
{
    const size_t count = m_ImmVertices.size();
    // Flushes only on a whole primitive, so none is split between two draws. Primitive 0 counts in
    // threes: 2044 is no multiple of 3, so it flushes at 2046. Others count in fours and flush at
    // 2044.
    if (count >= kImmediateFlushCount && count % (m_ImmPrimitive == 0 ? 3 : 4) == 0)
    {
        // ImmModeBegin resets the flag, yet the colour itself stays in m_ImmCurrent. Without
        // restoring it, later chunks of the same batch would lose their vertex colours.
        const uint8_t colorSet = m_ImmColorSet;
        ImmModeEnd();
        ImmModeBegin(m_ImmPrimitive);
        m_ImmColorSet = colorSet;
    }
    // Each vertex is a snapshot of the current attributes, so normal, colour and texture
    // coordinates must be set before the position is given.
    ImmediateVertex vertex = m_ImmCurrent;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    m_ImmVertices.push_back(vertex);
}

void GfxDeviceMetal::ImmModeNormal(float x, float y, float z)
{
    m_ImmCurrent.normal[0] = x;
    m_ImmCurrent.normal[1] = y;
    m_ImmCurrent.normal[2] = z;
}

void GfxDeviceMetal::ImmModeColor(float r, float g, float b, float a)
{
    m_ImmCurrent.color[0] = ImmediateColorByte(r);
    m_ImmCurrent.color[1] = ImmediateColorByte(g);
    m_ImmCurrent.color[2] = ImmediateColorByte(b);
    m_ImmCurrent.color[3] = ImmediateColorByte(a);
    // Tells ImmModeEnd that this batch has its own colours to feed to the fixed-function path.
    m_ImmColorSet = 1;
}

void GfxDeviceMetal::ImmModeTexCoordAllSlots(float s, float t, float r)
{
    for (auto& texcoord : m_ImmCurrent.texcoords)
    {
        texcoord[0] = s;
        texcoord[1] = t;
        texcoord[2] = r;
    }
}

void GfxDeviceMetal::ImmModeTexCoord(int unit, float s, float t, float r)
{
    // An invalid unit is logged and ignored, leaving the current coordinates unchanged.
    if (unit < 0 || unit >= 4)
    {
        LogStringFormat(kLogModeError, 0, "Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, 3);
        return;
    }
    m_ImmCurrent.texcoords[unit][0] = s;
    m_ImmCurrent.texcoords[unit][1] = t;
    m_ImmCurrent.texcoords[unit][2] = r;
}

// Draws the collected vertices, and serves both as the end of a batch and as the flush inside
// ImmModeVertex. The vertex layout comes from the bound vertex program or, without one, is built
// for the fixed-function path.
void GfxDeviceMetal::ImmModeEnd()
{
    if (m_ImmVertices.empty())
        return;
    // Stays 0 when a vertex program is bound; only the fixed-function path passes a count of
    // texture units.
    int texcoordCount = 0;
    if (!HasProgramForStage(kShaderStageVertex))
    {
        // Starts from an empty binding, so no channel from an earlier draw remains.
        m_ChannelBinding = ShaderChannelBinding();
        m_ChannelBinding.Bind(kShaderChannelVertex, kVertexInputPosition);
        // Colours given since the begin reach the fixed-function programs,
        // as on the OpenGL ES devices; without one the constant colour stands.
        if (m_ImmColorSet)
            m_ChannelBinding.Bind(kShaderChannelColor, kVertexInputColor);
        texcoordCount = m_UnitCount;
    }
    else if (const GpuProgram* vertex = StageProgram(kShaderStageVertex);
             vertex != nullptr && vertex->GetProgramKind() == GpuProgramMetal::kProgramKindMetal)
        // The bound program's own inputs: setting programs leaves the device
        // no mesh binding, and a layout of none would feed no attribute.
        m_ChannelBinding = static_cast<const GpuProgramMetal*>(vertex)->InputChannels();
    // The cast relies on this device's dynamic vertex buffer being a DynamicMetalVBO.
    static_cast<DynamicMetalVBO&>(AccessDynamicVBO())
        .DrawImmediate(m_ImmPrimitive, texcoordCount, m_ChannelBinding, int(m_ImmVertices.size()),
                       m_ImmVertices.data());
    // Emptied, its storage kept for the next draw: immediate draws come many a
    // frame, and a chunk never grows past the flush count.
    m_ImmVertices.clear();
}
