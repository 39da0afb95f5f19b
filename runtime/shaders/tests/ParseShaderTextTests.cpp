// Shader text to parse tree: structure and scopes, properties, render state,
// texture stages, channel bindings, program blocks and platform words, and
// the messages of broken texts with their lines.
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/shaders/tintwork/ChannelBindingCheck.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "testing/ShaderTextCorpus.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Tintwork;
// Feeds shader texts to ParseShaderText and compares the tree and the message list that come back
// with expected values. Parse finds a text by name in the shared corpus and hands it to ParseText,
// which parses it for one renderer kind and turns the error list into plain strings; some tests
// build their text inline and call ParseText directly. Tests then reach into the tree through
// PassAt and compare fields, sometimes several at once through Describe. A refused text gives a
// null tree, so tests assert the pointer before following it. References into a tree last only as
// long as the Parsed that owns it.
typedef std::vector<std::string> Texts;

// Default renderer kind of the helpers. The kind decides which subprograms stay in the tree, so a
// test that counts subprograms depends on it.
const int kGLES20 = 8;

// Result of one parse. It owns the tree, and the messages are copies, so they outlive the
// ShaderErrors list that ParseText fills and drops.
struct Parsed
{
    std::unique_ptr<ParserShader> shader;
    Texts messages; // "<E|W> <line> <message>" in the list's order
};

// Takes ownership of the raw pointer ParseShaderText returns, which is null for a refused text.
// The error list is created anew on each call, so messages of one parse can't show up in the next.
Parsed ParseText(const std::string& text, int rendererKind = kGLES20)
{
    Parsed out;
    ShaderErrors errors;
    out.shader.reset(ParseShaderText(text.data(), text.size(), rendererKind, errors));
    for (const ShaderError& e : errors)
        out.messages.push_back(std::string(e.warning ? "W " : "E ") + std::to_string(e.line) + " " + e.message.c_str());
    return out;
}

Parsed Parse(const char* corpusName, int rendererKind = kGLES20)
{
    return ParseText(FindShaderText(corpusName).text, rendererKind);
}

// Property names are compared by index, because the tree stores indices, with -1 where a value is
// a plain number. The index isn't a fixed number, so expectations must ask for it here.
int Name(const char* name) { return FastPropertyName(name).index; }
int Tag(const char* text) { return ShaderTagIDForName(text); }

// An index out of range throws through at(), but the cast isn't checked: use this only for a pass
// of type kParserPassNormal. Use and grab passes are other types and need a cast of their own.
const ParserPass& PassAt(const ParserShader& shader, size_t subShader, size_t pass)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(subShader)->passes.at(pass));
}

// Short form for comparing several values in one string. to_string prints six decimals and the cut
// keeps four characters: 4 gives "4.00", 15 gives "15.0", 255 gives "255." and a bound property
// gives its index in brackets. Digits past the cut are lost, so compare the value itself where
// they matter.
std::string Describe(const FloatValue& v)
{
    return v.propertyName == -1 ? std::to_string(v.value).substr(0, 4) : "[" + std::to_string(v.propertyName) + "]";
}

TEST(ParseShaderText, EveryCorpusTextGivesItsTreeOrItsMessages)
{
    struct Case
    {
        const char* name;
        Texts messages;
    } cases[] = {
        {"MinimalPass", {}},
        {"EmptyBody", {}},
        {"TextureQuirk", {"E 4 Parse error: syntax error"}},
        {"BindChannels", {"E 0 Invalid channel binding (1 to 5)"}},
        {"ProgramKindErrors", {"E 3 Shader program had errors", "E 5 Shader program of type 'fp' already exists"}},
        {"LineDirective", {"E 20 Parse error: syntax error"}},
        {"LineSaturates", {"E 2147483647 Parse error: syntax error"}},
        {"WarningAndError", {"E 3 broken here", "W 2 look here"}},
        {"EmptySubShader", {"E 1 Parse error: syntax error"}},
        {"StateAfterLastPass", {"E 1 Parse error: syntax error"}},
        {"StateAfterStage", {"E 1 Parse error: syntax error"}},
        {"CommentNotClosed",
         {"E 3 Parse error: Block comment not closed (EOF in comment)", "E 3 Parse error: syntax error"}},
        {"WarningNotTerminated", {"E 2 Parse error: #warning not terminated", "E 2 Parse error: syntax error"}},
        {"HighByte", {"E 1 Parse error: syntax error"}},
        {"CutInsideBlocks", {"E 3 Parse error: syntax error"}},
        {"CutInsidePass", {"E 4 Parse error: syntax error"}},
        {"CutInsideStage", {"E 1 Parse error: syntax error"}},
    };
    // Walks the corpus rather than the table, so a text added to the corpus is checked at once.
    // With no row in the table it must parse without a single message.
    for (const ShaderTextCorpusEntry& entry : kShaderTextCorpus)
    {
        const Parsed parsed = Parse(entry.name);
        // Tree and messages are checked apart because an error doesn't always cost the tree:
        // "BindChannels" and "ProgramKindErrors" give both.
        EXPECT_EQ(parsed.shader != nullptr, entry.parses) << entry.name;
        Texts expected;
        for (const Case& c : cases)
        {
            // Wrapping the name in std::string makes this compare characters, not the addresses of
            // two literals.
            if (std::string(c.name) == entry.name)
                expected = c.messages;
        }
        EXPECT_EQ(parsed.messages, expected) << entry.name;
    }
}

