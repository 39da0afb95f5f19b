// What the OpenGL ES devices' render state, texture units and draw
// preparation put on the screen, read back from Mesa's software renderer:
// every case runs on the 2.0 and the 3.0 device.
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"

#include <cstring>
#include <string>

namespace
{
const Pixel kRedPixel = {255, 0, 0, 255};
const Pixel kGreenPixel = {0, 255, 0, 255};
const Pixel kBluePixel = {0, 0, 255, 255};
const Pixel kBlack = {0, 0, 0, 255};
// Inside the lower-left and upper-right quarters of the target.
const int kLow = 4;
const int kHigh = 12;

// Compare functions by the numbers the engine's state descriptions take, not GL's enum values. 0
// has no name here; the depth table further down uses it directly to mean that the test is off.
const int kFuncNever = 1, kFuncLess = 2, kFuncEqual = 3, kFuncGreater = 5, kFuncNotEqual = 6, kFuncAlways = 8;
const int kOpReplace = 2;
// Blend factors in the engine's numbering as well: GL's own GL_SRC_ALPHA would be 0x0302, so these
// must go through the device's blend state and not straight to glBlendFunc.
const int kOne = 1, kZero = 0, kSrcAlpha = 5, kOneMinusSrcAlpha = 10;

// A nearest-sampled 2 x 2 texture under this ID: red and green on the bottom
// row, blue and white on the top. Returns the GL name.
GLuint MakeFourTexelTexture(GfxDevice& device, int textureID)
{
    // GL takes texel rows from the bottom up, so the first eight bytes are the row at v = 0. Four
    // different texels let a test tell a shift or flip in u from one in v.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    GL().glBindTexture(GL_TEXTURE_2D, name);
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The call below names the texture by its engine ID alone, so the ID has to be tied to the GL
    // name first.
    TextureIdMap::Update(textureID, name);
    // The nearest filter matters for more than sharp edges: GL's default minification filter reads
    // mipmaps, and a texture with only level 0 is then incomplete and samples as black.
    device.ApplyTextureParams(textureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
    return name;
}
} // namespace

// glClear obeys glColorMask, so a write mask of 0 left over from a blend state would turn a clear
// into nothing. The last case catches that: the target still holds (0, 128, 255, 0) from the case
// before, and reads blue only if the clear opened the mask for itself.
TEST_P(GfxDeviceGLESTest, ClearsWriteEveryChannelEvenAfterAMaskedBlendState)
{
    struct Case
    {
        const char* name;
        float color[4];
        int mask; // write mask of the blend state applied before the clear
        Pixel expected;
    };
    const Case cases[] = {
        {"red", {1, 0, 0, 1}, 15, kRedPixel},
        {"half green, clear alpha", {0, 0.5f, 1, 0}, 15, {0, 128, 255, 0}},
        {"after a mask-0 state", {0, 0, 1, 1}, 0, kBluePixel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device().ApplyBlendState(Blend(kOne, kZero, 0, c.mask), 0.0f);
        Device().ClearTargets(kGfxClearColor, c.color, 1.0f, 0);
        // One step of tolerance is needed because 0.5 x 255 is 127.5, which may be stored as 127
        // or 128.
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.expected, 1));
        EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), c.expected, 1));
    }
}

TEST_P(GfxDeviceGLESTest, FixedFunctionTrianglesTakeVertexOrConstantColour)
{
    // A triangle over the lower-left half; the upper-right corner stays clear.
    const std::vector<float> triangle = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    const std::vector<float> green = SameColor(3, 0, 1, 0, 1);
    struct Case
    {
        const char* name;
        const float* colors;
        ColorRGBAf constant;
        Pixel expected;
    };
    // Each case would show another colour if the wrong source won. The first has red as the
    // constant under green vertex colours, so ignoring the vertex colours gives red; the second
    // passes a null colour pointer, which leaves the constant as the source.
    const Case cases[] = {
        {"vertex colours", green.data(), ColorRGBAf(1, 0, 0, 1), kGreenPixel},
        {"constant colour without vertex colours", nullptr, ColorRGBAf(0, 0, 1, 1), kBluePixel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0, 1);
        Device().ApplyConstantColor(c.constant);
        DrawTriangles(triangle, c.colors);
        // The triangle's long edge runs where x + y = 0 in clip space; (2, 2) lies well below it
        // and (14, 14) well above.
        EXPECT_TRUE(PixelNear(ReadPixel(2, 2), c.expected));
        EXPECT_TRUE(PixelNear(ReadPixel(14, 14), kBlack));
    }
}

