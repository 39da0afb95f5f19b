// Which GL calls the OpenGL ES 2.0 device's state changes cost, counted
// through the proxy on a Mesa context: unchanged state costs none.
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

namespace
{
// These are the device description's own numbers, not GL enums: source alpha is 5 here, while
// GL_SRC_ALPHA is 0x0302.
const int kOne = 1, kZero = 0, kSrcAlpha = 5, kOneMinusSrcAlpha = 10;
const int kOpAdd = 0, kOpSubtract = 1, kOpMax = 4;
} // namespace

TEST_F(GfxDeviceGLES20Test, SameBlendObjectAndReferenceCostNoCall)
{
    const DeviceBlendState* blend = Blend(kSrcAlpha, kOneMinusSrcAlpha);
    EXPECT_EQ(blend, Blend(kSrcAlpha, kOneMinusSrcAlpha)); // one object per description
    Device().ApplyBlendState(blend, 0.5f);
    // The proxy is made after the first apply, so only the repeat is counted.
    GLCountingProxy proxy(m_Context->Functions());
    Device().ApplyBlendState(blend, 0.5f);
    EXPECT_EQ(0, proxy.TotalCalls());

    // After an invalidation the same object reaches GL again.
    Device().InvalidateState();
    // Calls made by the invalidation itself are not part of what the next apply costs.
    proxy.ResetCounts();
    Device().ApplyBlendState(blend, 0.5f);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBlendFuncSeparate));
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glEnable));
}

TEST_F(GfxDeviceGLES20Test, DepthStateChangesCallOnlyWhatDiffers)
{
    struct Case
    {
        int from;
        int to;
        int enables, disables, funcs;
    };
    // Function 0 stands for no depth test. The second case follows one that left function 2
    // behind, yet it expects a glDepthFunc: passing through 0 makes the function be sent again,
    // although switching off sends none (third case).
    const Case cases[] = {
        {4, 2, 0, 0, 1}, // only the function
        {0, 2, 1, 0, 1}, // the test comes on, then the function
        {2, 0, 0, 1, 0}, // the test goes off
        {4, 4, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Device().ApplyDepthState(Depth(c.from, c.from != 4));
        GLCountingProxy proxy(m_Context->Functions());
        // The write flag is derived from c.from in both applies, so it differs between cases but
        // not within one. That is why glDepthMask must stay at zero calls.
        Device().ApplyDepthState(Depth(c.to, c.from != 4));
        EXPECT_EQ(c.enables, proxy.Calls(kGLFunction_glEnable));
        EXPECT_EQ(c.disables, proxy.Calls(kGLFunction_glDisable));
        EXPECT_EQ(c.funcs, proxy.Calls(kGLFunction_glDepthFunc));
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glDepthMask)); // same write flag
        EXPECT_EQ(c.to != 0, GetInteger(GL_DEPTH_TEST) != 0);
    }
}

TEST_F(GfxDeviceGLES20Test, OneZeroFactorsDisableBlendingWhateverTheOperation)
{
    Device().ApplyBlendState(Blend(kSrcAlpha, kOneMinusSrcAlpha), 0.0f);
    // Blending has to be on here, or the single glDisable expected below would have nothing to
    // switch off.
    ASSERT_EQ(GL_TRUE, GetInteger(GL_BLEND));
    GLCountingProxy proxy(m_Context->Functions());
    // With factors one and zero, subtraction gives source * 1 - destination * 0, which is the
    // plain source colour. Blending can therefore go off, and the equation and factors need not be
    // sent.
    Device().ApplyBlendState(Blend(kOne, kZero, kOpSubtract), 0.0f);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glDisable));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBlendEquationSeparate));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBlendFuncSeparate));
    EXPECT_EQ(GL_FALSE, GetInteger(GL_BLEND));
}

