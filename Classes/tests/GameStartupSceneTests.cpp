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
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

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

Qorta::GameObject* SceneObject(const char* name)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    for (Object* object : gameObjects)
    {
        Qorta::GameObject* gameObject = static_cast<Qorta::GameObject*>(object);
        if (!gameObject->IsPersistent() && std::string(gameObject->GetObjectName()) == name)
            return gameObject;
    }
    return nullptr;
}

bool SceneHolds(const char* name) { return SceneObject(name) != nullptr; }

// The managed side of the object's script of that class, or null.
MonoObject* ScriptOn(const char* objectName, const char* className)
{
    Qorta::GameObject* gameObject = SceneObject(objectName);
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Object* component = gameObject->ComponentAtIndex(i);
        if (component->GetClassID() != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        MonoClass* klass = behaviour->CachedScriptClass();
        if (klass != nullptr && std::string(mono_class_get_name(klass)) == className)
            return behaviour->GetInstance();
    }
    return nullptr;
}

template<class T>
T FieldOf(MonoObject* instance, const char* name)
{
    T value{};
    if (MonoClassField* field = instance != nullptr ? mono_class_get_field_from_name(mono_object_get_class(instance), name) : nullptr)
        mono_field_get_value(instance, field, &value);
    return value;
}

std::string TextOf(MonoObject* instance, const char* name)
{
    MonoString* text = FieldOf<MonoString*>(instance, name);
    return text != nullptr ? ScriptStringToUTF8String(text).c_str() : "<null>";
}

// Calls the parameterless method of the instance's class (static when instance
// only names the class).
void Call(MonoObject* instance, const char* method, bool isStatic = false)
{
    MonoMethod* found = instance != nullptr ? mono_class_get_method_from_name(mono_object_get_class(instance), method, 0) : nullptr;
    ASSERT_NE(found, nullptr) << method;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found, isStatic ? nullptr : instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << method;
}

void RunFrames(int frames, int sleepMilliseconds)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMilliseconds));
    }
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
    while (!SceneHolds(DataFolderGameStartup::kPlayFieldRoot))
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The play field's first frames: the director's catch-up spawns.
    RunFrames(5, 0);
    for (const char* name : {DataFolderGameStartup::kPlayFieldRoot, "Startup Loader", "Remote Data", "Ads", "Catcher",
                             "Director", "Spawner", "Catching", "Field Camera", "Bonus Mode", "Bonus Gauge",
                             DataFolderPlayFieldScreens::kProgressLabel, "Ad Notice", "Menu", "Settings", "Message Popup",
                             "Stage Info", "Cross Promo", "Stories"})
        printf("holds \"%s\": %d\n", name, SceneHolds(name) ? 1 : 0);
    // The introduction's first page at the first run.
    for (const char* page : DataFolderPlayFieldScreens::kStoryPages)
    {
        Qorta::GameObject* root = SceneObject(page);
        printf("shows \"%s\": %d\n", page, root != nullptr && root->IsActiveInHierarchy() ? 1 : 0);
    }
    MonoObject* label = ScriptOn(DataFolderPlayFieldScreens::kProgressLabel, "UITextWidget");
    printf("label: %s\n", TextOf(label, "mSourceText").c_str());
    // A point (as a pop brings it) and a bonus point (as a rewarded video
    // brings it): the label and the gauge follow, the gauge after its
    // half-second refresh delay on the game's real-time clock. Frames run
    // until the gauge has taken its new fill and glided towards it (a loaded
    // machine's long frames may see the glide begin and end between two).
    Call(ScriptOn("Director", "GameDirector"), "AddPoints");
    MonoObject* gauge = ScriptOn("Bonus Gauge", "BonusGaugeButton");
    Call(ScriptOn("Bonus Mode", "BonusModeController"), "AddOne", true);
    bool glided = false;
    for (int frame = 0; frame < 1000 && (frame < 70 || !glided); ++frame)
    {
        RunFrames(1, 10);
        glided = glided || (FieldOf<float>(gauge, "targetFill") == 0.5f && FieldOf<MonoBoolean>(gauge, "animating"));
    }
    printf("label: %s\n", TextOf(label, "mSourceText").c_str());
    printf("gauge: fill %g, glided %d\n", FieldOf<float>(gauge, "targetFill"), glided ? 1 : 0);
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
        "holds \"Bonus Mode\": 1\n",
        "holds \"Bonus Gauge\": 1\n",
        "holds \"Progress Label\": 1\n",
        "holds \"Ad Notice\": 1\n",
        "holds \"Menu\": 1\n",
        "holds \"Settings\": 1\n",
        "holds \"Message Popup\": 1\n",
        "holds \"Stage Info\": 1\n",
        "holds \"Cross Promo\": 1\n",
        "holds \"Stories\": 1\n",
        "shows \"Story Page 1\": 1\n",
        "shows \"Story Page 2\": 0\n",
        "label: 0/10\n",
        "label: 1/10\n",
        // One bonus point of the two the director's scene asks for.
        "gauge: fill 0.5, glided 1\n",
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

