// OffMeshLink: the baked connection's settings, the run-time link's life and
// the script operations. Every call to the mesh goes through the scene's
// navigation settings.
#include "runtime/navigation/OffMeshLink.h"

#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

namespace
{
dtNavMesh* LinkSceneMesh()
{
    NavMeshSettings* settings = NavMeshSettingsInstance();
    return settings ? settings->GetRuntimeNavMesh() : nullptr;
}

void LinkConnectionActive(dtPolyRef ref, bool active)
{
    if (NavMeshSettings* settings = NavMeshSettingsInstance())
        settings->SetOffMeshConnectionActive(ref, active);
}

void LinkCostOverride(dtPolyRef ref, float cost)
{
    if (NavMeshSettings* settings = NavMeshSettingsInstance())
        settings->SetOffMeshLinkCostOverride(ref, cost);
}

// The squared distance saves a root; EndPointsMoved compares it with a squared radius.
float LinkDistanceSqr(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
}

// A manager index of -1 means not registered, and a reference of 0 means no baked connection or no
// run-time link.
OffMeshLink::OffMeshLink(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_NavMeshLayer(0), m_AutoUpdatePositions(false), m_NeedsRebuild(false),
      m_DtPolyRef(0), m_RuntimeLink(0), m_ManagerIndex(-1), m_CostOverride(-1.0f), m_BiDirectional(true),
      m_Activated(true)
{
    SetEnabledStored(true);
}

OffMeshLink::~OffMeshLink()
{
    ClearLinks(true);
}

// Passing false removes the run-time link but keeps the manager registration, which is what a
// rebuild needs. Passing true gives up both.
void OffMeshLink::ClearLinks(bool unregister)
{
    if (unregister && m_ManagerIndex >= 0)
        if (NavMeshManager* manager = NavMeshManagerInstance())
            manager->UnregisterOffMeshLink(m_ManagerIndex);
    if (m_RuntimeLink == 0)
        return;
    if (dtNavMesh* mesh = LinkSceneMesh())
        mesh->RemoveDynamicOffMeshLink(m_RuntimeLink);
    // The handle is dropped even when no mesh was found, since a reference into a mesh that is
    // gone must not be used again.
    m_RuntimeLink = 0;
}

void OffMeshLink::AddLink()
{
    // Registration comes before the checks below, so a link that cannot be built yet is still
    // known to the manager.
    if (m_ManagerIndex < 0)
        if (NavMeshManager* manager = NavMeshManagerInstance())
            manager->RegisterOffMeshLink(*this, m_ManagerIndex);
    // An existing link is left as it is. To pick up new positions, layer or direction, ClearLinks
    // has to run first, as in UpdatePositions.
    if (m_RuntimeLink != 0)
        return;
    Transform* start = m_Start.Resolve();
    Transform* end = m_End.Resolve();
    // A layer past the areas is none (its low byte could name the Not Walkable one).
    if (!m_Activated || start == nullptr || end == nullptr || m_NavMeshLayer == kNotWalkableLayer ||
        m_NavMeshLayer >= (uint32_t)kDtMaxAreas)
        return;
    dtNavMesh* mesh = LinkSceneMesh();
    if (mesh == nullptr)
        return;
    const Vector3f from = start->WorldPosition(), to = end->WorldPosition();
    // The narrowing to a byte is why the layer was checked above: 257 would become 1, the Not
    // Walkable layer. The instance id is passed as the link's owner, as it is for a baked
    // connection.
    const dtPolyRef ref = mesh->AddDynamicOffMeshLink(from.GetPtr(), to.GetPtr(), GetInstanceID(), m_BiDirectional ? 1 : 0,
                                                      (uint8_t)m_NavMeshLayer);
    if (ref == 0)
        return;
    m_RuntimeLink = ref;
    // The override is addressed by reference, so it can be set only once the link exists, and
    // again after each rebuild.
    LinkCostOverride(ref, m_CostOverride);
}

void OffMeshLink::UpdatePositions()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Returning here leaves m_NeedsRebuild as it was, so a rebuild asked for while the object is
    // inactive is still pending when AutoUpdate next runs.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The run-time link takes the baked connection's place.
    LinkConnectionActive(m_DtPolyRef, false);
    ClearLinks(false);
    AddLink();
    m_NeedsRebuild = false;
}

// Tells whether the run-time link no longer matches its transforms. A missing transform or mesh
// answers false, because a rebuild could not succeed; a missing link or record answers true, so
// that one is built.
bool OffMeshLink::EndPointsMoved() const
{
    Transform* start = m_Start.Resolve();
    Transform* end = m_End.Resolve();
    if (start == nullptr || end == nullptr)
        return false;
    if (m_RuntimeLink == 0)
        return true;
    const dtNavMesh* mesh = LinkSceneMesh();
    if (mesh == nullptr)
        return false;
    const dtDynamicOffMeshLink* record = mesh->getDynamicOffMeshLink(m_RuntimeLink);
    if (record == nullptr)
        return true;
    // An end counts as moved once it is a full link radius away. With a radius of 0.5 the limit is
    // 0.25: a shift of 0.3 gives 0.09 and is ignored, a shift of 0.5 gives 0.25 and rebuilds.
    const float r2 = record->rad * record->rad;
    return LinkDistanceSqr(start->WorldPosition(), record->startPoint) >= r2 ||
           LinkDistanceSqr(end->WorldPosition(), record->endPoint) >= r2;
}

void OffMeshLink::AutoUpdate()
{
    // A pending rebuild goes ahead even without automatic updates; the positions are compared only
    // when none is pending.
    if (!m_NeedsRebuild)
    {
        if (!m_AutoUpdatePositions)
            return;
        m_NeedsRebuild = EndPointsMoved();
        if (!m_NeedsRebuild)
            return;
    }
    UpdatePositions();
}

void OffMeshLink::MarkForRebuild()
{
    // The mesh is not asked to remove the link, so this suits a link that went away with its mesh.
    // ClearLinks is the way to remove one that still exists.
    m_RuntimeLink = 0;
    m_NeedsRebuild = true;
}

void OffMeshLink::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // The link is only marked and registered here; AutoUpdate builds it later through
    // UpdatePositions.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        m_NeedsRebuild = true;
        if (m_ManagerIndex < 0)
            if (NavMeshManager* manager = NavMeshManagerInstance())
                manager->RegisterOffMeshLink(*this, m_ManagerIndex);
        return;
    }
    // A baked connection without automatic updates needs neither a run-time link nor a place with
    // the manager.
    ClearLinks(true);
    NavMeshSettings* settings = NavMeshSettingsInstance();
    // Cost and state are written only if the mesh accepted the owner for this reference, so a
    // stale reference changes nothing further.
    if (settings && settings->SetOffMeshConnectionUserId(m_DtPolyRef, (uint32_t)GetInstanceID()))
    {
        settings->SetOffMeshLinkCostOverride(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::JoinUpdateLists()
{
    if (m_DtPolyRef != 0)
        LinkConnectionActive(m_DtPolyRef, m_Activated);
    else
        UpdatePositions();
}

void OffMeshLink::LeaveUpdateLists()
{
    if (m_DtPolyRef != 0)
        LinkConnectionActive(m_DtPolyRef, m_Activated);
    ClearLinks(true);
}

void OffMeshLink::SetActivated(bool value)
{
    if (value == m_Activated)
        return;
    // Must be stored before AddLink, which builds nothing while m_Activated is false.
    m_Activated = value;
    if (m_DtPolyRef != 0)
        LinkConnectionActive(m_DtPolyRef, value);
    else if (value)
    {
        if (m_RuntimeLink == 0)
            AddLink();
    }
    else if (m_RuntimeLink != 0)
        ClearLinks(true);
}

bool OffMeshLink::GetOccupied() const
{
    NavMeshManager* manager = NavMeshManagerInstance();
    const dtCrowd* crowd = manager ? manager->GetCrowd() : nullptr;
    if (crowd == nullptr)
        return false;
    // The run-time link is asked about first, because UpdatePositions switches the baked
    // connection off when it builds one.
    return crowd->isOffMeshConnectionOccupied(m_RuntimeLink != 0 ? m_RuntimeLink : m_DtPolyRef);
}

void OffMeshLink::SetCostOverride(float value)
{
    if (value == m_CostOverride)
        return;
    LinkCostOverride(m_RuntimeLink != 0 ? m_RuntimeLink : m_DtPolyRef, value);
    m_CostOverride = value;
}

void OffMeshLink::SetNavMeshLayer(uint32_t value)
{
    if (value == m_NavMeshLayer)
        return;
    m_NavMeshLayer = value;
    // The layer is fixed when a link is added, so a change needs a rebuild. On a link with a baked
    // connection this also switches that connection off in favour of a run-time one.
    UpdatePositions();
}

Object* OffMeshLink::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<OffMeshLink>(label, creationMode);
}

void OffMeshLink::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "OffMeshLink", sizeof(OffMeshLink), Factory,
                          false);
}

void RegisterClass_OffMeshLink()
{
    RegisterClassCallbacks(OffMeshLink::kClassID, OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
