// 2,000 draws a frame of the ES 2.0 draw benchmark's cube (24 coloured
// vertices, its own world matrix per draw, the same state objects) through the
// threaded device client, against the same frame on the OpenGL ES 2.0 device
// directly on the main thread. Measured is the main thread's time from
// OpenFrame's return to the present's return; the threaded frame also reports
// the bytes its commands take per draw and the worker's time per frame (the
// rate at which it finishes frames, each ended with glFinish).
#include "bench/support/BenchGLTarget.h"
#include "platform/gpu/EAGLContext.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kDrawsPerFrame = 2000;
const int kTargetSize = 16;

struct CubeVertex
{
    float pos[3];
    uint8_t color[4];
};

EAGLContext* gBenchContext = nullptr;

struct ThreadedFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    std::vector<CubeVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> worlds;
    ChannelAssigns channels;
    bool ready = false;

    ThreadedFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "gfx-threaded", kTargetSize))
            return;
        gBenchContext = target.context.get();
        Registered<ScreenSlots>().MainDisplayContext = [] { return gBenchContext; };
        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const float s = 0.05f;
        const int faces[6][4][3] = {
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
            {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
            {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        };
        for (int f = 0; f < 6; ++f)
        {
            for (const auto& corner : faces[f])
                vertices.push_back({{s * corner[0], s * corner[1], s * corner[2]},
                                    {uint8_t(40 * f), uint8_t(255 - 40 * f), 128, 255}});
            const uint16_t b = uint16_t(4 * f);
            for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)})
                indices.push_back(i);
        }
        for (int i = 0; i < kDrawsPerFrame; ++i)
            worlds.push_back(Matrix4x4f::FromTranslation(
                Vector3f(-0.9f + 1.8f * float(i % 40) / 39.0f, -0.9f + 1.8f * float(i / 40) / 49.0f, 0)));
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        channels.Bind(kShaderChannelColor, kVertexInputColor);
        ready = true;
    }
};

ThreadedFixture& Fixture()
{
    static ThreadedFixture* fixture = new ThreadedFixture();
    return *fixture;
}

// The scene's objects on a device: the cube's buffer and the state objects.
struct Scene
{
    VBO* mesh = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;

    Scene(GfxDevice& device, ThreadedFixture& f)
    {
        const Matrix4x4f identity;
        device.AssignProjectionMatrix(identity.GetPtr());
        device.AssignViewMatrix(identity.GetPtr());
        device.AssignViewport(0, 0, kTargetSize, kTargetSize);
        blend = device.MakeBlendState(GfxBlendStateDesc{});
        depth = device.MakeDepthState(GfxDepthStateDesc{});
        raster = device.MakeRasterState(GfxRasterStateDesc{});
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.channels[kShaderChannelColor] = {0, 12, 2, 1};
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(CubeVertex), 0};
        data.data = reinterpret_cast<const uint8_t*>(f.vertices.data());
        data.vertexCount = (int)f.vertices.size();
        data.dataSize = int(f.vertices.size() * sizeof(CubeVertex));
        mesh = device.MakeVBO();
        mesh->UploadVertexData(data);
        mesh->UploadIndexData(f.indices.data(), (int)f.indices.size());
    }

    void Draws(GfxDevice& device, ThreadedFixture& f)
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            device.ApplyBlendState(blend, 0.0f);
            device.ApplyDepthState(depth);
            device.ApplyRasterState(raster);
            device.AssignWorldMatrix(f.worlds[i].GetPtr());
            mesh->DrawSubmesh(f.channels, 0, (int)f.indices.size(), kVBOTriangles, 0, (int)f.vertices.size());
        }
    }

    // The main thread's part of one frame; the wait for the previous present is not in it.
    double Frame(GfxDevice& device, ThreadedFixture& f)
    {
        device.OpenFrame();
        const double start = MonotonicSeconds();
        Draws(device, f);
        device.CloseFrame();
        device.PresentBackBuffer();
        return MonotonicSeconds() - start;
    }
};

void BM_DirectFrame(benchmark::State& state)
{
    ThreadedFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    Scene scene(*f.device, f);
    for (int i = 0; i < 3; ++i)
        scene.Frame(*f.device, f), f.device->WaitForGpuIdle();
    for (auto _ : state)
    {
        state.SetIterationTime(scene.Frame(*f.device, f));
        // The direct device's frame is finished as the worker finishes its frames.
        f.device->WaitForGpuIdle();
    }
    f.device->ReleaseVBO(scene.mesh);
}
BENCHMARK(BM_DirectFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ThreadedClientFrame(benchmark::State& state)
{
    ThreadedFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    GfxDeviceClient* client = QORTA_NEW(GfxDeviceClient, kMemGfxDevice)(true, false, 0, nullptr);
    client->StartWorkerOver(f.device);
    Scene scene(*client, f);

    // Bytes per draw: one frame's draws recorded as a list.
    client->StartDisplayListCapture();
    scene.Draws(*client, f);
    const int recorded = client->GetCurrentQueue().CapacityOrSize();
    GfxDisplayList* list = nullptr;
    client->FinishDisplayListCapture(list);
    if (list != nullptr)
        list->Release();

    for (int i = 0; i < 3; ++i)
        scene.Frame(*client, f), client->WaitForGpuIdle();
    const double begin = MonotonicSeconds();
    for (auto _ : state)
        state.SetIterationTime(scene.Frame(*client, f));
    client->WaitForGpuIdle();
    const double elapsed = MonotonicSeconds() - begin;
    state.counters["bytes per draw"] = double(recorded) / kDrawsPerFrame;
    state.counters["worker ms per frame"] = 1000.0 * elapsed / double(state.iterations());
    client->ReleaseVBO(scene.mesh);
    QORTA_DELETE(client, kMemGfxDevice);
}
BENCHMARK(BM_ThreadedClientFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
