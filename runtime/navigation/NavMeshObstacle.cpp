// NavMeshObstacle: crowd slot, carving registration, change tracking and the
// script operations.
#include "runtime/navigation/NavMeshObstacle.h"

#include "runtime/core/math/AABB.h"
#include "runtime/navigation/NavMeshCarving.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lower bound for radius and height: 0, a negative value or NaN is stored as 0.00001.
const float kObstacleMinSize = 0.00001f;

float ObstacleAtLeast(float v, float lo) { return v >= lo ? v : lo; } // NaN becomes lo too

// Null when there is no manager, and also while no mesh is loaded, since the manager deletes its
// crowd on unload. Callers have to test the result.
dtCrowd* ObstacleCrowd()
{
    NavMeshManager* manager = NavMeshManagerInstance();
    return manager ? manager->GetCrowd() : nullptr;
}

NavMeshCarving* ObstacleCarving()
{
    NavMeshManager* manager = NavMeshManagerInstance();
    return manager ? manager->GetCarving() : nullptr;
}
}

// The three indices start at -1, meaning not listed, no crowd slot and not carving. kForceRefresh
// is set from the start because the carved pose is still all zeros and gives nothing sensible to
// compare with. Size, threshold and the carve switch get their values from ResetToDefaults.
NavMeshObstacle::NavMeshObstacle(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_ManagerIndex(-1), m_CrowdSlot(-1), m_Velocity(0, 0, 0),
      m_CarvedPosition(0, 0, 0), m_CarvedRotation(Quaternionf::Identity()), m_CarvedScale(0, 0, 0),
      m_CarvedExtentSqr(0.0f), m_ChangeFlags(kForceRefresh), m_CarvingIndex(-1)
{
    SetEnabledStored(true);
    ResetToDefaults();
}

NavMeshObstacle::~NavMeshObstacle()
{
    // However it goes, neither the crowd, the manager nor the carving may
    // keep an obstacle that is gone.
    RemoveFromCrowd();
    // After LeaveUpdateLists the index is already -1, and the manager then ignores the call.
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->UnregisterObstacle(m_ManagerIndex);
    if (NavMeshCarving* carving = ObstacleCarving())
        if (m_CarvingIndex >= 0)
            carving->RemoveObstacle(m_CarvingIndex);
}

void NavMeshObstacle::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

// Fits the cylinder to the object's local bounds, measured from the object's origin and not from
// the bounds' centre. Centre (0, 1, 0) with extent (0.5, 1, 0.25) gives a top corner of (0.5, 2,
// 0.25), so radius 0.5 and height 4. Without bounds the default size is used.
void NavMeshObstacle::ResetFromSiblings()
{
    AABB bounds;
    auto calculate = GetLODServices().CalculateObjectLocalAABB;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (calculate && gameObject && calculate(*gameObject, bounds))
    {
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::fmax(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

// Brings loaded values into range. The threshold may be 0, and then any measurable change counts.
void NavMeshObstacle::CheckConsistency()
{
    m_Radius = ObstacleAtLeast(m_Radius, kObstacleMinSize);
    m_Height = ObstacleAtLeast(m_Height, kObstacleMinSize);
    m_MoveThreshold = ObstacleAtLeast(m_MoveThreshold, 0.0f);
}

// Loading may have changed the carve switch or the size of a live obstacle. The registration goes
// first because it can give up or gain the crowd slot, and the slot test after it must see the
// outcome.
void NavMeshObstacle::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if (m_ManagerIndex >= 0)
        UpdateCarveRegistration();
    if (m_CrowdSlot >= 0 && ObstacleCrowd())
        RefreshCrowdSlot();
}

// Listing comes first, so that an obstacle enabled before any mesh is loaded, when AddToCrowd does
// nothing, is still reached by OnNavMeshLoaded later. UpdateCarveRegistration comes last and takes
// the crowd slot away again if it registers the obstacle for carving.
void NavMeshObstacle::JoinUpdateLists()
{
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->RegisterObstacle(*this, m_ManagerIndex);
    AddToCrowd();
    UpdateCarveRegistration();
}

void NavMeshObstacle::LeaveUpdateLists()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->UnregisterObstacle(m_ManagerIndex);
    // The carving entry is removed directly. UpdateCarveRegistration would not do, since it keeps
    // the entry for as long as m_Carve is set.
    if (NavMeshCarving* carving = ObstacleCarving())
        if (m_CarvingIndex >= 0)
            carving->RemoveObstacle(m_CarvingIndex);
}

Transform* NavMeshObstacle::OwnTransform() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->FindTransformComponent() : nullptr;
}

// A cylinder has one radius, so the larger horizontal scale decides, and mirrored scales count by
// their size. Radius 0.5 and height 2 under scale (2, 3, -4) give radius 2 and height 6.
void NavMeshObstacle::GetScaledSize(float& radius, float& height) const
{
    Transform* transform = OwnTransform();
    const Vector3f s = transform ? transform->WorldScaleDiagonal() : Vector3f(1, 1, 1);
    radius = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    height = m_Height * std::fabs(s.y);
}

// Pushes position and scaled size to the crowd. It does nothing without a slot, so the setters may
// call it at any time; AddToCrowd sends the current values once a slot exists.
void NavMeshObstacle::RefreshCrowdSlot()
{
    dtCrowd* crowd = ObstacleCrowd();
    if (crowd == nullptr || m_CrowdSlot < 0)
        return;
    Transform* transform = OwnTransform();
    const Vector3f position = transform ? transform->WorldPosition() : Vector3f(0, 0, 0);
    float radius = 0.0f, height = 0.0f;
    GetScaledSize(radius, height);
    crowd->setObstaclePosition(m_CrowdSlot, position.GetPtr());
    crowd->setObstacleDimensions(m_CrowdSlot, radius, height);
}

void NavMeshObstacle::AddToCrowd()
{
    NavMeshManager* manager = NavMeshManagerInstance();
    // GetCrowdQuery is null without a crowd, so this one test covers both. An obstacle that
    // already has a slot keeps it, which avoids taking a second one.
    if (manager == nullptr || manager->GetCrowdQuery() == nullptr || m_CrowdSlot >= 0)
        return;
    m_CrowdSlot = manager->GetCrowd()->addObstacle();
    // A negative result means the crowd gave no slot. The obstacle stays outside and a later
    // AddToCrowd may try again.
    if (m_CrowdSlot < 0)
        return;
    RefreshCrowdSlot();
    // RefreshCrowdSlot doesn't send the velocity, and one may have arrived while there was no
    // slot, so the stored value is sent here.
    manager->GetCrowd()->setObstacleVelocity(m_CrowdSlot, m_Velocity.GetPtr());
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_CrowdSlot < 0)
        return;
    if (dtCrowd* crowd = ObstacleCrowd())
        crowd->removeObstacle(m_CrowdSlot);
    // The slot is forgotten even if the crowd is already gone, since its number would mean nothing
    // in another crowd.
    m_CrowdSlot = -1;
}

