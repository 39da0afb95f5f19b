// Sprites: quad meshes and pivots, traced meshes over opaque pixels, texture
// coordinates after loading, bounds and UV queries, packing queries, outline
// paths, and destruction that waits for the render thread.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
class SpriteTest : public Texture2DFixture
{
protected:
    void SetUp() override
    {
        Texture2DFixture::SetUp();
        RegisterTextureAssetClasses();
        RegisterImageBlitter();
        m_Texture = MakeRGBA(128, 64);
    }
    // A readable RGBA32 texture, clear everywhere (rows from the bottom).
    Texture2D* MakeRGBA(int width, int height)
    {
        return MakeFilled(width, height, kTexFormatRGBA32, false, [](int, int, int) { return 0; });
    }
    void SetOpaque(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                m_Texture->GetRawImageData()[((size_t)y * m_Texture->ReadDataWidth() + x) * 4 + 3] = 255;
    }
    Sprite* Make(const Rectf& rect, Vector2f pivot, int meshType = Sprite::kSpriteMeshFullRect, uint32_t extrude = 0)
    {
        Sprite* sprite = NewAsset<Sprite>(kClassSprite);
        m_Objects.push_back(sprite);
        sprite->Create(m_Texture, rect, pivot, 100.0f, extrude, meshType, Vector4f(0, 0, 0, 0));
        return sprite;
    }

    Texture2D* m_Texture = nullptr;
};

