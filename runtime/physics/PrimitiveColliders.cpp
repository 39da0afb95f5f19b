// Box, sphere and capsule colliders: kit sizes from the stored sizes and the
// world scale (the stored values never change with scale), descriptors,
// setters that update a live shape, bounds and the capsule's axis.
#include "runtime/physics/PrimitiveColliders.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the stored size and centre of each collider into a physics kit shape and keeps the two in
// step. The GetScaled methods combine the stored fields with the current world scale on every
// call, so no scaled value is cached; creation, setters, scale updates and skeletons all read from
// them. Setters store first and then push to m_Shape, which is null while no shape exists, so each
// size push is guarded. Sphere and capsule sizes are floored at the constant below. Box and sphere
// leave their pose to base helpers, while the capsule computes its own because its axis must be
// turned.
const float kMinKitSize = 1e-5f;

// Without a game object or transform the scale is 1 on each axis, so stored sizes pass through
// unscaled. A mirrored object can have negative components, hence the absolute values taken by the
// callers.
Vector3f WorldScale(const Collider& collider)
{
    Qorta::GameObject* gameObject = collider.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    return transform != nullptr ? transform->WorldScaleDiagonal() : Vector3f(1.0f, 1.0f, 1.0f);
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A closed box around the shape's centre: the skeleton the continuous
// collision detection sweeps.
qphys::CcdSkeleton* CreateBoxSkeleton(const Vector3f& halfExtents)
{
    qphys::Sdk* sdk = PhysicsSDKInstance();
    if (sdk == nullptr)
        return nullptr;
    float points[8][3];
    // The corner index is a bit mask: bit 0 picks +x, bit 1 +y and bit 2 +z. Corner 5 is binary
    // 101, so it lies at (+x, -y, +z). The triangle table depends on this numbering.
    for (int i = 0; i < 8; ++i)
    {
        points[i][0] = (i & 1) ? halfExtents.x : -halfExtents.x;
        points[i][1] = (i & 2) ? halfExtents.y : -halfExtents.y;
        points[i][2] = (i & 4) ? halfExtents.z : -halfExtents.z;
    }
    // Two triangles per face, wound so that the normals point outwards. For {0, 2, 1}, on the -z
    // face, the edges run along +y and +x, and their cross product points along -z. Swapping two
    // indices of a triangle would turn it inwards.
    static const uint32_t kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    qphys::SimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    // The mesh only borrows this stack array, so it must not be used after this function returns.
    mesh.points = points;
    mesh.triangles = kTriangles;
    return sdk->createCCDSkeleton(mesh);
}
} // namespace

// ---- box

void BoxCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    // These plain assignments do not reach a live shape; ResetFromSiblings goes through the
    // setters, which do.
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

// The object's local bounds come with the renderers; until then the defaults.
void BoxCollider::ResetFromSiblings()
{
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// Halves the scaled size and drops the sign, so mirroring does not matter: size (2, 1, 4) under
// scale (1, -3, 0.5) gives (1, 1.5, 1).
Vector3f BoxCollider::GetScaledHalfExtents() const
{
    const Vector3f s = WorldScale(*this);
    return Vector3f(std::fabs(m_Size.x * s.x * 0.5f), std::fabs(m_Size.y * s.y * 0.5f),
                    std::fabs(m_Size.z * s.z * 0.5f));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    // Only the assignment is skipped for an equal value. The push below must still run, because
    // AwakeAfterLoad passes the field to its own setter just to refresh the shape.
    if (m_Size != size)
        m_Size = size;
    if (m_Shape != nullptr)
    {
        m_Shape->setDimensions(ToKit(GetScaledHalfExtents()));
        // The new dimensions go in first, so the mass update meets the resized shape and not the
        // old one.
        UpdateAttachedBodyMass();
        RebuildCCDSkeleton();
    }
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (m_Center != center)
        m_Center = center;
    // The centre belongs to the shape's pose, not its dimensions, so a change is handed on as a
    // move. RaycastCollider::SetCenter leaves out the mass flag.
    OnTransformFlags(kForceMassUpdate | kPositionChanged | kRotationChanged);
}

void BoxCollider::CreateShape(Object* ignore)
{
    // Any earlier shape goes first, so a repeated call replaces the shape instead of adding a
    // second one.
    ReleaseShape();
    qphys::BoxShapeDesc desc;
    desc.dimensions = ToKit(GetScaledHalfExtents());
    CreateShapeAndActor(desc, true, ignore);
}

// Carries the current world scale to the shape and nothing else: unlike SetSize, it does not touch
// the mass or the skeleton.
void BoxCollider::ApplyScaleToShape()
{
    if (m_Shape != nullptr)
        m_Shape->setDimensions(ToKit(GetScaledHalfExtents()));
}

void BoxCollider::AwakeAfterLoad(int mode)
{
    // Loading fills the fields without the setters, so a shape that already exists may still have
    // old values. Running the setters on the stored values refreshes it before the base class
    // takes over.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(mode);
}

// ---- sphere

void SphereCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ResetFromSiblings()
{
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// A sphere cannot stretch, so the largest absolute axis scale wins: radius 0.5 under scale (1, 2,
// -3) gives 1.5. A zero radius or scale gives kMinKitSize instead of 0.
float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = WorldScale(*this);
    const float scale = std::max(MaxAbs(s.x, s.y), std::fabs(s.z));
    return std::max(kMinKitSize, std::fabs(m_Radius * scale));
}

void SphereCollider::SetRadius(float radius)
{
    if (m_Radius != radius)
        m_Radius = radius;
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetScaledRadius());
        UpdateAttachedBodyMass();
        RebuildCCDSkeleton();
    }
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (m_Center != center)
        m_Center = center;
    OnTransformFlags(kForceMassUpdate | kPositionChanged | kRotationChanged);
}

