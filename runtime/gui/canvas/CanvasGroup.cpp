// CanvasGroup: its stored alpha and flags and the chain product of alphas.
#include "runtime/gui/canvas/CanvasGroup.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/transfer/TransferPasses.h"

namespace UI
{
CanvasGroup::CanvasGroup(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
    SetEnabledStored(true);
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    NotifyGroupChanged();
}

// Takes the member by reference so the three flag setters share one compare, store and notify. The
// store comes first, so a receiver that reads the group during the message sees the new value.
void CanvasGroup::SetFlag(bool& flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    NotifyGroupChanged();
}

void CanvasGroup::NotifyGroupChanged()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->FindTransformComponent())
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnCanvasGroupChanged, data);
    }
}

void CanvasGroup::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Stays silent only when bits 0x1 and 0x4 are both set: mode 5 or 7 sends nothing, while mode
    // 1 or 4 still notifies.
    if ((mode & 0x5) != 0x5)
        NotifyGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    // Written straight to the field, so clamping sends no message, unlike SetAlpha.
    m_Alpha = m_Alpha < 0.0f ? 0.0f : (m_Alpha > 1.0f ? 1.0f : m_Alpha);
}

// With groups of 0.5 and 0.8 on the way up and 0.5 inherited, the result is 0.2. If the 0.8 group
// ignores its parents, the walk ends there with 0.4.
float ComputeGroupAlpha(Transform* t, Transform* stop, float inherited)
{
    float result = 1.0f;
    for (; t != nullptr && t != stop; t = t->GetParent())
    {
        Qorta::GameObject* gameObject = t->GetGameObjectPtr();
        auto* group = gameObject != nullptr ? static_cast<CanvasGroup*>(gameObject->FindComponentExactClass(CanvasGroup::kClassID)) : nullptr;
        // A disabled group neither fades nor ends the walk, even with its ignore flag set;
        // continue still steps to the parent.
        if (group == nullptr || !group->GetEnabled())
            continue;
        // Multiplied before the flag is tested, so a group that ignores its parents still applies
        // its own alpha.
        result *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return result;
    }
    return result * inherited;
}

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The order of these calls is the order of the serialized fields, so moving one changes the
    // data layout.
    transfer.Transfer(m_Alpha, "m_Alpha", kMetaFlag800);
    transfer.Transfer(m_Interactable, "m_Interactable", kMetaFlag800);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kMetaFlag800);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kMetaFlag800);
    transfer.AlignTo4();
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

void CanvasGroup::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "CanvasGroup", sizeof(CanvasGroup),
                          ProduceObject<CanvasGroup>, false);
}

void CanvasGroup::InitializeClass()
{
    // A new parent can put other groups above this one, which changes the alpha product for the
    // subtree, so reparenting notifies like a changed value.
    RegisterMessageHandler(
        kClassID, kTransformParentChanged,
        [](Object* receiver, int, MessageData&) { static_cast<CanvasGroup*>(receiver)->NotifyGroupChanged(); }, 0);
}
} // namespace UI

void RegisterClass_CanvasGroup()
{
    RegisterClassCallbacks(UI::CanvasGroup::kClassID, UI::CanvasGroup::RegisterClass, UI::CanvasGroup::InitializeClass,
                           nullptr, nullptr);
}
