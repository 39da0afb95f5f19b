// The UI kit tests' calls: a short tone clip to play, and what a source
// was asked to play one-shot.
#include "managed/host/TestInternalCalls.h"
#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "testing/AudioTestEncoders.h"

#include <cmath>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
// A tenth of a second of a 440 Hz mono tone, decoded into a run-time clip;
// null when the audio kit does not run.
MonoObject* NewToneClip()
{
    std::vector<float> samples(2205);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * (float)i / 22050.0f);
    const std::string file = EncodeOggVorbis(samples, 1, 22050);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->InitFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (clip->GetSound() == nullptr)
    {
        Object::DestroyByInstanceID(clip->GetInstanceID());
        return nullptr;
    }
    return GetOrCreateManagedWrapper(clip);
}

// The volume scales of the source's one-shots still playing, oldest first.
MonoArray* OneShotVolumes(MonoObject* source)
{
    AudioSource* audio = ScriptingObjectTo<AudioSource>(source, kClassAudioSource);
    std::vector<float> scales;
    if (audio != nullptr)
        for (const AudioSource::OneShot& shot : audio->GetOneShots())
            scales.push_back(shot.volumeScale);
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), scales.size());
    for (size_t i = 0; i < scales.size(); ++i)
        mono_array_set(array, float, i, scales[i]);
    return array;
}

struct UiKitToolsTestCall
{
    const char* name;
    const void* function;
};

const UiKitToolsTestCall kUiKitToolsTestCalls[] = {
    {"QortaEngine.Tests.TestEngine::NewToneClip", (const void*)NewToneClip},
    {"QortaEngine.Tests.TestEngine::OneShotVolumes", (const void*)OneShotVolumes},
};
} // namespace

void RegisterUiKitToolsTestCalls()
{
    for (const UiKitToolsTestCall& call : kUiKitToolsTestCalls)
        mono_add_internal_call(call.name, call.function);
}
