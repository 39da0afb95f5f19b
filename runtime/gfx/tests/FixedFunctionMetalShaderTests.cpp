// The generated Metal texts where their exact form matters: attribute
// numbering, lighting code only when it is needed, combiner statements, the
// alpha test and the uniform structs the device's layouts mirror.
#include "runtime/core/gfxutil/CombinerDescriptor.h"
#include "runtime/gfx/metal/FixedFunctionMetalShader.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Combiner words as the shader description writes them: argument 0 at bits
// 16-23 (source 2 bits, operand modifier above), argument 1 at bits 0-7, the
// operation at 8-15, the scale from bit 24.
constexpr uint32_t MtlWord(uint32_t operation, uint32_t source0, uint32_t operand0, uint32_t source1 = 0,
                        uint32_t operand1 = 0, uint32_t scale = 1)
{
    // For example, operation 1 with texture (1) as argument 0 and the previous colour (0) as
    // argument 1 packs to 0x01010100. The other sources are 2 for the unit's constant colour and 3
    // for the vertex colour. Operand 1 takes alpha, 2 one minus colour and 3 one minus alpha.
    return scale << 24 | operand0 << 18 | source0 << 16 | operation << 8 | operand1 << 2 | source1;
}
constexpr uint32_t kMtlTexTimesPrev = MtlWord(1, 1, 0, 0, 0);
// Operation 0 passes argument 0 through, here the previous colour, so a unit with this word never
// samples its texture.
constexpr uint32_t kMtlPrevOnly = MtlWord(0, 0, 0);

FixedFunctionKey MtlPlainKey()
{
    FixedFunctionKey key;
    // All zero means unlit, with vertex colours, no fog, no alpha test and no units. Tests then
    // switch on just what they are about.
    std::memset(&key, 0, sizeof key);
    return key;
}

void MtlAddUnit(FixedFunctionKey& key, uint32_t color, uint32_t alpha, int texGen = 0, bool cube = false)
{
    // Takes the next free unit and raises the count in one step, so units are numbered in call
    // order. A key holds eight of them, and callers must stay within that.
    const int u = key.unitCount++;
    key.colorCombiner[u] = color;
    key.alphaCombiner[u] = alpha;
    key.texGen[u] = texGen;
    if (cube)
        key.cubeMask |= uint8_t(1u << u);
}

bool MtlHas(const std::string& text, const std::string& part)
{
    // Matches exactly, tabs and spaces included. The expected strings mix both because the
    // generated text does.
    return text.find(part) != std::string::npos;
}

TEST(FixedFunctionMetalShaderTest, UnlitVertexColoursPassThrough)
{
    const std::string text = GenerateFixedFunctionMetalSource(MtlPlainKey());
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(text.rfind("#include <metal_stdlib>\nusing namespace metal;\n\n\n/* Vertex Program */\n\n", 0), 0u);
    EXPECT_TRUE(MtlHas(text, "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n"
                          "\tfloat4 color [[attribute(1)]];\n};\n"));
    EXPECT_TRUE(MtlHas(text, "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n"
                          "\tfloat\tpoint_sz [[point_size]];\n};\n\n"));
    EXPECT_TRUE(MtlHas(text, "\tfloat4 vertexColor = mtl_i.color;\n    mtl_o.v_color = vertexColor;\n"));
    EXPECT_TRUE(MtlHas(text, "    float4 color = mtl_i.v_color;\n\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n"));
    // A plain key must not pay for helpers it does not use: no lighting functions, no eye position
    // and no discard.
    EXPECT_FALSE(MtlHas(text, "computeLighting"));
    EXPECT_FALSE(MtlHas(text, "eyePosition"));
    EXPECT_FALSE(MtlHas(text, "discard_fragment"));
    // Both programs come in a single text, with the vertex part first and this heading between
    // them.
    EXPECT_TRUE(MtlHas(text, "\n\n/* Fragment Shader */\n\nstruct ffpMtlFShaderInput\n"));
}

