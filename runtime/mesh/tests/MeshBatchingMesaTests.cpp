// Batched mesh renderers drawing on the OpenGL ES 2.0 device on Mesa into
// the 16 x 16 target: quads of three renderers, each moved by its own world
// matrix, fill exactly the pixels those matrices give, in their vertex
// colours, through one dynamic batch and through one static batch of a
// combined mesh; two tinted sprites of one sprite batch land where their
// matrices place them, in their tints; a tinted sprite of a 2 x 2 nearest
// texture, through a texture x vertex-colour pass, shows each texel times the
// tint in its quarter.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/mesh/MeshCombiner.h"
#include "runtime/mesh/MeshRendererBatching.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <cmath>

namespace
{
// A quad from (0, 0) to (w, h) in local space, in one colour, moved to (x, y).
struct PlacedQuad
{
    // Position and size are in clip units, where the 16-pixel target spans -1 to 1, so one unit is
    // 8 pixels.
    float x, y, w, h;
    ColorBytes color;
};

// Each edge is a multiple of 1/8 and so falls between pixels. The first quad covers columns 0 to 3
// and rows 0 to 5, the second columns 6 to 9 and rows 8 to 11, the third columns 12 and 13 and
// rows 4 to 13. None of them overlap.
const std::vector<PlacedQuad> kQuads = {
    {-1.0f, -1.0f, 0.5f, 0.75f, {255, 0, 0, 255}},
    {-0.25f, 0.0f, 0.5f, 0.5f, {0, 255, 0, 255}},
    {0.5f, -0.5f, 0.25f, 1.25f, {0, 0, 255, 255}},
};

class MeshBatchingMesaTest : public MeshMesaTest
{
protected:
    // The base list has to be filled before an entry can be taken out of it. remove_if only moves
    // the kept entries forward; the erase around it drops the leftover tail. BuildSettings is then
    // registered as a real class.
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshMesaTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == 141; }),
                       standIns.end());
        RegisterClass_BuildSettings();
    }
    void SetUp() override
    {
        MeshMesaTest::SetUp();
        GlobalManagerTable::SetupClassIDs();
        m_Build = static_cast<BuildSettings*>(
            Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
        m_Build->ResetToDefaults();
        // Global code finds the settings through this slot, so the object gets its defaults before
        // it is published here.
        SetGlobalManagerSlot(kBuildSettingsSlot, m_Build);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so that the global slot no longer points to m_Build
        // while the rest is taken down.
        SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
        MeshMesaTest::TearDown();
    }

    // The four corners run counter-clockwise and the two triangles share the diagonal from corner
    // 0 to corner 2. All corners have one colour, so interpolation cannot change it inside the
    // quad.
    static Mesh* NewQuadMesh(const PlacedQuad& q)
    {
        const Vector3f positions[4] = {{0, 0, 0}, {q.w, 0, 0}, {q.w, q.h, 0}, {0, q.h, 0}};
        const ColorBytes colors[4] = {q.color, q.color, q.color, q.color};
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        return mesh;
    }
    static Matrix4x4f Place(const PlacedQuad& q) { return Matrix4x4f::FromTranslation(Vector3f(q.x, q.y, 0)); }

    // Draws the nodes over opaque black, the background ExpectQuads assumes, and leaves the number
    // of batched draw calls in m_BatchesDrawn. Culling is off, so the winding of the triangles
    // does not decide what appears.
    void DrawNodes(const std::vector<BatchEntry>& nodes)
    {
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        ChannelAssigns channels;
        for (ShaderChannel c : {kShaderChannelVertex, kShaderChannelColor})
            channels.Bind(c, ShaderChannelBinding::DefaultSlotForChannel(c));
        // The counter keeps running over earlier draws, so only the difference across this call
        // tells how many batches it made.
        const int batchesBefore = m_Target->Device().GetFrameStats().m_Counters.batchedDrawCalls;
        MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), channels);
        m_BatchesDrawn = m_Target->Device().GetFrameStats().m_Counters.batchedDrawCalls - batchesBefore;
    }

    // Every pixel: the colour of the quad covering its centre, else black.
    void ExpectQuads()
    {
        const int n = MeshGlesTarget::kSize;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // Maps a pixel centre to clip space: x = 3 gives -0.5625, inside the first quad,
                // and x = 4 gives -0.4375, outside it. Centres are odd multiples of 1/16 and quad
                // edges multiples of 1/8, so the strict comparisons never meet a tie.
                const float cx = (x + 0.5f) * 2.0f / n - 1.0f, cy = (y + 0.5f) * 2.0f / n - 1.0f;
                Pixel expected = {0, 0, 0, 255};
                for (const PlacedQuad& q : kQuads)
                    if (cx > q.x && cx < q.x + q.w && cy > q.y && cy < q.y + q.h)
                        expected = {q.color.r, q.color.g, q.color.b, q.color.a};
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
            }
    }

    BuildSettings* m_Build = nullptr;
    int m_BatchesDrawn = 0;
};
} // namespace

