// The demo's first drawn frame, read back from the PNG the player writes on
// Mesa: the sky where nothing stands in front of it, the lit front face of
// the demo cube and the ground under it, in and out of the cube's shadow,
// with colours computed here from the scene's light, ambient and geometry;
// the cube again through the quad that shows the second camera's render
// texture; every pixel of the line's ends beside the cube in its vertices'
// colour and the sky round them, with and without the demo's scripts; and the
// scripted glyph text, checked against FreeType's own coverage of each glyph;
// and the scripted mesh quad and its drawn copy, texel by texel; and the UI
// root's soft-clipped nine-slice sprite, pixel by pixel, and its bitmap-font
// and dynamic-font labels, glyph by glyph against FreeType's coverage; and
// the UI root's push button under a scripted finger, held and released; and
// the overlay canvas's three quads; the hinged door lying open on its limit;
// and the firework's colours over the sky with its rockets above the launcher;
// and the legacy smoke puff's greys in its corner of the second scene; and
// the tour's terrain scene, its splat blend, grass and trees.
#include "Classes/tests/DemoFrameColours.h"
#include "Classes/tests/GlyphCoverage.h"
#include "Classes/tests/PlayerCommand.h"
#include "Classes/tests/PlayerFrame.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/LightAttenuation.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "tools/writers/BentStripAnimator.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Frame = PlayerFrame;

