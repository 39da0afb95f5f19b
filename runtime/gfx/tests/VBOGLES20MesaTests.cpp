// OpenGL ES 2.0 vertex buffers on Mesa: static meshes in GL buffers, small
// dynamic meshes from client memory, quads expanded to triangles, chunks of
// per-frame geometry, the attribute set-up, and the GL calls they cost.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/gles/DynamicVBOGLES20.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/gfx/tests/GLDrawRecorder.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Draws small coloured quads into a 16 x 16 target and checks the result in three ways: the
// recorded draw calls, the number of GL calls and the pixels read back. Meshes go through
// GLES2VBO, and per-frame chunks through the device's DynamicGLES2VBO, which follow a lock, write,
// unlock, draw order. Both depend on the global GfxCaps, which say whether vertices and indices
// may stay in client memory. Tests that switch these caps therefore also drop the dynamic VBO and
// upload again. The fixture registers a device whose PrepareDrawCall binds the one program used.
std::vector<GLDrawRecord>& gDraws = GLDrawRecorder::Draws();

// Position is passed through unchanged, so vertices are given directly in clip space and a quad
// from -1 to 1 covers the whole target.
const char* const kVertexShader = "attribute vec3 pos; attribute vec4 col;\n"
                                  "varying lowp vec4 c;\n"
                                  "void main() { c = col; gl_Position = vec4(pos, 1.0); }\n";
const char* const kFragmentShader = "varying lowp vec4 c; void main() { gl_FragColor = c; }\n";

// Draws with one vertex-colour program bound in PrepareDrawCall.
class VertexColorDevice : public GfxDeviceNull
{
public:
    // Created on first use and kept. A test that resets m_Dynamic gets a new one here, made under
    // the caps in force at that moment.
    DynamicVBO& AccessDynamicVBO() override
    {
        if (!m_Dynamic)
            m_Dynamic = std::make_unique<DynamicGLES2VBO>();
        return *m_Dynamic;
    }
    // The draw paths call this before they issue GL draws, which is how the program gets bound
    // without the tests doing it.
    void PrepareDrawCall() override
    {
        ++prepares;
        GL().glUseProgram(program);
    }
    GLuint program = 0;
    int prepares = 0;
    std::unique_ptr<DynamicGLES2VBO> m_Dynamic;
};

// Four corners of the whole target as two triangles' worth of vertices
// (a quad in 0, 1, 2, 3 order), position then RGBA8 colour in one stream.
struct PosColor
{
    // Twelve bytes of position and four of colour make 16 bytes per vertex. Describe relies on the
    // colour's offset of 12, so the order and size of these fields are fixed.
    float pos[3];
    uint8_t color[4];
};

