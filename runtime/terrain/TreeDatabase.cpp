// TreeDatabase: validation, adding, removing and seating trees, and the
// run-time prototype records.
#include "runtime/terrain/TreeDatabase.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/render/Renderer.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>


// Keeps a terrain's placed trees consistent with its prototypes and prepares what the renderer
// draws them with. Stored prototypes and run-time records share one numbering, and an instance's
// index points into both. Changes to the list pass through ValidateTrees, which clamps positions
// and drops trees with a bad index, and then tell the owner's users through Notify. That notice
// comes last, since a user may destroy the owner while handling it.
TreeDatabase::Prototype::~Prototype() { DestroyMaterials(); }

void TreeDatabase::Prototype::DestroyMaterials()
{
    for (PPtr<Qorta::Material>& material : materials)
        DestroyOwned(material);
    for (PPtr<Qorta::Material>& material : imposterMaterials)
        DestroyOwned(material);
}

void TreeDatabase::Prototype::Set(PPtr<Qorta::GameObject> prefabReference, float bend, const TerrainData* owner)
{
    prefab = prefabReference;
    Qorta::GameObject* gameObject = prefab.Resolve();
    // An early return leaves the record in place with its default sizes and no materials, so trees
    // that use it get no mesh renderers.
    if (gameObject == nullptr)
    {
        LogStringFormat(kLogModeError, owner != nullptr ? owner->GetInstanceID() : 0,
                        "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the "
                        "%s asset in a scene and make it reference only tree prefabs that exist.",
                        owner != nullptr ? owner->GetObjectName() : "");
        return;
    }
    const std::string name = gameObject->GetObjectName();
    MeshFilter* filter = static_cast<MeshFilter*>(gameObject->FindComponentDerivedFrom(kClassMeshFilter));
    Renderer* renderer = static_cast<Renderer*>(gameObject->FindComponentDerivedFrom(kClassRenderer));
    Mesh* sharedMesh = filter != nullptr ? filter->GetSharedMeshPPtr().Resolve() : nullptr;
    if (renderer == nullptr || sharedMesh == nullptr)
    {
        LogString(kLogModeWarning,
                  ("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer")
                      .c_str(),
                  gameObject->GetInstanceID());
        return;
    }
    // Set before the material check: a prefab with a missing material keeps its mesh but has no
    // material slots, and CreateRenderers then makes zero renderers for it.
    mesh = PPtr<Mesh>(sharedMesh);
    const int slots = renderer->ReadMaterialCount();
    for (int i = 0; i < slots; ++i)
        if (renderer->GetMaterialSlot(i).Resolve() == nullptr)
        {
            LogString(kLogModeWarning,
                      ("The tree " + name + " couldn't be instanced because one of the materials is missing").c_str(),
                      gameObject->GetInstanceID());
            return;
        }
    // The four lists run in step by material slot. They are sized before the first SetMaterial
    // call, which ignores a slot outside them and still returns true.
    inverseAlphaCutoff.resize(slots, 0.0f);
    materials.resize(slots);
    originalMaterialColors.resize(slots, ColorRGBAf(0, 0, 0, 0));
    imposterMaterials.resize(slots);
    for (int i = 0; i < slots; ++i)
        if (!SetMaterial(i, renderer->GetMaterialSlot(i).Resolve()))
            LogString(kLogModeWarning,
                      ("The tree " + name +
                       " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work "
                       "correctly.")
                          .c_str(),
                      gameObject->GetInstanceID());

    bounds = sharedMesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // The widest reach is measured from the mesh origin, not its centre, because the billboard is
    // centred on the tree's base. Centre x 0.5 and extent 2 reach -1.5 and 2.5; if z reaches less,
    // the width is 1.9 * 2.5 = 4.75.
    treeWidth = 1.9f * std::max({ std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z),
                                  std::fabs(c.z + e.z) });
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
}

// Fills one slot from a source material: its colour and cut-off, a private copy for the mesh and a
// second copy for the imposter. Copies already in the slot are destroyed first, so the call can be
// repeated. An empty or out-of-range slot changes nothing.
bool TreeDatabase::Prototype::SetMaterial(int slot, Qorta::Material* material)
{
    if (slot < 0 || slot >= (int)materials.size() || material == nullptr)
        return true;
    // Looked up per call: a name kept in a static outlives the name table.
    const FastPropertyName kColor("_Color"), kCutoff("_Cutoff");
    originalMaterialColors[slot] = material->HasProperty(kColor) ? material->GetColor(kColor) : ColorRGBAf(1, 1, 1, 1);
    // Kept as 0.5 over the cut-off: 0.25 is stored as 2, and SetFullTreeProperties turns it back
    // with 0.5 / 2 = 0.25. Without the property, 1 is stored, which reads back as 0.5.
    inverseAlphaCutoff[slot] = material->HasProperty(kCutoff) ? 0.5f / material->GetFloat(kCutoff) : 1.0f;

    DestroyOwned(materials[slot]);
    materials[slot] = PPtr<Qorta::Material>(Qorta::Material::CreateCopy(*material, kTerrainOwnedHideFlags));
    DestroyOwned(imposterMaterials[slot]);
    Qorta::Material* billboardMaterial = Qorta::Material::CreateCopy(*material, kTerrainOwnedHideFlags);
    imposterMaterials[slot] = PPtr<Qorta::Material>(billboardMaterial);
    if (billboardMaterial == nullptr)
        return false;
    Shader* shader = billboardMaterial->GetShader();
    if (shader == nullptr)
        shader = ErrorShaderInstance();
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr)
        return false;
    // The imposter copy alone changes shader; the mesh copy keeps the one its source had.
    billboardMaterial->SetShader(billboard);
    return true;
}

