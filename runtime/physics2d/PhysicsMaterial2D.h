// PhysicsMaterial2D: the asset with a 2D surface's friction and bounciness.
// Colliders copy both into their fixtures when they build them; changing the
// material later leaves existing fixtures as they were.
#pragma once

#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

enum : ClassID
{
    kClassPhysicsMaterial2D = 62,
};

class PhysicsMaterial2D : public NamedObject
{
public:
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kMaxValue = 100000.0f;

    PhysicsMaterial2D(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassPhysicsMaterial2D; }
    void CheckConsistency() override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(PhysicsMaterial2D)

    static const char* GetClassStringStatic() { return "PhysicsMaterial2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);

private:
    float m_Friction = kDefaultFriction;
    float m_Bounciness = 0.0f;
};

void RegisterClass_PhysicsMaterial2D();

// Both values carry meta flag 0x800 after the name.
template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMetaFlag800);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaFlag800);
}