class VBOGLES20MesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsOpen());
        // Installed before anything is drawn, so each later draw call leaves an entry in gDraws.
        m_Recorder = std::make_unique<GLDrawRecorder>(m_Context.Functions());

        // No device initialisation fills the caps here, so they are set by hand from the defaults.
        // Client memory is allowed at first, and tests that need GL buffers turn it off.
        GfxCaps& caps = GetGfxCaps();
        caps.ResetToDefaults();
        caps.maxVertexAttributes = 16;
        caps.maxTextureImageUnits = 8;
        caps.clientMemoryVertices = 1;
        caps.clientMemoryIndices = 1;
        caps.halfFloatType = GL_HALF_FLOAT_OES;

        // An offscreen colour buffer of known size makes the pixel positions used by the tests
        // independent of the context's own surface.
        GL().glGenRenderbuffers(1, &m_Color);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
        GL().glGenFramebuffers(1, &m_Framebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        GL().glViewport(0, 0, 16, 16);
        GL().glClearColor(0, 0, 0, 1);
        GL().glClear(GL_COLOR_BUFFER_BIT);
        // The context is shared with tests that set vertex arrays without
        // the GLES 2 path's records of them (the GLES 3 path, raw GL): from a
        // known state, a draw that matches a stale record is not skipped.
        DisableAllVertexAttribsGLES20();
        m_Device.program = LinkProgram();
        // The VBO code finds its device through this registration, both for PrepareDrawCall and
        // for the shared dynamic VBO.
        SetRenderThreadGfxDevice(&m_Device);

        // The input slots have to agree with the attribute locations that LinkProgram binds, 0 for
        // position and 1 for colour.
        m_Channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        m_Channels.Bind(kShaderChannelColor, kVertexInputColor);
    }
    void TearDown() override
    {
        // The device is a fixture member, so the global pointer is cleared before its parts are
        // taken down.
        SetRenderThreadGfxDevice(nullptr);
        // The dynamic VBO may own GL buffers and is destroyed while the context and the GL table
        // are still usable.
        m_Device.m_Dynamic.reset();
        DisableAllVertexAttribsGLES20();
        GL().glDeleteFramebuffers(1, &m_Framebuffer);
        GL().glDeleteRenderbuffers(1, &m_Color);
        GL().glDeleteProgram(m_Device.program);
        GetGfxCaps().ResetToDefaults();
        m_Recorder.reset();
    }

    static GLuint LinkProgram()
    {
        GLuint program = GL().glCreateProgram();
        for (auto [stage, text] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, {GL_FRAGMENT_SHADER, kFragmentShader}})
        {
            GLuint shader = GL().glCreateShader(stage);
            GL().glShaderSource(shader, 1, &text, nullptr);
            GL().glCompileShader(shader);
            GL().glAttachShader(program, shader);
            // GL only marks an attached shader for deletion. It lives until the program is
            // deleted, so one glDeleteProgram in TearDown frees the shaders too.
            GL().glDeleteShader(shader);
        }
        // Attribute locations take effect at link time, so both bindings must come before
        // glLinkProgram.
        GL().glBindAttribLocation(program, 0, "pos");
        GL().glBindAttribLocation(program, 1, "col");
        GL().glLinkProgram(program);
        return program;
    }

    // The pixel at (x, y) of the 16 x 16 target.
    std::vector<uint8_t> Pixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        GL().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // quadCount quads side by side over the target's width, colours given.
    static std::vector<PosColor> Quads(int quadCount, const uint8_t color[4])
    {
        std::vector<PosColor> vertices;
        for (int q = 0; q < quadCount; ++q)
        {
            // Clip space is divided evenly. Three quads meet at -1/3 and 1/3, which is at about
            // pixels 5.3 and 10.7, so the columns 1, 8 and 14 read by several tests fall in
            // different quads.
            const float x0 = -1.0f + 2.0f * q / quadCount, x1 = -1.0f + 2.0f * (q + 1) / quadCount;
            // Corners run bottom left, bottom right, top right, top left. The triangles 0, 1, 2
            // and 0, 2, 3 then cover the quad, while a strip needs the last two swapped.
            for (auto [x, y] : {std::pair{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}})
                vertices.push_back({{x, y, 0.0f}, {color[0], color[1], color[2], color[3]}});
        }
        return vertices;
    }

    // The result points into the vector, which has to stay alive and unchanged until the upload
    // has read it.
    static VertexBufferData Describe(const std::vector<PosColor>& vertices)
    {
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        // Offset 12, format 2 and dimension 1 describe the four colour bytes as a single packed
        // value.
        data.channels[kShaderChannelColor] = {0, 12, 2, 1};
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(PosColor), 0};
        data.data = reinterpret_cast<const uint8_t*>(vertices.data());
        data.vertexCount = (int)vertices.size();
        data.dataSize = int(vertices.size() * sizeof(PosColor));
        return data;
    }

    // One quad over the whole target as a static mesh: the VBO keeps it in GL
    // buffers, so the vertices need not outlive the call.
    static void UploadStaticQuad(GLES2VBO& vbo, const uint8_t color[4])
    {
        const std::vector<PosColor> vertices = Quads(1, color);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        vbo.UploadVertexData(Describe(vertices));
        vbo.UploadIndexData(triangles, 6);
    }

    // Declared first and so destroyed last, after the members that may still need GL.
    GlesTestContext m_Context{kEAGLRenderingAPIOpenGLES2};
    std::unique_ptr<GLDrawRecorder> m_Recorder;
    VertexColorDevice m_Device;
    ChannelAssigns m_Channels;
    GLuint m_Color = 0, m_Framebuffer = 0;
};

const uint8_t kRedBytes[4] = {255, 0, 0, 255};
const uint8_t kGreenBytes[4] = {0, 255, 0, 255};

