// Display connections and their manager: every screen (the built-in one and
// any connected later) gets a window, a view and a rendering surface; the
// manager follows screens coming and going and runs the per-frame begin,
// present and end steps over every display. The surface record is shared by
// the rendering APIs; the OpenGL ES part is in GlesHelper.h.
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class DeviceScreen;
class DeviceView;
class DeviceWindow;
class EAGLLayer;
struct DeviceNotification;

enum QortaRenderingAPI
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct RenderSurfaceBase;

// The common part of a display's surface record; each API's record starts
// with it (QortaDisplaySurfaceGLES, QortaDisplaySurfaceMTL).
struct QortaDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    // The drawable's handles while the engine renders into a separate target;
    // null otherwise.
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    // Texture-cache mode (no CoreVideo here: these stay null).
    void* textureCache;
    void* textureCacheTexture;
    void* pixelBuffer;
    uint32_t renderWidth, renderHeight;
    uint32_t drawableWidth, drawableHeight;
    int32_t sampleCount; // 0 or 1: none
    int32_t useTextureCache;
    int32_t use32BitColor;
    int32_t use24BitDepth;
    int32_t screenshotEnabled;
    int32_t api;
};

// What a surface recreation asks for; a width or height of 0 or less selects
// the drawable's.
struct RenderingSurfaceParams
{
    int32_t sampleCount;
    int32_t width;
    int32_t height;
    int8_t use32BitColor;
    int8_t use24BitDepth;
    int8_t useTextureCache;
};

// What the connections need of the engine's views, filled by the views' owner.
// Empty: a plain view is made, any view is taken for the engine view, and the
// connection keeps a layer of its own that follows its view's bounds and scale.
struct DisplayViewSlots
{
    // A rendering view (its layer of the selected API's class) of that size in points.
    DeviceView* (*NewRenderingView)(float width, float height);
    // Whether the view is of the engine view's class (or a subclass).
    bool (*IsQortaView)(DeviceView* view);
    // The view's OpenGL ES layer; null when it has none. The view keeps the
    // layer's bounds and contents scale equal to its own.
    EAGLLayer* (*GLESLayer)(DeviceView* view);
};

class DisplayConnection
{
public:
    explicit DisplayConnection(DeviceScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    DeviceScreen* screen() const { return _screen; }
    DeviceWindow* window() const { return _window.get(); }
    DeviceView* view() const { return _view; }
    // The drawable size in pixels.
    float screenWidth() const { return _screenSize[0]; }
    float screenHeight() const { return _screenSize[1]; }
    QortaDisplaySurfaceBase* surface() const { return _surface; }
    struct QortaDisplaySurfaceGLES* surfaceGLES() const;
    struct QortaDisplaySurfaceMTL* surfaceMTL() const;
    // The layer the surface draws on (the view's, or the connection's own).
    EAGLLayer* layer() const;

    void updateScreenSize();
    DisplayConnection* createView(bool forRendering) { return createView(forRendering, true); }
    DisplayConnection* createView(bool forRendering, bool showRightAway);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(RenderingSurfaceParams params);
    void requestRenderingResolution(float width, float height);
    void present();

    bool needRecreateSurface() const { return _needRecreateSurface; }
    float requestedRenderingWidth() const { return _requestedRenderingSize[0]; }
    float requestedRenderingHeight() const { return _requestedRenderingSize[1]; }

private:
    void releaseSurface();

    bool _needRecreateSurface = false;
    float _requestedRenderingSize[2] = {-1.0f, -1.0f};
    DeviceScreen* _screen;
    std::unique_ptr<DeviceWindow> _window;
    DeviceView* _view = nullptr;
    // The view, when this connection made it (the engine view is the application's).
    std::unique_ptr<DeviceView> _ownedView;
    std::unique_ptr<EAGLLayer> _ownLayer;
    float _screenSize[2] = {0.0f, 0.0f};
    QortaDisplaySurfaceBase* _surface = nullptr;
};

float ScreenScale(DeviceScreen* screen);

class DisplayManager
{
public:
    // Asserts when an instance exists already (a method assertion: the
    // exception ends in UncaughtExceptionHandler).
    static void Initialize();
    // Created on first use.
    static DisplayManager* Instance();
    // Destroys the instance and its connections; for tests.
    static void ResetForTests();

    ~DisplayManager();

    int displayCount() const { return int(_displayConnection.size()); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    // Null when the screen has no connection.
    DisplayConnection* display(DeviceScreen* screen) const;
    bool displayAvailable(DeviceScreen* screen) const { return display(screen) != nullptr; }
    // Every connection that has a surface, in the table's order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;

    void registerScreen(DeviceScreen* screen);
    void prepareRendering();
    void teardownRendering();
    void present();
    void screenDidConnect(const DeviceNotification& notification);
    void screenDidDisconnect(const DeviceNotification& notification);
    void updateDisplayListInQorta();

private:
    DisplayManager();

    // Keyed by the screen's address.
    std::map<const DeviceScreen*, std::unique_ptr<DisplayConnection>> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
    // A screen may come or go from inside a present (a render delegate runs
    // there): connections replaced meanwhile stay alive until it ends.
    int _presenting = 0;
    std::vector<std::unique_ptr<DisplayConnection>> _retired;
    void retire(std::unique_ptr<DisplayConnection> connection);
    int _connectToken = 0;
    int _disconnectToken = 0;
};

// The engine's display queries (a screen is passed as its DeviceScreen). An
// unknown screen answers zero sizes and null buffers and changes nothing.
extern "C" {
int GetDisplayCount();
bool IsDisplayAvailable(void* screen);
void GetDisplaySystemSize(void* screen, int* width, int* height);
void GetDisplayRenderingBuffers(void* screen, void** colorBuffer, void** depthBuffer);
void SetDisplayRenderingResolution(void* screen, int width, int height);
class EAGLContext* GetMainDisplayEAGLContext();
}
void EnsureDisplayRendering(DisplayConnection* connection);

// The texture-cache utilities: there is no CoreVideo on this host, so no cache
// is available, every creation answers null and the rest do nothing.
bool IsCVTextureCacheAvailable();
void* NewCVTextureCache();
void FlushCVTextureCache(void* cache);
void* NewTextureFromCVTextureCache(void* cache, void* image, unsigned width, unsigned height);
// The GL name (0 without a texture); asserts that the API is not Metal.
unsigned GetGLTextureFromCVTextureCache(void* texture);
// Asserts that the API is Metal.
void* GetMetalTextureFromCVTextureCache(void* texture);
uintptr_t GetTextureFromCVTextureCache(void* texture);
void* NewPixelBufferForCVTextureCache(unsigned width, unsigned height);
void* NewRenderTargetFromCVTextureCache(void* cache, unsigned width, unsigned height, void** pixelBuffer);

// Fills the shell's display-manager slots, the display-list slots and the
// main-display context slot.
void RegisterDisplayManager();

// Ends the process at once with an abnormal termination (no clean-up).
[[noreturn]] void AbortProcess();
