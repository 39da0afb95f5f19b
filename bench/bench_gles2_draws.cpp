// 2,000 draws a frame of one small static mesh (a cube of 24 coloured
// vertices) into a 16 x 16 target, each with its own world matrix and the
// same state objects, through the OpenGL ES 2.0 device (AssignWorldMatrix and
// VBO::DrawSubmesh), against the same draws as plain GL on the same Mesa
// context: one program (the one the device draws with, so both pay the same
// shading), per draw glUniformMatrix4fv of the MVP and glDrawElements on the
// same buffers. Both frames end with glFinish. The
// device's frame also reports its GL calls per draw and its allocations per
// frame after warm-up; the ratio to hold is the one of the two frames timed in
// turn in one run, which both see under the same load.
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/gles/VBOGLES20.h"

#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kDrawsPerFrame = 2000;
const int kTargetSize = 16;

const char* const kVertexShader = "uniform mat4 mvp; attribute vec3 pos; attribute vec4 col;\n"
                                  "varying lowp vec4 c;\n"
                                  "void main() { c = col; gl_Position = mvp * vec4(pos, 1.0); }\n";
const char* const kFragmentShader = "varying lowp vec4 c; void main() { gl_FragColor = c; }\n";

struct CubeVertex
{
    float pos[3];
    uint8_t color[4];
};

// Four vertices per face, each face its own colour.
void MakeCube(std::vector<CubeVertex>& vertices, std::vector<uint16_t>& indices)
{
    const float s = 0.05f;
    const int faces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    for (int f = 0; f < 6; ++f)
    {
        const uint8_t color[4] = {uint8_t(40 * f), uint8_t(255 - 40 * f), uint8_t(128), 255};
        for (const auto& corner : faces[f])
            vertices.push_back({{s * corner[0], s * corner[1], s * corner[2]}, {color[0], color[1], color[2], color[3]}});
        const uint16_t b = uint16_t(4 * f);
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)})
            indices.push_back(i);
    }
}

struct DrawFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    VBO* mesh = nullptr;
    ChannelAssigns channels;
    std::vector<CubeVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> worlds;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    bool ready = false;

    DrawFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "gles2", kTargetSize))
            return;

        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);
        blend = device->MakeBlendState(GfxBlendStateDesc{});
        depth = device->MakeDepthState(GfxDepthStateDesc{});
        raster = device->MakeRasterState(GfxRasterStateDesc{});

        MakeCube(vertices, indices);
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.channels[kShaderChannelColor] = {0, 12, 2, 1};
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(CubeVertex), 0};
        data.data = reinterpret_cast<const uint8_t*>(vertices.data());
        data.vertexCount = (int)vertices.size();
        data.dataSize = int(vertices.size() * sizeof(CubeVertex));
        mesh = device->MakeVBO();
        mesh->UploadVertexData(data);
        mesh->UploadIndexData(indices.data(), (int)indices.size());
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        channels.Bind(kShaderChannelColor, kVertexInputColor);

        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            worlds.push_back(Matrix4x4f::FromTranslation(
                Vector3f(-0.9f + 1.8f * float(i % 40) / 39.0f, -0.9f + 1.8f * float(i / 40) / 49.0f, 0)));
        }

        rawProgram = LinkBenchPositionColourProgram(kVertexShader, kFragmentShader);
        rawMVP = rawProgram != 0 ? GL().glGetUniformLocation(rawProgram, "mvp") : -1;
        ready = rawProgram != 0 && rawMVP >= 0;
    }

    void EngineFrame()
    {
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            device->ApplyBlendState(blend, 0.0f);
            device->ApplyDepthState(depth);
            device->ApplyRasterState(raster);
            device->AssignWorldMatrix(worlds[i].GetPtr());
            mesh->DrawSubmesh(channels, 0, (int)indices.size(), kVBOTriangles, 0, (int)vertices.size());
        }
        GL().glFinish();
    }

    // The device's program after its frames: plain GL then draws with the same shading.
    void TakeDeviceProgram() { TakeDeviceMVPProgram(rawProgram, rawMVP); }

    void RawFrame()
    {
        // The state the engine's objects stand for, set once.
        GL().glUseProgram(rawProgram);
        GL().glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLES2VBO*>(mesh)->GetVertexBuffer(0));
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLES2VBO*>(mesh)->GetIndexBuffer());
        GL().glEnableVertexAttribArray(0);
        GL().glEnableVertexAttribArray(1);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CubeVertex), nullptr);
        GL().glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CubeVertex), (const void*)12);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            // Projection and view are identity: the MVP is the world matrix.
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, worlds[i].GetPtr());
            GL().glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, nullptr);
        }
        GL().glFinish();
    }

    // Between a plain frame and a device frame: the device forgets what it
    // had set, so that it sets its program, buffers and states again.
    void ForgetDeviceState()
    {
        GL().glUseProgram(0);
        device->InvalidateState();
    }
};

DrawFixture& Fixture()
{
    static DrawFixture* fixture = new DrawFixture();
    return *fixture;
}

void BM_DeviceDraws(benchmark::State& state)
{
    DrawFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); });
    {
        GLCountingProxy proxy(GL());
        f.EngineFrame();
        state.counters["GL calls per draw"] = double(proxy.TotalCalls() - 1) / kDrawsPerFrame;
        state.counters["buffers made per frame"] = proxy.Calls(kGLFunction_glGenBuffers);
    }
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per frame", 1, [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);

// The fixture after one device frame, its program taken for the plain
// frames; null (the benchmark skipped) without a context.
DrawFixture* FixtureWithDeviceProgram(benchmark::State& state)
{
    DrawFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return nullptr;
    }
    f.device->InvalidateState();
    f.EngineFrame();
    f.TakeDeviceProgram();
    return &f;
}

void BM_RawDraws(benchmark::State& state)
{
    DrawFixture* fixture = FixtureWithDeviceProgram(state);
    if (fixture == nullptr)
        return;
    DrawFixture& f = *fixture;
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, kDrawsPerFrame, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawDraws)->Unit(benchmark::kMillisecond);

void BM_DeviceAgainstRawInTurn(benchmark::State& state)
{
    DrawFixture* fixture = FixtureWithDeviceProgram(state);
    if (fixture == nullptr)
        return;
    DrawFixture& f = *fixture;
    // The plain frame draws with the state the device's frame before it left.
    const auto rawFrame = [&f] {
        f.RawFrame();
        f.ForgetDeviceState();
    };
    BenchWarmUp([&f, &rawFrame] {
        f.EngineFrame();
        rawFrame();
    });
    RunPairedFrames<true>(state, "device", [&f] { f.EngineFrame(); }, rawFrame);
    state.SetItemsProcessed(state.iterations() * 2 * kDrawsPerFrame);
}
BENCHMARK(BM_DeviceAgainstRawInTurn)->Unit(benchmark::kMillisecond);
} // namespace
