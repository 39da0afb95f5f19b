// The terrain patch quad tree: level of detail, neighbour levels, edge masks,
// the patch buffers and the one-frame patch renderers.
#include "runtime/terrain/TerrainRenderer.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RendererScene.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainIndexStrips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
// Sixteen quads and one shared border row: neighbouring patches repeat the vertices of their
// common side.
constexpr int kPatchSide = 17;
constexpr int kPatchVertices = kPatchSide * kPatchSide;
constexpr int kFloatsPerVertex = 8; // position, normal, texture coordinate
constexpr int kChunkBytes = 65536;

MemoryPool* gNodePool = nullptr;

// The renderers alive, by serial: a queued patch renderer names its terrain
// renderer by serial, so one destroyed between queueing and drawing (a flush
// from a script) is found gone instead of being read after it was freed.
struct LiveRenderer
{
    uint64_t serial;
    TerrainRenderer* renderer;
};
// A function-local static is built on first use, so a caller running during static initialisation
// still finds a constructed list.
std::vector<LiveRenderer>& LiveRenderers()
{
    static std::vector<LiveRenderer> live;
    return live;
}
// Starts at 1 because serial 0 means "no terrain" in a node renderer. Serials go up by one and are
// not handed out again, so a stale one cannot match a later renderer.
uint64_t gNextSerial = 1;

void CreateNodePool() { QuadTreeNodeRenderer::CreatePool(); }
void DestroyNodePool() { QuadTreeNodeRenderer::DestroyPool(); }
void* gNodePoolHook = AddStartupShutdownHook(&gNodePoolHook, CreateNodePool, DestroyNodePool, 0);

// Squared distance to the nearest point of the box, 0 inside it. With centre 0 and extent 5 on x,
// a point at x = 8 has excess 3 and adds 9; an axis within the extent adds nothing.
float SquaredDistance(const Vector3f& point, const AABB& box)
{
    float d2 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (excess > 0.0f)
            d2 += excess * excess;
    }
    return d2;
}

AABB Moved(const AABB& box, const Vector3f& by) { return AABB(box.m_Center + by, box.m_Extent); }
} // namespace

// ------------------------------------------------------------ node renderer

void QuadTreeNodeRenderer::CreatePool()
{
    // Both the start-up hook and operator new come here; the test keeps the second call from
    // replacing a pool in use.
    if (gNodePool == nullptr)
        gNodePool = QORTA_NEW(MemoryPool, kMemRenderer)(false, "QuadTreeNodeRenderer",
                                                        int(sizeof(QuadTreeNodeRenderer)), kChunkBytes, kMemRenderer);
}

void QuadTreeNodeRenderer::DestroyPool()
{
    // The pointer must go back to null: operator delete tests it and leaves blocks alone once
    // their pool is gone, and CreatePool makes a new pool only when it is null.
    QORTA_DELETE(gNodePool, kMemRenderer);
    gNodePool = nullptr;
}

// A frame's patch renderers go back to the pool's free list when their list
// is cleared, and the next frame's take them from it inline.
void* QuadTreeNodeRenderer::operator new(size_t size)
{
    CreatePool();
    return size == sizeof(QuadTreeNodeRenderer) ? gNodePool->AllocateFast() : gNodePool->Allocate(size);
}

void QuadTreeNodeRenderer::operator delete(void* block, size_t size)
{
    // The size picks the same path here as in operator new, so a block goes back the way it was
    // taken.
    if (block == nullptr || gNodePool == nullptr)
        return;
    if (size == sizeof(QuadTreeNodeRenderer))
        gNodePool->DeallocateFast(block);
    else
        gNodePool->Deallocate(block);
}

// Returns null when there is neither a camera nor a scene to hold the renderer, so callers must
// test the result. The renderer is initialised before it joins the list, but its patch is still
// unset: the caller follows up with SetPatch, and until then it draws nothing.
QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create(const Matrix4x4f& matrix, const AABB& localBounds,
                                                   PPtr<Qorta::Material> material, int layer, bool castShadows,
                                                   bool receiveShadows, Camera* camera)
{
    IntermediateRenderers* list = camera != nullptr ? &camera->GetIntermediateRenderers()
                                  : RendererSceneInstance() != nullptr
                                      ? &RendererSceneInstance()->GetIntermediateRenderers()
                                      : nullptr;
    if (list == nullptr)
        return nullptr;
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    list->Add(renderer, layer);
    return renderer;
}

