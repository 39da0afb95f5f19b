// Creating bundles from memory, from uncompressed files and from downloads:
// the contained names, files another bundle holds, attempts that fail half
// way, and the compatibility check.
#include "runtime/player/tests/AssetBundleTestSupport.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/PersistentManager.h"
#include "testing/TestWWWBackend.h"

namespace
{
bool IsOpen(const std::string& name)
{
    return PersistentManagerInstance().IsStreamLoaded(name);
}

// The words of an uncompressed container's header up to the directory size,
// as the test writer lays them out for one level.
size_t DirectorySizeOffset(const WebContainerWriter& writer)
{
    return 9 + 4 + writer.playerVersion.size() + 1 + writer.engineVersion.size() + 1 + 4 + 4 + 4 + 4 + 8 + 4;
}

void PutBigEndianWord(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (24 - 8 * i));
}
} // namespace

TEST_F(AssetBundleTest, ContainedNamesDecideWhetherAContainerIsABundle)
{
    const std::string bundle = BundleFile();
    const struct
    {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        bool fromFile;
        bool loads;
    } cases[] = {
        {"lone CAB file", {{"CAB-main", bundle}}, false, true},
        {"lone CAB file on disk", {{"CAB-main", bundle}}, true, true},
        {"custom bundle name", {{"CustomAssetBundle-1", bundle}}, false, true},
        {"bad prefix", {{"Level-main", bundle}}, false, false},
        {"player build second, in memory", {{"data-first", bundle}, {"BuildPlayer-x", BundleFile()}}, false, true},
        {"player build second, on disk", {{"data-first", bundle}, {"BuildPlayer-x", BundleFile()}}, true, false},
        {"names a Data folder file", {{"CAB-main", bundle}, {"mainData", "x"}}, false, false},
        {"names a Data folder file in other case", {{"CAB-main", bundle}, {"MAINDATA", "x"}}, false, false},
        {"leaves its folder", {{"CAB-main", bundle}, {"../x", "x"}}, true, false},
        {"built-in resource", {{"CAB-main", bundle}, {"library/qorta default resources", "x"}}, true, false},
        {"repeated name in memory", {{"CAB-main", bundle}, {"cab-MAIN", BundleFile()}}, false, false},
        {"repeated name on disk", {{"CAB-main", bundle}, {"CAB-main", BundleFile()}}, true, false},
    };
    for (const auto& c : cases)
    {
        std::string container = Container(c.files);
        AssetBundle* loaded = nullptr;
        std::string log = LoggedDuring([&] {
            if (c.fromFile)
            {
                m_Folder.WriteFile("bundle.qorta3d", container);
                loaded = CreateAssetBundleFromFile(m_Folder / "bundle.qorta3d");
            }
            else
            {
                loaded = LoadFromMemory(container);
            }
        });
        EXPECT_EQ(c.loads, loaded != nullptr) << c.label << "\n" << log;
        if (!c.loads)
        {
            EXPECT_NE(log.find(kAssetBundleNotValidError), std::string::npos) << c.label << "\n" << log;
        }
        for (const auto& file : c.files)
            EXPECT_EQ(c.loads, IsOpen(file.first)) << c.label << " " << file.first;
        if (loaded != nullptr)
            UnloadAssetBundle(*loaded, true);
        for (const auto& file : c.files)
            EXPECT_FALSE(IsOpen(file.first)) << c.label << " " << file.first << " after unloading";
    }
}

