// The OpenGL ES 2.0 device's immediate mode, frames on the shell's
// framebuffer, recovery after a lost context and the context hand-over
// between threads, on Mesa.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/DynamicVBOGLES20.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/gfx/tests/GLDrawRecorder.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

#include <thread>

namespace
{
using GfxDeviceGLES20ImmediateTest = GfxDeviceGLES20Test;

// Gives the corners in order around the edge, which makes one quad in mode 2. The caller opens the
// batch in that mode first and closes it afterwards.
void ImmediateQuad(GfxDevice& device, float x0, float y0, float x1, float y1)
{
    device.ImmModeVertex(x0, y0, 0);
    device.ImmModeVertex(x1, y0, 0);
    device.ImmModeVertex(x1, y1, 0);
    device.ImmModeVertex(x0, y1, 0);
}

TEST_F(GfxDeviceGLES20ImmediateTest, BatchesFlushAtWholePrimitivesAndQuadsDrawWholeQuadsOnly)
{
    // A draw lists its GL mode, its count and whether it is indexed. In mode 0 the first flush
    // comes at 2046 = 682 * 3 vertices, so no triangle is split between two draws; the remaining 4
    // go out as they are and GL ignores the odd one. In mode 2 each whole quad becomes 6 indices:
    // 8 vertices give 12, while 6 vertices hold one quad and give 6.
    struct Case
    {
        int mode;
        int vertices;
        std::vector<GLDrawRecord> draws;
    } const cases[] = {
        {0, 2050, {{GL_TRIANGLES, 2046, false}, {GL_TRIANGLES, 4, false}}},
        {2, 8, {{GL_TRIANGLES, 12, true}}},
        {2, 6, {{GL_TRIANGLES, 6, true}}}, // a half quad is left out
        {3, 4, {{GL_LINES, 4, false}}},
        {1, 5, {{GL_TRIANGLE_STRIP, 5, false}}},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, as the expected list covers the draws of that case alone.
        GLDrawRecorder recorder(GL());
        Device().ImmModeBegin(c.mode);
        for (int v = 0; v < c.vertices; ++v)
            Device().ImmModeVertex(float(v % 2), float(v % 3) * 0.5f, 0);
        Device().ImmModeEnd();
        const std::vector<GLDrawRecord>& draws = GLDrawRecorder::Draws();
        // This has to be fatal: the loop below indexes the expected draws by the recorded count.
        ASSERT_EQ(c.draws.size(), draws.size()) << "mode " << c.mode << ", " << c.vertices << " vertices";
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(c.draws[i].mode, draws[i].mode) << "mode " << c.mode;
            EXPECT_EQ(c.draws[i].count, draws[i].count) << "mode " << c.mode << ", " << c.vertices << " vertices";
            EXPECT_EQ(c.draws[i].indexed, draws[i].indexed);
        }
        // A slot left enabled would make a later draw fetch from an array it never set up.
        EXPECT_EQ(0u, EnabledVertexAttribSlotsGLES20());
    }
    // GL keeps an error until it is asked for, so one query after the loop covers all the cases.
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
}