void QuadTreeNodeRenderer::RenderSubset(int subsetIndex, uint32_t channels)
{
    RenderSubsetWithChannels(subsetIndex, DefaultChannelAssigns(channels));
}

void QuadTreeNodeRenderer::RenderSubsetWithChannels(int, const ChannelAssigns& channels)
{
    if (m_Serial == 0)
        return;
    TerrainRenderer* terrain = TerrainRenderer::FindLive(m_Serial);
    // Reload may have rebuilt the patch array with fewer levels since this was queued, so the
    // index is checked against the array as it is now.
    if (terrain == nullptr || m_PatchIndex < 0 || m_PatchIndex >= (int)terrain->GetPatches().size())
        return;
    TerrainPatch& patch = terrain->PatchForDrawing(m_PatchIndex);
    // The first material pass to draw a patch does the rebuild and clears the dirty flags; later
    // passes of the same patch find nothing to do and share the buffer.
    terrain->UpdatePatchBuffers(patch);
    if (patch.mesh == nullptr || patch.draw.indexCount == 0)
        return;
    AssignPropertyBlockToDevice();
    patch.mesh->DrawSubmesh(channels, patch.draw.firstByte, patch.draw.indexCount, patch.draw.topology,
                            patch.draw.firstVertex, patch.draw.vertexCount);
}

// The patch must be an element of the terrain's own patch array, since its index comes from
// pointer subtraction. With either argument null, serial 0 and index -1 mark the renderer as
// having nothing to draw.
void QuadTreeNodeRenderer::SetPatch(TerrainRenderer* terrain, const TerrainPatch* patch)
{
    m_Serial = terrain != nullptr && patch != nullptr ? terrain->GetSerial() : 0;
    m_PatchIndex = m_Serial != 0 ? int(patch - terrain->GetPatches().data()) : -1;
}

// ------------------------------------------------------------ terrain renderer

TerrainRenderer* TerrainRenderer::FindLive(uint64_t serial)
{
    const std::vector<LiveRenderer>& live = LiveRenderers();
    // Binary search works because serials grow, new entries go to the end and erasing keeps the
    // order. Anything that inserts elsewhere would break the lookup.
    const auto at = std::lower_bound(live.begin(), live.end(), serial,
                                     [](const LiveRenderer& entry, uint64_t value) { return entry.serial < value; });
    return at != live.end() && at->serial == serial ? at->renderer : nullptr;
}

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    m_Serial = gNextSerial++;
    LiveRenderers().push_back(LiveRenderer{m_Serial, this});
    // Without terrain data the level count stays 0 and BuildPatches leaves the array empty;
    // SetupLOD, EnforceNeighbourLevels and Render test for that before taking the root.
    if (const TerrainData* terrain = m_TerrainData.Resolve())
    {
        m_Scale = terrain->GetHeightmap().GetScale();
        m_Levels = terrain->GetHeightmap().GetLevels();
    }
    m_Materials = new SplatMaterials(m_TerrainData);
    BuildPatches();
}

TerrainRenderer::~TerrainRenderer()
{
    // ReleaseMesh merely moves buffers to the free list, so the patches must give theirs up before
    // DestroyPooledMeshes hands the list to the device.
    delete m_Materials;
    for (TerrainPatch& patch : m_Patches)
        ReleaseMesh(patch);
    DestroyPooledMeshes();
    std::vector<LiveRenderer>& live = LiveRenderers();
    live.erase(std::remove_if(live.begin(), live.end(), [this](const LiveRenderer& entry) { return entry.renderer == this; }),
               live.end());
    // The neighbours' links are set each pass, but patches draw after it: a
    // renderer flushed in between must not be read for border normals.
    for (const LiveRenderer& entry : live)
        for (TerrainRenderer*& neighbor : entry.renderer->m_Neighbors)
            if (neighbor == this)
                neighbor = nullptr;
}