TEST(ParseShaderText, StructureScopesAndTags)
{
    const Parsed minimal = Parse("MinimalPass");
    ASSERT_TRUE(minimal.shader);
    EXPECT_EQ(minimal.shader->name, "A");
    // Read straight after the parse of "A", before this test parses another text. The name is
    // still available once the parse has returned.
    EXPECT_STREQ(CurrentLoadingShaderName(), "A");
    ASSERT_EQ(minimal.shader->subShaders.size(), 1u);
    const ParserPass& pass = PassAt(*minimal.shader, 0, 0);
    EXPECT_EQ(pass.type, kParserPassNormal);
    for (const auto& slot : pass.programs)
        EXPECT_EQ(slot, nullptr);
    // The defaults every text starts from.
    const ParserRenderState& s = pass.state;
    // Reads as 4.00, 1.00, 2.00, 15.0, 1.00, 0.00, 8.00 and 255. joined without separators. A
    // changed default shows up as a difference at its place in the string.
    EXPECT_EQ(Describe(s.zTest) + Describe(s.zWrite) + Describe(s.cull) + Describe(s.colorMask) + Describe(s.blendSrc) +
                  Describe(s.blendDst) + Describe(s.stencilComp) + Describe(s.stencilReadMask),
              "4.001.002.0015.01.000.008.00255.");
    // The fog defaults are bound to properties rather than numbers. They are compared through Name
    // because Describe would print an index that isn't fixed.
    EXPECT_EQ(s.fogRangeStart.propertyName, Name("qorta_FogStart"));
    EXPECT_EQ(s.fogColor.propertyName, Name("qorta_FogColor"));
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_EQ(s.gpuProgramID, -1);
    EXPECT_EQ(s.emission.w.value, 1.0f);
    EXPECT_EQ(s.channels.targetMask, 0u);

    const Parsed empty = Parse("EmptyBody");
    ASSERT_TRUE(empty.shader);
    EXPECT_TRUE(empty.shader->subShaders.empty());

    const Parsed categories = Parse("TwoCategories");
    ASSERT_TRUE(categories.shader);
    EXPECT_EQ(categories.shader->subShaders.size(), 2u);

    const Parsed zwrite = Parse("CategoryZWrite");
    ASSERT_TRUE(zwrite.shader);
    ASSERT_EQ(zwrite.shader->subShaders.size(), 3u);
    // Only the first subshader has depth writes off. The 1 expected of the other two is also the
    // default seen in "MinimalPass", so state set in one scope must be undone when that scope
    // ends.
    EXPECT_EQ(PassAt(*zwrite.shader, 0, 0).state.zWrite.value, 0.0f);
    EXPECT_EQ(PassAt(*zwrite.shader, 1, 0).state.zWrite.value, 1.0f);
    EXPECT_EQ(PassAt(*zwrite.shader, 2, 0).state.zWrite.value, 1.0f) << "nothing leaks out of a category";

    const Parsed tags = Parse("TagPrecedence");
    ASSERT_TRUE(tags.shader);
    const ParserTagMap expectedSubShader = {{Tag("Queue"), Tag("Transparent")}};
    EXPECT_EQ(tags.shader->subShaders[0]->tags, expectedSubShader);
    // The pass map also holds the Queue tag of its subshader, so a reader of a pass needn't look
    // upwards. It doesn't work the other way: LightMode and Key are missing from the subshader's
    // map above.
    const ParserTagMap expectedPass = {
        {Tag("Queue"), Tag("Transparent")}, {Tag("LightMode"), Tag("Always")}, {Tag("Key"), Tag("second")}};
    EXPECT_EQ(PassAt(*tags.shader, 0, 0).tags, expectedPass);
}

