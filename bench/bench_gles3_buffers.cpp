// OpenGL ES 3.0 streaming data and texture upload on a Mesa ES 3.0 context.
// A frame of 200 streaming writes through the buffer pool (acquire a
// dynamic vertex buffer of 4-16 KB, Upload, MarkUsed, Release; the frame then
// closes) against glBufferSubData of the same bytes into 200 buffers made
// once; the pool's frame also reports its glGenBuffers calls after warm-up.
// Since a buffer drawn from waits two closed frames before reuse, the pool
// cycles through three sets of buffers; the same writes rotating over three
// sets made once show what the pool's bookkeeping itself costs.
// UploadTexture2DGLES30 of a 1024 x 1024 RGBA32 mip chain against
// glTexImage2D of the same levels.
#include "platform/gpu/EAGLContext.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/TextureUploadGLES30.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const int kWritesPerFrame = 200;
const int kTextureSide = 1024;

// Binds through GL and remembers the name per unit, as the device does.
class BenchBindingDevice : public GfxDeviceNull
{
public:
    void BindTexture(int, int unit, int, int textureID, int, float) override
    {
        const GLuint name = GLuint(TextureIdMap::Find(textureID));
        if (bound[unit] == name)
            return;
        SelectActiveTextureUnit(unit);
        GL().glBindTexture(GL_TEXTURE_2D, name);
        bound[unit] = name;
    }
    GLuint bound[32] = {};
};

struct Gles3Bench
{
    std::unique_ptr<EAGLContext> context;
    GLFunctions functions{};
    std::unique_ptr<DeviceStateGLES> state;
    BenchBindingDevice device;
    std::vector<uint8_t> bytes;

    Gles3Bench()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        if (!context || !SetCurrentEAGLContext(context.get()))
        {
            context.reset();
            return;
        }
        LoadGLFunctions(functions);
        SetActiveGLFunctions(&functions);
        GetGfxCaps().ResetToDefaults();
        TextureIdMap::Initialize();
        state = std::make_unique<DeviceStateGLES>();
        SetRenderThreadGfxDevice(&device);
        bytes.resize(16384);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 31 + 7);
    }
    static int WriteSize(int write) { return 4096 + (write * 1237) % 12289; }
};

Gles3Bench& Bench()
{
    static Gles3Bench bench;
    return bench;
}

void PoolFrame(DataBufferManagerGLES30& pool, const uint8_t* data)
{
    for (int write = 0; write < kWritesPerFrame; ++write)
    {
        const int size = Gles3Bench::WriteSize(write);
        DataBufferGLES30* buffer = pool.AcquireBuffer(size, kDataBufferVertexDynamic);
        buffer->Upload(0, size, data);
        buffer->MarkUsed();
        buffer->Release();
    }
    pool.AdvanceFrame();
}

void BM_PoolStreamingFrame(benchmark::State& state)
{
    Gles3Bench& bench = Bench();
    if (!bench.context)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    DataBufferManagerGLES30 pool;
    for (int frame = 0; frame < 4; ++frame)
        PoolFrame(pool, bench.bytes.data());
    for (auto _ : state)
        PoolFrame(pool, bench.bytes.data());
    GLCountingProxy proxy(bench.functions);
    PoolFrame(pool, bench.bytes.data());
    state.counters["buffers made per frame"] = proxy.Calls(kGLFunction_glGenBuffers);
    pool.ForgetAll(); // the context outlives the pool here, but the names are dropped with it anyway
}
BENCHMARK(BM_PoolStreamingFrame)->Unit(benchmark::kMicrosecond);

// sets: 1 writes the same 200 buffers every frame; 3 rotates over three
// sets, the buffers the pool cycles through while each waits two frames.
void RawStreamingFrames(benchmark::State& state, int sets)
{
    Gles3Bench& bench = Bench();
    if (!bench.context)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    std::vector<GLuint> names(size_t(kWritesPerFrame) * sets);
    GL().glGenBuffers(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < names.size(); ++i)
    {
        GL().glBindBuffer(GL_ARRAY_BUFFER, names[i]);
        GL().glBufferData(GL_ARRAY_BUFFER, Gles3Bench::WriteSize(int(i) % kWritesPerFrame), nullptr, GL_DYNAMIC_DRAW);
    }
    int frame = 0;
    for (auto _ : state)
    {
        const GLuint* set = names.data() + size_t(frame++ % sets) * kWritesPerFrame;
        for (int write = 0; write < kWritesPerFrame; ++write)
        {
            GL().glBindBuffer(GL_ARRAY_BUFFER, set[write]);
            GL().glBufferSubData(GL_ARRAY_BUFFER, 0, Gles3Bench::WriteSize(write), bench.bytes.data());
            GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
    }
    GL().glDeleteBuffers(GLsizei(names.size()), names.data());
}

void BM_RawStreamingFrame(benchmark::State& state)
{
    RawStreamingFrames(state, 1);
}
BENCHMARK(BM_RawStreamingFrame)->Unit(benchmark::kMicrosecond);

void BM_RawStreamingFrameThreeSets(benchmark::State& state)
{
    RawStreamingFrames(state, 3);
}
BENCHMARK(BM_RawStreamingFrameThreeSets)->Unit(benchmark::kMicrosecond);

const std::vector<uint8_t>& MipChain()
{
    static const std::vector<uint8_t> chain(size_t(FullMipChainByteSize(kTextureSide, kTextureSide, kTexFormatRGBA32)),
                                            0x5A);
    return chain;
}

void BM_UploadTexture2DGLES30(benchmark::State& state)
{
    Gles3Bench& bench = Bench();
    if (!bench.context)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    const std::vector<uint8_t>& chain = MipChain();
    const int levels = MipChainLength(kTextureSide, kTextureSide, 1);
    for (auto _ : state)
    {
        UploadTexture2DGLES30(77, 2, chain.data(), kTextureSide, kTextureSide, kTexFormatRGBA32, levels, 0, 0);
        GL().glFinish();
    }
}
BENCHMARK(BM_UploadTexture2DGLES30)->Unit(benchmark::kMillisecond);

void BM_RawTexImage2D(benchmark::State& state)
{
    Gles3Bench& bench = Bench();
    if (!bench.context)
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    const std::vector<uint8_t>& chain = MipChain();
    const int levels = MipChainLength(kTextureSide, kTextureSide, 1);
    GLuint texture = 0;
    GL().glGenTextures(1, &texture);
    GL().glActiveTexture(GL_TEXTURE0);
    GL().glBindTexture(GL_TEXTURE_2D, texture);
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        const uint8_t* data = chain.data();
        for (int level = 0; level < levels; ++level)
        {
            const int side = std::max(1, kTextureSide >> level);
            GL().glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            data += size_t(side) * side * 4;
        }
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        GL().glFinish();
    }
    GL().glDeleteTextures(1, &texture);
    bench.device.bound[0] = 0;
    bench.state->activeTextureUnit = -1;
}
BENCHMARK(BM_RawTexImage2D)->Unit(benchmark::kMillisecond);
} // namespace
