// Blits: the pass rule, the quad's texture coordinates for plain, flipped
// and partly filled sources, and the multi-tap coordinates per corner.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

namespace
{
// Runs the blit functions on a device that records texture coordinates and immediate-mode calls,
// then checks the quads they produced. The fixture makes that device current and builds a material
// with two passes; the tests pass in textures of chosen sizes and compare the records. The
// coordinate list and the log keep growing until a test or helper clears them, so they must be
// emptied before a blit whose output is compared.
struct TexCoordRecord
{
    int slot; // -1: every slot
    float u, v;
    // Exact float comparison works because the expected values are sums of binary fractions, such
    // as 1/64 or 100/128, which a float holds without rounding.
    bool operator==(const TexCoordRecord& o) const { return slot == o.slot && u == o.u && v == o.v; }
};
// GoogleTest uses this to print records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TexCoordRecord& r)
{
    return out << "(" << r.slot << ": " << r.u << ", " << r.v << ")";
}

class BlitTestDevice : public ShaderTestDevice
{
public:
    BlitTestDevice() : ShaderTestDevice(kGfxRendererOpenGLES20) {}
    // Stores -1 as the slot, so a coordinate sent to all slots cannot be mistaken for one sent to
    // slot 0. The third coordinate is dropped in both overrides.
    void ImmModeTexCoordAllSlots(float s, float t, float) override { coords.push_back({-1, s, t}); }
    void ImmModeTexCoord(int unit, float s, float t, float) override { coords.push_back({unit, s, t}); }
    std::vector<TexCoordRecord> coords;
};

// Two passes let the tests tell "all passes" from "one pass" by counting quads. _BlurOffsets is
// declared so that the multi-tap test can read back what the blit stored there.
const char kTwoPassShader[] = R"(Shader "Test/TwoPasses" {
Properties { _MainTex ("Base", 2D) = "white" {} _BlurOffsets ("Offsets", Color) = (0, 0, 0, 0) }
SubShader { Pass { } Pass { } }
})";

class BlitTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        m_Blit = QORTA_NEW(BlitTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Blit);
        // The base fixture's pointer has to follow the switch, so that its code works on the
        // device that is now current.
        m_Device = m_Blit;
        InitializeBlitStatics();
        m_Material = Qorta::Material::CreateWithShader(NewShader(kTwoPassShader), 0);
        ASSERT_EQ(m_Material->GetPassCount(), 2);
    }
    void RegisterFixtureClasses() override { RegisterClass_Texture2D(); }
    // The textures and the material go first, then the base cleans up what it made itself.
    void DestroyObjects() override
    {
        for (Object* object : m_Textures)
            DestroyObjectNoChecks(object);
        m_Textures.clear();
        DestroyObjectNoChecks(m_Material);
        ShaderAssetTest::DestroyObjects();
    }
    // Each texture is entered in m_Textures, so the fixture destroys it and the tests must not.
    Texture2D* NewTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetFormatAndSize(width, height, kTexFormatARGB32, kTexture2DMipMaps, 1, 0);
        m_Textures.push_back(texture);
        return texture;
    }
    // Counts the quads since the last call, because it empties the log as well; a second call in a
    // row returns 0. Each logged end of a four-vertex primitive adds 1.
    int QuadsDrawn()
    {
        int quads = 0;
        for (const std::string& line : m_Blit->log)
            quads += line == "imm end 4";
        m_Blit->log.clear();
        return quads;
    }

    BlitTestDevice* m_Blit = nullptr;
    Qorta::Material* m_Material = nullptr;
    std::vector<Object*> m_Textures;
};
} // namespace

TEST_F(BlitTest, PassNumbersOutsideTheMaterialDrawNothing)
{
    struct Case
    {
        int pass;
        int quads;
        bool error;
    };
    // With two passes the valid numbers are 0 and 1. -1 means every pass and gives two quads, 2 is
    // the first number past the end, and -2 shows that other negative numbers are errors too.
    for (const Case& c : {Case{-1, 2, false}, Case{1, 1, false}, Case{5, 0, true}, Case{2, 0, true},
                          Case{-2, 0, true}})
    {
        m_Blit->log.clear();
        LogCapture capture;
        BlitWithMaterial(nullptr, nullptr, *m_Material, c.pass, true);
        EXPECT_EQ(QuadsDrawn(), c.quads) << "pass " << c.pass;
        // An assertion, because the message is read by index below.
        ASSERT_EQ(capture.Messages().size(), c.error ? 1u : 0u) << "pass " << c.pass;
        if (c.error)
        {
            EXPECT_NE(capture.Messages()[0].find("Invalid pass number for Graphics.Blit"), std::string::npos);
        }
        EXPECT_FALSE(m_Blit->HasOpenFrame()) << "the frame the blit opened is closed";
    }
}

