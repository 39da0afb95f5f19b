// The demo's first scene with the demo's scripts: at start DemoBoundMembers
// sets the line's colours to (1.2, 0.5, -1, 1) and the text through the
// script members, so the stored line colour is the bytes (255, 128, 0, 255).
// The shell's demo frame test reads that colour back from a Mesa frame.
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char kDemoBundleVariable[] = "QORTA_DEMO_TEST_BUNDLE";

// The child side: the shell's start-up order over the bundle, on the device
// that draws nothing.
void StartDemoPlayer()
{
    const char* bundle = getenv(kDemoBundleVariable);
    ASSERT_NE(bundle, nullptr);
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateNullGfxDevice);
    static const char* argv[] = {"qorta-player", nullptr};
    ASSERT_EQ(EngineParseCommandLine(1, argv), 1);
    EngineInitWithoutGraphics(bundle);
    EngineInitGraphics();
    EngineLoadFirstScene();
    EngineSetFocus(true);
}

template<class T>
T* ComponentOfObjectNamed(const char* name, ClassID classID)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 1);
    for (Object* object : gameObjects)
    {
        Qorta::GameObject* gameObject = static_cast<Qorta::GameObject*>(object);
        if (!gameObject->IsPersistent() && std::string(gameObject->GetObjectName()) == name)
            return static_cast<T*>(gameObject->FindComponentExactClass(classID));
    }
    return nullptr;
}
} // namespace

TEST(DemoBoundMembersChild, DISABLED_PrintsTheLineAndTextAfterStart)
{
    StartDemoPlayer();
    for (int frame = 0; frame < 3; ++frame)
    {
        EngineUpdateInput();
        EXPECT_EQ(EngineRunFrame(), 0);
    }
    if (LineRenderer* line = ComponentOfObjectNamed<LineRenderer>("Line", kClassLineRenderer))
    {
        const ColorRGBA32 start = ColorRGBA32::FromUInt32(line->GetParameters().startColor);
        const ColorRGBA32 end = ColorRGBA32::FromUInt32(line->GetParameters().endColor);
        printf("line colours %d %d %d %d / %d %d %d %d\n", start.r, start.g, start.b, start.a, end.r, end.g, end.b, end.a);
    }
    if (TextMesh* text = ComponentOfObjectNamed<TextMesh>("Qorta", kClassTextMesh))
        printf("text \"%s\"\n", text->GetText().c_str());
    EngineCleanup();
}

TEST(DemoBoundMembers, TheFirstScenesScriptMakesTheLineOrange)
{
    TemporaryFolder bundle;
    TemporaryFolder root;
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        DataFolderOptions options;
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        // The demo's graphics derive from the UI system's classes: its assembly ships beside the demo's.
        options.gameAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY, QORTA_UI_ASSEMBLY};
        std::string error;
        ASSERT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }
    ChildTestResult child = RunTestInChildProcess("DemoBoundMembersChild.DISABLED_PrintsTheLineAndTextAfterStart",
                                                  {{kDemoBundleVariable, bundle.Path()}, {"QORTA_DEVICE_ROOT", root.Path()}});
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(child.output.find("line colours 255 128 0 255 / 255 128 0 255\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("text \"Qorta\"\n"), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find("Exception"), std::string::npos) << child.output;
}
