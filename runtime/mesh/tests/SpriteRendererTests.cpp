// The sprite renderer: its tint as drawn, runs of sprites cut into batches
// of at most 2048 indices, its property block and its animation binding.
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Shared by the device, which appends to it, and the tests, which compare it whole. A global lets
// a test read the calls without reaching into the device that the fixture creates.
std::vector<std::string> gSpriteLog;

// Turns each dynamic batch call into one line of text, so the number, order and sizes of batches
// can be checked as a list of strings. Geometry and transforms are ignored here; only counts,
// channel mask, colour and close flags are kept.
class SpriteBatchDevice : public MeshRecordingDevice
{
public:
    bool OpenDynamicBatch(const ChannelAssigns&, uint32_t mask, int maxVertices, int maxIndices, int) override
    {
        gSpriteLog.push_back("open mask " + std::to_string(mask) + " vertices " + std::to_string(maxVertices) +
                             " indices " + std::to_string(maxIndices));
        // Reports the batch as opened, so that the add and close calls which follow are logged
        // too.
        return true;
    }
    int AddDynamicBatchVertices(const float[16], const void*, int vertexCount, const uint16_t*, int indexCount,
                                uint32_t color) override
    {
        gSpriteLog.push_back("add " + std::to_string(vertexCount) + "/" + std::to_string(indexCount) + " colour " +
                             std::to_string(color));
        return 0;
    }
    void CloseDynamicBatch(uint32_t flags) override { gSpriteLog.push_back("close " + std::to_string(flags)); }
};

class SpriteRendererTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        // remove_if only moves the kept entries to the front and returns the new end; the erase
        // call then drops the leftover tail.
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == 212 || c.classID == 213; }),
                       standIns.end());
        RegisterClass_Sprite();
        RegisterClass_SpriteRenderer();
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        SpriteRenderer::InitializeClass();
        // Cleared last, so a test starts with an empty log even if the set-up above made batch
        // calls.
        gSpriteLog.clear();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the sprite renderer's class state goes while the
        // base scene still exists.
        SpriteRenderer::CleanupClass();
        MeshSceneTest::TearDown();
    }
    MeshRecordingDevice* MakeDevice() override { return QORTA_NEW(SpriteBatchDevice, kMemGfxDevice)(); }

    // A sprite of indexCount indices over as many vertices.
    Sprite* NewSprite(int indexCount)
    {
        auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->ResetToDefaults();
        SpriteRenderData& data = sprite->GetRenderDataForPacking();
        data.vertices.resize((size_t)indexCount);
        data.indices.resize((size_t)indexCount);
        // Index i names vertex i, so every index is in range and each vertex is used once. The
        // cast holds for counts up to 65536. Counts need not be multiples of three, as the batch
        // tests look only at sizes.
        for (int i = 0; i < indexCount; ++i)
            data.indices[(size_t)i] = (uint16_t)i;
        return sprite;
    }
    // A null sprite is allowed and gives a renderer with nothing to draw. The tint is left at its
    // default, opaque white.
    SpriteRenderer* NewSpriteRenderer(const char* name, Sprite* sprite)
    {
        SpriteRenderer* renderer = Add<SpriteRenderer>(NewObject(name), kClassSpriteRenderer);
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        return renderer;
    }
    static BatchEntry Node(SpriteRenderer* renderer)
    {
        BatchEntry node;
        node.renderer = renderer;
        return node;
    }
};

// Writes one line per node, parents before children: type, name, byte size and meta flag in hex.
// The stored form test compares this text exactly, so a change of format breaks it.
void DumpFields(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // The width argument pads an empty string, which indents by two spaces per level: depth 2
    // gives four spaces. Output is cut at 255 characters, and a cut line would also lose its
    // newline.
    snprintf(line, sizeof(line), "%*s%s %s %d 0x%x\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
             node.m_ByteSize, node.m_MetaFlag);
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpFields(child, depth + 1, out);
}

