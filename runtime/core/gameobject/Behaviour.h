// The base of components that can be switched on and off and take part in the
// per-frame updates: membership in the update lists follows the enabled flag
// and the game object's activity.
#pragma once

#include "runtime/core/gameobject/Component.h"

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
    // Readers of stored data set the flag without joining.
    void SetEnabledStored(bool enabled) { m_Enabled = enabled ? 1 : 0; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_Joined;
};

void RegisterClass_Behaviour();
