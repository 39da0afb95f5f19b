// 2,000 draws a frame of one small static mesh (a cube of 24 coloured
// vertices) into a 16 x 16 target, each with its own world matrix and the
// same state objects, through the OpenGL ES 3.0 device (AssignWorldMatrix and
// VBO::DrawSubmesh; the generated program takes its matrices in a uniform
// block), against the same draws as plain OpenGL ES 3.0 on the same Mesa
// context: one program, per draw glUniformMatrix4fv of the MVP and
// glDrawElements on the same buffers. Both frames end with glFinish. The
// device's frame also reports its GL calls per draw, the buffers it makes and
// its allocations per frame after warm-up.
// Two more plain frames feed the matrix through a uniform block as the device
// feeds its generated program's (the block's buffer bound at its binding point
// and re-specified whole with the new matrix): one with the plain program, one
// with the very program the device draws with. Between them and the device's
// frame lies only the device's own work; the first two frames show what the
// driver takes for the block path and for the generated program.
// The ratio to hold (device over plain, at most 1.15) comes from the device's
// frame and the plain one timed in turn, processor time of the whole process
// (Mesa's rasterizer threads too): both see the same load on a shared machine.
// Two more pairs split it: the device's frame against the plain frame with its
// own program (what lies between is the device's work), and that plain frame
// against the plain one (no engine code runs in either: the driver's share,
// for the generated program fed through its block).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchGLTarget.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/GfxDeviceGLES30.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const int kDrawsPerFrame = 2000;
const int kTargetSize = 16;

const char* const kVertexShader = "#version 300 es\nuniform mat4 mvp; in vec3 pos; in vec4 col;\n"
                                  "out lowp vec4 c;\n"
                                  "void main() { c = col; gl_Position = mvp * vec4(pos, 1.0); }\n";
const char* const kBlockVertexShader = "#version 300 es\nuniform PerDraw { highp mat4 mvp; }; in vec3 pos;\n"
                                       "in vec4 col; out lowp vec4 c;\n"
                                       "void main() { c = col; gl_Position = mvp * vec4(pos, 1.0); }\n";
