// The OpenGL ES 3.0 device on Mesa: its own render-state choices (seen
// through the counting proxy), targets through the framebuffer cache with
// blits, read-back, immediate mode and pooled buffers, and the reset after a
// lost context.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/VBOGLES30.h"
#include "runtime/gfx/tests/GLDrawRecorder.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

#include <EGL/egl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <utility>

namespace
{
constexpr int kFactorOne = 1, kFactorZero = 0, kOpMax = 4;
constexpr uint32_t kPositionAndNormal = 3; // 24-byte vertices

// Records glClear bits and glBlitFramebuffer rectangles, forwarding every call.
class ClearAndBlitRecorder
{
public:
    struct Blit
    {
        GLint x0, y0, x1, y1;
        GLbitfield mask;
    };
    explicit ClearAndBlitRecorder(const GLFunctions& forwardTo) : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        Forward() = forwardTo;
        Clears().clear();
        Blits().clear();
        m_Table.glClear = [](GLbitfield bits) {
            Clears().push_back(bits);
            Forward().glClear(bits);
        };
        m_Table.glBlitFramebuffer = [](GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                                       GLint dy1, GLbitfield mask, GLenum filter) {
            Blits().push_back({sx0, sy0, sx1, sy1, mask});
            Forward().glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~ClearAndBlitRecorder() { SetActiveGLFunctions(m_Previous); }
    static std::vector<GLbitfield>& Clears()
    {
        static std::vector<GLbitfield> clears;
        return clears;
    }
    static std::vector<Blit>& Blits()
    {
        static std::vector<Blit> blits;
        return blits;
    }

private:
    static GLFunctions& Forward()
    {
        static GLFunctions forward;
        return forward;
    }
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};

class GfxDeviceGLES30Test : public GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        SetUpDevice(kGfxRendererOpenGLES30);
        if (HasFatalFailure())
            return;
        sContext = GetCurrentEAGLContext();
        Registered<ScreenSlots>().MainDisplayContext = [] { return sContext; };
        // Vertex colours are modulated by the constant colour, as a material's would be.
        Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        for (RenderSurfaceBase* surface : m_Surfaces)
            Device().ReleaseSurface(surface);
        Registered<ScreenSlots>() = {};
        TearDownDevice();
    }
    GfxDeviceGLES30& Device() { return static_cast<GfxDeviceGLES30&>(*m_Device); }

    RenderSurfaceBase* Color(int size, int samples, int format = 0, int textureID = -1)
    {
        if (textureID == -1)
            textureID = samples < 2 ? Device().MakeTextureID() : 0;
        RenderSurfaceBase* surface = Device().MakeColorSurface(textureID, size, size, samples, 0, format, 2, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    RenderSurfaceBase* Depth(int size, int samples)
    {
        RenderSurfaceBase* surface = Device().MakeDepthSurface(0, size, size, samples, 0, 2, 0);
        m_Surfaces.push_back(surface);
        return surface;
    }
    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        // Making a render texture binds it on unit 0; the draws here use no
        // texture (as a material without textures would set up).
        TextureCombinersHandle none;
        Device().ApplyTextureCombinersFromClient(&none, nullptr, nullptr);
        Device().BindRenderTargets(1, &color, depth, 0, -1);
        Device().AssignViewport(0, 0, color != nullptr ? color->width : kSize, color != nullptr ? color->height : kSize);
    }
    void BindBackBuffer()
    {
        Bind(Device().ReadBackBufferColor(), Device().ReadBackBufferDepth());
        Device().AssignViewport(0, 0, kSize, kSize);
    }
    // A 2D render texture's texel, read through its own framebuffer.
    Pixel TexelOf(RenderSurfaceBase* surface, int x, int y)
    {
        Bind(surface, nullptr);
        return ReadPixel(x, y);
    }

    static EAGLContext* sContext;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};
EAGLContext* GfxDeviceGLES30Test::sContext = nullptr;

// --- Render state ---

TEST_F(GfxDeviceGLES30Test, OneZeroFactorsDisableBlendingWhateverTheOperation)
{
    Device().ApplyBlendState(Blend(5, 10), 0.0f); // blending on first
    GLCountingProxy proxy(GL());
    Device().ApplyBlendState(Blend(kFactorOne, kFactorZero, kOpMax), 0.0f);
    EXPECT_EQ(0, GetInteger(GL_BLEND));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBlendEquationSeparate));
}

TEST_F(GfxDeviceGLES30Test, ClearsDropColourWithoutAColourAttachmentAndReapplyTheMaskAfter)
{
    RenderSurfaceBase* depth = Depth(kSize, 1);
    Device().BindRenderTargets(1, std::array<RenderSurfaceBase*, 1>{nullptr}.data(), depth, 0, -1);
    const float color[4] = {1, 0, 0, 1};
    {
        ClearAndBlitRecorder recorder(GL());
        Device().ClearTargets(kGfxClearAll, color, 1.0f, 0);
        Device().ClearTargets(0, color, 1.0f, 0);
        ASSERT_EQ(2u, recorder.Clears().size());
        EXPECT_EQ(GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT), recorder.Clears()[0]);
        EXPECT_EQ(0u, recorder.Clears()[1]);
    }
    BindBackBuffer();
    const DeviceBlendState* redOnly = Blend(kFactorOne, kFactorZero, 0, 8);
    Device().ApplyBlendState(redOnly, 0.0f);
    Device().ClearTargets(kGfxClearColor, color, 1.0f, 0);
    GLint mask[4] = {};
    GL().glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(1, mask[1]) << "the clear writes every channel";
    Device().ApplyBlendState(redOnly, 0.0f);
    GL().glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(1, mask[0]);
    EXPECT_EQ(0, mask[1]) << "the previous object's mask is applied again";
}

TEST_F(GfxDeviceGLES30Test, ANewStencilReferenceReissuesBothFaces)
{
    GfxStencilStateDesc desc;
    desc.stencilEnable = 1;
    desc.front.func = desc.back.func = 3;
    const DeviceStencilState* stencil = Device().MakeStencilState(desc);
    Device().ApplyStencilState(stencil, 1);
    GLCountingProxy proxy(GL());
    Device().ApplyStencilState(stencil, 1);
    EXPECT_EQ(0, proxy.TotalCalls());
    Device().ApplyStencilState(stencil, 2);
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glStencilFuncSeparate));
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glStencilOpSeparate));
}

TEST_F(GfxDeviceGLES30Test, CombinersNeedATextureCoordinateAttributePerUnitAndBlendObjectsAreShared)
{
    GetGfxCaps().maxVertexAttributes = 11;
    ShaderTextureEnv envs[8] = {};
    EXPECT_EQ(nullptr, Device().MakeTextureCombiners(8, envs, nullptr, false, false));
    TextureCombinersHandle* seven = Device().MakeTextureCombiners(7, envs, nullptr, false, false);
    EXPECT_NE(nullptr, seven);
    Device().ReleaseTextureCombiners(seven);
    EXPECT_EQ(nullptr, seven);
    EXPECT_EQ(Blend(5, 10), Blend(5, 10));
    EXPECT_NE(Blend(5, 10), Blend(5, 10, 1));
}

TEST_F(GfxDeviceGLES30Test, ABindKeepsTheMipBiasOfAUnitThatHoldsTheTextureAlready)
{
    const int id = Device().MakeTextureID();
    Device().ApplyTextureParams(id, kTexDim2D, kTexFilterTrilinear, 1, 1, false, 0);
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER));
    Device().BindTexture(kShaderStageFragment, 0, 0, id, kTexDim2D, 0.5f);
    EXPECT_NE(0.5f, Device().GetStateGLES().textureUnits[0].mipBias);
    Device().FreeDeviceTexture(id);
    EXPECT_EQ(0, TextureIdMap::Find(id));
}

// A GLSL program from its text, made as a shader of that name would make it
// (its compile messages kept off the console).
std::unique_ptr<GlslGpuProgramGLES> MakeProgram(const char* text, const char* shaderName)
{
    GpuProgramSetup setup;
    SetCurrentLoadingShaderName(shaderName);
    std::unique_ptr<GlslGpuProgramGLES> program;
    {
        ConsoleCapture quiet;
        program = std::make_unique<GlslGpuProgramGLES>(text, setup);
    }
    SetCurrentLoadingShaderName(nullptr);
    return program;
}

// A program whose matrix sits in a uniform block draws what the same program
// with a plain uniform draws: the device writes the block's bytes.
TEST_F(GfxDeviceGLES30Test, MatricesInAUniformBlockDrawLikePlainUniforms)
{
    const char* const kPlain = R"(#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
#endif
)";
    const char* const kBlock = R"(#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
layout(std140) uniform PerDraw { vec4 padding; mat4 glstate_matrix_mvp; };
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
#endif
)";
    Tintwork::PropertySheet material;
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(1, 0, 1, 1).GetPtr());
    // A scale of the quad by one half: a matrix the block must carry whole.
    Matrix4x4f world;
    world.Get(0, 0) = world.Get(1, 1) = 0.5f;
    std::vector<Pixel> drawn[2];
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which == 0 ? "plain uniform" : "uniform block");
        std::unique_ptr<GlslGpuProgramGLES> program = MakeProgram(which == 0 ? kPlain : kBlock, "Test/Block");
        ASSERT_TRUE(program->IsUsable());
        GpuProgramParameters* parameters = Device().PrepareProgramParameters(program.get(), 0);
        ASSERT_NE(nullptr, parameters);
        if (which == 1)
        {
            EXPECT_EQ(1u, static_cast<ProgramParametersGLES*>(parameters)->GetLayout().GetConstantBuffers().size());
        }
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* params[kShaderStageCount] = {};
        programs[kShaderStageVertex] = program.get();
        params[kShaderStageVertex] = parameters;
        Device().SetShadersMainThread(programs, params, &material);
        Device().AssignWorldMatrix(world.GetPtr());
        Clear(0, 0, 0, 1);
        DrawTriangles(Quad(-1, -1, 1, 1));
        for (int x : {2, 6, 10, 14})
            drawn[which].push_back(ReadPixel(x, 8));
        Device().ReleaseProgramParameters(parameters);
        Device().InvalidateState();
        BindBackBuffer();
        Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
    }
    // The full-target quad scaled to the middle half: pixels 4 to 11.
    const std::vector<Pixel> expected = {{0, 0, 0, 255}, {255, 0, 255, 255}, {255, 0, 255, 255}, {0, 0, 0, 255}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE(PixelNear(drawn[0][i], expected[i], 1)) << "plain, x " << i;
        EXPECT_TRUE(PixelNear(drawn[1][i], expected[i], 1)) << "block, x " << i;
    }
}

// The product as written out: column-major, each element summed left to right.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out.Get(row, column) = ((a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column)) +
                                    a.Get(row, 2) * b.Get(2, column)) +
                                   a.Get(row, 3) * b.Get(3, column);
    return out;
}

