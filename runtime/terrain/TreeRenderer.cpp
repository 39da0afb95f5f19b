// The tree renderer: per-tree mesh renderers from a block arena, the walk of
// the spatial tree per camera, the full trees' per-frame properties and the
// billboard meshes.
#include "runtime/terrain/TreeRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/PerlinNoise.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/WindZone.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/terrain/ImposterRenderTexture.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

// A mesh renderer whose memory belongs to the tree renderer's arena: it is
// destroyed in place and its memory goes back with the arena.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    // Builds the renderer in a block the arena has already handed out.
    static void* operator new(size_t, void* block) { return block; }
    static void operator delete(void*, void*) {}
    // A virtual destructor needs a usable operator delete in its class. It does nothing, since the
    // block goes back with the arena.
    static void operator delete(void*, size_t) {}
    void SetTreeLayer(int layer) { m_Layer = StoredLayer(layer); }
};

namespace
{
const char* const kBillboardTreeShaderName = "Hidden/TerrainEngine/BillboardTree";
const float kTreeDegreesToRadians = 3.14159265f / 180.0f;

// The eight global names of the light slots, built by number: slot 2 gives
// "_TerrainTreeLightDirections2" and "_TerrainTreeLightColors2".
struct TreeLightNames
{
    FastPropertyName directions[4];
    FastPropertyName colors[4];
    TreeLightNames()
    {
        char name[64];
        for (int i = 0; i < 4; ++i)
        {
            snprintf(name, sizeof(name), "_TerrainTreeLightDirections%d", i);
            directions[i].AssignFromName(name);
            snprintf(name, sizeof(name), "_TerrainTreeLightColors%d", i);
            colors[i].AssignFromName(name);
        }
    }
};
// Looked up per frame rather than kept: a name's value lives only as long as
// the shader module's name table.
TreeLightNames LightNames() { return TreeLightNames(); }

// The two triangles of the billboard quad whose first vertex is q.
void WriteBillboardQuad(uint16_t* out, uint16_t q)
{
    // The corners come as lower left, lower right, upper left, upper right, the order
    // GenerateBillboardMesh writes. With q = 4 the triangles are 4, 5, 6 and 6, 5, 7, which share
    // one edge and wind the same way.
    const uint16_t six[6] = { q, (uint16_t)(q + 1), (uint16_t)(q + 2), (uint16_t)(q + 2), (uint16_t)(q + 1),
                              (uint16_t)(q + 3) };
    std::copy(six, six + 6, out);
}

// Height is ignored, and a point over or under the box gets 0. For a box of x 10 to 20 and z 0 to
// 5, the point x 4, z 9 is off by 6 and 4, which gives 52.
float SqrHorizontalDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    const float dx = p.x < low.x ? low.x - p.x : (p.x > high.x ? p.x - high.x : 0.0f);
    const float dz = p.z < low.z ? low.z - p.z : (p.z > high.z ? p.z - high.z : 0.0f);
    return dx * dx + dz * dz;
}

// Null for an index without a record, which callers must check: instances and records can be out
// of step between a change and its reload.
const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& tree)
{
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    return tree.index >= 0 && (size_t)tree.index < prototypes.size() ? prototypes[(size_t)tree.index] : nullptr;
}

// Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
uint8_t TreeColorByte(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    return (uint8_t)(value * 255.0f + 0.5f);
}
} // namespace

// Staging lists for GenerateBillboardMesh. The vertex lists run in step with four entries a tree,
// and the index list has six a tree.
struct TreeRenderer::BillboardScratch
{
    std::vector<Vector3f> positions;
    std::vector<ColorBytes> colors;
    std::vector<Vector2f> uvs, uvs2;
    std::vector<uint16_t> indices;
};

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex)
    : m_Position(terrainPosition), m_LightmapIndex(lightmapIndex),
      m_Arena(std::make_unique<BlockArena>(kArenaBlockSize, kMemTerrain)),
      m_BillboardScratch(std::make_unique<BillboardScratch>())
{
    // One prototype with material slots is enough to make the renderer live. Otherwise it returns
    // before it sets the database, the imposter or the property blocks.
    bool anyMaterial = false;
    for (const TreeDatabase::Prototype* prototype : database.GetPrototypes())
        if (prototype != nullptr && !prototype->materials.empty())
            anyMaterial = true;
    if (!anyMaterial)
        return; // inert: nothing loaded to draw
    m_Database = &database;
    TerrainData* owner = database.GetOwner();
    m_TerrainSize = owner != nullptr ? owner->GetHeightmap().GetSize() : Vector3f(1, 1, 1);

    ScriptMapper* mapper = ScriptMapperInstance();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kBillboardTreeShaderName) : nullptr;
    if (shader == nullptr)
    {
        LogString(kLogModeError, "Unable to find shaders used for the terrain engine. Please include "
                                 "Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShaderByName("Diffuse") : nullptr;
    }
    m_Imposter = std::make_unique<ImposterRenderTexture>(database);
    m_BillboardMaterial = PPtr<Qorta::Material>(Qorta::Material::CreateWithShader(shader, kTerrainOwnedHideFlags));
    // Comes after both the imposter and the material exist, as the call does nothing while either
    // is lacking.
    BindImposterTexture();
    m_BillboardProperties = std::make_unique<MaterialPropertyBlock>();
    m_FullTreeProperties = std::make_unique<MaterialPropertyBlock>();
    // With no trees yet there is no spatial tree, and Render returns early. InjectTree or
    // ReloadTrees builds it once trees arrive.
    if (database.GetInstances().empty() || database.GetPrototypes().empty())
        return;
    m_Tree = TreeBinaryTree::Build(database, m_Position, m_TerrainSize, TreeBinaryTree::kLeafLimit);
    // Runs in index order, because CreateRenderers appends: m_Instances[i] has to describe the
    // database's tree i.
    for (size_t i = 0; i < database.GetInstances().size(); ++i)
        CreateRenderers((int)i);
}