TreeDatabase::TreeDatabase(TerrainData* owner) : m_Owner(owner) {}

TreeDatabase::~TreeDatabase() { DestroyPrototypes(); }

// The list owns its records through plain pointers, so a pointer that GetPrototypes returned is
// dead after this.
void TreeDatabase::DestroyPrototypes()
{
    for (Prototype* prototype : m_Prototypes)
        delete prototype;
    m_Prototypes.clear();
}

bool TreeDatabase::RefreshPrototypes()
{
    DestroyPrototypes();
    m_Prototypes.reserve(m_TreePrototypes.size());
    for (const TreePrototype& stored : m_TreePrototypes)
    {
        // A record is added even when Set fails, because skipping one would shift the later
        // records away from the indices the trees store.
        m_Prototypes.push_back(new Prototype());
        m_Prototypes.back()->Set(stored.prefab, stored.bendFactor, m_Owner);
    }
    return Notify(kTerrainFlushAllRenderers);
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    // Stored before ValidateTrees, which checks each tree's index against this list.
    m_TreePrototypes = prototypes;
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::ValidateTrees()
{
    // A set, so each bad index is logged once: with 3 prototypes, trees of index 5, 5 and -1 are
    // all removed but give two messages.
    std::set<int> badIndices;
    const int prototypeCount = (int)m_TreePrototypes.size();
    auto kept = std::remove_if(m_Instances.begin(), m_Instances.end(), [&](TreeInstance& instance) {
        for (float* value : { &instance.position.x, &instance.position.y, &instance.position.z })
            *value = !(*value >= 0.0f) ? 0.0f : std::min(*value, 1.0f); // NaN too
        if (instance.index >= 0 && instance.index < prototypeCount)
            return false;
        badIndices.insert(instance.index);
        return true;
    });
    m_Instances.erase(kept, m_Instances.end());
    for (int index : badIndices)
        LogStringFormat(kLogModeError, 0, "Tree removed: invalid prototype index %d", index);
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    Notify(kTerrainTreesChanged);
}

// Returns the height as a fraction of the heightmap's y scale, the form in which instances store
// it: 150 at a scale of 600 gives 0.25. Without an owner or with a zero scale it returns 0.
float TreeDatabase::GroundHeight(float x, float z) const
{
    if (m_Owner == nullptr)
        return 0.0f;
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const float scale = heightmap.GetScale().y;
    return scale != 0.0f ? heightmap.GetInterpolatedHeight(x, z) / scale : 0.0f;
}

bool TreeDatabase::AddTree(const TreeInstance& instance)
{
    if (instance.index < 0 || instance.index >= (int)m_TreePrototypes.size())
    {
        LogStringFormat(kLogModeError, 0, "Cannot add tree instance: invalid prototype index %d", instance.index);
        return false;
    }
    // Appended at the end, and ValidateTrees keeps the order, because TreeBinaryTree::Insert takes
    // the last instance as the new one.
    m_Instances.push_back(instance);
    TreeInstance& added = m_Instances.back();
    added.position.y = GroundHeight(added.position.x, added.position.z);
    ValidateTrees();
    Notify(kTerrainTreesChanged);
    return true;
}

// Measures the distance in x and z only: with radius 0.05 the limit is 0.0025, so a tree off by
// 0.03 in both directions (0.0018) goes. When a prototype is given, trees of other prototypes
// stay.
int TreeDatabase::RemoveTrees(float x, float z, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& instance : m_Instances)
    {
        const float dx = instance.position.x - x, dz = instance.position.z - z;
        // Removed only when within the radius: a NaN radius or place
        // (a script's) reaches no tree instead of every one.
        const bool within = dx * dx + dz * dz <= radiusSquared;
        if ((prototypeIndex != -1 && prototypeIndex != instance.index) || !within)
            kept.push_back(instance);
    }
    // Counted before the swap and held in a local, so the result needs no member after the notice.
    // Removing nothing sends no notice.
    const int removed = (int)(m_Instances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    ValidateTrees();
    Notify(kTerrainTreesChanged);
    return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& instance : m_Instances)
        instance.position.y = GroundHeight(instance.position.x, instance.position.z);
    ValidateTrees();
    Notify(kTerrainTreesChanged);
}

void TreeDatabase::RemoveTreePrototype(int) { LogString(kLogModeError, "only implemented in editor"); }

// Without an owner there is nobody to tell, which counts as success.
bool TreeDatabase::Notify(int flags) const
{
    return m_Owner == nullptr || m_Owner->UpdateUsers(flags);
}