TEST_F(GfxDeviceGLES30Test, TheBlockOfAnUnlitDrawHoldsTheExactProductAndGoesToGLOnlyWhenItChanged)
{
    std::mt19937 random(80);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const auto randomMatrix = [&] {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m.GetPtr()[i] = value(random);
        return m;
    };
    Device().SetVertexColorsPresent(false);
    Matrix4x4f projection = randomMatrix(), view = randomMatrix(), world = randomMatrix();
    for (int draw = 0; draw < 40; ++draw)
    {
        SCOPED_TRACE(draw);
        // Every few draws the same world comes again, and now and then a new camera.
        const bool sameWorld = draw > 0 && draw % 3 == 0;
        if (draw % 7 == 0)
        {
            projection = randomMatrix();
            view = randomMatrix();
        }
        if (!sameWorld)
            world = randomMatrix();
        GLCountingProxy proxy(GL());
        Device().AssignProjectionMatrix(projection.GetPtr());
        Device().AssignViewMatrix(view.GetPtr());
        Device().AssignWorldMatrix(world.GetPtr());
        Device().PrepareDrawCall();

        const Matrix4x4f mvp = ReferenceProduct(projection, ReferenceProduct(view, world));
        const bool cameraChanged = draw % 7 == 0;
        // A block made at the first draw gets storage before its first upload.
        const int uploads = proxy.Calls(kGLFunction_glBufferData) - proxy.Calls(kGLFunction_glGenBuffers);
        EXPECT_EQ(sameWorld && !cameraChanged ? 0 : 1, uploads);
        // The unlit program's block holds only the MVP.
        ASSERT_EQ(1, gDeviceStateGLES->constantBuffers.GetBufferCount());
        const ConstantBufferGLES& block = gDeviceStateGLES->constantBuffers.GetBuffer(0);
        EXPECT_EQ(0, std::memcmp(block.shadow, mvp.GetPtr(), 64));
        GL().glBindBuffer(GL_UNIFORM_BUFFER, block.name);
        const void* held = GL().glMapBufferRange(GL_UNIFORM_BUFFER, 0, 64, GL_MAP_READ_BIT);
        ASSERT_NE(nullptr, held);
        EXPECT_EQ(0, std::memcmp(held, mvp.GetPtr(), 64));
        GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
}

// Sixteen draws of one frame, each into its own 4 x 4 cell of the target with
// its own colour, read back only once the frame is done: every draw must see
// its own block values, the matrix in the vertex stage and the colour in the
// fragment stage, whatever the draws before it wrote. In the interleaved
// case every other draw is fixed-function (its MVP in a block of its own at
// the same binding point, made after the program's): the program's draws
// must still read their own block there.
TEST_F(GfxDeviceGLES30Test, EveryDrawOfAFrameReadsItsOwnBlockValues)
{
    const char* const kBlockBothStages = R"(#version 300 es
layout(std140) uniform PerDraw { highp mat4 glstate_matrix_mvp; highp vec4 _Color; };
#ifdef VERTEX
in vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = _Color; }
#endif
)";
    // Distinct in every channel: a draw that read another's values shows.
    const auto colorOf = [](int draw) {
        return ColorRGBAf(float(draw % 4) / 3.0f, float(draw / 4) / 3.0f, float(15 - draw) / 15.0f, 1.0f);
    };
    // The full-target quad scaled and moved onto the draw's cell.
    const auto worldOf = [](int draw) {
        Matrix4x4f world;
        world.Get(0, 0) = world.Get(1, 1) = 0.25f;
        world.Get(0, 3) = -0.75f + 0.5f * float(draw % 4);
        world.Get(1, 3) = -0.75f + 0.5f * float(draw / 4);
        return world;
    };
    for (const bool interleaved : {false, true})
    {
        SCOPED_TRACE(interleaved ? "every other draw fixed-function" : "every draw the program");
        std::unique_ptr<GlslGpuProgramGLES> program = MakeProgram(kBlockBothStages, "Test/BlockBothStages");
        ASSERT_TRUE(program->IsUsable());
        GpuProgramParameters* parameters = Device().PrepareProgramParameters(program.get(), 0);
        ASSERT_NE(nullptr, parameters);
        ASSERT_EQ(1u, static_cast<ProgramParametersGLES*>(parameters)->GetLayout().GetConstantBuffers().size());
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* params[kShaderStageCount] = {};
        programs[kShaderStageVertex] = program.get();
        params[kShaderStageVertex] = parameters;
        GpuProgram* const none[kShaderStageCount] = {};
        const GpuProgramParameters* const noParams[kShaderStageCount] = {};

        Clear(0, 0, 0, 1);
        Tintwork::PropertySheet material;
        for (int draw = 0; draw < 16; ++draw)
        {
            const ColorRGBAf color = colorOf(draw);
            const Matrix4x4f world = worldOf(draw);
            Device().AssignWorldMatrix(world.GetPtr());
            if (interleaved && draw % 2 == 1)
            {
                Device().SetShadersMainThread(none, noParams, nullptr);
                DrawQuad(-1, -1, 1, 1, 0, color.r, color.g, color.b, color.a);
                continue;
            }
            const float value[4] = {color.r, color.g, color.b, color.a};
            material.SetVectorProperty(FastPropertyName("_Color"), value);
            Device().SetShadersMainThread(programs, params, &material);
            DrawTriangles(Quad(-1, -1, 1, 1));
        }
        for (int draw = 0; draw < 16; ++draw)
        {
            const ColorRGBAf color = colorOf(draw);
            const Pixel expected = {uint8_t(std::lround(color.r * 255)), uint8_t(std::lround(color.g * 255)),
                                    uint8_t(std::lround(color.b * 255)), 255};
            const int x = 4 * (draw % 4), y = 4 * (draw / 4);
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{1, 2}})
                EXPECT_TRUE(PixelNear(ReadPixel(x + dx, y + dy), expected, 1)) << "draw " << draw;
        }
        Device().SetShadersMainThread(none, noParams, nullptr);
        Device().ReleaseProgramParameters(parameters);
        Device().InvalidateState();
        BindBackBuffer();
        Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
    }
}

// Screen-space cameras take the world as it is: the MVP that reaches GL must
// follow every camera change between two draws, to and from the identity.
TEST_F(GfxDeviceGLES30Test, TheBlockFollowsEveryCameraChangeToAndFromTheIdentity)
{
    std::mt19937 random(161);
    std::uniform_real_distribution<float> value(0.25f, 2.0f);
    const Matrix4x4f identity;
    Matrix4x4f moved = identity;
    moved.Get(0, 3) = 0.25f;
    Matrix4x4f squeezed = identity;
    squeezed.Get(0, 0) = 0.5f;
    // One bit away from the identity: a product, not a copy.
    Matrix4x4f nearly = identity;
    nearly.Get(1, 1) = std::nextafter(1.0f, 2.0f);
    struct Camera
    {
        const char* name;
        const Matrix4x4f* view;
        const Matrix4x4f* projection;
    };
    const Camera cameras[] = {
        {"both identity", &identity, &identity},   {"moved view", &moved, &identity},
        {"both identity again", &identity, &identity}, {"squeezed projection", &identity, &squeezed},
        {"both identity once more", &identity, &identity}, {"view one bit off", &nearly, &identity},
        {"projection one bit off", &identity, &nearly}, {"neither", &moved, &squeezed},
        {"both identity at last", &identity, &identity},
    };
    Device().SetVertexColorsPresent(false);
    for (const Camera& camera : cameras)
    {
        SCOPED_TRACE(camera.name);
        Device().AssignProjectionMatrix(camera.projection->GetPtr());
        Device().AssignViewMatrix(camera.view->GetPtr());
        // Two draws under each camera, each with a world of its own.
        for (int draw = 0; draw < 2; ++draw)
        {
            Matrix4x4f world;
            for (int i = 0; i < 16; ++i)
                world.GetPtr()[i] = value(random);
            Device().AssignWorldMatrix(world.GetPtr());
            Device().PrepareDrawCall();
            const Matrix4x4f worldView = ReferenceProduct(*camera.view, world);
            const Matrix4x4f mvp = ReferenceProduct(*camera.projection, worldView);
            Matrix4x4f read;
            Device().ReadWorldViewMatrix(read.GetPtr());
            EXPECT_EQ(0, std::memcmp(read.GetPtr(), worldView.GetPtr(), 64)) << "draw " << draw;
            ASSERT_EQ(1, gDeviceStateGLES->constantBuffers.GetBufferCount());
            const ConstantBufferGLES& block = gDeviceStateGLES->constantBuffers.GetBuffer(0);
            GL().glBindBuffer(GL_UNIFORM_BUFFER, block.name);
            const void* held = GL().glMapBufferRange(GL_UNIFORM_BUFFER, 0, 64, GL_MAP_READ_BIT);
            ASSERT_NE(nullptr, held);
            EXPECT_EQ(0, std::memcmp(held, mvp.GetPtr(), 64)) << "draw " << draw;
            GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
        }
    }
}

// --- Targets and read-back ---

TEST_F(GfxDeviceGLES30Test, BindingTheSameTargetTwiceBindsAndCountsOnce)
{
    RenderSurfaceBase* color = Color(kSize, 1);
    RenderSurfaceBase* depth = Depth(kSize, 1);
    Device().ClearFrameStats();
    Bind(color, depth);
    GLCountingProxy proxy(GL());
    Bind(color, depth);
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBindFramebuffer));
    EXPECT_EQ(1, Device().GetFrameStats().m_Counters.renderTargetChanges);
    EXPECT_EQ(color, Device().ReadActiveColorSurface(0));
    EXPECT_EQ(depth, Device().ReadActiveDepthSurface());
}

TEST_F(GfxDeviceGLES30Test, DiscardsInvalidateAtOnceOrAtTheNextBind)
{
    RenderSurfaceBase* first = Color(kSize, 1);
    RenderSurfaceBase* second = Color(kSize, 1);
    RenderSurfaceBase* pair[2] = {first, second};
    Device().BindRenderTargets(2, pair, nullptr, 0, -1);
    {
        GLCountingProxy proxy(GL());
        Device().DiscardSurfaceContents(second);
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glInvalidateFramebuffer)) << "attached: at once";
    }
    BindBackBuffer();
    {
        GLCountingProxy proxy(GL());
        Device().DiscardSurfaceContents(second);
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glInvalidateFramebuffer)) << "elsewhere: deferred";
        Bind(second, nullptr);
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glInvalidateFramebuffer));
    }
}

TEST_F(GfxDeviceGLES30Test, ReleasingTheActiveTargetFallsBackToTheDefaultFramebuffer)
{
    RenderSurfaceBase* color = Device().MakeColorSurface(Device().MakeTextureID(), kSize, kSize, 1, 0, 0, 2, 0);
    Bind(color, nullptr);
    Device().ReleaseSurface(color);
    EXPECT_EQ(GetDefaultFramebufferGLES30(), Device().ActiveFramebuffer());
    EXPECT_EQ(GLint(m_Framebuffer), GetInteger(GL_FRAMEBUFFER_BINDING));
}

