// The start-up, frame and quit entry points over a Data folder that the data
// builder writes. The managed runtime starts once per process, so every run
// is a child process whose exit status and console lines are checked.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/ScreenManagerIPhone.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char kBundleVariable[] = "QORTA_TEST_BUNDLE";
const char kVersionLine[] = "Initialize engine version: 4.6.3f1 (";

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The child side: the shell's start-up order over the bundle the parent wrote.
// Without the shell the engine starts the OpenGL ES 2.0 kind; here that kind
// is the device that draws nothing, unless the start is to find no device.
void StartPlayer(bool withDevice = true)
{
    const char* bundle = getenv(kBundleVariable);
    ASSERT_NE(bundle, nullptr);
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, withDevice ? &CreateNullGfxDevice : nullptr);
    // The command line keeps the array, and the audio start-up reads it later.
    static const char* argv[] = {"qorta-player", nullptr};
    ASSERT_EQ(EngineParseCommandLine(1, argv), 1);
    EngineInitWithoutGraphics(bundle);
    EngineInitGraphics();
    EngineLoadFirstScene();
    EngineSetFocus(true);
}

class EngineLifecycleTest : public testing::Test
{
protected:
    // Writes <bundle>/Data with the engine's classes registered for the
    // writing only, as the data builder program does.
    void WriteBundle(const DataFolderOptions& options)
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        std::string error;
        EXPECT_TRUE(WriteDataFolder(m_Bundle.Path() + "/Data", options, error)) << error;
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }
    static DataFolderOptions DemoOptions()
    {
        DataFolderOptions options;
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        options.gameAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY};
        return options;
    }
    ChildTestResult RunChild(const char* test)
    {
        return RunTestInChildProcess(std::string("EngineLifecycleChild.DISABLED_") + test,
                                     {{kBundleVariable, m_Bundle.Path()}, {"QORTA_DEVICE_ROOT", m_Root.Path()}});
    }

    TemporaryFolder m_Bundle;
    TemporaryFolder m_Root;
};
} // namespace

TEST(EngineLifecycleChild, DISABLED_RunsFramesAndCleansUp)
{
    StartPlayer();
    // The first scene's objects, read from "mainData" on the loading thread.
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    // Prefabs loaded with the build's assets are game objects too, but stored ones.
    for (Object* gameObject : gameObjects)
        printf("%s: %s\n", gameObject->IsPersistent() ? "asset object" : "scene object", gameObject->GetObjectName());
    // What Resources.Load finds by the start-up prefab's name.
    if (ResourceManager* resources = ResourceManagerInstance())
    {
        ResourceManager::range found = resources->GetPathRange("tolq_prefab");
        for (auto entry = found.first; entry != found.second; ++entry)
            if (Object* object = entry->second.operator->())
                printf("resource %s: class %d %s with %d components\n", entry->first.c_str(), object->GetClassID(),
                       object->GetObjectName(),
                       object->GetClassID() == kClassGameObject
                           ? static_cast<Qorta::GameObject*>(object)->GetComponentCount()
                           : -1);
    }
    // The stored navigation layers, as the builder wrote their defaults.
    if (const NavMeshLayers* layers = NavMeshLayersInstance())
        printf("navigation layers: %s %s, %s %g, %s %g, \"%s\" %g %d, from %s\n", layers->Layer(0).name.c_str(),
               layers->Layer(1).name.c_str(), layers->Layer(1).name.c_str(), layers->GetLayerCost(1),
               layers->Layer(2).name.c_str(), layers->GetLayerCost(2), layers->Layer(31).name.c_str(),
               layers->GetLayerCost(31), layers->Layer(31).editType, layers->IsPersistent() ? "the file" : "code");
    for (int frame = 0; frame < 3; ++frame)
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
    }
    // Each scene script: the class its stored script resolved to in the
    // loaded assemblies, and whether it is still enabled after its Awake.
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjectPointers(kClassMonoBehaviour, &behaviours, 1);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->IsPersistent() || behaviour->GetGameObjectPtr() == nullptr)
            continue;
        MonoClass* script = behaviour->CachedScriptClass();
        printf("scene script on %s: %s %s\n", behaviour->GetGameObject().GetObjectName(),
               script != nullptr ? mono_class_get_name(script) : "(none)",
               behaviour->GetEnabled() ? "enabled" : "disabled");
    }
    EngineCleanup();
    printf("cleaned up\n");
}

