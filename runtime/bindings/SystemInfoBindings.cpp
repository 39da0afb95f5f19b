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
    // The cast turns a negative layer into a very large index, -1 into 4294967295, so it counts as
    // out of range just as 32 does.
    const char* name = TagManager::LayerIndexToName((uint32_t)layer);
    // A null name becomes an empty string, so scripts receive a string object and not null for a
    // layer without a name.
    return ScriptStringNewUTF8(name != nullptr ? name : "");
}

int LayerMask_NameToLayer(MonoString* layerName)
{
    // The converted string is a temporary that lives until the end of the full expression, so the
    // pointer from c_str() is valid for the lookup but must not be kept after it.
    return TagManager::LayerNameToIndex(ScriptingStringToStdString(layerName).c_str());
}

// Passes the length explicitly, so the text is not cut at an embedded zero byte. It serves the
// answers held as std::string; those that come as C strings go through ScriptStringNewUTF8
// instead.
MonoString* NewString(const std::string& text) { return ScriptStringNewLen(text.data(), (int)text.size()); }

// The capabilities are fetched again on each call and nothing is cached here, so the answers
// follow whatever the graphics layer currently holds.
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
// A fixed answer that reads no capability. Being negative, it cannot be mistaken for a measured
// rate.
int SystemInfo_get_graphicsPixelFillrate() { return -1; }
// Needs three things at once: render textures switched on, a depth render texture format to draw
// the shadow map into, and the shadow code's own agreement. Losing any one of them reports no
// shadows.
bool SystemInfo_get_supportsShadows()
{
    return RenderTexturesEnabled() && Caps().supportsRenderTextureFormat[kRTFormatDepth] != 0 && SupportsShadows();
}
// This switch also gates shadows, cubemap rendering, image effects, the render target count and
// the format query. When it is off they all report no support, whatever the device's capabilities
// say.
bool SystemInfo_get_supportsRenderTextures() { return RenderTexturesEnabled(); }
bool SystemInfo_get_supportsRenderToCubemap() { return RenderTexturesEnabled() && Caps().hasRenderToCubeMap != 0; }
// Image effects depend on non-power-of-two support for render textures, which is a separate level
// from the one for ordinary textures that get_npotSupport returns.
bool SystemInfo_get_supportsImageEffects() { return RenderTexturesEnabled() && Caps().npotRenderTextureLevel > 0; }
bool SystemInfo_get_supports3DTextures() { return Caps().has3DTextures != 0; }
bool SystemInfo_get_supportsComputeShaders() { return Caps().supportsComputeShaders != 0; }
// Instancing does not exist on the devices' graphics APIs.
bool SystemInfo_get_supportsInstancing() { return false; }
bool SystemInfo_get_supportsSparseTextures() { return Caps().hasSparseTextures != 0; }
bool SystemInfo_get_supportsStencil() { return Caps().hasStencil != 0; }
// Reports 0 while render textures are off, even if the device itself allows several targets.
int SystemInfo_get_supportedRenderTargetCount() { return RenderTexturesEnabled() ? Caps().maxRenderTargets : 0; }
bool SystemInfo_get_supportsVertexPrograms() { return true; }
// The two ends of the range are treated differently. A format equal to or above the count raises
// an exception, while a negative one, such as -1, just answers false.
bool SystemInfo_SupportsRenderTextureFormat(int format)
{
    if (format >= kGfxCapsRenderTextureFormatCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat"), false);
    // The sign test has to come first: short-circuiting keeps a negative format from being used as
    // an array index. The upper end was already ruled out above.
    return format >= 0 && RenderTexturesEnabled() && Caps().supportsRenderTextureFormat[format] != 0;
}
int SystemInfo_get_npotSupport() { return Caps().npotLevel; }
MonoString* SystemInfo_get_deviceUniqueIdentifier() { return ScriptStringNewUTF8(DeviceIdentifierEntry()); }
MonoString* SystemInfo_get_deviceName() { return ScriptStringNewUTF8(DeviceNameEntry()); }
MonoString* SystemInfo_get_deviceModel() { return ScriptStringNewUTF8(DeviceModelString()); }
bool SystemInfo_get_supportsAccelerometer() { return true; }
bool SystemInfo_get_supportsLocationService() { return true; }
// Unlike the accelerometer and location answers, which are constant, this one is asked of the
// device on each call.
bool SystemInfo_get_supportsGyroscope() { return IsGyroAvailableEntry(); }
// Every device the player runs on can vibrate.
bool SystemInfo_get_supportsVibration() { return true; }
int SystemInfo_get_deviceType() { return 1; }
int SystemInfo_get_maxTextureSize() { return Caps().maxTextureSize; }

// Works on a managed object that already exists and gives it its native side. CreateInstance and
// CreateInstanceFromType below start from a class name or a type instead and return the managed
// object.
void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self) { CreateScriptableObjectForManagedInstance(self); }
// Nothing is recorded; the object only has to exist.
void ScriptableObject_INTERNAL_CALL_SetDirty(MonoObject* self) { (void)ScriptingObjectToMonoBehaviourChecked(self); }
MonoObject* ScriptableObject_CreateInstance(MonoString* className)
{
    // As in NameToLayer, the temporary string lives just long enough for this call.
    return CreateScriptableObjectByName(ScriptingStringToStdString(className).c_str());
}
MonoObject* ScriptableObject_CreateInstanceFromType(MonoObject* type) { return CreateScriptableObjectFromType(type); }

