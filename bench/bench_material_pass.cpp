// Drawing with a material, per draw: SetFloat and SetColor on the material,
// SetPass of its GLSL pass and a 4-vertex draw into a 16 x 16 target on the
// OpenGL ES 2.0 device. Against the same draws as plain GL on the same Mesa
// context with the program the device made: one-float and four-float uniform
// uploads (glUniform1fv, glUniform4fv; the GL table has no glUniform1f) and
// glDrawArrays. Frames end with glFinish; paired frames give the ratio under
// shared load. The device's frame also reports allocations per draw after
// warm-up.
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Opens one GL context and device, builds a material from the shader text and then asks GL which
// program the device bound for it. EngineFrame sets values through the material, and RawFrame
// uploads the same values straight to that program. RawFrame sets only the vertex array, the
// program and the uniforms, so it depends on an engine frame having put the rest of the GL state
// in place. The fixture is shared by the three benchmarks, which skip themselves when it is not
// ready.
const int kDrawsPerFrame = 1000;
const int kTargetSize = 16;

const char kShaderText[] = R"(Shader "Bench/Material" {
Properties { _Color ("Color", Color) = (1, 0.5, 0.25, 1) _Shine ("Shine", Float) = 1 }
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Shine;
void main() { gl_FragColor = _Color * _Shine; }
#endif
" } }
} }
})";

struct MaterialFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Qorta::Material* material = nullptr;
    FastPropertyName colorName{"_Color"};
    FastPropertyName shineName{"_Shine"};
    GLuint rawProgram = 0;
    GLint rawColor = -1;
    GLint rawShine = -1;
    // A triangle strip over the whole clip square. GL reads it from client memory at draw time, so
    // it has to live as long as the draws.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    bool ready = false;

    MaterialFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "material-pass", kTargetSize))
            return;

        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        device->AssignWorldMatrix(identity.GetPtr());
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);

        Tintwork::InitializeModule();
        // The program factory and the classes are registered before CreateWithString, which turns
        // the shader text into objects of those classes.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        Object::InitializeRegistry();
        Object::RegisterClass();
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        material = Qorta::Material::CreateWithString(kShaderText, 0);
        if (material == nullptr || material->GetShader() == nullptr || !material->GetShader()->IsSupported())
            return;
        // The program the device made for the pass: plain GL draws with it.
        material->SetPass(0, 0);
        // The query below reads the program that is current after the device has prepared a draw,
        // so it has to follow SetPass and this call.
        device->PrepareDrawCall();
        GLint program = 0;
        GL().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        rawProgram = GLuint(program);
        rawColor = program != 0 ? GL().glGetUniformLocation(rawProgram, "_Color") : -1;
        rawShine = program != 0 ? GL().glGetUniformLocation(rawProgram, "_Shine") : -1;
        // GL returns -1 for a uniform the linked program does not use, so both locations must be
        // found before the plain draws can upload the same values.
        ready = rawColor >= 0 && rawShine >= 0;
    }

    void BindQuad()
    {
        // With buffer 0 bound, the last argument of glVertexAttribPointer is a real memory address
        // and not an offset into a buffer. Stride 0 means tightly packed pairs, and GL fills in z
        // as 0 and w as 1.
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    }

    void EngineFrame()
    {
        BindQuad();
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            // Steps through 0, 0.125 and on to 0.875, then starts again: draw 9 gives 0.125 and a
            // shine of 0.625. Neighbouring draws therefore differ in both values, also across
            // frames, since 1,000 is a multiple of 8 and a frame ends on 0.875.
            const float t = float(i & 7) * 0.125f;
            material->SetFloat(shineName, 0.5f + t);
            material->SetColor(colorName, ColorRGBAf(t, 0.5f, 0.25f, 1.0f));
            material->SetPass(0, 0);
            // The draw below goes straight to GL, so the device has to apply the material's state
            // first.
            device->PrepareDrawCall();
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // Waits until GL has finished the work, so the frame's time includes the rendering and not
        // only the submission.
        GL().glFinish();
    }

    void RawFrame()
    {
        BindQuad();
        // Bound once per frame, because no other program is used between these draws.
        GL().glUseProgram(rawProgram);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const float t = float(i & 7) * 0.125f;
            const float color[4] = {t, 0.5f, 0.25f, 1.0f};
            const float shine = 0.5f + t;
            GL().glUniform1fv(rawShine, 1, &shine);
            GL().glUniform4fv(rawColor, 1, color);
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        GL().glFinish();
    }
};

MaterialFixture& Fixture()
{
    // Made on first use and not deleted, so no destructor runs at program exit.
    static MaterialFixture* fixture = new MaterialFixture();
    return *fixture;
}

void BM_MaterialDraws(benchmark::State& state)
{
    MaterialFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the material's shader did not build");
        return;
    }
    BenchWarmUp([&f] { f.EngineFrame(); });
    // The allocations are divided by the draws of a frame, to match the label.
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per draw", kDrawsPerFrame,
                                      [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_MaterialDraws)->Unit(benchmark::kMillisecond);

void BM_RawDraws(benchmark::State& state)
{
    MaterialFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the material's shader did not build");
        return;
    }
    // One engine frame first, so that the plain draws run under the GL state the device has set.
    f.EngineFrame();
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, kDrawsPerFrame, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawDraws)->Unit(benchmark::kMillisecond);

// Both frames in turn, so that both see the same load on a shared machine.
void BM_PairedFrames(benchmark::State& state)
{
    MaterialFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the material's shader did not build");
        return;
    }
    // Each kind of frame runs once before the pairs are timed.
    f.EngineFrame();
    f.RawFrame();
    RunPairedFrames<false>(state, "device", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_PairedFrames)->Unit(benchmark::kMillisecond)->Iterations(40);
} // namespace