const char* const kFragmentShader =
    "#version 300 es\nin lowp vec4 c; out lowp vec4 color; void main() { color = c; }\n";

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
    GfxDeviceGLES30* device = nullptr;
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
    GLuint blockProgram = 0;
    // The device's generated program, its block's binding point and its inputs.
    GLuint deviceProgram = 0;
    GLuint deviceBlockBinding = 0;
    GLint devicePosition = -1;
    GLint deviceColor = -1;
    bool deviceProgramReady = false;
    bool deviceProgramChecked = false;
    bool deviceProgramDrawsAlike = false;
    GLuint blockBuffer = 0;
    bool ready = false;
    bool blockReady = false;
    // The depth, cull and blend state the device's state objects leave in GL,
    // read after a device frame: the plain frames draw under the same tests.
    GLint deviceDepthTest = 0, deviceDepthFunc = GL_LESS, deviceDepthMask = 0;
    GLint deviceCull = 0, deviceCullMode = GL_BACK, deviceBlend = 0;

    DrawFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES3, "gles3", kTargetSize))
            return;

        device = QORTA_NEW(GfxDeviceGLES30, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);
        device->ApplyConstantColor(ColorRGBAf(1, 1, 1, 1));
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

        blockProgram = LinkBenchPositionColourProgram(kBlockVertexShader, kFragmentShader);
        const GLuint blockIndex =
            blockProgram != 0 ? GL().glGetUniformBlockIndex(blockProgram, "PerDraw") : GL_INVALID_INDEX;
        if (blockIndex != GL_INVALID_INDEX && GL().glBindBufferBase != nullptr)
        {
            GL().glUniformBlockBinding(blockProgram, blockIndex, 0);
            GL().glGenBuffers(1, &blockBuffer);
            GL().glBindBuffer(GL_UNIFORM_BUFFER, blockBuffer);
            GL().glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
            blockReady = ready;
        }
        if (ready)
        {
            EngineFrame();
            GL().glGetIntegerv(GL_DEPTH_TEST, &deviceDepthTest);
            GL().glGetIntegerv(GL_DEPTH_FUNC, &deviceDepthFunc);
            GL().glGetIntegerv(GL_DEPTH_WRITEMASK, &deviceDepthMask);
            GL().glGetIntegerv(GL_CULL_FACE, &deviceCull);
            GL().glGetIntegerv(GL_CULL_FACE_MODE, &deviceCullMode);
            GL().glGetIntegerv(GL_BLEND, &deviceBlend);
            device->InvalidateState();
        }
    }

    // Kept out of line, so that a profile can collect exactly the frames.
    __attribute__((noinline)) void EngineFrame()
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

    // The state the engine's objects stand for, set once a frame (the device
    // forgets its own at the end of every plain frame and sets it again).
    void BindRawState(GLuint program, GLuint position = 0, GLuint color = 1)
    {
        const auto enable = [](GLenum capability, GLint on) {
            if (on != 0)
                GL().glEnable(capability);
            else
                GL().glDisable(capability);
        };
        enable(GL_DEPTH_TEST, deviceDepthTest);
        GL().glDepthFunc(GLenum(deviceDepthFunc));
        GL().glDepthMask(deviceDepthMask != 0 ? GL_TRUE : GL_FALSE);
        enable(GL_CULL_FACE, deviceCull);
        GL().glCullFace(GLenum(deviceCullMode));
        enable(GL_BLEND, deviceBlend);
        GL().glUseProgram(program);
        const GLES3VBO& vbo = *static_cast<GLES3VBO*>(mesh);
        GL().glBindBuffer(GL_ARRAY_BUFFER, vbo.GetGLStream(0).buffers[vbo.GetGLStream(0).current]->GetName());
        GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo.GetIndexBuffer()->GetName());
        GL().glEnableVertexAttribArray(position);
        GL().glEnableVertexAttribArray(color);
        GL().glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, sizeof(CubeVertex), nullptr);
        GL().glVertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CubeVertex), (const void*)12);
    }

    void EndRawFrame()
    {
        GL().glFinish();
        // The engine's draws start from no program of their own.
        GL().glUseProgram(0);
        device->InvalidateState();
    }

    void RawFrame()
    {
        BindRawState(rawProgram);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            // Projection and view are identity: the MVP is the world matrix.
            GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, worlds[i].GetPtr());
            GL().glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, nullptr);
        }
        EndRawFrame();
    }

    // After a device frame: the program it drew with, when its matrices are
    // one 64-byte block (the MVP) and it reads the cube's two inputs.
    bool TakeDeviceProgram()
    {
        GLint current = 0;
        GL().glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        auto blockParameter = reinterpret_cast<PFNGLGETACTIVEUNIFORMBLOCKIVPROC>(
            LookupGLEntryPoint("glGetActiveUniformBlockiv"));
        if (current == 0 || blockParameter == nullptr)
            return false;
        const GLuint program = GLuint(current);
        const GLuint index = GL().glGetUniformBlockIndex(program, "_ffTransform");
        if (index == GL_INVALID_INDEX)
            return false;
        GLint bytes = 0, binding = -1;
        blockParameter(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &bytes);
        blockParameter(program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
        devicePosition = GL().glGetAttribLocation(program, "_glesVertex");
        deviceColor = GL().glGetAttribLocation(program, "_glesColor");
        if (bytes != 64 || binding < 0 || devicePosition < 0 || deviceColor < 0)
            return false;
        deviceProgram = program;
        deviceBlockBinding = GLuint(binding);
        return true;
    }

    // The target's pixels after `frame` drew into it cleared.
    std::vector<uint8_t> TargetAfter(void (DrawFixture::*frame)())
    {
        device->InvalidateState();
        GL().glDepthMask(GL_TRUE);
        GL().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GL().glClearColor(0, 0, 0, 0);
        GL().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (this->*frame)();
        std::vector<uint8_t> pixels(size_t(kTargetSize) * kTargetSize * 4);
        GL().glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->InvalidateState();
        return pixels;
    }

    void RawBlockFrame() { BlockFrame(blockProgram, 0, 0, 1); }
    void RawDeviceProgramFrame()
    {
        BlockFrame(deviceProgram, deviceBlockBinding, GLuint(devicePosition), GLuint(deviceColor));
    }

    void BlockFrame(GLuint program, GLuint binding, GLuint position, GLuint color)
    {
        BindRawState(program, position, color);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            GL().glBindBufferBase(GL_UNIFORM_BUFFER, binding, blockBuffer);
            GL().glBufferData(GL_UNIFORM_BUFFER, 64, worlds[i].GetPtr(), GL_DYNAMIC_DRAW);
            GL().glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, nullptr);
        }
        EndRawFrame();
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
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    f.device->InvalidateState();
    BenchWarmUp([&f] {
        f.EngineFrame();
        DataBufferManagerGLES30::Instance().AdvanceFrame();
    });
    {
        GLCountingProxy proxy(GL());
        f.EngineFrame();
        state.counters["GL calls per draw"] = double(proxy.TotalCalls() - 1) / kDrawsPerFrame;
        state.counters["buffers made per frame"] = proxy.Calls(kGLFunction_glGenBuffers);
        for (int function = 0; function < kGLFunctionCount; ++function)
            if (proxy.Calls(GLFunctionIndex(function)) >= kDrawsPerFrame)
                state.counters[GetGLFunctionName(function)] =
                    double(proxy.Calls(GLFunctionIndex(function))) / kDrawsPerFrame;
    }
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per frame", 1, [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);