TEST(ParseShaderText, PassKindsNamesFallbackAndDependencies)
{
    const Parsed parsed = Parse("PassNamesAndFallback");
    ASSERT_TRUE(parsed.shader);
    const ParserShader& shader = *parsed.shader;
    const ParserSubShader& sub = *shader.subShaders.at(0);
    ASSERT_EQ(sub.passes.size(), 5u);
    EXPECT_EQ(sub.lod, 200);
    EXPECT_EQ(PassAt(shader, 0, 0).name, "BASE");
    // Each pass carries a level of detail of its own: the first has the subshader's 200, the
    // second 300, while the subshader itself stays at 200.
    EXPECT_EQ(PassAt(shader, 0, 0).lod, 200);
    EXPECT_EQ(PassAt(shader, 0, 1).name, "SECOND");
    EXPECT_EQ(PassAt(shader, 0, 1).lod, 300);
    // The type is asserted before the cast, since static_cast to the wrong pass class would
    // compile and then read unrelated memory.
    ASSERT_EQ(sub.passes[2]->type, kParserPassUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*sub.passes[2]).name, "Diffuse/BASE");
    ASSERT_EQ(sub.passes[3]->type, kParserPassGrab);
    // A grab pass without a texture name is still a pass of the tree; its strings are empty, which
    // is how it differs from the named one after it.
    const ParserGrabPass& plainGrab = static_cast<const ParserGrabPass&>(*sub.passes[3]);
    EXPECT_EQ(plainGrab.textureName, "");
    EXPECT_EQ(plainGrab.name, "");
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*sub.passes[4]);
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.name, "REFR");
    EXPECT_EQ(grab.tags, (ParserTagMap{{Tag("Queue"), Tag("Overlay")}}));
    EXPECT_EQ(shader.fallback, "X");
    EXPECT_FALSE(shader.fallbackOff);
    EXPECT_EQ(shader.dependencies, (std::vector<std::pair<std::string, std::string>>{{"BaseMapShader", "Diffuse"}}));
    EXPECT_EQ(shader.customEditor, "MyEditor");

    const Parsed off = Parse("FallbackOff");
    ASSERT_TRUE(off.shader);
    EXPECT_TRUE(off.shader->fallbackOff);
}

TEST(ParseShaderText, PropertiesWithDefaultsFlagsAndTextureOptions)
{
    const Parsed parsed = Parse("Properties");
    ASSERT_TRUE(parsed.shader);
    // One row per property in the order of the text. value fills the four default slots whatever
    // the type: a float uses the first and leaves zeros, and the range holds 0.5, 0 and 1 in the
    // first three. Rows that aren't textures expect dimension 5, no texgen mode and empty texture
    // strings.
    struct Case
    {
        const char* name;
        int type;
        float value[4];
        int flags;
        Texts attributes;
        const char* texture;
        int dimension;
        int texGen;
        const char* matrix;
    } cases[] = {
        {"_Color", kParserPropertyColor, {1, 0.5f, 0.25f, 0.75f}, 0, {}, "", 5, 0, ""},
        {"_Shine", kParserPropertyRange, {0.5f, 0, 1, 0}, 0, {}, "", 5, 0, ""},
        {"_Value", kParserPropertyFloat, {3, 0, 0, 0}, 0, {}, "", 5, 0, ""},
        {"_Three", kParserPropertyVector, {1, 2, 3, 1}, 0, {}, "", 5, 0, ""},
        {"_Vec", kParserPropertyVector, {1, 2, 3, 4}, 0, {}, "", 5, 0, ""},
        {"_Flags", kParserPropertyFloat, {1, 0, 0, 0}, 3, {"Gamma"}, "", 5, 0, ""},
        {"_MainTex", kParserPropertyTexture, {0, 0, 0, 0}, 0, {}, "white", 2, 1, ""},
        {"_Cube", kParserPropertyTexture, {0, 0, 0, 0}, 0, {}, "", 4, 0, "_CubeMatrix"},
        {"_Detail", kParserPropertyTexture, {0, 0, 0, 0}, 0, {}, "gray", 2, 0, ""},
    };
    const std::vector<ParserProperty>& properties = parsed.shader->properties;
    // Must stop the test on a mismatch: the loop below runs over the parsed properties and indexes
    // the table with the same i, so an extra property would read past its end.
    ASSERT_EQ(properties.size(), std::size(cases));
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const Case& c = cases[i];
        const ParserProperty& p = properties[i];
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.type, c.type) << c.name;
        // Exact float comparison works here because the expected values, such as 0.5, 0.25 and
        // 0.75, have exact binary forms.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p.defaultValue[k], c.value[k]) << c.name << " component " << k;
        EXPECT_EQ(p.flags, c.flags) << c.name;
        EXPECT_EQ(p.attributes, c.attributes) << c.name;
        EXPECT_EQ(p.defaultTextureName, c.texture) << c.name;
        EXPECT_EQ(p.textureDimension, c.dimension) << c.name;
        EXPECT_EQ(p.texGenMode, c.texGen) << c.name;
        EXPECT_EQ(p.textureMatrixName, c.matrix) << c.name;
    }
    EXPECT_EQ(properties[0].description, "Main Color");
}