// Writes the demo's Data folder with the given game assemblies, newest
// graphics API (2 OpenGL ES 2.0, 3 OpenGL ES 3.0) and main camera rendering
// path (-1 the player settings'), with or without the build's mouse messages,
// runs the player over it on Mesa with the player options, writing its frames
// into the folder. The scene's lights cast shadows of the given type. The
// player's console lines go to `consoleOut` where one is given. The Data
// folder is the plug-in test build or the persistence scene where asked.
void RunDemoPlayer(const std::vector<std::string>& gameAssemblies, int targetGraphics, int renderingPath,
                   const std::string& playerOptions, const std::string& framesFolder, int lightShadowType = 1,
                   bool usesOnMouseEvents = false, const std::string& deviceRoot = std::string(),
                   std::string* consoleOut = nullptr, bool pluginTests = false, bool persistenceScene = false)
{
    TemporaryFolder bundle, ownRoot;
    const std::string rootPath = deviceRoot.empty() ? ownRoot.Path() : deviceRoot;
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.gameAssemblies = gameAssemblies;
    // The demo's graphics derive from the UI system's: its assembly ships
    // beside the demo's, as run-demo.sh ships it.
    if (std::find(gameAssemblies.begin(), gameAssemblies.end(), std::string(QORTA_DEMO_ASSEMBLY)) != gameAssemblies.end())
        options.gameAssemblies.push_back(QORTA_UI_ASSEMBLY);
    options.targetIOSGraphics = targetGraphics;
    options.mainCameraRenderingPath = renderingPath;
    options.lightShadowType = lightShadowType;
    options.usesOnMouseEvents = usesOnMouseEvents;
    options.pluginTests = pluginTests;
    options.persistenceScene = persistenceScene;
    std::string error;
    ASSERT_TRUE(WriteDataFolder(bundle.Path() + "/Data", options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();

    const std::string command = "QORTA_DEVICE_ROOT='" + rootPath +
                                "' QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 '" + QORTA_PLAYER + "' '" +
                                bundle.Path() + "/Data' " + playerOptions + " -write-frames '" + framesFolder + "' 2>&1";
    int status = 0;
    const std::string console = RunPlayerCommand(command, status);
    ASSERT_EQ(status, 0) << console;
    if (consoleOut != nullptr)
        *consoleOut = console;

    // A refused shader would quietly change the path drawn (a deferred camera
    // draws forward without its light shader).
    EXPECT_EQ(console.find("Shader Unsupported"), std::string::npos) << console;
    // A built shader finds the shaders it names in its stored list (far
    // terrain draws with its base map, far trees as billboards).
    EXPECT_EQ(console.find("': dependency '"), std::string::npos) << console;
    // Every built-in resource the run asks for is in the Data folder (the GUI's
    // skin among them, or each GUI pass would fall back to a skin made in memory).
    EXPECT_EQ(console.find("could not be loaded from the resource file"), std::string::npos) << console;
}

// The frames of a player run that several tests check, made once per
// program for each set of arguments (a run with no input scripts and its own
// device folder shows the same frames every time): the folder they are in,
// or an empty path, with a failure, when the run that made them failed.
std::string SharedDemoFrames(const std::vector<std::string>& gameAssemblies, int targetGraphics, int renderingPath,
                             const std::string& playerOptions, int lightShadowType = 1)
{
    struct Run
    {
        TemporaryFolder frames;
        bool made = false;
    };
    static std::map<std::string, std::unique_ptr<Run>> runs;
    std::string key = std::to_string(targetGraphics) + " " + std::to_string(renderingPath) + " " +
                      std::to_string(lightShadowType) + " " + playerOptions;
    for (const std::string& assembly : gameAssemblies)
        key += " " + assembly;
    auto found = runs.find(key);
    if (found == runs.end())
    {
        found = runs.emplace(key, std::make_unique<Run>()).first;
        const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result.total_part_count();
        RunDemoPlayer(gameAssemblies, targetGraphics, renderingPath, playerOptions, found->second->frames.Path(),
                      lightShadowType);
        bool failed = false;
        for (int part = before; part < result.total_part_count(); ++part)
            failed = failed || result.GetTestPartResult(part).failed();
        found->second->made = !failed;
    }
    if (!found->second->made)
    {
        ADD_FAILURE() << "the player run these frames come from failed (" << key << ")";
        return std::string();
    }
    return found->second->frames.Path();
}

// A shared run's frames folder, read as a test's own.
struct SharedFrames
{
    std::string path;
    const std::string& Path() const { return path; }
};

// A touch script of one finger going down at frame `began` and up at frame
// `ended` over the pixel (touch points are two pixels each).
bool WriteTapScript(const std::string& path, int began, int ended, int px, int py)
{
    FILE* file = fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    fprintf(file, "%d 0 began %g %g\n%d 0 ended %g %g\n", began, px / 2.0, py / 2.0, ended, px / 2.0, py / 2.0);
    return fclose(file) == 0;
}

// Three frames of the demo, the third one read back.
void RenderDemoFrame(const std::vector<std::string>& gameAssemblies, int targetGraphics, Frame& frame,
                     int renderingPath = -1, int lightShadowType = 1)
{
    const std::string frames = SharedDemoFrames(gameAssemblies, targetGraphics, renderingPath, "-frames 3", lightShadowType);
    ASSERT_FALSE(frames.empty());
    ASSERT_TRUE(ReadPlayerFrame(frames + "/frame00003.png", frame));
    ASSERT_GT(frame.width, 64);
    ASSERT_GT(frame.height, 64);
}

// Where a world point lands on the frame, seen by the demo's main camera (at
// the origin looking along +z, 60 degrees vertical field of view), in pixels
// from the frame's top-left corner: pixel (i, j) covers [i, i + 1) x [j, j + 1).
void ProjectToScreen(const Frame& frame, const Vector3f& world, float& x, float& y)
{
    const float tanHalf = std::tan(30.0f * float(M_PI) / 180.0f);
    const float aspect = float(frame.width) / float(frame.height);
    const float ndcX = world.x / world.z / (tanHalf * aspect);
    const float ndcY = world.y / world.z / tanHalf;
    x = (ndcX + 1.0f) * 0.5f * float(frame.width);
    y = (1.0f - ndcY) * 0.5f * float(frame.height);
}

// The pixel where a world point lands.
void ProjectToPixel(const Frame& frame, const Vector3f& world, int& x, int& y)
{
    float sx = 0.0f, sy = 0.0f;
    ProjectToScreen(frame, world, sx, sy);
    x = int(std::floor(sx));
    y = int(std::floor(sy));
}

// Whether the segment from p to q meets the axis-aligned box of the given
// centre and side.
bool SegmentMeetsBox(const Vector3f& p, const Vector3f& q, const Vector3f& c, float side)
{
    float enter = 0.0f, leave = 1.0f;
    for (int a = 0; a < 3; ++a)
    {
        const float d = q[a] - p[a];
        const float lo = c[a] - side * 0.5f - p[a], hi = c[a] + side * 0.5f - p[a];
        if (std::fabs(d) < 1e-6f)
        {
            if (lo > 0.0f || hi < 0.0f)
                return false;
            continue;
        }
        const float t0 = std::min(lo / d, hi / d), t1 = std::max(lo / d, hi / d);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

// Whether the ray from p towards the light (against its travel) meets the cube.
bool CubeShadows(const Vector3f& p, const Vector3f& travel)
{
    return SegmentMeetsBox(p, p - travel * 1000.0f, DataFolderDemoFrame::CubePosition(), 1.0f);
}

// The demo line's ribbon as the line renderer builds it: in the camera's
// space ((x, y, -z) for the main camera) each point c moves by half the width
// either way along the unit (c.y d.z - c.z d.y, c.z d.x - c.x d.z), with d the
// point minus the next one (the last point keeps the one before); the four
// corners, back in world space, in order around the ribbon.
std::vector<Vector3f> DemoLineCorners()
{
    const auto toCamera = [](const Vector3f& p) { return Vector3f(p.x, p.y, -p.z); };
    const Vector3f c[2] = {toCamera(DataFolderDemoLine::Start()), toCamera(DataFolderDemoLine::End())};
    const Vector3f d = c[0] - c[1];
    std::vector<Vector3f> around(4);
    for (int i = 0; i < 2; ++i)
    {
        const float sx = c[i].y * d.z - c[i].z * d.y, sy = c[i].z * d.x - c[i].x * d.z;
        const float k = DataFolderDemoLine::kWidth * 0.5f / std::sqrt(sx * sx + sy * sy);
        const Vector3f offset(k * sx, k * sy, 0.0f);
        around[i == 0 ? 0 : 2] = toCamera(c[i] - offset);
        around[i == 0 ? 1 : 3] = toCamera(c[i] + offset);
    }
    std::swap(around[2], around[3]);
    return around;
}

// The demo line on the frame: every pixel whose centre the ribbon covers (by
// at least kEdgeMargin of a pixel) shows the vertices' colour unlit, every
// pixel whose centre lies just outside it (up to kSkyReach pixels away) the
// sky; pixels the demo cube may hide (the box around its corners' images, a
// pixel wider) are left out, which leaves the line's two ends.
void ExpectDemoLine(const Frame& frame, const ColorRGBAf& color)
{
    const float kEdgeMargin = 0.25f, kSkyReach = 3.0f;
    float qx[4], qy[4];
    const std::vector<Vector3f> corners = DemoLineCorners();
    for (int i = 0; i < 4; ++i)
        ProjectToScreen(frame, corners[size_t(i)], qx[i], qy[i]);
    // Signed distance in pixels from the ribbon's border, positive inside
    // (the corners go round in either direction).
    const float turn = (qx[1] - qx[0]) * (qy[2] - qy[0]) - (qy[1] - qy[0]) * (qx[2] - qx[0]);
    const auto inside = [&](float x, float y) {
        float nearest = 1e30f;
        for (int i = 0; i < 4; ++i)
        {
            const int j = (i + 1) % 4;
            const float ex = qx[j] - qx[i], ey = qy[j] - qy[i];
            const float cross = ex * (y - qy[i]) - ey * (x - qx[i]);
            nearest = std::min(nearest, (turn > 0 ? cross : -cross) / std::sqrt(ex * ex + ey * ey));
        }
        return nearest;
    };
    float cubeLeft = 1e30f, cubeTop = 1e30f, cubeRight = -1e30f, cubeBottom = -1e30f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p = DataFolderDemoFrame::CubePosition() +
                           Vector3f(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
        float x = 0.0f, y = 0.0f;
        ProjectToScreen(frame, p, x, y);
        cubeLeft = std::min(cubeLeft, x - 1.0f);
        cubeRight = std::max(cubeRight, x + 1.0f);
        cubeTop = std::min(cubeTop, y - 1.0f);
        cubeBottom = std::max(cubeBottom, y + 1.0f);
    }
    const int left = int(std::floor(*std::min_element(qx, qx + 4) - kSkyReach));
    const int right = int(std::ceil(*std::max_element(qx, qx + 4) + kSkyReach));
    const int top = int(std::floor(*std::min_element(qy, qy + 4) - kSkyReach));
    const int bottom = int(std::ceil(*std::max_element(qy, qy + 4) + kSkyReach));
    ASSERT_GE(left, 0);
    ASSERT_LT(right, frame.width);
    ASSERT_GE(top, 0);
    ASSERT_LT(bottom, frame.height);
    const int lineColor[3] = {FrameChannel(color.r), FrameChannel(color.g), FrameChannel(color.b)};
    const ColorRGBAf skyFront = DataFolderDemoFrame::SkyFront();
    const int sky[3] = {FrameChannel(skyFront.r), FrameChannel(skyFront.g), FrameChannel(skyFront.b)};
    int linePixels = 0, skyPixels = 0, wrong = 0;
    std::string firstWrong;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            if (cx >= cubeLeft && cx <= cubeRight && cy >= cubeTop && cy <= cubeBottom)
                continue;
            const float depth = inside(cx, cy);
            const int* want = depth >= kEdgeMargin ? lineColor : depth <= -kEdgeMargin && depth >= -kSkyReach ? sky : nullptr;
            if (want == nullptr)
                continue;
            (want == lineColor ? linePixels : skyPixels) += 1;
            const uint8_t* p = frame.At(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - want[c]) > 1)
                {
                    if (wrong++ == 0)
                        firstWrong = std::string(want == lineColor ? "line" : "sky beside the line") + " at " +
                                     std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                                     ": " + std::to_string(int(p[c])) + " for " + std::to_string(want[c]);
                    break;
                }
        }
    EXPECT_EQ(wrong, 0) << wrong << " pixels differ, the first: " << firstWrong;
    // The visible ends are several pixels high and many long, with sky all round.
    EXPECT_GT(linePixels, 100) << "line pixels checked";
    EXPECT_GT(skyPixels, 100) << "sky pixels checked";
}
// One glyph's FreeType image on the frame: its bitmap's first texel at
// (left, top), top row first, drawn in colour.
struct PlacedGlyph
{
    char character = 0;
    int left = 0, top = 0;
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;
    int colour[3] = {0, 0, 0};
};

// A face at a pixel size as the engine's fonts and the bitmap font writer
// size it (72 dpi); glyphs load unhinted, as they render them.
class SizedFreeTypeFace
{
public:
    SizedFreeTypeFace(const char* path, int size)
    {
        if (FT_Init_FreeType(&m_Library) != 0)
            m_Library = nullptr;
        else if (FT_New_Face(m_Library, path, 0, &m_Face) != 0 || FT_Set_Char_Size(m_Face, 0, size * 64, 72, 72) != 0)
            m_Face = nullptr;
    }
    ~SizedFreeTypeFace()
    {
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        if (m_Library != nullptr)
            FT_Done_FreeType(m_Library);
    }
    SizedFreeTypeFace(const SizedFreeTypeFace&) = delete;
    SizedFreeTypeFace& operator=(const SizedFreeTypeFace&) = delete;
    FT_Face face() const { return m_Face; }

    // The glyph slot of c, its bitmap in gray levels; null when FreeType fails.
    FT_GlyphSlot Load(char c) const
    {
        if (m_Face == nullptr || FT_Load_Char(m_Face, FT_ULong(c), FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            return nullptr;
        const FT_GlyphSlot slot = m_Face->glyph;
        return slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || slot->bitmap.rows == 0 ? slot : nullptr;
    }

    // The slot's image placed with its first texel at (left, top).
    static PlacedGlyph Place(char c, const FT_GlyphSlot slot, int left, int top, const int colour[3])
    {
        PlacedGlyph glyph;
        glyph.character = c;
        glyph.left = left;
        glyph.top = top;
        glyph.width = int(slot->bitmap.width);
        glyph.rows = int(slot->bitmap.rows);
        for (int r = 0; r < glyph.rows; ++r)
            for (int col = 0; col < glyph.width; ++col)
                glyph.coverage.push_back(slot->bitmap.buffer[r * slot->bitmap.pitch + col]);
        std::copy(colour, colour + 3, glyph.colour);
        return glyph;
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// Rounded to whole pixels as FreeType's own rounding macro does.
int RoundedPixels(long value26Dot6) { return int((value26Dot6 + 32) >> 6); }

// Every pixel of every glyph's bitmap shows the background blended toward the
// glyph's colour by FreeType's coverage c: background + (colour - background)
// * c / 255 (±1). Pixels that two glyphs' bitmaps share are left out. Returns
// the number of fully covered pixels checked.
int ExpectCoverageOver(const Frame& frame, const std::vector<PlacedGlyph>& glyphs, const uint8_t* background,
                       const char* what)
{
    const auto shared = [&glyphs](const PlacedGlyph& self, int x, int y) {
        for (const PlacedGlyph& other : glyphs)
            if (&other != &self && x >= other.left && x < other.left + other.width && y >= other.top &&
                y < other.top + other.rows)
                return true;
        return false;
    };
    int inked = 0;
    for (const PlacedGlyph& glyph : glyphs)
    {
        EXPECT_TRUE(glyph.left >= 0 && glyph.top >= 0 && glyph.left + glyph.width <= frame.width &&
                    glyph.top + glyph.rows <= frame.height)
            << what << " glyph '" << glyph.character << "' lies on the frame";
        if (glyph.left < 0 || glyph.top < 0 || glyph.left + glyph.width > frame.width || glyph.top + glyph.rows > frame.height)
            continue;
        for (int r = 0; r < glyph.rows; ++r)
            for (int col = 0; col < glyph.width; ++col)
            {
                const int x = glyph.left + col, y = glyph.top + r;
                if (shared(glyph, x, y))
                    continue;
                const int c = glyph.coverage[size_t(r * glyph.width + col)];
                inked += c == 255 ? 1 : 0;
                const uint8_t* p = frame.At(x, y);
                for (int channel = 0; channel < 3; ++channel)
                {
                    const float want = float(background[channel]) +
                                       float(glyph.colour[channel] - background[channel]) * float(c) / 255.0f;
                    EXPECT_NEAR(int(p[channel]), int(std::lround(want)), 1)
                        << what << " glyph '" << glyph.character << "' texel " << col << "," << r << " (coverage " << c
                        << ") at " << x << "," << y << " channel " << channel;
                }
            }
    }
    return inked;
}

// DemoGlyphText's line: "Qorta GUI" at 32 pixels in the built-in font, its
// top-left corner 40 pixels from the frame's left and top edges, in the
// colour (255, 224, 32); the pen moves by each glyph's rounded advance, and a
// glyph's top stands at the line's top + its bitmap's top - the font's ascent.
void ExpectDemoGlyphText(const Frame& frame)
{
    const char kText[] = "Qorta GUI";
    const int kSize = 32, kLeft = 40, kBelowTop = 40;
    const int kColour[3] = {255, 224, 32};

    SizedFreeTypeFace face(DataFolderBuiltinFont::kSource, kSize);
    ASSERT_NE(face.face(), nullptr);
    std::vector<PlacedGlyph> glyphs;
    float pen = 0.0f;
    for (const char* c = kText; *c != 0; ++c)
    {
        const FT_GlyphSlot slot = face.Load(*c);
        ASSERT_NE(slot, nullptr) << *c;
        glyphs.push_back(SizedFreeTypeFace::Place(*c, slot, kLeft + int(pen) + slot->bitmap_left,
                                                  kBelowTop + int(DataFolderBuiltinFont::kAscent) - slot->bitmap_top,
                                                  kColour));
        pen += std::floor(float(slot->advance.x) / 64.0f + 0.5f);
    }

    // The background beside the line is the sky.
    const uint8_t* sky = frame.At(kLeft / 2, kBelowTop + 10);
    ExpectFramePixel(frame, kLeft / 2, kBelowTop + 10, DataFolderDemoFrame::SkyFront(), "sky beside the glyph text");
    for (const PlacedGlyph& glyph : glyphs)
    {
        ASSERT_LE(glyph.left + glyph.width, frame.width / 2) << "the line stays in the upper-left part";
        ASSERT_LE(glyph.top + glyph.rows, frame.height / 10);
    }
    EXPECT_GT(ExpectCoverageOver(frame, glyphs, sky, "glyph text"), 100) << "the glyphs have solid parts";
}

// DemoMeshQuad's two squares of side 0.4 facing the camera, one at
// DataFolderMeshQuad::Position() (its renderer) and one 0.55 below it (drawn
// for the frame), each showing the 4 x 4 texture texel (i, j) = (40 + 64 i,
// 40 + 64 j, 255 - 32 (i + j)), i along x and j up, nearest-sampled and
// tinted by (1, 0.75, 0.5): the middle of each texel's area shows texel x tint.
void ExpectDemoMeshQuads(const Frame& frame)
{
    const float kSize = 0.4f;
    const float kTint[3] = {1.0f, 0.75f, 0.5f};
    for (const Vector3f& center : {DataFolderMeshQuad::Position(), DataFolderMeshQuad::Position() + Vector3f(0, -0.55f, 0)})
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
            {
                const Vector3f p = center + Vector3f((float(i) + 0.5f) * kSize / 4.0f - kSize * 0.5f,
                                                     (float(j) + 0.5f) * kSize / 4.0f - kSize * 0.5f, 0.0f);
                int x = 0, y = 0;
                ProjectToPixel(frame, p, x, y);
                ASSERT_GE(x, frame.width / 2) << "the squares lie in the right half";
                ASSERT_LT(x, frame.width);
                const float texel[3] = {float(40 + 64 * i) / 255.0f, float(40 + 64 * j) / 255.0f,
                                        float(255 - 32 * (i + j)) / 255.0f};
                const ColorRGBAf expected(texel[0] * kTint[0], texel[1] * kTint[1], texel[2] * kTint[2], 1.0f);
                const std::string what = "mesh quad at y " + std::to_string(center.y) + " texel " + std::to_string(i) +
                                         "," + std::to_string(j);
                ExpectFramePixel(frame, x, y, expected, what.c_str());
            }
}

// The ground's top (normal +y), right of the cube: a point found by following
// the light past a point of the cube's top face gets the ambient alone
// (shadow strength 1); a point whose way to the light is free gets the lit
// formula. Without shadows both get the lit formula.
void ExpectGroundInAndOutOfShadow(const Frame& frame, int tolerance, bool shadows = true)
{
    const Vector3f forward = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2);
    const Vector3f towardsLight = forward * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    const Vector3f cubeTop = DataFolderDemoFrame::CubePosition() + Vector3f(0.3f, 0.5f, 0.3f);
    const float groundY = DataFolderDemoFrame::GroundTop();
    const Vector3f shadowed = cubeTop + forward * ((groundY - cubeTop.y) / forward.y);
    const Vector3f lit(1.4f, groundY, 4.6f);
    ASSERT_TRUE(CubeShadows(shadowed + Vector3f(0, 0.001f, 0), forward));
    ASSERT_FALSE(CubeShadows(lit, forward));
    const float groundK = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(Vector3f(0, 1, 0), towardsLight));
    const ColorRGBAf groundLit(ambient + light.r * groundK, ambient + light.g * groundK, ambient + light.b * groundK, 1);
    const ColorRGBAf groundShadowed(ambient, ambient, ambient, 1.0f);
    const struct
    {
        Vector3f point;
        ColorRGBAf color;
        const char* what;
    } samples[] = {{shadowed, shadows ? groundShadowed : groundLit, "ground in the cube's shadow"},
                   {lit, groundLit, "lit ground"}};
    for (const auto& sample : samples)
    {
        int x = 0, y = 0;
        ProjectToPixel(frame, sample.point, x, y);
        ASSERT_GT(x, frame.width * 3 / 10) << sample.what;
        ASSERT_LT(x, frame.width) << sample.what;
        ASSERT_LT(y, frame.height) << sample.what;
        ExpectFramePixel(frame, x, y, sample.color, sample.what, tolerance);
    }
}

// One point or spot light's share at a point of a surface: colour x intensity
// x max(0, n·l) x the attenuation at the squared distance over the squared
// range, and for a spot light (pointing along +z, no cookie of its own) the
// default cookie's alpha at the point's place in the cone, in front only.
ColorRGBAf WallLightShare(const Vector3f& p, const Vector3f& n, const Vector3f& lightPosition, const ColorRGBAf& color,
                          float intensity, float range, bool spot)
{
    const Vector3f toLight = lightPosition - p;
    const float d2 = Dot(toLight, toLight);
    float k = intensity * std::max(0.0f, Dot(n, Normalize(toLight))) * LightAttenuationFalloff(d2 / (range * range));
    if (spot)
    {
        const Vector3f local = p - lightPosition;
        const float halfAngle = DataFolderLitWall::kSpotAngle * 0.5f * float(M_PI) / 180.0f;
        const float r = std::sqrt(local.x * local.x + local.y * local.y) / (local.z * std::tan(halfAngle));
        k *= local.z > 0.0f ? DataFolderSpotCookie::Alpha(r) : 0.0f;
    }
    return ColorRGBAf(color.r * k, color.g * k, color.b * k, 0.0f);
}

// Where the ray from a light through a caster's centre meets the wall's
// front face: a point in the caster's shadow.
Vector3f WallShadowPoint(const Vector3f& light, const Vector3f& caster, float frontZ)
{
    return light + (caster - light) * ((frontZ - light.z) / (caster.z - light.z));
}

// The lit wall through the pre-pass: ambient, the directional light and the
// point and spot lights' shares at points near the point light, at the spot
// light's axis and just outside its cone (where it adds nothing), and in each
// caster's shadow, found by tracing its light's ray past it, where that
// light adds nothing (strength 1). Every point's way to the camera is clear,
// and its way to each light is blocked exactly where it is meant to be.
void ExpectLitWall(const Frame& frame, int tolerance)
{
    const Vector3f n(0, 0, -1);
    const float frontZ = DataFolderLitWall::WallCenter().z - DataFolderLitWall::WallScale().z * 0.5f;
    const Vector3f forward = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2);
    const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(n, forward * -1.0f));
    const ColorRGBAf sun = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    const Vector3f spot = DataFolderLitWall::SpotPosition(), point = DataFolderLitWall::PointPosition();
    const Vector3f pointCaster = DataFolderLitWall::PointCasterPosition(), spotCaster = DataFolderLitWall::SpotCasterPosition();
    const float pointSide = DataFolderLitWall::kPointCasterSize, spotSide = DataFolderLitWall::kSpotCasterSize;
    const struct
    {
        Vector3f p;
        const char* what;
        bool outsideCone;
        bool pointShadowed;
        bool spotShadowed;
    } samples[] = {{Vector3f(point.x, point.y, frontZ), "wall nearest the point light", false, false, false},
                   {Vector3f(point.x - 0.3f, point.y + 0.3f, frontZ), "wall beside the point light", false, false, false},
                   {Vector3f(spot.x, spot.y, frontZ), "wall on the spot light's axis", false, false, false},
                   {Vector3f(spot.x - 0.65f, spot.y + 0.45f, frontZ), "wall outside the spot light's cone", true, false,
                    false},
                   {WallShadowPoint(point, pointCaster, frontZ), "wall in the point light's shadow", false, true, false},
                   {WallShadowPoint(spot, spotCaster, frontZ), "wall in the spot light's shadow", false, false, true}};
    for (const auto& sample : samples)
    {
        for (const auto& [centre, side] : {std::pair{pointCaster, pointSide}, std::pair{spotCaster, spotSide}})
        {
            ASSERT_FALSE(SegmentMeetsBox(sample.p, Vector3f(0, 0, 0), centre, side)) << sample.what << " is seen";
            ASSERT_FALSE(SegmentMeetsBox(sample.p, sample.p - forward * 100.0f, centre, side))
                << sample.what << " is clear of the directional light's shadows";
        }
        ASSERT_EQ(SegmentMeetsBox(sample.p, point, pointCaster, pointSide), sample.pointShadowed) << sample.what;
        ASSERT_EQ(SegmentMeetsBox(sample.p, spot, spotCaster, spotSide), sample.spotShadowed) << sample.what;
        ASSERT_FALSE(SegmentMeetsBox(sample.p, point, spotCaster, spotSide)) << sample.what;
        ASSERT_FALSE(SegmentMeetsBox(sample.p, spot, pointCaster, pointSide)) << sample.what;
        ColorRGBAf p = WallLightShare(sample.p, n, point, DataFolderLitWall::PointColor(),
                                      DataFolderLitWall::kPointIntensity, DataFolderLitWall::kPointRange, false);
        ColorRGBAf s = WallLightShare(sample.p, n, spot, DataFolderLitWall::SpotColor(),
                                      DataFolderLitWall::kSpotIntensity, DataFolderLitWall::kSpotRange, true);
        if (sample.outsideCone)
            EXPECT_EQ(s.r + s.g + s.b, 0.0f) << sample.what;
        else
            EXPECT_GT(p.r + p.g + p.b + s.r + s.g + s.b, 0.1f) << sample.what;
        // The shadowed light must have something to take away.
        if (sample.pointShadowed)
        {
            EXPECT_GT(p.r, 0.15f) << sample.what;
            p = ColorRGBAf(0, 0, 0, 0);
        }
        if (sample.spotShadowed)
        {
            EXPECT_GT(s.b, 0.15f) << sample.what;
            s = ColorRGBAf(0, 0, 0, 0);
        }
        const ColorRGBAf expected(ambient + sun.r * k + p.r + s.r, ambient + sun.g * k + p.g + s.g,
                                  ambient + sun.b * k + p.b + s.b, 1.0f);
        int x = 0, y = 0;
        ProjectToPixel(frame, sample.p, x, y);
        ASSERT_GE(x, 0) << sample.what;
        ASSERT_LT(y, frame.height) << sample.what;
        ExpectFramePixel(frame, x, y, expected, sample.what, tolerance);
    }
}
// The UI root's soft-clipped panel (DataFolderUiPanel): below the screen root
// one unit is one pixel (root scale 2 / h seen by an orthographic camera of
// size 1), so a pixel's centre lies at root point (x + 0.5 - w / 2, h / 2 -
// y - 0.5). In the widget's rectangle the nine-slice frame maps its borders
// one texel a pixel and stretches its centre texels evenly; the texel is
// sampled nearest. The panel's right edge at clip x + width / 2 lets the
// texel through fully up to the feather's width before it, blends it with the
// sky by the soft edge's ramp (half at feather / 2), and leaves the sky beyond.
void ExpectDemoUiPanel(const Frame& frame)
{
    using UI = DataFolderUiPanel;
    ASSERT_EQ(frame.width % 2, 0);
    ASSERT_EQ(frame.height % 2, 0);
    ASSERT_GE(frame.height, UI::kHeightFloor) << "the virtual height is the screen's";
    ASSERT_LE(frame.height, UI::kHeightCeiling);
    const float panelX = UI::PanelPosition().x, panelY = UI::PanelPosition().y;
    const float x0 = panelX + UI::SpritePosition().x - UI::kSpriteWidth * 0.5f;
    const float y0 = panelY + UI::SpritePosition().y - UI::kSpriteHeight * 0.5f;
    const float edge = panelX + UI::kClipX + UI::kClipWidth * 0.5f;
    ASSERT_LT(edge, x0 + UI::kSpriteWidth) << "the panel's edge cuts the widget";
    const int b = UI::kBorder;
    // Texel index along one side: borders one texel a unit, the centre stretched.
    auto slice = [b](float along, int drawn, int texels) {
        const int inner = texels - 2 * b, stretched = drawn - 2 * b;
        if (along < b)
            return int(std::floor(along));
        if (along >= drawn - b)
            return texels - b + int(std::floor(along - (drawn - b)));
        return b + int(std::floor((along - b) * inner / stretched));
    };
    const ColorRGBAf sky = DataFolderDemoFrame::SkyFront();
    const int frameBottomRow = UI::kAtlasHeight - (UI::kFrameY + UI::kFrameHeight);
    int checked = 0, blended = 0, halfway = 0;
    for (int py = int(y0) - 2; py < int(y0) + UI::kSpriteHeight + 2; ++py)
        for (int px = int(x0) - 2; px < int(edge) + 4; ++px)
        {
            // Root point of the pixel's centre, and the pixel itself.
            const float rx = float(px) + 0.5f, ry = float(py) + 0.5f;
            const int sx = frame.width / 2 + px, sy = frame.height / 2 - py - 1;
            const std::string where = "UI pixel at root " + std::to_string(rx) + "," + std::to_string(ry);
            const bool inWidget = rx > x0 && rx < x0 + UI::kSpriteWidth && ry > y0 && ry < y0 + UI::kSpriteHeight;
            const float alpha = std::clamp((edge - rx) / UI::kFeather, 0.0f, 1.0f);
            if (!inWidget || alpha == 0.0f)
            {
                ExpectFramePixel(frame, sx, sy, sky, (where + ": sky").c_str(), 1);
                continue;
            }
            uint8_t texel[4];
            UI::Texel(UI::kFrameX + slice(rx - x0, UI::kSpriteWidth, UI::kFrameWidth),
                      frameBottomRow + slice(ry - y0, UI::kSpriteHeight, UI::kFrameHeight), texel);
            const ColorRGBAf t(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1.0f);
            const ColorRGBAf expected(t.r * alpha + sky.r * (1 - alpha), t.g * alpha + sky.g * (1 - alpha),
                                      t.b * alpha + sky.b * (1 - alpha), 1.0f);
            ExpectFramePixel(frame, sx, sy, expected, where.c_str(), alpha == 1.0f ? 1 : 2);
            ++checked;
            blended += alpha < 1.0f ? 1 : 0;
            halfway += alpha == 0.5f ? 1 : 0;
        }
    EXPECT_EQ(halfway, UI::kSpriteHeight) << "one column at feather / 2 inside the edge";
    EXPECT_GT(blended, int(UI::kFeather) * UI::kSpriteHeight / 2);
    EXPECT_GT(checked, 1000);
}

// A square sprite widget of the button demo (DataFolderUiButton) drawn
// `drawn` pixels wide round a root point: its atlas cell of kSpriteTexels
// texels a side stretched evenly and sampled nearest, times the tint, and
// the sky in a two-pixel ring round it.
void ExpectDemoSpriteSquare(const Frame& frame, const Vector3f& centre, int drawn, int cellX, int cellY,
                            const ColorRGBAf& tint, const char* what)
{
    using UI = DataFolderUiPanel;
    const int n = DataFolderUiButton::kSpriteTexels;
    const float x0 = centre.x - drawn * 0.5f, y0 = centre.y - drawn * 0.5f;
    int checked = 0;
    for (int py = int(y0) - 2; py < int(y0) + drawn + 2; ++py)
        for (int px = int(x0) - 2; px < int(x0) + drawn + 2; ++px)
        {
            const float rx = float(px) + 0.5f, ry = float(py) + 0.5f;
            const int sx = frame.width / 2 + px, sy = frame.height / 2 - py - 1;
            const std::string where = std::string(what) + " at root " + std::to_string(rx) + "," + std::to_string(ry);
            if (rx < x0 || rx > x0 + drawn || ry < y0 || ry > y0 + drawn)
            {
                ExpectFramePixel(frame, sx, sy, DataFolderDemoFrame::SkyFront(), (where + ": sky").c_str(), 1);
                continue;
            }
            // Cells are counted from the atlas's top; its rows from the bottom.
            const int column = cellX + int(std::floor((rx - x0) * n / drawn));
            const int rowFromTop = int(std::floor((y0 + drawn - ry) * n / drawn));
            uint8_t texel[4];
            UI::Texel(column, UI::kAtlasHeight - 1 - (cellY + rowFromTop), texel);
            const ColorRGBAf expected(texel[0] / 255.0f * tint.r, texel[1] / 255.0f * tint.g, texel[2] / 255.0f * tint.b, 1.0f);
            ExpectFramePixel(frame, sx, sy, expected, where.c_str(), 1);
            ++checked;
        }
    EXPECT_EQ(checked, drawn * drawn) << what;
}

// The UI root's labels (DataFolderUiLabels), placed by the kit's pen and
// alignment rules from FreeType's own metrics. Root point (x, y) is the
// corner of pixel (width / 2 + x, height / 2 - y), so whole-unit quads cover
// whole pixels texel for texel.
// - The bitmap label's pen starts at its top-left corner and moves by the
//   kerning with the previous character and the rounded advance; a glyph's
//   image starts kerning + bitmap left right of the pen and the ascender -
//   bitmap top below the line's top.
// - The dynamic label wraps at the space before the first word that takes the
//   pen past its width; each line is centred in it ((width - line) / 2, half a
//   pixel more when that and the width differ in parity), the block moved left
//   by half the width, lines one font size apart. A glyph's top stands
//   bitmap top - shift above its line's top, the shift centring the font's ')'
//   on the line: round((bottom + size + top) / 2), to even, of that glyph.
// Codes are not drawn; a colour code colours what follows until "[-]".
std::vector<PlacedGlyph> DemoUiLabelGlyphs(const Frame& frame)
{
    using L = DataFolderUiLabels;
    std::vector<PlacedGlyph> glyphs;
    const int cx = frame.width / 2, cy = frame.height / 2;
    {
        SizedFreeTypeFace face(L::kFontSource, L::kBitmapSize);
        EXPECT_NE(face.face(), nullptr);
        if (face.face() == nullptr)
            return glyphs;
        const ColorRGBAf c = L::BitmapColour();
        const int colour[3] = {FrameChannel(c.r), FrameChannel(c.g), FrameChannel(c.b)};
        const int ascender = RoundedPixels(face.face()->size->metrics.ascender);
        const int left = cx + int(L::BitmapTopLeft().x), top = cy - int(L::BitmapTopLeft().y);
        int pen = 0;
        FT_UInt previous = 0;
        for (const char* ch = L::kBitmapText; *ch != 0; ++ch)
        {
            const FT_UInt index = FT_Get_Char_Index(face.face(), FT_ULong(*ch));
            int kerning = 0;
            FT_Vector delta;
            if (previous != 0 && FT_HAS_KERNING(face.face()) &&
                FT_Get_Kerning(face.face(), previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                kerning = RoundedPixels(delta.x);
            const FT_GlyphSlot slot = face.Load(*ch);
            EXPECT_NE(slot, nullptr) << *ch;
            if (slot == nullptr)
                return glyphs;
            glyphs.push_back(SizedFreeTypeFace::Place(*ch, slot, left + pen + kerning + slot->bitmap_left,
                                                      top + ascender - slot->bitmap_top, colour));
            pen += kerning + RoundedPixels(slot->advance.x);
            previous = index;
        }
    }

    SizedFreeTypeFace face(DataFolderBuiltinFont::kSource, L::kDynamicSize);
    EXPECT_NE(face.face(), nullptr);
    if (face.face() == nullptr)
        return glyphs;
    struct Shown
    {
        char ch;
        int colour[3];
        int advance;
    };
    const int white[3] = {255, 255, 255};
    const int gold[3] = {int(L::kDynamicCodeColour >> 16), int((L::kDynamicCodeColour >> 8) & 0xff),
                         int(L::kDynamicCodeColour & 0xff)};
    std::vector<Shown> shown;
    const int* colour = white;
    const std::string text = L::kDynamicText;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 3, "[-]") == 0)
        {
            colour = white;
            i += 2;
            continue;
        }
        if (text[i] == '[' && i + 7 < text.size() && text[i + 7] == ']')
        {
            EXPECT_EQ(std::stoul(text.substr(i + 1, 6), nullptr, 16), L::kDynamicCodeColour);
            colour = gold;
            i += 7;
            continue;
        }
        const FT_GlyphSlot slot = face.Load(text[i]);
        EXPECT_NE(slot, nullptr) << text[i];
        if (slot == nullptr)
            return glyphs;
        shown.push_back(Shown{text[i], {colour[0], colour[1], colour[2]}, RoundedPixels(slot->advance.x)});
    }
    // Lines as [first, end) ranges of the shown characters, the break space left out.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0, lastSpace = std::string::npos;
    int width = 0;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        width += shown[i].advance;
        if (width > L::kDynamicWidth)
        {
            const size_t at = shown[i].ch == ' ' ? i : lastSpace;
            EXPECT_NE(at, std::string::npos) << "a word wider than the label";
            if (at == std::string::npos)
                return glyphs;
            lines.emplace_back(start, at);
            start = at + 1;
            lastSpace = std::string::npos;
            width = 0;
            i = at;
            continue;
        }
        if (shown[i].ch == ' ')
            lastSpace = i;
    }
    lines.emplace_back(start, shown.size());
    EXPECT_EQ(lines.size(), 2u) << "the dynamic label wraps into two lines";

    const FT_GlyphSlot probe = face.Load(')');
    EXPECT_NE(probe, nullptr);
    if (probe == nullptr)
        return glyphs;
    const float probeTop = float(probe->bitmap_top), probeBottom = probeTop - float(probe->bitmap.rows);
    const int shift = int(std::nearbyint(probeBottom + (float(L::kDynamicSize) - probeBottom + probeTop) * 0.5f));
    const int blockLeft = cx + int(L::DynamicTop().x) - L::kDynamicWidth / 2;
    for (size_t line = 0; line < lines.size(); ++line)
    {
        int lineWidth = 0;
        for (size_t i = lines[line].first; i < lines[line].second; ++i)
            lineWidth += shown[i].advance;
        const int diff = L::kDynamicWidth - lineWidth;
        float room = float(diff) * 0.5f;
        if ((diff & 1) != (L::kDynamicWidth & 1))
            room += 0.5f;
        EXPECT_EQ(room, std::floor(room)) << "centred lines stay on whole pixels";
        int pen = blockLeft + int(room);
        const int lineTop = cy - int(L::DynamicTop().y) + int(line) * L::kDynamicSize;
        for (size_t i = lines[line].first; i < lines[line].second; ++i)
        {
            const FT_GlyphSlot slot = face.Load(shown[i].ch);
            if (slot->bitmap.rows != 0)
                glyphs.push_back(SizedFreeTypeFace::Place(shown[i].ch, slot, pen + slot->bitmap_left,
                                                          lineTop + shift - slot->bitmap_top, shown[i].colour));
            pen += shown[i].advance;
        }
    }
    return glyphs;
}

