// The engine's view of the display: its size and full-screen state, the
// resolution and full-screen changes scripts ask for (applied once a frame),
// the orientation asked for and the orientations auto-rotation may turn to.
// One instance exists from engine start to shut-down; the platform's screen
// manager derives from this base and overrides the device's side.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

struct Resolution
{
    int width;
    int height;
    int refreshRate;
};

enum ScreenOrientation
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5, // asked for only; the platform's manager resolves it
};

// Bits of the allowed auto-rotation orientations.
enum AutorotationBit
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

class LowerResBlitTexture;

class ScreenManager
{
public:
    typedef std::vector<Resolution, StlAllocator<Resolution, kMemManager>> Resolutions;

    // The value of a pending request that nobody asked for.
    static constexpr int kNotRequested = -1;

    ScreenManager();
    virtual ~ScreenManager();

    // Virtual operations, in the engine's slot order after the destructors.
    // Stores the four values as the pending request, applied by the next frame.
    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // Once a frame: a pending size (with the full-screen and refresh-rate
    // requests) or else a pending full-screen change alone goes to
    // SetResolutionImmediate and stops being pending. True when one did.
    virtual bool ApplyPendingRequests();
    // False: the base cannot change the display.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    // Empties the list: the base knows no display modes.
    virtual void GetResolutions(Resolutions& resolutions) const;
    // The current size with refresh rate 0.
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    // -1: never sleeps.
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    // Whether the cursor is inside the window; the run-state handling clears
    // it when the player pauses.
    virtual bool ReadCursorStateFlag() const { return m_CursorStateFlag; }
    // Stores the flag and gives the cursor its visibility again.
    virtual void SetCursorStateFlag(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    // Cameras render one eye per frame here.
    virtual bool GetStereoEnabled() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_Orientation; }
    virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }
    // Rounds each side to the nearest whole pixel (halves round up); a side
    // past the int range stops at its end, one that is not a number is 0.
    virtual void SetScreenSize(float width, float height);
    // Sets or clears one AutorotationBit, then lets the shell's view
    // controller turn to the device's orientation if that is allowed now.
    virtual void SetAllowedOrientation(int orientationBit, bool enabled);

    // Stores a full-screen request alone; the script setter asks only when
    // the value differs from the current state or from a pending request.
    void RequestFullscreen(bool fullscreen);
    // Changes the full-screen state now, at the current size, when it differs.
    void SetFullscreenImmediate(bool fullscreen);
    // The run-state handling withdraws the cursor lock when the player loses
    // its focus or pauses; a withdrawn lock also unlocks the cursor.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    // Start-up: the player settings' four auto-rotation switches (portrait,
    // portrait upside down, landscape right, landscape left) become the
    // allowed bits 1, 2, 8 and 4, in that order.
    void InitOrientationRequests(const bool (&autorotationAllowed)[4]);
    // A player-settings default-orientation index 0-3 asks for the
    // orientations 1, 2, 4, 3; any other index asks for nothing.
    void ApplyDefaultOrientationSetting(int index);

    // The pending request, each part kNotRequested until asked for; the
    // full-screen request is 0 or 1 once asked for.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // The AutorotationBit mask of the orientations auto-rotation may turn to.
    int GetAllowedOrientations() const { return m_AutorotationMask; }
    bool IsOrientationAllowed(int orientationBit) const { return (m_AutorotationMask & orientationBit) != 0; }

    // The one texture that wraps the back buffer's image for the
    // lower-resolution blit, made on first use with hide flags 13. Kept by
    // instance ID: a texture destroyed meanwhile is made again.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    int m_BlitTextureID = 0;
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullscreen;
    int m_RequestedRefreshRate;
    bool m_AllowCursorLock;
    bool m_CursorStateFlag;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    int m_AutorotationMask;
    int m_Orientation;
    int m_RequestedOrientation;
};

// Engine start-up makes a new manager the instance: the platform's manager,
// or the base where the platform has none yet. A second creation replaces
// (and deletes) the first. Shut-down deletes it.
template<class Manager = ScreenManager>
Manager& CreateScreenManager();
void DestroyScreenManager();
// The instance, or null outside the engine's run.
ScreenManager* ScreenManagerPointer();
// For callers that run while the engine does.
ScreenManager& ScreenManagerInstance();

// Takes over a manager allocated under kMemManager.
void AdoptScreenManager(ScreenManager* manager);

// The platform's manager: the platform's start registers how to make it, and
// engine start-up makes that one (the base while none is registered, as in
// tests that start the engine without a platform). Null unregisters.
typedef ScreenManager& (*ScreenManagerFactory)();
void RegisterPlatformScreenManager(ScreenManagerFactory factory);
ScreenManager& CreatePlatformScreenManager();

template<class Manager>
Manager& CreateScreenManager()
{
    Manager* manager = QORTA_NEW(Manager, kMemManager)();
    AdoptScreenManager(manager);
    return *manager;
}