// Level 0 is the finest and m_Levels the single root, so a level has 1 << (m_Levels - level)
// patches per side. With m_Levels = 3, level 1 has 4 per side, and patch (2, 1) sits 6 places
// after that level's offset. Coordinates off the tree give -1.
int TerrainRenderer::PatchIndex(int x, int y, int level) const
{
    if (level < 0 || level > m_Levels)
        return -1;
    const int side = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= side || y >= side)
        return -1;
    return Heightmap::PatchOffset(m_Levels, level) + x + y * side;
}

TerrainPatch* TerrainRenderer::PatchAt(int x, int y, int level)
{
    const int index = PatchIndex(x, y, level);
    return index >= 0 && index < (int)m_Patches.size() ? &m_Patches[index] : nullptr;
}

const TerrainPatch* TerrainRenderer::GetPatch(int x, int y, int level) const
{
    return const_cast<TerrainRenderer*>(this)->PatchAt(x, y, level);
}

// A patch covers the two by two block at twice its coordinates one level down: (1, 2) at level 1
// has children (2, 4), (3, 4), (2, 5) and (3, 5) at level 0.
void TerrainRenderer::Children(const TerrainPatch& patch, TerrainPatch* children[4])
{
    const int x = patch.x * 2, y = patch.y * 2, level = patch.level - 1;
    children[0] = PatchAt(x, y, level);
    children[1] = PatchAt(x + 1, y, level);
    children[2] = PatchAt(x, y + 1, level);
    children[3] = PatchAt(x + 1, y + 1, level);
}

// The root has no parent: its level + 1 is past m_Levels, so PatchAt returns null.
TerrainPatch* TerrainRenderer::Parent(const TerrainPatch& patch) { return PatchAt(patch.x / 2, patch.y / 2, patch.level + 1); }

void TerrainRenderer::BuildPatches()
{
    m_Patches.clear();
    const TerrainData* terrain = m_TerrainData.Resolve();
    if (terrain == nullptr)
        return;
    const Heightmap& heightmap = terrain->GetHeightmap();
    // The root has the highest index, so its offset plus one is the array's size. The tree walks
    // rely on this when they start from m_Patches.back().
    m_Patches.resize(size_t(Heightmap::PatchOffset(m_Levels, m_Levels) + 1));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int side = 1 << (m_Levels - level);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                TerrainPatch& patch = m_Patches[size_t(PatchIndex(x, y, level))];
                patch.x = x;
                patch.y = y;
                patch.level = level;
                patch.error = heightmap.GetPatchError(x, y, level);
                patch.localBounds = heightmap.GetPatchBounds(x, y, level);
                patch.worldBounds = Moved(patch.localBounds, m_Position);
            }
    }
}

// The arguments come as left, top, right, bottom but are stored as -x, +x, +z, -z. That order must
// match kStep in FindNeighbor, the bits of EdgeMask and the slots of NeighborHeightmaps.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_Neighbors[0] = left;
    m_Neighbors[1] = right;
    m_Neighbors[2] = top;
    m_Neighbors[3] = bottom;
}

float TerrainRenderer::ComputeLodFactor(float fieldOfView, float nearClip, float viewportHeight, float pixelError)
{
    // near / |near tan| is 1 / |tan| for any near plane but 0 (where it would
    // be NaN): the factor is worked out without it.
    (void)nearClip;
    const float halfAngle = fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f;
    // The distance at which a height error of 1 shrinks to the allowed pixels. For 60 degrees,
    // 1080 pixels and a pixel error of 5 it is 1.732 / (10 / 1080), about 187: a patch with error
    // 2 is split while the camera is nearer than about 374.
    return (1.0f / std::fabs(std::tan(halfAngle))) / (2.0f * pixelError / viewportHeight);
}

void TerrainRenderer::SetupLOD(Camera& camera, int maxLOD, float pixelError, float basemapDistance)
{
    const float lodFactor = ComputeLodFactor(camera.GetFieldOfView(), camera.GetNear(),
                                             camera.CalcViewportPixelRect(true).height, pixelError);
    SetupLOD(camera.GetPosition(), lodFactor, maxLOD, basemapDistance);
}