ChannelAssigns PositionColorUV()
{
    ChannelAssigns channels;
    for (ShaderChannel c : {kShaderChannelVertex, kShaderChannelColor, kShaderChannelTexCoord0})
        channels.Bind(c, ShaderChannelBinding::DefaultSlotForChannel(c));
    return channels;
}
} // namespace

TEST(SpriteColor, TintsConvertToLinearAndPackPerChannel)
{
    struct Case
    {
        float value;
        float linear;
        int packed;
    };
    // The cases cover each branch of the curve. 0.5 becomes 0.214, and 0.214 * 255 = 54.6 rounds
    // to 55. 0.04045 is the last value of the straight segment: 0.00313 * 255 = 0.8 rounds to 1.
    // Above one the curve is a plain power, so 1.5 gives about 2.65, which packing clamps to 255.
    const Case cases[] = {{0.5f, 0.2140411f, 55}, {0.04045f, 0.04045f / 12.92f, 1}, {1.5f, std::pow(1.5f, 2.4f), 255},
                          {1.0f, 1.0f, 255}, {0.0f, 0.0f, 0}};
    for (const Case& c : cases)
    {
        const float linear = SpriteGammaToLinear(c.value);
        EXPECT_NEAR(linear, c.linear, 1e-6f) << c.value;
        const ColorBytes bytes = PackColor32(ColorRGBAf(linear, linear, linear, 0.5f));
        EXPECT_EQ(bytes.r, c.packed) << c.value;
        EXPECT_EQ(bytes.a, 128) << "alpha is not converted";
    }
}

TEST(SpriteColor, TheChannelMaskKeepsNormalsAndTangentsOfThePassOnly)
{
    struct Case
    {
        uint32_t pass;
        uint32_t sprite;
    };
    // Bits 0xD are in every result, whatever the pass asks for. Bit 0x2 is kept when the pass has
    // it, and 0x20 only together with 0x2: 0x23 gives 0x2F, but 0x21 gives 0xD. Bit 0x10 of 0x3F
    // is dropped.
    const Case cases[] = {{0x1, 0xD}, {0x3, 0xF}, {0x23, 0x2F}, {0x3F, 0x2F}, {0x21, 0xD}};
    for (const Case& c : cases)
        EXPECT_EQ(SpriteChannelMask(c.pass), c.sprite) << c.pass;
}

TEST_F(SpriteRendererTest, RunsAreCutIntoBatchesOf2048Indices)
{
    struct Case
    {
        const char* name;
        std::vector<int> indexCounts; // 0: a renderer without a sprite
        std::vector<std::string> log;
    };
    const std::string white = std::to_string(0xFFFFFFFFu);
    // Opening a batch already states its totals, so a run has to be measured before its first
    // sprite is added. 600 + 600 = 1200 fits, while another 1000 would make 2200 and starts a new
    // batch. A sprite over the limit by itself is still drawn, alone in its batch. A missing
    // sprite does not end the run around it.
    const Case cases[] = {
        {"600 + 600 + 1000", {600, 600, 1000},
         {"open mask 13 vertices 1200 indices 1200", "add 600/600 colour " + white, "add 600/600 colour " + white,
          "close 0", "open mask 13 vertices 1000 indices 1000", "add 1000/1000 colour " + white, "close 0"}},
        {"3000 alone", {3000}, {"open mask 13 vertices 3000 indices 3000", "add 3000/3000 colour " + white, "close 0"}},
        {"a renderer without a sprite is skipped", {600, 0, 600},
         {"open mask 13 vertices 1200 indices 1200", "add 600/600 colour " + white, "add 600/600 colour " + white,
          "close 0"}},
        {"a big sprite after a run", {100, 3000, 100},
         {"open mask 13 vertices 100 indices 100", "add 100/100 colour " + white, "close 0",
          "open mask 13 vertices 3000 indices 3000", "add 3000/3000 colour " + white, "close 0",
          "open mask 13 vertices 100 indices 100", "add 100/100 colour " + white, "close 0"}},
    };
    const ChannelAssigns channels = PositionColorUV();
    for (const Case& c : cases)
    {
        std::vector<BatchEntry> nodes;
        for (int indexCount : c.indexCounts)
            nodes.push_back(Node(NewSpriteRenderer("sprite", indexCount > 0 ? NewSprite(indexCount) : nullptr)));
        // Each case compares the whole log, so lines left from the case before would fail it.
        gSpriteLog.clear();
        SpriteRenderer::RenderMultiple(nodes.data(), nodes.size(), channels);
        EXPECT_EQ(gSpriteLog, c.log) << c.name;
    }
}