TEST_F(VBOGLES20MesaTest, StaticMeshDrawsFromGLBuffersAndMakesNoBufferAfterWarmUp)
{
    GLES2VBO vbo;
    UploadStaticQuad(vbo, kRedBytes);
    EXPECT_TRUE(vbo.VerticesInGL());
    EXPECT_TRUE(vbo.IndicesInGL());
    // With the vertices in a GL buffer nothing is left in main memory, so ReadMemorySize is zero
    // and there is no copy to return.
    EXPECT_EQ(0, vbo.ReadMemorySize());
    EXPECT_EQ(nullptr, vbo.GetCopy()) << "a static mesh keeps no main-memory copy";

    vbo.DrawSubmesh(m_Channels, 0, 6, kVBOTriangles, 0, 4);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(8, 8));

    // Counting starts after one draw has set up the bindings and attributes. The three repeats
    // should then cost only their glDrawElements calls.
    GLCountingProxy proxy(GL());
    for (int i = 0; i < 3; ++i)
        vbo.DrawSubmesh(m_Channels, 0, 6, kVBOTriangles, 0, 4);
    for (GLFunctionIndex f : {kGLFunction_glGenBuffers, kGLFunction_glBufferData, kGLFunction_glBufferSubData,
                              kGLFunction_glEnableVertexAttribArray, kGLFunction_glBindBuffer,
                              kGLFunction_glVertexAttribPointer})
        EXPECT_EQ(0, proxy.Calls(f)) << GetGLFunctionName(f);
    EXPECT_EQ(3, proxy.Calls(kGLFunction_glDrawElements));
    // The statistics include the first draw, so there are four draws of two triangles each, where
    // the proxy counted three.
    EXPECT_EQ(4, m_Device.GetFrameStats().m_Counters.drawCalls);
    EXPECT_EQ(8, m_Device.GetFrameStats().m_Counters.triangles);
}

// A deleted name may come back from glGenBuffers: its binding is not trusted.
TEST_F(VBOGLES20MesaTest, BindingsAreSkippedOnlyWhileGLHoldsThem)
{
    GLuint name = 0;
    GL().glGenBuffers(1, &name);
    // Bound before the proxy exists, so the path's record already holds the name and the repeated
    // bind below should cost nothing.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, name);
    GLCountingProxy proxy(GL());
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, name);
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBindBuffer));
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, name);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBindBuffer)) << "each target has its own binding";
    PointVertexAttribGLES20(0, 3, GL_FLOAT, false, 16, nullptr);
    PointVertexAttribGLES20(0, 3, GL_FLOAT, false, 16, nullptr);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glVertexAttribPointer));

    // Deleting has to drop the name from the records of both targets and of the attribute pointer.
    // Otherwise the same calls below would be skipped while GL no longer holds those bindings.
    DeleteVertexBuffersGLES20(1, &name);
    // GLES 2 creates a buffer when an unused name is bound, so the deleted name can play the part
    // of one that glGenBuffers returned again.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, name);
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, name);
    PointVertexAttribGLES20(0, 3, GL_FLOAT, false, 16, nullptr);
    // One bind from before the deletion plus one for each target after it. The pointer count
    // likewise goes from one to two.
    EXPECT_EQ(3, proxy.Calls(kGLFunction_glBindBuffer));
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glVertexAttribPointer));

    DisableAllVertexAttribsGLES20();
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, name);
    EXPECT_EQ(4, proxy.Calls(kGLFunction_glBindBuffer)) << "a state reset forgets the bindings";
    // Leaves no array buffer bound, so later client-memory pointers are not taken as offsets into
    // this buffer.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, 0);
}

TEST_F(VBOGLES20MesaTest, QuadsDrawAsTriangleIndicesFromEitherIndexPath)
{
    const std::vector<PosColor> vertices = Quads(3, kGreenBytes);
    const uint16_t quads[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (uint8_t clientMemory : {1, 0})
    {
        // The caps are changed before the VBO is made and filled, since they decide where its data
        // goes.
        GetGfxCaps().clientMemoryVertices = clientMemory;
        GetGfxCaps().clientMemoryIndices = clientMemory;
        // Drops the dynamic VBO built under the earlier caps, so the next use makes one that fits
        // the current ones.
        m_Device.m_Dynamic.reset();
        GL().glClear(GL_COLOR_BUFFER_BIT);
        gDraws.clear();
        GLES2VBO vbo;
        vbo.UploadVertexData(Describe(vertices));
        vbo.UploadIndexData(quads, 12);
        vbo.DrawSubmesh(m_Channels, 0, 12, kVBOQuads, 0, 12);
        ASSERT_EQ(1u, gDraws.size());
        EXPECT_EQ(GLenum(GL_TRIANGLES), gDraws[0].mode);
        // The request counts quad corners and the GL draw counts triangle corners: 12 indices are
        // three quads, and each becomes six.
        EXPECT_EQ(18, gDraws[0].count) << "client memory " << int(clientMemory);
        for (int x : {1, 8, 14})
            EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(x, 8)) << x;
    }
}

