// Lens flares: the image layouts, the quads of one flare, the fades under
// occlusion, entry reuse, and the stored forms.
#include "runtime/render/LensFlare.h"
#include "runtime/render/tests/LightFixture.h"

#include "runtime/core/math/Ray.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
const float kFlareNaN = std::numeric_limits<float>::quiet_NaN();

// Appends one line for a node and then its children in order, each level indented by two more
// spaces. The text is compared character by character, so a change in field order, type, version
// or flags shows up as a difference.
void DumpFlareLayout(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // The width argument pads an empty string to depth × 2 characters, which makes the indent.
    snprintf(line, sizeof(line), "%*s%s %s v=%d meta=0x%x\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
             node.m_Version, node.m_MetaFlag);
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpFlareLayout(child, depth + 1, out);
}

// A wall across the ray for every layer in its mask.
class WallRaycast : public IRaycast
{
public:
    // Batched queries report no hits, so the wall can only be seen through Raycast.
    int BatchRaycast(const RaycastSegment*, int, RaycastSegmentHit*, uint32_t, bool) override { return 0; }
    // The ray and its length are ignored and the hit is left unwritten: only the return value
    // carries the answer. With wallLayer 1 a query mask of 1 misses the wall, while a mask with
    // bit 1 set hits it.
    bool Raycast(const Ray&, float, uint32_t layerMask, RaycastServiceHit&) override
    {
        return blocking && (layerMask & (1u << wallLayer)) != 0;
    }
    bool blocking = false;
    int wallLayer = 0;
};

// Builds a white element that ignores the light's colour. The image index and the fade flag keep
// the values a new FlareElement has.
FlareElement Element(float position, float size, bool rotate, bool zoom = false)
{
    FlareElement e;
    e.m_Position = position;
    e.m_Size = size;
    e.m_Rotate = rotate;
    e.m_Zoom = zoom;
    e.m_Color = ColorRGBAf(1, 1, 1, 1);
    e.m_UseLightColor = false;
    return e;
}
} // namespace

TEST(FlareLayout, ImagesCoverTheirCellsInsetByHalfATexel)
{
    // Half a texel of a 64 x 32 texture.
    const float hx = 0.5f / 64.0f, hy = 0.5f / 32.0f;
    struct Case
    {
        int layout;
        uint32_t image;
        FlareImageRect expected;
    };
    // Layout 0 has image 0 across the lower half and images 1 to 4 in a 2 × 2 grid above it: image
    // 4 is the grid's index 3, so column 1, row 1. In layout 1 images 3 to 10 fill a 2 × 4 grid in
    // the upper right quarter: image 10 is index 7, column 1, row 3, which starts at v = 0.5 + 3 /
    // 8. A layout n from 2 up is a grid of n - 1 cells a side. In each rectangle u0 is the larger
    // u.
    const Case cases[] = {
        {0, 0, {1 - hx, hx, hy, 0.5f - hy}},
        {0, 1, {0.5f - hx, hx, 0.5f + hy, 0.75f - hy}},
        {0, 2, {1 - hx, 0.5f + hx, 0.5f + hy, 0.75f - hy}},
        {0, 3, {0.5f - hx, hx, 0.75f + hy, 1 - hy}},
        {0, 4, {1 - hx, 0.5f + hx, 0.75f + hy, 1 - hy}},
        {1, 0, {1 - hx, 0, 0, 0.5f - hy}},
        {1, 1, {0.5f - hx, 0, 0.5f, 0.75f - hy}},
        {1, 2, {0.5f - hx, 0, 0.75f, 1 - hy}},
        {1, 3, {0.75f - hx, 0.5f + hx, 0.5f + hy, 0.625f - hy}},
        {1, 4, {1 - hx, 0.75f + hx, 0.5f + hy, 0.625f - hy}},
        {1, 10, {1 - hx, 0.75f + hx, 0.875f + hy, 1 - hy}},
        {2, 0, {1 - hx, hx, hy, 1 - hy}},
        {3, 3, {1 - hx, 0.5f + hx, 0.5f + hy, 1 - hy}},
        {4, 5, {1 - hx, 2 / 3.0f + hx, 1 / 3.0f + hy, 2 / 3.0f - hy}},
        {5, 6, {0.75f - hx, 0.5f + hx, 0.25f + hy, 0.5f - hy}},
        // No grid of zero or fewer cells: the whole texture.
        {-7, 0, {1 - hx, hx, hy, 1 - hy}},
        // A stored index past the int range is still a cell below the others.
        {0, 0xFFFFFFFFu, {0.5f - hx, hx, 0.5f + 0.25f * 0x7FFFFFFF + hy, 0.5f + 0.25f * 0x80000000u - hy}},
        {2, 0xFFFFFFFFu, {1 - hx, hx, 0xFFFFFFFFu + hy, 0x100000000 - hy}},
    };
    for (const Case& c : cases)
    {
        // The index must be treated as unsigned. Image 0xFFFFFFFF of layout 0 is grid index
        // 0xFFFFFFFE, row 0x7FFFFFFF; read as a signed number it would be negative and give a row
        // before the grid.
        const FlareImageRect r = FlareImageRectFor(c.layout, c.image, hx, hy);
        EXPECT_FLOAT_EQ(r.u0, c.expected.u0) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.u1, c.expected.u1) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.va, c.expected.va) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.vb, c.expected.vb) << c.layout << "/" << c.image;
    }
}

