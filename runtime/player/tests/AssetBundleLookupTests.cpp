// The bundle's stored form and its lookups by path and type, loading an
// asset's preload range, and unloading.
#include "runtime/player/tests/AssetBundleTestSupport.h"

#include "runtime/player/AssetBundleAsyncLoad.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/serialize/PersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"

namespace
{
AssetBundle* NewBundle()
{
    return static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
}

std::string Padded(const std::string& text)
{
    std::string bytes = Words({int32_t(text.size())}) + text;
    bytes.append((4 - text.size() % 4) % 4, '\0');
    return bytes;
}
} // namespace

TEST_F(AssetBundleTest, StoredFormMatchesHandWrittenBytes)
{
    AssetBundle* bundle = NewBundle();
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    AssetBundle* other = NewBundle();
    bundle->SetObjectName("b");
    bundle->m_PreloadTable = {PPtr<Object>(other)};
    bundle->m_Container.insert({"ab", AssetInfo{0, 1, PPtr<Object>(other)}});
    bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(other)};
    bundle->m_ScriptCompatibility.push_back({"Mover", "Game", "Game.dll", 0x1234});
    bundle->m_ClassCompatibility.push_back({4, 0xABCD});
    SerializedFileWriter writer;
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *other);
    const std::string body = writer.WriteBody(*bundle);
    const std::string expected = Padded("b") + Words({1, 0, 2}) + Words({1}) + Padded("ab") + Words({0, 1, 0, 2}) +
                                 Words({0, 1, 0, 2}) + Words({1}) + Padded("Mover") + Padded("Game") +
                                 Padded("Game.dll") + Words({0x1234}) + Words({1, 4, 0xABCD}) + Words({1});
    EXPECT_EQ(body, expected);

    AssetBundle* copy = NewBundle();
    EXPECT_EQ(ReadWithBody(*copy, body), body.size());
    EXPECT_EQ(copy->m_Container.count("ab"), 1u);
    ASSERT_EQ(copy->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(copy->m_ScriptCompatibility[0].assemblyName, "Game.dll");
    EXPECT_EQ(copy->m_ClassCompatibility, bundle->m_ClassCompatibility);
    EXPECT_EQ(copy->m_RuntimeCompatibility, 1u);
    // Bytes that end before the last field read it as incompatible.
    AssetBundle* old = NewBundle();
    ReadWithBody(*old, body.substr(0, body.size() - 4));
    EXPECT_EQ(old->m_RuntimeCompatibility, 0u);
}

namespace
{
std::string NameOf(Object* object)
{
    if (object == nullptr)
        return "null";
    if (Qorta::Component* component = dynamic_cast<Qorta::Component*>(object))
        return std::string(component->GetGameObjectPtr()->GetObjectName()) + "/" + Object::ClassName(object);
    return object->GetObjectName();
}

std::vector<std::string> NamesOf(const std::vector<Object*>& objects)
{
    std::vector<std::string> names;
    for (Object* object : objects)
        names.push_back(NameOf(object));
    return names;
}
} // namespace