// Each glyph of both labels shows its coverage over the sky, and the sky
// stays round the glyphs in the labels' region, two pixels wider.
void ExpectDemoUiLabels(const Frame& frame)
{
    const std::vector<PlacedGlyph> glyphs = DemoUiLabelGlyphs(frame);
    ASSERT_FALSE(glyphs.empty());
    int left = frame.width, top = frame.height, right = 0, bottom = 0;
    for (const PlacedGlyph& g : glyphs)
    {
        left = std::min(left, g.left - 2);
        top = std::min(top, g.top - 2);
        right = std::max(right, g.left + g.width + 2);
        bottom = std::max(bottom, g.top + g.rows + 2);
    }
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    ASSERT_LE(right, frame.width);
    ASSERT_LE(bottom, frame.height);
    ExpectFramePixel(frame, left, top, DataFolderDemoFrame::SkyFront(), "sky beside the UI labels", 1);
    const uint8_t* sky = frame.At(left, top);
    EXPECT_GT(ExpectCoverageOver(frame, glyphs, sky, "UI label"), 100) << "the glyphs have solid parts";
    int skyPixels = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            bool inGlyph = false;
            for (const PlacedGlyph& g : glyphs)
                inGlyph = inGlyph || (x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.rows);
            if (inGlyph)
                continue;
            ++skyPixels;
            const uint8_t* p = frame.At(x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(int(p[c]), int(sky[c]), 1) << "sky between the UI labels' glyphs at " << x << "," << y;
        }
    EXPECT_GT(skyPixels, 1000);
}
} // namespace

// Each OpenGL ES device draws the same frame.
// The demo canvas's quads over the sky: the red one where the green one
// does not cover it, the green one where both lie, and the blue one under its
// group, blended over the sky at the group alpha quantised to 128/255.
void ExpectDemoCanvas(const Frame& frame)
{
    using Canvas = DataFolderDemoCanvas;
    // Pixel (dx, dy) from the quad's top left, in the frame's top-down rows.
    auto at = [&](const Canvas::Quad& q, int dx, int dy, int& x, int& y) {
        x = frame.width / 2 + int(q.x) + dx;
        y = frame.height / 2 - int(q.y + q.height) + dy;
    };
    auto colour = [](const Canvas::Quad& q) { return ColorRGBAf(q.r / 255.0f, q.g / 255.0f, q.b / 255.0f, 1.0f); };
    int x = 0, y = 0;
    at(Canvas::kRed, 5, 5, x, y);
    ExpectFramePixel(frame, x, y, colour(Canvas::kRed), "red canvas quad");
    at(Canvas::kGreen, 5, 5, x, y); // inside the red quad too
    ExpectFramePixel(frame, x, y, colour(Canvas::kGreen), "green over red");
    at(Canvas::kGreen, int(Canvas::kGreen.width) - 5, int(Canvas::kGreen.height) - 5, x, y);
    ExpectFramePixel(frame, x, y, colour(Canvas::kGreen), "green alone");
    const ColorRGBAf sky = DataFolderDemoFrame::SkyFront();
    const float a = 128.0f / 255.0f;
    const ColorRGBAf blue = colour(Canvas::kBlue);
    at(Canvas::kBlue, int(Canvas::kBlue.width) / 2, int(Canvas::kBlue.height) / 2, x, y);
    ExpectFramePixel(frame, x, y,
                     ColorRGBAf(sky.r + (blue.r - sky.r) * a, sky.g + (blue.g - sky.g) * a, sky.b + (blue.b - sky.b) * a, 1.0f),
                     "faded blue", 3);
    at(Canvas::kBlue, int(Canvas::kBlue.width) / 2, int(Canvas::kBlue.height) + 10, x, y); // below it
    ExpectFramePixel(frame, x, y, sky, "sky under the canvas quads");
}

// The ray from the demo's main camera through the centre of pixel (x, y),
// as a unit direction (the inverse of ProjectToScreen).
Vector3f PixelRay(const Frame& frame, int x, int y)
{
    const float tanHalf = std::tan(30.0f * float(M_PI) / 180.0f);
    const float aspect = float(frame.width) / float(frame.height);
    const float ndcX = (float(x) + 0.5f) / float(frame.width) * 2.0f - 1.0f;
    const float ndcY = 1.0f - (float(y) + 0.5f) / float(frame.height) * 2.0f;
    return Normalize(Vector3f(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f));
}

// The primitive sphere at rest on its ledge (DataFolderPrimitiveSphere): the
// ray through a pixel's centre first meets the sphere of radius r = kDiameter
// / 2 about c = RestingCenter() at p, where the default diffuse material's
// white is lit as the cube is, at the sphere's normal n = (p - c) / r:
// ambient plus the light's colour times intensity times max(0, n·l). (The
// mesh's vertices lie on that sphere and are lit so; the colours blended
// across its small triangles stay within a level of it.) The contact leaves
// the centre within kSettle of its place, so a pixel may show what the sphere
// would give it anywhere in between. Left out: pixels whose ray passes within
// 3 pixels of the rim, where n·l is between 0 and 0.3 (a shadow map's bias
// may shade the lit side's edge there) and where the ledge's front edge may
// stand in front. Pixels whose ray passes 2 to 5 pixels outside the rim,
// above the ledge, show the sky.
void ExpectPrimitiveSphereAtRest(const Frame& frame)
{
    using S = DataFolderPrimitiveSphere;
    const float kSettle = 0.004f;
    const float r = S::kDiameter * 0.5f;
    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    const float pixelsPerRadian = float(frame.height) * 0.5f / std::tan(30.0f * float(M_PI) / 180.0f);
    // The ledge's front top edge: rows from there down may show the ledge.
    float edgeX = 0.0f, edgeY = 0.0f;
    ProjectToScreen(frame, Vector3f(S::LedgePosition().x, S::LedgeTop(), S::LedgePosition().z - S::LedgeScale().z * 0.5f),
                    edgeX, edgeY);
    const int lastRow = int(std::floor(edgeY)) - 2;

    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    ProjectToScreen(frame, S::RestingCenter() + Vector3f(-2.0f * r, 2.0f * r, 0.0f), left, top);
    ProjectToScreen(frame, S::RestingCenter() + Vector3f(2.0f * r, -2.0f * r, 0.0f), right, bottom);
    ASSERT_GE(int(left), 0);
    ASSERT_LT(int(right), frame.width);
    ASSERT_GE(int(top), 0);
    const int skyColour[3] = {FrameChannel(DataFolderDemoFrame::SkyFront().r), FrameChannel(DataFolderDemoFrame::SkyFront().g),
                              FrameChannel(DataFolderDemoFrame::SkyFront().b)};
    int spherePixels = 0, skyPixels = 0, wrong = 0;
    std::string firstWrong;
    for (int y = int(top); y <= std::min(lastRow, int(bottom)); ++y)
        for (int x = int(left); x <= int(right); ++x)
        {
            const Vector3f d = PixelRay(frame, x, y);
            // The colour's range over the centre's settled places, and the
            // ray's nearest and farthest pass outside the rim in pixels.
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            float nearestPass = 1e30f, farthestPass = -1e30f;
            bool skipped = false;
            for (const float dy : {-kSettle, 0.0f, kSettle})
            {
                const Vector3f c = S::RestingCenter() + Vector3f(0.0f, dy, 0.0f);
                const float along = Dot(d, c);
                const float miss = std::sqrt(std::max(0.0f, Dot(c, c) - along * along));
                const float pass = (miss - r) / along * pixelsPerRadian;
                nearestPass = std::min(nearestPass, pass);
                farthestPass = std::max(farthestPass, pass);
                if (pass > -3.0f)
                    continue;
                const Vector3f p = d * (along - std::sqrt(r * r - miss * miss));
                const float nDotL = Dot((p - c) / r, towardsLight);
                skipped = skipped || (nDotL > 0.0f && nDotL < 0.3f);
                const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, nDotL);
                const int want[3] = {FrameChannel(ambient + light.r * k), FrameChannel(ambient + light.g * k),
                                     FrameChannel(ambient + light.b * k)};
                for (int channel = 0; channel < 3; ++channel)
                {
                    lo[channel] = std::min(lo[channel], want[channel]);
                    hi[channel] = std::max(hi[channel], want[channel]);
                }
            }
            const bool sphere = farthestPass <= -3.0f && !skipped;
            const bool sky = nearestPass >= 2.0f && farthestPass <= 5.0f;
            if (!sphere && !sky)
                continue;
            (sphere ? spherePixels : skyPixels) += 1;
            const uint8_t* pixel = frame.At(x, y);
            for (int channel = 0; channel < 3; ++channel)
            {
                const int want0 = sphere ? lo[channel] - 2 : skyColour[channel] - 1;
                const int want1 = sphere ? hi[channel] + 2 : skyColour[channel] + 1;
                if (int(pixel[channel]) >= want0 && int(pixel[channel]) <= want1)
                    continue;
                if (wrong++ == 0)
                    firstWrong = std::string(sphere ? "sphere" : "sky beside the sphere") + " at " + std::to_string(x) +
                                 "," + std::to_string(y) + " channel " + std::to_string(channel) + ": " +
                                 std::to_string(int(pixel[channel])) + " outside " + std::to_string(want0) + ".." +
                                 std::to_string(want1);
                break;
            }
        }
    EXPECT_EQ(wrong, 0) << wrong << " pixels differ, the first: " << firstWrong;
    // The sphere is some 60 pixels across; the sky ring runs round its upper part.
    EXPECT_GT(spherePixels, 1000) << "sphere pixels checked";
    EXPECT_GT(skyPixels, 300) << "sky pixels checked";
}

class DemoFrameMesaTest : public ::testing::TestWithParam<int>
{
};

TEST_P(DemoFrameMesaTest, TheLitCubeStandsBeforeTheSky)
{
    Frame frame;
    RenderDemoFrame({}, GetParam(), frame);
    if (HasFatalFailure())
        return;

    const ColorRGBAf face = ExpectSkyAndCubeFace(frame, 2);
    ExpectGroundInAndOutOfShadow(frame, 2);

    // Without the game's scripts the line keeps its stored red.
    ExpectDemoLine(frame, ColorRGBAf(1, 0, 0, 1));

    // The cube again, on the quad that shows the cube camera's render
    // texture: that camera also looks along +z from the origin, so the middle
    // of its image is the same front face, and the quad's corners show the sky.
    const Vector3f quad = DataFolderCubeView::QuadCenter();
    const float half = DataFolderCubeView::kQuadSize * 0.5f;
    int left = 0, top = 0, right = 0, bottom = 0;
    ProjectToPixel(frame, Vector3f(quad.x - half, quad.y + half, quad.z), left, top);
    ProjectToPixel(frame, Vector3f(quad.x + half, quad.y - half, quad.z), right, bottom);
    ASSERT_LT(right, frame.width / 4) << "the quad lies in the left quarter";
    ASSERT_GT(top, frame.height / 2) << "and in the lower half";
    const int qx = (left + right) / 2, qy = (top + bottom) / 2;
    const int reach = (right - left) / 8;
    for (int dx : {-reach, 0, reach})
        for (int dy : {-reach, 0, reach})
            ExpectFramePixel(frame, qx + dx, qy + dy, face, "cube front face on the quad");
    const int inset = (right - left) / 20 + 1;
    ExpectFramePixel(frame, left + inset, top + inset, DataFolderDemoFrame::SkyFront(), "sky on the quad");
}

// The door on its hinge (DataFolderDoor), pushed over by the falling box,
// rests on its 90 degree limit once it has settled: its front face's middle
// line runs right from the pivot (kTilt below level), and the sky shows where
// it stood and halfway, where the first frame shows the standing door. Every
// frame is a sixtieth of a second of game time, so frame 180 comes 3 s after
// the start whatever the machine's speed; the leaning door falls and settles
// in under a second. Each point on the door lies on its middle line, 0.09 m
// (3.5 pixels, far back) from its edges: a few degrees of give in the limit
// under the box move the face by less.
TEST_P(DemoFrameMesaTest, TheDoorLiesOpenOnItsHingeLimit)
{
    using D = DataFolderDoor;
    TemporaryFolder frames;
    RunDemoPlayer({}, GetParam(), -1, "-frames 180 -capture-frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    Frame first, frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00000.png", first));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00180.png", frame));
    const Vector3f pivot = D::Pivot();
    const float front = pivot.z - D::DoorSize().z * 0.5f;
    int x = 0, y = 0;
    for (float reach : {0.2f, 0.45f})
    {
        const Vector3f p = pivot + D::Along(D::kTilt) * reach;
        ProjectToPixel(first, Vector3f(p.x, p.y, front), x, y);
        ExpectFramePixel(first, x, y, LitFrontFace(), "the standing door's front face", 3);
    }
    // The open door reaches right of the pivot, turned by the limit from its
    // leaning start.
    for (float reach : {0.15f, 0.3f, 0.45f})
    {
        const Vector3f p = pivot + D::Along(D::kTilt + D::kLimit) * reach;
        ProjectToPixel(frame, Vector3f(p.x, p.y, front), x, y);
        ExpectFramePixel(frame, x, y, LitFrontFace(), "the open door's front face", 3);
    }
    const ColorRGBAf sky = DataFolderDemoFrame::SkyFront();
    for (const Vector3f& offset : {D::Along(D::kTilt) * 0.45f, D::Along(D::kTilt) * 0.6f, D::Along(D::kTilt + 30.0f) * 0.6f})
    {
        const Vector3f p = pivot + offset;
        ProjectToPixel(frame, Vector3f(p.x, p.y, front), x, y);
        ExpectFramePixel(frame, x, y, sky, "sky where the door stood");
    }
}

// With the demo's scripts, DemoBoundMembers turns the line orange at start:
// the stored colour bytes (255, 128, 0) reach the screen unlit. Its main
// camera draws the GL triangle and the glyph text after the scene, and
// DemoMeshQuad shows its tinted texture on two squares, and the UI root its
// panel's clipped sprite.
TEST_P(DemoFrameMesaTest, TheScriptedLineIsOrange)
{
    Frame frame;
    RenderDemoFrame({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), frame);
    if (HasFatalFailure())
        return;
    ExpectDemoLine(frame, ColorRGBAf(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    ExpectDemoTriangle(frame);
    ExpectDemoGlyphText(frame);
    ExpectDemoMeshQuads(frame);
    ExpectDemoUiPanel(frame);
    ExpectDemoCanvas(frame);
}

// The tour asks for a screenshot of the engine's frame 30, its last frame of
// the title scene: the file in the documents folder holds the very pixels the
// player wrote for that frame. The written frames are numbered from the first
// present, and the engine's frame count runs two ahead of that number, so
// frame 30 is "frame00028.png".
TEST_P(DemoFrameMesaTest, TheTourCapturesFrame30AsTheFrameWrittenThere)
{
    TemporaryFolder frames, root;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 32", frames.Path(), 1, false, root.Path());
    if (HasFatalFailure())
        return;
    Frame shot, written;
    ASSERT_TRUE(ReadPlayerFrame(root.Path() + "/Documents/demo-frame30.png", shot));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", written));
    ASSERT_EQ(written.width, shot.width);
    ASSERT_EQ(written.height, shot.height);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (memcmp(shot.At(x, y), written.At(x, y), 3) != 0)
                ++differing;
    EXPECT_EQ(0, differing) << "of " << shot.width * shot.height << " pixels";
    ExpectFramePixel(shot, 4, 4, DataFolderDemoFrame::SkyFront(), "the title scene's sky");
}

// A scripted finger on the demo's push button (DataFolderUiButton) through the
// UI camera: while it is held the button shows its pushed sprite in the push
// button's default pushed colour (183, 163, 123) / 255, tinted at once, and
// the grower keeps its size; after the release the click has played the
// scale tween (kGrowSeconds of game time, a frame a sixtieth of a second, so
// 6 of the 16 frames after the release whatever the machine's speed), and the
// grower covers its doubled square. The player's screen is 320 x 568 points
// at 2 pixels a point, one root point a pixel.
TEST_P(DemoFrameMesaTest, AScriptedTapPressesTheButtonAndGrowsTheOtherWidget)
{
    using B = DataFolderUiButton;
    const float kPointsWide = 320.0f, kPointsHigh = 568.0f, kScale = 2.0f;
    const Vector3f button = B::ButtonPosition();
    const float vx = (button.x + kPointsWide * kScale / 2) / kScale;
    const float vy = (kPointsHigh * kScale / 2 - button.y) / kScale;
    TemporaryFolder frames, script;
    // The title scene's tour leaves after 30 frames: press at 5, let go at 12.
    const std::string touches = script.Path() + "/tap.txt";
    {
        FILE* file = fopen(touches.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fprintf(file, "5 0 began %g %g\n12 0 ended %g %g\n", vx, vy, vx, vy);
        fclose(file);
    }
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 28 -capture-frame-rate 60 -touch-script '" + touches + "'", frames.Path());
    if (HasFatalFailure())
        return;
    Frame held, after;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00009.png", held));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", after));
    ASSERT_EQ(held.width, int(kPointsWide * kScale));
    ASSERT_EQ(held.height, int(kPointsHigh * kScale));

    const ColorRGBAf pushed(183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1.0f), white(1, 1, 1, 1);
    ExpectDemoSpriteSquare(held, button, B::kButtonSize, B::kPushedX, B::kPushedY, pushed, "held button");
    ExpectDemoSpriteSquare(held, B::GrowerPosition(), B::kGrowerSize, B::kGrowerX, B::kGrowerY, white, "grower before");
    ExpectDemoSpriteSquare(after, button, B::kButtonSize, B::kIdleX, B::kIdleY, white, "released button");
    ExpectDemoSpriteSquare(after, B::GrowerPosition(), int(B::kGrowerSize * B::kGrowTo), B::kGrowerX, B::kGrowerY,
                           white, "grown grower");
}

// The pixel of root point (x, y) (the corner of frame pixel (width / 2 + x,
// height / 2 - y)) in a demo sprite drawn over rect (x0, y0, x1, y1): its
// atlas cell of DataFolderUiScroll::kCell texels a side at (cellX, cellY) from
// the atlas's top, stretched over the rect and sampled nearest.
void ExpectCellAt(const Frame& frame, int x, int y, const float rect[4], int cellX, int cellY, const char* what)
{
    using UI = DataFolderUiPanel;
    const int n = DataFolderUiScroll::kCell;
    const float rx = float(x) + 0.5f, ry = float(y) + 0.5f;
    const int column = cellX + int(std::floor((rx - rect[0]) * n / (rect[2] - rect[0])));
    const int rowFromTop = int(std::floor((rect[3] - ry) * n / (rect[3] - rect[1])));
    uint8_t texel[4];
    UI::Texel(column, UI::kAtlasHeight - 1 - (cellY + rowFromTop), texel);
    const std::string where = std::string(what) + " at root " + std::to_string(x) + "," + std::to_string(y);
    ExpectFramePixel(frame, frame.width / 2 + x, frame.height / 2 - y - 1,
                     ColorRGBAf(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1.0f), where.c_str(), 1);
}

// The demo's scrolling view (DataFolderUiScroll) at scroll fraction f, its
// scroll bar's value: the fraction 0 puts the content's top at the view's top
// plus the feather (the soft edge may show content), so the rows sit kFeather
// lower than they were built, the fraction 1 its bottom at the view's bottom
// minus the feather, the shift in between linear in f. The bar's size is the
// inner view's share of the content, (height - 2 feather) / (rows x row
// height); its handle covers that share of the track, its top f x (1 - size)
// of the track below the track's top.
void ExpectScrollViewAt(const Frame& frame, float f)
{
    using U = DataFolderUiScroll;
    const Vector3f view = U::ViewPosition();
    const float top = view.y + U::kViewHeight / 2.0f, bottom = view.y - U::kViewHeight / 2.0f;
    const float left = view.x - U::kViewWidth / 2.0f, right = view.x + U::kViewWidth / 2.0f;
    const float shift = -U::kFeather + f * (U::kRows * U::kRowHeight - U::kViewHeight + 2 * U::kFeather);
    for (int i = 0; i < U::kRows; ++i)
    {
        const float rowTop = top + shift - U::kRowHeight * i, rowBottom = rowTop - U::kRowHeight;
        const float rect[4] = {left, rowBottom, right, rowTop};
        const float centre = (rowTop + rowBottom) / 2;
        // Inside the soft edge only, two units either side of the row's middle (where its texel rows meet).
        for (float dy : {-2.0f, 2.0f})
            for (float rx : {left + U::kFeather + 6, right - U::kFeather - 6})
            {
                const float ry = centre + dy;
                if (ry < bottom + U::kFeather + 1 || ry > top - U::kFeather - 1)
                    continue;
                ExpectCellAt(frame, int(std::floor(rx)), int(std::floor(ry)), rect, U::RowTexelX(i), U::kTexelY, "row");
            }
    }

    const float barSize = (U::kViewHeight - 2 * U::kFeather) / float(U::kRows * U::kRowHeight);
    const Vector3f bar = U::BarPosition();
    const float barLeft = bar.x - U::kBarWidth / 2.0f, barRight = bar.x + U::kBarWidth / 2.0f;
    const float barTop = bar.y + U::kViewHeight / 2.0f, barBottom = bar.y - U::kViewHeight / 2.0f;
    const float handleTop = barTop - f * (1 - barSize) * U::kViewHeight;
    const float handleBottom = handleTop - barSize * U::kViewHeight;
    const float handle[4] = {barLeft, handleBottom, barRight, handleTop};
    const float track[4] = {barLeft, barBottom, barRight, barTop};
    const int bx = int(std::floor(bar.x)) - 3;
    ExpectCellAt(frame, bx, int(std::floor(handleTop)) - 2, handle, U::kHandleTexelX, U::kTexelY, "handle's top");
    ExpectCellAt(frame, bx, int(std::floor(handleBottom)) + 2, handle, U::kHandleTexelX, U::kTexelY, "handle's bottom");
    if (handleTop < barTop - 3)
        ExpectCellAt(frame, bx, int(std::floor(handleTop)) + 2, track, U::kTrackTexelX, U::kTexelY, "track above");
    if (handleBottom > barBottom + 3)
        ExpectCellAt(frame, bx, int(std::floor(handleBottom)) - 2, track, U::kTrackTexelX, U::kTexelY, "track below");
}

// The demo's 28th frame with the game's and the demo's scripts, by then
// showing what the UI root's scripts build at start.
void RenderUiDemoFrame(int targetGraphics, Frame& frame)
{
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, targetGraphics, -1,
                  "-frames 28", frames.Path());
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", frame));
}

