// Internal calls of the managed LayerMask, SystemInfo, ScriptableObject,
// Profiler and RuntimeUndo classes and of the internal Reproduction class.
// SystemInfo answers from the graphics device's capabilities and the device's
// own answers; the profiler is absent from the player.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scripting/ScriptableObjectCreation.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstdint>
#include <string>

namespace
{
// A layer outside 0..31 is logged by the tag manager and reads as "".
MonoString* LayerMask_LayerToName(int layer)
{
    const char* name = TagManager::LayerIndexToName((uint32_t)layer);
    return ScriptStringNewUTF8(name != nullptr ? name : "");
}

int LayerMask_NameToLayer(MonoString* layerName)
{
    return TagManager::LayerNameToIndex(ScriptingStringToStdString(layerName).c_str());
}

MonoString* NewString(const std::string& text) { return ScriptStringNewLen(text.data(), (int)text.size()); }

const GfxCaps& Caps() { return GetGfxCaps(); }

MonoString* SystemInfo_get_operatingSystem() { return ScriptStringNewUTF8(OperatingSystemString()); }
MonoString* SystemInfo_get_processorType() { return NewString(ProcessorTypeString()); }
int SystemInfo_get_processorCount() { return ProcessorCount(); }
int SystemInfo_get_systemMemorySize() { return SystemMemoryMB(); }
int SystemInfo_get_graphicsMemorySize() { return (int)Caps().graphicsMemoryMB; }
MonoString* SystemInfo_get_graphicsDeviceName() { return NewString(Caps().rendererName); }
MonoString* SystemInfo_get_graphicsDeviceVendor() { return NewString(Caps().vendorName); }
MonoString* SystemInfo_get_graphicsDeviceVersion() { return NewString(Caps().versionText); }
int SystemInfo_get_graphicsDeviceID() { return (int)Caps().deviceID; }
int SystemInfo_get_graphicsDeviceVendorID() { return (int)Caps().vendorID; }
int SystemInfo_get_graphicsShaderLevel() { return Caps().graphicsShaderLevel; }
int SystemInfo_get_graphicsPixelFillrate() { return -1; }
bool SystemInfo_get_supportsShadows()
{
    return RenderTexturesEnabled() && Caps().supportsRenderTextureFormat[kRTFormatDepth] != 0 && SupportsShadows();
}
bool SystemInfo_get_supportsRenderTextures() { return RenderTexturesEnabled(); }
bool SystemInfo_get_supportsRenderToCubemap() { return RenderTexturesEnabled() && Caps().hasRenderToCubeMap != 0; }
bool SystemInfo_get_supportsImageEffects() { return RenderTexturesEnabled() && Caps().npotRenderTextureLevel > 0; }
bool SystemInfo_get_supports3DTextures() { return Caps().has3DTextures != 0; }
// Neither compute shaders nor instancing exist on the devices' graphics APIs.
bool SystemInfo_get_supportsComputeShaders() { return false; }
bool SystemInfo_get_supportsInstancing() { return false; }
bool SystemInfo_get_supportsSparseTextures() { return Caps().hasSparseTextures != 0; }
bool SystemInfo_get_supportsStencil() { return Caps().hasStencil != 0; }
int SystemInfo_get_supportedRenderTargetCount() { return RenderTexturesEnabled() ? Caps().maxRenderTargets : 0; }
bool SystemInfo_get_supportsVertexPrograms() { return true; }
bool SystemInfo_SupportsRenderTextureFormat(int format)
{
    if (format >= kGfxCapsRenderTextureFormatCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"), false);
    return format >= 0 && RenderTexturesEnabled() && Caps().supportsRenderTextureFormat[format] != 0;
}
int SystemInfo_get_npotSupport() { return Caps().npotLevel; }
MonoString* SystemInfo_get_deviceUniqueIdentifier() { return ScriptStringNewUTF8(DeviceIdentifierEntry()); }
MonoString* SystemInfo_get_deviceName() { return ScriptStringNewUTF8(DeviceNameEntry()); }
MonoString* SystemInfo_get_deviceModel() { return ScriptStringNewUTF8(DeviceModelString()); }
bool SystemInfo_get_supportsAccelerometer() { return true; }
bool SystemInfo_get_supportsLocationService() { return true; }
bool SystemInfo_get_supportsGyroscope() { return IsGyroAvailableEntry(); }
// Every device the player runs on can vibrate.
bool SystemInfo_get_supportsVibration() { return true; }
int SystemInfo_get_deviceType() { return 1; }
int SystemInfo_get_maxTextureSize() { return Caps().maxTextureSize; }

void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self) { CreateScriptableObjectForManagedInstance(self); }
// Nothing is recorded; the object only has to exist.
void ScriptableObject_INTERNAL_CALL_SetDirty(MonoObject* self) { (void)ScriptingObjectToMonoBehaviourChecked(self); }
MonoObject* ScriptableObject_CreateInstance(MonoString* className)
{
    return CreateScriptableObjectByName(ScriptingStringToStdString(className).c_str());
}
MonoObject* ScriptableObject_CreateInstanceFromType(MonoObject* type) { return CreateScriptableObjectFromType(type); }

const char* const kNoProfiler = "Profiler is not supported in this build";
bool Profiler_get_false() { return false; }
MonoString* Profiler_get_logFile() { return nullptr; }
void Profiler_set_logFile(MonoString*) { LogString(kLogModeError, kNoProfiler); }
void Profiler_set_flag(bool) { LogString(kLogModeError, kNoProfiler); }
void Profiler_AddFramesFromFile(MonoString*) {}
void Profiler_BeginSample(MonoString*) {}
void Profiler_BeginSampleOnly(MonoString*) {}
void Profiler_EndSample() {}
uint32_t Profiler_get_usedHeapSize() { return 0; }
int Profiler_GetRuntimeMemorySize(MonoObject*) { return 0; }
uint32_t Profiler_GetMonoZero() { return 0; }
uint32_t Profiler_GetTotalAllocatedMemory() { return (uint32_t)AllocatorRouterInstance()->TotalUsedBytes(); }
uint32_t Profiler_GetTotalReservedMemory() { return (uint32_t)AllocatorRouterInstance()->TotalReservedBytes(); }
uint32_t Profiler_GetTotalUnusedReservedMemory()
{
    AllocatorRouter* router = AllocatorRouterInstance();
    return (uint32_t)router->TotalReservedBytes() - (uint32_t)router->TotalUsedBytes();
}

void Reproduction_CaptureScreenshot()
{
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("This method only works with internal development builds."));
}