TEST_P(GfxDeviceGLESTest, NearestSampledTextureThroughACombinerShowsEachTexel)
{
    const int textureID = 9001;
    const GLuint name = MakeFourTexelTexture(Device(), textureID);

    SampleUnit0(textureID);

    Clear(0, 0, 0, 1);
    // White is neutral when it is multiplied with the texture, so the pixels read below are the
    // texels themselves.
    const std::vector<float> white = SameColor(6, 1, 1, 1, 1);
    // One u, v pair for each of the quad's six vertices, two triangles sharing the diagonal. The
    // whole 0 to 1 range is spread over the target, so each quarter of the target shows one texel.
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kRedPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kLow), kGreenPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kHigh), kBluePixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), {255, 255, 255, 255}));

    // The mapping goes before the name does: GL may hand a deleted name out again, and the ID
    // would then point at somebody else's texture.
    TextureIdMap::Remove(textureID);
    GL().glDeleteTextures(1, &name);
}

TEST_P(GfxDeviceGLESTest, CombinersTakeTheirTextureAndConstantColourFromTheSheet)
{
    // A single white texel makes the texture factor 1, so the pixel shows the combiner's constant
    // colour unchanged.
    const uint8_t white[] = {255, 255, 255, 255};
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    GL().glBindTexture(GL_TEXTURE_2D, name);
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    const int textureID = 9003;
    TextureIdMap::Update(textureID, name);
    Device().ApplyTextureParams(textureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);

    // The sheet holds the same kinds of value a material would: a texture, a vector for the whole
    // constant colour, and a float for a single channel of it.
    Tintwork::PropertySheet sheet;
    sheet.SetTextureFromID(FastPropertyName("_MainTex"), textureID, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    sheet.SetVectorProperty(FastPropertyName("_Tint"), Vector4f(0, 1, 0, 1).GetPtr());
    sheet.SetFloatProperty(FastPropertyName("_Blue"), 1.0f);

    // Texture times the combiner's constant colour.
    const uint32_t combiner = fftest::Combiner(1, fftest::kTexture, fftest::kColor, fftest::kConstant, fftest::kColor);
    struct Case
    {
        const char* name;
        bool fromVector;
        Pixel expected;
    };
    const Case cases[] = {
        {"vector property", true, kGreenPixel},
        {"literal channels and a float property", false, {255, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh environment for each case, so that a property name set by the first case can't
        // reach the second.
        ShaderTextureEnv env;
        env.textureName = FastPropertyName("_MainTex");
        env.colorCombiner = combiner;
        env.alphaCombiner = fftest::kModulate;
        if (c.fromVector)
            env.constantColorName = FastPropertyName("_Tint");
        else
        {
            // Channels 0 and 3 are literals, channel 2 is looked up by name and channel 1 keeps
            // its default. With _Blue at 1 in the sheet the constant is (1, 0, 1, 1), which is the
            // magenta the case expects.
            env.constantColor[0].value = 1.0f;
            env.constantColor[2].name = FastPropertyName("_Blue").index;
            env.constantColor[3].value = 1.0f;
        }
        // The device may refuse a set and give null, so the result is checked before use. Each
        // round releases its own set after the draw.
        TextureCombinersHandle* combiners = Device().MakeTextureCombiners(1, &env, &sheet, true, false);
        ASSERT_NE(nullptr, combiners);
        Device().ApplyTextureCombiners(combiners, &sheet);
        Clear(0, 0, 0, 1);
        const std::vector<float> colors = SameColor(6, 1, 1, 1, 1);
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        DrawTriangles(Quad(-1, -1, 1, 1), colors.data(), uvs);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.expected));
        Device().ReleaseTextureCombiners(combiners);
    }
    Device().FreeDeviceTexture(textureID);
}

TEST_P(GfxDeviceGLESTest, TextureMatrixMovesTheCoordinatesOfAUnit)
{
    const int textureID = 9002;
    MakeFourTexelTexture(Device(), textureID);

    ShaderTextureEnv env;
    env.colorCombiner = env.alphaCombiner = fftest::kModulate;
    // This handle is built by hand on the stack and borrows env, which has to outlive the draws.
    // The device did not make it, so it isn't passed to ReleaseTextureCombiners.
    TextureCombinersHandle combiners;
    combiners.count = 1;
    combiners.envs = &env;
    struct Case
    {
        const char* name;
        float shiftU, shiftV;
        Pixel lowLeft, lowRight;
    };
    const Case cases[] = {
        {"identity", 0, 0, kRedPixel, kGreenPixel},
        {"u moved by half: the right column, clamped", 0.5f, 0, kGreenPixel, kGreenPixel},
        {"v moved by half: the top row", 0, 0.5f, kBluePixel, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        // Column 3 holds the translation; the other elements keep the identity of a default
        // matrix. A u of about 0.28 at the left pixel becomes 0.78 and lands in the right column,
        // while 0.78 at the right pixel becomes 1.28 and is clamped to that same column.
        matrix.Get(0, 3) = c.shiftU;
        matrix.Get(1, 3) = c.shiftV;
        TextureBindingRecord record = {};
        record.textureID = textureID;
        // The flag says that the matrix is the identity, so it may go only with a record whose
        // shifts are both 0. The first case thus covers the flagged path, and the other two need
        // the matrix itself to be used.
        const bool identity = c.shiftU == 0 && c.shiftV == 0;
        record.flags = kTexDim2D | (identity ? TextureBindingRecord::kIdentityMatrix : 0);
        std::memcpy(record.matrix, matrix.GetPtr(), sizeof(record.matrix));
        const ColorRGBAf constant(1, 1, 1, 1);
        Device().ApplyTextureCombinersFromClient(&combiners, &record, &constant);

        Clear(0, 0, 0, 1);
        const std::vector<float> white = SameColor(6, 1, 1, 1, 1);
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.lowLeft));
        EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kLow), c.lowRight));
    }
    Device().FreeDeviceTexture(textureID);
}