void TerrainRenderer::SetupLOD(const Vector3f& cameraPosition, float lodFactor, int maxLOD, float basemapDistance)
{
    // The level is the finest that MarkFrom may reach: 0 allows full detail, and m_Levels draws
    // the root whole.
    m_MaxLevel = maxLOD < 0 ? 0 : std::min(maxLOD, m_Levels);
    m_LodFactor = lodFactor;
    m_CameraPosition = cameraPosition;
    m_BasemapDistanceSqr = basemapDistance * basemapDistance;
    if (!m_Patches.empty())
        MarkFrom(m_Patches.back());
}

bool TerrainRenderer::NearerThanBasemap(const TerrainPatch& patch) const
{
    return SquaredDistance(m_CameraPosition, patch.worldBounds) < m_BasemapDistanceSqr;
}

// Walks down from the root and stops at the first patch that is far enough for its error or
// already at the finest allowed level. Distance and limit are compared squared, which avoids a
// root. With a positive factor, an infinite error is never far enough, so such a patch splits down
// to m_MaxLevel.
void TerrainRenderer::MarkFrom(TerrainPatch& patch)
{
    const float d2 = SquaredDistance(m_CameraPosition, patch.worldBounds);
    const float allowed = patch.error * m_LodFactor;
    if (d2 > allowed * allowed || patch.level <= m_MaxLevel)
    {
        patch.state = kPatchDrawn;
        patch.flags = uint8_t((patch.flags & ~kPatchNearerThanBasemap) |
                              (d2 < m_BasemapDistanceSqr ? kPatchNearerThanBasemap : 0));
        // The subtree may still carry states from the previous pass; left in place, they would
        // make FindNeighbor's callers see patches that are not drawn.
        HideDescendants(patch);
        return;
    }
    // Here the level is above m_MaxLevel, which is at least 0, so the four children exist.
    patch.state = kPatchSplit;
    TerrainPatch* children[4];
    Children(patch, children);
    for (TerrainPatch* child : children)
        MarkFrom(*child);
}

void TerrainRenderer::HideDescendants(TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    TerrainPatch* children[4];
    Children(patch, children);
    // A hidden child can be skipped with its whole subtree, because whatever hides a patch also
    // hides everything below it. Code that sets states directly has to keep that rule.
    for (TerrainPatch* child : children)
        if (child->state != kPatchHidden)
        {
            child->state = kPatchHidden;
            HideDescendants(*child);
        }
}

TerrainPatch* TerrainRenderer::FindNeighbor(const TerrainPatch& patch, int direction, TerrainRenderer*& owner)
{
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int side = 1 << (m_Levels - patch.level);
    int x = patch.x + kStep[direction][0];
    int y = patch.y + kStep[direction][1];
    owner = this;
    if (x < 0 || y < 0 || x >= side || y >= side)
    {
        // Past the edge the search goes on in the adjoining terrain, entering at its opposite
        // side: in a row of 4, stepping +x from 3 gives 4, which becomes 0 there. The owner may be
        // null when the result is null, so callers must test the patch first.
        owner = m_Neighbors[direction];
        if (owner == nullptr || owner->m_Levels < patch.level)
            return nullptr;
        x = x < 0 ? side - 1 : (x >= side ? 0 : x);
        y = y < 0 ? side - 1 : (y >= side ? 0 : y);
    }
    return owner->PatchAt(x, y, patch.level);
}

void TerrainRenderer::EnforceNeighbourLevels()
{
    if (!m_Patches.empty())
        Enforce(m_Patches.back());
}

