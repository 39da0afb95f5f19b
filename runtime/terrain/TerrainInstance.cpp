// A terrain in a scene and its per-camera renderers.
#include "runtime/terrain/TerrainInstance.h"

#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/terrain/DetailRenderer.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainRenderer.h"
#include "runtime/terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

// Ties a placed terrain to the renderers that draw it, one set per camera, and keeps those in step
// with the asset. Notices reach OnTerrainChanged, which reloads dirty details or flushes at once
// and gathers the rest in pendingChanges; ApplyPendingChanges later works that off on the existing
// sets. GetOrCreateRendererSet finds or builds the set of the current camera and stamps its frame,
// by which CollectGarbageRenderers ages it. Flush may drop the sets at many points, so pointers to
// them must not be kept across calls.
TerrainRendererSet::TerrainRendererSet() = default;
// Defined here, where the renderer headers are included, because unique_ptr needs the complete
// types to delete them.
TerrainRendererSet::~TerrainRendererSet() = default;
TerrainRendererSet::TerrainRendererSet(TerrainRendererSet&&) noexcept = default;
TerrainRendererSet& TerrainRendererSet::operator=(TerrainRendererSet&&) noexcept = default;

int TerrainFrameCount()
{
    const TimeManager* time = TimeManagerInstance();
    // With no time manager the count stays 0, so sets do not age.
    return time != nullptr ? time->GetFrameCount() : 0;
}

Camera* TerrainCurrentCamera()
{
    const CameraRenderDriver* driver = CameraRenderDriverInstance();
    return driver != nullptr ? driver->GetCurrentCamera() : nullptr;
}

namespace
{
// Every instance alive, enabled or not: any of them may link to any other.
std::vector<TerrainInstance*>& AllInstances()
{
    static std::vector<TerrainInstance*> instances;
    return instances;
}

// Neighbour links are plain references that the terrain pass follows every
// frame: none may lead to an instance that is disabled or gone.
void ForgetEverywhere(const TerrainInstance* instance)
{
    for (TerrainInstance* other : AllInstances())
        other->ForgetNeighbor(instance);
}
} // namespace

TerrainInstance::TerrainInstance(Qorta::GameObject* gameObject) : m_GameObject(gameObject)
{
    // Registered from construction rather than from OnEnable, since a disabled terrain can hold
    // links that ForgetEverywhere has to clear.
    AllInstances().push_back(this);
}

TerrainInstance::~TerrainInstance()
{
    // Harmless after OnDisable has done the same: removing an instance that is not in the list
    // changes nothing.
    if (ITerrainManager* manager = ITerrainManagerInstance())
        manager->RemoveTerrain(this);
    std::vector<TerrainInstance*>& all = AllInstances();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    ForgetEverywhere(this);
    Flush();
}

Vector3f TerrainInstance::GetPosition() const
{
    const Transform* transform = m_GameObject != nullptr ? m_GameObject->FindTransformComponent() : nullptr;
    // Just the world position is used; rotation and scale of the transform play no part. Without a
    // transform the terrain sits at the origin.
    return transform != nullptr ? transform->WorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

int TerrainInstance::GetLayer() const { return m_GameObject != nullptr ? int(m_GameObject->GetLayer()) : 0; }

void TerrainInstance::OnEnable()
{
    // As a user of the asset, the game object receives its "OnTerrainChanged" notices. A terrain
    // without an asset still registers with the manager below.
    if (TerrainData* terrain = terrainData.Resolve())
        terrain->AddUser(m_GameObject);
    if (ITerrainManager* manager = ITerrainManagerInstance())
        manager->AddTerrainAndSetActive(this);
}

void TerrainInstance::OnDisable()
{
    if (ITerrainManager* manager = ITerrainManagerInstance())
        manager->RemoveTerrain(this);
    // Clears the links that lead here, not this terrain's own links to others. OnEnable does not
    // restore them, so SetNeighbors has to run again on the neighbours.
    ForgetEverywhere(this);
    if (TerrainData* terrain = terrainData.Resolve())
        terrain->RemoveUser(m_GameObject);
    Flush();
}

void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right,
                                   TerrainInstance* bottom)
{
    // Sets one direction of the link: the neighbour needs its own call to point back.
    // CullAllTerrains passes the entries on in this same order.
    m_Neighbors[0] = left;
    m_Neighbors[1] = top;
    m_Neighbors[2] = right;
    m_Neighbors[3] = bottom;
}

void TerrainInstance::ForgetNeighbor(const TerrainInstance* instance)
{
    // Goes through all four sides without stopping, as the same instance may be linked on more
    // than one.
    for (TerrainInstance*& neighbor : m_Neighbors)
        if (neighbor == instance)
            neighbor = nullptr;
}