// Ambient light, ambient material and specular are all black, so a pixel can only get colour from
// the diffuse term or from emission.
TEST_P(GfxDeviceGLESTest, FixedFunctionLightingUsesMaterialAndLight)
{
    struct Case
    {
        const char* name;
        float lightZ; // the direction the light shines along
        ColorRGBAf emission;
        Pixel expected;
    };
    // The normals point along +z. Light shining along -z meets them head on, N.L = 1, and shows
    // the red diffuse colour. Shining along +z gives N.L = -1, which is clamped to 0, so only the
    // emission is left.
    const Case cases[] = {
        {"lit from the front", -1, ColorRGBAf(0, 0, 0, 1), kRedPixel},
        {"lit from behind", 1, ColorRGBAf(0, 0, 0, 1), kBlack},
        {"emission alone", 1, ColorRGBAf(0, 0, 1, 1), kBluePixel},
    };
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxVertexLight light;
        light.type = kGfxLightDirectional;
        light.position = Vector4f(0, 0, c.lightZ, 0);
        light.color = ColorRGBAf(1, 1, 1, 1);
        Device().AssignLight(0, light);
        // Switches off every light from index 1 up, so that light 0 is the only one in the sum.
        Device().SwitchOffLightsFrom(1);
        Device().AssignAmbient(ColorRGBAf(0, 0, 0, 0));
        Device().AssignFixedFunctionLighting(1, 0, 0);
        Device().ApplyMaterialColors(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 0, 1),
                                     c.emission, 0.0f);
        Clear(0, 0, 0, 1);
        // The normals are fed to attribute 2 by plain GL calls around the draw. The pointer is to
        // client memory with stride 0, meaning tightly packed, so the vector must stay alive until
        // the draw is done.
        GL().glEnableVertexAttribArray(2);
        GL().glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, normals.data());
        DrawTriangles(Quad(-1, -1, 1, 1));
        // Left enabled, the attribute would make later draws read through a pointer to a vector
        // that is gone by then.
        GL().glDisableVertexAttribArray(2);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.expected, 1));
    }
}

