// The demo's first drawn frame, read back from the PNG the player writes on
// Mesa: the sky where nothing stands in front of it, and the lit front face
// of the demo cube, whose colour is computed here from the scene's light,
// ambient and geometry.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

bool ReadFrame(const std::string& path, Frame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    frame.width = int(image.width);
    frame.height = int(image.height);
    frame.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr) != 0;
}

int Channel(float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

void ExpectPixel(const Frame& frame, int x, int y, const ColorRGBAf& expected, const char* what, int tolerance = 2)
{
    const uint8_t* p = frame.At(x, y);
    const int want[3] = {Channel(expected.r), Channel(expected.g), Channel(expected.b)};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(p[c]), want[c], tolerance) << what << " at " << x << "," << y << " channel " << c;
}
} // namespace

// Writes the demo's Data folder (the main camera on the rendering path),
// plays three frames and checks the sky and the cube's lit front face, each
// channel within the tolerance.
static void ExpectDemoFrame(int renderingPath, int tolerance)
{
    TemporaryFolder bundle, root, frames;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.mainCameraRenderingPath = renderingPath;
    std::string error;
    ASSERT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();

    const std::string command = "QORTA_DEVICE_ROOT='" + root.Path() +
                                "' QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 '" + QORTA_PLAYER + "' '" +
                                bundle.Path() + "/Data' -frames 3 -write-frames '" + frames.Path() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string console;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        console.append(buffer, read);
    ASSERT_EQ(pclose(pipe), 0) << console;

    Frame frame;
    ASSERT_TRUE(ReadFrame(frames.Path() + "/frame00003.png", frame)) << console;
    ASSERT_GT(frame.width, 64);
    ASSERT_GT(frame.height, 64);

    // The corners look along +z well past everything: the sky's front face.
    for (int x : {4, frame.width - 5})
        ExpectPixel(frame, x, 4, DataFolderDemoFrame::SkyFront(), "sky");

    // The cube's front face (normal -z) fills the middle: white times the
    // ambient plus the light's colour times intensity times n·l, with l the
    // direction towards the light (against its forward axis).
    const Matrix4x4f rotation = DataFolderDemoFrame::LightRotation().ToMatrix4x4f();
    const Vector3f forward = rotation.GetAxis(2);
    const Vector3f towardsLight = forward * -1.0f;
    const float nDotL = std::max(0.0f, Dot(Vector3f(0, 0, -1), towardsLight));
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float k = DataFolderDemoFrame::kLightIntensity * nDotL;
    const float ambient = DataFolderDemoFrame::kAmbient;
    const ColorRGBAf face(ambient + light.r * k, ambient + light.g * k, ambient + light.b * k, 1.0f);
    const int cx = frame.width / 2, cy = frame.height / 2;
    for (int dx : {-40, 0, 40})
        for (int dy : {-40, 0, 40})
            ExpectPixel(frame, cx + dx, cy + dy, face, "cube front face", tolerance);
}

TEST(DemoFrameMesaTest, TheLitCubeStandsBeforeTheSky) { ExpectDemoFrame(-1, 2); }

// Lit through the deferred pre-pass: the same colour, within what the 8-bit
// light buffer (2^-light per channel) keeps of the light.
TEST(DemoFrameMesaTest, TheCubeLitThroughThePrePassGetsTheForwardColour) { ExpectDemoFrame(2, 4); }
