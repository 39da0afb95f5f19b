// NavMeshAgent: life cycle, crowd parameters, the per-frame steps and the
// script operations.
#include "runtime/navigation/NavMeshAgent.h"

#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/OffMeshLink.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
// Ties a component to one agent slot in the manager's crowd and carries data both ways. Setters
// and loading store values, hold them to their ranges and push them to the crowd; PreCrowdUpdate
// hands over the stop state and repaths, and ApplyCrowdResult writes the simulated position and
// heading back to the Transform. m_AgentHandle is the link between the two sides: while it is -1
// CrowdAgent() gives null, and script operations either refuse with a message or fall back to the
// Transform. m_State holds the flags shared by the destination, stopping and write-back code, and
// an m_DestinationPoly of 0 means that no destination is in force.
const float kAgentUnset = std::numeric_limits<float>::infinity();
// The floor for radius and height, so that a zero or negative size never reaches the crowd.
const float kAgentMinSize = 0.00001f;
// Its square, 1e30, still fits in a float.
const float kAgentMaxSpeed = 1e15f;
// Sizes and offsets past ten kilometres are no agent: the crowd's separation
// and collision passes would fling every neighbour to the mesh's edges (and
// squares of 1e30 overflow into NaN velocities for the whole crowd).
const float kAgentMaxSize = 1e4f;
// A warp target farther out than any mesh can lie.
const float kAgentMaxPlace = 1e8f;
const float kAgentPi = 3.14159265358979323846f;

Vector3f V(const float* p) { return Vector3f(p[0], p[1], p[2]); }
float AtLeast(float v, float lo) { return v >= lo ? v : lo; } // NaN becomes lo too
// NaN fails the first comparison and comes out as lo, while positive infinity comes out as hi.
float Clamp(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An endless or absurd script value, refused with the property's name before
// anything moves (said once while a script hands it every frame).
bool RefusedAsAbsurd(const NavMeshAgent& agent, const char* property, float value, float largest)
{
    // NaN fails this comparison as well, so it is refused along with infinity and oversized
    // values. An accepted value ends the refusal, which lets a later bad one be reported again.
    if (std::fabs(value) <= largest)
    {
        RefusalOver(property, agent.GetInstanceID());
        return false;
    }
    if (RefusalIsNew(property, agent.GetInstanceID()))
        LogStringFormat(kLogModeError, agent.GetInstanceID(), "%s: %g is refused: it must be a number within %g",
                        property, (double)value, (double)largest);
    return true;
}

void Message(const char* operation)
{
    LogStringFormat(kLogModeError, 0, "\"%s\" can only be called on an active agent that has been placed on a NavMesh.",
                    operation);
}
}

// Both indices start at -1: not in the crowd and not in the manager's list. The infinite yaw means
// "not known yet", and UpdateHeading then reads it from the Transform.
NavMeshAgent::NavMeshAgent(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_AgentHandle(-1), m_Yaw(kAgentUnset), m_LinkOwnerID(0), m_ManagerIndex(-1),
      m_DestinationPoly(0), m_State(kUpdatePosition | kUpdateRotation)
{
    SetEnabledStored(true);
    ResetToDefaults();
}

NavMeshAgent::~NavMeshAgent()
{
    // The manager must not keep an agent that is gone, however it went.
    RemoveFromCrowd();
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->UnregisterAgent(m_ManagerIndex);
}

// Changes fields only. A live crowd agent keeps its old parameters until PushParameters runs.
void NavMeshAgent::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xffffffffu;
    m_ObstacleAvoidanceType = 4;
    // Infinity marks a destination that was never set; SetDestination would turn it down as not
    // finite.
    m_Destination = m_RequestedDestination = Vector3f(kAgentUnset, kAgentUnset, kAgentUnset);
    m_State = kUpdatePosition | kUpdateRotation;
    m_LinkOwnerID = 0;
}