TEST_P(GfxDeviceGLESTest, SourceAlphaBlendingMixesWithTheTarget)
{
    Clear(0, 0, 1, 1);
    // Result = source x 0.5 + target x 0.5. Red is 1 x 0.5 and blue is 1 x 0.5, both about 128,
    // and green is 0 on both sides.
    Device().ApplyBlendState(Blend(kSrcAlpha, kOneMinusSrcAlpha), 0.0f);
    DrawQuad(-1, -1, 1, 1, 0, 1, 0, 0, 0.5f);
    // Alpha: 0.5 x 0.5 + 1 x 0.5.
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), {128, 0, 128, 191}, 1));
}

TEST_P(GfxDeviceGLESTest, DepthTestPassesAndFailsByFunction)
{
    struct Case
    {
        int func;
        float z; // window depth (z + 1) / 2 against a cleared 0.5
        bool drawn;
    };
    // z = -0.5 gives window depth 0.25, nearer than the cleared 0.5, and z = 0.5 gives 0.75,
    // farther. The row with function 0 uses the far quad, which a less test would reject, so it
    // shows that the test is really off.
    const Case cases[] = {
        {kFuncLess, -0.5f, true},     {kFuncLess, 0.5f, false},    {kFuncGreater, 0.5f, true},
        {kFuncGreater, -0.5f, false}, {kFuncNever, -0.5f, false},  {0, 0.5f, true}, // 0: test off
        {kFuncEqual, 0.5f, false},    {kFuncAlways, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " z " << c.z);
        Clear(0, 0, 0, 1, 0.5f);
        Device().ApplyDepthState(Depth(c.func));
        DrawQuad(-1, -1, 1, 1, c.z, 0, 1, 0, 1);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.drawn ? kGreenPixel : kBlack));
    }
}

TEST_P(GfxDeviceGLESTest, DepthWritesFollowTheWriteFlag)
{
    for (bool write : {true, false})
    {
        SCOPED_TRACE(write ? "write on" : "write off");
        // The red quad lies at window depth 0.25 and the green one at 0.5. With writes on, the
        // buffer holds 0.25 and green fails the less test; with writes off it still holds the
        // cleared 1.0 and green passes.
        Clear(0, 0, 0, 1, 1.0f);
        Device().ApplyDepthState(Depth(kFuncLess, write));
        DrawQuad(-1, -1, 1, 1, -0.5f, 1, 0, 0, 1);
        Device().ApplyDepthState(Depth(kFuncLess, true));
        DrawQuad(-1, -1, 1, 1, 0.0f, 0, 1, 0, 1);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), write ? kRedPixel : kGreenPixel));
    }
}

TEST_P(GfxDeviceGLESTest, StencilTestPassesAndFailsByFunctionAndReference)
{
    struct Case
    {
        int func;
        int ref;
        bool drawn;
    };
    // The stencil buffer is cleared to 1 before each draw, so the reference is compared with 1:
    // equal passes for 1 and fails for 2, and not-equal does the reverse.
    const Case cases[] = {
        {kFuncEqual, 1, true}, {kFuncEqual, 2, false}, {kFuncNotEqual, 2, true}, {kFuncNotEqual, 1, false},
        {kFuncNever, 1, false}, {kFuncAlways, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " ref " << c.ref);
        Clear(0, 0, 0, 1, 1.0f, 1);
        GfxStencilStateDesc desc;
        desc.stencilEnable = true;
        // Both faces get the same function, so the result doesn't depend on which way the quad
        // winds.
        desc.front.func = desc.back.func = uint8_t(c.func);
        Device().ApplyStencilState(Device().MakeStencilState(desc), c.ref);
        DrawQuad(-1, -1, 1, 1, 0, 0, 1, 0, 1);
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), c.drawn ? kGreenPixel : kBlack));
    }

    // A replace pass writes the reference that a later equal test finds.
    Clear(0, 0, 0, 1, 1.0f, 0);
    GfxStencilStateDesc write;
    write.stencilEnable = true;
    write.front.func = write.back.func = kFuncAlways;
    write.front.pass = write.back.pass = kOpReplace;
    Device().ApplyStencilState(Device().MakeStencilState(write), 5);
    // This quad covers only the lower-left quarter, where it leaves 5 in the stencil buffer; the
    // rest stays 0. The full-size green quad with an equal test against 5 can then reach that
    // quarter alone.
    DrawQuad(-1, -1, 0, 0, 0, 1, 0, 0, 1);
    GfxStencilStateDesc test;
    test.stencilEnable = true;
    test.front.func = test.back.func = kFuncEqual;
    Device().ApplyStencilState(Device().MakeStencilState(test), 5);
    DrawQuad(-1, -1, 1, 1, 0, 0, 1, 0, 1);
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kGreenPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), kBlack));
}

