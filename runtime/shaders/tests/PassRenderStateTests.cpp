// Pass render state: defaults, property values turned into device
// descriptions, stencil faces, property usage, state sets per state hash,
// and what applying a pass binds.
#include "runtime/shaders/tests/ShaderBuildTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace Tintwork;

// Keeps the latest build in m_Built and a single property sheet per test. BuildState replaces
// m_Built, so the tests stop using an earlier state or pass reference once they build again.
class PassRenderStateTest : public ShaderBuildTest
{
protected:
    // The first pass of a one-pass shader built from the pass body (and properties).
    PassRenderState& BuildState(const std::string& body, const std::string& properties = "")
    {
        // The body and the properties are spliced into a complete one-pass shader source. Tests
        // that leave the properties out get an empty block, which makes a property read by the
        // pass an undeclared one.
        m_Built = Build("Shader \"S\" { Properties { " + properties + " } SubShader { Pass { " + body + " } } }");
        EXPECT_NE(nullptr, m_Built.shader) << body;
        return Pass(m_Built).state;
    }
    // The sheet is made on first use and then shared, so a value set early in a test is still
    // there for later builds and later Apply calls of that test.
    PropertySheet& Sheet()
    {
        // The deleter calls Release instead of delete, because the sheet comes from the engine's
        // own allocation macro.
        if (!m_Sheet)
            m_Sheet.reset(QORTA_NEW(PropertySheet, kMemShader)(), [](PropertySheet* s) { s->Release(); });
        return *m_Sheet;
    }
    BuiltShader m_Built;
    std::shared_ptr<PropertySheet> m_Sheet;
};

TEST_F(PassRenderStateTest, PassWithoutCommandsDrawsWithTheDefaults)
{
    PassRenderState& state = BuildState("");
    ASSERT_EQ(1u, state.GetDeviceStates().size());
    const DeviceStateSet& set = state.GetDeviceStates()[0];
    EXPECT_EQ(1, set.blend->desc.srcBlend);
    EXPECT_EQ(0, set.blend->desc.dstBlend);
    EXPECT_EQ(15, set.blend->desc.renderTargetWriteMask);
    EXPECT_EQ(0, set.blend->desc.alphaTest);
    EXPECT_EQ(1, set.depth->desc.depthWrite);
    EXPECT_EQ(4, set.depth->desc.depthFunc);
    EXPECT_EQ(kCullBack, set.raster->desc.cullMode);
    EXPECT_FALSE(set.stencil->desc.stencilEnable);
    // With -1 the pass names no fog mode of its own, which is why the Apply calls below take the
    // mode from the global hook.
    EXPECT_EQ(-1, state.fogMode);

    // Fog follows the global setting: off, then exponential.
    Pass(m_Built).Apply(0, nullptr, nullptr);
    EXPECT_EQ("fog off", m_Device->log.back());
    // The hook changes between two Apply calls on the same pass, so this also shows that the mode
    // is read when applying and not fixed at build time.
    GetShaderBuildHooks().globalFogMode = [] { return 2; };
    Pass(m_Built).Apply(0, nullptr, nullptr);
    EXPECT_NE(m_Device->log.end(), std::find(m_Device->log.begin(), m_Device->log.end(), "fog 2"));
    // Pointers are compared here: the pass must bind the very state object made at build time, not
    // an equal one made again.
    EXPECT_EQ(set.blend, m_Device->appliedBlend);
}