TEST(ParseShaderText, RenderStateCommands)
{
    const Parsed parsed = Parse("RenderStates");
    ASSERT_TRUE(parsed.shader);
    const ParserRenderState& s = PassAt(*parsed.shader, 0, 0).state;
    // A field holds either a number or a property. A number comes with property -1, as blendSrc
    // with 5; a bound field has the property's index and value 0, as zTest with _ZTest. Checking
    // both halves catches a number left behind by a binding and a binding left behind by a number.
    struct Case
    {
        const char* field;
        FloatValue value;
        float expected;
        int property;
    } cases[] = {
        {"blendSrc", s.blendSrc, 5, -1},
        {"blendDst", s.blendDst, 10, -1},
        {"blendSrcAlpha", s.blendSrcAlpha, 5, -1},
        {"blendDstAlpha", s.blendDstAlpha, 10, -1},
        {"blendOp", s.blendOp, 2, -1},
        {"blendOpAlpha", s.blendOpAlpha, 4, -1},
        {"zTest", s.zTest, 0, Name("_ZTest")},
        {"alphaTestFunc", s.alphaTestFunc, 5, -1},
        {"alphaTestRef", s.alphaTestRef, 0, Name("_Cutoff")},
        {"colorMask", s.colorMask, 14, -1},
        {"cull", s.cull, 1, -1},
        {"offsetFactor", s.offsetFactor, -1, -1},
        {"offsetBias", s.offsetBias, 0, Name("_Bias")},
        {"shininess", s.shininess, 0.7f, -1},
        {"stencilRef", s.stencilRef, 2, -1},
        {"stencilComp", s.stencilComp, 8, -1},
        {"stencilPass", s.stencilPass, 2, -1},
        {"stencilReadMask", s.stencilReadMask, 0, Name("_Mask")},
        {"stencilCompFront", s.stencilCompFront, 8, -1},
        {"stencilPassBack", s.stencilPassBack, 0, -1},
        {"stencilWriteMask", s.stencilWriteMask, 255, -1},
        {"fogDensity", s.fogDensity, 0.5f, -1},
        {"fogRangeStart", s.fogRangeStart, 0, Name("qorta_FogStart")},
        {"color.y", s.color.y, 0.5f, -1},
        {"color.w", s.color.w, 1, -1},
        {"fogColor.z", s.fogColor.z, 0.3f, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.value, c.expected) << c.field;
        EXPECT_EQ(c.value.propertyName, c.property) << c.field;
    }
    // A colour has a property name for the whole besides its four components. diffuse is bound as
    // a whole to _Color, while color was given as numbers, so its name must be -1.
    EXPECT_EQ(s.color.propertyName, -1);
    EXPECT_EQ(s.diffuse.propertyName, Name("_Color"));
    // The default fog colour is bound to qorta_FogColor, so -1 here proves that writing a colour
    // as numbers clears the binding. fogRangeStart in the table above still has its default
    // binding.
    EXPECT_EQ(s.fogColor.propertyName, -1);
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_EQ(s.colorMaterial, 2);
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.separateSpecular);
    EXPECT_EQ(s.gpuProgramID, 7);

    const Parsed blends = Parse("BlendVariants");
    ASSERT_TRUE(blends.shader);
    const ParserRenderState& off = PassAt(*blends.shader, 0, 0).state;
    // Four values again: source 1.00, destination 0.00, then the same pair for alpha. These equal
    // the default blend of 1 and 0 seen in "MinimalPass".
    EXPECT_EQ(Describe(off.blendSrc) + Describe(off.blendDst) + Describe(off.blendSrcAlpha) + Describe(off.blendDstAlpha),
              "1.000.001.000.00");
    EXPECT_EQ(Describe(off.colorMask) + Describe(off.alphaTestFunc) + Describe(off.alphaTestRef) + Describe(off.zTest),
              "0.004.000.500.00");
    const ParserRenderState& constant = PassAt(*blends.shader, 0, 1).state;
    EXPECT_EQ(Describe(constant.blendSrc) + Describe(constant.blendDst) + Describe(constant.blendSrcAlpha) +
                  Describe(constant.blendDstAlpha) + Describe(constant.colorMask),
              "1.001.000.000.000.00");
    const ParserRenderState& named = PassAt(*blends.shader, 0, 2).state;
    // Blend factors and depth write can be bound to properties too, so code that reads them must
    // look at propertyName before it uses the number.
    EXPECT_EQ(named.blendSrc.propertyName, Name("_Src"));
    EXPECT_EQ(named.blendDstAlpha.propertyName, Name("_Dst"));
    EXPECT_EQ(named.zWrite.propertyName, Name("_ZWrite"));
    EXPECT_EQ(Describe(named.cull) + Describe(named.alphaToMask), "0.001.00");
}