// Mirroring and reverting each turn the winding round once, so two turns cancel. With back-face
// culling this triangle is drawn exactly when both flags are equal.
TEST_P(GfxDeviceGLESTest, CullingFollowsMirroringAndReversedBackfaces)
{
    // Clockwise on screen: the engine's front faces.
    const std::vector<float> clockwise = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
    const std::vector<float> colors = SameColor(3, 0, 1, 0, 1);
    struct Case
    {
        const char* name;
        int cull;
        bool mirrored;
        bool revert;
        bool drawn;
    };
    const Case cases[] = {
        {"back culled, front drawn", kCullBack, false, false, true},
        {"mirrored: the front becomes the back", kCullBack, true, false, false},
        {"mirrored and reverted cancel", kCullBack, true, true, true},
        {"reverted alone", kCullBack, false, true, false},
        {"front culling", kCullFront, false, false, false},
        {"culling off", kCullOff, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0, 1);
        // Every case sets the cull mode and both flags, so none depends on what the case before it
        // left behind.
        Device().ApplyRasterState(Raster(c.cull));
        Device().AssignNormalizationAndWinding(0, c.mirrored);
        Device().SetRevertBackfacing(c.revert);
        DrawTriangles(clockwise, colors.data());
        EXPECT_TRUE(PixelNear(ReadPixel(2, 2), c.drawn ? kGreenPixel : kBlack));
    }
}

TEST_P(GfxDeviceGLESTest, ScissorAndViewportLimitDrawsAndClears)
{
    Clear(0, 0, 0, 1);
    Device().AssignScissorRect(0, 0, 8, 8);
    DrawQuad(-1, -1, 1, 1, 0, 0, 1, 0, 1);
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kGreenPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), kBlack));
    const float red[4] = {1, 0, 0, 1};
    // The scissor limits glClear as well as draws: with the rectangle still on, red fills the
    // lower-left 8 x 8 pixels and the other quarter keeps the black of the first clear.
    Device().ClearTargets(kGfxClearColor, red, 1.0f, 0);
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kRedPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), kBlack));

    // The scissor has to go before the next clear, or the upper-right quarter would not be
    // cleared.
    Device().TurnOffScissor();
    Clear(0, 0, 0, 1);
    // A viewport maps the full -1 to 1 quad to pixels 8 to 15 in both directions. Unlike the
    // scissor it does not limit clears, which is why the clear may come before it.
    Device().AssignViewport(8, 8, 8, 8);
    DrawQuad(-1, -1, 1, 1, 0, 0, 0, 1, 1);
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kHigh), kBluePixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kBlack));
    int viewport[4];
    Device().ReadViewport(viewport);
    EXPECT_EQ(8, viewport[0]);
    EXPECT_EQ(8, viewport[3]);
}