TEST_F(PassRenderStateTest, PropertyValuesBecomeClampedEnumerations)
{
    PassRenderState& state = BuildState("Blend [_Src] [_Dst] ZTest [_ZTest] Cull [_Cull]");
    struct Case
    {
        float value;
        int factor; // 0-10
        int compare; // 0-8
        int cull;   // 0-2
    };
    // Each value loses its fraction and is then held to the range of its target. 11.7 becomes 11,
    // which is cut to 10 for a factor, 8 for a comparison and 2 for a cull mode, while 5.9 becomes
    // 5, 5 and 2. NaN must give 0, since converting it to an integer directly is undefined in C++.
    const Case cases[] = {
        {11.7f, 10, 8, 2},
        {-3.0f, 0, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        {1e30f, 10, 8, 2},
        {5.9f, 5, 5, 2},
    };
    for (const Case& c : cases)
    {
        for (const char* name : {"_Src", "_Dst", "_ZTest", "_Cull"})
            Sheet().SetFloatProperty(FastPropertyName(name), c.value);
        const GfxBlendStateDesc blend = state.MakeBlendDesc(&Sheet());
        EXPECT_EQ(c.factor, blend.srcBlend) << c.value;
        EXPECT_EQ(c.factor, blend.dstBlend) << c.value;
        EXPECT_EQ(c.compare, state.MakeDepthDesc(&Sheet()).depthFunc) << c.value;
        EXPECT_EQ(c.cull, state.MakeRasterDesc(&Sheet()).cullMode) << c.value;
    }
}

TEST_F(PassRenderStateTest, DepthOffsetTruncatesTheConstantPart)
{
    // The slope part keeps its fraction, but the constant part is cut toward zero: -1.9 gives -1,
    // where rounding or flooring would give -2.
    PassRenderState& state = BuildState("Offset -1.5, -1.9");
    const GfxRasterStateDesc raster = state.GetDeviceStates()[0].raster->desc;
    EXPECT_FLOAT_EQ(-1.5f, raster.slopeScaledDepthBias);
    EXPECT_EQ(-1, raster.depthBias);

    PassRenderState& huge = BuildState("Offset 0, [_Bias]");
    // None of these values fits an int. NaN has to become 0 and the two huge values have to stop
    // at the ends of the int range, so 1e20 gives the largest int.
    for (float bias : {std::numeric_limits<float>::quiet_NaN(), 1e20f, -1e20f})
    {
        Sheet().SetFloatProperty(FastPropertyName("_Bias"), bias);
        const int expected = std::isnan(bias) ? 0 : bias > 0 ? std::numeric_limits<int>::max()
                                                             : std::numeric_limits<int>::min();
        EXPECT_EQ(expected, huge.MakeRasterDesc(&Sheet()).depthBias) << bias;
    }
}

TEST_F(PassRenderStateTest, BothFacesStencilServesTheDrawnFaces)
{
    struct Case
    {
        const char* cull;
        int front;
        int back;
    };
    // Equal shows up as 3 on a drawn face, and a culled face keeps 8. With Cull Back the front
    // faces are drawn, so the single stencil block lands in front and leaves back at 8.
    const Case cases[] = {{"Off", 3, 3}, {"Back", 3, 8}, {"Front", 8, 3}};
    for (const Case& c : cases)
    {
        PassRenderState& state = BuildState(std::string("Cull ") + c.cull + " Stencil { Comp Equal }");
        const GfxStencilStateDesc stencil = state.GetDeviceStates()[0].stencil->desc;
        EXPECT_TRUE(stencil.stencilEnable) << c.cull;
        EXPECT_EQ(c.front, stencil.front.func) << c.cull;
        EXPECT_EQ(c.back, stencil.back.func) << c.cull;
    }
}

TEST_F(PassRenderStateTest, StencilMasksKeepTheLowByte)
{
    PassRenderState& state = BuildState("Stencil { Ref [_Ref] ReadMask [_Read] WriteMask [_Write] Comp Equal }");
    // 511 is 0x1FF, whose low byte is 255, and 256 is 0x100, whose low byte is 0. A clamp to 255
    // would give the wrong write mask here.
    Sheet().SetFloatProperty(FastPropertyName("_Read"), 511.0f);
    Sheet().SetFloatProperty(FastPropertyName("_Write"), 256.0f);
    const GfxStencilStateDesc stencil = state.MakeStencilDesc(&Sheet());
    EXPECT_EQ(255, stencil.readMask);
    EXPECT_EQ(0, stencil.writeMask);
    // The reference is set after the description was made and still reaches the device, because
    // Apply reads it from the sheet. Its fraction is dropped, so 7.9 is applied as 7.
    Sheet().SetFloatProperty(FastPropertyName("_Ref"), 7.9f);
    Pass(m_Built).Apply(0, &Sheet(), nullptr);
    EXPECT_EQ(7, m_Device->appliedStencilRef);
}

TEST_F(PassRenderStateTest, OwnStateHashWhenAStatePropertyIsNotADeclaredFloat)
{
    // The same command is built three ways: property undeclared, declared as Float, declared as
    // Vector. Just the Float declaration lets the pass rely on the caller's hash.
    EXPECT_TRUE(BuildState("ColorMask [_Mask]").NeedsOwnStateHash());
    EXPECT_FALSE(BuildState("ColorMask [_Mask]", "_Mask (\"Mask\", Float) = 15").NeedsOwnStateHash());
    PassRenderState& state = BuildState("ColorMask [_Mask]", "_Mask (\"Mask\", Vector) = (1, 1, 1, 1)");
    EXPECT_TRUE(state.NeedsOwnStateHash());
    ASSERT_EQ(1u, state.GetDeviceStatePropertyNames().size());
    EXPECT_EQ(FastPropertyName("_Mask"), state.GetDeviceStatePropertyNames()[0]);
    // The shader gathers the name as well as the pass, even though the Vector declaration does not
    // count as a float.
    EXPECT_EQ(1u, m_Built.shader->statePropertyNames.size());
}

TEST_F(PassRenderStateTest, StateObjectsAreMadeOncePerHash)
{
    PassRenderState& state = BuildState("ColorMask [_Mask]");
    ShaderPass& pass = Pass(m_Built);
    Sheet().SetFloatProperty(FastPropertyName("_Mask"), 8.0f);
    // Counted after the build, so the state objects made for the defaults are left out of the
    // numbers below.
    const int before = m_Device->blendStatesMade;
    pass.Apply(0, &Sheet(), nullptr);
    pass.Apply(0, &Sheet(), nullptr);
    EXPECT_EQ(before + 1, m_Device->blendStatesMade);
    // The set made by the build plus one for mask 8. The second Apply passes the same hash 0 and
    // the same mask, so it finds the existing set.
    EXPECT_EQ(2u, state.GetDeviceStates().size());
    EXPECT_EQ(8, m_Device->appliedBlend->desc.renderTargetWriteMask);
    // The caller's hash stays 0 while the mask changes. A new blend state can therefore come just
    // from the pass's own hash over its property values.
    Sheet().SetFloatProperty(FastPropertyName("_Mask"), 4.0f);
    pass.Apply(0, &Sheet(), nullptr);
    EXPECT_EQ(before + 2, m_Device->blendStatesMade);
    EXPECT_EQ(4, m_Device->appliedBlend->desc.renderTargetWriteMask);

    // A state that reads only declared floats uses the caller's hash.
    PassRenderState& declared = BuildState("ColorMask [_Mask]", "_Mask (\"Mask\", Float) = 15");
    // The second update with hash 77 must find the set made by the first, leaving two: the build's
    // set and this one.
    m_Built.shader->UpdatePassStates(77, &Sheet());
    m_Built.shader->UpdatePassStates(77, &Sheet());
    ASSERT_EQ(2u, declared.GetDeviceStates().size());
    EXPECT_EQ(77, declared.GetDeviceStates()[1].stateHash);
    Pass(m_Built).Apply(77, &Sheet(), nullptr);
    // The shared sheet still holds the 4 from above, which wins over the declared default of 15.
    EXPECT_EQ(4, m_Device->appliedBlend->desc.renderTargetWriteMask);
}

TEST_F(PassRenderStateTest, PropertyUsageCountsEachNameOnce)
{
    // _Color is read by two material commands and _MainTex by three texture stages. Counting each
    // use would give 32 + 4 + 240 bytes instead of 100.
    PassRenderState& state = BuildState("Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shine] } "
                                        "SetTexture [_MainTex] SetTexture [_MainTex] SetTexture [_MainTex]");
    (void)state;
    const ShaderPass& pass = Pass(m_Built);
    // _Color 16, _Shine 4, _MainTex 80; the default fog values are the device's own.
    EXPECT_EQ(16 + 4 + 80, pass.usage.GetByteCount());
}

TEST_F(PassRenderStateTest, VertexChannelsThePassReads)
{
    const char* kProperties = "_MainTex (\"Base\", 2D) = \"white\" { } _Sphere (\"Env\", 2D) = \"\" { TexGen SphereMap } "
                              "_Object (\"Obj\", 2D) = \"\" { TexGen ObjectLinear }";
    struct Case
    {
        const char* body;
        uint32_t channels; // source bits: 1 vertex, 2 normal, 4 colour, 8 first UV set
        int uvSlot;        // a slot the first UV set feeds, -1 none
    };
    // The masks add up the source bits: a sphere map needs position and normal, 1 + 2 = 3, and a
    // texture without generation needs position and UVs, 1 + 8 = 9. A missing texture still takes
    // up its stage, so _MainTex is the second stage in both rows that expect slot 6. The last row
    // gives 9 and not 11, as its explicit bindings list no normal.
    const Case cases[] = {
        {"", 1, -1},
        {"Lighting On ColorMaterial AmbientAndDiffuse", 7, -1},
        {"SetTexture [_Missing] SetTexture [_MainTex]", 9, 6},
        {"SetTexture [_Sphere]", 3, -1},
        {"SetTexture [_Object]", 1, -1},
        // "All texture coordinates" feeds every stage whose texture has no generation.
        {"BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord } SetTexture [_Sphere] "
         "SetTexture [_MainTex]",
         9, 6},
    };
    for (const Case& c : cases)
    {
        BuildState(c.body, kProperties);
        const SubShader& subShader = *m_Built.shader->subShaders[0];
        EXPECT_EQ(c.channels, subShader.channelsMask) << c.body;
        const ShaderChannelBinding& channels = Pass(m_Built).channels;
        EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForSlot(kVertexInputPosition)) << c.body;
        EXPECT_EQ(kShaderChannelNone, channels.GetSourceForSlot(4)) << c.body;
        if (c.uvSlot != -1)
        {
            EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForSlot(c.uvSlot)) << c.body;
        }
    }
}

