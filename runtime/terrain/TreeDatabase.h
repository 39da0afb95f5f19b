// TreeDatabase: the tree prototypes (prefab and bend), the placed tree
// instances, and one run-time record per prototype with what the tree
// renderer needs (mesh, private material copies, billboard materials,
// colours, alpha cut-off and size figures).
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class Mesh;
class TerrainData;
namespace Qorta
{
class Material;
}

struct TreeInstance
{
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0;
    // Squared horizontal distance to the camera, written by the renderer.
    float temporaryDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};
static_assert(sizeof(TreeInstance) == 36, "the renderer walks instances by this size");

struct TreePrototype
{
    PPtr<Qorta::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

class TreeDatabase
{
public:
    // The run-time record of one prototype; it owns its material copies.
    class Prototype
    {
    public:
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        void Set(PPtr<Qorta::GameObject> prefab, float bendFactor, const TerrainData* owner);
        // False when the material's shader has no "BillboardShader".
        bool SetMaterial(int slot, Qorta::Material* material);

        PPtr<Qorta::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoff;
        // The copies are objects of their own, held by ID: a clean-up that
        // destroys every object may take them first.
        std::vector<PPtr<Qorta::Material>> materials;
        std::vector<ColorRGBAf> originalMaterialColors;
        std::vector<PPtr<Qorta::Material>> imposterMaterials;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        float bendFactor = 0.0f;

    private:
        void DestroyMaterials();
    };

    explicit TreeDatabase(TerrainData* owner = nullptr);
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<Prototype*>& GetPrototypes() const { return m_Prototypes; }
    TerrainData* GetOwner() const { return m_Owner; }

    bool RefreshPrototypes(); // false when a user destroyed the owner
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    void ValidateTrees();
    void UpdateTreeInstances();
    bool AddTree(const TreeInstance& instance);
    // position (x, z) and radius in the instances' normalised coordinates;
    // prototypeIndex -1 removes any prototype.
    int RemoveTrees(float x, float z, float radius, int prototypeIndex);
    void RecalculateTreePositions();
    void RemoveTreePrototype(int index);

private:
    void DestroyPrototypes();
    float GroundHeight(float x, float z) const;
    bool Notify(int flags) const; // false when a user destroyed the owner

    TerrainData* m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
    std::vector<Prototype*> m_Prototypes;
};
