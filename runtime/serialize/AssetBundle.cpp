// The bundle index object: registration, its lookups and the preloading of
// an asset's dependencies.
#include "runtime/serialize/AssetBundle.h"

#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/WebStream.h"

#include <algorithm>

namespace
{
// Stored paths are lower case; only A-Z are lowered, bytes above 127 stay.
EngineString LowerCasePath(std::string_view path)
{
    EngineString lowered(path);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}
} // namespace

AssetBundle::AssetBundle(MemoryLabel label, int creationMode) : NamedObject(label, creationMode)
{
    ApplyHideFlags(4);
}

AssetBundle::~AssetBundle()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void AssetBundle::SetWebStream(WebStream* stream)
{
    if (stream != nullptr)
        stream->AddReference();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

Object* AssetBundle::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<AssetBundle>(label, creationMode);
}

void AssetBundle::RegisterClass()
{
    RegisterClassWithBase(kClassAssetBundle, kClassNamedObject, NamedObject::RegisterClass, "AssetBundle",
                          sizeof(AssetBundle), Produce, false);
}

void RegisterClass_AssetBundle()
{
    RegisterClassCallbacks(kClassAssetBundle, AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

AssetBundle::Range AssetBundle::FindContainerEntries(std::string_view path) const
{
    return m_Container.equal_range(LowerCasePath(path));
}

bool AssetBundle::Contains(std::string_view path) const
{
    Range range = FindContainerEntries(path);
    return range.first != range.second;
}

std::vector<int> AssetBundle::PreloadInstanceIDs(const AssetInfo& info) const
{
    std::vector<int> instanceIDs;
    if (info.preloadIndex < 0 || info.preloadSize <= 0)
        return instanceIDs;
    // The ranges come from the file: never read past the table.
    size_t first = size_t(info.preloadIndex);
    size_t last = std::min(m_PreloadTable.size(), first + size_t(info.preloadSize));
    for (size_t i = first; i < last; ++i)
        instanceIDs.push_back(m_PreloadTable[i].GetInstanceID());
    return instanceIDs;
}

void AssetBundle::PreloadRange(const AssetInfo& info) const
{
    for (int instanceID : PreloadInstanceIDs(info))
        PPtrResolve(instanceID);
}

void AssetBundle::CollectAssets(Range range, ClassID requested, std::vector<Object*>& result, bool firstOnly) const
{
    for (Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        Object* object = PPtrResolve(entry->second.asset.GetInstanceID());
        if (object == nullptr)
            continue;
        if (Object::IsDerivedFromClassID(object->DynamicClassID(), requested))
        {
            PreloadRange(entry->second);
            result.push_back(object);
            if (firstOnly)
                return;
        }
        if (!Object::IsDerivedFromClassID(object->DynamicClassID(), kClassGameObject))
            continue;
        Qorta::GameObject* gameObject = Qorta::AsGameObject(object);
        Qorta::Component* component = gameObject != nullptr ? gameObject->FindComponentDerivedFrom(requested) : nullptr;
        // A game object asked for as Object or GameObject was taken above.
        if (component == nullptr || Object::IsDerivedFromClassID(kClassGameObject, requested))
            continue;
        PreloadRange(entry->second);
        result.push_back(component);
        if (firstOnly)
            return;
    }
}

Object* AssetBundle::LoadAsset(std::string_view path, ClassID requested) const
{
    std::vector<Object*> found;
    CollectAssets(FindContainerEntries(path), requested, found, true);
    return found.empty() ? nullptr : found.front();
}

void AssetBundle::LoadAllAssets(ClassID requested, std::vector<Object*>& result) const
{
    CollectAssets(AllContainerEntries(), requested, result, false);
}

const AssetInfo* AssetBundle::SelectEntry(std::string_view path) const
{
    if (path.empty())
        return &m_MainAsset;
    Range range = FindContainerEntries(path);
    return range.first != range.second ? &range.first->second : nullptr;
}

Object* AssetBundle::MainAsset()
{
    PreloadAssetDependencies(*this, "");
    return PPtrResolve(m_MainAsset.asset.GetInstanceID());
}

void PreloadAssetDependencies(AssetBundle& bundle, std::string_view path)
{
    const AssetInfo* info = bundle.SelectEntry(path);
    if (info == nullptr || Object::InstanceIDToObjectLocked(info->asset.GetInstanceID()) != nullptr)
        return;
    bundle.PreloadRange(*info);
}