// Shared by the profiler setters, which report it as a log error rather than an exception, so a
// script that sets a profiler property carries on running.
const char* const kNoProfiler = "Profiler is not supported in this build";
// One function backs three managed getters: supported, enableBinaryLog and enabled. Giving any of
// them a real answer means first giving it a function and a table row of its own.
bool Profiler_get_false() { return false; }
// Stays null even after set_logFile, since the setter stores nothing.
MonoString* Profiler_get_logFile() { return nullptr; }
void Profiler_set_logFile(MonoString*) { LogString(kLogModeError, kNoProfiler); }
// Backs the setters of both enabled and enableBinaryLog. The value is ignored, so switching the
// profiler off logs the error just as switching it on does.
void Profiler_set_flag(bool) { LogString(kLogModeError, kNoProfiler); }
void Profiler_AddFramesFromFile(MonoString*) {}
// The sampling calls do nothing and, unlike the setters, log nothing. Scripts often leave them in
// code that runs every frame, where a message per call would flood the log. Begin and end calls
// are not matched against each other either.
void Profiler_BeginSample(MonoString*) {}
void Profiler_BeginSampleOnly(MonoString*) {}
void Profiler_EndSample() {}
uint32_t Profiler_get_usedHeapSize() { return 0; }
int Profiler_GetRuntimeMemorySize(MonoObject*) { return 0; }
// Answers for both GetMonoHeapSize and GetMonoUsedSize, so a zero from either says nothing about
// the managed heap.
uint32_t Profiler_GetMonoZero() { return 0; }
// This total and the reserved one below are real figures from the allocator router, unlike the
// constant answers around them. They are narrowed to the 32 bits of the managed result.
uint32_t Profiler_GetTotalAllocatedMemory() { return (uint32_t)AllocatorRouterInstance()->TotalUsedBytes(); }
uint32_t Profiler_GetTotalReservedMemory() { return (uint32_t)AllocatorRouterInstance()->TotalReservedBytes(); }
uint32_t Profiler_GetTotalUnusedReservedMemory()
{
    AllocatorRouter* router = AllocatorRouterInstance();
    // Both totals are narrowed before subtracting, and unsigned arithmetic wraps, so the
    // difference stays right as long as it fits in 32 bits. Totals of 5 GiB reserved and 4.5 GiB
    // used narrow to 1 GiB and 0.5 GiB, and the result is still 0.5 GiB.
    return (uint32_t)router->TotalReservedBytes() - (uint32_t)router->TotalUsedBytes();
}

// Raises on every call and captures nothing; the managed caller sees the exception as the only
// result.
void Reproduction_CaptureScreenshot()
{
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("This method only works with internal development builds."));
}

