// The screen manager's base answers, its pending requests and orientation
// bits, and the process-wide instance.
#include "runtime/gfx/ScreenManager.h"

#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/LowerResBlitTexture.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <climits>

namespace
{
ScreenManager* gScreenManager = nullptr;
ScreenManagerFactory gPlatformScreenManagerFactory = nullptr;

// Indexes 0-3 of the player settings' switches, as allowed-orientation bits.
const int kAutorotationSwitchBits[4] = {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown,
                                        kAutorotateToLandscapeRight, kAutorotateToLandscapeLeft};
// Indexes 0-3 of the player settings' default orientation, as orientations.
const int kDefaultOrientations[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};

// Add a half and truncate; a size beyond the int range (or not a number, from
// a view not laid out yet) would make the conversion undefined, so it stops
// at the range's ends (and 0).
int RoundToPixel(float size)
{
    const float kIntRangeEnd = 2147483648.0f; // 2^31, the first float past INT_MAX
    if (!(size == size))
        return 0;
    const float rounded = size + 0.5f;
    if (rounded >= kIntRangeEnd)
        return INT_MAX;
    if (rounded <= -kIntRangeEnd)
        return INT_MIN;
    return (int)rounded;
}
} // namespace

ScreenManager::ScreenManager()
    : m_RequestedWidth(kNotRequested), m_RequestedHeight(kNotRequested), m_RequestedFullscreen(kNotRequested),
      m_RequestedRefreshRate(kNotRequested), m_AllowCursorLock(true), m_CursorStateFlag(false), m_IsFullscreen(false),
      m_Width(0), m_Height(0), m_AutorotationMask(0), m_Orientation(kPortrait), m_RequestedOrientation(0)
{
}

ScreenManager::~ScreenManager() {}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    auto* texture = dynamic_cast<LowerResBlitTexture*>(Object::InstanceIDToObjectNoLock(m_BlitTextureID));
    if (texture == nullptr)
    {
        texture = NewLowerResBlitTexture(4);
        if (texture != nullptr)
            texture->ApplyHideFlags(13);
        m_BlitTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    }
    return texture;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

// The requests stop being pending before the display changes: a request made
// while it changes (by the platform, or a callback it runs) waits for the
// next frame instead of being dropped, and nothing here touches the manager
// after the change, which may replace it.
bool ScreenManager::ApplyPendingRequests()
{
    if (m_RequestedWidth != kNotRequested && m_RequestedHeight != kNotRequested)
    {
        const int width = m_RequestedWidth, height = m_RequestedHeight, refreshRate = m_RequestedRefreshRate;
        const bool fullscreen = m_RequestedFullscreen == 1;
        m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = kNotRequested;
        SetResolutionImmediate(width, height, fullscreen, refreshRate);
        return true;
    }
    if (m_RequestedFullscreen != kNotRequested)
    {
        const bool fullscreen = m_RequestedFullscreen != 0;
        m_RequestedFullscreen = kNotRequested;
        SetFullscreenImmediate(fullscreen);
        return true;
    }
    return false;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }

void ScreenManager::GetResolutions(Resolutions& resolutions) const { resolutions.clear(); }

Resolution ScreenManager::GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }

void ScreenManager::SetCursorStateFlag(bool inside)
{
    m_CursorStateFlag = inside;
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetScreenSize(float width, float height)
{
    m_Width = RoundToPixel(width);
    m_Height = RoundToPixel(height);
}

void ScreenManager::SetAllowedOrientation(int orientationBit, bool enabled)
{
    if (enabled)
        m_AutorotationMask |= orientationBit;
    else
        m_AutorotationMask &= ~orientationBit;
    if (Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation != nullptr)
        Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation();
}

void ScreenManager::RequestFullscreen(bool fullscreen) { m_RequestedFullscreen = fullscreen ? 1 : 0; }

void ScreenManager::SetFullscreenImmediate(bool fullscreen)
{
    if (fullscreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::InitOrientationRequests(const bool (&autorotationAllowed)[4])
{
    for (int index = 0; index < 4; ++index)
        SetAllowedOrientation(kAutorotationSwitchBits[index], autorotationAllowed[index]);
}

void ScreenManager::ApplyDefaultOrientationSetting(int index)
{
    if (index >= 0 && index < 4)
        RequestOrientation(kDefaultOrientations[index]);
}

namespace
{
ScreenModeRequest PendingScreenRequest()
{
    const ScreenManager& manager = *gScreenManager;
    return {manager.GetRequestedWidth(), manager.GetRequestedHeight(), manager.GetRequestedFullscreen(),
            manager.GetRequestedRefreshRate()};
}

ScreenModeRequest CurrentScreenMode()
{
    const ScreenManager& manager = *gScreenManager;
    return {manager.GetWidth(), manager.GetHeight(), manager.IsFullScreen() ? 1 : 0,
            manager.GetCurrentResolution().refreshRate};
}

void RequestScreenResolution(int width, int height, bool fullScreen, int refreshRate)
{
    gScreenManager->RequestResolution(width, height, fullScreen, refreshRate);
}
} // namespace

// The settings reach the screen only while a manager exists.
// The new manager (or none) is the instance before the old one is deleted:
// its destructor must not find itself, half gone, as the instance, nor delete
// itself a second time by ending the instance.
void AdoptScreenManager(ScreenManager* manager)
{
    ScreenManager* previous = gScreenManager;
    gScreenManager = manager;
    if (manager != nullptr)
        Registered<ScreenManagerSlots>() = {PendingScreenRequest, CurrentScreenMode, RequestScreenResolution};
    else
        Registered<ScreenManagerSlots>() = {};
    if (previous != manager)
        QORTA_DELETE(previous, kMemManager);
}

void DestroyScreenManager() { AdoptScreenManager(nullptr); }

void RegisterPlatformScreenManager(ScreenManagerFactory factory) { gPlatformScreenManagerFactory = factory; }

ScreenManager& CreatePlatformScreenManager()
{
    return gPlatformScreenManagerFactory != nullptr ? gPlatformScreenManagerFactory() : CreateScreenManager();
}

ScreenManager* ScreenManagerPointer() { return gScreenManager; }
ScreenManager& ScreenManagerInstance() { return *gScreenManager; }