// Takes the sizes from the farthest positive corner of the object's local bounds. Bounds centred
// on the pivot with extent (0.5, 1, 0.5) give radius 0.5, height 2 and base offset 1, which puts
// the feet one unit below the pivot. Without a bounds service, a GameObject or bounds, the fixed
// sizes at the end are used. Going through the setters means each value is checked and pushed.
void NavMeshAgent::ResetFromSiblings()
{
    AABB bounds;
    auto calculate = GetLODServices().CalculateObjectLocalAABB;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (calculate && gameObject && calculate(*gameObject, bounds))
    {
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::fmax(top.x, top.z));
        SetHeight(2.0f * top.y);
        SetBaseOffset(top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

// Holds loaded and scripted values to their ranges; a priority of 120 becomes 99, and a NaN speed
// or size becomes its lower bound. The upper limit on sizes is applied in FillCrowdParameters,
// once the scale is known.
void NavMeshAgent::CheckConsistency()
{
    m_AvoidancePriority = m_AvoidancePriority < 0 ? 0 : (m_AvoidancePriority > 99 ? 99 : m_AvoidancePriority);
    m_Speed = Clamp(m_Speed, 0.0f, kAgentMaxSpeed);
    m_StoppingDistance = AtLeast(m_StoppingDistance, 0.0f);
    m_Acceleration = AtLeast(m_Acceleration, 0.0f);
    m_AngularSpeed = AtLeast(m_AngularSpeed, 0.0f);
    m_Height = AtLeast(m_Height, kAgentMinSize);
    m_Radius = AtLeast(m_Radius, kAgentMinSize);
    // The crowd holds five avoidance sets; a stored or scripted type beyond
    // them would read past the table.
    m_ObstacleAvoidanceType =
        m_ObstacleAvoidanceType < 0 ? 0 : (m_ObstacleAvoidanceType > kMaxAvoidanceType ? kMaxAvoidanceType : m_ObstacleAvoidanceType);
}

void NavMeshAgent::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Loaded values do not pass through the setters, so they are clamped and sent to the crowd
    // here. An agent outside the crowd is just clamped.
    PushParameters();
}

void NavMeshAgent::JoinUpdateLists()
{
    NavMeshManager* manager = NavMeshManagerInstance();
    if (manager)
        manager->RegisterAgent(*this, m_ManagerIndex);
    // Only a listed agent is taken out when the crowd goes away; without a
    // manager there is no crowd, which AddToCrowd reports.
    if (manager == nullptr || m_ManagerIndex >= 0)
        AddToCrowd();
}

void NavMeshAgent::LeaveUpdateLists()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->UnregisterAgent(m_ManagerIndex);
}

Transform* NavMeshAgent::OwnTransform() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->FindTransformComponent() : nullptr;
}

dtCrowd* NavMeshAgent::Crowd() const
{
    NavMeshManager* manager = NavMeshManagerInstance();
    return manager ? manager->GetCrowd() : nullptr;
}

// The pointer is looked up at each use and not stored, as the handle is the only lasting link to
// the crowd. Null covers a missing slot, manager or crowd, so callers need a single check.
const dtCrowdAgent* NavMeshAgent::CrowdAgent() const
{
    dtCrowd* crowd = m_AgentHandle >= 0 ? Crowd() : nullptr;
    return crowd ? crowd->getAgent(m_AgentHandle) : nullptr;
}

// The base offset is a local distance, so it follows the Transform's scale and rotation. With
// offset 1, vertical scale 2, no rotation and the Transform at y = 10, the feet are at y = 8.
Vector3f NavMeshAgent::FeetPosition() const
{
    Transform* transform = OwnTransform();
    return transform ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f(0, 0, 0);
}

// The inverse of FeetPosition: the place for the Transform that puts its feet point on the given
// spot. In the same example feet at y = 8 give back y = 10.
Vector3f NavMeshAgent::TransformPositionFor(const Vector3f& feet) const
{
    Transform* transform = OwnTransform();
    return transform ? transform->PositionPlacingLocalPointAt(feet, Vector3f(0.0f, -m_BaseOffset, 0.0f)) : feet;
}

// Expects fields already held to range by CheckConsistency, which both callers run first; the
// avoidance type is narrowed to a byte here. The radius follows the larger horizontal scale and
// mirrored axes count by their size, so radius 0.5 under scale (2, 1, -3) becomes 1.5.
void NavMeshAgent::FillCrowdParameters(dtCrowdAgentParams& params) const
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = OwnTransform())
        scale = transform->WorldScaleDiagonal();
    // A huge scale makes a huge agent too: held at the largest size.
    params.radius = Clamp(m_Radius * std::fmax(std::fabs(scale.x), std::fabs(scale.z)), kAgentMinSize, kAgentMaxSize);
    params.height = Clamp(m_Height * std::fabs(scale.y), kAgentMinSize, kAgentMaxSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The crowd counts priority the other way round: avoidance priority 0 is sent as 99, and 99 as
    // 0.
    params.priority = 99 - m_AvoidancePriority;
    params.obstacleAvoidanceType = (uint8_t)m_ObstacleAvoidanceType;
    params.walkableMask = m_WalkableMask;
    // Avoidance type 0 means no avoidance, so the flag is left off for it.
    params.updateFlags = (uint8_t)((m_ObstacleAvoidanceType != 0 ? DT_CROWD_OBSTACLE_AVOIDANCE : 0) |
                                   (m_AutoTraverseOffMeshLink ? DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK : 0) |
                                   (m_AutoBraking ? DT_CROWD_AUTO_BRAKING : 0));
}

// Clamps the fields even when there is no crowd slot to update, so stored values stay in range
// before the agent joins.
void NavMeshAgent::PushParameters()
{
    CheckConsistency();
    if (dtCrowd* crowd = m_AgentHandle >= 0 ? Crowd() : nullptr)
    {
        dtCrowdAgentParams params;
        FillCrowdParameters(params);
        crowd->updateAgentParameters(m_AgentHandle, &params);
    }
}