// The scrolling view as its scrollable area leaves it at rest on its anchor
// (the top left): fraction 0, the bar's value 0; the value bar's 0.6 at 5
// steps reads 0.5, its fill covering the track's left half.
TEST_P(DemoFrameMesaTest, TheScrollViewShowsItsRowsAtTheTopAndItsBarsInStep)
{
    using U = DataFolderUiScroll;
    Frame frame;
    RenderUiDemoFrame(GetParam(), frame);
    if (HasFatalFailure())
        return;
    ExpectScrollViewAt(frame, 0.0f);

    // The value bar's fill edge at half its width, one pixel either way.
    const Vector3f value = U::ValueBarPosition();
    const float valueLeft = value.x - U::kValueWidth / 2.0f, valueRight = value.x + U::kValueWidth / 2.0f;
    const float valueBottom = value.y - U::kValueHeight / 2.0f, valueTop = value.y + U::kValueHeight / 2.0f;
    const float shown = std::round(U::kValue * (U::kValueSteps - 1)) / (U::kValueSteps - 1);
    const float edge = valueLeft + shown * U::kValueWidth;
    const float fill[4] = {valueLeft, valueBottom, edge, valueTop};
    const float valueTrack[4] = {valueLeft, valueBottom, valueRight, valueTop};
    const int vy = int(std::floor(value.y)) + 2;
    ExpectCellAt(frame, int(edge) - 2, vy, fill, U::kValueFillTexelX, U::kValueTexelY, "fill");
    ExpectCellAt(frame, int(edge) + 1, vy, valueTrack, U::kValueTrackTexelX, U::kValueTexelY, "track beyond the fill");
    ExpectCellAt(frame, int(valueLeft) + 3, vy, fill, U::kValueFillTexelX, U::kValueTexelY, "fill's start");
}

// A scripted finger drags the scroll bar's handle from its middle 60 root
// units down, past the end of its travel: the bar's value clamps at 1 and
// the rows follow to the scroll fraction 1. Points as in the button's tap.
TEST_P(DemoFrameMesaTest, DraggingTheScrollHandleToItsEndScrollsTheRowsToTheirEnd)
{
    using U = DataFolderUiScroll;
    const float kPointsWide = 320.0f, kPointsHigh = 568.0f, kScale = 2.0f;
    const float barSize = (U::kViewHeight - 2 * U::kFeather) / float(U::kRows * U::kRowHeight);
    const Vector3f bar = U::BarPosition();
    const float grabY = bar.y + U::kViewHeight / 2.0f - barSize * U::kViewHeight / 2;
    const float vx = (bar.x + kPointsWide * kScale / 2) / kScale;
    const float vy = (kPointsHigh * kScale / 2 - grabY) / kScale;
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/drag.txt";
    {
        FILE* file = fopen(touches.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fprintf(file, "5 0 began %g %g\n8 0 moved %g %g\n11 0 moved %g %g\n14 0 ended %g %g\n", vx, vy, vx,
                vy + 10, vx, vy + 30, vx, vy + 30);
        fclose(file);
    }
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 28 -capture-frame-rate 60 -touch-script '" + touches + "'", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", frame));
    ExpectScrollViewAt(frame, 1.0f);
}

// Compares frame pixels with the colours a formula gives, by root pixel
// (x, y) (its corner; frame pixel (width / 2 + x, height / 2 - y - 1)),
// within one unit a channel; counts the mismatches and keeps the first.
struct RevealPixels
{
    explicit RevealPixels(const Frame& shown) : frame(shown) {}

    const Frame& frame;
    int checked = 0;
    int wrong = 0;
    std::string first;

    void Expect(int x, int y, const uint8_t want[3], const char* what)
    {
        ++checked;
        const uint8_t* p = frame.At(frame.width / 2 + x, frame.height / 2 - y - 1);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(want[c])) > 1)
            {
                if (wrong++ == 0)
                    first = std::string(what) + " at root " + std::to_string(x) + "," + std::to_string(y) + ": got " +
                            std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                            " want " + std::to_string(want[0]) + "," + std::to_string(want[1]) + "," +
                            std::to_string(want[2]);
                return;
            }
    }
};

// Inside r (x0, y0, x1, y1).
bool WithinRect(float x, float y, const float r[4]) { return x >= r[0] && x < r[2] && y >= r[1] && y < r[3]; }

// The demo's reveal widgets (DataFolderUiReveal), every pixel centre in and
// around each: the swept sprite shows, about its centre, the sector from the
// top centre turning towards the left by kSweepAmount of a turn (the quarters
// are square, so the quad's own angles are the screen's), and the strip the
// left kStripAmount of its width, both with the atlas cell's texels where
// they would be uncut; the tiles repeat their texture from the bottom left
// texel for texel; the odd-sized picture is stretched over its widget less
// one stretched texel on the right and top. Everything else shows the
// backdrop. Pixels within a unit of a slanted cut line are left out.
TEST_P(DemoFrameMesaTest, TheRevealWidgetsShowTheirCutsAndTilesAsTheFormulasGive)
{
    using R = DataFolderUiReveal;
    using UI = DataFolderUiPanel;
    Frame frame;
    RenderUiDemoFrame(GetParam(), frame);
    if (HasFatalFailure())
        return;

    uint8_t backdrop[4];
    R::BackdropColour(backdrop);
    const int margin = 3;
    RevealPixels pixels(frame);
    auto square = [](const Vector3f& c, float w, float h, float r[4]) {
        r[0] = c.x - w / 2;
        r[1] = c.y - h / 2;
        r[2] = c.x + w / 2;
        r[3] = c.y + h / 2;
    };
    // The atlas cell stretched over r: texel x from the left, rows from the cell's top.
    auto cellTexel = [&](float rx, float ry, const float r[4], uint8_t out[4]) {
        const int column = R::kCellX + int(std::floor((rx - r[0]) * R::kCellTexels / (r[2] - r[0])));
        const int fromTop = int(std::floor((r[3] - ry) * R::kCellTexels / (r[3] - r[1])));
        UI::Texel(column, UI::kAtlasHeight - 1 - (R::kCellY + fromTop), out);
    };
    // Every pixel of r and its ring: shown(rx, ry, colour) fills the colour
    // and says whether the widget covers the centre; -1 leaves it out.
    auto sweepOver = [&](const float r[4], const char* what, auto shown) {
        for (int y = int(r[1]) - margin; y < int(r[3]) + margin; ++y)
            for (int x = int(r[0]) - margin; x < int(r[2]) + margin; ++x)
            {
                const float rx = x + 0.5f, ry = y + 0.5f;
                uint8_t colour[4];
                const int covered = WithinRect(rx, ry, r) ? shown(rx, ry, colour) : 0;
                if (covered < 0)
                    continue;
                pixels.Expect(x, y, covered ? colour : backdrop, what);
            }
    };

    float sweep[4];
    square(R::SweepPosition(), R::kSpriteSize, R::kSpriteSize, sweep);
    const float cx = R::SweepPosition().x, cy = R::SweepPosition().y;
    const float degrees = 180.0f / 3.14159265f;
    const float limit = R::kSweepAmount * 360.0f;
    // The sector's far edge: the ray from the centre at `limit` from up, turning left.
    const float edgeX = -std::sin(limit / degrees), edgeY = std::cos(limit / degrees);
    sweepOver(sweep, "swept sprite", [&](float rx, float ry, uint8_t* colour) {
        const float dx = rx - cx, dy = ry - cy;
        if (dy > 0 && std::fabs(dx) < 1.0f)
            return -1;
        if (std::fabs(dx * edgeY - dy * edgeX) < 1.0f && dx * edgeX + dy * edgeY > 0)
            return -1;
        float angle = std::atan2(-dx, dy) * degrees;
        if (angle < 0)
            angle += 360.0f;
        cellTexel(rx, ry, sweep, colour);
        return angle < limit ? 1 : 0;
    });

    float strip[4];
    square(R::StripPosition(), R::kSpriteSize, R::kSpriteSize, strip);
    const float stripEnd = strip[0] + R::kStripAmount * R::kSpriteSize;
    sweepOver(strip, "strip", [&](float rx, float ry, uint8_t* colour) {
        cellTexel(rx, ry, strip, colour);
        return rx < stripEnd ? 1 : 0;
    });

    float tiles[4];
    square(R::TilePosition(), R::kTileWidth, R::kTileHeight, tiles);
    sweepOver(tiles, "tile", [&](float rx, float ry, uint8_t* colour) {
        R::TileTexel(int(std::floor(rx - tiles[0])) % R::kTileTexels, int(std::floor(ry - tiles[1])) % R::kTileTexels,
                     colour);
        return 1;
    });

    float picture[4];
    square(R::PicturePosition(), R::kPictureWidth, R::kPictureHeight, picture);
    const float texelW = float(R::kPictureWidth) / R::kPictureTexelsWide;
    const float texelH = float(R::kPictureHeight) / R::kPictureTexelsHigh;
    const float drawn[4] = {picture[0], picture[1], picture[2] - texelW, picture[3] - texelH};
    sweepOver(picture, "picture", [&](float rx, float ry, uint8_t* colour) {
        if (!WithinRect(rx, ry, drawn))
            return 0;
        const float u = (rx - drawn[0]) * R::kPictureTexelsWide / (drawn[2] - drawn[0]);
        const float v = (ry - drawn[1]) * R::kPictureTexelsHigh / (drawn[3] - drawn[1]);
        if (std::fabs(v - std::round(v)) < 0.05f || std::fabs(u - std::round(u)) < 0.05f)
            return -1;
        R::PictureTexel(int(std::floor(u)), int(std::floor(v)), colour);
        return 1;
    });

    EXPECT_GT(pixels.checked, 10000);
    EXPECT_EQ(pixels.wrong, 0) << pixels.first;
}

// The demo's lists (DataFolderUiLists): every grid sprite covers the cell the
// grid's formula gives (rows of two, the block centred on the grid's origin),
// its 2 x 2 texel cell stretched over it and sampled nearest, checked inside
// each quarter; a scripted tap on the second radio toggle switches it on and
// the first off, and once the 0.15 s fades are over (frame 28 is 20 frames,
// a third of a second, after the release) the second's check mark shows its
// own cell at full alpha while the first's shows nothing over its box. The
// finger goes to the toggle's centre pixel of the 640 x 1136 frame.
TEST_P(DemoFrameMesaTest, TheListsGridPlacesItsSpritesAndATapSwitchesTheRadioToggles)
{
    using L = DataFolderUiLists;
    const Vector3f tapped = L::ToggleCentre(1);
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/tap.txt";
    ASSERT_TRUE(WriteTapScript(touches, 5, 8, int(640 / 2 + tapped.x), int(1136 / 2 - tapped.y)));
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 28 -touch-script '" + touches + "'", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", frame));
    const float half = L::kSpriteSize / 2.0f, quarter = L::kSpriteSize / 4.0f;
    for (int i = 0; i < L::kGridSprites; ++i)
    {
        const Vector3f c = L::CellCentre(i);
        const float rect[4] = {c.x - half, c.y - half, c.x + half, c.y + half};
        for (float dx : {-quarter, quarter})
            for (float dy : {-quarter, quarter})
                ExpectCellAt(frame, int(std::floor(c.x + dx)), int(std::floor(c.y + dy)), rect, L::GridTexelX(i),
                             L::kGridTexelY, ("grid sprite " + std::to_string(i)).c_str());
    }
    const float markHalf = L::kMarkSize / 2.0f, boxHalf = L::kToggleSize / 2.0f, inside = L::kMarkSize / 4.0f;
    for (int i = 0; i < 2; ++i)
    {
        const Vector3f c = L::ToggleCentre(i);
        const float mark[4] = {c.x - markHalf, c.y - markHalf, c.x + markHalf, c.y + markHalf};
        const float box[4] = {c.x - boxHalf, c.y - boxHalf, c.x + boxHalf, c.y + boxHalf};
        for (float d : {-inside, inside})
        {
            const int x = int(std::floor(c.x + d)), y = int(std::floor(c.y + d));
            if (i == 1)
                ExpectCellAt(frame, x, y, mark, L::kMarkTexelX, L::kMarkTexelY, "the tapped toggle's mark");
            else
                ExpectCellAt(frame, x, y, box, L::kBoxTexelX, L::kBoxTexelY, "the first toggle's box, its mark faded");
        }
    }
}

// A scripted finger on the title scene's touch cube (DataFolderTouchCube)
// with the build's mouse messages on: its unlit white face turns red through
// its script's OnMouseDown. The main camera (at the origin, looking along +z,
// field of view 60 over the 640 x 1136 frame) shows the cube's centre at
// pixel ((1 + x / (z tan 30 a)) / 2 * 640, (1 - y / (z tan 30)) / 2 * 1136)
// from the top, a = 640 / 1136; the finger goes there in points (half).
TEST_P(DemoFrameMesaTest, AScriptedTouchTurnsTheTouchCubeRed)
{
    const Vector3f centre = DataFolderTouchCube::Position();
    const double tangent = std::tan(30.0 * M_PI / 180.0), aspect = 640.0 / 1136.0;
    const int px = int((1.0 + centre.x / (centre.z * tangent * aspect)) / 2.0 * 640.0);
    const int py = int((1.0 - centre.y / (centre.z * tangent)) / 2.0 * 1136.0);
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/touch.txt";
    ASSERT_TRUE(WriteTapScript(touches, 5, 8, px, py));
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 10 -touch-script '" + touches + "'", frames.Path(), 1, true);
    if (HasFatalFailure())
        return;
    Frame before, after;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00003.png", before));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00010.png", after));
    // The face covers more than 20 pixels either side of its centre.
    for (int dx : {-20, 0, 20})
        for (int dy : {-20, 0, 20})
        {
            ExpectFramePixel(before, px + dx, py + dy, ColorRGBAf(1, 1, 1, 1), "untouched cube");
            ExpectFramePixel(after, px + dx, py + dy, ColorRGBAf(1, 0, 0, 1), "touched cube");
        }
}

// The sensor script's camera and attitude on the title scene's sensor objects
// (DataFolderSensorDemo), each looked at only inside its own rectangle: the
// web-cam quad shows the colour bars (each bar's colour, full or at half in
// the dimmed quarter, unlit over white) and they move between frames; the
// gyroscope cube stays white at its centre and, turned 3 degrees a frame
// about the vertical, shows a white row whose width over 81 degrees of turn
// runs from about the side (square on) to about the diagonal (at 45).
TEST_P(DemoFrameMesaTest, TheSensorScriptDrivesTheWebCamQuadAndTheGyroCube)
{
    TemporaryFolder frames, script;
    const std::string sensors = script.Path() + "/sensors.txt";
    {
        FILE* file = fopen(sensors.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fprintf(file, "0 camera 64 48\n");
        for (int f = 0; f < 28; ++f)
            fprintf(file, "%d attitude 0 %.6f 0 %.6f\n", f, std::sin(M_PI * f / 120.0), std::cos(M_PI * f / 120.0));
        fclose(file);
    }
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 28 -sensor-script '" + sensors + "'", frames.Path());
    if (HasFatalFailure())
        return;
    Frame early, late;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00004.png", early));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00016.png", late));

    using Sensors = DataFolderSensorDemo;
    const Vector3f quad = Sensors::QuadPosition(), size = Sensors::QuadSize();
    int left = 0, top = 0, right = 0, bottom = 0;
    ProjectToPixel(early, Vector3f(quad.x - size.x * 0.5f, quad.y + size.y * 0.5f, quad.z - size.z * 0.5f), left, top);
    ProjectToPixel(early, Vector3f(quad.x + size.x * 0.5f, quad.y - size.y * 0.5f, quad.z - size.z * 0.5f), right, bottom);
    static const int kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    auto barOf = [](const uint8_t* p) {
        for (int bar = 0; bar < 8; ++bar)
            for (int dim : {1, 2})
                if (std::abs(int(p[0]) - kBars[bar][0] / dim) + std::abs(int(p[1]) - kBars[bar][1] / dim) +
                        std::abs(int(p[2]) - kBars[bar][2] / dim) <= 9)
                    return bar;
        return -1;
    };
    int barPixels = 0, checked = 0, moved = 0;
    bool seen[8] = {};
    for (int y = top + 3; y < bottom - 3; ++y)
        for (int x = left + 3; x < right - 3; ++x, ++checked)
        {
            const uint8_t* p = late.At(x, y);
            const uint8_t* q = early.At(x, y);
            moved += std::abs(int(p[0]) - int(q[0])) + std::abs(int(p[1]) - int(q[1])) + std::abs(int(p[2]) - int(q[2])) > 30;
            if (const int bar = barOf(p); bar >= 0)
            {
                ++barPixels;
                seen[bar] = true;
            }
        }
    ASSERT_GT(checked, 2000) << "the quad's rectangle";
    EXPECT_GT(barPixels, checked * 3 / 4) << "pixels in bar colours";
    EXPECT_EQ(std::count(seen, seen + 8, true), 8) << "every bar shows";
    EXPECT_GT(moved, checked / 4) << "the bars move";

    const Vector3f cube = Sensors::GyroCubePosition();
    int cx = 0, cy = 0;
    ProjectToPixel(early, cube, cx, cy);
    auto whiteRow = [&](const Frame& frame) {
        int width = 0;
        for (int x = cx - 60; x < cx + 60; ++x)
        {
            const uint8_t* p = frame.At(x, cy);
            width += p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
        }
        return width;
    };
    int narrowest = 1000, widest = 0;
    for (int index = 1; index <= 28; index += 3)
    {
        Frame frame;
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        ExpectFramePixel(frame, cx, cy, ColorRGBAf(1, 1, 1, 1), "gyro cube");
        narrowest = std::min(narrowest, whiteRow(frame));
        widest = std::max(widest, whiteRow(frame));
    }
    const float side = Sensors::kGyroCubeSize / cube.z / std::tan(30.0f * float(M_PI) / 180.0f) * 0.5f * 1136.0f;
    EXPECT_NEAR(narrowest, side, 4.0f) << "square on";
    EXPECT_NEAR(widest, side * std::sqrt(2.0f), 4.0f) << "at 45 degrees";
}