// The plain frames: `frame` run when `ready`, else the benchmark skipped.
void RunPlainFrames(benchmark::State& state, bool ready, void (DrawFixture::*frame)())
{
    if (!ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context (with uniform blocks)");
        return;
    }
    DrawFixture& f = Fixture();
    BenchWarmUp([&f, frame] { (f.*frame)(); });
    BenchTimedRuns(state, kDrawsPerFrame, [&f, frame] { (f.*frame)(); });
}

void BM_RawDraws(benchmark::State& state)
{
    RunPlainFrames(state, Fixture().ready, &DrawFixture::RawFrame);
}
BENCHMARK(BM_RawDraws)->Unit(benchmark::kMillisecond);

void BM_RawBlockDraws(benchmark::State& state)
{
    RunPlainFrames(state, Fixture().blockReady, &DrawFixture::RawBlockFrame);
}
BENCHMARK(BM_RawBlockDraws)->Unit(benchmark::kMillisecond);

// The device's program for the plain frames, taken once from a device frame;
// false (the benchmark skipped with why) when there is none or the plain
// frame with it would not leave the very image the device's frame leaves.
bool DeviceProgramForPlainFrames(benchmark::State& state)
{
    DrawFixture& f = Fixture();
    if (f.ready && f.blockReady && !f.deviceProgramChecked)
    {
        f.deviceProgramChecked = true;
        f.device->InvalidateState();
        f.EngineFrame();
        f.deviceProgramReady = f.TakeDeviceProgram();
        f.EndRawFrame();
        f.deviceProgramDrawsAlike = f.deviceProgramReady && f.TargetAfter(&DrawFixture::EngineFrame) ==
                                                                 f.TargetAfter(&DrawFixture::RawDeviceProgramFrame);
    }
    if (!f.deviceProgramReady)
        state.SkipWithError("no OpenGL ES 3.0 context (with uniform blocks) or no device program to take");
    else if (!f.deviceProgramDrawsAlike)
        state.SkipWithError("the plain frame with the device's program draws another image");
    return f.deviceProgramReady && f.deviceProgramDrawsAlike;
}

void BM_RawDeviceProgramDraws(benchmark::State& state)
{
    if (DeviceProgramForPlainFrames(state))
        RunPlainFrames(state, true, &DrawFixture::RawDeviceProgramFrame);
}
BENCHMARK(BM_RawDeviceProgramDraws)->Unit(benchmark::kMillisecond);

// `frame` and `plainFrame` timed in turn, when `ready`; `name` labels the first.
void RunFramesInTurn(benchmark::State& state, bool ready, const char* name, void (DrawFixture::*frame)(),
                     void (DrawFixture::*plainFrame)())
{
    if (!ready)
        return;
    DrawFixture& f = Fixture();
    f.device->InvalidateState();
    BenchWarmUp([&f, frame, plainFrame] {
        (f.*frame)();
        (f.*plainFrame)();
    });
    RunPairedFrames<true>(state, name, [&f, frame] { (f.*frame)(); }, [&f, plainFrame] { (f.*plainFrame)(); });
    state.SetItemsProcessed(state.iterations() * 2 * kDrawsPerFrame);
}

void BM_DeviceAgainstRawInTurn(benchmark::State& state)
{
    const bool ready = Fixture().ready;
    if (!ready)
        state.SkipWithError("no OpenGL ES 3.0 context");
    RunFramesInTurn(state, ready, "device", &DrawFixture::EngineFrame, &DrawFixture::RawFrame);
}
BENCHMARK(BM_DeviceAgainstRawInTurn)->Unit(benchmark::kMillisecond);

// The device's frame against the plain frame with the device's own program,
// its block fed as the device feeds it: what lies between is the device's work.
void BM_DeviceAgainstItsProgramInTurn(benchmark::State& state)
{
    RunFramesInTurn(state, DeviceProgramForPlainFrames(state), "device", &DrawFixture::EngineFrame,
                    &DrawFixture::RawDeviceProgramFrame);
}
BENCHMARK(BM_DeviceAgainstItsProgramInTurn)->Unit(benchmark::kMillisecond);

// The plain frame with the device's program, its block fed as the device
// feeds it, against the plain frame with uniforms: no engine code runs in
// either, so what lies between is the driver's, for the generated program
// and its block.
void BM_ItsProgramAgainstRawInTurn(benchmark::State& state)
{
    RunFramesInTurn(state, DeviceProgramForPlainFrames(state), "its program", &DrawFixture::RawDeviceProgramFrame,
                    &DrawFixture::RawFrame);
}
BENCHMARK(BM_ItsProgramAgainstRawInTurn)->Unit(benchmark::kMillisecond);
} // namespace
