// Behaviour: the enabled flag and update-list membership.
#include "runtime/scene/gameobject/Behaviour.h"

#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

Behaviour::Behaviour(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode), m_Enabled(0), m_Joined(0) {}

Behaviour::~Behaviour() = default;

bool Behaviour::IsGameObjectActive() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::ChangeEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateListMembership(IsGameObjectActive());
}

// A member exactly while enabled and active; join and leave always alternate.
void Behaviour::UpdateListMembership(bool active)
{
    if (active && m_Enabled && !m_Joined)
    {
        m_Joined = 1;
        JoinUpdateLists();
        return;
    }
    if (m_Joined && (!active || !m_Enabled))
    {
        m_Joined = 0;
        LeaveUpdateLists();
    }
}

void Behaviour::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    UpdateListMembership(IsGameObjectActive());
}

void Behaviour::OnDeactivate(int)
{
    if (!m_Joined)
        return;
    m_Joined = 0;
    LeaveUpdateLists();
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

void Behaviour::RegisterClass()
{
    RegisterClassWithBase(kClassBehaviour, kClassComponent, Qorta::Component::RegisterClass, "Behaviour",
                          sizeof(Behaviour), nullptr, true);
}

void Behaviour::InitializeClass() { CreateBehaviourManagers(); }

void Behaviour::CleanupClass() { DestroyBehaviourManagers(); }

void RegisterClass_Behaviour()
{
    RegisterClassCallbacks(kClassBehaviour, Behaviour::RegisterClass, Behaviour::InitializeClass, nullptr,
                           Behaviour::CleanupClass);
}