TEST_F(GfxDeviceGLES20Test, MaxEquationNeedsMinMaxSupportElseTheEquationStays)
{
    // Both passes ask for the same two descriptions with only the capability changed. A decision
    // kept from the first pass would fail the second.
    for (bool minMax : {false, true})
    {
        SCOPED_TRACE(minMax ? "with min/max" : "without min/max");
        GetGfxCaps().hasBlendMinMax = minMax ? 1 : 0;
        // Puts the equation back to add before counting, so the maximum is a real change in each
        // pass.
        Device().ApplyBlendState(Blend(kSrcAlpha, kOneMinusSrcAlpha, kOpAdd), 0.0f);
        GLCountingProxy proxy(m_Context->Functions());
        Device().ApplyBlendState(Blend(kSrcAlpha, kOneMinusSrcAlpha, kOpMax), 0.0f);
        EXPECT_EQ(minMax ? 1 : 0, proxy.Calls(kGLFunction_glBlendEquationSeparate));
        EXPECT_EQ(minMax ? GL_MAX_EXT : GL_FUNC_ADD, GetInteger(GL_BLEND_EQUATION_RGB));
        EXPECT_EQ(GL_TRUE, GetInteger(GL_BLEND));
    }
}

TEST_F(GfxDeviceGLES20Test, TextureParamsPickFiltersAndWrapFromMipMaps)
{
    struct Case
    {
        int filter;
        bool mips;
        int wrap;
        GLint min, mag, wrapMode;
    };
    // Wrap 0 repeats and 1 clamps. Without mip maps the trilinear filter has to fall back to
    // GL_LINEAR, because GL treats a texture with a mip-mapping minification filter and an
    // incomplete chain as incomplete. Magnification has no mip variants, so it is only ever
    // nearest or linear.
    const Case cases[] = {
        {kTexFilterTrilinear, false, 0, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {kTexFilterTrilinear, true, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {kTexFilterBilinear, true, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {kTexFilterNearest, false, 1, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
        {kTexFilterNearest, true, 1, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
    };
    int textureID = 7100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << (c.mips ? " with mips" : " without mips"));
        // A new ID for each case, starting at 7101, keeps parameters set by one case from
        // satisfying the next.
        ++textureID;
        Device().ApplyTextureParams(textureID, kTexDim2D, c.filter, c.wrap, 1, c.mips, 0);
        const GLuint name = GLuint(TextureIdMap::Find(textureID));
        ASSERT_NE(0u, name); // made on first use
        // Bound past the device, since glGetTexParameter reads the texture bound to the active
        // unit. The binding is taken off again below, before the device frees the texture.
        GL().glBindTexture(GL_TEXTURE_2D, name);
        EXPECT_EQ(c.min, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(c.mag, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(c.wrapMode, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T));
        GL().glBindTexture(GL_TEXTURE_2D, 0);
        Device().FreeDeviceTexture(textureID);
    }
}

TEST_F(GfxDeviceGLES20Test, RebindingCostsNothingButAFreedNameIsBoundAgain)
{
    GLuint names[2] = {};
    GL().glGenTextures(2, names);
    // The names come straight from GL, so they are entered in the map by hand for BindTexture to
    // find them under these IDs.
    TextureIdMap::Update(501, names[0]);
    TextureIdMap::Update(502, names[1]);
    // Makes unit 3 active and leaves 501 on it before counting starts, so the repeat below has
    // nothing to change.
    Device().BindTexture(kShaderStageFragment, 3, 3, 501, kTexDim2D, 0.0f);
    {
        GLCountingProxy proxy(m_Context->Functions());
        Device().BindTexture(kShaderStageFragment, 3, 3, 501, kTexDim2D, 0.0f);
        EXPECT_EQ(0, proxy.TotalCalls());
        Device().BindTexture(kShaderStageFragment, 3, 3, 502, kTexDim2D, 0.0f);
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glBindTexture));
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glActiveTexture)); // unit 3 stays active
    }

    // GL unbinds a deleted texture and may hand its name to the next one: the
    // unit must not take the name as still bound.
    Device().FreeDeviceTexture(502);
    // The driver is free to return a different name. One bind is expected in that case too, so the
    // test does not depend on the name really being reused.
    GLuint reused = 0;
    GL().glGenTextures(1, &reused);
    TextureIdMap::Update(503, reused);
    {
        GLCountingProxy proxy(m_Context->Functions());
        Device().BindTexture(kShaderStageFragment, 3, 3, 503, kTexDim2D, 0.0f);
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glBindTexture));
    }
    // This query reads the active unit, which is still unit 3.
    EXPECT_EQ(GLint(reused), GetInteger(GL_TEXTURE_BINDING_2D));
    Device().FreeDeviceTexture(501);
    Device().FreeDeviceTexture(503);
}

