// TreeRenderer: the trees of one terrain for one camera. Near trees are full
// meshes, one arena-allocated mesh renderer per tree and sub-mesh built once
// per reload, whose per-frame properties (bend, wind, fade, tint) change;
// far trees are camera-facing billboards batched per spatial-tree leaf.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/BlockArena.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/terrain/TreeBinaryTree.h"

#include <memory>
#include <vector>

class Camera;
class ImposterRenderTexture;
class Light;
class MaterialPropertyBlock;
class Mesh;
class TreeDatabase;
class MeshIntermediateRenderer;
namespace Qorta
{
class Material;
}

class TreeRenderer
{
public:
    static constexpr int kArenaBlockSize = 8192;
    // Billboard meshes have 16-bit indices: four vertices a tree.
    static constexpr size_t kMaxBillboardTrees = 16384;

    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void InjectTree();
    void ReloadTrees();
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int maximumFullTreeCount, int layer);
    void CollectTreeRenderers(std::vector<AABB>& bounds, std::vector<SceneNode>& nodes) const;
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // Renderers a reload or destruction takes away may still be listed in a
    // camera's cull of this frame (a script's flush between the cull and the
    // draw): they are kept, with their arena, until a later frame's pass.
    // With all, everything kept goes (the module shuts down).
    static void ReleaseRetiredRenderers(bool all);
    static int RetiredRendererCount();

    // The billboard vertices (and, when asked, indices) of the trees; past
    // kMaxBillboardTrees the rest of the list is left out.
    void GenerateBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool withIndices) const;
    // A far leaf's batch for this frame, with its trees ordered back to front
    // for the camera's cell around the leaf.
    void PrepareBatch(TreeBinaryTree::Node& node, const Vector3f& cameraPosition);
    static int CameraCell(const AABB& bounds, const Vector3f& cameraPosition);

    bool IsInert() const { return m_Database == nullptr; }
    const TreeBinaryTree* GetSpatialTree() const { return m_Tree.get(); }
    const std::vector<int>& GetFullTrees() const { return m_FullTrees; }
    const std::vector<TreeBinaryTree::Node*>& GetBatches() const { return m_Batches; }
    int GetRendererCount(int instance) const;
    MeshIntermediateRenderer* GetRenderer(int instance, int subMesh) const;
    Qorta::Material* GetBillboardMaterial() const;
    // Whether billboards can be drawn: they need the imposter texture, which
    // needs render textures.
    bool ImpostersAvailable() const;
    const ImposterRenderTexture* GetImposters() const { return m_Imposter.get(); }

private:
    struct InstanceRenderers
    {
        int first = -1;
        int count = 0;
    };
    void CreateRenderers(int instance);
    void BindImposterTexture();
    void DestroyRenderers();
    void WalkNode(TreeBinaryTree::Node& node);
    void SetFullTreeProperties(int instance, float time, int layer, float squashFactor);

    TreeDatabase* m_Database = nullptr;
    PPtr<Qorta::Material> m_BillboardMaterial;
    std::unique_ptr<MaterialPropertyBlock> m_BillboardProperties;
    std::unique_ptr<MaterialPropertyBlock> m_FullTreeProperties;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    Vector3f m_Position;
    std::unique_ptr<TreeBinaryTree> m_Tree;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    float m_SqrTreeDistance = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_BillboardDistance = 0.0f;
    float m_SqrFullTreeRange = 0.0f;
    int m_LightmapIndex;
    Mesh* m_LooseBillboards = nullptr;
    std::vector<int> m_FullTrees;
    std::vector<TreeBinaryTree::Node*> m_Batches;
    std::vector<TreeBinaryTree::Node*> m_LastFrameBatches;
    std::vector<int> m_LooseTrees;
    std::unique_ptr<BlockArena> m_Arena;
    // Staging lists of the billboard meshes, kept between frames.
    struct BillboardScratch;
    std::unique_ptr<BillboardScratch> m_BillboardScratch;
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_SceneBounds;
    std::vector<InstanceRenderers> m_Instances;
    // Walk state of the current frame.
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    FrustumPlane m_Planes[6];
    Vector3f m_ForwardForSquash = Vector3f(0, 0, 1);
};
