/*
 * Feeds the listener's position, velocity and axes to the audio manager and hangs the game
 * object's filter DSPs on its effects group. The manager walks its listener ring and calls
 * FrameUpdate and FixedStepUpdate; the velocity mode lets just one of the two reach
 * UpdateListener. Joining the lists records a start position first, since velocity comes from the
 * difference between successive positions.
 */
#include "runtime/audio/AudioListener.h"

#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

namespace
{
Transform* TransformOf(const Qorta::Component& component)
{
    Qorta::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

// Vectors no longer than 0.00001 become zero, which avoids dividing by a length at or near 0; (0,
// 3, 0) becomes (0, 1, 0).
Vector3f DirectionOrZero(const Vector3f& direction)
{
    float length = Magnitude(direction);
    return length > 0.00001f ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

AudioListener::AudioListener(MemoryLabel label, int creationMode) : AudioBehaviour(label, creationMode) {}

AudioListener::~AudioListener() { m_Node.Unlink(); }

void AudioListener::JoinUpdateLists()
{
    // Without this, the first velocity would be measured from the origin or from where the
    // listener last stood.
    if (Transform* transform = TransformOf(*this))
        m_LastPosition = transform->WorldPosition();
    if (AudioManager* manager = AudioManagerPointer())
        manager->AddListener(*this);
    AttachListenerFilters();
}

void AudioListener::LeaveUpdateLists()
{
    // With no manager left to ask, the node takes itself out of its ring.
    if (AudioManager* manager = AudioManagerPointer())
        manager->RemoveListener(*this);
    else
        m_Node.Unlink();
}

void AudioListener::FrameUpdate()
{
    // Mode 0 means undecided: the hierarchy is searched once and the answer, 1 or 2, is kept until
    // the mode is set again.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        UpdateListener();
}

void AudioListener::FixedStepUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        UpdateListener();
}

void AudioListener::UpdateListener()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    Vector3f position = transform->WorldPosition();
    TimeManager* time = TimeManagerInstance();
    // A step of 0.5 units with an inverse delta of 50 gives 25 units per second; without a time
    // manager the velocity is 0.
    float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    Vector3f up = DirectionOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    Vector3f forward = DirectionOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    if (AudioManager* manager = AudioManagerPointer())
        manager->SetListenerAttributes(position, velocity, up, forward);
    m_LastVelocity = velocity;
    m_LastPosition = position;
}

void AudioListener::AttachListenerFilters()
{
    AudioManager* manager = AudioManagerPointer();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr || manager->GetFXIgnoreVolumeGroup() == nullptr)
        return;
    constexpr int kMaxFilters = 32;
    qaudio::DSP* dsps[kMaxFilters];
    int count = 0;
    CollectFilterDSPs(*gameObject, true, dsps, &count, kMaxFilters);
    for (int i = 0; i < count; ++i)
    {
        // This runs again on each added component and after a kit restart, so a DSP may already
        // hang in the group; it is taken off before it is added.
        CheckKitResult(dsps[i]->remove(), "");
        CheckKitResult(manager->GetFXIgnoreVolumeGroup()->addDSP(dsps[i], nullptr), "");
    }
}

void AudioListener::ReleaseListenerFilters()
{
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        ReleaseFilterDSPs(*gameObject);
}

void AudioListener::RegisterClass()
{
    RegisterClassWithBase(kClassAudioListener, kClassAudioBehaviour, AudioBehaviour::RegisterClass, "AudioListener",
                          sizeof(AudioListener), ProduceObject<AudioListener>, false);
}

void AudioListener::InitializeClass()
{
    // A filter added later to the listener's game object is heard at once.
    RegisterMessageHandler(
        kClassAudioListener, kDidAddComponent,
        [](Object* receiver, int, MessageData&) { static_cast<AudioListener*>(receiver)->AttachListenerFilters(); }, 0);
}
void AudioListener::CleanupClass() {}

void RegisterClass_AudioListener()
{
    RegisterClassCallbacks(kClassAudioListener, AudioListener::RegisterClass, AudioListener::InitializeClass, nullptr,
                           AudioListener::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