// Runs the flare manager with one orthographic camera. The quad tests call WriteFlareQuads on
// assets from MakeFlare, while the fade tests make entries with NewEntry, step them with Frames
// and read them back with Fade.
class LensFlareTest : public LightTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        LightTest::AddStandIns(standIns);
        RegisterClass_Flare();
        RegisterClass_LensFlare();
        RegisterClass_FlareLayer();
    }
    void SetUp() override
    {
        LightTest::SetUp();
        // Paired with CleanupClass in TearDown. It comes before the first use of the manager here.
        FlareLayer::InitializeClass();
        m_Camera = NewCamera("camera");
        m_Camera->SetOrthographic(true);
        // At aspect 1 this shows -5 to 5 world units on both axes, the range the viewport test
        // relies on.
        m_Camera->SetOrthographicSize(5.0f);
        m_Camera->SetAspect(1.0f);
        FlareManager::Get().AddCamera(*m_Camera);
        // The camera's forward axis, whichever sign it has.
        m_Forward = m_Camera->WorldToViewportPoint(Vector3f(0, 0, 10)).z > 0.0f ? 10.0f : -10.0f;
    }
    void TearDown() override
    {
        // Tests install a raycast object that lives on their own stack and is gone by now, so the
        // pointer is cleared before anything else runs.
        SetIRaycastInstance(nullptr);
        for (Flare* flare : m_Flares)
            DestroyObjectNoChecks(flare);
        FlareLayer::CleanupClass();
        LightTest::TearDown();
    }
    // The entry has no flare asset, which is enough for the fades. Speed 3 is fixed here, and the
    // default ignore mask 6 covers layers 1 and 2, so an entry on layer 0 is not ignored.
    int NewEntry(const Vector3f& position, uint32_t layerMask = 1u, uint32_t ignore = 6u)
    {
        FlareManager& manager = FlareManager::Get();
        const int handle = manager.AddFlare();
        manager.UpdateFlare(handle, nullptr, position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, layerMask, ignore);
        return handle;
    }
    void Frames(int count)
    {
        // Only m_Camera advances. Fades are kept for each camera, so a test with a second camera
        // must step that one itself.
        for (int i = 0; i < count; ++i)
            FlareManager::Get().UpdateFades(*m_Camera, 1.0f / 60.0f);
    }
    float Fade(int handle) { return FlareManager::Get().GetFade(*m_Camera, handle); }
    // An asset of layout 2 without texture or fog, its half texel 0.
    Flare* MakeFlare(std::initializer_list<FlareElement> elements)
    {
        Flare* flare = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
        flare->m_Elements = elements;
        flare->m_TextureLayout = 2;
        flare->m_UseFog = false;
        // With no half texel inset the texture corners are exactly 0 and 1 and can be compared for
        // equality.
        flare->m_HalfTexel[0] = flare->m_HalfTexel[1] = 0.0f;
        // The fixture destroys the asset in TearDown, so a test must not destroy it.
        m_Flares.push_back(flare);
        return flare;
    }

    Camera* m_Camera = nullptr;
    // The z of a point ten units in front of the camera; SetUp picks the sign.
    float m_Forward = 10.0f;
    std::vector<Flare*> m_Flares;
};