// A request waiting on the user: the engine's dialog object carries the
// built-in resources' "UserAuthorizationDialog" script, the prompt's class.
TEST(EngineLifecycleChild, DISABLED_AWaitingRequestPutsUpThePrompt)
{
    StartPlayer();
    UserAuthorizationFlags().requested = 1;
    Qorta::Component* dialog = UpdateUserAuthorizationDialog();
    MonoClass* script = dialog != nullptr ? static_cast<MonoBehaviour*>(dialog)->CachedScriptClass() : nullptr;
    printf("dialog script: %s\n", script != nullptr ? mono_class_get_name(script) : "(none)");
    EXPECT_EQ(UpdateUserAuthorizationDialog(), dialog) << "kept while the request waits";
    ReplyToUserAuthorizationRequest(false, false);
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EngineCleanup();
}

// The built-in resources' "Terrain" script, which terrain components run:
// its stored class and whether the engine finds its class in the engine's
// assembly.
TEST(EngineLifecycleChild, DISABLED_TheBuiltinTerrainScriptLoads)
{
    StartPlayer();
    MonoScript* script = static_cast<MonoScript*>(BuiltinScriptNamed("Terrain"));
    printf("terrain script: %s\n", script != nullptr ? script->GetScriptClassName().c_str() : "(none)");
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    printf("terrain class: %s.%s\n", klass != nullptr ? mono_class_get_namespace(klass) : "(none)",
           klass != nullptr ? mono_class_get_name(klass) : "(none)");
    EngineCleanup();
}

// The sphere and the capsule that CreatePrimitive makes over the built data:
// the name, vertex count and half sizes of the mesh their filter holds.
TEST(EngineLifecycleChild, DISABLED_ThePrimitivesGetTheirBuiltinMeshes)
{
    StartPlayer();
    for (int type : {0, 1})
    {
        Qorta::GameObject* primitive = CreatePrimitive(type);
        MeshFilter* filter = primitive != nullptr ? static_cast<MeshFilter*>(primitive->FindComponentExactClass(kClassMeshFilter)) : nullptr;
        Mesh* mesh = filter != nullptr ? filter->GetSharedMeshPPtr().Resolve() : nullptr;
        if (mesh == nullptr)
            printf("primitive %d mesh: (none)\n", type);
        else
        {
            const Vector3f extent = mesh->GetLocalAABB().m_Extent;
            printf("primitive %d mesh: %s, %d vertices, half sizes %.3f %.3f %.3f\n", type, mesh->GetObjectName(),
                   int(mesh->GetVertexCount()), extent.x, extent.y, extent.z);
        }
    }
    EngineCleanup();
}

// The terrain shaders of the built data, found by name as the terrain finds
// them, and the names of the shaders each stores (the null device supports
// none of their passes, so their dependencies are read from the stored list).
TEST(EngineLifecycleChild, DISABLED_TheTerrainShadersStoreTheirDependencies)
{
    StartPlayer();
    ScriptMapper* mapper = ScriptMapperInstance();
    for (const char* name : {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Tree"})
    {
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
        printf("%s stores", name);
        if (shader != nullptr)
            for (const PPtr<Shader>& dependency : shader->GetDependencies())
                printf(" '%s'", dependency.Resolve() != nullptr ? dependency.Resolve()->GetShaderName().c_str() : "(none)");
        printf("\n");
    }
    EngineCleanup();
}

// The first scene's falling cube after two seconds of frames at the real
// clock: the stored rigid body, its box collider and the floor's.
TEST(EngineLifecycleChild, DISABLED_TheFallingCubeComesToRest)
{
    StartPlayer();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2200))
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    for (Object* object : gameObjects)
    {
        Qorta::GameObject* gameObject = static_cast<Qorta::GameObject*>(object);
        if (std::string(gameObject->GetObjectName()) != "Falling Cube")
            continue;
        const Vector3f position = gameObject->FindTransformComponent()->WorldPosition();
        printf("falling cube at %.4f %.4f %.4f\n", position.x, position.y, position.z);
    }
    EngineCleanup();
}