TreeRenderer::~TreeRenderer()
{
    // The list points at nodes inside m_Tree, so it is walked while that tree still stands.
    // DestroyBatch clears each pointer, and the node's own destructor finds no mesh left.
    for (TreeBinaryTree::Node* node : m_Batches)
        if (node->batchState == 1)
            node->DestroyBatch();
    m_Batches.clear();
    DestroyObjectNoChecks(m_LooseBillboards);
    m_LooseBillboards = nullptr;
    DestroyOwned(m_BillboardMaterial);
    // Hands the renderers to the retired list instead of destroying them here, as a cull of this
    // frame may still name them.
    DestroyRenderers();
}

Qorta::Material* TreeRenderer::GetBillboardMaterial() const { return m_BillboardMaterial.Resolve(); }

bool TreeRenderer::ImpostersAvailable() const { return m_Imposter != nullptr && m_Imposter->IsSupported(); }

// Has to run again whenever m_Imposter is replaced or redrawn into another texture, or the
// material would go on naming the old one.
void TreeRenderer::BindImposterTexture()
{
    Qorta::Material* material = m_BillboardMaterial.Resolve();
    const FastPropertyName mainTex("_MainTex");
    if (material != nullptr && m_Imposter != nullptr && material->HasProperty(mainTex))
        material->SetTexture(mainTex, m_Imposter->GetTexture());
}

int TreeRenderer::GetRendererCount(int instance) const
{
    return instance >= 0 && (size_t)instance < m_Instances.size() ? m_Instances[(size_t)instance].count : 0;
}

MeshIntermediateRenderer* TreeRenderer::GetRenderer(int instance, int subMesh) const
{
    // GetRendererCount returns 0 for an instance out of range, so this one test covers both
    // arguments before the lists are indexed.
    if (subMesh < 0 || subMesh >= GetRendererCount(instance))
        return nullptr;
    return static_cast<MeshIntermediateRenderer*>(
        m_SceneNodes[(size_t)(m_Instances[(size_t)instance].first + subMesh)].renderer);
}

// Makes one renderer per submesh for one tree and appends its record, so it has to be called once
// per tree in ascending index order. A tree's renderers lie side by side in m_SceneNodes from
// record.first on.
void TreeRenderer::CreateRenderers(int instance)
{
    // Pushed before the mesh is checked: a tree that cannot be drawn still takes its place, and
    // the trees after it keep their numbers.
    m_Instances.push_back(InstanceRenderers());
    const TreeInstance& tree = m_Database->GetInstances()[(size_t)instance];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    Mesh* mesh = prototype != nullptr ? prototype->mesh.Resolve() : nullptr;
    if (mesh == nullptr)
        return;
    const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x, tree.position.y * m_TerrainSize.y + m_Position.y,
                        tree.position.z * m_TerrainSize.z + m_Position.z);
    // The matrix only places the tree. Its scale reaches the shader later as "_Scale", so the
    // culling box has to be scaled by hand.
    Matrix4x4f matrix;
    matrix.SetPosition(base);
    const AABB& meshBounds = mesh->GetLocalAABB();
    // Raising the centre this way keeps the bottom of the box where it was. Centre 3 and extent 3
    // at height scale 2 become centre 6 and extent 6, so the box runs from 0 to 12 instead of 0 to
    // 6.
    AABB local(Vector3f(meshBounds.m_Center.x, meshBounds.m_Center.y + meshBounds.m_Extent.y * (tree.heightScale - 1.0f),
                        meshBounds.m_Center.z),
               Vector3f(meshBounds.m_Extent.x * tree.widthScale, meshBounds.m_Extent.y * tree.heightScale,
                        meshBounds.m_Extent.z * tree.widthScale));
    // Submesh k is drawn with material k, so the shorter of the two lists sets the count.
    const int n = std::min((int)prototype->materials.size(), mesh->GetSubMeshCount());
    InstanceRenderers& record = m_Instances.back();
    record.first = (int)m_SceneNodes.size();
    record.count = n;
    for (int k = 0; k < n; ++k)
    {
        void* block = m_Arena->Allocate(sizeof(TreeMeshIntermediateRenderer), alignof(TreeMeshIntermediateRenderer));
        auto* renderer = new (block) TreeMeshIntermediateRenderer();
        renderer->Setup(matrix, mesh, local, prototype->materials[(size_t)k], 0, true, true, k);
        SceneNode node;
        node.renderer = renderer;
        m_SceneNodes.push_back(node);
        AABB world;
        renderer->GetWorldAABB(world);
        // Bounds and nodes are appended together, and one index addresses both lists.
        m_SceneBounds.push_back(world);
    }
}

namespace
{
// Renderers taken away while a cull of the frame may still list them.
struct RetiredTreeRenderers
{
    // The renderers live in this arena's memory. The destructor's body runs before the members are
    // destroyed, so they are gone before their memory is.
    std::unique_ptr<BlockArena> arena;
    std::vector<TreeMeshIntermediateRenderer*> renderers;
    int frame = 0;
    ~RetiredTreeRenderers()
    {
        // Only the destructor is called, since the memory is not the renderer's to free.
        for (TreeMeshIntermediateRenderer* renderer : renderers)
            renderer->~TreeMeshIntermediateRenderer();
    }
};
// Never destroyed: whatever is left at exit would be destroyed after the
// objects its renderers refer to.
std::vector<std::unique_ptr<RetiredTreeRenderers>>& RetiredTreeRendererList()
{
    static auto* list = new std::vector<std::unique_ptr<RetiredTreeRenderers>>();
    return *list;
}
} // namespace