TEST_F(GfxDeviceGLES30Test, AMultisampledTextureResolvesByBlit)
{
    RenderSurfaceBase* multisampled = Color(kSize, 4);
    RenderSurfaceBase* resolved = Color(kSize, 1);
    Bind(multisampled, nullptr);
    Clear(0, 1, 0, 1);
    DrawQuad(-1, -1, 0, 1, 0, 1, 0, 0, 1); // the left half red
    {
        ClearAndBlitRecorder recorder(GL());
        Device().ResolveMultisampleSurface(multisampled, resolved);
        ASSERT_EQ(1u, recorder.Blits().size());
        EXPECT_EQ(GLbitfield(GL_COLOR_BUFFER_BIT), recorder.Blits()[0].mask);
    }
    EXPECT_TRUE(PixelNear(TexelOf(resolved, 3, 8), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(PixelNear(TexelOf(resolved, 12, 8), {0, 255, 0, 255}, 1));
}

TEST_F(GfxDeviceGLES30Test, CapturesReadSingleSampledTargetsAndResolveMultisampledOnesFirst)
{
    // A multisampled framebuffer bound directly (no active record) stands
    // for a multisampled default framebuffer.
    GLuint renderbuffer = 0, framebuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 128, 128);
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    GL().glClearColor(0, 0, 1, 1);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    Device().InvalidateState();
    std::vector<uint8_t> pixels(100 * 50 * 4, 0);
    {
        ClearAndBlitRecorder recorder(GL());
        EXPECT_TRUE(Device().CaptureScreenPixels(10, 20, 100, 50, pixels.data()));
        ASSERT_EQ(1u, recorder.Blits().size());
        const ClearAndBlitRecorder::Blit& blit = recorder.Blits()[0];
        EXPECT_EQ(0, blit.x0);
        EXPECT_EQ(0, blit.y0);
        EXPECT_EQ(110, blit.x1);
        EXPECT_EQ(70, blit.y1);
    }
    EXPECT_TRUE(PixelNear({pixels[0], pixels[1], pixels[2], pixels[3]}, {0, 0, 255, 255}));
    EXPECT_TRUE(PixelNear({pixels[pixels.size() - 4], pixels[pixels.size() - 3], pixels[pixels.size() - 2],
                           pixels[pixels.size() - 1]},
                          {0, 0, 255, 255}));
    GL().glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GL().glDeleteFramebuffers(1, &framebuffer);
    GL().glDeleteRenderbuffers(1, &renderbuffer);

    // A single-sampled render texture reads straight; a half-float one is refused.
    BindBackBuffer();
    RenderSurfaceBase* plain = Color(kSize, 1);
    Bind(plain, nullptr);
    Clear(1, 0, 0, 1);
    uint8_t one[4] = {};
    EXPECT_TRUE(Device().CaptureScreenPixels(4, 4, 1, 1, one));
    EXPECT_TRUE(PixelNear({one[0], one[1], one[2], one[3]}, {255, 0, 0, 255}, 1));
    RenderSurfaceBase* half = Color(kSize, 1, 2);
    ASSERT_NE(nullptr, half);
    Bind(half, nullptr);
    LogCapture log;
    EXPECT_FALSE(Device().CaptureScreenPixels(0, 0, 1, 1, one));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Active FBO is not compatible with screenshots"));
}

// Rectangles reaching past the image are cut to it: nothing is written after
// its last row and no temporary is made for pixels that have nowhere to go.
TEST_F(GfxDeviceGLES30Test, ReadingIntoAnImageCutsTheRectangleToTheImage)
{
    struct Case
    {
        int width, height, destX, destY;
    };
    const Case cases[] = {{4, INT_MAX, 0, 1}, {1 << 20, 1 << 20, 1, 1}, {INT_MAX, INT_MAX, 3, 3}};
    BindBackBuffer();
    Clear(0, 1, 0, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.destX << ", " << c.destY);
        // A 4 x 4 image followed by four rows that are not part of it.
        std::vector<uint8_t> bytes(8 * 16, 7);
        PixelBufferView image;
        PixelBufferView::Set(image, 4, 4, 16, kTexFormatRGBA32, bytes.data());
        EXPECT_TRUE(Device().ReadPixelsIntoTexture(image, 0, 0, c.width, c.height, c.destX, c.destY));
        for (size_t i = 4 * 16; i < bytes.size(); ++i)
            ASSERT_EQ(7, bytes[i]) << "byte " << i << " after the image";
        if (c.destX == 0)
        {
            EXPECT_EQ(7, bytes[0]) << "the row above the destination";
            EXPECT_TRUE(PixelNear({bytes[16], bytes[17], bytes[18], bytes[19]}, {0, 255, 0, 255}));
        }
    }
}

TEST_F(GfxDeviceGLES30Test, GrabsCopyFromTheDefaultFramebufferAndBlitFromRenderTextures)
{
    RenderSurfaceBase* grab = Color(kSize, 1);
    Clear(0, 0, 1, 1);
    Device().InvalidateState(); // no active record: the default framebuffer is current
    {
        GLCountingProxy proxy(GL());
        Device().CopyTargetIntoRenderTexture(grab, nullptr, 0, 0, kSize, kSize);
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glCopyTexSubImage2D));
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glBlitFramebuffer));
    }
    EXPECT_TRUE(PixelNear(TexelOf(grab, 8, 8), {0, 0, 255, 255}, 1));

    RenderSurfaceBase* source = Color(kSize, 1);
    Bind(source, nullptr);
    Clear(1, 0, 0, 1);
    {
        GLCountingProxy proxy(GL());
        Device().CopyTargetIntoRenderTexture(grab, nullptr, 0, 0, kSize, kSize);
        EXPECT_EQ(0, proxy.Calls(kGLFunction_glCopyTexSubImage2D));
        EXPECT_GE(proxy.Calls(kGLFunction_glBlitFramebuffer), 1);
    }
    EXPECT_EQ(source, Device().ReadActiveColorSurface(0)) << "the source is bound again";
    EXPECT_TRUE(PixelNear(TexelOf(grab, 8, 8), {255, 0, 0, 255}, 1));

    LogCapture log;
    Device().CopyTargetIntoRenderTexture(Color(kSize, 4), nullptr, 0, 0, kSize, kSize);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Grabbing to MSAA RenderSurfaces is not supported"));
}

TEST_F(GfxDeviceGLES30Test, DepthCopiesNeedAnActiveRecordAndADepthSurface)
{
    RenderSurfaceBase* color = Color(kSize, 1);
    RenderSurfaceBase* depth = Depth(kSize, 1);
    Device().InvalidateState();
    GLCountingProxy proxy(GL());
    Device().CopyDepthIntoSurface(color, depth);
    Bind(color, nullptr);
    Device().CopyDepthIntoSurface(color, nullptr);
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBlitFramebuffer));
}

// --- Immediate mode and buffers ---

void ImmediateQuadGLES30(GfxDevice& device, float x0, float y0, float x1, float y1)
{
    device.ImmModeVertex(x0, y0, 0);
    device.ImmModeVertex(x1, y0, 0);
    device.ImmModeVertex(x1, y1, 0);
    device.ImmModeVertex(x0, y1, 0);
}

TEST_F(GfxDeviceGLES30Test, ImmediateBatchesCutAtWholePrimitivesAndLargeOnesUsePooledBuffers)
{
    struct Case
    {
        int mode;
        int vertices;
        std::vector<GLDrawRecord> draws;
        bool pooled; // the last batch went through a pooled buffer
    } const cases[] = {
        {0, 9, {{GL_TRIANGLES, 9, false}}, true}, // 3,708 bytes
        {2, 4, {{GL_TRIANGLES, 6, true}}, false}, // 1,648 bytes
        {2, 8, {{GL_TRIANGLES, 12, true}}, true},
        {0, 2047, {{GL_TRIANGLES, 2046, false}, {GL_TRIANGLES, 1, false}}, false},
        {1, 2045, {{GL_TRIANGLE_STRIP, 2044, false}, {GL_TRIANGLE_STRIP, 1, false}}, false},
        {3, 2045, {{GL_LINES, 2044, false}, {GL_LINES, 1, false}}, false},
    };
    DataBufferManagerGLES30& pool = DataBufferManagerGLES30::Instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.vertices << " vertices");
        const size_t inFlight = pool.InFlightCount();
        GLDrawRecorder recorder(GL());
        Device().ImmModeBegin(c.mode);
        for (int v = 0; v < c.vertices; ++v)
            Device().ImmModeVertex(float(v % 2), float(v % 3) * 0.5f, 0);
        Device().ImmModeEnd();
        const std::vector<GLDrawRecord>& draws = GLDrawRecorder::Draws();
        ASSERT_EQ(c.draws.size(), draws.size());
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(c.draws[i].mode, draws[i].mode);
            EXPECT_EQ(c.draws[i].count, draws[i].count);
            EXPECT_EQ(c.draws[i].indexed, draws[i].indexed);
        }
        if (c.pooled)
        {
            EXPECT_EQ(inFlight + 1, pool.InFlightCount()) << "a drawn pooled buffer waits two frames";
        }
        else if (c.vertices < 2000)
        {
            EXPECT_EQ(inFlight, pool.InFlightCount());
        }
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
}

TEST_F(GfxDeviceGLES30Test, ImmediateColoursSaturateAndDrawWithTheirVertices)
{
    Clear(0, 0, 0, 1);
    Device().ImmModeBegin(2);
    Device().ImmModeColor(1.5f, -0.2f, 0.5f, 1.0f);
    ImmediateQuadGLES30(Device(), -1, -1, 1, 1);
    Device().ImmModeEnd();
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 127, 255}, 1));
    LogCapture log;
    Device().ImmModeTexCoord(8, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Invalid unit for texcoord"));
}

// A mesh of one stream: positions (3 floats) and a packed colour, with the
// given indices.
struct TestMesh
{
    std::vector<uint8_t> bytes;
    VertexBufferData data{};
};

TestMesh ColoredQuads(int quads, uint8_t r, uint8_t g, uint8_t b)
{
    TestMesh mesh;
    const int vertices = quads * 4;
    mesh.bytes.resize(size_t(vertices) * 16);
    for (int q = 0; q < quads; ++q)
        for (int corner = 0; corner < 4; ++corner)
        {
            const float x = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
            const float y = corner >= 2 ? 1.0f : -1.0f;
            const float position[3] = {x, y, 0.0f};
            uint8_t* vertex = &mesh.bytes[size_t(q * 4 + corner) * 16];
            std::memcpy(vertex, position, 12);
            vertex[12] = r, vertex[13] = g, vertex[14] = b, vertex[15] = 255;
        }
    mesh.data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    mesh.data.channels[kShaderChannelColor] = {0, 12, 2, 1};
    mesh.data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    mesh.data.streams[0].stride = 16;
    mesh.data.data = mesh.bytes.data();
    mesh.data.dataSize = int32_t(mesh.bytes.size());
    mesh.data.vertexCount = vertices;
    return mesh;
}

ChannelAssigns PositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexInputPosition);
    channels.Bind(kShaderChannelColor, kVertexInputColor);
    return channels;
}

ChannelAssigns PositionOnly()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexInputPosition);
    return channels;
}

// An indexed chunk of all-zero positions and normals, drawn.
void DrawZeroedChunk(DynamicVBO& dynamic, int vertexCount, int indexCount)
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(
        dynamic.LockChunk(kPositionAndNormal, vertexCount, indexCount, kChunkIndexedTriangles, vertices, indices));
    std::memset(vertices, 0, size_t(vertexCount) * 24);
    std::memset(indices, 0, size_t(indexCount) * 2);
    dynamic.UnlockChunk(vertexCount, indexCount);
    dynamic.DrawLastChunk(PositionAndColor());
}