TEST_P(GfxDeviceGLESTest, GlslProgramDrawsWithTheWorldMatrixAndItsValues)
{
    // One text holds both stages, told apart by the VERTEX and FRAGMENT macros. The matrix is a
    // built-in that the device supplies; _Color is the program's own value.
    const char* text = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";
    // The loading shader's name is global state, set just for the construction of the program and
    // put back to null after it.
    SetCurrentLoadingShaderName("Test/Device");
    GpuProgramSetup setup;
    std::unique_ptr<GlslGpuProgramGLES> program;
    {
        ConsoleCapture quiet;
        program = std::make_unique<GlslGpuProgramGLES>(text, setup);
    }
    SetCurrentLoadingShaderName(nullptr);
    ASSERT_NE(0u, program->GetGLProgram(0));
    GpuProgramParamLayout& layout = *setup.GetParamLayout();
    layout.EnsureSorted();
    // Only _Color counts towards the values, one vector of four floats; the built-in matrix takes
    // no room there. The raw float array handed over below relies on this size.
    ASSERT_EQ(GpuProgramParamLayout::kVectorValueBytes, layout.GetValuesSize());

    ProgramParametersGLES parameters(layout);
    const float color[4] = {0, 0, 1, 1};
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* params[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
    // Only the vertex slot is filled: a linked GLSL program carries its fragment shader with it.
    programs[kShaderStageVertex] = program.get();
    params[kShaderStageVertex] = &parameters;
    values[kShaderStageVertex] = reinterpret_cast<const uint8_t*>(color);
    Device().SetShadersOnRenderThread(programs, params, values);
    ASSERT_TRUE(Device().HasProgramForStage(kShaderStageVertex));

    // The quad covers the left half; the world matrix moves it right.
    Matrix4x4f world;
    world.Get(0, 3) = 1.0f;
    Clear(0, 0, 0, 1);
    // The world matrix arrives after the program is bound, so the draw itself must bring the
    // program's matrix up to date. Moving x by 1 takes the quad from -1..0 to 0..1, the right
    // half.
    Device().AssignWorldMatrix(world.GetPtr());
    DrawTriangles(Quad(-1, -1, 0, 1));
    EXPECT_TRUE(PixelNear(ReadPixel(kHigh, kLow), kBluePixel));
    EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kBlack));

    Device().SetShadersOnRenderThread(programs, params, values);
    // Only the program pointer is cleared; parameters and values stay set. A null program must be
    // enough to unbind the stage.
    programs[kShaderStageVertex] = nullptr;
    Device().SetShadersOnRenderThread(programs, params, values);
    EXPECT_FALSE(Device().HasProgramForStage(kShaderStageVertex));
}

// Parameters made by the device and values gathered from a material sheet:
// the built-in matrix still carries the world translation.
TEST_P(GfxDeviceGLESTest, GlslProgramSetFromAMaterialSheetKeepsTheWorldTranslation)
{
    const char* text = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";
    SetCurrentLoadingShaderName("Test/Sheet");
    GpuProgramSetup setup;
    std::unique_ptr<GlslGpuProgramGLES> program;
    {
        ConsoleCapture quiet;
        program = std::make_unique<GlslGpuProgramGLES>(text, setup);
    }
    SetCurrentLoadingShaderName(nullptr);
    ASSERT_TRUE(program->IsUsable());
    // The device makes these parameters, so they are given back to it at the end of the test.
    GpuProgramParameters* parameters = Device().PrepareProgramParameters(program.get(), 0);
    ASSERT_NE(nullptr, parameters);
    Tintwork::PropertySheet material;
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(0, 0, 1, 1).GetPtr());
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* params[kShaderStageCount] = {};
    programs[kShaderStageVertex] = program.get();
    params[kShaderStageVertex] = parameters;
    // The quad covers the left half; the world matrix moves it right, then
    // up (assigned before the program this time).
    for (const bool worldFirst : {false, true})
    {
        SCOPED_TRACE(worldFirst ? "world, then program" : "program, then world");
        Matrix4x4f world;
        world.Get(worldFirst ? 1 : 0, 3) = 1.0f;
        if (worldFirst)
            Device().AssignWorldMatrix(world.GetPtr());
        // Here the device gathers _Color from the material by name, where the test above passes
        // packed bytes.
        Device().SetShadersMainThread(programs, params, &material);
        if (!worldFirst)
            Device().AssignWorldMatrix(world.GetPtr());
        Clear(0, 0, 0, 1);
        // The second round draws only the lower-left quarter and moves it up by 1, to the upper
        // left. Had the first round's shift to the right survived, the quad would show up
        // elsewhere.
        DrawTriangles(Quad(-1, -1, 0, worldFirst ? 0 : 1));
        EXPECT_TRUE(PixelNear(ReadPixel(worldFirst ? kLow : kHigh, worldFirst ? kHigh : kLow), kBluePixel));
        EXPECT_TRUE(PixelNear(ReadPixel(kLow, kLow), kBlack));
    }

    // The program is unbound before its parameters are released, so that the device isn't left
    // with a bound stage whose parameters are gone.
    programs[kShaderStageVertex] = nullptr;
    Device().SetShadersMainThread(programs, params, &material);
    Device().ReleaseProgramParameters(parameters);
}

// The renderer kind is passed as an int, and each test above runs once for each of the two kinds.
INSTANTIATE_TEST_SUITE_P(BothDevices, GfxDeviceGLESTest,
                         ::testing::Values(int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES30)), GlesKindName);
