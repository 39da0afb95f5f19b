// Internal calls through which the managed tests of the device, bundle and
// renderer bindings look at engine state that scripts cannot read.
#include "managed/host/TestInternalCalls.h"

#include "platform/ios/DeviceCrashReporter.h"
#include "platform/audio/AudioKitRecord.h"
#include "platform/ios/DeviceSystemSound.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/ios/CrashReports.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/render/LODGroup.h"
#include "runtime/scene/animation/AnimationBinding.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/ScreenManagerIPhone.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "testing/AudioTestEncoders.h"
#include "testing/PngTestImage.h"

#include <atomic>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/object.h>

namespace
{
// The line's stored start and end colours as "rgba" words.
void LineColorWords(MonoObject* line, uint32_t* start, uint32_t* end)
{
    LineRenderer* renderer = ScriptingObjectTo<LineRenderer>(line, kClassLineRenderer);
    *start = renderer != nullptr ? renderer->GetParameters().startColor : 0;
    *end = renderer != nullptr ? renderer->GetParameters().endColor : 0;
}

// A report saved by the device's crash reporter in the report folder.
bool WriteCrashReport(MonoString* name, MonoString* body, bool hasTimestamp, double timestamp)
{
    DeviceCrashReport report;
    const EngineString text = ScriptingStringToStdString(body);
    report.body.assign(text.data(), text.size());
    report.hasTimestamp = hasTimestamp;
    report.timestamp = timestamp;
    const EngineString path = CrashReportFolder() + "/" + ScriptingStringToStdString(name);
    return DeviceCrashReporter::Save(std::string(path.data(), path.size()), report);
}

MonoString* CrashReportFolderPath()
{
    const EngineString folder = CrashReportFolder();
    return ScriptStringNewLen(folder.data(), (int)folder.size());
}

// The group's level heights, in order.
MonoArray* LODHeights(MonoObject* group)
{
    LODGroup* lods = ScriptingObjectTo<LODGroup>(group, kClassLODGroup);
    const int count = lods != nullptr ? lods->GetLODCount() : 0;
    MonoArray* heights = ScriptArrayNew(mono_get_single_class(), (int)sizeof(float), count);
    for (int i = 0; i < count; ++i)
        *static_cast<float*>(ScriptArrayElementAddress(heights, i, sizeof(float))) = lods->GetLODs()[(size_t)i].screenRelativeHeight;
    return heights;
}

// The registered binding of the behaviour-enabled type, as clips use it.
bool BindsBehaviourProperty(MonoString* name, bool objectReference)
{
    IAnimationBinding* binding = AnimationBindingRegistryInstance().GetBinding(kBindingTypeBehaviourEnabled);
    GenericBinding generic;
    const EngineString text = ScriptingStringToStdString(name);
    return binding != nullptr && binding->ParseAttribute(text.c_str(), objectReference, generic);
}

// Writes value through the binding and reads the flag back (-1 without a binding).
float AnimateBehaviourEnabled(MonoObject* behaviour, float value)
{
    IAnimationBinding* binding = AnimationBindingRegistryInstance().GetBinding(kBindingTypeBehaviourEnabled);
    Object* target = ScriptingObjectToObject(behaviour);
    if (binding == nullptr || target == nullptr)
        return -1.0f;
    CurveTarget curve;
    if (binding->Resolve(*target, GenericBinding(), curve) != kBoundValueBool)
        return -1.0f;
    binding->WriteFloat(curve, value);
    return binding->ReadFloat(curve);
}

// A script asset for the type's class, known to the scripting manager by its
// class name (once per class).
bool RegisterScriptOfType(MonoReflectionType* type)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* klass = mono_class_from_mono_type(mono_reflection_type_get_type(type));
    if (manager == nullptr || klass == nullptr)
        return false;
    if (manager->FindScriptByClass(klass) != nullptr)
        return true;
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
    const std::string assembly = std::string(mono_image_get_name(mono_class_get_image(klass))) + ".dll";
    script->Init(EngineString(), mono_class_get_name(klass), mono_class_get_namespace(klass), assembly.c_str(), false);
    script->RebuildFromClass(klass);
    manager->RegisterScript(script);
    return script->GetClass() == klass;
}