TEST_F(AssetBundleTest, TheSameFilesTwiceConflictUntilUnloaded)
{
    std::string container = Container({{"CAB-main", BundleFile()}});
    AssetBundle* first = LoadFromMemory(container);
    ASSERT_NE(first, nullptr);

    std::string log = LoggedDuring([&] { EXPECT_EQ(LoadFromMemory(container), nullptr); });
    EXPECT_NE(log.find("The asset bundle '<unknown>' can't be loaded because another asset bundle with the same files "
                       "are already loaded\n"),
              std::string::npos)
        << log;

    // A download names its URL, without the user's credentials.
    TestWWWBackend* download = new TestWWWBackend("http://user:secret@example.com/b.qorta3d");
    download->DeliverNow(container, 1);
    download->WaitForCompletion();
    log = LoggedDuring([&] { EXPECT_EQ(AssetBundleFromDownload(*download), nullptr); });
    EXPECT_NE(log.find("'http://example.com/b.qorta3d'"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;

    UnloadAssetBundle(*first, false);
    AssetBundle* fromDownload = AssetBundleFromDownload(*download);
    ASSERT_NE(fromDownload, nullptr);
    EXPECT_EQ(AssetBundleFromDownload(*download), fromDownload) << "the stream remembers its bundle";
    UnloadAssetBundle(*fromDownload, true);
    download->DropReference();
}

TEST_F(AssetBundleTest, AFailedAttemptClosesWhatItOpened)
{
    const std::string bundle = BundleFile();
    // The second file is no serialized file: opening it fails after the first opened.
    std::string broken = Container({{"CAB-main", bundle}, {"CAB-extra", std::string(200, 'x')}});
    std::string log = LoggedDuring([&] { EXPECT_EQ(LoadFromMemory(broken), nullptr); });
    EXPECT_NE(log.find("can't be loaded because it was not built with the right version or build target."),
              std::string::npos)
        << log;
    EXPECT_FALSE(IsOpen("CAB-main"));

    m_Folder.WriteFile("broken.qorta3d", broken);
    LoggedDuring([&] { EXPECT_EQ(CreateAssetBundleFromFile(m_Folder / "broken.qorta3d"), nullptr); });
    EXPECT_FALSE(IsOpen("CAB-main"));

    AssetBundle* loaded = LoadFromMemory(Container({{"CAB-main", bundle}}));
    ASSERT_NE(loaded, nullptr) << "the same files load once the failed attempt is over";
    UnloadAssetBundle(*loaded, true);
}

TEST_F(AssetBundleTest, CompatibilityChecksRefuseAndUnloadMismatchingBundles)
{
    MonoManager* scripts =
        static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    ASSERT_EQ(scripts, MonoManagerPointer());
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
    script->Init(EngineString(), "Mover", "Game", "Game.dll", false);
    script->SetPropertiesHash(0x1234);
    BuildSettings* settings =
        static_cast<BuildSettings*>(Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, 0));
    SetGlobalManagerSlot(kBuildSettingsSlot, settings);
    settings->m_RuntimeClassHashes.push_back({kClassTransform, 0xAAAA});

    typedef std::function<void(AssetBundle&)> Change;
    const struct
    {
        const char* label;
        Change change;
        const char* warning; // null: none
        const char* error;   // null: the bundle loads
    } cases[] = {
        {"matching script", [](AssetBundle& b) { b.m_ScriptCompatibility.push_back({"Mover", "Game", "Game.dll", 0x1234}); },
         nullptr, nullptr},
        {"script hash mismatch",
         [](AssetBundle& b) { b.m_ScriptCompatibility.push_back({"Mover", "Game", "Game.dll", 0x9999}); },
         "AssetBundle loading failed because the Game.Mover script serialization hash does not match. Supported: "
         "00001234, loading: 00009999",
         "references scripts that are not compatible with the currently loaded ones."},
        {"script not loaded", [](AssetBundle& b) { b.m_ScriptCompatibility.push_back({"Gone", "", "Game.dll", 7}); },
         nullptr, nullptr},
        {"class absent from the build settings", [](AssetBundle& b) { b.m_ClassCompatibility.push_back({1, 77}); },
         nullptr, nullptr},
        {"class matching", [](AssetBundle& b) { b.m_ClassCompatibility.push_back({kClassTransform, 0xAAAA}); }, nullptr,
         nullptr},
        {"class mismatch", [](AssetBundle& b) { b.m_ClassCompatibility.push_back({kClassTransform, 0xBBBB}); },
         "AssetBundle loading failed because the Transform class serialization hash does not match. Supported: "
         "0000aaaa, loading: 0000bbbb",
         "contains run-time classes of incompatible version."},
        {"runtime compatibility 0", [](AssetBundle& b) { b.m_RuntimeCompatibility = 0; }, nullptr,
         "is not compatible with this newer version of the Qorta runtime."},
    };
    for (const auto& c : cases)
    {
        BundleFileSpec spec;
        spec.fill = [&](AssetBundle& bundle, Qorta::GameObject& hero, Qorta::GameObject&) {
            bundle.m_Container.insert({"hero", AssetInfo{0, 0, PPtr<Object>(&hero)}});
            c.change(bundle);
        };
        std::string container = Container({{"CAB-main", BundleFile(spec)}});
        AssetBundle* loaded = nullptr;
        std::string log = LoggedDuring([&] { loaded = LoadFromMemory(container); });
        EXPECT_EQ(c.error == nullptr, loaded != nullptr) << c.label << "\n" << log;
        if (c.warning != nullptr)
        {
            EXPECT_NE(log.find(c.warning), std::string::npos) << c.label << "\n" << log;
        }
        if (c.error != nullptr)
        {
            EXPECT_NE(log.find(std::string("The asset bundle '<unknown>' could not be loaded because it ") + c.error),
                      std::string::npos)
                << c.label << "\n" << log;
            EXPECT_FALSE(IsOpen("CAB-main")) << c.label;
            std::vector<Object*> heroes;
            Object::FindAllDerivedObjectPointers(kClassGameObject, &heroes, 0);
            EXPECT_TRUE(heroes.empty()) << c.label << ": the bundle's objects are unloaded with it";
        }
        if (loaded != nullptr)
            UnloadAssetBundle(*loaded, true);
        // Checks can be turned off.
        if (c.error != nullptr)
        {
            loaded = LoadFromMemory(container, false);
            ASSERT_NE(loaded, nullptr) << c.label;
            UnloadAssetBundle(*loaded, true);
        }
    }
    SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
}

TEST_F(AssetBundleTest, TheBundleObjectIsFoundAfterPreloadDataOrMade)
{
    const struct
    {
        const char* label;
        bool withBundle;
        bool preloadDataFirst;
        size_t entries;
    } cases[] = {{"bundle first", true, false, 2}, {"after preload data", true, true, 2}, {"none", false, false, 0}};
    for (const auto& c : cases)
    {
        BundleFileSpec spec;
        spec.withBundle = c.withBundle;
        spec.preloadDataFirst = c.preloadDataFirst;
        std::string container = Container({{"CAB-main", BundleFile(spec)}});
        AssetBundle* loaded = nullptr;
        std::string log = LoggedDuring([&] { loaded = LoadFromMemory(container); });
        if (c.withBundle)
        {
            ASSERT_NE(loaded, nullptr) << c.label << "\n" << log;
            EXPECT_EQ(loaded->m_Container.size(), c.entries) << c.label;
            UnloadAssetBundle(*loaded, true);
        }
        else
        {
            // A made bundle has no layouts to vouch for it.
            EXPECT_EQ(loaded, nullptr) << c.label;
            EXPECT_NE(log.find("not compatible with this newer version"), std::string::npos) << log;
            loaded = LoadFromMemory(container, false);
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(loaded->m_Container.empty());
            EXPECT_EQ(loaded->m_RuntimeCompatibility, 0u);
            UnloadAssetBundle(*loaded, true);
        }
    }
}

TEST_F(AssetBundleTest, UncompressedFilesWithBrokenHeadersAreRefused)
{
    WebContainerWriter writer;
    writer.compressed = false;
    writer.AddFile("CAB-main", BundleFile());
    AlignContainedFiles(writer);
    const std::string good = writer.Build();
    std::string beyond = good;
    PutBigEndianWord(beyond, DirectorySizeOffset(writer), 0x7FFFFFF0u);
    WebContainerWriter compressed = writer;
    compressed.compressed = true;

    const struct
    {
        const char* label;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"42 bytes", good.substr(0, 42), "Error while reading asset bundle header!"},
        {"compressed container", compressed.Build(),
         "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'QortaRaw', got 'QortaWeb'"},
        {"directory beyond the file", beyond, "Failed to parsed asset bundle header"},
        {"no signature end", std::string(64, 'Q'), nullptr},
    };
    for (const auto& c : cases)
    {
        m_Folder.WriteFile("bad.qorta3d", c.bytes);
        std::string log = LoggedDuring([&] { EXPECT_EQ(CreateAssetBundleFromFile(m_Folder / "bad.qorta3d"), nullptr); });
        if (c.message != nullptr)
        {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.label << "\n" << log;
        }
        EXPECT_FALSE(IsOpen("CAB-main")) << c.label;
    }
    EXPECT_EQ(CreateAssetBundleFromFile(m_Folder / "missing.qorta3d"), nullptr);

    m_Folder.WriteFile("good.qorta3d", good);
    AssetBundle* loaded = CreateAssetBundleFromFile(m_Folder / "good.qorta3d");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetFileTable(), nullptr);
    EXPECT_EQ(loaded->GetFileTable()->front().name, "CAB-main");
    Object* hero = loaded->LoadAsset("assets/hero.object", kClassObject);
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetObjectName(), "Hero");
    std::string log = LoggedDuring([&] { EXPECT_EQ(CreateAssetBundleFromFile(m_Folder / "good.qorta3d"), nullptr); });
    EXPECT_NE(log.find("another asset bundle with the same files are already loaded.\n"), std::string::npos) << log;
    UnloadAssetBundle(*loaded, true);
}