TEST_F(GfxDeviceGLES20Test, CombinerSetsNeedAnAttributePerUnit)
{
    struct Case
    {
        int attributes;
        int units;
        bool made;
    };
    // The limit is stricter than one attribute for each unit: eight attributes carry four units
    // but not five, and sixteen carry six.
    const Case cases[] = {{8, 6, false}, {8, 5, false}, {8, 4, true}, {16, 6, true}};
    ShaderTextureEnv envs[6];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.units << " units, " << c.attributes << " attributes");
        GetGfxCaps().maxVertexAttributes = c.attributes;
        TextureCombinersHandle* combiners = Device().MakeTextureCombiners(c.units, envs, nullptr, true, false);
        EXPECT_EQ(c.made, combiners != nullptr);
        // Refused cases come through here too, with a null handle. For the sets that were made,
        // the check below shows that the release clears the caller's pointer.
        Device().ReleaseTextureCombiners(combiners);
        EXPECT_EQ(nullptr, combiners);
    }
}

TEST_F(GfxDeviceGLES20Test, EnvironmentColoursReachOnlyTheEightFixedFunctionUnits)
{
    // Programs may bind many more units than the eight environment colours.
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    TextureIdMap::Update(600, name);
    // Units 0 to 11 are bound, four more than there are environment colours, so a loop over all
    // bound units would write past the eighth colour.
    for (int unit = 0; unit < 12; ++unit)
        Device().BindTexture(kShaderStageFragment, unit, unit, 600, kTexDim2D, 0.0f);
    // A reference, so later reads see what the draw preparation wrote, whereas the two vectors
    // below are copies from before it. Slots 8 and 9 directly follow the eight colours and belong
    // to other parameters, which an overrun would overwrite.
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    const Vector4f emissionBefore = values.GetVectorParam(kShaderVecTextureEnvColor0 + 8);
    const Vector4f ambientBefore = values.GetVectorParam(kShaderVecTextureEnvColor0 + 9);
    {
        ConsoleCapture quiet;
        Device().PrepareDrawCall();
    }
    // Shows that the colours were written at all; without it the unchanged slots after them would
    // prove little.
    EXPECT_EQ(-1.0f, values.GetVectorParam(kShaderVecTextureEnvColor0 + 7).x); // unit 7's reset colour
    EXPECT_EQ(emissionBefore.x, values.GetVectorParam(kShaderVecTextureEnvColor0 + 8).x);
    EXPECT_EQ(ambientBefore.y, values.GetVectorParam(kShaderVecTextureEnvColor0 + 9).y);
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecTextureEnvColor0 + 8).w);
    TextureIdMap::Remove(600);
    GL().glDeleteTextures(1, &name);
}