// After an unload the slot is -1 and a new one is taken; when the crowd was reused, the old slot
// still holds. The flag makes the next carve check pass even though the obstacle hasn't moved.
void NavMeshObstacle::OnNavMeshLoaded()
{
    if (m_CrowdSlot < 0)
        AddToCrowd();
    m_ChangeFlags |= kForceRefresh;
}

// Matches the carving entry to m_Carve, swapping crowd slot for entry or back when the switch has
// changed. Without a carving object, which exists only from the first mesh load, it leaves
// everything as it was. Otherwise the flag forces a refresh even if the registration stays the
// same.
void NavMeshObstacle::UpdateCarveRegistration()
{
    NavMeshCarving* carving = ObstacleCarving();
    if (carving == nullptr)
        return;
    if (m_Carve)
    {
        if (m_CarvingIndex < 0)
        {
            carving->AddObstacle(*this, m_CarvingIndex);
            RemoveFromCrowd();
        }
    }
    else if (m_CarvingIndex >= 0)
    {
        carving->RemoveObstacle(m_CarvingIndex);
        AddToCrowd();
    }
    m_ChangeFlags |= kForceRefresh;
}

// Compares the present transform with the pose last carved, not with the previous frame, so slow
// movement adds up until it passes the threshold. All tests use squares: with threshold 0.5 the
// limit is 0.25, so a move of 0.4 (0.16) waits and one of 0.6 (0.36) passes.
bool NavMeshObstacle::ChangeExceedsThreshold() const
{
    if (m_ChangeFlags & kForceRefresh)
        return true;
    Transform* transform = OwnTransform();
    if (transform == nullptr)
        return false;
    const float t2 = m_MoveThreshold * m_MoveThreshold;
    if ((m_ChangeFlags & kMoved) && SqrMagnitude(transform->WorldPosition() - m_CarvedPosition) > t2)
        return true;
    if (m_ChangeFlags & kRotated)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. The min
        // keeps rounding slightly above 1 from making acos return NaN.
        const float a = 2.0f * std::acos(std::min(std::fabs(Dot(m_CarvedRotation, transform->WorldRotation())), 1.0f));
        // Angle times extent times scale estimates how far a corner swings, erring on the large
        // side. A quarter turn with squared extent 2 and scale (1, 1, 1) gives about 2.47 * 2 * 3
        // = 14.8, which passes a threshold of 2 (squared 4).
        if (a * a * m_CarvedExtentSqr * SqrMagnitude(m_CarvedScale) > t2)
            return true;
    }
    // The same estimate for stretching: squared extent 2 and a change from (1, 1, 1) to (2, 1, 1)
    // give 2 * 1 = 2.
    if ((m_ChangeFlags & kScaled) && m_CarvedExtentSqr * SqrMagnitude(m_CarvedScale - transform->WorldScaleDiagonal()) > t2)
        return true;
    return false;
}

