// PlayerSettings: defaults, the field renames, the orientation lookup, the
// consistency clamps, the default cursor and registration.
#include "runtime/settings/PlayerSettings.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>

namespace
{
// The identifier a new settings object carries until a load or a direct write replaces it.
const char kDefaultBundleIdentifier[] = "com.Company.ProductName";
const char kOrientationOutOfRange[] = "orientation out of range";
// A fixed number rather than __LINE__, so the logged value stays the same when code above the call
// moves.
const int kOrientationOutOfRangeLine = 199;
// Serves as both the size of the lookup table in GetAutoRotationAllowed and its upper bound, so a
// fifth orientation needs a new table entry along with a new count.
const int kAutoRotationOrientationCount = 4;
} // namespace

// Defaults have to be in the converted form, because Transfer rewrites old values in every pass:
// an m_TargetResolution of 1 here would turn into 6, and 2 into 0, even when writing. The aspect
// ratios are missing from the list because their own initialisers switch them all on.
PlayerSettings::PlayerSettings(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_AndroidProfiler(false), m_DefaultScreenOrientation(4), m_TargetDevice(2),
      m_TargetGlesGraphics(1), m_TargetIOSGraphics(-1), m_TargetResolution(0), m_AccelerometerFrequency(60),
      m_CursorHotspot(0.0f, 0.0f), m_DefaultScreenWidth(1024), m_DefaultScreenHeight(768), m_DefaultScreenWidthWeb(960),
      m_DefaultScreenHeightWeb(600), m_RenderingPath(1), m_MobileRenderingPath(1), m_ActiveColorSpace(0),
      m_MTRendering(true), m_MobileMTRendering(false), m_UseDX11(true), m_Stereoscopic3D(false),
      m_IOSShowActivityIndicatorOnLoading(-1), m_AndroidShowActivityIndicatorOnLoading(-1), m_DisplayResolutionDialog(1),
      m_AllowedAutorotateToPortrait(true), m_AllowedAutorotateToPortraitUpsideDown(true),
      m_AllowedAutorotateToLandscapeRight(true), m_AllowedAutorotateToLandscapeLeft(true), m_UseOSAutorotation(true),
      m_Use32BitDisplayBuffer(true), m_Use24BitDepthBuffer(true), m_DefaultIsFullScreen(true),
      m_DefaultIsNativeResolution(true), m_RunInBackground(false), m_CaptureSingleScreen(false),
      m_OverrideIPodMusic(false), m_PrepareIOSForRecording(false), m_EnableHWStatistics(true), m_UsePlayerLog(true),
      m_StripPhysics(false), m_ForceSingleInstance(false), m_ResizableWindow(false), m_ReservedStoreFlag(false),
      m_GPUSkinning(false), m_XboxPIXTextureCapture(false), m_XboxEnableAvatar(false), m_XboxEnableKinect(false),
      m_XboxEnableKinectAutoTracking(false), m_XboxEnableFitness(false), m_VisibleInBackground(false),
      m_MacFullscreenMode(2), m_D3D9FullscreenMode(1), m_D3D11ForceExclusiveMode(false), m_XboxSpeechDB(0),
      m_XboxEnableHeadOrientation(false), m_XboxEnableGuest(false), m_VideoMemoryForVertexBuffers(0),
      m_IPhoneBundleIdentifier(kDefaultBundleIdentifier), m_MetroEnableIndependentInputSource(false),
      m_MetroEnableLowLatencyPresentationAPI(false)
{
}

void PlayerSettings::InitializeClass()
{
    // Files written before the web sizes were renamed still load into them.
    RegisterFieldRename(GetClassStringStatic(), "defaultWebScreenWidth", "defaultScreenWidthWeb");
    // The last name in both calls is spelled as in Transfer; renaming the field there means
    // changing it here too.
    RegisterFieldRename(GetClassStringStatic(), "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

// Covers settings that were loaded before graphics start. If none are loaded yet the pointer is
// null, and AwakeAfterLoad hands over the cursor later.
void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = PlayerSettingsPointer())
        settings->ApplyDefaultCursor();
}

void PlayerSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Settings loaded before graphics start get their cursor from the class
    // post-initialisation instead.
    bool loaded = mode == kDidLoadFromDisk || mode == kDidLoadFromBundle;
    const GfxDeviceSlots& device = Registered<GfxDeviceSlots>();
    // A slot nobody has registered counts as no device, so the pointer is tested before the call.
    if (loaded && device.HasCurrentGfxDevice != nullptr && device.HasCurrentGfxDevice())
        ApplyDefaultCursor();
}

// Needs both cursor slots, one to find the texture and one to set it. If either is missing, or the
// reference resolves to no texture, the cursor in use is left as it is.
void PlayerSettings::ApplyDefaultCursor() const
{
    const CursorSlots& cursor = Registered<CursorSlots>();
    if (cursor.ResolveTexture2D == nullptr || cursor.SetDefaultCursor == nullptr)
        return;
    Texture2D* texture = cursor.ResolveTexture2D(m_DefaultCursor.GetInstanceID());
    if (texture != nullptr)
        cursor.SetDefaultCursor(texture, m_CursorHotspot.x, m_CursorHotspot.y);
}

// Values outside a range move to its nearest end: a rendering path of 5 becomes 2 and one of -1
// becomes 0.
void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    // Filled from the fields on each call, so direct writes to them take effect at once. The entry
    // order is the orientation index and must not change.
    const bool allowed[kAutoRotationOrientationCount] = {
        m_AllowedAutorotateToPortrait, m_AllowedAutorotateToPortraitUpsideDown, m_AllowedAutorotateToLandscapeRight,
        m_AllowedAutorotateToLandscapeLeft,
    };
    // Both ends are tested before the array is read: -1 and 4 are each logged and answered with
    // false.
    if (orientation < 0 || orientation >= kAutoRotationOrientationCount)
    {
        EmitLogMessage(kOrientationOutOfRange, 0, "", kOrientationOutOfRangeLine, kLogModeError, 0, 0);
        return false;
    }
    return allowed[orientation];
}

Object* PlayerSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<PlayerSettings>(label, creationMode);
}

void PlayerSettings::RegisterClass()
{
    RegisterClassWithBase(kClassPlayerSettings, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          GetClassStringStatic(), sizeof(PlayerSettings), Factory, false);
}

// Adds the two class callbacks to the registration: the first sets up the renames, the second
// hands over the cursor.
void RegisterClass_PlayerSettings()
{
    RegisterClassCallbacks(kClassPlayerSettings, PlayerSettings::RegisterClass, PlayerSettings::InitializeClass,
                           PlayerSettings::PostInitializeClass, nullptr);
}

// The cast gives null for an empty slot and also for a manager of another type.
PlayerSettings* PlayerSettingsPointer()
{
    return dynamic_cast<PlayerSettings*>(GlobalManagerAt(kPlayerSettingsSlot));
}

// Dereferences without a test, so it is only for code that runs once the settings are loaded;
// earlier code goes through PlayerSettingsPointer.
PlayerSettings& PlayerSettingsInstance() { return *PlayerSettingsPointer(); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