void NavMeshAgent::AddToCrowd()
{
    // Without a Transform there is nowhere to place it, nor to write back to.
    if (m_AgentHandle >= 0 || OwnTransform() == nullptr)
        return;
    dtCrowd* crowd = Crowd();
    if (crowd == nullptr || crowd->getNavMesh() == nullptr)
    {
        LogString(kLogModeWarning, "Failed to create agent because there is no valid NavMesh");
        return;
    }
    CheckConsistency();
    dtCrowdAgentParams params;
    FillCrowdParameters(params);
    // The crowd works with the point on the ground, not with the Transform's pivot.
    const Vector3f feet = FeetPosition();
    m_AgentHandle = crowd->addAgent(feet.GetPtr(), &params);
    // A negative handle keeps the agent out of the crowd as far as the other methods are
    // concerned, and a later Warp or mesh change can try again.
    if (m_AgentHandle < 0)
    {
        LogString(kLogModeWarning, "Failed to create agent because it is not close enough to the NavMesh",
                  GetInstanceID());
        return;
    }
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // A new agent's destination is the place where the crowd put it, so GetDestination returns a
    // real position before any SetDestination.
    m_DestinationPoly = agent->corridor.getFirstPoly();
    m_Destination = m_RequestedDestination = V(agent->npos);
    m_Yaw = kAgentUnset;
    // The costs are set per agent at the moment of joining. Leaving and rejoining, as Warp does,
    // writes them again over anything SetLayerCost had set.
    if (NavMeshLayers* layers = NavMeshLayersInstance())
    {
        float costs[NavMeshLayers::kLayerCount];
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costs[i] = layers->Layer(i).cost;
        crowd->setAgentLayerCosts(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
    }
}

// Can be called repeatedly. The handle is cleared even when the crowd has already gone, so that it
// cannot later point into another crowd's slots.
void NavMeshAgent::RemoveFromCrowd()
{
    if (m_AgentHandle >= 0)
        if (dtCrowd* crowd = Crowd())
            crowd->removeAgent(m_AgentHandle);
    m_AgentHandle = -1;
    m_DestinationPoly = 0;
}

void NavMeshAgent::OnNavMeshChanged()
{
    dtCrowd* crowd = Crowd();
    // With the crowd gone there is nothing to remove the agent from, so the handle is simply
    // dropped. An agent that had no slot gets a new chance to join, since the changed mesh may now
    // reach it.
    if (m_AgentHandle < 0 || crowd == nullptr)
    {
        m_AgentHandle = -1;
        AddToCrowd();
        return;
    }
    // The old polygon reference may mean nothing on the changed mesh. Zero also makes
    // SetDestination ask for a full path instead of adjusting the old one.
    m_DestinationPoly = 0;
    if (!crowd->replaceAgentOnMesh(m_AgentHandle))
    {
        RemoveFromCrowd();
        return;
    }
    if (m_AutoRepath && (m_State & kDestinationSet))
    {
        // A successful SetDestination clears kStopped, so the flag is saved and put back: a mesh
        // change must not set a stopped agent walking.
        const bool stopped = (m_State & kStopped) != 0;
        SetDestination(m_RequestedDestination);
        m_State = stopped ? (uint8_t)(m_State | kStopped) : (uint8_t)(m_State & ~kStopped);
    }
    SetUpdatePosition(GetUpdatePosition());
}

// Reacts to changes made by others; the agent's own write-back is kept out by
// SendOwnTransformChanged. A move teleports the crowd agent to the new feet position, a rotation
// discards the remembered yaw, and a new scale means a new radius and height.
void NavMeshAgent::OnTransformChanged(Object* receiver, int, MessageData& data)
{
    NavMeshAgent& agent = *static_cast<NavMeshAgent*>(receiver);
    dtCrowd* crowd = agent.m_AgentHandle >= 0 ? agent.Crowd() : nullptr;
    if (crowd == nullptr)
        return;
    const int mask = data.GetInt();
    if (mask & Transform::kPositionChanged)
    {
        const Vector3f feet = agent.FeetPosition();
        crowd->teleportIdle(agent.m_AgentHandle, feet.GetPtr());
    }
    if (mask & Transform::kRotationChanged)
        agent.m_Yaw = kAgentUnset;
    if (mask & Transform::kScaleChanged)
        agent.PushParameters();
}

void NavMeshAgent::PreCrowdUpdate()
{
    dtCrowd* crowd = m_AgentHandle >= 0 ? Crowd() : nullptr;
    if (crowd == nullptr)
        return;
    const float d = crowd->getRemainingDistance(m_AgentHandle);
    // The comparison is strict, so with the default stopping distance of 0 an agent at distance 0
    // does not count as within it. HasPath keeps a distance measured without a usable path from
    // stopping the agent.
    const bool within = d < m_StoppingDistance && HasPath();
    m_State = within ? (uint8_t)(m_State | kWithinStoppingDistance) : (uint8_t)(m_State & ~kWithinStoppingDistance);
    // Stop(true) suspends turning through kPositionSuspended. Once kStopped is gone, by Resume,
    // ResetPath or a new destination, the suspension ends here.
    if (!(m_State & kStopped))
        m_State &= (uint8_t)~kPositionSuspended;
    // Arriving and being told to stop are separate flags but reach the crowd as one, so leaving
    // the stopping distance does not undo an explicit Stop.
    crowd->setStopped(m_AgentHandle, (m_State & (kWithinStoppingDistance | kStopped)) != 0);
    if (!m_AutoRepath || !(m_State & kDestinationSet))
        return;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    const dtPathCorridor& corridor = agent->corridor;
    const bool onLink = agent->state == DT_CROWDAGENT_STATE_OFFMESH;
    // Repaths at once when the corridor is broken. A stale partial path is first walked to within
    // the agent's radius of its end, and is left alone while the agent crosses a link.
    if (!corridor.isValid() || (!onLink && corridor.isPartial() && corridor.isStale() && d <= agent->params.radius))
    {
        m_DestinationPoly = 0;
        SetDestination(m_RequestedDestination);
    }
}

// The caller must have checked that the crowd agent exists, since it is read here without a test.
// The yaw is kept in radians between frames, and changed is set only when the Transform was
// written.
void NavMeshAgent::UpdateHeading(Transform& transform, float dt, bool& changed)
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (!std::isfinite(m_Yaw))
        m_Yaw = EulerAnglesOfQuaternion(transform.WorldRotation()).y;
    const float vx = agent->vel[0], vz = agent->vel[2];
    // Compares squared speed, so below about 0.03 units per second the heading is held instead of
    // following noise. Written as a negation, the test also returns on a NaN velocity.
    if (!(vx * vx + vz * vz > 0.001f))
        return;
    // The arguments are x then z, so yaw 0 faces along +z.
    const float target = std::atan2(vx, vz);
    // Gives the shorter way round: from 170 to -170 degrees the raw difference is -340, and the
    // remainder is a turn of +20.
    float delta = std::remainder(target - m_Yaw, 2.0f * kAgentPi);
    // The remainder can be either -pi or +pi for an exact about-turn; folding it to +pi makes the
    // agent turn the same way each time.
    if (delta <= -kAgentPi)
        delta += 2.0f * kAgentPi;
    // The first term turns degrees per second into radians: 120 gives about 2.09 per second, or
    // 0.042 for a dt of 0.02. The second shrinks with the remaining angle, so the turn eases out,
    // and grows with speed.
    const float step = dt * std::fmin(m_AngularSpeed / 360.0f * 2.0f * kAgentPi,
                                      std::fabs(delta) * (std::sqrt(vx * vx + vz * vz) + 1.0f));
    // With a large dt or a high speed the eased step can exceed the angle left; this stops the
    // turn at the target.
    const float turn = std::fmin(step, std::fabs(delta));
    m_Yaw += delta < 0.0f ? -turn : turn;
    // Built from yaw alone, so pitch and roll on the Transform are replaced by zero.
    transform.SetWorldRotationSilently(Quaternionf::FromEulerRadians(Vector3f(0.0f, m_Yaw, 0.0f)));
    changed = true;
}