// A mesh of one full-target quad in one colour, drawn as two triangles.
VBO* MakeQuadVBO(GfxDevice& device, uint8_t r, uint8_t g, uint8_t b)
{
    VBO* vbo = device.MakeVBO();
    const TestMesh mesh = ColoredQuads(1, r, g, b);
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 6);
    return vbo;
}

TEST_F(GfxDeviceGLES30Test, MeshesDrawTheirColourBytesNormalisedAndQuadsAsTriangles)
{
    Clear(0, 0, 0, 1);
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(3, 255, 128, 0);
    vbo->UploadVertexData(mesh.data);
    std::vector<uint16_t> quads;
    for (uint16_t v = 0; v < 12; ++v)
        quads.push_back(v);
    vbo->UploadIndexData(quads.data(), int(quads.size()));
    EXPECT_TRUE(vbo->LacksIndexBuffer());
    EXPECT_FALSE(vbo->LacksVertexBuffer());
    const size_t inFlight = DataBufferManagerGLES30::Instance().InFlightCount();
    {
        GLDrawRecorder recorder(GL());
        vbo->DrawSubmesh(PositionAndColor(), 0, 12, kVBOQuads, 0, 12);
        ASSERT_EQ(1u, GLDrawRecorder::Draws().size());
        EXPECT_EQ(18, GLDrawRecorder::Draws()[0].count);
    }
    EXPECT_EQ(inFlight + 1, DataBufferManagerGLES30::Instance().InFlightCount()) << "the temporary index buffer";
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 128, 0, 255}, 1));
    Device().ReleaseVBO(vbo);
}

// Forwards every call; glDrawElements takes at least the given time more.
class SlowDrawElements
{
public:
    SlowDrawElements(const GLFunctions& forwardTo, std::chrono::microseconds extra)
        : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        Forward() = forwardTo;
        Extra() = extra;
        m_Table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            Forward().glDrawElements(mode, count, type, indices);
            std::this_thread::sleep_for(Extra());
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~SlowDrawElements() { SetActiveGLFunctions(m_Previous); }

private:
    static GLFunctions& Forward()
    {
        static GLFunctions forward;
        return forward;
    }
    static std::chrono::microseconds& Extra()
    {
        static std::chrono::microseconds extra{0};
        return extra;
    }
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};

// The frame's draw time is what the glDrawElements calls took, in the ticks
// of MonotonicTicks: at least the time they were made to take, and none of
// the time spent between the draws.
TEST_F(GfxDeviceGLES30Test, AMeshDrawAddsTheTimeOfItsGLDrawToTheFrameDrawTime)
{
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(1, 255, 128, 0);
    vbo->UploadVertexData(mesh.data);
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(triangles, 6);
    vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4); // warm-up: the program is made
    GL().glFinish();

    constexpr int kDraws = 3;
    constexpr uint64_t kDrawNanoseconds = 3000000, kBetweenNanoseconds = 10000000;
    Device().ClearFrameStats();
    uint64_t between = 0;
    const uint64_t start = MonotonicTicks();
    {
        SlowDrawElements slow(GL(), std::chrono::microseconds(kDrawNanoseconds / 1000));
        for (int i = 0; i < kDraws; ++i)
        {
            vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
            const uint64_t pause = MonotonicTicks();
            std::this_thread::sleep_for(std::chrono::nanoseconds(kBetweenNanoseconds));
            between += MonotonicTicks() - pause;
        }
    }
    const uint64_t elapsed = MonotonicTicks() - start;
    const GfxDeviceStats::Counters& counters = Device().GetFrameStats().m_Counters;
    EXPECT_EQ(kDraws, counters.drawCalls);
    // The ticks are nanoseconds (a 1/1 timebase); a stamp's rate is known to
    // a few parts in a million: one in a thousand is left for it.
    ASSERT_EQ(1000000000ull, MachTicksToNanoseconds(1000000000ull));
    EXPECT_GE(counters.drawTicks, kDraws * kDrawNanoseconds * 999 / 1000);
    EXPECT_LE(counters.drawTicks, (elapsed - between) * 1001 / 1000);
    Device().ReleaseVBO(vbo);
}

// A mesh keeps a main-memory copy of its vertices, which a rebuild after a
// lost context uploads again: an upload of the same size writes over the kept
// copy, one of another size gets a copy of its size, and a rebuild always
// shows the last upload.
TEST_F(GfxDeviceGLES30Test, ARebuiltMeshShowsItsLastUploadWhateverItsSize)
{
    VBO* vbo = Device().MakeVBO();
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const struct
    {
        int quads;
        uint8_t r, g, b;
    } uploads[] = {{1, 255, 0, 0}, {1, 0, 0, 255}, {2, 0, 255, 0}, {1, 255, 255, 0}, {1, 0, 255, 255}};
    for (const auto& upload : uploads)
    {
        const TestMesh mesh = ColoredQuads(upload.quads, upload.r, upload.g, upload.b);
        vbo->UploadVertexData(mesh.data);
        vbo->UploadIndexData(indices, 6);
        vbo->RebuildBuffers();
        Clear(0, 0, 0, 1);
        vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4 * upload.quads);
        EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {upload.r, upload.g, upload.b, 255}, 1))
            << int(upload.r) << " " << int(upload.g) << " " << int(upload.b) << ", " << upload.quads << " quads";
    }
    Device().ReleaseVBO(vbo);
}

// Two halves that follow one another in the uploaded indices, past a
// leading triangle that is not part of the batch: drawn as one range from the
// index buffer they fill the whole target; drawn from the wrong byte they
// would leave the upper-left half black.
TEST_F(GfxDeviceGLES30Test, AStaticBatchOfFollowingSubmeshesDrawsTheirRangeOfTheIndexBuffer)
{
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(1, 0, 128, 255);
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[9] = {3, 3, 3, 0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 9);
    Clear(0, 0, 0, 1);
    const size_t inFlight = DataBufferManagerGLES30::Instance().InFlightCount();
    {
        GLDrawRecorder recorder(GL());
        const ChannelAssigns channels = PositionAndColor();
        ASSERT_TRUE(Device().OpenStaticBatch(channels, kPrimitiveTriangles));
        EXPECT_TRUE(Device().AddStaticBatchSubmesh(0, 4, 6, indices, 3));
        EXPECT_TRUE(Device().AddStaticBatchSubmesh(0, 4, 12, indices, 3));
        Device().CloseStaticBatch(*vbo, Matrix4x4f::Identity().GetPtr(), 0);
        ASSERT_EQ(1u, GLDrawRecorder::Draws().size());
        EXPECT_EQ(6, GLDrawRecorder::Draws()[0].count);
    }
    EXPECT_EQ(inFlight, DataBufferManagerGLES30::Instance().InFlightCount()) << "no temporary index buffer";
    for (const auto& [x, y] : {std::pair{2, 13}, std::pair{13, 2}, std::pair{8, 8}})
    {
        EXPECT_TRUE(PixelNear(ReadPixel(x, y), {0, 128, 255, 255}, 1)) << x << ", " << y;
    }
    Device().ReleaseVBO(vbo);
}

TEST_F(GfxDeviceGLES30Test, ABytePositionIsPassedUnnormalised)
{
    Clear(0, 0, 0, 1);
    // Signed-byte corners at +-1: normalised they would cover one pixel.
    const int8_t corners[6][4] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 1, 0, 0},
                                  {-1, 1, 0, 0}};
    TestMesh mesh;
    mesh.bytes.assign(reinterpret_cast<const uint8_t*>(corners), reinterpret_cast<const uint8_t*>(corners) + 24);
    mesh.data.channels[kShaderChannelVertex] = {0, 0, 3, 3};
    mesh.data.streams[0].channelMask = 1u << kShaderChannelVertex;
    mesh.data.streams[0].stride = 4;
    mesh.data.data = mesh.bytes.data();
    mesh.data.vertexCount = 6;
    VBO* vbo = Device().MakeVBO();
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    vbo->UploadIndexData(indices, 6);
    Device().ApplyConstantColor(ColorRGBAf(0, 1, 0, 1));
    ChannelAssigns position;
    position.Bind(kShaderChannelVertex, kVertexInputPosition);
    vbo->DrawSubmesh(position, 0, 6, kVBOTriangles, 0, 6);
    EXPECT_TRUE(PixelNear(ReadPixel(1, 1), {0, 255, 0, 255}, 1));
    EXPECT_TRUE(PixelNear(ReadPixel(14, 14), {0, 255, 0, 255}, 1));
    Device().ReleaseVBO(vbo);
}

// Arrays already pointed where a draw needs them are not pointed again; a
// different mesh, a reset of the arrays or a deleted buffer (whose name GL may
// hand to a new one) points them afresh, and every draw shows its own mesh.
TEST_F(GfxDeviceGLES30Test, ArraysArePointedAgainOnlyWhenTheirBufferOrLayoutChanged)
{
    const auto make = [this](uint8_t r, uint8_t g, uint8_t b) { return MakeQuadVBO(Device(), r, g, b); };
    VBO* red = make(255, 0, 0);
    VBO* blue = make(0, 0, 255);
    const Pixel kRedPixel{255, 0, 0, 255}, kBluePixel{0, 0, 255, 255};
    struct Case
    {
        const char* name;
        bool forgetArrays;
        VBO* vbo;
        int pointerCalls;
        Pixel expected;
    };
    const Case cases[] = {
        {"first draw", false, red, 2, kRedPixel},
        {"the same mesh again", false, red, 0, kRedPixel},
        {"another mesh", false, blue, 2, kBluePixel},
        {"back to the first", false, red, 2, kRedPixel},
        {"after the arrays were reset", true, red, 2, kRedPixel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.forgetArrays)
            DisableAllVertexAttribsGLES30();
        Clear(0, 0, 0, 1);
        GLCountingProxy proxy(GL());
        c.vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
        EXPECT_EQ(c.pointerCalls, proxy.Calls(kGLFunction_glVertexAttribPointer));
        EXPECT_TRUE(PixelNear(ReadPixel(8, 8), c.expected, 1));
    }

    // The red mesh's buffers go back to the pool and are deleted once idle.
    Device().ReleaseVBO(red);
    for (int frame = 0; frame < 100; ++frame)
        DataBufferManagerGLES30::Instance().AdvanceFrame();
    ASSERT_EQ(0u, DataBufferManagerGLES30::Instance().FreeCount(kDataBufferVertexStatic));
    VBO* green = make(0, 255, 0);
    Clear(0, 0, 0, 1);
    {
        GLCountingProxy proxy(GL());
        green->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
        EXPECT_EQ(2, proxy.Calls(kGLFunction_glVertexAttribPointer));
    }
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {0, 255, 0, 255}, 1));
    Device().ReleaseVBO(green);
    Device().ReleaseVBO(blue);
}

// Each device pools its own buffers: what it pooled is deleted with it while
// its context is still current, the next device starts with an empty pool,
// and a buffer held past the device's end is forgotten, not pooled, when it
// comes back.
bool IsBufferName(GLuint name)
{
    // The engine's GL table has no name query: straight from the driver.
    static const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(eglGetProcAddress("glIsBuffer"));
    return isBuffer(name) == GL_TRUE;
}