// The undo calls accept their arguments and do nothing. In particular, SetTransformParent does not
// change the parent. They exist so that the managed methods have a native function to bind to.
void RuntimeUndo_SetTransformParent(MonoObject*, MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObject(MonoObject*, MonoString*) {}
void RuntimeUndo_RecordObjects(MonoArray*, MonoString*) {}

// Binds each managed name to its native function. Mono does not compare the signatures of internal
// calls, so parameters and return type must be kept equal to the managed declaration by hand; a
// mismatch shows up only at run time. The names are spelled out because several rows share one
// function, for example Profiler_get_false.
const InternalCallRow kSystemInfoRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.LayerMask::LayerToName", &LayerMask_LayerToName),
    INTERNAL_CALL_ROW("QortaEngine.LayerMask::NameToLayer", &LayerMask_NameToLayer),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_operatingSystem", &SystemInfo_get_operatingSystem),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_processorType", &SystemInfo_get_processorType),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_processorCount", &SystemInfo_get_processorCount),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_systemMemorySize", &SystemInfo_get_systemMemorySize),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsMemorySize", &SystemInfo_get_graphicsMemorySize),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsDeviceName", &SystemInfo_get_graphicsDeviceName),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsDeviceVendor", &SystemInfo_get_graphicsDeviceVendor),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsDeviceVersion", &SystemInfo_get_graphicsDeviceVersion),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsDeviceID", &SystemInfo_get_graphicsDeviceID),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsDeviceVendorID", &SystemInfo_get_graphicsDeviceVendorID),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfo_get_graphicsShaderLevel),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_graphicsPixelFillrate", &SystemInfo_get_graphicsPixelFillrate),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsShadows", &SystemInfo_get_supportsShadows),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsRenderTextures", &SystemInfo_get_supportsRenderTextures),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsRenderToCubemap", &SystemInfo_get_supportsRenderToCubemap),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsImageEffects", &SystemInfo_get_supportsImageEffects),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supports3DTextures", &SystemInfo_get_supports3DTextures),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsComputeShaders", &SystemInfo_get_supportsComputeShaders),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsInstancing", &SystemInfo_get_supportsInstancing),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsSparseTextures", &SystemInfo_get_supportsSparseTextures),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsStencil", &SystemInfo_get_supportsStencil),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportedRenderTargetCount", &SystemInfo_get_supportedRenderTargetCount),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsVertexPrograms", &SystemInfo_get_supportsVertexPrograms),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::SupportsRenderTextureFormat", &SystemInfo_SupportsRenderTextureFormat),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_npotSupport", &SystemInfo_get_npotSupport),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_deviceUniqueIdentifier", &SystemInfo_get_deviceUniqueIdentifier),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_deviceName", &SystemInfo_get_deviceName),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_deviceModel", &SystemInfo_get_deviceModel),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsAccelerometer", &SystemInfo_get_supportsAccelerometer),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsLocationService", &SystemInfo_get_supportsLocationService),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsGyroscope", &SystemInfo_get_supportsGyroscope),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_supportsVibration", &SystemInfo_get_supportsVibration),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_deviceType", &SystemInfo_get_deviceType),
    INTERNAL_CALL_ROW("QortaEngine.SystemInfo::get_maxTextureSize", &SystemInfo_get_maxTextureSize),
    INTERNAL_CALL_ROW("QortaEngine.ScriptableObject::Internal_CreateScriptableObject", &ScriptableObject_Internal_CreateScriptableObject),
    INTERNAL_CALL_ROW("QortaEngine.ScriptableObject::INTERNAL_CALL_SetDirty", &ScriptableObject_INTERNAL_CALL_SetDirty),
    INTERNAL_CALL_ROW("QortaEngine.ScriptableObject::CreateInstance", &ScriptableObject_CreateInstance),
    INTERNAL_CALL_ROW("QortaEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CreateInstanceFromType),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::get_supported", &Profiler_get_false),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::get_logFile", &Profiler_get_logFile),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::set_logFile", &Profiler_set_logFile),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::get_enableBinaryLog", &Profiler_get_false),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::set_enableBinaryLog", &Profiler_set_flag),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::get_enabled", &Profiler_get_false),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::set_enabled", &Profiler_set_flag),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::AddFramesFromFile", &Profiler_AddFramesFromFile),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::BeginSample", &Profiler_BeginSample),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::BeginSampleOnly", &Profiler_BeginSampleOnly),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::EndSample", &Profiler_EndSample),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::get_usedHeapSize", &Profiler_get_usedHeapSize),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetRuntimeMemorySize", &Profiler_GetRuntimeMemorySize),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetMonoHeapSize", &Profiler_GetMonoZero),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetMonoUsedSize", &Profiler_GetMonoZero),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetTotalAllocatedMemory", &Profiler_GetTotalAllocatedMemory),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetTotalReservedMemory", &Profiler_GetTotalReservedMemory),
    INTERNAL_CALL_ROW("QortaEngine.Profiler::GetTotalUnusedReservedMemory", &Profiler_GetTotalUnusedReservedMemory),
    INTERNAL_CALL_ROW("QortaEngineInternal.Reproduction::CaptureScreenshot", &Reproduction_CaptureScreenshot),
    INTERNAL_CALL_ROW("QortaEngine.RuntimeUndo::SetTransformParent", &RuntimeUndo_SetTransformParent),
    INTERNAL_CALL_ROW("QortaEngine.RuntimeUndo::RecordObject", &RuntimeUndo_RecordObject),
    INTERNAL_CALL_ROW("QortaEngine.RuntimeUndo::RecordObjects", &RuntimeUndo_RecordObjects),
};
} // namespace

// Sits outside the unnamed namespace so that other code can link to it; the functions and the
// table above are reachable only through the group it returns.
InternalCallGroup SystemInfoBindingRows() { return MakeInternalCallGroup(kSystemInfoRows); }
