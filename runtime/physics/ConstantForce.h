// ConstantForce: pushes the rigid body of its game object with the same four
// vectors (world and local force and torque) at every fixed step.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

// Declares a behaviour whose four public vectors are both its settings and its stored data.
// Transfer carries them to and from storage, and FixedStepUpdate applies them as they stand, so a
// change made from outside works from the next fixed step on.
enum : ClassID
{
    kClassConstantForce = 75,
};

extern const char* const kConstantForceNeedsRigidbody;

class ConstantForce : public Behaviour
{
public:
    ConstantForce(MemoryLabel label, int creationMode);
    ~ConstantForce() override;

    int DynamicClassID() const override { return kClassConstantForce; }
    void ResetToDefaults() override;
    void FixedStepUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(ConstantForce)
    static const char* GetClassStringStatic() { return "ConstantForce"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

private:
    // Points back to this object from construction on, so the object must keep its address while
    // the node is listed.
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClass_ConstantForce();

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    // The base's values come first; this order and these names shape the stored data.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
