// The demo drawn through the Metal device over our Metal layer: the player
// over a Data folder that asks for Metal (graphics 4) with QORTA_METAL=layer
// creates the Metal device and writes its frames, whose sky and lit cube
// front face carry the colours computed from the scene's light, ambient and
// sky (the same values the OpenGL ES frames are checked against); a shader
// without a Metal twin draws as the error shader, the demo's GL triangle too.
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
#include <utility>
#include <vector>

namespace
{
// The demo's scripts, and the UI system they derive from, as run-demo.sh ships them.
const std::vector<std::string> kDemoAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY,
                                                  QORTA_DEMO_ASSEMBLY, QORTA_UI_ASSEMBLY};

// Writes the demo's Data folder for Metal and runs the player over it with
// the Metal layer for the frames; returns its console.
std::string RunMetalDemo(const std::string& framesFolder, int frames,
                         const std::vector<std::string>& gameAssemblies = {}, const std::string& playerOptions = "")
{
    TemporaryFolder bundle, root;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.gameAssemblies = gameAssemblies;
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
                                framesFolder + "' " + playerOptions + " 2>&1";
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
    // The lit cube's shader has no Metal program for its shadowed form: it
    // draws unshadowed, and the console says so once.
    const std::string unshadowed = "Metal: shader 'Diffuse' has no Metal program for its keywords "
                                   "\"SHADOWS_SCREEN SHADOWS_NATIVE\": it draws with no keywords\n";
    const size_t named = console.find(unshadowed);
    EXPECT_NE(named, std::string::npos) << console;
    EXPECT_EQ(console.find(unshadowed, named + 1), std::string::npos) << console;

    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00003.png", frame));
    ASSERT_GT(frame.width, 64);
    ASSERT_GT(frame.height, 64);
    ExpectSkyAndCubeFace(frame);
}

// With the demo's scripts: the GL triangle's shader has no twin, so the
// error shader draws it, both faces, in the triangle's own magenta.
TEST(DemoFrameMetal, TheGlTriangleDrawsAsTheErrorShader)
{
    TemporaryFolder frames;
    RunMetalDemo(frames.Path(), 3, kDemoAssemblies);
    if (HasFailure())
        return;
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00003.png", frame));
    ExpectDemoTriangle(frame);
}

// The tour's second scene's drag demo (DataFolderUiDrag) at rest: the kit's
// base shader has a Metal twin, so the item and the button are their
// texels' colours times white vertices, opaque (the blend leaves them as
// they are), over their squares about their root points (one a pixel from
// the frame's centre, y up), and not just outside them.
TEST(DemoFrameMetal, TheDragDemosSpritesShowTheirTexels)
{
    using D = DataFolderUiDrag;
    TemporaryFolder frames;
    RunMetalDemo(frames.Path(), 45, kDemoAssemblies, "-capture-frame-rate 60");
    if (HasFailure())
        return;
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00045.png", frame));
    const auto colour = [](const uint8_t (&c)[3]) { return ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1); };
    const struct
    {
        Vector3f centre;
        int side;
        const uint8_t (&texel)[3];
        const char* what;
    } squares[] = {{D::FirstGridPosition(), D::kItemSize, D::kItemColour, "the item in the first grid"},
                   {D::ButtonPosition(), D::kButtonSize, D::kButtonColour, "the button"}};
    for (const auto& square : squares)
    {
        const int cx = frame.width / 2 + int(square.centre.x), cy = frame.height / 2 - int(square.centre.y);
        const int in = square.side / 2 - 3, out = square.side / 2 + 3;
        for (int dx : {-in, 0, in})
            for (int dy : {-in, 0, in})
                ExpectFramePixel(frame, cx + dx, cy + dy, colour(square.texel), square.what, 1);
        for (const auto& [dx, dy] : {std::pair{-out, 0}, std::pair{out, 0}, std::pair{0, -out}, std::pair{0, out}})
        {
            const uint8_t* p = frame.At(cx + dx, cy + dy);
            EXPECT_FALSE(p[0] == square.texel[0] && p[1] == square.texel[1] && p[2] == square.texel[2])
                << square.what << " reaches " << dx << ", " << dy;
        }
    }
}
} // namespace
