// Stored audio filters and reverb zones: the selected class reads its stored
// form from the input on a game object beside a playing source and a
// listener, is repaired and woken as after a load (so its values reach its
// kit DSP or reverb), and the offline kit mixes a few blocks through it.
//
// Input: a selector byte (the class, by remainder), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioReverbZone.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "tools/writers/WavWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The order is part of the input format, because the selector byte indexes this table. Moving,
// adding or removing an entry changes which class a kept input selects.
const ClassID kAudioClasses[] = {kClassAudioLowPassFilter, kClassAudioHighPassFilter, kClassAudioEchoFilter,
                                 kClassAudioDistortionFilter, kClassAudioChorusFilter, kClassAudioReverbFilter,
                                 kClassAudioReverbZone};
const int kClassCount = sizeof(kAudioClasses) / sizeof(kAudioClasses[0]);

// Returns the present audio manager, or makes one. The target clears the slot after each input, so
// each run starts with a fresh manager.
AudioManager* OfflineManager()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr)
    {
        // The output is chosen before the manager is created and woken. With the no-sound,
        // non-realtime output, no sound device is needed and mixing moves on only when render is
        // called.
        AudioManager::SetKitOutput(qaudio::OUTPUTTYPE_NOSOUND_NRT);
        manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The slot is filled before waking, so code that looks the manager up during
        // AwakeAfterLoad finds this one.
        SetGlobalManagerSlot(kAudioManagerSlot, manager);
        manager->AwakeAfterLoad(kDidLoadFromDisk);
    }
    return manager;
}

Qorta::GameObject* NewActiveObject()
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    return gameObject;
}

// The object on a game object with a source (filters need one), a listener beside.
Object* NewAudioObject(ClassID classID, AudioClip* clip)
{
    // The listener gets a game object of its own, apart from the source and the object under test.
    AddComponentByClassID(*NewActiveObject(), kClassAudioListener, nullptr, nullptr);
    Qorta::GameObject* gameObject = NewActiveObject();
    auto* source = static_cast<AudioSource*>(AddComponentByClassID(*gameObject, kClassAudioSource, nullptr, nullptr));
    if (source != nullptr)
    {
        source->SetClip(clip);
        // The tone lasts only 0.1 s, so looping keeps the source sounding for as long as blocks
        // are mixed.
        source->Settings().loop = true;
    }
    // Added after the source, which the filters rely on. The result can be null, and both callers
    // check for that.
    return AddComponentByClassID(*gameObject, classID, nullptr, nullptr);
}

// A 441 Hz sine at half of full scale: 4410 samples at 44100 per second are 0.1 s, and one cycle
// takes exactly 100 samples. It is wrapped as a mono 16-bit WAV and loaded like a stored clip.
AudioClip* NewTone()
{
    std::vector<float> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * M_PI * 441.0 * double(i) / 44100.0));
    std::string wav = BuildWavFile(tone, 1, 44100, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetStoredForm(0, kAudioTypeWAV, false, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    clip->AwakeAfterLoad(kDidLoadFromDisk);
    return clip;
}
} // namespace

void WriteFuzzSeeds()
{
    OfflineManager();
    AudioClip* clip = NewTone();
    for (int i = 0; i < kClassCount; ++i)
        if (Object* object = NewAudioObject(kAudioClasses[i], clip))
        {
            // Only the reverb classes have a preset to set; for the other classes both casts give
            // null and the object is stored with its defaults.
            if (auto* reverb = dynamic_cast<AudioReverbFilter*>(object))
                reverb->SetReverbPreset(27);
            if (auto* zone = dynamic_cast<AudioReverbZone*>(object))
                zone->SetReverbPreset(27);
            // The table index is written as the selector, so the target picks the same class
            // again: index 3 gives 3 % 7 = 3, the distortion filter.
            FuzzSeeds::Add("class-" + std::to_string(kAudioClasses[i]), StoredObjectSeed(*object, uint8_t(i), 0));
        }
    DestroyAllObjects();
    // The slot must be cleared once the objects are destroyed. Otherwise OfflineManager would find
    // the old pointer and hand out a manager that no longer exists.
    SetGlobalManagerSlot(kAudioManagerSlot, nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    // The remainder makes each byte value valid: with seven classes, 7 selects the low-pass filter
    // again and 13 the reverb zone.
    const ClassID classID = kAudioClasses[selector % kClassCount];
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    AudioManager* manager = OfflineManager();
    AudioClip* clip = NewTone();
    if (Object* object = NewAudioObject(classID, clip))
    {
        Qorta::Component* component = static_cast<Qorta::Component*>(object);
        // The owner is taken before the read, since the stored form can replace the component's
        // link to its game object. The link is put back right after, so waking and the source
        // lookup work on the real owner.
        Qorta::GameObject* gameObject = component->GetGameObjectPtr();
        ReadObjectFromMemory(*object, bytes, 0);
        component->SetGameObjectInternal(gameObject);
        // Values are repaired before waking, because waking is what passes them on to the audio
        // kit.
        object->CheckConsistency();
        object->AwakeAfterLoad(0);
        // The source starts only after the object is awake, so the tone is heard through the
        // values just read.
        if (auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(kClassAudioSource)))
            source->Play(0.0);
        // If the kit did not start there is no system to render with, and the input ends after
        // reading and waking.
        if (manager->IsKitStarted())
        {
            manager->Update();
            // Update comes first, so that its changes are in place for the samples mixed here.
            manager->GetSystem()->render(4096);
        }
    }
    DestroyAllObjects();
    SetGlobalManagerSlot(kAudioManagerSlot, nullptr);
    return 0;
}
