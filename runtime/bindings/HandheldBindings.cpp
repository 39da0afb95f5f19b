// Internal calls of the managed Handheld and iPhone classes: vibration, the
// display buffer depth and activity indicator of the player settings, the
// shader cache, backup exclusion of files and the device's identifiers.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/settings/PlayerSettings.h"

namespace
{
void Handheld_Vibrate() { Vibrate(); }

bool Handheld_get_use32BitDisplayBuffer()
{
    const PlayerSettings* settings = PlayerSettingsPointer();
    return settings != nullptr && settings->m_Use32BitDisplayBuffer;
}
void Handheld_set_use32BitDisplayBuffer(bool value)
{
    if (PlayerSettings* settings = PlayerSettingsPointer())
        settings->m_Use32BitDisplayBuffer = value;
}

void Handheld_SetActivityIndicatorStyleImpl(int style)
{
    if (PlayerSettings* settings = PlayerSettingsPointer())
        settings->m_IOSShowActivityIndicatorOnLoading = style;
}
int Handheld_GetActivityIndicatorStyle() { return GetActivityIndicatorStyle(); }
void Handheld_StartActivityIndicator() { StartActivityIndicatorEntry(); }
void Handheld_StopActivityIndicator() { StopActivityIndicatorEntry(); }
void Handheld_ClearShaderCache() { ClearShaderCache(); }

int iPhone_get_generation() { return DeviceGenerationQuery(); }
void iPhone_SetNoBackupFlag(MonoString* path)
{
    const EngineString text = ScriptingStringToStdString(path);
    ExcludePathFromBackup(std::string_view(text.data(), text.size()));
}
void iPhone_ResetNoBackupFlag(MonoString* path)
{
    const EngineString text = ScriptingStringToStdString(path);
    IncludePathInBackup(std::string_view(text.data(), text.size()));
}
MonoString* iPhone_get_vendorIdentifier() { return ScriptStringNewUTF8(GetVendorIdentifierEntry()); }
MonoString* iPhone_get_advertisingIdentifier() { return ScriptStringNewUTF8(GetAdvertisingIdentifierEntry()); }
bool iPhone_get_advertisingTrackingEnabled() { return GetAdvertisingTrackingEnabledEntry(); }

const InternalCallRow kHandheldRows[] = {
    {"QortaEngine.Handheld::Vibrate", (const void*)&Handheld_Vibrate},
    {"QortaEngine.Handheld::get_use32BitDisplayBuffer", (const void*)&Handheld_get_use32BitDisplayBuffer},
    {"QortaEngine.Handheld::set_use32BitDisplayBuffer", (const void*)&Handheld_set_use32BitDisplayBuffer},
    {"QortaEngine.Handheld::SetActivityIndicatorStyleImpl", (const void*)&Handheld_SetActivityIndicatorStyleImpl},
    {"QortaEngine.Handheld::GetActivityIndicatorStyle", (const void*)&Handheld_GetActivityIndicatorStyle},
    {"QortaEngine.Handheld::StartActivityIndicator", (const void*)&Handheld_StartActivityIndicator},
    {"QortaEngine.Handheld::StopActivityIndicator", (const void*)&Handheld_StopActivityIndicator},
    {"QortaEngine.Handheld::ClearShaderCache", (const void*)&Handheld_ClearShaderCache},
    {"QortaEngine.iPhone::get_generation", (const void*)&iPhone_get_generation},
    {"QortaEngine.iPhone::SetNoBackupFlag", (const void*)&iPhone_SetNoBackupFlag},
    {"QortaEngine.iPhone::ResetNoBackupFlag", (const void*)&iPhone_ResetNoBackupFlag},
    {"QortaEngine.iPhone::get_vendorIdentifier", (const void*)&iPhone_get_vendorIdentifier},
    {"QortaEngine.iPhone::get_advertisingIdentifier", (const void*)&iPhone_get_advertisingIdentifier},
    {"QortaEngine.iPhone::get_advertisingTrackingEnabled", (const void*)&iPhone_get_advertisingTrackingEnabled},
};
} // namespace

InternalCallGroup HandheldBindingRows() { return MakeInternalCallGroup(kHandheldRows); }