// Destroys the groups retired in any frame but the current one. With all set, this frame's groups
// go too, which is right only when no cull can still list them.
void TreeRenderer::ReleaseRetiredRenderers(bool all)
{
    std::vector<std::unique_ptr<RetiredTreeRenderers>>& list = RetiredTreeRendererList();
    const int frame = TerrainFrameCount();
    // Moved out first: a renderer's destruction reaches no terrain code, but
    // the list stays whole whatever it does.
    std::vector<std::unique_ptr<RetiredTreeRenderers>> due;
    for (auto it = list.begin(); it != list.end();)
        if (all || (*it)->frame != frame)
        {
            due.push_back(std::move(*it));
            it = list.erase(it);
        }
        else
            ++it;
    due.clear();
}

// Counts single renderers, not groups: two groups of 3 and 5 give 8.
int TreeRenderer::RetiredRendererCount()
{
    int count = 0;
    for (const auto& retired : RetiredTreeRendererList())
        count += (int)retired->renderers.size();
    return count;
}

// Empties the renderer lists without ending the renderers' lives: they move, together with their
// arena, to the retired list under the current frame number. ReleaseRetiredRenderers ends them in
// a later frame.
void TreeRenderer::DestroyRenderers()
{
    if (!m_SceneNodes.empty())
    {
        auto retired = std::make_unique<RetiredTreeRenderers>();
        retired->frame = TerrainFrameCount();
        for (SceneNode& node : m_SceneNodes)
            if (node.renderer != nullptr)
                retired->renderers.push_back(static_cast<TreeMeshIntermediateRenderer*>(node.renderer));
        // The arena goes along because the retired renderers still sit in it. New renderers then
        // need a fresh one.
        retired->arena = std::move(m_Arena);
        RetiredTreeRendererList().push_back(std::move(retired));
        m_Arena = std::make_unique<BlockArena>(kArenaBlockSize, kMemTerrain);
    }
    else
        m_Arena->Reset(false);
    m_SceneNodes.clear();
    m_SceneBounds.clear();
    m_Instances.clear();
    // These are indices into the lists just emptied; CollectTreeRenderers would read past their
    // ends if they stayed.
    m_FullTrees.clear();
}

// Takes in a tree that has just been appended to the database, without rebuilding the renderers of
// the others. It fits only when exactly one tree is new: 10 records and 11 trees insert, while 10
// records and 12 trees reload.
void TreeRenderer::InjectTree()
{
    if (IsInert() || m_Database->GetInstances().empty())
        return;
    // The list changed in other ways since the last reload (a script set a
    // new list, whose reload waits for the next pass): the tree's indices no
    // longer name these trees.
    if (m_Instances.size() + 1 != m_Database->GetInstances().size())
    {
        ReloadTrees();
        return;
    }
    // When Insert refuses, it has already grown some bounds and may have dropped a batch. That
    // does no harm, as the whole tree is replaced.
    if (!m_Tree || !TreeBinaryTree::Insert(m_Tree->root, m_Position, m_TerrainSize, TreeBinaryTree::kLeafLimit))
    {
        // The old tree's batches go with it: none may stay listed.
        m_Batches.clear();
        m_Tree = TreeBinaryTree::Build(*m_Database, m_Position, m_TerrainSize, TreeBinaryTree::kLeafLimit);
    }
    // Neither path changes the order of the instances, so the existing renderers stay valid and
    // only the last tree needs new ones.
    CreateRenderers((int)m_Database->GetInstances().size() - 1);
}

void TreeRenderer::ReloadTrees()
{
    if (IsInert())
        return;
    // The batch list points at nodes of the old tree, so it is emptied before that tree is
    // replaced.
    m_Batches.clear();
    m_Tree = m_Database->GetInstances().empty()
                 ? nullptr
                 : TreeBinaryTree::Build(*m_Database, m_Position, m_TerrainSize, TreeBinaryTree::kLeafLimit);
    // The old records must be gone first, because CreateRenderers appends and numbering has to
    // begin at 0 again.
    DestroyRenderers();
    for (size_t i = 0; i < m_Database->GetInstances().size(); ++i)
        CreateRenderers((int)i);
}

// Offers the renderers of the full trees to the scene's cull. It depends on the last Render, which
// chose m_FullTrees and gave these renderers their layer.
void TreeRenderer::CollectTreeRenderers(std::vector<AABB>& bounds, std::vector<SceneNode>& nodes) const
{
    for (int instance : m_FullTrees)
    {
        const InstanceRenderers& record = m_Instances[(size_t)instance];
        for (int k = 0; k < record.count; ++k)
        {
            // The cull tests the node's layer against the camera's mask and
            // layer distances: the terrain's layer, which the draw set.
            SceneNode node = m_SceneNodes[(size_t)(record.first + k)];
            node.layer = node.renderer->ReadLayer();
            nodes.push_back(node);
            bounds.push_back(m_SceneBounds[(size_t)(record.first + k)]);
        }
    }
}

