// The Metal device's textures, samplers and render surfaces. Every engine
// texture ID with a Metal texture has a MetalTextureEntry in the process's
// texture-ID map (the one the OpenGL ES back ends fill with GL names);
// samplers are shared by all textures of equal sampling settings. Render
// surfaces are RenderSurfaceMetal records whose textures the layer makes.
#pragma once

#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/metal/MetalPassState.h"

#include <cstdint>
#include <map>

class MTLDevice;
class MTLSamplerState;
class MTLTexture;
class MTLTextureDescriptor;

// The device the resource code makes its objects with (the Metal device's;
// not retained). Null until a device exists: nothing is made then.
void MetalSetResourceDevice(MTLDevice* device);
MTLDevice* MetalResourceDevice();

struct MetalSamplerKey
{
    uint32_t word = 0;
    uint8_t filter = 0; // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap = 0; // 0 repeat, 1 clamp
    uint8_t anisotropy = 0;
    uint8_t flags = 0; // bit 0 has mip maps, bit 1 made by BindNativeTexture with flag 1
};

struct MetalTextureEntry
{
    MTLTexture* texture = nullptr; // retained
    MetalSamplerKey key;
};

class MetalSamplerCache
{
public:
    void Init() { Clear(); }
    void Clear();
    void Destroy() { Clear(); }
    // The cached sampler of the key, made on first use; null without a device.
    MTLSamplerState* Get(const MetalSamplerKey& key);
    size_t Size() const { return m_Samplers.size(); }

private:
    struct KeyLess
    {
        bool operator()(const MetalSamplerKey& a, const MetalSamplerKey& b) const;
    };
    std::map<MetalSamplerKey, MTLSamplerState*, KeyLess> m_Samplers;
};

// Metal's pixel format of a texture format, and the format the pixels are
// converted to before upload (the format itself when Metal has it).
struct MetalTextureFormat
{
    uint32_t pixelFormat;
    TextureFormat uploadFormat;
};
MetalTextureFormat MetalPixelFormatForTexture(TextureFormat format, bool sRGB);
uint32_t MetalPixelFormatForRenderTexture(int renderTextureFormat, bool sRGB);
uint32_t MetalDepthPixelFormat(int depthFormat);
uint32_t MetalStencilPixelFormat(int depthFormat);
TextureFormat TextureFormatForMetalPixelFormat(uint32_t pixelFormat);

namespace MetalTextures
{
bool BindToStage(MetalSamplerCache& samplers, int stage, int textureIndex, int samplerIndex, int textureID);
void SetSamplerParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps);
// A texture whose size, format or level count differs from the data's is
// replaced by a new one: refilling it would write past its levels.
void Upload2D(int textureID, const uint8_t* data, int width, int height, TextureFormat format, int mipCount,
              bool sRGB);
void UploadLevel(const uint8_t* data, TextureFormat format, int width, int height, MTLTexture& texture,
                 TextureFormat uploadFormat, int level, int slice, int depthSlice);
void UploadRegion(int textureID, const uint8_t* data, int x, int y, int width, int height, TextureFormat format,
                  bool sRGB);
void UploadCube(int textureID, const uint8_t* data, int faceStride, int size, TextureFormat format, int mipCount,
                bool sRGB);
// Slices of every level one after another (the format's own sizes).
void Upload3D(int textureID, const uint8_t* data, int width, int height, int depth, TextureFormat format,
              int mipCount);
// Bytes of a chain of levels as stored, and how many whole levels of it lie
// inside `available` bytes: upload sizes come from files, and a chain the
// data does not hold must not be read past its end.
int64_t ChainBytes(int width, int height, int depth, TextureFormat format, int mipCount);
int LevelsWithin(int width, int height, int depth, TextureFormat format, int mipCount, int64_t available);
void Free(int textureID);
MTLTexture* NativeTexture(int textureID);
void BindNativeTexture(int textureID, MTLTexture* texture, int flag);
MetalTextureEntry* NewEntry(MTLTexture* texture);
void FreeEntry(MetalTextureEntry* entry);
void ForgetTextureID(int textureID);
MetalTextureEntry* Find(int textureID);
// Entries alive in the pool (leak tests).
int LiveEntryCount();
} // namespace MetalTextures

// ---- Render surfaces ----------------------------------------------------------

struct MetalSurfaceDesc
{
    int width = 0;
    int height = 0;
    int samples = 1;
    int backBuffer = 0;
};

RenderSurfaceMetal* MetalInitSurface(RenderSurfaceMetal* surface, bool colour, int textureID, uint32_t flags,
                                     const MetalSurfaceDesc& desc);
RenderSurfaceMetal* MetalNewTexturelessSurface(bool colour, const MetalSurfaceDesc& desc);
void MetalFreeSurfaceRecord(RenderSurfaceMetal* surface);
int MetalRegisterSurfaceTexture(RenderSurfaceMetal* surface, MTLTexture* texture);
// The descriptor used (count 1, the caller releases it), null without the class.
MTLTextureDescriptor* MetalCreateSurfaceTexture(RenderSurfaceMetal& surface, int dimension, uint32_t pixelFormat);
RenderSurfaceMetal* MetalMakeColorSurface(int renderTextureFormat, int textureID, int dimension, uint32_t flags,
                                          const MetalSurfaceDesc& desc);
RenderSurfaceMetal* MetalMakeDepthSurface(int depthFormat, int textureID, int dimension, uint32_t flags,
                                          const MetalSurfaceDesc& desc);
void MetalDestroySurface(RenderSurfaceMetal* surface);
bool MetalSurfaceHasNoTexture(const RenderSurfaceMetal& surface);
// Ends the frame's command buffer, waits for it and reads the region (y up
// from the bottom, as the engine counts) clipped to the surface; the caller
// frees the view's data with delete[]. An empty view when nothing is left;
// the clipped corner goes to the two outputs.
PixelBufferView MetalReadSurfaceRegion(const RenderSurfaceMetal& surface, int x, int y, int width, int height,
                                       int* clippedX = nullptr, int* clippedY = nullptr);

// ---- The shell's surface handles ----------------------------------------------------
// Records over textures the shell owns (drawable, render, multisample, depth
// and stencil textures): each wrap refills the previous record (or a new one)
// and holds its textures; back-buffer records are never destroyed by the device.
RenderSurfaceMetal* MetalWrapColorSurface(RenderSurfaceMetal* previous, MTLTexture* texture, MTLTexture* resolve,
                                          const MetalSurfaceDesc& desc);
RenderSurfaceMetal* MetalWrapDepthSurface(RenderSurfaceMetal* previous, MTLTexture* depth, MTLTexture* stencil,
                                          const MetalSurfaceDesc& desc);
// A record without textures (filled later, e.g. with the frame's drawable).
RenderSurfaceMetal* MetalWrapEmptySurface(RenderSurfaceMetal* previous, bool colour, const MetalSurfaceDesc& desc);
// Releases the record's textures and frees it.
void MetalDestroyWrappedSurface(RenderSurfaceMetal* surface);