TEST_F(PassRenderStateTest, ApplyBindsTheVariantOfTheGlobalKeywords)
{
    BuildState(ProgramBlock("vp", {"|!!GLES plain", "K|!!GLES keyed"}));
    ShaderPass& pass = Pass(m_Built);
    // Looks the bound program up again on each call, so it shows the most recent Apply. The cast
    // holds because the test device's programs are StandInProgram objects.
    auto boundText = [this] {
        return static_cast<StandInProgram*>(m_Device->boundPrograms[kShaderStageVertex])->text;
    };
    ASSERT_NE(nullptr, pass.Apply(0, nullptr, nullptr));
    EXPECT_EQ(" plain", boundText());
    // Nothing is rebuilt after the keyword is enabled: the next Apply of the same pass has to pick
    // the other variant by itself.
    GlobalShaderKeywords().Enable(ShaderKeywordIndex("K"));
    pass.Apply(0, nullptr, nullptr);
    EXPECT_EQ(" keyed", boundText());
}

// A device that prepares no parameters of its own (the null device, like
// Metal) is handed each variant's declared layout with the values gathered by it.
TEST_F(PassRenderStateTest, ADeviceThatPreparesNothingGetsTheDeclaredLayoutAndItsValues)
{
    BuildState("Program \"vp\" { SubProgram \"gles \" { ConstBuffer \"G\" 16 Vector 0 [_Tint] \"!!GLES v\" } }");
    // Four different numbers, so that a wrong offset or a swapped component would show in tint[1].
    const float tintValue[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Sheet().SetVectorProperty(FastPropertyName("_Tint"), tintValue);
    ShaderPass& pass = Pass(m_Built);
    ASSERT_NE(nullptr, pass.Apply(0, &Sheet(), nullptr));
    const SubProgram* variant = pass.state.programs[kShaderStageVertex]->GetVariantAt(0);
    EXPECT_EQ(&variant->GetLayout(), m_Device->boundLayouts[kShaderStageVertex]);
    ASSERT_NE(nullptr, m_Device->boundValues[kShaderStageVertex]);
    float tint[4] = {};
    // The bound values are raw bytes, so they are copied into floats. The vector sits at offset 0
    // and fills the 16-byte buffer.
    std::memcpy(tint, m_Device->boundValues[kShaderStageVertex], sizeof tint);
    EXPECT_EQ(0.5f, tint[1]);
    EXPECT_EQ(nullptr, m_Device->boundLayouts[kShaderStageFragment]);
}

TEST_F(PassRenderStateTest, FragmentGlslWithoutVertexDrawsWithTheErrorShader)
{
    // Built into a local object of its own, because BuildState further down replaces m_Built.
    const BuiltShader error =
        Build("Shader \"Err\" { SubShader { Pass { " + ProgramBlock("vp", {"|!!GLES error"}) + " } } }");
    ASSERT_NE(nullptr, error.shader);
    // The hook lambdas capture nothing and reach these two through static storage. Both are set
    // anew below, since statics keep their values if the test runs again in one process.
    static RuntimeShader* errorShader;
    static int recorded;
    errorShader = error.shader;
    recorded = 0;
    GetShaderBuildHooks().errorShader = [] { return errorShader; };
    GetShaderBuildHooks().recordShaderMissingPrograms = [](const Shader*) { ++recorded; };
    BuildState(ProgramBlock("fp", {"|!!GLES fragment"}));
    Pass(m_Built).Apply(0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_Device->boundPrograms[kShaderStageVertex]);
    EXPECT_EQ(" error", static_cast<StandInProgram*>(m_Device->boundPrograms[kShaderStageVertex])->text);
    // The error shader replaces the whole pass: the pass's own fragment program must not be paired
    // with the error vertex program.
    EXPECT_EQ(nullptr, m_Device->boundPrograms[kShaderStageFragment]);
    EXPECT_EQ(1, recorded);
}
} // namespace