TEST_F(MeshBatchingMesaTest, OneDynamicBatchPlacesEachQuadByItsMatrix)
{
    std::vector<BatchEntry> nodes;
    for (const PlacedQuad& q : kQuads)
    {
        BatchEntry node;
        // Each mesh starts at its own local origin. If the batch ignored the matrices or used one
        // for all, the quads would pile up instead of filling their places.
        node.worldMatrix = Place(q);
        node.renderer = NewMeshObject("quad", NewQuadMesh(q));
        nodes.push_back(node);
    }
    DrawNodes(nodes);
    EXPECT_EQ(m_BatchesDrawn, 1);
    ExpectQuads();
}

TEST_F(MeshBatchingMesaTest, OneStaticBatchDrawsTheCombinedQuads)
{
    std::vector<CombineInstance> instances;
    for (const PlacedQuad& q : kQuads)
    {
        CombineInstance instance;
        instance.mesh = NewQuadMesh(q);
        // The placement goes into the combined vertices here, which is why the nodes drawn below
        // set no world matrix.
        instance.transform = Place(q);
        instances.push_back(instance);
    }
    Mesh* combined = Mesh::CreateForScript();
    ASSERT_TRUE(StaticBatching::InternalCombineVertices(instances, "combined", *combined, true));
    StaticBatching::InternalCombineIndices(instances, *combined, false, false);
    // Set before the upload so that the indices stay readable after it, as the assertion below
    // checks; drawing the parts out of order copies from them.
    combined->SetKeepIndices(true);
    combined->UploadMeshData(true);
    ASSERT_FALSE(combined->GetIndexBuffer().empty());

    // In the combined mesh's order the parts' indices follow one another and
    // are drawn from its index buffer; in another order they are copied.
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 0, 1}})
    {
        // Names the order in a failure message by its first part, 0 or 2.
        SCOPED_TRACE(order[0]);
        std::vector<BatchEntry> nodes;
        for (int j : order)
        {
            MeshRenderer* renderer = NewMeshObject("part", combined);
            // One material slot: without one there is no sub-mesh to assign,
            // and the parts would be drawn as a dynamic batch instead.
            renderer->SetMaterialCount(1);
            // Material slot 0 of this renderer draws sub-mesh j of the shared mesh. The node's
            // subsetIndex below has to name the same sub-mesh.
            renderer->AssignSubsetIndex(0, j);
            // A zero here would mean that the renderer has no static batch data, and the draw
            // would not exercise the static path.
            ASSERT_NE(renderer->ReadStaticBatchInfo(), 0);
            BatchEntry node;
            node.renderer = renderer;
            node.subsetIndex = j;
            nodes.push_back(node);
        }
        DrawNodes(nodes);
        EXPECT_EQ(m_BatchesDrawn, 1);
        ExpectQuads();
    }
}

namespace
{
class SpriteBatchingMesaTest : public MeshBatchingMesaTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshBatchingMesaTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == 212 || c.classID == 213; }),
                       standIns.end());
        RegisterClass_Sprite();
        RegisterClass_SpriteRenderer();
    }
    void SetUp() override
    {
        MeshBatchingMesaTest::SetUp();
        // Runs once the base fixture is up; TearDown undoes it in reverse order, with CleanupClass
        // ahead of the base teardown.
        SpriteRenderer::InitializeClass();
    }
    void TearDown() override
    {
        SpriteRenderer::CleanupClass();
        MeshBatchingMesaTest::TearDown();
    }

    // A sprite whose quad spans (0, 0) to (w, h) in local space.
    Sprite* NewQuadSprite(float w, float h)
    {
        auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->ResetToDefaults();
        // Fills the sprite's geometry directly, with the corner order and triangles of
        // NewQuadMesh. The uv is not set here; a test that samples a texture sets it afterwards.
        SpriteRenderData& data = sprite->GetRenderDataForPacking();
        data.vertices.resize(4);
        data.vertices[0].pos = Vector3f(0, 0, 0);
        data.vertices[1].pos = Vector3f(w, 0, 0);
        data.vertices[2].pos = Vector3f(w, h, 0);
        data.vertices[3].pos = Vector3f(0, h, 0);
        data.indices = {0, 1, 2, 0, 2, 3};
        return sprite;
    }
};
} // namespace

