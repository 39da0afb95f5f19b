#include "runtime/player/tests/AssetBundleTestSupport.h"

#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/serialize/BuildSettings.h"
#include "tools/writers/SerializedFileWriter.h"

void AssetBundleTest::SetUp()
{
    StoredSceneTest::SetUp();
    AssetBundle::RegisterClass();
    PreloadData::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    BuildSettings::RegisterClass();
    RegisterAllClasses();
    GlobalManagerTable::SetupClassIDs();
    DeviceContainer::SetBundlePath(m_Folder / "app");
    CreateDirectoryRecursive(DataFolder());
    m_Folder.WriteFile("app/Data/mainData", "player data");
}

void AssetBundleTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    std::erase_if(standIns, [](const StandInClass& c) { return c.classID == kClassAssetBundle; });
}

void AssetBundleTest::TearDown()
{
    PreloadManager::DestroyInstance();
    DeviceContainer::SetBundlePath("");
    StoredSceneTest::TearDown();
}

std::string AssetBundleTest::BundleFile(const BundleFileSpec& spec)
{
    Qorta::GameObject* hero = NewObject("Hero");
    Add<TestPlain>(hero, kClassTestPlain);
    Qorta::GameObject* prop = NewObject("Prop");
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    if (spec.fill)
    {
        spec.fill(*bundle, *hero, *prop);
    }
    else
    {
        for (int i = 0; i < hero->GetComponentCount(); ++i)
            bundle->m_PreloadTable.push_back(PPtr<Object>(hero->ComponentAtIndex(i)));
        bundle->m_PreloadTable.push_back(PPtr<Object>(hero));
        bundle->m_PreloadTable.push_back(PPtr<Object>(prop->ComponentAtIndex(0)));
        bundle->m_PreloadTable.push_back(PPtr<Object>(prop));
        AssetInfo heroInfo{0, hero->GetComponentCount() + 1, PPtr<Object>(hero)};
        bundle->m_Container.insert({"assets/hero.object", heroInfo});
        bundle->m_Container.insert({"assets/prop.object", AssetInfo{heroInfo.preloadSize, 2, PPtr<Object>(prop)}});
        bundle->m_MainAsset = heroInfo;
    }
    SerializedFileWriter writer;
    int localID = 0;
    PreloadData* preload = nullptr;
    if (spec.preloadDataFirst)
    {
        preload = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
        writer.AddObject(++localID, *preload);
    }
    if (spec.withBundle)
        writer.AddObject(++localID, *bundle);
    for (Qorta::GameObject* gameObject : {hero, prop})
    {
        writer.AddObject(++localID, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
    }
    std::string bytes = writer.Build();
    DestroyGameObjectHierarchy(*hero);
    DestroyGameObjectHierarchy(*prop);
    Object::DestroyByInstanceID(bundle->GetInstanceID());
    if (preload != nullptr)
        Object::DestroyByInstanceID(preload->GetInstanceID());
    SceneLog().clear();
    return bytes;
}

void AlignContainedFiles(WebContainerWriter& writer)
{
    writer.headerPadding = 0;
    writer.headerPadding = (16 - writer.BuildHeader(0).size() % 16) % 16;
    for (size_t i = 0; i < writer.files.size(); ++i)
    {
        writer.BuildDataArea();
        writer.files[i].gapBefore += (16 - writer.Placements()[i].start % 16) % 16;
    }
}

std::string AssetBundleTest::Container(const std::vector<std::pair<std::string, std::string>>& files, bool compressed)
{
    WebContainerWriter writer;
    writer.compressed = compressed;
    for (const auto& [name, bytes] : files)
        writer.AddFile(name, bytes);
    AlignContainedFiles(writer);
    return writer.Build();
}

AssetBundle* AssetBundleTest::LoadFromMemory(const std::string& container, bool checkCompatibility)
{
    return CreateAssetBundleFromMemoryImmediate(reinterpret_cast<const uint8_t*>(container.data()), container.size(),
                                                checkCompatibility);
}
