// AudioReverbZone: a sphere of reverb in the world. Each enabled zone owns one
// 3D reverb of the kit at its Transform's position and sits in the manager's
// zone list, whose update moves the reverb with it. Presets 0..26 give the
// properties; 27 (and any other value) the zone's own stored fields.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioListNode.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include "platform/audio/AudioKit.h"

#include <cstdint>

class AudioReverbZone final : public Behaviour
{
public:
    AudioReverbZone(MemoryLabel label, int creationMode);
    ~AudioReverbZone() override;
    int DynamicClassID() const override { return kClassAudioReverbZone; }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    // Moves the kit reverb with the Transform (the manager's update).
    void FrameUpdate() override;

    qaudio::ReverbProperties GetReverbProperties(int preset) const;
    // The preset's properties into the fields; only presets 0..26 change them.
    void LoadPresetValues();
    void PushProperties();
    void ActivateReverb();
    void ReleaseReverb();
    qaudio::Reverb* GetKitReverb() const { return m_KitReverb; }

    // Script setters: store, keep the ranges, push.
    void SetMinDistance(float value);
    void SetMaxDistance(float value);
    void SetReverbPreset(int preset);
    template<class T>
    void SetProperty(T AudioReverbZone::*field, T value)
    {
        this->*field = value;
        ClampRanges();
        PushProperties();
    }

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = 0;
    int32_t m_RoomHF = 0;
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    int32_t m_Reflections = 0;
    float m_ReflectionsDelay = 0.0f;
    int32_t m_Reverb = 0;
    float m_ReverbDelay = 0.0f;
    float m_HFReference = 5000.0f;
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int32_t m_RoomLF = 0;

    AudioListNode<AudioReverbZone>& ListNode() { return m_Node; }

    static const char* GetClassStringStatic() { return "AudioReverbZone"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioReverbZone)

private:
    void ClampRanges();
    qaudio::Reverb* m_KitReverb = nullptr;
    AudioListNode<AudioReverbZone> m_Node{this};
};

void RegisterClass_AudioReverbZone();

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}