TEST_F(SpriteBatchingMesaTest, TintedSpritesOfOneBatchLandWhereTheirMatricesPlaceThem)
{
    // Two renderers sharing one sprite, each tinted (in gamma space: the
    // project renders in gamma), drawn as one batch.
    Sprite* sprite = NewQuadSprite(0.5f, 0.5f);
    struct Placed
    {
        float x, y;
        ColorRGBAf tint;
        Pixel expected;
    };
    // The expected bytes are the tints times 255, rounded: 0.5 gives 127.5 and so 128, 0.25 gives
    // 63.75 and so 64. The sprites cover columns 2 to 5 with rows 2 to 5, and columns 10 to 13
    // with rows 8 to 11.
    const Placed placed[2] = {{-0.75f, -0.75f, ColorRGBAf(1, 0.5f, 1, 1), {255, 128, 255, 255}},
                              {0.25f, 0.0f, ColorRGBAf(0, 0.25f, 1, 1), {0, 64, 255, 255}}};
    std::vector<BatchEntry> nodes;
    for (const Placed& p : placed)
    {
        SpriteRenderer* renderer = Add<SpriteRenderer>(NewObject("sprite"), kClassSpriteRenderer);
        // Both renderers refer to the same sprite, so position and tint can differ only through
        // the node's matrix and the renderer's colour.
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        renderer->SetColor(p.tint);
        BatchEntry node;
        node.worldMatrix = Matrix4x4f::FromTranslation(Vector3f(p.x, p.y, 0));
        node.renderer = renderer;
        nodes.push_back(node);
    }
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    ChannelAssigns channels;
    for (ShaderChannel c : {kShaderChannelVertex, kShaderChannelColor})
        channels.Bind(c, ShaderChannelBinding::DefaultSlotForChannel(c));
    const int batchesBefore = m_Target->Device().GetFrameStats().m_Counters.batchedDrawCalls;
    SpriteRenderer::RenderMultiple(nodes.data(), nodes.size(), channels);
    EXPECT_EQ(m_Target->Device().GetFrameStats().m_Counters.batchedDrawCalls - batchesBefore, 1);

    const int n = MeshGlesTarget::kSize;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float cx = (x + 0.5f) * 2.0f / n - 1.0f, cy = (y + 0.5f) * 2.0f / n - 1.0f;
            Pixel expected = {0, 0, 0, 255};
            for (const Placed& p : placed)
                if (cx > p.x && cx < p.x + 0.5f && cy > p.y && cy < p.y + 0.5f)
                    expected = p.expected;
            // The tolerance of 1 allows for a tint such as 127.5 being rounded either way.
            ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected, 1)) << x << ", " << y;
        }
}

namespace
{
// The vertex stage passes colour and uv through, and the fragment stage multiplies the texel by
// the colour. Face culling is off and the depth test always passes, so neither can hide the
// sprite.
const char kTextureTimesVertexColor[] = R"(Shader "Test/TextureTimesVertexColor" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass {
    Cull Off ZTest Always
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 c;
varying mediump vec2 t;
void main() { c = _glesColor; t = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 c;
varying mediump vec2 t;
void main() { gl_FragColor = texture2D(_MainTex, t) * c; }
#endif
" } }
} }
})";