TEST_F(GfxDeviceGLES20ImmediateTest, ColoursSaturateToBytesAndDrawWithTheirVertices)
{
    Clear(0, 0, 0, 1);
    Device().ImmModeBegin(2);
    // The colour is set before the vertices that take it. 1.5 is clamped to 255 and -0.2 to 0,
    // while 0.5 * 255 = 127.5 may land on 127 or 128, which the tolerance of 1 lets through.
    Device().ImmModeColor(1.5f, -0.2f, 0.5f, 1.0f);
    ImmediateQuad(Device(), -1, -1, 1, 1);
    Device().ImmModeEnd();
    EXPECT_TRUE(PixelNear(ReadPixel(8, 8), {255, 0, 127, 255}, 1));

    // Unit 8 does not exist: logged, and the coordinates stay as they were.
    LogCapture log;
    Device().ImmModeTexCoord(8, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Invalid unit for texcoord"));
    for (const auto& coord : Device().m_VertexBuffers.current.texCoords)
        EXPECT_EQ(0.0f, coord[0]);
    // Unit 7 is the last valid one, so this pairs with unit 8 above to pin the limit from both
    // sides.
    Device().ImmModeTexCoord(7, 0.25f, 0.5f, 1.0f);
    EXPECT_EQ(0.25f, Device().m_VertexBuffers.current.texCoords[7][0]);
}

TEST_F(GfxDeviceGLES20ImmediateTest, MeshesDrawThroughMadeVBOsAndTheDynamicBufferIsTheDevicesOwn)
{
    VBO* vbo = Device().MakeVBO();
    ASSERT_NE(nullptr, vbo);
    // Two calls must give the same address: the device keeps one dynamic buffer and does not make
    // one per call.
    EXPECT_EQ(&Device().AccessDynamicVBO(), &Device().AccessDynamicVBO());
    EXPECT_EQ(nullptr, Device().MakeGpuSkinningInfo());
    Device().ReleaseVBO(vbo);
    // Releasing null has to be accepted; the check is simply that the call returns.
    Device().ReleaseVBO(nullptr);
}

// The shell's drawable as the back buffer, with frames opened and closed on
// it, and the main display's context given to the device's bridge.
class GfxDeviceGLES20FrameTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the GL calls below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // Kept in a static so that the captureless lambda can reach it, and so that the hand-over
        // test can compare it on both threads.
        sContext = GetCurrentEAGLContext();
        Registered<ScreenSlots>().MainDisplayContext = [] { return sContext; };
        GL().glGenRenderbuffers(2, m_Renderbuffers);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kSize, kSize);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        // One packed buffer serves depth and stencil, which is why m_Renderbuffers[1] is attached
        // at both points below.
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
        GL().glGenFramebuffers(1, &m_ShellFramebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, m_ShellFramebuffer);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        m_Color = CreateShellColorSurface(nullptr, 0, m_Renderbuffers[0], kSize, kSize, true, 1, true);
        m_Depth = CreateShellDepthSurface(nullptr, 0, m_Renderbuffers[1], kSize, kSize, true, 1, true);
        // The framebuffer is tied to the colour surface before that surface becomes the back
        // buffer.
        RegisterShellFramebuffer(m_Color, nullptr, m_ShellFramebuffer);
        SetShellBackBufferAndClear(m_Color, m_Depth);
    }
    void TearDown() override
    {
        // m_Color stays null when SetUp stopped early; then none of these GL objects were made and
        // GL is left alone.
        if (m_Color != nullptr)
        {
            // The surfaces go before the framebuffer and renderbuffers they were built on. The
            // base TearDown comes last because the deletions still need the device's GL table and
            // context.
            DeleteShellSurface(m_Color);
            DeleteShellSurface(m_Depth);
            GL().glDeleteFramebuffers(1, &m_ShellFramebuffer);
            GL().glDeleteRenderbuffers(2, m_Renderbuffers);
        }
        Registered<ScreenSlots>().MainDisplayContext = nullptr;
        ResetMainDisplayContextBridge();
        GfxDeviceGLES20Test::TearDown();
    }

    // One frame: opened (the back buffer is cleared), a mesh and an immediate
    // quad drawn, closed; the frame's pixels.
    std::vector<uint8_t> Frame(VBO& mesh)
    {
        Device().OpenFrame();
        EXPECT_TRUE(Device().HasOpenFrame());
        // Blue should not survive: the mesh covers the left half in red and the immediate quad the
        // right half in green. A draw that fails to appear shows up as blue.
        Clear(0, 0, 1, 1);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        channels.Bind(kShaderChannelColor, kVertexInputColor);
        mesh.DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
        Device().ImmModeBegin(2);
        Device().ImmModeColor(0, 1, 0, 1);
        ImmediateQuad(Device(), 0, -1, 1, 1);
        Device().ImmModeEnd();
        // Four bytes per pixel, starting as zeros, so a failed capture cannot pass for a drawn
        // frame.
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // The pixels are read while the frame is still open, before CloseFrame ends it.
        EXPECT_TRUE(Device().CaptureScreenPixels(0, 0, kSize, kSize, pixels.data()));
        Device().CloseFrame();
        EXPECT_FALSE(Device().HasOpenFrame());
        return pixels;
    }

    // A red quad over the left half, position and colour in one stream.
    void UploadMesh(VBO& mesh)
    {
        struct Vertex
        {
            float pos[3];
            uint8_t color[4];
        };
        static const Vertex vertices[4] = {{{-1, -1, 0}, {255, 0, 0, 255}},
                                           {{0, -1, 0}, {255, 0, 0, 255}},
                                           {{0, 1, 0}, {255, 0, 0, 255}},
                                           {{-1, 1, 0}, {255, 0, 0, 255}}};
        // Both triangles share the diagonal from corner 0 to corner 2.
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        // The colour starts at byte 12, right after three 4-byte floats, and adds 4 bytes, so
        // sizeof(Vertex) gives a stride of 16.
        data.channels[kShaderChannelColor] = {0, 12, 2, 1};
        // The mask names both channels because they are interleaved in this one stream.
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(Vertex), 0};
        data.data = reinterpret_cast<const uint8_t*>(vertices);
        data.vertexCount = 4;
        data.dataSize = sizeof(vertices);
        mesh.UploadVertexData(data);
        mesh.UploadIndexData(indices, 6);
    }

    // Copies the four bytes out, which avoids an unaligned read through a cast pointer. Rows are
    // kSize pixels long, so the pixel starts at byte (y * kSize + x) * 4.
    static uint32_t PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        uint32_t value;
        std::memcpy(&value, &pixels[(size_t(y) * kSize + x) * 4], 4);
        return value;
    }

    static EAGLContext* sContext;
    GLuint m_Renderbuffers[2] = {};
    GLuint m_ShellFramebuffer = 0;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};
