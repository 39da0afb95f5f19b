// TerrainData: the terrain asset. It holds the splat, tree and detail
// databases and the height map, keeps the set of game objects that use it
// (its users) and tells them of every change with "OnTerrainChanged" and a
// TerrainChangedFlags argument.
#pragma once

#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/terrain/DetailDatabase.h"
#include "runtime/terrain/Heightmap.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/TreeDatabase.h"

#include <set>

namespace Qorta
{
class GameObject;
class Material;
}

enum : ClassID
{
    kClassTerrainData = 156,
};

// Hide flags of the objects the terrain makes for its own use.
const int kTerrainOwnedHideFlags = 13;

// Destroys a material the terrain made for itself (unless something already
// did) and forgets it.
void DestroyOwned(PPtr<Qorta::Material>& material);

// TerrainChangedFlags.
enum TerrainChangedFlags
{
    kTerrainHeightsChanged = 1,
    kTerrainTreesChanged = 2,
    kTerrainHeightsChangedLodDeferred = 4,
    kTerrainFlushAllRenderers = 8,
    kTerrainDetailsChangedNow = 16,
    kTerrainDataBeingDestroyed = 256,
};

class TerrainData : public NamedObject
{
public:
    TerrainData(MemoryLabel label, int creationMode);
    ~TerrainData() override;
    TerrainData(const TerrainData&) = delete;
    TerrainData& operator=(const TerrainData&) = delete;

    int DynamicClassID() const override { return kClassTerrainData; }
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    void CheckConsistency() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(TerrainData)

    static const char* GetClassStringStatic() { return "TerrainData"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // What a script's new TerrainData runs: the smallest height map, then
    // the after-load wake-up with mode 4.
    void InitializeFromScript();

    bool HasUser(const Qorta::GameObject* gameObject) const;
    void AddUser(const Qorta::GameObject* gameObject);
    int RemoveUser(const Qorta::GameObject* gameObject);
    const std::set<int>& GetUsers() const { return m_Users; }
    // Sends "OnTerrainChanged" with the flags to every user that still
    // exists, in ascending order of instance ID. False when a receiver
    // destroyed this asset: the caller must not touch it any more.
    bool UpdateUsers(int flags);
    // Whether the asset registered under the ID is still this one (an
    // unregistered asset counts as alive).
    static bool Survived(int instanceID, const TerrainData* terrain);

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

void RegisterClass_TerrainData();

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kMetaFlag1);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kMetaFlag1);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kMetaFlag1);
}
