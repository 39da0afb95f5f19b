// Applying a shader pass built from text, per draw: ShaderPass::Apply of a
// GLSL pass with a blend and a colour property (its keyword variant chosen
// from a warm cache, the global keywords cycling over 4 sets so the program
// changes every draw) and a 4-vertex draw into a 16 x 16 target, on the
// OpenGL ES 2.0 device. Against the same draws as plain GL on the same Mesa
// context, with the programs the device made: glUseProgram when the program
// changes, glUniform4fv of the colour, the blend calls and glDrawArrays, under
// the depth and cull state the device left. Frames end with glFinish. The device's
// frame also reports allocations per Apply after warm-up.
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchGLTarget.h"
#include "bench/support/BenchInTurn.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/tintwork/BuildShader.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kDrawsPerFrame = 1000;
const int kTargetSize = 16;
const int kKeywordSets = 4;

// The GLSL of keyword set k: the colour property scaled by a constant of its own.
std::string ProgramText(int set)
{
    const std::string scale = std::to_string(0.25 * (set + 1));
    return "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color * " +
           scale + "; }\n#endif\n";
}

std::string ShaderText()
{
    const char* const keywords[kKeywordSets] = {"", "Keywords { \"BENCH_A\" } ", "Keywords { \"BENCH_B\" } ",
                                                "Keywords { \"BENCH_A\" \"BENCH_B\" } "};
    std::string text = "Shader \"Bench/Pass\" { Properties { _Color (\"Color\", Color) = (1, 0.5, 0.25, 0.5) }\n"
                       "SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha Cull Off ZTest Always ZWrite Off\n"
                       "Program \"vp\" {\n";
    for (int set = 0; set < kKeywordSets; ++set)
        text += std::string("SubProgram \"gles \" { ") + keywords[set] + "\"!!GLES\n" + ProgramText(set) + "\" }\n";
    return text + "} } } }";
}

GLuint CompileRaw(const std::string& body)
{
    const GLuint program = GL().glCreateProgram();
    for (auto [stage, define] : {std::pair{GLenum(GL_VERTEX_SHADER), "#define VERTEX\n"},
                                 std::pair{GLenum(GL_FRAGMENT_SHADER), "#define FRAGMENT\n"}})
    {
        const std::string text = define + body;
        const char* source = text.c_str();
        const GLuint shader = GL().glCreateShader(stage);
        GL().glShaderSource(shader, 1, &source, nullptr);
        GL().glCompileShader(shader);
        GL().glAttachShader(program, shader);
    }
    GL().glBindAttribLocation(program, 0, "_glesVertex");
    GL().glLinkProgram(program);
    GLint linked = 0;
    GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}

struct PassFixture
{
    BenchGLTarget target;
    GfxDeviceGLES20* device = nullptr;
    Tintwork::RuntimeShader* shader = nullptr;
    Tintwork::ShaderPass* pass = nullptr;
    Tintwork::PropertySheet* sheet = nullptr;
    uint64_t keywordSets[kKeywordSets] = {};
    GLuint rawPrograms[kKeywordSets] = {};
    GLint rawColor[kKeywordSets] = {};
    float color[4] = {1.0f, 0.5f, 0.25f, 0.5f};
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    bool ready = false;

    PassFixture()
    {
        if (!OpenBenchGLTarget(target, kEAGLRenderingAPIOpenGLES2, "shader-pass", kTargetSize))
            return;

        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        device->AssignWorldMatrix(identity.GetPtr());
        device->AssignViewport(0, 0, kTargetSize, kTargetSize);

        Tintwork::InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        const std::string text = ShaderText();
        Tintwork::ShaderErrors errors;
        Tintwork::ShaderDependencyList dependencies(kMemShader);
        Tintwork::ParserShader* tree = nullptr;
        shader = Tintwork::BuildShaderFromText(text.data(), text.size(), dependencies, Tintwork::kShaderLookupByName,
                                               &tree, errors, kGfxRendererOpenGLES20, nullptr);
        delete tree;
        if (shader == nullptr || !errors.empty())
            return;
        pass = shader->GetActiveSubShader().passes[0];
        sheet = shader->MakePropertySheet();
        sheet->SetVectorProperty(FastPropertyName("_Color"), color);
        const int a = ShaderKeywordIndex("BENCH_A");
        const int b = ShaderKeywordIndex("BENCH_B");
        keywordSets[1] = uint64_t(1) << a;
        keywordSets[2] = uint64_t(1) << b;
        keywordSets[3] = keywordSets[1] | keywordSets[2];

        bool compiled = true;
        for (int set = 0; set < kKeywordSets; ++set)
        {
            rawPrograms[set] = CompileRaw(ProgramText(set));
            rawColor[set] = rawPrograms[set] != 0 ? GL().glGetUniformLocation(rawPrograms[set], "_Color") : -1;
            compiled = compiled && rawColor[set] >= 0;
        }
        ready = compiled;
    }