// An RGBA PNG written by libpng, rows top first.
MonoArray* EncodeTestPng(int width, int height, MonoArray* rgba)
{
    std::vector<std::vector<uint8_t>> rows((size_t)height);
    const uint8_t* texels = static_cast<const uint8_t*>(ScriptArrayElementAddress(rgba, 0, 1));
    for (int y = 0; y < height; ++y)
        rows[(size_t)y].assign(texels + (size_t)y * width * 4, texels + (size_t)(y + 1) * width * 4);
    const std::vector<uint8_t> file = WriteTestPng(PngSpec(width, height, 8, PNG_COLOR_TYPE_RGBA), rows);
    return ScriptByteArrayNew(file.data(), file.size());
}

// A second of a 440 Hz mono tone as Ogg Vorbis.
MonoArray* EncodeTestOgg()
{
    std::vector<float> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * (float)i / 22050.0f);
    const std::string file = EncodeOggVorbis(samples, 1, 22050);
    return ScriptByteArrayNew(file.data(), file.size());
}

// Level-0 texels of the texture as "rgba" words, bottom row first; null when unreadable.
MonoArray* TextureTexelWords(MonoObject* texture, int* width, int* height)
{
    Texture2D* image = ScriptingObjectTo<Texture2D>(texture, kClassTexture2D);
    *width = image != nullptr ? image->ReadDataWidth() : 0;
    *height = image != nullptr ? image->ReadDataHeight() : 0;
    std::vector<ColorRGBA32> texels((size_t)(*width) * (size_t)(*height));
    if (image == nullptr || !image->GetPixels32(0, texels.data()))
        return nullptr;
    MonoArray* words = ScriptArrayNew(mono_get_uint32_class(), 4, (int)texels.size());
    for (size_t i = 0; i < texels.size(); ++i)
        *static_cast<uint32_t*>(ScriptArrayElementAddress(words, (int)i, 4)) = texels[i].GetUInt32();
    return words;
}

// An audio manager whose kit renders nowhere (on), or none (off); true when
// the kit runs after the call.
// The audio manager over a kit with the given output, made when there is
// none; false when its kit did not start.
bool StartAudio(qaudio::OutputType output)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr)
    {
        AudioManager::SetKitOutput(output);
        manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kAudioManagerSlot, manager);
        manager->AwakeAfterLoad(kDidLoadFromDisk);
    }
    return manager->IsKitStarted();
}

void StopAudio()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager != nullptr)
    {
        SetGlobalManagerSlot(kAudioManagerSlot, nullptr);
        Object::DestroyByInstanceID(manager->GetInstanceID());
    }
}

bool UseOfflineAudio(bool on)
{
    if (!on)
    {
        StopAudio();
        return false;
    }
    return StartAudio(qaudio::OUTPUTTYPE_NOSOUND_NRT);
}

// A kit that mixes on its own thread at the output's pace (no sound), whose
// stream thread reads ahead of the mix, as on a device. Any kit there before
// goes first; off leaves none and puts back the output chosen before.
bool UseRealTimeAudio(bool on)
{
    static qaudio::OutputType outputBefore = qaudio::OUTPUTTYPE_AUTODETECT;
    static bool realTime = false;
    StopAudio();
    if (!on)
    {
        if (realTime)
            AudioManager::SetKitOutput(outputBefore);
        realTime = false;
        return false;
    }
    if (!realTime)
        outputBefore = AudioManager::GetKitOutput();
    realTime = true;
    return StartAudio(qaudio::OUTPUTTYPE_NOSOUND);
}

// Record devices for the microphone tests: `count` devices named "Mic"
// playing a 441 Hz tone (none for 0); and offline mixing that moves the DSP
// clock after an audio update, so that recordings and scheduled starts advance.
void UseTestMicrophones(int count)
{
    if (count <= 0)
    {
        qaudio::SetRecordDevicesForTesting(nullptr);
        return;
    }
    std::vector<qaudio::RecordDeviceSpec> devices(static_cast<size_t>(count));
    for (auto& device : devices)
    {
        device.name = "Mic";
        device.toneHz = 441.0f;
    }
    qaudio::SetRecordDevicesForTesting(&devices);
}
void RenderAudio(int frames)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager != nullptr && manager->IsKitStarted() && frames > 0)
    {
        manager->Update();
        manager->GetSystem()->render(unsigned(frames));
    }
}