// Looks for neighbours more than one level coarser. A hidden neighbour of the same level lies
// inside a coarser drawn patch; if its parent is hidden too, the gap is at least two levels. A
// level 0 patch beside a drawn level 2 patch thus has the level 2 patch split into level 1
// patches. Finer neighbours are left alone, as they make this check from their own side.
void TerrainRenderer::Enforce(TerrainPatch& patch)
{
    if (patch.state == kPatchHidden)
        return;
    if (patch.state == kPatchSplit)
    {
        TerrainPatch* children[4];
        Children(patch, children);
        for (TerrainPatch* child : children)
            Enforce(*child);
        return;
    }
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        TerrainPatch* neighbor = FindNeighbor(patch, direction, owner);
        // The order of the tests matters: the owner is read only once the neighbour is known to
        // exist. A hidden root is skipped because it has no parent to split.
        if (neighbor == nullptr || neighbor->state != kPatchHidden || neighbor->level >= owner->m_Levels)
            continue;
        TerrainPatch* parent = owner->Parent(*neighbor);
        if (parent != nullptr && parent->state == kPatchHidden)
            owner->ForceSplit(*parent);
    }
}

// Brings the given patch into view by splitting its parent, not the patch itself. If the parent is
// hidden as well, the recursion first climbs until it meets a drawn ancestor, then splits one
// level at a time on the way back.
void TerrainRenderer::ForceSplit(TerrainPatch& patch)
{
    TerrainPatch* parent = Parent(patch);
    if (parent == nullptr)
        return;
    if (parent->state == kPatchHidden)
        ForceSplit(*parent);
    // The parent may already be split by an earlier call, or still hidden when its terrain has had
    // no level pass; in both cases there is nothing to split.
    if (parent->state != kPatchDrawn)
        return;
    parent->state = kPatchSplit;
    TerrainPatch* children[4];
    Children(*parent, children);
    for (TerrainPatch* child : children)
    {
        child->state = kPatchDrawn;
        // MarkFrom stopped above these children, so their base-map flag is stale and has to be
        // worked out here.
        child->flags = uint8_t((child->flags & ~kPatchNearerThanBasemap) |
                               (NearerThanBasemap(*child) ? kPatchNearerThanBasemap : 0));
        HideDescendants(*child);
    }
    // The new patches are finer and may now be two levels away from their own neighbours, so the
    // check spreads outwards, into adjoining terrains too. It ends because every split moves to a
    // finer level.
    for (TerrainPatch* child : children)
        Enforce(*child);
}

// A set bit means the side needs no stitching: nothing lies there, or the neighbour is drawn at
// this level or finer. If only the +x neighbour is coarser, bit 1 stays clear and the mask is 1 +
// 4 + 8 = 13. The states of adjoining terrains are read as well, so their levels must be settled
// before this terrain renders.
int TerrainRenderer::EdgeMask(const TerrainPatch& patch)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        const TerrainPatch* neighbor = FindNeighbor(patch, direction, owner);
        if (neighbor == nullptr || neighbor->state != kPatchHidden)
            mask |= 1 << direction;
    }
    return mask;
}

void TerrainRenderer::Render(Camera* camera, int layer, bool castShadows, Qorta::Material* templateMaterial)
{
    m_Camera = camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_SplatMaterials = m_Materials->GetSplatMaterials(templateMaterial, m_SplatMaterialCount);
    m_BasemapMaterial = m_Materials->GetSplatBaseMaterial(templateMaterial);
    if (!m_Patches.empty())
        RenderFrom(m_Patches.back());
}