// Writes position and heading silently and then sends one message covering both, so listeners hear
// a single change per frame. With both updates switched off, nothing is written or sent.
void NavMeshAgent::ApplyCrowdResult(float dt)
{
    const dtCrowdAgent* agent = CrowdAgent();
    Transform* transform = agent ? OwnTransform() : nullptr;
    if (transform == nullptr)
        return;
    int mask = 0;
    if (m_State & kUpdatePosition)
    {
        transform->SetWorldPositionSilently(TransformPositionFor(V(agent->npos)));
        mask |= Transform::kPositionChanged;
    }
    if ((m_State & kUpdateRotation) && !(m_State & kPositionSuspended))
    {
        bool turned = false;
        UpdateHeading(*transform, dt, turned);
        if (turned)
            mask |= Transform::kRotationChanged;
    }
    if (mask == 0)
        return;
    SendOwnTransformChanged(*transform, mask);
}

void NavMeshAgent::SendOwnTransformChanged(Transform& transform, int mask)
{
    // The agent's own write-back is no teleport: its handler stays out.
    MessageHandlerTable* table = MessageHandlerTableInstance();
    const int index = kTransformChanged.messageIndex;
    // The switch applies to the whole class, not to this object, so it is off just for the one
    // send and then returns to its earlier value, which need not have been on.
    const bool receives = table != nullptr && table->CanReceive(kClassID, index);
    if (table)
        table->SetCanReceive(kClassID, index, false);
    transform.SendTransformChanged(mask);
    if (table)
        table->SetCanReceive(kClassID, index, receives);
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!RequireCrowd("Move"))
        return;
    // The offset counts from the crowd's position, which differs from the Transform's while
    // position updates are off.
    const Vector3f target = V(CrowdAgent()->npos) + offset;
    Crowd()->moveAgentPosition(m_AgentHandle, target.GetPtr());
    Transform* transform = OwnTransform();
    if (transform == nullptr || !(m_State & kUpdatePosition))
        return;
    // The position is read again after the move, as npos and not target is where the crowd now
    // holds the agent.
    transform->SetWorldPositionSilently(TransformPositionFor(V(CrowdAgent()->npos)));
    SendOwnTransformChanged(*transform, Transform::kPositionChanged);
}

