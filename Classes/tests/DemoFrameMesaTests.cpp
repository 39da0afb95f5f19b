// The demo's first drawn frame, read back from the PNG the player writes on
// Mesa: the sky where nothing stands in front of it, and the lit front face
// of the demo cube, whose colour is computed here from the scene's light,
// ambient and geometry; seen directly and through the quad that shows the
// second camera's render texture.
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

void ExpectPixel(const Frame& frame, int x, int y, const ColorRGBAf& expected, const char* what)
{
    const uint8_t* p = frame.At(x, y);
    const int want[3] = {Channel(expected.r), Channel(expected.g), Channel(expected.b)};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(p[c]), want[c], 2) << what << " at " << x << "," << y << " channel " << c;
}
} // namespace

TEST(DemoFrameMesaTest, TheLitCubeStandsBeforeTheSky)
{
    TemporaryFolder bundle, root, frames;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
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
            ExpectPixel(frame, cx + dx, cy + dy, face, "cube front face");

    // The cube again, on the quad that shows the cube camera's render
    // texture: that camera also looks along +z from the origin, so the middle
    // of its image is the same front face, and the quad's corners show the sky.
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    const float aspect = float(frame.width) / float(frame.height);
    auto project = [&](const Vector3f& p, int& x, int& y) {
        const float ndcX = p.x / (p.z * tanHalf * aspect), ndcY = p.y / (p.z * tanHalf);
        x = int(std::lround((ndcX + 1.0f) * 0.5f * float(frame.width)));
        y = int(std::lround((1.0f - ndcY) * 0.5f * float(frame.height)));
    };
    const Vector3f quad = DataFolderCubeView::QuadCenter();
    const float half = DataFolderCubeView::kQuadSize * 0.5f;
    int left = 0, top = 0, right = 0, bottom = 0;
    project(Vector3f(quad.x - half, quad.y + half, quad.z), left, top);
    project(Vector3f(quad.x + half, quad.y - half, quad.z), right, bottom);
    ASSERT_LT(right, frame.width / 4) << "the quad lies in the left quarter";
    ASSERT_GT(top, frame.height / 2) << "and in the lower half";
    const int qx = (left + right) / 2, qy = (top + bottom) / 2;
    const int reach = (right - left) / 8;
    for (int dx : {-reach, 0, reach})
        for (int dy : {-reach, 0, reach})
            ExpectPixel(frame, qx + dx, qy + dy, face, "cube front face on the quad");
    const int inset = (right - left) / 20 + 1;
    ExpectPixel(frame, left + inset, top + inset, DataFolderDemoFrame::SkyFront(), "sky on the quad");
}