TEST(ParseShaderText, TextureStagesAndCombinerWords)
{
    const Parsed parsed = Parse("Combiners");
    ASSERT_TRUE(parsed.shader);
    const std::vector<ParserTextureStage>& stages = PassAt(*parsed.shader, 0, 0).textureStages;
    // One row per stage, in order. Colour and alpha have a combiner word each, and they can
    // differ, as in the fourth row. The words are compared whole, so a change to how they are
    // packed shows here. A matrix of -1 means the stage names none.
    struct Case
    {
        int texture;
        uint32_t color;
        uint32_t alpha;
        int matrix;
        bool constantColor;
    } cases[] = {
        {Name("_MainTex"), 0x01010103u, 0x01010103u, -1, false},
        {Name("_MainTex"), 0x02010103u, 0x02010103u, -1, false},
        {Name("_Detail"), 0x01008102u, 0x01008102u, -1, true},
        {Name("_MainTex"), 0x01010103u, 0x01050004u, -1, false},
        {Name("_MainTex"), 0x01090000u, 0x01090000u, Name("_TexMatrix"), false},
        {Name("_MainTex"), 0x0404A103u, 0x0404A103u, -1, false},
        {Name("_Plain"), 0x01010000u, 0x01050004u, -1, false},
    };
    ASSERT_EQ(stages.size(), std::size(cases));
    for (size_t i = 0; i < stages.size(); ++i)
    {
        EXPECT_EQ(stages[i].textureName, cases[i].texture) << "stage " << i;
        EXPECT_EQ(stages[i].colorCombiner, cases[i].color) << "stage " << i;
        EXPECT_EQ(stages[i].alphaCombiner, cases[i].alpha) << "stage " << i;
        EXPECT_EQ(stages[i].matrixName, cases[i].matrix) << "stage " << i;
        EXPECT_EQ(stages[i].hasConstantColor, cases[i].constantColor) << "stage " << i;
    }
    // Stage 2 is the one row with a constant colour. The size check above has already made this
    // index valid.
    EXPECT_EQ(stages[2].constantColor.w.value, 0.5f);
}

TEST(ParseShaderText, BindChannelsMergeIntoTheScopeAndSkipInvalidPairs)
{
    const Parsed parsed = Parse("BindChannels");
    ASSERT_TRUE(parsed.shader);
    const ParserChannelBindings& c = PassAt(*parsed.shader, 0, 0).state.channels;
    // The array is indexed by target and holds the source: target 5 is fed by source 3. The
    // invalid pair 1 to 5, which this text reports, must not overwrite that entry.
    EXPECT_EQ(c.source[1], 0);
    EXPECT_EQ(c.source[5], 3);
    EXPECT_EQ(c.source[16], 5);
    EXPECT_EQ(c.source[13], -1);
    // The masks repeat the bindings as bits: targets 1, 5 and 16 give 2 + 32 + 65536 = 65570,
    // sources 0, 3 and 5 give 1 + 8 + 32 = 41. Target 13 has source -1 and no bit, so it is
    // unbound.
    EXPECT_EQ(c.targetMask, (1u << 1) | (1u << 5) | (1u << 16));
    EXPECT_EQ(c.sourceMask, (1u << 0) | (1u << 3) | (1u << 5));
}

// An invalid pair is one record however often a text binds it; the next
// parse, with a list of its own, reports it again.
TEST(ParseShaderText, AnInvalidPairBoundTwiceIsOneRecord)
{
    // normal to texcoord0 is pair 1 to 5 and appears three times: twice in the subshader, once of
    // them in capitals, and once in the pass. vertex to normal is pair 0 to 3.
    const std::string text = "Shader \"B\" { SubShader { BindChannels { Bind \"normal\", texcoord0 Bind \"NORMAL\", "
                             "texcoord0 } Pass { BindChannels { Bind \"vertex\", normal Bind \"normal\", texcoord0 } } } }";
    for (int parse = 0; parse < 2; ++parse)
    {
        const Parsed parsed = ParseText(text);
        ASSERT_TRUE(parsed.shader);
        // The pair 0 to 3 comes first in the list although the text binds it after 1 to 5, so
        // don't read the list as the order of the text.
        EXPECT_EQ(parsed.messages,
                  (Texts{"E 0 Invalid channel binding (0 to 3)", "E 0 Invalid channel binding (1 to 5)"}));
    }
}

TEST(ParseShaderText, ValidateChannelBinding)
{
    // A source of -1 is allowed for some targets, here 0 and 13, and refused for others, here 1. A
    // real source may also be refused: 0 goes to 1 but not to 3.
    struct Case
    {
        int source;
        int target;
        bool valid;
    } cases[] = {
        {0, 1, true}, {0, 3, false}, {1, 3, true}, {1, 5, false}, {2, 2, true}, {2, 3, false}, {3, 4, true},
        {4, 12, true}, {5, 5, true}, {5, 1, false}, {-1, 0, true}, {-1, 13, true}, {0, 28, true}, {-1, 1, false},
    };
    for (const Case& c : cases)
    {
        // A new list for each row, so that the single record expected below can only come from
        // this call.
        ShaderErrors errors;
        EXPECT_EQ(ValidateChannelBinding(c.source, c.target, errors), c.valid) << c.source << " to " << c.target;
        if (c.valid)
            EXPECT_TRUE(errors.empty());
        else
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(std::string(errors.begin()->message.c_str()),
                      "Invalid channel binding (" + std::to_string(c.source) + " to " + std::to_string(c.target) + ")");
            EXPECT_EQ(errors.begin()->line, 0);
        }
    }
}