// Compares each patch's state with that of the last Render to decide which buffers to give back,
// rebuild or keep. Buffers are taken when the camera draws, so those released anywhere in this
// walk are available by then.
void TerrainRenderer::RenderFrom(TerrainPatch& patch)
{
    if (patch.state == kPatchDrawn)
    {
        const int mask = EdgeMask(patch);
        if (patch.previousState != kPatchDrawn)
        {
            // ReleaseMesh clears the dirty flags, so they are set after it. The bounds are fetched
            // again because heights may have changed while the patch was not drawn, and DrawPatch
            // queues with them before the vertices are rebuilt.
            ReleaseMesh(patch);
            if (const TerrainData* terrain = m_TerrainData.Resolve())
                patch.localBounds = terrain->GetHeightmap().GetPatchBounds(patch.x, patch.y, patch.level);
            patch.flags |= kPatchVerticesDirty | kPatchIndicesDirty;
            patch.edgeMask = uint8_t(mask);
        }
        else if (std::isinf(patch.error))
        {
            patch.flags |= kPatchVerticesDirty;
            if (mask != patch.edgeMask)
            {
                patch.flags |= kPatchIndicesDirty;
                patch.edgeMask = uint8_t(mask);
            }
        }
        else if (mask != patch.edgeMask)
        {
            patch.flags |= kPatchIndicesDirty;
            patch.edgeMask = uint8_t(mask);
        }
        DrawPatch(patch);
        if (patch.previousState == kPatchSplit)
            ReleaseFormerDescendants(patch);
    }
    else if (patch.state == kPatchSplit)
    {
        if (patch.previousState == kPatchDrawn)
            ReleaseMesh(patch);
        TerrainPatch* children[4];
        Children(patch, children);
        for (TerrainPatch* child : children)
            RenderFrom(*child);
    }
    else
    {
        if (patch.previousState == kPatchDrawn)
            ReleaseMesh(patch);
        else if (patch.previousState == kPatchSplit)
            ReleaseFormerDescendants(patch);
    }
    // Must come last: the branches above, and ReleaseFormerDescendants, still need the previous
    // state.
    patch.previousState = patch.state;
}

void TerrainRenderer::DrawPatch(TerrainPatch& patch)
{
    // Vertices are stored relative to the terrain, so the matrix is just its translation.
    const Matrix4x4f matrix = Matrix4x4f::FromTranslation(m_Position);
    const bool near = (patch.flags & kPatchNearerThanBasemap) != 0;
    // Near patches queue one renderer per splat material, far ones a single base-map renderer. Two
    // splat materials mean two renderers naming the same patch and sharing its buffer.
    const int count = near ? m_SplatMaterialCount : 1;
    for (int pass = 0; pass < count; ++pass)
    {
        Qorta::Material* material = near ? m_SplatMaterials[pass] : m_BasemapMaterial;
        if (material == nullptr)
            continue;
        QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create(
            matrix, patch.localBounds, PPtr<Qorta::Material>(material), m_Layer, m_CastShadows, true, m_Camera);
        // Null means no list to queue in, which would be the same for the remaining passes.
        if (renderer == nullptr)
            return;
        renderer->SetPatch(this, &patch);
        renderer->SetLightmapIndex(m_LightmapIndex);
    }
}

// Keeps the buffer for reuse instead of destroying it. Null buffers are not pushed, so AcquireMesh
// can return whatever it pops. The dirty flags may be dropped because UpdatePatchBuffers sets both
// when it attaches a buffer again.
void TerrainRenderer::ReleaseMesh(TerrainPatch& patch)
{
    if (patch.mesh != nullptr)
        m_FreeMeshes.push_back(patch.mesh);
    patch.mesh = nullptr;
    patch.flags &= uint8_t(~(kPatchVerticesDirty | kPatchIndicesDirty));
}

// Follows the tree as last rendered, by previousState, since the current states below this patch
// are already hidden. Marking the children hidden afterwards makes them count as newly drawn, with
// a full rebuild, when they next appear.
void TerrainRenderer::ReleaseFormerDescendants(TerrainPatch& patch)
{
    if (patch.level == 0)
        return;
    TerrainPatch* children[4];
    Children(patch, children);
    for (TerrainPatch* child : children)
    {
        if (child->previousState == kPatchSplit)
            ReleaseFormerDescendants(*child);
        else if (child->previousState == kPatchDrawn)
            ReleaseMesh(*child);
        child->previousState = kPatchHidden;
    }
}

// Returns null when the pool is empty and there is no device; the patch then stays without a
// buffer and is tried again at its next draw.
VBO* TerrainRenderer::AcquireMesh()
{
    if (!m_FreeMeshes.empty())
    {
        VBO* mesh = m_FreeMeshes.back();
        m_FreeMeshes.pop_back();
        return mesh;
    }
    if (!HasCurrentGfxDevice())
        return nullptr;
    VBO* mesh = CurrentGfxDevice().MakeVBO();
    // Patches are rewritten whenever their heights or level change: the
    // buffer keeps its copy of the vertices, so a rewrite reuses it instead
    // of allocating one each time.
    if (mesh != nullptr)
        mesh->AssignStreamMode(0, kVBOStreamModeKeepsData);
    return mesh;
}