// A true result means that Crowd() and CrowdAgent() are both non-null, and callers go on to use
// them without further checks.
bool NavMeshAgent::RequireCrowd(const char* operation) const
{
    if (CrowdAgent() != nullptr)
        return true;
    Message(operation);
    return false;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!RequireCrowd("SetDestination"))
        return false;
    dtCrowd* crowd = Crowd();
    // Recorded before any check, so a target that cannot be reached now is still retried by the
    // automatic repath in PreCrowdUpdate or after a mesh change.
    m_RequestedDestination = target;
    m_State |= kDestinationSet;
    if (!IsFiniteVector(target))
        return false;
    dtPolyRef ref = 0;
    float nearest[3];
    // Moves the target onto the nearest polygon that this agent's own filter accepts within the
    // crowd's search extents; a reference of 0 means there is none.
    crowd->getNavMeshQuery()->findNearestPoly(target.GetPtr(), crowd->getQueryExtents(), crowd->getFilter(m_AgentHandle),
                                              &ref, nearest);
    if (ref == 0)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    bool ok;
    // With the same polygon and a fresh corridor, moving the end point is enough, which suits a
    // target followed frame by frame. Otherwise a new path has to be requested.
    if (m_DestinationPoly == 0 || m_DestinationPoly != ref || agent->corridor.isStale())
        ok = crowd->requestMoveTarget(m_AgentHandle, ref, nearest);
    else
        ok = crowd->adjustMoveTarget(m_AgentHandle, ref, nearest);
    if (!ok)
        return false;
    // Set only after the crowd accepts, so a refused request leaves the previous destination in
    // force.
    m_DestinationPoly = ref;
    m_Destination = V(nearest);
    // A new destination also ends a Stop, including the position updates that Stop(true) switched
    // off.
    if (m_State & kStopped)
    {
        m_State &= (uint8_t)~kStopped;
        SetUpdatePosition(true);
    }
    return true;
}

// Prefers the end of the live corridor, which may lie short of the wish when the path is partial.
// While a request is pending the corridor still belongs to the old path, so the last accepted
// destination is returned.
Vector3f NavMeshAgent::GetDestination() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent && HasPath() && !agent->requestPending)
        return V(agent->corridor.getTarget());
    return m_Destination;
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent ? V(agent->measuredVel) : Vector3f(0, 0, 0);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (CrowdAgent())
        Crowd()->setAgentVelocity(m_AgentHandle, velocity.GetPtr());
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent)
        return TransformPositionFor(V(agent->npos));
    Transform* transform = OwnTransform();
    return transform ? transform->WorldPosition() : Vector3f(0, 0, 0);
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    if (!CrowdAgent())
        return;
    Transform* transform = OwnTransform();
    if (transform == nullptr)
        return;
    // The feet below the given Transform position, in the Transform's scale.
    const Vector3f feet = transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) - transform->WorldPosition() + position;
    // With base offset 1, scale 2, no rotation and the Transform at y = 10, a request for y = 20
    // gives 8 - 10 + 20 = 18 for the feet. The Transform itself is not written here;
    // ApplyCrowdResult does that if position updates are on.
    Crowd()->moveAgentPosition(m_AgentHandle, feet.GetPtr());
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    if (CrowdAgent())
        return V(Crowd()->getSteeringTarget(m_AgentHandle));
    Transform* transform = OwnTransform();
    return transform ? transform->WorldPosition() : Vector3f(0, 0, 0);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent ? V(agent->nvel) : Vector3f(0, 0, 0);
}

float NavMeshAgent::GetRemainingDistance() const
{
    if (!RequireCrowd("GetRemainingDistance"))
        return kAgentUnset;
    return Crowd()->getRemainingDistance(m_AgentHandle);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent && agent->state == DT_CROWDAGENT_STATE_OFFMESH;
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (RequireCrowd("CompleteOffMeshLink"))
        Crowd()->completeOffMeshLink(m_AgentHandle);
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || agent->state != DT_CROWDAGENT_STATE_OFFMESH)
        return;
    const dtPolyRef link = Crowd()->getAnimation(m_AgentHandle)->polyRef;
    const dtNavMesh* mesh = Crowd()->getNavMesh();
    int32_t owner = 0;
    if (!activated)
    {
        uint32_t id = 0;
        if (mesh && dtStatusSucceed(mesh->getOffMeshLinkUserId(link, &id)))
            owner = (int32_t)id;
        // Stored even when it is 0, so that an owner left from an earlier link is not activated by
        // mistake.
        m_LinkOwnerID = owner;
    }
    else
    {
        // Deactivating may have removed a component's run-time link: its
        // owner is remembered so that activating reaches the same component.
        owner = m_LinkOwnerID;
        m_LinkOwnerID = 0;
    }
    // The owner may have been destroyed in the meantime or be something other than an OffMeshLink.
    // Both cases fall through to the settings, which switch the connection by its polygon
    // reference.
    Object* component = owner != 0 ? Object::InstanceIDToObjectNoLock(owner) : nullptr;
    if (component && component->IsDerivedFrom(OffMeshLink::kClassID))
    {
        static_cast<OffMeshLink*>(component)->SetActivated(activated);
        return;
    }
    if (NavMeshSettings* settings = NavMeshSettingsInstance())
        settings->SetOffMeshConnectionActive(link, activated);
}

