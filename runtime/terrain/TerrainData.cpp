// TerrainData: construction, the wake-ups, the users and their notices.
#include "runtime/terrain/TerrainData.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/shaders/Material.h"
#include "runtime/terrain/TerrainManager.h"

#include <vector>

void DestroyOwned(PPtr<Qorta::Material>& material)
{
    DestroyObjectNoChecks(material.Resolve());
    material = PPtr<Qorta::Material>();
}

TerrainData::TerrainData(MemoryLabel label, int creationMode)
    : NamedObject(label, creationMode), m_SplatDatabase(this), m_TreeDatabase(this),
      m_DetailDatabase(this, m_TreeDatabase), m_Heightmap(this)
{
}

// Users hear of the destruction while every part is still whole; the
// members then go in reverse order: height map, details, trees, splats.
TerrainData::~TerrainData() { UpdateUsers(kTerrainDataBeingDestroyed); }

void TerrainData::AwakeOnLoadingThread()
{
    NamedObject::AwakeOnLoadingThread();
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.SetupPreloadedAtlas();
}

void TerrainData::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    m_SplatDatabase.AwakeAfterLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    if ((mode & 2) != 0)
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
    // A user may destroy the asset on either flush notice.
    if (!m_TreeDatabase.RefreshPrototypes() || !UpdateUsers(kTerrainFlushAllRenderers))
        return;
    m_Heightmap.InitializePhysics();
    if ((mode & 2) != 0)
        m_SplatDatabase.UploadBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::InitializeFromScript()
{
    ResetToDefaults();
    const int self = GetInstanceID();
    m_Heightmap.SetResolution(0);
    if (Survived(self, this))
        AwakeAfterLoad(4);
}

bool TerrainData::HasUser(const Qorta::GameObject* gameObject) const
{
    return m_Users.count(gameObject != nullptr ? gameObject->GetInstanceID() : 0) != 0;
}

void TerrainData::AddUser(const Qorta::GameObject* gameObject)
{
    if (gameObject != nullptr)
        m_Users.insert(gameObject->GetInstanceID());
}

int TerrainData::RemoveUser(const Qorta::GameObject* gameObject)
{
    return (int)m_Users.erase(gameObject != nullptr ? gameObject->GetInstanceID() : 0);
}

bool TerrainData::Survived(int instanceID, const TerrainData* terrain)
{
    return instanceID == 0 || Object::InstanceIDToObjectNoLock(instanceID) == terrain;
}

bool TerrainData::UpdateUsers(int flags)
{
    const int self = GetInstanceID();
    // A receiver may add or remove users (a terrain dropping this asset):
    // the notice goes to the users of the moment it was sent.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    for (int instanceID : users)
    {
        Qorta::GameObject* gameObject = PPtr<Qorta::GameObject>(instanceID).Resolve();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetInt(flags);
        gameObject->SendMessageToComponents(kTerrainChanged, data);
    }
    return Survived(self, this);
}

Object* TerrainData::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<TerrainData>(label, creationMode);
}

void TerrainData::RegisterClass()
{
    RegisterClassWithBase(kClassTerrainData, kClassNamedObject, NamedObject::RegisterClass, "TerrainData",
                          sizeof(TerrainData), Factory, false);
}

void RegisterClass_TerrainData()
{
    // The class's initialise publishes the terrain manager; its clean-up
    // takes it down.
    RegisterClassCallbacks(kClassTerrainData, TerrainData::RegisterClass, CreateTerrainManager, nullptr,
                           DestroyTerrainManager);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