// DemoGuiWindow's window (managed/demo/DemoGuiWindow.cs), in GUI pixels from
// the top left: the window at (400, 892, 220, 240), inside it the button at
// (10, 52, 95, 32), the toggle at (115, 52, 95, 32) and the scroll view at
// (10, 96, 200, 128) over content 320 high with a 16-wide vertical bar. Every
// face is a flat fill; the frame is the fill at half.
const ColorRGBAf kGuiWindowFill(0.2f, 0.4f, 0.6f, 1.0f);
const ColorRGBAf kGuiButtonFill(0.8f, 0.6f, 0.2f, 1.0f);
const ColorRGBAf kGuiToggleOff(0.4f, 0.4f, 0.4f, 1.0f);
const ColorRGBAf kGuiToggleOn(0.2f, 0.8f, 0.2f, 1.0f);
const ColorRGBAf kGuiTrack(0.2f, 0.2f, 0.2f, 1.0f);
const ColorRGBAf kGuiThumb(0.8f, 0.8f, 0.8f, 1.0f);

TEST_P(DemoFrameMesaTest, TheGuiWindowShowsItsControlsAndATapTurnsTheToggleOn)
{
    const int wx = 400, wy = 892;
    // The toggle's centre, in touch points (two pixels each).
    const int tx = wx + 115 + 47, ty = wy + 52 + 16;
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/touch.txt";
    ASSERT_TRUE(WriteTapScript(touches, 9, 10, tx, ty));
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 12 -touch-script '" + touches + "'", frames.Path(), 1, true);
    if (HasFatalFailure())
        return;
    Frame before, after;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00008.png", before));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00012.png", after));
    for (const Frame* frame : {&before, &after})
    {
        // The window's fill beside the controls and its darker frame.
        ExpectFramePixel(*frame, wx + 5, wy + 150, kGuiWindowFill, "window fill");
        ExpectFramePixel(*frame, wx + 2, wy + 230, kGuiWindowFill, "window fill near its corner");
        ExpectFramePixel(*frame, wx, wy + 150, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), "window frame");
        // The button's face, clear of its caption.
        ExpectFramePixel(*frame, wx + 10 + 4, wy + 52 + 4, kGuiButtonFill, "button face");
        ExpectFramePixel(*frame, wx + 10 + 90, wy + 52 + 28, kGuiButtonFill, "button face");
        // The vertical bar: track 128 high, thumb of 128 x 128 / 320 at the top
        // (the view shows 128 of 320; 16 wide, the bar beside the 184-wide clip).
        const int bx = wx + 10 + 184, by = wy + 96;
        ExpectFramePixel(*frame, bx + 8, by + 20, kGuiThumb, "scroll thumb");
        ExpectFramePixel(*frame, bx + 8, by + 48, kGuiThumb, "scroll thumb's end");
        ExpectFramePixel(*frame, bx + 8, by + 54, kGuiTrack, "scroll track below the thumb");
        ExpectFramePixel(*frame, bx + 8, by + 120, kGuiTrack, "scroll track");
    }
    ExpectFramePixel(before, wx + 115 + 4, wy + 52 + 4, kGuiToggleOff, "toggle off");
    ExpectFramePixel(after, wx + 115 + 4, wy + 52 + 4, kGuiToggleOn, "toggle on");

    // The label "Immediate GUI" at (10, 24, 200, 24), white in the built-in
    // font at its 16 pixels over the window's fill: each pixel's share of the
    // way from the fill to white sums to FreeType's coverage of the text, within
    // the blending's rounding and the glyphs' sub-pixel placement.
    const double expected = CoverageSum("Immediate GUI", 16) / 255.0;
    ASSERT_GT(expected, 0.0);
    const float bg[3] = {kGuiWindowFill.r * 255, kGuiWindowFill.g * 255, kGuiWindowFill.b * 255};
    double ink = 0;
    for (int y = wy + 24; y < wy + 48; ++y)
        for (int x = wx + 10; x < wx + 210; ++x)
        {
            const uint8_t* p = before.At(x, y);
            ink += ((p[0] - bg[0]) + (p[1] - bg[1]) + (p[2] - bg[2])) / (3 * 255.0 - bg[0] - bg[1] - bg[2]);
        }
    EXPECT_NEAR(ink, expected, expected * 0.03) << "the label's ink";
}

// DemoDebugOverlay's three lines, laid out by the UI kit's debug overlay in
// its area (212, 1002, 180, 126) over the lit ground: labels of the built-in
// skin, text colour 0.9 grey in the built-in font at its 16 pixels. Each
// pixel's share of the way from the ground to the text colour sums to
// FreeType's coverage of the three lines; the area's edges keep the ground.
TEST_P(DemoFrameMesaTest, TheDebugOverlayShowsItsThreeLinesInItsArea)
{
    Frame frame;
    RenderDemoFrame({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), frame);
    if (HasFatalFailure())
        return;
    const int left = 212, top = 1002, right = 392, bottom = 1100;
    double expected = 0;
    for (const char* line : {"Overlay one", "Overlay two", "Overlay three"})
        expected += CoverageSum(line, 16) / 255.0;
    ASSERT_GT(expected, 0.0);
    // The ground beside the lines, clear of every glyph.
    const uint8_t* ground = frame.At(right, top + 4);
    const float bg[3] = {float(ground[0]), float(ground[1]), float(ground[2])};
    const float text = 0.9f * 255.0f;
    double ink = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            ink += ((p[0] - bg[0]) + (p[1] - bg[1]) + (p[2] - bg[2])) / (3 * text - bg[0] - bg[1] - bg[2]);
        }
    EXPECT_NEAR(ink, expected, expected * 0.03) << "the lines' ink";
    for (int y = top; y <= bottom; y += 7)
    {
        ExpectFramePixel(frame, left, y, ColorRGBAf(bg[0] / 255, bg[1] / 255, bg[2] / 255, 1), "ground left of the lines");
        ExpectFramePixel(frame, right, y, ColorRGBAf(bg[0] / 255, bg[1] / 255, bg[2] / 255, 1), "ground right of the lines");
    }
}

// The plug-in test build: the menu's five buttons at x 15, y 100 + 100 i,
// 450 x 75 GUI pixels, in the built-in skin (button fill (0.8, 0.6, 0.2), a
// one-texel frame at half the fill drawn through borders 3), the sky beside
// them; a tap on the third loads screen 3, whose first button starts lower
// (y 110), so the menu's first button's top rows show the background there.
TEST_P(DemoFrameMesaTest, ThePluginTestMenuShowsItsButtonsAndATapOpensItsScreen)
{
    const ColorRGBAf fill(0.8f, 0.6f, 0.2f, 1.0f), edge(0.4f, 0.3f, 0.1f, 1.0f);
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/touch.txt";
    // Touch points are two pixels each: the middle of the third button.
    ASSERT_TRUE(WriteTapScript(touches, 5, 6, 240, 337));
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY}, GetParam(), -1,
                  "-frames 14 -touch-script '" + touches + "'", frames.Path(), 1, false, std::string(), nullptr, true);
    if (HasFatalFailure())
        return;
    Frame menu, screen;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00004.png", menu));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00014.png", screen));
    const uint8_t* far = menu.At(600, 300);
    const ColorRGBAf sky(far[0] / 255.0f, far[1] / 255.0f, far[2] / 255.0f, 1.0f);
    for (int i = 0; i < 5; ++i)
    {
        const int top = 100 + 100 * i, middle = top + 37;
        ExpectFramePixel(menu, 14, middle, sky, "left of a button");
        ExpectFramePixel(menu, 15, middle, edge, "a button's left frame");
        ExpectFramePixel(menu, 17, top + 4, fill, "a button's face");
        ExpectFramePixel(menu, 462, top + 72, fill, "a button's face near its far corner");
        ExpectFramePixel(menu, 464, middle, edge, "a button's right frame");
        ExpectFramePixel(menu, 465, middle, sky, "right of a button");
        ExpectFramePixel(menu, 17, top + 75, sky, "below a button");
    }
    const uint8_t* beside = screen.At(600, 104);
    const ColorRGBAf clear(beside[0] / 255.0f, beside[1] / 255.0f, beside[2] / 255.0f, 1.0f);
    ExpectFramePixel(screen, 17, 104, clear, "screen 3 leaves the menu's first rows");
    ExpectFramePixel(screen, 17, 114, fill, "screen 3's first button");
}

// The state DemoPersistenceScene logs after "Persisted <when>:", split at
// " | " into its objects.
std::vector<std::string> PersistedState(const std::string& console, const std::string& when)
{
    std::vector<std::string> parts;
    const std::string mark = "Persisted " + when + ":";
    const size_t at = console.find(mark);
    if (at == std::string::npos)
        return parts;
    const std::string line = console.substr(at + mark.size(), console.find('\n', at) - at - mark.size());
    for (size_t start = 0; start <= line.size();)
    {
        size_t end = line.find(" | ", start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            parts.push_back(line.substr(start, end - start));
        start = end + 3;
    }
    return parts;
}

// Two players over the same device folder: the first runs the persistence
// scene with its stress routines for ten seconds of game time and saves at
// quit; the second restores the scene objects (their parents, activity and
// scales) and the spawned crates with their poses. A crate the routines put
// under a later crate comes back unparented: its parent is loaded after it.
TEST(DemoPersistence, ASecondRunRestoresWhatTheFirstSavedAtQuit)
{
    TemporaryFolder device, first, second;
    std::string firstConsole, secondConsole;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3, -1,
                  "-frames 100 -capture-frame-rate 10", first.Path(), 1, false, device.Path(), &firstConsole, false, true);
    if (HasFatalFailure())
        return;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3, -1,
                  "-frames 5 -capture-frame-rate 10", second.Path(), 1, false, device.Path(), &secondConsole, false, true);
    if (HasFatalFailure())
        return;
    const std::vector<std::string> saved = PersistedState(firstConsole, "at quit");
    const std::vector<std::string> restored = PersistedState(secondConsole, "restored");
    ASSERT_GE(saved.size(), 5u) << firstConsole;
    ASSERT_EQ(saved.size(), restored.size()) << secondConsole;
    EXPECT_NE(saved[3].find("spawned"), std::string::npos);
    EXPECT_NE(saved[3], "spawned 0") << "the routines spawned crates";
    EXPECT_EQ(saved[1].find("Lamp under Table on "), 0u) << "the lamp stays under the table";
    // The rescale routine picks one of the three at random each second (the
    // generator is clock-seeded), so any one of them may have been missed.
    bool rescaled = false;
    for (size_t i = 0; i < 3; ++i)
        rescaled = rescaled || saved[i].find(" scale 1 1 1 ") == std::string::npos;
    EXPECT_TRUE(rescaled) << "the routines rescaled a scene object";
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i] == "crate under a crate")
            EXPECT_EQ(restored[i].find("crate under none"), 0u) << i;
        else
            EXPECT_EQ(restored[i], saved[i]) << i;
}

// The main camera's GUILayer draws DataFolderGUIElements' texture at its
// pixel inset (x 24-143, y up 36-135: rows 1000-1099 from the top of 1136),
// nine-sliced with borders 8 over a 32 x 32 texture whose 8-texel frame
// therefore keeps 8 pixels on every side around the centre colour, and over
// it the pixel-correct "Qorta", white in the built-in font at its 16 pixels:
// the ink over the centre sums to FreeType's coverage of the text.
TEST_P(DemoFrameMesaTest, TheGuiLayerDrawsTheNineSlicedTextureAndTheTextOverIt)
{
    using E = DataFolderGUIElements;
    Frame frame;
    RenderDemoFrame({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), frame);
    if (HasFatalFailure())
        return;
    const int left = 24, right = 143, top = 1136 - 136, bottom = 1136 - 36 - 1;
    const ColorRGBAf frameColour = E::FrameColour(), centre = E::CentreColour();
    const int middleRow = (top + bottom) / 2 + 20;
    ExpectFramePixel(frame, left, middleRow, frameColour, "left frame's outer column");
    ExpectFramePixel(frame, left + 7, middleRow, frameColour, "left frame's inner column");
    ExpectFramePixel(frame, left + 8, middleRow, centre, "centre beside the left frame");
    ExpectFramePixel(frame, right - 7, middleRow, frameColour, "right frame's inner column");
    ExpectFramePixel(frame, right - 8, middleRow, centre, "centre beside the right frame");
    ExpectFramePixel(frame, left + 60, top + 7, frameColour, "top frame's inner row");
    ExpectFramePixel(frame, left + 60, top + 8, centre, "centre below the top frame");
    ExpectFramePixel(frame, left + 60, bottom - 7, frameColour, "bottom frame's inner row");
    ExpectFramePixel(frame, left + 60, bottom - 8, centre, "centre above the bottom frame");
    ExpectFramePixel(frame, right, bottom, frameColour, "the corner");

    const double expected = CoverageSum(E::kText, 16) / 255.0;
    ASSERT_GT(expected, 0.0);
    // The texels hold the centre colour rounded to bytes.
    const float bg[3] = {std::round(centre.r * 255), std::round(centre.g * 255), std::round(centre.b * 255)};
    double ink = 0;
    for (int y = top + 8; y <= bottom - 8; ++y)
        for (int x = left + 8; x <= right - 8; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            ink += ((p[0] - bg[0]) + (p[1] - bg[1]) + (p[2] - bg[2])) / (3 * 255.0 - bg[0] - bg[1] - bg[2]);
        }
    EXPECT_NEAR(ink, expected, expected * 0.03) << "the text's ink over the texture's centre";
}

// DemoGuiWindow's laid-out area at (340, 800, 200, 48): a row of two buttons,
// each 50 to 80 wide with margins 4 all round. The row's content spans 104 to
// 164 (the margins between them overlap to 4), the area's 200 is more than
// the most, so both get 80 and sit at x 0 and 84, 32 high at the area's top.
TEST_P(DemoFrameMesaTest, TheLaidOutButtonsSitWhereTheRowPlacesThem)
{
    Frame frame;
    RenderDemoFrame({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), frame);
    if (HasFatalFailure())
        return;
    const int ax = 340, ay = 800;
    const ColorRGBAf frameColour(kGuiButtonFill.r * 0.5f, kGuiButtonFill.g * 0.5f, kGuiButtonFill.b * 0.5f, 1.0f);
    for (const int left : {0, 84})
    {
        ExpectFramePixel(frame, ax + left + 3, ay + 4, kGuiButtonFill, "button face");
        ExpectFramePixel(frame, ax + left + 76, ay + 28, kGuiButtonFill, "button face");
        ExpectFramePixel(frame, ax + left, ay + 16, frameColour, "button's left frame");
        ExpectFramePixel(frame, ax + left + 79, ay + 16, frameColour, "button's right frame");
        ExpectFramePixel(frame, ax + left + 40, ay + 31, frameColour, "button's bottom frame");
    }
    // Between them, and below them, nothing of a button.
    for (const int x : {ax + 82, ax + 40})
    {
        const int y = x == ax + 82 ? ay + 16 : ay + 36;
        const uint8_t* p = frame.At(x, y);
        EXPECT_GT(std::abs(int(p[0]) - int(std::lround(kGuiButtonFill.r * 255))) + std::abs(int(p[1]) - int(std::lround(kGuiButtonFill.g * 255))) +
                      std::abs(int(p[2]) - int(std::lround(kGuiButtonFill.b * 255))),
                  12)
            << "no button at " << x << "," << y;
    }
}

// With the demo's scripts, DemoPrimitiveSphere's sphere, made at start by
// GameObject.CreatePrimitive, falls onto its ledge's mesh collider; by the
// 28th frame (every frame a sixtieth of a second of game time, so 28
// sixtieths after its start, where the fall and the settling take less than
// half of that) it rests there.
TEST_P(DemoFrameMesaTest, ThePrimitiveSphereRestsOnItsLedge)
{
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 28 -capture-frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00028.png", frame));
    ExpectPrimitiveSphereAtRest(frame);
}

// With the demo's scripts the UI root also shows a bitmap-font label and a
// wrapped dynamic-font label with a colour code.
TEST_P(DemoFrameMesaTest, TheUiLabelsShowFreeTypesCoverage)
{
    Frame frame;
    RenderDemoFrame({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), frame);
    if (HasFatalFailure())
        return;
    ExpectDemoUiLabels(frame);
}

// With every light's shadow type "none" neither loop makes a shadow map for
// the directional light (which may always cast into the view): the ground
// under the cube gets the lit formula.
// The built-in halo falloff: a 64 x 64 disc of radius 32 about (32, 32),
// (1 - r^2) x 255 rounded, 0 outside; sampled linearly with clamped edges.
double HaloFalloff(double u, double v)
{
    auto texel = [](int x, int y) {
        x = std::clamp(x, 0, 63);
        y = std::clamp(y, 0, 63);
        const double dx = (x - 32) / 32.0, dy = (y - 32) / 32.0;
        const double r2 = dx * dx + dy * dy;
        return r2 > 1.0 ? 0.0 : std::floor((1.0 - r2) * 255.0 + 0.5);
    };
    const double tx = u * 64 - 0.5, ty = v * 64 - 0.5;
    const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
    const double fx = tx - x0, fy = ty - y0;
    const double top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    const double bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return (top * (1 - fy) + bottom * fy) / 255.0;
}

// The halo's texture coordinate where the ray meets its fan: eight triangles
// from the centre, a third of the size s nearer the camera, to the rim of the
// view-facing square of half-size s. False where the ray misses it.
bool HaloFanCoordinate(const Vector3f& ray, const Vector3f& p, float s, float& u, float& v)
{
    const Vector3f centre(p.x, p.y, p.z - 0.333f * s);
    const float rim[8][4] = {{-s, 0, 0, 0.5f}, {-s, -s, 0, 0},  {0, -s, 0.5f, 0}, {s, -s, 1, 0},
                             {s, 0, 1, 0.5f},  {s, s, 1, 1},    {0, s, 0.5f, 1},  {-s, s, 0, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const float* a = rim[i];
        const float* b = rim[(i + 1) % 8];
        const Vector3f pa(p.x + a[0], p.y + a[1], p.z), pb(p.x + b[0], p.y + b[1], p.z);
        // Where the ray t d = centre + wa (pa - centre) + wb (pb - centre).
        const Vector3f ea = pa - centre, eb = pb - centre;
        const Vector3f h = Cross(ray, eb);
        const float det = Dot(ea, h);
        if (std::fabs(det) < 1e-9f)
            continue;
        const Vector3f o = centre * -1.0f;
        const float wa = Dot(o, h) / det;
        const Vector3f q = Cross(o, ea);
        const float wb = Dot(ray, q) / det;
        if (wa < 0 || wb < 0 || wa + wb > 1)
            continue;
        u = 0.5f + wa * (a[2] - 0.5f) + wb * (b[2] - 0.5f);
        v = 0.5f + wa * (a[3] - 0.5f) + wb * (b[3] - 0.5f);
        return true;
    }
    return false;
}

// "Halo Light" glows over the sky from the first frame: there the sky plus
// the halo's colour (the light's colour times the default halo strength 0.5
// and intensity 1, in rounded bytes) times the falloff where the pixel's ray
// meets the fan, clear of the flare's quads (within 15 pixels of the centre
// and 16 above it); past the fan the sky alone.
TEST_P(DemoFrameMesaTest, TheHaloLightGlowsOverTheSkyFromTheFirstFrame)
{
    using H = DataFolderHaloLight;
    TemporaryFolder frames;
    RunDemoPlayer({}, GetParam(), -1, "-frames 1 -capture-frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00000.png", frame));
    const float strength = 0.5f, s = strength * H::kRange;
    const ColorRGBAf c = H::Color();
    auto haloByte = [&](float channel) { return int(std::max(0.0f, channel * strength * c.a) * 255.0f + 0.5f); };
    const int halo[3] = {haloByte(c.r), haloByte(c.g), haloByte(c.b)};
    const ColorRGBAf skyColour = DataFolderDemoFrame::SkyFront();
    const int sky[3] = {FrameChannel(skyColour.r), FrameChannel(skyColour.g), FrameChannel(skyColour.b)};
    int cx = 0, cy = 0;
    ProjectToPixel(frame, H::Position(), cx, cy);
    int glowing = 0, wrong = 0;
    std::string firstWrong;
    // The fan's square and a few pixels of sky round it.
    for (int dy = -34; dy <= 34; ++dy)
        for (int dx = -34; dx <= 34; ++dx)
        {
            // The flare's quads: the first about the centre, the second above it.
            if ((std::abs(dx) <= 17 && std::abs(dy) <= 17) || (std::abs(dx) <= 12 && dy < 0 && dy >= -30))
                continue;
            float u = 0, v = 0;
            const bool onFan = HaloFanCoordinate(PixelRay(frame, cx + dx, cy + dy), H::Position(), s, u, v);
            const double a = onFan ? HaloFalloff(u, v) : 0.0;
            glowing += a > 0.2 ? 1 : 0;
            const uint8_t* pixel = frame.At(cx + dx, cy + dy);
            for (int channel = 0; channel < 3; ++channel)
            {
                const double want = std::min(255.0, sky[channel] + halo[channel] * a);
                if (std::fabs(pixel[channel] - want) <= 2.0)
                    continue;
                if (wrong++ == 0)
                    firstWrong = std::to_string(dx) + "," + std::to_string(dy) + " channel " +
                                 std::to_string(channel) + ": " + std::to_string(int(pixel[channel])) + " not " +
                                 std::to_string(want);
                break;
            }
        }
    EXPECT_EQ(wrong, 0) << wrong << " pixels differ, the first at " << firstWrong;
    EXPECT_GT(glowing, 400) << "glowing pixels checked";
}

