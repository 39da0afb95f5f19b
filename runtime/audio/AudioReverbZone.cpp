/*
 * Keeps the settings of a reverb zone and mirrors them into a kit reverb object. Joining the
 * update lists creates that object if needed, switches it on and pushes position, distances and
 * properties; each frame update then sends position and distances only. Leaving the lists just
 * switches it off, so a later join can use it again until ReleaseReverb frees it. While there is
 * no kit object, pushes do nothing and the fields wait for the next activation.
 */
#include "runtime/audio/AudioReverbZone.h"

#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/ReverbPresetTable.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
// T is deduced from all three arguments, so the bounds must have the field's exact type: -10000
// for an int, 0.1f for a float. A plain 0.1 would not compile.
template<class T>
void KeepIn(T& value, T low, T high)
{
    value = value < low ? low : std::min(value, high);
}
// A stored float that is no number would pass every range.
void NotNaN(float& value, float fallback)
{
    if (std::isnan(value))
        value = fallback;
}
} // namespace

AudioReverbZone::AudioReverbZone(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
    LoadPresetValues();
}

// Unlinking keeps the manager's zone list from pointing at a destroyed object.
AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    m_Node.Unlink();
}

// A preset found in the table is returned as its row, whatever the zone's fields hold; otherwise
// the fields are used. The initializer goes by position, so it must follow the struct's member
// order. m_RoomRolloffFactor is not part of it.
qaudio::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (const qaudio::ReverbProperties* row = ReverbPreset(preset))
        return *row;
    return qaudio::ReverbProperties{0,          -1,         1.0f,          m_Room,        m_RoomHF,        m_RoomLF,
                                    m_DecayTime, m_DecayHFRatio, 1.0f,     m_Reflections, m_ReflectionsDelay, m_Reverb,
                                    m_ReverbDelay, 0.25f,   0.0f,          m_HFReference, m_LFReference,   m_Diffusion,
                                    m_Density,  0x33Fu};
}

// Copies the preset's row into the zone's fields. A later switch to the user preset therefore
// starts from the values of the preset before it.
void AudioReverbZone::LoadPresetValues()
{
    // The user preset keeps the zone's own fields, its room rolloff too.
    const qaudio::ReverbProperties* row = ReverbPreset(m_ReverbPreset);
    if (row == nullptr)
        return;
    m_Room = row->Room;
    m_RoomHF = row->RoomHF;
    m_RoomLF = row->RoomLF;
    m_DecayTime = row->DecayTime;
    m_DecayHFRatio = row->DecayHFRatio;
    m_Reflections = row->Reflections;
    m_ReflectionsDelay = row->ReflectionsDelay;
    m_Reverb = row->Reverb;
    m_ReverbDelay = row->ReverbDelay;
    m_HFReference = row->HFReference;
    m_LFReference = row->LFReference;
    m_Diffusion = row->Diffusion;
    m_Density = row->Density;
    m_RoomRolloffFactor = 0.0f;
}

// A zone without a game object or transform is placed at the origin. The properties come through
// GetReverbProperties, so the zone's own reverb fields reach the kit only when the preset has no
// table row.
void AudioReverbZone::PushProperties()
{
    if (m_KitReverb == nullptr)
        return;
    Vector3f position(0, 0, 0);
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransformComponent())
            position = transform->WorldPosition();
    qaudio::Vector at{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
    qaudio::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    m_KitReverb->setProperties(&properties);
}

// Creates the kit reverb the first time and reuses it afterwards. Without a manager or a kit
// system it does nothing.
void AudioReverbZone::ActivateReverb()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    if (m_KitReverb == nullptr)
    {
        qaudio::Result result = KitCall("createReverb", [&] { return manager->GetSystem()->createReverb(&m_KitReverb); });
        if (result != qaudio::OK)
        {
            CheckKitResult(result, "");
            // A null pointer makes the other methods skip the kit and lets the next activation try
            // again.
            m_KitReverb = nullptr;
            return;
        }
    }
    m_KitReverb->setActive(true);
    PushProperties();
    manager->GetSystem()->update();
}