TEST_F(VBOGLES20MesaTest, SubmeshRangesPastTheIndicesDrawOnlyWhatTheIndicesHold)
{
    // A corrupt submesh asks for more indices than the mesh stores: whichever
    // indices the draw reads (the caller's array, the GL index buffer or the
    // quads expanded from the array), it draws only those that exist.
    const std::vector<PosColor> vertices = Quads(3, kGreenBytes);
    const std::vector<uint16_t> quads = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Two quads as triangles, so this list has twelve entries just like the quad list, and one
    // upload count serves both.
    const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    struct Case
    {
        const char* path;
        int topology;
        bool dynamicIndices; // with client memory: drawn from the caller's array
        uint8_t clientMemory;
        // A byte offset, not an index number. 8 bytes skip four 16-bit indices and leave eight of
        // twelve, which are two whole quads or eight triangle indices. 30 bytes point to index 15,
        // past the end, and leave nothing.
        uint32_t firstByte;
        int requested;
        // The count GL receives. For quads it is taken after expansion, so the eight remaining
        // indices give 12. In the largest request, 2 bytes skip one index and eleven remain.
        int drawn;
    } const cases[] = {
        {"quads expanded, client memory", kVBOQuads, false, 1, 8, 12, 12},
        {"quads expanded, ring buffer", kVBOQuads, false, 0, 8, 12, 12},
        {"caller's array", kVBOTriangles, true, 1, 8, 12, 8},
        {"caller's array, negative count", kVBOTriangles, true, 1, 0, -6, 0},
        {"GL index buffer, client-memory caps", kVBOTriangles, false, 1, 8, 12, 8},
        {"GL index buffer", kVBOTriangles, false, 0, 8, 12, 8},
        {"GL index buffer, whole range", kVBOTriangles, false, 0, 0, 12, 12},
        {"GL index buffer, first index past the end", kVBOTriangles, false, 0, 30, 6, 0},
        {"GL index buffer, negative count", kVBOTriangles, false, 0, 0, -6, 0},
        {"GL index buffer, count past any buffer", kVBOTriangles, false, 0, 2, 0x7fffffff, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        GetGfxCaps().clientMemoryVertices = c.clientMemory;
        GetGfxCaps().clientMemoryIndices = c.clientMemory;
        m_Device.m_Dynamic.reset();
        gDraws.clear();
        GLES2VBO vbo;
        // The flag decides whether the VBO makes an index buffer, so it has to be set before
        // UploadIndexData.
        vbo.AssignOptionFlag(c.dynamicIndices);
        vbo.UploadVertexData(Describe(vertices));
        // The caller's-array path reads these indices at draw time, so the local vector must live
        // until after DrawSubmesh.
        const std::vector<uint16_t> indices = c.topology == kVBOQuads ? quads : triangles;
        vbo.UploadIndexData(indices.data(), 12);
        EXPECT_EQ(!c.dynamicIndices, !vbo.LacksIndexBuffer());
        vbo.DrawSubmesh(m_Channels, c.firstByte, c.requested, c.topology, 0, 12);
        // Even an empty range reaches GL as a draw with count 0, so one record is expected in each
        // case.
        ASSERT_EQ(1u, gDraws.size());
        EXPECT_EQ(c.drawn, gDraws[0].count);
        // GL answers a negative count with an error, so a clean error state shows that the count
        // was clamped before the call.
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
    }
}

namespace
{
// The graphics labels' memory in use, read when GL is asked to draw.
size_t GraphicsBytesInUse()
{
    AllocatorRouter& router = *AllocatorRouterInstance();
    BaseAllocator* device = router.AllocatorForLabel(kMemGfxDevice);
    BaseAllocator* geometry = router.AllocatorForLabel(kMemDynamicGeometry);
    // The two labels may share one allocator. Its bytes are then counted once, as adding them
    // twice would double any difference.
    return device->UsedBytes() + (geometry != device ? geometry->UsedBytes() : 0);
}

// A function-local static lets the captureless glDrawElements replacement reach the samples.
std::vector<size_t>& BytesInUseAtDraws()
{
    static std::vector<size_t> bytes;
    return bytes;
}
} // namespace

TEST_F(VBOGLES20MesaTest, WarmQuadDrawsAllocateNothingOnEitherIndexPath)
{
    const std::vector<PosColor> vertices = Quads(3, kGreenBytes);
    const uint16_t quads[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    GLFunctions* const recording = gGLFunctions;
    // Static for the same reason: the replacement becomes a plain function pointer and cannot
    // capture the table it forwards to. The copy is refreshed on each run.
    static GLFunctions forward;
    forward = GL();
    GLFunctions measuring = GL();
    measuring.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        // Sampled while the draw is in progress, so a scratch block that is allocated for the draw
        // and freed before it returns still shows.
        BytesInUseAtDraws().push_back(GraphicsBytesInUse());
        forward.glDrawElements(mode, count, type, indices);
    };
    for (uint8_t clientMemory : {1, 0})
    {
        SCOPED_TRACE(testing::Message() << "client memory " << int(clientMemory));
        GetGfxCaps().clientMemoryVertices = clientMemory;
        GetGfxCaps().clientMemoryIndices = clientMemory;
        m_Device.m_Dynamic.reset();
        GLES2VBO vbo;
        vbo.UploadVertexData(Describe(vertices));
        vbo.UploadIndexData(quads, 12);
        vbo.DrawSubmesh(m_Channels, 0, 12, kVBOQuads, 0, 12); // warm-up: the scratch is made

        // Swapped in after the warm-up draw, so the first allocation of the scratch stays out of
        // the samples.
        SetActiveGLFunctions(&measuring);
        BytesInUseAtDraws().clear();
        std::vector<size_t> before;
        for (int draw = 0; draw < 3; ++draw)
        {
            before.push_back(GraphicsBytesInUse());
            // The draws shrink from 12 to 8 to 4 indices, which is three, two and one quads. A
            // smaller draw must make do with the scratch already there.
            vbo.DrawSubmesh(m_Channels, 0, 12 - 4 * draw, kVBOQuads, 0, 12);
        }
        SetActiveGLFunctions(recording);
        // Compares memory in use just before each draw with memory in use at its GL call. The list
        // lengths must match as well, so each draw reached GL exactly once.
        EXPECT_EQ(before, BytesInUseAtDraws());
        GL().glClear(GL_COLOR_BUFFER_BIT);
        // One more full draw through the recording table checks that the reused scratch still
        // yields the right picture.
        vbo.DrawSubmesh(m_Channels, 0, 12, kVBOQuads, 0, 12);
        for (int x : {1, 8, 14})
            EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(x, 8)) << x;
    }
}

