// A canvas group fades a whole UI subtree: its alpha multiplies into every
// canvas renderer below it up to a group that ignores its parents. Its
// interactable and raycast flags are only kept for the managed UI.
#pragma once

#include "runtime/scene/gameobject/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
public:
    static constexpr ClassID kClassID = 225;

    CanvasGroup(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    int DynamicClassID() const override { return kClassID; }
    void JoinUpdateLists() override { NotifyGroupChanged(); }
    void LeaveUpdateLists() override { NotifyGroupChanged(); }

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Stored as given (a consistency check clamps it later).
    void SetAlpha(float alpha);
    void SetInteractable(bool value) { SetFlag(m_Interactable, value); }
    void SetBlocksRaycasts(bool value) { SetFlag(m_BlocksRaycasts, value); }
    void SetIgnoreParentGroups(bool value) { SetFlag(m_IgnoreParentGroups, value); }
    // Sends "OnCanvasGroupChanged" to the active subtree.
    void NotifyGroupChanged();

    static void RegisterClass();
    static void InitializeClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(CanvasGroup)

private:
    void SetFlag(bool& flag, bool value);

    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups from t up to (not including) stop, times
// inherited unless a group on the way ignores its parents.
float ComputeGroupAlpha(Transform* t, Transform* stop, float inherited);
} // namespace UI

void RegisterClass_CanvasGroup();