TEST_P(DemoFrameMesaTest, LightsWithShadowsOffCastNone)
{
    for (const int renderingPath : {1, 2})
    {
        SCOPED_TRACE(renderingPath == 1 ? "forward" : "deferred lighting");
        Frame frame;
        RenderDemoFrame({}, GetParam(), frame, renderingPath, 0);
        if (HasFatalFailure())
            return;
        ExpectGroundInAndOutOfShadow(frame, 4, false);
    }
}

namespace
{
// The bent strip (DataFolderBentStrip) at bend angle a, in the strip's own
// plane: column 0 on bone 0, column 2 on bone 1 (turned a about z at the
// middle column), the middle column half on each. Two quads, each two
// triangles of corners in the strip's local x, y.
struct StripPose
{
    float x[6], y[6]; // column-major: (column 0 bottom, top), (column 1 ...), (column 2 ...)
};

StripPose BentStripPose(float degrees)
{
    using S = DataFolderBentStrip;
    const float a = degrees * float(M_PI) / 180.0f, c = std::cos(a), s = std::sin(a);
    const float L = S::kLength, h = S::kHeight;
    StripPose pose;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row)
        {
            const float px = L * float(column), py = h * float(row);
            // Bone 1's matrix: translate to the middle column, turn, translate back.
            const float tx = L + (px - L) * c - py * s, ty = (px - L) * s + py * c;
            const float w1 = column == 0 ? 0.0f : column == 1 ? 0.5f : 1.0f;
            pose.x[column * 2 + row] = px * (1.0f - w1) + tx * w1;
            pose.y[column * 2 + row] = py * (1.0f - w1) + ty * w1;
        }
    return pose;
}

// The strip's four triangles as edge lines: a * x + b * y + c is a point's
// distance in pixels from an edge, positive towards the triangle's third corner.
struct StripEdges
{
    float a[4][3], b[4][3], c[4][3];
    int count[4];
};

StripEdges StripEdgesOf(const float* px, const float* py)
{
    StripEdges edges{};
    for (int quad = 0; quad < 2; ++quad)
    {
        const int a = quad * 2, b = a + 2, c = a + 3, d = a + 1;
        const int tris[2][3] = {{a, b, c}, {a, c, d}};
        for (int t = 0; t < 2; ++t)
        {
            const int* tri = tris[t];
            const int slot = quad * 2 + t;
            // Whatever the winding: each edge's distance signed towards the third corner.
            for (int e = 0; e < 3; ++e)
            {
                const int i = tri[e], j = tri[(e + 1) % 3], k = tri[(e + 2) % 3];
                const float ex = px[j] - px[i], ey = py[j] - py[i], len = std::sqrt(ex * ex + ey * ey);
                if (len < 1e-4f)
                    continue;
                const float side = ((px[k] - px[i]) * ey - (py[k] - py[i]) * ex) >= 0.0f ? 1.0f : -1.0f;
                const int n = edges.count[slot]++;
                edges.a[slot][n] = side * ey / len;
                edges.b[slot][n] = -side * ex / len;
                edges.c[slot][n] = side * (py[i] * ex - px[i] * ey) / len;
            }
        }
    }
    return edges;
}

// Signed distance in pixels of the pixel centre (sx, sy) inside the strip:
// positive inside (the largest over the triangles of the smallest edge
// distance), negative outside.
float StripCoverage(const StripEdges& edges, float sx, float sy)
{
    float best = -1e9f;
    for (int t = 0; t < 4; ++t)
    {
        float inside = 1e9f;
        for (int n = 0; n < edges.count[t]; ++n)
        {
            const float distance = edges.a[t][n] * sx + edges.b[t][n] * sy + edges.c[t][n];
            inside = distance < inside ? distance : inside;
        }
        best = inside > best ? inside : best;
    }
    return best;
}

// Pixels of the strip's screen rectangle that disagree with the strip at the
// angle: well inside it, not the lit face; well outside, not the sky.
int StripMismatches(const Frame& frame, float degrees, int& checked)
{
    const StripPose pose = BentStripPose(degrees);
    const Vector3f origin = DataFolderBentStrip::Position();
    float px[6], py[6];
    for (int v = 0; v < 6; ++v)
        ProjectToScreen(frame, Vector3f(origin.x + pose.x[v], origin.y + pose.y[v], origin.z), px[v], py[v]);
    const StripEdges edges = StripEdgesOf(px, py);
    const ColorRGBAf face = LitFrontFace(), skyColour = DataFolderDemoFrame::SkyFront();
    const int lit[3] = {FrameChannel(face.r), FrameChannel(face.g), FrameChannel(face.b)};
    const int sky[3] = {FrameChannel(skyColour.r), FrameChannel(skyColour.g), FrameChannel(skyColour.b)};
    int wrong = 0;
    checked = 0;
    for (int y = 150; y < 236; ++y)
        for (int x = 540; x < 635; ++x)
        {
            const float coverage = StripCoverage(edges, float(x) + 0.5f, float(y) + 0.5f);
            if (std::fabs(coverage) < 1.5f)
                continue;
            const int* want = coverage > 0.0f ? lit : sky;
            const int tolerance = coverage > 0.0f ? 3 : 2;
            const uint8_t* pixel = frame.At(x, y);
            ++checked;
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int(pixel[channel]) - want[channel]) > tolerance)
                {
                    ++wrong;
                    break;
                }
        }
    return wrong;
}
} // namespace

// DemoAnimatorDriver drives the strip's Animator: "Bend" follows
// 0.5 + 0.5·sin(t) and the trigger "Straighten" fires at the engine's frame
// 20 (written frame 18). Each of the title scene's frames shows the strip
// exactly as the skinning formula places it at one bend angle (the middle of
// the quarter degrees that fit): the angles the controller's exit time,
// transition and tree give while it bends, then turning back after the
// trigger.
TEST_P(DemoFrameMesaTest, TheScriptedStripBendsAndStraightens)
{
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 29 -capture-frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    std::vector<float> angles;
    for (int k = 0; k <= 28; ++k)
    {
        Frame frame;
        char name[32];
        std::snprintf(name, sizeof(name), "/frame%05d.png", k);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        // Every 2 degrees, then every quarter degree round the best: the
        // angle shown is the middle of the quarter degrees no pixel denies.
        float best = 0.0f;
        int fewest = -1, checked = 0;
        for (float degrees = 0.0f; degrees <= 90.0f; degrees += 2.0f)
        {
            int count = 0;
            const int wrong = StripMismatches(frame, degrees, count);
            if (fewest < 0 || wrong < fewest)
                fewest = wrong, best = degrees, checked = count;
        }
        float low = 1e9f, high = -1e9f;
        for (float degrees = best - 4.0f; degrees <= best + 4.0f; degrees += 0.25f)
        {
            int count = 0;
            if (StripMismatches(frame, degrees, count) == 0)
                low = std::min(low, degrees), high = std::max(high, degrees), checked = count;
        }
        ASSERT_LE(low, high) << name << " matches no bend angle; the nearest, " << best << " degrees, misses "
                             << fewest << " pixels";
        EXPECT_GT(checked, 4000) << name;
        angles.push_back(0.5f * (low + high));
    }
    // Until the transition into "Bend" has ended (the trigger waits for it),
    // written frame k (the engine's frame k + 2 at 60 frames a second, at
    // t = (k + 2) / 60) shows the turn of the weights the formulas give: the
    // transition's share a = (t - exit time) / duration of the tree, whose
    // bent clip has the weight w = 0.5 + 0.5 sin(t); the blended rotation
    // (1 - a w) of none and a w of 90 degrees.
    const float kDegrees = 180.0f / float(M_PI), kHalfTurn = std::sqrt(0.5f);
    const float transitionEnd = bentstrip::kExitTime + bentstrip::kTransitionDuration;
    int last = -1;
    for (int k = 0; k < (int)angles.size() && float(k + 2) / 60.0f < transitionEnd + 2.0f / 60.0f; ++k)
    {
        const float t = float(k + 2) / 60.0f;
        const float a = std::clamp((t - bentstrip::kExitTime) / bentstrip::kTransitionDuration, 0.0f, 1.0f);
        const float aw = a * (0.5f + 0.5f * std::sin(t));
        const float expected = 2.0f * std::atan2(aw * kHalfTurn, 1.0f - aw + aw * kHalfTurn) * kDegrees;
        EXPECT_NEAR(angles[k], expected, 1.5f) << "frame " << k;
        last = k;
    }
    ASSERT_GE(last, 20);
    EXPECT_GT(angles[last], 60.0f) << "bent over the transition";
    // Then the trigger's transition turns it back, a few degrees a frame.
    for (int k = last + 1; k < (int)angles.size(); ++k)
        EXPECT_LT(angles[k], angles[k - 1] - 2.0f) << "frame " << k << " turning back after the trigger";
    EXPECT_LT(angles.back(), 45.0f);
}

// The procedural quad's generated checker, one texel a pixel over its
// rectangle (texel row 0 at the bottom): colour A where the kit's cell indices
// i = ((2x + 1) * cells) div (2 * size) and j (the same of y) add up to an
// even number, else colour B; kSwappedB for B from the engine's frame
// kSwapFrame on (written frame kSwapFrame - 2). Returns the texels that differ;
// the sky around the rectangle must stay sky.
int ProceduralQuadMismatches(const Frame& frame, const uint8_t* colorB, std::string& first)
{
    using Quad = DataFolderProceduralQuad;
    int wrong = 0;
    for (int ty = 0; ty < Quad::kSize; ++ty)
        for (int tx = 0; tx < Quad::kSize; ++tx)
        {
            const int i = ((2 * tx + 1) * Quad::kCells) / (2 * Quad::kSize);
            const int j = ((2 * ty + 1) * Quad::kCells) / (2 * Quad::kSize);
            const uint8_t* expected = (i + j) % 2 == 0 ? Quad::kColorA : colorB;
            const int x = Quad::kLeft + tx, y = Quad::kTop + Quad::kSize - 1 - ty;
            const uint8_t* p = frame.At(x, y);
            if (p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2])
            {
                if (wrong++ == 0)
                    first = "texel " + std::to_string(tx) + "," + std::to_string(ty) + " at pixel " + std::to_string(x) +
                            "," + std::to_string(y) + ": " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                            std::to_string(p[2]);
            }
        }
    return wrong;
}

TEST_P(DemoFrameMesaTest, TheProceduralQuadShowsItsCheckerBeforeAndAfterTheScriptSwapsAColour)
{
    using Quad = DataFolderProceduralQuad;
    TemporaryFolder frames;
    std::string console;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 22 -capture-frame-rate 60", frames.Path(), 1, false, std::string(), &console);
    if (HasFatalFailure())
        return;
    EXPECT_NE(console.find("DemoProceduralQuad swapped colorB at frame " + std::to_string(Quad::kSwapFrame)),
              std::string::npos);
    const int lastBefore = Quad::kSwapFrame - 3, firstAfter = Quad::kSwapFrame - 2;
    for (int index : {0, lastBefore, firstAfter, 21})
    {
        Frame frame;
        char name[32];
        std::snprintf(name, sizeof(name), "/frame%05d.png", index);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        std::string first;
        const uint8_t* colorB = index < firstAfter ? Quad::kColorB : Quad::kSwappedB;
        EXPECT_EQ(ProceduralQuadMismatches(frame, colorB, first), 0) << name << ": " << first;
        const ColorRGBAf sky = [&] {
            const uint8_t* p = frame.At(4, 4);
            return ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
        }();
        for (int k = 0; k < Quad::kSize; k += 4)
        {
            ExpectFramePixel(frame, Quad::kLeft - 1, Quad::kTop + k, sky, "left of the quad");
            ExpectFramePixel(frame, Quad::kLeft + Quad::kSize, Quad::kTop + k, sky, "right of the quad");
            ExpectFramePixel(frame, Quad::kLeft + k, Quad::kTop - 1, sky, "above the quad");
            ExpectFramePixel(frame, Quad::kLeft + k, Quad::kTop + Quad::kSize, sky, "below the quad");
        }
    }
}

// Lit through the deferred pre-pass: the same colours, within what the 8-bit
// light buffer keeps of the light.
class DemoFrameMesaPrePassTest : public ::testing::TestWithParam<int>
{
};

TEST_P(DemoFrameMesaPrePassTest, TheCubeLitThroughThePrePassGetsTheForwardColour)
{
    Frame frame;
    RenderDemoFrame({}, GetParam(), frame, 2);
    if (HasFatalFailure())
        return;
    ExpectSkyAndCubeFace(frame, 4);
    // The main light's shadow, collected in screen space from the depth
    // texture, darkens the ground as the forward loop's does.
    ExpectGroundInAndOutOfShadow(frame, 4);
    // Point and spot lights, drawn as volumes and lit at positions rebuilt
    // from depth, each darkened where its shadow map holds a caster.
    ExpectLitWall(frame, 5);
}

// The tour's second scene, from frame 30 on: its sky, the lit ground left of
// the player's cube (the light's shadows fall to its right) and the cube's
// front face, each in the colour the scene's light and ambient give it, in
// every 30th frame of a run as long as the demo's.
TEST(DemoLevelView, EveryLaterFrameShowsTheLitPlayerOnItsGround)
{
    using V = DataFolderLevelView;
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3, -1,
                  "-frames 300 -frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    auto lit = [&](const Vector3f& normal) {
        const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(normal, towardsLight));
        return ColorRGBAf(ambient + light.r * k, ambient + light.g * k, ambient + light.b * k, 1.0f);
    };
    const Vector3f player = V::PlayerPosition();
    const struct
    {
        Vector3f point;
        ColorRGBAf colour;
        const char* what;
    } samples[] = {
        {Vector3f(-0.9f, V::GroundTop(), 3.2f), lit(Vector3f(0, 1, 0)), "ground left of the player"},
        {Vector3f(-1.8f, V::GroundTop(), 8.0f), lit(Vector3f(0, 1, 0)), "ground further back"},
        {player + Vector3f(0.0f, 0.0f, -0.5f), lit(Vector3f(0, 0, -1)), "the player's front face"},
        {player + Vector3f(-0.3f, 0.3f, -0.5f), lit(Vector3f(0, 0, -1)), "the player's front face, upper left"},
    };
    for (int n = 30; n <= 300; n += 30)
    {
        Frame frame;
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", n);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        const std::string at = " in frame " + std::to_string(n);
        ExpectFramePixel(frame, frame.width / 2, 4, V::Background(), ("sky" + at).c_str());
        for (const auto& sample : samples)
        {
            int x = 0, y = 0;
            ProjectToPixel(frame, sample.point, x, y);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.width && y < frame.height) << sample.what;
            ExpectFramePixel(frame, x, y, sample.colour, (sample.what + at).c_str(), 3);
        }
    }
}

// The tour's second scene's masked panel on its overlay canvas, in frames
// 31 to 59: the panel's colour where its child does not lie, the child's
// inside the panel, and nothing of the child where it overflows the panel
// (the scene's ground shows there).
TEST(DemoLevelView, TheMaskedPanelClipsItsChild)
{
    using P = DataFolderMaskedPanel;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 60 -frame-rate 60")};
    if (frames.Path().empty())
        return;
    auto colour = [](const uint8_t (&c)[3]) { return ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f); };
    // Pixel (dx, dy) from the box's top left, in the frame's top-down rows.
    auto at = [](const Frame& frame, const P::Box& box, int dx, int dy, int& x, int& y) {
        x = frame.width / 2 + int(box.x) + dx;
        y = frame.height / 2 - int(box.y + box.height) + dy;
    };
    for (int n : {31, 45, 59})
    {
        Frame frame;
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", n);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        const std::string in = " in frame " + std::to_string(n);
        int x = 0, y = 0;
        at(frame, P::kPanel, 10, 10, x, y);
        ExpectFramePixel(frame, x, y, colour(P::kPanelColour), ("the panel" + in).c_str());
        // Left of the child, near the panel's bottom.
        at(frame, P::kPanel, 10, int(P::kPanel.height) - 10, x, y);
        ExpectFramePixel(frame, x, y, colour(P::kPanelColour), ("the panel's lower left" + in).c_str());
        // The child's top left lies inside the panel.
        at(frame, P::kChild, 10, 10, x, y);
        ExpectFramePixel(frame, x, y, colour(P::kChildColour), ("the child inside the panel" + in).c_str());
        const int overflows[][2] = {{int(P::kChild.width) - 8, 10}, {10, int(P::kChild.height) - 10}};
        for (const auto& d : overflows)
        {
            at(frame, P::kChild, d[0], d[1], x, y);
            const uint8_t* p = frame.At(x, y);
            bool childThere = true;
            for (int c = 0; c < 3; ++c)
                childThere = childThere && std::abs(int(p[c]) - int(P::kChildColour[c])) <= 8;
            EXPECT_FALSE(childThere) << "the child outside the panel at " << x << "," << y << in;
        }
    }
}

// The tour's second scene's image canvas (DataFolderUiImages), in frames 31
// and 59: texel (i, j) of the point-sampled texture is (12 i, 12 j, 128); a
// pixel px from a box's left (py from its bottom) samples its centre. The
// nine-sliced frame keeps texel px in its low border, 20 - (100 - px) in its
// high one and 5 + floor((px + 0.5 - 5) 10 / 90) between (rows alike over
// 50); the strip repeats the texture (px mod 20, py mod 20); the full sweep
// from the bottom, clockwise, three quarters, shows the texture stretched
// (3 pixels a texel) but for its lower-right quarter, where the sky shows.
// Pixels whose sample falls on a texel edge (or within a pixel of a quarter's
// edge) are left out.
TEST(DemoLevelView, TheImageCanvasShowsItsSlicedTiledAndFilledTexelsAsTheFormulasGive)
{
    using U = DataFolderUiImages;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 60 -frame-rate 60")};
    if (frames.Path().empty())
        return;
    // The texel a pixel of a sliced axis samples; -1 on a texel edge.
    auto sliced = [](int p, int size) {
        const int border = U::kBorder, inner = U::kTexels - 2 * border;
        if (p < border)
            return p;
        if (p >= size - border)
            return U::kTexels - (size - p);
        const double t = (p + 0.5 - border) * inner / double(size - 2 * border);
        return std::fabs(t - std::round(t)) < 0.02 ? -1 : border + int(std::floor(t));
    };
    auto texel = [](int i, int j) {
        return ColorRGBAf(U::kTexelStep * i / 255.0f, U::kTexelStep * j / 255.0f, U::kTexelBlue / 255.0f, 1.0f);
    };
    for (int n : {31, 59})
    {
        Frame frame;
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", n);
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        int checked = 0, wrong = 0;
        std::string first;
        auto expect = [&](const U::Box& box, int px, int py, const ColorRGBAf& want, const char* what) {
            const int x = box.left + px, y = box.top + box.height - 1 - py;
            const uint8_t* p = frame.At(x, y);
            const int channels[3] = {FrameChannel(want.r), FrameChannel(want.g), FrameChannel(want.b)};
            ++checked;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - channels[c]) > 2)
                {
                    if (wrong++ == 0)
                        first = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + " is " +
                                std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                                ", not " + std::to_string(channels[0]) + "," + std::to_string(channels[1]) + "," +
                                std::to_string(channels[2]);
                    break;
                }
        };
        for (int py = 0; py < U::kFrame.height; ++py)
            for (int px = 0; px < U::kFrame.width; ++px)
            {
                const int i = sliced(px, U::kFrame.width), j = sliced(py, U::kFrame.height);
                if (i >= 0 && j >= 0)
                    expect(U::kFrame, px, py, texel(i, j), "the sliced frame");
            }
        for (int py = 0; py < U::kStrip.height; ++py)
            for (int px = 0; px < U::kStrip.width; ++px)
                expect(U::kStrip, px, py, texel(px % U::kTexels, py % U::kTexels), "the tiled strip");
        const int half = U::kFill.width / 2, scale = U::kFill.width / U::kTexels;
        for (int py = 0; py < U::kFill.height; ++py)
            for (int px = 0; px < U::kFill.width; ++px)
            {
                if (std::abs(px - half) <= 1 || std::abs(py - half) <= 1 || px % scale != 1 || py % scale != 1)
                    continue;
                if (px > half && py < half)
                    expect(U::kFill, px, py, DataFolderLevelView::Background(), "the sky in the unswept quarter");
                else
                    expect(U::kFill, px, py, texel(px / scale, py / scale), "the swept fill");
            }
        EXPECT_GT(checked, 10000);
        EXPECT_EQ(wrong, 0) << wrong << " of " << checked << " pixels in frame " << n << "; the first: " << first;
    }
}