// Sorts the trees below a node into three groups: leaves drawn as one batch, loose single
// billboards and full mesh trees. It reads the camera position, frustum planes and squared ranges
// that Render has stored, so those have to be set first.
void TreeRenderer::WalkNode(TreeBinaryTree::Node& node)
{
    const float h2 = SqrHorizontalDistance(m_CameraPosition, node.bounds);
    if (h2 > m_SqrTreeDistance)
        return;
    if (!node.IsLeaf())
    {
        const bool frontSide = node.planeDistance + Dot(node.planeNormal, m_CameraPosition) > 0.0f;
        // The child on the far side of the plane goes first, so m_Batches lists the leaves behind
        // the plane before those on the camera's side.
        WalkNode(frontSide ? *node.back : *node.front);
        WalkNode(frontSide ? *node.front : *node.back);
        return;
    }
    // Even the nearest point of the leaf's box lies past the range of mesh trees, so the whole
    // leaf can be drawn as one batch.
    if (h2 > m_SqrFullTreeRange)
    {
        if (IntersectAABBFrustum(node.bounds, m_Planes))
            PrepareBatch(node, m_CameraPosition);
        return;
    }
    std::vector<TreeInstance>& trees = m_Database->GetInstances();
    for (int index : node.instances)
    {
        TreeInstance& tree = trees[(size_t)index];
        const float bx = tree.position.x * m_TerrainSize.x + m_Position.x;
        const float bz = tree.position.z * m_TerrainSize.z + m_Position.z;
        const float d2 = (bx - m_CameraPosition.x) * (bx - m_CameraPosition.x) +
                         (bz - m_CameraPosition.z) * (bz - m_CameraPosition.z);
        // Stored for later steps of the same Render: the sort of the loose trees and the
        // cross-fade of the full ones.
        tree.temporaryDistance = d2;
        if (d2 >= m_SqrTreeDistance)
            continue;
        // With a billboard distance of 50, a fade of 5 and a tree distance of 100, the limits are
        // 3025 and 10000. A tree at 54 (2916) is a mesh, one at 60 (3600) a billboard, and one at
        // 120 (14400) is dropped. Mesh trees are not tested against the frustum here, since the
        // scene's cull gets their bounds.
        if (d2 < m_SqrFullTreeRange)
        {
            m_FullTrees.push_back(index);
            continue;
        }
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        // Without a prototype record the box stays a point at the tree's base.
        AABB box(Vector3f(bx, tree.position.y * m_TerrainSize.y + m_Position.y, bz), Vector3f(0, 0, 0));
        if (prototype != nullptr)
        {
            const Vector3f& c = prototype->bounds.m_Center;
            const Vector3f& e = prototype->bounds.m_Extent;
            box = AABB(Vector3f(box.m_Center.x + tree.widthScale * c.x, box.m_Center.y + tree.heightScale * c.y,
                                box.m_Center.z + tree.widthScale * c.z),
                       Vector3f(tree.widthScale * e.x, tree.heightScale * e.y, tree.widthScale * e.z));
        }
        if (IntersectAABBFrustum(box, m_Planes))
            m_LooseTrees.push_back(index);
    }
}

