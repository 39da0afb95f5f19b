// Frames drawn through the threaded client on Mesa equal the frames the
// OpenGL ES 2.0 device draws directly, byte for byte: clears, immediate mode,
// a static mesh, a streamed chunk, a display list played after its colour
// property changed, and a frame that switches to a render texture and back.
// The clears and the flat quads are also checked against the colours they
// were given.
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/TargetSwitchFrame.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"
#include "runtime/gfx/PropertySheet.h"

#include <vector>

#if defined(__SANITIZE_THREAD__)
// Mesa's software rasterizer synchronizes its own threads in code the sanitizer
// does not see; its locks are reported when the context moves to the worker.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n";
}
#endif

namespace
{
EAGLContext* gPixelTestContext = nullptr;

struct FrameVertex
{
    float position[3];
    uint8_t color[4];
};

class ThreadedClientPixelsConcurrency : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
        // The worker thread takes the test's context as the display's.
        gPixelTestContext = GetCurrentEAGLContext();
        Registered<ScreenSlots>().MainDisplayContext = [] { return gPixelTestContext; };
    }
    void TearDown() override
    {
        Registered<ScreenSlots>().MainDisplayContext = nullptr;
        ForgetMainDisplayContext(gPixelTestContext);
        Tintwork::CleanupModule();
        GfxDeviceGLES20Test::TearDown();
    }

    static void Quad(GfxDevice& device, float x0, float y0, float x1, float y1, const float* color)
    {
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        device.ImmModeBegin(kPrimitiveQuads);
        for (const float* corner : corners)
        {
            if (color != nullptr)
                device.ImmModeColor(color[0], color[1], color[2], color[3]);
            device.ImmModeVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmModeEnd();
    }

    // One frame through the interface only (each quarter its own draw path and
    // colour); the list part is drawn by the caller.
    void DrawFrame(GfxDevice& device, VBO*& mesh)
    {
        const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
        device.ClearTargets(kGfxClearAll, clear, 1.0f, 0);
        device.ApplyBlendState(device.MakeBlendState(GfxBlendStateDesc{}), 0.0f);
        GfxDepthStateDesc noDepth;
        noDepth.depthFunc = 8;
        noDepth.depthWrite = 0;
        device.ApplyDepthState(device.MakeDepthState(noDepth));
        GfxRasterStateDesc noCull;
        noCull.cullMode = kCullOff;
        device.ApplyRasterState(device.MakeRasterState(noCull));

        device.AssignViewport(0, 0, kSize, kSize);

        // Without a material the fixed-function colour is the constant colour.
        device.ApplyConstantColor(ColorRGBAf(1, 0, 0, 1));
        Quad(device, -1, -1, 0, 0, nullptr); // lower left

        // A static mesh: the upper-left quarter in vertex colours.
        std::vector<FrameVertex> vertices = {{{-1, 0, 0}, {0, 0, 255, 255}},
                                             {{0, 0, 0}, {0, 0, 255, 255}},
                                             {{0, 1, 0}, {255, 255, 0, 255}},
                                             {{-1, 1, 0}, {255, 255, 0, 255}}};
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh = device.MakeVBO();
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.channels[kShaderChannelColor] = {0, 12, 2, 1};
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(FrameVertex), 0};
        data.data = reinterpret_cast<const uint8_t*>(vertices.data());
        data.vertexCount = 4;
        data.dataSize = int(vertices.size() * sizeof(FrameVertex));
        mesh->UploadVertexData(data);
        mesh->UploadIndexData(indices, 6);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        channels.Bind(kShaderChannelColor, kVertexInputColor);
        mesh->DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);

        // A streamed chunk over the lower-right quarter.
        void* chunkVertices = nullptr;
        uint16_t* chunkIndices = nullptr;
        DynamicVBO& dynamic = device.AccessDynamicVBO();
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        if (dynamic.LockChunk(mask, 4, 6, kChunkIndexedTriangles, chunkVertices, chunkIndices))
        {
            FrameVertex* out = static_cast<FrameVertex*>(chunkVertices);
            const FrameVertex corners[4] = {{{0, -1, 0}, {255, 0, 255, 255}},
                                            {{1, -1, 0}, {255, 0, 255, 255}},
                                            {{1, 0, 0}, {255, 0, 255, 255}},
                                            {{0, 0, 0}, {255, 0, 255, 255}}};
            memcpy(out, corners, sizeof(corners));
            memcpy(chunkIndices, indices, sizeof(indices));
            dynamic.UnlockChunk(4, 6);
            device.ApplyConstantColor(ColorRGBAf(1, 0, 1, 1));
            dynamic.DrawLastChunk(channels);
        }
    }

    std::vector<uint8_t> Capture(GfxDevice& device)
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        EXPECT_TRUE(device.CaptureScreenPixels(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }

    static Pixel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(size_t)(y * kSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(ThreadedClientPixelsConcurrency, TheThreadedClientDrawsTheDirectDevicesFrame)
{
    const FastPropertyName listRed("_PixelListRed");
    Tintwork::GlobalPropertySheet()->SetFloatProperty(listRed, 0.0f);
    const float later[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    // Directly: the frame, then the upper-right quad in the colour the list will play with.
    VBO* mesh = nullptr;
    DrawFrame(*m_Device, mesh);
    m_Device->ApplyConstantColor(ColorRGBAf(later[0], later[1], later[2], later[3]));
    Quad(*m_Device, 0, 0, 1, 1, nullptr);
    std::vector<uint8_t> direct = Capture(*m_Device);
    m_Device->ReleaseVBO(mesh);

    const float black[4] = {0, 0, 0, 0};
    m_Device->ClearTargets(kGfxClearAll, black, 1.0f, 0);

    GfxDeviceClient* client = QORTA_NEW(GfxDeviceClient, kMemGfxDevice)(true, false, 0, nullptr);
    client->StartWorkerOver(static_cast<GfxThreadableDevice*>(m_Device));
    DrawFrame(*client, mesh);
    // The list is recorded with red 0 and played after the property became 1.
    GfxPropertyRef color[4] = {{0, listRed.index}, {1, -1}, {1, -1}, {1, -1}};
    client->StartDisplayListCapture();
    client->ApplyConstantColorRecorded(color, nullptr);
    Quad(*client, 0, 0, 1, 1, nullptr);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client->FinishDisplayListCapture(list));
    Tintwork::GlobalPropertySheet()->SetFloatProperty(listRed, later[0]);
    static_cast<ThreadedDisplayList*>(list)->CallOn(*client);
    std::vector<uint8_t> threaded = Capture(*client);
    client->ReleaseVBO(mesh);
    list->Release();
    QORTA_DELETE(client, kMemGfxDevice);

    EXPECT_EQ(direct, threaded);
    // Each quarter in the colour it was drawn with.
    EXPECT_TRUE(PixelNear(At(direct, 4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(At(direct, 12, 4), {255, 0, 255, 255}));
    // The mesh blends blue (bottom, row 8) into yellow (top, row 16): row 12's
    // centre is 4.5 / 8 of the way up.
    EXPECT_TRUE(PixelNear(At(direct, 4, 12), {143, 143, 112, 255}, 1));
    EXPECT_TRUE(PixelNear(At(direct, 12, 12), {255, 255, 255, 255}));
}

TEST_F(ThreadedClientPixelsConcurrency, ATargetSwitchThroughTheClientDrawsTheDirectDevicesFrame)
{
    using namespace targetswitch;
    const Pixels direct = targetswitch::DrawFrame(*m_Device);

    GfxDeviceClient* client = QORTA_NEW(GfxDeviceClient, kMemGfxDevice)(true, false, 0, nullptr);
    client->StartWorkerOver(static_cast<GfxThreadableDevice*>(m_Device));
    const Pixels threaded = targetswitch::DrawFrame(*client);
    QORTA_DELETE(client, kMemGfxDevice);

    EXPECT_EQ(direct.back, threaded.back);
    EXPECT_EQ(direct.texture, threaded.texture);
    EXPECT_TRUE(PixelNear(PixelAt(direct.back, 8, 3), Bytes(kBackQuad)));
    EXPECT_TRUE(PixelNear(PixelAt(direct.back, 8, 12), Bytes(kBackClear), 1));
    EXPECT_TRUE(PixelNear(PixelAt(direct.texture, 3, 8), Bytes(kTextureQuad)));
    EXPECT_TRUE(PixelNear(PixelAt(direct.texture, 12, 8), Bytes(kTextureClear)));
}
} // namespace