// In client memory the last chunk's indices stay where DrawLastChunk reads
// them: a quad mesh drawn between two passes of the chunk leaves them alone.
TEST_F(VBOGLES20MesaTest, QuadExpansionLeavesTheLastChunksIndicesAlone)
{
    GetGfxCaps().clientMemoryVertices = 1;
    GetGfxCaps().clientMemoryIndices = 1;
    m_Device.m_Dynamic.reset();
    // The reference stays valid because m_Dynamic is not reset again in this test. The chunk's
    // state must persist between its two draws.
    DynamicVBO& chunk = m_Device.AccessDynamicVBO();
    void* vertexMemory = nullptr;
    uint16_t* indexMemory = nullptr;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    ASSERT_TRUE(chunk.LockChunk(mask, 4, 6, kChunkIndexedTriangles, vertexMemory, indexMemory));
    const std::vector<PosColor> red = Quads(1, kRedBytes);
    std::memcpy(vertexMemory, red.data(), sizeof(PosColor) * 4);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indexMemory, triangles, sizeof(triangles));
    // Unlocking states how much was written, and DrawLastChunk draws from that count.
    chunk.UnlockChunk(4, 6);
    chunk.DrawLastChunk(m_Channels);

    const std::vector<PosColor> green = Quads(3, kGreenBytes);
    const uint16_t quads[12] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8};
    GLES2VBO vbo;
    vbo.UploadVertexData(Describe(green));
    vbo.UploadIndexData(quads, 12);
    // This draw expands its quads between the chunk's two passes and could overwrite the chunk's
    // indices if both used the same scratch.
    vbo.DrawSubmesh(m_Channels, 0, 12, kVBOQuads, 0, 12);

    // Clearing removes the red of the first pass and the green of the mesh, so red pixels can only
    // come from the second pass.
    GL().glClear(GL_COLOR_BUFFER_BIT);
    gDraws.clear();
    chunk.DrawLastChunk(m_Channels);
    ASSERT_EQ(1u, gDraws.size());
    EXPECT_EQ(6, gDraws[0].count);
    for (int x : {1, 8, 14})
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(x, 8)) << x;
}