// Clearing the pointer makes a second call harmless and lets ActivateReverb create a new object.
void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    m_KitReverb = nullptr;
}

// NaN is replaced first, because every comparison with it is false. The minimum distance is
// settled before the maximum, which is raised to meet it: 20 and 15 become 20 and 20.
void AudioReverbZone::ClampRanges()
{
    NotNaN(m_MinDistance, 10.0f);
    NotNaN(m_MaxDistance, 15.0f);
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    // The 0 is only a step on the way, since the ranges below still apply: a NaN decay time ends
    // as 0.1 and a NaN HF reference as 1000. The room and reflection levels are ints and cannot be
    // NaN.
    for (float* value : {&m_DecayTime, &m_DecayHFRatio, &m_ReflectionsDelay, &m_ReverbDelay, &m_HFReference,
                         &m_RoomRolloffFactor, &m_Diffusion, &m_Density, &m_LFReference})
        NotNaN(*value, 0.0f);
    KeepIn(m_Room, -10000, 0);
    KeepIn(m_RoomHF, -10000, 0);
    KeepIn(m_DecayTime, 0.1f, 20.0f);
    KeepIn(m_DecayHFRatio, 0.1f, 2.0f);
    KeepIn(m_Reflections, -10000, 1000);
    KeepIn(m_ReflectionsDelay, 0.0f, 0.3f);
    KeepIn(m_Reverb, -10000, 2000);
    KeepIn(m_ReverbDelay, 0.0f, 0.1f);
    KeepIn(m_HFReference, 1000.0f, 20000.0f);
    KeepIn(m_RoomRolloffFactor, 0.0f, 10.0f);
    KeepIn(m_Diffusion, 0.0f, 100.0f);
    KeepIn(m_Density, 0.0f, 100.0f);
    KeepIn(m_LFReference, 20.0f, 1000.0f);
    KeepIn(m_RoomLF, -10000, 0);
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    ClampRanges();
}

void AudioReverbZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    LoadPresetValues();
}

// Fields loaded with a table preset are overwritten from its row before the push. If the kit
// reverb does not exist yet, ActivateReverb pushes them later.
void AudioReverbZone::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    LoadPresetValues();
    PushProperties();
}

// The zone joins the manager's list even if the kit reverb could not be made; FrameUpdate then
// returns at once.
void AudioReverbZone::JoinUpdateLists()
{
    ActivateReverb();
    if (AudioManager* manager = AudioManagerPointer())
        manager->AddReverbZone(*this);
}

void AudioReverbZone::LeaveUpdateLists()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    m_Node.Unlink();
}

// Follows a moving transform. The reverb properties are not sent here, so a new preset does not
// reach the kit through this call.
void AudioReverbZone::FrameUpdate()
{
    if (m_KitReverb == nullptr)
        return;
    Vector3f position(0, 0, 0);
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransformComponent())
            position = transform->WorldPosition();
    qaudio::Vector at{position.x, position.y, position.z};
    m_KitReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance);
}

// Can move the maximum as well: a minimum of 20 over a maximum of 15 sets both to 20.
void AudioReverbZone::SetMinDistance(float value)
{
    m_MinDistance = value;
    ClampRanges();
    PushProperties();
}

// A value below the minimum ends as the minimum: 5 with a minimum of 10 gives 10.
void AudioReverbZone::SetMaxDistance(float value)
{
    m_MaxDistance = value;
    ClampRanges();
    PushProperties();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // The kit hears of it at the next push.
    LoadPresetValues();
}

void AudioReverbZone::RegisterClass()
{
    RegisterClassWithBase(kClassAudioReverbZone, kClassBehaviour, Behaviour::RegisterClass, "AudioReverbZone",
                          sizeof(AudioReverbZone), ProduceObject<AudioReverbZone>, false);
}

namespace
{
// Fills the two callback slots for which the zone has no work.
void NoZoneStep() {}
} // namespace

void RegisterClass_AudioReverbZone()
{
    RegisterClassCallbacks(kClassAudioReverbZone, AudioReverbZone::RegisterClass, NoZoneStep, nullptr, NoZoneStep);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