// Prepares one camera's view of the trees. It settles the ranges, walks the spatial tree, sets the
// light globals, refreshes the imposters, schedules the billboard meshes and last sets the
// properties of the full trees. The full trees are not drawn here: CollectTreeRenderers passes
// them on afterwards.
void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                          float treeDistance, float crossFadeLength, int, int layer)
{
    if (IsInert())
        return;
    // A list changed without a notice reaching this terrain (it is not among
    // the asset's users: the script gave it the asset while enabled) would
    // leave the spatial tree naming trees that are gone.
    if (m_Instances.size() != m_Database->GetInstances().size())
        ReloadTrees();
    if (!m_Tree)
        return;
    // Render textures may have come or gone since the imposters were made.
    if (m_Imposter != nullptr && m_Imposter->IsSupported() != RenderTexturesEnabled())
    {
        m_Imposter = std::make_unique<ImposterRenderTexture>(*m_Database);
        BindImposterTexture();
    }
    // Without the imposter texture no tree may become a billboard: the tree
    // distance in effect is the billboard distance.
    float D, b, f;
    if (ImpostersAvailable())
    {
        D = treeDistance;
        // The billboard distance cannot exceed the tree distance, and the fade must fit between
        // them. Distances of 200 and 50 with a fade of 5 stay as they are; 200 and 300 become b =
        // 200 and f = 0.
        b = std::min(billboardDistance, D);
        f = std::clamp(crossFadeLength, 0.0f, std::max(D - b, 0.0f));
    }
    else
    {
        // With both ranges equal, WalkNode finds no band between mesh and nothing, so no batch and
        // no loose billboard comes about.
        D = b = billboardDistance;
        f = 0.0f;
    }
    m_SqrTreeDistance = D * D;
    m_CrossFadeLength = f;
    m_BillboardDistance = b;
    // Mesh trees reach through the fade band: 50 and 5 give 55 * 55 = 3025. The ranges are squared
    // so that the walk needs no square roots.
    m_SqrFullTreeRange = (b + f) * (b + f);

    m_CameraPosition = camera.GetPosition();
    Vector3f forward(0, 0, 1);
    if (const Transform* transform = camera.GetGameObject().FindTransformComponent())
        forward = transform->TransformDirection(Vector3f(0, 0, 1));
    ExtractFrustumPlanesFromMatrix(camera.GetViewProjectionMatrix(), m_Planes);

    // Last frame's list moves aside into storage kept for it, so neither list
    // reallocates once both have grown to the frame's batch count.
    std::vector<TreeBinaryTree::Node*>& lastFrame = m_LastFrameBatches;
    lastFrame.swap(m_Batches);
    m_Batches.clear();
    // Marks last frame's batches as unused. PrepareBatch sets a node back to 1 when the walk
    // reaches it again and keeps its mesh, so what is still -1 afterwards can go.
    for (TreeBinaryTree::Node* node : lastFrame)
        if (node->batchState == 1)
            node->batchState = -1;
    m_FullTrees.clear();
    m_LooseTrees.clear();
    WalkNode(m_Tree->root);
    for (TreeBinaryTree::Node* node : lastFrame)
        if (node->batchState == -1)
        {
            node->DestroyBatch();
            // State 0 tells PrepareBatch to build a new mesh when the leaf comes back into view.
            node->batchState = 0;
        }
    lastFrame.clear();
    std::vector<TreeInstance>& trees = m_Database->GetInstances();
    // The quads are written in this order, so nearer billboards are drawn after, and over, farther
    // ones.
    std::sort(m_LooseTrees.begin(), m_LooseTrees.end(), [&trees](int a, int c) {
        return trees[(size_t)a].temporaryDistance > trees[(size_t)c].temporaryDistance;
    });

    // Up to four directional lights for the tree shaders; the unused colours
    // go black, their directions keep what they held.
    const TreeLightNames names = LightNames();
    Tintwork::PropertySheet* globals = Tintwork::GlobalPropertySheet();
    const bool linear = ActiveColorSpaceOrNone() == 1;
    const int lightCount = std::min((int)lights.size(), 4);
    for (int j = 0; j < 4; ++j)
    {
        float color[4] = { 0, 0, 0, 0 };
        if (j < lightCount && lights[(size_t)j] != nullptr)
        {
            const Light& light = *lights[(size_t)j];
            Vector3f direction(0, 0, 1);
            if (const Transform* transform = light.GetGameObject().FindTransformComponent())
                direction = RotateVectorByQuat(transform->WorldRotation(), Vector3f(0, 0, 1));
            // Points towards the light, against the way it shines: a light shining straight down,
            // (0, -1, 0), is stored as (0, 1, 0).
            const float d[4] = { -direction.x, -direction.y, -direction.z, 0.0f };
            if (globals != nullptr)
                globals->SetVectorProperty(names.directions[j], d);
            const ColorRGBAf& c = light.GetColor();
            const float intensity = light.GetIntensity();
            color[0] = c.r * intensity;
            color[1] = c.g * intensity;
            color[2] = c.b * intensity;
            color[3] = c.a * intensity;
            // Converted after the intensity is multiplied in, and for the three colour channels
            // only; alpha stays as it is.
            if (linear)
                for (int k = 0; k < 3; ++k)
                    color[k] = Qorta::GammaToLinearSpace(color[k]);
        }
        if (globals != nullptr)
            globals->SetVectorProperty(names.colors[j], color);
    }

    // The second value is also handed to SetFullTreeProperties, so it needs a default for when
    // there are no imposters.
    float billboardFirst = 0.0f, billboardSecond = 1.0f;
    if (ImpostersAvailable())
    {
        if (m_Imposter->UpdateImposters(camera))
            BindImposterTexture();
        m_Imposter->GetBillboardParams(billboardFirst, billboardSecond);
        const Matrix4x4f& view = m_Imposter->GetCameraToWorld();
        const float* m = view.GetPtr();
        // Columns of the imposter camera: right, up, front.
        const float right[4] = { m[0], m[1], m[2], 0.0f };
        // The fourth components carry the two billboard parameters: the second goes with the up
        // vector, the first with the camera position.
        const float up[4] = { m[4], m[5], m[6], billboardSecond };
        const float front[4] = { m[8], m[9], m[10], 0.0f };
        const float position[4] = { m_CameraPosition.x, m_CameraPosition.y, m_CameraPosition.z, billboardFirst };
        // The shader gets the squared tree distance, not the distance itself.
        const float distances[4] = { m_SqrTreeDistance, 0, 0, 0 };
        m_BillboardProperties->Clear();
        m_BillboardProperties->AddVector(FastPropertyName("_TreeBillboardCameraRight"), right);
        m_BillboardProperties->AddVector(FastPropertyName("_TreeBillboardCameraUp"), up);
        m_BillboardProperties->AddVector(FastPropertyName("_TreeBillboardCameraFront"), front);
        m_BillboardProperties->AddVector(FastPropertyName("_TreeBillboardCameraPos"), position);
        m_BillboardProperties->AddVector(FastPropertyName("_TreeBillboardDistances"), distances);
    }
    const PPtr<Qorta::Material> billboard = m_BillboardMaterial;
    // The vertices hold world positions already, so each draw gets a default matrix. A node enters
    // m_Batches only through PrepareBatch, which makes sure that it has a mesh.
    for (TreeBinaryTree::Node* node : m_Batches)
        if (MeshIntermediateRenderer* renderer =
                ScheduleMeshDraw(Matrix4x4f(), node->batch, billboard, layer, true, true, 0, &camera))
        {
            // The block is cleared and refilled at the next Render, so the renderer gets its own
            // copy. The hash is updated after the block is in place.
            renderer->SetPropertyBlockCopy(m_BillboardProperties.get());
            renderer->UpdatePropertyBlockHash();
        }
    if (ImpostersAvailable() && !m_LooseTrees.empty())
    {
        if (m_LooseBillboards == nullptr)
        {
            // Made once, refilled in later frames and destroyed with the tree renderer.
            m_LooseBillboards = Mesh::CreateForScript();
            m_LooseBillboards->ApplyHideFlags(4);
            m_LooseBillboards->MarkDynamic();
        }
        // Farthest first: what does not fit is the farthest.
        if (m_LooseTrees.size() > kMaxBillboardTrees)
            m_LooseTrees.erase(m_LooseTrees.begin(),
                               m_LooseTrees.end() - (std::ptrdiff_t)kMaxBillboardTrees);
        // The list is already in drawing order, so the index buffer is written along with the
        // vertices.
        GenerateBillboardMesh(*m_LooseBillboards, m_LooseTrees, true);
        if (MeshIntermediateRenderer* renderer =
                ScheduleMeshDraw(Matrix4x4f(), m_LooseBillboards, billboard, layer, true, true, 0, &camera))
        {
            renderer->SetPropertyBlockCopy(m_BillboardProperties.get());
            renderer->UpdatePropertyBlockHash();
        }
    }

    const TimeManager* timeManager = TimeManagerInstance();
    const float time = timeManager != nullptr ? (float)timeManager->GetTimeSinceLevelLoad() : 0.0f;
    m_FullTrees.erase(std::remove_if(m_FullTrees.begin(), m_FullTrees.end(),
                                     [&](int index) { return trees[(size_t)index].temporaryDistance >= m_SqrFullTreeRange; }),
                      m_FullTrees.end());
    m_ForwardForSquash = forward;
    // Comes after the imposter step, which supplies billboardSecond.
    for (int index : m_FullTrees)
        SetFullTreeProperties(index, time, layer, billboardSecond);
}