TEST_F(VBOGLES20MesaTest, SmallDynamicStreamsDrawFromClientMemoryLargerOnesRotateThreeBuffers)
{
    // 900 bytes: client memory; 1,100 bytes: three GL buffers.
    struct Case
    {
        // A quad takes 64 bytes. 900 / 64 gives 14 quads or 896 bytes, and 1100 / 64 + 1 gives 18
        // quads or 1152 bytes, so the two cases lie on either side of the size limit.
        int quads;
        bool inGL;
    } const cases[] = {{900 / (4 * (int)sizeof(PosColor)), false}, {1100 / (4 * (int)sizeof(PosColor)) + 1, true}};
    for (const Case& c : cases)
    {
        const std::vector<PosColor> vertices = Quads(c.quads, kRedBytes);
        std::vector<uint16_t> triangles;
        for (int q = 0; q < c.quads; ++q)
            for (int i : {0, 1, 2, 0, 2, 3})
                triangles.push_back(uint16_t(4 * q + i));
        GLES2VBO vbo;
        // The mode goes in before the upload, which uses it to decide on client memory, GL buffers
        // and keeping a copy.
        vbo.AssignStreamMode(0, kVBOStreamModeDynamic);
        vbo.UploadVertexData(Describe(vertices));
        vbo.UploadIndexData(triangles.data(), (int)triangles.size());
        EXPECT_EQ(c.inGL, vbo.VerticesInGL()) << vertices.size() * sizeof(PosColor) << " bytes";
        // Index 2 is the last of the three rotating buffers. It exists only when the stream lives
        // in GL.
        EXPECT_EQ(c.inGL, vbo.GetVertexBuffer(2) != 0);
        EXPECT_NE(nullptr, vbo.GetCopy()) << "dynamic streams keep their copy";

        GL().glClear(GL_COLOR_BUFFER_BIT);
        vbo.DrawSubmesh(m_Channels, 0, (int)triangles.size(), kVBOTriangles, 0, (int)vertices.size());
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(8, 8));

        // A locked and rewritten stream reaches GL on unlock.
        void* data = nullptr;
        ASSERT_TRUE(vbo.LockVertexStream(0, data));
        // Only the colours change. The positions must survive the lock, or the green quad would
        // not cover the pixel read below.
        for (int v = 0; v < (int)vertices.size(); ++v)
            std::memcpy(static_cast<PosColor*>(data)[v].color, kGreenBytes, 4);
        vbo.UnlockVertexStream(0);
        vbo.DrawSubmesh(m_Channels, 0, (int)triangles.size(), kVBOTriangles, 0, (int)vertices.size());
        EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(8, 8));
    }
}

TEST_F(VBOGLES20MesaTest, MissingChannelsLeaveTheirAttributesOff)
{
    GLES2VBO vbo;
    UploadStaticQuad(vbo, kRedBytes);
    ChannelAssigns withNormals = m_Channels;
    // Binds a channel the mesh does not have. The draw must leave that slot disabled, since an
    // enabled one would have no vertex data to read.
    withNormals.Bind(kShaderChannelNormal, kVertexInputNormal);
    vbo.DrawSubmesh(withNormals, 0, 6, kVBOTriangles, 0, 4);
    const uint32_t enabled = EnabledVertexAttribSlotsGLES20();
    EXPECT_EQ((1u << kVertexInputPosition) | (1u << kVertexInputColor), enabled);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(8, 8));
}

TEST_F(VBOGLES20MesaTest, SlotsFedByNoChannelStayOff)
{
    GLES2VBO vbo;
    UploadStaticQuad(vbo, kRedBytes);
    // A binding read from shader data may name a channel past the six.
    ChannelAssigns channels = m_Channels;
    // Bind accepts the unknown channel number, so it is the draw that has to pass over it without
    // looking it up in the mesh's channel table.
    ASSERT_TRUE(channels.Bind(ShaderChannel(9), kVertexInputTexCoord0));
    vbo.DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
    EXPECT_EQ((1u << kVertexInputPosition) | (1u << kVertexInputColor), EnabledVertexAttribSlotsGLES20());
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(8, 8));
}