TEST_F(LensFlareTest, QuadCornersFollowRotationAndTheLineThroughTheCentre)
{
    // At (3, 4, -10): n = (0.6, 0.8); h = size × z × 0.01 = -0.1 × size.
    Flare& flare = *MakeFlare({Element(0, 2, false), Element(0, 2, true), Element(0.5f, 1, false),
                               Element(1, 1, false), Element(2, 1, false)});
    std::vector<FlareVertex> v(20);
    // Five elements of four vertices each make the returned 20, and the buffer must have room for
    // all of them.
    ASSERT_EQ(WriteFlareQuads(flare, Vector3f(3, 4, -10), 1, ColorRGBAf(1, 1, 1, 1), 0, v.data()), 20);
    // 2 × -10 × 0.01. The depth is negative, so h is too, and 3 - h = 3.2 is the right-hand side.
    const float h = -0.2f;
    const float unrotated[4][2] = {{3 - h, 4 - h}, {3 + h, 4 - h}, {3 + h, 4 + h}, {3 - h, 4 + h}};
    // The rotated offsets come from the direction n: h1 = 0.8 × 1.4 × -0.2 = -0.224 and h2 = 0.6 ×
    // 1.4 × -0.2 = -0.168. The first rotated corner is therefore (3.168, 4.224).
    const float h1 = 0.8f * 1.4f * h, h2 = 0.6f * 1.4f * h;
    const float rotated[4][2] = {{3 - h2, 4 - h1}, {3 + h1, 4 - h2}, {3 + h2, 4 + h1}, {3 - h1, 4 + h2}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].position.x, unrotated[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].position.y, unrotated[i][1]) << i;
        EXPECT_FLOAT_EQ(v[4 + i].position.x, rotated[i][0]) << i;
        EXPECT_FLOAT_EQ(v[4 + i].position.y, rotated[i][1]) << i;
        // The quad stays at the flare's own view depth.
        EXPECT_EQ(v[i].position.z, -10.0f);
    }
    // Texture corners of layout 2: (1, 1), (0, 1), (0, 0), (1, 0).
    EXPECT_EQ(v[0].u, 1.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[2].v, 0.0f);
    // Centres: halfway, at the screen centre, mirrored through it.
    const float centres[3][2] = {{1.5f, 2.0f}, {0.0f, 0.0f}, {-3.0f, -4.0f}};
    for (int e = 0; e < 3; ++e)
    {
        // The first two elements take vertices 0 to 7, so these three start at 8. An element at
        // position p is centred at (1 - p) × (3, 4); p = 2 gives (-3, -4). Averaging two opposite
        // corners yields the centre whatever the size.
        const FlareVertex* q = &v[8 + 4 * e];
        EXPECT_FLOAT_EQ(0.5f * (q[0].position.x + q[2].position.x), centres[e][0]) << e;
        EXPECT_FLOAT_EQ(0.5f * (q[0].position.y + q[2].position.y), centres[e][1]) << e;
    }

    // On the axis a rotating element takes the direction (1, 0): h1 = 0, h2 = 1.4 h.
    Flare& onAxis = *MakeFlare({Element(0, 2, true)});
    ASSERT_EQ(WriteFlareQuads(onAxis, Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1), 0, v.data()), 4);
    // The direction from the centre has length 0 here and cannot be normalised, hence the fixed
    // one. The quad stands on its corner: the first two vertices are (0.28, 0) and (0, 0.28).
    EXPECT_FLOAT_EQ(v[0].position.x, -1.4f * h);
    EXPECT_FLOAT_EQ(v[0].position.y, 0.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, 0.0f);
    EXPECT_FLOAT_EQ(v[1].position.y, -1.4f * h);
}