// The level scene's control canvas (DataFolderUiControls) under the touches
// of scripts/demo-ui-touches.txt, on capture time so that no frame depends
// on how fast the machine draws (the canvas's looks change at once): in
// frame 41 the held button draws its texel times the held tint and the
// toggle's mark is clear; in frame 59 the
// slider, whose knob was dragged from a quarter to the pixel kDragTo, fills
// its upper half up to its value times its width and centres its knob there
// in its lower half, the toggle's mark is opaque, and the scroll content,
// dragged kDragged pixels up past its lower edge and held, stands its hidden
// height plus the spring displacement of the rest above its rest: (1 - 1 /
// (d 0.55 / h + 1)) h for d past the edge of a view h high. The canvas is
// laid out in reference points scaled by 2 to these pixels; its toggles
// stand where their row layout puts them and the text entry field shows its
// empty hint.
TEST_P(DemoFrameMesaTest, TheControlCanvasShowsItsHeldButtonSliderToggleAndStretchedContent)
{
    using C = DataFolderUiControls;
    const int kDragTo = 440, kDragged = 100;
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  std::string("-frames 60 -capture-frame-rate 60 -touch-script '") + QORTA_DEMO_UI_TOUCHES + "'", frames.Path());
    if (HasFatalFailure())
        return;
    Frame held, last;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00041.png", held));
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00059.png", last));
    auto colour = [](const uint8_t (&c)[3]) { return ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f); };
    // Every pixel of the rows and columns given (ends included), within 2 a channel.
    auto expectArea = [](const Frame& frame, int x0, int x1, int y0, int y1, const ColorRGBAf& want, const char* what) {
        const int channels[3] = {FrameChannel(want.r), FrameChannel(want.g), FrameChannel(want.b)};
        int wrong = 0;
        std::string first;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(p[c]) - channels[c]) > 2)
                    {
                        if (wrong++ == 0)
                            first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(p[0]) + "," +
                                    std::to_string(p[1]) + "," + std::to_string(p[2]);
                        break;
                    }
            }
        EXPECT_GT(x1, x0) << what;
        EXPECT_GT(y1, y0) << what;
        EXPECT_EQ(wrong, 0) << what << ": " << wrong << " pixels, the first at " << first << ", not " << channels[0]
                            << "," << channels[1] << "," << channels[2];
    };
    const float tint = C::kHeldTint / 255.0f;
    const ColorRGBAf pressed(C::kTexel[0] / 255.0f * tint, C::kTexel[1] / 255.0f * tint, C::kTexel[2] / 255.0f * tint, 1.0f);
    const C::Box& b = C::kButton;
    expectArea(held, b.left + 2, b.left + b.width - 3, b.top + 2, b.top + b.height - 3, pressed, "the held button");
    const C::Box& t = C::kToggle;
    const int m0 = C::kMarkInset + 2, m1 = t.width - C::kMarkInset - 3;
    expectArea(held, t.left + m0, t.left + m1, t.top + m0, t.top + m1, colour(C::kToggleBack), "the clear mark");
    expectArea(last, t.left + m0, t.left + m1, t.top + m0, t.top + m1, colour(C::kMark), "the opaque mark");
    // The toggle row places its children from its left edge, each as wide as it
    // prefers (the row's height) and kToggleSpacing apart: child i's left edge
    // lies at i (side + spacing) past the row's; with every mark clear each box
    // is the toggle's back, the gap between them is not, and the second toggle
    // stays off.
    const C::Box& r = C::kToggleRow;
    static_assert(C::kToggle.left == C::kToggleRow.left && C::kToggle.top == C::kToggleRow.top &&
                  C::kToggle.width == C::kToggleRow.height && C::kToggle.height == C::kToggleRow.height);
    ASSERT_EQ(r.width, C::kToggleCount * r.height + (C::kToggleCount - 1) * C::kToggleSpacing);
    for (int i = 0; i < C::kToggleCount; ++i)
    {
        const int left = r.left + i * (r.height + C::kToggleSpacing);
        const std::string which = "toggle " + std::to_string(i) + " of the row";
        expectArea(held, left + 1, left + r.height - 2, r.top + 1, r.top + r.height - 2, colour(C::kToggleBack), which.c_str());
        if (i > 0)
        {
            expectArea(last, left + m0, left + m1, r.top + m0, r.top + m1, colour(C::kToggleBack), "the second toggle's clear mark");
            const int gap = left - C::kToggleSpacing / 2;
            const uint8_t* between = held.At(gap, r.top + r.height / 2);
            EXPECT_GT(std::abs(int(between[0]) - int(C::kToggleBack[0])) + std::abs(int(between[2]) - int(C::kToggleBack[2])), 6)
                << "the gap before " << which << " at " << gap;
        }
    }

    // The text entry field's empty hint: kHint in the built-in font at its own
    // size, in kHintColour over the sky, from the field's top left: the line's
    // baseline lies the font's ascent below the top and the pen moves by each
    // glyph's rounded advance.
    ASSERT_EQ(C::kHintFontSize, 16) << "the baseline rule below holds at the font's own size";
    SizedFreeTypeFace face(DataFolderBuiltinFont::kSource, C::kHintFontSize);
    ASSERT_NE(face.face(), nullptr);
    const int hintColour[3] = {C::kHintColour[0], C::kHintColour[1], C::kHintColour[2]};
    std::vector<PlacedGlyph> glyphs;
    int pen = 0;
    for (const char* c = C::kHint; *c != 0; ++c)
    {
        const FT_GlyphSlot slot = face.Load(*c);
        ASSERT_NE(slot, nullptr) << *c;
        if (slot->bitmap.rows > 0)
            glyphs.push_back(SizedFreeTypeFace::Place(*c, slot, C::kEntry.left + pen + slot->bitmap_left,
                                                      C::kEntry.top + int(DataFolderBuiltinFont::kAscent) - slot->bitmap_top,
                                                      hintColour));
        pen += RoundedPixels(slot->advance.x);
    }
    ASSERT_LT(C::kEntry.left + pen, C::kEntry.left + C::kEntry.width) << "the hint fits its field";
    const int skyX = C::kEntry.left + C::kEntry.width - 2, skyY = C::kEntry.top + C::kEntry.height - 2;
    const uint8_t* sky = last.At(skyX, skyY);
    ExpectFramePixel(last, skyX, skyY, DataFolderLevelView::Background(), "the sky at the field's lower right");
    EXPECT_GT(ExpectCoverageOver(last, glyphs, sky, "the entry hint"), 20) << "the glyphs have solid parts";

    const C::Box& s = C::kSlider;
    const float value = float(kDragTo - s.left) / s.width;
    const int edge = s.left + int(std::lround(value * s.width));
    const int upper = s.top + 2, middle = s.top + s.height / 2, lower = s.top + s.height - 3;
    expectArea(last, s.left + 1, edge - 2, upper, middle - 2, colour(C::kFill), "the fill");
    expectArea(last, edge + 1, s.left + s.width - 2, upper, middle - 2, colour(C::kSliderBack), "past the fill");
    const int k0 = edge - C::kKnobWidth / 2, k1 = edge + C::kKnobWidth / 2;
    expectArea(last, k0 + 1, k1 - 2, middle + 2, lower, colour(C::kKnob), "the knob");
    expectArea(last, s.left + 1, k0 - 2, middle + 2, lower, colour(C::kSliderBack), "left of the knob");
    expectArea(last, k1 + 1, s.left + s.width - 2, middle + 2, lower, colour(C::kSliderBack), "right of the knob");

    const C::Box& v = C::kView;
    const float hidden = float(C::kContentHeight - v.height), past = kDragged - hidden;
    const float shift = hidden + (1.0f - 1.0f / (past * 0.55f / v.height + 1.0f)) * v.height;
    const float imageTop = v.top + C::kImage[0] - shift, contentBottom = v.top + C::kContentHeight - shift;
    const int imageLeft = v.left + (v.width - C::kImage[1]) / 2;
    const int firstImageRow = int(std::ceil(imageTop - 0.5f)), lastImageRow = int(std::ceil(imageTop + C::kImage[1] - 0.5f)) - 1;
    const int lastContentRow = int(std::ceil(contentBottom - 0.5f)) - 1;
    expectArea(last, imageLeft + 1, imageLeft + C::kImage[1] - 2, firstImageRow, lastImageRow, colour(C::kTexel), "the image");
    expectArea(last, imageLeft + 1, imageLeft + C::kImage[1] - 2, lastImageRow + 2, lastContentRow, colour(C::kContentBack),
               "the content under the image");
    expectArea(last, v.left + 1, v.left + v.width - 2, lastContentRow + 2, v.top + v.height - 1, colour(C::kViewBack),
               "the view under the stretched content");
    // The row each side of the image's top edge: the content, then the image.
    ExpectFramePixel(last, imageLeft + 10, firstImageRow - 1, colour(C::kContentBack), "above the image");
}

// The image canvas's label (DataFolderUiImages) in frame 31: "Qorta UI" in
// the built-in font, white, from the label's top left; at twice the font's
// own size of 16 its line's baseline lies twice the font's ascent below the
// top, and the pen moves by each glyph's rounded advance. Under the text its
// drop shadow, black at alpha 127 (0.5 truncated to a byte) times FreeType's
// coverage, lies one pixel right and one down; over the sky s a pixel with
// glyph coverage c and shadow coverage d shows b + (255 - b) c / 255 with
// b = s (1 - 127 d / 255^2), ±2. Every pixel of the label's box is checked,
// but those two glyphs' (or two shadows') bitmaps share.
TEST(DemoLevelView, TheImageCanvasLabelShowsFreeTypesCoverageOverItsShadow)
{
    using U = DataFolderUiImages;
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3, -1,
                  "-frames 32 -frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00031.png", frame));
    ASSERT_EQ(U::kFontSize, 32) << "the baseline rule below holds at twice the font's size";
    SizedFreeTypeFace face(DataFolderBuiltinFont::kSource, U::kFontSize);
    ASSERT_NE(face.face(), nullptr);
    const int white[3] = {255, 255, 255};
    std::vector<PlacedGlyph> glyphs;
    int pen = 0;
    for (const char* c = U::kText; *c != 0; ++c)
    {
        const FT_GlyphSlot slot = face.Load(*c);
        ASSERT_NE(slot, nullptr) << *c;
        if (slot->bitmap.rows > 0)
            glyphs.push_back(SizedFreeTypeFace::Place(*c, slot, U::kLabel.left + pen + slot->bitmap_left,
                                                      U::kLabel.top + 2 * int(DataFolderBuiltinFont::kAscent) - slot->bitmap_top,
                                                      white));
        pen += RoundedPixels(slot->advance.x);
    }
    ASSERT_FALSE(glyphs.empty());
    // Coverage of the glyphs at a pixel, -1 where two bitmaps share it.
    auto coverage = [&glyphs](int x, int y) {
        int found = 0, count = 0;
        for (const PlacedGlyph& g : glyphs)
            if (x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.rows)
            {
                found = g.coverage[size_t((y - g.top) * g.width + (x - g.left))];
                ++count;
            }
        return count > 1 ? -1 : found;
    };
    const U::Box& box = U::kLabel;
    ExpectFramePixel(frame, box.left + box.width - 1, box.top + box.height - 1, DataFolderLevelView::Background(),
                     "the sky at the label box's lower right");
    const uint8_t* sky = frame.At(box.left + box.width - 1, box.top + box.height - 1);
    int checked = 0, inked = 0, wrong = 0;
    std::string first;
    for (int y = box.top; y < box.top + box.height; ++y)
        for (int x = box.left; x < box.left + box.width; ++x)
        {
            const int c = coverage(x, y), d = coverage(x - 1, y - 1);
            if (c < 0 || d < 0)
                continue;
            ++checked;
            inked += c == 255 ? 1 : 0;
            const uint8_t* p = frame.At(x, y);
            for (int channel = 0; channel < 3; ++channel)
            {
                const double b = sky[channel] * (1.0 - 127.0 * d / (255.0 * 255.0));
                const int want = int(std::lround(b + (255.0 - b) * c / 255.0));
                if (std::abs(int(p[channel]) - want) > 2)
                {
                    if (wrong++ == 0)
                        first = "at " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(channel) +
                                ": " + std::to_string(p[channel]) + " for " + std::to_string(want) + " (coverage " +
                                std::to_string(c) + ", shadow " + std::to_string(d) + ")";
                    break;
                }
            }
        }
    EXPECT_GT(inked, 100) << "the glyphs have solid parts";
    EXPECT_GT(checked, box.width * box.height * 9 / 10);
    EXPECT_EQ(wrong, 0) << wrong << " of " << checked << " pixels; the first " << first;
}

// The tour's second scene's drag and drop (DataFolderUiDrag): a touch script
// drags the item from the first grid's cell into the second grid, whose first
// cell (the grid's origin) then holds it, and holds the button down, which
// scales it about its centre by kPushedScale; pixel centres inside and just
// outside each square (one root point a pixel, from the frame's centre).
TEST(DemoLevelView, AScriptedDragMovesTheItemIntoTheSecondGridAndAHeldButtonGrows)
{
    using D = DataFolderUiDrag;
    const Vector3f from = D::FirstGridPosition(), to = D::SecondGridPosition(), button = D::ButtonPosition();
    // Touch points are half pixels from the top left; root points are pixels from the centre, y up.
    auto tx = [](float x) { return (x + 320.0f) / 2.0f; };
    auto ty = [](float y) { return (568.0f - y) / 2.0f; };
    TemporaryFolder frames, script;
    const std::string touches = script.Path() + "/drag.txt";
    {
        FILE* file = fopen(touches.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The second scene starts at frame 31.
        fprintf(file, "40 0 began %g %g\n", tx(from.x), ty(from.y));
        for (int step = 1; step <= 4; ++step)
            fprintf(file, "%d 0 moved %g %g\n", 40 + step, tx(from.x + (to.x - from.x) * step / 4.0f), ty(from.y));
        fprintf(file, "46 0 ended %g %g\n", tx(to.x), ty(to.y));
        fprintf(file, "48 1 began %g %g\n", tx(button.x), ty(button.y));
        fclose(file);
    }
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 2, -1,
                  "-frames 70 -capture-frame-rate 60 -touch-script '" + touches + "'", frames.Path());
    if (HasFatalFailure())
        return;
    // The press's 0.2 s tween (on game time, a sixtieth of a second a frame) has ended well before.
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00070.png", frame));
    auto colour = [](const uint8_t (&c)[3]) { return ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f); };
    auto isColour = [&](int x, int y, const uint8_t (&c)[3]) {
        const uint8_t* p = frame.At(x, y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int(c[i])) > 1)
                return false;
        return true;
    };
    const int cx = frame.width / 2, cy = frame.height / 2;
    // A square of a side about a root point: the pixel columns and rows whose centres it covers.
    auto check = [&](const Vector3f& centre, float side, const uint8_t (&c)[3], const char* what) {
        const float left = cx + centre.x - side / 2, top = cy - centre.y - side / 2;
        const int first = int(std::ceil(left - 0.5f)), last = int(std::ceil(left + side - 0.5f)) - 1;
        const int firstRow = int(std::ceil(top - 0.5f)), lastRow = int(std::ceil(top + side - 0.5f)) - 1;
        const int midX = (first + last) / 2, midY = (firstRow + lastRow) / 2;
        for (int x : {first + 1, midX, last - 1})
            for (int y : {firstRow + 1, midY, lastRow - 1})
                ExpectFramePixel(frame, x, y, colour(c), what, 1);
        EXPECT_FALSE(isColour(first - 2, midY, c)) << what << " left of " << first;
        EXPECT_FALSE(isColour(last + 2, midY, c)) << what << " right of " << last;
        EXPECT_FALSE(isColour(midX, firstRow - 2, c)) << what << " above " << firstRow;
        EXPECT_FALSE(isColour(midX, lastRow + 2, c)) << what << " below " << lastRow;
    };
    check(to, float(D::kItemSize), D::kItemColour, "the item in the second grid's first cell");
    EXPECT_FALSE(isColour(cx + int(from.x), cy - int(from.y), D::kItemColour)) << "the item left the first grid";
    check(button, D::kButtonSize * D::kPushedScale, D::kButtonColour, "the held button");
}

// The tour's second scene's firework, in frames 31 to 59 (every frame a
// sixtieth of a second of game time). The particle material blends a white
// texel's alpha a of a particle's colour over what is there, so every pixel
// the firework can reach is the scene's sky moved towards the rockets' colour
// R and the sparks' colour S: sky + alpha (R - sky) + beta (S - sky) with
// alpha, beta >= 0 and alpha + beta <= 1 (red and blue give alpha and beta,
// green must agree). A rocket lies within kRocketRadius plus its sideways
// speed over its life (the cone's sine) of the launcher's axis, from the
// launcher up to its speed times its life (gravity only lowers it), widened
// by half its size; a spark starts where a rocket dies and moves at most its
// speed over its life sideways, above the floor's top (the launcher's
// height). Some frame shows the burst and some later one its sparks.
// The drag demo's text entry: a tap takes the focus and brings the keyboard
// stand-in up, the keyboard script types into it and presses return, and
// the entry, given up, shows what was typed.
TEST(DemoLevelView, ATappedTextEntryShowsWhatTheKeyboardTyped)
{
    const Vector3f entry = DataFolderUiDrag::EntryPosition();
    TemporaryFolder frames, scripts;
    const std::string touches = scripts.Path() + "/tap.txt", keys = scripts.Path() + "/keys.txt";
    // Touch points are half pixels from the top left; root points are pixels from the centre, y up.
    ASSERT_TRUE(WriteTapScript(touches, 40, 41, int(entry.x + 320.0f), int(568.0f - entry.y)));
    {
        FILE* file = fopen(keys.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The keyboard is up two frames after the tap; typing before it goes nowhere.
        fprintf(file, "40 type lost\n45 type Qorta\n46 type  UI\n47 return\n");
        fclose(file);
    }
    std::string console;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 2, -1,
                  "-frames 56 -capture-frame-rate 60 -touch-script '" + touches + "' -keyboard-script '" + keys + "'",
                  frames.Path(), 1, false, std::string(), &console);
    if (HasFatalFailure())
        return;
    EXPECT_NE(console.find("UI Drag entry: Qorta UI\n"), std::string::npos) << console;
}

TEST(DemoLevelView, TheFireworkBlendsItsColoursOverTheSkyAndItsRocketsRiseFromTheLauncher)
{
    using F = DataFolderFirework;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 59 -capture-frame-rate 60")};
    if (frames.Path().empty())
        return;
    const ColorRGBAf skyColor = DataFolderLevelView::Background();
    const float sky[3] = {float(FrameChannel(skyColor.r)), float(FrameChannel(skyColor.g)), float(FrameChannel(skyColor.b))};
    float toRocket[3], toSpark[3];
    for (int c = 0; c < 3; ++c)
    {
        toRocket[c] = float(F::kRocketColor[c]) - sky[c];
        toSpark[c] = float(F::kSparkColor[c]) - sky[c];
    }
    const float side = F::kRocketRadius + F::kRocketSpeed * std::sin(F::kRocketAngle * float(M_PI) / 180.0f) *
                                              F::kRocketLifetime;
    const float half = F::kRocketSize * 0.5f, rise = F::kRocketSpeed * F::kRocketLifetime;
    const float sparkSide = side + F::kSparkSpeed * F::kSparkLifetime + F::kSparkSize * 0.5f;
    const Vector3f launcher = F::Position();
    struct Area
    {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    };
    auto project = [&](const Frame& frame, float across, float low, float high) {
        Area area;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f p = launcher + Vector3f((corner & 1) ? across : -across, (corner & 2) ? high : low,
                                                   (corner & 4) ? across : -across);
            float x = 0.0f, y = 0.0f;
            ProjectToScreen(frame, p, x, y);
            area.left = std::min(area.left, x), area.right = std::max(area.right, x);
            area.top = std::min(area.top, y), area.bottom = std::max(area.bottom, y);
        }
        return area;
    };
    bool rockets = false, sparks = false;
    for (int index = 31; index <= 59; ++index)
    {
        SCOPED_TRACE(index);
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        Frame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        const Area rocket = project(frame, side + half, -half, rise + half);
        const Area reach = project(frame, sparkSide, -F::kSparkSize * 0.5f, rise + half + F::kSparkSize * 0.5f);
        ASSERT_TRUE(reach.left >= 0.0f && reach.top >= 0.0f && reach.right < float(frame.width) &&
                    reach.bottom < float(frame.height));
        const float det = toRocket[0] * toSpark[2] - toSpark[0] * toRocket[2];
        int outside = 0;
        for (int y = int(reach.top) - 2; y <= int(reach.bottom) + 2; ++y)
            for (int x = int(reach.left) - 2; x <= int(reach.right) + 2; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                const float dr = float(p[0]) - sky[0], dg = float(p[1]) - sky[1], db = float(p[2]) - sky[2];
                // dr = alpha R.r + beta S.r, db likewise: two equations.
                const float alpha = (dr * toSpark[2] - toSpark[0] * db) / det;
                const float beta = (toRocket[0] * db - dr * toRocket[2]) / det;
                const float green = alpha * toRocket[1] + beta * toSpark[1];
                const bool blend = alpha >= -0.03f && beta >= -0.06f && alpha + beta <= 1.04f &&
                                   std::fabs(green - dg) <= 4.0f;
                if (!blend && ++outside <= 5)
                    ADD_FAILURE() << "not a blend of the sky and the firework's colours at " << x << "," << y << ": "
                                  << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                const bool rocketAlone = alpha >= 0.4f && beta <= 0.06f;
                const bool sparkAlone = beta >= 0.4f && alpha <= 0.06f;
                rockets = rockets || rocketAlone;
                sparks = sparks || sparkAlone;
                if (rocketAlone && (x + 1 < rocket.left - 1.0f || x > rocket.right + 1.0f ||
                                    y + 1 < rocket.top - 1.0f || y > rocket.bottom + 1.0f))
                    ADD_FAILURE() << "a rocket where none can be at " << x << "," << y;
            }
        EXPECT_EQ(outside, 0);
    }
    EXPECT_TRUE(rockets);
    EXPECT_TRUE(sparks);
}