namespace
{
OffMeshLinkData LinkData(const dtNavMesh* mesh, dtPolyRef link, const float* start, const float* end)
{
    OffMeshLinkData data;
    uint32_t userId = 0;
    uint16_t linkType = 0;
    int activated = 0;
    // Without a mesh or a known link the data goes back as constructed; valid is set only once the
    // lookup has succeeded.
    if (mesh == nullptr || !mesh->getOffMeshLinkInfo(link, &userId, &linkType, &activated))
        return data;
    data.valid = 1;
    data.activated = activated;
    data.userId = (int32_t)userId;
    data.linkType = linkType;
    data.startPos = Vector3f(start[0], start[1], start[2]);
    data.endPos = Vector3f(end[0], end[1], end[2]);
    return data;
}
}

OffMeshLinkData NavMeshAgent::GetCurrentOffMeshLinkData() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || agent->state != DT_CROWDAGENT_STATE_OFFMESH)
        return OffMeshLinkData();
    const dtCrowdAgentAnimation* anim = Crowd()->getAnimation(m_AgentHandle);
    return LinkData(Crowd()->getNavMesh(), anim->polyRef, anim->startPos, anim->endPos);
}

OffMeshLinkData NavMeshAgent::GetNextOffMeshLinkData() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || !agent->corridor.isValid() || agent->corridor.getPathCount() < 2)
        return OffMeshLinkData();
    const dtNavMesh* mesh = Crowd()->getNavMesh();
    const dtPolyRef* path = agent->corridor.getPath();
    // Starts at 1 because path[0] is the polygon the agent is on, and because the end points are
    // looked up from the polygon before the link.
    for (int i = 1; i < agent->corridor.getPathCount(); ++i)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // Links come in two kinds: a polygon stored in a tile, and a run-time link that has no
        // tile polygon and is found by its own lookup.
        const bool isLink = dtStatusSucceed(mesh->getTileAndPolyByRef(path[i], &tile, &poly))
                                ? poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION
                                : mesh->getDynamicOffMeshLink(path[i]) != nullptr;
        if (!isLink)
            continue;
        float start[3], end[3];
        if (dtStatusFailed(mesh->getOffMeshConnectionPolyEndPoints(path[i - 1], path[i], start, end)))
            return OffMeshLinkData();
        return LinkData(mesh, path[i], start, end);
    }
    return OffMeshLinkData();
}

dtPolyRef NavMeshAgent::GetCurrentOffMeshLinkRef() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent ? Crowd()->getAnimation(m_AgentHandle)->polyRef : 0;
}

void NavMeshAgent::SetCurrentOffMeshLinkRef(dtPolyRef ref)
{
    if (CrowdAgent())
        Crowd()->setAnimationLinkRef(m_AgentHandle, ref);
}

// Crossing a link or waiting at one counts as having a path even without corners; a walking agent
// needs at least one corner ahead. With m_DestinationPoly at 0 the answer is false whatever the
// crowd is doing.
bool NavMeshAgent::HasPath() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || m_DestinationPoly == 0)
        return false;
    return agent->state == DT_CROWDAGENT_STATE_OFFMESH || agent->state == DT_CROWDAGENT_STATE_WAITING_OFFMESH ||
           (agent->state == DT_CROWDAGENT_STATE_WALKING && agent->ncorners > 0);
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent && agent->requestPending;
}

bool NavMeshAgent::IsPathStale() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent && agent->corridor.isStale();
}

int NavMeshAgent::GetPathStatus() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || !agent->corridor.isValid())
        return kPathInvalid;
    return agent->corridor.isPartial() ? kPathPartial : kPathComplete;
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent ? V(agent->corridor.getTarget()) : Vector3f(0, 0, 0);
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    // The first coordinate out of bounds, or 0: one check, one message.
    float outside = 0.0f;
    for (float c : {position.x, position.y, position.z})
        if (!(std::fabs(c) <= kAgentMaxPlace))
        {
            outside = c;
            break;
        }
    // When all three coordinates are in bounds this passes 0, which is accepted and ends any
    // earlier refusal. A NaN coordinate fails the loop's negated test and is refused here too.
    if (RefusedAsAbsurd(*this, "NavMeshAgent.Warp", outside, kAgentMaxPlace))
        return false;
    // Leaving first means that the Transform's change message finds no crowd slot and causes no
    // teleport; AddToCrowd then looks for the mesh at the new place. The Transform stays moved
    // even if that fails and false is returned.
    RemoveFromCrowd();
    if (Transform* transform = OwnTransform())
        transform->SetWorldPosition(position);
    AddToCrowd();
    return InCrowd();
}

// The flag reaches the crowd at the next PreCrowdUpdate. With stopUpdates the velocity is zeroed
// at once, and neither position nor heading is written to the Transform until the stop ends.
void NavMeshAgent::Stop(bool stopUpdates)
{
    if (!RequireCrowd("Stop"))
        return;
    m_State |= kStopped;
    if (stopUpdates)
    {
        const float zero[3] = {0, 0, 0};
        Crowd()->setAgentVelocity(m_AgentHandle, zero);
        SetUpdatePosition(false);
        m_State |= kPositionSuspended;
    }
}