void TerrainInstance::Flush()
{
    // Emptied first: a renderer's destruction must not find the set array
    // half torn down.
    std::vector<TerrainRendererSet> sets;
    sets.swap(m_RendererSets);
}

// Later sets move down one place, which is why CollectGarbageRenderers walks from the end.
void TerrainInstance::DropSet(size_t index) { m_RendererSets.erase(m_RendererSets.begin() + std::ptrdiff_t(index)); }

void TerrainInstance::OnTerrainChanged(int flags)
{
    // At once: the database clears its dirty marks when the notice returns.
    if ((flags & kTerrainDetailsChangedNow) != 0)
        for (TerrainRendererSet& set : m_RendererSets)
            if (set.detail)
                set.detail->ReloadDirtyDetails();
    // The renderers hold the asset's databases by reference: an asset going
    // away takes them down like a flush.
    if ((flags & (kTerrainFlushAllRenderers | kTerrainDataBeingDestroyed)) != 0)
    {
        // Other bits of this notice are dropped with the sets, because new renderers start from
        // the current data. Flags 9 (heights and flush) therefore leave no heights change pending.
        Flush();
        return;
    }
    // Notices add up: heights (1) followed by trees (2) gives 3, and the trees are then reloaded
    // once, not twice.
    pendingChanges |= flags;
}

void TerrainInstance::ApplyPendingChanges()
{
    // Taken and cleared before the work, so a notice that arrives during it is kept for the next
    // call.
    const int changes = pendingChanges;
    pendingChanges = 0;
    if ((changes & kTerrainHeightsChangedLodDeferred) != 0)
        for (TerrainRendererSet& set : m_RendererSets)
            set.terrain->RecomputeErrors();
    // A heights change reloads the trees too, since their positions follow the ground.
    if ((changes & (kTerrainHeightsChanged | kTerrainTreesChanged)) != 0)
        for (TerrainRendererSet& set : m_RendererSets)
            if (set.tree)
                set.tree->ReloadTrees();
    if ((changes & kTerrainHeightsChanged) != 0)
    {
        for (TerrainRendererSet& set : m_RendererSets)
            if (set.detail)
                set.detail->ReloadAllDetails();
        for (TerrainRendererSet& set : m_RendererSets)
            set.terrain->Reload();
    }
}

Camera* TerrainInstance::SeeingCamera() const
{
    Camera* camera = TerrainCurrentCamera();
    // The mask with 31 keeps the shift within 32 bits. Layer 8 tests bit 256 of the camera's
    // culling mask.
    return camera != nullptr && (camera->GetCullingMask() & (1u << (GetLayer() & 31))) != 0 ? camera : nullptr;
}

TerrainRendererSet* TerrainInstance::GetOrCreateRendererSet()
{
    Camera* camera = SeeingCamera();
    if (camera == nullptr)
        return nullptr;
    const PPtr<Camera> key(camera);
    for (TerrainRendererSet& set : m_RendererSets)
        if (set.camera == key)
        {
            // A set made for an asset the script has since replaced draws
            // the old one and holds its tree database: made again.
            if (set.terrain->GetTerrainData() != nullptr && set.terrain->GetTerrainData() == terrainData.Resolve())
            {
                set.lastUsedFrame = TerrainFrameCount();
                return &set;
            }
            // Drops the sets of all cameras, not just this one. The loop must end here because the
            // vector it walks is now empty.
            Flush();
            break;
        }
    if (terrainData.Resolve() == nullptr)
        return nullptr;
    // The renderers get position and lightmap index when they are made. A moved terrain therefore
    // needs a Flush, which CullAllTerrains does, while SetLightmapIndex updates existing sets
    // itself.
    TerrainRendererSet set;
    set.camera = key;
    set.terrain = std::make_unique<TerrainRenderer>(terrainData, GetPosition(), m_LightmapIndex);
    set.tree = std::make_unique<TreeRenderer>(terrainData.Resolve()->GetTreeDatabase(), GetPosition(), m_LightmapIndex);
    set.detail = std::make_unique<DetailRenderer>(terrainData, GetPosition(), m_LightmapIndex);
    set.lastUsedFrame = TerrainFrameCount();
    m_RendererSets.push_back(std::move(set));
    // Points into the vector, so it is valid until a set is added or dropped.
    return &m_RendererSets.back();
}

TerrainRenderer* TerrainInstance::FindTerrainRenderer()
{
    // Unlike GetOrCreateRendererSet, this neither makes a set nor stamps its frame, so looking up
    // a neighbour does not keep its renderers alive.
    const PPtr<Camera> key(SeeingCamera());
    if (key.GetInstanceID() == 0)
        return nullptr;
    for (TerrainRendererSet& set : m_RendererSets)
        if (set.camera == key)
            return set.terrain.get();
    return nullptr;
}

