// PhysicsMaterial2D: registration, defaults and the clamps of both values.
#include "runtime/physics2d/PhysicsMaterial2D.h"

#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
// NaN fails both comparisons and would survive a min/max pair: it takes
// the lower bound, as a value nothing sensible can be said of.
float ClampMaterialValue(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, PhysicsMaterial2D::kMaxValue);
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}

void PhysicsMaterial2D::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_Friction = kDefaultFriction;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::SetFriction(float value) { m_Friction = ClampMaterialValue(value); }

void PhysicsMaterial2D::SetBounciness(float value) { m_Bounciness = ClampMaterialValue(value); }

Object* PhysicsMaterial2D::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<PhysicsMaterial2D>(label, creationMode);
}

void PhysicsMaterial2D::RegisterClass()
{
    RegisterClassWithBase(kClassPhysicsMaterial2D, kClassNamedObject, NamedObject::RegisterClass, "PhysicsMaterial2D",
                          sizeof(PhysicsMaterial2D), Factory, false);
}

void RegisterClass_PhysicsMaterial2D()
{
    RegisterClassCallbacks(kClassPhysicsMaterial2D, PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
