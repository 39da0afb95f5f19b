// 3,120 visible halos (the most one strip draws) on the OpenGL ES 2.0 device on
// Mesa: HaloManager::Render of the camera's frame (every entry into view
// space, 21 strip vertices each into the device's dynamic buffer, one draw)
// against a plain loop writing the same 21 vertices a halo into one mapped
// buffer (orphaned, glMapBufferOES) and one glDrawArrays with the program and
// matrix the device drew with. Both end with glFinish; paired frames give the
// ratio under shared load. The engine's side also reports its draws and its
// allocations per frame after warm-up.
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/Halo.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tools/writers/LightEffectShaderText.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// With 60 columns this gives 52 full rows, so the grid in the constructor has no partly filled
// last row.
const int kHalos = kMaxDrawnHalos;
const int kColumns = 60;
const int kTargetSize = 64;
const int kFalloffSize = 64;
// Far enough ahead that no halo fades: every one writes its full colour.
const float kHaloDepth = 20.0f;
// Half the side of a halo's square, since the corners lie at plus and minus this value. A halo is
// 0.24 units wide, and with 16 units across 64 pixels that is 0.96 of a pixel, so the frame's cost
// lies in vertices rather than in filling pixels.
const float kHaloSize = 0.12f;

// The scene and GL objects shared by the three benchmarks. Both sides read the same halos: the
// engine from the manager, the plain loop from the two vectors filled beside it.
struct HaloFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Camera* camera = nullptr;
    HaloManager* manager = nullptr;
    CameraCullOutput output;

    // The plain GL side: the world positions and colours, the device's program
    // and matrix, its own buffer.
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    Matrix4x4f worldToCamera;
    // Zero until TakeRawState has taken the device's program, which ReadyForRaw uses to tell
    // whether that step is still to come.
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    // A copy taken once, after an engine frame; a later change of the projection or the camera
    // would reach the engine's side only.
    float rawMVPValue[16] = {};
    GLint rawPosition = -1, rawColor = -1, rawUV = -1;
    GLuint rawBuffer = 0;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
    // Set by the constructor's last statement, so an early return on any failed step leaves it
    // false.
    bool ready = false;

    // Builds the world in order of dependence: the GL context before the device, then shader,
    // falloff texture, camera and halos. A constructor can't return a failure, so callers have to
    // look at ready.
    HaloFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "halos", kTargetSize))
            return;
        device = StartBenchPlayerClassesAndGLES2Device();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();

        auto* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->ResetToDefaults();
        shader->AssignScript(EngineString(HaloShaderText().c_str()));
        shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (!shader->IsSupported())
            return;
        auto* mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        // Registered under this name before GetMaterial is called at the end of the constructor.
        mapper->AddShader(shader, "Hidden/Internal-Halo");
        SetGlobalManagerSlot(kScriptMapperSlot, mapper);

        auto* falloff =
            static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        if (!falloff->ResetFormatAndSize(kFalloffSize, kFalloffSize, kTexFormatAlpha8, 0, 1, 0))
            return;
        falloff->SetFilterMode(TextureSettings::kFilterBilinear);
        // Alpha8 takes one byte a texel, so width times height covers the whole image. With every
        // texel at 255 the falloff samples as 1 wherever a halo's coordinates fall.
        std::memset(falloff->GetRawImageData(), 255, kFalloffSize * kFalloffSize);
        falloff->SendUnchanged();
        Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_HaloFalloff"), falloff);

        camera = static_cast<Camera*>(Object::CreateByClassID(kClassCamera, 0, kMemBaseObject, kCreateObjectDefault));
        camera->ResetToDefaults();
        CameraRenderDriverInstance()->SetCurrentCamera(camera);
        // Read once, after the camera is reset; the plain loop transforms every position with this
        // copy, so the camera has to stay where it is.
        worldToCamera = camera->GetWorldToCameraMatrix();
        Matrix4x4f projection;
        projection.SetOrtho(-8.0f, 8.0f, -8.0f, 8.0f, 0.3f, 1000.0f);
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);
        device->AssignProjectionMatrix(projection.GetPtr());

        manager = static_cast<HaloManager*>(
            Object::CreateByClassID(kClassHaloManager, 0, kMemManager, kCreateObjectDefault));
        // Rounds up, so that a halo count which is no multiple of 60 would still get a row for the
        // remainder.
        const int rows = (kHalos + kColumns - 1) / kColumns;
        for (int i = 0; i < kHalos; ++i)
        {
            // Spreads the grid from -7 to 7 on both axes, inside the projection's -8 to 8. Halo 0
            // lands at (-7, -7), halo 59 at (7, -7) and halo 3119, in column 59 of row 51, at (7,
            // 7).
            const Vector3f position(-7.0f + 14.0f * float(i % kColumns) / float(kColumns - 1),
                                    -7.0f + 14.0f * float(i / kColumns) / float(rows - 1), kHaloDepth);
            // Red wraps every 256 halos while green steps once every 16: halo 300 gets red 44 and
            // green 18. Neighbours so differ, and a halo written with another's colour can show up
            // in the image comparison.
            const ColorRGBA32 color(uint8_t(i), uint8_t(i >> 4), 90, 255);
            manager->UpdateHalo(manager->AddHalo(), position, color, kHaloSize, 1u);
            positions.push_back(position);
            colors.push_back(color);
        }
        mapBuffer = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
        unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
        GL().glGenBuffers(1, &rawBuffer);
        ready = HaloManager::GetMaterial() != nullptr && mapBuffer != nullptr && unmapBuffer != nullptr;
    }

    // glFinish waits until the drawing is complete, so a timed frame includes the rendering and
    // not just the submission of commands.
    void EngineFrame()
    {
        manager->Render(output);
        GL().glFinish();
    }

    // The program, matrix and attribute locations the device drew with.
    bool TakeRawState()
    {
        // A frame has to be drawn first, because the program and its matrix are read from what the
        // device used last.
        EngineFrame();
        if (!TakeDeviceMVPProgram(rawProgram, rawMVP))
            return false;
        auto getUniform = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(eglGetProcAddress("glGetUniformfv"));
        if (getUniform == nullptr)
            return false;
        getUniform(rawProgram, rawMVP, rawMVPValue);
        rawPosition = GL().glGetAttribLocation(rawProgram, "_glesVertex");
        rawColor = GL().glGetAttribLocation(rawProgram, "_glesColor");
        rawUV = GL().glGetAttribLocation(rawProgram, "_glesMultiTexCoord0");
        // GL answers -1 for an attribute the linked program doesn't use; cast to GLuint in
        // RawFrame it would become an invalid index.
        if (rawPosition < 0 || rawColor < 0 || rawUV < 0)
            return false;
        // Both sides draw the same image.
        const std::vector<uint8_t> engineImage = ImageOf([this] { EngineFrame(); });
        // The clear colour consists of bytes 0 and 255 only, so a value in between proves that
        // halos were drawn. Without this test two equally empty images would count as a match.
        const bool drawn = std::any_of(engineImage.begin(), engineImage.end(), [](uint8_t v) { return v != 0 && v != 255; });
        const std::vector<uint8_t> rawImage = ImageOf([this] { RawFrame(); });
        return drawn && rawImage == engineImage;
    }

    // The clear belongs here because neither frame clears the target itself; without it the second
    // image would be drawn over the first.
    template<class Frame>
    std::vector<uint8_t> ImageOf(Frame&& frame)
    {
        const float black[4] = {0, 0, 0, 1};
        device->ClearTargets(kGfxClearAll, black, 1.0f, 0);
        frame();
        std::vector<uint8_t> pixels(size_t(kTargetSize) * kTargetSize * 4);
        GL().glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Draws the same 65,520 vertices (3120 times 21) with plain GL calls. It needs the program,
    // matrix and attribute locations from TakeRawState.
    void RawFrame()
    {
        const int vertexCount = kHalos * kHaloVerticesPerHalo;
        GL().glBindBuffer(GL_ARRAY_BUFFER, rawBuffer);
        // Passing null data gives the buffer new storage, so mapping it need not wait for a draw
        // that still reads the last frame's vertices.
        GL().glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(HaloVertex)), nullptr, GL_STREAM_DRAW);
        auto* out = static_cast<HaloVertex*>(mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
        if (out == nullptr)
            return;
        for (int i = 0; i < kHalos; ++i)
        {
            const Vector3f p = worldToCamera.MultiplyPoint3(positions[i]);
            const float s = kHaloSize;
            const ColorRGBA32 color = colors[i];
            // The centre sits 0.333 * 0.12, about 0.04, above the rim in view-space z, which makes
            // each halo a shallow cone.
            const HaloVertex c{Vector3f(p.x, p.y, p.z + 0.333f * s), color, Vector2f(0.5f, 0.5f)};
            // The corners and edge midpoints of the square in order round it, starting at the left
            // midpoint; texture coordinates run from 0 to 1 across it.
            const HaloVertex rim[8] = {
                {Vector3f(p.x - s, p.y, p.z), color, Vector2f(0.0f, 0.5f)},
                {Vector3f(p.x - s, p.y - s, p.z), color, Vector2f(0.0f, 0.0f)},
                {Vector3f(p.x, p.y - s, p.z), color, Vector2f(0.5f, 0.0f)},
                {Vector3f(p.x + s, p.y - s, p.z), color, Vector2f(1.0f, 0.0f)},
                {Vector3f(p.x + s, p.y, p.z), color, Vector2f(1.0f, 0.5f)},
                {Vector3f(p.x + s, p.y + s, p.z), color, Vector2f(1.0f, 1.0f)},
                {Vector3f(p.x, p.y + s, p.z), color, Vector2f(0.5f, 1.0f)},
                {Vector3f(p.x - s, p.y + s, p.z), color, Vector2f(0.0f, 1.0f)},
            };
            *out++ = c;
            // Nine steps over eight rim points: r = 8 wraps to point 0 and closes the fan. One
            // centre before, 18 vertices here and two centres after make 21. The repeated centres
            // yield triangles without area, which join one halo to the next, leaving eight visible
            // triangles each.
            for (int r = 0; r < 9; ++r)
            {
                *out++ = c;
                *out++ = rim[r % 8];
            }
            *out++ = c;
            *out++ = c;
        }
        // GL refuses to draw from a buffer that is still mapped, so this has to come before
        // glDrawArrays.
        unmapBuffer(GL_ARRAY_BUFFER);
        GL().glUseProgram(rawProgram);
        GL().glUniformMatrix4fv(rawMVP, 1, GL_FALSE, rawMVPValue);
        const GLsizei stride = sizeof(HaloVertex);
        GL().glEnableVertexAttribArray(GLuint(rawPosition));
        // With a buffer bound, the last argument is an offset into it; null means the position is
        // at the start of each vertex.
        GL().glVertexAttribPointer(GLuint(rawPosition), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        GL().glEnableVertexAttribArray(GLuint(rawColor));
        // GL_TRUE scales the colour bytes to the range 0 to 1, so blue 90 reaches the shader as
        // about 0.353.
        GL().glVertexAttribPointer(GLuint(rawColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const void*>(offsetof(HaloVertex, color)));
        GL().glEnableVertexAttribArray(GLuint(rawUV));
        GL().glVertexAttribPointer(GLuint(rawUV), 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offsetof(HaloVertex, uv)));
        GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glFinish();
        // The device mirrors its buffer and attribute bindings, which this
        // frame changed behind its back.
        ForgetVertexBindingsGLES20();
    }
};