TEST_F(AssetBundleTest, LookupsByPathAndType)
{
    BundleFileSpec spec;
    spec.fill = [](AssetBundle& bundle, Qorta::GameObject& hero, Qorta::GameObject& prop) {
        bundle.m_Container.insert({"assets/hero.object", AssetInfo{0, 0, PPtr<Object>(&hero)}});
        bundle.m_Container.insert({"assets/both", AssetInfo{0, 0, PPtr<Object>(&prop)}});
        bundle.m_Container.insert({"assets/both", AssetInfo{0, 0, PPtr<Object>(&hero)}});
        bundle.m_Container.insert({"Assets/Capital.object", AssetInfo{0, 0, PPtr<Object>(&prop)}});
    };
    AssetBundle* bundle = LoadFromMemory(Container({{"CAB-main", BundleFile(spec)}}));
    ASSERT_NE(bundle, nullptr);

    const struct
    {
        const char* path;
        ClassID requested;
        const char* expected;
    } cases[] = {
        {"ASSETS/Hero.OBJECT", kClassObject, "Hero"},
        {"assets/hero.object", kClassGameObject, "Hero"},
        {"assets/hero.object", kClassTestPlain, "Hero/TestPlain"},
        {"assets/hero.object", kClassTestListener, "null"},
        {"assets/both", kClassObject, "Prop"},
        {"assets/both", kClassTestPlain, "Hero/TestPlain"},
        {"Assets/Capital.object", kClassObject, "null"},
        {"assets/missing", kClassObject, "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(bundle->LoadAsset(c.path, c.requested)), c.expected) << c.path << " " << c.requested;
    EXPECT_TRUE(bundle->Contains("Assets/HERO.object"));
    EXPECT_FALSE(bundle->Contains("Assets/Capital.object"));

    std::vector<Object*> all;
    bundle->LoadAllAssets(kClassObject, all);
    EXPECT_EQ(NamesOf(all), (std::vector<std::string>{"Prop", "Prop", "Hero", "Hero"}));
    std::vector<Object*> components;
    bundle->LoadAllAssets(kClassTestPlain, components);
    EXPECT_EQ(NamesOf(components), (std::vector<std::string>{"Hero/TestPlain", "Hero/TestPlain"}));
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleTest, UnloadingDestroysOrDetachesTheObjectsAndClosesTheFiles)
{
    std::string container = Container({{"CAB-main", BundleFile()}, {"CAB-more", BundleFile()}});
    for (bool unloadAll : {true, false})
    {
        AssetBundle* bundle = LoadFromMemory(container);
        ASSERT_NE(bundle, nullptr);
        int bundleID = bundle->GetInstanceID();
        Object* hero = bundle->MainAsset();
        ASSERT_EQ(NameOf(hero), "Hero");
        int heroID = hero->GetInstanceID();
        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(Object::InstanceIDToObjectLocked(bundleID), nullptr) << unloadAll;
        EXPECT_EQ(Object::InstanceIDToObjectLocked(heroID) != nullptr, !unloadAll) << unloadAll;
        for (const char* name : {"CAB-main", "CAB-more"})
            EXPECT_FALSE(PersistentManagerInstance().IsStreamLoaded(name)) << name;
        if (!unloadAll)
        {
            // The survivor belongs to no file: a new load of the bundle makes new objects.
            AssetBundle* again = LoadFromMemory(container);
            ASSERT_NE(again, nullptr);
            Object* second = again->MainAsset();
            ASSERT_NE(second, nullptr);
            EXPECT_NE(second->GetInstanceID(), heroID);
            EXPECT_NE(Object::InstanceIDToObjectLocked(heroID), nullptr);
            UnloadAssetBundle(*again, true);
        }
    }

    AssetBundle* made = NewBundle();
    std::string log = LoggedDuring([&] { UnloadAssetBundle(*made, true); });
    EXPECT_NE(log.find("Resource file has already been unloaded."), std::string::npos) << log;
    EXPECT_NE(Object::InstanceIDToObjectLocked(made->GetInstanceID()), nullptr) << "nothing else happens";
}

TEST_F(AssetBundleTest, AsyncLoadsQueueOnlyWhatIsNotLoaded)
{
    AssetBundle* bundle = LoadFromMemory(Container({{"CAB-main", BundleFile()}}));
    ASSERT_NE(bundle, nullptr);
    const AssetInfo* prop = bundle->SelectEntry("assets/prop.object");
    ASSERT_NE(prop, nullptr);
    const int propID = prop->asset.GetInstanceID();
    ASSERT_EQ(Object::InstanceIDToObjectLocked(propID), nullptr);

    PreloadLevelOperation* missing = LoadAssetAsync(*bundle, "assets/none");
    EXPECT_TRUE(missing->QueryIsDone());
    EXPECT_EQ(missing->QueryProgress(), 1.0f);
    missing->DropReference();

    PreloadLevelOperation* queued = LoadAssetAsync(*bundle, "Assets/Prop.object");
    EXPECT_FALSE(queued->QueryIsDone());
    EXPECT_EQ(queued->LoadType(), PreloadLevelOperation::kLoadAssetBundle);
    EXPECT_EQ(queued->PreloadList().size(), 2u);
    PreloadManagerInstance().WaitUntilIdle();
    EXPECT_TRUE(queued->QueryIsDone());
    EXPECT_NE(Object::InstanceIDToObjectLocked(propID), nullptr) << "the preload range loaded the asset";
    queued->DropReference();

    PreloadLevelOperation* loaded = LoadAssetAsync(*bundle, "assets/prop.object");
    EXPECT_TRUE(loaded->QueryIsDone()) << "a loaded asset gives a finished operation";
    EXPECT_FALSE(PreloadManagerInstance().IsBusy());
    loaded->DropReference();

    // The main asset's range loads at once.
    const int heroID = bundle->m_MainAsset.asset.GetInstanceID();
    ASSERT_EQ(Object::InstanceIDToObjectLocked(heroID), nullptr);
    PreloadAssetDependencies(*bundle, "");
    EXPECT_NE(Object::InstanceIDToObjectLocked(heroID), nullptr);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleTest, UnloadingWithAnAsyncLoadPendingLeavesNothingOfTheFiles)
{
    const std::string container = Container({{"CAB-main", BundleFile()}});
    AssetBundle* bundle = LoadFromMemory(container);
    ASSERT_NE(bundle, nullptr);
    const int propID = bundle->SelectEntry("assets/prop.object")->asset.GetInstanceID();
    PreloadLevelOperation* pending = LoadAssetAsync(*bundle, "assets/prop.object");
    UnloadAssetBundle(*bundle, true);
    PreloadManagerInstance().WaitUntilIdle();
    EXPECT_TRUE(pending->QueryIsDone());
    EXPECT_EQ(Object::InstanceIDToObjectLocked(propID), nullptr) << "nothing loads from a closed file";
    EXPECT_FALSE(PersistentManagerInstance().IsStreamLoaded("CAB-main"));
    pending->DropReference();

    AssetBundle* again = LoadFromMemory(container);
    ASSERT_NE(again, nullptr) << "the files are free again";
    UnloadAssetBundle(*again, true);
}