void NavMeshAgent::Resume()
{
    if (!RequireCrowd("Resume"))
        return;
    m_State &= (uint8_t)~kStopped;
    // If position updates were off, this also teleports the crowd agent to where the Transform now
    // stands.
    SetUpdatePosition(true);
}

void NavMeshAgent::ResetPath()
{
    if (!RequireCrowd("ResetPath"))
        return;
    Crowd()->resetMove(m_AgentHandle);
    // Clearing kDestinationSet keeps the automatic repath from bringing the old destination back.
    m_State &= (uint8_t)~(kWithinStoppingDistance | kStopped | kDestinationSet);
    m_DestinationPoly = 0;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!RequireCrowd("SetPath"))
        return false;
    // The old path goes before the new one is checked, so a false result leaves the agent with no
    // path. kDestinationSet stays off too, so the automatic repath does not replace the path given
    // here.
    ResetPath();
    const int count = path.polygonCount;
    if (path.status == kPathInvalid || count <= 0 || count > NavMeshPath::kMaxPolygons)
        return false;
    dtCrowd* crowd = Crowd();
    crowd->setAgentPath(m_AgentHandle, path.targetPosition.GetPtr(), path.sourcePosition.GetPtr(), path.polygons, count,
                        path.status == kPathPartial);
    const dtPathCorridor& corridor = crowd->getAgent(m_AgentHandle)->corridor;
    // The path counts as taken only if the corridor now ends at its last polygon.
    if (corridor.getLastPoly() != path.polygons[count - 1])
        return false;
    m_DestinationPoly = path.polygons[count - 1];
    return true;
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
    {
        // Only the count and status are reset; the positions in path keep what they held.
        path.polygonCount = 0;
        path.status = kPathInvalid;
        return;
    }
    const dtPathCorridor& corridor = agent->corridor;
    // A longer corridor is cut to what the path can hold, while target and status still describe
    // the whole corridor.
    const int n = corridor.getPathCount() < NavMeshPath::kMaxPolygons ? corridor.getPathCount() : NavMeshPath::kMaxPolygons;
    for (int i = 0; i < n; ++i)
        path.polygons[i] = corridor.getPath()[i];
    path.polygonCount = n;
    path.sourcePosition = V(corridor.getPos());
    path.targetPosition = V(corridor.getTarget());
    path.status = GetPathStatus();
}

namespace
{
NavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = NavMeshSettingsInstance();
    return settings ? settings->GetNavMeshAsset() : nullptr;
}
}

bool NavMeshAgent::FindClosestEdge(NavMeshHit& hit)
{
    if (!RequireCrowd("DistanceToEdge"))
        return false;
    NavMesh* mesh = SceneNavMesh();
    return mesh && mesh->FindClosestEdge(hit, V(CrowdAgent()->corridor.getPos()), *Crowd()->getFilter(m_AgentHandle));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    if (!RequireCrowd("Raycast"))
        return false;
    NavMesh* mesh = SceneNavMesh();
    return mesh && mesh->Raycast(hit, V(CrowdAgent()->corridor.getPos()), target, *Crowd()->getFilter(m_AgentHandle));
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    if (!RequireCrowd("CalculatePolygonPath"))
        return 0;
    NavMesh* mesh = SceneNavMesh();
    if (mesh == nullptr || !IsFiniteVector(target))
        return 0;
    return mesh->CalculatePolygonPath(path, V(CrowdAgent()->corridor.getPos()), target, *Crowd()->getFilter(m_AgentHandle));
}

// Walks the corners ahead and returns true when something blocks the way before maxDistance, false
// when it is clear. In both cases hit holds the place reached and the distance walked to it.
bool NavMeshAgent::SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit)
{
    if (!RequireCrowd("SamplePathPosition"))
        return false;
    dtCrowd* crowd = Crowd();
    const dtCrowdAgent* agent = CrowdAgent();
    dtQueryFilter filter = *crowd->getFilter(m_AgentHandle);
    // Works on a copy of the agent's filter, and the AND can only take layers away, so areaMask
    // never opens one that the agent may not walk.
    filter.setIncludeFlags(filter.getIncludeFlags() & areaMask);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const dtPolyRef own = agent->state == DT_CROWDAGENT_STATE_OFFMESH ? crowd->getAnimation(m_AgentHandle)->polyRef
                                                                       : agent->corridor.getFirstPoly();
    hit.Reset();
    hit.normal = Vector3f(0, 0, 0);
    if (agent->ncorners == 0 || !(maxDistance > 0.0f))
    {
        hit.position = V(agent->npos);
        hit.distance = 0.0f;
        hit.mask = (int32_t)query->getPolyFlags(own);
        return false;
    }
    // The agent already stands on a layer outside the mask, so the walk is blocked at distance 0.
    if (!query->passFilter(agent->corridor.getFirstPoly(), &filter))
    {
        hit.position = V(agent->corridor.getPos());
        hit.distance = 0.0f;
        hit.mask = (int32_t)query->getPolyFlags(own);
        hit.hit = 1;
        return true;
    }
    NavMesh* mesh = SceneNavMesh();
    Vector3f from = V(agent->corridor.getPos());
    float walked = 0.0f;
    for (int i = 0; i < agent->ncorners; ++i)
    {
        Vector3f to = V(&agent->cornerVerts[i * 3]);
        const float length = std::sqrt((to - from).x * (to - from).x + (to - from).y * (to - from).y + (to - from).z * (to - from).z);
        // Corners 4 and then 3 units apart with maxDistance 6: the first leg is walked whole, the
        // second is last since 4 + 3 >= 6, and it is cut to (6 - 4) / 3 of its length.
        const bool last = walked + length >= maxDistance;
        if (last && length > 0.0f)
            to = from + (to - from) * ((maxDistance - walked) / length);
        NavMeshHit ray;
        if (mesh && mesh->Raycast(ray, from, to, filter))
        {
            hit = ray;
            // The ray measures from the start of its own leg, so the distance of the earlier legs
            // is added.
            hit.distance = walked + ray.distance;
            hit.hit = 1;
            return true;
        }
        if (last)
        {
            hit.position = to;
            hit.distance = maxDistance;
            hit.mask = ray.mask;
            return false;
        }
        walked += length;
        from = to;
    }
    // The known corners ended before maxDistance, so the last corner is the answer.
    hit.position = from;
    hit.distance = walked;
    return false;
}

