// Raycast colliders: the swept kit capsule, its pose from the segment's
// middle, and the length under the transform's Y scale.
#include "runtime/physics/RaycastCollider.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
// A half turn about X, applied first.
const Quaternionf kHalfTurnX(1.0f, 0.0f, 0.0f, -4.371139e-8f);
} // namespace

void RaycastCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Length = 1.0f;
}

// The object's local bounds come with the renderers; until then the defaults.
void RaycastCollider::ResetFromSiblings()
{
    SetLength(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

float RaycastCollider::GetScaledLength() const
{
    Transform* transform = GetTransformPtr();
    const float sy = transform != nullptr ? transform->WorldScaleDiagonal().y : 1.0f;
    return std::max(1e-5f, std::fabs(m_Length * sy));
}

// The capsule's centre is the segment's middle: a new length moves it too,
// so the segment still starts at the centre point.
void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetScaledLength());
    OnTransformFlags(kPositionChanged | kRotationChanged);
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        OnTransformFlags(kPositionChanged | kRotationChanged);
}

void RaycastCollider::ComputeShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    Transform* transform = GetTransformPtr();
    const Vector3f middle(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    if (transform == nullptr)
    {
        position = middle;
        rotation = kHalfTurnX;
        return;
    }
    position = transform->TransformPoint(middle);
    rotation = transform->WorldRotation() * kHalfTurnX;
}

bool RaycastCollider::ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                               Quaternionf& rotation) const
{
    const Vector3f middle(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z);
    if (!ComputeRelativeTransformWithCenter(own, body, middle, position, rotation))
        return false;
    rotation = rotation * kHalfTurnX;
    return true;
}

void RaycastCollider::UpdateGlobalPose()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    ComputeShapeWorldPose(position, rotation);
    qphys::Pose pose;
    pose.p = ToKit(position);
    pose.q = ToKit(rotation);
    m_Shape->setGlobalPose(pose);
}

void RaycastCollider::CreateShape(Object* ignore)
{
    ReleaseShape();
    qphys::CapsuleShapeDesc desc;
    desc.radius = m_IsTrigger ? 0.05f : 1e-5f;
    desc.height = GetScaledLength();
    desc.flags = qphys::kCapsuleSweptShape;
    CreateShapeAndActor(desc, true, ignore);
}

void RaycastCollider::ApplyScaleToShape()
{
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetScaledLength());
}

// No re-attachment on a parent change and no mass update.
void RaycastCollider::OnTransformFlags(int mask)
{
    if (m_Shape == nullptr)
        return;
    PlaceShapeWhereItStands();
    if ((mask & kScaleChanged) != 0)
        ApplyScaleToShape();
}

void RaycastCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(mode);
}

QORTA_IMPLEMENT_COLLIDER_CLASS(RaycastCollider)