TEST(ParseShaderText, ProgramBlocksKeepThisPlatformsSubprograms)
{
    const Parsed parsed = Parse("Programs");
    ASSERT_TRUE(parsed.shader);
    const ParserPass& pass = PassAt(*parsed.shader, 0, 0);
    ASSERT_TRUE(pass.programs[kParserProgramVertex]);
    const ParserSubProgramList& vp = *pass.programs[kParserProgramVertex];
    ASSERT_EQ(vp.size(), 3u) << "\"gles \", \"gles glesdesktop \" and the one without platforms";
    const ParserSubProgram& first = *vp[0];
    // Seventeen characters are seven for "!!GLES" with its newline and ten for "#ifdef VER". The
    // whole code is compared in the platform table further down.
    EXPECT_EQ(first.code.substr(0, 17), "!!GLES\n#ifdef VER");
    const int c = ShaderKeywordIndex("C");
    // The shift below is on a 32-bit value and is undefined from 32 on, so the test stops here if
    // the keyword's index is too large. An index of 3 would give the mask 8.
    ASSERT_LT(c, 32);
    EXPECT_EQ(first.keywordMask[0], 1u << c) << "a later Keywords block replaces the earlier";
    EXPECT_EQ(first.keywordMask[1], 0u);
    EXPECT_EQ(first.channels.source[1], 0);
    // Source -1 with bit 13 set in targetMask: this target is bound, to no source. The array alone
    // can't tell that from an unbound target; the mask has to be asked.
    EXPECT_EQ(first.channels.source[13], -1);
    EXPECT_EQ(first.channels.targetMask, (1u << 1) | (1u << 13));
    ASSERT_EQ(first.vectorParams.size(), 1u);
    EXPECT_EQ(first.vectorParams[0].name, "_Before");
    EXPECT_EQ(first.vectorParams[0].index, 1);
    EXPECT_EQ(first.vectorParams[0].dimension, 4);
    ASSERT_EQ(first.constantBuffers.size(), 1u);
    const ParserConstantBuffer& buffer = first.constantBuffers[0];
    EXPECT_EQ(buffer.name, "Globals");
    EXPECT_EQ(buffer.size, 20);
    ASSERT_EQ(buffer.vectorParams.size(), 1u);
    EXPECT_EQ(buffer.vectorParams[0].name, "_InBuffer");
    EXPECT_EQ(buffer.vectorParams[0].dimension, 3);
    ASSERT_EQ(buffer.matrixParams.size(), 1u);
    EXPECT_EQ(buffer.matrixParams[0].index, 4);
    EXPECT_EQ(buffer.matrixParams[0].rows, 4);
    // The matrix was declared inside the constant buffer, so it is found there and must not be
    // listed a second time on the subprogram.
    EXPECT_TRUE(first.matrixParams.empty());
    ASSERT_EQ(first.bufferParams.size(), 1u);
    EXPECT_EQ(first.bufferParams[0].index, 2);
    ASSERT_EQ(first.constantBufferBinds.size(), 1u);
    EXPECT_EQ(first.constantBufferBinds[0].index, 1);
    ASSERT_EQ(first.textureParams.size(), 2u);
    // Name, index, sampler index and dimension in one string: "_MainTex002" is index 0, sampler 0,
    // dimension 2, and "_BumpMap112" below is 1, 1 and 2.
    EXPECT_EQ(first.textureParams[0].name + std::to_string(first.textureParams[0].index) +
                  std::to_string(first.textureParams[0].samplerIndex) + std::to_string(first.textureParams[0].dimension),
              "_MainTex002");
    EXPECT_EQ(first.textureParams[1].name + std::to_string(first.textureParams[1].index) +
                  std::to_string(first.textureParams[1].samplerIndex) + std::to_string(first.textureParams[1].dimension),
              "_BumpMap112");
    EXPECT_EQ(vp[1]->code, "both");
    EXPECT_EQ(vp[1]->vectorParams.at(0).dimension, 1);
    EXPECT_EQ(vp[2]->code, "everywhere");

    ASSERT_TRUE(pass.programs[kParserProgramFragment]);
    const ParserSubProgram& fp = *pass.programs[kParserProgramFragment]->at(0);
    ASSERT_EQ(fp.textureParams.size(), 2u);
    // Three small numbers packed as decimal digits: 314 is index 3, sampler 1, dimension 4. In the
    // vector checks below 321 is type 3, index 2, dimension 1. This stays readable only while the
    // lower two values are single digits.
    EXPECT_EQ(fp.textureParams[0].index * 100 + fp.textureParams[0].samplerIndex * 10 + fp.textureParams[0].dimension, 314);
    EXPECT_EQ(fp.textureParams[1].index * 100 + fp.textureParams[1].samplerIndex * 10 + fp.textureParams[1].dimension, 443);
    ASSERT_EQ(fp.vectorParams.size(), 2u);
    EXPECT_EQ(fp.vectorParams[0].type * 100 + fp.vectorParams[0].index * 10 + fp.vectorParams[0].dimension, 321);
    EXPECT_EQ(fp.vectorParams[1].type * 100 + fp.vectorParams[1].index * 10 + fp.vectorParams[1].dimension, 132);
    ASSERT_EQ(fp.matrixParams.size(), 1u);
    EXPECT_EQ(fp.matrixParams[0].type * 100 + fp.matrixParams[0].index * 10 + fp.matrixParams[0].rows, 353);
    // Program kinds the text doesn't fill keep a null slot rather than an empty list, so code that
    // walks the slots must test each for null.
    for (int slot : {0, 3, 4, 5})
        EXPECT_EQ(pass.programs[slot], nullptr) << slot;

    // The same text parsed for other renderer kinds. Kind 10 keeps "both" but not the block marked
    // "gles " alone, kind 11 keeps all five blocks, and the block without platforms, "everywhere",
    // is in each list. Kept blocks stay in the order of the text.
    struct Platform
    {
        int rendererKind;
        std::vector<std::string> codes;
    } platforms[] = {
        {10, {"skipped on gles", "both", "everywhere"}},
        {11, {"!!GLES\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif", "vs_2_0", "skipped on gles",
              "both", "everywhere"}},
        {1, {"vs_2_0", "everywhere"}},
    };
    for (const Platform& p : platforms)
    {
        const Parsed other = Parse("Programs", p.rendererKind);
        ASSERT_TRUE(other.shader);
        std::vector<std::string> codes;
        for (const auto& sub : *PassAt(*other.shader, 0, 0).programs[kParserProgramVertex])
            codes.push_back(sub->code);
        EXPECT_EQ(codes, p.codes) << "renderer kind " << p.rendererKind;
    }

    const Parsed kinds = Parse("ProgramKindErrors");
    ASSERT_TRUE(kinds.shader);
    const ParserPass& kindsPass = PassAt(*kinds.shader, 0, 0);
    // The two errors this text reports don't cost the tree, but they do affect its slots: vertex
    // stays null while fragment has a program.
    EXPECT_EQ(kindsPass.programs[kParserProgramVertex], nullptr);
    ASSERT_TRUE(kindsPass.programs[kParserProgramFragment]);
    EXPECT_EQ(kindsPass.programs[kParserProgramFragment]->at(0)->code, "second");
}