    void BindQuad()
    {
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    }

    void EngineFrame()
    {
        BindQuad();
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            GlobalShaderKeywords().mask = keywordSets[i % kKeywordSets];
            pass->Apply(0, sheet, nullptr);
            device->PrepareDrawCall();
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        GL().glFinish();
    }

    // The device's programs for each keyword set: plain GL then draws with the
    // same shading (the engine's program text differs from the bare GLSL).
    void TakeDevicePrograms()
    {
        for (int set = 0; set < kKeywordSets; ++set)
        {
            GlobalShaderKeywords().mask = keywordSets[set];
            pass->Apply(0, sheet, nullptr);
            device->PrepareDrawCall();
            GLint program = 0;
            GL().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            const GLint location = program != 0 ? GL().glGetUniformLocation(GLuint(program), "_Color") : -1;
            if (location < 0)
                continue;
            rawPrograms[set] = GLuint(program);
            rawColor[set] = location;
        }
    }

    void RawFrame()
    {
        BindQuad();
        GLuint current = 0;
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const int set = i % kKeywordSets;
            if (rawPrograms[set] != current)
            {
                current = rawPrograms[set];
                GL().glUseProgram(current);
            }
            GL().glUniform4fv(rawColor[set], 1, color);
            GL().glEnable(GL_BLEND);
            GL().glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        GL().glFinish();
    }
};

PassFixture& Fixture()
{
    static PassFixture* fixture = new PassFixture();
    return *fixture;
}

void BM_ShaderPassApplyDraws(benchmark::State& state)
{
    PassFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the pass did not build");
        return;
    }
    f.device->InvalidateState();
    BenchWarmUp([&f] { f.EngineFrame(); });
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per Apply", kDrawsPerFrame,
                                      [&f] { f.EngineFrame(); });
}
BENCHMARK(BM_ShaderPassApplyDraws)->Unit(benchmark::kMillisecond);

// The pass set-up alone (no draw): what Apply itself costs per call.
void BM_ShaderPassApplyOnly(benchmark::State& state)
{
    PassFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the pass did not build");
        return;
    }
    int i = 0;
    for (auto _ : state)
    {
        GlobalShaderKeywords().mask = f.keywordSets[i++ % kKeywordSets];
        benchmark::DoNotOptimize(f.pass->Apply(0, f.sheet, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderPassApplyOnly);

void BM_RawDraws(benchmark::State& state)
{
    PassFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the pass did not build");
        return;
    }
    // The depth, cull and stencil state the pass stands for, as the device
    // leaves it: plain GL then draws under the same state (Mesa's cost per
    // draw depends on it).
    f.device->InvalidateState();
    f.EngineFrame();
    f.TakeDevicePrograms();
    BenchWarmUp([&f] { f.RawFrame(); });
    BenchTimedRuns(state, kDrawsPerFrame, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_RawDraws)->Unit(benchmark::kMillisecond);

// The two frames in turn, so that both see the same load on a shared
// machine: the median of the device's frame times over the median of the
// plain frames is the ratio to hold.
void BM_PairedFrames(benchmark::State& state)
{
    PassFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("no OpenGL ES 2.0 context or the pass did not build");
        return;
    }
    f.device->InvalidateState();
    f.EngineFrame();
    f.TakeDevicePrograms();
    f.RawFrame();
    RunPairedFrames<false>(state, "device", [&f] { f.EngineFrame(); }, [&f] { f.RawFrame(); });
}
BENCHMARK(BM_PairedFrames)->Unit(benchmark::kMillisecond)->Iterations(40);
} // namespace