TEST_F(AssetBundleTest, CreationRequestsLoadOnTheLoadingThread)
{
    std::string container = Container({{"CAB-main", BundleFile()}}, true);
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(
        reinterpret_cast<const uint8_t*>(container.data()), container.size());
    PreloadManagerInstance().WaitUntilIdle();
    ASSERT_TRUE(request->QueryIsDone());
    EXPECT_EQ(request->QueryProgress(), 1.0f);
    AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::InstanceIDToObjectLocked(request->BundleInstanceID()));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->Contains("assets/hero.object"));
    UnloadAssetBundle(*bundle, true);
    request->DropReference();

    const struct
    {
        std::string bytes;
        const char* message;
    } rejected[] = {{container.substr(0, 20), "Asset bundle is incomplete"},
                    {"QortaZip" + std::string(40, '\0'), "Error parsing asset bundle"}};
    for (const auto& r : rejected)
    {
        AssetBundleCreateRequest* bad = nullptr;
        std::string log = LoggedDuring([&] {
            bad = AssetBundleCreateRequest::Create(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size());
        });
        EXPECT_NE(log.find(r.message), std::string::npos) << log;
        EXPECT_TRUE(bad->QueryIsDone());
        EXPECT_EQ(bad->QueryProgress(), 1.0f);
        EXPECT_EQ(bad->BundleInstanceID(), 0);
        bad->DropReference();
        log = LoggedDuring([&] {
            EXPECT_EQ(CreateAssetBundleFromMemoryImmediate(reinterpret_cast<const uint8_t*>(r.bytes.data()),
                                                           r.bytes.size(), true),
                      nullptr);
        });
        EXPECT_NE(log.find(r.message), std::string::npos) << log;
    }
}