TEST(ParseShaderText, ProgramBlockSkippedForRenderer)
{
    // Platform lists are matched by whole words: kind 8 keeps "gles " but skips "glesdesktop ",
    // though that begins with the same letters. One matching word in a list is enough, as in "gles
    // glesdesktop ". A null list means the block names no platforms and is kept.
    struct Case
    {
        int rendererKind;
        const char* platforms;
        bool skipped;
    } cases[] = {
        {8, "gles ", false},  {8, "glesdesktop ", true}, {8, "gles glesdesktop ", false}, {8, nullptr, false},
        {10, "gles ", true},  {10, "glesdesktop ", false}, {11, "d3d9", false},           {16, "d3d9", false},
        {1, "d3d11", true},   {2, "d3d9 d3d11", false},  {0, "OPENGL", true},            {14, "xboxone", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramBlockSkippedForRenderer(c.rendererKind, c.platforms), c.skipped)
            << c.rendererKind << " " << (c.platforms ? c.platforms : "(none)");
}

TEST(ParseShaderText, NumbersUsedAsIntegersSaturate)
{
    // Converting a float outside the range of int is undefined in C++, so the parser has to clamp
    // first. Both ends are covered: the level of detail and the vector's numbers reach INT_MAX,
    // the program ID INT_MIN.
    const Parsed parsed = Parse("HugeNumbers");
    ASSERT_TRUE(parsed.shader);
    EXPECT_EQ(parsed.shader->subShaders[0]->lod, INT_MAX);
    const ParserPass& pass = PassAt(*parsed.shader, 0, 0);
    EXPECT_EQ(pass.state.gpuProgramID, INT_MIN);
    const ParserVectorParam& param = pass.programs[kParserProgramVertex]->at(0)->vectorParams.at(0);
    EXPECT_EQ(param.index, INT_MAX);
    EXPECT_EQ(param.dimension, INT_MAX);
}

TEST(ParseShaderText, ByteOrderMarkIsSkipped)
{
    const std::string text = FindShaderText("MinimalPass").text;
    const Parsed marked = ParseText("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(marked.shader);
    EXPECT_EQ(marked.shader->name, "A");
    // A text of nothing but the mark must act like an empty one. Comparing with a real empty text
    // and then with the fixed message shows that the three skipped bytes neither add a message nor
    // move the line.
    const Parsed onlyMark = ParseText("\xEF\xBB\xBF");
    const Parsed emptyText = ParseText("");
    EXPECT_EQ(onlyMark.shader, nullptr);
    EXPECT_EQ(onlyMark.messages, emptyText.messages);
    EXPECT_EQ(onlyMark.messages, Texts{"E 1 Parse error: syntax error"});
}

TEST(ParseShaderText, ParametersGoToTheSubprogramOrItsLatestConstantBuffer)
{
    // Vector, Matrix and Float go to the subprogram until the first ConstBuffer, then to the
    // latest one: _InA to A, _InB and _AlsoInB to B. The "d3d9 " block is dropped for this
    // renderer, but its parameters still have to be read, and none may spill into the block that
    // follows.
    const Parsed parsed = ParseText(R"(Shader "P" { SubShader { Pass { Program "vp" {
        SubProgram "d3d9 " { Vector 9 [_Skipped] SetTexture [_SkippedTex] 2D "skipped" }
        SubProgram "gles " {
            Vector 0 [_Own] Matrix 1 [_OwnMatrix] SetTexture [_First] 2D
            ConstBuffer "A" 16 Vector 2 [_InA]
            ConstBuffer "B" 32 Matrix 3 [_InB] Float 4 [_AlsoInB]
            SetTexture [_Second] Cube "code" }
    } } } })");
    ASSERT_TRUE(parsed.shader) << parsed.messages.size();
    const ParserSubProgramList& vp = *PassAt(*parsed.shader, 0, 0).programs[kParserProgramVertex];
    ASSERT_EQ(vp.size(), 1u);
    const ParserSubProgram& p = *vp[0];
    ASSERT_EQ(p.vectorParams.size(), 1u);
    EXPECT_EQ(p.vectorParams[0].name, "_Own");
    ASSERT_EQ(p.matrixParams.size(), 1u);
    EXPECT_EQ(p.matrixParams[0].name, "_OwnMatrix");
    ASSERT_EQ(p.constantBuffers.size(), 2u);
    ASSERT_EQ(p.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(p.constantBuffers[0].vectorParams[0].name, "_InA");
    EXPECT_TRUE(p.constantBuffers[0].matrixParams.empty());
    ASSERT_EQ(p.constantBuffers[1].vectorParams.size(), 1u);
    EXPECT_EQ(p.constantBuffers[1].vectorParams[0].name, "_AlsoInB");
    ASSERT_EQ(p.constantBuffers[1].matrixParams.size(), 1u);
    EXPECT_EQ(p.constantBuffers[1].matrixParams[0].name, "_InB");
    ASSERT_EQ(p.textureParams.size(), 2u) << "textures stay the subprogram's, numbered in order";
    // Without explicit numbers textures count from 0 within their own subprogram. If the dropped
    // block's _SkippedTex were counted, _First would be 1 here.
    EXPECT_EQ(p.textureParams[0].name + std::to_string(p.textureParams[0].index), "_First0");
    EXPECT_EQ(p.textureParams[1].name + std::to_string(p.textureParams[1].index), "_Second1");
}