TEST_F(SpriteRendererTest, ABatchStaysWithin16BitVertexNumbers)
{
    // Few indices over many vertices: a second sprite of 40000 vertices in
    // the same batch would number its vertices past 65535.
    std::vector<BatchEntry> nodes;
    for (int i = 0; i < 2; ++i)
    {
        Sprite* sprite = NewSprite(3);
        // Only the vertices grow; the three indices stay. Two sprites have 6 indices, far below
        // 2048, so the cut can come only from the vertex count: 40000 + 40000 = 80000.
        sprite->GetRenderDataForPacking().vertices.resize(40000);
        nodes.push_back(Node(NewSpriteRenderer("wide", sprite)));
    }
    SpriteRenderer::RenderMultiple(nodes.data(), nodes.size(), PositionColorUV());
    const std::string white = std::to_string(0xFFFFFFFFu);
    EXPECT_EQ(gSpriteLog, (std::vector<std::string>{"open mask 13 vertices 40000 indices 3", "add 40000/3 colour " + white,
                                                     "close 0", "open mask 13 vertices 40000 indices 3",
                                                     "add 40000/3 colour " + white, "close 0"}));
}

TEST_F(SpriteRendererTest, ASingleSpriteIsStreamedIntoAChunk)
{
    Sprite* sprite = NewSprite(3);
    SpriteRenderData& data = sprite->GetRenderDataForPacking();
    data.vertices[1].pos = Vector3f(2, 3, 4);
    data.vertices[1].uv = Vector2f(0.5f, 1);
    SpriteRenderer* renderer = NewSpriteRenderer("single", sprite);
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    renderer->RenderSubsetWithChannels(0, PositionColorUV());
    auto& buffer = static_cast<RecordingDynamicVBO&>(m_Device->AccessDynamicVBO());
    // These two stop the test on failure, because the reads below reach into the bytes of the
    // second vertex and need three vertices to have been written.
    ASSERT_EQ(buffer.draws, 1);
    ASSERT_EQ(buffer.unlockedVertices, 3);
    float position[3], uv[2];
    // A vertex takes 24 bytes: position at 0 (12 bytes), colour at 12 (4 bytes), texture
    // coordinate at 16 (8 bytes). Vertex 1 therefore starts at byte 24. Copying avoids reading
    // floats through a byte pointer.
    memcpy(position, buffer.vertices.data() + 24, 12);
    memcpy(uv, buffer.vertices.data() + 24 + 16, 8);
    EXPECT_EQ(position[1], 3.0f);
    EXPECT_EQ(uv[0], 0.5f);
    // The renderer's red tint reaches the vertex as bytes: red 255, then green 0.
    EXPECT_EQ(buffer.vertices[24 + 12], 255);
    EXPECT_EQ(buffer.vertices[24 + 13], 0);
    EXPECT_EQ(buffer.indices, (std::vector<uint16_t>{0, 1, 2}));

    // Indices past the sprite's vertices draw nothing.
    data.indices[2] = 7;
    renderer->RenderSubsetWithChannels(0, PositionColorUV());
    EXPECT_EQ(buffer.draws, 1);
}

TEST_F(SpriteRendererTest, ANewRendererAndItsSprite)
{
    SpriteRenderer* renderer = Add<SpriteRenderer>(NewObject("new"), kClassSpriteRenderer);
    EXPECT_EQ(renderer->GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetRendererType(), kRendererSprite);
    // No block exists until a sprite is set.
    EXPECT_EQ(renderer->BaseRenderer::GetPropertyBlock(), nullptr);

    Sprite* sprite = NewSprite(3);
    renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
    const MaterialPropertyBlock* block = renderer->BaseRenderer::GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetEntries().size(), 2u) << "_MainTex and _MainTex_TexelSize";
    // Setting the same sprite again must leave the hash as it was, so the hash may not depend on
    // how often the block was filled.
    const uint32_t hash = renderer->GetPropertyBlockHash();
    renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
    EXPECT_EQ(renderer->GetPropertyBlockHash(), hash);
}