void NavMeshAgent::SetLayerCost(unsigned int layer, float cost)
{
    if (!RequireCrowd("SetLayerCost"))
        return;
    // The index is unsigned, so a negative one from a caller arrives as a huge number and this one
    // test catches both ends.
    if (layer >= 32u)
    {
        LogString(kLogModeError, "Index out of bounds");
        return;
    }
    Crowd()->setAgentLayerCost(m_AgentHandle, (int)layer, cost);
}

float NavMeshAgent::GetLayerCost(unsigned int layer) const
{
    if (!RequireCrowd("GetLayerCost"))
        return 0.0f;
    if (layer >= 32u)
    {
        LogString(kLogModeError, "Index out of bounds");
        return 0.0f;
    }
    return Crowd()->getFilter(m_AgentHandle)->getAreaCost((int)layer);
}

void NavMeshAgent::SetRadius(float value)
{
    // Below the smallest size (and NaN) stays the smallest; above the largest is refused.
    if (RefusedAsAbsurd(*this, "NavMeshAgent.radius", std::fmax(value, 0.0f), kAgentMaxSize))
        return;
    m_Radius = AtLeast(value, kAgentMinSize);
    PushParameters();
}

void NavMeshAgent::SetHeight(float value)
{
    // A negative or NaN height counts as 0 for this test and is then raised to kAgentMinSize, so
    // just oversized values are refused.
    if (RefusedAsAbsurd(*this, "NavMeshAgent.height", std::fmax(value, 0.0f), kAgentMaxSize))
        return;
    m_Height = AtLeast(value, kAgentMinSize);
    PushParameters();
}

void NavMeshAgent::SetSpeed(float value)
{
    m_Speed = Clamp(value, 0.0f, kAgentMaxSpeed);
    PushParameters();
}

void NavMeshAgent::SetBaseOffset(float value)
{
    // Passed without fmax, unlike the sizes: a negative offset is allowed, and NaN is refused.
    if (RefusedAsAbsurd(*this, "NavMeshAgent.baseOffset", value, kAgentMaxSize))
        return;
    m_BaseOffset = value;
    const dtCrowdAgent* agent = CrowdAgent();
    // The crowd agent stays where it is and the Transform shifts around it: at scale 1, going from
    // 0 to 1 lifts the Transform by one unit.
    if (agent && (m_State & kUpdatePosition))
        if (Transform* transform = OwnTransform())
            transform->SetWorldPositionSilently(TransformPositionFor(V(agent->npos)));
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    PushParameters();
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    if (!value)
    {
        m_State &= (uint8_t)~kUpdatePosition;
        return;
    }
    // Already on: returning here avoids a needless teleport, which would disturb a walking agent.
    if (m_State & kUpdatePosition)
        return;
    m_State |= kUpdatePosition;
    if (CrowdAgent())
    {
        // The two positions may have drifted apart while updates were off. The crowd agent goes to
        // the Transform, so the object does not jump at the next write-back.
        const Vector3f feet = FeetPosition();
        Crowd()->teleportIdle(m_AgentHandle, feet.GetPtr());
    }
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    if (!value)
    {
        m_State &= (uint8_t)~kUpdateRotation;
        return;
    }
    m_State |= kUpdateRotation;
    // The Transform may have been turned while rotation updates were off, so the yaw is read from
    // it again.
    m_Yaw = kAgentUnset;
}

Object* NavMeshAgent::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<NavMeshAgent>(label, creationMode);
}

void NavMeshAgent::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "NavMeshAgent", sizeof(NavMeshAgent),
                          Factory, false);
}

void NavMeshAgent::InitializeClass()
{
    // OnTransformChanged reads its change mask with GetInt, so the handler must be registered with
    // an int parameter.
    RegisterMessageHandler(kClassID, kTransformChanged, OnTransformChanged, kMessageParameterInt);
}

void RegisterClass_NavMeshAgent()
{
    RegisterClassCallbacks(NavMeshAgent::kClassID, NavMeshAgent::RegisterClass, NavMeshAgent::InitializeClass, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