TEST_F(SpriteTest, QuadCornersAroundThePivot)
{
    Sprite* centred = Make(Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
    const SpriteRenderData& rd = centred->GetRenderData();
    const float expected[4][2] = {{-0.32f, 0.16f}, {0.32f, 0.16f}, {-0.32f, -0.16f}, {0.32f, -0.16f}};
    ASSERT_EQ(rd.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(rd.vertices[i].pos.x, expected[i][0]) << "vertex " << i;
        EXPECT_FLOAT_EQ(rd.vertices[i].pos.y, expected[i][1]) << "vertex " << i;
        EXPECT_EQ(rd.vertices[i].pos.z, 0.0f);
    }
    EXPECT_EQ(rd.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(rd.settingsRaw, kSpriteUVsFromTransform);

    Sprite* corner = Make(Rectf(16, 8, 64, 32), Vector2f(0.0f, 0.0f));
    const SpriteVertex& v2 = corner->GetRenderData().vertices[2];
    EXPECT_FLOAT_EQ(v2.pos.x, 0.0f);
    EXPECT_FLOAT_EQ(v2.pos.y, 0.0f);
}

TEST_F(SpriteTest, TexCoordsAfterLoadingMapThePivotIntoTheTexture)
{
    // A 128 x 64 texture; the pivot's texel is (rect x + width x pivot x, rect y + height x pivot y).
    const Rectf rect(16, 8, 64, 32);
    const Vector2f pivot(0.25f, 0.75f);
    Sprite* source = Make(rect, pivot);
    Sprite* loaded = NewAsset<Sprite>(kClassSprite);
    m_Objects.push_back(loaded);
    ReadWithBody(*loaded, WriteWithBody(*source));
    EXPECT_TRUE(loaded->AreUVsDirty());
    loaded->AwakeAfterLoad(0);
    EXPECT_FALSE(loaded->AreUVsDirty());

    // Vertex 2 is the bottom-left corner: (rect x, rect y) in texels.
    const SpriteVertex& v2 = loaded->GetRenderData().vertices[2];
    EXPECT_FLOAT_EQ(v2.uv.x, 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(v2.uv.y, 8.0f / 64.0f);
    // The pivot's own position (0, 0) maps to its texel.
    const Vector4f& t = loaded->GetRenderData().uvTransform;
    EXPECT_FLOAT_EQ(t.y / 128.0f, (16.0f + 64.0f * 0.25f) / 128.0f);
    EXPECT_FLOAT_EQ(t.w / 64.0f, (8.0f + 32.0f * 0.75f) / 64.0f);

    // A non-power-of-two texture that the device pads divides by the padded size.
    GetGfxCaps().npotLevel = 0;
    m_Texture = MakeRGBA(100, 60);
    m_Texture->Apply(false, false);
    ASSERT_EQ(m_Texture->GetGLWidth(), 128);
    Sprite* padded = Make(rect, pivot);
    padded->UpdateUVs();
    EXPECT_FLOAT_EQ(padded->GetRenderData().vertices[2].uv.x, 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(padded->GetRenderData().vertices[2].uv.y, 8.0f / 64.0f);
}

// Stored render data comes from downloads: a triangle list naming vertices
// the mesh lacks, or a partial triangle, would be read past by the renderer.
TEST_F(SpriteTest, StoredMeshWhoseIndicesLeaveItsVerticesIsDropped)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        bool kept;
    } cases[] = {
        {"quad", {0, 1, 2, 2, 1, 3}, true},
        {"index past the vertices", {0, 1, 2, 2, 1, 4}, false},
        {"largest index", {0, 1, 0xFFFF}, false},
        {"partial triangle", {0, 1, 2, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite* source = Make(Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f));
        source->GetRenderDataForPacking().indices = c.indices;
        Sprite* loaded = NewAsset<Sprite>(kClassSprite);
        m_Objects.push_back(loaded);
        LogCapture log;
        ReadWithBody(*loaded, WriteWithBody(*source));
        loaded->AwakeAfterLoad(0);
        const SpriteRenderData& rd = loaded->GetRenderData();
        EXPECT_EQ(rd.vertices.size(), c.kept ? 4u : 0u);
        EXPECT_EQ(rd.indices.size(), c.kept ? c.indices.size() : 0u);
        EXPECT_EQ(log.Messages().size(), c.kept ? 0u : 1u);
    }
}

TEST_F(SpriteTest, TracedMeshOnlyForReadableTexturesOfAtLeast32Pixels)
{
    SetOpaque(8, 8, 40, 40);
    Texture2D* readable = m_Texture;
    Texture2D* unreadable = MakeRGBA(128, 64);
    unreadable->Apply(false, true);
    ASSERT_EQ(unreadable->GetRawImageData(), nullptr);
    struct Case
    {
        Rectf rect;
        bool readable;
        bool traced;
    } cases[] = {
        {Rectf(0, 0, 64, 64), true, true},
        {Rectf(0, 0, 31, 64), true, false},
        {Rectf(0, 0, 64, 31), true, false},
        {Rectf(0, 0, 64, 64), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.width << "x" << c.rect.height << " readable " << c.readable);
        m_Texture = c.readable ? readable : unreadable;
        LogCapture log;
        Sprite* sprite = Make(c.rect, Vector2f(0.5f, 0.5f), Sprite::kSpriteMeshTight);
        const SpriteRenderData& rd = sprite->GetRenderData();
        EXPECT_EQ((rd.settingsRaw & kSpriteTracedMesh) != 0, c.traced);
        EXPECT_TRUE(log.Messages().empty()) << "an unreadable texture falls back quietly";
        if (!c.traced)
        {
            EXPECT_EQ(rd.vertices.size(), 4u);
            continue;
        }
        // The traced mesh covers the opaque square, grown by the extrude of 1
        // and pushed out by one more pixel.
        EXPECT_GT(rd.vertices.size(), 3u);
        EXPECT_EQ(rd.indices.size() % 3, 0u);
        for (uint16_t index : rd.indices)
            EXPECT_LT(index, rd.vertices.size());
        EXPECT_NEAR(rd.textureRect.x, 6.0f, 1.0f);
        EXPECT_NEAR(rd.textureRect.width, 36.0f, 2.0f);
        EXPECT_EQ(rd.textureRectOffset.x, rd.textureRect.x);
        for (const SpriteVertex& v : rd.vertices)
        {
            // Pivot at the rectangle's centre (32, 32): positions stay within
            // the opaque square grown by two pixels.
            EXPECT_GE(v.pos.x, (8 - 32 - 2.0f) / 100.0f - 1e-6f);
            EXPECT_LE(v.pos.x, (40 - 32 + 2.0f) / 100.0f + 1e-6f);
        }
    }
}

TEST_F(SpriteTest, OutlinePathsExtrudeAndRefusals)
{
    SetOpaque(16, 16, 48, 48);
    Sprite* sprite = Make(Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f));
    auto widest = [&](int extrude) {
        std::vector<std::vector<Vector2f>> paths;
        sprite->GenerateOutlinePaths(0.0f, 0, true, paths, extrude);
        float maxX = -1e9f;
        for (const auto& path : paths)
            for (const Vector2f& p : path)
                maxX = std::max(maxX, p.x);
        return maxX * 100.0f + 32.0f; // back to texture pixels
    };
    // Extrude 0 is traced with 1, and anything past 32 with 32.
    EXPECT_EQ(widest(0), widest(1));
    EXPECT_EQ(widest(100), widest(32));
    EXPECT_GT(widest(32), widest(1));
    EXPECT_LE(widest(32), 64.0f + 1.0f);

    // A rectangle starting left of the texture gives no outline.
    Sprite* outside = Make(Rectf(-1, 0, 40, 40), Vector2f(0.5f, 0.5f));
    std::vector<std::vector<Vector2f>> paths(1);
    outside->GenerateOutlinePaths(0.5f, 0, true, paths, 0);
    EXPECT_EQ(paths.size(), 1u) << "left as the caller prepared them";
    EXPECT_TRUE(paths[0].empty());

    m_Texture->Apply(false, true);
    LogCapture log;
    sprite->GenerateOutlinePaths(0.5f, 0, true, paths, 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Sprite outline generation failed - could not read texture pixel data."),
              std::string::npos);
}

// Requests past the ends of their ranges trace as the nearest one inside:
// detail above 1 as 1, and an alpha tolerance of 255 as 254, which keeps the
// opaque square instead of tracing nothing.
TEST_F(SpriteTest, OutlineRequestsPastTheirRangesAreClamped)
{
    SetOpaque(16, 16, 48, 48);
    Sprite* sprite = Make(Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f));
    auto trace = [&](float detail, int alphaTolerance) {
        std::vector<std::vector<Vector2f>> paths;
        sprite->GenerateOutlinePaths(detail, alphaTolerance, true, paths, 1);
        return paths;
    };
    const struct
    {
        float detail;
        int alphaTolerance;
        float sameAsDetail;
        int sameAsTolerance;
    } rows[] = {{5.0f, 0, 1.0f, 0}, {1.0f, 255, 1.0f, 254}, {1.0f, 1000, 1.0f, 254}, {0.5f, -7, 0.5f, 0}};
    for (const auto& row : rows)
    {
        const auto paths = trace(row.detail, row.alphaTolerance);
        ASSERT_EQ(paths.size(), 1u) << "detail " << row.detail << ", alpha tolerance " << row.alphaTolerance;
        EXPECT_GE(paths[0].size(), 4u);
        EXPECT_EQ(paths, trace(row.sameAsDetail, row.sameAsTolerance));
    }
}

// A downloaded texture keeps no pixels but may claim any size: the outline
// refuses it before making room for its pixels.
TEST_F(SpriteTest, OutlinePathsOfAnUnreadableTextureOfAnyClaimedSize)
{
    Texture2D* unreadable = MakeRGBA(64, 64);
    unreadable->Apply(false, true);
    std::string bytes = WriteWithBody(*unreadable);
    // The empty name is one count word; width and height follow it.
    const int32_t huge = 1 << 20;
    memcpy(&bytes[4], &huge, 4);
    memcpy(&bytes[8], &huge, 4);
    Texture2D* claimed = Texture2DFixture::Make();
    ReadWithBody(*claimed, bytes);
    ASSERT_EQ(claimed->ReadDataWidth(), huge);
    ASSERT_EQ(claimed->GetRawImageData(), nullptr);

    m_Texture = claimed;
    Sprite* sprite = Make(Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f));
    std::vector<std::vector<Vector2f>> paths;
    LogCapture log;
    sprite->GenerateOutlinePaths(0.5f, 0, true, paths, 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Sprite outline generation failed"), std::string::npos);
    EXPECT_TRUE(paths.empty());
}

TEST_F(SpriteTest, BoundsUVQueriesAndPacking)
{
    Sprite* sprite = NewAsset<Sprite>(kClassSprite);
    m_Objects.push_back(sprite);
    sprite->Create(m_Texture, Rectf(32, 16, 64, 32), Vector2f(0.0f, 0.0f), 100.0f, 0, 0, Vector4f(4, 2, 8, 6));
    const AABB bounds = sprite->ComputeLocalBounds(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.16f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);

    const Vector4f outer = sprite->GetOuterUV();
    EXPECT_FLOAT_EQ(outer.x, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(outer.w, 48.0f / 64.0f);
    const Vector4f inner = sprite->GetInnerUV();
    EXPECT_FLOAT_EQ(inner.x, 36.0f / 128.0f);
    EXPECT_FLOAT_EQ(inner.y, 18.0f / 64.0f);
    EXPECT_FLOAT_EQ(inner.z, 88.0f / 128.0f);
    EXPECT_FLOAT_EQ(inner.w, 42.0f / 64.0f);
    const Vector4f padding = sprite->GetPadding();
    EXPECT_EQ(padding.x + padding.y + padding.z + padding.w, 0.0f);
    EXPECT_FLOAT_EQ(sprite->GetMinimumSize().x, 12.0f);

    LogCapture log;
    EXPECT_EQ(sprite->GetPackingMode(), 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Sprite is not packed.\n");

    Sprite* untextured = NewAsset<Sprite>(kClassSprite);
    m_Objects.push_back(untextured);
    untextured->Create(nullptr, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 100.0f, 0, 0, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(untextured->GetOuterUV().z, 1.0f);
    EXPECT_EQ(untextured->GetInnerUV().x, 0.0f);

    EXPECT_EQ(SpriteVertexChannelMask(0), 0x0Du);
    EXPECT_EQ(SpriteVertexChannelMask(0xFF), 0x2Fu);
}

TEST_F(SpriteTest, DestructionWaitsForTheRenderFenceAndTellsUsers)
{
    Sprite* sprite = Make(Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f));
    m_Objects.pop_back();
    struct Recorder : SpriteUser
    {
        int told = -1;
    } user;
    user.notify = [](SpriteUser* u, int kind) { static_cast<Recorder*>(u)->told = kind; };
    sprite->AddUser(&user);
    sprite->SetRenderFence(42);
    // A device that records fence waits takes over.
    AssetRecordingGfxDevice* device = QORTA_NEW(AssetRecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(device);
    m_Device = nullptr;
    DestroyObjectNoChecks(sprite);
    EXPECT_EQ(device->log, std::vector<std::string>{"block 42"});
    EXPECT_EQ(user.told, 0);
}

TEST_F(SpriteTest, MarkAllSpritesDirty)
{
    Sprite* sprite = Make(Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f));
    sprite->UpdateUVs();
    ASSERT_FALSE(sprite->AreUVsDirty());
    MarkAllSpritesDirty();
    EXPECT_TRUE(sprite->AreUVsDirty());
}
} // namespace