class TexturedSpriteMesaTest : public SpriteBatchingMesaTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        SpriteBatchingMesaTest::AddStandIns(standIns);
        RegisterClass_Texture();
        RegisterClass_Texture2D();
    }
    void SetUp() override
    {
        SpriteBatchingMesaTest::SetUp();
        // In GoogleTest a fatal failure or a skip ends only the function it occurs in, so the base
        // SetUp can return here without a usable device. Going on would create a shader with
        // nothing to run it.
        if (HasFatalFailure() || IsSkipped())
            return;
        Tintwork::InitializeModule();
        // The program factory and the classes are registered before the material is created,
        // because creating it parses the shader text and needs them.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        RegisterAllClasses();
        m_Material = Qorta::Material::CreateWithString(kTextureTimesVertexColor, 0);
        // An unsupported shader stops the test here, rather than showing up later as wrong pixels.
        ASSERT_TRUE(m_Material->GetShader()->IsSupported());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed or skipped, and the material is then
        // still null.
        if (m_Material != nullptr)
        {
            // The shader is fetched first because the material can no longer be asked for it once
            // destroyed. It is destroyed separately.
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        // The factory table is global, so the entry is taken out again for the tests that follow.
        // The shader system is shut down last, after the base teardown.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        SpriteBatchingMesaTest::TearDown();
        ShutdownShaders();
    }

    Qorta::Material* m_Material = nullptr;
};
} // namespace

TEST_F(TexturedSpriteMesaTest, TintedTextureShowsEachTexelTimesTheTint)
{
    // Texel (x, y) of the 2 x 2 texture, row 0 at v = 0 (the bottom).
    const ColorRGBA32 texels[4] = {{200, 100, 50, 255}, {0, 255, 128, 255}, {255, 255, 255, 255}, {60, 120, 240, 255}};
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(texture->ResetFormatAndSize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // Index i maps to column i % 2 and row i / 2, so texel 1 is at the bottom right and texel 2 at
    // the top left.
    for (int i = 0; i < 4; ++i)
        texture->SetPixel(0, i % 2, i / 2, ColorRGBAf(texels[i].r / 255.0f, texels[i].g / 255.0f, texels[i].b / 255.0f,
                                                      texels[i].a / 255.0f));
    // Nearest sampling gives each quarter a single flat colour; blending between texels would
    // spoil the expected values near the middle.
    texture->SetFilterMode(TextureSettings::kFilterNearest);
    texture->Apply(false, false);
    ASSERT_TRUE(texture->IsUploaded());

    // One sprite over the whole target, its uv over the whole texture.
    Sprite* sprite = NewQuadSprite(2.0f, 2.0f);
    SpriteRenderData& data = sprite->GetRenderDataForPacking();
    data.texture = PPtr<Texture2D>(texture);
    // Follows the corner order of NewQuadSprite, so u grows with x and v with y, and the texture
    // is neither mirrored nor turned.
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        data.vertices[size_t(i)].uv = uv[i];
    SpriteRenderer* renderer = Add<SpriteRenderer>(NewObject("sprite"), kClassSpriteRenderer);
    renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
    renderer->SetColor(ColorRGBAf(1, 0.5f, 1, 1));
    BatchEntry node;
    // Moves the quad from (0, 0)-(2, 2) to (-1, -1)-(1, 1), which is the whole target.
    node.worldMatrix = Matrix4x4f::FromTranslation(Vector3f(-1, -1, 0));
    node.renderer = renderer;

    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
    m_Target->Clear(0, 0, 0, 1);
    // The material names no texture: _MainTex comes from the renderer's
    // property block, which the sprite fills.
    const ShaderChannelBinding* channels = m_Material->SetPass(0, 0);
    ASSERT_NE(channels, nullptr);
    // The channels come from the pass itself, unlike the untextured test, which binds only vertex
    // and colour by hand; this pass also reads the uv.
    SpriteRenderer::RenderMultiple(&node, 1, static_cast<const ChannelAssigns&>(*channels));

    // The tint reaches the pass as vertex-colour bytes (0.5 -> 128).
    const int tint[4] = {255, 128, 255, 255};
    const int n = MeshGlesTarget::kSize;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // The target splits at pixel 8 both ways: pixel (10, 3) is at the right of the lower
            // half and takes texel 1.
            const ColorRGBA32& t = texels[(y < n / 2 ? 0 : 2) + (x < n / 2 ? 0 : 1)];
            const int bytes[4] = {t.r, t.g, t.b, t.a};
            int expected[4];
            // Texel 0 has green 100, and 100 * 128 / 255 = 50.2 gives 50. Dividing by 255.0 keeps
            // the fraction for lround, where an integer division would cut it off.
            for (int c = 0; c < 4; ++c)
                expected[c] = int(std::lround(bytes[c] * tint[c] / 255.0));
            ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), {expected[0], expected[1], expected[2], expected[3]}, 1))
                << x << ", " << y;
        }
    DestroyObjectNoChecks(texture);
}