TEST_F(GfxDeviceGLES30Test, ADeviceMadeAfterAnotherGetsNoneOfItsBuffers)
{
    const std::vector<uint8_t> bytes(1000, 7);
    DataBufferManagerGLES30& first = Device().BufferPool();
    ASSERT_EQ(&first, &DataBufferManagerGLES30::Instance());
    DataBufferGLES30* pooled = first.AcquireBuffer(1000, kDataBufferVertexDynamic);
    pooled->Upload(0, 1000, bytes.data());
    const GLuint pooledName = pooled->GetName();
    pooled->Release();
    first.AdvanceFrame();
    first.AdvanceFrame(); // past the frames a draw could still read it in
    ASSERT_EQ(1u, first.FreeCount(kDataBufferVertexDynamic));
    DataBufferGLES30* held = first.AcquireBuffer(500, kDataBufferIndexDynamic);
    held->Upload(0, 500, bytes.data());
    ASSERT_TRUE(IsBufferName(pooledName));

    Registered<ScreenSlots>() = {};
    DestroyGlesShellDevice(m_Kind, m_Device, m_ShellColor, m_ShellDepth);
    EXPECT_FALSE(IsBufferName(pooledName)) << "deleted with its device";
    CloseGlesTestContext(m_Context, m_Framebuffer, m_ColorTexture, m_DepthBuffer);
    SetUp();
    ASSERT_FALSE(HasFatalFailure());

    DataBufferManagerGLES30& second = DataBufferManagerGLES30::Instance();
    EXPECT_EQ(&Device().BufferPool(), &second);
    EXPECT_EQ(0u, second.FreeCount(kDataBufferVertexDynamic));
    DataBufferGLES30* fresh = second.AcquireBuffer(1000, kDataBufferVertexDynamic);
    EXPECT_FALSE(fresh->IsAllocated()) << "a buffer of the first device came back";
    fresh->Release();
    const size_t live = second.LiveCount();
    held->Release(); // its pool ends with it
    EXPECT_EQ(live, second.LiveCount());
    EXPECT_EQ(0u, second.FreeCount(kDataBufferIndexDynamic));
}

// Arrays are looked at only where the layout uses one or GL has one on: an
// array the next layout leaves out is still turned off, and on again later.
TEST_F(GfxDeviceGLES30Test, ArraysALayoutLeavesOutAreTurnedOffAndOnAgain)
{
    VBO* vbo = MakeQuadVBO(Device(), 255, 0, 0);
    const ChannelAssigns positionOnly = PositionOnly();
    auto getAttrib = reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(LookupGLEntryPoint("glGetVertexAttribiv"));
    ASSERT_NE(getAttrib, nullptr);
    struct Case
    {
        const char* name;
        ChannelAssigns channels;
        bool colorArray;
        int enables, disables;
    };
    const Case cases[] = {
        {"position and colour", PositionAndColor(), true, 2, 0},
        {"position only", positionOnly, false, 0, 1},
        {"position only again", positionOnly, false, 0, 0},
        {"colour again", PositionAndColor(), true, 1, 0},
    };
    DisableAllVertexAttribsGLES30();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLCountingProxy proxy(GL());
        vbo->DrawSubmesh(c.channels, 0, 6, kVBOTriangles, 0, 4);
        EXPECT_EQ(c.enables, proxy.Calls(kGLFunction_glEnableVertexAttribArray));
        EXPECT_EQ(c.disables, proxy.Calls(kGLFunction_glDisableVertexAttribArray));
        GLint position = -1, color = -1;
        getAttrib(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &position);
        getAttrib(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &color);
        EXPECT_EQ(1, position);
        EXPECT_EQ(c.colorArray ? 1 : 0, color);
    }
    Device().ReleaseVBO(vbo);
}

// Records the calls that set up and issue draws, with their arguments, in order.
class GLCallStreamRecorder
{
public:
    explicit GLCallStreamRecorder(const GLFunctions& forwardTo) : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        Forward() = forwardTo;
        Calls().clear();
        m_Table.glEnableVertexAttribArray = [](GLuint i) {
            Note("enable", {i});
            Forward().glEnableVertexAttribArray(i);
        };
        m_Table.glDisableVertexAttribArray = [](GLuint i) {
            Note("disable", {i});
            Forward().glDisableVertexAttribArray(i);
        };
        m_Table.glVertexAttribPointer = [](GLuint i, GLint n, GLenum type, GLboolean norm, GLsizei stride,
                                           const void* p) {
            Note("pointer", {i, uint64_t(n), type, norm, uint64_t(stride), uint64_t(uintptr_t(p))});
            Forward().glVertexAttribPointer(i, n, type, norm, stride, p);
        };
        m_Table.glBindBuffer = [](GLenum target, GLuint name) {
            Note("bind", {target, name});
            Forward().glBindBuffer(target, name);
        };
        m_Table.glUseProgram = [](GLuint name) {
            Note("program", {name});
            Forward().glUseProgram(name);
        };
        m_Table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* p) {
            Note("elements", {mode, uint64_t(count), type, uint64_t(uintptr_t(p))});
            Forward().glDrawElements(mode, count, type, p);
        };
        m_Table.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            Note("arrays", {mode, uint64_t(first), uint64_t(count)});
            Forward().glDrawArrays(mode, first, count);
        };
        m_Table.glEnable = [](GLenum cap) {
            Note("enable state", {cap});
            Forward().glEnable(cap);
        };
        m_Table.glDisable = [](GLenum cap) {
            Note("disable state", {cap});
            Forward().glDisable(cap);
        };
        // A uniform block's upload re-specifies its buffer: the bytes are kept.
        m_Table.glBufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
            std::vector<uint64_t> written{target, uint64_t(size), usage};
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (GLsizeiptr i = 0; bytes != nullptr && i < size; ++i)
                written.push_back(bytes[i]);
            Note("buffer data", written);
            Forward().glBufferData(target, size, data, usage);
        };
        // Where a range sits in a buffer depends on every write before: the
        // offset is left out, the bytes written are kept. Entry points the
        // context lacks stay null.
        if (forwardTo.glBindBufferRange != nullptr)
            m_Table.glBindBufferRange = [](GLenum target, GLuint index, GLuint name, GLintptr offset,
                                           GLsizeiptr size) {
                Note("bind range", {target, index, name, uint64_t(size)});
                Forward().glBindBufferRange(target, index, name, offset, size);
            };
        if (forwardTo.glMapBufferRange != nullptr)
            m_Table.glMapBufferRange = [](GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
                Note("map", {target, uint64_t(length), access});
                void* mapped = Forward().glMapBufferRange(target, offset, length, access);
                Mapped() = {static_cast<const uint8_t*>(mapped), size_t(length)};
                return mapped;
            };
        if (forwardTo.glUnmapBuffer != nullptr)
            m_Table.glUnmapBuffer = [](GLenum target) -> GLboolean {
                const auto [bytes, length] = Mapped();
                std::vector<uint64_t> written{target};
                for (size_t i = 0; bytes != nullptr && i < length; ++i)
                    written.push_back(bytes[i]);
                Note("unmap", written);
                return Forward().glUnmapBuffer(target);
            };
        m_Table.glUniform4fv = [](GLint location, GLsizei count, const GLfloat* values) {
            NoteFloats("uniform4", location, values, 4 * size_t(count));
            Forward().glUniform4fv(location, count, values);
        };
        m_Table.glUniform1fv = [](GLint location, GLsizei count, const GLfloat* values) {
            NoteFloats("uniform1", location, values, size_t(count));
            Forward().glUniform1fv(location, count, values);
        };
        m_Table.glUniformMatrix4fv = [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
            NoteFloats("matrix4", location, values, 16 * size_t(count));
            Forward().glUniformMatrix4fv(location, count, transpose, values);
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~GLCallStreamRecorder() { SetActiveGLFunctions(m_Previous); }
    GLCallStreamRecorder(const GLCallStreamRecorder&) = delete;
    GLCallStreamRecorder& operator=(const GLCallStreamRecorder&) = delete;

    static std::vector<std::pair<std::string, std::vector<uint64_t>>>& Calls()
    {
        static std::vector<std::pair<std::string, std::vector<uint64_t>>> calls;
        return calls;
    }

private:
    static void Note(const char* name, std::vector<uint64_t> arguments) { Calls().push_back({name, arguments}); }
    static void NoteFloats(const char* name, GLint location, const GLfloat* values, size_t count)
    {
        std::vector<uint64_t> arguments{uint64_t(location)};
        for (size_t i = 0; i < count; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, values + i, 4);
            arguments.push_back(bits);
        }
        Note(name, arguments);
    }
    static std::pair<const uint8_t*, size_t>& Mapped()
    {
        static std::pair<const uint8_t*, size_t> mapped;
        return mapped;
    }
    static GLFunctions& Forward()
    {
        static GLFunctions table;
        return table;
    }
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};

using GLCallStream = std::vector<std::pair<std::string, std::vector<uint64_t>>>;

// The calls recorded so far. Pooled buffers (immediate batches) and programs
// made again after an emptied cache get other names from run to run: names
// are numbered in the order they first appear.
GLCallStream NumberedCallStream()
{
    GLCallStream calls = GLCallStreamRecorder::Calls();
    std::map<uint64_t, uint64_t> buffers, programs;
    for (auto& [function, arguments] : calls)
    {
        if (function == "bind")
            arguments[1] = buffers.emplace(arguments[1], buffers.size()).first->second;
        else if (function == "program")
            arguments[0] = programs.emplace(arguments[0], programs.size()).first->second;
    }
    return calls;
}

void ExpectSameCallsAndPixels(const GLCallStream& expected, const GLCallStream& actual,
                              const std::vector<Pixel>& expectedPixels, const std::vector<Pixel>& actualPixels)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(expected[i].first, actual[i].first) << "call " << i;
        EXPECT_EQ(expected[i].second, actual[i].second) << "call " << i;
    }
    ASSERT_EQ(expectedPixels.size(), actualPixels.size());
    for (size_t px = 0; px < actualPixels.size(); ++px)
        EXPECT_EQ(expectedPixels[px], actualPixels[px]) << "x " << px;
}

// A mesh drawn again with nothing changing the arrays in between skips the
// layout's apply: a random run of draws of three meshes, immediate batches and
// resets of the arrays makes the same calls, and the same pixels, as the run
// with every layout applied in full.
TEST_F(GfxDeviceGLES30Test, SkippingTheApplyOfAnUnchangedLayoutMakesTheSameCallsAsApplyingIt)
{
    const auto make = [this](uint8_t r, uint8_t g, uint8_t b) { return MakeQuadVBO(Device(), r, g, b); };
    VBO* meshes[3] = {make(255, 0, 0), make(0, 0, 255), make(0, 255, 0)};
    const ChannelAssigns channelSets[2] = {PositionAndColor(), PositionOnly()};

    // The first run makes the programs and buffers both measured runs then find.
    GLCallStream streams[3];
    std::vector<Pixel> pixels[3];
    for (int run = 0; run < 3; ++run)
    {
        const int always = run == 1 ? 1 : 0;
        AlwaysApplyAttribLayoutsGLES30(always == 1);
        Device().InvalidateState();
        Clear(0, 0, 0, 1);
        std::mt19937 random(7);
        GLCallStreamRecorder recorder(GL());
        for (int step = 0; step < 300; ++step)
        {
            const int what = int(random() % 12);
            GLES3VBO* mesh = static_cast<GLES3VBO*>(meshes[random() % 3]);
            const ChannelAssigns& channels = channelSets[random() % 4 == 0 ? 1 : 0];
            const float x = float(random() % 16) / 8.0f - 1.0f;
            if (what == 0)
                DisableAllVertexAttribsGLES30();
            else if (what == 1)
                ForgetVertexAttribPointersGLES30();
            else if (what == 2)
                ForgetVertexAttribBufferGLES30(mesh->GetGLStream(0).buffers[mesh->GetGLStream(0).current]->GetName());
            else if (what == 3)
            {
                Device().ImmModeBegin(2);
                ImmediateQuadGLES30(Device(), x, -1, x + 0.125f, 1);
                Device().ImmModeEnd();
            }
            else
            {
                const Matrix4x4f world = Matrix4x4f::FromTranslation(Vector3f(x + 0.9f, 0, 0));
                Device().AssignWorldMatrix(world.GetPtr());
                mesh->DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
            }
        }
        streams[run] = NumberedCallStream();
        for (int px = 0; px < kSize; ++px)
            pixels[run].push_back(ReadPixel(px, 8));
    }
    AlwaysApplyAttribLayoutsGLES30(false);
    ExpectSameCallsAndPixels(streams[1], streams[2], pixels[1], pixels[2]);
    for (VBO* vbo : meshes)
        Device().ReleaseVBO(vbo);
}