AABB SphereCollider::ReadBounds() const
{
    Transform* transform = GetTransformPtr();
    // The shape is only tested for presence; the bounds themselves come from the stored values.
    // The same half size on each axis holds for any rotation.
    if (m_Shape == nullptr || transform == nullptr)
        return Collider::ReadBounds();
    const float r = GetScaledRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::CreateShape(Object* ignore)
{
    ReleaseShape();
    qphys::SphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    CreateShapeAndActor(desc, true, ignore);
}

void SphereCollider::ApplyScaleToShape()
{
    if (m_Shape != nullptr)
        m_Shape->setRadius(GetScaledRadius());
}

void SphereCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(mode);
}

// ---- capsule

void CapsuleCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ResetFromSiblings()
{
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// The height follows the y scale and the radius the larger of the x and z
// scales whatever the direction says; the direction only turns the shape.
Vector2f CapsuleCollider::GetScaledRadiusAndHeight() const
{
    const Vector3f s = WorldScale(*this);
    const float w = MaxAbs(s.x, s.z);
    const float radius = std::max(kMinKitSize, m_Radius * w);
    // The stored height includes both caps, so two scaled radii come off. Radius 0.5 and height 2
    // under scale (2, 3, 1) give radius 1 and height 6 - 2 = 4. The default radius 0.5 and height
    // 1 leave 0, which the floor lifts to kMinKitSize: practically a sphere.
    const float height = std::max(kMinKitSize, std::max(kMinKitSize, std::fabs(m_Height * s.y)) - 2.0f * m_Radius * w);
    return Vector2f(radius, height);
}

// The kit capsule lies along its local y. Direction 0 is a quarter turn about z, taking y to -x; 2
// is a quarter turn about x, taking y to z. Any other value gets a half turn about x, which keeps
// the axis on y but flipped, and a symmetric capsule does not show that.
Quaternionf CapsuleCollider::AxisRotation(int direction)
{
    switch (direction)
    {
    case 0: return Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    case 2: return Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
    default: return Quaternionf(1.0f, 0.0f, 0.0f, -4.371139e-8f);
    }
}

void CapsuleCollider::ComputeShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
    {
        position = m_Center;
        rotation = AxisRotation(m_Direction);
        return;
    }
    position = transform->TransformPoint(m_Center);
    // The right-hand factor applies first: the capsule is laid along its local axis, then turned
    // with the object. The reverse order would make the axis turn in world space.
    rotation = transform->WorldRotation() * AxisRotation(m_Direction);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (m_Radius != radius)
        m_Radius = radius;
    if (m_Shape != nullptr)
    {
        m_Shape->setRadius(GetScaledRadiusAndHeight().x);
        UpdateAttachedBodyMass();
        RebuildCCDSkeleton();
    }
}

void CapsuleCollider::SetHeight(float height)
{
    if (m_Height != height)
        m_Height = height;
    if (m_Shape != nullptr)
    {
        m_Shape->setHeight(GetScaledRadiusAndHeight().y);
        UpdateAttachedBodyMass();
        RebuildCCDSkeleton();
    }
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (m_Center != center)
        m_Center = center;
    OnTransformFlags(kForceMassUpdate | kPositionChanged | kRotationChanged);
}

void CapsuleCollider::SetDirection(int direction)
{
    if (m_Direction != direction)
        m_Direction = direction;
    OnTransformFlags(kForceMassUpdate);
}