// A script's raycast straight down onto the first scene's button: the stored
// physics manager and box collider make the scene the ray meets.
TEST(EngineLifecycleChild, DISABLED_ARaycastFromAboveHitsTheButton)
{
    StartPlayer();
    EngineUpdateInput();
    EXPECT_EQ(EngineRunFrame(), 0);
    MonoClass* physics = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "Physics");
    ASSERT_NE(physics, nullptr);
    MonoMethod* raycast = mono_class_get_method_from_name(physics, "RaycastWithHit", 5);
    ASSERT_NE(raycast, nullptr);
    const Vector3f button = DataFolderButton::Position();
    Vector3f origin(button.x + 0.5f, 10.0f, button.z);
    Vector3f down(0.0f, -1.0f, 0.0f);
    alignas(8) unsigned char hit[48] = {};
    float distance = INFINITY;
    int mask = -1;
    void* arguments[] = {&origin, &down, hit, &distance, &mask};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(raycast, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(result)));
    float hitDistance = 0.0f;
    memcpy(&hitDistance, hit + 28, 4);
    MonoObject* collider = nullptr;
    memcpy(&collider, hit + 40, sizeof(collider));
    ASSERT_NE(collider, nullptr);
    printf("hit %s at %.4f\n", mono_class_get_name(mono_object_get_class(collider)), hitDistance);
    EngineCleanup();
}

TEST(EngineLifecycleChild, DISABLED_FramesAfterCleanupRunNothing)
{
    StartPlayer();
    static int frames = 0;
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] { ++frames; };
    EngineCleanup();
    // A display-link frame that fires after the application was terminated.
    EXPECT_TRUE(EngineIsPaused());
    EngineUpdateInput();
    EXPECT_EQ(EngineRunFrame(), 2);
    EXPECT_EQ(frames, 0);
    printf("after cleanup\n");
}

TEST(EngineLifecycleChild, DISABLED_StartsAgainAfterCleanup)
{
    StartPlayer();
    EngineCleanup();
    printf("cleaned up\n");
    fflush(stdout);
    StartPlayer();
    printf("started\n");
}

TEST(EngineLifecycleChild, DISABLED_StartsWithoutClassLibrary)
{
    ScriptingHostInstallation missing = GetScriptingHostInstallation();
    missing.classLibraryDirectory = missing.assemblyRoot = "/nonexistent/mono";
    SetScriptingHostInstallation(missing);
    StartPlayer();
    printf("started\n");
}

TEST(EngineLifecycleChild, DISABLED_StartsWithoutAGraphicsDevice)
{
    StartPlayer(false);
    printf("started\n");
}

TEST(EngineLifecycleChild, DISABLED_QuitsAfterTheFrameThatAsked)
{
    StartPlayer();
    // The last hook of a frame's update asks to quit, as a script would.
    Registered<PlayerLoopHooks>().hooks[kHookAfterUpdateManager4] = [] {
        InputManagerInstance()->SetShouldQuit(true);
        printf("quit asked\n");
    };
    Registered<PlayerLoopHooks>().hooks[kHookAfterCameras] = [] { printf("frame rendered\n"); };
    EngineRunFrame();
    printf("frame returned\n");
}

// The player's screen manager is the iOS one, and the touch steps run: a
// touch delivered between frames reaches the scripts after the next input step.
TEST(EngineLifecycleChild, DISABLED_StartsWithTheIPhoneScreenAndTouches)
{
    StartPlayer();
    EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(ScreenManagerPointer()), nullptr);
    EXPECT_EQ(GetInputFrameNumber(), 1u) << "graphics start resets the touch input";

    DeviceView view(0, 0, 160, 240);
    DeviceTouch touch(&view);
    touch.Update(kDeviceTouchBegan, 10, 20, 1.0);
    InputTouchesBegan(DeviceTouchSet{&touch}, DeviceTouchEvent{{&touch}});
    EngineUpdateInput();
    EXPECT_EQ(GetTouchCount(), 1);
    EXPECT_EQ(EngineRunFrame(), 0);
    EngineCleanup();
    EXPECT_EQ(GetTouchCount(), 0) << "quit empties the touch table";
}