// The tour's second scene's legacy smoke puff, in frames 40 to 59: the
// particle material blends the puff's greys (red equal to green in every
// key) over the sky, so a pixel the puff reaches is the sky moved towards a
// grey: red and green rise alike and no channel falls. Nothing of it leaves
// its corner (x 20-200, y 20-320); some frame shows it clearly.
TEST(DemoLevelView, TheLegacyPuffBlendsGreyOverTheSkyInItsCorner)
{
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 59 -capture-frame-rate 60")};
    if (frames.Path().empty())
        return;
    const ColorRGBAf skyColor = DataFolderLevelView::Background();
    const int sky[3] = {FrameChannel(skyColor.r), FrameChannel(skyColor.g), FrameChannel(skyColor.b)};
    bool seen = false;
    for (int index = 40; index <= 59; ++index)
    {
        SCOPED_TRACE(index);
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        Frame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        int wrong = 0;
        for (int y = 14; y <= 326; ++y)
            for (int x = 14; x <= 205; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                const int dr = int(p[0]) - sky[0], dg = int(p[1]) - sky[1], db = int(p[2]) - sky[2];
                if (std::abs(dr) <= 2 && std::abs(dg) <= 2 && std::abs(db) <= 2)
                    continue;
                const bool inside = x >= 20 && x <= 200 && y >= 20 && y <= 320;
                const bool grey = dr >= -2 && dg >= -2 && db >= -2 && std::abs(dr - dg) <= 8;
                if ((!inside || !grey) && ++wrong <= 5)
                    ADD_FAILURE() << (inside ? "not a grey over the sky at " : "the puff outside its corner at ") << x
                                  << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                seen = seen || dr >= 60;
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(seen);
}

// Where the second scene's flag may sway: right of the walker's path.
bool FlagArea(int x, int y) { return x >= 330 && x < 440 && y >= 870 && y < 1010; }

// The tour's second scene's walker, in frames 31 to 59: its body shows
// inside the square it walks (and the step it climbs) and moves along +x on
// the first side; everywhere else in its rectangle the lit ground shows.
TEST(DemoLevelView, TheWalkerWalksItsSquareOnTheGround)
{
    using W = DataFolderWalker;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 59 -capture-frame-rate 60")};
    if (frames.Path().empty())
        return;
    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(Vector3f(0, 1, 0), towardsLight));
    const float ambient = DataFolderDemoFrame::kAmbient;
    const ColorRGBAf ground(ambient + light.r * k, ambient + light.g * k, ambient + light.b * k, 1.0f);
    const int groundPixel[3] = {FrameChannel(ground.r), FrameChannel(ground.g), FrameChannel(ground.b)};
    struct Area
    {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        bool Holds(int x, int y) const { return x + 1 >= left - 1 && x <= right + 1 && y + 1 >= top - 1 && y <= bottom + 1; }
    };
    auto project = [](const Frame& frame, const Vector3f& lo, const Vector3f& hi) {
        Area area;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            float x = 0.0f, y = 0.0f;
            ProjectToScreen(frame, p, x, y);
            area.left = std::min(area.left, x), area.right = std::max(area.right, x);
            area.top = std::min(area.top, y), area.bottom = std::max(area.bottom, y);
        }
        return area;
    };
    const float side = 0.4f, reach = W::kRadius + 0.01f;
    const Vector3f start = W::Start();
    const Vector3f pathLo(start.x - reach, W::FloorTop(), start.z - reach);
    const float top = W::FloorTop() + W::kSkinWidth + W::kHeight + 0.01f;
    const Vector3f pathHi(start.x + side + reach, top, start.z + side + reach);
    // On the step, along the first side, the body stands the step's height higher.
    const Vector3f raisedLo(pathLo.x, pathLo.y, start.z - reach), raisedHi(pathHi.x, top + W::StepScale().y, start.z + reach);
    const Vector3f stepLo = W::StepPosition() - W::StepScale() * 0.5f, stepHi = W::StepPosition() + W::StepScale() * 0.5f;
    float firstX = -1.0f, laterX = -1.0f;
    for (int index = 31; index <= 59; ++index)
    {
        SCOPED_TRACE(index);
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        Frame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        const Area path = project(frame, pathLo, pathHi), step = project(frame, stepLo, stepHi);
        const Area raised = project(frame, raisedLo, raisedHi);
        ASSERT_TRUE(path.left >= 20 && path.right <= 440 && path.top >= 870 && path.bottom <= 1120);
        int body = 0, stray = 0;
        double sumX = 0;
        for (int y = 870; y < 1120; ++y)
            for (int x = 20; x < 440; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                const bool isGround = std::abs(p[0] - groundPixel[0]) <= 3 && std::abs(p[1] - groundPixel[1]) <= 3 &&
                                      std::abs(p[2] - groundPixel[2]) <= 3;
                if (isGround || step.Holds(x, y))
                    continue;
                if (FlagArea(x, y) && !path.Holds(x, y) && !raised.Holds(x, y))
                    continue; // the flag beside the walker (its own test)
                if (path.Holds(x, y) || raised.Holds(x, y))
                    (++body, sumX += x);
                else if (++stray <= 5)
                    ADD_FAILURE() << "not the ground at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1])
                                  << " " << int(p[2]);
            }
        EXPECT_EQ(stray, 0);
        ASSERT_GT(body, 100) << "the walker's body";
        if (index == 31)
            firstX = float(sumX / body);
        if (index == 36)
            laterX = float(sumX / body);
    }
    EXPECT_GT(laterX, firstX + 5.0f) << "walking along +x";
}

// The second scene's navigation floor: DemoNavigation sends the three agent
// cubes to the far side of the block and slides the yellow carving obstacle
// across the right-hand way. In frames 31 to 59 the block's front stays in
// place, the obstacle slides -x and comes to rest, the blue agent (starting in
// front of the block) walks out past the block's left edge, and the block's
// front shows again once the agents have left it.
TEST(DemoLevelView, TheNavigationAgentsWalkRoundTheBlockAndTheObstacle)
{
    using N = DataFolderNavigation;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 59 -capture-frame-rate 60")};
    if (frames.Path().empty())
        return;
    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    auto lit = [&](const Vector3f& normal, const ColorRGBAf& tint) {
        const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(normal, towardsLight));
        return ColorRGBAf(tint.r * (ambient + light.r * k), tint.g * (ambient + light.g * k),
                          tint.b * (ambient + light.b * k), 1.0f);
    };
    // A cube's front face is lit as a -z face in its own colour.
    auto isFront = [&](const uint8_t* p, const ColorRGBAf& tint) {
        const ColorRGBAf c = lit(Vector3f(0, 0, -1), tint);
        return std::abs(p[0] - c.r * 255.0f) <= 3 && std::abs(p[1] - c.g * 255.0f) <= 3 && std::abs(p[2] - c.b * 255.0f) <= 3;
    };
    const float half = N::kAgentSize * 0.5f;
    const Vector3f blockFront(N::kMinX + N::kSize * 0.5f, N::kFloorY + N::kBlockHeight * 0.5f, N::kMinZ + 1.0f);
    const Vector3f blockLeft(N::kMinX + 1.0f, N::kFloorY + N::kBlockHeight * 0.5f, N::kMinZ + 1.0f);
    const Vector3f obstacleFront = N::ObstacleEnd() + Vector3f(-0.1f, 0.0f, -half);
    double blueLeftmost = 1e9;
    int blockLeftX = 0;
    // The navigation floor's rectangle in the demo table.
    const int kNavLeft = 70, kNavRight = 570, kNavTop = 470, kNavBottom = 550;
    for (int index = 31; index <= 59; ++index)
    {
        SCOPED_TRACE(index);
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        Frame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        int x = 0, y = 0;
        ProjectToPixel(frame, blockLeft, blockLeftX, y);
        ProjectToPixel(frame, obstacleFront, x, y);
        ASSERT_TRUE(x >= kNavLeft && x < kNavRight && y >= kNavTop && y < kNavBottom);
        if (index == 31)
            EXPECT_FALSE(isFront(frame.At(x, y), N::ObstacleColor())) << "the obstacle has not slid in yet";
        if (index == 59)
        {
            ExpectFramePixel(frame, x, y, lit(Vector3f(0, 0, -1), N::ObstacleColor()), "the obstacle at rest", 3);
            // Once the agents have left its front.
            ProjectToPixel(frame, blockFront, x, y);
            ExpectFramePixel(frame, x, y, lit(Vector3f(0, 0, -1), ColorRGBAf(1, 1, 1, 1)), "the block's front", 3);
        }
        // The blue agent's front, read only inside the floor's own rectangle
        // (other elements use such colours elsewhere).
        double blueSum = 0;
        int blueCount = 0;
        for (int py = kNavTop; py < kNavBottom; ++py)
            for (int px = kNavLeft; px < kNavRight; ++px)
                if (isFront(frame.At(px, py), N::AgentColor(2)))
                    blueSum += px, ++blueCount;
        if (blueCount > 20)
            blueLeftmost = std::min(blueLeftmost, blueSum / blueCount);
    }
    EXPECT_LT(blueLeftmost, (double)blockLeftX) << "the blue agent walks out past the block's left edge";
}

// The second scene's flag, in frames 31 to 59: the interactive cloth drawn by
// its renderer covers the points the two pins hold in every frame, every
// pixel it draws is the white "Diffuse" lit as some turned face is (the
// ambient plus the light's colour times a share of its intensity), it stays
// inside its rectangle, and it sways: frames far apart differ.
TEST(DemoLevelView, TheFlagHangsFromItsPinsAndSways)
{
    using F = DataFolderFlag;
    const SharedFrames frames{SharedDemoFrames({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, 3,
                                               -1, "-frames 59 -capture-frame-rate 60")};
    if (frames.Path().empty())
        return;
    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float ambient = DataFolderDemoFrame::kAmbient;
    const float groundK = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(Vector3f(0, 1, 0), towardsLight));
    auto lit = [&](float k) {
        return std::vector<int>{FrameChannel(ambient + light.r * k), FrameChannel(ambient + light.g * k),
                                FrameChannel(ambient + light.b * k)};
    };
    const std::vector<int> ground = lit(groundK);
    auto near = [](const uint8_t* p, const std::vector<int>& c, int tolerance) {
        return std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
               std::abs(p[2] - c[2]) <= tolerance;
    };
    // Some share k of the intensity gives the pixel (k in steps finer than
    // one channel level; each colour they give is listed once).
    std::vector<std::vector<int>> litColours;
    for (float k = 0.0f; k <= DataFolderDemoFrame::kLightIntensity; k += 0.002f)
        if (litColours.empty() || litColours.back() != lit(k))
            litColours.push_back(lit(k));
    auto litSomehow = [&](const uint8_t* p) {
        for (const std::vector<int>& colour : litColours)
            if (near(p, colour, 3))
                return true;
        return false;
    };
    std::vector<std::vector<bool>> covered;
    for (int index = 31; index <= 59; ++index)
    {
        SCOPED_TRACE(index);
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", index);
        Frame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame));
        // Just inside each pinned corner, towards the middle of the flag.
        for (const Vector3f& pin : {F::TopLeft() + Vector3f(0.012f, -0.012f, 0.0f),
                                    F::TopLeft() + Vector3f(F::kWidth - 0.012f, -0.012f, 0.0f)})
        {
            int px = 0, py = 0;
            ProjectToPixel(frame, pin, px, py);
            ASSERT_TRUE(FlagArea(px, py));
            EXPECT_FALSE(near(frame.At(px, py), ground, 0)) << "the flag at its pin " << px << "," << py;
        }
        std::vector<bool> mask;
        int drawn = 0, wrong = 0;
        for (int y = 870; y < 1010; ++y)
            for (int x = 330; x < 440; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                const bool flag = !near(p, ground, 3);
                mask.push_back(flag);
                if (!flag)
                    continue;
                ++drawn;
                // Edge pixels blend the flag with the ground: only whole ones are checked.
                bool inner = true;
                for (int d = -1; d <= 1 && inner; d += 2)
                    inner = !near(frame.At(x + d, y), ground, 3) && !near(frame.At(x, y + d), ground, 3);
                if (inner && !litSomehow(p) && ++wrong <= 5)
                    ADD_FAILURE() << "not the lit white at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1])
                                  << " " << int(p[2]);
                EXPECT_TRUE(x > 330 && x < 439 && y > 870 && y < 1009) << "the flag reaches its rectangle's edge";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(drawn, 2000) << "the flag's cloth";
        covered.push_back(mask);
    }
    int changed = 0;
    for (size_t i = 0; i < covered.front().size(); ++i)
        changed += covered.front()[i] != covered.back()[i];
    EXPECT_GT(changed, 50) << "the flag sways";
}

// The tour's terrain scene (DataFolderTerrain), loaded once "level0" has had
// its frames. Bare ground: each pixel's ray meets the sine surface at a point
// whose colour is the splats blended by the alphamap there (its texels read
// bilinearly between their centres), times the ambient plus the light's
// colour and intensity times n·l with the surface's own normal. The grass
// patch and both trees show in their colours where they stand.
TEST_P(DemoFrameMesaTest, TheTerrainSceneShowsItsSplatBlendGrassAndTrees)
{
    using T = DataFolderTerrain;
    TemporaryFolder frames;
    RunDemoPlayer({QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY}, GetParam(), -1,
                  "-frames 340 -capture-frame-rate 60", frames.Path());
    if (HasFatalFailure())
        return;
    Frame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + "/frame00340.png", frame));
    // Nothing of the earlier scenes stays in the sky above the hills.
    int foreign = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            const ColorRGBAf sky = T::Background();
            const float want[3] = {sky.r, sky.g, sky.b};
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - FrameChannel(want[c])) > 2 && ++foreign <= 3)
                    ADD_FAILURE() << "not the sky at " << x << "," << y << " channel " << c << ": " << int(p[c]);
        }

    const Vector3f towardsLight = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2) * -1.0f;
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float tanHalf = std::tan(30.0f * float(M_PI) / 180.0f);
    const float aspect = float(frame.width) / float(frame.height);
    const Vector3f corner = T::Position();
    // Where the ray through the pixel's centre meets the ground, in the
    // terrain's own metres; false when it misses the terrain.
    auto groundAt = [&](int px, int py, float& lx, float& lz) {
        const Vector3f d((2.0f * (float(px) + 0.5f) / float(frame.width) - 1.0f) * tanHalf * aspect,
                         (1.0f - 2.0f * (float(py) + 0.5f) / float(frame.height)) * tanHalf, 1.0f);
        auto below = [&](float t) { return d.y * t < corner.y + T::Height(d.x * t - corner.x, d.z * t - corner.z); };
        float near = 0.0f, far = 0.0f;
        for (far = 0.05f; far < 200.0f && !below(far); far += 0.05f)
            near = far;
        if (far >= 200.0f)
            return false;
        for (int i = 0; i < 30; ++i)
            (below(0.5f * (near + far)) ? far : near) = 0.5f * (near + far);
        lx = d.x * far - corner.x, lz = d.z * far - corner.z;
        return lx >= 0.0f && lz >= 0.0f && lx <= T::kSize && lz <= T::kSize;
    };
    auto weightAt = [&](float lx, float lz) {
        const float sx = lx / T::kSize * T::kAlphamapResolution - 0.5f, sz = lz / T::kSize * T::kAlphamapResolution - 0.5f;
        const int last = T::kAlphamapResolution - 1;
        const int x0 = std::clamp(int(std::floor(sx)), 0, last), z0 = std::clamp(int(std::floor(sz)), 0, last);
        const int x1 = std::min(x0 + 1, last), z1 = std::min(z0 + 1, last);
        const float fx = std::clamp(sx - float(x0), 0.0f, 1.0f), fz = std::clamp(sz - float(z0), 0.0f, 1.0f);
        return (T::Weight(x0, z0) * (1 - fx) + T::Weight(x1, z0) * fx) * (1 - fz) +
               (T::Weight(x0, z1) * (1 - fx) + T::Weight(x1, z1) * fx) * fz;
    };
    auto byte = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    const ColorRGBAf splats[2] = {T::SplatColor(0), T::SplatColor(1)};
    int checked = 0;
    for (int py = 960; py < frame.height; py += 40)
        for (int px = 340; px < frame.width; px += 40)
        {
            float lx = 0.0f, lz = 0.0f;
            ASSERT_TRUE(groundAt(px, py, lx, lz)) << px << "," << py;
            const float a1 = weightAt(lx, lz), a0 = 1.0f - a1;
            const float k = DataFolderDemoFrame::kLightIntensity * std::max(0.0f, Dot(T::Normal(lx, lz), towardsLight));
            float rgb[3];
            for (int c = 0; c < 3; ++c)
            {
                const float splat = a0 * byte((&splats[0].r)[c]) + a1 * byte((&splats[1].r)[c]);
                rgb[c] = splat * (DataFolderDemoFrame::kAmbient + (&light.r)[c] * k);
            }
            const std::string what = "ground at " + std::to_string(lx) + ", " + std::to_string(lz);
            ExpectFramePixel(frame, px, py, ColorRGBAf(rgb[0], rgb[1], rgb[2], 1.0f), what.c_str(), 3);
            ++checked;
        }
    EXPECT_GT(checked, 20);

    // Grass and the cones are a green no splat under this light reaches.
    auto green = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return p[1] > 2.5f * p[0] && p[1] > 2.5f * p[2];
    };
    // The patch's screen box: its corners a sample further out (the
    // instances spread round their samples), on the ground and a blade above it.
    float x0 = float(frame.width), y0 = float(frame.height), x1 = 0.0f, y1 = 0.0f;
    for (int c = 0; c < 8; ++c)
    {
        const float lx = float(c & 1 ? T::kGrassX1 + 1 : T::kGrassX0 - 1);
        const float lz = float(c & 2 ? T::kGrassZ1 + 1 : T::kGrassZ0 - 1);
        const float up = c & 4 ? 1.0f : 0.0f;
        float sx = 0.0f, sy = 0.0f;
        ProjectToScreen(frame, corner + Vector3f(lx, T::Height(lx, lz) + up, lz), sx, sy);
        x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    int grass = 0, bare = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const bool inPatch = x >= int(x0) && x <= int(x1) && y >= int(y0) && y <= int(y1);
            if (inPatch && green(x, y))
                ++grass;
            else if (!inPatch && y > 960 && green(x, y) && ++bare <= 3)
                ADD_FAILURE() << "green outside the grass patch at " << x << "," << y;
        }
    EXPECT_GT(grass, 500) << "grass in " << x0 << "-" << x1 << ", " << y0 << "-" << y1;
    EXPECT_EQ(bare, 0) << "green on the bare ground in front";
    for (int i = 0; i < T::kTreeCount; ++i)
    {
        const Vector3f base = corner + T::TreeBase(i);
        int x = 0, y = 0;
        ProjectToPixel(frame, base + Vector3f(0.0f, 0.5f * (T::kTrunkHeight + T::kTreeHeight), 0.0f), x, y);
        EXPECT_TRUE(green(x, y)) << "tree " << i << "'s cone at " << x << "," << y;
        ProjectToPixel(frame, base + Vector3f(0.0f, 0.5f * T::kTrunkHeight, 0.0f), x, y);
        const uint8_t* trunk = frame.At(x, y);
        EXPECT_TRUE(trunk[0] > trunk[1] && trunk[1] > trunk[2]) << "tree " << i << "'s trunk at " << x << "," << y << ": "
                                                                << int(trunk[0]) << " " << int(trunk[1]) << " " << int(trunk[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(OpenGLES, DemoFrameMesaTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Api" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(OpenGLES, DemoFrameMesaPrePassTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Api" + std::to_string(info.param); });
