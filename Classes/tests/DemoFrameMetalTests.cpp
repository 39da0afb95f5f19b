// The demo drawn through the Metal device over our Metal layer: the player
// over a Data folder that asks for Metal (graphics 4) with QORTA_METAL=layer
// creates the Metal device and writes its frames, whose sky and lit cube
// front face carry the colours computed from the scene's light, ambient and
// sky (the same values the OpenGL ES frames are checked against); a shader
// without a Metal twin draws as the error shader.
#include "Classes/tests/DemoFrameColours.h"
#include "Classes/tests/PlayerCommand.h"
#include "Classes/tests/PlayerFrame.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes the demo's Data folder for Metal and runs the player over it with
// the Metal layer for the frames; returns its console.
std::string RunMetalDemo(const std::string& framesFolder, int frames)
{
    TemporaryFolder bundle, root;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.targetIOSGraphics = 4;
    std::string error;
    EXPECT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();
    if (::testing::Test::HasFailure())
        return std::string();

    const std::string command = "QORTA_METAL=layer QORTA_DEVICE_ROOT='" + root.Path() +
                                "' QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 '" + QORTA_PLAYER + "' '" +
                                bundle.Path() + "/Data' -frames " + std::to_string(frames) + " -write-frames '" +
                                framesFolder + "' 2>&1";
    int status = 0;
    const std::string console = RunPlayerCommand(command, status);
    EXPECT_EQ(status, 0) << console;
    return console;
}

TEST(DemoFrameMetal, TheMetalDeviceDrawsTheSkyAndTheLitCube)
{
    TemporaryFolder frames;
    const std::string console = RunMetalDemo(frames.Path(), 3);
    if (HasFailure())
        return;
    EXPECT_NE(console.find("Initializing Metal device caps\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Creating OpenGL ES"), std::string::npos) << console;
    // The twinned shaders run on Metal; a refused twin would fall back.
    for (const char* name : {"Diffuse", "Skybox/Flat Faces", "Hidden/Internal-Clear", "Hidden/InternalErrorShader"})
        EXPECT_EQ(console.find(std::string("Unsupported: '") + name + "' - Setting to default shader"),
                  std::string::npos)
            << name << "\n" << console;
    // A shader without a twin ("Unlit/Texture") draws as the error shader.
    EXPECT_NE(console.find("Unsupported: 'Unlit/Texture' - Setting to default shader.\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Metal: Failed"), std::string::npos) << console;
    // Immediate-mode draws under a program (the error shader's among them)
    // get a pipeline too.
    EXPECT_EQ(console.find("Metal: Error creating pipeline state"), std::string::npos) << console;

    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00003.png", frame));
    ASSERT_GT(frame.width, 64);
    ASSERT_GT(frame.height, 64);
    ExpectSkyAndCubeFace(frame);
}
} // namespace