TEST_F(EngineLifecycleTest, StartupFailuresPrintTheirLinesAndExitWithOne)
{
    struct Case
    {
        const char* name;
        bool removeMainData;
        std::vector<int> omittedManagers;
        const char* child;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"no mainData", true, {}, "RunsFramesAndCleansUp",
         {"No mainData file was found, quitting player!\n", "   engine intialization failed\n"}},
        {"no class library", false, {}, "StartsWithoutClassLibrary", {"   mono intialization failed\n"}},
        {"no graphics device", false, {}, "StartsWithoutAGraphicsDevice", {"   gfx device intialization failed\n"}},
        {"no input manager", false, {kInputManagerSlot}, "RunsFramesAndCleansUp",
         {"PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #1   i=1\n",
          "   engine intialization failed\n"}},
        {"no quality settings", false, {kQualitySettingsSlot}, "RunsFramesAndCleansUp",
         {"PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4\n",
          "   engine intialization failed\n"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(m_Bundle.Path() + "/Data");
        DataFolderOptions options = DemoOptions();
        options.omittedManagerSlots = test.omittedManagers;
        WriteBundle(options);
        if (test.removeMainData)
            std::filesystem::remove(m_Bundle.Path() + "/Data/mainData");

        ChildTestResult child = RunChild(test.child);
        EXPECT_EQ(child.exitStatus, 1) << child.output;
        for (const char* line : test.lines)
            EXPECT_NE(child.output.find(line), std::string::npos) << line << child.output;
        EXPECT_EQ(child.output.find("started\n"), std::string::npos) << child.output;
        EXPECT_EQ(child.output.find(kVersionLine), std::string::npos) << child.output;
    }
}

// The managed runtime starts once per process: a start after the clean-up
// fails with the start-up's line and status instead of crashing inside the
// runtime.
TEST_F(EngineLifecycleTest, AStartAfterCleanupInTheSameProcessFailsWithOne)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("StartsAgainAfterCleanup");
    EXPECT_EQ(child.exitStatus, 1) << child.output;
    const size_t cleaned = child.output.find("cleaned up\n");
    ASSERT_NE(cleaned, std::string::npos) << child.output;
    EXPECT_NE(child.output.find("   mono intialization failed\n", cleaned), std::string::npos) << child.output;
    EXPECT_EQ(CountOf(child.output, kVersionLine), 1u) << child.output;
    EXPECT_EQ(child.output.find("started\n"), std::string::npos) << child.output;
}

TEST_F(EngineLifecycleTest, GoodDataStartsOnceRunsFramesAndCleansUp)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("RunsFramesAndCleansUp");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_EQ(CountOf(child.output, kVersionLine), 1u) << child.output;
    EXPECT_NE(child.output.find("cleaned up\n"), std::string::npos) << child.output;
    // The save start-up prefab lives in the build's resources, not in the scene.
    for (const char* name : {"Main Camera", "Title", "Directional Light", "Cube", "Button", "Save Settings",
                             "Pendulum Floor", "Pendulum", "Fountain", "Fountain Floor", "Floor", "Falling Cube",
                             "Door", "Door Box", "Door Catch", "Door Wall", "Qorta", "Line", "Bent Strip",
                             "Strip Bone 0", "Strip Bone 1", "Demo Ground", "Cube Camera", "Cube View Quad", "Lit Wall",
                             "Wall Point Caster", "Wall Spot Caster", "Wall Point Light", "Wall Spot Light",
                             "Turning Cube", "Demo Mesh Quad", "GUI Texture", "GUI Text", "Halo Light",
                             "Filtered Chime", "Reverb Zone"})
        EXPECT_EQ(CountOf(child.output, std::string("scene object: ") + name + "\n"), 1u) << name << child.output;
    // Twenty small cubes of one dynamic batch and two sprites of one sprite batch.
    EXPECT_EQ(CountOf(child.output, "scene object: Small Cube\n"), 20u) << child.output;
    EXPECT_EQ(CountOf(child.output, "scene object: Demo Sprite\n"), 2u) << child.output;
    EXPECT_EQ(CountOf(child.output, "scene object: "), 58u) << child.output;
    EXPECT_EQ(CountOf(child.output, "scene object: Tolq_Prefab\n"), 0u) << child.output;
    // Transform, TolqDefaults and TolqStartup.
    EXPECT_EQ(CountOf(child.output, "resource tolq_prefab: class 1 Tolq_Prefab with 3 components\n"), 1u)
        << child.output;
    // The stored scripting manager loads the game's assembly, so the scene's
    // script finds its class and wakes without fault.
    EXPECT_EQ(CountOf(child.output, "/Data/Managed/Assembly-CSharp.dll into Qorta Child Domain\n"), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, "scene script on Save Settings: BrenwickOldDefaults enabled\n"), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, "scene script on "), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, "navigation layers: Default Not Walkable, Not Walkable 1, Jump 2, \"\" 1 3, from "
                                    "the file\n"),
              1u)
        << child.output;
    // Every global manager is stored, so none is made from code.
    for (const char* fault : {"The referenced script on this Behaviour is missing!", "is already registered",
                              "Reload Assembly may not be called multiple times", "Exception",
                              "Loading manager failed"})
        EXPECT_EQ(child.output.find(fault), std::string::npos) << fault << child.output;
}