// Gives a mesh tree's renderers this frame's bend, tint, scale, squash and wind. The fade drives
// most of it: at 1 the tree is a plain mesh, and towards 0 it straightens and flattens until its
// billboard can take over.
void TreeRenderer::SetFullTreeProperties(int instance, float time, int layer, float billboardFactor)
{
    const InstanceRenderers& record = m_Instances[(size_t)instance];
    const TreeInstance& tree = m_Database->GetInstances()[(size_t)instance];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    if (record.count == 0 || prototype == nullptr)
        return;
    Mesh* mesh = prototype->mesh.Resolve();
    if (mesh == nullptr)
        return;
    float fade = 1.0f;
    // Without a fade band the division below would be by zero, so the tree stays fully a mesh.
    if (std::fabs(m_CrossFadeLength) >= 1e-6f)
    {
        const float x = std::clamp(((m_BillboardDistance + m_CrossFadeLength) - std::sqrt(tree.temporaryDistance)) /
                                       m_CrossFadeLength,
                                   0.0f, 1.0f);
        // A smooth step over the band. With b = 50 and f = 5, a tree at 50 or nearer gets 1, one
        // at 52.5 gets 0.5, one at 53.75 (x = 0.25) gets 0.1875 - 0.03125 = 0.15625, and one at 55
        // gets 0.
        fade = 3.0f * x * x - 2.0f * x * x * x;
    }
    const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x, tree.position.y * m_TerrainSize.y + m_Position.y,
                        tree.position.z * m_TerrainSize.z + m_Position.z);
    const Vector3f& e = prototype->bounds.m_Extent;
    const AABB windBox(base, Vector3f(e.x * tree.widthScale, e.y * tree.heightScale, e.z * tree.widthScale));
    const Vector4f wind = ComputeTotalWind(GetActiveWindZones(), windBox);
    const float strength = std::sqrt(wind.x * wind.x + wind.z * wind.z);

    // The bend factor counts in degrees. Scaling by fade stills the sway before the billboard,
    // which does not bend, takes over.
    const float k = fade * prototype->bendFactor * wind.w * kTreeDegreesToRadians;
    // The samples depend on the tree's place as well as on time, so trees in different places do
    // not sway in step.
    const float noiseX = PerlinNoise2D(base.x * 0.22f - time * 4.7f, base.x * 9.005f);
    const float noiseZ = PerlinNoise2D(base.z * 0.22f - time * 4.3f, base.z * 9.005f);
    const Quaternionf q1 = Quaternionf::FromEulerRadians(
        Vector3f(((noiseX + 0.69f) / 1.483f) * 0.7f * k, 0.0f, ((noiseZ + 0.69f) / 1.483f) * 0.5f * k));
    Quaternionf q2 = Quaternionf::Identity();
    // The axis is divided by strength, so in still air the lean stays the identity rotation.
    if (strength > 1e-5f)
    {
        // The axis is level and at right angles to the wind, so the tree leans downwind: wind
        // along +x gives the axis (0, 0, -1), which tips the top towards +x. With strength, bend
        // factor and fade all 1 the angle is 7 degrees.
        const Vector3f axis(wind.z / strength, 0.0f, -wind.x / strength);
        const float angle = fade * prototype->bendFactor * 7.0f * kTreeDegreesToRadians * strength;
        const float s = std::sin(angle / 2.0f);
        q2 = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f));
    }
    // The sway is applied first, then the lean with the wind.
    const Matrix4x4f bend = (q2 * q1).ToMatrix4x4f();

    // Adding 1 before the shift lets a full lightmap channel keep the colour: 255 * 256 >> 8 is
    // 255, where 255 * 255 >> 8 would be 254. A lightmap value of 128 turns 255 into 255 * 129 >>
    // 8 = 128.
    const float tint[4] = { (float)((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0f,
                            (float)((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0f,
                            (float)((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0f,
                            (float)((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0f };
    // Runs from 1 for a full mesh down to 0.04 at the end of the fade, and does not reach 0.
    const float squashAmount = fade + 0.04f * (1.0f - fade);
    const float squashPlane[4] = { m_ForwardForSquash.x, m_ForwardForSquash.y, m_ForwardForSquash.z,
                                   billboardFactor * prototype->treeWidth * tree.widthScale * 0.5f };
    const float scale[4] = { tree.widthScale, tree.heightScale, tree.widthScale, 1.0f };
    const float windValue[4] = { wind.x, wind.y, wind.z, wind.w };
    // GetRenderer returns null past record.count and its result is used unchecked below, so n must
    // not exceed that count. The prototype's lists are measured again because the record's count
    // dates from when the renderers were made.
    const int n = std::min({ record.count, (int)prototype->materials.size(), mesh->GetSubMeshCount() });
    // One block for every full tree of the frame: each renderer takes a copy,
    // and the block keeps its storage between trees and frames.
    MaterialPropertyBlock& block = *m_FullTreeProperties;
    for (int k2 = 0; k2 < n; ++k2)
    {
        block.Clear();
        block.AddMatrix(FastPropertyName("_TerrainEngineBendTree"), bend.GetPtr());
        const ColorRGBAf& original = (size_t)k2 < prototype->originalMaterialColors.size()
                                         ? prototype->originalMaterialColors[(size_t)k2]
                                         : ColorRGBAf(1, 1, 1, 1);
        block.AddColor(FastPropertyName("_Color"), ColorRGBAf(tint[0] * original.r, tint[1] * original.g,
                                                              tint[2] * original.b, tint[3] * original.a));
        const float inverseCutoff = (size_t)k2 < prototype->inverseAlphaCutoff.size()
                                        ? prototype->inverseAlphaCutoff[(size_t)k2]
                                        : 1.0f;
        // Undoes the division in SetMaterial: a stored 2 gives back the material's cut-off of
        // 0.25.
        block.AddFloat(FastPropertyName("_Cutoff"), 0.5f / inverseCutoff);
        block.AddVector(FastPropertyName("_Scale"), scale);
        block.AddVector(FastPropertyName("_SquashPlaneNormal"), squashPlane);
        block.AddFloat(FastPropertyName("_SquashAmount"), squashAmount);
        block.AddVector(FastPropertyName("_Wind"), windValue);
        auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(GetRenderer(instance, k2));
        // CollectTreeRenderers reads this layer back when it builds the cull's nodes.
        renderer->SetTreeLayer(layer);
        // A tree inside the fade band is partly flattened, so it neither casts nor receives
        // shadows until it is fully a mesh.
        renderer->SetCastShadows(fade >= 1.0f);
        renderer->SetReceiveShadows(fade >= 1.0f);
        renderer->SetLightmapIndex(m_LightmapIndex != -1 ? 254 : -1);
        renderer->SetPropertyBlockCopy(&block);
        renderer->UpdatePropertyBlockHash();
    }
}

// Numbers the nine areas around a box seen from above: 0 to 2 along x, plus 0 past the high z
// side, 3 beside the box and 6 past the low z side. A camera past high x and below low z gets 2 +
// 6 = 8, and 4 means it is over, under or inside the box. The numbers index kDirections in
// PrepareBatch.
int TreeRenderer::CameraCell(const AABB& bounds, const Vector3f& cameraPosition)
{
    const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
    const int xPart = cameraPosition.x <= low.x ? 0 : (cameraPosition.x > high.x ? 2 : 1);
    const int zPart = cameraPosition.z > high.z ? 0 : (cameraPosition.z <= low.z ? 6 : 3);
    return xPart + zPart;
}

// Writes one quad per tree in the order of the list. Trees past the cap are left out, so a caller
// that cares which ones go trims the list itself.
void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool withIndices) const
{
    const std::vector<TreeInstance>& instances = m_Database->GetInstances();
    // The indices have 16 bits and each tree takes four vertices, so the cap must not exceed 16384
    // trees, whose last vertex is 65535.
    const size_t count = std::min(trees.size(), kMaxBillboardTrees);
    // The loose billboards are regenerated every frame: the staging lists
    // keep their storage.
    BillboardScratch& scratch = *m_BillboardScratch;
    std::vector<Vector3f>& positions = scratch.positions;
    std::vector<ColorBytes>& colors = scratch.colors;
    std::vector<Vector2f>& uvs = scratch.uvs;
    std::vector<Vector2f>& uvs2 = scratch.uvs2;
    positions.resize(count * 4);
    colors.resize(count * 4);
    uvs.resize(count * 4);
    uvs2.resize(count * 4);
    MinMaxAABB box;
    for (size_t i = 0; i < count; ++i)
    {
        const TreeInstance& tree = instances[(size_t)trees[i]];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        // A tree without a prototype becomes a quad of no size but keeps its four vertices,
        // because PrepareBatch finds quads by their place in the list.
        const float h = prototype != nullptr ? prototype->treeHeight : 0.0f;
        const float w = prototype != nullptr ? prototype->treeWidth : 0.0f;
        const float cy = prototype != nullptr ? prototype->bounds.m_Center.y : 0.0f;
        const float M = std::max(h, w);
        const float sw = tree.widthScale, sh = tree.heightScale;
        // The prototype's area in the imposter texture.
        float u0 = 0.0f, du = 1.0f;
        // Without a slot for the prototype, the quad spans the full width of the texture.
        if (m_Imposter != nullptr && tree.index >= 0 && (size_t)tree.index < m_Imposter->GetSlots().size())
        {
            u0 = m_Imposter->GetSlots()[(size_t)tree.index].x;
            du = m_Imposter->GetSlots()[(size_t)tree.index].width;
        }
        const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x,
                            tree.position.y * m_TerrainSize.y + m_Position.y,
                            tree.position.z * m_TerrainSize.z + m_Position.z);
        const ColorBytes color{ TreeColorByte((tree.color.r / 255.0f) * (tree.lightmapColor.r / 255.0f)),
                                TreeColorByte((tree.color.g / 255.0f) * (tree.lightmapColor.g / 255.0f)),
                                TreeColorByte((tree.color.b / 255.0f) * (tree.lightmapColor.b / 255.0f)),
                                TreeColorByte((tree.color.a / 255.0f) * (tree.lightmapColor.a / 255.0f)) };
        const Vector2f corners[4] = { { u0, -0.5f * sw * M }, { u0 + du, -0.5f * sw * M }, { u0, 0.5f * sw * M },
                                      { u0 + du, 0.5f * sw * M } };
        // The quad is as tall as the larger of height and width, around the mesh's centre height.
        // At scale 1, height 10, width 6 and centre 5 give x from -3 to 3 and y from 0 to 10.
        const Vector2f offsets[4] = { { -0.5f * w * sw, sh * (cy - M / 2) }, { 0.5f * w * sw, sh * (cy - M / 2) },
                                      { -0.5f * w * sw, sh * (cy + M / 2) }, { 0.5f * w * sw, sh * (cy + M / 2) } };
        for (int v = 0; v < 4; ++v)
        {
            // All four vertices sit at the base; the second UV set carries the corner offsets that
            // spread them.
            positions[i * 4 + v] = base;
            colors[i * 4 + v] = color;
            uvs[i * 4 + v] = corners[v];
            uvs2[i * 4 + v] = offsets[v];
        }
        // The box is gathered from the tree's size, because the vertices alone mark only its base
        // and would give bounds without height or width.
        const Vector3f center(base.x, base.y + sh * cy, base.z);
        const Vector3f extent(0.5f * w * sw, 0.5f * h * sh, 0.5f * w * sw);
        box.Encapsulate(center - extent);
        box.Encapsulate(center + extent);
    }
    const uint32_t channels = kVertexMaskPosition | kVertexMaskColor | kVertexMaskUV | kVertexMaskUV2;
    mesh.ResizeVertices((uint32_t)(count * 4), channels);
    mesh.SetVertices(positions.data(), (int)positions.size());
    mesh.SetColors32(colors.data(), (int)colors.size());
    mesh.SetUV(0, uvs.data(), (int)uvs.size());
    mesh.SetUV(1, uvs2.data(), (int)uvs2.size());
    mesh.MarkDataDirty(channels, false);
    // PrepareBatch passes false and writes its own indices, whose order depends on where the
    // camera stands.
    if (withIndices)
    {
        std::vector<uint16_t>& indices = scratch.indices;
        indices.resize(count * 6);
        for (size_t i = 0; i < count; ++i)
            WriteBillboardQuad(&indices[i * 6], (uint16_t)(4 * i));
        mesh.SetSubMeshIndices(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles,
                               kIndices16Bit | kIndicesDontRecalculateBounds);
    }
    // Replaces the bounds the mesh would get from its vertices. With no trees the box has taken in
    // no point, so it is not used.
    if (count > 0)
        mesh.SetBounds(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
}

// Makes a leaf's batch ready for this frame and lists it for drawing. The vertices are built once
// and reused while the leaf stays in view; only the index order is redone, and only when the
// camera moves to another cell around the leaf's box.
void TreeRenderer::PrepareBatch(TreeBinaryTree::Node& node, const Vector3f& cameraPosition)
{
    // State 0 means there is no usable mesh. With -1 the mesh of last frame is still there and is
    // taken over as it is.
    if (node.batchState == 0)
    {
        node.DestroyBatch();
        node.batch = Mesh::CreateForScript();
        node.batch->ApplyHideFlags(4);
        node.batch->SetObjectName("tree billboard");
        GenerateBillboardMesh(*node.batch, node.instances, false);
        // CameraCell returns 0 to 8, so -1 matches no cell, and a new mesh is certain to get its
        // indices below.
        node.lastSortCell = -1;
    }
    node.batchState = 1;
    // The list holds plain pointers into the spatial tree, which is why it is emptied whenever
    // that tree is replaced.
    m_Batches.push_back(&node);

    const int cell = CameraCell(node.bounds, cameraPosition);
    node.sortCell = cell;
    if (cell == node.lastSortCell)
        return;
    node.lastSortCell = cell;
    // One entry per CameraCell number, pointing from the box towards the camera: cell 8, past high
    // x and low z, is (1, 0, -1).
    static const Vector3f kDirections[9] = { { -1, 0, 1 }, { 0, 0, 1 }, { 1, 0, 1 },  { -1, 0, 0 }, { 0, 0, 0 },
                                             { 1, 0, 0 },  { -1, 0, -1 }, { 0, 0, -1 }, { 1, 0, -1 } };
    // The batch holds at most kMaxBillboardTrees of the leaf's trees (a leaf
    // that large has them all on one spot).
    std::vector<int> order(std::min(node.instances.size(), kMaxBillboardTrees));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int)i;
    // Cell 4 has no direction to sort along, so the leaf's own order stays.
    if (cell != 4)
    {
        const Vector3f direction = kDirections[cell];
        const std::vector<TreeInstance>& trees = m_Database->GetInstances();
        std::vector<float> keys(order.size());
        for (size_t i = 0; i < order.size(); ++i)
        {
            const Vector3f& p = trees[(size_t)node.instances[i]].position;
            const float length = std::sqrt(Dot(p, p));
            // A tree at the terrain's origin corner has a position of length 0, which cannot be
            // divided by, so it gets the key 0.
            keys[i] = length > 0.0f ? Dot(direction, p * (1.0f / length)) : 0.0f;
        }
        std::sort(order.begin(), order.end(), [&keys](int a, int c) { return keys[(size_t)a] < keys[(size_t)c]; });
    }
    std::vector<uint16_t> indices(order.size() * 6);
    // Only the order of the quads changes, not the vertices: the order 2, 0, 1 writes quads that
    // start at vertices 8, 0 and 4.
    for (size_t i = 0; i < order.size(); ++i)
        WriteBillboardQuad(&indices[i * 6], (uint16_t)(4 * order[i]));
    node.batch->SetSubMeshIndices(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles,
                                  kIndices16Bit | kIndicesDontRecalculateBounds);
}