// A fixed-function draw whose key inputs are those of the last draw reuses
// its program without building the key: a random run of draws between changes
// of every input of the key (lighting, colour material, vertex colours, fog,
// alpha test, topology), of the values the program reads, of the current
// program behind the device's back, resets, immediate batches and emptied or
// forgotten program caches makes the same calls, with the same uniform bytes, and the
// same pixels as the run that builds every key. Texture units (combiners,
// texgen, texture matrices, cube maps) and lights (count, kinds) change too,
// on both devices.
TEST_P(GfxDeviceGLESTest, ReusingTheLastFixedFunctionProgramMakesTheSameCallsAsBuildingEveryKey)
{
    FixedFunctionProgramCache& cache =
        IsES3() ? GetFixedFunctionProgramCacheGLES30() : GetFixedFunctionProgramCacheGLES20();
    const auto make = [this](uint8_t r, uint8_t g, uint8_t b) { return MakeQuadVBO(Device(), r, g, b); };
    VBO* meshes[2] = {make(255, 0, 0), make(0, 0, 255)};
    const ChannelAssigns channelSets[2] = {PositionAndColor(), PositionOnly()};
    const DeviceBlendState* blends[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i)
    {
        GfxBlendStateDesc desc;
        desc.alphaTest = uint8_t(i == 0 ? 0 : i == 1 ? 5 : 8); // off, greater, always
        blends[i] = Device().MakeBlendState(desc);
    }
    const int topologies[3] = {kVBOTriangles, kVBOTriangleStrip, kVBOPoints};
    ShaderTextureEnv envs[2];
    TextureCombinersHandle* combiners[3];
    for (int count = 0; count < 3; ++count)
        combiners[count] = Device().MakeTextureCombiners(count, envs, nullptr, true, false);
    Matrix4x4f scroll;
    scroll.SetIdentity();
    scroll.Get(0, 3) = 0.25f;

    GLCallStream streams[3];
    std::vector<Pixel> pixels[3];
    for (int run = 0; run < 3; ++run)
    {
        PrepareEveryDrawInFullGLES(run == 1);
        Device().InvalidateState();
        Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
        Clear(0, 0, 0, 1);
        std::mt19937 random(11);
        GLCallStreamRecorder recorder(GL());
        for (int step = 0; step < 400; ++step)
        {
            const int what = int(random() % 28);
            const float x = float(random() % 16) / 8.0f - 1.0f;
            if (what == 0)
                Device().ApplyConstantColor(ColorRGBAf(float(random() % 2), 1, float(random() % 3) / 2.0f, 1));
            else if (what == 1)
                Device().ApplyBlendState(blends[random() % 3], float(random() % 2) * 0.5f);
            else if (what == 2)
            {
                GfxFogParams fog;
                fog.mode = int32_t(random() % 4);
                fog.color = ColorRGBAf(0, 1, 0, 1);
                fog.density = 0.5f;
                fog.start = 0.0f;
                fog.end = float(random() % 3);
                Device().ApplyFog(fog);
            }
            else if (what == 3)
                Device().TurnOffFog();
            else if (what == 4)
                Device().AssignFixedFunctionLighting(uint8_t(random() % 2), 0, int(random() % 3));
            else if (what == 5)
                UseProgramGLES(0); // foreign code switching programs through the state record
            else if (what == 6)
                Device().InvalidateState();
            else if (what == 24)
                Device().ApplyTextureCombiners(combiners[random() % 3], nullptr);
            else if (what == 25)
            {
                // Units' texgen, texture matrix and dimension (a cube on either unit).
                const int unit = int(random() % 2);
                const bool identity = random() % 2 == 0;
                Device().ApplyTextureTransform(unit, random() % 4 == 0 ? kTexDimCube : kTexDim2D, int(random() % 6),
                                               identity, scroll.GetPtr());
                Device().GetStateGLES().textureUnits[unit].textureDimension = random() % 4 == 0 ? kTexDimCube : kTexDim2D;
            }
            else if (what == 26)
            {
                GfxVertexLight light;
                light.type = int32_t(random() % 3); // spot, directional, point
                light.position = Vector4f(0, 0, -1, light.type == kGfxLightDirectional ? 0.0f : 1.0f);
                light.spotDirection = Vector4f(0, 0, 1, 0);
                light.spotAngle = light.type == kGfxLightSpot ? 60.0f : 0.0f;
                light.range = 10.0f;
                light.color = ColorRGBAf(1, 1, 1, 1);
                // One of the enabled lights changes its kind.
                Device().AssignLight(int(random() % std::max(Device().GetStateGLES().lightCount, 1)), light);
            }
            else if (what == 27)
                Device().SwitchOffLightsFrom(int(random() % 4));
            else if (what == 7)
            {
                Device().ImmModeBegin(2);
                ImmediateQuadGLES30(Device(), x, -1, x + 0.125f, 1);
                Device().ImmModeEnd();
            }
            else
            {
                // Emptied right before a draw that would otherwise reuse its
                // program: through GL, or forgotten as after a lost context,
                // which leaves the state record showing the old name current.
                if (what == 8 && random() % 3 == 0)
                    cache.Clear();
                else if (what == 8 && random() % 2 == 0)
                    cache.ForgetAll();
                const Matrix4x4f world = Matrix4x4f::FromTranslation(Vector3f(x + 0.9f, 0, 0));
                Device().AssignWorldMatrix(world.GetPtr());
                const int topology = topologies[random() % 8 == 0 ? 1 + random() % 2 : 0];
                meshes[random() % 2]->DrawSubmesh(channelSets[random() % 4 == 0 ? 1 : 0], 0, 6, topology, 0, 4);
            }
        }
        streams[run] = NumberedCallStream();
        for (int px = 0; px < kSize; ++px)
            pixels[run].push_back(ReadPixel(px, 8));
    }
    PrepareEveryDrawInFullGLES(false);
    ExpectSameCallsAndPixels(streams[1], streams[2], pixels[1], pixels[2]);
    for (TextureCombinersHandle*& handle : combiners)
        Device().ReleaseTextureCombiners(handle);
    for (VBO* vbo : meshes)
        Device().ReleaseVBO(vbo);
}