TEST_F(SpriteRendererTest, AnimationBindsTheSpriteAsAReferenceCurve)
{
    IAnimationBinding* binding = AnimationBindingRegistryInstance().GetBinding(kBindingTypeSprite);
    ASSERT_NE(binding, nullptr);
    struct Case
    {
        const char* name;
        bool reference;
        bool parsed;
    };
    for (const Case& c : {Case{"m_Sprite", true, true}, Case{"m_Sprite", false, false}, Case{"m_Color", true, false},
                          Case{"m_Sprites", true, false}})
    {
        GenericBinding generic;
        // A marker that parsing would not write itself: success sets the attribute to 0, and a
        // rejected name must leave 99 in place. The name has to match in full and the curve must
        // be a reference curve.
        generic.attribute = 99;
        EXPECT_EQ(binding->ParseAttribute(c.name, c.reference, generic), c.parsed) << c.name << " " << c.reference;
        EXPECT_EQ(generic.attribute, c.parsed ? 0u : 99u) << c.name;
    }

    SpriteRenderer* renderer = Add<SpriteRenderer>(NewObject("animated"), kClassSpriteRenderer);
    Sprite* sprite = NewSprite(3);
    CurveTarget target;
    // Resolve returns the class of object the curve refers to and fills the target, which the
    // reads and writes below depend on.
    EXPECT_EQ(binding->Resolve(*renderer, GenericBinding(), target), kClassSprite);
    binding->WriteReference(target, sprite->GetInstanceID());
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), sprite->GetInstanceID());
    EXPECT_EQ(binding->ReadReference(target), sprite->GetInstanceID());
    EXPECT_EQ(binding->ReadFloat(target), 0.0f);
    EXPECT_EQ(binding->AttributeToPropertyPath(target), "");
    CurveTarget wrong;
    // Resolving against an object that is not a sprite renderer fails instead of filling a usable
    // target.
    EXPECT_EQ(binding->Resolve(*sprite, GenericBinding(), wrong), kBindingFailed);
}

TEST_F(SpriteRendererTest, StoredFormAddsTheSpriteAndTheColourToTheRenderer)
{
    SpriteRenderer* renderer = NewSpriteRenderer("stored", NewSprite(3));
    renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    TypeTree layout;
    BuildObjectLayout(*renderer, layout, 0);
    EXPECT_EQ(layout.m_Type, "SpriteRenderer");
    std::string dump;
    DumpFields(layout, 0, dump);
    // The colour carries the vector-node marks every stored colour has.
    const size_t sprite = dump.find("  PPtr<Sprite> m_Sprite");
    // Stops here if the field is missing, since substr throws when given npos.
    ASSERT_NE(sprite, std::string::npos) << dump;
    // The text is compared to its end, so these must be the last two fields, in this order. The
    // sizes add up from the children: two ints make 8 bytes and four floats make 16.
    EXPECT_EQ(dump.substr(sprite), "  PPtr<Sprite> m_Sprite 8 0x0\n"
                                   "    int m_FileID 4 0x1\n"
                                   "    int m_PathID 4 0x1\n"
                                   "  ColorRGBA m_Color 16 0x204000\n"
                                   "    float r 4 0x200001\n    float g 4 0x200001\n    float b 4 0x200001\n"
                                   "    float a 4 0x200001\n");

    // Starts with no sprite and the default white, so the matches below can come only from the
    // bytes read.
    SpriteRenderer* loaded = NewSpriteRenderer("loaded", nullptr);
    const std::string written = WriteObjectBytes(*renderer);
    ReadObjectBytes(*loaded, written);
    EXPECT_EQ(loaded->GetSprite(), renderer->GetSprite());
    EXPECT_EQ(loaded->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
}