TEST(ParseShaderText, DeepNestingExhaustsTheParserStackWithoutCrashing)
{
    std::string text = "Shader \"Deep\" {\n";
    for (int i = 0; i < 3000; ++i)
        text += "Category {";
    for (int i = 0; i < 3000; ++i)
        text += "}";
    text += "}";
    const Parsed parsed = ParseText(text);
    EXPECT_EQ(parsed.shader, nullptr);
    EXPECT_EQ(parsed.messages, Texts{"E 2 Parse error: memory exhausted"});
    // The module is usable again afterwards.
    EXPECT_TRUE(Parse("MinimalPass").shader);
}

TEST(ParseShaderText, TextPastTheScannersLengthIsRefused)
{
    // A complete shader at the front of 4 GiB and a few bytes: only the first
    // page is ever written, the rest stays unbacked.
    const char front[] = "Shader \"A\" { }";
    // The front is 14 characters without its terminator, so the length is 4294967296 + 14 =
    // 4294967310. Cut to 32 bits that is 14, exactly the complete shader, so a parser that
    // narrowed the length would accept the text and this test would notice.
    const size_t length = (size_t(1) << 32) + sizeof(front) - 1;
    // Anonymous pages are backed only when touched, and MAP_NORESERVE asks the system not to set
    // aside swap for the full range, so the test doesn't need 4 GiB of memory. The shift above
    // needs a 64-bit size_t.
    void* pages = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    std::memcpy(pages, front, sizeof(front) - 1);
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader(ParseShaderText(static_cast<const char*>(pages), length, kGLES20, errors));
    munmap(pages, length);
    // Refusal has to show in both ways, a null tree and an error record, so a caller that looks at
    // just one of them still learns of it.
    EXPECT_EQ(shader, nullptr);
    EXPECT_TRUE(errors.HasErrors());
    EXPECT_TRUE(Parse("MinimalPass").shader);
}
} // namespace