// Each input of the fixed-function key changed alone between two draws, through
// the device or straight in the state record as code outside the device does,
// reaches GL: the second draw runs another program, and the change undone
// brings the first one back.
TEST_P(GfxDeviceGLESTest, AKeyInputChangedAloneBetweenTwoDrawsMakesAnotherProgramCurrent)
{
    DeviceStateGLES& state = Device().GetStateGLES();
    const auto lit = [this, &state](int lights, int type) {
        Device().AssignFixedFunctionLighting(1, 0, 0);
        state.lightCount = lights;
        for (int i = 0; i < lights; ++i)
            state.lightTypes[i] = type;
    };
    const struct Case
    {
        const char* name;
        std::function<void(bool)> set;
    } cases[] = {
        {"lighting", [this](bool on) { Device().AssignFixedFunctionLighting(on ? 1 : 0, 0, 0); }},
        {"separate specular", [this](bool on) { Device().AssignFixedFunctionLighting(1, on ? 1 : 0, 0); }},
        {"colour material", [this](bool on) { Device().AssignFixedFunctionLighting(1, 0, on ? 2 : 0); }},
        {"light count", [&lit](bool on) { lit(on ? 2 : 1, 1); }},
        {"light type", [&lit](bool on) { lit(1, on ? 2 : 1); }},
        {"alpha test in the record", [&state](bool on) { state.alphaTestFunction = int8_t(on ? 5 : 0); }},
        {"fog", [this](bool on) {
             if (!on)
             {
                 Device().TurnOffFog();
                 return;
             }
             GfxFogParams fog;
             fog.mode = 1;
             fog.color = ColorRGBAf(0, 1, 0, 1);
             fog.end = 2.0f;
             Device().ApplyFog(fog);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device().InvalidateState();
        Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
        c.set(false);
        DrawQuad(-1, -1, 1, 1, 0, 1, 1, 1, 1);
        DrawQuad(-1, -1, 1, 1, 0, 1, 1, 1, 1);
        const GLint before = GetInteger(GL_CURRENT_PROGRAM);
        c.set(true);
        DrawQuad(-1, -1, 1, 1, 0, 1, 1, 1, 1);
        const GLint changed = GetInteger(GL_CURRENT_PROGRAM);
        c.set(false);
        DrawQuad(-1, -1, 1, 1, 0, 1, 1, 1, 1);
        EXPECT_NE(0, before);
        EXPECT_NE(before, changed);
        EXPECT_EQ(before, GetInteger(GL_CURRENT_PROGRAM));
    }
    Device().TurnOffFog();
    Device().InvalidateState();
}

// While another state record is the current one, glUseProgram goes through
// it: a draw whose key inputs are unchanged still makes its program current.
TEST_P(GfxDeviceGLESTest, AFixedFunctionDrawUnderAnotherStateRecordMakesItsProgramCurrent)
{
    Device().ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
    Clear(0, 0, 0, 1);
    DrawQuad(-1, -1, 1, 1, 0, 1, 0, 0, 1);
    {
        DeviceStateGLES other; // current from here on
        UseProgramGLES(0);
        DrawQuad(-1, -1, 1, 1, 0, 0, 1, 0, 1);
        EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(8, 8));
    }
    gDeviceStateGLES = &Device().GetStateGLES();
}

// The key build reports an unsupported colour-material mode, and every draw
// builds it again for such a state rather than reusing the last program.
TEST_P(GfxDeviceGLESTest, EveryDrawWithAnUnsupportedColorMaterialModeReportsIt)
{
    const struct Case
    {
        uint8_t lighting;
        int colorMaterial;
        size_t reports;
    } cases[] = {{1, 3, 3}, {1, 2, 0}, {0, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lighting " << int(c.lighting) << ", mode " << c.colorMaterial);
        Device().AssignFixedFunctionLighting(c.lighting, 0, c.colorMaterial);
        LogCapture log;
        for (int draw = 0; draw < 3; ++draw)
            DrawQuad(-1, -1, 1, 1, 0, 1, 1, 1, 1);
        size_t reports = 0;
        for (const std::string& message : log.Messages())
            reports += message.find("Unsupported color material mode") != std::string::npos ? 1 : 0;
        EXPECT_EQ(c.reports, reports);
    }
}

// Whatever happened before (re-uploads, a stream moving to its next buffer,
// a mesh replaced by one that may get a freed buffer's name, frames, immediate
// and chunk draws, resets, a lost context), GL's arrays after a mesh draw are
// exactly those the mesh's layout describes, as GL itself reports them.
TEST_F(GfxDeviceGLES30Test, AfterAMeshDrawGLsArraysAreThoseOfItsLayoutWhateverCameBefore)
{
    auto getAttrib = reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(LookupGLEntryPoint("glGetVertexAttribiv"));
    auto getPointer =
        reinterpret_cast<PFNGLGETVERTEXATTRIBPOINTERVPROC>(LookupGLEntryPoint("glGetVertexAttribPointerv"));
    ASSERT_NE(getAttrib, nullptr);
    ASSERT_NE(getPointer, nullptr);
    VBO* meshes[3] = {MakeQuadVBO(Device(), 255, 0, 0), MakeQuadVBO(Device(), 0, 0, 255),
                      MakeQuadVBO(Device(), 0, 255, 0)};
    const ChannelAssigns channelSets[2] = {PositionAndColor(), PositionOnly()};
    DynamicVBO& dynamic = Device().AccessDynamicVBO();
    int mesh = 0;
    const std::function<void()> before[] = {
        [&] { meshes[mesh]->UploadVertexData(ColoredQuads(1, 10, 20, 30).data); },
        [&] {
            void* data = nullptr;
            if (meshes[mesh]->LockVertexStream(0, data))
                meshes[mesh]->UnlockVertexStream(0);
        },
        [&] {
            Device().ReleaseVBO(meshes[mesh]);
            meshes[mesh] = MakeQuadVBO(Device(), 1, 2, 3);
        },
        [&] {
            Device().CloseFrame();
            Device().OpenFrame();
        },
        [&] {
            Device().ImmModeBegin(2);
            ImmediateQuadGLES30(Device(), -1, -1, 0, 1);
            Device().ImmModeEnd();
        },
        [&] { DrawZeroedChunk(dynamic, 10, 30); },
        [&] { Device().InvalidateState(); },
        [&] {
            Device().ResetAfterContextLoss();
            RegisterDisplayFramebufferGLES30(Device().Framebuffers(), m_ShellColor, m_ShellDepth, m_Framebuffer);
            SetAndBindDefaultFramebufferGLES30(Device().Framebuffers(), m_ShellColor, m_ShellDepth);
        },
    };
    std::mt19937 random(11);
    for (int step = 0; step < 1500; ++step)
    {
        mesh = int(random() % 3);
        // Mostly draws, so that the same mesh often comes again untouched.
        const size_t what = random() % (2 * std::size(before));
        if (what < std::size(before))
        {
            before[what]();
            continue;
        }
        SCOPED_TRACE(step);
        const ChannelAssigns& channels = channelSets[random() % 3 == 0 ? 1 : 0];
        GLES3VBO& vbo = static_cast<GLES3VBO&>(*meshes[mesh]);
        vbo.DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
        VertexAttribLayoutGLES30 want;
        vbo.BuildAttribLayout(want, channels);
        for (int i = 0; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
        {
            GLint enabled = -1, buffer = -1, stride = -1, size = -1;
            void* pointer = nullptr;
            getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            getAttrib(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            getPointer(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            const bool wanted = (want.enabledMask >> i) & 1u;
            ASSERT_EQ(wanted, enabled == 1) << "array " << i;
            if (!wanted)
                continue;
            ASSERT_EQ(want.buffer[i], uint32_t(buffer)) << "array " << i;
            ASSERT_EQ(want.attribute[i].pointerOrOffset, uintptr_t(pointer)) << "array " << i;
            ASSERT_EQ(want.attribute[i].stride, stride) << "array " << i;
            ASSERT_EQ(want.attribute[i].count, size) << "array " << i;
        }
    }
    for (VBO* vbo : meshes)
        Device().ReleaseVBO(vbo);
}

// A mesh's index buffer stays bound after its draw, so drawing it again binds
// nothing; a chunk with indices in client memory, or a write into an index
// buffer (which leaves the target unbound), must not draw from a stale one.
TEST_F(GfxDeviceGLES30Test, IndexBuffersStayBoundUntilAnotherDrawOrWriteNeedsTheTarget)
{
    VBO* red = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(1, 255, 0, 0);
    red->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    red->UploadIndexData(indices, 6);
    DynamicVBO& dynamic = Device().AccessDynamicVBO();
    const uint32_t positionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const Pixel kRedPixel{255, 0, 0, 255}, kBluePixel{0, 0, 255, 255};
    enum Step
    {
        kDrawMesh,
        kReuploadAndDrawMesh,
        kDrawClientChunk,
    };
    struct Case
    {
        const char* name;
        Step step;
        int binds; // glBindBuffer calls of the step's draw (-1: not counted)
        Pixel expected;
    };
    const Case cases[] = {
        {"first draw", kDrawMesh, -1, kRedPixel}, // also makes its program and uniform block
        {"the same mesh again", kDrawMesh, 0, kRedPixel},
        {"a chunk with client-memory indices", kDrawClientChunk, 2, kBluePixel}, // its arrays, then index 0
        {"the mesh after the chunk", kDrawMesh, 2, kRedPixel},
        {"the mesh after its indices were written", kReuploadAndDrawMesh, 1, kRedPixel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clear(0, 0, 0, 1);
        if (c.step == kReuploadAndDrawMesh)
            red->UploadIndexData(indices, 6);
        void* vertices = nullptr;
        uint16_t* chunkIndices = nullptr;
        if (c.step == kDrawClientChunk)
        {
            ASSERT_TRUE(dynamic.LockChunk(positionAndColor, 4, 6, kChunkIndexedTriangles, vertices, chunkIndices));
            const TestMesh blue = ColoredQuads(1, 0, 0, 255);
            std::memcpy(vertices, blue.bytes.data(), blue.bytes.size());
            std::memcpy(chunkIndices, indices, sizeof(indices));
            dynamic.UnlockChunk(4, 6);
        }
        GLCountingProxy proxy(GL());
        if (c.step == kDrawClientChunk)
            dynamic.DrawLastChunk(PositionAndColor());
        else
            red->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
        if (c.binds >= 0)
        {
            EXPECT_EQ(c.binds, proxy.Calls(kGLFunction_glBindBuffer));
        }
        EXPECT_TRUE(PixelNear(ReadPixel(8, 8), c.expected, 1));
    }
    Device().ReleaseVBO(red);
}

TEST_F(GfxDeviceGLES30Test, LockingADrawnStreamRotatesThroughThreeBuffers)
{
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().MakeVBO());
    vbo->AssignStreamMode(0, kVBOStreamModeDynamic);
    const TestMesh mesh = ColoredQuads(1, 0, 0, 255);
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 6);
    int expected = 0;
    for (int round = 0; round < 2; ++round)
    {
        vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
        void* data = nullptr;
        ASSERT_TRUE(vbo->LockVertexStream(0, data));
        ASSERT_NE(nullptr, data);
        std::memcpy(data, mesh.bytes.data(), mesh.bytes.size());
        vbo->UnlockVertexStream(0);
        expected = (expected + 1) % 3;
        EXPECT_EQ(expected, vbo->GetGLStream(0).current);
        EXPECT_NE(nullptr, vbo->GetGLStream(0).buffers[expected]);
    }
    Clear(0, 0, 0, 1);
    vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {0, 0, 255, 255}, 1)) << "the rewritten buffer draws";
    Device().ReleaseVBO(vbo);
}

// A mesh keeps the attribute layout of its last draw. On random channel
// bindings, texture-coordinate generation on and off, locks that rotate a
// stream's buffer and uploads of another vertex format, the kept layout is
// the one built from scratch at every step.
TEST_F(GfxDeviceGLES30Test, AKeptAttributeLayoutEqualsOneBuiltAfresh)
{
    // Two formats over two streams: position and normal in stream 0, colour
    // and one or two texture coordinates in stream 1.
    const auto format = [](bool secondUV, std::vector<uint8_t>& bytes) {
        VertexBufferData data{};
        const uint8_t colourStride = secondUV ? 20 : 12;
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.channels[kShaderChannelNormal] = {0, 12, 0, 3};
        data.channels[kShaderChannelColor] = {1, 0, 2, 1};
        data.channels[kShaderChannelTexCoord0] = {1, 4, 0, 2};
        if (secondUV)
            data.channels[kShaderChannelTexCoord1] = {1, 12, 1, 2};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
        data.streams[0].stride = 24;
        data.streams[1].channelMask = (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                      (secondUV ? 1u << kShaderChannelTexCoord1 : 0u);
        data.streams[1].offset = 4 * 24;
        data.streams[1].stride = colourStride;
        data.vertexCount = 4;
        bytes.assign(4 * 24 + 4 * colourStride, 0);
        data.data = bytes.data();
        data.dataSize = int32_t(bytes.size());
        return data;
    };
    std::vector<uint8_t> bytes;
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().MakeVBO());
    vbo->AssignStreamMode(1, kVBOStreamModeDynamic);
    vbo->UploadVertexData(format(false, bytes));
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 6);
    const int texture = Device().MakeTextureID();
    Device().ApplyTextureParams(texture, 2, 1, 0, 1, false, 0); // unit 0 holds a texture

    const int slots[] = {kVertexInputPosition, kVertexInputColor,     kVertexInputNormal,
                         kVertexInputTexCoord0, kVertexInputTexCoord1, kVertexInputTangent};
    std::mt19937 random(80);
    const Matrix4x4f identity;
    ChannelAssigns channels;
    for (int step = 0; step < 300; ++step)
    {
        SCOPED_TRACE(step);
        switch (random() % 5)
        {
        case 0: // new channels; otherwise the last step's
            channels = ChannelAssigns();
            for (int slot : slots)
                if (random() % 3 != 0)
                    channels.Bind(ShaderChannel(random() % kShaderChannelCount), slot);
            break;
        case 1: // texture coordinates from the position, the normal, or none
            Device().ApplyTextureTransform(0, 2, int(random() % 6), true, identity.GetPtr());
            break;
        case 2: // a lock of a drawn stream moves it to another buffer
        {
            vbo->DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
            void* data = nullptr;
            ASSERT_TRUE(vbo->LockVertexStream(1, data));
            vbo->UnlockVertexStream(1);
            break;
        }
        case 3:
            vbo->UploadVertexData(format(random() % 2 != 0, bytes));
            break;
        default:
            break;
        }
        const VertexAttribLayoutGLES30& kept = vbo->AttribLayoutFor(channels);
        VertexAttribLayoutGLES30 fresh;
        vbo->BuildAttribLayout(fresh, channels);
        ASSERT_EQ(kept.enabledMask, fresh.enabledMask);
        for (int i = 0; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
        {
            if ((fresh.enabledMask & (1u << i)) == 0)
                continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(kept.buffer[i], fresh.buffer[i]);
            EXPECT_EQ(kept.attribute[i].pointerOrOffset, fresh.attribute[i].pointerOrOffset);
            EXPECT_EQ(kept.attribute[i].format, fresh.attribute[i].format);
            EXPECT_EQ(kept.attribute[i].count, fresh.attribute[i].count);
            EXPECT_EQ(kept.attribute[i].stride, fresh.attribute[i].stride);
        }
    }
    Device().FreeDeviceTexture(texture);
    Device().ReleaseVBO(vbo);
}

// A draw stamps the buffer of every stream it reads and its indices, so that
// none is rewritten or reused while the GPU may still read it.
TEST_F(GfxDeviceGLES30Test, ADrawPutsEveryStreamItReadsAndItsIndicesInFlight)
{
    struct Case
    {
        int colourStream;
    };
    const Case cases[] = {{1}, {2}, {3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colourStream);
        std::vector<uint8_t> bytes(4 * 12 + 4 * 4, 0);
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.channels[kShaderChannelColor] = {uint8_t(c.colourStream), 0, 2, 1};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 0, 12, 0};
        data.streams[c.colourStream] = {1u << kShaderChannelColor, 4 * 12, 0, 0, 4, 0};
        data.vertexCount = 4;
        data.data = bytes.data();
        data.dataSize = int32_t(bytes.size());
        GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().MakeVBO());
        vbo->UploadVertexData(data);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        vbo->UploadIndexData(indices, 6);
        const auto current = [vbo](int stream) {
            const GLES3VBOStream& record = vbo->GetGLStream(stream);
            return record.buffers[record.current];
        };
        ASSERT_NE(nullptr, current(0));
        ASSERT_NE(nullptr, current(c.colourStream));
        // Two frames on, nothing drawn: no buffer is in flight.
        DataBufferManagerGLES30::Instance().AdvanceFrame();
        DataBufferManagerGLES30::Instance().AdvanceFrame();
        ASSERT_FALSE(current(0)->IsInFlight());
        ASSERT_FALSE(current(c.colourStream)->IsInFlight());
        ASSERT_FALSE(vbo->GetIndexBuffer()->IsInFlight());
        for (int draw = 0; draw < 2; ++draw) // the second draw keeps the first one's layout
        {
            SCOPED_TRACE(draw);
            vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
            EXPECT_TRUE(current(0)->IsInFlight());
            EXPECT_TRUE(current(c.colourStream)->IsInFlight());
            EXPECT_TRUE(vbo->GetIndexBuffer()->IsInFlight());
            DataBufferManagerGLES30::Instance().AdvanceFrame();
            DataBufferManagerGLES30::Instance().AdvanceFrame();
        }
        Device().ReleaseVBO(vbo);
    }
}