// Built on first use, so its cost falls outside the timed loops, and never deleted, so no GL
// object is released during process exit.
HaloFixture& Fixture()
{
    static HaloFixture* fixture = new HaloFixture();
    return *fixture;
}

bool Ready(benchmark::State& state, HaloFixture& f)
{
    if (!f.ready)
        state.SkipWithError("no OpenGL ES 2.0 context, no buffer mapping or the halo shader unsupported");
    return f.ready;
}

// All three benchmarks enter through here, even the one that times only the engine, so whichever a
// filter selects first does the setup.
bool ReadyForRaw(benchmark::State& state, HaloFixture& f)
{
    if (!Ready(state, f))
        return false;
    if (f.rawProgram == 0)
    {
        f.device->InvalidateState();
        if (!f.TakeRawState())
        {
            state.SkipWithError("the device drew with no program of a model-view-projection matrix, or the plain strip drew another image");
            return false;
        }
    }
    return true;
}

void BM_HaloManagerRender(benchmark::State& state)
{
    HaloFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.EngineFrame(); });
    {
        // The proxy lives only in this block, so the timed runs below don't pay for counting.
        GLCountingProxy proxy(GL());
        f.EngineFrame();
        // Adds both kinds of draw call, so the count holds whether the device draws with indices
        // or without.
        state.counters["draws"] =
            double(proxy.Calls(kGLFunction_glDrawElements) + proxy.Calls(kGLFunction_glDrawArrays));
    }
    BenchTimedRunsCountingAllocations(state, kHalos, "allocations per frame", 1, [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_HaloManagerRender)->Unit(benchmark::kMillisecond);

void BM_RawHaloStrip(benchmark::State& state)
{
    HaloFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, kHalos, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawHaloStrip)->Unit(benchmark::kMillisecond);

// Both frames in turn; the ratio is of the two medians.
void BM_PairedHaloFrames(benchmark::State& state)
{
    HaloFixture& f = Fixture();
    if (!ReadyForRaw(state, f))
        return;
    BenchWarmUp([&f] { f.EngineFrame(); f.RawFrame(); });
    RunPairedFrames<true>(state, "halos", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
}
// A fixed count, so the medians rest on the same number of iterations in every run, whatever the
// machine's speed.
BENCHMARK(BM_PairedHaloFrames)->Unit(benchmark::kMillisecond)->Iterations(200);
} // namespace