void TerrainRenderer::DestroyPooledMeshes()
{
    for (VBO* mesh : m_FreeMeshes)
        if (HasCurrentGfxDevice())
            CurrentGfxDevice().ReleaseVBO(mesh);
    m_FreeMeshes.clear();
}

// The slots follow the direction order of m_Neighbors, not the argument order of SetNeighbors.
HeightmapNeighbors TerrainRenderer::NeighborHeightmaps() const
{
    HeightmapNeighbors neighbors;
    const Heightmap** slots[4] = {&neighbors.left, &neighbors.right, &neighbors.top, &neighbors.bottom};
    for (int direction = 0; direction < 4; ++direction)
        if (m_Neighbors[direction] != nullptr)
            if (const TerrainData* terrain = m_Neighbors[direction]->m_TerrainData.Resolve())
                *slots[direction] = &terrain->GetHeightmap();
    return neighbors;
}

void TerrainRenderer::UpdatePatchBuffers(TerrainPatch& patch)
{
    if (patch.mesh == nullptr)
    {
        patch.mesh = AcquireMesh();
        if (patch.mesh == nullptr)
            return;
        // A buffer from the pool holds another patch's data.
        patch.flags |= kPatchVerticesDirty | kPatchIndicesDirty;
    }
    const TerrainData* terrain = m_TerrainData.Resolve();
    if (terrain == nullptr)
        return;
    const Heightmap& heightmap = terrain->GetHeightmap();
    if ((patch.flags & kPatchVerticesDirty) != 0)
    {
        m_VertexScratch.resize(size_t(kPatchVertices * kFloatsPerVertex));
        const HeightmapNeighbors neighbors = NeighborHeightmaps();
        const int step = 1 << patch.level;
        // The last column maps to exactly 1: with a width of 513, I = 512 gives 512 / 512. The
        // test avoids dividing by zero for a map one sample wide.
        const float toU = heightmap.GetWidth() > 1 ? 1.0f / float(heightmap.GetWidth() - 1) : 0.0f;
        const float toV = heightmap.GetHeight() > 1 ? 1.0f / float(heightmap.GetHeight() - 1) : 0.0f;
        const Vector3f& scale = heightmap.GetScale();
        float* out = m_VertexScratch.data();
        // x is the outer loop, so vertex (i, j) has index i * 17 + j. The index strips depend on
        // this order.
        for (int i = 0; i < kPatchSide; ++i)
            for (int j = 0; j < kPatchSide; ++j)
            {
                // Samples are 1 << level apart. Patch x = 1 at level 1 covers I = 32 to 64, and
                // its first column is the last one of patch 0, so both read the same heights along
                // the shared side.
                const int I = (16 * patch.x + i) * step, J = (16 * patch.y + j) * step;
                // Normals on the terrain's border take the adjoining height maps into account, so
                // that lighting can continue across the seam.
                const Vector3f normal = heightmap.GetNormalRespectingNeighbors(I, J, &neighbors);
                out[0] = scale.x * float(I);
                out[1] = heightmap.GetHeight(I, J);
                out[2] = scale.z * float(J);
                out[3] = normal.x;
                out[4] = normal.y;
                out[5] = normal.z;
                out[6] = float(I) * toU;
                out[7] = float(J) * toV;
                out += kFloatsPerVertex;
            }
        VertexBufferData upload{};
        // Eight floats make 32 bytes; the channel offsets 0, 12 and 24 below match the order
        // written by the loop. Both texture coordinate channels read the same two floats.
        const uint8_t stride = kFloatsPerVertex * 4;
        upload.channels[kShaderChannelVertex] = VertexChannelRecord{0, 0, 0, 3};
        upload.channels[kShaderChannelNormal] = VertexChannelRecord{0, 12, 0, 3};
        upload.channels[kShaderChannelTexCoord0] = VertexChannelRecord{0, 24, 0, 2};
        upload.channels[kShaderChannelTexCoord1] = VertexChannelRecord{0, 24, 0, 2};
        upload.streams[0] = VertexStreamRecord{kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV | kVertexMaskUV2,
                                               0, 0, 0, stride, 0};
        // The scratch array is shared by this renderer's patches, so its contents last only until
        // the next rebuild.
        upload.data = reinterpret_cast<const uint8_t*>(m_VertexScratch.data());
        upload.dataSize = int32_t(m_VertexScratch.size() * sizeof(float));
        upload.vertexCount = kPatchVertices;
        patch.mesh->UploadVertexData(upload);
        // Keeps the bounds in step with the heights just uploaded, for the next time the patch is
        // queued.
        patch.localBounds = heightmap.GetPatchBounds(patch.x, patch.y, patch.level);
        patch.draw.firstVertex = 0;
        patch.draw.vertexCount = kPatchVertices;
        patch.flags &= uint8_t(~kPatchVerticesDirty);
    }
    if ((patch.flags & kPatchIndicesDirty) != 0)
    {
        int count = 0;
        const uint16_t* strip = GetPatchIndexStrip(patch.edgeMask, count);
        patch.mesh->UploadIndexData(strip, count);
        patch.draw.firstByte = 0;
        // A missing strip leaves a count of 0, which makes RenderSubsetWithChannels skip the draw.
        patch.draw.indexCount = strip != nullptr ? count : 0;
        patch.draw.topology = kVBOTriangleStrip;
        patch.flags &= uint8_t(~kPatchIndicesDirty);
    }
}

