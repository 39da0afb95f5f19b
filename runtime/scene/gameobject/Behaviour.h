// The base of components that can be switched on and off and take part in the
// per-frame updates: membership in the update lists follows the enabled flag
// and the game object's activity.
#pragma once

#include "runtime/scene/gameobject/Component.h"

#include <cstdint>

class Behaviour : public Qorta::Component
{
public:
    Behaviour(MemoryLabel label, int creationMode);
    ~Behaviour() override;

    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;
    int DynamicClassID() const override { return kClassBehaviour; }

    virtual void FrameUpdate() {}
    virtual void FixedStepUpdate() {}
    virtual void LateFrameUpdate() {}
    virtual void ChangeEnabled(bool enabled);
    // Each concrete class adds and removes the list nodes of the managers it uses.
    virtual void JoinUpdateLists() = 0;
    virtual void LeaveUpdateLists() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsJoined() const { return m_Joined != 0; }
    void UpdateListMembership(bool active);
    // Sets the flag without joining, as reading stored data does.
    void SetEnabledStored(bool enabled) { m_Enabled = enabled ? 1 : 0; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Behaviour)

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_Joined;
};

// One byte, padded to 4; subclasses without fields of their own store exactly this.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlag100 | kMetaFlag1);
    transfer.AlignTo4();
}

void RegisterClass_Behaviour();