// How often the device vibrated so far.
int VibrationCount() { return DeviceSystemSound::PlayCount(DeviceSystemSound::kVibrate); }

bool CallUnhandledExceptionHandlerOnWorker()
{
    MonoClass* handler = GetEngineScriptClass("UnhandledExceptionHandler", true);
    MonoMethod* method = handler != nullptr ? mono_class_get_method_from_name(handler, "NativeUnhandledExceptionHandler", 0) : nullptr;
    if (method == nullptr)
        return false;
    static std::atomic<bool> returned;
    static MonoMethod* target;
    returned = false;
    target = method;
    Thread worker;
    worker.Start(
        [](void*) -> int {
            MonoThread* thread = ScriptAttachCurrentThread(mono_get_root_domain());
            MonoObject* exception = nullptr;
            mono_runtime_invoke(target, nullptr, nullptr, &exception);
            returned = exception == nullptr;
            ScriptDetachThread(thread);
            return 0;
        },
        nullptr);
    worker.Join(0);
    return returned;
}

// The scene and quality managers the render-settings tests read, made with
// their defaults (six quality levels, "Good" current) when missing.
void EnsureRenderManagers()
{
    for (int slot : {kQualitySettingsSlot, kRenderSettingsSlot, kLightmapSettingsSlot})
        if (!HasGlobalManager(slot))
            SetGlobalManagerSlot(slot, CreateManagerFromCode(slot));
}

// Player settings with their defaults while on (made when the host has none);
// off removes the ones made here, so later tests see the host as it was. They
// are held by instance ID: a test may have destroyed them, and settings made
// by someone else in their place are not ours to remove (a manager's end
// clears its own slot).
void UsePlayerSettings(bool on)
{
    static int sMadeID = 0;
    if (on && !HasGlobalManager(kPlayerSettingsSlot))
    {
        GameManager* made = CreateManagerFromCode(kPlayerSettingsSlot);
        if (made == nullptr)
            return;
        SetGlobalManagerSlot(kPlayerSettingsSlot, made);
        sMadeID = made->GetInstanceID();
    }
    else if (!on && sMadeID != 0)
    {
        if (Object* made = Object::InstanceIDToObjectNoLock(sMadeID))
            DestroyObjectNoChecks(made);
        sMadeID = 0;
    }
}

// What the shell reads when it makes the display buffer.
bool ShellUses32BitDisplayBuffer() { return GetUse32BitDisplayBuffer(); }

// A light-probe asset of count probes on the x axis, probe p's coefficients
// 27 p + j, without a tessellation.
MonoObject* NewLightProbes(int count)
{
    std::vector<Vector3f> positions;
    std::vector<LightProbeCoefficients> coefficients(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p)
    {
        positions.push_back(Vector3f(float(p), 0, 0));
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            coefficients[size_t(p)].sh[j] = float(p * kLightProbeCoefficientCount + j);
    }
    LightProbes* probes = static_cast<LightProbes*>(Object::CreateByClassID(kClassLightProbes, 0, kMemBaseObject, 0));
    probes->ResetToDefaults();
    probes->SetData(positions, coefficients, {}, std::vector<Vector3f>(size_t(count)), false);
    return GetOrCreateManagedWrapper(probes);
}

// Swaps the engine's screen manager between the device's and the base one
// (whose size is kept across the swap), with the device's screen state fresh.
void UseDeviceScreenManager(bool device)
{
    static int sBaseWidth, sBaseHeight;
    if (device)
    {
        sBaseWidth = ScreenManagerInstance().GetWidth();
        sBaseHeight = ScreenManagerInstance().GetHeight();
        ResetIPhoneScreenState();
        CreateScreenManager<ScreenManagerIPhone>();
        return;
    }
    CreateScreenManager<ScreenManager>().SetScreenSize(float(sBaseWidth), float(sBaseHeight));
}

