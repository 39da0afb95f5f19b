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
    INTERNAL_CALL_ROW("QortaEngine.Handheld::Vibrate", &Handheld_Vibrate),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::get_use32BitDisplayBuffer", &Handheld_get_use32BitDisplayBuffer),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::set_use32BitDisplayBuffer", &Handheld_set_use32BitDisplayBuffer),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::SetActivityIndicatorStyleImpl", &Handheld_SetActivityIndicatorStyleImpl),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::GetActivityIndicatorStyle", &Handheld_GetActivityIndicatorStyle),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::StartActivityIndicator", &Handheld_StartActivityIndicator),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::StopActivityIndicator", &Handheld_StopActivityIndicator),
    INTERNAL_CALL_ROW("QortaEngine.Handheld::ClearShaderCache", &Handheld_ClearShaderCache),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_generation", &iPhone_get_generation),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::SetNoBackupFlag", &iPhone_SetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::ResetNoBackupFlag", &iPhone_ResetNoBackupFlag),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_vendorIdentifier", &iPhone_get_vendorIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_advertisingIdentifier", &iPhone_get_advertisingIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.iPhone::get_advertisingTrackingEnabled", &iPhone_get_advertisingTrackingEnabled),
};
} // namespace

InternalCallGroup HandheldBindingRows() { return MakeInternalCallGroup(kHandheldRows); }