void TerrainInstance::CollectGarbageRenderers()
{
    const int now = TerrainFrameCount();
    // Tests before it decrements, so the unsigned index does not wrap inside the body; three sets
    // are visited as 2, 1, 0.
    for (size_t i = m_RendererSets.size(); i-- > 0;)
    {
        const TerrainRendererSet& set = m_RendererSets[i];
        // A set last used in frame 20 is kept in frame 120 and dropped in frame 121.
        if (set.camera.Resolve() == nullptr || now - set.lastUsedFrame > kMaxUnusedFrames)
            DropSet(i);
    }
}

void TerrainInstance::SetLightmapIndex(int index)
{
    // Stored as well as passed on, because sets made later read it from here.
    m_LightmapIndex = index;
    for (TerrainRendererSet& set : m_RendererSets)
    {
        set.terrain->SetLightmapIndex(index);
        if (set.detail)
            set.detail->SetLightmapIndex(index);
        if (set.tree)
            set.tree->SetLightmapIndex(index);
    }
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    // NaN goes to 0 like anything below the range.
    const float clamped = density >= 0.0f ? std::min(density, 1.0f) : 0.0f;
    // An unchanged value must not cost a reload: going from 1 to 1.7 clamps to 1 and stops here.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (TerrainRendererSet& set : m_RendererSets)
        if (set.detail)
            set.detail->ReloadAllDetails();
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* terrain = terrainData.Resolve();
    if (terrain == nullptr)
        return;
    std::vector<int> patches;
    // The list just tells whether anything was delayed; the sets below recompute as a whole, not
    // patch by patch.
    terrain->GetHeightmap().RecomputeDelayedPatches(patches);
    if (patches.empty())
        return;
    terrain->GetTreeDatabase().RecalculateTreePositions();
    for (TerrainRendererSet& set : m_RendererSets)
    {
        set.terrain->RecomputeErrors();
        set.terrain->RecomputeBounds();
        if (set.detail)
            set.detail->ReloadAllDetails();
    }
}

float TerrainInstance::SampleHeight(const Vector3f& worldPoint) const
{
    const TerrainData* terrain = terrainData.Resolve();
    if (terrain == nullptr)
        return 0.0f;
    const Heightmap& heightmap = terrain->GetHeightmap();
    const Vector3f p = GetPosition();
    const Vector3f& scale = heightmap.GetScale();
    // With 129 samples spaced 4 apart the terrain is 512 wide; placed at x = 100, a point at x =
    // 228 gives u = 128 / 512 = 0.25. Points outside are passed on with u or v beyond 0 to 1,
    // where TerrainManager::GetInterpolatedHeight refuses them.
    const float u = (worldPoint.x - p.x) / (scale.x * float(heightmap.GetWidth() - 1));
    const float v = (worldPoint.z - p.z) / (scale.z * float(heightmap.GetHeight() - 1));
    return heightmap.GetInterpolatedHeight(u, v);
}

void TerrainInstance::DropSetsOfAnotherAsset(const TerrainData* terrain)
{
    // One set of another asset is enough to flush them all; they are rebuilt when a camera next
    // asks.
    for (const TerrainRendererSet& set : m_RendererSets)
        if (set.terrain->GetTerrainData() != terrain)
        {
            Flush();
            return;
        }
}

void TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* terrain = terrainData.Resolve();
    if (terrain == nullptr)
        return;
    DropSetsOfAnotherAsset(terrain);
    TreeDatabase& trees = terrain->GetTreeDatabase();
    // Read before AddTree, which would make the list non-empty and hide that this is the first
    // tree.
    const bool hadTrees = !trees.GetInstances().empty();
    if (!trees.AddTree(tree))
        return;
    for (TerrainRendererSet& set : m_RendererSets)
    {
        // InjectTree is given no tree, so it must run after the database has taken the new one.
        if (hadTrees && set.tree)
            set.tree->InjectTree();
        else
            set.tree = std::make_unique<TreeRenderer>(trees, GetPosition(), m_LightmapIndex);
    }
}

void TerrainInstance::RemoveTrees(float x, float z, float radius, int prototypeIndex)
{
    TerrainData* terrain = terrainData.Resolve();
    if (terrain == nullptr)
        return;
    DropSetsOfAnotherAsset(terrain);
    // The renderers reload just when something was removed; a miss costs them nothing.
    if (terrain->GetTreeDatabase().RemoveTrees(x, z, radius, prototypeIndex) > 0)
        for (TerrainRendererSet& set : m_RendererSets)
            if (set.tree)
                set.tree->ReloadTrees();
}