// Stands in for the shell's answer of the device's dots per inch (the host
// has no shell); a negative value empties the slot again.
float sDeviceDpi = 0.0f;

void UseDeviceDpi(float dpi)
{
    sDeviceDpi = dpi;
    Registered<ScreenSlots>().DeviceDPI = dpi >= 0.0f ? +[] { return sDeviceDpi; } : nullptr;
}

// The size the device manager recorded, after its orientation swap.
void DeviceRequestedScreenSize(int* width, int* height)
{
    *width = GetIPhoneScreenState().requestedWidth;
    *height = GetIPhoneScreenState().requestedHeight;
}

int RequestedFullscreen() { return ScreenManagerInstance().GetRequestedFullscreen(); }

struct DeviceTestCall
{
    const char* name;
    const void* function;
};

const DeviceTestCall kDeviceTestCalls[] = {
    {"QortaEngine.Tests.DeviceTestCalls::LineColorWords", (const void*)LineColorWords},
    {"QortaEngine.Tests.DeviceTestCalls::UseDeviceDpi", (const void*)UseDeviceDpi},
    {"QortaEngine.Tests.DeviceTestCalls::WriteCrashReport", (const void*)WriteCrashReport},
    {"QortaEngine.Tests.DeviceTestCalls::CrashReportFolderPath", (const void*)CrashReportFolderPath},
    {"QortaEngine.Tests.DeviceTestCalls::LODHeights", (const void*)LODHeights},
    {"QortaEngine.Tests.DeviceTestCalls::BindsBehaviourProperty", (const void*)BindsBehaviourProperty},
    {"QortaEngine.Tests.DeviceTestCalls::AnimateBehaviourEnabled", (const void*)AnimateBehaviourEnabled},
    {"QortaEngine.Tests.DeviceTestCalls::RegisterScriptOfType", (const void*)RegisterScriptOfType},
    {"QortaEngine.Tests.DeviceTestCalls::EncodeTestPng", (const void*)EncodeTestPng},
    {"QortaEngine.Tests.DeviceTestCalls::EncodeTestOgg", (const void*)EncodeTestOgg},
    {"QortaEngine.Tests.DeviceTestCalls::TextureTexelWords", (const void*)TextureTexelWords},
    {"QortaEngine.Tests.DeviceTestCalls::UseOfflineAudio", (const void*)UseOfflineAudio},
    {"QortaEngine.Tests.DeviceTestCalls::UseRealTimeAudio", (const void*)UseRealTimeAudio},
    {"QortaEngine.Tests.DeviceTestCalls::VibrationCount", (const void*)VibrationCount},
    {"QortaEngine.Tests.MicrophoneTestCalls::UseTestMicrophones", (const void*)UseTestMicrophones},
    {"QortaEngine.Tests.MicrophoneTestCalls::RenderAudio", (const void*)RenderAudio},
    {"QortaEngine.Tests.DeviceTestCalls::CallUnhandledExceptionHandlerOnWorker", (const void*)CallUnhandledExceptionHandlerOnWorker},
    {"QortaEngine.Tests.DeviceTestCalls::EnsureRenderManagers", (const void*)EnsureRenderManagers},
    {"QortaEngine.Tests.DeviceTestCalls::UsePlayerSettings", (const void*)UsePlayerSettings},
    {"QortaEngine.Tests.DeviceTestCalls::ShellUses32BitDisplayBuffer", (const void*)ShellUses32BitDisplayBuffer},
    {"QortaEngine.Tests.DeviceTestCalls::NewLightProbes", (const void*)NewLightProbes},
    {"QortaEngine.Tests.DeviceTestCalls::UseDeviceScreenManager", (const void*)UseDeviceScreenManager},
    {"QortaEngine.Tests.DeviceTestCalls::DeviceRequestedScreenSize", (const void*)DeviceRequestedScreenSize},
    {"QortaEngine.Tests.DeviceTestCalls::RequestedFullscreen", (const void*)RequestedFullscreen},
};
} // namespace

void RegisterDeviceBindingTestCalls()
{
    for (const DeviceTestCall& call : kDeviceTestCalls)
        mono_add_internal_call(call.name, call.function);
}