// The introduction through the player: its pages hold the game at the first
// run until a finger taps each one through (on the page's window), and the
// next run over the same container knows it was read.
TEST(GameStartupScene, TheIntroductionShowsAtTheFirstRunAndIsRememberedOnceTappedThrough)
{
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data");
    if (HasFatalFailure())
        return;
    const std::string touches = script.Path() + "/taps.txt";
    // The pages' reading times are game time (the story's invoke), and the
    // player's game clock is real time unless the capture frame rate fixes
    // its step: a loaded machine's long frames (the play field's first one
    // unloads the start-up scene's assets) are not counted in full, so the
    // game clock falls behind the frames that the taps are counted in. The
    // taps count from the play field's arrival, however long its load took.
    // At a sixtieth of a second a frame, the first page, up with the play
    // field, lets the reader go on 75 frames later ("Meadow friends!",
    // fifteen characters at twenty a second, and the extra half second), so
    // the tap at frame 140 turns to the second page, whose button is there 66
    // frames after that tap ends ("Tap to play.", twelve characters), and the
    // tap at frame 230 ends the story.
    const DataFolderPlayFieldScreens::Widget& page = DataFolderPlayFieldScreens::WidgetOf("Story Page 1");
    WriteGameTaps(touches, {{140, Vector3f(page.x, page.y, 0.0f)}, {230, Vector3f(page.x, page.y, 0.0f)}},
                  kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string first = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                            std::string("-frames 270 ") + kGameStepOptions + " -touch-script '" + touches + "'");
    EXPECT_GE(FieldInFrame(first), 0) << first;
    const char kGoOn[] = "StoryController: the reader may go on";
    EXPECT_NE(first.find("GameDirector: the first ad waits"), std::string::npos) << first;
    size_t pages = 0;
    for (size_t at = first.find(kGoOn); at != std::string::npos; at = first.find(kGoOn, at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u) << first;
    for (const char* refused : {"Exception", "different serialization layout", "Could not open file", "no page layout"})
        EXPECT_EQ(first.find(refused), std::string::npos) << refused << "\n" << first;

    // Read to its end: the story stays away and the ads need not wait for it.
    const std::string wait = script.Path() + "/wait.txt";
    WriteGameTaps(wait, {}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string second = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                             std::string("-frames 90 ") + kGameStepOptions + " -touch-script '" + wait + "'");
    EXPECT_GE(FieldInFrame(second), 0) << second;
    EXPECT_NE(second.find("StoryController: checking the introduction"), std::string::npos) << second;
    EXPECT_NE(second.find("GameDirector: ads start now"), std::string::npos) << second;
    EXPECT_EQ(second.find(kGoOn), std::string::npos) << second;
}
