// PlayerSettings: the build's player configuration, loaded from the main data
// as a global manager. Its stored field list belongs to the file format: every
// field is read and written, also those only other platforms use, or every
// object after it in the file would be misread.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>

class Texture2D;

// Textures are not part of the engine yet; their references still need the
// stored type name "PPtr<Texture2D>". The texture class brings its own
// GetClassStringStatic when it joins, and this goes.
template<>
struct PPtrClassName<Texture2D>
{
    static const char* Get() { return "Texture2D"; }
};

enum : ClassID
{
    kClassPlayerSettings = 129,
};

// The screen aspect ratios a standalone player offers. Stored in the order
// 4:3, 5:4, 16:10, 16:9, others; held with "others" first.
struct AspectRatios
{
    bool m_Others = true;
    bool m_Ratio4x3 = true;
    bool m_Ratio5x4 = true;
    bool m_Ratio16x10 = true;
    bool m_Ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Ratio4x3, "4:3");
        transfer.Transfer(m_Ratio5x4, "5:4");
        transfer.Transfer(m_Ratio16x10, "16:10");
        transfer.Transfer(m_Ratio16x9, "16:9");
        transfer.Transfer(m_Others, "Others");
        transfer.AlignTo4();
    }
};

class PlayerSettings : public GlobalGameManager
{
public:
    PlayerSettings(MemoryLabel label, int creationMode);
    void AwakeAfterLoad(int mode) override;
    // Clamps the rendering path to 0..2 and the colour space to 0..1; loading does not run it.
    void CheckConsistency() override;
    int DynamicClassID() const override { return kClassPlayerSettings; }

    QORTA_DECLARE_OBJECT_SERIALIZE(PlayerSettings)

    static const char* GetClassStringStatic() { return "PlayerSettings"; }
    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Orientation index 0 portrait, 1 portrait upside down, 2 landscape
    // right, 3 landscape left; any other index is an error and not allowed.
    bool GetAutoRotationAllowed(int orientation) const;
    // The rendering path of cameras that do not choose their own.
    int GetRenderingPath() const { return m_MobileRenderingPath; }

    // Read directly by their users; the names follow the stored ones.
    bool m_AndroidProfiler;
    int32_t m_DefaultScreenOrientation;
    int32_t m_TargetDevice;
    int32_t m_TargetGlesGraphics;
    int32_t m_TargetIOSGraphics;
    int32_t m_TargetResolution;
    int32_t m_AccelerometerFrequency;
    EngineString m_CompanyName;
    EngineString m_ProductName;
    PPtr<Texture2D> m_DefaultCursor;
    Vector2f m_CursorHotspot;
    int32_t m_DefaultScreenWidth;
    int32_t m_DefaultScreenHeight;
    int32_t m_DefaultScreenWidthWeb;
    int32_t m_DefaultScreenHeightWeb;
    int32_t m_RenderingPath;
    int32_t m_MobileRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int32_t m_IOSShowActivityIndicatorOnLoading;
    int32_t m_AndroidShowActivityIndicatorOnLoading;
    int32_t m_DisplayResolutionDialog;
    bool m_AllowedAutorotateToPortrait;
    bool m_AllowedAutorotateToPortraitUpsideDown;
    bool m_AllowedAutorotateToLandscapeRight;
    bool m_AllowedAutorotateToLandscapeLeft;
    bool m_UseOSAutorotation;
    bool m_Use32BitDisplayBuffer;
    bool m_Use24BitDepthBuffer;
    bool m_DefaultIsFullScreen;
    bool m_DefaultIsNativeResolution;
    bool m_RunInBackground;
    bool m_CaptureSingleScreen;
    bool m_OverrideIPodMusic;
    bool m_PrepareIOSForRecording;
    bool m_EnableHWStatistics;
    bool m_UsePlayerLog;
    bool m_StripPhysics;
    bool m_ForceSingleInstance;
    bool m_ResizableWindow;
    bool m_ReservedStoreFlag; // another platform's store setting
    bool m_GPUSkinning;
    bool m_XboxPIXTextureCapture;
    bool m_XboxEnableAvatar;
    bool m_XboxEnableKinect;
    bool m_XboxEnableKinectAutoTracking;
    bool m_XboxEnableFitness;
    bool m_VisibleInBackground;
    int32_t m_MacFullscreenMode;
    int32_t m_D3D9FullscreenMode;
    bool m_D3D11ForceExclusiveMode;
    uint32_t m_XboxSpeechDB;
    bool m_XboxEnableHeadOrientation;
    bool m_XboxEnableGuest;
    int32_t m_VideoMemoryForVertexBuffers;
    AspectRatios m_SupportedAspectRatios;
    EngineString m_IPhoneBundleIdentifier;
    bool m_MetroEnableIndependentInputSource;
    bool m_MetroEnableLowLatencyPresentationAPI;

    // Not stored: what an embedding web page would give; nothing sets them here.
    EngineString m_AbsoluteURL;
    EngineString m_SrcValue;

private:
    // Hands the stored default cursor to the cursor state.
    void ApplyDefaultCursor() const;
};

// The manager in slot 0 of the global manager table. Pointer gives null
// before the main data is loaded; callers that need the settings test it.
PlayerSettings& PlayerSettingsInstance();
PlayerSettings* PlayerSettingsPointer();

void RegisterClass_PlayerSettings();

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(3);
    // Old values are converted right after their field, in every pass.
    const int32_t kOldMetalTarget = 9000, kMetalTarget = 4;
    const int32_t kOldNativeResolution = 2, kOldFixedResolution = 1, kFixedResolution = 6;

    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.AlignTo4();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_TargetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(m_TargetIOSGraphics, "targetIOSGraphics");
    if (m_TargetIOSGraphics == kOldMetalTarget)
        m_TargetIOSGraphics = kMetalTarget;
    transfer.Transfer(m_TargetResolution, "targetResolution");
    if (m_TargetResolution == kOldNativeResolution)
        m_TargetResolution = 0;
    else if (m_TargetResolution == kOldFixedResolution)
        m_TargetResolution = kFixedResolution;
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.AlignTo4();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    transfer.Transfer(m_DefaultCursor, "defaultCursor");
    transfer.Transfer(m_CursorHotspot, "cursorHotspot");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.AlignTo4();
    transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_Use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.AlignTo4();
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_DefaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(m_EnableHWStatistics, "enableHWStatistics");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_StripPhysics, "stripPhysics");
    transfer.Transfer(m_ForceSingleInstance, "forceSingleInstance");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    transfer.Transfer(m_ReservedStoreFlag, "m_ReservedStoreFlag");
    transfer.Transfer(m_GPUSkinning, "gpuSkinning");
    transfer.Transfer(m_XboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(m_VisibleInBackground, "visibleInBackground");
    transfer.AlignTo4();
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    transfer.Transfer(m_D3D9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(m_D3D11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.AlignTo4();
    transfer.Transfer(m_XboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(m_XboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(m_XboxEnableGuest, "xboxEnableGuest");
    transfer.AlignTo4();
    transfer.Transfer(m_VideoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(m_IPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(m_MetroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(m_MetroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.AlignTo4();
}