void RuntimeUndo_SetTransformParent(MonoObject*, MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObject(MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObjects(MonoArray*, MonoString*) {}

const InternalCallRow kSystemInfoRows[] = {
    {"QortaEngine.LayerMask::LayerToName", (const void*)&LayerMask_LayerToName},
    {"QortaEngine.LayerMask::NameToLayer", (const void*)&LayerMask_NameToLayer},
    {"QortaEngine.SystemInfo::get_operatingSystem", (const void*)&SystemInfo_get_operatingSystem},
    {"QortaEngine.SystemInfo::get_processorType", (const void*)&SystemInfo_get_processorType},
    {"QortaEngine.SystemInfo::get_processorCount", (const void*)&SystemInfo_get_processorCount},
    {"QortaEngine.SystemInfo::get_systemMemorySize", (const void*)&SystemInfo_get_systemMemorySize},
    {"QortaEngine.SystemInfo::get_graphicsMemorySize", (const void*)&SystemInfo_get_graphicsMemorySize},
    {"QortaEngine.SystemInfo::get_graphicsDeviceName", (const void*)&SystemInfo_get_graphicsDeviceName},
    {"QortaEngine.SystemInfo::get_graphicsDeviceVendor", (const void*)&SystemInfo_get_graphicsDeviceVendor},
    {"QortaEngine.SystemInfo::get_graphicsDeviceVersion", (const void*)&SystemInfo_get_graphicsDeviceVersion},
    {"QortaEngine.SystemInfo::get_graphicsDeviceID", (const void*)&SystemInfo_get_graphicsDeviceID},
    {"QortaEngine.SystemInfo::get_graphicsDeviceVendorID", (const void*)&SystemInfo_get_graphicsDeviceVendorID},
    {"QortaEngine.SystemInfo::get_graphicsShaderLevel", (const void*)&SystemInfo_get_graphicsShaderLevel},
    {"QortaEngine.SystemInfo::get_graphicsPixelFillrate", (const void*)&SystemInfo_get_graphicsPixelFillrate},
    {"QortaEngine.SystemInfo::get_supportsShadows", (const void*)&SystemInfo_get_supportsShadows},
    {"QortaEngine.SystemInfo::get_supportsRenderTextures", (const void*)&SystemInfo_get_supportsRenderTextures},
    {"QortaEngine.SystemInfo::get_supportsRenderToCubemap", (const void*)&SystemInfo_get_supportsRenderToCubemap},
    {"QortaEngine.SystemInfo::get_supportsImageEffects", (const void*)&SystemInfo_get_supportsImageEffects},
    {"QortaEngine.SystemInfo::get_supports3DTextures", (const void*)&SystemInfo_get_supports3DTextures},
    {"QortaEngine.SystemInfo::get_supportsComputeShaders", (const void*)&SystemInfo_get_supportsComputeShaders},
    {"QortaEngine.SystemInfo::get_supportsInstancing", (const void*)&SystemInfo_get_supportsInstancing},
    {"QortaEngine.SystemInfo::get_supportsSparseTextures", (const void*)&SystemInfo_get_supportsSparseTextures},
    {"QortaEngine.SystemInfo::get_supportsStencil", (const void*)&SystemInfo_get_supportsStencil},
    {"QortaEngine.SystemInfo::get_supportedRenderTargetCount", (const void*)&SystemInfo_get_supportedRenderTargetCount},
    {"QortaEngine.SystemInfo::get_supportsVertexPrograms", (const void*)&SystemInfo_get_supportsVertexPrograms},
    {"QortaEngine.SystemInfo::SupportsRenderTextureFormat", (const void*)&SystemInfo_SupportsRenderTextureFormat},
    {"QortaEngine.SystemInfo::get_npotSupport", (const void*)&SystemInfo_get_npotSupport},
    {"QortaEngine.SystemInfo::get_deviceUniqueIdentifier", (const void*)&SystemInfo_get_deviceUniqueIdentifier},
    {"QortaEngine.SystemInfo::get_deviceName", (const void*)&SystemInfo_get_deviceName},
    {"QortaEngine.SystemInfo::get_deviceModel", (const void*)&SystemInfo_get_deviceModel},
    {"QortaEngine.SystemInfo::get_supportsAccelerometer", (const void*)&SystemInfo_get_supportsAccelerometer},
    {"QortaEngine.SystemInfo::get_supportsLocationService", (const void*)&SystemInfo_get_supportsLocationService},
    {"QortaEngine.SystemInfo::get_supportsGyroscope", (const void*)&SystemInfo_get_supportsGyroscope},
    {"QortaEngine.SystemInfo::get_supportsVibration", (const void*)&SystemInfo_get_supportsVibration},
    {"QortaEngine.SystemInfo::get_deviceType", (const void*)&SystemInfo_get_deviceType},
    {"QortaEngine.SystemInfo::get_maxTextureSize", (const void*)&SystemInfo_get_maxTextureSize},
    {"QortaEngine.ScriptableObject::Internal_CreateScriptableObject", (const void*)&ScriptableObject_Internal_CreateScriptableObject},
    {"QortaEngine.ScriptableObject::INTERNAL_CALL_SetDirty", (const void*)&ScriptableObject_INTERNAL_CALL_SetDirty},
    {"QortaEngine.ScriptableObject::CreateInstance", (const void*)&ScriptableObject_CreateInstance},
    {"QortaEngine.ScriptableObject::CreateInstanceFromType", (const void*)&ScriptableObject_CreateInstanceFromType},
    {"QortaEngine.Profiler::get_supported", (const void*)&Profiler_get_false},
    {"QortaEngine.Profiler::get_logFile", (const void*)&Profiler_get_logFile},
    {"QortaEngine.Profiler::set_logFile", (const void*)&Profiler_set_logFile},
    {"QortaEngine.Profiler::get_enableBinaryLog", (const void*)&Profiler_get_false},
    {"QortaEngine.Profiler::set_enableBinaryLog", (const void*)&Profiler_set_flag},
    {"QortaEngine.Profiler::get_enabled", (const void*)&Profiler_get_false},
    {"QortaEngine.Profiler::set_enabled", (const void*)&Profiler_set_flag},
    {"QortaEngine.Profiler::AddFramesFromFile", (const void*)&Profiler_AddFramesFromFile},
    {"QortaEngine.Profiler::BeginSample", (const void*)&Profiler_BeginSample},
    {"QortaEngine.Profiler::BeginSampleOnly", (const void*)&Profiler_BeginSampleOnly},
    {"QortaEngine.Profiler::EndSample", (const void*)&Profiler_EndSample},
    {"QortaEngine.Profiler::get_usedHeapSize", (const void*)&Profiler_get_usedHeapSize},
    {"QortaEngine.Profiler::GetRuntimeMemorySize", (const void*)&Profiler_GetRuntimeMemorySize},
    {"QortaEngine.Profiler::GetMonoHeapSize", (const void*)&Profiler_GetMonoZero},
    {"QortaEngine.Profiler::GetMonoUsedSize", (const void*)&Profiler_GetMonoZero},
    {"QortaEngine.Profiler::GetTotalAllocatedMemory", (const void*)&Profiler_GetTotalAllocatedMemory},
    {"QortaEngine.Profiler::GetTotalReservedMemory", (const void*)&Profiler_GetTotalReservedMemory},
    {"QortaEngine.Profiler::GetTotalUnusedReservedMemory", (const void*)&Profiler_GetTotalUnusedReservedMemory},
    {"QortaEngineInternal.Reproduction::CaptureScreenshot", (const void*)&Reproduction_CaptureScreenshot},
    {"QortaEngine.RuntimeUndo::SetTransformParent", (const void*)&RuntimeUndo_SetTransformParent},
    {"QortaEngine.RuntimeUndo::RecordObject", (const void*)&RuntimeUndo_RecordObject},
    {"QortaEngine.RuntimeUndo::RecordObjects", (const void*)&RuntimeUndo_RecordObjects},
};
} // namespace

InternalCallGroup SystemInfoBindingRows() { return MakeInternalCallGroup(kSystemInfoRows); }