TEST_F(VBOGLES20MesaTest, ContextLossForgetsBuffersUntilTheMeshUploadsAgain)
{
    const std::vector<PosColor> vertices = Quads(1, kRedBytes);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    GLES2VBO vbo;
    EXPECT_TRUE(vbo.LacksVertexBuffer());
    vbo.UploadVertexData(Describe(vertices));
    vbo.UploadIndexData(triangles, 6);
    EXPECT_FALSE(vbo.VertexBufferWasLost());
    // Drops the buffer names without an upload, as after a lost context. From here both buffers
    // count as lost.
    vbo.ForgetDeviceBuffers();
    EXPECT_TRUE(vbo.VertexBufferWasLost());
    EXPECT_TRUE(vbo.IndexBufferWasLost());
    vbo.RebuildBuffers();
    EXPECT_TRUE(vbo.VertexBufferWasLost()) << "no copy to rebuild from: the mesh uploads again";
    EXPECT_FALSE(vbo.IndexBufferWasLost()) << "the indices are the mesh's and upload again";
    vbo.UploadVertexData(Describe(vertices));
    EXPECT_FALSE(vbo.VertexBufferWasLost());
    // No second UploadIndexData comes before this draw. After RebuildBuffers the indices are
    // usable again, and only the vertices had to be supplied.
    vbo.DrawSubmesh(m_Channels, 0, 6, kVBOTriangles, 0, 4);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(8, 8));
}

TEST_F(VBOGLES20MesaTest, ChunkReservesWholeKilobytesAndEightVerticesForAnUnknownCount)
{
    // Sizes round up to 1024 bytes. 24 x 10 is 240 and takes one unit, while 24 x 43 is 1032 and
    // takes two. A count of zero is treated as eight, so stride 129 also comes to 1032 and takes
    // two.
    EXPECT_EQ(1024, DynamicChunkVertexBytes(24, 10));
    EXPECT_EQ(1024, DynamicChunkVertexBytes(24, 0)) << "room for 8";
    EXPECT_EQ(2048, DynamicChunkVertexBytes(129, 0));
    EXPECT_EQ(2048, DynamicChunkVertexBytes(24, 43));
}

TEST_F(VBOGLES20MesaTest, ChunksDrawByKindThroughScratchAndRings)
{
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    struct Case
    {
        int kind;
        int vertices;
        int indices;
        GLenum mode;
        int drawn; // -1: no draw
    } const cases[] = {
        {kChunkIndexedTriangles, 4, 6, GL_TRIANGLES, 6},
        {kChunkIndexedTriangles, 4, 0, 0, -1}, // indices promised but none written
        {kChunkStrip, 4, 0, GL_TRIANGLE_STRIP, 4},
        {kChunkQuads, 8, 0, GL_TRIANGLES, 12},
        {kChunkQuads, 6, 0, GL_TRIANGLES, 6}, // a half quad is left out
    };
    for (uint8_t clientMemory : {1, 0})
    {
        GetGfxCaps().clientMemoryVertices = clientMemory;
        GetGfxCaps().clientMemoryIndices = clientMemory;
        // One dynamic VBO then serves the five cases in turn, so each lock also has to replace the
        // state the previous chunk left.
        m_Device.m_Dynamic.reset();
        DynamicVBO& chunk = m_Device.AccessDynamicVBO();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.vertices << " vertices, client memory "
                                            << int(clientMemory));
            void* vertexMemory = nullptr;
            uint16_t* indexMemory = nullptr;
            // Six indices are requested for each kind, but strips and quads get no index memory: a
            // strip draws without any, and quads have theirs generated.
            ASSERT_TRUE(chunk.LockChunk(mask, c.vertices, 6, c.kind, vertexMemory, indexMemory));
            const bool wantsIndices = c.kind != kChunkStrip && c.kind != kChunkQuads;
            EXPECT_EQ(wantsIndices, indexMemory != nullptr);
            // Vertices: one full-target quad in strip order for strips, quad order otherwise.
            std::vector<PosColor> quad = Quads(1, kGreenBytes);
            // A strip zigzags, so the corners go in as 0, 1, 3, 2. In quad order its two triangles
            // would leave part of the square empty.
            if (c.kind == kChunkStrip)
                std::swap(quad[2], quad[3]);
            std::vector<PosColor> written;
            // Whole quads are appended until there are enough vertices. For six vertices the list
            // grows to eight, and the copy below takes the first six.
            while ((int)written.size() < c.vertices)
                written.insert(written.end(), quad.begin(), quad.end());
            std::memcpy(vertexMemory, written.data(), sizeof(PosColor) * c.vertices);
            if (indexMemory != nullptr)
            {
                const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
                std::memcpy(indexMemory, triangles, sizeof(triangles));
            }
            chunk.UnlockChunk(c.vertices, c.indices);
            GL().glClear(GL_COLOR_BUFFER_BIT);
            gDraws.clear();
            chunk.DrawLastChunk(m_Channels);
            if (c.drawn < 0)
            {
                EXPECT_TRUE(gDraws.empty());
                // Dropping a chunk without indices also clears its channel mask, so a caller can
                // tell that there is nothing to draw.
                EXPECT_EQ(0u, chunk.GetLastChunkChannels());
                continue;
            }
            ASSERT_EQ(1u, gDraws.size());
            EXPECT_EQ(c.mode, gDraws[0].mode);
            // Eight vertices are two quads and give 12 indices. Six vertices hold one whole quad
            // and give 6.
            EXPECT_EQ(c.drawn, gDraws[0].count);
            EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(8, 8));
        }
    }
}