TEST_F(LensFlareTest, QuadColourBytesOfTintBrightnessAndFade)
{
    struct Case
    {
        const char* what;
        bool useLight, fade;
        ColorRGBAf color, tint;
        float brightness;
        ColorRGBA32 expected;
    };
    // Brightness is applied when the fade flag is set or when the light's colour is not used; the
    // second case has neither and keeps alpha at 255. The tint counts only with the light's
    // colour, so the zero tint in the third case has no effect. Products are truncated to bytes: 1
    // × 0.5 × 0.5 × 255 = 63.75 gives 63.
    const Case cases[] = {
        {"colour × tint × brightness", true, true, {1, 0.5f, 0.25f, 1}, {0.5f, 1, 1, 1}, 0.5f, {63, 63, 31, 127}},
        {"colour × tint, no fade", true, false, {1, 0.5f, 0.25f, 1}, {0.5f, 1, 1, 1}, 0.5f, {127, 127, 63, 255}},
        {"colour × brightness without light", false, false, {1, 0.5f, 0.25f, 1}, {0, 0, 0, 0}, 0.5f, {127, 63, 31, 127}},
        {"clamped above and below", false, false, {3, -1, 1, 1}, {1, 1, 1, 1}, 1, {255, 0, 255, 255}},
        {"a component that is not a number becomes 0", true, true, {1, 1, 1, 1}, {kFlareNaN, 1, 1, 1}, 1, {0, 255, 255, 255}},
        {"an infinite brightness", false, false, {1, 0, 1, 1}, {1, 1, 1, 1}, std::numeric_limits<float>::infinity(),
         {255, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        FlareElement e = Element(0, 1, false);
        e.m_Color = c.color;
        e.m_UseLightColor = c.useLight;
        e.m_Fade = c.fade;
        Flare& flare = *MakeFlare({e});
        FlareVertex v[4];
        ASSERT_EQ(WriteFlareQuads(flare, Vector3f(1, 1, -5), c.brightness, c.tint, 0, v), 4);
        // With infinite brightness the components of 1 become infinite and clamp to 255, while 0 ×
        // infinity is not a number and must come out as 0.
        EXPECT_EQ(v[3].color, c.expected) << c.what;
    }
}

TEST_F(LensFlareTest, FadesInOverAThirdOfASecondAndOutOverTwoThirdsWhenOccluded)
{
    WallRaycast wall;
    wall.wallLayer = 1; // an ignored layer (mask 6)
    // The service keeps pointing at the local wall, so the flags changed below take effect on the
    // next frame.
    SetIRaycastInstance(&wall);
    const int handle = NewEntry(Vector3f(0, 0, m_Forward));
    // Each frame adds 3 / 60 = 0.05: the fade is 0.95 after 19 frames and full after 20.
    Frames(19);
    EXPECT_LT(Fade(handle), 1.0f);
    Frames(1);
    EXPECT_NEAR(Fade(handle), 1.0f, 1e-5f);
    wall.blocking = true;
    Frames(5);
    EXPECT_NEAR(Fade(handle), 1.0f, 1e-5f) << "a wall on an ignored layer changes nothing";
    // Layer 0 is not in the ignore mask 6, so the same wall now hides the flare.
    wall.wallLayer = 0;
    // Fading out runs at half the speed, 0.025 a frame. After 39 frames 0.025 is left, and the
    // 40th brings it to 0.
    Frames(39);
    EXPECT_GT(Fade(handle), 0.0f);
    Frames(1);
    EXPECT_NEAR(Fade(handle), 0.0f, 1e-5f);
}

TEST_F(LensFlareTest, ViewportBoundsAreStrictAndIgnoredOwnLayersKeepTheirFade)
{
    // Orthographic size 5: y = 5 is viewport 1.0 exactly.
    const int edge = NewEntry(Vector3f(0, 5, m_Forward));
    const int inside = NewEntry(Vector3f(0, 4.9f, m_Forward));
    // The entry's own layer mask 4 overlaps the ignore mask 6, so its fade is not advanced and
    // stays at the starting 0, although it sits in the middle of the view.
    const int ownLayerIgnored = NewEntry(Vector3f(0, 0, m_Forward), 1u << 2);
    // The edge case means something only if the projection yields exactly 1.0, so this is checked
    // first. The inside entry lies at (4.9 + 5) / 10 = 0.99.
    ASSERT_EQ(m_Camera->WorldToViewportPoint(Vector3f(0, 5, m_Forward)).y, 1.0f);
    Frames(30);
    EXPECT_EQ(Fade(edge), 0.0f);
    EXPECT_NEAR(Fade(inside), 1.0f, 1e-5f) << "no raycast service: no occlusion";
    EXPECT_EQ(Fade(ownLayerIgnored), 0.0f);
}

TEST_F(LensFlareTest, FreedEntryIsReusedFromFadeZeroForEveryCamera)
{
    Camera* second = NewCamera("second");
    FlareManager::Get().AddCamera(*second);
    const int first = NewEntry(Vector3f(0, 0, m_Forward));
    Frames(30);
    // The second camera has its own fade for the entry and needs its own frames. Both fades must
    // be above 0 before the removal, or the reset could not be seen.
    for (int i = 0; i < 30; ++i)
        FlareManager::Get().UpdateFades(*second, 1.0f / 60.0f);
    ASSERT_GT(FlareManager::Get().GetFade(*second, first), 0.0f);
    FlareManager::Get().RemoveFlare(first);
    // The freed index is handed out again. If a fade were left over from the old entry, the new
    // flare would appear at once instead of fading in.
    EXPECT_EQ(NewEntry(Vector3f(0, 0, m_Forward)), first);
    EXPECT_EQ(Fade(first), 0.0f);
    EXPECT_EQ(FlareManager::Get().GetFade(*second, first), 0.0f);
    // No freed entry is left, so the next one is added at the end.
    EXPECT_EQ(NewEntry(Vector3f()), first + 1);
    // The second camera was added by this test, so it is also taken out of the manager here.
    FlareManager::Get().RemoveCamera(*second);
}

TEST_F(LensFlareTest, LensFlareKeepsAnEntryWhileActiveAndLightsShareTheManager)
{
    // Created inactive so that the position and defaults are set before activation makes the
    // entry.
    Qorta::GameObject* gameObject = NewObject("flare", false);
    TransformOf(gameObject)->SetLocalPosition(Vector3f(1, 2, 3));
    LensFlare* flare = Add<LensFlare>(gameObject, kClassLensFlare);
    flare->ResetToDefaults();
    gameObject->Activate();
    ASSERT_EQ(flare->GetHandle(), 0);
    const FlareEntry& entry = FlareManager::Get().GetEntries()[0];
    EXPECT_TRUE(entry.used);
    EXPECT_EQ(entry.position.z, 3.0f);
    // Layers 1 and 2, the default ignore mask set by ResetToDefaults.
    EXPECT_EQ(entry.ignoreLayers, 6);
    flare->SetBrightness(0.25f);
    // The setter writes through to the live entry; no frame or reactivation is needed.
    EXPECT_EQ(FlareManager::Get().GetEntries()[0].brightness, 0.25f);
    gameObject->Deactivate(0);
    // Deactivation gives the entry back: the handle becomes -1, and the entry stays in the list
    // marked as unused, ready for reuse.
    EXPECT_EQ(flare->GetHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetEntries()[0].used);
}

TEST_F(LensFlareTest, StoredFormsRoundTripAndPinTheirLayouts)
{
    Flare* flare = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
    flare->ResetToDefaults();
    // These values differ from the defaults, so a field that was skipped in writing or reading
    // would show.
    flare->m_TextureLayout = 3;
    flare->m_Elements[0].m_ImageIndex = 2;
    flare->m_Elements[0].m_Rotate = true;
    const std::string written = WriteWithBody(*flare);
    // Not reset to defaults, so what is checked below has to come from the stored bytes. Writing
    // it again must give the same bytes.
    Flare* loaded = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(ReadWithBody(*loaded, written), written.size());
    EXPECT_EQ(WriteWithBody(*loaded), written);
    EXPECT_EQ(loaded->m_TextureLayout, 3);
    ASSERT_EQ(loaded->m_Elements.size(), 1u);
    EXPECT_EQ(loaded->m_Elements[0].m_ImageIndex, 2u);
    EXPECT_TRUE(loaded->m_Elements[0].m_Rotate);
    EXPECT_EQ(loaded->m_Elements[0].m_Size, 0.5f);

    TypeTree layout;
    BuildObjectLayout(*flare, layout, 0);
    std::string dump;
    // Only the part from m_FlareTexture onwards is compared; the fields in front of it are not
    // pinned here. The two leading spaces in the search text match a field one level below the
    // root.
    DumpFlareLayout(layout, 0, dump);
    // The layout carries a field's flags down to its children.
    EXPECT_EQ(dump.substr(dump.find("  PPtr<Texture> m_FlareTexture")),
              "  PPtr<Texture> m_FlareTexture v=1 meta=0x800\n"
              "    int m_FileID v=1 meta=0x801\n    int m_PathID v=1 meta=0x801\n"
              "  int m_TextureLayout v=1 meta=0x800\n"
              "  vector m_Elements v=1 meta=0x800\n"
              "    Array Array v=1 meta=0x800\n"
              "      int size v=1 meta=0x800\n"
              "      FlareElement data v=1 meta=0x800\n"
              "        unsigned int m_ImageIndex v=1 meta=0x800\n"
              "        float m_Position v=1 meta=0x800\n"
              "        float m_Size v=1 meta=0x800\n"
              "        ColorRGBA m_Color v=1 meta=0x200800\n"
              "          float r v=1 meta=0x200801\n          float g v=1 meta=0x200801\n"
              "          float b v=1 meta=0x200801\n          float a v=1 meta=0x200801\n"
              "        bool m_UseLightColor v=1 meta=0x800\n        bool m_Rotate v=1 meta=0x800\n"
              "        bool m_Zoom v=1 meta=0x800\n        bool m_Fade v=1 meta=0x800\n"
              "  bool m_UseFog v=1 meta=0x4000\n");

    Qorta::GameObject* gameObject = NewObject("lens");
    LensFlare* lens = Add<LensFlare>(gameObject, kClassLensFlare);
    lens->ResetToDefaults();
    TypeTree lensLayout;
    BuildObjectLayout(*lens, lensLayout, 0);
    std::string lensDump;
    DumpFlareLayout(lensLayout, 0, lensDump);
    EXPECT_EQ(lensDump.substr(lensDump.find("  PPtr<Flare> m_Flare")),
              "  PPtr<Flare> m_Flare v=1 meta=0x800\n"
              "    int m_FileID v=1 meta=0x801\n    int m_PathID v=1 meta=0x801\n"
              "  ColorRGBA m_Color v=1 meta=0x200800\n"
              "    float r v=1 meta=0x200801\n    float g v=1 meta=0x200801\n"
              "    float b v=1 meta=0x200801\n    float a v=1 meta=0x200801\n"
              "  float m_Brightness v=1 meta=0x0\n  float m_FadeSpeed v=1 meta=0x0\n"
              "  BitField m_IgnoreLayers v=2 meta=0x0\n    unsigned int m_Bits v=1 meta=0x400001\n"
              "  bool m_Directional v=1 meta=0x4000\n");
    const std::string lensBytes = WriteWithBody(*lens);
    float one = 1.0f, three = 3.0f;
    // The last four fields of the layout above take 16 bytes: brightness 1, fade speed 3, the
    // ignore mask 6, and the directional flag as one byte padded to four.
    EXPECT_EQ(lensBytes.substr(lensBytes.size() - 16),
              std::string(reinterpret_cast<const char*>(&one), 4) + std::string(reinterpret_cast<const char*>(&three), 4) +
                  Words({6}) + std::string("\0\0\0\0", 4));
    // These two were created directly and not through MakeFlare, so TearDown does not know them
    // and the test destroys them.
    DestroyObjectNoChecks(flare);
    DestroyObjectNoChecks(loaded);
}