TEST_F(EngineLifecycleTest, AWaitingRequestPutsUpTheEnginesPrompt)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("AWaitingRequestPutsUpThePrompt");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_EQ(CountOf(child.output, "dialog script: AuthorizationPrompt\n"), 1u) << child.output;
    EXPECT_EQ(child.output.find("Can't add component"), std::string::npos) << child.output;
}

TEST_F(EngineLifecycleTest, TheBuiltinResourcesHoldTheTerrainScript)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("TheBuiltinTerrainScriptLoads");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_EQ(CountOf(child.output, "terrain script: Terrain\n"), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, "terrain class: QortaEngine.Terrain\n"), 1u) << child.output;
}

TEST_F(EngineLifecycleTest, ThePrimitivesSphereAndCapsuleHaveTheirBuiltinMeshes)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("ThePrimitivesGetTheirBuiltinMeshes");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_EQ(CountOf(child.output, "primitive 0 mesh: New-Sphere, 1617 vertices, half sizes 0.500 0.500 0.500\n"), 1u)
        << child.output;
    EXPECT_EQ(CountOf(child.output, "primitive 1 mesh: New-Capsule, 1666 vertices, half sizes 0.500 1.000 0.500\n"), 1u)
        << child.output;
}

// The player looks a built shader's dependencies up in its stored list only:
// far terrain needs the first splat pass's base map, far trees the tree
// shader's billboard shader.
TEST_F(EngineLifecycleTest, TheBuiltTerrainShadersStoreTheShadersTheyName)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("TheTerrainShadersStoreTheirDependencies");
    EXPECT_TRUE(child.Passed()) << child.output;
    for (const char* line : {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass stores "
                             "'Hidden/TerrainEngine/Splatmap/Lightmap-AddPass' 'Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap'\n",
                             "Nature/Terrain/Tree stores 'Hidden/TerrainEngine/TreeImposter'\n"})
        EXPECT_EQ(CountOf(child.output, line), 1u) << line << child.output;
    EXPECT_EQ(CountOf(child.output, "' not found\n"), 0u) << child.output;
}

TEST_F(EngineLifecycleTest, TheDemosFallingCubeRestsOnItsFloor)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("TheFallingCubeComesToRest");
    EXPECT_TRUE(child.Passed()) << child.output;
    Vector3f position;
    const size_t at = child.output.find("falling cube at ");
    ASSERT_NE(at, std::string::npos) << child.output;
    ASSERT_EQ(sscanf(child.output.c_str() + at, "falling cube at %f %f %f", &position.x, &position.y, &position.z), 3);
    const Vector3f resting = DataFolderFallingCube::RestingCenter();
    EXPECT_NEAR(position.x, resting.x, 0.01f) << child.output;
    EXPECT_NEAR(position.y, resting.y, 0.01f) << child.output;
    EXPECT_NEAR(position.z, resting.z, 0.01f) << child.output;
}

TEST_F(EngineLifecycleTest, AScriptRaycastFromAboveHitsTheButtonAtItsTop)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("ARaycastFromAboveHitsTheButton");
    EXPECT_TRUE(child.Passed()) << child.output;
    char expected[64];
    snprintf(expected, sizeof(expected), "hit BoxCollider at %.4f\n", 10.0f - DataFolderButton::Size().y * 0.5f);
    EXPECT_EQ(CountOf(child.output, expected), 1u) << child.output;
}