TEST(FixedFunctionMetalShaderTest, InputsAndLightingByKey)
{
    struct Case
    {
        const char* name;
        uint16_t flags;
        int lightCount;
        uint32_t lightTypes;
        int texGen; // unit 0, -1 for none
        // Rows fill in fewer than four parts. The rest become null pointers, which the loops below
        // skip.
        const char* present[4];
        const char* absent[4];
    };
    // Attribute numbers follow from what the key reads. Position is always 0. The normal gets 1
    // when lighting ignores vertex colours, but 2 when colour material reads them. The rows also
    // show when the eye position is computed: for spot and point lights and for sphere mapping,
    // but not for a directional light or object linear coordinates.
    const Case cases[] = {
        {"no vertex colours", kFFNoVertexColor, 0, 0, -1,
         {"\tfloat4 vertexColor = mtl_u.ff_color;\n"},
         {"float4 color [[attribute", "mtl_i.color"}},
        {"lit without normal", kFFLighting, 0, 0, -1,
         {"\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n",
          "    float alpha = mtl_u.mat_diffuse.a;\n    mtl_o.v_color = float4(color, alpha);\n"},
         {"float4 color [[attribute", "float3 normal", "vertexColor", "LightSourceParameters light0"}},
        {"one directional light", kFFLighting | kFFAllLightsDirectional | kFFMetalHasNormal, 1, 1, -1,
         {"\tfloat3 normal [[attribute(1)]];\n", "\tcolor += computeDirLight(light0, eyeNormal, mat);\n",
          "\tlight0.spotDirection = mtl_u.light0SpotDirection.xyz;\n"},
         {"eyePosition  =", "NdotL > 0.0"}},
        {"point light", kFFLighting | kFFMetalHasNormal, 1, 2, -1,
         {"    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n",
          "\tcolor += computePointLight(light0, eyePosition, eyeNormal, mat);\n"},
         {"computeDirLight(light0"}},
        {"spot light, specular, colour material", kFFLighting | kFFSeparateSpecular | kFFColorMaterialAmbientDiffuse |
                                                      kFFMetalHasNormal, 1, 0, -1,
         {"\tcolor += computeSpotLight(light0, eyePosition, eyeNormal, mat);\n", "\tif (NdotL > 0.0)\n",
          "\tmat.diffuse = vertexColor;\n", "\tfloat4 color [[attribute(1)]];\n\tfloat3 normal [[attribute(2)]];\n"},
         {}},
        {"sphere map needs the eye position", 0, 0, 0, 1,
         {"    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n", "\tfloat3 texcoord0 [[attribute(2)]];\n",
          "    mtl_o.texcoord0 = (mtl_u.matrix_texture0 * float4(texCoord, 0, 0)).xy;\n}\n"},
         {}},
        {"object linear projects in the fragment", 0, 0, 0, 2,
         {"\tfloat4 texcoord0;\n", "\tfloat2 texCoord0 = mtl_i.texcoord0.xy / mtl_i.texcoord0.w;\n",
          "\t\tfloat4 texture = tex0.sample(smp0, texCoord0.xy);\n"},
         {"eyePosition"}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each row, because adding a unit raises the count and would otherwise
        // carry over to the next row.
        FixedFunctionKey key = MtlPlainKey();
        key.flags = c.flags;
        key.lightCount = uint8_t(c.lightCount);
        key.lightTypes = c.lightTypes;
        if (c.texGen >= 0)
            MtlAddUnit(key, kMtlTexTimesPrev, kMtlTexTimesPrev, c.texGen);
        const std::string text = GenerateFixedFunctionMetalSource(key);
        for (const char* part : c.present)
            if (part)
                EXPECT_TRUE(MtlHas(text, part)) << c.name << ": " << part;
        for (const char* part : c.absent)
            if (part)
                EXPECT_FALSE(MtlHas(text, part)) << c.name << ": " << part;
    }
}

TEST(FixedFunctionMetalShaderTest, UnitsCombinersAndAlphaTest)
{
    FixedFunctionKey key = MtlPlainKey();
    MtlAddUnit(key, kMtlPrevOnly, kMtlPrevOnly);                                // reads no texture
    MtlAddUnit(key, MtlWord(1, 1, 0, 0, 0, 2), MtlWord(0, 1, 1));               // scale 2, different alpha
    MtlAddUnit(key, kMtlTexTimesPrev, kMtlTexTimesPrev, 0, true);               // cube
    key.alphaFunc = 5;
    const std::string text = GenerateFixedFunctionMetalSource(key);

    // Unit 0 samples nothing but keeps its texture and sampler parameters.
    EXPECT_FALSE(MtlHas(text, "texcoord0"));
    // Keeping the parameters of an unread unit leaves every texture and sampler at the slot equal
    // to its unit number.
    EXPECT_TRUE(MtlHas(text, "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"));
    EXPECT_TRUE(MtlHas(text, "\ttexturecube<float> tex2 [[texture(2)]], sampler smp2 [[sampler(2)]],\n"));
    // Attributes follow the units that read, without gaps.
    EXPECT_TRUE(MtlHas(text, "\tfloat3 texcoord1 [[attribute(2)]];\n\tfloat3 texcoord2 [[attribute(3)]];\n"));
    // A cube lookup needs a direction, so three components are passed on, where a flat texture
    // without projection takes two.
    EXPECT_TRUE(MtlHas(text, "\tmtl_o.texcoord2 = (mtl_u.matrix_texture2 * float4(mtl_i.texcoord2, 0)).xyz;\n"));
    EXPECT_TRUE(MtlHas(text, "\t\tfloat4 texture = tex2.sample(smp2, mtl_i.texcoord2.xyz);\n"));
    // Equal words assign the whole colour; different ones rgb and a apart.
    EXPECT_TRUE(MtlHas(text, "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n        color = (prev).rgba;\n"));
    // The colour word multiplies texture and previous colour at scale 2, while the alpha word
    // takes texture alpha alone. As the words differ, rgb and a get a statement each, and the
    // scale appears in the first only.
    EXPECT_TRUE(MtlHas(text, "        color.rgb = (texture).rgb * (prev).rgb * float(2.0);\n"
                          "        color.a = (texture).a;\n"));
    EXPECT_TRUE(MtlHas(text, "        color = (texture).rgba * (prev).rgba;\n"));
    // Function 5 passes when alpha is greater than the reference, so the shader discards on the
    // opposite condition, less than or equal.
    EXPECT_TRUE(MtlHas(text, "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n"));

    // Function 1 never passes. The discard then follows the last unit's block with no condition
    // around it.
    key.alphaFunc = 1;
    EXPECT_TRUE(MtlHas(GenerateFixedFunctionMetalFragmentSource(key), "    float4 color = mtl_i.v_color;\n"));
    EXPECT_TRUE(MtlHas(GenerateFixedFunctionMetalFragmentSource(key), "    }\n        discard_fragment();\n"));
}

TEST(FixedFunctionMetalShaderTest, CombinerStatementsByOperation)
{
    struct Case
    {
        uint32_t word;
        // Selects the part to write: 0 the whole colour, 1 rgb and 2 alpha. The same word can give
        // different text for each.
        int selector;
        const char* text;
    };
    // Signed add (3) subtracts a half from the sum. Dot products move both arguments by a half and
    // multiply by 4. Operation 7 spreads the result over all four components, while 6 keeps
    // argument 0's alpha when the whole colour is written. An operation without a known meaning,
    // such as 12, gives plain white.
    const Case cases[] = {
        {MtlWord(2, 1, 0, 3, 1), 0, "        color = ((texture).rgba + (mtl_i.v_color).aaaa);\n"},
        {MtlWord(3, 1, 2, 0, 3), 1, "        color.rgb = ((float4(1.0) - texture).rgb + (float4(1.0) - prev).aaa - float3(0.5));\n"},
        {MtlWord(4, 2, 0, 0, 0), 2, "        color.a = ((mtl_u.textureEnvColor3).a - (prev).a);\n"},
        {MtlWord(7, 1, 0, 0, 0), 0, "        color = float4(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"},
        {MtlWord(6, 1, 0, 0, 0), 0, "        color = float4(float3(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5))), (texture).a);\n"},
        {MtlWord(6, 1, 0, 0, 0), 2, "        color.a = float(4.0* dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"},
        {MtlWord(12, 1, 0, 0, 0), 1, "        color.rgb = float3(1.0);\n"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        // The unit number matters just for source 2, where it picks the constant colour: unit 3
        // reads textureEnvColor3.
        WriteCombinerStatement(out, 3, c.word, c.selector);
        EXPECT_EQ(out, c.text) << std::hex << c.word;
    }
    {
        // A source the four known ones do not name reads as white.
        std::string out;
        ConsoleCapture console;
        WriteCombinerArgument(out, 0, 0, 0, 9);
        EXPECT_EQ(out, "(float4(1.0)).rgba");
    }
    // The three-operand forms: interpolate takes argument 2 (here the
    // texture's alpha) as the weight, multiply-add puts it second.
    const uint32_t lerp = 1u << 24 | 1u << 16 | 0x8000u | 0u << 13 | 0u << 11 | 1u << 8 | 3u;
    // The word is packed by hand as 0x01018103, so it is decoded first. If it did not mean
    // operation 5, the text compared below would say nothing about interpolation.
    const CombinerDescription d = DecodeCombinerDescriptor(lerp, true);
    ASSERT_EQ(d.operation, 5);
    std::string out;
    WriteCombinerStatement(out, 0, lerp, 0);
    // mix(x, y, a) gives x at weight 0 and y at weight 1. Argument 1 therefore comes first and
    // argument 0 second: full texture alpha shows the texture, zero alpha the vertex colour.
    EXPECT_EQ(out, "        color = mix((mtl_i.v_color).rgba, (texture).rgba, (texture).a);\n");
}

TEST(FixedFunctionMetalShaderTest, ConstantColourOnlyOnTheFirstFourUnits)
{
    // Source 2 is the constant colour. It counts in either argument, as long as the operation
    // reads that argument.
    EXPECT_TRUE(CombinerUsesConstantColor(MtlWord(1, 1, 0, 2, 0)));
    EXPECT_TRUE(CombinerUsesConstantColor(MtlWord(0, 2, 0)));
    EXPECT_FALSE(CombinerUsesConstantColor(MtlWord(0, 1, 0, 2, 0))); // replace reads argument 0 only
    EXPECT_FALSE(CombinerUsesConstantColor(kMtlTexTimesPrev));

    int count = 0;
    const FixedFunctionMetalUniform* members = FixedFunctionMetalFragmentUniforms(count);
    // Stops the test on a wrong count, since the checks below index the members directly.
    ASSERT_EQ(count, 5);
    for (int u = 0; u < kFixedFunctionMetalConstantColorUnits; ++u)
        EXPECT_EQ(std::string(members[u].name), "textureEnvColor" + std::to_string(u));
    // The last member is 16 bytes long and must end exactly where the struct does. A size that is
    // too small would cut it off, and one too large would hide a missing member.
    EXPECT_EQ(members[4].offset + 16, kFixedFunctionMetalFragmentUniformBytes);
}

TEST(FixedFunctionMetalShaderTest, VertexUniformsAddUpTo1424AndMatchTheStruct)
{
    int count = 0;
    const FixedFunctionMetalUniform* members = FixedFunctionMetalVertexUniforms(count);
    ASSERT_EQ(count, 53);
    uint32_t end = 0;
    for (int i = 0; i < count; ++i)
    {
        // Each member has to start where the one before it ended. Matrices take 64 bytes and the
        // other members 16, so no padding is needed between them.
        EXPECT_EQ(members[i].offset, end) << members[i].name;
        end += std::string(members[i].type) == "float4x4" ? 64 : 16;
    }
    EXPECT_EQ(end, kFixedFunctionMetalVertexUniformBytes);
    // Twelve matrices of 64 bytes come first and end at 768. The 41 vectors after them add 656
    // bytes, which makes the total of 1424.
    EXPECT_EQ(members[12].offset, 768u);
    EXPECT_EQ(std::string(members[52].builtin), "qorta_LightAtten7");

    // Rebuilds the struct text from the table. Offsets come from the table while the shader reads
    // by the struct, so a different order or type in either would make the shader read wrong
    // values.
    std::string expected = "struct ffpMtlVProgUniform\n{\n";
    for (int i = 0; i < count; ++i)
        expected += std::string("\t") + members[i].type + "\t" + members[i].name + ";\n";
    expected += "};\n";
    EXPECT_TRUE(MtlHas(GenerateFixedFunctionMetalVertexSource(MtlPlainKey()), expected));
}

TEST(FixedFunctionMetalShaderTest, FogByMode)
{
    // Indexed by fog mode. Mode 0 has no text of its own and is checked only for the absence of
    // fog code. Mode 1 is a clamped linear ramp over depth, mode 2 scales depth by the density,
    // and mode 3 squares that product.
    const char* const expected[4] = {
        nullptr,
        "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, 1.0));\n",
        "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n",
        "\t_patchFog = _patchFog * _patchFog;\n",
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        FixedFunctionKey key = MtlPlainKey();
        key.fogMode = int8_t(mode);
        const std::string text = GenerateFixedFunctionMetalSource(key);
        // The fragment line is the same for modes 1 to 3, because the vertex program has already
        // worked out the factor. Mode 0 must have neither this blend nor the two values it reads.
        EXPECT_EQ(MtlHas(text, "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n"), mode > 0) << mode;
        EXPECT_EQ(MtlHas(text, "    float4 fogColorPreMul;\n    float4 fogVar;\n"), mode > 0) << mode;
        if (expected[mode])
            EXPECT_TRUE(MtlHas(text, expected[mode])) << mode;
    }
}
} // namespace