AABB CapsuleCollider::ReadBounds() const
{
    if (m_Shape == nullptr)
        return Collider::ReadBounds();
    Vector3f position;
    Quaternionf rotation;
    ComputeShapeWorldPose(position, rotation);
    const Vector2f kit = GetScaledRadiusAndHeight();
    const Matrix4x4f m = Matrix4x4f::FromRotationTranslation(position, rotation);
    // The bounds enclose the two cap centres and then grow by the radius. An upright capsule at
    // the origin with kit radius 0.5 and height 1 has centres at y = 0.5 and -0.5, so the half
    // size is (0.5, 1, 0.5).
    const Vector3f a = m.MultiplyPoint3(Vector3f(0.0f, kit.y * 0.5f, 0.0f));
    const Vector3f b = m.MultiplyPoint3(Vector3f(0.0f, -kit.y * 0.5f, 0.0f));
    const Vector3f lo(std::min(a.x, b.x) - kit.x, std::min(a.y, b.y) - kit.x, std::min(a.z, b.z) - kit.x);
    const Vector3f hi(std::max(a.x, b.x) + kit.x, std::max(a.y, b.y) + kit.x, std::max(a.z, b.z) + kit.x);
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void CapsuleCollider::CreateShape(Object* ignore)
{
    ReleaseShape();
    qphys::CapsuleShapeDesc desc;
    const Vector2f kit = GetScaledRadiusAndHeight();
    desc.radius = kit.x;
    desc.height = kit.y;
    // A plain solid capsule, without the swept flag that RaycastCollider sets.
    desc.flags = 0;
    CreateShapeAndActor(desc, true, ignore);
}

void CapsuleCollider::ApplyScaleToShape()
{
    if (m_Shape == nullptr)
        return;
    const Vector2f kit = GetScaledRadiusAndHeight();
    m_Shape->setRadius(kit.x);
    m_Shape->setHeight(kit.y);
}

// A static capsule moves its own actor.
void CapsuleCollider::UpdateGlobalPose()
{
    if (m_Shape == nullptr || GetTransformPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    ComputeShapeWorldPose(position, rotation);
    // A position that is not finite is logged and dropped, so the actor keeps its previous pose.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        LogString(kLogModeError, kColliderInvalidParameter);
        return;
    }
    qphys::Actor& actor = m_Shape->getActor();
    actor.setGlobalPosition(ToKit(position));
    actor.setGlobalOrientationQuat(ToKit(rotation));
}

void CapsuleCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        OnTransformFlags(kForceMassUpdate);
    }
    Collider::AwakeAfterLoad(mode);
}

qphys::CcdSkeleton* BoxCollider::CreateCCDSkeleton(float factor)
{
    return CreateBoxSkeleton(GetScaledHalfExtents() * factor);
}

qphys::CcdSkeleton* SphereCollider::CreateCCDSkeleton(float factor)
{
    // The sphere is stood in for by a cube of half side r. With radius 0.5 and factor 0.5 that is
    // 0.25, and the corners lie about 0.43 from the centre, inside the sphere.
    const float r = GetScaledRadius() * factor;
    return CreateBoxSkeleton(Vector3f(r, r, r));
}

qphys::CcdSkeleton* CapsuleCollider::CreateCCDSkeleton(float factor)
{
    const Vector2f kit = GetScaledRadiusAndHeight();
    const float r = kit.x * factor;
    // Half the distance between the cap centres plus one radius reaches the tip: kit radius 0.5
    // and height 1 give 1, before the factor.
    return CreateBoxSkeleton(Vector3f(r, (kit.y * 0.5f + kit.x) * factor, r));
}

// Goes through world space, so the collider's own transform argument is not needed. The body's
// scale is left out: a capsule at world (0, 3, 0) with an unrotated body at (0, 1, 0) gets
// position (0, 2, 0).
bool CapsuleCollider::ComputeRelativeTransform(Transform&, Transform& body, Vector3f& position,
                                               Quaternionf& rotation) const
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    ComputeShapeWorldPose(worldPosition, worldRotation);
    const Matrix4x4f toBody = Matrix4x4f::FromInverseRotationTranslation(body.WorldPosition(), body.WorldRotation());
    position = toBody.MultiplyPoint3(worldPosition);
    rotation = Conjugate(body.WorldRotation()) * worldRotation;
    // Both outputs are already written by now, so after a false result the caller must not use
    // them.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w))
    {
        LogString(kLogModeError, kColliderInvalidParameter);
        return false;
    }
    return true;
}

QORTA_IMPLEMENT_COLLIDER_CLASS(BoxCollider)
QORTA_IMPLEMENT_COLLIDER_CLASS(SphereCollider)
QORTA_IMPLEMENT_COLLIDER_CLASS(CapsuleCollider)