TEST_F(GfxDeviceGLES30Test, ChunksStayInClientMemoryUnderAKilobyteAndGoToPooledBuffersAbove)
{
    struct Case
    {
        int vertices;
        bool mapping;
        bool bufferAtLock, bufferAtUnlock;
    } const cases[] = {
        {10, true, false, false},  // 240 bytes, rounded to 256
        {100, true, true, true},   // 2,400 bytes, rounded to 2,432: mapped
        {100, false, false, true}, // written to the scratch, uploaded at unlock
    };
    DynamicGLES3VBO& dynamic = static_cast<DynamicGLES3VBO&>(Device().AccessDynamicVBO());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, mapping " << c.mapping);
        GetGfxCaps().hasVertexBufferMapping = c.mapping ? 1 : 0;
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        ASSERT_TRUE(dynamic.LockChunk(kPositionAndNormal, c.vertices, 0, kChunkStrip, vertices, indices));
        ASSERT_NE(nullptr, vertices);
        EXPECT_EQ(nullptr, indices);
        EXPECT_EQ(c.bufferAtLock, dynamic.ChunkVertexBuffer() != nullptr);
        std::memset(vertices, 0, size_t(c.vertices) * 24);
        dynamic.UnlockChunk(c.vertices, 0);
        EXPECT_EQ(c.bufferAtUnlock, dynamic.ChunkVertexBuffer() != nullptr);
        ChannelAssigns position;
        position.Bind(kShaderChannelVertex, kVertexInputPosition);
        dynamic.DrawLastChunk(position);
    }
    GetGfxCaps().hasVertexBufferMapping = 1;
}

TEST_F(GfxDeviceGLES30Test, AQuadChunkDrawsSixIndicesPerQuadAndCountsTwoTrianglesEach)
{
    Clear(0, 0, 0, 1);
    DynamicGLES3VBO& dynamic = static_cast<DynamicGLES3VBO&>(Device().AccessDynamicVBO());
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(dynamic.LockChunk(mask, 8, 0, kChunkQuads, vertices, indices));
    const TestMesh mesh = ColoredQuads(2, 0, 255, 0);
    std::memcpy(vertices, mesh.bytes.data(), mesh.bytes.size());
    dynamic.UnlockChunk(8, 0);
    Device().ClearFrameStats();
    GLDrawRecorder recorder(GL());
    dynamic.DrawLastChunk(PositionAndColor());
    ASSERT_EQ(1u, GLDrawRecorder::Draws().size());
    EXPECT_EQ(12, GLDrawRecorder::Draws()[0].count);
    EXPECT_EQ(4, Device().GetFrameStats().m_Counters.triangles);
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {0, 255, 0, 255}, 1));
}

// Per-frame geometry of every kind: after a warm-up the pool serves it all.
TEST_F(GfxDeviceGLES30Test, NoGLBufferIsMadeAFrameAfterWarmUp)
{
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(3, 255, 0, 0);
    vbo->UploadVertexData(mesh.data);
    std::vector<uint16_t> quads(12);
    for (uint16_t v = 0; v < 12; ++v)
        quads[v] = v;
    vbo->UploadIndexData(quads.data(), 12);
    DynamicVBO& dynamic = Device().AccessDynamicVBO();
    const auto frame = [&] {
        Device().OpenFrame();
        Device().ImmModeBegin(0);
        for (int v = 0; v < 30; ++v)
            Device().ImmModeVertex(0, 0, 0);
        Device().ImmModeEnd();
        vbo->DrawSubmesh(PositionAndColor(), 0, 12, kVBOQuads, 0, 12);
        DrawZeroedChunk(dynamic, 100, 300);
        Device().CloseFrame();
    };
    for (int warmUp = 0; warmUp < 4; ++warmUp)
        frame();
    GLCountingProxy proxy(GL());
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glGenBuffers));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glDeleteBuffers));
    Device().ReleaseVBO(vbo);
}

// --- Lost context and threads ---

TEST_F(GfxDeviceGLES30Test, AResetAfterContextLossDeletesNothingAndTheNextFrameLooksTheSame)
{
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(1, 0, 128, 255);
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 6);
    const auto frame = [&] {
        BindBackBuffer();
        Clear(0, 0, 0, 1);
        Device().ImmModeBegin(2);
        Device().ImmModeColor(1, 1, 0, 1);
        ImmediateQuadGLES30(Device(), -1, -1, 0, 1);
        Device().ImmModeEnd();
        vbo->DrawSubmesh(PositionAndColor(), 0, 3, kVBOTriangles, 0, 4); // the lower-right half
        return std::vector<Pixel>{ReadPixel(2, 8), ReadPixel(14, 2), ReadPixel(14, 14)};
    };
    const std::vector<Pixel> before = frame();
    // The uniform blocks' buffers take names in the new context: the old ones
    // may be other objects' there (a mesh rebuilt after the loss, say).
    const ConstantBufferTableGLES& blocks = gDeviceStateGLES->constantBuffers;
    ASSERT_GT(blocks.GetBufferCount(), 0);
    std::vector<uint32_t> oldNames;
    for (int i = 0; i < blocks.GetBufferCount(); ++i)
        oldNames.push_back(blocks.GetBuffer(i).name);
    {
        GLCountingProxy proxy(GL());
        Device().ResetAfterContextLoss();
        for (int function = 0; function < kGLFunctionCount; ++function)
            if (std::string(GetGLFunctionName(function)).rfind("glDelete", 0) == 0)
            {
                EXPECT_EQ(0, proxy.Calls(GLFunctionIndex(function))) << GetGLFunctionName(function);
            }
    }
    for (int i = 0; i < blocks.GetBufferCount(); ++i)
    {
        const uint32_t name = blocks.GetBuffer(i).name;
        EXPECT_NE(0u, name);
        EXPECT_EQ(oldNames.end(), std::find(oldNames.begin(), oldNames.end(), name)) << "buffer " << i;
    }
    // The shell makes its framebuffer known again, as after a real loss.
    RegisterDisplayFramebufferGLES30(Device().Framebuffers(), m_ShellColor, m_ShellDepth, m_Framebuffer);
    SetAndBindDefaultFramebufferGLES30(Device().Framebuffers(), m_ShellColor, m_ShellDepth);
    EXPECT_EQ(before, frame());
    Device().ReleaseVBO(vbo);
}

// A device that goes after its context keeps its hands off GL: the uniform
// buffers of its programs died with the context.
TEST_F(GfxDeviceGLES30Test, ADeviceDestroyedWithoutAContextCallsNoGL)
{
    DeviceStateGLES* fixtureState = gDeviceStateGLES;
    GfxDeviceGLES30* other = QORTA_NEW(GfxDeviceGLES30, kMemGfxDevice)();
    other->RegisterConstantBuffer(5, 64);
    GLFunctions* functions = gGLFunctions;
    SetActiveGLFunctions(nullptr);
    QORTA_DELETE(other, kMemGfxDevice);
    SetActiveGLFunctions(functions);
    gDeviceStateGLES = fixtureState;
}

TEST_F(GfxDeviceGLES30Test, RecoveryInvalidatesAndSucceeds)
{
    EXPECT_TRUE(Device().IsDeviceUsable());
    EXPECT_TRUE(Device().RecoverInvalidState());
    EXPECT_EQ(nullptr, Device().ActiveFramebuffer());
}

using GfxDeviceGLES30HandOverConcurrency = GfxDeviceGLES30Test;

TEST_F(GfxDeviceGLES30HandOverConcurrency, ASecondThreadDrawsTheSameFrameAfterTheContextHandOver)
{
    VBO* vbo = Device().MakeVBO();
    const TestMesh mesh = ColoredQuads(1, 255, 0, 255);
    vbo->UploadVertexData(mesh.data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->UploadIndexData(indices, 6);
    const auto frame = [&] {
        Clear(0, 0, 0, 1);
        vbo->DrawSubmesh(PositionAndColor(), 0, 6, kVBOTriangles, 0, 4);
        return ReadPixel(8, 8);
    };
    const Pixel onMain = frame();
    Device().ReleaseContextOnThread();
    EXPECT_EQ(nullptr, GetCurrentEAGLContext());
    Pixel onWorker = {};
    std::thread worker([&] {
        Device().AcquireContextOnThread();
        if (GetCurrentEAGLContext() == sContext)
            onWorker = frame();
        Device().ReleaseContextOnThread();
    });
    worker.join();
    Device().AcquireContextOnThread();
    EXPECT_EQ(sContext, GetCurrentEAGLContext());
    EXPECT_EQ(onMain, onWorker);
    EXPECT_TRUE(PixelNear(onMain, {255, 0, 255, 255}, 1));
    Device().ReleaseVBO(vbo);
}
} // namespace
