// NavMeshAgent: the component that walks its game object over the scene's
// navigation mesh. While enabled and on a mesh it owns one crowd agent, pushes
// its settings into it, turns script requests into crowd operations and, after
// each crowd update, writes the agent's position and heading into its Transform.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/NavMeshSceneRecords.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

// Keeps two kinds of data side by side: settings, which Transfer passes in a fixed order, and live
// state such as the crowd handle, the destination and the state bits, which Transfer leaves out.
// Several inline setters store a setting and then call PushParameters, so the field is always
// written before the crowd is told. Others only store, and their change stays in the component.
// Whether the agent is in a crowd is decided by the sign of its handle alone, and switches such as
// position and rotation updates share the single byte m_State.
class Transform;
class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;
class dtQueryFilter;

// An off-mesh link as scripts see it: whether there is one, its activation,
// its owner id and link type, and its two ends.
struct OffMeshLinkData
{
    // The zero defaults make a freshly built record read as "no link". Test this field before
    // using the two ends, because an unfilled record has both of them at the origin, which could
    // pass for a real place.
    int32_t valid = 0;
    int32_t activated = 0;
    int32_t userId = 0;
    int32_t linkType = 0;
    Vector3f startPos{0.0f, 0.0f, 0.0f};
    Vector3f endPos{0.0f, 0.0f, 0.0f};
};

class NavMeshAgent final : public Behaviour
{
public:
    static constexpr ClassID kClassID = 195;
    static constexpr int kMaxAvoidanceType = 4;

    // Each value is a separate power of two, so the flags combine in one byte. Position and
    // rotation updates together give 1 + 2 = 3, adding kStopped gives 11, and clearing
    // kUpdatePosition from that leaves 10. Only 64 and 128 are still free in a uint8_t, so a third
    // new flag would need a wider type here and in m_State.
    enum StateBits : uint8_t
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kWithinStoppingDistance = 4,
        kStopped = 8,
        kPositionSuspended = 16,
        kDestinationSet = 32,
    };

    NavMeshAgent(MemoryLabel label, int creationMode);
    ~NavMeshAgent() override;
    int DynamicClassID() const override { return kClassID; }
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(NavMeshAgent)

    static const char* GetClassStringStatic() { return "NavMeshAgent"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The manager's side.
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshChanged();
    void PreCrowdUpdate();
    void ApplyCrowdResult(float dt);
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    dtPolyRef GetCurrentOffMeshLinkRef() const;
    void SetCurrentOffMeshLinkRef(dtPolyRef ref);

    // Zero is a valid handle, so the test is for a negative value and not for zero.
    bool InCrowd() const { return m_AgentHandle >= 0; }
    int GetCrowdHandle() const { return m_AgentHandle; }

    // Script operations.
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetNextPosition() const;
    void SetNextPosition(const Vector3f& position);
    Vector3f GetSteeringTarget() const;
    Vector3f GetDesiredVelocity() const;
    float GetRemainingDistance() const;
    bool IsOnOffMeshLink() const;
    void CompleteOffMeshLink();
    void ActivateCurrentOffMeshLink(bool activated);
    OffMeshLinkData GetCurrentOffMeshLinkData() const;
    OffMeshLinkData GetNextOffMeshLinkData() const;
    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    int GetPathStatus() const;
    Vector3f GetPathEndPosition() const;
    bool Warp(const Vector3f& position);
    // Moves the crowd agent by the offset over the mesh and, with position
    // updates on, its Transform with it.
    void Move(const Vector3f& offset);
    void Stop(bool stopUpdates);
    void Resume();
    void ResetPath();
    bool SetPath(const NavMeshPath& path);
    void CopyPathTo(NavMeshPath& path) const;
    bool FindClosestEdge(NavMeshHit& hit);
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
    bool SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit);
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value);
    float GetAcceleration() const { return m_Acceleration; }
    // The comma operator finishes the assignment before the call. PushParameters takes no argument
    // and can only learn the new value from the field, so swapping the two would push the old
    // acceleration. The other setters of this form depend on the same order.
    void SetAcceleration(float value) { m_Acceleration = value, PushParameters(); }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value) { m_AngularSpeed = value, PushParameters(); }
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value) { m_AvoidancePriority = value, PushParameters(); }
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value) { m_ObstacleAvoidanceType = value, PushParameters(); }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    // There is no push here, so the new distance is held in the component and this call changes
    // nothing in the crowd.
    void SetStoppingDistance(float value) { m_StoppingDistance = value; }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value) { m_AutoTraverseOffMeshLink = value, PushParameters(); }
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value) { m_AutoBraking = value, PushParameters(); }
    bool GetAutoRepath() const { return m_AutoRepath; }
    // Like the stopping distance, this is kept in the component without a push.
    void SetAutoRepath(bool value) { m_AutoRepath = value; }
    // The bit in m_State is the only record of this switch. Code that assigns the whole byte
    // instead of masking it would also change the switch.
    bool GetUpdatePosition() const { return (m_State & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_State & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    uint8_t GetStateBits() const { return m_State; }

    // The crowd parameters the component's settings and world scale give.
    void FillCrowdParameters(dtCrowdAgentParams& params) const;

private:
    // Being static, it has no agent of its own: the one concerned arrives as receiver and has to
    // be cast from Object before its members can be used.
    static void OnTransformChanged(Object* receiver, int messageIndex, MessageData& data);
    // Logs the operation's error and answers false when not on a mesh.
    bool RequireCrowd(const char* operation) const;
    void PushParameters();
    Vector3f FeetPosition() const;
    Vector3f TransformPositionFor(const Vector3f& feet) const;
    dtCrowd* Crowd() const;
    // Null for a component without a game object (or one without a Transform).
    Transform* OwnTransform() const;
    // The result points to const, so it serves for reading the agent's state. Changes have to go
    // through Crowd().
    const dtCrowdAgent* CrowdAgent() const;
    void UpdateHeading(Transform& transform, float dt, bool& changed);
    void SendOwnTransformChanged(Transform& transform, int mask);

    // The members down to m_ObstacleAvoidanceType are the stored settings, in the same order as
    // Transfer passes them. None has an initializer here, so each needs a value before its first
    // read. A new stored setting also needs its own line in Transfer.
    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int32_t m_AvoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    uint32_t m_WalkableMask;
    int32_t m_ObstacleAvoidanceType;

    // From here on the members are run-time state. Transfer does not touch them, so loading a
    // component neither restores nor clears them.
    Vector3f m_Destination;
    Vector3f m_RequestedDestination;
    // Negative while the agent is in no crowd, zero or more while it is in one.
    int m_AgentHandle;
    float m_Yaw;
    int32_t m_LinkOwnerID;
    int m_ManagerIndex;
    dtPolyRef m_DestinationPoly; // 0: none
    uint8_t m_State;
};

void RegisterClass_NavMeshAgent();

// Defined in the header because a template's body must be visible wherever it is instantiated for
// a kind of transfer.
template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first. The order of the calls below is the order of the stored
    // data, so moving, removing or inserting one shifts what follows in data written earlier.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // This key has no "m_" prefix although the member has one. The string is what the transfer is
    // given, so renaming it to match the member would change the key.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools take one byte each, which leaves the position off a four-byte boundary.
    // Counted from an aligned start at m_Radius, six four-byte values end at 24, the bools end at
    // 27, and the alignment moves on to 28, where m_Height begins.
    transfer.AlignTo4();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    // Only four-byte values follow the alignment, so the data ends on a boundary without another
    // one.
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}