// The builder runs no managed code: the demo's scripts are stored by
// reference, without the missing-script warnings of a behaviour that looks
// its class up.
TEST_F(EngineLifecycleTest, TheDemoDataIsWrittenWithoutMessages)
{
    LogCapture capture;
    WriteBundle(DemoOptions());
    for (const std::string& message : capture.Messages())
        ADD_FAILURE() << "the builder logged: " << message;
    for (const CapturedConsoleLine& line : capture.Lines())
        ADD_FAILURE() << "the builder printed: " << line.text;
}

// The stored scripting manager names the game's assembly. One whose Awake
// throws leaves the player running its frames, with the scene's script
// disabled; a missing one is named and left out, the scene's script missing;
// one that does not load (bytes that are no assembly, the engine's as the
// game's) is named, and the start ends with status 1 instead of running
// frames without that code.
TEST_F(EngineLifecycleTest, ScriptAssembliesThatDoNotLoadEndTheStartAndOnesThatThrowRun)
{
    struct Case
    {
        const char* name;
        const char* assembly;    // the file under Data/Managed to replace
        const char* replacement; // a path to copy, "" to remove it, or nullptr for garbage bytes
        std::vector<const char*> lines;
        const char* sceneScript; // null: the start fails
    };
    const Case cases[] = {
        {"missing game assembly", "Assembly-CSharp.dll", "",
         {"Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!",
          "The referenced script on this Behaviour is missing!"},
         "(none) enabled"},
        {"corrupt game assembly", "Assembly-CSharp.dll", nullptr,
         {"Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!", "   gfx intialization failed\n"},
         nullptr},
        {"corrupt engine assembly", "QortaEngine.dll", nullptr,
         {"Loading script assembly \"Managed/QortaEngine.dll\" failed!", "   gfx intialization failed\n"}, nullptr},
        {"script throws in Awake", "Assembly-CSharp.dll", QORTA_THROWING_GAME_ASSEMBLY,
         {"InvalidOperationException: the defaults cannot wake"}, "BrenwickOldDefaults disabled"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(m_Bundle.Path() + "/Data");
        WriteBundle(DemoOptions());
        const std::string target = m_Bundle.Path() + "/Data/Managed/" + test.assembly;
        std::filesystem::remove(target);
        if (test.replacement == nullptr)
            std::ofstream(target, std::ios::binary) << std::string(4096, '\x5a');
        else if (*test.replacement != '\0')
        {
            // Another game's assembly, recorded as the builder would.
            std::filesystem::copy_file(test.replacement, target);
            std::string error;
            ASSERT_TRUE(WriteAssemblyDigest(target, error)) << error;
        }

        ChildTestResult child = RunChild("RunsFramesAndCleansUp");
        for (const char* line : test.lines)
            EXPECT_NE(child.output.find(line), std::string::npos) << line << child.output;
        EXPECT_EQ(child.output.find("is already registered"), std::string::npos) << child.output;
        if (test.sceneScript == nullptr)
        {
            EXPECT_EQ(child.exitStatus, 1) << child.output;
            EXPECT_EQ(child.output.find("scene script on "), std::string::npos) << child.output;
            continue;
        }
        EXPECT_TRUE(child.Passed()) << child.output;
        EXPECT_NE(child.output.find("cleaned up\n"), std::string::npos) << child.output;
        EXPECT_EQ(CountOf(child.output, std::string("scene script on Save Settings: ") + test.sceneScript + "\n"), 1u)
            << child.output;
        // A behaviour whose Awake threw is disabled before its first Update.
        EXPECT_EQ(child.output.find("a disabled behaviour was updated"), std::string::npos) << child.output;
    }
}

TEST_F(EngineLifecycleTest, ThePlayerStartsWithTheIPhoneScreenAndTouchInput)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("StartsWithTheIPhoneScreenAndTouches");
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST_F(EngineLifecycleTest, AfterCleanupTheEngineStaysPausedAndRunsNoFrame)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("FramesAfterCleanupRunNothing");
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(child.output.find("after cleanup\n"), std::string::npos) << child.output;
}

