// ConstantForce: its place in the fixed-behaviour list and the four pushes
// of each fixed step, all in force mode 0.
#include "runtime/physics/ConstantForce.h"

#include "runtime/core/log/Log.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

// Pushes the rigid body on the same game object at each fixed step, driven by the fixed-behaviour
// list. JoinUpdateLists puts the component's node in that list, and LeaveUpdateLists or the
// destructor takes it out. The body is looked up afresh at each step and never kept, so one added
// or removed in between is noticed at the next step.
const char* const kConstantForceNeedsRigidbody = "ConstantForce requires a Rigidbody component, but non is present.";

ConstantForce::ConstantForce(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    // The list holds nodes, so the node must lead back to its component before it can join.
    m_FixedUpdateNode.behaviour = this;
    SetEnabledStored(true);
}

// The node is a member and its storage ends with the component; left linked, the list would point
// into freed memory.
ConstantForce::~ConstantForce() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void ConstantForce::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::FixedStepUpdate()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* body =
        gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->FindComponentDerivedFrom(kClassRigidbody)) : nullptr;
    // A body without an actor counts as missing: the step logs the same error and pushes nothing.
    if (body == nullptr || body->GetActor() == nullptr)
    {
        LogString(kLogModeError, kConstantForceNeedsRigidbody, GetInstanceID());
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::JoinUpdateLists()
{
    if (gFixedBehaviourManager != nullptr)
        gFixedBehaviourManager->AddBehaviour(m_FixedUpdateNode, 0);
}

void ConstantForce::LeaveUpdateLists() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

Object* ConstantForce::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<ConstantForce>(label, creationMode);
}

void ConstantForce::RegisterClass()
{
    RegisterClassWithBase(kClassConstantForce, kClassBehaviour, Behaviour::RegisterClass, "ConstantForce",
                          sizeof(ConstantForce), Factory, false);
}

void RegisterClass_ConstantForce()
{
    RegisterClassCallbacks(kClassConstantForce, ConstantForce::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
