// A --game Data folder: the player loads the game's start-up scene, whose
// language selection picks the language, whose loader starts the game-data
// check (offline here) and then loads the variant's play field in its place,
// with the long-lived controllers kept. The builder's scripts' stored fields
// must match the game's classes: a layout mismatch is logged as an error.
#include "Classes/tests/GameDataFolder.h"
#include "platform/ios/DeviceReachability.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char kGameBundleVariable[] = "QORTA_GAME_TEST_BUNDLE";

bool SceneHolds(const char* name)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    for (Object* object : gameObjects)
    {
        Qorta::GameObject* gameObject = static_cast<Qorta::GameObject*>(object);
        if (!gameObject->IsPersistent() && std::string(gameObject->GetObjectName()) == name)
            return true;
    }
    return false;
}
} // namespace

TEST(GameStartupSceneChild, DISABLED_StartsAndLoadsThePlayField)
{
    const char* bundle = getenv(kGameBundleVariable);
    ASSERT_NE(bundle, nullptr);
    DeviceReachability::SetFlags(0);
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateNullGfxDevice);
    static const char* argv[] = {"qorta-player", nullptr};
    ASSERT_EQ(EngineParseCommandLine(1, argv), 1);
    EngineInitWithoutGraphics(bundle);
    EngineInitGraphics();
    EngineLoadFirstScene();
    EngineSetFocus(true);
    // The play field is read on the loading thread.
    for (int frame = 0; frame < 2000 && !SceneHolds(DataFolderGameStartup::kPlayFieldRoot); ++frame)
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The play field's first frames: the director's catch-up spawns.
    for (int frame = 0; frame < 5; ++frame)
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
    }
    for (const char* name : {DataFolderGameStartup::kPlayFieldRoot, "Startup Loader", "Remote Data", "Ads", "Catcher",
                             "Director", "Spawner", "Catching", "Field Camera"})
        printf("holds \"%s\": %d\n", name, SceneHolds(name) ? 1 : 0);
    int creatures = 0, onField = 0;
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    for (Object* object : gameObjects)
    {
        Qorta::GameObject* gameObject = static_cast<Qorta::GameObject*>(object);
        if (gameObject->IsPersistent() || std::string(gameObject->GetObjectName()).rfind("Creature ", 0) != 0)
            continue;
        ++creatures;
        onField += gameObject->IsActiveInHierarchy() ? 1 : 0;
    }
    printf("creatures: %d, on the field: %d\n", creatures, onField);
    EngineCleanup();
}

TEST(GameStartupScene, ThePlayerStartsTheGameAndLoadsThePlayField)
{
    TemporaryFolder bundle;
    TemporaryFolder root;
    WriteGameDataFolder(bundle.Path() + "/Data");
    if (HasFatalFailure())
        return;
    ChildTestResult child = RunTestInChildProcess("GameStartupSceneChild.DISABLED_StartsAndLoadsThePlayField",
                                                  {{kGameBundleVariable, bundle.Path()}, {"QORTA_DEVICE_ROOT", root.Path()}});
    EXPECT_TRUE(child.Passed()) << child.output;
    const char* const expected[] = {
        "LanguageController: texts in English\n",
        "RemoteDataController: offline, the game data is not checked\n",
        "StartupLoader: loading PlayField\n",
        "holds \"Play Field\": 1\n",
        "holds \"Startup Loader\": 0\n",
        "holds \"Remote Data\": 1\n",
        "holds \"Ads\": 1\n",
        "holds \"Catcher\": 1\n",
        "holds \"Director\": 1\n",
        "holds \"Spawner\": 1\n",
        "holds \"Catching\": 1\n",
        "holds \"Field Camera\": 1\n",
        // The first start's catch-up: the full ten of the pool at once.
        "GameDirector: 10 creatures arrived while away\n",
        "creatures: 12, on the field: 10\n",
    };
    for (const char* line : expected)
        EXPECT_NE(child.output.find(line), std::string::npos) << line << child.output;
    for (const char* refused : {"Exception", "different serialization layout", "no settings for variant", "no font for language",
                                "Could not open file", "NullReference", "has no creature", "does not have"})
        EXPECT_EQ(child.output.find(refused), std::string::npos) << refused << child.output;
}