TEST_F(BlitTest, QuadCoordinatesFollowTheSource)
{
    Texture2D* plain = NewTexture(64, 64);
    Texture2D* flipped = NewTexture(64, 64);
    // A negative texel height is what marks a source as flipped.
    flipped->SetTexelSize(1.0f / 64, -1.0f / 64);
    // A 100 x 60 image in a 128 x 64 device texture.
    Texture2D* partial = NewTexture(100, 60);
    ASSERT_EQ(partial->GetGLWidth(), 128);
    ASSERT_EQ(partial->GetGLHeight(), 64);
    partial->SetLightmapFormat(6);
    struct Case
    {
        const char* what;
        Texture* source;
        std::vector<TexCoordRecord> corners;
    };
    // Corners run lower left, upper left, upper right, lower right. A flipped source swaps v 0 and
    // 1 at each corner. The partial image fills 100 of 128 columns and 60 of 64 rows, so its far
    // corner is u = 100/128 = 0.78125 and v = 60/64 = 0.9375 instead of 1.
    const Case cases[] = {
        {"no source", nullptr, {{-1, 0, 0}, {-1, 0, 1}, {-1, 1, 1}, {-1, 1, 0}}},
        {"plain", plain, {{-1, 0, 0}, {-1, 0, 1}, {-1, 1, 1}, {-1, 1, 0}}},
        {"flipped", flipped, {{-1, 0, 1}, {-1, 0, 0}, {-1, 1, 0}, {-1, 1, 1}}},
        {"partial image", partial, {{-1, 0, 0}, {-1, 0, 0.9375f}, {-1, 0.78125f, 0.9375f}, {-1, 0.78125f, 0}}},
    };
    for (const Case& c : cases)
    {
        m_Blit->coords.clear();
        BlitWithMaterial(c.source, nullptr, *m_Material, 0, false);
        EXPECT_EQ(m_Blit->coords, c.corners) << c.what;
        // The quad itself is the same for each source: the unit square at depth 0.1. Only the
        // texture coordinates change.
        EXPECT_EQ(m_Blit->immVertices, (std::vector<float>{0, 0, 0.1f, 0, 1, 0.1f, 1, 1, 0.1f, 1, 0, 0.1f}));
    }
    EXPECT_EQ(m_Material->GetTexture(FastPropertyName("_MainTex")), partial) << "the source is the material's _MainTex";
}

TEST_F(BlitTest, MultiTapGivesEveryCornerOneCoordinatePerTap)
{
    Texture2D* source = NewTexture(64, 32);
    // Offsets are in texels of the source, so they are divided by its width and height before they
    // reach the quad.
    const Vector2f offsets[4] = {Vector2f(1, 2), Vector2f(-1, 0), Vector2f(0, -2), Vector2f(4, 4)};
    Graphics::BlitMultiTap(source, nullptr, *m_Material, 4, offsets);
    ASSERT_EQ(m_Blit->coords.size(), 2u * 4u * 4u) << "two passes, four corners, four taps";
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int corner = 0; corner < 4; ++corner)
        for (int tap = 0; tap < 4; ++tap)
        {
            // For the 64 x 32 source, tap 0 with offset (1, 2) at corner (1, 1) gives u = 1 + 1/64
            // and v = 1 + 2/32 = 1.0625. The index covers the first 16 records, the first pass;
            // the second pass is checked by count alone.
            const TexCoordRecord expected{tap, corners[corner][0] + offsets[tap].x / 64.0f,
                                          corners[corner][1] + offsets[tap].y / 32.0f};
            EXPECT_EQ(m_Blit->coords[corner * 4 + tap], expected) << corner << " " << tap;
        }
    // Red and green hold the first tap's offset, still in texels, and alpha 0 stands for a source
    // that is not flipped.
    const ColorRGBAf blur = m_Material->GetColor(FastPropertyName("_BlurOffsets"));
    EXPECT_EQ(blur.r, 1.0f);
    EXPECT_EQ(blur.g, 2.0f);
    EXPECT_EQ(blur.a, 0.0f) << "not flipped";

    // Without a source every tap gets the plain corner.
    m_Blit->coords.clear();
    // With no source there is no texel size to scale by, so the offsets drop out, but the number
    // of coordinates stays at 32.
    Graphics::BlitMultiTap(nullptr, nullptr, *m_Material, 4, offsets);
    ASSERT_EQ(m_Blit->coords.size(), 32u);
    for (int corner = 0; corner < 4; ++corner)
        for (int tap = 0; tap < 4; ++tap)
            EXPECT_EQ(m_Blit->coords[corner * 4 + tap], (TexCoordRecord{tap, corners[corner][0], corners[corner][1]}));
}