TEST_F(GfxDeviceGLES20Test, ViewMatrixResetsTheWorldAndWorldViewFollowsBoth)
{
    Matrix4x4f world;
    world.Get(0, 3) = 2.0f;
    Matrix4x4f view;
    view.Get(1, 3) = 3.0f;
    Device().AssignWorldMatrix(world.GetPtr());
    // Assigning the view discards the world matrix set just before. If it did not, the 2 at (0, 3)
    // would remain and the identity check would fail.
    Device().AssignViewMatrix(view.GetPtr());
    Matrix4x4f read;
    Device().ReadWorldMatrix(read.GetPtr());
    EXPECT_TRUE(read.IsIdentity(1e-6f));

    // The world has to be assigned again after the view. The product of the two translations then
    // holds 2 from the world in x and 3 from the view in y.
    Device().AssignWorldMatrix(world.GetPtr());
    Device().ReadWorldViewMatrix(read.GetPtr());
    EXPECT_EQ(2.0f, read.Get(0, 3));
    EXPECT_EQ(3.0f, read.Get(1, 3));
}

TEST_F(GfxDeviceGLES20Test, ScissorAndRasterMirrorsSkipRepeats)
{
    Device().AssignScissorRect(0, 0, 4, 4);
    Device().ApplyRasterState(Raster(kCullBack));
    // Rectangles reach GL at once only while the targets are bound; else with them.
    ApplyPendingRenderTargets();
    GLCountingProxy proxy(m_Context->Functions());
    // The rectangle changes but the scissor test is already on, so no glEnable is due. The raster
    // state is an exact repeat.
    Device().AssignScissorRect(1, 1, 4, 4);
    Device().ApplyRasterState(Raster(kCullBack));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glEnable));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glCullFace));
    EXPECT_TRUE(Device().QueryScissorEnabled());
    int rect[4];
    Device().ReadScissorRect(rect);
    EXPECT_EQ(1, rect[0]);
    Device().TurnOffScissor();
    // The second call finds the scissor already off, so the two together cost one glDisable.
    Device().TurnOffScissor();
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glDisable));
    EXPECT_FALSE(Device().QueryScissorEnabled());
}

TEST_F(GfxDeviceGLES20Test, DepthFormatColourTargetTakesNoColourWritesOrClears)
{
    RenderSurfaceBase* depthColor = Device().MakeColorSurface(Device().MakeTextureID(), kSize, kSize, 1, 0, 1,
                                                              kTexDim2D, 0);
    if (depthColor == nullptr)
        GTEST_SKIP() << "no depth render textures";
    Device().BindRenderTargets(1, &depthColor, nullptr, 0, 0);

    // glClear's bits and glColorMask's red argument, forwarded to Mesa.
    static GLbitfield clearBits;
    static GLboolean redMask;
    static const GLFunctions* forward;
    forward = &m_Context->Functions();
    GLFunctions table = m_Context->Functions();
    table.glClear = [](GLbitfield bits) {
        clearBits = bits;
        forward->glClear(bits);
    };
    table.glColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
        redMask = r;
        forward->glColorMask(r, g, b, a);
    };
    SetActiveGLFunctions(&table);
    // A start value with bits set tells a glClear that got no bits from one that was never made:
    // the check for 0 passes only if the call reached GL with the colour bit removed.
    clearBits = 0xFFFF;
    const float color[4] = {1, 0, 0, 1};
    Device().ClearTargets(kGfxClearColor, color, 1.0f, 0);
    EXPECT_EQ(0u, clearBits);
    // Set to true first, so the check below needs a real glColorMask call that turns red off, even
    // though the blend state asks for ordinary colour writes.
    redMask = GL_TRUE;
    Device().ApplyBlendState(Blend(kOne, kZero), 0.0f);
    EXPECT_EQ(GL_FALSE, redMask);
    // The local table must not stay active after this function. The device is back on the
    // context's own table before the targets change.
    SetActiveGLFunctions(const_cast<GLFunctions*>(forward));

    // The fixture's own targets are bound again first, so the surface is no longer the device's
    // current target when it is released.
    Device().BindRenderTargets(1, &m_ShellColor, m_ShellDepth, 0, 0);
    Device().ReleaseSurface(depthColor);
}
