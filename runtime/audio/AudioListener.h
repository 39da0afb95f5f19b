// AudioListener: the ear of the scene. Each step it hands the kit its place,
// velocity and orientation; the distance model measures from the listener
// added last; filter components on its game object act on everything that
// does not bypass listener effects.
#pragma once

#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioListNode.h"
#include "runtime/core/math/Vector3f.h"

class AudioListener : public AudioBehaviour
{
public:
    AudioListener(MemoryLabel label, int creationMode);
    ~AudioListener() override;
    int DynamicClassID() const override { return kClassAudioListener; }

    void FrameUpdate() override;
    void FixedStepUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // Hangs the DSPs of the game object's filters on "FX_IgnoreVol" (created
    // when missing), so every source that keeps listener effects hears them.
    void AttachListenerFilters();
    void ReleaseListenerFilters();
    void UpdateListener();

    AudioListNode<AudioListener>& ListNode() { return m_Node; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastVelocity() const { return m_LastVelocity; }

    static const char* GetClassStringStatic() { return "AudioListener"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(AudioListener)

private:
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_LastVelocity{0.0f, 0.0f, 0.0f};
    int m_VelocityUpdateMode = 0;
    AudioListNode<AudioListener> m_Node{this};
};

void RegisterClass_AudioListener();

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