TEST_F(VBOGLES20MesaTest, ChunkDrawsNoMoreThanItsLockReserved)
{
    // PosColor is 16 bytes: a lock of 4 vertices reserves 1024 bytes, room for 64.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    struct Case
    {
        int kind;
        int lockedVertices, lockedIndices;
        // What UnlockChunk is told was written, which may exceed the lock. The draw is limited by
        // the reservation, rounded up to whole kilobytes, and not by the vertex count that was
        // asked for.
        int claimedVertices, claimedIndices;
        // 1024 bytes of vertices hold 64, and 1024 bytes of indices hold 512. In the quad case
        // 70000 vertices would be 17500 quads, but the draw stops at 16380, which use 65520
        // vertices and stay within 16-bit indices.
        int drawn; // -1: no draw
    } const cases[] = {
        {kChunkStrip, 4, 0, 1000, 0, 64},
        {kChunkIndexedTriangles, 4, 0, 4, 6, -1},     // no index room was asked for
        {kChunkIndexedTriangles, 4, 6, 4, 5000, 512}, // 6 indices reserve 1024 bytes
        {kChunkQuads, 70000, 0, 70000, 0, 16380 * 6}, // past what 16-bit indices reach
        {kChunkStrip, 4, 0, -5, 0, -1},
    };
    for (uint8_t clientMemory : {1, 0})
    {
        GetGfxCaps().clientMemoryVertices = clientMemory;
        GetGfxCaps().clientMemoryIndices = clientMemory;
        m_Device.m_Dynamic.reset();
        DynamicVBO& chunk = m_Device.AccessDynamicVBO();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", claimed " << c.claimedVertices << "/"
                                            << c.claimedIndices << ", client memory " << int(clientMemory));
            void* vertexMemory = nullptr;
            uint16_t* indexMemory = nullptr;
            ASSERT_TRUE(chunk.LockChunk(mask, c.lockedVertices, c.lockedIndices, c.kind, vertexMemory, indexMemory));
            // The draw may read the whole reservation, so all 512 indices are set to vertex 0 and
            // none points outside the vertices.
            if (indexMemory != nullptr)
                std::memset(indexMemory, 0, 1024);
            chunk.UnlockChunk(c.claimedVertices, c.claimedIndices);
            gDraws.clear();
            chunk.DrawLastChunk(m_Channels);
            if (c.drawn < 0)
            {
                EXPECT_TRUE(gDraws.empty());
                continue;
            }
            ASSERT_EQ(1u, gDraws.size());
            EXPECT_EQ(c.drawn, gDraws[0].count);
        }
    }
    // Checked once after both rounds, because GL keeps an error flag until it is read.
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
}

TEST_F(VBOGLES20MesaTest, InvalidChannelFormatIsLogged)
{
    std::vector<PosColor> vertices = Quads(1, kRedBytes);
    VertexBufferData data = Describe(vertices);
    // Only the colour is damaged. The upload takes the format as given, and the draw reports it
    // when it sets up the attribute.
    data.channels[kShaderChannelColor].format = 7;
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    GLES2VBO vbo;
    vbo.UploadVertexData(data);
    vbo.UploadIndexData(triangles, 6);
    // Capturing starts after the uploads, so the first message looked at comes from the draw.
    LogCapture log;
    vbo.DrawSubmesh(m_Channels, 0, 6, kVBOTriangles, 0, 4);
    // Fatal when empty, because the next line reads the first message.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Vertex channel has invalid type for GLES"));
}
} // namespace