// Changes the errors only; the choice of patches follows at the next SetupLOD.
void TerrainRenderer::RecomputeErrors()
{
    const TerrainData* terrain = m_TerrainData.Resolve();
    if (terrain == nullptr)
        return;
    for (TerrainPatch& patch : m_Patches)
        patch.error = terrain->GetHeightmap().GetPatchError(patch.x, patch.y, patch.level);
}

// Refreshes the world bounds that the level choice measures distance to. The local bounds are
// renewed when a patch becomes drawn or its vertices are rebuilt.
void TerrainRenderer::RecomputeBounds()
{
    const TerrainData* terrain = m_TerrainData.Resolve();
    if (terrain == nullptr)
        return;
    for (TerrainPatch& patch : m_Patches)
        patch.worldBounds = Moved(terrain->GetHeightmap().GetPatchBounds(patch.x, patch.y, patch.level), m_Position);
}

// Hiding both states makes the next Render treat its drawn patches as new, so their buffers are
// rebuilt in full.
void TerrainRenderer::Reset()
{
    for (TerrainPatch& patch : m_Patches)
    {
        if (patch.state == kPatchDrawn || patch.previousState == kPatchDrawn)
            ReleaseMesh(patch);
        patch.state = patch.previousState = kPatchHidden;
    }
}

// Takes over a changed scale, level count and height data. The serial stays the same, so renderers
// already queued still find this object and check their index against the new array. Pooled
// buffers are kept for the new patches.
void TerrainRenderer::Reload()
{
    Reset();
    // Every patch gives its buffer back: the patch array is about to go.
    for (TerrainPatch& patch : m_Patches)
        ReleaseMesh(patch);
    delete m_Materials;
    m_Materials = nullptr;
    if (const TerrainData* terrain = m_TerrainData.Resolve())
    {
        m_Scale = terrain->GetHeightmap().GetScale();
        m_Levels = terrain->GetHeightmap().GetLevels();
    }
    m_Materials = new SplatMaterials(m_TerrainData);
    BuildPatches();
}

void TerrainRenderer::UnloadFromGfxDevice()
{
    for (TerrainPatch& patch : m_Patches)
    {
        ReleaseMesh(patch);
        // Set after ReleaseMesh, which clears these flags. The patch states are untouched, so the
        // next draw takes new buffers from the device and fills them without a separate reload
        // step.
        patch.flags |= kPatchVerticesDirty | kPatchIndicesDirty;
    }
    DestroyPooledMeshes();
}
