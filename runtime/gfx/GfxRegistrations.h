// The tables through which the graphics layer calls the shell and the services above it or not built
// yet. Each owner fills its own table; an empty entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/PixelFormatDesc.h"
#include "runtime/gfx/SkinRecord.h"

#include <cstdint>

// The surface operations of the engine's graphics back ends that the shell's
// display entry points forward to: one record per device (OpenGL ES 2.0,
// OpenGL ES 3.0, Metal), filled by that back end when it is linked. An empty
// slot does nothing and knows no surface size.
enum SurfaceBackEnd
{
    kSurfaceBackEndGLES2,
    kSurfaceBackEndGLES3,
    kSurfaceBackEndMetal,
    kSurfaceBackEndCount,
};

struct DisplaySurfaceSlots
{
    // Makes the pair the device's back buffer (the GL devices also bind the
    // pair's framebuffer).
    void (*SetBackBuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The surface's size in pixels; false when it cannot tell.
    bool (*GetSurfaceSize)(const RenderSurfaceBase* surface, int& width, int& height);

    // The GL devices' doors for the displays' GL objects: a texture or
    // renderbuffer becomes a surface record (the given one updated, or a new
    // one); the flag says the record stands for a display's buffer.
    RenderSurfaceBase* (*WrapColorSurface)(RenderSurfaceBase* surface, uint32_t texture, uint32_t renderbuffer,
                                           int width, int height, bool is32Bit, int samples, bool flag);
    RenderSurfaceBase* (*WrapDepthSurface)(RenderSurfaceBase* surface, uint32_t texture, uint32_t renderbuffer,
                                           int width, int height, bool is24Bit, int samples, bool flag);
    void (*DestroySurface)(RenderSurfaceBase* surface);
    // Ties the pair to the display's framebuffer.
    void (*AttachFramebuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // The texture ID under which the GL texture is known, entered when absent.
    int (*TextureIDForGLTexture)(uint32_t texture);
};

// Tests fill a record and clear it after (assigning {} empties it).
DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd);

// The OpenGL ES back end's extension string, which joins the engine with the
// back end; while the slot is empty no extension is present.
struct GLExtensionSlots
{
    bool (*HasGLExtensionString)(const char* name);
};

// The one thing device start-up asks of the graphics capability record
// before that record exists: refreshing the flag it derives from the new
// device's capabilities. The capability record fills the slot; empty, start-up
// skips the step.
struct GfxCapsSlots
{
    void (*UpdateDeferredLightingSupport)();
};

// What the device's batching and skinning need of the mesh code, filled by
// it: the vertex transforms of batches and the software skinning routine. An
// empty transform slot writes no vertices; an empty skinning slot skins nothing.
struct Matrix4x4f;
class VertexData;

struct GfxMeshSlots
{
    // Writes vertexCount vertices of the masked channels, transformed, at the
    // destination; returns the number written.
    int (*TransformSubmeshVertices)(void* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                                    uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    // Caller-supplied 20-byte sprite vertices with a packed colour, and their
    // indices each plus the offset.
    void (*TransformVerticesAndOffsetIndices)(void* destVertices, uint16_t* destIndices, uint32_t channelMask,
                                              const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                              const uint16_t* indices, int indexCount, uint32_t packedColor,
                                              int indexOffset);
    // Deforms the record into its destination (any thread); frees the
    // record's owned buffer (main thread, after the jobs finished).
    void (*SkinRecordJob)(SkinRecord& record);
    void (*ReleaseSkinRecordBuffer)(SkinRecord& record);
};

// What rebuilding the graphics resources after a lost context needs of the
// texture, shader and render-texture code, filled by each owner. An empty slot
// is skipped.
// Flags of RecreateGraphicsResources; the OpenGL ES devices pass all three
// after a context loss.
enum GraphicsResourceFlags : uint32_t
{
    kRecreateRenderTextures = 1,
    kReloadShaders = 2,
    kReuploadTextures = 4,
    kRecreateAllGraphicsResources = 7,
};

struct GraphicsResourceSlots
{
    // Uploads every texture object (Texture and its subclasses) again.
    void (*ReuploadAllTextures)();
    void (*ReloadAllShaders)();
    // Releases every render texture's device surfaces and creates them again.
    void (*RecreateAllRenderTextures)();
};

// What modules above the graphics layer make for the current device and
// keep from frame to frame: they go with that device. Replacing or removing
// the current device calls each filled slot first; an empty one is skipped.
struct DeviceBoundResourceSlots
{
    // The immediate-mode GUI's clip texture and materials, made again on next use.
    void (*ReleaseGUIResources)();
};

// What render-target switching and the temporary render-texture pool ask of
// the cameras above them, filled by the camera code. Empty, making the back
// buffer current leaves the viewport as it is, there is no current camera and
// the window starts at (0, 0).
struct RenderTargetCameraSlots
{
    // The camera render driver's current viewport, already turned to the back
    // buffer's row order; false when it has none.
    bool (*BackBufferViewport)(int outRect[4]);
    // The current camera's viewport in whole pixels; false without a camera
    // rendering.
    bool (*CurrentCameraPixelRect)(int outRect[4]);
    // The corner of the camera render driver's window rectangle, where a read
    // of the back buffer starts; empty, (0, 0).
    void (*WindowRectOrigin)(float& x, float& y);
};

// Textures first, then shaders, then render textures, each when its flag is set.
void RecreateGraphicsResources(uint32_t flags);

// What the pixel views ask of the image blitter: converting and scaling
// blits, the offset blit, the vertical flip and the fill. The blitter fills
// the slots when it joins; an empty slot is skipped, so a view operation
// without a blitter leaves the pixels as they were.
// Pixels as the blitter reads them: a size, a row pitch, a channel layout and
// the first byte of the top row. The surface does not own its pixels.
struct PixelSurface
{
    int width;
    int height;
    int rowBytes;
    PixelFormatDesc layout;
    uint8_t* data;
};

struct ImageBlitterSlots
{
    // Mode 0 copies or converts the overlapping top-left area, 1 scales by
    // nearest sampling, 2 scales with filtering.
    void (*BlitPixels)(const PixelSurface& destination, const PixelSurface& source, int mode);
    // Places the source's top-left pixel at (x, y), clipped, without scaling.
    void (*BlitPixelsAt)(const PixelSurface& destination, int x, int y, const PixelSurface& source);
    void (*FlipPixelsVertically)(const PixelSurface& surface);
    // color is a<<24 | r<<16 | g<<8 | b; flags 1 colour, 2 alpha.
    void (*ClearPixels)(const PixelSurface& surface, uint32_t color, uint32_t flags);
};

// Tests fill the slots with their own blitter and clear them after
// (assigning {} empties every slot).

// The native rendering plug-ins' registry, kept by the player's start-up
// code: the device forwards plug-in events to it. An empty slot is skipped.
struct RenderPluginSlots
{
    // Calls every registered plug-in's render-event callback, in registration order.
    void (*InvokeRenderPluginEvents)(int eventID);
};

// What the engine's entry points read from the application shell besides the
// device identity: the rendering API it selected and its activity indicator.
// The shell fills them; while empty no API is selected (0) and the indicator
// calls do nothing.
struct ShellInterfaceSlots
{
    // 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal, 0 none selected.
    int (*SelectedRenderingApi)();
    void (*StartActivityIndicator)();
    void (*StopActivityIndicator)();
};

// The services the texture base calls whose owners join the engine later:
// the property entries of material property sheets, the procedural
// materials and the sprites. Each owner fills its slots; an empty slot is
// skipped, so textures work before their neighbours exist.
class Texture;
struct TexturePropertyEntry;

// The property sheets' texture entries, each with a back link to the
// texture that it references and its index in the texture's entry list.
struct TexturePropertyEntrySlots
{
    // texture null clears the back link.
    void (*SetBackLink)(TexturePropertyEntry* entry, Texture* texture, int index);
    void (*SetMipBias)(TexturePropertyEntry* entry, float mipBias);
    void (*SetUVScale)(TexturePropertyEntry* entry, float x, float y);
};

// The procedural materials: they drop and re-render their own textures.
struct ProceduralMaterialSlots
{
    void (*ReloadProceduralTextures)(bool unload, bool reload);
};

// The sprites: their render data follows the textures' device copies.
struct SpriteSlots
{
    void (*MarkAllSpritesDirty)();
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot of an area).

// What the screen manager asks of the shell's view controllers. The shell
// fills the slot when it starts; an empty slot is skipped, so the engine runs
// without a shell (tests, the headless player before the shell joins).
struct ViewControllerSlots
{
    // Lets the root view controller turn to the device's orientation again
    // after the allowed orientations changed.
    void (*AttemptRotationToDeviceOrientation)();
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot).

// The present step belongs to the application shell above the engine: it
// routes it here at start-up, and the back ends call it when they present.
struct GfxPresentRegistration
{
    void (*PresentThroughShell)();
};

// The render module's clear of the current viewport by a drawn quad, which
// the Metal device uses for a clear inside an open render encoder. Filled by
// render at start-up; while empty such a clear does nothing.
struct MetalClearSlots
{
    // clearFlags: 1 colour, 2 depth, 4 stencil; color is RGBA.
    void (*ClearViewportWithQuad)(uint32_t clearFlags, const float color[4]);
    // The camera render driver's window rectangle becomes (0, 0, width,
    // height); the Metal device's creation sets it to the screen.
    void (*SetCameraWindowRect)(int width, int height);
};

// What the Metal device takes from the application shell: its MTLDevice and
// framework bundle (null while the shell has no Metal), the main display's
// command queue and the screen size. Filled by the shell at start-up.
class MTLCommandQueue;
class MTLDevice;
class NSBundle;
struct MetalShellSlots
{
    MTLDevice* (*SharedMetalDevice)();
    const NSBundle* (*MetalFrameworkBundle)();
    MTLCommandQueue* (*MainDisplayCommandQueue)();
    // Re-initialises the main display for Metal and answers its size.
    void (*ReinitMainDisplayRendering)(int& width, int& height);
};