EAGLContext* GfxDeviceGLES20FrameTest::sContext = nullptr;

TEST_F(GfxDeviceGLES20FrameTest, AFrameAfterAContextLossHasTheSamePixels)
{
    VBO* mesh = Device().MakeVBO();
    UploadMesh(*mesh);
    const std::vector<uint8_t> before = Frame(*mesh);
    // These are RGBA bytes read as a little-endian word: FF 00 00 FF becomes 0xFF0000FF, with
    // alpha in the top byte and red in the lowest.
    const uint32_t red = 0xFF0000FF, green = 0xFF00FF00;
    EXPECT_EQ(red, PixelAt(before, 2, 8));
    EXPECT_EQ(green, PixelAt(before, 12, 8));

    // Counts the upload below, so the later check for 1 proves that the mesh reported its buffer
    // as lost.
    int reuploads = 0;
    // The slot gets an empty callback for the length of the reset, as this test makes no textures
    // to upload. The slots are emptied again straight after it.
    Registered<GraphicsResourceSlots>().ReuploadAllTextures = [] {};
    Device().ResetAfterContextLoss();
    Registered<GraphicsResourceSlots>() = {};
    // What a real loss asks of the mesh and the shell: the mesh uploads again,
    // the shell makes its framebuffer known again.
    if (mesh->VertexBufferWasLost())
    {
        UploadMesh(*mesh);
        ++reuploads;
    }
    RegisterShellFramebuffer(m_Color, nullptr, m_ShellFramebuffer);
    EXPECT_EQ(1, reuploads);
    // Compares every byte of the two frames, not just the two sampled pixels.
    EXPECT_EQ(before, Frame(*mesh));
    Device().ReleaseVBO(mesh);
}

TEST_F(GfxDeviceGLES20FrameTest, RecoveryInvalidatesAndSucceeds)
{
    EXPECT_TRUE(Device().IsDeviceUsable());
    EXPECT_TRUE(Device().RecoverInvalidState());
}

using GfxDeviceGLES20HandOverConcurrency = GfxDeviceGLES20FrameTest;

TEST_F(GfxDeviceGLES20HandOverConcurrency, ASecondThreadDrawsTheSameFrameAfterTheContextHandOver)
{
    VBO* mesh = Device().MakeVBO();
    UploadMesh(*mesh);
    const std::vector<uint8_t> onMain = Frame(*mesh);

    // A context may be current on only one thread at a time, so the main thread lets go before the
    // worker takes it.
    Device().ReleaseContextOnThread();
    EXPECT_EQ(nullptr, GetCurrentEAGLContext());
    // Stays empty if the worker does not get the context, and the comparison at the end then fails
    // instead of the worker drawing without one.
    std::vector<uint8_t> onWorker;
    std::thread worker([&] {
        Device().AcquireContextOnThread();
        if (GetCurrentEAGLContext() == sContext)
            onWorker = Frame(*mesh);
        // Released before the thread ends, so that the main thread can take the context back.
        Device().ReleaseContextOnThread();
    });
    // The join orders the worker's release before the main thread's acquire, and makes onWorker
    // readable here without a lock.
    worker.join();
    Device().AcquireContextOnThread();
    EXPECT_EQ(sContext, GetCurrentEAGLContext());
    EXPECT_EQ(onMain, onWorker);
    Device().ReleaseVBO(mesh);
}
} // namespace