TEST_F(EngineLifecycleTest, AQuitRequestEndsTheProcessAfterTheFrameWithZero)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("QuitsAfterTheFrameThatAsked");
    EXPECT_EQ(child.exitStatus, 0) << child.output;
    size_t asked = child.output.find("quit asked\n");
    size_t rendered = child.output.find("frame rendered\n");
    ASSERT_NE(asked, std::string::npos) << child.output;
    ASSERT_NE(rendered, std::string::npos) << "the frame completes first\n" << child.output;
    EXPECT_LT(asked, rendered);
    EXPECT_EQ(child.output.find("frame returned\n"), std::string::npos) << child.output;
}

// The passwords are deployment settings: the builder stores them in the
// script fields of the start-up prefab and of the first scene's legacy save
// defaults, and prints none of them.
TEST_F(EngineLifecycleTest, TheSavePasswordsLandInTheStoredFieldsAndInNoOutput)
{
    DataFolderOptions options = DemoOptions();
    options.legacySavePassword = "0123456789abcdef";
    options.saveDefaults.encryptionPassword = "prefab password";
    options.saveDefaults.webPassword = "web password";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    WriteBundle(options);
    std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    for (const char* password : {"0123456789abcdef", "prefab password", "web password"})
        EXPECT_EQ(output.find(password), std::string::npos) << password;

    auto read = [&](const char* name) {
        std::ifstream file(m_Bundle.Path() + "/Data/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    const std::string mainData = read("mainData");
    const std::string shared = read("sharedassets0.assets");
    EXPECT_NE(mainData.find(LegacySaveDefaultsStoredFields("0123456789abcdef")), std::string::npos);
    EXPECT_NE(shared.find(SaveDefaultsStoredFields(options.saveDefaults)), std::string::npos);
    EXPECT_EQ(shared.find("0123456789abcdef"), std::string::npos) << "the legacy password is the scene's alone";
    for (const char* assembly : {"QortaEngine.dll", "Assembly-CSharp.dll", "BrenwickSecurity.dll"})
        EXPECT_TRUE(std::filesystem::is_regular_file(m_Bundle.Path() + "/Data/Managed/" + assembly)) << assembly;
}

// The stored build settings as the player reads them (the mouse-events
// setting, each scene's path and the name it is loaded by), and a frame that
// sends the scripts' mouse messages when the setting is on.
TEST(EngineLifecycleChild, DISABLED_ReadsTheStoredBuildSettings)
{
    StartPlayer();
    ASSERT_NE(BuildSettingsInstance(), nullptr);
    printf("usesOnMouseEvents %d\n", int(BuildSettingsInstance()->m_UsesOnMouseEvents));
    const BuildSettings& build = *BuildSettingsInstance();
    for (int level = 0; level < int(build.GetLevels().size()); ++level)
        printf("level %d %s as %s\n", level, build.GetLevels()[size_t(level)].c_str(), build.LevelName(level).c_str());
    EngineUpdateInput();
    EXPECT_EQ(EngineRunFrame(), 0);
    EngineCleanup();
}

TEST_F(EngineLifecycleTest, TheBuildersMouseEventsSettingReachesThePlayer)
{
    for (bool uses : {false, true})
    {
        DataFolderOptions options = DemoOptions();
        options.usesOnMouseEvents = uses;
        WriteBundle(options);
        ChildTestResult child = RunChild("ReadsTheStoredBuildSettings");
        EXPECT_TRUE(child.Passed()) << child.output;
        EXPECT_EQ(CountOf(child.output, std::string("usesOnMouseEvents ") + (uses ? "1" : "0") + "\n"), 1u)
            << child.output;
    }
}

// The builder stores each scene under the engine's own scene path, and the
// player loads it by the bare name the scripts use.
TEST_F(EngineLifecycleTest, TheBuiltScenesAreStoredUnderTheirScenePaths)
{
    WriteBundle(DemoOptions());
    ChildTestResult child = RunChild("ReadsTheStoredBuildSettings");
    EXPECT_TRUE(child.Passed()) << child.output;
    const char* kScenes[] = {"Title", "Game", "Results", "Terrain"};
    for (int level = 0; level < 4; ++level)
    {
        const std::string line = "level " + std::to_string(level) + " Assets/Scenes/" + kScenes[level] + ".scene as " +
                                 kScenes[level] + "\n";
        EXPECT_EQ(CountOf(child.output, line), 1u) << line << child.output;
    }
    EXPECT_EQ(CountOf(child.output, "level 4 "), 0u) << child.output;
}