// Besides returning the shape, it records the pose as carved and clears the change flags. Call it
// only when really carving: a call just to look would swallow a pending change. The half extents
// are unscaled, as the scale is in the matrix.
void NavMeshObstacle::GetCarveShape(Matrix4x4f& localToWorld, Vector3f& halfExtents)
{
    Transform* transform = OwnTransform();
    localToWorld = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
    AABB bounds;
    auto calculate = GetLODServices().CalculateObjectLocalAABB;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // The box stays centred on the object's origin, whatever the bounds' centre.
    if (calculate && gameObject && calculate(*gameObject, bounds))
        halfExtents = bounds.m_Extent;
    else
        halfExtents = Vector3f(m_Radius, m_Height, m_Radius);
    if (transform)
    {
        m_CarvedPosition = transform->WorldPosition();
        m_CarvedRotation = transform->WorldRotation();
        m_CarvedScale = transform->WorldScaleDiagonal();
    }
    m_CarvedExtentSqr = SqrMagnitude(halfExtents);
    m_ChangeFlags = 0;
}

void NavMeshObstacle::SetRadius(float value)
{
    m_Radius = ObstacleAtLeast(value, kObstacleMinSize);
    RefreshCrowdSlot();
}

void NavMeshObstacle::SetHeight(float value)
{
    m_Height = ObstacleAtLeast(value, kObstacleMinSize);
    RefreshCrowdSlot();
}

void NavMeshObstacle::OnDidVelocityChange(const Vector3f& velocity)
{
    // Stored even without a slot, so that AddToCrowd can pass it on later.
    m_Velocity = velocity;
    if (dtCrowd* crowd = m_CrowdSlot >= 0 ? ObstacleCrowd() : nullptr)
        crowd->setObstacleVelocity(m_CrowdSlot, m_Velocity.GetPtr());
}

void NavMeshObstacle::SetCarving(bool value)
{
    if (value == m_Carve)
        return;
    m_Carve = value;
    UpdateCarveRegistration();
}

// One message can carry several change bits. The flags are set before the crowd test, because a
// carving obstacle normally has no slot and still needs its changes tracked. Rotation isn't sent
// to the crowd, where the obstacle is an upright cylinder.
void NavMeshObstacle::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    NavMeshObstacle& obstacle = *static_cast<NavMeshObstacle*>(receiver);
    const int mask = data.GetInt();
    if (mask & Transform::kPositionChanged)
        obstacle.m_ChangeFlags |= kMoved;
    if (mask & Transform::kRotationChanged)
        obstacle.m_ChangeFlags |= kRotated;
    if (mask & Transform::kScaleChanged)
        obstacle.m_ChangeFlags |= kScaled;
    dtCrowd* crowd = obstacle.m_CrowdSlot >= 0 ? ObstacleCrowd() : nullptr;
    if (crowd == nullptr)
        return;
    if (mask & Transform::kPositionChanged)
        if (Transform* transform = obstacle.OwnTransform())
            crowd->setObstaclePosition(obstacle.m_CrowdSlot, transform->WorldPosition().GetPtr());
    if (mask & Transform::kScaleChanged)
    {
        float radius = 0.0f, height = 0.0f;
        obstacle.GetScaledSize(radius, height);
        crowd->setObstacleDimensions(obstacle.m_CrowdSlot, radius, height);
    }
}

void NavMeshObstacle::OnDidVelocityChangeMessage(Object* receiver, int, MessageData& data)
{
    const Vector3f* velocity = reinterpret_cast<const Vector3f*>(data.data);
    // A message without a payload is ignored and the last velocity stays.
    if (velocity)
        static_cast<NavMeshObstacle*>(receiver)->OnDidVelocityChange(*velocity);
}

Object* NavMeshObstacle::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<NavMeshObstacle>(label, creationMode);
}

void NavMeshObstacle::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "NavMeshObstacle",
                          sizeof(NavMeshObstacle), Factory, false);
}

void NavMeshObstacle::RegisterMessageHandlers()
{
    // The parameter kinds must match what the handlers read: an int mask in the first, a pointer
    // to a Vector3f in the second.
    RegisterMessageHandler(kClassID, kTransformChanged, OnTransformChangedMessage, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kDidVelocityChange, OnDidVelocityChangeMessage, kMessageParameterVelocity);
}

void RegisterClass_NavMeshObstacle()
{
    RegisterClassCallbacks(NavMeshObstacle::kClassID, NavMeshObstacle::RegisterClass,
                           NavMeshObstacle::RegisterMessageHandlers, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
